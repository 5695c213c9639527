// The XML reader: the document it builds (elements, attributes in order,
// text, CDATA, comments, instructions, the declared encoding), the encodings
// it reads (by mark, by declaration, single-byte ones through iconv), what it
// refuses (not well-formed, a billion laughs, quickly), and that an external
// entity or DTD is never read: a file it names stays unopened.
#include <gtest/gtest.h>

#include <wx/xml/xml.h>

#include <chrono>
#include <fstream>
#include <string>

#include "formats/xmlparse.h"
#include "support/file_environment.h"

namespace {

bool Parse(const std::string& bytes, wxXmlDocument& document, XmlParseResult* result = nullptr) {
  return ParseXmlBytes(bytes.data(), bytes.size(), document, result);
}

TEST(XmlParse, BuildsTheDocumentTheToolkitsLoaderWould) {
  const std::string bytes =
      "<?xml version=\"1.0\"?>\n<!-- before -->\n<?app one?>\n"
      "<root b=\"2\" a=\"1\">\n  <item>te&amp;xt</item>\n  <data><![CDATA[<raw>]]></data>\n"
      "  <!-- inside -->\n  <empty/>\n</root>\n";
  wxXmlDocument document;
  XmlParseResult result;
  ASSERT_TRUE(Parse(bytes, document, &result)) << result.error;
  EXPECT_TRUE(result.hasDeclaration);
  EXPECT_EQ("UTF-8", result.encoding);
  EXPECT_EQ("UTF-8", document.GetFileEncoding());
  // The prolog keeps its comment and instruction before the root.
  const wxXmlNode* first = document.GetDocumentNode()->GetChildren();
  ASSERT_TRUE(first);
  EXPECT_EQ(wxXML_COMMENT_NODE, first->GetType());
  EXPECT_EQ(wxXML_PI_NODE, first->GetNext()->GetType());
  EXPECT_EQ("app", first->GetNext()->GetName());
  const wxXmlNode* root = document.GetRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ("root", root->GetName());
  ASSERT_TRUE(root->GetAttributes());
  EXPECT_EQ("b", root->GetAttributes()->GetName());
  EXPECT_EQ("a", root->GetAttributes()->GetNext()->GetName());
  // Whitespace between elements is no node; text and CDATA are.
  const wxXmlNode* item = root->GetChildren();
  ASSERT_TRUE(item);
  EXPECT_EQ("item", item->GetName());
  EXPECT_EQ(wxXML_TEXT_NODE, item->GetChildren()->GetType());
  EXPECT_EQ("te&xt", item->GetChildren()->GetContent());
  const wxXmlNode* data = item->GetNext();
  EXPECT_EQ(wxXML_CDATA_SECTION_NODE, data->GetChildren()->GetType());
  EXPECT_EQ("<raw>", data->GetChildren()->GetContent());
  EXPECT_EQ(wxXML_COMMENT_NODE, data->GetNext()->GetType());
  EXPECT_EQ("empty", data->GetNext()->GetNext()->GetName());
  EXPECT_FALSE(data->GetNext()->GetNext()->GetNext());
  EXPECT_EQ(item->GetParent(), root);
}

TEST(XmlParse, ReadsTheEncodingTheMarkOrTheDeclarationNames) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* encoding;
    const char* text;  // UTF-8 of the root's text
  } cases[] = {
      {"no declaration", "<a>\xC3\xA9</a>", "UTF-8", "\xC3\xA9"},
      {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", "ISO-8859-1",
       "\xC3\xA9"},
      {"cyrillic through iconv", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC6</a>",
       "windows-1251", "\xD0\x96"},
      {"utf-8 mark", "\xEF\xBB\xBF<a>x</a>", "UTF-8", "x"},
      {"utf-16le mark", std::string("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 18), "UTF-8", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxXmlDocument document;
    XmlParseResult result;
    ASSERT_TRUE(Parse(c.bytes, document, &result)) << result.error;
    EXPECT_EQ(c.encoding, result.encoding);
    EXPECT_EQ(wxString::FromUTF8(c.text), document.GetRoot()->GetNodeContent());
  }
}

TEST(XmlParse, RefusesWhatIsNotWellFormedAndSaysWhere) {
  const char* broken[] = {
      "",
      "text",
      "<a>",
      "<a></b>",
      "<a x='1' x='2'/>",
      "<a>&undefined;</a>",
      "<a/><b/>",
      "<?xml version=\"1.0\" encoding=\"no-such-thing\"?><a/>",
      // A multi-byte encoding outside expat's own is refused, never misread.
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82\xA0</a>",
  };
  for (const char* bytes : broken) {
    SCOPED_TRACE(bytes);
    wxXmlDocument document;
    XmlParseResult result;
    EXPECT_FALSE(Parse(bytes, document, &result));
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(document.IsOk());
  }
  wxXmlDocument document;
  XmlParseResult result;
  ASSERT_FALSE(Parse("<a>\n<b>\n</a>", document, &result));
  EXPECT_EQ(3u, result.line);
}

TEST(XmlParse, ABillionLaughsIsRefusedQuickly) {
  std::string bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    bytes += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j)
      bytes += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    bytes += "\">\n";
  }
  bytes += "]>\n<lolz>&lol9;</lolz>\n";
  const auto start = std::chrono::steady_clock::now();
  wxXmlDocument document;
  XmlParseResult result;
  EXPECT_FALSE(Parse(bytes, document, &result));
  EXPECT_NE(wxNOT_FOUND, result.error.Lower().Find("amplification")) << result.error;
  // A billion "lol"s would take minutes and gigabytes; the guard stops at a
  // few megabytes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // A few internal entities within the limits still expand.
  wxXmlDocument small;
  ASSERT_TRUE(Parse("<!DOCTYPE a [<!ENTITY e \"ee\">]><a>&e;&e;</a>", small));
  EXPECT_EQ("eeee", small.GetRoot()->GetNodeContent());
}

class XmlExternalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pvx-xmlparse-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    std::remove((dir_ + "/secret.txt").c_str());
    std::remove((dir_ + "/outer.dtd").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(XmlExternalTest, AnExternalEntityOrDtdIsNeverRead) {
  std::ofstream(dir_ + "/secret.txt") << "SECRET";
  std::ofstream(dir_ + "/outer.dtd") << "<!ENTITY inner \"FROMDTD\">";
  const std::string bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"file://" + dir_ +
                            "/outer.dtd\" [\n<!ENTITY secret SYSTEM \"file://" + dir_ +
                            "/secret.txt\">\n<!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">\n]>\n"
                            "<a>&secret;&remote;</a>";
  wxXmlDocument document;
  XmlParseResult result;
  ASSERT_TRUE(Parse(bytes, document, &result)) << result.error;
  EXPECT_EQ(wxNOT_FOUND, document.GetRoot()->GetNodeContent().Find("SECRET"));
  EXPECT_EQ("", document.GetRoot()->GetNodeContent());
}

TEST(XmlParse, NestingDeeperThanItsLimitIsRefused) {
  // Freeing a document, and the trees shown from it, recurses on the depth:
  // a hostile file must not run the stack out when its window closes.
  auto nested = [](int depth) {
    std::string bytes;
    for (int i = 0; i < depth; ++i) bytes += "<d>";
    for (int i = 0; i < depth; ++i) bytes += "</d>";
    return bytes;
  };
  wxXmlDocument document;
  ASSERT_TRUE(Parse(nested(kXmlMaxDepth), document));
  int seen = 0;
  for (const wxXmlNode* node = document.GetRoot(); node; node = node->GetChildren()) ++seen;
  EXPECT_EQ(kXmlMaxDepth, seen);
  XmlParseResult result;
  EXPECT_FALSE(Parse(nested(kXmlMaxDepth + 1), document, &result));
  EXPECT_NE(wxNOT_FOUND, result.error.Find("deep")) << result.error;
}

// What a span's ranges hold in the bytes, to compare with the file.
std::string Range(const std::string& bytes, uint32_t begin, uint32_t end) {
  return begin <= end && end <= bytes.size() ? bytes.substr(begin, end - begin) : "<bad range>";
}

TEST(XmlParse, NotesWhereEveryElementLiesInTheBytes) {
  const std::string bytes =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n<root a=\"1\">\n"
      "  <one>t&amp;t<two/></one>\n  <![CDATA[<x/>]]>\n  <three\n   b='2' >"
      "<four></four></three>\n</root>\n";
  const struct {
    const char* start;
    const char* endTag;
    uint32_t parent;
    uint32_t last;
  } expected[] = {
      {"<root a=\"1\">", "</root>", kNoXmlElement, 4},
      {"<one>", "</one>", 0, 2},
      {"<two/>", "", 1, 2},
      {"<three\n   b='2' >", "</three>", 0, 4},
      {"<four>", "</four>", 3, 4},
  };
  wxXmlDocument document;
  XmlParseResult full;
  ASSERT_TRUE(ParseXmlBytes(bytes.data(), bytes.size(), document, &full)) << full.error;
  XmlParseResult spansOnly;
  ASSERT_TRUE(ParseXmlSpans(bytes.data(), bytes.size(), &spansOnly)) << spansOnly.error;
  for (const XmlParseResult* result : {&full, &spansOnly}) {
    ASSERT_EQ(std::size(expected), result->elements.size());
    for (size_t i = 0; i < std::size(expected); ++i) {
      SCOPED_TRACE(expected[i].start);
      const XmlElementSpan& e = result->elements[i];
      // The offsets count the mark's three bytes.
      EXPECT_EQ(expected[i].start, Range(bytes, e.begin, e.startEnd));
      EXPECT_EQ(expected[i].endTag, Range(bytes, e.endBegin, e.end));
      EXPECT_EQ(expected[i].parent, e.parent);
      EXPECT_EQ(expected[i].last, e.last);
    }
  }
  // The innermost element holding an offset; none before or after the root.
  const struct {
    std::string at;  // the offset is where this text starts
    uint32_t element;
  } places[] = {
      {"<!-- c", kNoXmlElement},
      {"<root", 0},
      {"\n  <one", 0},
      {"t&amp;", 1},
      {"<two/>", 2},
      {"</one>", 1},
      {"\n  <![CDATA", 0},
      {"b='2'", 3},
      {"</four>", 4},
      {"</three>", 3},
      {"</root>", 0},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.at);
    const size_t offset = bytes.find(p.at);
    ASSERT_NE(std::string::npos, offset);
    EXPECT_EQ(p.element, FindXmlElementAt(full.elements, offset));
  }
  EXPECT_EQ(kNoXmlElement, FindXmlElementAt(full.elements, bytes.size() - 1));
  EXPECT_EQ(kNoXmlElement, FindXmlElementAt(full.elements, 0));
}

TEST(XmlParse, PlacesOfAnotherEncodingCountItsBytesAndAForcedUtf8ParseCountsUtf8) {
  // Two-byte characters: the places are in the file's own bytes.
  const std::string utf16("\xFF\xFE<\0a\0>\0<\0b\0/\0>\0<\0/\0a\0>\0", 24);
  XmlParseResult result;
  ASSERT_TRUE(ParseXmlSpans(utf16.data(), utf16.size(), &result)) << result.error;
  ASSERT_EQ(2u, result.elements.size());
  EXPECT_EQ(8u, result.elements[1].begin);
  EXPECT_EQ(16u, result.elements[1].end);
  // An editor's text holds UTF-8 whatever its declaration says.
  const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9<b/></a>";
  XmlParseOptions options;
  options.forceUtf8 = true;
  ASSERT_TRUE(ParseXmlSpans(text.data(), text.size(), &result, options)) << result.error;
  EXPECT_EQ("ISO-8859-1", result.declaredEncoding);
  ASSERT_EQ(2u, result.elements.size());
  EXPECT_EQ("<b/>", Range(text, result.elements[1].begin, result.elements[1].startEnd));
  // A refused parse notes nothing.
  EXPECT_FALSE(ParseXmlSpans("<a><b></a>", 10, &result));
  EXPECT_TRUE(result.elements.empty());
}

}  // namespace
