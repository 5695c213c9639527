// The program's icon in the desktop's notification area: a click shows or
// hides the main frame, and its menu offers a new window, the options, the
// about box, the web browser and e-mail client, and exit. Commands reach the
// main frame's command handler first.
#pragma once
#include <wx/taskbar.h>
#include <wx/timer.h>

class CTaskBarIcon : public wxTaskBarIcon {
 public:
  CTaskBarIcon();
  ~CTaskBarIcon() override;

  // Takes the icon out of the notification area (before deletion).
  void Remove();
  // Whether the desktop took the icon.
  bool HasIcon() const { return m_installed; }

  bool ProcessEvent(wxEvent& event) override;

 protected:
  wxMenu* CreatePopupMenu() override;

  void OnLeftDoubleClick(wxTaskBarIconEvent& event);
  void OnLeftDown(wxTaskBarIconEvent& event);
  void OnShowWindow(wxCommandEvent& event);
  void OnNewInstance(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnLaunch(wxCommandEvent& event);
  void OnUpdateLaunch(wxUpdateUIEvent& event);

 private:
  bool Install();
  void OnRetry(wxTimerEvent& event);

  // The desktop may refuse the icon while it starts up: one more try after
  // a few seconds, without stopping the program meanwhile.
  wxTimer m_retry;
  bool m_installed = false;
};

// Exposed for tests: the tray menu as CreatePopupMenu builds it.
wxMenu* BuildTrayMenu();
