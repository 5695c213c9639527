// The folder listings the program writes itself: what each switch adds, the
// order, names that would break a line or the markup, and a loop of links.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <string>

#include "filesystem/fs_test_util.h"
#include "helpers/dirlisting.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

class DirListing : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir_.file("sub").c_str(), 0755);
    mkdir(dir_.file("sub/deep").c_str(), 0755);
    pvx_test::write_file(dir_.file("b.txt"), "12345");
    pvx_test::write_file(dir_.file("a & <b>.txt"), "");
    pvx_test::write_file(dir_.file("sub/inner.txt"), "xy");
    pvx_test::write_file(dir_.file("sub/deep/last"), "");
    // A link back up: listed, never followed.
    symlink(dir_.path().c_str(), dir_.file("sub/loop").c_str());
  }
  wxString Folder() const { return wxString::FromUTF8(dir_.path()); }
  pvx_test::TempDir dir_;
};

TEST_F(DirListing, TextTreeShowsWhatTheSwitchesAsk) {
  const std::string top = dir_.path() + "\n";
  struct Case {
    int flags;
    std::string text;
  } cases[] = {
      {0, top + "  sub/\n"},
      {DIR_LISTING_FILES, top + "  sub/\n  a & <b>.txt  0\n  b.txt  5\n"},
      {DIR_LISTING_RECURSIVE, top + "  sub/\n    deep/\n"},
      {DIR_LISTING_RECURSIVE | DIR_LISTING_FILES,
       top + "  sub/\n    deep/\n      last  0\n    inner.txt  2\n    loop  " +
           std::to_string(dir_.path().size()) + "\n  a & <b>.txt  0\n  b.txt  5\n"},
  };
  for (const Case& c : cases) {
    wxString text;
    ASSERT_TRUE(MakeDirectoryListing(Folder(), c.flags, false, &text)) << c.flags;
    EXPECT_EQ(text.utf8_string(), c.text) << c.flags;
  }
  // Times follow a tab on every line of an entry.
  wxString text;
  ASSERT_TRUE(MakeDirectoryListing(Folder(), DIR_LISTING_FILES | DIR_LISTING_TIMES, false, &text));
  EXPECT_TRUE(text.Contains("b.txt  5\t20")) << text;
  // A name with a line break stays one line.
  pvx_test::write_file(dir_.file("two\nlines"), "");
  ASSERT_TRUE(MakeDirectoryListing(Folder(), DIR_LISTING_FILES, false, &text));
  EXPECT_TRUE(text.Contains("\n  two?lines  0\n")) << text;
  EXPECT_FALSE(MakeDirectoryListing(Folder() + "/missing", 7, false, &text));
  EXPECT_TRUE(text.empty());
}

TEST_F(DirListing, XmlReadsBackWithEveryName) {
  wxString text;
  ASSERT_TRUE(MakeDirectoryListing(Folder(), 7, true, &text));
  wxStringInputStream stream(text);
  wxXmlDocument document;
  ASSERT_TRUE(document.Load(stream)) << text;
  const wxXmlNode* root = document.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), "folder");
  EXPECT_EQ(root->GetAttribute("path"), Folder());
  std::string seen;
  for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
    if (node->GetType() != wxXML_ELEMENT_NODE) continue;
    seen += node->GetName().utf8_string() + ":" + node->GetAttribute("name").utf8_string() + ";";
    if (node->GetAttribute("name") == "sub") {
      int children = 0;
      for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        children += child->GetType() == wxXML_ELEMENT_NODE;
      EXPECT_EQ(children, 3);  // deep, inner.txt, loop
    }
    if (node->GetName() == "file") EXPECT_TRUE(node->HasAttribute("time"));
  }
  EXPECT_EQ(seen, "folder:sub;file:a & <b>.txt;file:b.txt;");
}

// The XML listing as a file, read by libxml2 (xmllint) with every name that
// XML must escape, or cannot hold at all (a control character, a byte that
// is no UTF-8): well-formed, and the names read back.
TEST_F(DirListing, XmlIsWellFormedForXmllint) {
  pvx_test::write_file(dir_.file("quote\"apos'amp&lt<gt>"), "");
  pvx_test::write_file(dir_.file("bell\x07name"), "");
  pvx_test::write_file(dir_.file("latin\xE9"), "");
  wxString text;
  ASSERT_TRUE(MakeDirectoryListing(Folder(), 7, true, &text));
  pvx_test::TempDir out;
  pvx_test::write_file(out.file("dir.xml"), text.utf8_string());
  const std::string quoted = pvx_test::shell_quote(out.file("dir.xml"));
  EXPECT_EQ(pvx_test::command_output("xmllint --noout " + quoted + " 2>&1"), "") << text;
  const std::string names =
      pvx_test::command_output("xmllint --xpath '//file/@name' " + quoted + " 2>&1");
  EXPECT_NE(names.find("name=\"quote&quot;apos'amp&amp;lt&lt;gt&gt;\""), std::string::npos)
      << names;
  EXPECT_NE(names.find("name=\"inner.txt\""), std::string::npos) << names;
  EXPECT_NE(names.find("name=\"bell\xEF\xBF\xBDname\""), std::string::npos) << names;
}

}  // namespace
