// The favourites: the menu every frame shows (numbered labels, aliases, the
// 26-entry limit), adding through the editor, the list dialog's "Go to" and
// editing, and the notification that makes every frame rebuild its menu.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "support/window_picture.h"
#include "core/favoritedialogs.h"
#include "core/favorites.h"
#include "core/fsvalidator.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "support/source_tree.h"
#include "helpers/dialog_driver.h"
#include "helpers/wx_test_app.h"
#include "helpers/xrcutil.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;
using pvx_test::PressButton;

// A favourites menu as the frames hold it: "Add", "Organize", a separator.
wxMenu* NewFavoritesMenu() {
  auto* menu = new wxMenu;
  menu->Append(XRCID("fav_add"), "&Add to Favorites...");
  menu->Append(XRCID("fav_edit"), "&Organize...");
  menu->AppendSeparator();
  return menu;
}

FavoriteItem Item(const wxString& folder, const wxString& alias = wxString()) {
  FavoriteItem item;
  item.folder = folder;
  item.alias = alias;
  return item;
}

bool IsEnabled(CFavorites& favorites, const char* name) {
  wxUpdateUIEvent event(XRCID(name));
  favorites.ProcessEvent(event);
  return event.GetEnabled();
}

class Favorites : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ReserveCommandRanges();
    // The dialogs are the program's XRC resources.
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc")));
  }
  // The editor opens the folder it is given, as the panes would.
  void SetUp() override {
    context_ = vfs_context_create(dir_.wfile("scratch").c_str());
    SetFileSystemContext(context_);
    www_ = dir_.file("www");
    mkdir(www_.c_str(), 0700);
  }
  void TearDown() override {
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context_);
  }
  wxString Www() const { return wxString::FromUTF8(www_); }

  pvx_test::TempDir dir_;
  vfs_context* context_ = nullptr;
  std::string www_;
};

TEST_F(Favorites, CommandIdsAreOneRange) {
  for (int n = 0; n < FAVORITES_MAX; ++n) {
    EXPECT_EQ(GetFavoriteId(n), XRCID(wxString::Format("fav%d", n)));
    EXPECT_EQ(GetFavoriteIndex(GetFavoriteId(n)), n);
  }
  EXPECT_EQ(GetFavoriteIndex(XRCID("fav_add")), -1);
}

TEST_F(Favorites, FillMenuLabels) {
  CFavorites favorites;
  FavoriteArray items;
  items.push_back(Item("/home/ann"));
  items.push_back(Item("/srv/www", "web"));
  items.push_back(Item("/data/R&D"));
  for (int i = 3; i < 12; ++i) items.push_back(Item(wxString::Format("/f%d", i)));
  favorites.GetItems() = items;

  wxMenu* menu = NewFavoritesMenu();
  menu->Append(wxID_ANY, "stale entry");
  favorites.FillMenu(menu);
  ASSERT_EQ(menu->GetMenuItemCount(), 3u + items.size());
  EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), XRCID("fav_add"));
  EXPECT_TRUE(menu->FindItemByPosition(2)->IsSeparator());

  struct Expect {
    int n;
    const char* label;
  } cases[] = {
      {0, "&0 /home/ann"},  {1, "&1 /srv/www (web:)"},
      {2, "&2 /data/R&&D"},                // the folder's own "&" is shown, not a mnemonic
      {9, "&9 /f9"},        {10, "/f10"},  // from the eleventh on, no mnemonic
      {11, "/f11"},
  };
  for (const Expect& e : cases) {
    wxMenuItem* item = menu->FindItemByPosition(3 + e.n);
    EXPECT_EQ(item->GetItemLabel(), e.label) << e.n;
    EXPECT_EQ(item->GetId(), GetFavoriteId(e.n)) << e.n;
    EXPECT_TRUE(item->GetHelp().empty());
  }

  // Refilling replaces the entries instead of adding to them.
  favorites.GetItems().resize(1);
  favorites.FillMenu(menu);
  EXPECT_EQ(menu->GetMenuItemCount(), 4u);
  delete menu;
}

TEST_F(Favorites, MenuTextAndSeparators) {
  EXPECT_EQ(CFavorites::GetMenuText(Item("/a")), "/a");
  EXPECT_EQ(CFavorites::GetMenuText(Item("/a", "x")), "/a (x:)");

  CFavorites favorites;
  favorites.GetItems() = {Item("/a/b"), Item("c/d", "k")};
  favorites.SetPathSeparators('\\');
  EXPECT_EQ(favorites.GetItems()[0].folder, "\\a\\b");
  EXPECT_EQ(favorites.GetItems()[1].folder, "c\\d");
  EXPECT_EQ(favorites.GetItems()[1].alias, "k");
  favorites.SetPathSeparators('/');
  EXPECT_EQ(favorites.GetItems()[0].folder, "/a/b");
}

TEST_F(Favorites, EnabledStatesAndTheLimit) {
  CFavorites favorites;
  EXPECT_TRUE(IsEnabled(favorites, "fav_add"));
  EXPECT_FALSE(IsEnabled(favorites, "fav_edit"));
  for (int i = 0; i < 25; ++i) favorites.GetItems().push_back(Item(wxString::Format("/%d", i)));
  EXPECT_TRUE(IsEnabled(favorites, "fav_add"));
  EXPECT_TRUE(IsEnabled(favorites, "fav_edit"));
  ASSERT_TRUE(favorites.Add(nullptr, "/twenty-six", false));
  EXPECT_FALSE(IsEnabled(favorites, "fav_add"));
  // A 27th could never be opened from the menu.
  EXPECT_FALSE(favorites.Add(nullptr, "/twenty-seven", false));
  EXPECT_EQ(favorites.GetItems().size(), 26u);

  // Even a longer stored list shows only the 26 commands that exist.
  favorites.GetItems().push_back(Item("/stored-27"));
  wxMenu* menu = NewFavoritesMenu();
  favorites.FillMenu(menu);
  EXPECT_EQ(menu->GetMenuItemCount(), 3u + 26u);
  delete menu;
}

TEST_F(Favorites, AddAsksAndEveryFrameRebuilds) {
  CFavorites favorites;
  // Two frames, each with its favourites menu, rebuilt when told.
  std::vector<wxMenu*> frames = {NewFavoritesMenu(), NewFavoritesMenu()};
  int told = 0;
  favorites.SetChangeNotifier([&] {
    ++told;
    for (wxMenu* menu : frames) favorites.FillMenu(menu);
  });

  DialogDriver driver;
  wxString shownFolder;
  driver.Then([&](wxDialog* dialog) {
    EXPECT_EQ(dialog->GetTitle(), "Add to Favorites");
    auto* folder = dynamic_cast<wxComboBox*>(dialog->FindWindow("combobox"));
    auto* alias = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"));
    ASSERT_TRUE(folder && alias);
    shownFolder = folder->GetValue();
    EXPECT_EQ(alias->GetValue(), "");
    alias->SetValue("web");
    PressButton(dialog, wxID_OK);
  });
  driver.Then([](wxDialog* dialog) { PressButton(dialog, wxID_CANCEL); });

  ASSERT_TRUE(AddFavorite(nullptr, Www()));
  EXPECT_EQ(shownFolder, Www());
  ASSERT_EQ(favorites.GetItems().size(), 1u);
  EXPECT_EQ(favorites.GetItems()[0].alias, "web");
  EXPECT_EQ(told, 1);
  for (wxMenu* menu : frames) {
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabel(), "&0 " + Www() + " (web:)");
  }

  // Cancelling the editor adds nothing and tells nobody.
  EXPECT_FALSE(favorites.Add(nullptr, wxString::FromUTF8(dir_.path()), true));
  EXPECT_EQ(favorites.GetItems().size(), 1u);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(driver.shown, 2);
  for (wxMenu* menu : frames) delete menu;
}

// The editor as a user meets it: the resources' dialog, opened by the
// command, with the program's texts.
TEST_F(Favorites, DialogsComeFromTheResourcesOpenedByTheCommands) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "top");
  wxTheApp->SetTopWindow(frame);
  int posted = -1;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { posted = event.GetId(); });
  CFavorites favorites;
  favorites.GetItems() = {Item("/a"), Item("/b")};

  DialogDriver driver;
  driver.Then([](wxDialog* dialog) {
    EXPECT_EQ(dialog->GetName(), "favoriteedit");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog->FindWindow("folder_label"))->GetLabel(),
              "Folder:");
    EXPECT_TRUE(dialog->FindWindow("browse"));
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->SetValue("web");
    PressButton(dialog, wxID_OK);
  });
  ASSERT_TRUE(favorites.Add(frame, Www(), true));
  ASSERT_EQ(favorites.GetItems().size(), 3u);
  EXPECT_EQ(favorites.GetItems()[2].alias, "web");
  // The list of favourites is the settings' page (tests/settings): without
  // it "fav_edit" shows nothing and goes nowhere.
  wxCommandEvent edit(wxEVT_MENU, XRCID("fav_edit"));
  favorites.ProcessEvent(edit);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(driver.shown, 1);
  EXPECT_EQ(posted, -1);
  frame->Destroy();
}

// The alias is empty, or two or more letters and digits.
TEST_F(Favorites, AliasTable) {
  const struct {
    const char* alias;
    bool ok;
    const char* message;
  } cases[] = {
      {"", true, ""},
      {"web", true, ""},
      {"w3", true, ""},
      {"w", false, "Please enter at least 2 characters"},
      {"my web", false, "Bad character: \" \""},
      {"a:", false, "Bad character: \":\""},
  };
  for (const auto& c : cases) {
    wxString message;
    EXPECT_EQ(ValidateFavoriteAlias(c.alias, &message), c.ok) << c.alias;
    EXPECT_EQ(message, c.message) << c.alias;
  }
}

// The editor keeps its dialog open on a folder that does not exist and on
// a bad alias, each with its message; fixed, OK takes both.
TEST_F(Favorites, EditorRefusesAMissingFolderAndABadAlias) {
  FavoriteItem item = Item(Www() + "/gone");
  DialogDriver driver;
  std::vector<bool> open;
  driver.Then([&](wxDialog* dialog) {
    pvx_test::SaveWindowPicture(dialog, "favourite.png");
    auto* folder = dynamic_cast<wxComboBox*>(dialog->FindWindow("combobox"));
    auto* alias = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"));
    ASSERT_TRUE(folder && alias);
    PressButton(dialog, wxID_OK);
    open.push_back(dialog->IsModal());
    folder->SetValue(Www());
    alias->SetValue("w");
    PressButton(dialog, wxID_OK);
    open.push_back(dialog->IsModal());
    alias->SetValue("web2");
    PressButton(dialog, wxID_OK);
    open.push_back(dialog->IsModal());
  });
  // The program's message boxes, each answered OK.
  std::vector<wxString> boxes;
  for (int i = 0; i < 2; ++i)
    driver.Then([&](wxDialog* box) {
      auto* text = dynamic_cast<wxStaticText*>(box->FindWindow("text"));
      boxes.push_back(text ? text->GetLabel() : box->GetTitle());
      PressButton(box, wxID_OK);
    });
  EXPECT_TRUE(ShowFavoriteEditDialog(nullptr, item));
  EXPECT_EQ(open, (std::vector<bool>{true, true, false}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].StartsWith("Bad path")) << boxes[0];
  EXPECT_EQ(boxes[1], "Please enter at least 2 characters");
  EXPECT_EQ(item.folder, Www());
  EXPECT_EQ(item.alias, "web2");
}

}  // namespace
