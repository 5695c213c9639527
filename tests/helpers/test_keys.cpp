/*
 * Covers the way from key codes to shortcut text, from command ids to default shortcuts, and from
 * shortcut lists to tooltips and accelerator tables. Text is built from a small name table plus
 * special handling for function keys, and the tooltips reuse that text. Tables are verified by
 * sending synthetic key events to windows and menu bars and reading back the command id. The final
 * test depends on order, because names are fixed in the language of their first use.
 */
#include <gtest/gtest.h>

#include <memory>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include "helpers/catalogue_fixture.h"
#include "helpers/keys.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

// Builds the key press that an accelerator table is asked about. The flags are the wxACCEL_ ones,
// so a test can state the key in the same terms as the entry.
wxKeyEvent Key(int flags, int code) {
  wxKeyEvent event(wxEVT_KEY_DOWN);
  event.m_keyCode = code;
  event.SetControlDown(flags & wxACCEL_CTRL);
  event.SetAltDown(flags & wxACCEL_ALT);
  event.SetShiftDown(flags & wxACCEL_SHIFT);
  return event;
}

wxAcceleratorArray List(std::initializer_list<wxAcceleratorEntry> entries) {
  wxAcceleratorArray list;
  for (const wxAcceleratorEntry& e : entries) list.Add(e);
  return list;
}

// Frames are destroyed at once, not at idle time.
struct FrameDeleter {
  void operator()(wxFrame* frame) const { delete frame; }
};

}  // namespace

TEST(Keys, NameTable) {
  int code = 0;
  wxString name;
  // 25 is the last valid index, so the table has 26 entries. Both 26 and -1 are refused further
  // down.
  ASSERT_TRUE(GetKeyNameEntry(25, code, name));
  EXPECT_EQ(code, WXK_NUMPAD_ENTER);
  EXPECT_EQ(name, "NumEnter");
  ASSERT_TRUE(GetKeyNameEntry(0, code, name));
  EXPECT_EQ(code, WXK_UP);
  EXPECT_EQ(name, "Up");
  EXPECT_FALSE(GetKeyNameEntry(26, code, name));
  EXPECT_FALSE(GetKeyNameEntry(-1, code, name));

  ASSERT_TRUE(GetKeyName(WXK_PAGEUP, name));
  EXPECT_EQ(name, "PgUp");
  // The main and the numpad key share one name, so a name cannot be turned back into a unique
  // code.
  ASSERT_TRUE(GetKeyName(WXK_NUMPAD_PAGEUP, name));
  EXPECT_EQ(name, "PgUp");
  name = "kept";
  // F1 is not in the table, and a failed lookup leaves the caller's string as it was.
  EXPECT_FALSE(GetKeyName(WXK_F1, name));
  EXPECT_EQ(name, "kept");
}

TEST(Keys, FormatKeyText) {
  // Modifiers come out as Ctrl, Alt, Shift whatever order the flags are written in, and a
  // lower-case letter is shown in upper case. No flags and no key give an empty text.
  struct Case {
    int flags;
    int key;
    const char* text;
  } cases[] = {
      {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', "Ctrl+Shift+S"},
      {wxACCEL_ALT, WXK_RETURN, "Alt+Enter"},
      {0, WXK_F5, "F5"},
      {wxACCEL_CTRL, WXK_NUMPAD_PAGEUP, "Ctrl+PgUp"},
      {wxACCEL_CTRL, 'a', "Ctrl+A"},
      {wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT, WXK_F24, "Ctrl+Alt+Shift+F24"},
      {wxACCEL_SHIFT | wxACCEL_ALT, WXK_DELETE, "Alt+Shift+Del"},
      {0, WXK_INSERT, "Insert"},
      {wxACCEL_ALT, '1', "Alt+1"},
      {0, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatKeyText(c.flags, c.key), c.text) << c.text;
  EXPECT_EQ(GetAcceleratorText(wxAcceleratorEntry(wxACCEL_CTRL, WXK_F9, wxID_PREFERENCES)),
            "Ctrl+F9");
}

TEST(Keys, StandardShortcuts) {
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {wxID_CLOSE, "Ctrl+W"},      {wxID_SAVEAS, "Ctrl+Shift+S"},
      {wxID_EXIT, "Ctrl+Q"},       {wxID_UNDO, "Ctrl+Z"},
      {wxID_REDO, "Ctrl+Y"},       {wxID_HELP, "F1"},
      {wxID_PRINT, "Ctrl+P"},      {wxID_PREVIEW, "Ctrl+Shift+P"},
      {wxID_ABOUT, "Shift+F1"},    {wxID_PREFERENCES, "Ctrl+F9"},
      {wxID_CLEAR, "Del"},         {wxID_SELECTALL, "Ctrl+A"},
      {wxID_REPLACE, "Ctrl+H"},    {wxID_PROPERTIES, "Alt+Enter"},
      {wxID_FORWARD, "Alt+Right"}, {wxID_BACKWARD, "Alt+Left"},
      {wxID_REFRESH, "F5"},        {wxID_ICONIZE_FRAME, "Alt+F11"},
  };
  for (const Case& c : cases) {
    wxAcceleratorEntry e = StandardAcceleratorFor(c.id);
    EXPECT_EQ(GetAcceleratorText(e), c.text) << c.id;
    // The entry must also carry the id it was asked for, or the shortcut would trigger another
    // command.
    EXPECT_EQ(e.GetCommand(), c.id);
  }
  // XRCID turns a name into an id at run time and returns the same number for the same name, so
  // both calls here agree.
  wxAcceleratorEntry go = StandardAcceleratorFor(XRCID("goto"));
  EXPECT_EQ(GetAcceleratorText(go), "Ctrl+G");
  EXPECT_EQ(go.GetCommand(), XRCID("goto"));
  wxAcceleratorEntry copy = StandardAcceleratorFor(wxID_COPY);
  // For Copy the result must match the toolkit's stock accelerator, so it is compared with that
  // and not with a fixed text.
  EXPECT_EQ(copy.GetKeyCode(), wxGetStockAccelerator(wxID_COPY).GetKeyCode());
  EXPECT_EQ(copy.GetFlags(), wxGetStockAccelerator(wxID_COPY).GetFlags());
  // An id with no shortcut gives an entry whose flags and key are both 0.
  wxAcceleratorEntry none = StandardAcceleratorFor(wxID_HIGHEST + 77);
  EXPECT_EQ(none.GetFlags(), 0);
  EXPECT_EQ(none.GetKeyCode(), 0);
}

TEST(Keys, ToolTipsAndSearch) {
  // Copy appears twice, at 0 and 2. The search returns the first position, while the tooltip lists
  // both keys with three spaces between them.
  wxAcceleratorArray list = List({wxAcceleratorEntry(wxACCEL_CTRL, 'C', wxID_COPY),
                                  wxAcceleratorEntry(wxACCEL_CTRL, 'V', wxID_PASTE),
                                  wxAcceleratorEntry(wxACCEL_CTRL, WXK_INSERT, wxID_COPY)});
  EXPECT_EQ(FindAcceleratorEntry(wxAcceleratorArray(), wxID_COPY), -1);
  EXPECT_EQ(FindAcceleratorEntry(list, wxID_COPY), 0);
  EXPECT_EQ(FindAcceleratorEntry(list, wxID_PASTE), 1);
  EXPECT_EQ(FindAcceleratorEntry(list, wxID_CUT), -1);

  EXPECT_EQ(MakeToolTipWithAccelerator("Copy", list, wxID_COPY), "Copy (Ctrl+C   Ctrl+Insert)");
  EXPECT_EQ(MakeToolTipWithAccelerator("Cut", list, wxID_CUT), "Cut");
  // An empty label stays empty even though the command has shortcuts.
  EXPECT_EQ(MakeToolTipWithAccelerator("", list, wxID_COPY), "");
  EXPECT_EQ(MakeToolTipWithAccelerator("Copy", wxAcceleratorArray(), wxID_COPY), "Copy");

  std::unique_ptr<wxFrame, FrameDeleter> frame(new wxFrame(nullptr, wxID_ANY, "keys"));
  wxToolBar* bar = frame->CreateToolBar();
  wxToolBarToolBase* tool = bar->AddTool(wxID_COPY, "Copy", wxBitmap(16, 16));
  bar->Realize();
  SetToolShortHelpWithAccelerator(tool, "Copy", list);
  EXPECT_EQ(bar->GetToolShortHelp(wxID_COPY), "Copy (Ctrl+C   Ctrl+Insert)");
  SetToolShortHelpWithAccelerator(tool, "", list);  // an empty label changes nothing
  EXPECT_EQ(tool->GetShortHelp(), "Copy (Ctrl+C   Ctrl+Insert)");
}

TEST(Keys, TablesOnWindowsAndMenuBars) {
  std::unique_ptr<wxFrame, FrameDeleter> frame(new wxFrame(nullptr, wxID_ANY, "keys"));
  wxAcceleratorArray list = List({StandardAcceleratorFor(wxID_CLOSE),
                                  wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, wxID_REFRESH)});
  SetAcceleratorEntries(frame.get(), list);
  // GetCommand returns the id of the entry that fits the event, or -1 if none does.
  EXPECT_EQ(frame->GetAcceleratorTable()->GetCommand(Key(wxACCEL_CTRL, 'W')), wxID_CLOSE);
  EXPECT_EQ(frame->GetAcceleratorTable()->GetCommand(Key(0, WXK_F5)), wxID_REFRESH);
  // Setting an empty list removes the old shortcuts instead of leaving them active.
  SetAcceleratorEntries(frame.get(), wxAcceleratorArray());
  EXPECT_EQ(frame->GetAcceleratorTable()->GetCommand(Key(wxACCEL_CTRL, 'W')), -1);

  // The frame that holds the bar answers the bar's keys.
  wxMenuBar* menuBar = new wxMenuBar;
  menuBar->Append(new wxMenu, "&File");
  // The bar is attached before it gets its table, since the frame is expected to answer those keys
  // too.
  frame->SetMenuBar(menuBar);
  SetMenuBarAcceleratorTable(menuBar, list);
  EXPECT_EQ(menuBar->GetAcceleratorTable()->GetCommand(Key(wxACCEL_CTRL, 'W')), wxID_CLOSE);
  EXPECT_EQ(frame->GetAcceleratorTable()->GetCommand(Key(wxACCEL_CTRL, 'W')), wxID_CLOSE);
  SetMenuBarAcceleratorTable(menuBar, wxAcceleratorArray());
  EXPECT_FALSE(menuBar->GetAcceleratorTable()->IsOk());
}

// Key names keep the language of their first use; function keys are
// translated at each call.
TEST(Keys, NamesAreTranslatedOnce) {
  // This call fixes the name Ctrl before the catalogue is loaded. Without it, running this test
  // alone would give Strg below.
  EXPECT_EQ(FormatKeyText(wxACCEL_CTRL, 'A'), "Ctrl+A");
  // The {key} prefix belongs to the message ids and is removed from the shown text, so "{key}Taste
  // F5" appears as "Taste F5".
  pvx_test::Catalogue catalogue(
      "msgid \"{key}Ctrl\"\nmsgstr \"{key}Strg\"\n\n"
      "msgid \"{key}F5\"\nmsgstr \"{key}Taste F5\"\n");
  ASSERT_TRUE(catalogue.ok());
  EXPECT_EQ(FormatKeyText(wxACCEL_CTRL, WXK_F5), "Ctrl+Taste F5");
}
