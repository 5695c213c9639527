/*
 * Turns a page's bytes into text and back. Load drains the stream into SetFromBytes, which decodes
 * and hands on to SetFromText and then SetText; each step can refuse, and a member changes only
 * once the checks before it have passed. SaveText encodes with the encoding that loading stored.
 */
#include "markup/htmlmodel.h"

#include <wx/intl.h>
#include <wx/stream.h>

#include "helpers/textstream.h"
#include "srcedit/editordecode.h"

wxIMPLEMENT_DYNAMIC_CLASS(HtmlModel, wxObject);

HtmlModel::HtmlModel() { m_encoding.name = "UTF-8"; }

bool HtmlModel::Load(const wxString& fileName, wxInputStream& stream) {
  wxCharBuffer buffer;
  const size_t length = ReadStreamToBuffer(stream, buffer);
  // End of file is the normal outcome of reading everything; any other error stops here with the
  // model unchanged.
  if (stream.GetLastError() != wxSTREAM_NO_ERROR && stream.GetLastError() != wxSTREAM_EOF)
    return false;
  return SetFromBytes(fileName, std::string(buffer.data() ? buffer.data() : "", length));
}

bool HtmlModel::SetFromBytes(const wxString& fileName, const std::string& bytes) {
  if (!IsHtmlFileName(fileName)) return false;
  wxString text;
  HtmlPageEncoding encoding;
  // The page standing in for the system code page is the editor's, so
  // that both read an undeclared page alike.
  if (!DecodeHtmlPage(bytes.data(), bytes.size(), GetSourceEditorSystemCodePage(), &text,
                      &encoding))
    return false;
  if (!SetFromText(fileName, text)) return false;
  // Stored last, so that a refused page leaves the earlier encoding in place.
  m_encoding = encoding;
  return true;
}

bool HtmlModel::SetFromText(const wxString& fileName, const wxString& text) {
  if (!IsHtmlFileName(fileName) || !SetText(text)) return false;
  m_file.Assign(fileName);
  return true;
}

bool HtmlModel::SetText(const wxString& text) {
  if (!IsHtmlMarkup(text)) return false;
  m_text = text;
  return true;
}

// Without a mark the result is 0 whatever the encoding: UTF-16LE gives 4 with a mark and 0
// without.
int HtmlModel::GetBOMKind() const {
  if (!m_encoding.withMark) return 0;
  const wxString& name = m_encoding.name;
  if (name.CmpNoCase("UTF-8") == 0) return 5;
  if (name.CmpNoCase("UTF-16LE") == 0) return 4;
  if (name.CmpNoCase("UTF-16BE") == 0) return 3;
  if (name.CmpNoCase("UTF-32LE") == 0) return 2;
  if (name.CmpNoCase("UTF-32BE") == 0) return 1;
  return 0;
}

bool HtmlModel::SaveText(const wxString& text, wxOutputStream& stream) {
  m_saveError.clear();
  std::string bytes;
  // The whole page is encoded in memory first, so a refusal leaves the stream untouched.
  if (!EncodeHtmlPage(text, m_encoding, &bytes, &m_saveError)) return false;
  if (bytes.empty()) return stream.IsOk();
  if (stream.Write(bytes.data(), bytes.size()).LastWrite() != bytes.size()) {
    m_saveError = _("The file could not be written.");
    return false;
  }
  return true;
}

wxString HtmlModel::GetPageFolder() const {
  if (!m_file.IsOk() || m_file.GetFullPath().empty()) return wxString();
  return m_file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}
