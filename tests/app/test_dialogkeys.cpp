// Every dialog behind a pane command, opened the way a user opens it (its key,
// or the menu command where the command has no key), worked with the keyboard
// alone: Tab reaches each of its controls in turn, Escape ends it and nothing
// on the disk changes. Its controls get at least the size they ask for, so no
// label is cut, and a picture of each is kept.
#include <sys/stat.h>

#include <map>

#include "helpers/closing_key.h"
#include "core/favorites.h"
#include "panecmds_fixture.h"
#include "support/gio_caches.h"
#include "support/keyboard_walk.h"
#include "support/settings_services.h"

PVX_WX_TEST_APP();
// The properties and drive dialogs ask GIO for types and volumes: its caches
// load before our code runs.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

using namespace panecmds_test;

namespace {

// Keeps the dialog's picture, walks it with Tab, then ends it with Escape.
DialogDriver::Action WalkAndEscape(pvx_test::KeyboardWalk* walk, const std::string& picture,
                                   bool* missed) {
  return [walk, picture, missed](wxDialog* dialog) {
    *walk = pvx_test::WalkWithTab(dialog, picture);
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, missed);
  };
}

// What a user could see change: every entry's name, kind, permissions,
// size and modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> facts;
  for (const auto& [name, bytes] : pvx_test::read_tree(root)) {
    struct stat st {};
    lstat((root + "/" + name).c_str(), &st);
    facts[name] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                  std::to_string(st.st_mtime) + " " + std::to_string(bytes.size());
  }
  return facts;
}

struct Opening {
  const char* name;
  const char* picture;  // empty: another test keeps this dialog's picture
  int key;              // 0: the menu command below
  int modifiers;
  const char* command;
  const char* title;  // the start of the dialog's title
};

class DialogKeysTest : public PaneCmdsFixture, public ::testing::WithParamInterface<Opening> {
 protected:
  static void SetUpTestSuite() {
    PaneCmdsFixture::SetUpTestSuite();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/infodialogs.xrc")));
    pvx_test::InstallSettingsServices();
  }

  // What else a dialog could change that the user sees: the favourites and
  // the pane's columns.
  std::string Settings() const {
    std::string text;
    if (CFavorites* favorites = CFavorites::Get())
      for (const FavoriteItem& item : favorites->GetItems())
        text += (item.folder + "|" + item.alias + "\n").ToStdString(wxConvUTF8);
    if (CListViewImpl* list = pane_->GetFullList())
      for (int kind : list->GetColumnKinds()) text += std::to_string(kind) + " ";
    return text;
  }
};

// The command's dialog, on the file "notes.txt" under the cursor.
TEST_P(DialogKeysTest, WorksWithTheKeyboardAlone) {
  const Opening& opening = GetParam();
  pvx_test::write_file(L("notes.txt"), "some notes\n");
  mkdir(L("sub").c_str(), 0755);
  // The comparison takes the file under the other pane's cursor too.
  pvx_test::write_file(R("other.txt"), "other notes\n");
  Open();
  ASSERT_TRUE(pane_->GetOtherPane()->SelectItemByName("other.txt"));
  const auto before = Snapshot(left_);
  const std::string settings = Settings();
  ASSERT_TRUE(pane_->SelectItemByName("notes.txt"));
  Focus(pane_);
  DialogDriver driver;
  pvx_test::KeyboardWalk walk;
  bool missed = false;
  driver.Then(WalkAndEscape(&walk, opening.picture, &missed));
  if (opening.key) {
    pvx_test::PressKey(opening.key, opening.modifiers);
    frames_test::Pump();
  } else {
    Command(opening.command);
  }
  ASSERT_EQ(driver.shown, 1);
  EXPECT_TRUE(driver.messages.empty()) << driver.messages[0];
  EXPECT_FALSE(missed) << "Escape did not end " << walk.title;
  EXPECT_TRUE(walk.title.StartsWith(wxString::FromUTF8(opening.title))) << walk.title;
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_EQ(Snapshot(left_), before) << walk.title;
  EXPECT_EQ(Settings(), settings) << walk.title;
}

// Ctrl+D names the pane's folder in the favourite's dialog; Enter there
// adds it.
TEST_F(DialogKeysTest, CtrlDAddsThePanesFolderToTheFavourites) {
  Open();
  CFavorites* favorites = CFavorites::Get();
  ASSERT_NE(favorites, nullptr);
  const size_t count = favorites->GetItems().size();
  Focus(pane_);
  DialogDriver driver;
  bool missed = false;
  driver.Then([&missed](wxDialog* dialog) {
    pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
  });
  pvx_test::PressKey('D', wxMOD_CONTROL);
  frames_test::Pump();
  ASSERT_EQ(driver.shown, 1);
  EXPECT_FALSE(missed);
  ASSERT_EQ(favorites->GetItems().size(), count + 1);
  EXPECT_EQ(favorites->GetItems().back().folder, wxString::FromUTF8(left_));
}

const Opening kOpenings[] = {
    {"Properties_AltEnter", "", WXK_RETURN, wxMOD_ALT, nullptr, "notes.txt"},
    {"Volume_CtrlL", "", 'L', wxMOD_CONTROL, nullptr, ""},
    {"Drive_AltF1", "", WXK_F1, wxMOD_ALT, nullptr, "Select Drive"},
    {"NewFolder_F7", "new-folder.png", WXK_F7, wxMOD_NONE, nullptr, ""},
    {"Filter_KeypadPlus", "filter.png", WXK_NUMPAD_ADD, wxMOD_NONE, nullptr, "Select files"},
    {"Menu_dir", "dir-listing.png", 0, 0, "dir", "Dir"},
    {"Menu_touch", "touch.png", 0, 0, "touch", "Touch"},
    {"Menu_change_case", "change-case.png", 0, 0, "change_case", "Change case"},
    {"Menu_change_len", "length.png", 0, 0, "change_len", "New file length"},
    {"Menu_mkfile_zero", "zero-filled.png", 0, 0, "mkfile_zero", "Create zero-filled file"},
    {"Menu_checksum_crc", "checksum.png", 0, 0, "checksum_crc", ""},
    {"Menu_disk_label", "volume-label.png", 0, 0, "disk_label", ""},
    {"Menu_cmd_find_path", "search-path.png", 0, 0, "cmd_find_path", ""},
    {"Menu_cmp_file", "", 0, 0, "cmp_file", ""},
    {"Favourite_CtrlD", "favourite-add.png", 'D', wxMOD_CONTROL, nullptr, "Add to Favorites"},
    {"Menu_col_setup", "column-setup.png", 0, 0, "col_setup", ""},
};

std::string OpeningName(const ::testing::TestParamInfo<Opening>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Commands, DialogKeysTest, ::testing::ValuesIn(kOpenings), OpeningName);

}  // namespace
