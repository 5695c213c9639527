#include "formats/xmlparse.h"

// Debian's expat is built with DTD support, whose entity guard this reader
// sets; the header declares those calls only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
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

class Builder {
 public:
  explicit Builder(wxXmlNode* documentNode) {
    m_parents.push_back(documentNode);
    m_last.push_back(nullptr);
  }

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
      Append(new wxXmlNode(wxXML_TEXT_NODE, "text", wxString::FromUTF8(m_text), line));
    m_text.clear();
  }

  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<Builder*>(data);
    const int line = static_cast<int>(XML_GetCurrentLineNumber(self->m_parser));
    if (self->m_parents.size() > static_cast<size_t>(kXmlMaxDepth)) {
      self->m_tooDeep = true;
      XML_StopParser(self->m_parser, XML_FALSE);
      return;
    }
    self->FlushText(line);
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxString::FromUTF8(name), wxString(), line);
    wxXmlAttribute* last = nullptr;
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
      auto* attribute = new wxXmlAttribute(wxString::FromUTF8(a[0]), wxString::FromUTF8(a[1]));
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
    self->FlushText(static_cast<int>(XML_GetCurrentLineNumber(self->m_parser)));
    if (self->m_parents.size() > 1) {
      self->m_parents.pop_back();
      self->m_last.pop_back();
    }
  }

  static void XMLCALL OnCharacters(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<Builder*>(data);
    if (self->m_inCdata)
      self->m_cdata.append(text, static_cast<size_t>(length));
    else
      self->m_text.append(text, static_cast<size_t>(length));
  }

  static void XMLCALL OnCdataStart(void* data) {
    auto* self = static_cast<Builder*>(data);
    self->FlushText(static_cast<int>(XML_GetCurrentLineNumber(self->m_parser)));
    self->m_inCdata = true;
    self->m_cdata.clear();
  }

  static void XMLCALL OnCdataEnd(void* data) {
    auto* self = static_cast<Builder*>(data);
    self->m_inCdata = false;
    self->Append(new wxXmlNode(wxXML_CDATA_SECTION_NODE, "cdata",
                               wxString::FromUTF8(self->m_cdata),
                               static_cast<int>(XML_GetCurrentLineNumber(self->m_parser))));
    self->m_cdata.clear();
  }

  static void XMLCALL OnComment(void* data, const XML_Char* text) {
    auto* self = static_cast<Builder*>(data);
    const int line = static_cast<int>(XML_GetCurrentLineNumber(self->m_parser));
    self->FlushText(line);
    self->Append(new wxXmlNode(wxXML_COMMENT_NODE, "comment", wxString::FromUTF8(text), line));
  }

  static void XMLCALL OnInstruction(void* data, const XML_Char* target, const XML_Char* text) {
    auto* self = static_cast<Builder*>(data);
    const int line = static_cast<int>(XML_GetCurrentLineNumber(self->m_parser));
    self->FlushText(line);
    self->Append(new wxXmlNode(wxXML_PI_NODE, wxString::FromUTF8(target), wxString::FromUTF8(text),
                               line));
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

  // An encoding expat does not know: a single-byte one iconv knows is
  // mapped byte by byte; bytes it cannot decode alone are invalid, so a
  // multi-byte encoding's text is refused rather than misread.
  static int XMLCALL OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    wxCSConv conv(wxString::FromUTF8(name));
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
  std::vector<wxXmlNode*> m_parents;
  std::vector<wxXmlNode*> m_last;
  std::string m_text;
  std::string m_cdata;
  bool m_inCdata = false;
  bool m_tooDeep = false;
  bool m_hasDeclaration = false;
  wxString m_version;
  wxString m_encoding;
  wxXmlDoctype m_doctype;
};

}  // namespace

bool ParseXmlBytes(const void* bytes, size_t size, wxXmlDocument& document,
                   XmlParseResult* result) {
  XmlParseResult local;
  XmlParseResult& out = result ? *result : local;
  out = XmlParseResult();
  document.SetDocumentNode(nullptr);

  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) {
    out.error = "out of memory";
    return false;
  }
  auto* documentNode = new wxXmlNode(wxXML_DOCUMENT_NODE, wxString());
  Builder builder(documentNode);
  builder.m_parser = parser;
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, &Builder::OnStart, &Builder::OnEnd);
  XML_SetCharacterDataHandler(parser, &Builder::OnCharacters);
  XML_SetCdataSectionHandler(parser, &Builder::OnCdataStart, &Builder::OnCdataEnd);
  XML_SetCommentHandler(parser, &Builder::OnComment);
  XML_SetProcessingInstructionHandler(parser, &Builder::OnInstruction);
  XML_SetXmlDeclHandler(parser, &Builder::OnDeclaration);
  XML_SetStartDoctypeDeclHandler(parser, &Builder::OnDoctype);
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
    if (XML_Parse(parser, data ? data + at : "", static_cast<int>(piece), last) !=
        XML_STATUS_OK) {
      ok = false;
      break;
    }
    at += piece;
  } while (at < size);

  if (!ok) {
    out.error = builder.m_tooDeep
                    ? wxString::Format("elements nested more than %d deep", kXmlMaxDepth)
                    : wxString::FromUTF8(XML_ErrorString(XML_GetErrorCode(parser)));
    out.line = XML_GetCurrentLineNumber(parser);
    XML_ParserFree(parser);
    delete documentNode;
    return false;
  }
  XML_ParserFree(parser);
  document.SetDocumentNode(documentNode);
  document.SetVersion(builder.m_version.empty() ? wxString("1.0") : builder.m_version);
  out.hasDeclaration = builder.m_hasDeclaration;
  out.encoding = builder.m_encoding.empty() ? wxString("UTF-8") : builder.m_encoding;
  document.SetFileEncoding(out.encoding);
  document.SetDoctype(builder.m_doctype);
  if (!document.GetRoot()) {
    // expat refuses a document without an element; this is only a guard.
    out.error = "no element found";
    document.SetDocumentNode(nullptr);
    return false;
  }
  return true;
}
