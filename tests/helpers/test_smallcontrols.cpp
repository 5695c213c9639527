/*
 * Checks a set of small controls by building each one in a frame and calling its methods or
 * handing it made-up events. The events go straight to the control's event handler, so no real
 * mouse, keyboard or focus change is needed. Some effects come later than the call that causes
 * them, and those tests run the pending events or the idle work themselves before they look at the
 * result.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/tooltip.h>

#include "helpers/listtreecmds.h"
#include "helpers/smallcontrols.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

// Each test gets a new frame as the parent of its controls. The controls are made with new and not
// deleted by the tests, because the frame deletes its children.
class SmallControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(400, 300));
  }
  void TearDown() override { frame->Destroy(); }
  wxFrame* frame = nullptr;
};

TEST_F(SmallControlsTest, CheckListClickOnTheRowToggles) {
  auto* list = new CCheckListBox;
  list->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
  list->Append("first");
  list->Append("second");
  int toggled = -1, events = 0;
  list->Bind(wxEVT_CHECKLISTBOX, [&](wxCommandEvent& event) {
    ++events;
    toggled = event.GetInt();
  });
  frame->Show();
  list->Update();
  // A point on the text of the second row, found the way the control finds it.
  wxPoint row(100, 0);
  while (row.y < 200 && list->HitTest(row) != 1) ++row.y;
  // The search above also ends when it runs out of rows at y = 200, so the hit is checked again
  // before the point is used.
  ASSERT_EQ(list->HitTest(row), 1);
  wxMouseEvent click(wxEVT_LEFT_DOWN);
  click.SetPosition(row);
  click.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(click);
  EXPECT_TRUE(list->IsChecked(1));
  EXPECT_EQ(list->GetSelection(), 1);
  // One click must give one event; the control's own handling and the toolkit's must not both
  // report it.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(toggled, 1);

  wxPoint below(100, 199);
  // The second half runs only if the point really lies below the last row; there a click changes
  // nothing.
  if (list->HitTest(below) == wxNOT_FOUND) {
    click.SetPosition(below);
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(list->IsChecked(0));
  }
}

// Stands in for the owner of an edit: it notes the cancel flag of each EndEdit call in order, and
// does not end or destroy anything.
class RenameField : public wxBlockingTextCtrl {
 public:
  void EndEdit(bool cancel) override { ended.push_back(cancel); }
  std::vector<bool> ended;
};

TEST_F(SmallControlsTest, RenameFieldEndsOnEnterAndEscape) {
  auto* field = new RenameField;
  field->Create(frame, wxID_ANY, "report.txt");
  field->m_editing = true;
  // Escape comes first and must cancel (true); Enter comes second and must accept (false). The
  // field takes both keys because EndEdit here leaves it alive.
  for (int key : {WXK_ESCAPE, WXK_RETURN}) {
    wxKeyEvent press(wxEVT_KEY_DOWN);
    press.m_keyCode = key;
    press.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(press);
  }
  ASSERT_EQ(field->ended.size(), 2u);
  EXPECT_TRUE(field->ended[0]);
  EXPECT_FALSE(field->ended[1]);
}

TEST_F(SmallControlsTest, RenameFieldLosingFocusGoesWithoutEndingTheEdit) {
  auto* field = new RenameField;
  field->Create(frame, wxID_ANY, "report.txt");
  field->m_editing = true;
  wxWindowID id = field->GetId();
  wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
  lost.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(lost);
  EXPECT_TRUE(field->ended.empty());
  // The field cannot be deleted while its own focus handler is still running, so it is only put on
  // the list for later.
  EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(field));
  // Idle processing carries out the deletion, after which the frame no longer knows the id.
  wxTheApp->ProcessIdle();
  EXPECT_EQ(frame->FindWindow(id), nullptr);
}

// The field starts with the base name or the whole name selected; a Ctrl+A
// that comes before the first idle time (a fast typist) keeps its effect.
TEST_F(SmallControlsTest, RenameFieldStartSelection) {
  for (bool ctrlAFirst : {false, true})
    for (bool baseName : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "base name " << baseName << ", Ctrl+A first " << ctrlAFirst);
      auto* field = new RenameField;
      // Chosen before Create, as it decides what the field selects when it starts.
      field->m_selectBaseName = baseName;
      field->Create(frame, wxID_ANY, "report.txt");
      if (ctrlAFirst) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'A';
        key.m_controlDown = true;
        key.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(key);
      }
      // Runs what Create left queued, the point at which a late start selection could overwrite
      // that of Ctrl+A.
      wxTheApp->ProcessPendingEvents();
      long from = 0, to = 0;
      field->GetSelection(&from, &to);
      EXPECT_EQ(from, 0);
      // "report" has 6 characters and "report.txt" has 10. So 6 is expected only for the base name
      // without Ctrl+A, and 10 in the other three combinations.
      EXPECT_EQ(to, baseName && !ctrlAFirst ? 6 : 10);
      field->Destroy();
    }
}

TEST_F(SmallControlsTest, SplitterRefusesFullCollapseAndDoubleClickUnsplits) {
  auto* splitter = new wxSplitterWindowEx(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
  auto* left = new wxPanel(splitter);
  auto* right = new wxPanel(splitter);
  splitter->SetMinimumPaneSize(20);
  splitter->SplitVertically(left, right, 100);
  // A sash at the full width would leave the second pane no room, so the move is refused, while
  // 150 of about 300 is accepted.
  EXPECT_FALSE(splitter->OnSashPositionChange(splitter->GetClientSize().x));
  EXPECT_TRUE(splitter->OnSashPositionChange(150));
  splitter->OnDoubleClickSash(100, 10);
  EXPECT_FALSE(splitter->IsSplit());
  // The left pane is the one that goes, and the right pane takes its place as the first window.
  EXPECT_EQ(splitter->GetWindow1(), right);
}

TEST_F(SmallControlsTest, DownloadButtonAddress) {
  auto* fresh = new CDownloadButton;
  fresh->Create(frame, wxID_ANY, "");
  // With no label and no address the button is disabled and gets the standard label.
  fresh->SetURL("");
  EXPECT_FALSE(fresh->IsEnabled());
  EXPECT_EQ(fresh->GetLabel(), _("&Download"));
  auto* set = new CDownloadButton;
  set->Create(frame, wxID_ANY, "Get");
  set->SetURL("https://example.invalid/file");
  EXPECT_EQ(set->GetToolTipText(), "https://example.invalid/file");
  // This button has a label of its own and has had an address. Clearing the address neither
  // disables it nor changes the label.
  set->SetURL("");
  EXPECT_TRUE(set->IsEnabled());
  EXPECT_EQ(set->GetLabel(), "Get");
}

TEST_F(SmallControlsTest, CopyListPushesAndRemovesItsHandler) {
  wxCopyListCtrl* list;
  {
    // This test loads no menu resources; the handler's missing menu is
    // reported through the log, which would open a message box.
    wxLogNull quiet;
    list = new wxCopyListCtrl(frame, wxID_ANY);
  }
  ASSERT_NE(list->GetCopyHandler(), nullptr);
  // The copy handler must be on top of the list's handler stack, so that it sees the events before
  // the list itself does.
  EXPECT_EQ(list->GetEventHandler(), list->GetCopyHandler());
  list->Destroy();  // must leave no handler on the stack (the toolkit checks)
  wxTheApp->ProcessIdle();
}

}  // namespace
