/*
 * Checks how menus get their key texts and pictures, and how a menu bar can put off making its
 * items. Menus come from code or from XRC text that LoadXrcDocument adds to the global resources;
 * such a document is unloaded again by the test that loaded it. Whole bars are compared through
 * Describe, which turns a menu tree into text, so a bar made in one step or filled late can be
 * held against one made in another way. Two tests need a real frame on screen, because they send a
 * simulated key or click and wait for the toolkit's event.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>

#include "helpers/shortcutmenu.h"
#include "helpers/xrcutil.h"
#include "wx_test_app.h"

// Supplies the wxWidgets application that the windows, the event loop and the resource calls below
// rely on.
PVX_WX_TEST_APP();

namespace {

// A bitmap of 16 by 16 pixels in one colour; the tests ask for its presence and size.
wxBitmap Square(const wxColour& colour) {
  wxImage image(16, 16);
  image.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
  return wxBitmap(image);
}

// Label, help, kind, state and picture of every item, submenus inside.
std::string Describe(wxMenu* menu) {
  std::string text;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    const wxBitmap bitmap = item->GetBitmap();
    // IsChecked is asked only of checkable items, since wxWidgets asserts on others. A picture
    // enters the text as its size, for example 16x16, and a missing one as a dash, so the colours
    // are not compared.
    text += wxString::Format("%s|%s|%d|%d|%d|%s\n", item->GetItemLabel(), item->GetHelp(),
                             static_cast<int>(item->GetKind()),
                             item->IsCheckable() && item->IsChecked(), item->IsEnabled(),
                             bitmap.IsOk()
                                 ? wxString::Format("%dx%d", bitmap.GetWidth(), bitmap.GetHeight())
                                 : wxString("-"))
                .utf8_str();
    // The brackets keep the nesting visible: the same items placed in the parent menu instead of
    // the submenu give a different text.
    if (wxMenu* sub = item->GetSubMenu()) text += "[\n" + Describe(sub) + "]\n";
  }
  return text;
}

// The text as an XRC file of that name, with the program's menu handler.
bool LoadXrcDocument(const std::string& xrc, const wxString& name) {
  InitXrcHandlers();
  // The stream reads straight from the string's memory without copying it, so the string must live
  // until Load is done.
  wxMemoryInputStream stream(xrc.data(), xrc.size());
  auto document = std::make_unique<wxXmlDocument>();
  // Ownership passes to the resources only after the text was parsed; if Load fails, release() is
  // not reached and the unique_ptr frees the document.
  return document->Load(stream) && wxXmlResource::Get()->LoadDocument(document.release(), name);
}

// Each title goes before its menu's items, so both the order of the menus and their labels take
// part in a comparison.
std::string Describe(wxMenuBar* bar) {
  std::string text;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    text += std::string(bar->GetMenuLabel(i).utf8_str()) + ":\n" + Describe(bar->GetMenu(i));
  return text;
}

}  // namespace

// The main menu bar is made once with its pictures and keys: it is the bar
// the resources give with the keys written in and copied for the pictures.
TEST(ShortcutMenu, ABarMadeWithItsPicturesIsTheCopiedOne) {
  // The item name t_mapped stands in two menus, so both items have the same id and the picture and
  // key of that id concern both. The other items cover one kind each: plain, checkable, disabled,
  // with a key of its own, nested and radio.
  static const char xrc[] =
      "<?xml version=\"1.0\"?><resource>"
      "<object class=\"wxMenuBar\" name=\"bar_pictures\">"
      " <object class=\"wxMenu\" name=\"m_file\"><label>_File</label>"
      "  <object class=\"wxMenuItem\" name=\"t_mapped\"><label>_Mapped</label>"
      "<help>has a picture</help></object>"
      "  <object class=\"wxMenuItem\" name=\"t_plain\"><label>Plain</label></object>"
      "  <object class=\"separator\"/>"
      "  <object class=\"wxMenuItem\" name=\"t_check\"><label>Check</label>"
      "<checkable>1</checkable><checked>1</checked></object>"
      "  <object class=\"wxMenuItem\" name=\"t_off\"><label>Off</label>"
      "<enabled>0</enabled></object>"
      "  <object class=\"wxMenuItem\" name=\"t_own\"><label>Own key</label>"
      "<accel>Ctrl+J</accel></object>"
      "  <object class=\"wxMenu\" name=\"m_sub\"><label>Sub</label>"
      "   <object class=\"wxMenuItem\" name=\"t_deep\"><label>Deep</label></object>"
      "   <object class=\"wxMenuItem\" name=\"t_radio1\"><label>R1</label><radio>1</radio></object>"
      "   <object class=\"wxMenuItem\" name=\"t_radio2\"><label>R2</label><radio>1</radio></object>"
      "  </object>"
      " </object>"
      " <object class=\"wxMenu\" name=\"m_two\"><label>Two</label>"
      "  <object class=\"wxMenuItem\" name=\"t_mapped\"><label>Again</label></object>"
      "  <object class=\"wxMenuItem\" name=\"t_shadowed\"><label>Shadowed</label></object>"
      " </object>"
      "</object></resource>";
  ASSERT_TRUE(LoadXrcDocument(xrc, "bar_pictures.xrc"));

  wxBitmapMap map;
  map.SetBitmap(XRCID("t_mapped"), Square(*wxBLUE));
  // The checkable item and the first radio item are put in the map on purpose, although such items
  // must not show a picture.
  map.SetBitmap(XRCID("t_check"), Square(*wxGREEN));
  map.SetBitmap(XRCID("t_deep"), Square(*wxGREEN));
  map.SetBitmap(XRCID("t_radio1"), Square(*wxGREEN));
  wxAcceleratorArray keys;
  // Ctrl+M is given twice: first to t_mapped, later to t_shadowed, which therefore shows no key.
  // Ctrl+K is a second key for t_mapped and is not shown, because an item shows one key.
  keys.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'M', XRCID("t_mapped")));
  keys.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'K', XRCID("t_mapped")));
  keys.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'J', XRCID("t_own")));
  keys.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, XRCID("t_deep")));
  keys.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'M', XRCID("t_shadowed")));
  keys.Add(wxAcceleratorEntry(wxACCEL_ALT, 'X', XRCID("t_check")));

  wxMenuBar* loaded = wxXmlResource::Get()->LoadMenuBar("bar_pictures");
  ASSERT_TRUE(loaded);
  // The longer way to the same bar: load it, write the keys into its labels, then copy it with the
  // pictures. The order matters, as the copy takes over the labels it finds.
  SetMenuBarAcceleratorTexts(loaded, keys);
  std::unique_ptr<wxMenuBar> copied(CloneMenuBarWithBitmaps(loaded, &map, true));
  std::unique_ptr<wxMenuBar> made(LoadMenuBarWithBitmaps("bar_pictures", &map, keys));
  ASSERT_TRUE(made);
  // The bar must really be a wxMenuBarHack, although the function hands it out under the base
  // type.
  EXPECT_TRUE(dynamic_cast<wxMenuBarHack*>(made.get()));
  const std::string description = Describe(made.get());
  EXPECT_EQ(description, Describe(copied.get()));
  // What that is: the first unshadowed key, the picture of the map.
  std::unique_ptr<wxMenuBar> plain(wxXmlResource::Get()->LoadMenuBar("bar_pictures"));
  EXPECT_EQ(
      made->FindItem(XRCID("t_mapped"))->GetItemLabel(),
      plain->FindItem(XRCID("t_mapped"))->GetItemLabel() + "\t" + GetMenuAcceleratorText(keys[0]));
  // FindItem gives the first item with this id, the one in the File menu.
  EXPECT_EQ(made->FindItem(XRCID("t_mapped"))->GetBitmap().GetSize(), wxSize(16, 16));
  EXPECT_EQ(made->FindItem(XRCID("t_shadowed"))->GetItemLabel(), "Shadowed");
  EXPECT_TRUE(made->FindItem(XRCID("t_check"))->IsChecked());
  // The map does hold a picture for this id; it is left out because the item is checkable.
  EXPECT_FALSE(made->FindItem(XRCID("t_check"))->GetBitmap().IsOk());
  EXPECT_FALSE(made->FindItem(XRCID("t_off"))->IsEnabled());
  // Without pictures the same handler makes plain menus.
  EXPECT_FALSE(plain->FindItem(XRCID("t_mapped"))->GetBitmap().IsOk());
  // A label without a tab has no key text, so neither pictures nor keys have leaked into the bar
  // loaded the plain way.
  EXPECT_EQ(plain->FindItem(XRCID("t_mapped"))->GetItemLabel().find('\t'), wxString::npos);
  {
    // A missing resource is reported through the log, which is silenced here because the failure
    // is expected.
    wxLogNull quiet;
    EXPECT_FALSE(LoadMenuBarWithBitmaps("no_such_bar", &map, keys));
  }
  // The resources are shared by the whole process, so the document is taken out again under the
  // name it was loaded with.
  wxXmlResource::Get()->Unload("bar_pictures.xrc");
}

TEST(ShortcutMenu, ShortcutTextsAreAppendedOrReplaced) {
  wxMenu menu;
  wxMenuItem* copy = menu.Append(wxID_COPY, "Copy");
  wxAcceleratorArray list;
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'C', wxID_COPY));
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL, WXK_INSERT, wxID_COPY));
  // A key for a command that is not in the menu must be passed over without harm to the other
  // entries.
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'V', wxID_PASTE));  // no such item
  SetMenuAcceleratorTexts(&menu, list);
  // GTK parses the text after the tab as one accelerator: only the first key shows.
  EXPECT_EQ(GetMenuItemText(copy), "Copy\t" + GetMenuAcceleratorText(list[0]));

  // The text after the tab is replaced, not extended: the label goes from "Copy", a tab and the
  // Ctrl+C text to "Copy", a tab and "F5".
  SetMenuItemAcceleratorText(copy, "F5", false);
  EXPECT_EQ(GetMenuItemText(copy), "Copy\tF5");
  // Without a menu there is no item to change, and the function must say so by returning false.
  EXPECT_FALSE(SetSystemMenuItemAccelerator(nullptr, 61536, "Alt+F4", false));
}

// A key bound to two commands runs the first one only: the second item
// shows no key (it would claim a key that does something else).
TEST(ShortcutMenu, AKeyShowsOnlyOnTheCommandItRuns) {
  wxMenu menu;
  wxMenuItem* first = menu.Append(300, "Quick View in the Other Panel");
  wxMenuItem* second = menu.Append(301, "Quick View");
  wxMenuItem* other = menu.Append(302, "Swap");
  wxAcceleratorArray list;
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'Q', 300));
  // Traced through: 300 takes Ctrl+Q first, so this entry gives 301 nothing. The next one,
  // Ctrl+Shift+Q, differs in its modifiers and is free, so 301 shows that. Ctrl+U goes to 302
  // without any conflict.
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'Q', 301));
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'Q', 301));
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'U', 302));
  SetMenuAcceleratorTexts(&menu, list);
  EXPECT_EQ(GetMenuItemText(first),
            "Quick View in the Other Panel\t" + GetMenuAcceleratorText(list[0]));
  // Its own key, which nothing before it takes, still shows.
  EXPECT_EQ(GetMenuItemText(second), "Quick View\t" + GetMenuAcceleratorText(list[2]));
  EXPECT_EQ(GetMenuItemText(other), "Swap\t" + GetMenuAcceleratorText(list[3]));
}

TEST(ShortcutMenu, ItemsOfSubMenusAreFoundButNotTheSubMenuItself) {
  auto* sub = new wxMenu;
  wxMenuItem* inner = sub->Append(200, "Inner");
  wxMenu menu;
  wxMenuItem* holder = menu.AppendSubMenu(sub, "Sub");
  // The second key is bound to the id of the item that opens the submenu. Such an item runs no
  // command, so its label must stay as it was.
  wxAcceleratorArray list;
  list.Add(wxAcceleratorEntry(wxACCEL_ALT, 'I', 200));
  list.Add(wxAcceleratorEntry(wxACCEL_ALT, 'S', holder->GetId()));
  SetMenuAcceleratorTexts(&menu, list);
  EXPECT_EQ(GetMenuItemText(inner), "Inner\t" + GetMenuAcceleratorText(list[0]));
  EXPECT_EQ(GetMenuItemText(holder), "Sub");
}

// A single shortcut is what GTK shows in its accelerator column: the item
// carries it as a parsed accelerator.
TEST(ShortcutMenu, SingleShortcutBecomesTheItemsNativeAccelerator) {
  // Every key of the key name table, the keypad's among them, must be one
  // the toolkit reads back: an unknown name shows no shortcut and logs an
  // error at every start.
  const struct {
    int flags;
    int key;
  } cases[] = {
      {wxACCEL_CTRL | wxACCEL_SHIFT, 'S'}, {wxACCEL_NORMAL, WXK_NUMPAD_MULTIPLY},
      {wxACCEL_NORMAL, WXK_NUMPAD_ADD},    {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT},
      {wxACCEL_NORMAL, WXK_NUMPAD_DIVIDE}, {wxACCEL_ALT, WXK_NUMPAD_ENTER},
      {wxACCEL_NORMAL, WXK_DELETE},        {wxACCEL_SHIFT, WXK_PAGEDOWN},
      {wxACCEL_NORMAL, WXK_BACK},          {wxACCEL_CTRL, WXK_F12},
  };
  // Log messages are collected in a buffer while the cases run, so a complaint by the toolkit
  // about a key name becomes a test failure.
  wxLogBuffer* log = new wxLogBuffer;
  wxLog* old = wxLog::SetActiveTarget(log);
  for (const auto& c : cases) {
    // A new menu for each case keeps the key of one case from staying on the item of the next.
    wxMenu menu;
    wxMenuItem* item = menu.Append(wxID_SAVE, "Save");
    wxAcceleratorArray list;
    list.Add(wxAcceleratorEntry(c.flags, c.key, wxID_SAVE));
    SetMenuAcceleratorTexts(&menu, list);
    // GetAccel parses the label and returns a new object that the caller owns, or null if the text
    // after the tab is not understood.
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    ASSERT_TRUE(accel) << c.key << " " << GetMenuItemText(item);
    EXPECT_EQ(accel->GetFlags(), c.flags) << c.key;
    EXPECT_EQ(accel->GetKeyCode(), c.key) << GetMenuItemText(item);
  }
  // The former target goes back before the buffer is read and deleted, so the log does not point
  // to a deleted object.
  wxLog::SetActiveTarget(old);
  EXPECT_EQ(log->GetBuffer(), "");
  delete log;
}

TEST(ShortcutMenu, ClonesTakeBitmapsFromTheMapOrTheItem) {
  auto* source = new wxMenu;
  wxMenuItem* own = new wxMenuItem(source, 10, "Own");
  // The picture is set before the item is appended, since GTK builds the item's widget at that
  // moment.
  own->SetBitmap(Square(*wxRED));
  source->Append(own);
  source->Append(11, "Mapped");
  source->AppendSeparator();
  source->AppendCheckItem(12, "Check");
  source->AppendRadioItem(13, "Radio");
  auto* sub = new wxMenu;
  sub->Append(14, "Deep");
  source->AppendSubMenu(sub, "Sub");

  // Item 10 is missing from the map but has its own picture, item 11 is the reverse, and item 14
  // lies in the submenu. Items 12 and 13 are of kinds that show none.
  wxBitmapMap map;
  map.SetBitmap(11, Square(*wxBLUE));
  map.SetBitmap(12, Square(*wxGREEN));
  map.SetBitmap(13, Square(*wxGREEN));
  map.SetBitmap(14, Square(*wxGREEN));

  std::unique_ptr<wxMenu> withMap(CloneMenuWithBitmaps(source, &map, false));
  // Six top-level entries: two plain items, the separator, the check item, the radio item and the
  // submenu, which counts once whatever it contains.
  ASSERT_EQ(withMap->GetMenuItemCount(), 6u);
  EXPECT_TRUE(withMap->FindItem(10)->GetBitmap().IsOk());
  EXPECT_TRUE(withMap->FindItem(11)->GetBitmap().IsOk());
  EXPECT_FALSE(withMap->FindItem(12)->GetBitmap().IsOk());
  EXPECT_FALSE(withMap->FindItem(13)->GetBitmap().IsOk());
  EXPECT_TRUE(withMap->FindItemByPosition(2)->IsSeparator());
  EXPECT_TRUE(withMap->FindItem(14)->GetBitmap().IsOk());
  // The copy has a submenu of its own. A shared one would have two owners and be deleted twice.
  EXPECT_NE(withMap->FindItemByPosition(5)->GetSubMenu(), sub);

  // With no map an item keeps the picture it carries, so 10 has one and 11 has none.
  std::unique_ptr<wxMenu> noMap(CloneMenuWithBitmaps(source, nullptr, true));
  EXPECT_TRUE(noMap->FindItem(10)->GetBitmap().IsOk());
  EXPECT_FALSE(noMap->FindItem(11)->GetBitmap().IsOk());
}

// The copied bar keeps its titles and brings its accelerator table to the
// frame, where GTK delivers the keys: Ctrl+K reaches the command.
TEST(ShortcutMenu, ClonedMenuBarAcceleratorsFireInItsFrame) {
  auto* bar = new wxMenuBar;
  auto* file = new wxMenu;
  file->Append(300, "&Go");
  bar->Append(file, "&File");
  wxAcceleratorEntry entries[] = {wxAcceleratorEntry(wxACCEL_CTRL, 'K', 300)};
  // The key is set in the bar's table and not in the label, so it can reach the frame only if the
  // copy takes over the table.
  bar->SetAcceleratorTable(wxAcceleratorTable(1, entries));
  wxMenuBar* copy = CloneMenuBarWithBitmaps(bar, nullptr, true);
  EXPECT_EQ(copy->GetMenuLabel(0), "&File");

  auto* frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(300, 200));
  auto* panel = new wxWindow(frame, wxID_ANY);
  // From here the frame owns the copied bar and deletes it together with itself.
  frame->SetMenuBar(copy);
  int fired = 0;
  frame->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++fired; }, 300);
  frame->Show();
  frame->Raise();
  // A simulated key goes to the window that has the focus, so the frame must be shown and
  // something in it focused first.
  panel->SetFocus();
  wxYield();
  wxUIActionSimulator sim;
  sim.Char('k', wxMOD_CONTROL);
  // The key arrives through the display server, so events are handled until it is seen, for at
  // most 50 rounds.
  for (int i = 0; i < 50 && !fired; ++i) wxYield();
  EXPECT_EQ(fired, 1);
  frame->Destroy();
}

// A deferred bar shows only its menus' titles at first; its menus get the
// same items the bar made at once has (pictures and keys included) when first
// needed. Whatever waits for the items runs once they are there, in order.
TEST(ShortcutMenu, ADeferredBarGetsItsItemsWhenFirstNeeded) {
  // The middle menu is there to be taken out while it still waits; its neighbours show that the
  // others move up and are still filled correctly.
  static const char xrc[] =
      "<?xml version=\"1.0\"?><resource>"
      "<object class=\"wxMenuBar\" name=\"bar_deferred\">"
      " <object class=\"wxMenu\" name=\"d_file\"><label>_File</label>"
      "  <object class=\"wxMenuItem\" "
      "name=\"d_open\"><label>_Open</label><help>opens</help></object>"
      "  <object class=\"separator\"/>"
      "  <object class=\"wxMenuItem\" name=\"d_check\"><label>Check</label>"
      "<checkable>1</checkable><checked>1</checked></object>"
      "  <object class=\"wxMenuItem\" "
      "name=\"d_off\"><label>Off</label><enabled>0</enabled></object>"
      "  <object class=\"wxMenu\" name=\"d_sub\"><label>Sub</label>"
      "   <object class=\"wxMenuItem\" name=\"d_deep\"><label>Deep</label></object>"
      "  </object>"
      " </object>"
      " <object class=\"wxMenu\" name=\"d_gone\"><label>Gone</label>"
      "  <object class=\"wxMenuItem\" name=\"d_never\"><label>Never</label></object>"
      " </object>"
      " <object class=\"wxMenu\" name=\"d_two\"><label>Two</label>"
      "  <object class=\"wxMenuItem\" name=\"d_other\"><label>Other</label></object>"
      " </object>"
      "</object></resource>";
  ASSERT_TRUE(LoadXrcDocument(xrc, "bar_deferred.xrc"));
  wxBitmapMap map;
  map.SetBitmap(XRCID("d_open"), Square(*wxBLUE));
  map.SetBitmap(XRCID("d_deep"), Square(*wxGREEN));
  wxAcceleratorArray keys;
  keys.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'O', XRCID("d_open")));
  keys.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, XRCID("d_deep")));

  // The reference: the same resource, pictures and keys, but with the items made at once.
  std::unique_ptr<wxMenuBar> whole(LoadMenuBarWithBitmaps("bar_deferred", &map, keys));
  ASSERT_TRUE(whole);
  std::unique_ptr<wxMenuBarHack> bar(LoadMenuBarDeferred("bar_deferred", &map, keys));
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->GetMenuCount(), 3u);
  for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    EXPECT_EQ(bar->GetMenuLabel(i), whole->GetMenuLabel(i));
  // The menus exist and are empty, so a caller can count and name them without causing the items
  // to be made.
  for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    EXPECT_EQ(bar->GetMenu(i)->GetMenuItemCount(), 0u);
  EXPECT_TRUE(bar->HasMenusToFill());

  // A waiting menu is removed by its resource name. The second call finds no such menu and returns
  // false, and "Two" moves from index 2 to index 1.
  EXPECT_TRUE(bar->RemoveWaitingMenu("d_gone"));
  EXPECT_FALSE(bar->RemoveWaitingMenu("d_gone"));
  ASSERT_EQ(bar->GetMenuCount(), 2u);
  EXPECT_EQ(bar->GetMenuLabel(1), "Two");

  std::string order;
  // The first argument is a key that names who registered the handler, so any distinct address
  // will do. Registering again under &order replaces "replaced;" with "first;" in the same place,
  // and the null handler under &map takes "dropped;" away. What remains is "first;second;".
  bar->OnFilled(&order, [&](wxMenuBar*) { order += "replaced;"; });
  // The handler itself looks up an item, which must already exist then and must not start the
  // filling again.
  bar->OnFilled(&keys, [&](wxMenuBar* filled) {
    order += filled->FindItem(XRCID("d_open")) ? "second;" : "second without items;";
  });
  bar->OnFilled(&map, [&](wxMenuBar*) { order += "dropped;"; });
  bar->OnFilled(&order, [&](wxMenuBar*) { order += "first;"; });
  bar->OnFilled(&map, nullptr);
  EXPECT_EQ(order, "");

  // Any look-up of an item makes them all.
  wxMenu* found = nullptr;
  // The item lies in a submenu, so the look-up has to reach below the top-level menus, and found
  // receives the submenu that holds it.
  ASSERT_NE(bar->FindItem(XRCID("d_deep"), &found), nullptr);
  EXPECT_FALSE(bar->HasMenusToFill());
  EXPECT_EQ(order, "first;second;");
  EXPECT_EQ(found, bar->FindItem(XRCID("d_sub"))->GetSubMenu());
  whole->Remove(1);  // the menu the deferred bar left out, for the comparison
  EXPECT_EQ(Describe(bar.get()), Describe(whole.get()));
  // The removed menu must not come back when the others are filled.
  EXPECT_EQ(bar->FindItem(XRCID("d_never")), nullptr);

  // Later handlers run at once; filling again makes nothing twice.
  bar->OnFilled(&map, [&](wxMenuBar*) { order += "late;"; });
  EXPECT_EQ(order, "first;second;late;");
  EXPECT_FALSE(bar->FillMenus());
  EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), whole->GetMenu(0)->GetMenuItemCount());
  wxXmlResource::Get()->Unload("bar_deferred.xrc");
}

// A menu of no resource waits like a deferred bar's: its maker runs, in the
// order of the menus, at the first look-up, before the bar's handlers.
TEST(ShortcutMenu, AWaitingMenuOfItsOwnIsMadeAtTheFirstLookUp) {
  // This bar is built in code, without resources, pictures or keys.
  wxMenuBarHack bar;
  std::string order;
  bar.AppendWaitingMenu("&One", [&](wxMenu* menu) {
    order += "one;";
    menu->Append(wxID_OPEN, "&Open");
  });
  bar.AppendWaitingMenu("&Two", [&](wxMenu* menu) {
    order += "two;";
    menu->Append(wxID_CLOSE, "&Close");
  });
  bar.OnFilled(&order, [&](wxMenuBar* filled) {
    // The handler looks at the second menu, the last one to be made, so it can tell whether it was
    // called too early.
    order += filled->GetMenu(1)->GetMenuItemCount() == 1 ? "handler;" : "handler early;";
  });
  ASSERT_EQ(bar.GetMenuCount(), 2u);
  EXPECT_EQ(bar.GetMenuLabel(1), "&Two");
  EXPECT_EQ(bar.GetMenu(0)->GetMenuItemCount(), 0u);
  EXPECT_TRUE(bar.HasMenusToFill());
  EXPECT_EQ(order, "");
  wxMenu* found = nullptr;
  // The wanted item is in the second menu, yet the first menu's maker runs too: a look-up fills
  // the whole bar, not just the menu with the match.
  ASSERT_NE(bar.FindItem(wxID_CLOSE, &found), nullptr);
  EXPECT_EQ(found, bar.GetMenu(1));
  EXPECT_EQ(order, "one;two;handler;");
  // False says that there was nothing left to fill, and the unchanged order text below shows that
  // no maker or handler ran twice.
  EXPECT_FALSE(bar.FillMenus());
  EXPECT_EQ(order, "one;two;handler;");
}

// A click on a waiting menu's title opens it with its items, measured with
// them: GTK sizes the menu's window before it maps it, and the toolkit tells
// of the opening only at the mapping.
TEST(ShortcutMenu, AWaitingMenuOpensWithAllItsRows) {
  static const char xrc[] =
      "<?xml version=\"1.0\"?><resource>"
      "<object class=\"wxMenuBar\" name=\"bar_clicked\">"
      " <object class=\"wxMenu\" name=\"c_file\"><label>File</label>"
      "  <object class=\"wxMenuItem\" name=\"c_1\"><label>One, a row with a label long enough to "
      "measure</label></object>"
      "  <object class=\"wxMenuItem\" name=\"c_2\"><label>Two, a row with a label long enough to "
      "measure</label></object>"
      "  <object class=\"wxMenuItem\" name=\"c_3\"><label>Three, a row with a label long enough to "
      "measure</label></object>"
      "  <object class=\"wxMenuItem\" name=\"c_4\"><label>Four, a row with a label long enough to "
      "measure</label></object>"
      "  <object class=\"wxMenuItem\" name=\"c_5\"><label>Five, a row with a label long enough to "
      "measure</label></object>"
      "  <object class=\"wxMenuItem\" name=\"c_6\"><label>Six, a row with a label long enough to "
      "measure</label></object>"
      " </object>"
      "</object></resource>";
  ASSERT_TRUE(LoadXrcDocument(xrc, "bar_clicked.xrc"));
  // Neither pictures nor keys are needed here: the map may be null and the key list empty.
  wxMenuBarHack* bar = LoadMenuBarDeferred("bar_clicked", nullptr, wxAcceleratorArray());
  ASSERT_TRUE(bar);

  auto* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(0, 0), wxSize(300, 400));
  frame->SetMenuBar(bar);
  size_t itemsAtOpen = 0;
  int heightAtOpen = -1, widthAtOpen = -1;
  // The GTK functions are looked up by name among the libraries already loaded, so no GTK header
  // is needed. Their widget argument is a plain pointer, passed here as void*.
  static auto height =
      reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
  static auto width =
      reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
  static auto popdown = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
  ASSERT_TRUE(height && width && popdown);
  frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    wxMenu* menu = event.GetMenu();
    // The height doubles as a flag: -1 means that nothing has opened yet, and once it is set,
    // later openings are ignored.
    if (!menu || heightAtOpen >= 0) return;
    itemsAtOpen = menu->GetMenuItemCount();
    heightAtOpen = height(menu->m_menu);
    widthAtOpen = width(menu->m_menu);
    // The menu is closed as soon as it was measured, because an open GTK menu holds the pointer
    // and keyboard.
    popdown(menu->m_menu);
  });
  frame->Show();
  frame->Raise();
  // The window must be mapped and laid out before the bar's screen position can be asked for.
  for (int i = 0; i < 20; ++i) wxYield();
  // A point 12 pixels from the left edge and halfway down the bar, which lies on its first and
  // only title.
  const wxPoint title = bar->GetScreenPosition() + wxPoint(12, bar->GetSize().y / 2);
  wxUIActionSimulator sim;
  sim.MouseMove(title);
  sim.MouseClick();
  // Waits up to 500 times 10 milliseconds, about five seconds, and stops as soon as the menu was
  // measured.
  for (int i = 0; i < 500 && heightAtOpen < 0; ++i) {
    wxYield();
    wxMilliSleep(10);
  }
  EXPECT_EQ(itemsAtOpen, 6u);
  // Six rows of long text: far more than an empty menu's frame.
  EXPECT_GT(heightAtOpen, 6 * 12) << "the menu was measured without its items";
  EXPECT_GT(widthAtOpen, 200) << "the menu was measured without its items";
  frame->Destroy();
  // Destroy only marks the frame for deletion; these rounds let it go, together with its bar,
  // before the resource is unloaded.
  for (int i = 0; i < 5; ++i) wxYield();
  wxXmlResource::Get()->Unload("bar_clicked.xrc");
}
