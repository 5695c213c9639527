/*
 * Checks the window placement helpers: a placement is stored in a wxConfig as the text
 * "state,x,y,width,height", read back, fitted into the work area of a display and applied to a
 * real wxFrame. Expected values are worked out from the client area of display 0 rather than from
 * a fixed screen size. The last tests turn menu positions into client coordinates and post menu
 * commands, which arrive only once the pending events are processed.
 */
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/winplacement.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

struct Config {
  wxFileConfig config{"pvx-test", "Orvisk", "", "", 0};
  // Keys are relative to this path, so a test that writes "WndPos/f" and a helper that is given
  // only "f" meet at "/Frame/WndPos/f".
  Config() { config.SetPath("/Frame"); }
};

wxRect WorkArea() { return wxDisplay(0u).GetClientArea(); }

}  // namespace

TEST(WindowPlacement, SaveAndLoadUseTheStoredFormat) {
  Config c;
  ASSERT_TRUE(SaveWindowPlacement(&c.config, "main", wxRect(10, 20, 300, 200), 2));
  EXPECT_EQ(c.config.Read("/Frame/WndPos/main", ""), "2,10,20,300,200");
  wxRect rect;
  int state = -1;
  ASSERT_TRUE(LoadWindowPlacement(&c.config, "main", rect, state));
  EXPECT_EQ(rect, wxRect(10, 20, 300, 200));
  EXPECT_EQ(state, 2);

  // An empty entry, one with four numbers instead of five, and five fields that are not numbers
  // are all refused.
  for (const char* bad : {"", "1,2,3,4", "a,b,c,d,e"}) {
    c.config.Write("WndPos/bad", bad);
    EXPECT_FALSE(LoadWindowPlacement(&c.config, "bad", rect, state)) << bad;
  }
  EXPECT_FALSE(LoadWindowPlacement(&c.config, "missing", rect, state));
}

// A placement stored on another screen (larger, or placed left of or above
// the current one) comes back inside the work area.
TEST(WindowPlacement, StoredRectanglesAreFittedIntoTheWorkArea) {
  const wxRect area = WorkArea();
  // A rectangle that fits is only shifted, while one that is too large is cut to the area.
  // GetRight() is the last column inside: with x 0 and width 1000 it is 999, so a window 200 wide
  // ends up at 800 and covers 800 to 999.
  struct Case {
    wxRect stored;
    wxRect expected;
  } cases[] = {
      {wxRect(10, 10, 200, 100), wxRect(area.x + 10, area.y + 10, 200, 100)},
      {wxRect(50, 5, area.width + 500, 100), wxRect(area.x, area.y + 5, area.width, 100)},
      {wxRect(-3000, -2000, 200, 100), wxRect(area.x, area.y, 200, 100)},
      {wxRect(area.GetRight() + 4000, 10, 200, 100),
       wxRect(area.GetRight() + 1 - 200, area.y + 10, 200, 100)},
      {wxRect(0, 0, area.width * 3, area.height * 3), area},
  };
  for (const Case& c : cases) {
    wxRect stored = c.stored;
    // Small offsets in the table count from the work area's corner and become screen coordinates
    // here; with area.x 50, a stored 10 becomes 60. Coordinates outside this range, such as -3000,
    // are already meant as they stand.
    if (stored.x >= 0 && stored.x < area.width) stored.x += area.x;
    if (stored.y >= 0 && stored.y < area.height) stored.y += area.y;
    EXPECT_EQ(FitRectToWorkArea(stored), c.expected) << stored.x << "," << stored.y;
  }
}

TEST(WindowPlacement, RestoreMovesTheWindowAndMalformedEntriesLeaveItAlone) {
  Config c;
  const wxRect area = WorkArea();
  auto* frame =
      new wxFrame(nullptr, wxID_ANY, "t", wxPoint(area.x + 5, area.y + 5), wxSize(150, 120));
  // The entry starts two area widths to the right and is 100 pixels too wide, so both its x and
  // its width have to be corrected.
  c.config.Write("WndPos/f", wxString::Format("0,%d,7,%d,90", area.width * 2, area.width + 100));
  ASSERT_TRUE(RestoreWindowPlacement(&c.config, "f", frame, true, false));
  EXPECT_EQ(frame->GetPosition().x, area.x);
  EXPECT_EQ(frame->GetSize().x, area.width);

  frame->SetSize(area.x + 5, area.y + 5, 150, 120);
  c.config.Write("WndPos/g", "0,1,2");
  EXPECT_FALSE(RestoreWindowPlacement(&c.config, "g", frame, true, false));
  EXPECT_EQ(frame->GetRect(), wxRect(area.x + 5, area.y + 5, 150, 120));

  // Saving a normal window stores its geometry with state 0.
  ASSERT_TRUE(SaveWindowPlacementOf(&c.config, "h", frame));
  EXPECT_EQ(c.config.Read("WndPos/h", ""),
            wxString::Format("0,%d,%d,150,120", area.x + 5, area.y + 5));
  frame->Destroy();
}

TEST(WindowPlacement, FullScreenStatePostsTheFullScreenCommand) {
  Config c;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  int received = 0;
  frame->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++received; }, XRCID("view_fullscreen"));
  c.config.Write("WndPos/f", "3,10,10,200,100");
  // The last argument decides whether state 3 may post the command: with false nothing arrives
  // even after the queue has run, with true exactly one event does.
  ASSERT_TRUE(RestoreWindowPlacement(&c.config, "f", frame, true, false));
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(received, 0);
  ASSERT_TRUE(RestoreWindowPlacement(&c.config, "f", frame, true, true));
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(received, 1);
  frame->Destroy();
}

TEST(WindowPlacement, PlaceWindowOnScreenTakesTheShareOfTheWorkArea) {
  const wxRect area = WorkArea();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  PlaceWindowOnScreen(frame, wxPoint(3, 4), wxDefaultSize, 10);
  // This is 80 percent in integer arithmetic: a work area 1024 wide gives 81920 / 100, cut down to
  // 819.
  EXPECT_EQ(frame->GetSize(), wxSize(40 * area.width * 2 / 100, 40 * area.height * 2 / 100));
  frame->Destroy();
}

TEST(WindowPlacement, ContextMenuPositions) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t", wxPoint(50, 50), wxSize(200, 150));
  frame->Show();
  // wxDefaultPosition stands for a menu opened from the keyboard. ContextMenuPosToClient accepts
  // it unchanged, and ContextMenuPosOrRectCentre puts the centre of the rectangle in its place: 10
  // + 30 / 2 = 25 and 20 + 40 / 2 = 40.
  wxPoint keyboard = wxDefaultPosition;
  EXPECT_TRUE(ContextMenuPosToClient(frame, keyboard));
  EXPECT_EQ(keyboard, wxDefaultPosition);
  wxPoint centre = wxDefaultPosition;
  EXPECT_TRUE(ContextMenuPosOrRectCentre(frame, centre, wxRect(10, 20, 30, 40)));
  EXPECT_EQ(centre, wxPoint(25, 40));
  wxPoint inside = frame->ClientToScreen(wxPoint(5, 5));
  EXPECT_TRUE(ContextMenuPosToClient(frame, inside));
  EXPECT_EQ(inside, wxPoint(5, 5));
  wxPoint outside = frame->ClientToScreen(wxPoint(-20, 5));
  EXPECT_FALSE(ContextMenuPosToClient(frame, outside));
  frame->Destroy();
}

TEST(WindowPlacement, PostCommandEventIsQueued) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  int id = 0;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { id = e.GetId(); });
  PostMenuCommand(frame, 4711);
  // Still 0, because the command waits in the queue and the handler has not run yet.
  EXPECT_EQ(id, 0);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(id, 4711);
  EXPECT_FALSE(AppendAboutToSystemMenu(frame, nullptr));
  frame->Destroy();
}
