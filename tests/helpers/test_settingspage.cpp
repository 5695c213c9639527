/*
 * Tests the settings pages: moving entries between the two lists of the add/remove page, and
 * showing a page's title and modified mark. The fixture builds the page's controls in code and
 * calls InitControls once they are all in place; a test then fills the lists, presses buttons
 * through posted events and compares the lists' texts. The later tests put plain pages into a
 * dialog and a notebook, since the holder decides where the title and the mark appear.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/settingspage.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

wxArrayString Texts(wxListBox* list) {
  wxArrayString texts;
  for (unsigned i = 0; i < list->GetCount(); ++i) texts.Add(list->GetString(i));
  return texts;
}

wxArrayString Strings(std::initializer_list<const char*> items) {
  wxArrayString texts;
  for (const char* item : items) texts.Add(item);
  return texts;
}

// The add/remove page as its XRC builds it: title, the two lists and the
// seven buttons.
class AddRemoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "pages");
    panel = new CAddRemovePanel;
    panel->Create(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(
        new wxStaticText(panel, wxID_ANY, "Tools", wxDefaultPosition, wxDefaultSize, 0, "title"));
    // XRCID gives the id that a resource control of this name would have, so the page can find the
    // handmade list as if it had been loaded.
    available = new wxListBox(panel, XRCID("list0"));
    chosen = new wxListBox(panel, XRCID("list1"));
    sizer->Add(available);
    sizer->Add(chosen);
    for (int id :
         {wxID_ADD, wxID_REMOVE, wxID_YESTOALL, wxID_NOTOALL, wxID_DEFAULT, wxID_UP, wxID_DOWN})
      sizer->Add(new wxButton(panel, id));
    panel->SetSizer(sizer);
    panel->InitControls();
  }
  void TearDown() override { frame->Destroy(); }

  // The picked numbers are indexes into the names, and their order counts: 2 and 0 put C before A
  // in the chosen list and leave B and D available. A null defaults means that there is no default
  // set.
  void Fill(const wxArrayInt* defaults = nullptr) {
    wxArrayInt picked;
    picked.Add(2);
    picked.Add(0);
    panel->Fill(Strings({"A", "B", "C", "D"}), picked, defaults);
  }

  // Posted to the panel with the button as its source, so the handler runs even if the button is
  // disabled at that moment.
  void Press(int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(panel->FindWindow(id));
    wxPostEvent(panel, click);
    wxTheApp->ProcessPendingEvents();
  }

  // Asks the page's update handler directly. The button itself would not follow until idle time,
  // so its own state could be stale here.
  bool Enabled(int id) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(panel->FindWindow(id));
    panel->GetEventHandler()->ProcessEvent(update);
    return update.GetEnabled();
  }

  wxFrame* frame = nullptr;
  CAddRemovePanel* panel = nullptr;
  wxListBox* available = nullptr;
  wxListBox* chosen = nullptr;
};

TEST_F(AddRemoveTest, FillSplitsTheNamesAndTransfersTheOrder) {
  Fill();
  EXPECT_EQ(Texts(available), Strings({"B", "D"}));
  EXPECT_EQ(Texts(chosen), Strings({"C", "A"}));
  EXPECT_EQ(available->GetSelection(), 0);
  EXPECT_EQ(chosen->GetSelection(), 0);
  EXPECT_FALSE(panel->IsModified());
  ASSERT_TRUE(panel->TransferDataFromWindow());
  ASSERT_EQ(panel->GetChosen().size(), 2u);
  // The result is a list of indexes into the original names, in the order of the chosen list: C is
  // 2 and A is 0.
  EXPECT_EQ(panel->GetChosen()[0], 2);
  EXPECT_EQ(panel->GetChosen()[1], 0);
  // Moves made by a transfer to the window mark the page too.
  ASSERT_TRUE(panel->TransferDataToWindow());
  EXPECT_TRUE(panel->IsModified());
}

TEST_F(AddRemoveTest, RemovedEntryGoesBackInIndexOrder) {
  Fill();
  chosen->SetSelection(0);  // C
  // C has index 2, so it returns between B (1) and D (3) and not at the end. The selection follows
  // it there, and A takes over the freed position in the chosen list.
  Press(wxID_REMOVE);
  EXPECT_EQ(Texts(available), Strings({"B", "C", "D"}));
  EXPECT_EQ(available->GetStringSelection(), "C");
  EXPECT_EQ(Texts(chosen), Strings({"A"}));
  EXPECT_EQ(chosen->GetSelection(), 0);
  EXPECT_TRUE(panel->IsModified());

  available->SetSelection(2);  // D, the last
  Press(wxID_ADD);
  EXPECT_EQ(Texts(chosen), Strings({"A", "D"}));
  EXPECT_EQ(chosen->GetStringSelection(), "D");
  EXPECT_EQ(available->GetSelection(), 1);  // the old position is past the end

  Press(wxID_UP);
  EXPECT_EQ(Texts(chosen), Strings({"D", "A"}));
  EXPECT_EQ(chosen->GetSelection(), 0);
  ASSERT_TRUE(panel->TransferDataFromWindow());
  // D was added last but then moved up, so its index 3 now comes first.
  EXPECT_EQ(panel->GetChosen()[0], 3);
}

TEST_F(AddRemoveTest, AllAndDefaults) {
  // The defaults are deliberately out of index order, to show that the chosen list keeps the order
  // given: 3, 1 becomes D, B.
  wxArrayInt defaults;
  defaults.Add(3);
  defaults.Add(1);
  Fill(&defaults);
  // The entries already chosen keep their places, and the remaining ones follow in index order: C,
  // A, then B, D.
  Press(wxID_YESTOALL);
  EXPECT_EQ(Texts(available).size(), 0u);
  EXPECT_EQ(Texts(chosen), Strings({"C", "A", "B", "D"}));
  EXPECT_FALSE(Enabled(wxID_ADD));
  EXPECT_FALSE(Enabled(wxID_YESTOALL));
  Press(wxID_NOTOALL);
  EXPECT_EQ(Texts(available), Strings({"A", "B", "C", "D"}));
  EXPECT_FALSE(Enabled(wxID_NOTOALL));
  Press(wxID_DEFAULT);
  EXPECT_EQ(Texts(chosen), Strings({"D", "B"}));
  EXPECT_EQ(Texts(available), Strings({"A", "C"}));
}

TEST_F(AddRemoveTest, ButtonsFollowTheSelection) {
  Fill();
  EXPECT_FALSE(Enabled(wxID_DEFAULT));  // no defaults given
  // With two entries chosen, the first cannot move up and the second cannot move down, so each
  // selection disables one of the buttons.
  chosen->SetSelection(0);
  EXPECT_FALSE(Enabled(wxID_UP));
  EXPECT_TRUE(Enabled(wxID_DOWN));
  chosen->SetSelection(1);
  EXPECT_TRUE(Enabled(wxID_UP));
  EXPECT_FALSE(Enabled(wxID_DOWN));
  EXPECT_TRUE(Enabled(wxID_ADD));
  EXPECT_TRUE(Enabled(wxID_REMOVE));
  available->SetSelection(wxNOT_FOUND);
  EXPECT_FALSE(Enabled(wxID_ADD));
}

TEST(ConfigPanel, AlonePageMarksTheDialogTitle) {
  auto* dialog = new wxDialog(nullptr, wxID_ANY, "initial");
  auto* page = new CConfigPanel;
  page->Create(dialog);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* title =
      new wxStaticText(page, wxID_ANY, "Tools", wxDefaultPosition, wxDefaultSize, 0, "title");
  sizer->Add(title);
  page->SetSizer(sizer);
  // Takes the page title from the control named "title", which must therefore exist by now. Alone
  // in a dialog, the page passes that text on to the dialog's title bar and hides the label.
  page->InitTitle();
  EXPECT_EQ(page->GetTitle(), "Tools");
  page->SetModified(true);
  EXPECT_EQ(dialog->GetTitle(), "Tools [*]");
  EXPECT_FALSE(title->IsShown());
  page->SetModified(false);
  EXPECT_EQ(dialog->GetTitle(), "Tools");
  dialog->Destroy();
}

// A validator that refuses whatever is typed.
class Refuse : public wxValidator {
 public:
  // wx controls keep a clone of the validator they are given, so this must return the same class
  // or the refusal would be lost.
  wxObject* Clone() const override { return new Refuse; }
  bool Validate(wxWindow*) override { return false; }
  bool TransferFromWindow() override { return false; }
  bool TransferToWindow() override { return true; }
};

TEST(ConfigPanel, PageInABookShowsItsStateInItsEntryAndShowsItselfOnFailure) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "options");
  auto* book = new wxNotebook(frame, wxID_ANY);
  CConfigPanel* pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = new CConfigPanel;
    pages[i]->Create(book);
    new wxStaticText(pages[i], wxID_ANY, "Page", wxDefaultPosition, wxDefaultSize, 0, "title");
    pages[i]->InitTitle();
    book->AddPage(pages[i], wxString::Format("%d", i + 1));
  }
  new wxTextCtrl(pages[2], wxID_ANY, "x", wxDefaultPosition, wxDefaultSize, 0, Refuse());
  // Makes the first page the visible one; the other two stay hidden, which the checks on the third
  // page rely on.
  book->SetSelection(0);
  // The entries were added as "1", "2" and "3". Setting the mark replaces the entry's text with
  // the page's own title, followed by " [*]" while it is modified.
  pages[0]->SetModified(true);
  // The book's entry carries the title and the mark; the label inside the
  // page would only repeat it.
  EXPECT_EQ(frame->GetTitle(), "options");
  EXPECT_EQ(book->GetPageText(0), "Page [*]");
  EXPECT_FALSE(pages[0]->FindWindow("title")->IsShown());
  pages[0]->SetModified(false);
  EXPECT_EQ(book->GetPageText(0), "Page");

  // A change on a hidden page (one being filled) does not count.
  wxCommandEvent change(wxEVT_TEXT);
  pages[2]->OnChange(change);
  EXPECT_FALSE(pages[2]->IsModified());

  EXPECT_TRUE(pages[0]->TransferDataFromWindow());
  // The refusing validator makes the transfer fail, and the page must then select itself in the
  // book so that the user sees what was refused.
  EXPECT_FALSE(pages[2]->TransferDataFromWindow());
  EXPECT_EQ(book->GetSelection(), 2);
  // The same event as before, but the failed transfer has made the page visible, so this time the
  // change counts.
  pages[2]->OnChange(change);
  EXPECT_TRUE(pages[2]->IsModified());
  frame->Destroy();
}

}  // namespace
