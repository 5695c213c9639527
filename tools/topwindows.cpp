/*
 * Walks the X server's top-level windows from the topmost down and keeps one title per process.
 * ReadTopWindowTitles takes the windows from Children and asks ReadFacts about each; where a
 * window names no process, it tries that window's own children. ReadFacts gets its values through
 * ReadProperty, which copies the bytes and frees Xlib's buffer. The X calls on windows run inside
 * one error trap, because a window may vanish between being listed and being read.
 */
#include "tools/topwindows.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

#ifdef GDK_WINDOWING_X11

// The other fields count only when hasPid is set; without it ReadFacts leaves them at their
// defaults.
struct WindowFacts {
  bool hasPid = false;
  pid_t pid = 0;
  bool viewable = false;
  std::string title;
};

// One property's bytes, or false when the window has none of that type.
bool ReadProperty(Display* display, ::Window window, Atom name, Atom type, std::string& out,
                  int* format = nullptr) {
  Atom actual = None;
  int actualFormat = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, so at most 16384 bytes are read and a longer value is cut. The
  // call also succeeds when the property has another type, hence the comparison of types.
  const bool ok = XGetWindowProperty(display, window, name, 0, 4096, False, type, &actual,
                                     &actualFormat, &count, &after, &data) == Success &&
                  data && actual == type;
  if (ok) {
    // Xlib hands over 32-bit items as longs, whatever a long's size: one item fills 8 bytes where
    // a long has 8.
    out.assign(reinterpret_cast<const char*>(data),
               actualFormat == 32 ? count * sizeof(long) : count * (actualFormat / 8));
    if (format) *format = actualFormat;
  }
  if (data) XFree(data);
  return ok;
}

WindowFacts ReadFacts(Display* display, ::Window window) {
  static Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  static Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
  static Atom utf8Atom = XInternAtom(display, "UTF8_STRING", False);
  WindowFacts facts;
  std::string bytes;
  int format = 0;
  if (ReadProperty(display, window, pidAtom, XA_CARDINAL, bytes, &format) && format == 32 &&
      bytes.size() >= sizeof(long)) {
    facts.hasPid = true;
    facts.pid = static_cast<pid_t>(*reinterpret_cast<const long*>(bytes.data()));
  }
  if (!facts.hasPid) return facts;
  if (!ReadProperty(display, window, nameAtom, utf8Atom, facts.title)) {
    // The old name is Latin-1 text.
    std::string latin;
    if (ReadProperty(display, window, XA_WM_NAME, XA_STRING, latin)) {
      for (unsigned char c : latin) {
        if (c < 0x80) {
          facts.title += static_cast<char>(c);
        } else {
          // A Latin-1 character from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC3 and 0xA9.
          facts.title += static_cast<char>(0xC0 | (c >> 6));
          facts.title += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
    }
  }
  XWindowAttributes attributes{};
  facts.viewable =
      XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  return facts;
}

std::vector<::Window> Children(Display* display, ::Window parent) {
  ::Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<::Window> out;
  // The list is copied because Xlib's array must be freed here. A failed query gives an empty
  // list, which callers simply loop over.
  if (XQueryTree(display, parent, &root, &up, &children, &count) && children)
    out.assign(children, children + count);
  if (children) XFree(children);
  return out;
}

#endif

}  // namespace

std::map<pid_t, std::string> ReadTopWindowTitles() {
  std::map<pid_t, std::string> titles;
#ifdef GDK_WINDOWING_X11
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) return titles;
  Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
  // A window may go while it is looked at: that is no error here.
  gdk_x11_display_error_trap_push(gdkDisplay);
  std::map<pid_t, bool> shown;  // whether the title kept is of a shown window
  // The root's children come bottom first: the topmost is looked at first.
  const std::vector<::Window> top = Children(display, DefaultRootWindow(display));
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    WindowFacts facts = ReadFacts(display, *it);
    if (!facts.hasPid) {
      // A frame of a window manager: the program's window is inside.
      for (::Window child : Children(display, *it)) {
        // Only one level below the frame is searched, and the first child that names a process is
        // taken. When none does, facts still lacks a process and the window is passed over below.
        facts = ReadFacts(display, child);
        if (facts.hasPid) {
          XWindowAttributes frame{};
          facts.viewable = facts.viewable && XGetWindowAttributes(display, *it, &frame) &&
                           frame.map_state == IsViewable;
          break;
        }
      }
    }
    // An untitled window is not recorded, so a titled one further down can still speak for its
    // process.
    if (!facts.hasPid || facts.title.empty()) continue;
    const auto kept = shown.find(facts.pid);
    // A kept title gives way only when it came from a hidden window and this one is shown: hidden
    // "A" above shown "B" ends as "B", and further windows of that process change nothing.
    if (kept != shown.end() && (kept->second || !facts.viewable)) continue;
    titles[facts.pid] = facts.title;
    shown[facts.pid] = facts.viewable;
  }
  // Pairs with the push above; a return added between the two would leave the trap in place.
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
#endif
  return titles;
}
