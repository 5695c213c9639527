// System-wide hot keys: a key combination that reaches the program whatever
// window has the focus. Under X11 the key is grabbed on the root window; the
// window that registered it then receives a PVX_EVT_HOTKEY key event whose
// id is the entry's command id (the hot-key id); the toolkit's own hot-key
// event exists only on Windows. A Wayland session offers no such
// grab: registering fails and says why.
#pragma once

#include <wx/accel.h>
#include <wx/event.h>
#include <wx/string.h>

class wxWindow;

wxDECLARE_EVENT(PVX_EVT_HOTKEY, wxKeyEvent);

// Modifiers come from the entry's Alt, Ctrl and Shift flags, plus the
// Windows (Super) key when asked. On failure error (when given) receives a
// sentence for the user.
bool RegisterHotKeyEntry(wxWindow* window, const wxAcceleratorEntry& entry, bool withWindowsKey,
                         wxString* error = nullptr);
bool UnregisterHotKeyEntry(wxWindow* window, const wxAcceleratorEntry& entry);
// Whether this session can grab keys at all (an X11 display).
bool HotKeysAvailable();
