/*
 * Turns a file's bytes or the editor's text into a parsed document, its text and its elements'
 * places. Loading parses the bytes, then decodes them; an edit goes the other way, encoded as the
 * file would hold it, then parsed. The document and text are replaced only after the last step
 * that can refuse the input, so a failure keeps the old ones. The encoding and mark found on
 * loading steer later edits.
 */
#include "markup/xmlmodel.h"

#include <wx/stream.h>

#include "helpers/encoding.h"

wxIMPLEMENT_DYNAMIC_CLASS(XmlModel, wxObject);

namespace {

bool IsUtf8Name(const wxString& encoding) {
  return encoding.IsSameAs("UTF-8", false) || encoding.IsSameAs("UTF8", false);
}

// Whether bytes in this encoding and with this mark are the text's UTF-8,
// and how long the mark before them is.
bool AreUtf8Bytes(const wxString& encoding, int bom, size_t* markLength) {
  *markLength = bom == 5 ? 3 : 0;
  // Kind 5 is the three-byte mark. UTF-8 named beside another kind of mark gives false, and
  // TakeSpans then parses again.
  return IsUtf8Name(encoding) && (bom == 0 || bom == 5);
}

}  // namespace

XmlModel::XmlModel() = default;

XmlModel::~XmlModel() = default;

bool ReadWholeStream(wxInputStream& stream, wxMemoryBuffer& bytes, size_t limit) {
  bytes.SetDataLen(0);
  stream.Reset();
  // A stream that cannot seek is accepted only while it still stands at its start.
  if (stream.SeekI(0) == wxInvalidOffset && stream.TellI() != 0) return false;
  const wxFileOffset length = stream.GetLength();
  size_t chunk = 1 << 20;
  if (length > 0) {
    if (static_cast<unsigned long long>(length) > limit) return false;
    // One buffer of the whole size, plus room to notice a file that grew.
    chunk = static_cast<size_t>(length) + 1;
  }
  // A 100-byte file is asked for 101 bytes, so the read normally falls short, meets the end and
  // the loop stops after one pass. Without a known length it reads 1 << 20 bytes at a time.
  for (;;) {
    char* at = static_cast<char*>(bytes.GetAppendBuf(chunk));
    stream.Read(at, chunk);
    const size_t got = stream.LastRead();
    // GetDataLen counts the new bytes only after this call, so the limit check has to follow it.
    bytes.UngetAppendBuf(got);
    if (bytes.GetDataLen() > limit) return false;
    if (got == 0 || stream.Eof()) break;
    if (stream.GetLastError() != wxSTREAM_NO_ERROR) return false;
    chunk = 1 << 20;
  }
  return stream.GetLastError() == wxSTREAM_NO_ERROR || stream.GetLastError() == wxSTREAM_EOF;
}

bool XmlModel::SetFromDocument(std::unique_ptr<wxXmlDocument>& document,
                               const XmlParseResult& parsed, const void* bytes, size_t size) {
  if (!document) return false;
  const int bom = DetectBOM(bytes, size);
  const int kind = bom > 0 ? bom : 0;
  wxString text;
  // Decoding comes before the move, so that on failure the caller still owns the document.
  if (!DecodeMarkupText(bytes, size, parsed.encoding, kind, text)) return false;
  m_document = std::move(document);
  m_text = std::move(text);
  m_encoding = parsed.encoding;
  m_bom = kind;
  size_t mark = 0;
  const bool utf8 = AreUtf8Bytes(m_encoding, m_bom, &mark);
  TakeSpans(parsed.elements, utf8, mark);
  m_lastError.clear();
  m_lastErrorLine = 0;
  return true;
}

bool XmlModel::Load(const wxString&, wxInputStream& stream) {
  wxMemoryBuffer bytes;
  if (!ReadWholeStream(stream, bytes)) return false;
  auto document = std::make_unique<wxXmlDocument>();
  XmlParseResult parsed;
  if (!ParseXmlBytes(bytes.GetData(), bytes.GetDataLen(), *document, &parsed)) return false;
  return SetFromDocument(document, parsed, bytes.GetData(), bytes.GetDataLen());
}

bool XmlModel::SetText(const wxString& text) {
  wxMemoryBuffer bytes;
  if (!EncodeMarkupText(text, m_encoding, m_bom, bytes)) {
    m_lastError = "the file's encoding cannot hold the text";
    m_lastErrorLine = 0;
    return false;
  }
  size_t mark = 0;
  // Worked out before m_encoding and m_bom may change below: the parsed offsets belong to the
  // bytes as encoded here, mark included.
  const bool utf8 = AreUtf8Bytes(m_encoding, m_bom, &mark);
  auto document = std::make_unique<wxXmlDocument>();
  XmlParseResult parsed;
  if (!ParseXmlBytes(bytes.GetData(), bytes.GetDataLen(), *document, &parsed)) {
    m_lastError = parsed.error;
    m_lastErrorLine = parsed.line;
    return false;
  }
  if (!parsed.encoding.IsSameAs(m_encoding, false) && IsKnownEncoding(parsed.encoding)) {
    // The declaration now names another encoding: a mark of the old one
    // would contradict it, so only a mark of the same family stays.
    wxMemoryBuffer check;
    const int bom = (m_bom == 5 && GetEncodingIndex(parsed.encoding) == 0) ? 5 : 0;
    if (!EncodeMarkupText(text, parsed.encoding, bom, check)) {
      m_lastError = "the declared encoding cannot hold the text";
      m_lastErrorLine = 0;
      return false;
    }
    m_encoding = parsed.encoding;
    m_bom = bom;
  }
  m_document = std::move(document);
  m_text = text;
  TakeSpans(parsed.elements, utf8, mark);
  m_lastError.clear();
  m_lastErrorLine = 0;
  return true;
}

void XmlModel::TakeSpans(const std::vector<XmlElementSpan>& parsed, bool utf8Bytes,
                         size_t markLength) {
  if (utf8Bytes) {
    m_spans = parsed;
    const uint32_t mark = uint32_t(markLength);
    // Behind a 3-byte mark offset 10 becomes 7; one inside the mark becomes 0 instead of wrapping
    // round.
    auto shift = [mark](uint32_t& at) { at = at >= mark ? at - mark : 0; };
    if (mark > 0)
      for (XmlElementSpan& e : m_spans) {
        shift(e.begin);
        shift(e.startEnd);
        shift(e.endBegin);
        shift(e.end);
      }
    return;
  }
  // Another encoding: the same elements, counted in the text's UTF-8.
  XmlParseOptions options;
  // The text may still declare the file's encoding, but the bytes handed over here are UTF-8.
  options.forceUtf8 = true;
  XmlParseResult result;
  const wxScopedCharBuffer utf8 = m_text.utf8_str();
  // Spans are looked up by element number, so a parse that counts differently would give wrong
  // places; the list is emptied instead.
  if (ParseXmlSpans(utf8.data(), utf8.length(), &result, options) &&
      result.elements.size() == parsed.size())
    m_spans = std::move(result.elements);
  else
    m_spans.clear();
}
