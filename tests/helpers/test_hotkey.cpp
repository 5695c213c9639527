#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <chrono>

#include "helpers/hotkey.h"
#include "event_pump.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include "wx_test_app.h"

PVX_WX_TEST_APP();

// Under X11 (Xvfb) the grab takes the key whatever window has the focus and
// the registering window gets the hot-key event with the entry's id.
TEST(HotKey, GrabbedKeyReachesTheWindow) {
  ASSERT_TRUE(HotKeysAvailable());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  int received = 0;
  frame->Bind(PVX_EVT_HOTKEY, [&](wxKeyEvent& e) { received = e.GetId(); });
  const wxAcceleratorEntry entry(wxACCEL_CTRL | wxACCEL_SHIFT, 'J', 777);
  wxString error;
  ASSERT_TRUE(RegisterHotKeyEntry(frame, entry, false, &error)) << error;
  EXPECT_FALSE(RegisterHotKeyEntry(frame, entry, false, &error));
  EXPECT_FALSE(error.empty());

  wxUIActionSimulator sim;
  sim.Char('j', wxMOD_CONTROL | wxMOD_SHIFT);
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!received && std::chrono::steady_clock::now() < deadline) {
    loop.DispatchTimeout(100);
    wxTheApp->ProcessPendingEvents();
  }
  EXPECT_EQ(received, 777);

  EXPECT_TRUE(UnregisterHotKeyEntry(frame, entry));
  EXPECT_FALSE(UnregisterHotKeyEntry(frame, entry));
  frame->Destroy();
}

// A hot key held down (or released late by a loaded machine) repeats its
// press: the window hears it once, or a toggle would show and hide it again.
TEST(HotKey, AHeldKeyIsOneHotKey) {
  ASSERT_TRUE(HotKeysAvailable());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  int received = 0;
  frame->Bind(PVX_EVT_HOTKEY, [&](wxKeyEvent&) { ++received; });
  const wxAcceleratorEntry entry(wxACCEL_CTRL | wxACCEL_SHIFT, 'K', 778);
  ASSERT_TRUE(RegisterHotKeyEntry(frame, entry, false, nullptr));

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // The display repeats a held key after its delay, at its rate.
  unsigned delay = 0, interval = 0;
  const bool rate = XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval);
  XCloseDisplay(display);
  ASSERT_TRUE(rate);
  wxUIActionSimulator sim;
  sim.KeyDown('k', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return received > 0; }));
  // Held for the delay and several repeats.
  pvx_test::PumpFor(static_cast<int>(delay + 6 * interval) + 200);
  sim.KeyUp('k', wxMOD_CONTROL | wxMOD_SHIFT);
  pvx_test::PumpFor(200);
  EXPECT_EQ(received, 1);

  // The next press is a hot key again.
  sim.Char('k', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return received == 2; }));
  EXPECT_TRUE(UnregisterHotKeyEntry(frame, entry));
  frame->Destroy();
}

TEST(HotKey, KeysThatCannotBeGrabbedAreRefusedWithAReason) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  wxString error;
  EXPECT_FALSE(
      RegisterHotKeyEntry(frame, wxAcceleratorEntry(wxACCEL_CTRL, WXK_NONE, 1), false, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(
      RegisterHotKeyEntry(nullptr, wxAcceleratorEntry(wxACCEL_CTRL, 'A', 2), false, &error));
  EXPECT_FALSE(error.empty());
  frame->Destroy();
}
