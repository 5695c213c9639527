// HTML pages: which names and texts are pages, the character set a page
// declares, and pages in every encoding (made by iconv) read and written
// back byte for byte, with the characters an encoding cannot hold named.
#include <gtest/gtest.h>

#include <string>

#include "filesystem/fs_test_util.h"
#include "formats/htmlpage.h"

namespace {

using pvx_test::command_output;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using pvx_test::write_file;

}  // namespace

TEST(HtmlPage, TellsPagesByNameAndByTheirFirstCharacter) {
  const struct {
    const char* name;
    bool page;
  } names[] = {{"a.htm", true},       {"/x/A.HTML", true}, {"a.Html", true},    {"a.xhtml", false},
               {"a.html.txt", false}, {"html", false},     {"/x.html/a", false}};
  for (const auto& n : names) EXPECT_EQ(n.page, IsHtmlFileName(n.name)) << n.name;

  const struct {
    const char* text;
    bool markup;
  } texts[] = {{"<html>", true}, {"  \r\n\n <p>x", true}, {"\t<p>", false},          {"", false},
               {" \r\n", false}, {"x<p>", false},         {"\xEF\xBB\xBF<p>", false}};
  for (const auto& t : texts) EXPECT_EQ(t.markup, IsHtmlMarkup(t.text)) << t.text;
}

TEST(HtmlPage, FindsTheDeclaredCharacterSet) {
  const struct {
    std::string bytes;
    const char* charset;
  } cases[] = {
      {"<meta charset=\"windows-1251\">", "windows-1251"},
      {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=iso-8859-2\">",
       "iso-8859-2"},
      {"<meta charset=koi8-r>", "koi8-r"},
      {"<meta charset='utf-8'/>", "utf-8"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><html/>", "ISO-8859-15"},
      {"<p>no declaration</p>", ""},
      {std::string(2000, ' ') + "<meta charset=\"koi8-r\">", ""},
      {"<meta charset=\"\xC3\xA9t\xC3\xA9\">", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.charset, FindHtmlCharset(c.bytes.data(), c.bytes.size())) << c.bytes;
}

TEST(HtmlPage, ReadsAndWritesEveryEncodingByteForByte) {
  TempDir dir;
  const std::string body = "<html>\r\n<title>caf\xC3\xA9 \xE2\x82\xAC</title>\n<p>\xD0\x96</p>\n";
  const std::string plain = "<html>\n<p>caf\xC3\xA9</p>\n";
  const struct {
    const char* what;
    std::string utf8;   // the page's text
    const char* iconv;  // the encoding iconv writes it in
    std::string mark;
    const char* read;  // the encoding the page is read in
  } cases[] = {
      {"UTF-8", body, "UTF-8", "", "UTF-8"},
      {"UTF-8 with its mark", body, "UTF-8", "\xEF\xBB\xBF", "UTF-8"},
      {"UTF-16LE", body, "UTF-16LE", "\xFF\xFE", "UTF-16LE"},
      {"UTF-16BE", body, "UTF-16BE", "\xFE\xFF", "UTF-16BE"},
      {"declared windows-1251", "<meta charset=\"windows-1251\">\xD0\x96\xD0\xB4\n", "WINDOWS-1251",
       "", "windows-1251"},
      {"undeclared Latin", plain, "WINDOWS-1252", "", "CP1252"},
      {"a declaration the bytes break", "<meta charset=\"utf-8\">" + plain, "ISO-8859-1", "",
       "CP1252"},
  };
  for (const auto& c : cases) {
    write_file(dir.file("page.txt"), c.utf8);
    const std::string bytes = c.mark + command_output("iconv -f UTF-8 -t " + std::string(c.iconv) +
                                                      " " + shell_quote(dir.file("page.txt")));
    wxString text;
    HtmlPageEncoding encoding;
    ASSERT_TRUE(DecodeHtmlPage(bytes.data(), bytes.size(), "CP1252", &text, &encoding)) << c.what;
    EXPECT_EQ(c.read, encoding.name) << c.what;
    EXPECT_EQ(!c.mark.empty(), encoding.withMark) << c.what;
    EXPECT_EQ(wxString::FromUTF8(c.utf8), text) << c.what;
    std::string again;
    wxString error;
    ASSERT_TRUE(EncodeHtmlPage(text, encoding, &again, &error)) << c.what << ": " << error;
    EXPECT_EQ(bytes, again) << c.what;
  }
}

TEST(HtmlPage, KeepsBytesNoPageDefines) {
  // 0x81 is no character of windows-1252, and a zero byte is kept too:
  // such pages are read as ISO-8859-1, which gives every byte back.
  const std::string bytes("<p>\x81\xE9\0x</p>", 11);
  wxString text;
  HtmlPageEncoding encoding;
  ASSERT_TRUE(DecodeHtmlPage(bytes.data(), bytes.size(), "CP1252", &text, &encoding));
  EXPECT_EQ("ISO-8859-1", encoding.name);
  EXPECT_EQ(11u, text.length());
  std::string again;
  wxString error;
  ASSERT_TRUE(EncodeHtmlPage(text, encoding, &again, &error)) << error;
  EXPECT_EQ(bytes, again);
  // A mark whose bytes do not follow it is refused.
  const std::string odd("\xFF\xFE<\0p", 5);
  EXPECT_FALSE(DecodeHtmlPage(odd.data(), odd.size(), "CP1252", &text, &encoding));
}

TEST(HtmlPage, NamesTheCharacterAnEncodingCannotHold) {
  std::string out = "unchanged";
  wxString error;
  HtmlPageEncoding latin{"ISO-8859-1", false};
  EXPECT_FALSE(
      EncodeHtmlPage(wxString::FromUTF8("<p>\n\xC3\xA9\xE2\x82\xAC</p>"), latin, &out, &error));
  EXPECT_EQ("The character at line 2, column 2 cannot be written in ISO-8859-1.", error);
  EXPECT_EQ("unchanged", out);
}
