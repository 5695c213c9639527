// A stand-in for the desktop's notification area on the test's X display:
// while it lives, a window of its own holds the selection by which programs
// find a tray host, so the toolkit takes tray icons as shown. Nothing is
// drawn; the icon's docking request goes unanswered.
#pragma once

#include <X11/Xlib.h>

#include <cstdio>

namespace pvx_test {

class FakeTrayHost {
 public:
  FakeTrayHost() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 1, 1, 0, 0, 0);
    char name[32];
    std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
    selection_ = XInternAtom(display_, name, False);
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    XSync(display_, False);
  }
  ~FakeTrayHost() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  FakeTrayHost(const FakeTrayHost&) = delete;
  FakeTrayHost& operator=(const FakeTrayHost&) = delete;

  // Whether the selection is held (false without a display).
  bool ok() const {
    return display_ && XGetSelectionOwner(display_, selection_) == window_;
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom selection_ = 0;
};

}  // namespace pvx_test
