/*
 * Grabs key combinations on the X root window and turns each matching press into a PVX_EVT_HOTKEY
 * event for the window that registered it. The free functions forward to one HotKeyGrabber, which
 * keeps the registered keys by command id and owns a separate X connection. That connection is
 * opened for the first registration and closed when no key is left. Presses arrive through a GLib
 * watch on its socket, are matched against the stored key code and modifier mask, and are queued
 * to the window. Since the watch runs in the main loop, nothing is delivered unless that loop
 * runs.
 */
#include "helpers/hotkey.h"

#include <map>
#include <set>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <glib-unix.h>

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

wxDEFINE_EVENT(PVX_EVT_HOTKEY, wxKeyEvent);

namespace {

// Modifier masks a grab must ignore: Caps Lock and Num Lock (Mod2 on every
// common layout) would otherwise make the key miss.
const unsigned kIgnoredMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// The modifier bits that count when a press is matched. MasksFor builds its masks from these same
// four bits, so the two can be compared for equality.
const unsigned kModifierMask = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

// Maps a wx key code to an X keysym, or NoSymbol when there is no counterpart. Letters of either
// case give the lower-case keysym: both 'C' and 'c' become XK_a + 2, which is XK_c. Shift is
// expressed through the modifier mask instead.
KeySym KeySymFor(int keyCode) {
  if (keyCode >= 'A' && keyCode <= 'Z') return XK_a + (keyCode - 'A');
  if (keyCode >= 'a' && keyCode <= 'z') return XK_a + (keyCode - 'a');
  if (keyCode >= '0' && keyCode <= '9') return XK_0 + (keyCode - '0');
  if (keyCode >= WXK_F1 && keyCode <= WXK_F24) return XK_F1 + (keyCode - WXK_F1);
  if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9) return XK_KP_0 + (keyCode - WXK_NUMPAD0);
  switch (keyCode) {
    case WXK_SPACE: return XK_space;
    case WXK_ESCAPE: return XK_Escape;
    case WXK_RETURN: return XK_Return;
    case WXK_TAB: return XK_Tab;
    case WXK_BACK: return XK_BackSpace;
    case WXK_INSERT: return XK_Insert;
    case WXK_DELETE: return XK_Delete;
    case WXK_HOME: return XK_Home;
    case WXK_END: return XK_End;
    case WXK_PAGEUP: return XK_Prior;
    case WXK_PAGEDOWN: return XK_Next;
    case WXK_LEFT: return XK_Left;
    case WXK_RIGHT: return XK_Right;
    case WXK_UP: return XK_Up;
    case WXK_DOWN: return XK_Down;
    case WXK_PAUSE: return XK_Pause;
    case WXK_PRINT:
    case WXK_SNAPSHOT: return XK_Print;
    case WXK_MULTIPLY:
    case WXK_NUMPAD_MULTIPLY: return XK_KP_Multiply;
    case WXK_ADD:
    case WXK_NUMPAD_ADD: return XK_KP_Add;
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT: return XK_KP_Subtract;
    case WXK_DIVIDE:
    case WXK_NUMPAD_DIVIDE: return XK_KP_Divide;
    default: break;
  }
  // For printable ASCII the keysym has the same value as the character, so punctuation such as '-'
  // needs no table.
  if (keyCode > 32 && keyCode < 127) return static_cast<KeySym>(keyCode);
  return NoSymbol;
}

unsigned MasksFor(int flags, bool windowsKey) {
  unsigned mask = 0;
  if (flags & wxACCEL_ALT) mask |= Mod1Mask;
  if (flags & wxACCEL_CTRL) mask |= ControlMask;
  if (flags & wxACCEL_SHIFT) mask |= ShiftMask;
  if (windowsKey) mask |= Mod4Mask;
  return mask;
}

// An X error handler is a plain function without user data, so it reports its result to Register
// through this variable.
bool g_grabFailed = false;
// Stands in for Xlib's default handler, which would end the program. BadAccess is the server's
// answer when another client already holds the same grab.
int RecordGrabError(Display*, XErrorEvent* event) {
  if (event->error_code == BadAccess) g_grabFailed = true;
  return 0;
}

// The code and mask are what the server grabbed and what a press is matched against; flags and
// keyCode are the caller's own values, repeated in the event. The weak reference turns null when
// the window is destroyed.
struct HotKey {
  wxWeakRef<wxWindow> window;
  KeyCode code;
  unsigned mask;
  int flags;
  int keyCode;
};

// The grabs live on a connection of our own to the same X server as the
// toolkit, so its key events never pass through GTK's queue; the connection
// is watched from the main loop.
class HotKeyGrabber {
 public:
  static HotKeyGrabber& Get() {
    static HotKeyGrabber grabber;
    return grabber;
  }

  bool Register(wxWindow* window, const wxAcceleratorEntry& entry, bool windowsKey,
                wxString* error) {
    auto fail = [error](const wxString& text) {
      if (error) *error = text;
      return false;
    };
    if (!window) return fail(_("No window to receive the hot key."));
    if (!HotKeysAvailable())
      return fail(
          _("Global hot keys need an X11 session; this desktop session does not "
            "let programs register them."));
    const int id = entry.GetCommand();
    // Ids are shared by all windows: a second window cannot register an id that is still in the
    // map.
    if (m_keys.count(id)) return fail(_("The hot key is already registered."));
    const KeySym sym = KeySymFor(entry.GetKeyCode());
    if (sym == NoSymbol) return fail(_("This key cannot be used as a hot key."));
    if (!Open()) return fail(_("The X display cannot be reached for hot keys."));
    // A keysym that no key of the current layout produces gives 0. The connection may have been
    // opened just for this attempt, hence CloseIfUnused.
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    if (code == 0) {
      CloseIfUnused();
      return fail(_("This key is not on the keyboard."));
    }
    const unsigned mask = MasksFor(entry.GetFlags(), windowsKey);
    const Window root = DefaultRootWindow(m_display);
    // Errors of earlier requests must reach the old handler, so they are flushed out before the
    // new one is installed.
    XSync(m_display, False);
    g_grabFailed = false;
    XErrorHandler previous = XSetErrorHandler(&RecordGrabError);
    // A grab matches the modifier state exactly, so each lock combination needs its own. Ctrl+K is
    // grabbed as Ctrl, Ctrl+Caps, Ctrl+Num and Ctrl+Caps+Num.
    for (unsigned extra : kIgnoredMasks)
      XGrabKey(m_display, code, mask | extra, root, True, GrabModeAsync, GrabModeAsync);
    // XGrabKey only queues a request. This round trip makes any error arrive while RecordGrabError
    // is still installed; without it g_grabFailed would be read too early.
    XSync(m_display, False);
    XSetErrorHandler(previous);
    if (g_grabFailed) {
      // Some of the four grabs may have succeeded, so all are released; ungrabbing a combination
      // that is not held does nothing.
      for (unsigned extra : kIgnoredMasks) XUngrabKey(m_display, code, mask | extra, root);
      XSync(m_display, False);
      CloseIfUnused();
      return fail(_("Another program already uses this key combination."));
    }
    m_keys[id] = HotKey{window, code, mask, entry.GetFlags(), entry.GetKeyCode()};
    return true;
  }

  // Refuses when the id belongs to another window that still exists. Once the owner has been
  // destroyed, any caller may remove the entry.
  bool Unregister(wxWindow* window, int id) {
    auto found = m_keys.find(id);
    if (found == m_keys.end() || (found->second.window && found->second.window != window))
      return false;
    const Window root = DefaultRootWindow(m_display);
    for (unsigned extra : kIgnoredMasks)
      XUngrabKey(m_display, found->second.code, found->second.mask | extra, root);
    XSync(m_display, False);
    m_keys.erase(found);
    CloseIfUnused();
    return true;
  }

 private:
  // Does nothing when already connected. The toolkit's display name is reused so that both talk to
  // the same server; with a null name Xlib falls back to the DISPLAY variable.
  bool Open() {
    if (m_display) return true;
    wxDisplayInfo info = wxGetDisplayInfo();
    const char* name = info.dpy ? XDisplayString(static_cast<Display*>(info.dpy)) : nullptr;
    m_display = XOpenDisplay(name);
    if (!m_display) return false;
    // A held key repeats as presses alone, without a release before each:
    // the press that starts a hold is told from its repeats.
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
    m_watch = g_unix_fd_add(ConnectionNumber(m_display), G_IO_IN, &HotKeyGrabber::OnReadable, this);
    return true;
  }

  // The watch has to go before the display is closed, or the main loop would go on polling a
  // closed descriptor.
  void CloseIfUnused() {
    if (!m_display || !m_keys.empty()) return;
    if (m_watch) g_source_remove(m_watch);
    m_watch = 0;
    XCloseDisplay(m_display);
    m_display = nullptr;
  }

  static gboolean OnReadable(gint, GIOCondition, gpointer data) {
    static_cast<HotKeyGrabber*>(data)->Dispatch();
    return G_SOURCE_CONTINUE;
  }

  void Dispatch() {
    // One wake-up can stand for several events, so the queue is drained until XPending reports
    // none.
    while (m_display && XPending(m_display)) {
      XEvent event;
      XNextEvent(m_display, &event);
      // One hot key a press of the hand: a key held (or a loaded machine
      // that sends its release late) repeats its press, and each would
      // toggle the window again.
      if (event.type == KeyRelease) m_down.erase(event.xkey.keycode);
      // insert reports false for a key already down. The sequence press, press, release, press
      // therefore passes this line twice.
      if (event.type != KeyPress || !m_down.insert(event.xkey.keycode).second) continue;
      // Drops the lock and mouse button bits: Ctrl with Num Lock on is compared as plain
      // ControlMask.
      const unsigned state = event.xkey.state & kModifierMask;
      for (auto& [id, key] : m_keys) {
        if (key.code != event.xkey.keycode || key.mask != state || !key.window) continue;
        wxKeyEvent hotKey(PVX_EVT_HOTKEY);
        hotKey.SetId(id);
        hotKey.SetEventObject(key.window);
        hotKey.m_keyCode = key.keyCode;
        hotKey.m_controlDown = (key.flags & wxACCEL_CTRL) != 0;
        hotKey.m_altDown = (key.flags & wxACCEL_ALT) != 0;
        hotKey.m_shiftDown = (key.flags & wxACCEL_SHIFT) != 0;
        // The event is queued rather than handled here, so a handler that registers or unregisters
        // keys cannot change m_keys during this loop.
        key.window->GetEventHandler()->AddPendingEvent(hotKey);
      }
    }
  }

  Display* m_display = nullptr;
  guint m_watch = 0;
  std::map<int, HotKey> m_keys;
  std::set<unsigned> m_down;  // grabbed keys pressed and not yet released
};

}  // namespace

bool HotKeysAvailable() {
  const wxDisplayInfo info = wxGetDisplayInfo();
  return info.type == wxDisplayX11 && info.dpy != nullptr;
}

bool RegisterHotKeyEntry(wxWindow* window, const wxAcceleratorEntry& entry, bool withWindowsKey,
                         wxString* error) {
  return HotKeyGrabber::Get().Register(window, entry, withWindowsKey, error);
}

// The entry's command id alone finds the hot key; its key code and flags are not looked at.
bool UnregisterHotKeyEntry(wxWindow* window, const wxAcceleratorEntry& entry) {
  return HotKeyGrabber::Get().Unregister(window, entry.GetCommand());
}
