#include "markup/xmlmodel.h"

#include <wx/stream.h>

#include "helpers/encoding.h"

wxIMPLEMENT_DYNAMIC_CLASS(XmlModel, wxObject);

XmlModel::XmlModel() = default;

XmlModel::~XmlModel() = default;

bool ReadWholeStream(wxInputStream& stream, wxMemoryBuffer& bytes, size_t limit) {
  bytes.SetDataLen(0);
  stream.Reset();
  if (stream.SeekI(0) == wxInvalidOffset && stream.TellI() != 0) return false;
  const wxFileOffset length = stream.GetLength();
  size_t chunk = 1 << 20;
  if (length > 0) {
    if (static_cast<unsigned long long>(length) > limit) return false;
    // One buffer of the whole size, plus room to notice a file that grew.
    chunk = static_cast<size_t>(length) + 1;
  }
  for (;;) {
    char* at = static_cast<char*>(bytes.GetAppendBuf(chunk));
    stream.Read(at, chunk);
    const size_t got = stream.LastRead();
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
  if (!DecodeMarkupText(bytes, size, parsed.encoding, kind, text)) return false;
  m_document = std::move(document);
  m_text = std::move(text);
  m_encoding = parsed.encoding;
  m_bom = kind;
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
  m_lastError.clear();
  m_lastErrorLine = 0;
  return true;
}
