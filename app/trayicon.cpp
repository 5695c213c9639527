/*
 * Keeps the program's icon in the system tray and carries out the commands of its menu. The
 * constructor binds the handlers and tries to install the icon, with one more try by timer if that
 * fails. Events go to the main frame's menu handler first and reach the icon's own bindings when
 * that does not take them. Clicks and commands look up the module or frame at that moment and do
 * nothing when there is none.
 */
#include "app/trayicon.h"

#include <wx/artprov.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/artprovider.h"
#include "core/externalprogs.h"
#include "app/frame.h"
#include "app/mainwindow.h"
#include "core/hostsfile.h"
#include "core/icons.h"
#include "core/module.h"
#include "core/popupmenus.h"
#include "helpers/keys.h"

namespace {

enum {
  RETRY_DELAY_MS = 5000,
  PROGRAM_BROWSER = 2,
  PROGRAM_MAIL = 3,
  MSG_BROWSER_FAILED = 309,
  MSG_MAIL_FAILED = 310,
};

wxIcon TrayIcon() {
  wxIcon icon = MakeArtIcon("ART_OV_APP");
  if (!icon.IsOk()) icon = wxArtProvider::GetIcon("wxART_APP", wxART_OTHER);
  return icon;
}

bool ProgramExists(int kind) { return !GetWellKnownProgramPath(kind).empty(); }

}  // namespace

// Returns a new menu, or null when none can be loaded. Without a module it lacks the tool items,
// and "dlltool0", if present, keeps its label.
wxMenu* BuildTrayMenu() {
  wxMenu* menu = LoadPopupMenu(POPUP_TRAY);
  if (!menu) return nullptr;
  wxOrviskModule* module = GetModule();
  if (module) AddToolMenuItems(menu, module->GetVersionList(), false, 0);
  if (wxMenuItem* self = menu->FindItem(XRCID("dlltool0"))) {
    if (module && module->GetHotKeyRegistered()) {
      const HotKeyRecord& key = module->GetHotKey();
      // Serves just to get the key's text; the tab in the label sets that text apart as the
      // shortcut.
      const wxAcceleratorEntry entry(key.modifiers, key.keyCode, XRCID("window_vantrel"));
      self->SetItemLabel(wxString::Format("%s\t%s", GetAppName(), GetMenuAcceleratorText(entry)));
    }
  }
  if (wxMenuItem* item = menu->FindItem(XRCID("window_vantrel_new")))
    FormatMenuLabelWithAppName(item);
  return menu;
}

CTaskBarIcon::CTaskBarIcon() {
  Bind(wxEVT_TASKBAR_LEFT_DCLICK, &CTaskBarIcon::OnLeftDoubleClick, this);
  Bind(wxEVT_TASKBAR_LEFT_DOWN, &CTaskBarIcon::OnLeftDown, this);
  Bind(wxEVT_MENU, &CTaskBarIcon::OnShowWindow, this, XRCID("window_vantrel"));
  Bind(wxEVT_MENU, &CTaskBarIcon::OnNewInstance, this, XRCID("window_vantrel_new"));
  Bind(wxEVT_MENU, &CTaskBarIcon::OnExit, this, XRCID("tray_exit"));
  for (const char* name : {"launch_browser", "launch_email", "launch_both"}) {
    Bind(wxEVT_MENU, &CTaskBarIcon::OnLaunch, this, XRCID(name));
    Bind(wxEVT_UPDATE_UI, &CTaskBarIcon::OnUpdateLaunch, this, XRCID(name));
  }
  m_retry.Bind(wxEVT_TIMER, &CTaskBarIcon::OnRetry, this);
  if (!Install()) m_retry.StartOnce(RETRY_DELAY_MS);
}

CTaskBarIcon::~CTaskBarIcon() {
  m_retry.Stop();
  Remove();
}

bool CTaskBarIcon::Install() {
  m_installed = IsAvailable() && SetIcon(TrayIcon(), GetAppTitle(1));
  return m_installed;
}

// The timer is not started again, so a second failure is final.
void CTaskBarIcon::OnRetry(wxTimerEvent&) { Install(); }

// Stopping the timer keeps a pending retry from bringing the icon back after its removal.
void CTaskBarIcon::Remove() {
  m_retry.Stop();
  if (IsIconInstalled()) RemoveIcon();
  m_installed = false;
}

// Propagation is off while the frame's handler looks at the event, so it cannot climb to further
// windows from there. The disabler ends with the block, which restores propagation before the
// icon's own handling.
bool CTaskBarIcon::ProcessEvent(wxEvent& event) {
  if (COrviskFrame* frame = GetMainFramePart()) {
    COrviskMenuHandler_Frame& handler = frame->GetMenuHandler();
    wxPropagationDisabler noPropagation(event);
    if (handler.ProcessEvent(event)) return true;
  }
  return wxTaskBarIcon::ProcessEvent(event);
}

wxMenu* CTaskBarIcon::CreatePopupMenu() { return BuildTrayMenu(); }

void CTaskBarIcon::OnLeftDoubleClick(wxTaskBarIconEvent&) {
  if (wxOrviskModule* module = GetModule()) module->ShowMainWindow();
}

void CTaskBarIcon::OnLeftDown(wxTaskBarIconEvent&) {
  if (wxOrviskModule* module = GetModule()) module->ToggleMainWindow();
}

void CTaskBarIcon::OnShowWindow(wxCommandEvent&) {
  if (wxOrviskModule* module = GetModule()) module->ShowMainWindow();
}

void CTaskBarIcon::OnNewInstance(wxCommandEvent&) {
  // The qualified name calls this class's NewWindow even if a derived frame overrides it.
  if (COrviskFrame* frame = GetMainFramePart()) frame->COrviskFrame::NewWindow();
}

// The application's "exitnow" ends the program without the tray question.
void CTaskBarIcon::OnExit(wxCommandEvent&) { PostExitNow(); }

// "launch_both" meets both conditions, so the browser is started first and then the mail program,
// whatever became of the first.
void CTaskBarIcon::OnLaunch(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id == XRCID("launch_browser") || id == XRCID("launch_both"))
    RunWellKnownProgram(PROGRAM_BROWSER, MSG_BROWSER_FAILED);
  if (id == XRCID("launch_email") || id == XRCID("launch_both"))
    RunWellKnownProgram(PROGRAM_MAIL, MSG_MAIL_FAILED);
}

// The last branch serves "launch_both", the one other id bound here, which needs both programs.
void CTaskBarIcon::OnUpdateLaunch(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (id == XRCID("launch_browser"))
    event.Enable(ProgramExists(PROGRAM_BROWSER));
  else if (id == XRCID("launch_email"))
    event.Enable(ProgramExists(PROGRAM_MAIL));
  else
    event.Enable(ProgramExists(PROGRAM_BROWSER) && ProgramExists(PROGRAM_MAIL));
}
