// The user menu's stored forms: the settings' list (every text survives a
// save and a load, "|" and backslashes included; the plain entries of older
// settings read as before; removed entries leave nothing) and user-menu files
// (XML that a validator accepts, no empty attributes, "&", quotes, "<"
// unchanged; a missing, broken or foreign file reads nothing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/fileconf.h>

#include "core/usermenu.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

UserMenuItem Item(const char* name, const char* file, const char* folder, const char* parm) {
  UserMenuItem item;
  item.name = wxString::FromUTF8(name);
  item.file = wxString::FromUTF8(file);
  item.folder = wxString::FromUTF8(folder);
  item.parm = wxString::FromUTF8(parm);
  return item;
}

void ExpectSame(const UserMenuItem& a, const UserMenuItem& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.file, b.file);
  EXPECT_EQ(a.folder, b.folder);
  EXPECT_EQ(a.parm, b.parm);
}

const UserMenuArray& Items() {
  static const UserMenuArray items = {
      Item("Grep", "/usr/bin/grep", "/tmp", "-E \"a|b\" <selection>"),
      Item("", "/usr/bin/sort", "", "| tail"),
      Item("Back\\slash|", "/opt/x\\y", "/srv/a|b", "\\|"),
      Item("Zürich & <Ünïcode> \"q\"", "/usr/bin/env", "/home/ü", "'x' & y"),
      Item("", "", "", ""),
  };
  return items;
}

class UserMenu : public ::testing::Test {
 protected:
  wxFileConfig* Config() {
    config_.reset(new wxFileConfig(wxString(), wxString(), dir_.file("settings.ini"), wxString(),
                                   wxCONFIG_USE_LOCAL_FILE));
    return config_.get();
  }
  pvx_test::TempDir dir_;
  std::unique_ptr<wxFileConfig> config_;
};

TEST_F(UserMenu, SettingsFormKeepsEveryText) {
  ASSERT_TRUE(SaveUserMenu(Config(), Items(), 2));
  UserMenuArray read;
  int selection = -1;
  ASSERT_TRUE(LoadUserMenu(Config(), read, &selection));
  EXPECT_EQ(selection, 2);
  ASSERT_EQ(read.size(), Items().size());
  for (size_t i = 0; i < read.size(); ++i) ExpectSame(read[i], Items()[i]);

  // A shorter list leaves no entry of the longer one behind.
  ASSERT_TRUE(SaveUserMenu(Config(), {Items()[0]}, 0));
  EXPECT_FALSE(Config()->HasEntry("/Usermenu/b"));
  read.clear();
  ASSERT_TRUE(LoadUserMenu(Config(), read, nullptr));
  ASSERT_EQ(read.size(), 1u);
  ExpectSame(read[0], Items()[0]);
}

TEST_F(UserMenu, PlainEntriesReadAsBefore) {
  struct Case {
    const char* value;
    UserMenuItem item;
  } cases[] = {
      {"Notes|/usr/bin/editor|/tmp|-n", Item("Notes", "/usr/bin/editor", "/tmp", "-n")},
      {"|/usr/bin/calc||", Item("", "/usr/bin/calc", "", "")},
      {"Only", Item("Only", "", "", "")},
      {"C:\\x|/p\\q||", Item("C:\\x", "/p\\q", "", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ExpectSame(SplitUserMenuEntry(c.value), c.item);
  }
  // What the writer makes of texts without "|" and without empty ones is
  // the plain join itself.
  EXPECT_EQ(JoinUserMenuEntry(Item("a", "b", "c", "d")), "a|b|c|d");
}

TEST_F(UserMenu, FileKeepsEveryTextAndWritesNoEmptyAttribute) {
  const std::string path = dir_.file("usermenu.xml");
  ASSERT_TRUE(SaveUserMenuFile(path, Items(), 1));
  const std::string text = pvx_test::read_file(path);
  EXPECT_NE(text.find("<usermenu version=\"1.0\" selection=\"1\">"), std::string::npos) << text;
  EXPECT_EQ(text.find("=\"\""), std::string::npos) << text;
  EXPECT_EQ(pvx_test::system_bounded(("xmllint --noout '" + path + "'").c_str()), 0);

  UserMenuArray read;
  int selection = -1;
  ASSERT_TRUE(LoadUserMenuFile(path, read, &selection));
  EXPECT_EQ(selection, 1);
  ASSERT_EQ(read.size(), Items().size());
  for (size_t i = 0; i < read.size(); ++i) ExpectSame(read[i], Items()[i]);
}

TEST_F(UserMenu, MissingBrokenAndForeignFilesReadNothing) {
  UserMenuArray read;
  EXPECT_FALSE(LoadUserMenuFile(dir_.file("none.xml"), read, nullptr));
  pvx_test::write_file(dir_.file("other.xml"),
                       "<?xml version=\"1.0\"?><menus><menu file=\"x\"/></menus>");
  EXPECT_FALSE(LoadUserMenuFile(dir_.file("other.xml"), read, nullptr));
  pvx_test::write_file(dir_.file("broken.xml"), "<usermenu><menu");
  EXPECT_FALSE(LoadUserMenuFile(dir_.file("broken.xml"), read, nullptr));
  EXPECT_TRUE(read.empty());
}

}  // namespace
