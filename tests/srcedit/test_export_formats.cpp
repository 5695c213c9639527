// The writers' exact output on small documents made by hand: each format's escaping, style
// changes, line ends, tables and page breaks, as a reader of the format needs them.
#include <gtest/gtest.h>

#include <string>

#include "export_docs.h"
#include "helpers/wx_test_app.h"
#include "srcedit/exportwriter.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::PlainExportDoc;
using pvx_test::StyleRange;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search moves on by one character, not by the length of the match, so overlapping matches
  // would each count.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}
// What lies between the first "from" and the next "to" after it.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return "<none>";
  // The search for the end starts behind the opening marker, so nothing inside that marker can be
  // taken for the end.
  const size_t end = text.find(to, start + from.size());
  // Without an end marker the rest of the text is returned, and the failed comparison then shows
  // what was there instead.
  return text.substr(start + from.size(),
                     end == std::string::npos ? end : end - start - from.size());
}

// The text of an RTF file: from the header's last words to the closing brace.
std::string RtfBody(const std::string& rtf) {
  // The first brace closes the table before the body; the words after it choose font 0, size 20 in
  // half-points and colour 0.
  const std::string head = "}\n\\f0\\fs20\\cf0 ";
  const size_t start = rtf.find(head);
  // The missing header is tested first, so back() is never called on an empty string.
  if (start == std::string::npos || rtf.back() != '}') return "<none>";
  return rtf.substr(start + head.size(), rtf.size() - 1 - start - head.size());
}

TEST(ExportHtml, EscapesBlanksTitleAndCharactersAsUtf8) {
  // Of a run of blanks the last stays a plain space and those before it become &nbsp;, as does a
  // blank at the start of a line. CR LF and a lone CR both come out as LF. The bell, 7, becomes
  // U+2407, the visible symbol at 0x2400 + 7.
  struct Case {
    std::string text, body;
  } cases[] = {
      {"a<b & c>d", "a&lt;b &amp; c&gt;d"},
      {" x  y", "&nbsp;x &nbsp;y"},
      {"caf\xC3\xA9 \xCE\xB1\xE4\xB8\xAD", "caf\xC3\xA9 \xCE\xB1\xE4\xB8\xAD"},
      {"a\r\nb\rc\nd", "a\nb\nc\nd"},
      {"bell\x07", "bell\xE2\x90\x87"},
  };
  for (const Case& c : cases) {
    SteExportDocument doc = PlainExportDoc(c.text);
    doc.sourcePath = "/tmp/a<b&c\".txt";
    // The range 0 to -1 stands for the whole text, as the expected bodies show.
    const std::string page = SteExportHtmlPage(doc, 0, -1);
    EXPECT_EQ(Between(page, "<BODY><TT><PRE>\n<FONT COLOR = \"#000000\">", "</FONT>"), c.body)
        << c.text;
    EXPECT_TRUE(Has(page, "<TITLE>/tmp/a&lt;b&amp;c&quot;.txt</TITLE>"));
    EXPECT_TRUE(Has(page, "charset=utf-8"));
    EXPECT_FALSE(Has(page, "iso-8859-1"));
  }
}

TEST(ExportHtml, FontElementsNestAndOpenOnlyWhatChanges) {
  SteExportDocument doc = PlainExportDoc("abcdefgh");
  doc.records[2].bold = true;
  doc.records[3].fore = "#FF0000";
  doc.records[3].italic = true;
  // The end of a range is exclusive: 2 to 4 styles "c" and "d".
  StyleRange(doc, 2, 4, 2);  // same colour, bold: <B> inside the one FONT
  StyleRange(doc, 4, 6, 3);  // another colour: the B closes before the FONT
  const std::string page = SteExportHtmlPage(doc, 0, -1);
  EXPECT_EQ(Between(page, "<PRE>\n", "\n</PRE>"),
            "<FONT COLOR = \"#000000\">ab<B>cd</B></FONT><FONT COLOR = \"#FF0000\"><I>ef</I>"
            "</FONT><FONT COLOR = \"#000000\">gh</FONT>");
}

TEST(ExportHtmlCss, RulesSpansLineEndsAndBlanks) {
  SteExportDocument doc = PlainExportDoc("int\n  x\ty;\n");
  doc.records[5].fore = "#0000FF";
  doc.records[5].bold = true;
  doc.records[5].specified = STE_EXPORT_SPEC_FORE | STE_EXPORT_SPEC_ATTRIBUTES;
  doc.records[34].specified = STE_EXPORT_SPEC_ALL;  // a brace style: never a rule
  StyleRange(doc, 0, 3, 5);
  const std::string page = SteExportHtmlCss(doc);
  // Only the colour and the attributes are marked as specified, yet the rule also carries a face
  // and a size.
  EXPECT_TRUE(Has(page,
                  ".S5 {\n\tfont-weight: bold;\n\tfont-family: 'Courier New';\n"
                  "\tcolor: #0000FF;\n\tfont-size: 10pt;\n}\n"));
  EXPECT_TRUE(Has(page, "span {\n"));
  EXPECT_FALSE(Has(page, ".S0 {"));
  EXPECT_FALSE(Has(page, ".S34"));
  // The keyword's span closes before the line end; no empty span for it; style 0 has no class.
  EXPECT_EQ(Between(page, "<body>\n", "\n</body>"),
            "<span><span class=\"S5\">int</span><br />\n&#160;&#160;x&#160;y;<br />\n</span>");
  EXPECT_TRUE(Has(page, "<title>file:///tmp/doc.out</title>"));
}

TEST(ExportRtf, FontAndColourTablesGrowWithTheStyles) {
  SteExportDocument doc = PlainExportDoc(std::string(60, 'x'));
  // The default face alone: one font.
  std::string rtf = SteExportRtf(doc, 0, -1);
  EXPECT_EQ(Between(rtf, "{\\fonttbl", "}{\\colortbl"), "{\\f0\\fnil\\fcharset1 Courier New;}");
  // Sixty styles (64-123) of their own colours on their own backgrounds: 122 colours with the
  // default's two, each indexed.
  for (int k = 0; k < 60; ++k) {
    // Eight bytes hold exactly the '#', six hex digits and the closing null.
    char fore[8], back[8];
    // Counting from 1 keeps the first colour off #000000, the default's text colour, which would
    // share an entry and make the total less than 122.
    snprintf(fore, sizeof fore, "#%02X0000", k + 1);
    snprintf(back, sizeof back, "#00%02XFF", k);
    ExportStyleDef& d = doc.records[64 + k];
    d.fore = fore;
    d.back = back;
    d.specified = STE_EXPORT_SPEC_FORE | STE_EXPORT_SPEC_BACK;
    // Character k gets style 64 + k, so the styles are first used in the order of their numbers
    // and the colour indexes below can be predicted: 2 + 2k for the text and 3 + 2k for its
    // background.
    doc.styles[k] = static_cast<unsigned char>(64 + k);
  }
  // Style 71 belongs to character 7; its face counts as its own through the added flag.
  doc.records[71].face = "Arial";
  doc.records[71].specified |= STE_EXPORT_SPEC_FACE;
  rtf = SteExportRtf(doc, 0, -1);
  EXPECT_EQ(Between(rtf, "{\\fonttbl", "}{\\colortbl"),
            "{\\f0\\fnil\\fcharset1 Courier New;}{\\f1\\fnil\\fcharset1 Arial;}");
  // Each entry of the colour table ends with a semicolon, so counting them counts the colours: 2 +
  // 60 * 2.
  EXPECT_EQ(CountOf(Between(rtf, "{\\colortbl", "}"), ";"), 122u);
  // The last character, k = 59, has 2 + 118 = 120 and 121.
  EXPECT_TRUE(Has(rtf, "\\cf120\\highlight121 x}"));
  // Character 7 switches to font 1 with colours 16 and 17, and character 8 must switch back to
  // font 0.
  EXPECT_TRUE(Has(rtf, "\\f1\\cf16\\highlight17 x\\f0\\cf18\\highlight19 x"));
}

TEST(ExportRtf, EscapesLineEndsUnicodeAndChangesOnlyTheWordsThatDiffer) {
  struct Case {
    std::string text, body;
  } cases[] = {
      {"a{b}\\c", "a\\{b\\}\\\\c"},
      {"a\r\nb\rc\nd", "a\\par\nb\\par\nc\\par\nd"},
      {"\xC3\xA9\xCE\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
       "{\\u233?}{\\u937?}{\\u20013?}{\\u-10179?}{\\u-8704?}"},
      {"\tx", "    x"},
  };
  for (const Case& c : cases) {
    const std::string rtf = SteExportRtf(PlainExportDoc(c.text), 0, -1);
    EXPECT_EQ(RtfBody(rtf), c.body) << c.text;
  }
  SteExportDocument doc = PlainExportDoc("abcd");
  doc.records[1].bold = true;
  doc.records[1].specified = STE_EXPORT_SPEC_ATTRIBUTES;
  StyleRange(doc, 2, 4, 1);
  // Text and styles are separate arrays, so the added character needs its own style entry.
  doc.text += "e";
  doc.styles.push_back(0);
  EXPECT_EQ(RtfBody(SteExportRtf(doc, 0, -1)), "ab\\b cd\\b0 e");
}

TEST(ExportLatex, EscapesEveryCharacterAndDefinesEveryUsedStyle) {
  // A single blank becomes a backslash and a space; in a run, the blanks before the last become an
  // \hspace*. A tab is four ems wide.
  struct Case {
    std::string text, body;
  } cases[] = {
      {"100% & $5", "100\\%\\ \\&\\ \\$5"},
      {"a  b", "a{\\hspace*{1em}}\\ b"},
      {"~^", "{\\textasciitilde}{\\textasciicircum}"},
      {"<@>\\", "$<$$@$$>${\\textbackslash}"},
      {"#_{}", "\\#\\_\\{\\}"},
      {"\tx", "\\hspace*{4em}x"},
  };
  for (const Case& c : cases) {
    const std::string tex = SteExportLatex(PlainExportDoc(c.text));
    EXPECT_EQ(Between(tex, "\\small{\n\\scitea{", "}\n} %end small"), c.body) << c.text;
  }
  SteExportDocument doc = PlainExportDoc("a\nb\nc");
  // The line ends count as characters too, so index 4 is the "c".
  doc.styles[4] = 127;  // only the last line's character
  doc.sourcePath = doc.outputPath = "/tmp/my_file #1 & 50%.tex";
  const std::string tex = SteExportLatex(doc);
  const size_t begin = tex.find("\\begin{document}");
  const size_t macro = tex.find("\\newcommand{\\scitehf}");  // 127 = 7 + 5 * 24: "h", "f"
  ASSERT_NE(macro, std::string::npos);
  EXPECT_LT(macro, begin);
  // LaTeX command names hold only letters, so the style number is written as two of them: 32 = 8 +
  // 1 * 24 gives "i", "b".
  EXPECT_TRUE(Has(tex, "\\newcommand{\\sciteib}"));  // the default style, 32
  EXPECT_TRUE(Has(tex, "Source File: /tmp/my\\_file \\#1 \\& 50\\%.tex\n"));
  // The style's braces close before each line break and open again after it, and the last line has
  // no break.
  EXPECT_TRUE(Has(tex, "\\scitea{a} \\\\\n\\scitea{b} \\\\\n\\scitehf{c}"));
  EXPECT_TRUE(Has(tex, "\\usepackage[utf8]{inputenc}"));
  EXPECT_FALSE(Has(tex, "CJK"));
  EXPECT_TRUE(Has(SteExportLatex(PlainExportDoc("\xE4\xB8\xAD")), "\\begin{CJK}{UTF8}{gbsn}"));
}

TEST(ExportXml, LinesRunsBlanksAndControlCharacters) {
  struct Case {
    std::string text, body;
  } cases[] = {
      {"a<b", "<line n='1'><t n='0'>a<l/>b</t></line>\n"},
      {"x\n\n\ny",
       "<line n='1'><t n='0'>x</t></line>\n<line/>\n<line n='4'><t n='0'>y</t></line>\n"},
      {"a  b\tc", "<line n='1'><t n='0'>a<s n='2'/>b<s n='4'/>c</t></line>\n"},
      {"#&>", "<line n='1'><t n='0'><h/><a/><g/></t></line>\n"},
      {"e\x1B[0m", "<line n='1'><t n='0'>e<c n='27'/>[0m</t></line>\n"},
      {"\xCE\xB1\r\n\xE4\xB8\xAD",
       "<line n='1'><t n='0'>\xCE\xB1</t></line>\n"
       "<line n='2'><t n='0'>\xE4\xB8\xAD</t></line>\n"},
  };
  for (const Case& c : cases) {
    SteExportDocument doc = PlainExportDoc(c.text);
    // The attribute is written in single quotes, so the apostrophe must be escaped as well.
    doc.outputPath = "/tmp/it's <a> & \"b\".xml";
    const std::string xml = SteExportXml(doc);
    EXPECT_EQ(Between(xml, "<text>\n", "</text>"), c.body) << c.text;
    EXPECT_TRUE(Has(xml, "filename='/tmp/it&apos;s &lt;a&gt; &amp; &quot;b&quot;.xml'"));
  }
  // Blanks go after the old run closes and before the new one opens.
  SteExportDocument doc = PlainExportDoc("ab cd");
  StyleRange(doc, 3, 5, 4);
  EXPECT_EQ(Between(SteExportXml(doc), "<text>\n", "</text>"),
            "<line n='1'><t n='0'>ab</t><s/><t n='4'>cd</t></line>\n");
}

TEST(ExportPdf, EmptyDocumentIsOnePageOfNineObjects) {
  const std::string pdf = SteExportPdf(PlainExportDoc(""), nullptr);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(pdf.rfind("%PDF-1.3\n", 0), 0u);
  for (int object = 1; object <= 9; ++object)
    EXPECT_TRUE(Has(pdf, "\n" + std::to_string(object) + " 0 obj\n")) << object;
  EXPECT_FALSE(Has(pdf, "\n10 0 obj"));
  EXPECT_TRUE(Has(pdf,
                  "7 0 obj\n<</Type/Page/Parent 8 0 R\n/MediaBox[ 0 0 595 842]\n"
                  "/Contents 5 0 R\n/Resources 6 0 R\n>>\n"));
  // The size includes the reserved object 0, so nine objects give 10.
  EXPECT_TRUE(Has(pdf, "trailer\n<< /Size 10 /Root 9 0 R\n>>\nstartxref\n"));
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  EXPECT_FALSE(Has(pdf, "Tj"));
}

TEST(ExportPdf, FiftyEightLinesAPageAndTheLeadingOnce) {
  std::string lines;
  for (int i = 1; i <= 58; ++i) lines += "line " + std::to_string(i) + "\n";
  const std::string withEnd = SteExportPdf(PlainExportDoc(lines), nullptr);
  EXPECT_TRUE(Has(withEnd, "/Count 2\n"));
  const std::string without =
      SteExportPdf(PlainExportDoc(lines.substr(0, lines.size() - 1)), nullptr);
  EXPECT_TRUE(Has(without, "/Count 1\n"));
  // Between 58 lines lie 57 moves: the first, TD, also sets the leading, and the other 56 are T*,
  // which reuses it.
  EXPECT_EQ(CountOf(without, "0 -12.0 TD\n"), 1u);
  EXPECT_EQ(CountOf(without, "T*\n"), 56u);
  EXPECT_TRUE(Has(without, "BT 1 0 0 1 72 763 Tm\n/F1 10 Tf 0 0 0 rg (line 1)Tj\n0 -12.0 TD\n"));
}

TEST(ExportPdf, EscapesWrapsConvertsAndKeepsBlankRunsInTheirColour) {
  EXPECT_TRUE(Has(SteExportPdf(PlainExportDoc("a(b)\\"), nullptr), "(a\\(b\\)\\\\)Tj\n"));
  // 75 Courier characters fill the 451 points between the margins.
  const std::string wrapped = SteExportPdf(PlainExportDoc(std::string(160, 'w')), nullptr);
  // A Courier character is 0.6 of the size wide, 6 points at size 10, and 451 / 6 gives 75 whole
  // characters; 160 splits into 75, 75 and 10.
  EXPECT_TRUE(Has(wrapped, "(" + std::string(75, 'w') + ")Tj\n0 -12.0 TD\n(" +
                               std::string(75, 'w') + ")Tj\nT*\n(" + std::string(10, 'w') +
                               ")Tj\n"));
  // WinAnsiEncoding holds é and €, not α or 中: those are counted.
  SteExportNotes notes;
  const std::string converted =
      SteExportPdf(PlainExportDoc("\xC3\xA9\xE2\x82\xAC \xCE\xB1\xE4\xB8\xAD"), &notes);
  EXPECT_TRUE(Has(converted,
                  "(\xE9\x80 ?"
                  "?)Tj"));
  EXPECT_EQ(notes.replaced, 2);
  // Blanks in a style of their own between two red words change nothing.
  SteExportDocument doc = PlainExportDoc("ab   cd");
  doc.records[1].fore = "#FF0000";
  doc.records[1].specified = STE_EXPORT_SPEC_FORE;
  doc.records[2].fore = "#00FF00";
  doc.records[2].specified = STE_EXPORT_SPEC_FORE;
  StyleRange(doc, 0, 2, 1);
  StyleRange(doc, 2, 5, 2);
  StyleRange(doc, 5, 7, 1);
  const std::string pdf = SteExportPdf(doc, nullptr);
  // The three runs stay separate strings, but the red is set once, since blanks show no text
  // colour.
  EXPECT_TRUE(Has(pdf, "1 0 0 rg (ab)Tj\n(   )Tj\n(cd)Tj\n")) << pdf;
  EXPECT_FALSE(Has(pdf, "0 1 0 rg"));
}

TEST(ExportUtf8, DecodingTakesEveryByteAndRefusesWhatIsNotUtf8) {
  // Bytes that are not UTF-8 give U+FFFD with length 1, so a caller steps on by one byte. The
  // refused ones are an overlong '/', the surrogate D800, a sequence cut short, a byte UTF-8 never
  // uses, and 0x110000, one past the last code point.
  struct Case {
    std::string bytes;
    unsigned code;
    int length;
  } cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE4\xB8\xAD", 0x4E2D, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC0\xAF", 0xFFFD, 1},
      {"\xED\xA0\x80", 0xFFFD, 1},
      {"\xE4\xB8", 0xFFFD, 1},
      {"\xFF", 0xFFFD, 1},
      {"\xF4\x90\x80\x80", 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    const SteUtf8Char got = SteDecodeUtf8(c.bytes, 0);
    EXPECT_EQ(got.code, c.code) << c.bytes;
    EXPECT_EQ(got.length, c.length) << c.bytes;
    // U+FFFD would be encoded as its own three bytes, not as the refused input, so only valid
    // characters are sent back.
    if (c.code != 0xFFFD) {
      std::string again;
      SteAppendUtf8(again, got.code);
      EXPECT_EQ(again, c.bytes);
    }
  }
}

}  // namespace
