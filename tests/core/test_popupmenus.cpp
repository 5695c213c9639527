// The XRC menus of the main window: every pop-up menu by index, the menu
// bars, command bitmaps in copies, and choosing from pop-ups.
#include <gtest/gtest.h>

#include <set>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/popupmenus.h"
#include "helpers/imageutil.h"
#include "helpers/popup_driver.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

// Checks the menus built from two XRC files against the code that loads and shows them. The suite
// loads the XRC once, and each test then gets a fresh visible frame to own its pop-ups. Some tests
// load menus by index or name and compare their ids, while the last two show real pop-ups whose
// answer comes from a driver's callback. The loaded resources are shared by the whole suite, so a
// test must not unload them.
PVX_WX_TEST_APP();

namespace {

// GetXRCID hands out a new id for a name it has not met instead of failing, so a misspelt name
// shows up as an id mismatch.
int Xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

class PopupMenus : public ::testing::Test {
 protected:
  // The handlers must be registered before any menu is built, since they turn the XRC nodes into
  // wx objects.
  static void SetUpTestSuite() {
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/menus.xrc")));
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/listmenus.xrc")));
  }
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "menus", wxPoint(10, 10), wxSize(300, 200));
    frame_->Show();
    // Lets the pending show events run, so the frame is up before a test opens a pop-up on it.
    wxYield();
  }
  // A top-level window is destroyed through Destroy(), which puts off the deletion until its
  // pending events are handled.
  void TearDown() override { frame_->Destroy(); }

  wxFrame* frame_ = nullptr;
};

// Gives the top level only, in menu order: a separator becomes -2 and a submenu counts as one
// entry with its own id.
std::vector<int> ItemIds(wxMenu* menu) {
  std::vector<int> ids;
  for (wxMenuItem* item : menu->GetMenuItems())
    ids.push_back(item->IsSeparator() ? -2 : item->GetId());
  return ids;
}

// Descends into submenus and adds their own ids too. Separators are left out, and an id found
// twice is kept once.
void CollectIds(wxMenu* menu, std::set<int>& ids) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->GetSubMenu()) CollectIds(item->GetSubMenu(), ids);
    if (!item->IsSeparator()) ids.insert(item->GetId());
  }
}

}  // namespace

// Valid indexes run from 0 to POPUP_MENU_COUNT - 1; one step outside either end must give null.
// The caller owns each menu returned.
TEST_F(PopupMenus, EveryIndexLoadsItsMenu) {
  for (int index = 0; index < POPUP_MENU_COUNT; ++index) {
    std::unique_ptr<wxMenu> menu(LoadPopupMenu(index));
    ASSERT_TRUE(menu) << GetPopupMenuName(index);
    EXPECT_GT(menu->GetMenuItemCount(), 0u) << GetPopupMenuName(index);
  }
  EXPECT_EQ(nullptr, LoadPopupMenu(-1));
  EXPECT_EQ(nullptr, LoadPopupMenu(POPUP_MENU_COUNT));
  EXPECT_EQ("popup_ov", GetPopupMenuName(POPUP_OV));
  EXPECT_EQ("popup_tree", GetPopupMenuName(POPUP_TREE));
}

TEST_F(PopupMenus, MenusHoldTheirCommandsInOrder) {
  std::unique_ptr<wxMenu> stop(LoadPopupMenu(POPUP_STOP));
  EXPECT_EQ((std::vector<int>{wxID_EXIT, Xrc("stop_lock"), Xrc("stop_logoff"), Xrc("stop_power"),
                              Xrc("stop_boot"), Xrc("stop_saver"), Xrc("stop_standby")}),
            ItemIds(stop.get()));
  std::unique_ptr<wxMenu> tray(LoadPopupMenu(POPUP_TRAY));
  EXPECT_EQ((std::vector<int>{-2, Xrc("window_vantrel_new"), -2, wxID_PREFERENCES, wxID_ABOUT, -2,
                              Xrc("launch_browser"), Xrc("launch_email"), Xrc("launch_both"), -2,
                              Xrc("tray_exit")}),
            ItemIds(tray.get()));
  // The shell's commands go into the third item from the end of the pane
  // menu: the Explorer submenu, then a separator and Properties.
  std::unique_ptr<wxMenu> pane(LoadPopupMenu(POPUP_OV));
  const size_t count = pane->GetMenuItemCount();
  // The count is unsigned, so with fewer than three items count - 3 would wrap to a huge position.
  // With ten items the checks look at positions 7, 8 and 9.
  ASSERT_GE(count, 3u);
  EXPECT_TRUE(pane->FindItemByPosition(count - 3)->GetSubMenu());
  EXPECT_TRUE(pane->FindItemByPosition(count - 2)->IsSeparator());
  EXPECT_EQ(wxID_PROPERTIES, pane->FindItemByPosition(count - 1)->GetId());

  std::unique_ptr<wxMenu> del(wxXmlResource::Get()->LoadMenu("popup_del"));
  ASSERT_TRUE(del);
  EXPECT_EQ(std::vector<int>{wxID_UNDO}, ItemIds(del.get()));
  for (const char* name : {"popup_clipboard", "popup_clock", "ov_apps"}) {
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu(name));
    EXPECT_TRUE(menu) << name;
  }
}

TEST_F(PopupMenus, CopiesCarryTheCommandBitmaps) {
  // Only the copy command has a bitmap here, so the save item of the same menu shows that an
  // unmapped command stays bare.
  wxBitmapMap map;
  wxBitmap red(16, 16);
  map.SetBitmap(wxID_COPY, red);
  std::unique_ptr<wxMenu> menu(LoadPopupMenu(POPUP_COPYSAVE, &map));
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->FindItem(wxID_COPY)->GetBitmap().IsOk());
  EXPECT_FALSE(menu->FindItem(wxID_SAVE)->GetBitmap().IsOk());
}

// Every command the main window binds to a key is also reachable from its
// menu bar, apart from the few that only make sense as keys.
TEST_F(PopupMenus, MainMenuBarsCarryTheKeyCommands) {
  // With no parent the bar is attached to no frame, and the test has to delete it itself.
  std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar(nullptr, "ov"));
  ASSERT_TRUE(bar);
  std::unique_ptr<wxMenuBar> mdi(wxXmlResource::Get()->LoadMenuBar(nullptr, "ov_mdi"));
  ASSERT_TRUE(mdi);
  std::set<int> ids;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) CollectIds(bar->GetMenu(i), ids);
  wxAcceleratorArray entries;
  BuildMainAccelerators(entries, true, nullptr);
  // These ids are bound to keys but excused from having a menu item; any other bound id missing
  // from the bar fails with its row.
  const std::set<int> keysOnly = {Xrc("tab"), wxID_UNDERLINE, wxID_ICONIZE_FRAME, wxID_APPLY};
  for (size_t i = 0; i < entries.GetCount(); ++i) {
    const int id = entries[i].GetCommand();
    if (keysOnly.count(id)) continue;
    EXPECT_TRUE(ids.count(id)) << "no menu item for " << id << " (row " << i << ")";
  }
  // Formatting and copying floppy disks has no meaning here.
  EXPECT_FALSE(bar->FindItem(Xrc("disk_format"))->IsEnabled());
  EXPECT_FALSE(bar->FindItem(Xrc("disk_copy"))->IsEnabled());
  EXPECT_TRUE(bar->FindItem(wxID_FILE1));  // the recent-files placeholder
  EXPECT_TRUE(mdi->FindItem(wxID_FILE1));
}

TEST_F(PopupMenus, ByIndexReturnsTheChoiceOrNone) {
  {
    // The callback's return value stands for the user's choice. The inner block ends this driver
    // before the next one is created.
    pvx_test::PopupDriver driver(frame_, [](wxMenu*) { return wxID_SAVE; });
    EXPECT_EQ(wxID_SAVE, PopupMenuByIndex(frame_, nullptr, POPUP_COPYSAVE));
    EXPECT_EQ(1, driver.opened);
  }
  pvx_test::PopupDriver driver(frame_, [](wxMenu*) { return wxID_NONE; });
  EXPECT_EQ(wxID_NONE, PopupMenuByIndex(frame_, nullptr, POPUP_COPYSAVE));
}

// The result is true only when the chosen id equals the command passed in: copyDir gives true,
// while no choice or wxID_SAVE gives false.
TEST_F(PopupMenus, CopyMenuAnswersOnlyForItsOwnCommand) {
  const int copyDir = Xrc("copy_dir");
  wxMenu* seen = nullptr;
  wxString label;
  {
    pvx_test::PopupDriver driver(frame_, [&](wxMenu* menu) {
      seen = menu;
      wxMenuItem* item = menu->FindItem(copyDir);
      // The label is copied while the menu is open, so the later checks need not touch the menu
      // through the kept pointer.
      if (item) label = item->GetItemLabelText();
      EXPECT_EQ(nullptr, menu->FindItem(wxID_COPY));
      return copyDir;
    });
    EXPECT_TRUE(PopupCopyMenu(frame_, nullptr, copyDir));
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ("Copy", label);
  {
    pvx_test::PopupDriver driver(frame_, [](wxMenu*) { return wxID_NONE; });
    EXPECT_FALSE(PopupCopyMenu(frame_, nullptr, copyDir));
  }
  pvx_test::PopupDriver driver(frame_, [](wxMenu*) { return wxID_SAVE; });
  EXPECT_FALSE(PopupCopyMenu(frame_, nullptr, copyDir));
}
