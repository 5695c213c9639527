// The frame-level command handler embedded in every main frame: exit and the
// system actions of the exit drop-down, minimising (to the tray), help and
// about, the options dialog, the recent-file drop-down of the open tool,
// network drives, formatting disks, the FTP master password, elevation and a
// few update-interface states. The frame offers it each event after the
// viewer and before the panes.
#pragma once
#include <functional>
#include <wx/event.h>

class COrviskFrame;
class wxAuiToolBarEvent;
class wxFrame;
class wxString;

// The system actions of the exit drop-down, in the order of their kinds.
enum SystemActionKind {
  SYSTEM_ACTION_LOCK = 0,
  SYSTEM_ACTION_HIBERNATE = 1,
  SYSTEM_ACTION_SCREEN_SAVER = 2,
  SYSTEM_ACTION_RESTART = 3,
  SYSTEM_ACTION_POWER_OFF = 4,
  SYSTEM_ACTION_LOG_OFF = 5,
  SYSTEM_ACTION_COUNT = 6,
};

// Row index (0-5) of a system-action command id ("stop_lock" ...), -1 when the
// id is none of them. The row index is the action kind.
int FindStopCommand(int id);
// The XRC name of the command of an action kind ("stop_lock" for 0); empty
// past the table.
const char* GetStopCommandName(int kind);

// The one place through which the system actions run, so that tests can put
// a fake in: run performs the action of a kind, available tells whether the
// desktop offers it. Null members fall back to the built-in runner.
struct SystemActionRunner {
  bool (*run)(int kind) = nullptr;
  bool (*available)(int kind) = nullptr;
};
// Installs a runner and returns the previous one.
SystemActionRunner SetSystemActionRunner(const SystemActionRunner& runner);
bool RunSystemAction(int kind);
bool IsSystemActionAvailable(int kind);

class COrviskMenuHandler_Frame : public wxEvtHandler {
 public:
  explicit COrviskMenuHandler_Frame(COrviskFrame* owner);
  ~COrviskMenuHandler_Frame() override;

  COrviskFrame* GetOwner() const { return m_owner; }
  wxFrame* GetFrameWindow() const;
  // The minimise-to-tray question; false only when the answer was Cancel.
  bool AskMinimize();

 protected:
  void OnOpenDropDown(wxAuiToolBarEvent& event);
  void OnExitDropDown(wxAuiToolBarEvent& event);
  void OnStopCommand(wxCommandEvent& event);
  void OnUpdateStopCommand(wxUpdateUIEvent& event);
  void OnMinimize(wxCommandEvent& event);
  void OnIconize(wxIconizeEvent& event);
  void OnSearchPath(wxCommandEvent& event);
  void OnFtpPassword(wxCommandEvent& event);
  void OnUpdateFtpPassword(wxUpdateUIEvent& event);
  void OnDiskFormat(wxCommandEvent& event);
  void OnDiskCopy(wxCommandEvent& event);
  void OnUpdateUnavailable(wxUpdateUIEvent& event);
  void OnNetworkConnect(wxCommandEvent& event);
  void OnNetworkDisconnect(wxCommandEvent& event);
  void OnPreferences(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnTaskList(wxCommandEvent& event);
  void OnSystemInfo(wxCommandEvent& event);
  void OnTimeSync(wxCommandEvent& event);
  void OnPing(wxCommandEvent& event);
  void OnLuaTerminal(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnRunAdmin(wxCommandEvent& event);
  void OnUpdateStatus(wxUpdateUIEvent& event);
  void OnShow(wxShowEvent& event);
  void OnUpdateSaveAs(wxUpdateUIEvent& event);

 private:
  // Binds the rows once; the XRC ids are looked up when the first handler
  // is made, after the resources are loaded.
  void BindRows();

  COrviskFrame* m_owner;
  wxDECLARE_NO_COPY_CLASS(COrviskMenuHandler_Frame);
};
