/*
 * Tries the window helpers on real wxWidgets windows: status texts, splitters, wxAui layouts,
 * styles, minimum sizes and visibility. Each test gets a new frame from the fixture, hangs its own
 * windows below it and reads the result back from the toolkit. The frame starts hidden, so a test
 * that needs windows to count as visible has to show it first.
 */
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "helpers/winutil.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

struct WinUtilFrame : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(0, 0), wxSize(500, 400));
  // Destroying the frame also deletes its child windows, which is why the tests create panels and
  // buttons with new and never delete them.
  ~WinUtilFrame() override { frame->Destroy(); }
};

}  // namespace

TEST_F(WinUtilFrame, StatusTextsGoToTheFrameOfTheWindow) {
  auto* panel = new wxPanel(frame);
  EXPECT_FALSE(SetFrameStatusText("x", panel));  // no status bar yet
  wxStatusBar* bar = frame->CreateStatusBar();
  EXPECT_TRUE(SetFrameStatusText("ready", panel));
  EXPECT_EQ(bar->GetStatusText(0), "ready");
  // Push keeps the text that was showing, so the matching pop brings "ready" back.
  EXPECT_TRUE(PushFrameStatusText("working", panel));
  EXPECT_EQ(bar->GetStatusText(0), "working");
  EXPECT_TRUE(PopFrameStatusText(panel));
  EXPECT_EQ(bar->GetStatusText(0), "ready");

  // A window inside a dialog has no frame: nothing changes.
  wxDialog dialog(frame, wxID_ANY, "d");
  // The dialog's parent is the frame, yet the search for a frame does not go past the dialog.
  auto* inside = new wxButton(&dialog, wxID_OK);
  EXPECT_FALSE(PushFrameStatusText("lost", inside));
  EXPECT_FALSE(PopFrameStatusText(inside));
  EXPECT_EQ(bar->GetStatusText(0), "ready");
}

TEST_F(WinUtilFrame, SplitterToggleAndPositions) {
  auto* splitter = new wxSplitterWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(500, 400));
  auto* left = new wxPanel(splitter);
  auto* right = new wxPanel(splitter);
  // The splitter starts unsplit with right as its only window; left is its child but takes no part
  // yet, so it is hidden by hand.
  splitter->Initialize(right);
  left->Hide();
  frame->Show();

  // The first toggle splits with left as the first window and the sash at 150. The second one
  // undoes that: left is hidden and right is the single window again.
  ToggleSplitterWindow(splitter, left, right, nullptr, 150);
  EXPECT_TRUE(splitter->IsSplit());
  EXPECT_TRUE(left->IsShown());
  EXPECT_EQ(splitter->GetWindow1(), left);
  EXPECT_EQ(splitter->GetSashPosition(), 150);
  ToggleSplitterWindow(splitter, left, right, nullptr, 150);
  EXPECT_FALSE(splitter->IsSplit());
  EXPECT_FALSE(left->IsShown());
  EXPECT_EQ(splitter->GetWindow1(), right);

  splitter->SplitVertically(left, right, 100);
  // The second toggle hid left, so it is shown again to give the checks below a visible window to
  // start from.
  left->Show();
  // The two calls differ in both the window and the position; only the one that names left closes
  // the split and hides that window.
  ApplySplitterPosition(splitter, nullptr, 3);
  EXPECT_TRUE(splitter->IsSplit());
  EXPECT_TRUE(left->IsShown());
  ApplySplitterPosition(splitter, left, 2);
  EXPECT_FALSE(splitter->IsSplit());
  EXPECT_FALSE(left->IsShown());
}

TEST_F(WinUtilFrame, AuiSnapshotBringsTheLayoutBack) {
  wxAuiManager manager(frame);
  auto* tools = new wxTextCtrl(frame, wxID_ANY);
  auto* centre = new wxPanel(frame);
  manager.AddPane(tools, wxAuiPaneInfo().Name("tools").Left());
  manager.AddPane(centre, wxAuiPaneInfo().Name("centre").CenterPane());
  manager.Update();
  // A newly reserved id keeps the command from meaning anything else in this program.
  const int command = wxWindow::NewControlId();
  {
    // While it lives, the snapshot answers the command by loading the layout it saved when it was
    // made. The inner block ends its life, so the same command can be sent again without it.
    wxAuiPerspective snapshot(&manager, command);
    EXPECT_EQ(snapshot.GetSaved(), manager.SavePerspective());
    manager.GetPane(tools).Hide();
    manager.Update();
    ASSERT_FALSE(manager.GetPane(tools).IsShown());
    wxCommandEvent event(wxEVT_MENU, command);
    // ProcessEvent runs the handlers before it returns, so the pane can be checked at once.
    frame->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(manager.GetPane(tools).IsShown());
  }
  // The snapshot is gone: the command does nothing any more.
  manager.GetPane(tools).Hide();
  wxCommandEvent event(wxEVT_MENU, command);
  frame->GetEventHandler()->ProcessEvent(event);
  EXPECT_FALSE(manager.GetPane(tools).IsShown());
  // The manager is a local and dies before the fixture destroys the frame, so it is detached while
  // both still exist.
  manager.UnInit();
}

// The stored layout keeps what the user sized (a pane's dock) and leaves out
// the docks of tool bars, whose size the manager works out from the bars: a
// window closed before its first layout would store the minimum instead.
TEST_F(WinUtilFrame, StoredLayoutLeavesOutTheDocksOfToolBars) {
  wxAuiManager manager(frame);
  auto* bar = new wxPanel(frame);
  bar->SetMinSize(wxSize(200, 30));
  auto* side = new wxPanel(frame);
  auto* centre = new wxPanel(frame);
  manager.AddPane(bar, wxAuiPaneInfo().Name("bar").ToolbarPane().Top());
  manager.AddPane(side, wxAuiPaneInfo().Name("side").Left().BestSize(120, 100));
  manager.AddPane(centre, wxAuiPaneInfo().Name("centre").CenterPane());
  manager.Update();
  const wxString full = manager.SavePerspective();
  const wxString stored = SaveAuiPerspectiveWithoutBarDocks(manager);
  const wxAuiPaneInfo& barPane = manager.GetPane("bar");
  // The key is built from the pane's own values, since the manager may settle the layer and row
  // itself. A bar docked at the top (direction 1) in layer 10, row 0 has the key
  // "dock_size(1,10,0)=".
  const wxString barDock = wxString::Format("dock_size(%d,%d,%d)=", barPane.dock_direction,
                                            barPane.dock_layer, barPane.dock_row);
  // Without this entry in the full text, its absence from the stored one would prove nothing.
  ASSERT_NE(full.Find(barDock), wxNOT_FOUND) << full;
  EXPECT_EQ(stored.Find(barDock), wxNOT_FOUND) << stored;
  EXPECT_NE(stored.Find("dock_size(4,0,0)="), wxNOT_FOUND) << stored;  // the side pane's
  // Every entry ends with "|", so the length check below takes off the bar's entry and one more
  // character: "dock_size(1,10,0)=32" would account for 20 + 1 = 21.
  EXPECT_TRUE(stored.EndsWith("|")) << stored;
  // Everything else is as the manager gave it, and it loads back.
  EXPECT_EQ(stored.Length(),
            full.Length() - (full.Mid(full.Find(barDock)).BeforeFirst('|').Length() + 1));
  EXPECT_TRUE(manager.LoadPerspective(stored, true));
  EXPECT_TRUE(manager.GetPane("bar").IsShown());
  EXPECT_EQ(manager.GetPane("side").dock_direction, wxAUI_DOCK_LEFT);
  manager.UnInit();
}

TEST_F(WinUtilFrame, SmallWindowRules) {
  auto* panel = new wxPanel(frame);
  auto* button = new wxButton(panel, wxID_ANY, "A somewhat long label");
  SetLabelIfChanged(button, "A somewhat long label");
  EXPECT_EQ(button->GetLabel(), "A somewhat long label");
  // Only the case of the first letter differs, and that already counts as a change.
  SetLabelIfChanged(button, "a somewhat long label");
  EXPECT_EQ(button->GetLabel(), "a somewhat long label");

  // The second argument names the style bits to remove, the third those to add.
  ChangeWindowStyle(panel, wxTAB_TRAVERSAL, wxBORDER_SIMPLE);
  EXPECT_FALSE(panel->HasFlag(wxTAB_TRAVERSAL));
  EXPECT_TRUE(panel->HasFlag(wxBORDER_SIMPLE));

  SetStayOnTop(frame, true);
  EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));
  EXPECT_TRUE(frame->HasFlag(wxCAPTION));
  SetStayOnTop(frame, false);
  EXPECT_FALSE(frame->HasFlag(wxSTAY_ON_TOP));

  auto* other = new wxButton(panel, wxID_ANY, "B");
  button->SetMinSize(wxSize(40, 20));
  other->SetMinSize(wxSize(90, 30));
  MatchWindowWidths(button, other);
  // Both buttons get the larger minimum width, max(40, 90) = 90, and keep their own heights.
  EXPECT_EQ(button->GetMinSize(), wxSize(90, 20));
  EXPECT_EQ(other->GetMinSize(), wxSize(90, 30));

  // No window at all counts as shown. For a real one, a single hidden ancestor is enough for
  // false, whatever the button's own state.
  EXPECT_TRUE(IsShownWithAncestors(nullptr));
  EXPECT_FALSE(IsShownWithAncestors(button));  // the frame is hidden
  frame->Show();
  EXPECT_TRUE(IsShownWithAncestors(button));
  panel->Hide();
  EXPECT_FALSE(IsShownWithAncestors(button));
}
