/*
 * Checks the XML and HTML table writers from input rows to finished document. Rows go in as
 * tab-separated strings, an ArrayStringProvider hands them to the writer as cells, and the result
 * lands in a wxString or a file. Small tables are compared character by character, while documents
 * made from awkward titles and values are saved to a temporary folder and judged by xmllint, which
 * must therefore be installed. The helpers for element names, escaping and the page frame are
 * tested directly.
 */
#include <gtest/gtest.h>
#include <wx/wfstream.h>

#include <cstdio>
#include <string>

#include "filesystem/fs_test_util.h"
#include "helpers/tableexport.h"

using pvx_test::TempDir;

namespace {

// Runs xmllint on the file; true when it accepts the document without a
// complaint (its HTML parser reports errors but still exits with 0).
bool XmllintAccepts(const std::string& path, bool html) {
  // xmllint complains on standard error, so 2>&1 is needed to bring those lines into run.out,
  // where the checks below look for them. The path is merely wrapped in single quotes and must not
  // contain one itself.
  std::string command = "xmllint --noout ";
  if (html) command += "--html ";
  command += "'" + path + "' 2>&1";
  const pvx_test::RunResult run = pvx_test::run_in("/", command);
  if (!run.out.empty()) ADD_FAILURE() << run.out;
  return run.status == 0 && run.out.empty();
}

// Saves the text as UTF-8 and returns the full path, so the call can stand inside XmllintAccepts.
// The byte count is passed along, so the length does not depend on finding a terminating zero.
std::string WriteToFile(const TempDir& dir, const std::string& name, const wxString& text) {
  const std::string path = dir.file(name);
  const wxScopedCharBuffer bytes = text.utf8_str();
  pvx_test::write_file(path, std::string(bytes.data(), bytes.length()));
  return path;
}

}  // namespace

TEST(TableExport, XmlHasTheExactLayoutAndEscapesValues) {
  wxArrayString rows, titles;
  // The tab separates the cells: "1" belongs to title "a" and "x&y" to title "b". The ampersand
  // has to come out as an entity.
  rows.Add("1\tx&y");
  titles.Add("a");
  titles.Add("b");
  ArrayStringProvider provider(rows, &titles, 2);
  wxString out;
  StringOutputStream writer(out);
  WriteTableXml("t", provider, writer);
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<t>\n   <record>\n      <a>1</a>\n"
            "      <b>x&amp;y</b>\n   </record>\n</t>\n");

  // An empty table name cannot be an element name, so the writer falls back to "table" for the
  // root.
  wxString empty;
  StringOutputStream writer2(empty);
  WriteTableXml("", provider, writer2);
  EXPECT_TRUE(empty.Contains("\n<table>\n")) << empty;
}

// The first line has three parts and is set in bold, its empty part as an empty bold cell. The
// second line has one part, so two cells holding a break are added to reach three columns.
TEST(TableExport, HtmlHasTheExactLayoutWithBreaksForEmptyAndMissingCells) {
  wxArrayString lines;
  lines.Add("A\t\tC");
  lines.Add("1");  // fewer parts than columns
  const wxString page = MakeHtmlTable(lines, "T", 1, true);
  EXPECT_EQ(page,
            "<html>\n   <head>\n      <title>T</title>\n"
            "      <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
            "   </head>\n   <body>\n"
            "      <table cellpadding=\"1\" cellspacing=\"1\" border=\"1\">\n"
            "         <tbody>\n"
            "            <tr>\n"
            "               <td><strong>A</strong></td>\n"
            "               <td><strong></strong></td>\n"
            "               <td><strong>C</strong></td>\n"
            "            </tr>\n"
            "            <tr>\n"
            "               <td>1</td>\n"
            "               <td><br></td>\n"
            "               <td><br></td>\n"
            "            </tr>\n"
            "         </tbody>\n      </table>\n   </body>\n</html>\n");
}

// MakeHtmlTable passes markup through, whereas WriteHtmlTable turns "a & b" into an escaped cell.
// Whoever builds lines for MakeHtmlTable has to escape plain values first.
TEST(TableExport, MakeHtmlTableKeepsTheCallersMarkup) {
  wxArrayString lines;
  lines.Add("<b>Platform</b>\t<a href=\"u\">Download</a>");
  const wxString page = MakeHtmlTable(lines, "", 0, false);
  EXPECT_TRUE(page.Contains("<td><b>Platform</b></td>"));
  EXPECT_TRUE(page.Contains("<td><a href=\"u\">Download</a></td>"));
}

// Hostile titles and values give documents that a real parser accepts, and
// the values survive as text.
TEST(TableExport, HostileTextsGiveWellFormedDocuments) {
  TempDir dir;
  // Each text serves both as a column title, which becomes an XML element name, and as a cell
  // value. Among them are control characters and a lone surrogate, which XML 1.0 forbids, the
  // "]]>" sequence, an empty title, and titles that start with a digit or a hyphen.
  const wxString hostile[] = {
      "<script>alert(1)</script>",
      "a & b",
      "\"quoted\" 'single'",
      "x</td></tr>",
      wxString("bell\x07"
               "nul-less\x01\x1f"),
      wxString(wxUniChar(0xDC80)) + "lone",
      "]]>",
      "",
      "2nd column",
      "xml:ns",
      "Order Date",
      "-",
      wxString::FromUTF8("Größe ✓"),
  };
  wxArrayString titles, rows;
  wxString line;
  for (const wxString& h : hostile) {
    titles.Add(h);
    // The title was added just above, so the count is 1 for the first value and larger afterwards.
    // Testing the count as well as the line keeps the tab even if the first value were empty;
    // otherwise later cells would move one column to the left.
    if (!line.empty() || titles.GetCount() > 1) line += "\t";
    line += h;
  }
  rows.Add(line);
  rows.Add(line);
  const unsigned columns = static_cast<unsigned>(titles.GetCount());
  // None of these is a valid XML element name as it stands: one has a space, one has angle
  // brackets and one starts with a digit.
  for (const wxString& tableName : {wxString("my table"), wxString("<t>"), wxString("1")}) {
    ArrayStringProvider provider(rows, &titles, columns);
    wxString xml, html;
    StringOutputStream xmlWriter(xml), htmlWriter(html);
    WriteTableXml(tableName, provider, xmlWriter);
    WriteHtmlTable(tableName, provider, htmlWriter, true, true, 1);
    EXPECT_TRUE(XmllintAccepts(WriteToFile(dir, "t.xml", xml), false)) << xml;
    EXPECT_TRUE(XmllintAccepts(WriteToFile(dir, "t.html", html), true)) << html;
    EXPECT_TRUE(xml.Contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(html.Contains("<td>a &amp; b</td>"));
    EXPECT_FALSE(html.Contains("<script>"));
  }
}

TEST(TableExport, FileWriterProducesUtf8ThatXmllintAccepts) {
  TempDir dir;
  wxArrayString rows, titles;
  rows.Add(wxString::FromUTF8("Grüße\t<&>"));
  titles.Add("name");
  titles.Add("value");
  ArrayStringProvider provider(rows, &titles, 2);
  const std::string path = dir.file("out.xml");
  {
    // The inner block closes the file before xmllint and read_file open the same path. The writer
    // is declared after the stream it writes to, so it is also destroyed first.
    wxFileOutputStream file(wxString::FromUTF8(path.c_str()));
    ASSERT_TRUE(file.IsOk());
    wxTextOutputStreamEx writer(file);
    WriteTableXml("t", provider, writer);
  }
  EXPECT_TRUE(XmllintAccepts(path, false));
  EXPECT_NE(pvx_test::read_file(path).find("<name>Grüße</name>"), std::string::npos);
}

// A character that a name may not contain becomes an underscore, so "<x>" gives "_x_". One that is
// allowed, but not in first place, gets an underscore in front: "2nd" gives "_2nd" and "-" gives
// "_-". An empty name gives a single underscore, so the result can always stand as an element name
// in these cases.
TEST(TableExport, XmlNamesAndEscaping) {
  struct Case {
    const char* in;
    const char* name;
  } cases[] = {{"a", "a"}, {"Order Date", "Order_Date"}, {"2nd", "_2nd"},
               {"", "_"},  {"a-b.c", "a-b.c"},           {"<x>", "_x_"},
               {"-", "_-"}};
  for (const Case& c : cases) EXPECT_EQ(MakeXmlName(c.in), c.name) << c.in;

  wxString text = "a<b>&\"c\"";
  // With false as the second argument the text comes back unchanged, even its angle brackets; true
  // is needed to escape it.
  EXPECT_EQ(EscapeXmlText(text, false), "a<b>&\"c\"");
  EXPECT_EQ(EscapeXmlText(text, true), "a&lt;b&gt;&amp;&quot;c&quot;");
  // The control character 0x01 is replaced by U+FFFD, while the tab, which is a legal character,
  // stays.
  EXPECT_EQ(EscapeHtmlText(wxString("a\x01") + "\tb"), wxString("a") + wxUniChar(0xFFFD) + "\tb");
}

// Without lines the body stays empty; otherwise each line gets a break after it, the last one
// included.
TEST(TableExport, WrapHtmlPage) {
  EXPECT_EQ(WrapHtmlPage(wxArrayString(), "T"),
            "<html>\n  <head>\n     <title>T</title>\n  </head>\n  <body>\n  </body>\n</html>\n");
  wxArrayString lines;
  lines.Add("one");
  lines.Add("two");
  EXPECT_TRUE(WrapHtmlPage(lines, "T").Contains("  <body>\none<br>\ntwo<br>\n  </body>\n"));
}
