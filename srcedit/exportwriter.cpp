// The export's common machinery: the snapshot of the control, the style records, the format
// tables, the writing of a file beside its target and the export command's questions and
// reports. The writers themselves live one a file (export_*.cpp).
#include "srcedit/exportwriter.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstring>

#include "filesystem/vfs_replace.h"
#include "srcedit/sourceeditor.h"

SteUtf8Char SteDecodeUtf8(const std::string& text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned b0 = byte(pos);
  if (b0 < 0x80) return {b0, 1};
  int length = 0;
  unsigned code = 0, minimum = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, code = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, code = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, code = b0 & 0x07, minimum = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  if (pos + length > text.size()) return {0xFFFD, 1};
  for (int i = 1; i < length; ++i) {
    const unsigned b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    code = (code << 6) | (b & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1};
  return {code, length};
}

void SteAppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace {

std::string HexColourText(const wxColour& colour) {
  char text[8];
  snprintf(text, sizeof text, "#%02X%02X%02X", colour.Red(), colour.Green(), colour.Blue());
  return text;
}

ExportStyleDef ReadStyle(wxStyledTextCtrl& ctrl, int style) {
  ExportStyleDef d;
  wxString face = ctrl.StyleGetFaceName(style);
  // A leading "!" only asks the toolkit to take the name as a Pango family.
  if (face.StartsWith("!")) face.erase(0, 1);
  d.face = face.utf8_string();
  d.size = ctrl.StyleGetSize(style);
  d.fore = HexColourText(ctrl.StyleGetForeground(style));
  d.back = HexColourText(ctrl.StyleGetBackground(style));
  d.bold = ctrl.StyleGetBold(style);
  d.italic = ctrl.StyleGetItalic(style);
  d.eolFilled = ctrl.StyleGetEOLFilled(style);
  d.underline = ctrl.StyleGetUnderline(style);
  d.caseForce = ctrl.StyleGetCase(style);
  d.visible = ctrl.StyleGetVisible(style);
  return d;
}

// What a style sets apart from the default style: the parts that differ are its own.
int SpecifiedAgainst(const ExportStyleDef& d, const ExportStyleDef& base) {
  int bits = 0;
  if (d.face != base.face) bits |= STE_EXPORT_SPEC_FACE;
  if (d.size != base.size) bits |= STE_EXPORT_SPEC_SIZE;
  if (d.fore != base.fore) bits |= STE_EXPORT_SPEC_FORE;
  if (d.back != base.back) bits |= STE_EXPORT_SPEC_BACK;
  if (d.bold != base.bold || d.italic != base.italic || d.eolFilled != base.eolFilled ||
      d.underline != base.underline || d.caseForce != base.caseForce || d.visible != base.visible)
    bits |= STE_EXPORT_SPEC_ATTRIBUTES;
  return bits;
}

// The text formats write the user's line ends.
std::string WithLineEnds(std::string bytes, bool crlf) {
  if (!crlf) return bytes;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

void wxSourceEditorExportWriter::TakeSnapshot(wxStyledTextCtrl& ctrl, SteExportDocument* doc,
                                              const wxString& outputPath) {
  ctrl.Colourise(0, -1);
  const int length = ctrl.GetLength();
  doc->text.clear();
  doc->styles.clear();
  if (length > 0) {
    const wxMemoryBuffer styled = ctrl.GetStyledText(0, length);
    const auto* cells = static_cast<const unsigned char*>(styled.GetData());
    const size_t count = styled.GetDataLen() / 2;
    doc->text.resize(count);
    doc->styles.resize(count);
    for (size_t i = 0; i < count; ++i) {
      doc->text[i] = static_cast<char>(cells[2 * i]);
      doc->styles[i] = cells[2 * i + 1];
    }
  }
  for (int s = 0; s < STE_EXPORT_STYLE_COUNT; ++s) doc->records[s] = ReadStyle(ctrl, s);
  const ExportStyleDef& base = doc->records[STE_EXPORT_DEFAULT_STYLE];
  for (int s = 0; s < STE_EXPORT_STYLE_COUNT; ++s)
    doc->records[s].specified = s == STE_EXPORT_DEFAULT_STYLE
                                    ? int(STE_EXPORT_SPEC_ALL)
                                    : SpecifiedAgainst(doc->records[s], base);
  doc->tabWidth = ctrl.GetTabWidth() > 0 ? ctrl.GetTabWidth() : 4;
  doc->useTabs = ctrl.GetUseTabs();
  doc->crlf = ctrl.GetEOLMode() == wxSTC_EOL_CRLF;
  doc->outputPath = outputPath;
  if (auto* editor = dynamic_cast<wxSourceEditor*>(&ctrl))
    doc->sourcePath = editor->GetFileName().GetFullPath();
}

bool wxSourceEditorExportWriter::WriteWholeFile(const wxString& fileName, const std::string& bytes,
                                                wxString* error) {
  const wxScopedCharBuffer path = fileName.fn_str();
  errno = 0;
  if (vfs_replace_file(path.data(), bytes.data(), bytes.size(), 0)) {
    if (error) error->clear();
    return true;
  }
  if (error) *error = wxString(strerror(errno ? errno : EIO));
  return false;
}

wxSourceEditorExportWriter::wxSourceEditorExportWriter(wxSourceEditor* editor) : m_editor(editor) {}

wxString wxSourceEditorExportWriter::FormatExtension(int format) {
  switch (format) {
    case STE_EXPORT_HTML:
    case STE_EXPORT_HTMLCSS: return "html";
    case STE_EXPORT_PDF: return "pdf";
    case STE_EXPORT_RTF: return "rtf";
    case STE_EXPORT_LATEX: return "tex";
    case STE_EXPORT_XML: return "xml";
    default: return wxString();
  }
}

wxString wxSourceEditorExportWriter::FormatWildcard(int format) {
  switch (format) {
    case STE_EXPORT_HTML:
    case STE_EXPORT_HTMLCSS: return "HTML (html,htm)|*.html;*.htm";
    case STE_EXPORT_PDF: return "PDF (pdf)|*.pdf";
    case STE_EXPORT_RTF: return "RTF (rtf)|*.rtf";
    case STE_EXPORT_LATEX: return "LaTex (tex)|*.tex";
    case STE_EXPORT_XML: return "XML (xml)|*.xml";
    default: return "*.*";
  }
}

bool wxSourceEditorExportWriter::WriteFormat(int format, const wxString& fileName, int start,
                                             int end) {
  m_lastError.clear();
  m_notes = SteExportNotes();
  if (!m_editor) return false;
  wxBusyCursor busy;
  SteExportDocument doc;
  wxFileName output(fileName);
  output.MakeAbsolute();
  TakeSnapshot(*m_editor, &doc, output.GetFullPath());
  const int length = static_cast<int>(doc.text.size());
  if (end < 0 || end > length) end = length;
  if (start < 0) start = 0;
  if (start > end) start = end;
  std::string bytes;
  switch (format) {
    case STE_EXPORT_HTML: bytes = SteExportHtmlPage(doc, 0, length); break;
    case STE_EXPORT_HTMLCSS: bytes = SteExportHtmlCss(doc); break;
    case STE_EXPORT_PDF: bytes = SteExportPdf(doc, &m_notes); break;
    case STE_EXPORT_RTF: bytes = SteExportRtf(doc, start, end); break;
    case STE_EXPORT_LATEX: bytes = SteExportLatex(doc); break;
    case STE_EXPORT_XML: bytes = SteExportXml(doc); break;
    default: return false;
  }
  if (format != STE_EXPORT_PDF) bytes = WithLineEnds(std::move(bytes), doc.crlf);
  return WriteWholeFile(output.GetFullPath(), bytes, &m_lastError);
}

wxString wxSourceEditorExportWriter::BuildHtmlPage(int from, int to) {
  if (!m_editor) return wxString();
  SteExportDocument doc;
  TakeSnapshot(*m_editor, &doc, wxString());
  return wxString::FromUTF8(SteExportHtmlPage(doc, from, to));
}

bool wxSourceEditorExportWriter::WriteHtmlFile(const wxString& fileName) {
  return WriteFormat(STE_EXPORT_HTML, fileName, 0, -1);
}
bool wxSourceEditorExportWriter::WriteHtmlCssFile(const wxString& fileName) {
  return WriteFormat(STE_EXPORT_HTMLCSS, fileName, 0, -1);
}
bool wxSourceEditorExportWriter::WriteRtfFile(const wxString& fileName, int start, int end) {
  return WriteFormat(STE_EXPORT_RTF, fileName, start, end);
}
bool wxSourceEditorExportWriter::WriteLatexFile(const wxString& fileName) {
  return WriteFormat(STE_EXPORT_LATEX, fileName, 0, -1);
}
bool wxSourceEditorExportWriter::WriteXmlFile(const wxString& fileName) {
  return WriteFormat(STE_EXPORT_XML, fileName, 0, -1);
}
bool wxSourceEditorExportWriter::WritePdfFile(const wxString& fileName) {
  return WriteFormat(STE_EXPORT_PDF, fileName, 0, -1);
}

bool wxSourceEditorExportWriter::ExportToFile(int format, const wxString& fileName,
                                              bool overwritePrompt, bool showErrors) {
  if (!m_editor) return false;
  wxFileName output(fileName);
  output.MakeAbsolute();
  const wxString path = output.GetFullPath();
  if (overwritePrompt && output.FileExists()) {
    wxMessageDialog ask(m_editor, wxString::Format(_("Overwrite file : '%s'?\n"), path),
                        _("Export error"), wxOK | wxCANCEL | wxICON_QUESTION | wxCENTRE);
    if (ask.ShowModal() != wxID_OK) return false;
  }
  const bool ok =
      format >= 0 && format < STE_EXPORT_FORMAT_COUNT && WriteFormat(format, path, 0, -1);
  if (!ok) {
    if (showErrors) {
      wxString message = wxString::Format(_("Unable to export to file : '%s'.\n"), path);
      if (!m_lastError.empty()) message += m_lastError;
      wxMessageDialog box(m_editor, message, _("Export error"), wxOK | wxICON_ERROR | wxCENTRE);
      box.ShowModal();
    }
    return false;
  }
  if (showErrors && m_notes.replaced > 0) {
    wxMessageDialog box(
        m_editor,
        wxString::Format(wxPLURAL("%d character could not be written in the PDF's font and "
                                  "shows as '?'.",
                                  "%d characters could not be written in the PDF's font and "
                                  "show as '?'.",
                                  m_notes.replaced),
                         m_notes.replaced),
        _("Export"), wxOK | wxICON_INFORMATION | wxCENTRE);
    box.ShowModal();
  }
  return true;
}
