// The titles of the processes' top windows, read from the X server the way
// the task list reads them: a shown window wins over a hidden one, the old
// Latin-1 name is turned into UTF-8, a window inside a window manager's
// frame is found, and a window without a title names nothing.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

#include "helpers/wx_test_app.h"
#include "tools/topwindows.h"

PVX_WX_TEST_APP();

namespace {

class Windows {
 public:
  Windows() : display_(XOpenDisplay(nullptr)) {}
  ~Windows() {
    if (display_) XCloseDisplay(display_);
  }
  Display* display() const { return display_; }

  ::Window Make(::Window parent, long pid, const char* utf8, const char* latin1, bool shown) {
    ::Window window = XCreateSimpleWindow(display_, parent ? parent : DefaultRootWindow(display_),
                                          0, 0, 50, 20, 0, 0, 0);
    if (pid)
      XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                      32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    if (utf8)
      XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                      XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8),
                      static_cast<int>(std::string(utf8).size()));
    if (latin1) XStoreName(display_, window, latin1);
    if (shown) XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }

 private:
  Display* display_;
};

TEST(TopWindows, TitlesOfShownWindowsFirstFromBothNamesAndInsideFrames) {
  Windows windows;
  ASSERT_NE(windows.display(), nullptr);
  // Process numbers no process of the machine has (above the kernel's limit).
  const long shownAndHidden = 5000001, latin = 5000002, framed = 5000003, untitled = 5000004;
  windows.Make(0, shownAndHidden, "shown one", nullptr, true);
  // Made last, so on top: hidden, it still loses to the shown one below.
  windows.Make(0, shownAndHidden, "hidden one", nullptr, false);
  windows.Make(0, latin, nullptr, "Caf\xE9", true);
  const ::Window frame = windows.Make(0, 0, nullptr, "a frame", true);
  windows.Make(frame, framed, "inside a frame", nullptr, true);
  windows.Make(0, untitled, nullptr, nullptr, true);

  const std::map<pid_t, std::string> titles = ReadTopWindowTitles();
  auto title = [&](long pid) {
    const auto found = titles.find(static_cast<pid_t>(pid));
    return found == titles.end() ? std::string("(none)") : found->second;
  };
  EXPECT_EQ(title(shownAndHidden), "shown one");
  EXPECT_EQ(title(latin), "Caf\xC3\xA9");
  EXPECT_EQ(title(framed), "inside a frame");
  EXPECT_EQ(title(untitled), "(none)");
}

}  // namespace
