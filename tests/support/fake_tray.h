// A stand-in for the desktop's notification area on the test's X display:
// while it lives, a window of its own holds the selection by which programs
// find a tray host, so the toolkit takes tray icons as shown. Nothing is
// drawn; the icon's docking request goes unanswered.
#pragma once

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "filesystem/fs_test_util.h"

namespace pvx_test {

class FakeTrayHost {
 public:
  FakeTrayHost() {
    // The display was made for this test a moment ago; a busy machine may
    // keep its first connections waiting: a bounded wait for one.
    if (!wait_until([this] { return (display_ = XOpenDisplay(nullptr)) != nullptr; }, 10, 10))
      return;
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
  bool ok() const { return display_ && XGetSelectionOwner(display_, selection_) == window_; }
  // Why ok() is false, for a failure's message.
  std::string why() const {
    if (!display_) return std::string("no connection to the display ") + XDisplayName(nullptr);
    char text[64];
    std::snprintf(text, sizeof text, "the tray selection's owner is 0x%lx, not 0x%lx",
                  static_cast<unsigned long>(XGetSelectionOwner(display_, selection_)),
                  static_cast<unsigned long>(window_));
    return text;
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom selection_ = 0;
};

}  // namespace pvx_test
