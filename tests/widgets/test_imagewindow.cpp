// The zoomable image window's arithmetic (fitting, the zoom chain, zoom
// requests from others) and its painting, and the rectangle tracker's hit
// test, drag, limits and keys, driven by the events a user's mouse and keys
// make.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "widgets/imagewindow.h"
#include "widgets/recttracker.h"

PVX_WX_TEST_APP();

namespace {

struct Window {
  wxFrame* frame;
  wxImageWindowEx* image;
  Window(int cw, int ch, int iw, int ih) {
    frame = new wxFrame(nullptr, wxID_ANY, "image");
    image = new wxImageWindowEx;
    // No scroll bars: the client area is exactly the size given.
    image->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(cw, ch), 0);
    if (iw > 0) image->SetImage(wxImage(iw, ih, true));
    frame->SetClientSize(cw, ch);
    image->SetSize(cw, ch);
  }
  ~Window() { frame->Destroy(); }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    image->GetEventHandler()->ProcessEvent(event);
  }
};

}  // namespace

TEST(ImageWindow, FittingByMode) {
  Window big(800, 600, 1000, 500);
  EXPECT_EQ(big.image->GetFitZoom(), 80);
  big.image->RefitZoom();
  EXPECT_EQ(big.image->GetZoom(), 80);
  Window small(800, 600, 200, 100);
  EXPECT_EQ(small.image->GetFitZoom(), 400);
  small.image->RefitZoom();  // shrink to fit: a small picture stays at 100 %
  EXPECT_EQ(small.image->GetZoom(), 100);
  small.image->SetZoomMode(IMAGE_ZOOM_FIT);
  small.image->RefitZoom();
  EXPECT_EQ(small.image->GetZoom(), 400);
  // As wide as the window: fitted, since strictly smaller is needed for 100 %.
  Window exact(800, 600, 800, 100);
  exact.image->RefitZoom();
  EXPECT_EQ(exact.image->GetZoom(), 100);
  exact.image->SetZoomMode(IMAGE_ZOOM_SHRINK);
  Window wide(400, 300, 800, 100);
  wide.image->RefitZoom();
  EXPECT_EQ(wide.image->GetZoom(), 50);
  // An empty picture and an empty window have nothing to fit.
  Window none(800, 600, 0, 0);
  EXPECT_EQ(none.image->GetFitZoom(), 100);
  Window closed(0, 0, 100, 100);
  closed.image->SetSize(0, 0);
  EXPECT_EQ(closed.image->GetFitZoom(), 100);
}

TEST(ImageWindow, ZoomChainAndLimits) {
  Window w(400, 300, 100, 100);
  w.image->SetZoom(75);
  std::vector<int> chain;
  for (int i = 0; i < 6; ++i) {
    w.Command(wxID_ZOOM_IN);
    chain.push_back(w.image->GetZoom());
  }
  EXPECT_EQ(chain, (std::vector<int>{150, 300, 600, 1200, 1600, 1600}));
  EXPECT_EQ(w.image->GetZoomMode(), IMAGE_ZOOM_FIXED);
  w.image->SetZoom(3);
  w.Command(wxID_ZOOM_OUT);
  EXPECT_EQ(w.image->GetZoom(), 1);
  w.Command(wxID_ZOOM_OUT);
  EXPECT_EQ(w.image->GetZoom(), 1);
  // Fit toggled twice comes back to 100 % in the free mode.
  w.Command(wxID_ZOOM_FIT);
  EXPECT_EQ(w.image->GetZoomMode(), IMAGE_ZOOM_FIT);
  EXPECT_EQ(w.image->GetZoom(), 300);
  w.Command(wxID_ZOOM_FIT);
  EXPECT_EQ(w.image->GetZoomMode(), IMAGE_ZOOM_FREE);
  EXPECT_EQ(w.image->GetZoom(), 100);
  // Requests from another window: within the limits only; the window's
  // own notifications are not requests.
  wxZoomEvent tooMuch(w.image->GetId() + 1, 2000);
  w.image->GetEventHandler()->ProcessEvent(tooMuch);
  EXPECT_EQ(w.image->GetZoom(), 100);
  wxZoomEvent half(w.image->GetId() + 1, 50);
  w.image->GetEventHandler()->ProcessEvent(half);
  EXPECT_EQ(w.image->GetZoom(), 50);
  EXPECT_EQ(w.image->GetZoomMode(), IMAGE_ZOOM_FIXED);
  // A zoom change is told to the window's listeners after the event.
  int heard = 0;
  w.image->Bind(PVX_EVT_ZOOM, [&](wxZoomEvent& event) {
    if (event.GetId() == w.image->GetId()) heard = event.GetZoom();
    event.Skip();
  });
  w.image->SetZoom(200);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return heard == 200; }));
}

TEST(ImageWindow, PaintsThePictureCentredOverTheHatch) {
  Window w(100, 80, 20, 10);
  wxImage red(20, 10, false);
  red.SetRGB(wxRect(0, 0, 20, 10), 255, 0, 0);
  w.image->SetImage(red);
  w.image->SetBackgroundColour(*wxWHITE);
  w.image->SetBorderWidth(2);
  w.image->SetZoom(200);
  wxBitmap target(100, 80);
  {
    wxMemoryDC dc(target);
    w.image->OnDraw(dc);
  }
  const wxImage shot = target.ConvertToImage();
  // 40 x 20 at 200 %, centred: from (30, 30).
  EXPECT_EQ(w.image->GetImageOrigin(), wxPoint(30, 30));
  EXPECT_EQ(shot.GetRed(50, 40), 255);
  EXPECT_EQ(shot.GetGreen(50, 40), 0);
  // The frame is black around it, its line grown with the zoom.
  EXPECT_EQ(shot.GetRed(28, 40), 0);
  // The hatch of a white window is drawn in light grey, not white.
  bool grey = false;
  for (int x = 0; x < 20 && !grey; ++x)
    grey = shot.GetRed(x, 5) < 255 && shot.GetRed(x, 5) >= wxLIGHT_GREY->Red() - 40 &&
           shot.GetRed(x, 5) == shot.GetGreen(x, 5);
  EXPECT_TRUE(grey);
  // Below 100 % the scaled copy is shown at the scaled size.
  w.image->SetZoom(50);
  {
    wxMemoryDC dc(target);
    w.image->OnDraw(dc);
  }
  EXPECT_EQ(w.image->GetImageOrigin(), wxPoint(45, 38));
  EXPECT_EQ(target.ConvertToImage().GetRed(50, 40), 255);
}

namespace {

struct Tracked {
  wxFrame* frame;
  wxImageWindowEx* window;
  wxRectTracker* tracker;
  int changed = 0;
  Tracked() {
    frame = new wxFrame(nullptr, wxID_ANY, "tracker");
    window = new wxImageWindowEx;
    window->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), 0);
    // The mouse can be captured only by a window on the screen.
    frame->Show();
    tracker = new wxRectTracker(window, nullptr);
    window->PushEventHandler(tracker);
    window->Bind(PVX_EVT_TRACKER_CHANGED, [this](wxCommandEvent&) { ++changed; });
  }
  ~Tracked() {
    window->PopEventHandler(true);
    frame->Destroy();
  }
  void Mouse(wxEventType type, int x, int y, bool down) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.m_leftDown = down;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  void Drag(int x0, int y0, int x1, int y1) {
    Mouse(wxEVT_LEFT_DOWN, x0, y0, true);
    Mouse(wxEVT_MOTION, (x0 + x1) / 2, (y0 + y1) / 2, true);
    Mouse(wxEVT_MOTION, x1, y1, true);
    Mouse(wxEVT_LEFT_UP, x1, y1, false);
  }
  void Key(int code, bool shift = false, bool control = false) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = code;
    event.SetShiftDown(shift);
    event.SetControlDown(control);
    window->GetEventHandler()->ProcessEvent(event);
  }
};

}  // namespace

TEST(RectTracker, HitCodesOnlyTheHandlesGrabEdges) {
  Tracked t;
  t.tracker->SetRect(wxRect(10, 10, 100, 50));
  struct Case {
    int x, y, hit;
  } cases[] = {{5, 5, TRACKER_OUTSIDE},  {10, 10, TRACKER_TOP | TRACKER_LEFT},
               {60, 10, TRACKER_TOP},    {110, 10, TRACKER_TOP | TRACKER_RIGHT},
               {110, 35, TRACKER_RIGHT}, {110, 60, TRACKER_BOTTOM | TRACKER_RIGHT},
               {60, 60, TRACKER_BOTTOM}, {10, 60, TRACKER_BOTTOM | TRACKER_LEFT},
               {10, 35, TRACKER_LEFT},   {30, 10, TRACKER_INSIDE},
               {60, 35, TRACKER_INSIDE}, {111, 35, TRACKER_OUTSIDE}};
  for (const Case& c : cases)
    EXPECT_EQ(t.tracker->HitTest(wxPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST(RectTracker, DragsMovesAndTurnsOver) {
  Tracked t;
  // A new rectangle from the press point.
  t.Drag(20, 30, 120, 90);
  EXPECT_EQ(t.tracker->GetRect(), wxRect(20, 30, 101, 61));
  // A press on the frame between two handles moves it.
  t.Drag(40, 30, 50, 40);
  EXPECT_EQ(t.tracker->GetRect(), wxRect(30, 40, 101, 61));
  // The top-left handle dragged past the bottom-right corner: turned over, positive.
  t.Drag(30, 40, 200, 150);
  const wxRect r = t.tracker->GetRect();
  EXPECT_GE(r.width, 0);
  EXPECT_GE(r.height, 0);
  EXPECT_EQ(r.x, 131);
  EXPECT_EQ(r.y, 101);
  // A click outside removes it at once and says so.
  const int before = t.changed;
  t.Mouse(wxEVT_LEFT_DOWN, 5, 5, true);
  EXPECT_FALSE(t.tracker->HasRect());
  EXPECT_GT(t.changed, before);
  t.Mouse(wxEVT_LEFT_UP, 5, 5, false);
}

TEST(RectTracker, LimitsAndKeys) {
  Tracked t;
  t.tracker->SetLimits(wxRect(0, 0, 100, 100));
  t.tracker->SetRect(wxRect(80, 10, 30, 30));
  t.Key(WXK_RIGHT);
  EXPECT_EQ(t.tracker->GetRect(), wxRect(70, 10, 30, 30));
  t.tracker->SetRect(wxRect(80, 10, 30, 30));
  t.Key(WXK_RIGHT, true);
  EXPECT_EQ(t.tracker->GetRect(), wxRect(80, 10, 20, 30));
  t.tracker->SetLimits(wxRectTracker::NoRect());
  t.tracker->SetRect(wxRect(10, 10, 30, 30));
  t.Key(WXK_DOWN, false, true);
  EXPECT_EQ(t.tracker->GetRect(), wxRect(10, 20, 30, 30));
  t.Key(WXK_ESCAPE);
  EXPECT_FALSE(t.tracker->HasRect());
  // Nothing moves an empty rectangle.
  t.tracker->SetRect(wxRect(10, 10, 0, 5));
  t.Key(WXK_LEFT);
  EXPECT_EQ(t.tracker->GetRect(), wxRect(10, 10, 0, 5));
}
