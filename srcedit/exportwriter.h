// The editor's export: the document with the colours and fonts of its styles written to one of
// six formats that other programs read (HTML with FONT tags, XHTML with CSS, PDF, RTF, LaTeX,
// XML). The exporter first takes a snapshot of the control (the UTF-8 text, the style of every
// byte, the style records and the few settings the writers need); each writer is a function from
// that snapshot to the bytes of the file (one writer a file: export_html.cpp, export_rtf.cpp,
// export_latex.cpp, export_xml.cpp, export_pdf.cpp), so the writers run and are tested without a
// window. The file is written beside the target and put in place only when it is complete.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

class wxSourceEditor;
class wxStyledTextCtrl;

// The export formats, in the order of the export dialog's choice.
enum SteExportFormat {
  STE_EXPORT_HTML = 0,
  STE_EXPORT_HTMLCSS = 1,
  STE_EXPORT_PDF = 2,
  STE_EXPORT_RTF = 3,
  STE_EXPORT_LATEX = 4,
  STE_EXPORT_XML = 5,
  STE_EXPORT_FORMAT_COUNT = 6,
};

// The control has this many styles; every table of the writers has an entry for each, so no
// style byte is looked up past its table.
constexpr int STE_EXPORT_STYLE_COUNT = 256;
// The control's default style, whose record every other style's is measured against.
constexpr int STE_EXPORT_DEFAULT_STYLE = 32;

// Which parts of a style record are the style's own, not taken from the default style.
enum SteExportSpecified {
  STE_EXPORT_SPEC_FACE = 0x001,
  STE_EXPORT_SPEC_SIZE = 0x002,
  STE_EXPORT_SPEC_FORE = 0x004,
  STE_EXPORT_SPEC_BACK = 0x008,
  STE_EXPORT_SPEC_ATTRIBUTES = 0x3F0,  // bold, italic, line end, underline, case, visible
  STE_EXPORT_SPEC_BOLD = 0x010,
  STE_EXPORT_SPEC_ITALIC = 0x020,
  STE_EXPORT_SPEC_ALL = 0x3FF,
};

// One style as the writers see it.
struct ExportStyleDef {
  std::string face;  // UTF-8
  int size = 0;      // points
  std::string fore;  // "#RRGGBB"
  std::string back;  // "#RRGGBB"
  bool bold = false;
  bool italic = false;
  bool eolFilled = false;
  bool underline = false;
  int caseForce = 0;
  bool visible = true;
  bool changeable = true;
  int specified = 0;  // SteExportSpecified bits
};

// What the writers read: the document, the style of each of its bytes, and the settings.
struct SteExportDocument {
  std::string text;                   // UTF-8, as the control holds it
  std::vector<unsigned char> styles;  // one per byte of text
  ExportStyleDef records[STE_EXPORT_STYLE_COUNT];
  int tabWidth = 4;
  bool useTabs = false;
  bool crlf = false;    // the user's line ends are CR LF: text formats write them so
  wxString sourcePath;  // the document's full path (the HTML title)
  wxString outputPath;  // the file written (LaTeX "Source File", XML filename, XHTML title)
};

// What a writer says beyond its bytes: characters that the format could not hold and that
// were written as '?' (PDF).
struct SteExportNotes {
  int replaced = 0;
};

// The writers. Each returns the whole file; line feeds are written as LF, and the caller turns
// them into CR LF for a CR LF document (never in the PDF, whose offsets count bytes).
std::string SteExportHtmlPage(const SteExportDocument& doc, int from, int to);
std::string SteExportHtmlCss(const SteExportDocument& doc);
std::string SteExportRtf(const SteExportDocument& doc, int from, int to);
std::string SteExportLatex(const SteExportDocument& doc);
std::string SteExportXml(const SteExportDocument& doc);
std::string SteExportPdf(const SteExportDocument& doc, SteExportNotes* notes);

// One character of the UTF-8 text: its code point (U+FFFD for a byte that starts no valid
// sequence) and the number of bytes it takes (at least 1).
struct SteUtf8Char {
  unsigned code;
  int length;
};
SteUtf8Char SteDecodeUtf8(const std::string& text, size_t pos);
// Appends the code point as UTF-8.
void SteAppendUtf8(std::string& out, unsigned code);

// The exporter of one editor.
class wxSourceEditorExportWriter {
 public:
  explicit wxSourceEditorExportWriter(wxSourceEditor* editor);

  // "html", "pdf", "rtf", "tex", "xml"; empty outside the formats.
  static wxString FormatExtension(int format);
  // The file selector's wildcard of a format; "*.*" outside the formats.
  static wxString FormatWildcard(int format);

  // Exports the whole document. With overwritePrompt an existing file is replaced only after
  // the user agrees; with showErrors a failure is reported in a message box, and a PDF that
  // could not hold some characters says how many. False on failure or when declined.
  bool ExportToFile(int format, const wxString& fileName, bool overwritePrompt, bool showErrors);

  // The FONT-tag page of [from, to) of the document; empty without an editor.
  wxString BuildHtmlPage(int from, int to);

  bool WriteHtmlFile(const wxString& fileName);
  bool WriteHtmlCssFile(const wxString& fileName);
  bool WriteRtfFile(const wxString& fileName, int start = 0, int end = -1);
  bool WriteLatexFile(const wxString& fileName);
  bool WriteXmlFile(const wxString& fileName);
  bool WritePdfFile(const wxString& fileName);

  // The system's words for the last failed write ("No space left on device"); empty after a
  // success.
  const wxString& GetLastError() const { return m_lastError; }
  // What the last writer noted (the characters the PDF font could not hold).
  const SteExportNotes& GetLastNotes() const { return m_notes; }

  // The snapshot the writers work on: the control coloured whole, its text and styles, the
  // style records and settings; the output path names the file written.
  static void TakeSnapshot(wxStyledTextCtrl& ctrl, SteExportDocument* doc,
                           const wxString& outputPath);
  // Writes the bytes as the whole new contents of the file: beside it, put in place only when
  // complete. False, with the system's words in *error, when any of it fails.
  static bool WriteWholeFile(const wxString& fileName, const std::string& bytes, wxString* error);

 private:
  bool WriteFormat(int format, const wxString& fileName, int start, int end);

  wxSourceEditor* m_editor;
  wxString m_lastError;
  SteExportNotes m_notes;
};
