// The editor window's menus, tool bar and keys as the menu manager builds them from its numbers:
// the order of items and separators, the conditions of the flags, the access keys of every menu,
// the key list, the tool bar and the insert-character menu.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <functional>
#include <map>
#include <set>

#include "helpers/keys.h"
#include "helpers/shortcutmenu.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/editorcommands.h"
#include "srcedit/menumanager.h"

// Builds menus, key lists and tool bars through wxSourceEditorMenuManager and compares them,
// mostly as flat lists of ids, with what the manager's flags and group masks ask for. A test sets
// flags and masks in the constructor or by setters, calls a builder and turns the result into ids
// with a helper; after changing a mask or flag it builds again. Two kinds of state outlive a
// single build: the command hooks, shared by all managers and so reset by the test that changes
// them, and a manager's key list, which must be built before tool tips can name keys. Menu bars
// are tested both filled at once and filled at the first look-up.
PVX_WX_TEST_APP();

namespace {

// The menu as ids, 0 standing for a separator (submenus by their entry id).
std::vector<int> Ids(wxMenu* menu) {
  std::vector<int> ids;
  // A null menu gives the same empty list as a menu without items, so tests that care about the
  // difference compare the builder's result with nullptr instead.
  if (!menu) return ids;
  for (wxMenuItem* item : menu->GetMenuItems())
    ids.push_back(item->IsSeparator() ? 0 : item->GetId());
  return ids;
}

// The host's numbers (the editor application's preset).
std::unique_ptr<wxSourceEditorMenuManager> HostManager() {
  // The first argument holds the flags, the last the tool bar's mask, and those between one group
  // mask for each menu: the second is File, the third Edit, the tenth Window and the eleventh
  // Help. The masks are bit sets written in decimal, so 6000 is the 0x1770 that the tool bar test
  // spells out.
  auto manager =
      std::make_unique<wxSourceEditorMenuManager>(0, 127, 211, 3, 191, 3, 47, 1, 15, 1, 1, 6000);
  manager->PresetForNotebookFrame();
  // The extra bits are OR-ed into whatever the preset has left, so this has to come after
  // PresetForNotebookFrame and must read the current mask rather than write a fixed one.
  manager->SetMenuItemMask(STE_MENU_EDIT, manager->GetMenuItemMask(STE_MENU_EDIT) | 0x20);
  manager->SetToolBarMask(manager->GetToolBarMask() | 0x2000 | 0x4000 | 0x8000);
  return manager;
}

TEST(EditorMenusTest, FileMenuOfANotebookFrameHoldsItsGroupsInOrder) {
  // Only the File mask is non-zero. 127 is 0x7F, the seven lowest group bits, and the two flags
  // add the entries that depend on a frame and a notebook.
  wxSourceEditorMenuManager manager(STE_MENU_FRAME | STE_MENU_NOTEBOOK, 127, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0);
  // With a null argument the builder makes a new menu, which the caller owns; the unique_ptr frees
  // it along with its submenus.
  std::unique_ptr<wxMenu> menu(manager.BuildFileMenu(nullptr));
  const std::vector<int> expected = {wxID_NEW,
                                     wxID_OPEN,
                                     0,
                                     ID_SREDIT_CLOSE_PAGE,
                                     ID_SREDIT_CLOSE_ALL,
                                     0,
                                     wxID_SAVE,
                                     wxID_SAVEAS,
                                     ID_SREDIT_SAVE_ALL,
                                     wxID_REVERT,
                                     0,
                                     ID_SREDIT_EXPORT,
                                     0,
                                     ID_SREDIT_PROPERTIES,
                                     0,
                                     wxID_PRINT,
                                     wxID_PREVIEW,
                                     ID_SREDIT_PAGE_SETUP,
                                     ID_SREDIT_PRINT_OPTIONS,
                                     0,
                                     wxID_EXIT};
  EXPECT_EQ(expected, Ids(menu.get()));
  // No document is attached here, so the items start in their initial state: Save and Save All are
  // off while Save As is on.
  EXPECT_FALSE(menu->IsEnabled(wxID_SAVE));
  EXPECT_FALSE(menu->IsEnabled(ID_SREDIT_SAVE_ALL));
  EXPECT_TRUE(menu->IsEnabled(wxID_SAVEAS));
  // The item of 173 carries the stock properties label.
  EXPECT_EQ("Proper&ties...", menu->FindItem(ID_SREDIT_PROPERTIES)->GetItemLabel());

  // A single bit must give its group alone, with no separator in front. Exit still follows because
  // it depends on the frame flag and not on this bit.
  manager.SetMenuItemMask(STE_MENU_FILE, 0x40);
  std::unique_ptr<wxMenu> print(manager.BuildFileMenu(nullptr));
  EXPECT_EQ((std::vector<int>{wxID_PRINT, wxID_PREVIEW, ID_SREDIT_PAGE_SETUP,
                              ID_SREDIT_PRINT_OPTIONS, 0, wxID_EXIT}),
            Ids(print.get()));
}

TEST(EditorMenusTest, CommandsWithoutTheirDialogStandDisabledAndSayWhy) {
  // A host that leaves a dialog out: printing, here.
  ResetSourceEditorCommandHooks();
  // The hooks are global and are looked at when a menu is built, so the null must be in place
  // before BuildFileMenu runs.
  GetSourceEditorCommandHooks().printDocument = nullptr;
  wxSourceEditorMenuManager manager(STE_MENU_FRAME, 127, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0);
  std::unique_ptr<wxMenu> menu(manager.BuildFileMenu(nullptr));
  wxMenuItem* print = menu->FindItem(wxID_PRINT);
  // Stops the test here if the item is absent, since the following lines dereference the pointer.
  // The item must exist even without its dialog: it is greyed, not left out.
  ASSERT_TRUE(print);
  EXPECT_FALSE(print->IsEnabled());
  EXPECT_TRUE(print->GetHelp().StartsWith("Not available"));
  // With its dialog present the item is the plain one.
  GetSourceEditorCommandHooks().printDocument = [](wxSourceEditor&) { return true; };
  // A second menu is built because the first keeps the disabled state and the help text it was
  // given while the hook was null.
  std::unique_ptr<wxMenu> again(manager.BuildFileMenu(nullptr));
  EXPECT_TRUE(again->IsEnabled(wxID_PRINT));
  EXPECT_EQ("Print current document", again->FindItem(wxID_PRINT)->GetHelp());
  // Turning every editor command on leaves it off while its dialog is missing.
  GetSourceEditorCommandHooks().printDocument = nullptr;
  // The menu was built with printing enabled and the hook was removed afterwards, so a correct
  // result shows that this call looks at the hook again instead of relying on the item's earlier
  // state.
  manager.SetEditorCommandsEnabled(true, again.get(), nullptr, nullptr);
  EXPECT_FALSE(again->IsEnabled(wxID_PRINT));
  EXPECT_TRUE(again->IsEnabled(wxID_SAVEAS));
  // Puts the shared hooks back so that tests running later in the same process do not see printing
  // without its dialog.
  ResetSourceEditorCommandHooks();
}

TEST(EditorMenusTest, ReadOnlyEditMenuKeepsOnlyWhatLeavesTheTextAlone) {
  // The masks 191 and 3 are non-zero on purpose: they ask for menus that the read-only flag has to
  // suppress, which an all-zero mask would not prove.
  wxSourceEditorMenuManager manager(STE_MENU_READONLY, 0, 211, 0, 191, 3, 0, 0, 0, 0, 0, 0);
  std::unique_ptr<wxMenu> menu(manager.BuildEditMenu(nullptr));
  EXPECT_EQ((std::vector<int>{wxID_COPY, ID_SREDIT_COPY_HTML, wxID_CLEAR, 0, wxID_SELECTALL, 0,
                              ID_SREDIT_MENU_LINE_EDITING, 0, ID_SREDIT_COPYPATH}),
            Ids(menu.get()));
  // The submenu is filtered too, not just its parent: of the line commands only the copying one is
  // left, and the submenu stays because it still has that item.
  EXPECT_EQ(std::vector<int>{ID_SREDIT_LINE_COPY},
            Ids(menu->FindItem(ID_SREDIT_MENU_LINE_EDITING)->GetSubMenu()));
  // No Tools and no Insert menu, in the bar or the pop-up.
  wxMenuBar bar;
  EXPECT_TRUE(manager.FillMenuBar(&bar, false));
  EXPECT_EQ(1u, bar.GetMenuCount());
  std::unique_ptr<wxMenu> popup(manager.BuildEditorPopup(nullptr));
  EXPECT_EQ(std::vector<int>{ID_SREDIT_MENU_EDIT}, Ids(popup.get()));
  // With no group bits the builder returns null rather than an empty menu, so a caller must check
  // before using the result.
  manager.SetMenuItemMask(STE_MENU_EDIT, 0);
  EXPECT_EQ(nullptr, manager.BuildEditMenu(nullptr));
}

TEST(EditorMenusTest, WindowHelpAndEmptyMasks) {
  // 15 sets the four low bits of the Window mask and 1 asks for Help, while the flags are 0, so
  // Help is requested but lacks the frame it needs.
  wxSourceEditorMenuManager manager(0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 1, 0);
  std::unique_ptr<wxMenu> window(manager.BuildWindowMenu(nullptr));
  EXPECT_EQ(
      (std::vector<int>{ID_SREDIT_UNSPLIT, ID_SREDIT_SPLIT_HORIZONTAL, ID_SREDIT_SPLIT_VERTICAL, 0,
                        ID_SREDIT_SHOW_SIDEBAR, 0, ID_SREDIT_PREVIOUS_PAGE, ID_SREDIT_NEXT_PAGE, 0,
                        ID_SREDIT_WINDOWS, 0, ID_SREDIT_CLOSE_PAGE}),
      Ids(window.get()));
  // Leaves out bits 0x01 and 0x08, which takes away the split group and the Windows entry together
  // with their separators. Close is still last although no bit in this mask asks for it.
  manager.SetMenuItemMask(STE_MENU_WINDOW, 0x02 | 0x04);
  window.reset(manager.BuildWindowMenu(nullptr));
  EXPECT_EQ((std::vector<int>{ID_SREDIT_SHOW_SIDEBAR, 0, ID_SREDIT_PREVIOUS_PAGE,
                              ID_SREDIT_NEXT_PAGE, 0, ID_SREDIT_CLOSE_PAGE}),
            Ids(window.get()));
  // Help needs the frame; without it the pop-up keeps only Window.
  EXPECT_EQ(nullptr, manager.BuildHelpMenu(nullptr));
  std::unique_ptr<wxMenu> popup(manager.BuildEditorPopup(nullptr));
  EXPECT_EQ(std::vector<int>{ID_SREDIT_MENU_WINDOW}, Ids(popup.get()));
  // The masks stay as they were and only the flag changes; Help, asked for from the start, now
  // appears after a separator.
  manager.SetMenuFlags(STE_MENU_FRAME);
  popup.reset(manager.BuildEditorPopup(nullptr));
  EXPECT_EQ((std::vector<int>{ID_SREDIT_MENU_WINDOW, 0, ID_SREDIT_MENU_HELP}), Ids(popup.get()));

  // A default-made manager has no menus to offer. Filling then reports false and the pop-up is
  // null, and a null bar is likewise answered with false instead of being dereferenced.
  wxSourceEditorMenuManager none;
  wxMenuBar bar;
  EXPECT_FALSE(none.FillMenuBar(&bar, true));
  EXPECT_EQ(nullptr, none.BuildEditorPopup(nullptr));
  EXPECT_FALSE(none.FillMenuBar(nullptr, true));
}

TEST(EditorMenusTest, TheFrameItemsComeOnlyWithTheFrameAndTheFlagIsGivenBack) {
  // The flags are 0, so any frame item in the bar can come only from the true passed to
  // FillMenuBar.
  wxSourceEditorMenuManager manager(0, 127, 211, 3, 191, 3, 47, 1, 15, 1, 1, 6000);
  wxMenuBar bar;
  ASSERT_TRUE(manager.FillMenuBar(&bar, true));
  // The ids come from different enums, and a braced list in a range-for needs one element type,
  // hence the casts to int.
  for (int id : {int(wxID_EXIT), int(ID_SREDIT_CLOSE_PAGE), int(wxID_ABOUT)})
    EXPECT_TRUE(bar.FindItem(id)) << id;
  // The frame flag is set just for the duration of the fill. If it stayed set, the pop-up built
  // below would also get Exit, Full Screen and About.
  EXPECT_FALSE(manager.HasMenuFlag(STE_MENU_FRAME));
  manager.SetMenuItemMask(STE_MENU_VIEW, 47);
  std::unique_ptr<wxMenu> popup(manager.BuildEditorPopup(nullptr));
  for (int id : {int(wxID_EXIT), int(ID_SREDIT_FULLSCREEN), int(wxID_ABOUT)})
    EXPECT_FALSE(popup->FindItem(id)) << id;
  // The Window menu's Close stays: it is the menu's last group always.
  EXPECT_TRUE(popup->FindItem(ID_SREDIT_CLOSE_PAGE));
  EXPECT_FALSE(popup->FindItem(ID_SREDIT_HIGHLIGHT_SYNTAX));
}

// A bar that waits shows the title of exactly the menus that would get an
// item, so the guess made without building them must agree with the
// builders for every group bit, read-only or not, in a frame or not.
TEST(EditorMenusTest, AMenuIsSaidToHaveItemsExactlyWhenItsBuilderMakesSome) {
  using Builder = wxMenu* (wxSourceEditorMenuManager::*)(wxMenu*);
  // Pairs each menu index with its builder as a member pointer, so one loop can set the mask by
  // index and then call the matching function. A new menu needs a row here to be covered.
  const struct {
    int index;
    Builder build;
  } menus[] = {
      {STE_MENU_FILE, &wxSourceEditorMenuManager::BuildFileMenu},
      {STE_MENU_EDIT, &wxSourceEditorMenuManager::BuildEditMenu},
      {STE_MENU_VIEW, &wxSourceEditorMenuManager::BuildViewMenu},
      {STE_MENU_SEARCH, &wxSourceEditorMenuManager::BuildSearchMenu},
      {STE_MENU_TOOLS, &wxSourceEditorMenuManager::BuildToolsMenu},
      {STE_MENU_INSERT, &wxSourceEditorMenuManager::BuildInsertMenu},
      {STE_MENU_BOOKMARKS, &wxSourceEditorMenuManager::BuildBookmarksMenu},
      {STE_MENU_PREFS, &wxSourceEditorMenuManager::BuildPreferencesMenu},
      {STE_MENU_WINDOW, &wxSourceEditorMenuManager::BuildWindowMenu},
      {STE_MENU_HELP, &wxSourceEditorMenuManager::BuildHelpMenu},
  };
  // No bits, all eight low bits, and one bit above them; the next line adds each low bit alone.
  // That makes 11 masks, and with 10 menus, 3 flag values and 2 frame states the loops check 660
  // combinations.
  std::vector<int> masks = {0, 0xFF, 0x100};
  for (int bit = 0; bit < 8; ++bit) masks.push_back(1 << bit);
  for (int flags : {0, int(STE_MENU_READONLY), int(STE_MENU_NOTEBOOK)})
    for (bool frame : {false, true})
      for (const auto& entry : menus)
        for (int mask : masks) {
          // A fresh manager with every mask at 0 keeps cases apart: only the menu under test gets
          // a mask, and nothing carries over from the previous round.
          wxSourceEditorMenuManager manager(flags | (frame ? STE_MENU_FRAME : 0), 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0);
          manager.SetMenuItemMask(entry.index, mask);
          std::unique_ptr<wxMenu> built((manager.*entry.build)(nullptr));
          // A builder may answer with null or with a menu that has no items; both count as having
          // made nothing.
          const bool made = built && built->GetMenuItemCount() > 0;
          EXPECT_EQ(made, manager.MenuHasItems(entry.index, false))
              << "menu " << entry.index << " mask " << mask << " flags " << flags << " frame "
              << frame;
          // The frame flag given for the bar counts as the flag set.
          if (frame) {
            // Takes the frame flag away again, so the true in the next call is the only sign of a
            // frame. The answer must still equal what the builder made while the flag was set.
            manager.SetMenuFlags(flags);
            EXPECT_EQ(made, manager.MenuHasItems(entry.index, true)) << entry.index << " " << mask;
          }
        }
}

// A waiting bar gets the titles now and, at the first look-up, the very
// items a bar filled at once holds; the frame flag lent for it is given back
// both times, and no state is set on its items before they are there.
TEST(EditorMenusTest, AWaitingBarGetsTheSameMenusWhenFirstNeeded) {
  std::unique_ptr<wxSourceEditorMenuManager> manager = HostManager();
  // The plain wxMenuBar is filled at once and serves as the reference; the wxMenuBarHack below,
  // filled by the same call from the same manager, gets titles with empty menus.
  wxMenuBar plain;
  ASSERT_TRUE(manager->FillMenuBar(&plain, true));
  wxMenuBarHack waiting;
  ASSERT_TRUE(manager->FillMenuBar(&waiting, true));
  EXPECT_FALSE(manager->HasMenuFlag(STE_MENU_FRAME));
  ASSERT_EQ(plain.GetMenuCount(), waiting.GetMenuCount());
  for (size_t i = 0; i < plain.GetMenuCount(); ++i) {
    EXPECT_EQ(plain.GetMenuLabel(i), waiting.GetMenuLabel(i));
    EXPECT_EQ(0u, waiting.GetMenu(i)->GetMenuItemCount());
  }
  // ReadyMenuBar gives null while menus are still to be filled and the bar itself afterwards, so
  // callers that set item state can skip a waiting bar.
  EXPECT_EQ(nullptr, wxSourceEditorMenuManager::ReadyMenuBar(&waiting));
  // Returns false because the item does not exist yet, and must not cause the menus to be made;
  // the next check confirms that they are still waiting.
  EXPECT_FALSE(
      wxSourceEditorMenuManager::EnableCommand(nullptr, &waiting, nullptr, wxID_SAVEAS, false));
  EXPECT_TRUE(waiting.HasMenusToFill());
  // A look-up makes them: the frame's items too, though the flag is clear now.
  ASSERT_TRUE(waiting.FindItem(wxID_EXIT));
  EXPECT_FALSE(manager->HasMenuFlag(STE_MENU_FRAME));
  EXPECT_EQ(&waiting, wxSourceEditorMenuManager::ReadyMenuBar(&waiting));
  for (size_t i = 0; i < plain.GetMenuCount(); ++i) {
    // A std::function because the comparison calls itself for submenus. The ASSERT inside leaves
    // only the current call, which keeps the loop below from indexing two menus of different
    // lengths.
    std::function<void(wxMenu*, wxMenu*)> same = [&](wxMenu* a, wxMenu* b) {
      ASSERT_EQ(Ids(a), Ids(b)) << plain.GetMenuLabel(i);
      for (size_t k = 0; k < a->GetMenuItemCount(); ++k) {
        wxMenuItem* x = a->FindItemByPosition(k);
        wxMenuItem* y = b->FindItemByPosition(k);
        EXPECT_EQ(x->GetItemLabel(), y->GetItemLabel());
        EXPECT_EQ(x->IsEnabled(), y->IsEnabled()) << x->GetItemLabel();
        if (x->GetSubMenu()) same(x->GetSubMenu(), y->GetSubMenu());
      }
    };
    same(plain.GetMenu(i), waiting.GetMenu(i));
  }
  // The same call that returned false on the waiting bar now finds the item and changes it.
  EXPECT_TRUE(
      wxSourceEditorMenuManager::EnableCommand(nullptr, &waiting, nullptr, wxID_SAVEAS, false));
  EXPECT_FALSE(waiting.IsEnabled(wxID_SAVEAS));
}

// An open menu's access key runs its item only when no other item of that
// menu has it; and every item is reached by its key or, with no key, by the
// arrows and its shortcut.
TEST(EditorMenusTest, EveryMenuOfTheEditorWindowGivesEachAccessKeyToOneItem) {
  auto manager = HostManager();
  // Pop-ups are built from the manager's own flags, so the frame flag is set for good here;
  // FillMenuBar's argument would cover only the bar.
  manager->SetMenuFlags(manager->GetMenuFlags() | STE_MENU_FRAME);
  int menus = 0;
  std::function<void(wxMenu*, const wxString&)> walk = [&](wxMenu* menu, const wxString& path) {
    ++menus;
    // Made anew in each call, so a key may be used again in a submenu or another menu; only items
    // of one menu compete.
    std::map<wxChar, wxString> keys;
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->IsSeparator()) continue;
      // Drops the shortcut after the tab, which is not part of the text searched for an access
      // key.
      const wxString label = item->GetItemLabel().BeforeFirst('\t');
      if (item->GetSubMenu()) walk(item->GetSubMenu(), path + "/" + wxStripMenuCodes(label));
      // "&&" is a plain ampersand, not a key.
      size_t at = label.find('&');
      // Skips each doubled ampersand as a pair. In "A && B &C" the first hit is index 2 with
      // another at 3, so the search resumes at 4, finds index 7 and takes C as the key.
      while (at != wxString::npos && at + 1 < label.length() && label[at + 1] == '&')
        at = label.find('&', at + 2);
      // No ampersand, or one at the very end with no letter after it, means the item has no access
      // key and cannot clash.
      if (at == wxString::npos || at + 1 >= label.length()) continue;
      // Lower-cased so that "&Copy" and "&close" count as the same key, as they do for the user.
      const wxChar key = wxTolower(label[at + 1]);
      EXPECT_FALSE(keys.count(key))
          << path << ": \"" << keys[key] << "\" and \"" << label << "\" share " << wxString(key);
      keys[key] = label;
    }
  };
  wxMenuBar bar;
  ASSERT_TRUE(manager->FillMenuBar(&bar, true));
  // Menu titles are checked apart from the items, because they compete only with one another along
  // the bar.
  std::map<wxChar, wxString> titles;
  for (size_t i = 0; i < bar.GetMenuCount(); ++i) {
    const wxString title = bar.GetMenuLabel(i);
    walk(bar.GetMenu(i), wxStripMenuCodes(title));
    const wxChar key = wxTolower(title[title.Find('&') + 1]);
    EXPECT_FALSE(titles.count(key)) << title;
    titles[key] = title;
  }
  std::unique_ptr<wxMenu> popup(manager->BuildEditorPopup(nullptr));
  walk(popup.get(), "editor pop-up");
  std::unique_ptr<wxMenu> notebook(manager->BuildNotebookPopup(nullptr));
  walk(notebook.get(), "notebook pop-up");
  std::unique_ptr<wxMenu> splitter(manager->BuildSplitterPopup(nullptr));
  walk(splitter.get(), "splitter pop-up");
  std::unique_ptr<wxMenu> insert(wxSourceEditorMenuManager::BuildInsertCharMenu(nullptr, 3));
  walk(insert.get(), "insert character");
  // Guards against a walk that passes because it saw next to nothing: the count includes submenus
  // and the separately built pop-ups.
  EXPECT_GT(menus, 25);
}

TEST(EditorMenusTest, KeysAreBuiltOnceAndNoKeyRunsTwoCommands) {
  auto manager = HostManager();
  manager->BuildAcceleratorEntries();
  const size_t count = manager->GetAcceleratorEntries().size();
  EXPECT_GT(count, 50u);
  // Changes a mask between the two builds. An equal count then shows that the second call neither
  // appends the keys again nor drops those of the Window menu.
  manager->SetMenuItemMask(STE_MENU_WINDOW, 0);
  manager->BuildAcceleratorEntries();
  EXPECT_EQ(count, manager->GetAcceleratorEntries().size());
  // Maps modifier flags and key code to the command. Two keys may run one command, as Ctrl+W and
  // Ctrl+F4 both do below, but a second entry for the same key is a failure.
  std::map<std::pair<int, int>, int> seen;
  const wxAcceleratorArray& entries = manager->GetAcceleratorEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const wxAcceleratorEntry& entry = entries[i];
    const auto key = std::make_pair(entry.GetFlags(), entry.GetKeyCode());
    EXPECT_FALSE(seen.count(key)) << GetAcceleratorText(entry) << " runs " << seen[key] << " and "
                                  << entry.GetCommand();
    seen[key] = entry.GetCommand();
  }
  auto find = [&](int flags, int code) {
    auto it = seen.find({flags, code});
    // -1 stands for a key that is not in the list, so a missing key fails the comparison with a
    // readable value.
    return it == seen.end() ? -1 : it->second;
  };
  EXPECT_EQ(ID_SREDIT_CLOSE_PAGE, find(wxACCEL_CTRL, 'W'));
  EXPECT_EQ(ID_SREDIT_CLOSE_PAGE, find(wxACCEL_CTRL, WXK_F4));
  EXPECT_EQ(int(wxID_FIND), find(wxACCEL_CTRL, 'F'));
  EXPECT_EQ(ID_SREDIT_FIND_NEXT, find(0, WXK_F3));
  EXPECT_EQ(ID_SREDIT_LINE_DELETE, find(wxACCEL_CTRL | wxACCEL_SHIFT, 'L'));

  wxSourceEditorMenuManager none;
  none.BuildAcceleratorEntries();
  EXPECT_TRUE(none.GetAcceleratorEntries().empty());
  // Without a key list the tip is the bare name; the other manager, whose list was built above,
  // adds the key in brackets.
  EXPECT_EQ("New", none.MakeStockToolTip(wxID_NEW));
  EXPECT_EQ("New (Ctrl+N)", manager->MakeStockToolTip(wxID_NEW));
}

TEST(EditorMenusTest, AcceleratorTableTakesEachKeyOfTheMenusOnce) {
  wxMenu menu;
  menu.Append(wxID_COPY, "&Copy\tCtrl+C");
  auto* sub = new wxMenu;
  sub->Append(ID_SREDIT_LINE_CUT, "Line Cu&t\tCtrl+L");
  // Append hands the submenu to its parent, and bar.Append does the same with barMenu, so neither
  // is deleted here.
  menu.Append(ID_SREDIT_MENU_LINE_EDITING, "L&ine Editing", sub);
  auto* barMenu = new wxMenu;
  barMenu->Append(wxID_COPY, "&Copy\tCtrl+C");
  wxMenuBar bar;
  bar.Append(barMenu, "&Edit");
  std::vector<wxAcceleratorEntry> entries;
  EXPECT_TRUE(wxSourceEditorMenuManager::CollectMenuAccelerators(&menu, entries));
  // Ctrl+C is already in the vector from the first call, so nothing is added, yet the call still
  // returns true. The list ends with two entries: Ctrl+C, then Ctrl+L found in the submenu.
  EXPECT_TRUE(wxSourceEditorMenuManager::CollectMenuAccelerators(barMenu, entries));
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(ID_SREDIT_LINE_CUT, entries[1].GetCommand());
  wxSourceEditorMenuManager manager;
  EXPECT_TRUE(manager.BuildAcceleratorTable(&menu, &bar).IsOk());
  wxMenu empty;
  // With no keys to collect, the table that comes back is not valid, so a caller has to test IsOk
  // before installing it.
  EXPECT_FALSE(manager.BuildAcceleratorTable(&empty, nullptr).IsOk());
}

TEST(EditorMenusTest, ToolBarGroupsFollowTheMask) {
  // 0x1770 is 0x1000 + 0x400 + 0x200 + 0x100 + 0x40 + 0x20 + 0x10, seven bits. The cases below
  // single out 0x100 for cut, copy and paste and 0x40 for the save group.
  wxSourceEditorMenuManager manager(0, 127, 211, 3, 191, 3, 47, 1, 15, 1, 1, 0x1770);
  // Each case on a tool bar of its own: the tools and their state, by id (0 a separator).
  auto fill = [&](const std::function<void(wxToolBar*, const std::vector<int>&)>& check) {
    // The tool bar is a child of the frame and goes with it when the pointer leaves scope, so the
    // check must use it inside the callback. The manager is captured by reference, so mask changes
    // between calls take effect.
    std::unique_ptr<wxFrame> frame(new wxFrame(nullptr, wxID_ANY, "tools"));
    wxToolBar* bar = frame->CreateToolBar();
    const bool grew = manager.FillToolBar(bar);
    std::vector<int> ids;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
      const wxToolBarToolBase* tool = bar->GetToolByPos(int(i));
      ids.push_back(tool->IsSeparator() ? 0 : tool->GetId());
    }
    // FillToolBar's result must say whether it added anything, including false for the mask of 0
    // at the end.
    EXPECT_EQ(!ids.empty(), grew);
    check(bar, ids);
  };
  // Before the keys are built the tips name none.
  fill([](wxToolBar* bar, const std::vector<int>&) {
    EXPECT_EQ("Open", bar->FindById(wxID_OPEN)->GetShortHelp());
  });
  manager.BuildAcceleratorEntries();
  fill([](wxToolBar* bar, const std::vector<int>& ids) {
    EXPECT_EQ((std::vector<int>{wxID_NEW,
                                wxID_OPEN,
                                wxID_SAVE,
                                wxID_SAVEAS,
                                0,
                                wxID_CUT,
                                wxID_COPY,
                                wxID_PASTE,
                                0,
                                wxID_UNDO,
                                wxID_REDO,
                                0,
                                wxID_FIND,
                                ID_SREDIT_FIND_NEXT,
                                ID_SREDIT_FIND_PREV,
                                wxID_REPLACE,
                                0,
                                ID_SREDIT_BOOKMARK_TOGGLE,
                                ID_SREDIT_BOOKMARK_FIRST,
                                ID_SREDIT_BOOKMARK_PREVIOUS,
                                ID_SREDIT_BOOKMARK_NEXT,
                                ID_SREDIT_BOOKMARK_LAST,
                                ID_SREDIT_BOOKMARK_CLEAR}),
              ids);
    EXPECT_FALSE(bar->GetToolEnabled(wxID_SAVE));
    EXPECT_EQ("Find next (F3)", bar->FindById(ID_SREDIT_FIND_NEXT)->GetShortHelp());
    EXPECT_EQ("Open (Ctrl+O)", bar->FindById(wxID_OPEN)->GetShortHelp());
  });
  manager.SetToolBarMask(0x100);
  fill([](wxToolBar*, const std::vector<int>& ids) {
    EXPECT_EQ((std::vector<int>{wxID_CUT, wxID_COPY, wxID_PASTE}), ids);
  });
  manager.SetToolBarMask(0x40);
  // Save All was absent from the full bar above, although its mask had 0x40 as well; the notebook
  // flag is what brings it in.
  manager.SetMenuFlags(STE_MENU_NOTEBOOK);
  fill([](wxToolBar* bar, const std::vector<int>& ids) {
    EXPECT_EQ((std::vector<int>{wxID_SAVE, wxID_SAVEAS, ID_SREDIT_SAVE_ALL}), ids);
    EXPECT_FALSE(bar->GetToolEnabled(ID_SREDIT_SAVE_ALL));
  });
  manager.SetToolBarMask(0);
  fill([](wxToolBar*, const std::vector<int>& ids) { EXPECT_TRUE(ids.empty()); });
  EXPECT_FALSE(manager.FillToolBar(nullptr));
}

TEST(EditorMenusTest, EnableAndCheckReportWhereTheIdStands) {
  wxMenu menu;
  menu.AppendCheckItem(ID_SREDIT_READONLY, "Read only");
  // An id found in none of the places given returns false, and null places are passed over.
  EXPECT_FALSE(wxSourceEditorMenuManager::EnableCommand(&menu, nullptr, nullptr, 9999, false));
  EXPECT_TRUE(
      wxSourceEditorMenuManager::CheckCommand(&menu, nullptr, nullptr, ID_SREDIT_READONLY, true));
  EXPECT_TRUE(menu.IsChecked(ID_SREDIT_READONLY));
  // Off, the editor's commands go; new, open, exit, find previous and lower case stay.
  wxSourceEditorMenuManager manager(STE_MENU_FRAME, 127, 211, 3, 191, 3, 47, 1, 15, 1, 1, 0);
  wxMenuBar bar;
  manager.FillMenuBar(&bar, true);
  manager.SetEditorCommandsEnabled(false, nullptr, &bar, nullptr);
  EXPECT_FALSE(manager.GetEditorCommandsEnabled());
  for (int id : {int(wxID_NEW), int(wxID_OPEN), int(wxID_EXIT), int(ID_SREDIT_FIND_PREV),
                 int(ID_SREDIT_LOWERCASE)})
    EXPECT_TRUE(bar.IsEnabled(id)) << id;
  for (int id :
       {int(wxID_SAVEAS), int(wxID_COPY), int(ID_SREDIT_FIND_NEXT), int(ID_SREDIT_UNSPLIT)})
    EXPECT_FALSE(bar.IsEnabled(id)) << id;
}

TEST(EditorMenusTest, InsertCharacterMenuShowsWhatEachEntryInserts) {
  EXPECT_EQ(nullptr, wxSourceEditorMenuManager::BuildInsertCharMenu(nullptr, 0));
  std::unique_ptr<wxMenu> plain(wxSourceEditorMenuManager::BuildInsertCharMenu(nullptr, 1));
  EXPECT_EQ((std::vector<int>{ID_SREDIT_INSERT_TAB, ID_SREDIT_INSERT_CR, ID_SREDIT_INSERT_LF}),
            Ids(plain.get()));
  std::unique_ptr<wxMenu> regexp(wxSourceEditorMenuManager::BuildInsertCharMenu(nullptr, 2));
  // 2 gives the regular-expression submenu alone, as 1 gave the three plain characters alone; the
  // access-key test passes 3 to get both.
  ASSERT_EQ(std::vector<int>{ID_SREDIT_MENU_REGEXP}, Ids(regexp.get()));
  wxMenu* pieces = regexp->FindItem(ID_SREDIT_MENU_REGEXP)->GetSubMenu();
  const std::vector<int> ids = Ids(pieces);
  // The count includes separators, one of which stands at index 9 after the first nine places.
  ASSERT_EQ(14u, ids.size());
  EXPECT_EQ(0, ids[9]);
  // Each regular-expression entry names the piece it inserts.
  for (wxMenuItem* item : pieces->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    const wxString piece = wxSourceEditorInsertCharText(item->GetId());
    // An empty piece would satisfy EndsWith for any label, so it has to be ruled out before the
    // label is compared.
    ASSERT_FALSE(piece.empty()) << item->GetId();
    EXPECT_TRUE(item->GetItemLabelText().EndsWith(piece)) << item->GetItemLabel();
  }
  EXPECT_EQ("\t", wxSourceEditorInsertCharText(ID_SREDIT_INSERT_TAB));
}

}  // namespace
