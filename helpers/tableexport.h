// Tables as documents: an HTML page or an XML file from a row source, an
// HTML table from tab-separated lines, and a minimal page of plain lines.
// The writers go line by line through wxTextOutputStreamEx, so the same code
// fills a file or a string (StringOutputStream).
#pragma once

#include <wx/arrstr.h>
#include <wx/stream.h>
#include <wx/string.h>

#include "helpers/textstream.h"

// The rows and columns of a table as the writers see them.
class wxListProvider {
 public:
  virtual ~wxListProvider() = default;
  virtual unsigned GetColumnCount() = 0;
  virtual unsigned GetRowCount() = 0;
  // Writes the title into text; may leave it unchanged.
  virtual void GetColumnTitle(unsigned column, wxString& text) = 0;
  // Writes the cell text; may leave it unchanged.
  virtual void GetValue(wxString& text, unsigned row, unsigned column) = 0;
};

// Rows from tab-separated lines; titles optional; the column count is fixed
// when built.
class ArrayStringProvider : public wxListProvider {
 public:
  ArrayStringProvider(const wxArrayString& rows, const wxArrayString* titles, unsigned columns)
      : m_rows(rows), m_titles(titles), m_columns(columns) {}
  unsigned GetColumnCount() override { return m_columns; }
  unsigned GetRowCount() override { return static_cast<unsigned>(m_rows.GetCount()); }
  void GetColumnTitle(unsigned column, wxString& text) override;
  void GetValue(wxString& text, unsigned row, unsigned column) override;

 private:
  const wxArrayString& m_rows;
  const wxArrayString* m_titles;
  unsigned m_columns;
};

namespace pvx_detail {
// Holds the sink stream so that it exists before the writer base is built.
struct NullSinkHolder {
  wxCountingOutputStream sink;
};
}  // namespace pvx_detail

// A writer whose lines ("\n" line ends) are appended to a text.
class StringOutputStream : private pvx_detail::NullSinkHolder, public wxTextOutputStreamEx {
 public:
  explicit StringOutputStream(wxString& target) : wxTextOutputStreamEx(sink), m_target(target) {}

 protected:
  size_t PutLine(const wxString& line) override;

 private:
  wxString& m_target;
};

// An HTML page with the table. With escape set (the default) titles and
// values are written as text (markup characters escaped); callers that pass
// program-made markup in their cells clear it.
bool WriteHtmlTable(const wxString& title, wxListProvider& provider, wxTextOutputStreamEx& writer,
                    bool utf8Meta, bool header, int border, bool escape = true);
// The page of WriteHtmlTable for tab-separated lines; the first line gives the
// column count and, with header set, the titles. Cells are program-made
// markup and are not escaped: a caller that puts outside text in them
// escapes it first (EscapeHtmlText).
wxString MakeHtmlTable(const wxArrayString& lines, const wxString& title, int border, bool header);
// The table as an XML document: root element named after the table ("table"
// when empty), one "record" element per row, one element per column named
// after the column title (made into a valid XML name).
bool WriteTableXml(const wxString& tableName, wxListProvider& provider,
                   wxTextOutputStreamEx& writer);
// With doIt set: "&", "<", ">" and both quotes become references, and
// characters that XML cannot carry (control characters other than tab and
// line ends, lone surrogates, U+FFFE, U+FFFF) become U+FFFD.
wxString& EscapeXmlText(wxString& text, bool doIt);
// The same escaping for HTML text, returned as a copy.
wxString EscapeHtmlText(const wxString& text);
// A valid XML element name made from any text: characters a name cannot hold
// become '_', and a name that cannot start as it is gets a leading '_'.
wxString MakeXmlName(const wxString& text);
// A minimal page of the lines, each followed by "<br>"; nothing escaped.
wxString WrapHtmlPage(const wxArrayString& lines, const wxString& title);
