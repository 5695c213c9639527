// The main and viewer key tables, the tool rows and the preparation of the
// main menu bar.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/icons.h"
#include "core/messages.h"
#include "helpers/stocktext.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

// Builds key tables into a caller-supplied array and checks them by row number, so inserting or
// removing a row shifts the expectations that follow it. Menu tests load the "ov" bar from the XRC
// resources, pass it through PrepareMainMenuBar and compare the result with counts taken
// beforehand. Keys and menu items meet through command ids: both sides look up the same XRC name,
// including the "dlltool" names given to tools. The remaining tests run the menu helpers on small
// menus built by hand.
PVX_WX_TEST_APP();

namespace {

// GetXRCID gives one id per name for the whole process and makes a new one for an unknown name. A
// misspelt name here therefore shows up as a mismatch of ids, not as an error from the lookup.
int Xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

// Names and descriptions carry the zero-based index, so "Tool 0" is the first tool and a test can
// tell from a label which element was used.
std::vector<wxVersionInfoEx> Tools(size_t count) {
  std::vector<wxVersionInfoEx> tools(count);
  for (size_t i = 0; i < count; ++i) {
    tools[i].displayName = wxString::Format("Tool %d", static_cast<int>(i));
    tools[i].description = wxString::Format("Runs tool %d", static_cast<int>(i));
  }
  return tools;
}

void LoadMenus() {
  // The resource system is shared by the process, so the handlers and the file are set up once for
  // the menu tests. A failed ASSERT_TRUE returns before the flag is set, so the next caller tries
  // again.
  static bool loaded = false;
  if (loaded) return;
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/menus.xrc")));
  loaded = true;
}

// One expected accelerator: its position in the built array, then the modifier flags, key code and
// command that must stand there.
struct Row {
  size_t index;
  int flags;
  int key;
  int id;
};

}  // namespace

TEST(MainAccelerators, RowsInOrderWithoutTools) {
  wxAcceleratorArray entries;
  BuildMainAccelerators(entries, false, nullptr);
  // Asserted, not just expected, because the loop below indexes up to row 92, the last of the 93.
  ASSERT_EQ(93u, entries.GetCount());
  const Row rows[] = {
      {0, wxACCEL_CTRL, 'X', wxID_CUT},
      {3, wxACCEL_NORMAL, WXK_F1, wxID_HELP},
      {7, wxACCEL_ALT, WXK_F11, wxID_ICONIZE_FRAME},
      {12, wxACCEL_SHIFT, WXK_F1, wxID_ABOUT},
      {13, wxACCEL_CTRL, 'R', wxID_REFRESH},
      {14, wxACCEL_CTRL, 'W', wxID_EXIT},
      {15, wxACCEL_CTRL, 'T', Xrc("tab")},
      {20, wxACCEL_NORMAL, WXK_F2, Xrc("rename")},
      {23, wxACCEL_NORMAL, WXK_F5, Xrc("file_copy")},
      {26, wxACCEL_NORMAL, WXK_F8, wxID_CLEAR},
      {28, wxACCEL_NORMAL, WXK_F10, wxID_EXIT},
      {42, wxACCEL_CTRL, WXK_F9, wxID_PREFERENCES},
      {55, wxACCEL_NORMAL, WXK_DELETE, wxID_CLEAR},
      {57, wxACCEL_CTRL, '=', Xrc("panel_clone")},
      {65, wxACCEL_CTRL, '\\', wxID_HOME},
      {69, wxACCEL_NORMAL, WXK_NUMPAD_ADD, wxID_ADD},
      {80, wxACCEL_SHIFT, '*', Xrc("selection_inv")},
      {92, wxACCEL_CTRL | wxACCEL_SHIFT, WXK_TAB, Xrc("ctrltab")},
  };
  for (const Row& row : rows) {
    // The trace adds the row number to a failure; without it the shared EXPECT lines would not
    // show which row differs.
    SCOPED_TRACE(row.index);
    const wxAcceleratorEntry& e = entries[row.index];
    EXPECT_EQ(row.flags, e.GetFlags());
    EXPECT_EQ(row.key, e.GetKeyCode());
    EXPECT_EQ(row.id, e.GetCommand());
  }
}

TEST(MainAccelerators, CtrlWClosesTheChildOnlyInTheMultipleDocumentFrame) {
  // The frame kind changes the command of row 14 and not its position: the same index is read from
  // both tables.
  wxAcceleratorArray mdi, sdi;
  BuildMainAccelerators(mdi, true, nullptr);
  BuildMainAccelerators(sdi, false, nullptr);
  EXPECT_EQ(wxID_CLOSE, mdi[14].GetCommand());
  EXPECT_EQ(wxID_EXIT, sdi[14].GetCommand());
}

TEST(MainAccelerators, ToolRowsStandBetweenInsertAndF2) {
  const auto tools = Tools(3);
  wxAcceleratorArray entries;
  BuildMainAccelerators(entries, true, &tools);
  // Three tools add three rows to the 93 of a table without tools, giving 96.
  ASSERT_EQ(96u, entries.GetCount());
  EXPECT_EQ(WXK_INSERT, entries[19].GetKeyCode());
  for (int i = 0; i < 3; ++i) {
    // Tools take rows 20 to 22, so F2, which stands at row 20 without tools, moves to 23. Tool i
    // gets Ctrl plus the character '1' + i: tool 0 is Ctrl+1 and tool 2 is Ctrl+3.
    const wxAcceleratorEntry& e = entries[20 + i];
    EXPECT_EQ(wxACCEL_CTRL, e.GetFlags());
    EXPECT_EQ('1' + i, e.GetKeyCode());
    EXPECT_EQ(wxXmlResource::GetXRCID(wxString::Format("dlltool%d", i)), e.GetCommand());
  }
  EXPECT_EQ(WXK_F2, entries[23].GetKeyCode());

  // An empty list must behave like the null pointer used in the earlier tests: no tool rows and no
  // placeholder for them.
  const std::vector<wxVersionInfoEx> none;
  wxAcceleratorArray without;
  BuildMainAccelerators(without, true, &none);
  EXPECT_EQ(93u, without.GetCount());
}

// Only the reserved "dlltool0".."dlltool10" reach a tool: the eleventh tool
// is "dlltool10" (never "dlltool:"), and a twelfth gets no key at all.
TEST(MainAccelerators, ToolRowsStopAtTheReservedCommands) {
  wxAcceleratorArray entries;
  // Called directly on an empty array, so the row index equals the tool index. Twelve tools are
  // asked for and eleven rows come back.
  AddToolAccelerators(entries, 12);
  ASSERT_EQ(11u, entries.GetCount());
  // Keys simply count up from '1' in character order, so after '9' for tool 8 comes ':' for tool 9
  // and ';' for tool 10. The command name is formed from the decimal number instead, which is why
  // the two must be checked separately.
  EXPECT_EQ(':', entries[9].GetKeyCode());
  EXPECT_EQ(Xrc("dlltool9"), entries[9].GetCommand());
  EXPECT_EQ(';', entries[10].GetKeyCode());
  EXPECT_EQ(Xrc("dlltool10"), entries[10].GetCommand());
  EXPECT_EQ("dlltool10", GetToolCommandName(10));
  // An index past the last reserved command yields an empty name, which callers can test for.
  EXPECT_EQ("", GetToolCommandName(11));
}

// Space, Insert and Ctrl+Q are bound twice and the first row wins; the
// second rows must never take over.
TEST(MainAccelerators, FirstOfTwoBindingsWins) {
  wxAcceleratorArray entries;
  BuildMainAccelerators(entries, true, nullptr);
  // The table constructor takes a plain C array, so the rows are first copied into contiguous
  // storage. Their order must be kept, since it decides which of two equal bindings is found.
  std::vector<wxAcceleratorEntry> list;
  for (size_t i = 0; i < entries.GetCount(); ++i) list.push_back(entries[i]);
  const wxAcceleratorTable table(static_cast<int>(list.size()), list.data());
  struct Case {
    int key;
    int modifiers;
    int expected;
  } cases[] = {
      {WXK_SPACE, 0, wxID_UNDERLINE},
      {WXK_INSERT, 0, wxID_UNDERLINE},
      {'Q', wxMOD_CONTROL, Xrc("quick_key")},
      {WXK_F5, 0, Xrc("file_copy")},
  };
  for (const Case& c : cases) {
    // The event is filled in by hand and never sent; the table only reads its key code and
    // modifiers. Shift and Alt keep their default of not pressed.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = c.key;
    event.m_controlDown = (c.modifiers & wxMOD_CONTROL) != 0;
    EXPECT_EQ(c.expected, table.GetCommand(event)) << c.key;
  }
}

TEST(ViewerAccelerators, ReplaceRowsOnlyWhenAllowed) {
  wxAcceleratorArray full, noReplace;
  BuildViewerAccelerators(full, false);
  BuildViewerAccelerators(noReplace, true);
  ASSERT_EQ(8u, full.GetCount());
  // Forbidding replacement drops two of the eight rows, those for 'H' and F4 at positions 6 and 7.
  // They stand last, so the positions of the find and go-to rows are the same in both tables.
  ASSERT_EQ(6u, noReplace.GetCount());
  EXPECT_EQ(wxACCEL_CTRL, full[0].GetFlags());
  EXPECT_EQ('F', full[0].GetKeyCode());
  EXPECT_EQ(Xrc("find_next"), full[2].GetCommand());
  EXPECT_EQ(Xrc("find_prev"), full[4].GetCommand());
  EXPECT_EQ(Xrc("goto"), full[5].GetCommand());
  EXPECT_EQ('H', full[6].GetKeyCode());
  EXPECT_EQ(WXK_F4, full[7].GetKeyCode());
  for (size_t i = 0; i < noReplace.GetCount(); ++i) EXPECT_NE(WXK_F4, noReplace[i].GetKeyCode());
}

TEST(MainMenuBar, PreparedForTheSingleWindowFrame) {
  LoadMenus();
  // Loaded without a parent, so the test owns the bar. Each test loads its own copy because the
  // preparation removes and relabels items in place.
  std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar(nullptr, "ov"));
  ASSERT_TRUE(bar);
  // Checks that the item is there beforehand; otherwise its absence after the preparation would
  // prove nothing.
  ASSERT_TRUE(bar->FindItem(wxID_CLOSE));
  const size_t menus = bar->GetMenuCount();
  PrepareMainMenuBar(bar.get(), false, nullptr);

  EXPECT_EQ(nullptr, bar->FindItem(wxID_CLOSE));
  EXPECT_EQ(nullptr, bar->FindItem(Xrc("link_server")));
  // One whole menu disappears from the bar in this case, in addition to single items being removed
  // from the menus that stay.
  EXPECT_EQ(menus - 1, bar->GetMenuCount());
  EXPECT_EQ(GetMessageText(225), bar->FindItem(Xrc("disk_mount"))->GetHelp());
  EXPECT_EQ(GetMessageText(226), bar->FindItem(Xrc("disk_eject"))->GetHelp());
  EXPECT_EQ(GetMessageText(6), bar->FindItem(Xrc("tree"))->GetHelp());
  // The web pages' help is their address; a build that names no site gives
  // them none (not "/changelog"): their state says why they are off.
  const wxString site = GetVersionString(VERSION_WEBSITE);
  EXPECT_EQ(site, bar->FindItem(Xrc("help_website"))->GetHelp());
  EXPECT_EQ(site.empty() ? wxString() : site + "/changelog",
            bar->FindItem(Xrc("help_changelog"))->GetHelp());
  // The product name is filled into both the label and the help. GetItemLabelText is used here
  // because it strips the mnemonic marks that could split the searched word.
  EXPECT_TRUE(bar->FindItem(wxID_NEW)->GetItemLabelText().Contains("Plenavox"));
  EXPECT_TRUE(bar->FindItem(wxID_NEW)->GetHelp().Contains("Plenavox"));
  EXPECT_FALSE(bar->FindItem(Xrc("help_website"))->GetItemLabel().Contains("%s"));
  // The sort item takes its help from the stock label, without the ellipsis, and not from the
  // resource file.
  EXPECT_EQ(GetStockMenuLabel(wxID_VIEW_SORTNAME, STOCK_LABEL_NO_ELLIPSIS),
            bar->FindItem(wxID_VIEW_SORTNAME)->GetHelp());
  // The open-with choice exists on every version of this desktop.
  EXPECT_TRUE(bar->FindItem(Xrc("file_associate")));
}

TEST(MainMenuBar, MultipleDocumentFrameKeepsCloseAndGetsNumberedTools) {
  LoadMenus();
  std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar(nullptr, "ov"));
  ASSERT_TRUE(bar);
  const auto tools = Tools(11);
  wxMenu* toolMenu = nullptr;
  // FindItem also reports the menu that holds the item, and that is the menu the tools are
  // appended to. Its count must be read before the preparation.
  ASSERT_TRUE(bar->FindItem(Xrc("cmd_tasklist"), &toolMenu));
  const size_t before = toolMenu->GetMenuItemCount();
  PrepareMainMenuBar(bar.get(), true, &tools);

  EXPECT_TRUE(bar->FindItem(wxID_CLOSE));
  // The existing items are followed by one separator and eleven tools. Positions count from zero,
  // so the separator is at "before", tool 0 at before + 1 and tool 9 at before + 10.
  ASSERT_EQ(before + 1 + 11, toolMenu->GetMenuItemCount());
  EXPECT_TRUE(toolMenu->FindItemByPosition(before)->IsSeparator());
  const wxMenuItem* first = toolMenu->FindItemByPosition(before + 1);
  EXPECT_EQ(Xrc("dlltool0"), first->GetId());
  EXPECT_EQ("&1 Tool 0", first->GetItemLabel());
  EXPECT_EQ("Runs tool 0", first->GetHelp());
  const wxMenuItem* tenth = toolMenu->FindItemByPosition(before + 10);
  EXPECT_EQ(Xrc("dlltool9"), tenth->GetId());
  // The first tool has a "&1 " prefix as its mnemonic, while the tenth keeps its bare name, as
  // there is no single digit left for it.
  EXPECT_EQ("Tool 9", tenth->GetItemLabel());
}

TEST(MainMenuBar, StockHelpLeavesABarWithoutSortMenuAlone) {
  wxMenuBar bar;
  auto* menu = new wxMenu;
  menu->Append(wxID_OPEN, "&Open", "my help");
  // The bar takes ownership of the menu, which is why it is allocated with new and not deleted
  // here.
  bar.Append(menu, "&File");
  SetStockMenuHelp(&bar);
  EXPECT_EQ("my help", bar.FindItem(wxID_OPEN)->GetHelp());
}

TEST(MenuHelpers, ToolItemsInsertedAtAPosition) {
  wxMenu menu;
  menu.Append(wxID_OPEN, "&Open");
  menu.Append(wxID_EXIT, "E&xit");
  // Position 1 puts the tools between Open and Exit, in list order, pushing Exit to 3. With false
  // the labels carry no number, and the count of four shows that no separator is added.
  AddToolMenuItems(&menu, Tools(2), false, 1);
  ASSERT_EQ(4u, menu.GetMenuItemCount());
  EXPECT_EQ(Xrc("dlltool0"), menu.FindItemByPosition(1)->GetId());
  EXPECT_EQ(Xrc("dlltool1"), menu.FindItemByPosition(2)->GetId());
  EXPECT_EQ("Tool 1", menu.FindItemByPosition(2)->GetItemLabel());
  EXPECT_EQ(wxID_EXIT, menu.FindItemByPosition(3)->GetId());
}

TEST(MenuHelpers, LabelsFormattedWithTheProductName) {
  wxMenu menu;
  wxMenuItem* plain = menu.Append(1001, "About the program", "no format");
  wxMenuItem* format = menu.Append(1002, "New %s", "Start %s again");
  // Text without "%s" must come through unchanged, so the helpers can be run over an item whether
  // or not it names the product.
  FormatMenuLabelWithAppName(plain);
  FormatMenuHelpWithAppName(plain);
  FormatMenuLabelWithAppName(format);
  FormatMenuHelpWithAppName(format);
  EXPECT_EQ("About the program", plain->GetItemLabel());
  EXPECT_EQ("no format", plain->GetHelp());
  EXPECT_EQ("New Plenavox", format->GetItemLabel());
  EXPECT_EQ("Start Plenavox again", format->GetHelp());
}

TEST(MenuHelpers, ClearNativeMenuKeepsForeignSubmenus) {
  wxMenu menu;
  auto* shell = new wxMenu;
  shell->Append(2001, "Shell item");
  menu.Append(1, "One");
  // A wxMenu normally deletes its submenus along with their items. Clearing must detach this one
  // instead, or the check and the delete below would touch freed memory.
  menu.AppendSubMenu(shell, "Shell");
  ClearNativeMenu(&menu);
  EXPECT_EQ(0u, menu.GetMenuItemCount());
  EXPECT_EQ(1u, shell->GetMenuItemCount());  // still alive: its owner deletes it
  delete shell;
}

TEST(MenuHelpers, CopyPointerArray) {
  int a = 1, b = 2;
  const std::vector<void*> two = {&a, &b};
  // An empty input without the leading null gives no vector at all; with it, the result is a
  // vector holding just that null. Results are allocated for the caller, hence the unique_ptr
  // wrappers.
  EXPECT_EQ(nullptr, CopyPointerArray({}, false));
  std::unique_ptr<std::vector<void*>> lead(CopyPointerArray({}, true));
  ASSERT_TRUE(lead);
  EXPECT_EQ(std::vector<void*>{nullptr}, *lead);
  std::unique_ptr<std::vector<void*>> copy(CopyPointerArray(two, true));
  EXPECT_EQ((std::vector<void*>{nullptr, &a, &b}), *copy);
}
