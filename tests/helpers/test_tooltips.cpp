/*
 * Tests event helpers around windows: a one-time idle notice, the Escape and Ctrl+Tab keys,
 * routing of menu events to the focused window, and tooltips. A fixture gives each test its own
 * frame. Some tests hand events straight to a handler, which needs no display activity; others
 * simulate real keys and mouse moves, for which the frame must be shown and pending events handled
 * first. Counters raised in bound handlers show how often something arrived.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include "helpers/tooltips.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

struct TooltipFrame : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(0, 0), wxSize(400, 300));
  // A frame is a top-level window, so Destroy defers its deletion to idle time and does not pull
  // it away under events still waiting.
  ~TooltipFrame() override { frame->Destroy(); }
  // Runs the idle handlers once, as the event loop does when it has nothing
  // else to do.
  static void RunIdle() {
    // Posted events are handled first, so that whatever they cause is already done when the idle
    // handlers run.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
};

// Names the row in its text and counts the calls, so a test can tell that no text was requested
// from one that happened to be the same.
struct RowTips : ListCtrlToolTipTimer {
  using ListCtrlToolTipTimer::ListCtrlToolTipTimer;
  wxString GetToolTipText(long row) override {
    ++asked;
    return wxString::Format("row %ld", row);
  }
  int asked = 0;
};

}  // namespace

TEST_F(TooltipFrame, IdleOnceFiresOnceAtTheFirstIdleEvent) {
  int fired = 0;
  frame->Bind(PVX_EVT_IDLE_ONCE, [&](wxIdleEvent&) { ++fired; });
  wxIdleOnceEvtHandler once(frame);
  EXPECT_FALSE(once.HasFired());
  wxIdleEvent idle;
  idle.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(idle);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(once.HasFired());
  // Both a second direct event and a real idle round must leave the count at 1, as the handler has
  // done its work with the first.
  frame->GetEventHandler()->ProcessEvent(idle);
  RunIdle();
  EXPECT_EQ(fired, 1);
}

TEST_F(TooltipFrame, IdleOnceDestroyedEarlyNeverFires) {
  int fired = 0;
  frame->Bind(PVX_EVT_IDLE_ONCE, [&](wxIdleEvent&) { ++fired; });
  // Deleted before any idle event arrives, so the handler must have unhooked itself from the
  // frame; otherwise the next event would reach a dead object.
  delete new wxIdleOnceEvtHandler(frame);
  wxIdleEvent idle;
  frame->GetEventHandler()->ProcessEvent(idle);
  RunIdle();
  EXPECT_EQ(fired, 0);
}

// The application keeps the top window's handler until its own end, after
// every window is gone: deleting it then touches nothing of the window, even
// when the window never had an idle event. A child's end changes nothing.
TEST_F(TooltipFrame, IdleOnceHandlerOutlivesItsWindow) {
  wxFrame* top = new wxFrame(nullptr, wxID_ANY, "top");
  auto* once = new wxIdleOnceEvtHandler(top);
  // The destroy event of a child travels up to its parent. The handler has to compare the event's
  // window with its own, or it would take the end of this panel for the end of the frame.
  delete new wxPanel(top);
  EXPECT_FALSE(once->HasFired());
  // A direct delete removes the frame at once, whereas Destroy would wait for idle time and the
  // handler would go first.
  delete top;
  delete once;
}

TEST_F(TooltipFrame, IdleOnceHandlerMayDeleteItself) {
  auto* once = new wxIdleOnceEvtHandler(frame);
  bool fired = false;
  frame->Bind(PVX_EVT_IDLE_ONCE, [&](wxIdleEvent&) {
    fired = true;
    // The handler is deleted while it is still sending this event. Once the send returns it must
    // not touch its own members.
    delete once;
  });
  wxIdleEvent idle;
  frame->GetEventHandler()->ProcessEvent(idle);
  EXPECT_TRUE(fired);
}

TEST_F(TooltipFrame, EscapePostsExitAndStillReachesTheControl) {
  auto* text = new wxTextCtrl(frame, wxID_ANY);
  frame->Show();
  text->SetFocus();
  wxYield();
  int exits = 0, keys = 0;
  // Catching the exit command here counts it and keeps the frame from acting on it.
  frame->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++exits; }, wxID_EXIT);
  text->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE) ++keys;
    // Without Skip the text control would not get the key, and the "a" typed later would never
    // appear.
    e.Skip();
  });
  {
    wxEscKeyHandler esc(frame);
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    wxYield();
    RunIdle();
    // An ordinary key afterwards shows that typing still works and that it posts no second exit.
    sim.Char('a');
    wxYield();
    RunIdle();
  }
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(text->GetValue(), "a");
}

TEST_F(TooltipFrame, CtrlTabSwitchesBetweenTheTwoSides) {
  auto* left = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(0, 0), wxSize(100, 30));
  auto* right = new wxPanel(frame, wxID_ANY, wxPoint(150, 0), wxSize(100, 100));
  auto* inner = new wxButton(right, wxID_ANY, "b");
  frame->Show();
  left->SetFocus();
  wxYield();
  // Builds a key event by hand, so the function can be tested without simulated input; the two
  // refusals below each lack one half of the combination.
  auto key = [](int code, bool ctrl) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    return event;
  };
  EXPECT_FALSE(SwitchFocusOnCtrlTab(left, right, key(WXK_TAB, false)));
  EXPECT_FALSE(SwitchFocusOnCtrlTab(left, right, key('A', true)));
  EXPECT_TRUE(SwitchFocusOnCtrlTab(left, right, key(WXK_TAB, true)));
  wxYield();
  wxWindow* focus = wxWindow::FindFocus();
  // A panel may pass the focus on to its first child, so the button counts as the right side as
  // well.
  EXPECT_TRUE(focus == right || focus == inner);
  EXPECT_TRUE(SwitchFocusOnCtrlTab(left, right, key(WXK_TAB, true)));
  wxYield();
  EXPECT_EQ(wxWindow::FindFocus(), left);
  // A hidden target keeps the focus where it is, but the key is consumed.
  right->Hide();
  EXPECT_TRUE(SwitchFocusOnCtrlTab(left, right, key(WXK_TAB, true)));
  wxYield();
  EXPECT_EQ(wxWindow::FindFocus(), left);
}

TEST_F(TooltipFrame, RouteOnlyMenuAndUpdateEventsToTheFocusedWindow) {
  auto* a = new wxPanel(frame);
  auto* b = new wxPanel(frame);
  int atA = 0, atFrame = 0;
  a->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
    ++atA;
    e.Skip();  // would go up to the frame if it could
  });
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++atFrame; });
  wxWindow* windows[] = {a};
  wxCommandEvent menu(wxEVT_MENU, 42);
  menu.SetEventObject(frame);
  // The propagation level can be read just by stopping propagation, which returns the old level,
  // so it is put back at once. The later check compares against this value.
  const int level = menu.StopPropagation();
  menu.ResumePropagation(level);
  // Window b is focused but not in the array, so the event goes nowhere and a's counter stays at
  // 0.
  EXPECT_FALSE(RouteEventToFocusedWindow(windows, 1, menu, b));
  // The call reports false because the handler skipped the event. The frame's counter still stays
  // at 0: a command event would normally climb to the parent, so the routing has to block that for
  // the call and restore the level afterwards.
  EXPECT_FALSE(RouteEventToFocusedWindow(windows, 1, menu, a));  // skipped: not processed
  EXPECT_EQ(atA, 1);
  EXPECT_EQ(atFrame, 0);
  EXPECT_EQ(menu.StopPropagation(), level);  // the level was given back

  wxCommandEvent button(wxEVT_BUTTON, 42);
  // Window a is focused and listed, yet a button event is refused because of its type.
  EXPECT_FALSE(RouteEventToFocusedWindow(windows, 1, button, a));
  EXPECT_EQ(atA, 1);
  EXPECT_TRUE(IsMenuOrUpdateUIEvent(wxUpdateUIEvent(3)));
  EXPECT_FALSE(IsMenuOrUpdateUIEvent(button));
}

TEST_F(TooltipFrame, ListToolTipFollowsTheRowUnderTheMouse) {
  auto* list = new wxListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxLC_REPORT);
  list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 200);
  list->InsertItem(0, "zero");
  list->InsertItem(1, "one");
  frame->Show();
  wxYield();
  // The interval is long and the tests call OnToolTipTimer themselves, so they need not wait for
  // the timer.
  RowTips tips(list, 1000);
  tips.StartOnList();
  EXPECT_TRUE(tips.IsRunning());

  wxUIActionSimulator sim;
  // Outside the list: nothing changes.
  sim.MouseMove(frame->ClientToScreen(wxPoint(350, 250)));
  wxYield();
  // A known text shows whether the timer call replaces the tooltip even though the mouse is not
  // over the list.
  list->SetToolTip("keep");
  tips.OnToolTipTimer();
  EXPECT_EQ(tips.asked, 0);
  EXPECT_EQ(list->GetToolTipText(), "keep");

  wxRect row;
  ASSERT_TRUE(list->GetItemRect(1, row));
  // Aims at the middle of the row's height. The item rectangle is relative to the list and the
  // simulator wants screen coordinates, hence the conversion.
  sim.MouseMove(list->ClientToScreen(wxPoint(20, row.y + row.height / 2)));
  wxYield();
  tips.OnToolTipTimer();
  EXPECT_EQ(list->GetToolTipText(), "row 1");
  EXPECT_EQ(tips.m_lastItem, 1);
}

TEST_F(TooltipFrame, ToolTipTexts) {
  auto* text = new wxTextCtrl(frame, wxID_ANY);
  text->SetMaxLength(12);
  // The limit has to be set first, since the tooltip text is built from it.
  SetMaxLengthToolTip(text);
  EXPECT_EQ(text->GetToolTipText(), "Maximum length is 12");
  ResetToolTip(text, "other");
  EXPECT_EQ(text->GetToolTipText(), "other");
  // Setting the delay leaves the control without a tooltip, so a text that should remain must be
  // set after this call.
  InitToolTipDelay(text, 700);
  EXPECT_EQ(text->GetToolTip(), nullptr);
}
