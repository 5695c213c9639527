// XRC resource files: which resources a file offers, the text one of them
// is edited as, writing the edited resource back so that the rest of the
// file keeps its bytes (read back by xmllint), the encodings and line ends
// that survive it, the inputs that are refused, and the file references a
// preview may follow.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <wx/filesys.h>
#include <wx/xml/xml.h>

#include "filesystem/fs_test_util.h"
#include "formats/xrcresource.h"

namespace {

using pvx_test::command_output;
using pvx_test::read_file;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using pvx_test::write_file;

// Three resources with the things a rewrite tends to lose: comments inside
// and outside the resources, a CDATA section, a processing instruction, a
// frame (never offered) and entities in attributes.
const char kThree[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- made by hand -->\n"
    "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.3.0.1\">\n"
    "    <object class=\"wxDialog\" name=\"first\">\n"
    "        <title>A &amp; B</title>\n"
    "        <!-- the dialog's one button -->\n"
    "        <object class=\"wxButton\" name=\"ok\"><label>OK</label></object>\n"
    "    </object>\n"
    "    <?editor keep-this?>\n"
    "    <object class=\"wxFrame\" name=\"frame\"><title>F</title></object>\n"
    "    <object class=\"wxPanel\" name=\"second\">\n"
    "        <object class=\"wxStaticText\"><label><![CDATA[x < y && a]]></label></object>\n"
    "    </object>\n"
    "    <object class=\"wxDialog\" name=\"first\"><title>duplicate</title></object>\n"
    "</resource>\n"
    "<!-- trailing -->\n";

// A failed parse is recorded with EXPECT, since gtest's ASSERT macros need a function returning
// void. The caller therefore still receives the parse and goes on with it, whatever state it is
// in.
XrcParse Parse(const std::string& bytes) {
  XrcParse parse;
  EXPECT_TRUE(ParseXrcBytes(bytes.data(), bytes.size(), false, &parse)) << parse.error;
  return parse;
}

// Counts element nodes alone, so comments and processing instructions between the resources do not
// shift the index. In kThree index 1 is the frame and index 2 the panel "second", the same
// numbering as parse.topLevel. Gives null when the index lies past the last element.
wxXmlNode* TopLevelNode(const XrcParse& parse, int index) {
  wxXmlNode* node = parse.document->GetRoot()->GetChildren();
  // The type test stands before i++, so i advances on elements and not on the nodes between them.
  for (int i = 0; node; node = node->GetNext())
    if (node->GetType() == wxXML_ELEMENT_NODE && i++ == index) return node;
  return nullptr;
}

// Stderr is merged into the output, so when xmllint fails its message appears in the failed
// comparison instead of a bare empty string.
std::string Xpath(const std::string& file, const std::string& expression) {
  std::string out = command_output("xmllint --xpath " + shell_quote(expression) + " " +
                                   shell_quote(file) + " 2>&1");
  // One newline ends what xmllint prints; a further newline belonging to the value itself is kept.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The length comes from the buffer rather than from a terminator, so a NUL inside the text would
// not cut it short.
std::string Utf8(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

// The file opened at its first offered resource, as the viewer opens it.
struct Opened {
  // The begin and end of each parse.topLevel element are byte offsets into this string, so it has
  // to stay exactly what was parsed.
  std::string original;
  XrcParse parse;
  // Stays -1 when the name is not offered; generated is then empty and Save must not be called.
  int index = -1;
  wxString generated;

  explicit Opened(const std::string& bytes, const wxString& name = "first") : original(bytes) {
    parse = Parse(bytes);
    index = FindXrcResource(parse, name);
    if (index >= 0)
      generated = XrcObjectText(*TopLevelNode(parse, index), parse.document->GetFileEncoding());
  }
  // Splices into the original bytes, handing over the generated text beside the edited one so that
  // the two can be compared. Needs index >= 0, because size_t(-1) would reach far outside
  // topLevel. The end position is a required output that these tests do not look at.
  bool Save(const wxString& edited, std::string* result, wxString* error) {
    size_t end = 0;
    return SpliceXrcResource(original, parse.topLevel[size_t(index)], generated, edited, result,
                             &end, error);
  }
};

std::string Joined(const wxArrayString& names) { return Utf8(wxJoin(names, ',')); }

// Opens depth elements inside one another and then closes them, so the text is well-formed:
// Nested(2) gives <a><a></a></a>. A refusal of it is thus due to the depth alone.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

}  // namespace

TEST(XrcResource, OffersDialogsAndPanelsInFileOrder) {
  XrcParse parse = Parse(kThree);
  ASSERT_TRUE(IsXrcResourceParse(&parse));
  EXPECT_EQ("first,second,first", Joined(ListPreviewableXrcNames(parse)));
  // The first of two of a name is the one found.
  EXPECT_EQ(0, FindXrcResource(parse, "first"));
  // The frame is not offered but still takes a place in the count, so "second" is 2 although it
  // comes second in the list of names.
  EXPECT_EQ(2, FindXrcResource(parse, "second"));
  EXPECT_EQ(-1, FindXrcResource(parse, "frame"));
  // Names are compared with their case.
  EXPECT_EQ(-1, FindXrcResource(parse, "First"));
  // Each resource's bytes are exactly its element.
  const std::string bytes = kThree;
  const XrcTopLevelElement& second = parse.topLevel[2];
  // The 33 is the length of the literal; comparing a prefix at begin proves that the range starts
  // on the "<" of the tag.
  EXPECT_EQ(0u, bytes.compare(second.begin, 33, "<object class=\"wxPanel\" name=\"sec"));
  // The end offset is one past the last byte, so the nine bytes before it are the whole closing
  // tag.
  EXPECT_EQ("</object>", bytes.substr(second.end - 9, 9));
  EXPECT_EQ("UTF-8", parse.declaredEncoding);
}

TEST(XrcResource, RefusesWhatIsNoResourceFile) {
  const struct {
    const char* what;
    std::string bytes;
    // Tells a text that fails in the parser from one that parses but has the wrong root, such as
    // <dialog/>, which IsXrcResourceParse has to turn down.
    bool parses;
  } cases[] = {
      {"empty", "", false},
      {"not well-formed", "<resource><object class=\"wxPanel\"></resource>", false},
      {"another root", "<dialog/>", true},
      {"an entity", "<!DOCTYPE r [<!ENTITY a \"x\">]><resource>&a;</resource>", false},
      {"nested too deeply", "<resource>" + Nested(300) + "</resource>", false},
      {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"no-such-page\"?><resource/>",
       false},
  };
  for (const auto& c : cases) {
    // A fresh parse for each case, so that an error left by an earlier case cannot satisfy the
    // check for a reason below.
    XrcParse parse;
    EXPECT_EQ(c.parses, ParseXrcBytes(c.bytes.data(), c.bytes.size(), false, &parse)) << c.what;
    EXPECT_FALSE(IsXrcResourceParse(&parse)) << c.what;
    EXPECT_FALSE(parse.error.empty()) << c.what;
  }
}

TEST(XrcResource, RefusesEntityExpansionAtOnce) {
  // The classic expansion bomb: refused at its first declaration, long
  // before anything is expanded.
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l0 \"lol\">";
  // Each entity is ten of the one before: l1 is ten times "lol", and l9 would be 10^9 copies, some
  // 3 GB of text.
  for (int i = 1; i < 10; ++i)
    bomb += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string s;
      for (int j = 0; j < 10; ++j) s += "&l" + std::to_string(i - 1) + ";";
      return s;
    }() + "\">";
  bomb += "]><resource>&l9;</resource>";
  const auto start = std::chrono::steady_clock::now();
  XrcParse parse;
  EXPECT_FALSE(ParseXrcBytes(bomb.data(), bomb.size(), false, &parse));
  // A generous bound: it allows for a slow machine, yet an attempt to expand the entities would
  // overrun it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The message pins down the ground of refusal, so that a failure for some other reason does not
  // pass for this one.
  EXPECT_EQ("entity declarations are not accepted", parse.error);
}

TEST(XrcResource, WritesOneResourceAsAFileOfItsOwn) {
  XrcParse parse = Parse(kThree);
  // The encoding given here is neither the file's nor a conversion of the text: it only goes into
  // the declaration. An empty one, as for the panel below, leaves the attribute out.
  const wxString text = XrcObjectText(*TopLevelNode(parse, 0), "ISO-8859-1");
  // The root's attributes come along with the resource, and the layout is made anew: two blanks a
  // level where the file has four. This is why an unedited part of the file must come from its own
  // bytes and not from such a text.
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<resource version=\"2.3.0.1\" xmlns=\"http://www.wxwidgets.org/wxxrc\">\n"
      "  <object class=\"wxDialog\" name=\"first\">\n"
      "    <title>A &amp; B</title>\n"
      "    <!-- the dialog's one button -->\n"
      "    <object class=\"wxButton\" name=\"ok\">\n"
      "      <label>OK</label>\n"
      "    </object>\n"
      "  </object>\n"
      "</resource>\n",
      text);
  const wxString panel = XrcObjectText(*TopLevelNode(parse, 2), "");
  EXPECT_TRUE(panel.StartsWith("<?xml version=\"1.0\"?>\n")) << panel;
  EXPECT_TRUE(panel.Contains("<label><![CDATA[x < y && a]]></label>")) << panel;
  // What is written reads back as the same resource.
  XrcParse again;
  ASSERT_TRUE(ParseXrcText(panel, &again)) << again.error;
  EXPECT_EQ("second", Joined(ListPreviewableXrcNames(again)));
}

TEST(XrcResource, KeepsTextThatAParserWouldChange) {
  // The tree is built by hand and belongs to no document, so it can hold values that no parser
  // would deliver in one piece.
  wxXmlNode object(wxXML_ELEMENT_NODE, "object");
  object.AddAttribute("class", "wxStaticText");
  // A parser turns a literal tab in an attribute into a blank, so the tab survives only if it is
  // written as a character reference.
  object.AddAttribute("name", "say \"hi\"\tnow");
  // (A node made with a parent goes first among its siblings.)
  wxXmlNode* label = new wxXmlNode(wxXML_ELEMENT_NODE, "label");
  // AddChild appends, which puts label before help; the reading below relies on that order.
  object.AddChild(label);
  // A parser makes a single \n of a literal \r\n, and "]]>" may not stand in plain text, so both
  // need escaping to come back unchanged.
  new wxXmlNode(label, wxXML_TEXT_NODE, "", "a\r\nb <c> & ]]>");
  wxXmlNode* help = new wxXmlNode(wxXML_ELEMENT_NODE, "help");
  object.AddChild(help);
  // A CDATA section ends at its first "]]>", so this content cannot be written as one section.
  new wxXmlNode(help, wxXML_CDATA_SECTION_NODE, "", "x]]>y");
  // XML forbids "--" inside a comment and "-" at its end. What becomes of the comment's text is
  // not compared; the parse below merely has to succeed.
  object.AddChild(new wxXmlNode(wxXML_COMMENT_NODE, "", "a--b-"));
  const wxString text = XrcObjectText(object, "UTF-8");
  XrcParse parse;
  ASSERT_TRUE(ParseXrcText(text, &parse)) << parse.error << "\n" << text;
  const wxXmlNode* read = TopLevelNode(parse, 0);
  ASSERT_TRUE(read);
  EXPECT_EQ("say \"hi\"\tnow", read->GetAttribute("name"));
  const wxXmlNode* readLabel = read->GetChildren();
  EXPECT_EQ("a\r\nb <c> & ]]>", readLabel->GetNodeContent());
  wxString cdata;
  // The content may come back as several sibling nodes, so their pieces are joined before
  // comparing.
  for (const wxXmlNode* c = readLabel->GetNext()->GetChildren(); c; c = c->GetNext())
    cdata += c->GetContent();
  EXPECT_EQ("x]]>y", cdata);
}

TEST(XrcResource, WritesAnEditBackKeepingEveryOtherByte) {
  TempDir dir;
  Opened file(kThree);
  ASSERT_EQ(0, file.index);
  wxString edited = file.generated;
  edited.Replace("<label>OK</label>", "<label>Accept</label>");
  edited.Replace("<!-- the dialog's one button -->", "<!-- renamed -->");
  std::string result;
  wxString error;
  ASSERT_TRUE(file.Save(edited, &result, &error)) << error;
  const XrcTopLevelElement& at = file.parse.topLevel[0];
  EXPECT_EQ(file.original.substr(0, at.begin), result.substr(0, at.begin));
  const std::string tail = file.original.substr(at.end);
  // The edit changes the length of the resource, so the tail is measured from the end of the
  // result and not by the old offset.
  EXPECT_EQ(tail, result.substr(result.size() - tail.size()));

  write_file(dir.file("saved.xrc"), result);
  const std::string f = dir.file("saved.xrc");
  // The file has a default namespace, which an unprefixed XPath name does not match; hence
  // local-name(). The four are two dialogs, the frame and the panel.
  EXPECT_EQ("4", Xpath(f, "count(/*[local-name()='resource']/*[local-name()='object'])"));
  EXPECT_EQ("Accept",
            Xpath(f, "string(//*[@name='first'][1]//*[@name='ok']/*[local-name()='label'])"));
  EXPECT_EQ("x < y && a", Xpath(f, "string(//*[@name='second']//*[local-name()='label'])"));
  // The parentheses make [2] count over the whole document instead of among the children of one
  // parent.
  EXPECT_EQ("duplicate", Xpath(f, "string((//*[@name='first'])[2]/*[local-name()='title'])"));
  // The comment before the root, the renamed one inside the resource, and the one after the root.
  EXPECT_EQ("3", Xpath(f, "count(//comment())"));
  EXPECT_EQ("1", Xpath(f, "count(//processing-instruction('editor'))"));
  // XPath gives the same string for a CDATA section and for escaped text, so the raw bytes are
  // searched to see that the section itself survived.
  EXPECT_NE(std::string::npos, result.find("<![CDATA[x < y && a]]>"));
  EXPECT_NE(std::string::npos, result.find("<!-- renamed -->"));
}

TEST(XrcResource, RefusesAnEditItCannotWriteBack) {
  Opened file(kThree);
  wxString broken = file.generated;
  broken.Replace("</title>", "");
  wxString root = file.generated;
  root.Replace("version=\"2.3.0.1\"", "version=\"2.5.3.0\"");
  wxString renamed = file.generated;
  // Both tags are renamed, so the text stays well-formed and gets past the parser to the check of
  // the root.
  renamed.Replace("<resource", "<resources");
  renamed.Replace("</resource>", "</resources>");
  const struct {
    const char* what;
    wxString edited;
    const char* says;
  } cases[] = {
      {"a text that no longer parses", broken, "does not parse"},
      {"another root", renamed, "no resource file"},
      {"a changed root tag", root, "the root's tags are the file's own"},
  };
  for (const auto& c : cases) {
    // A marker value: a refused save must leave the caller's result as it was, not empty or half
    // written.
    std::string result = "unchanged";
    wxString error;
    EXPECT_FALSE(file.Save(c.edited, &result, &error)) << c.what;
    EXPECT_TRUE(error.Contains(c.says)) << c.what << ": " << error;
    EXPECT_TRUE(error.Contains("Nothing was written")) << c.what;
    EXPECT_EQ("unchanged", result) << c.what;
  }
  // Blanks around the root's tags are no change.
  wxString spaced = file.generated;
  spaced.Replace("?>\n<resource", "?>\n\n<resource   ");
  std::string result;
  wxString error;
  EXPECT_TRUE(file.Save(spaced + "\n\n", &result, &error)) << error;
}

TEST(XrcResource, WritesBackInTheFileEncodingAndLineEnds) {
  TempDir dir;
  const std::string utf8 =
      "<?xml version=\"1.0\" encoding=\"ENC\"?>\r\n"
      "<resource>\r\n"
      "  <object class=\"wxPanel\" name=\"p\"><object class=\"wxStaticText\">"
      "<label>caf\xC3\xA9</label></object></object>\r\n"
      "  <object class=\"wxPanel\" name=\"q\"><title>\xC3\xBC</title></object>\r\n"
      "</resource>\r\n";
  const struct {
    const char* declared;
    const char* iconv;  // what iconv makes of the UTF-8 text
    // Naming the byte order makes iconv write no byte order mark, so the test puts one in front
    // itself.
    bool mark;
    const char* typed;  // a character typed into the label
    // False for the euro sign in ISO-8859-1, which has no such character; windows-1252 has it, and
    // ISO-8859-1 does have the n with tilde.
    bool writable;
  } cases[] = {
      {"UTF-8", "UTF-8", false, "\xE2\x82\xAC", true},
      {"ISO-8859-1", "ISO-8859-1", false, "\xC3\xB1", true},
      {"ISO-8859-1", "ISO-8859-1", false, "\xE2\x82\xAC", false},
      {"windows-1252", "WINDOWS-1252", false, "\xE2\x82\xAC", true},
      {"UTF-16", "UTF-16LE", true, "\xE2\x82\xAC", true},
      {"UTF-16", "UTF-16BE", true, "\xE2\x82\xAC", true},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.iconv) + " typing " + c.typed;
    std::string text = utf8;
    text.replace(text.find("ENC"), 3, c.declared);
    // For a moment the file is UTF-8 whatever it declares; iconv does not look at the declaration
    // and converts the bytes.
    write_file(dir.file("in.xrc"), text);
    const std::string made =
        command_output("iconv -f UTF-8 -t " + std::string(c.iconv) + " " + dir.file("in.xrc"));
    const std::string bytes =
        c.mark ? (std::string(c.iconv) == "UTF-16LE" ? "\xFF\xFE" : "\xFE\xFF") + made : made;
    Opened file(bytes, "p");
    ASSERT_EQ(0, file.index) << what;
    EXPECT_TRUE(file.generated.Contains(wxString::FromUTF8("caf\xC3\xA9"))) << what;
    wxString edited = file.generated;
    edited.Replace(wxString::FromUTF8("caf\xC3\xA9"),
                   wxString::FromUTF8("caf\xC3\xA9 ") + wxString::FromUTF8(c.typed));
    // A bare \n is typed, as an editor would deliver it, into a file whose lines end in \r\n.
    edited.Replace("<label>", "<label>\n");
    std::string result;
    wxString error;
    ASSERT_EQ(c.writable, file.Save(edited, &result, &error)) << what << ": " << error;
    if (!c.writable) {
      EXPECT_TRUE(error.Contains("cannot be written in ISO-8859-1")) << error;
      EXPECT_TRUE(error.Contains("line 6, column 6")) << error;
      continue;
    }
    write_file(dir.file("out.xrc"), result);
    // The parser inside xmllint reads \r\n as \n, so a single \n is expected here; the real line
    // end is checked on the bytes further down.
    EXPECT_EQ(wxString::FromUTF8("\ncaf\xC3\xA9 ") + wxString::FromUTF8(c.typed),
              wxString::FromUTF8(Xpath(dir.file("out.xrc"), "string(//*[@name='p']//label)")))
        << what;
    EXPECT_EQ("\xC3\xBC", Xpath(dir.file("out.xrc"), "string(//*[@name='q']/title)")) << what;
    // The mark stays, and the new line inside the label ends as the file's do.
    EXPECT_EQ(bytes.substr(0, 2), result.substr(0, 2)) << what;
    const std::string back = command_output("iconv -f " + std::string(c.iconv) + " -t UTF-8 " +
                                            shell_quote(dir.file("out.xrc")));
    EXPECT_NE(std::string::npos, back.find("<label>\r\ncaf")) << what;
    // Two \n in a row cannot come from \r\n line ends, so finding them would mean that bare ones
    // were written.
    EXPECT_EQ(std::string::npos, back.find("\n\n")) << what;
  }
}

TEST(XrcResource, KeepsPreviewReferencesInsideTheFileFolder) {
  TempDir dir;
  TempDir outside;
  mkdir(dir.file("img").c_str(), 0755);
  write_file(dir.file("img/a.png"), "png");
  write_file(outside.file("secret.png"), "secret");
  // A link inside the folder that leads out of it: "away/secret.png" looks harmless as text, and
  // only resolving the link shows where it goes.
  ASSERT_EQ(0, symlink(outside.path().c_str(), dir.file("away").c_str()));
  // An accepted reference is rewritten to the full URL of the file, so "img/a.png" and
  // "./img/../img/a.png" give the same value.
  const std::string inside = Utf8(wxFileSystem::FileNameToURL(wxFileName(dir.file("img/a.png"))));
  const struct {
    const char* property;
    std::string value;
    // There are three outcomes: a URL for a file found inside the folder, an empty string for a
    // refused reference, and the value untouched. The last holds for a missing file inside the
    // folder and for properties that name no file, such as a label reading "/etc/passwd".
    std::string confined;  // "=" keeps the value
  } cases[] = {
      {"bitmap", "img/a.png", inside},
      {"bitmap", "./img/../img/a.png", inside},
      {"bitmap2", "img/missing.png", "="},
      {"icon", "../" + outside.path().substr(outside.path().rfind('/') + 1) + "/secret.png", ""},
      {"bitmap", outside.file("secret.png"), ""},
      {"bitmap", "file://" + outside.file("secret.png"), ""},
      {"bitmap", "http://127.0.0.1:9/x.png", ""},
      {"bitmap", "img/a.png#zip:x.png", ""},
      {"bitmap", "~/x.png", ""},
      {"bitmap", "away/secret.png", ""},
      {"bitmap", "img/a.png;" + outside.file("secret.png"), ""},
      {"pressed", "img/a.png", inside},
      {"htmlcode", "<img src=\"img/a.png\">", ""},
      {"url", "http://127.0.0.1:9/", ""},
      {"selected", "1", "="},
      {"label", "/etc/passwd", "="},
  };
  for (const auto& c : cases) {
    wxXmlNode root(wxXML_ELEMENT_NODE, "resource");
    // Making a node with a parent attaches it there, and the root on the stack deletes its
    // children when it goes out of scope, so nothing is freed by hand.
    wxXmlNode* object = new wxXmlNode(&root, wxXML_ELEMENT_NODE, "object");
    wxXmlNode* property = new wxXmlNode(object, wxXML_ELEMENT_NODE, c.property);
    new wxXmlNode(property, wxXML_TEXT_NODE, "", wxString::FromUTF8(c.value));
    // The tree is changed in place; the return value counts the references emptied, not those
    // rewritten to a URL.
    const int emptied = ConfineXrcFileReferences(&root, dir.path());
    const std::string expected = c.confined == "=" ? c.value : c.confined;
    EXPECT_EQ(expected, Utf8(property->GetNodeContent())) << c.property << " " << c.value;
    EXPECT_EQ(c.confined.empty() ? 1 : 0, emptied) << c.property << " " << c.value;
  }
  // Without a folder (a text that came from no file) nothing is followed.
  wxXmlNode root(wxXML_ELEMENT_NODE, "resource");
  wxXmlNode* property = new wxXmlNode(&root, wxXML_ELEMENT_NODE, "bitmap");
  new wxXmlNode(property, wxXML_TEXT_NODE, "", "img/a.png");
  // The same value was accepted above with a folder given, so it is the missing folder that
  // empties it.
  EXPECT_EQ(1, ConfineXrcFileReferences(&root, ""));
  EXPECT_EQ("", property->GetNodeContent());
}
