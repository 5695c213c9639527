/*
 * Keeps the program-wide state that windows, panes and tools reach through GetModule, and runs the
 * steps that involve several of them: exit, tray, hot key, plug-ins, drives and passwords. Changes
 * travel outwards through two lists of panes and pane pairs, whose broadcasts call Notify on each
 * member still listed. An exit runs from Exit through QueryExit, which may divert to the tray,
 * asks the editor and saves the session before the frame closes. Settings are written from a
 * snapshot made by GetOptionsState. Many methods accept missing options, main window or companion
 * and then do nothing or return an empty result.
 */
#include "core/module.h"

#include "core/ftpseal.h"

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/textdlg.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

#include "archive/plugin_load.h"
#include "archive/wcx_fs.h"
#include "archive/wcx_plugin.h"
#include "archive/wdx_plugin.h"
#include "archive/wlx_plugin.h"
#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/companion.h"
#include "core/configkeys.h"
#include "core/drives.h"
#include "core/favorites.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/optionsio.h"
#include "core/popupmenus.h"
#include "core/resources.h"
#include "core/smalldialogs.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/sh_password.h"
#include "helpers/shortcutmenu.h"
#include "helpers/docmanager.h"
#include "helpers/hotkey.h"
#include "helpers/imageutil.h"
#include "helpers/menuutil.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"
#include "helpers/winutil.h"

namespace {

// Set by the module's constructor and cleared by its destructor, so GetModule and GetOptions give
// null outside that span.
wxOrviskModule* g_module = nullptr;

// A static record lets GetCommandLine return a reference even when no command line was stored.
const CommandLineRecord& DefaultCommandLine() {
  static const CommandLineRecord record;
  return record;
}

}  // namespace

wxOrviskModule* GetModule() { return g_module; }

COptions* GetOptions() { return g_module ? g_module->GetOptions() : nullptr; }

// ---------------------------------------------------------------------------
// Pane lists

void CPaneList::Append(CFilePane* pane) {
  // Null and duplicates are dropped, so a pane appended twice still gets each broadcast once.
  if (pane && !Contains(pane)) items_.push_back(pane);
}

// Takes the pointer out of the list without deleting the pane; false means it was not listed.
bool CPaneList::DeleteObject(CFilePane* pane) {
  const auto it = std::find(items_.begin(), items_.end(), pane);
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

bool CPaneList::Contains(const CFilePane* pane) const {
  return std::find(items_.begin(), items_.end(), pane) != items_.end();
}

void CPaneList::ForEach(bool fromHead, const std::function<void(CFilePane*)>& visit) const {
  // A pane may close itself (or others) while it reacts: walk a copy and
  // skip whatever left the list meanwhile.
  std::vector<CFilePane*> panes(items_.begin(), items_.end());
  if (!fromHead) std::reverse(panes.begin(), panes.end());
  // Membership is tested just before each visit, because an earlier visit may have removed a later
  // pane. A removed pointer is compared but not followed, and a pane added during the walk has to
  // wait for the next one.
  for (CFilePane* pane : panes)
    if (Contains(pane)) visit(pane);
}

void CPaneList::Broadcast(int code, long a, long b, bool fromHead) const {
  ForEach(fromHead, [&](CFilePane* pane) { pane->Notify(code, a, b); });
}

void CTwoPaneList::Append(CTwoPaneHost* panes) {
  if (panes && !Contains(panes)) items_.push_back(panes);
}

bool CTwoPaneList::DeleteObject(CTwoPaneHost* panes) {
  const auto it = std::find(items_.begin(), items_.end(), panes);
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

bool CTwoPaneList::Contains(const CTwoPaneHost* panes) const {
  return std::find(items_.begin(), items_.end(), panes) != items_.end();
}

// The same copy-and-recheck walk as for the panes, from head to tail.
void CTwoPaneList::ForEach(const std::function<void(CTwoPaneHost*)>& visit) const {
  std::vector<CTwoPaneHost*> pairs(items_.begin(), items_.end());
  for (CTwoPaneHost* pair : pairs)
    if (Contains(pair)) visit(pair);
}

void CTwoPaneList::Broadcast(int code, long a, long b) const {
  ForEach([&](CTwoPaneHost* pair) { pair->Notify(code, a, b); });
}

// ---------------------------------------------------------------------------
// COVApp

COVApp::COVApp() : m_configKeyNames(g_configKeys) {}

COVApp::~COVApp() {
  if (m_options) {
    // The fonts go first, while the toolkit still runs.
    for (wxFont& font : m_options->fonts) font = wxNullFont;
    delete m_options;
    m_options = nullptr;
  }
}

// ---------------------------------------------------------------------------
// The module

wxOrviskModule::wxOrviskModule()
    : m_versions(new std::vector<wxVersionInfoEx>),
      m_workDirs(new WorkDirMap),
      m_favorites(new CFavorites),
      m_bitmaps(new wxBitmapMap) {
  m_resource = new Resource;
  // Every frame rebuilds its favourites menu when the list changes.
  m_favorites->SetChangeNotifier([this] { m_twoPanes.Broadcast(FAVORITES_CHANGED_CODE, 0, 0); });
  // A public time server; the store may name another.
  m_timeServer = "pool.ntp.org:123";
  // Zero marks the command id as not looked up yet; RegisterHotKey fills it on first use.
  m_hotKey.commandId = 0;
  // Published last, so GetModule does not hand out this module while the members above are still
  // being set up.
  g_module = this;
}

// The order matters: plug-ins are unloaded before the other members go, and g_module is cleared
// last, so code run by these deletions can still reach the module.
wxOrviskModule::~wxOrviskModule() {
  // Plug-ins still loaded (a module that never ran its exit steps).
  LoadPlugins(false);
  delete m_favorites;
  m_favorites = nullptr;
  delete m_companion;
  m_companion = nullptr;
  delete m_resource;
  m_resource = nullptr;
  CloseResourceArchive(&m_resourceArchive);
  delete m_statusWindow;
  m_statusWindow = nullptr;
  delete m_popupOv;
  delete m_popupToolbars;
  // The file history belongs to the document manager.
  m_fileHistory = nullptr;
  delete m_docManager;
  m_docManager = nullptr;
  // Another module that has taken over the pointer in the meantime keeps it.
  if (g_module == this) g_module = nullptr;
}

const CommandLineRecord& wxOrviskModule::GetCommandLine() const {
  return m_commandLine ? *m_commandLine : DefaultCommandLine();
}

// The ending flag makes QueryExit skip the tray question and makes Exit force the frame to close.
void wxOrviskModule::SetEnding(bool ending) {
  if (ending)
    m_flags |= MODULE_ENDING;
  else
    m_flags &= ~static_cast<unsigned>(MODULE_ENDING);
}

// The array holds four icons of one set followed by four of the host set: index 2 reads
// m_icons[2], or m_icons[6] with host. An index outside 0 to 3 gives an empty icon.
const wxIcon& wxOrviskModule::GetIcon(int index, bool host) const {
  static const wxIcon none;
  if (index < 0 || index > 3) return none;
  return m_icons[index + (host ? 4 : 0)];
}

// Both menus are loaded together on the first request, with log messages muted. If neither loads,
// the next call tries again; if one loads, the other stays null. The module deletes them in its
// destructor, so callers must not.
wxMenu* wxOrviskModule::GetPopupMenu(int which) {
  if (!m_popupOv && !m_popupToolbars) {
    wxLogNull quiet;
    m_popupOv = LoadPopupMenu(POPUP_OV);
    m_popupToolbars = LoadPopupMenu(POPUP_TOOLBARS);
    if (m_popupOv) {
      wxAcceleratorArray entries;
      BuildMainAccelerators(entries, true, nullptr);
      SetMenuAcceleratorTexts(m_popupOv, entries);
    }
  }
  return which == 0 ? m_popupOv : which == 1 ? m_popupToolbars : nullptr;
}

void wxOrviskModule::SetMainWindow(wxFrame* window) {
  m_mainWindow = window;
  // Without its frame the tray icon has nothing to show, and as a window of
  // its own it would keep the program running unseen.
  if (!window && HasTaskBarIcon()) DestroyTaskBarIcon();
}

CTwoPaneHost* wxOrviskModule::GetActiveTwoPanes() const {
  if (!m_mainWindow) return nullptr;
  CTwoPaneHost* pair = Service<CMainWindowServices>().GetActiveTwoPanes();
  // The service's answer counts only while the pair is still listed, which keeps a pair already
  // taken off the list from being used.
  return pair && m_twoPanes.Contains(pair) ? pair : nullptr;
}

wxString wxOrviskModule::GetActivePaneFolder() const {
  CTwoPaneHost* pair = GetActiveTwoPanes();
  CFilePane* pane = pair ? pair->GetActiveFilePane() : nullptr;
  return pane ? pane->GetDirectoryPath() : wxString();
}

void wxOrviskModule::CreateTaskBarIcon() { Service<CMainWindowServices>().CreateTaskBarIcon(); }

void wxOrviskModule::DestroyTaskBarIcon() { Service<CMainWindowServices>().DestroyTaskBarIcon(); }

bool wxOrviskModule::HasTaskBarIcon() const {
  return Service<CMainWindowServices>().HasTaskBarIcon();
}

// Null is the normal result for kind 0, which just raises the main window, so callers cannot read
// it as a failure.
wxDocument* wxOrviskModule::OpenDocument(int kind) {
  if (kind == 0) {
    if (m_mainWindow) BringFrameToFront(m_mainWindow);
    return nullptr;
  }
  if (kind != 1) return nullptr;
  // A new text file in the active pane's folder, in the internal editor when
  // it is the chosen one. The panes' own text-file maker is not part of this
  // build yet.
  if (m_options && m_options->editorInternal && HasService<CEditorServices>())
    return Service<CEditorServices>().ActivateEditor(GetActivePaneFolder(), m_mainWindow);
  return nullptr;
}

void wxOrviskModule::CloseAllPaneDocuments() {
  if (!m_docManager) return;
  // Closing a document can change the list of pairs, so the walk uses a copy and tests each pair
  // again before touching it.
  std::vector<CTwoPaneHost*> pairs(m_twoPanes.begin(), m_twoPanes.end());
  for (CTwoPaneHost* pair : pairs) {
    if (!m_twoPanes.Contains(pair)) continue;
    if (wxDocument* document = pair->GetActivePaneDocument())
      m_docManager->CloseDocument(document, true);
  }
}

bool wxOrviskModule::IsEnglish() const {
  // A locale that was not set up reports an unknown language and counts as English.
  switch (m_locale.GetLanguage()) {
    case wxLANGUAGE_DEFAULT:
    case wxLANGUAGE_UNKNOWN:
    case wxLANGUAGE_ENGLISH:
    case wxLANGUAGE_ENGLISH_UK:
    case wxLANGUAGE_ENGLISH_US: return true;
    default: return false;
  }
}

void wxOrviskModule::PopupToolbarsMenu(wxWindow* window) {
  wxMenu* menu = window ? GetPopupMenu(1) : nullptr;
  if (menu) PopupMenuTracked(window, menu, wxDefaultPosition);
}

bool wxOrviskModule::OpenCommandLineFiles() {
  if (!m_docManager) return true;
  for (const wxFileName& file : GetCommandLine().files) {
    // Folders open in the panes (TakeStartFolder).
    if (wxDirExists(file.GetFullPath())) continue;
    wxFileName name(file);
    name.MakeAbsolute();
    // Trailing slashes are cut before the path is opened and put in the history; the length test
    // keeps the root "/" from becoming empty.
    wxString path = name.GetFullPath();
    while (path.length() > 1 && path.EndsWith("/")) path.RemoveLast();
    wxDocument* document = nullptr;
    {
      wxLogNull quiet;
      // The silent flag keeps the document manager from asking the user for a file. The log is
      // muted just for this call, and a file that yields no document is skipped and stays out of
      // the history.
      document = m_docManager->CreateDocument(path, wxDOC_SILENT);
    }
    if (document && m_fileHistory) m_fileHistory->AddFileToHistory(path);
  }
  return true;
}

// Hands out each start folder once. The index counts folders only: for the arguments a.txt, /x and
// /y, index 0 gives /x and index 1 gives /y. The swap leaves an empty string behind, so asking for
// index 0 again gives nothing while the other indexes keep their places.
wxString wxOrviskModule::TakeStartFolder(int index) {
  if (!m_startFoldersRead) {
    m_startFoldersRead = true;
    for (const wxFileName& file : GetCommandLine().files)
      if (wxDirExists(file.GetFullPath())) m_startFolders.push_back(file.GetFullPath());
  }
  if (index < 0 || static_cast<size_t>(index) >= m_startFolders.size()) return wxString();
  wxString folder;
  folder.swap(m_startFolders[static_cast<size_t>(index)]);
  return folder;
}

wxDocument* wxOrviskModule::OpenInEditor(const wxString& fileName, wxInputStream* stream, int mode,
                                         long extraA, long extraB, long extraC, bool noYield,
                                         long extraD) {
  // Pending events are handled before the editor opens unless the caller forbids it. The argument
  // true makes a nested yield return quietly instead of raising an error.
  if (!noYield && wxTheApp) wxTheApp->Yield(true);
  return Service<CEditorServices>().OpenInEditor(fileName, stream, mode, extraA, extraB, extraC,
                                                 extraD);
}

// The result tells QueryExit what to do: wxYES means the tray icon was made, wxOK that it already
// existed, wxNO that the exit goes on, and wxCANCEL that nothing happens. The word at optionWord
// keeps the last Yes or No.
int wxOrviskModule::AskTrayQuestion(wxWindow* window, int messageId, int stockId, int optionWord,
                                    int confirmIndex) {
  if (HasTaskBarIcon()) return wxOK;
  COptions* options = m_options;
  const bool optionOn = options && options->Word(optionWord) != 0;
  long style = wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE;
  // The remembered choice becomes the default button: No while the option is off, Yes once it is
  // on.
  if (!optionOn) style |= wxNO_DEFAULT;
  wxWindow* parent = window ? window : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  const int answer = ConfirmIfEnabled(parent, GetMessageText(messageId),
                                      GetStockText(stockId, true), style, confirmIndex);
  switch (answer) {
    case wxYES:
      if (options) options->words[optionWord] = 1;
      return GoToTray();
    // wxOK is not a button of this box; it is taken as no answer given, and the stored option
    // decides. With the option at 0 the exit goes on, with 1 the program moves to the tray.
    case wxOK:
      if (!optionOn) return wxNO;
      return GoToTray();
    case wxNO:
      if (options) options->words[optionWord] = 0;
      return wxNO;
    default: return wxCANCEL;
  }
}

int wxOrviskModule::GoToTray() {
  CreateTaskBarIcon();
  // Without an icon (no main window to make one) a hidden program could never
  // be brought back: it ends instead.
  if (!HasTaskBarIcon()) return wxNO;
  // The hot key's outcome does not change the answer; the icon alone decides between wxYES and
  // wxNO.
  RegisterHotKey(m_mainWindow, true);
  return wxYES;
}

// True means the program may end now. False covers both a cancelled exit and a frame hidden in the
// tray, so the caller must keep the program running in either case.
bool wxOrviskModule::QueryExit(wxWindow* frame) {
  // Exit sets this around its call to Close, so the questions are not asked twice for one exit.
  if (m_exitConfirmed) return true;
  if (!IsEnding()) {
    const int answer = AskTrayQuestion(frame, 242, 2, OPT_TRAY_ON_EXIT, 0);
    if (answer == wxYES || answer == wxOK) {
      // The frame lives on in the tray.
      if (frame) {
        frame->Show();
        frame->Hide();
      }
      return false;
    }
    if (answer == wxCANCEL) return false;
  }
  // The editor's modified pages, each asked about once; Cancel keeps the
  // program with every page. At the session's end there is no Cancel.
  if (!Service<CEditorServices>().QueryCloseEditor(frame, !IsEnding())) return false;
  // Saved only after every question was passed, and before the frame closes.
  SaveSession();
  return true;
}

void wxOrviskModule::SaveSession() {
  if (m_companion) m_companion->PrepareExit();
  if (m_docManager && GetConfig())
    Service<CViewerServices>().LoadSaveFileHistory(m_docManager, GetConfig(), 0);
}

bool wxOrviskModule::Exit() {
  if (!m_mainWindow) return false;
  if (!QueryExit(m_mainWindow)) return false;
  // The answer holds for the frame's close, which would ask again; a
  // document that refuses to close keeps the program, and the next exit
  // asks anew.
  m_exitConfirmed = true;
  // A forced close, used at the session's end, does not let the frame refuse; otherwise a refusal
  // comes back as false.
  const bool closed = m_mainWindow->Close(IsEnding());
  m_exitConfirmed = false;
  return closed;
}

namespace {

// The modifier bits are 1 for Alt, 2 for Ctrl and 4 for Shift, so 6 gives Ctrl+Shift. Other bits
// are ignored.
wxAcceleratorEntry HotKeyEntry(const HotKeyRecord& record) {
  int flags = 0;
  if (record.modifiers & 1) flags |= wxACCEL_ALT;
  if (record.modifiers & 2) flags |= wxACCEL_CTRL;
  if (record.modifiers & 4) flags |= wxACCEL_SHIFT;
  const int key = record.keyCode == 13 ? WXK_RETURN : record.keyCode;
  return wxAcceleratorEntry(flags, key, record.commandId);
}

}  // namespace

bool wxOrviskModule::RegisterHotKey(wxWindow* window, bool doRegister) {
  if (!window) return false;
  if (m_hotKey.commandId == 0) m_hotKey.commandId = XRCID("window_vantrel");
  // The entry is built from m_hotKey as it stands now. To change the combination, unregister first
  // and edit the record afterwards, or the old combination is not the one given up.
  const wxAcceleratorEntry entry = HotKeyEntry(m_hotKey);
  if (doRegister) {
    const bool ok = RegisterHotKeyEntry(window, entry, false);
    m_hotKeyRegistered = ok ? 1 : 0;
    return ok;
  }
  const bool ok = UnregisterHotKeyEntry(window, entry);
  // After a failed removal the flag stays set, and GetOptionsState goes on reporting the key as
  // registered.
  if (ok) m_hotKeyRegistered = 0;
  return ok;
}

void wxOrviskModule::ToggleMainFrame() {
  if (!m_mainWindow) return;
  if (m_mainWindow->IsShown())
    m_mainWindow->Hide();
  else
    BringFrameToFront(m_mainWindow);
}

void wxOrviskModule::ShowMainWindow() {
  if (m_mainWindow) BringFrameToFront(m_mainWindow);
}

bool wxOrviskModule::EnsureElevated() {
  // The tools that ask for this (time synchronisation, ping) check their own
  // rights on this system and say what is missing; a restart through the
  // desktop's elevation prompt is only done when the user asks for it.
  return true;
}

bool wxOrviskModule::RestartElevated() {
  const wxString exe = wxStandardPaths::Get().GetExecutablePath();
  if (exe.empty() || !wxFileExists("/usr/bin/pkexec")) return false;
  // Each argument stays one argument: a file name with blanks is not split.
  std::vector<wxString> args;
  args.push_back("/usr/bin/pkexec");
  args.push_back(exe);
  if (wxTheApp)
    for (int i = 1; i < wxTheApp->argc; ++i) args.push_back(wxTheApp->argv[i]);
  if (m_options && GetConfig()) SaveOptions(GetConfig());
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  // The hot key is given up before the start, so that the two programs do not compete for it, and
  // taken back below if the start fails.
  if (top) RegisterHotKey(top, false);
  // These pointers lead into the strings of args, which must stay unchanged until wxExecute
  // returns. The closing null marks the end of the arguments.
  std::vector<const wchar_t*> argv;
  for (const wxString& arg : args) argv.push_back(arg.wc_str());
  argv.push_back(nullptr);
  const long pid = wxExecute(argv.data(), wxEXEC_ASYNC);
  if (pid > 0) {
    // The exit is posted rather than run here, so this method returns to its caller before the
    // program starts to close.
    if (top) PostCommandEvent(top, wxEVT_MENU, XRCID("exitnow"));
    return true;
  }
  if (top) RegisterHotKey(top, true);
  return false;
}

namespace {

// The text is passed as an argument and not as the format, so percent signs in a plug-in's message
// are printed as they are.
void LogPluginMessage(const wchar_t* text) { wxLogWarning("%s", wxString(text)); }

}  // namespace

// With load false every list is destroyed. With load true only the missing lists of enabled kinds
// are created, so a repeated call keeps what is loaded and adds kinds enabled since. The result is
// 0 only when loading is asked for without options.
int wxOrviskModule::LoadPlugins(bool load) {
  auto* packers = static_cast<wcx_list*>(m_plugins[0]);
  auto* listers = static_cast<wlx_list*>(m_plugins[1]);
  auto* contents = static_cast<wdx_list*>(m_plugins[2]);
  if (!load) {
    // The global merely borrows the list, so it is cleared before the list is destroyed; a
    // different list put there stays.
    if (g_vfsPackerPlugins == packers) g_vfsPackerPlugins = nullptr;
    wcx_destroy_list(&packers);
    wlx_destroy_list(&listers);
    wdx_destroy_list(&contents);
    m_plugins[0] = m_plugins[1] = m_plugins[2] = nullptr;
    return 1;
  }
  if (!m_options) return 0;
  // The hook and the stream setting are in place before any list is created, so messages raised
  // during loading reach the log.
  plugin_set_message_hook(LogPluginMessage);
  g_wcxStreamUnpack = m_packer7zStream;
  const wxString folder = m_options->pluginFolder;
  const std::wstring path = folder.ToStdWstring();
  if (!packers && GetEnabledDriver(VFS_ROW_WCX)) {
    packers = wcx_create_list(path.c_str());
    m_plugins[0] = packers;
    g_vfsPackerPlugins = packers;
    // A default extension of the user's, keyed by the plug-in's file name,
    // replaces the plug-in's own.
    wxConfigBase* config = GetConfig();
    for (wcx_plugin* p = wcx_first_plugin(packers); p && config; p = wcx_next_plugin(packers, p)) {
      wxString extension;
      const wxString key =
          "/" + ConfigGroupPath(CFG_GROUP_PLUGIN) + "/" + wcx_plugin_file_name(p, false);
      // A missing or empty entry leaves the plug-in's own extension in force.
      if (config->Read(key, &extension) && !extension.empty())
        wcx_set_default_ext(p, extension.ToStdWstring());
    }
  }
  if (!listers && m_options->viewerEnable[VIEWER_WLX]) {
    listers = wlx_create_list(path.c_str());
    m_plugins[1] = listers;
  }
  if (!contents && m_options->Word(OPT_WDX)) {
    contents = wdx_create_list(path.c_str());
    m_plugins[2] = contents;
  }
  return 1;
}

void wxOrviskModule::NotifyOptionsChanged() {
  m_panes.Broadcast(MODULE_NOTIFY_OPTIONS_CHANGED, 0, 0, true);
  if (m_mainWindow) Service<CMainWindowServices>().OnOptionsChanged();
}

void wxOrviskModule::NotifySettingChange() {
  m_panes.Broadcast(MODULE_NOTIFY_SETTINGS_CHANGED, 0, 0, true);
}

// Slot 0 gives 'A', slot 2 'C' and slot 25 'Z'. Slots 26 to 31 run on to the codes 91 to 96, which
// are no letters but remain distinct. Zero means no valid slot.
int DriveLetterOfSlot(int slot) { return slot >= 0 && slot < 32 ? 'A' + slot : 0; }

// One bit for each present drive: slots 0 and 2 give the mask 5. The range test also keeps the
// shift within 32 bits.
uint32_t GetDriveMaskNow() {
  uint32_t mask = 0;
  for (const DriveInfo& drive : GetDrives())
    if (drive.slot >= 0 && drive.slot < 32 && (drive.flags & DRIVE_PRESENT))
      mask |= 1u << drive.slot;
  return mask;
}

// The data is read as a volume event only for the arrival and removal codes. With a usable slot
// that one drive is updated; otherwise the whole mask is compared with the remembered one.
void wxOrviskModule::OnDeviceChange(int eventCode, const void* data, int flag) {
  const VolumeChangeEvent* change = (eventCode == VOLUME_ARRIVAL || eventCode == VOLUME_REMOVAL)
                                        ? static_cast<const VolumeChangeEvent*>(data)
                                        : nullptr;
  const uint32_t now = GetDriveMaskNow();
  if (!change || change->slot < 0 || change->slot >= 32) {
    if (now == m_driveMask) return;
    // The exclusive or leaves the slots that differ. From mask 5 to 12 it gives 9: slot 0 is
    // reported as removed, slot 3 as arrived, and slot 2, present in both, is not mentioned.
    const uint32_t changed = now ^ m_driveMask;
    // Stored before anyone is notified, so a receiver that causes another check compares against
    // the new state.
    m_driveMask = now;
    for (int slot = 0; slot < 32; ++slot) {
      if (!(changed & (1u << slot))) continue;
      NotifyDriveChange(DriveLetterOfSlot(slot), (now >> slot) & 1, flag ? DRIVE_FLAG_NETWORK : 0);
    }
    return;
  }
  const int letter = DriveLetterOfSlot(change->slot);
  const uint32_t bit = 1u << change->slot;
  // Just this slot's bit is taken from the current state; differences in other slots stay
  // unrecorded until their own event or a full comparison.
  uint32_t mask = m_driveMask;
  if (now & bit)
    mask |= bit;
  else
    mask &= ~bit;
  int flags = 0;
  if (change->media) flags |= DRIVE_FLAG_MEDIA;
  if (change->usb) flags |= DRIVE_FLAG_USB;
  if (change->network || flag) flags |= DRIVE_FLAG_NETWORK;
  // An event that leaves the mask as it was sends no drive notice, so a repeated arrival is
  // reported once.
  if (mask != m_driveMask) {
    m_driveMask = mask;
    NotifyDriveChange(letter, change->arrival, flags);
  }
  // A medium can change while its drive stays present, so this notice does not depend on the mask.
  if (change->media) {
    m_panes.Broadcast(MODULE_NOTIFY_MEDIUM_CHANGED, letter, change->arrival ? 1 : 0, true);
    m_twoPanes.Broadcast(MODULE_NOTIFY_MEDIUM_CHANGED, letter, change->arrival ? 1 : 0);
  } else if (change->usb && m_options && m_options->Word(OPT_BACKUP_USB) &&
             !m_options->backupCommand.empty()) {
    // The user's own backup command, run as configured.
    wxExecute(m_options->backupCommand, wxEXEC_ASYNC);
  }
}

// Receivers get the drive letter's code as the first number and the DRIVE_FLAG bits as the second;
// panes hear of it before the pairs.
void wxOrviskModule::NotifyDriveChange(int letter, bool present, int flags) {
  const int code = present ? MODULE_NOTIFY_DRIVE_ARRIVED : MODULE_NOTIFY_DRIVE_REMOVED;
  m_panes.Broadcast(code, letter, flags, true);
  m_twoPanes.Broadcast(code, letter, flags);
}

bool wxOrviskModule::ChooseConfigStore() { return m_store.Choose(); }

void wxOrviskModule::CreateConfig(int mode) { m_store.Create(mode); }

void wxOrviskModule::SetConfig(int mode, wxConfigBase* config) { m_store.Set(mode, config); }

bool wxOrviskModule::SwitchConfigStore(int mode) {
  // The store is given a callback, so the current options can be written into the configuration it
  // passes in.
  return m_store.Switch(mode, [this](wxConfigBase* config) { SaveOptions(config); });
}

// Positions 0 and 1 are refused, and the companion counts its tools from the entry after them:
// position 5 runs its tool 3. The upper limit is the size of the version list.
wxWindow* wxOrviskModule::RunToolsDllToolAt(int position, bool fromCommandLine) {
  if (!m_companion || position < 2 || position >= static_cast<int>(m_versions->size()))
    return nullptr;
  return static_cast<wxWindow*>(m_companion->Run(position - 2, fromCommandLine));
}

wxWindow* wxOrviskModule::RunToolsDllTool(const wxString& name, bool fromCommandLine) {
  if (!m_companion) return nullptr;
  // The name is looked up in the same list that bounds the position in RunToolsDllToolAt, so both
  // use one numbering.
  const int position = FindToolPosition(*m_versions, name);
  return position < 0 ? nullptr : RunToolsDllToolAt(position, fromCommandLine);
}

// After this the next GetFtpMasterPassword that may ask prompts again.
void wxOrviskModule::ForgetFtpMasterPassword() { m_ftpMasterPassword.clear(); }

void wxOrviskModule::ReadKeptPasswords() {
  // Reading happens once. A call without options leaves the flag unset, so a later call can still
  // read.
  if (m_passwordsRead || !m_options) return;
  ::ReadKeptPasswords(*m_options, SecretStorePasswordKeeper());
  m_passwordsRead = true;
}

// Returns the password kept in memory, or asks for it when there is none and ask is true. An empty
// result means that there is no password, either because asking was not allowed or because the
// user gave up.
wxString wxOrviskModule::GetFtpMasterPassword(wxWindow* window, bool ask) {
  if (!m_ftpMasterPassword.empty() || !ask) return m_ftpMasterPassword;
  wxConfigBase* config = GetConfig();
  // Data already in the configuration means that the typed password must fit it; without any, a
  // new password is being chosen and has to be typed twice.
  const bool stored = config && (HasFtpSealedForm(config) || config->HasEntry("/FTP/Password"));
  wxWindow* parent = window ? window : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  // Where no desktop password store runs, the FTP sites' passwords are kept
  // in the settings file sealed with this password; the prompt says so, and
  // it starts empty: the password itself is kept nowhere.
  const wxString where =
      config ? GetConfigLocationText(GetStoreMode() == CONFIG_STORE_REGISTRY ? 1 : 0) : wxString();
  const wxString what =
      "The FTP master password protects the passwords of your FTP sites: they are kept in the "
      "settings file" +
      (where.empty() ? wxString() : " " + where) +
      ", sealed with it. The master password itself is not kept; without it the stored "
      "passwords cannot be read.";
  for (;;) {
    wxPasswordEntryDialog dialog(parent, what, GetMessageText(190));
    if (dialog.ShowModal() != wxID_OK) return m_ftpMasterPassword;
    const wxString typed = dialog.GetValue();
    // Empty input ends the loop just as Cancel does, with nothing stored.
    if (typed.empty()) return m_ftpMasterPassword;
    if (stored) {
      // Only the password the stored list was written with.
      wxBusyCursor busy;
      // A wrong password brings the prompt back until one fits or the user gives up. The busy
      // cursor lasts until the end of this pass.
      if (!FtpMasterPasswordFits(config, typed)) continue;
    } else {
      wxPasswordEntryDialog again(parent, "Type the new FTP master password again.",
                                  GetMessageText(190));
      if (again.ShowModal() != wxID_OK) return m_ftpMasterPassword;
      // Two different inputs start over with the first prompt.
      if (again.GetValue() != typed) continue;
    }
    m_ftpMasterPassword = typed;
    return m_ftpMasterPassword;
  }
}

wxString wxOrviskModule::FormatDateTime(int64_t time, bool relative, bool withSeconds,
                                        bool longForm) const {
  const bool utc = m_options && m_options->Word(OPT_TIME_UTC);
  return ::FormatDateTime(time, relative, withSeconds, longForm, utc);
}

// Gathers the module's values for one save, so that the saving function works from this state
// instead of reading the module. Packer extensions are listed as pairs of plug-in file name and
// current default extension.
OptionsModuleState wxOrviskModule::GetOptionsState() const {
  OptionsModuleState state;
  state.context = m_context;
  state.sessionStart = m_sessionStart;
  state.firstSessionToday = m_firstSessionToday;
  state.timeServer = m_timeServer;
  state.hotKey.modifiers = m_hotKey.modifiers;
  state.hotKey.keyCode = m_hotKey.keyCode;
  state.hotKey.registered = m_hotKeyRegistered != 0;
  state.packer7zStream = m_packer7zStream;
  for (wcx_plugin* p = wcx_first_plugin(static_cast<wcx_list*>(m_plugins[0])); p;
       p = wcx_next_plugin(static_cast<wcx_list*>(m_plugins[0]), p))
    state.packerExtensions.push_back(
        {wxString(wcx_plugin_file_name(p, false)), wxString(wcx_get_default_ext(p))});
  state.firstRun = (m_flags & MODULE_RUN_ONCE) != 0;
  if (m_favorites) state.favorites = m_favorites->GetItems();
  state.workDirs = *m_workDirs;
  // Passwords nobody read cannot have been changed: a save leaves the
  // secret store alone rather than clearing what it keeps.
  if (!m_passwordsRead) state.passwords = PasswordKeeper();
  return state;
}

// Without a configuration or options nothing is written, and the caller is not told.
void wxOrviskModule::SaveOptions(wxConfigBase* config) {
  if (!config || !m_options) return;
  ::SaveOptions(config, m_options, GetOptionsState());
  // The configuration may hold its changes in memory; flushing writes them out now instead of when
  // the object is destroyed.
  config->Flush();
}
