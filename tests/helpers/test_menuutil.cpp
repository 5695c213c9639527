/*
 * Checks small helpers for controls, books, menus, accelerators and choice dialogs, mostly on real
 * controls inside a frame that the fixture makes anew for each test. The lookups share one
 * convention: they return an index, or -1 when nothing matches. Many of the setters return false
 * when the control or the value does not fit. Modal dialogs and popup menus would wait for a user,
 * so DialogDriver and PopupDriver answer them and must be alive before the call that opens one.
 */
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialog_driver.h"
#include "helpers/menuutil.h"
#include "popup_driver.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

struct FrameFixture : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(0, 0), wxSize(500, 400));
  ~FrameFixture() override { frame->Destroy(); }
};

}  // namespace

TEST_F(FrameFixture, ControlTextsByKind) {
  auto* text = new wxTextCtrl(frame, wxID_ANY, "old");
  auto* combo = new wxComboBox(frame, wxID_ANY, "old");
  auto* label = new wxStaticText(frame, wxID_ANY, "old");
  auto* check = new wxCheckBox(frame, wxID_ANY, "old");
  EXPECT_TRUE(SetControlText(text, "new"));
  EXPECT_EQ(text->GetValue(), "new");
  EXPECT_TRUE(SetControlText(combo, "new"));
  EXPECT_EQ(combo->GetValue(), "new");
  EXPECT_TRUE(SetControlText(label, "new"));
  EXPECT_EQ(label->GetLabel(), "new");
  // A check box is not among the kinds the helper writes to: it returns false and the label stays
  // as it was.
  EXPECT_FALSE(SetControlText(check, "new"));
  EXPECT_EQ(check->GetLabel(), "old");

  // The end position is exclusive, so 1 to 2 selects just the "e" of "new".
  EXPECT_TRUE(SetTextSelection(text, 1, 2));
  long from = 0, to = 0;
  text->GetSelection(&from, &to);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 2);
  EXPECT_FALSE(SetTextSelection(label, 0, 1));
}

TEST_F(FrameFixture, PasswordMaskingOffAndOnAgain) {
  auto* password =
      new wxTextCtrl(frame, wxID_ANY, "secret", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  EXPECT_FALSE(IsTextVisible(password));
  // Masking is switched on a live control. The style flag has to follow each switch and the typed
  // value has to survive both.
  SetPasswordMode(password, false);
  EXPECT_TRUE(IsTextVisible(password));
  EXPECT_FALSE(password->HasFlag(wxTE_PASSWORD));
  SetPasswordMode(password, true);
  EXPECT_FALSE(IsTextVisible(password));
  EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(password->GetValue(), "secret");

  auto* limited = new wxTextCtrl(frame, wxID_ANY);
  // 0 means that no limit has been set.
  EXPECT_EQ(GetTextMaxLength(limited), 0);
  limited->SetMaxLength(8);
  EXPECT_EQ(GetTextMaxLength(limited), 8);
}

TEST_F(FrameFixture, KeyChoicesAndClientData) {
  auto* box = new wxListBox(frame, wxID_ANY);
  // Letters come before digits: A-Z take indexes 0 to 25 and 0-9 take 26 to 35. The client data
  // holds the key code itself, not a pointer, so entry 35 gives '9'.
  FillKeyChoices(box, KEY_CHOICE_LETTERS | KEY_CHOICE_DIGITS);
  ASSERT_EQ(box->GetCount(), 36u);
  EXPECT_EQ(box->GetString(0), "A");
  EXPECT_EQ(box->GetString(25), "Z");
  EXPECT_EQ(box->GetString(26), "0");
  EXPECT_EQ(wxPtrToUInt(box->GetClientData(35)), unsigned('9'));

  box->Clear();
  FillKeyChoices(box, KEY_CHOICE_FUNCTION);
  ASSERT_EQ(box->GetCount(), 12u);
  EXPECT_EQ(box->GetString(0), "F1");

  box->Clear();
  int one = 1, two = 2;
  // The entries are told apart by the address of their client data, so the variables must live as
  // long as the lookups.
  AppendWithClientData(box, "one", &one);
  AppendWithClientData(box, "two", &two);
  EXPECT_EQ(FindClientData(box, &two), 1);
  EXPECT_EQ(FindClientData(box, nullptr), -1);
  void* data = nullptr;
  // With true the selected entry's client data is read into the variable; with false the entry
  // holding that data gets selected. Reading fails while nothing is selected.
  EXPECT_FALSE(TransferClientData(box, true, data));  // nothing selected
  data = &two;
  EXPECT_TRUE(TransferClientData(box, false, data));
  EXPECT_EQ(box->GetSelection(), 1);
  data = nullptr;
  EXPECT_TRUE(TransferClientData(box, true, data));
  EXPECT_EQ(data, &two);
}

TEST_F(FrameFixture, BookPagesAndMenuBars) {
  auto* book = new wxNotebook(frame, wxID_ANY);
  // This panel is a child of the frame and never added to the book, so both finding and selecting
  // it must fail.
  auto* loose = new wxPanel(frame);
  EXPECT_EQ(FindBookPage(book, loose), -1);
  auto* first = new wxPanel(book);
  auto* second = new wxPanel(book);
  book->AddPage(first, "1");
  book->AddPage(second, "2");
  EXPECT_EQ(FindBookPage(book, second), 1);
  EXPECT_TRUE(SelectBookPage(book, second));
  EXPECT_EQ(book->GetSelection(), 1);
  EXPECT_FALSE(SelectBookPage(book, loose));

  auto* bar = new wxMenuBar;
  auto* file = new wxMenu;
  file->Append(wxID_OPEN, "&Open");
  auto* view = new wxMenu;
  view->Append(wxID_ZOOM_IN, "Zoom &in");
  bar->Append(file, "&File");
  bar->Append(view, "&View");
  // The frame owns the menu bar from here on, and the bar owns its menus, so the test deletes none
  // of them.
  frame->SetMenuBar(bar);
  EXPECT_EQ(FindMenuIndexOfItem(bar, wxID_ZOOM_IN), 1);
  EXPECT_EQ(FindMenuIndexOfItem(bar, wxID_SAVE), -1);
  EXPECT_EQ(GetMenuBarLabel(bar, 1, true), "&View");
  EXPECT_EQ(GetMenuBarLabel(bar, 1, false), "View");
}

TEST(MenuUtil, AcceleratorLookups) {
  wxAcceleratorArray list;
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'C', wxID_COPY));
  list.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, 100));
  list.Add(wxAcceleratorEntry(wxACCEL_CTRL, WXK_F5, 101));
  // Key and modifiers must both match: entry 1 has the same key but no modifier, so Ctrl+F5 is
  // found at 2.
  EXPECT_EQ(FindAcceleratorByKey(list, wxACCEL_CTRL, WXK_F5), 2);
  EXPECT_EQ(FindAcceleratorByKey(list, wxACCEL_ALT, WXK_F5), -1);
  EXPECT_TRUE(RemoveAcceleratorByKey(list, wxACCEL_NORMAL, WXK_F5));
  EXPECT_FALSE(RemoveAcceleratorByKey(list, wxACCEL_NORMAL, WXK_F5));
  ASSERT_EQ(list.size(), 2u);
  // Removing entry 1 moves Ctrl+F5 from index 2 down to 1.
  EXPECT_EQ(list[1].GetCommand(), 101);
}

TEST_F(FrameFixture, SingleChoiceDialog) {
  pvx_test::DialogDriver driver;
  int selection = 5;
  // With no choices no dialog opens, and the caller's selection stays at 5.
  EXPECT_FALSE(ShowSingleChoiceDialog(&selection, "m", "c", wxArrayString(), frame, -1, -1));
  EXPECT_EQ(driver.shown, 0);
  EXPECT_EQ(selection, 5);

  wxArrayString choices;
  choices.Add("a");
  choices.Add("b");
  choices.Add("c");
  int preselected = -1;
  // The queued steps answer one dialog each, in order: the first picks entry 2 and confirms, the
  // second cancels. A preselected value of -2 would mean a dialog of another class, -1 that the
  // step never ran or nothing was selected.
  driver.Then([&](wxDialog* dialog) {
    auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
    preselected = choice ? choice->GetSelection() : -2;
    if (choice) choice->SetSelection(2);
    dialog->EndModal(wxID_OK);
  });
  driver.Then([](wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
  selection = 1;
  EXPECT_TRUE(ShowSingleChoiceDialog(&selection, "m", "c", choices, frame, -1, -1));
  EXPECT_EQ(preselected, 1);
  EXPECT_EQ(selection, 2);
  EXPECT_FALSE(ShowSingleChoiceDialog(&selection, "m", "c", choices, frame, -1, -1));
  EXPECT_EQ(selection, 2);
}

TEST_F(FrameFixture, ToolMenuIsTrackedWhileOpen) {
  auto* bar = new wxAuiToolBar(frame, wxID_ANY);
  bar->AddTool(300, "tool", wxBitmap(16, 16));
  bar->Realize();
  frame->Show();
  wxYield();
  wxMenu menu;
  menu.Append(301, "one");
  wxMenu* tracked = nullptr;
  bool sticky = false;
  {
    // The state is read inside the callback because it holds only while the menu is open; after
    // PopupToolMenu() returns, the tool is no longer sticky and no menu is tracked.
    pvx_test::PopupDriver driver(bar, [&](wxMenu*) {
      tracked = GetTrackedPopupMenu();
      sticky = bar->GetToolSticky(300);
      return wxID_NONE;
    });
    PopupToolMenu(bar, 300, &menu);
    EXPECT_EQ(driver.opened, 1);
  }
  EXPECT_EQ(tracked, &menu);
  EXPECT_TRUE(sticky);
  EXPECT_FALSE(bar->GetToolSticky(300));
  EXPECT_EQ(GetTrackedPopupMenu(), nullptr);
}
