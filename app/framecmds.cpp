/*
 * Turns the main frame's menu and toolbar commands into calls on the module, the services and the
 * owning frame object. The handler fills its event table once, in its constructor; after that
 * wxWidgets calls the bound methods, where command events do the work and update-interface events
 * set whether an item is enabled or checked. The system actions share one table of command names,
 * whose row index is the action kind: an id becomes a row, and the row goes to the installed
 * runner or to the built-in one. That runner is shared by the whole process, while the handler
 * itself keeps just a pointer to its owner. Minimising takes two steps: the command asks and
 * iconizes the frame, and the iconize event that follows may hide it.
 */
#include "app/framecmds.h"

#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/aui/auibar.h>
#include <wx/docview.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/services.h"
#include "core/appclipboard.h"
#include "core/externalprogs.h"
#include "app/frame.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/popupmenus.h"
#include "core/smalldialogs.h"
#include "helpers/docmanager.h"
#include "helpers/menuutil.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"

namespace {

// The commands of the exit drop-down; the row index is the action kind.
const char* const kStopCommands[SYSTEM_ACTION_COUNT] = {
    "stop_lock", "stop_standby", "stop_saver", "stop_boot", "stop_power", "stop_logoff",
};

// Being a local static, the runner is made on the first call, so it is ready however early that
// call comes. Both of its members start as null, which selects the built-in actions until
// SetSystemActionRunner puts something else in.
SystemActionRunner& Runner() {
  static SystemActionRunner runner;
  return runner;
}

// Texts of the message table used here.
enum {
  MSG_MINIMIZE_TO_TRAY = 241,
  MSG_BROWSER_FAILED = 309,
};
// Option and confirmation words of the minimise question.
enum { OPTION_TRAY_ON_MINIMIZE = 22, CONFIRM_MINIMIZE = 2, STOCK_ALWAYS_SHOW = 2 };

}  // namespace

// XRCID gives the same number for the same name each time, so comparing ids is enough to find the
// row: the id of "stop_saver" gives 2. The -1 for a foreign id may be passed straight on, as
// RunSystemAction and IsSystemActionAvailable refuse it.
int FindStopCommand(int id) {
  for (int i = 0; i < SYSTEM_ACTION_COUNT; ++i)
    if (XRCID(kStopCommands[i]) == id) return i;
  return -1;
}

// A kind outside 0 to 5 gives an empty string and not null, so the result can be used as text
// without a check.
const char* GetStopCommandName(int kind) {
  return kind >= 0 && kind < SYSTEM_ACTION_COUNT ? kStopCommands[kind] : "";
}

// Both members are replaced together. A runner with just run set therefore leaves the availability
// question to the built-in code. The old runner is returned as a copy, and passing that copy back
// in restores the earlier state.
SystemActionRunner SetSystemActionRunner(const SystemActionRunner& runner) {
  SystemActionRunner previous = Runner();
  Runner() = runner;
  return previous;
}

// The range is checked before either runner is asked, so an installed function sees only kinds 0
// to 5. The -1 of an unknown command ends here as false.
bool RunSystemAction(int kind) {
  if (kind < 0 || kind >= SYSTEM_ACTION_COUNT) return false;
  if (Runner().run) return Runner().run(kind);
  return RunStopAction(kind);
}

// The fallback is chosen separately from the one in RunSystemAction: each looks at its own member
// of the runner.
bool IsSystemActionAvailable(int kind) {
  if (kind < 0 || kind >= SYSTEM_ACTION_COUNT) return false;
  if (Runner().available) return Runner().available(kind);
  return IsStopActionAvailable(kind);
}

// The handler is a member of its owner, which is still under construction at this point. The
// pointer is just stored, and BindRows must not call through it.
COrviskMenuHandler_Frame::COrviskMenuHandler_Frame(COrviskFrame* owner) : m_owner(owner) {
  BindRows();
}

COrviskMenuHandler_Frame::~COrviskMenuHandler_Frame() { m_owner = nullptr; }

// A command that can be unavailable gets two rows with the same id: the menu row runs it and the
// update row greys it. When adding such a command, add both, or its item stays enabled while there
// is nothing behind it.
void COrviskMenuHandler_Frame::BindRows() {
  // The toolbar sends this event for a click on either part of a drop-down button, the arrow or
  // the button itself, so the two handlers have to tell them apart.
  Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &COrviskMenuHandler_Frame::OnOpenDropDown, this, wxID_OPEN);
  Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &COrviskMenuHandler_Frame::OnExitDropDown, this, wxID_EXIT);
  // The ids come from the same table that FindStopCommand searches, so one handler serves all six
  // actions and finds the kind again from the event's id.
  for (int i = 0; i < SYSTEM_ACTION_COUNT; ++i) {
    Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnStopCommand, this, XRCID(kStopCommands[i]));
    Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateStopCommand, this,
         XRCID(kStopCommands[i]));
  }
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnMinimize, this, wxID_ICONIZE_FRAME);
  Bind(wxEVT_ICONIZE, &COrviskMenuHandler_Frame::OnIconize, this);
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnSearchPath, this, XRCID("cmd_find_path"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnFtpPassword, this, XRCID("ftp_password"));
  Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateFtpPassword, this,
       XRCID("ftp_password"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnDiskFormat, this, XRCID("disk_format"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnDiskCopy, this, XRCID("disk_copy"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnNetworkConnect, this, XRCID("network_map"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnNetworkDisconnect, this, XRCID("network_unmap"));
  // Commands whose service is missing here stay disabled rather than do
  // nothing when chosen.
  Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateUnavailable, this, XRCID("network_map"));
  Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateUnavailable, this,
       XRCID("network_unmap"));
  Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateUnavailable, this, XRCID("disk_format"));
  Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateUnavailable, this, XRCID("disk_copy"));
  Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateUnavailable, this, wxID_PREFERENCES);
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnPreferences, this, wxID_PREFERENCES);
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnAbout, this, wxID_ABOUT);
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnTaskList, this, XRCID("cmd_tasklist"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnSystemInfo, this, XRCID("cmd_sysinfo"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnTimeSync, this, XRCID("network_timesync"));
  // The service is looked for at each update, not once at binding, so these items follow a service
  // that is registered later.
  for (const char* tool : {"cmd_tasklist", "cmd_sysinfo", "network_timesync"})
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(HasService<CToolServices>()); },
        XRCID(tool));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnPing, this, XRCID("network_ping"));
  Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(HasService<CToolServices>()); },
      XRCID("network_ping"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnLuaTerminal, this, XRCID("lua_terminal_new"));
  Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(HasService<CToolServices>()); },
      XRCID("lua_terminal_new"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnHelp, this, wxID_HELP);
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnExit, this, wxID_EXIT);
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnRunAdmin, this, XRCID("runadmin"));
  Bind(wxEVT_MENU, &COrviskMenuHandler_Frame::OnHelp, this, wxID_HELP_CONTENTS);
  // The help lives on the program's website: without one there is no
  // address to open, and the commands stay off and say so.
  for (int id : {static_cast<int>(wxID_HELP), static_cast<int>(wxID_HELP_CONTENTS)})
    Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& event) {
          // This is the same test OnHelp makes before it opens the address, so an enabled help
          // item has an address to open.
          EnableUIOrSayWhy(event, !GetVersionString(VERSION_WEBSITE).empty(),
                           _("The help is on the program's web site, which this build does not "
                             "name; Help > Command Line shows the program's options."));
        },
        id);
  Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateStatus, this, XRCID("status"));
  Bind(wxEVT_SHOW, &COrviskMenuHandler_Frame::OnShow, this);
  Bind(wxEVT_UPDATE_UI, &COrviskMenuHandler_Frame::OnUpdateSaveAs, this, wxID_SAVEAS);
}

wxFrame* COrviskMenuHandler_Frame::GetFrameWindow() const {
  return m_owner ? m_owner->GetFrame() : nullptr;
}

// Without a module there is nobody to ask, and the minimising goes ahead. Cancel is compared in
// two forms because wxCANCEL is a style flag and wxID_CANCEL a window id, and the two have
// different values.
bool COrviskMenuHandler_Frame::AskMinimize() {
  wxOrviskModule* module = GetModule();
  if (!module) return true;
  const int answer =
      module->AskTrayQuestion(GetFrameWindow(), MSG_MINIMIZE_TO_TRAY, STOCK_ALWAYS_SHOW,
                              OPTION_TRAY_ON_MINIMIZE, CONFIRM_MINIMIZE);
  return answer != wxCANCEL && answer != wxID_CANCEL;
}

void COrviskMenuHandler_Frame::OnOpenDropDown(wxAuiToolBarEvent& event) {
  // The button itself was clicked, not its arrow: the plain command is posted and no menu opens.
  if (!event.IsDropDownClicked()) {
    PostMenuCommand(nullptr, wxID_OPEN);
    return;
  }
  wxWindow* bar = dynamic_cast<wxWindow*>(event.GetEventObject());
  wxMenu menu;
  wxOrviskModule* module = GetModule();
  // The module's own document manager comes first; the toolkit's global one is used when there is
  // no module or it has no manager. With neither, the menu stays empty.
  wxDocManager* manager = module && module->GetDocManager() ? module->GetDocManager()
                                                            : wxDocManager::GetDocumentManager();
  if (manager) manager->FileHistoryAddFilesToMenu(&menu);
  // The chosen wxID_FILE<n> goes up the bar's parents to the frame, whose
  // document manager opens that file.
  if (bar) PopupToolMenu(bar, wxID_OPEN, &menu);
}

void COrviskMenuHandler_Frame::OnExitDropDown(wxAuiToolBarEvent& event) {
  if (!event.IsDropDownClicked()) {
    PostMenuCommand(nullptr, wxID_EXIT);
    return;
  }
  if (wxWindow* bar = dynamic_cast<wxWindow*>(event.GetEventObject()))
    PopupMenuUnderTool(bar, wxID_EXIT, POPUP_STOP);
}

// For example, the id of "stop_boot" is row 3, which is SYSTEM_ACTION_RESTART. The result is
// dropped, so an action that could not run gives no message here.
void COrviskMenuHandler_Frame::OnStopCommand(wxCommandEvent& event) {
  RunSystemAction(FindStopCommand(event.GetId()));
}

void COrviskMenuHandler_Frame::OnUpdateStopCommand(wxUpdateUIEvent& event) {
  event.Enable(IsSystemActionAvailable(FindStopCommand(event.GetId())));
}

// The placement is saved before the frame is iconized, because OnBeforeShow skips the saving for a
// minimised frame. It is saved even when the question is then cancelled.
void COrviskMenuHandler_Frame::OnMinimize(wxCommandEvent&) {
  if (!m_owner) return;
  m_owner->SavePlacement();
  if (AskMinimize())
    if (wxFrame* frame = GetFrameWindow()) frame->Iconize(true);
}

// The frame is hidden only while a tray icon exists; otherwise the user would have nothing left to
// bring it back with. The event also arrives on restoring, when nothing is done. Skip() lets the
// other handlers see it.
void COrviskMenuHandler_Frame::OnIconize(wxIconizeEvent& event) {
  wxOrviskModule* module = GetModule();
  wxFrame* frame = GetFrameWindow();
  if (event.IsIconized() && frame && module && module->HasTaskBarIcon()) frame->Hide();
  event.Skip();
}

void COrviskMenuHandler_Frame::OnSearchPath(wxCommandEvent&) { SearchPathDialog(GetFrameWindow()); }

// The command is a switch: a remembered password is forgotten, otherwise one is asked for.
// OnUpdateFtpPassword shows the current state as the item's check mark.
void COrviskMenuHandler_Frame::OnFtpPassword(wxCommandEvent&) {
  wxOrviskModule* module = GetModule();
  if (!module) return;
  if (module->HasFtpMasterPassword())
    module->ForgetFtpMasterPassword();
  else
    module->GetFtpMasterPassword(GetFrameWindow(), true);
}

void COrviskMenuHandler_Frame::OnUpdateFtpPassword(wxUpdateUIEvent& event) {
  wxOrviskModule* module = GetModule();
  event.Check(module && module->HasFtpMasterPassword());
}

// Formatting a drive and the floppy disk copy are the system's own dialogs
// with no counterpart on this desktop; the commands stay disabled.
void COrviskMenuHandler_Frame::OnDiskFormat(wxCommandEvent&) {}

// An empty body still counts as handling the command, since the event is not skipped.
void COrviskMenuHandler_Frame::OnDiskCopy(wxCommandEvent&) {}

// One handler serves five ids, so a new id bound to it needs a branch of its own here.
void COrviskMenuHandler_Frame::OnUpdateUnavailable(wxUpdateUIEvent& event) {
  // Each command stays off until the library that owns its dialog is there.
  // A command that is off says why where the user looks for it: in its
  // help, which the status bar shows while the item is highlighted.
  const int id = event.GetId();
  if (id == wxID_PREFERENCES) {
    EnableUIOrSayWhy(event, HasService<CSettingsServices>(),
                     _("The options dialog is not in this build."));
  } else if (id == XRCID("network_map") || id == XRCID("network_unmap")) {
    // Network folders are the desktop's GIO mounts: without its gvfs on the
    // session bus nothing can be connected.
    EnableUIOrSayWhy(event, Service<CFileOpServices>().HasNetworkDrives(),
                     _("Network folders need the desktop's gvfs service on the session bus, "
                       "which this session does not have."));
  } else if (id == XRCID("disk_format")) {
    // The desktop has no format dialog a program may start for a drive.
    EnableUIOrSayWhy(event, false,
                     _("This desktop has no format dialog for a program to start; its disk "
                       "utility formats disks."));
  } else if (id == XRCID("disk_copy")) {
    EnableUIOrSayWhy(event, false,
                     _("This desktop has no disk-copy dialog for a program to start; its disk "
                       "utility copies disks."));
  } else {
    // An id without a branch is turned off with no reason given.
    event.Enable(false);
  }
}

void COrviskMenuHandler_Frame::OnNetworkConnect(wxCommandEvent&) {
  wxString folder;
  // The folder is looked at only after the call has succeeded; a failed call or an empty folder
  // leaves the panes as they were.
  if (!Service<CFileOpServices>().ConnectNetworkDrive(GetFrameWindow(), folder) || folder.empty())
    return;
  // The connected folder opens where the user works.
  CTwoPaneHost* panes = Service<CMainWindowServices>().GetActiveTwoPanes();
  // The pane is looked up after the connection is made, so it is the one active at that moment.
  // Without an active pane the folder stays connected but is not opened.
  if (CFilePane* pane = panes ? panes->GetActiveFilePane() : nullptr) {
    bool showErrors = true;
    pane->GoToDirectory(folder, &showErrors);
  }
}

void COrviskMenuHandler_Frame::OnNetworkDisconnect(wxCommandEvent&) {
  Service<CFileOpServices>().DisconnectNetworkDrive(GetFrameWindow());
}

void COrviskMenuHandler_Frame::OnPreferences(wxCommandEvent&) {
  Service<CSettingsServices>().ShowOptions(GetFrameWindow());
}

void COrviskMenuHandler_Frame::OnTaskList(wxCommandEvent&) {
  Service<CToolServices>().ShowTaskList(GetFrameWindow());
}

void COrviskMenuHandler_Frame::OnSystemInfo(wxCommandEvent&) {
  Service<CToolServices>().ShowSystemInfo(GetFrameWindow());
}

void COrviskMenuHandler_Frame::OnTimeSync(wxCommandEvent&) {
  Service<CToolServices>().RunTimeSync(GetFrameWindow());
}

void COrviskMenuHandler_Frame::OnPing(wxCommandEvent&) {
  Service<CToolServices>().RunPing(GetFrameWindow());
}

void COrviskMenuHandler_Frame::OnLuaTerminal(wxCommandEvent&) {
  Service<CToolServices>().OpenLuaTerminal();
}

void COrviskMenuHandler_Frame::OnAbout(wxCommandEvent&) {
  // The tool service's own dialog has precedence; the box below is built only when that call
  // returns false.
  if (Service<CToolServices>().ShowAbout(GetFrameWindow())) return;
  wxAboutDialogInfo info;
  info.SetName(GetAppName());
  info.SetVersion(GetVersionString(VERSION_FILE_VERSION));
  info.SetDescription(GetVersionString(VERSION_DESCRIPTION));
  info.SetCopyright(GetVersionString(VERSION_COPYRIGHT));
  const wxString site = GetVersionString(VERSION_WEBSITE);
  if (!site.empty()) info.SetWebSite(site);
  // The program's own picture: without one the desktop's box shows its
  // "image missing" sign. Enlarged pixel by pixel, as the picture is small.
  const wxBitmap art = wxArtProvider::GetBitmap("wxART_APP", wxART_OTHER);
  // Missing art gives an invalid image, and the box is then shown without setting an icon.
  wxImage picture = art.IsOk() ? art.ConvertToImage() : wxImage();
  if (picture.IsOk()) {
    // The whole-number division keeps the enlargement to full pixels and the result at most 64
    // wide: a width of 16 gives 4 and so 64, 24 gives 2 and so 48. From 33 upwards the factor is 1
    // or 0 and the picture keeps its size. The test for a positive width prevents a division by
    // zero.
    const int scale = picture.GetWidth() > 0 ? 64 / picture.GetWidth() : 1;
    if (scale > 1)
      picture.Rescale(picture.GetWidth() * scale, picture.GetHeight() * scale,
                      wxIMAGE_QUALITY_NEAREST);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(picture));
    info.SetIcon(icon);
  }
  wxAboutBox(info, GetFrameWindow());
}

void COrviskMenuHandler_Frame::OnHelp(wxCommandEvent&) {
  const wxString site = GetVersionString(VERSION_WEBSITE);
  if (site.empty()) return;
  const wxString address = site + "/help";
  // The message goes in as an argument of "%s", so a percent sign in its text is not read as a
  // format.
  if (!LaunchUrl(address))
    MessageBoxPrintf(GetFrameWindow(), wxOK | wxICON_ERROR, "%s",
                     GetMessageText(MSG_BROWSER_FAILED));
}

void COrviskMenuHandler_Frame::OnExit(wxCommandEvent&) {
  if (wxOrviskModule* module = GetModule()) module->Exit();
}

void COrviskMenuHandler_Frame::OnRunAdmin(wxCommandEvent&) {
  if (wxOrviskModule* module = GetModule()) module->EnsureElevated();
}

// The "status" id serves as a regular tick: its update event makes the owner refresh the clipboard
// and folder fields of the status bar.
void COrviskMenuHandler_Frame::OnUpdateStatus(wxUpdateUIEvent& event) {
  if (m_owner) m_owner->UpdateStatusBar(event);
}

// Skipping passes the show event on to the handlers after this one.
void COrviskMenuHandler_Frame::OnShow(wxShowEvent& event) { event.Skip(); }

// The answer is asked for afresh at each update, so the item follows what the viewer service can
// save at that moment.
void COrviskMenuHandler_Frame::OnUpdateSaveAs(wxUpdateUIEvent& event) {
  event.Enable(Service<CViewerServices>().CanSaveClipboard());
}
