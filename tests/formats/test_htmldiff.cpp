// The line comparison behind the compare page: its steps rebuild both texts,
// it is as short as GNU diff's minimal answer, and the page escapes every
// text of the files and of their names.
#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/sstream.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "formats/htmldiff.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

std::vector<wxString> Lines(const std::string& text) {
  wxMemoryInputStream stream(text.data(), text.size());
  return ReadTextLines(stream);
}

// Applies the steps and checks they walk both texts in order.
void ExpectStepsRebuild(const std::vector<wxString>& a, const std::vector<wxString>& b,
                        const std::vector<DiffStep>& steps, const std::string& label) {
  size_t i = 0, j = 0;
  for (const DiffStep& step : steps) {
    if (step.kind != DiffStep::ADDED) {
      ASSERT_EQ(step.first, i) << label;
      ++i;
    }
    if (step.kind != DiffStep::REMOVED) {
      ASSERT_EQ(step.second, j) << label;
      ++j;
    }
    if (step.kind == DiffStep::SAME) EXPECT_EQ(a[step.first], b[step.second]) << label;
  }
  EXPECT_EQ(i, a.size()) << label;
  EXPECT_EQ(j, b.size()) << label;
}

TEST(HtmlDiff, StepsRebuildBothTextsAsShortAsGnuDiff) {
  pvx_test::TempDir dir;
  std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a\n", ""},
      {"", "a\nb\n"},
      {"a\nb\nc\n", "a\nb\nc\n"},
      {"a\nb\nc\n", "a\nx\nc\n"},
      {"a\nb\nc\nd\ne\n", "b\nc\nx\ne\nf\n"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n", "8\n7\n6\n5\n4\n3\n2\n1\n"},
      {"same\nsame\nsame\n", "same\nsame\n"},
  };
  // A longer pair with scattered changes.
  std::string left, right;
  for (int n = 0; n < 400; ++n) {
    left += "line " + std::to_string(n % 37) + "\n";
    if (n % 11 != 3) right += "line " + std::to_string(n % 37) + "\n";
    if (n % 17 == 5) right += "new " + std::to_string(n) + "\n";
  }
  cases.emplace_back(left, right);
  for (const auto& [first, second] : cases) {
    const std::string label = "[" + first + "] -> [" + second + "]";
    const std::vector<wxString> a = Lines(first), b = Lines(second);
    const std::vector<DiffStep> steps = DiffLines(a, b);
    ExpectStepsRebuild(a, b, steps, label);
    size_t edits = 0;
    for (const DiffStep& step : steps) edits += step.kind != DiffStep::SAME;
    pvx_test::write_file(dir.file("a"), first);
    pvx_test::write_file(dir.file("b"), second);
    const std::string out =
        pvx_test::command_output("diff --minimal " + pvx_test::shell_quote(dir.file("a")) + " " +
                                 pvx_test::shell_quote(dir.file("b")) + " | grep -c '^[<>]'; true");
    EXPECT_EQ(std::to_string(edits) + "\n", out) << label;
  }
}

TEST(HtmlDiff, LineEndsOfEveryKindAndBytesThatAreNoUtf8) {
  const std::vector<wxString> lines = Lines("a\r\nb\rc\nd\xe9");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], "b");
  EXPECT_EQ(lines[2], "c");
  EXPECT_EQ(lines[3], wxString::FromUTF8("d\xc3\xa9"));
}

TEST(HtmlDiff, PageCountsChangedPlacesAndEscapesEverything) {
  const std::string first = "keep\n<script>alert(1)</script>\nkeep too\nend\n";
  const std::string second = "keep\nkeep too\n\"quoted\" & 'single'\nend\n";
  wxMemoryInputStream a(first.data(), first.size()), b(second.data(), second.size());
  wxStringOutputStream page;
  EXPECT_EQ(CompareFilesToHtml(a, b, "/t/<b>one</b>.txt", "/t/two&.txt", page), 2);
  const wxString html = page.GetString();
  EXPECT_NE(html.Find("<p>2 changes between the files.</p>"), wxNOT_FOUND) << html;
  EXPECT_EQ(html.Find("<script"), wxNOT_FOUND);
  EXPECT_EQ(html.Find("<b>"), wxNOT_FOUND);
  EXPECT_NE(html.Find("&lt;script&gt;alert(1)&lt;/script&gt;"), wxNOT_FOUND);
  EXPECT_NE(html.Find("/t/&lt;b&gt;one&lt;/b&gt;.txt"), wxNOT_FOUND);
  EXPECT_NE(html.Find("/t/two&amp;.txt"), wxNOT_FOUND);
  EXPECT_NE(html.Find("&quot;quoted&quot; &amp; &#39;single&#39;"), wxNOT_FOUND);
  // Each row sets the two files' lines side by side, each half with its own
  // line number; a line only one file has leaves the other half empty.
  for (const char* row :
       {"<tr><td class=\"n\">1</td><td>keep</td><td class=\"n\">1</td><td>keep</td></tr>\n",
        "<tr><td class=\"n\">2</td><td class=\"del\">&lt;script&gt;alert(1)&lt;/script&gt;</td>"
        "<td class=\"n\"></td><td></td></tr>\n",
        "<tr><td class=\"n\">3</td><td>keep too</td><td class=\"n\">2</td><td>keep too</td></tr>\n",
        "<tr><td class=\"n\"></td><td></td><td class=\"n\">3</td>"
        "<td class=\"add\">&quot;quoted&quot; &amp; &#39;single&#39;</td></tr>\n",
        "<tr><td class=\"n\">4</td><td>end</td><td class=\"n\">4</td><td>end</td></tr>\n"})
    EXPECT_NE(html.Find(row), wxNOT_FOUND) << row << "\n" << html;

  // The same text twice: no change.
  wxMemoryInputStream c(first.data(), first.size()), d(first.data(), first.size());
  wxStringOutputStream same;
  EXPECT_EQ(CompareFilesToHtml(c, d, "x", "y", same), 0);
}

// The pages of the usual cases, and of names and lines made to break the
// markup, read by an HTML parser (libxml2's, through xmllint) without a
// complaint; characters outside the first plane of Unicode and those no
// page can hold come out as UTF-8, each whole.
TEST(HtmlDiff, PagesParseCleanlyWhateverTheNamesAndLines) {
  pvx_test::TempDir dir;
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  struct Case {
    std::string first, second, firstName, secondName;
  } cases[] = {
      {"", "a\nb\nc\n", "old", "new"},
      {"a\nb\nc\n", "", "old", "new"},
      {"x\ny\n", "y\nx\n", "old", "new"},
      {"a\nb\nc\n", "a\nB\nc\n", "old", "new"},
      {"\tlead\n  <tag attr='v'>\n\n", "\tlead\n</td></tr></table><script>x</script>\n\n",
       "</title><script>alert(1)</script>", "\"'&<>.txt"},
      {"plain\n", smile + " \x01 line\n", "n\xC3\xA4me " + smile, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " -> " + c.second);
    wxMemoryInputStream a(c.first.data(), c.first.size()), b(c.second.data(), c.second.size());
    wxStringOutputStream page;
    ASSERT_GT(CompareFilesToHtml(a, b, wxString::FromUTF8(c.firstName),
                                 wxString::FromUTF8(c.secondName), page),
              0);
    const std::string html = page.GetString().utf8_string();
    pvx_test::write_file(dir.file("page.html"), html);
    EXPECT_EQ(pvx_test::command_output("xmllint --html --noout " +
                                       pvx_test::shell_quote(dir.file("page.html")) + " 2>&1"),
              "");
    EXPECT_EQ(html.find("<script"), std::string::npos);
    if (c.second.find(smile) != std::string::npos) {
      EXPECT_NE(html.find("<td class=\"add\">" + smile + " \xEF\xBF\xBD line</td>"),
                std::string::npos)
          << html;
      EXPECT_NE(html.find("<th>n\xC3\xA4me " + smile + "</th>"), std::string::npos);
    }
  }
}

// A stream that does not know its length, as a pipe or a member of some
// archives: only the bytes read tell its size.
class UnsizedStream : public wxInputStream {
 public:
  explicit UnsizedStream(const std::string& text) : text_(text) {}
  wxFileOffset GetLength() const override { return wxInvalidOffset; }

 protected:
  size_t OnSysRead(void* buffer, size_t size) override {
    const size_t n = std::min(size, text_.size() - at_);
    text_.copy(static_cast<char*>(buffer), n, at_);
    at_ += n;
    if (n == 0) m_lasterror = wxSTREAM_EOF;
    return n;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

// The page takes files up to its limit; a longer one, even of unknown
// length, is refused before anything is written.
TEST(HtmlDiff, FilesLongerThanThePageTakesAreRefusedWithNothingWritten) {
  std::string full(kComparePageLimit, 'x');
  for (size_t i = 79; i < full.size(); i += 80) full[i] = '\n';
  const std::string small = "x\n";
  {
    UnsizedStream a(full), b(small);
    wxStringOutputStream page;
    EXPECT_GT(CompareFilesToHtml(a, b, "a", "b", page), 0);
    EXPECT_FALSE(page.GetString().empty());
  }
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const std::string over = full + "y";
    UnsizedStream a(side == 0 ? over : small), b(side == 0 ? small : over);
    wxStringOutputStream page;
    EXPECT_EQ(CompareFilesToHtml(a, b, "a", "b", page), kPageTooLarge);
    EXPECT_TRUE(page.GetString().empty());
  }
  bool tooLarge = false;
  UnsizedStream c("abc\ndef\n");
  EXPECT_TRUE(ReadTextLines(c, 7, &tooLarge).empty());
  EXPECT_TRUE(tooLarge);
  UnsizedStream d("abc\ndef\n");
  EXPECT_EQ(ReadTextLines(d, 8, &tooLarge).size(), 2u);
  EXPECT_FALSE(tooLarge);
}

}  // namespace
