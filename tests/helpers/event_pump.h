// Runs the toolkit's events (timers, posted events, idle handlers) until a
// condition holds or the time is up, so GUI tests wait for what they expect
// instead of sleeping.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>

namespace pvx_test {

// Handles events until done() holds. Every caller waits for something that
// must happen, so the bound only stops a test that is stuck: it is never
// shorter than a loaded machine under the sanitizers may need (a test run
// next to a dozen others has taken over ten seconds to enter an archive),
// whatever the caller names. Waiting for something NOT to happen needs a
// wait of its own.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 30000) {
  constexpr int kLeast = 30000;
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(milliseconds < kLeast ? kLeast : milliseconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    loop.DispatchTimeout(10);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
  return done();
}

// Handles events for a fixed time: for a test that checks something did NOT
// happen, or that lets what is already queued run. No condition ends it early.
inline void PumpFor(int milliseconds) {
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    loop.DispatchTimeout(10);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

// Presses a key through the display server and waits until its release and
// the releases of its modifier keys have come back to the program (its press,
// and what the press did, came first), however long a loaded machine takes;
// then runs the commands it posted.
inline void PressKey(int key, int modifiers = wxMOD_NONE) {
  struct KeyUpCounter : wxEventFilter {
    int ups = 0;
    int FilterEvent(wxEvent& event) override {
      if (event.GetEventType() == wxEVT_KEY_UP) ++ups;
      return Event_Skip;
    }
  } counter;
  wxEvtHandler::AddFilter(&counter);
  wxUIActionSimulator sim;
  sim.Char(key, modifiers);
  int releases = 1;
  for (int modifier : {wxMOD_CONTROL, wxMOD_ALT, wxMOD_SHIFT, wxMOD_META})
    if (modifiers & modifier) ++releases;
  PumpUntil([&] { return counter.ups >= releases; }, 10000);
  wxEvtHandler::RemoveFilter(&counter);
  wxTheApp->ProcessPendingEvents();
}

}  // namespace pvx_test
