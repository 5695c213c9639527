// The function-key bar: twelve buttons F1 to F12 in four variants (no
// modifier, Ctrl, Alt, Shift). The panel shows the variant of the held
// modifier; Shift never switches the bar.
#pragma once

#include <functional>

#include <wx/aui/auibar.h>
#include <wx/timer.h>

#include "app/toolbars.h"

class CPanel;

enum { KEYBAR_PLAIN = 0, KEYBAR_CTRL = 1, KEYBAR_ALT = 2, KEYBAR_SHIFT = 3 };
// The XRC name of key bar 0-3: "toolbar_f", "toolbar_f_c", "toolbar_f_a",
// "toolbar_f_s".
const char* GetKeyBarName(int index);

// Whether the modifier of the index is held: 1 Ctrl, 2 Alt, 3 Shift; false
// for any other index.
bool IsKeyBarModifierDown(int index);
// The variant to show: the index of Ctrl or Alt when exactly one is held,
// else 0.
int KeyBarIndexFromModifiers(bool ctrl, bool alt);
int GetKeyBarModifierIndex();
// Tests replace the key-state query (wxGetKeyState by default).
void SetKeyStateSource(std::function<bool(wxKeyCode)> source);

class CKeyBar : public CCachedLook<wxAuiToolBar> {
 public:
  CKeyBar(CPanel* panel, wxWindow* parent, wxWindowID id = wxID_ANY,
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = 0);
  CPanel* GetPanel() const { return m_panel; }
  void SetPanel(CPanel* panel) { m_panel = panel; }

 protected:
  void OnIdle(wxIdleEvent& event);
  void OnRightClick(wxAuiToolBarEvent& event);

 private:
  CPanel* m_panel;
  wxDECLARE_EVENT_TABLE();
};

// The user-menu entries of F12's right-click menu run through the tools'
// services (CToolServices::RunUserMenuEntry); without the tools nothing runs.
// The user menu's entries ("name|program|folder|parameters"); by default
// the "Usermenu" list of the settings, replaceable (tests).
void SetUserMenuSource(std::function<wxArrayString()> source);

// GTK gives no message hook: the watcher sees the program's key presses
// and releases through an event filter and polls the modifier keys then;
// while a modifier is held a short timer goes on polling (a release may
// reach another window), and it stops once none is. It calls back when
// the variant to show changes (and once at start). An idle program polls
// nothing.
class CKeyBarWatcher : public wxTimer, public wxEventFilter {
 public:
  explicit CKeyBarWatcher(std::function<void(int index)> onChange, int intervalMs = 100);
  ~CKeyBarWatcher() override;
  void Notify() override;
  int FilterEvent(wxEvent& event) override;
  // Polls now; true when the index changed.
  bool Poll();
  int GetIndex() const { return m_index; }

 private:
  std::function<void(int)> m_onChange;
  int m_index = -1;
  int m_interval = 0;
  bool m_held = false;  // a modifier was down at the last poll
};
