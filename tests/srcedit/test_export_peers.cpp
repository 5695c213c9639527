// Each export format read back by the programs that read it outside the editor: xmllint for
// both HTML pages and the XML, unrtf for the RTF, pdflatex and pdftotext for the LaTeX, qpdf,
// pdfinfo and pdftotext for the PDF. The document holds ASCII, accented Latin, Greek and CJK
// text, tabs, a long line and every style; what the reader extracts must be its text. Then the
// ways an export can fail: a full disk, a file-size limit, a declined overwrite.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "export_docs.h"
#include "filesystem/fs_test_util.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"
#include "srcedit/exportwriter.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::shell_quote;
using pvx_test::WithoutBlanks;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// The document's lines, without blanks, that a reader's text must hold in order; a line of
// characters the reader cannot show is compared with each such character as '?'.
std::vector<std::string> ExpectedLines(const std::string& text, bool onlyWinAnsi) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size();) {
    const SteUtf8Char c = SteDecodeUtf8(text, i);
    if (c.code == '\n') {
      lines.push_back(WithoutBlanks(line));
      line.clear();
    } else if (onlyWinAnsi && c.code > 0xFF) {
      line += '?';
    } else {
      line += text.substr(i, c.length);
    }
    i += c.length;
  }
  if (!WithoutBlanks(line).empty()) lines.push_back(WithoutBlanks(line));
  return lines;
}

// Every expected line appears in the extracted text, in order.
void ExpectLinesInOrder(const std::string& extracted, const std::vector<std::string>& lines,
                        const std::string& reader) {
  std::string flat = WithoutBlanks(extracted);
  // A no-break space is a blank too.
  for (size_t at; (at = flat.find("\xC2\xA0")) != std::string::npos;) flat.erase(at, 2);
  size_t from = 0;
  for (const std::string& line : lines) {
    const size_t at = flat.find(line, from);
    EXPECT_NE(at, std::string::npos)
        << reader << " lost the line " << line << "\nafter: " << flat.substr(from, 200);
    if (at != std::string::npos) from = at + line.size();
  }
}

class ExportPeersTest : public pvx_test::EditorFrameTest {
 protected:
  void SetUp() override {
    EditorFrameTest::SetUp();
    char dirTemplate[] = "/tmp/pvx-export-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir = dirTemplate;
    editor = NewEditor();
    pvx_test::FillRichDocument(*editor);
    editor->SetFileName(wxFileName(dir + "/rich & <sample>.c"), false);
    editor->SetEOLMode(wxSTC_EOL_LF);
  }
  void TearDown() override {
    pvx_test::system_bounded("rm -rf " + shell_quote(dir), 60);
    EditorFrameTest::TearDown();
  }

  // Exports and returns the file's path.
  std::string Export(int format, const std::string& name) {
    const std::string path = dir + "/" + name;
    wxSourceEditorExportWriter writer(editor);
    pvx_test::ModalAnswer answer(wxID_OK);
    EXPECT_TRUE(writer.ExportToFile(format, wxString::FromUTF8(path), true, true))
        << answer.lastMessage;
    // The one message an export that was done may show: characters the PDF's font lacks.
    if (answer.count > 0) EXPECT_NE(answer.lastMessage.Find("could not be written"), wxNOT_FOUND);
    return path;
  }

  pvx_test::RunResult Run(const std::string& command) { return pvx_test::run_in(dir, command); }

  std::string dir;
  wxSourceEditor* editor = nullptr;
};

TEST_F(ExportPeersTest, XmllintReadsBothHtmlPagesAndTheXmlWithTheText) {
  for (const char* tool : {"xmllint"}) ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  const std::string text = pvx_test::RichExportText();
  const std::string html = Export(STE_EXPORT_HTML, "page.html");
  pvx_test::RunResult check = Run("xmllint --html --noout " + shell_quote(html));
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err, "");
  pvx_test::RunResult body = Run("xmllint --html --xpath 'string(//pre)' " + shell_quote(html));
  ASSERT_EQ(body.status, 0) << body.err;
  ExpectLinesInOrder(body.out, ExpectedLines(text, false), "the HTML page");
  const std::string page = ReadFile(html);
  EXPECT_NE(page.find("<TITLE>" + dir + "/rich &amp; &lt;sample&gt;.c</TITLE>"), std::string::npos);

  const std::string xhtml = Export(STE_EXPORT_HTMLCSS, "page.xhtml");
  check = Run("xmllint --noout --nonet " + shell_quote(xhtml));
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err, "");
  body = Run("xmllint --nonet --xpath 'string(//*[local-name()=\"body\"])' " + shell_quote(xhtml));
  ASSERT_EQ(body.status, 0) << body.err;
  ExpectLinesInOrder(body.out, ExpectedLines(text, false), "the XHTML page");

  const std::string xml = Export(STE_EXPORT_XML, "doc.xml");
  check = Run("xmllint --noout --nonet " + shell_quote(xml));
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err, "");
  // The runs' text, with the elements that stand for characters put back.
  body = Run("xmllint --nonet --xpath 'count(//*[local-name()=\"t\"])' " + shell_quote(xml));
  EXPECT_GT(atoi(body.out.c_str()), 256);
  const std::string doc = ReadFile(xml);
  EXPECT_NE(doc.find("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xB1"),
            std::string::npos);
  EXPECT_NE(doc.find("\xE4\xB8\xAD\xE6\x96\x87"), std::string::npos);
}

TEST_F(ExportPeersTest, UnrtfReadsTheRtfBackWithEveryAlphabet) {
  ASSERT_TRUE(pvx_test::have_tool("unrtf"));
  const std::string rtf = Export(STE_EXPORT_RTF, "doc.rtf");
  // unrtf writes the characters of \uN? as HTML references; xmllint turns them into UTF-8.
  const pvx_test::RunResult html = Run("unrtf --html " + shell_quote(rtf) + " > back.html");
  ASSERT_EQ(html.status, 0) << html.err;
  const pvx_test::RunResult body = Run("xmllint --html --xpath 'string(//body)' back.html");
  ASSERT_EQ(body.status, 0) << body.err;
  ExpectLinesInOrder(body.out, ExpectedLines(pvx_test::RichExportText(), false), "unrtf");
  // Every style's colour has its own entry: more than the fifty a fixed table held.
  const std::string data = ReadFile(rtf);
  const size_t table = data.find("{\\colortbl");
  const size_t tableEnd = data.find('}', table);
  size_t colours = 0;
  for (size_t at = table; at < tableEnd; ++at) colours += data[at] == ';';
  EXPECT_GT(colours, 200u);
}

TEST_F(ExportPeersTest, PdflatexCompilesTheLatexAndPdftotextGivesTheText) {
  for (const char* tool : {"pdflatex", "pdftotext"}) ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  Export(STE_EXPORT_LATEX, "doc.tex");
  const pvx_test::RunResult tex =
      Run("pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape doc.tex");
  ASSERT_EQ(tex.status, 0) << tex.out.substr(tex.out.size() > 3000 ? tex.out.size() - 3000 : 0);
  const pvx_test::RunResult text = Run("pdftotext -enc UTF-8 doc.pdf -");
  ASSERT_EQ(text.status, 0) << text.err;
  ExpectLinesInOrder(text.out, ExpectedLines(pvx_test::RichExportText(), false), "pdflatex");
  EXPECT_NE(text.out.find("Source File: " + dir + "/doc.tex"), std::string::npos) << text.out;
}

TEST_F(ExportPeersTest, QpdfChecksThePdfAndPdftotextGivesTheWrappedText) {
  for (const char* tool : {"qpdf", "pdfinfo", "pdftotext"})
    ASSERT_TRUE(pvx_test::have_tool(tool)) << tool;
  const std::string pdf = Export(STE_EXPORT_PDF, "doc.pdf");
  pvx_test::RunResult check = Run("qpdf --check " + shell_quote(pdf));
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
  pvx_test::RunResult text = Run("pdftotext -enc UTF-8 " + shell_quote(pdf) + " -");
  ASSERT_EQ(text.status, 0) << text.err;
  ExpectLinesInOrder(text.out, ExpectedLines(pvx_test::RichExportText(), true), "pdftotext");
  // The long line was wrapped: no line of the page is longer than 75 characters.
  std::istringstream lines(text.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 75u) << line;

  // 120 lines and the empty one after the last line end: three pages of 58.
  std::string numbered;
  for (int i = 1; i <= 120; ++i) numbered += "line " + std::to_string(i) + "\n";
  editor->SetText(numbered);
  const std::string pages = Export(STE_EXPORT_PDF, "pages.pdf");
  check = Run("qpdf --check " + shell_quote(pages));
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const pvx_test::RunResult info = Run("pdfinfo " + shell_quote(pages));
  EXPECT_NE(info.out.find("Pages:           3\n"), std::string::npos) << info.out;
  text = Run("pdftotext -f 3 -l 3 " + shell_quote(pages) + " -");
  EXPECT_EQ(WithoutBlanks(text.out), "line117line118line119line120");
}

TEST_F(ExportPeersTest, TheClosingMessageCountsWhatThePdfFontCannotHold) {
  editor->SetText(wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC \xCE\xB1\xCE\xB2 \xE4\xB8\xAD\n"));
  wxSourceEditorExportWriter writer(editor);
  pvx_test::ModalAnswer answer(wxID_OK);
  EXPECT_TRUE(
      writer.ExportToFile(STE_EXPORT_PDF, wxString::FromUTF8(dir + "/few.pdf"), true, true));
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(answer.lastMessage,
            "3 characters could not be written in the PDF's font and show as '?'.");
  EXPECT_EQ(writer.GetLastNotes().replaced, 3);
}

TEST_F(ExportPeersTest, LineEndsAreTheUsersOwn) {
  editor->SetText("a\nb\n");
  editor->SetEOLMode(wxSTC_EOL_LF);
  for (int format :
       {STE_EXPORT_HTML, STE_EXPORT_HTMLCSS, STE_EXPORT_RTF, STE_EXPORT_LATEX, STE_EXPORT_XML})
    EXPECT_EQ(ReadFile(Export(format, "lf" + std::to_string(format))).find('\r'), std::string::npos)
        << format;
  editor->SetEOLMode(wxSTC_EOL_CRLF);
  for (int format :
       {STE_EXPORT_HTML, STE_EXPORT_HTMLCSS, STE_EXPORT_RTF, STE_EXPORT_LATEX, STE_EXPORT_XML}) {
    const std::string data = ReadFile(Export(format, "crlf" + std::to_string(format)));
    size_t lone = 0;
    for (size_t i = 0; i < data.size(); ++i)
      lone += data[i] == '\n' && (i == 0 || data[i - 1] != '\r');
    EXPECT_EQ(lone, 0u) << format;
    EXPECT_NE(data.find("\r\n"), std::string::npos) << format;
  }
}

TEST_F(ExportPeersTest, AFullDiskIsReportedAndNeverDone) {
  // /dev/full takes the write in place and fails it, as a full file system does.
  wxSourceEditorExportWriter writer(editor);
  {
    pvx_test::ModalAnswer answer(wxID_OK);
    EXPECT_FALSE(writer.ExportToFile(STE_EXPORT_HTML, "/dev/full", false, true));
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.lastCaption, "Export error");
    EXPECT_EQ(answer.lastMessage,
              "Unable to export to file : '/dev/full'.\nNo space left on device");
  }
  // A file system that fills after 4 KiB: a child with a file-size limit writes the export over
  // an old file, which must stay whole, with nothing left beside it.
  const std::string target = dir + "/old.pdf";
  WriteFile(target, "old contents\n");
  SteExportDocument doc;
  wxSourceEditorExportWriter::TakeSnapshot(*editor, &doc, wxString::FromUTF8(target));
  const std::string bytes = SteExportPdf(doc, nullptr);
  ASSERT_GT(bytes.size(), 8192u);
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    wxString error;
    const bool written =
        wxSourceEditorExportWriter::WriteWholeFile(wxString::FromUTF8(target), bytes, &error);
    _exit(written ? 0 : error == "File too large" ? 3 : 4);
  }
  int status = 0;
  const bool ended =
      pvx_test::wait_until([&] { return waitpid(child, &status, WNOHANG) == child; }, 60);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ReadFile(target), "old contents\n");
  std::vector<std::string> names;
  if (DIR* folder = opendir(dir.c_str())) {
    while (dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.' || std::string(entry->d_name).size() > 2)
        names.push_back(entry->d_name);
    closedir(folder);
  }
  EXPECT_EQ(names, std::vector<std::string>{"old.pdf"});
  // Without the limit the same bytes are put in place whole.
  EXPECT_TRUE(
      wxSourceEditorExportWriter::WriteWholeFile(wxString::FromUTF8(target), bytes, nullptr));
  EXPECT_EQ(ReadFile(target), bytes);
}

TEST_F(ExportPeersTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  const std::string target = dir + "/keep.html";
  WriteFile(target, "mine\n");
  wxSourceEditorExportWriter writer(editor);
  {
    pvx_test::ModalAnswer cancel(wxID_CANCEL);
    EXPECT_FALSE(writer.ExportToFile(STE_EXPORT_HTML, wxString::FromUTF8(target), true, true));
    EXPECT_EQ(cancel.count, 1);
    EXPECT_EQ(cancel.lastMessage, "Overwrite file : '" + target + "'?\n");
  }
  EXPECT_EQ(ReadFile(target), "mine\n");
  {
    pvx_test::ModalAnswer ok(wxID_OK);
    EXPECT_TRUE(writer.ExportToFile(STE_EXPORT_HTML, wxString::FromUTF8(target), true, true));
    EXPECT_EQ(ok.count, 1);
  }
  EXPECT_EQ(ReadFile(target).rfind("<!DOCTYPE HTML", 0), 0u);
  // A format outside the six is an error, reported.
  pvx_test::ModalAnswer ok(wxID_OK);
  EXPECT_FALSE(writer.ExportToFile(6, wxString::FromUTF8(dir + "/x"), false, true));
  EXPECT_EQ(ok.lastMessage, "Unable to export to file : '" + dir + "/x'.\n");
}

}  // namespace
