// Runs the toolkit's events (timers, posted events, idle handlers) until a
// condition holds or the time is up, so GUI tests wait for what they expect
// instead of sleeping.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>

namespace pvx_test {

inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  wxEventLoop loop;
  wxEventLoopActivator active(&loop);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    loop.DispatchTimeout(10);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
  return done();
}

}  // namespace pvx_test
