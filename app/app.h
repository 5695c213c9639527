// The toolkit application object: it owns the central module, declares the
// command line, hands start-up and exit to the module's steps, offers every
// event to the favourites handler first and handles the application-wide
// commands (help pages, clearing folders, full screen, the status bar, the
// global hot key, the companion tools, the end of the session).
#pragma once

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/timer.h>

#include "core/module.h"

class wxIdleOnceEvtHandler;

class App : public wxApp {
 public:
  App();
  ~App() override;

  bool ProcessEvent(wxEvent& event) override;
  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;

  wxOrviskModule* GetModule() const { return m_module; }
  COptions* GetOptions() const { return m_module ? m_module->GetOptions() : nullptr; }
  vfs_context* GetContext() const { return m_module ? m_module->GetContext() : nullptr; }
  CommandLineRecord& GetCommandLine() { return *m_commandLine; }
  // The full path of the loaded companion library; false when none is loaded.
  bool GetToolsDllPath(wxString& out) const;
  // Takes ownership of the idle-once handler start-up installs on the top window.
  void SetIdleHandler(wxIdleOnceEvtHandler* handler);

  // The end of the desktop session (also SIGTERM): no exit question, the
  // options are saved, the pane pairs are told, and the program ends.
  void EndSession();

 private:
  void OnContextMenu(wxContextMenuEvent& event);
  void OnHelpUsage(wxCommandEvent& event);
  void OnHelpChangelog(wxCommandEvent& event);
  void OnHelpWebsite(wxCommandEvent& event);
  void OnHelpUpdate(wxCommandEvent& event);
  void OnEditHosts(wxCommandEvent& event);
  void OnUpdateVantrel(wxUpdateUIEvent& event);
  void OnUpdateDisabled(wxUpdateUIEvent& event);
  void OnUpdateWebsite(wxUpdateUIEvent& event);
  void OnUpdateHelpUpdate(wxUpdateUIEvent& event);
  void OnClearTemp(wxCommandEvent& event);
  void OnClearDownload(wxCommandEvent& event);
  void OnExitNow(wxCommandEvent& event);
  void OnActivateApp(wxActivateEvent& event);
  void OnEndSessionEvent(wxCloseEvent& event);
  void OnQueryEndSession(wxCloseEvent& event);
  void OnFullScreen(wxCommandEvent& event);
  void OnUpdateFullScreen(wxUpdateUIEvent& event);
  void OnStatusBar(wxCommandEvent& event);
  void OnUpdateStatusBar(wxUpdateUIEvent& event);
  void OnHotKey(wxKeyEvent& event);
  void OnIdleOnce(wxIdleEvent& event);
  void OnAnyCommand(wxCommandEvent& event);

  wxIdleOnceEvtHandler* m_idleHandler = nullptr;
  wxOrviskModule* m_module = nullptr;
  CommandLineRecord* m_commandLine;
  unsigned m_sessionSource = 0;  // the signal watch of the session end
  bool m_ending = false;
  // The end waits for a file operation's cancelled run to unwind.
  bool m_cancellingRun = false;
  // The loop of the modal window the end closed last, and the wait for it
  // to return.
  wxEventLoopBase* m_endedLoop = nullptr;
  wxTimer m_endTimer;
  bool m_endTimerBound = false;

  wxDECLARE_EVENT_TABLE();
};

// The application object, or null when the running application is another
// (tests).
App* GetApp();
// The "debug" switch of the command line.
bool IsDebugMode();

// Empties the folder after asking (message 244, OK/Cancel); symbolic links
// inside are removed, never followed. True when done.
bool EmptyFolderContents(wxWindow* parent, const wxString& folder, bool ask);
