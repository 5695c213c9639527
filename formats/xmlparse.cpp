#include "formats/xmlparse.h"

// Debian's expat is built with DTD support, whose entity guard this reader
// sets; the header declares those calls only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/strconv.h>
#include <wx/xml/xml.h>

namespace {

// expat's own guard against entity amplification, stated here so that a
// change of the library's defaults does not loosen it: once the expansion
// has produced 8 MiB, it may be at most 100 times the input.
constexpr float kMaxAmplification = 100.0f;
constexpr unsigned long long kAmplificationThreshold = 8ull << 20;

// expat hands UTF-8; names and values are mostly ASCII, which needs no
// conversion framework.
wxString FromExpat(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return wxString::FromUTF8(text, length);
  return wxString::FromAscii(text, length);
}

wxString FromExpat(const char* text) { return FromExpat(text, strlen(text)); }

wxString FromExpat(const std::string& text) { return FromExpat(text.data(), text.size()); }

// The names the toolkit's loader gives nodes that are not elements, from
// wide literals: no conversion for every node.
wxString NodeName(wxXmlNodeType type) {
  return type == wxXML_TEXT_NODE            ? wxString(L"text")
         : type == wxXML_CDATA_SECTION_NODE ? wxString(L"cdata")
                                            : wxString(L"comment");
}

class Builder {
 public:
  Builder(wxXmlNode* documentNode, const XmlParseOptions& options, size_t size,
          std::vector<XmlElementSpan>* spans)
      : m_options(options), m_size(size), m_spans(spans) {
    m_parents.push_back(documentNode);
    m_last.push_back(nullptr);
  }

  bool Building() const { return m_parents.front() != nullptr; }

  void Append(wxXmlNode* node) {
    wxXmlNode* parent = m_parents.back();
    node->SetParent(parent);
    // Appending through the toolkit walks the sibling list each time; the
    // last child of every open element is kept instead.
    if (m_last.back())
      m_last.back()->SetNext(node);
    else
      parent->SetChildren(node);
    m_last.back() = node;
  }

  void FlushText(int line) {
    if (m_text.empty()) return;
    const bool blank = std::all_of(m_text.begin(), m_text.end(), [](char c) {
      return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    // Text outside the root element is never content.
    if (!blank && m_parents.size() > 1)
      Append(new wxXmlNode(wxXML_TEXT_NODE, NodeName(wxXML_TEXT_NODE), FromExpat(m_text), line));
    m_text.clear();
  }

  void Stop(const wxString& why) {
    if (m_stopped) return;
    m_stopped = true;
    m_why = why;
    XML_StopParser(m_parser, XML_FALSE);
  }

  // The current event's bytes, kept inside the input and never before an
  // earlier element's start: inside an expanded entity expat reports the
  // reference's place, or none.
  uint32_t EventBegin() const {
    const XML_Index at = XML_GetCurrentByteIndex(m_parser);
    size_t begin = at < 0 ? m_floor : std::min(static_cast<size_t>(at), m_size);
    return static_cast<uint32_t>(std::max(begin, m_floor));
  }
  uint32_t EventEnd(uint32_t begin) const {
    const int count = XML_GetCurrentByteCount(m_parser);
    return static_cast<uint32_t>(
        std::min(m_size, static_cast<size_t>(begin) + (count > 0 ? count : 0)));
  }

  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<Builder*>(data);
    if (self->m_stopped) return;
    const int line = static_cast<int>(XML_GetCurrentLineNumber(self->m_parser));
    if (self->m_open.size() >= static_cast<size_t>(self->m_options.maxDepth)) {
      self->Stop(
          wxString::Format("elements are nested more than %d deep", self->m_options.maxDepth));
      return;
    }
    XmlElementSpan span;
    span.begin = self->EventBegin();
    span.startEnd = std::max(span.begin, self->EventEnd(span.begin));
    span.parent = self->m_open.empty() ? kNoXmlElement : self->m_open.back();
    span.last = static_cast<uint32_t>(self->m_spans->size());
    self->m_floor = span.begin;
    self->m_open.push_back(span.last);
    self->m_spans->push_back(span);
    if (!self->Building()) return;
    self->FlushText(line);
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, FromExpat(name), wxString(), line);
    wxXmlAttribute* last = nullptr;
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
      auto* attribute = new wxXmlAttribute(FromExpat(a[0]), FromExpat(a[1]));
      if (last)
        last->SetNext(attribute);
      else
        node->SetAttributes(attribute);
      last = attribute;
    }
    self->Append(node);
    self->m_parents.push_back(node);
    self->m_last.push_back(nullptr);
  }

  static void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto* self = static_cast<Builder*>(data);
    if (self->m_stopped || self->m_open.empty()) return;
    XmlElementSpan& span = (*self->m_spans)[self->m_open.back()];
    // An empty-element tag has no end tag of its own: its end event has no
    // bytes.
    if (XML_GetCurrentByteCount(self->m_parser) > 0) {
      const XML_Index at = XML_GetCurrentByteIndex(self->m_parser);
      const size_t begin = at < 0 ? span.startEnd : std::min(static_cast<size_t>(at), self->m_size);
      span.endBegin = static_cast<uint32_t>(std::max<size_t>(begin, span.startEnd));
      span.end = std::max(span.endBegin, self->EventEnd(span.endBegin));
    } else {
      span.endBegin = span.end = span.startEnd;
    }
    span.last = static_cast<uint32_t>(self->m_spans->size() - 1);
    self->m_open.pop_back();
    if (!self->Building()) return;
    self->FlushText(static_cast<int>(XML_GetCurrentLineNumber(self->m_parser)));
    if (self->m_parents.size() > 1) {
      self->m_parents.pop_back();
      self->m_last.pop_back();
    }
  }

  static void XMLCALL OnCharacters(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<Builder*>(data);
    if (self->m_stopped || !self->Building()) return;
    if (self->m_inCdata)
      self->m_cdata.append(text, static_cast<size_t>(length));
    else
      self->m_text.append(text, static_cast<size_t>(length));
  }

  static void XMLCALL OnCdataStart(void* data) {
    auto* self = static_cast<Builder*>(data);
    if (self->m_stopped || !self->Building()) return;
    self->FlushText(static_cast<int>(XML_GetCurrentLineNumber(self->m_parser)));
    self->m_inCdata = true;
    self->m_cdata.clear();
  }

  static void XMLCALL OnCdataEnd(void* data) {
    auto* self = static_cast<Builder*>(data);
    if (self->m_stopped || !self->Building()) return;
    self->m_inCdata = false;
    self->Append(new wxXmlNode(wxXML_CDATA_SECTION_NODE, NodeName(wxXML_CDATA_SECTION_NODE),
                               FromExpat(self->m_cdata),
                               static_cast<int>(XML_GetCurrentLineNumber(self->m_parser))));
    self->m_cdata.clear();
  }

  static void XMLCALL OnComment(void* data, const XML_Char* text) {
    auto* self = static_cast<Builder*>(data);
    if (self->m_stopped || !self->Building()) return;
    const int line = static_cast<int>(XML_GetCurrentLineNumber(self->m_parser));
    self->FlushText(line);
    self->Append(
        new wxXmlNode(wxXML_COMMENT_NODE, NodeName(wxXML_COMMENT_NODE), FromExpat(text), line));
  }

  static void XMLCALL OnInstruction(void* data, const XML_Char* target, const XML_Char* text) {
    auto* self = static_cast<Builder*>(data);
    if (self->m_stopped || !self->Building()) return;
    const int line = static_cast<int>(XML_GetCurrentLineNumber(self->m_parser));
    self->FlushText(line);
    self->Append(new wxXmlNode(wxXML_PI_NODE, FromExpat(target), FromExpat(text), line));
  }

  static void XMLCALL OnDeclaration(void* data, const XML_Char* version, const XML_Char* encoding,
                                    int) {
    auto* self = static_cast<Builder*>(data);
    // A text declaration of an external entity never reaches here: none is
    // read.
    self->m_hasDeclaration = true;
    if (version) self->m_version = wxString::FromUTF8(version);
    if (encoding) self->m_encoding = wxString::FromUTF8(encoding);
  }

  static void XMLCALL OnDoctype(void* data, const XML_Char* name, const XML_Char* systemId,
                                const XML_Char* publicId, int) {
    auto* self = static_cast<Builder*>(data);
    self->m_doctype = wxXmlDoctype(wxString::FromUTF8(name ? name : ""),
                                   wxString::FromUTF8(systemId ? systemId : ""),
                                   wxString::FromUTF8(publicId ? publicId : ""));
  }

  // Refused outright when the caller wants no entity at all: without any
  // there is nothing to expand or to fetch.
  static void XMLCALL OnEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                          const XML_Char*, const XML_Char*, const XML_Char*,
                                          const XML_Char*) {
    static_cast<Builder*>(data)->Stop("entity declarations are not accepted");
  }

  // An encoding expat does not know: a single-byte one iconv knows is
  // mapped byte by byte; bytes it cannot decode alone are invalid, so a
  // multi-byte encoding's text is refused rather than misread.
  static int XMLCALL OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    wxCSConv conv(FromExpat(name));
    if (!conv.IsOk()) return XML_STATUS_ERROR;
    int known = 0;
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      wchar_t wide[4] = {0, 0, 0, 0};
      const size_t n = conv.ToWChar(wide, 4, &byte, 1);
      // n counts the terminator the conversion adds for a counted input.
      const bool one = n != wxCONV_FAILED && (n == 1 || (n == 2 && wide[1] == 0));
      const wchar_t c = wide[0];
      if (one && b != 0 && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF) {
        info->map[b] = static_cast<int>(c);
        ++known;
      } else {
        info->map[b] = -1;
      }
    }
    // ASCII must stay ASCII, or the markup itself would not be read.
    for (int b = 0x20; b < 0x7F; ++b)
      if (info->map[b] != b) return XML_STATUS_ERROR;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return known > 0 ? XML_STATUS_OK : XML_STATUS_ERROR;
  }

  XML_Parser m_parser = nullptr;
  const XmlParseOptions& m_options;
  size_t m_size;
  size_t m_floor = 0;  // the last element's start
  std::vector<XmlElementSpan>* m_spans;
  std::vector<uint32_t> m_open;  // the open elements' numbers
  std::vector<wxXmlNode*> m_parents;
  std::vector<wxXmlNode*> m_last;
  std::string m_text;
  std::string m_cdata;
  bool m_inCdata = false;
  bool m_stopped = false;
  wxString m_why;
  bool m_hasDeclaration = false;
  wxString m_version;
  wxString m_encoding;
  wxXmlDoctype m_doctype;
};

// One parse; the document node is null when only the places are wanted.
// The node is the caller's again on return (freed on failure).
bool Parse(const void* bytes, size_t size, wxXmlNode* documentNode, XmlParseResult& out,
           const XmlParseOptions& options, Builder** done, std::unique_ptr<Builder>& keep) {
  out = XmlParseResult();
  if (size >= kNoXmlElement) {
    out.error = "the file is too large";
    delete documentNode;
    return false;
  }
  XML_Parser parser = XML_ParserCreate(options.forceUtf8 ? "UTF-8" : nullptr);
  if (!parser) {
    out.error = "out of memory";
    delete documentNode;
    return false;
  }
  keep = std::make_unique<Builder>(documentNode, options, size, &out.elements);
  Builder& builder = *keep;
  builder.m_parser = parser;
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, &Builder::OnStart, &Builder::OnEnd);
  if (documentNode) {
    XML_SetCharacterDataHandler(parser, &Builder::OnCharacters);
    XML_SetCdataSectionHandler(parser, &Builder::OnCdataStart, &Builder::OnCdataEnd);
    XML_SetCommentHandler(parser, &Builder::OnComment);
    XML_SetProcessingInstructionHandler(parser, &Builder::OnInstruction);
    XML_SetStartDoctypeDeclHandler(parser, &Builder::OnDoctype);
  }
  XML_SetXmlDeclHandler(parser, &Builder::OnDeclaration);
  if (options.refuseEntityDeclarations)
    XML_SetEntityDeclHandler(parser, &Builder::OnEntityDeclaration);
  XML_SetUnknownEncodingHandler(parser, &Builder::OnUnknownEncoding, nullptr);
  // No external entity handler is set and parameter entities are never
  // parsed: references to external entities and the external DTD are
  // skipped, never fetched.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, kMaxAmplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kAmplificationThreshold);

  const char* data = static_cast<const char*>(bytes);
  bool ok = true;
  // expat takes int lengths: the bytes go in pieces.
  constexpr size_t kPiece = 1u << 24;
  size_t at = 0;
  do {
    const size_t piece = std::min(kPiece, size - at);
    const bool last = at + piece == size;
    if (XML_Parse(parser, data ? data + at : "", static_cast<int>(piece), last) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    at += piece;
  } while (at < size);

  if (!ok) {
    out.error = builder.m_stopped ? builder.m_why
                                  : wxString::FromUTF8(XML_ErrorString(XML_GetErrorCode(parser)));
    out.line = XML_GetCurrentLineNumber(parser);
    out.elements.clear();
    XML_ParserFree(parser);
    delete documentNode;
    return false;
  }
  XML_ParserFree(parser);
  if (out.elements.empty()) {
    // expat refuses a document without an element; this is only a guard.
    out.error = "no element found";
    delete documentNode;
    return false;
  }
  out.hasDeclaration = builder.m_hasDeclaration;
  out.declaredEncoding = builder.m_encoding;
  out.encoding = builder.m_encoding.empty() ? wxString("UTF-8") : builder.m_encoding;
  *done = &builder;
  return true;
}

}  // namespace

bool ParseXmlBytes(const void* bytes, size_t size, wxXmlDocument& document, XmlParseResult* result,
                   const XmlParseOptions& options) {
  XmlParseResult local;
  XmlParseResult& out = result ? *result : local;
  document.SetDocumentNode(nullptr);
  auto* documentNode = new wxXmlNode(wxXML_DOCUMENT_NODE, wxString());
  Builder* builder = nullptr;
  std::unique_ptr<Builder> keep;
  if (!Parse(bytes, size, documentNode, out, options, &builder, keep)) return false;
  document.SetDocumentNode(documentNode);
  document.SetVersion(builder->m_version.empty() ? wxString("1.0") : builder->m_version);
  document.SetFileEncoding(out.encoding);
  document.SetDoctype(builder->m_doctype);
  return true;
}

bool ParseXmlSpans(const void* bytes, size_t size, XmlParseResult* result,
                   const XmlParseOptions& options) {
  XmlParseResult local;
  Builder* builder = nullptr;
  std::unique_ptr<Builder> keep;
  return Parse(bytes, size, nullptr, result ? *result : local, options, &builder, keep);
}

uint32_t FindXmlElementAt(const std::vector<XmlElementSpan>& elements, size_t offset) {
  // The last element starting at or before the offset, then out through its
  // parents to the first that still holds it.
  auto after = std::upper_bound(elements.begin(), elements.end(), offset,
                                [](size_t at, const XmlElementSpan& e) { return at < e.begin; });
  if (after == elements.begin()) return kNoXmlElement;
  uint32_t index = static_cast<uint32_t>(after - elements.begin() - 1);
  while (index != kNoXmlElement && index < elements.size() && offset >= elements[index].end)
    index = elements[index].parent;
  return index < elements.size() ? index : kNoXmlElement;
}
