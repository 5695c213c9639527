// The program's central object. The application object makes exactly one;
// every part of the program reaches it through GetModule(). It owns the
// options, the settings store, the lists of panes and pane pairs, the
// favourites handler, the resources, the tray icon, the main pop-up menus,
// the companion library and the version list, the locale and the private
// temporary folder; it runs the start-up and exit steps and offers the
// services frames, panes and dialogs share.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/module.h>
#include <wx/string.h>

#include "core/configstore.h"
#include "core/drivefolders.h"
#include "core/services.h"

class COptions;
class CFavorites;
class CompanionLibrary;
class Resource;
class ResourceArchive;
class wxConfigBase;
class wxBitmapMap;
class wxDocManagerEx;
class wxDocument;
class wxFileHistory;
struct wdx_list;
struct wlx_list;
class wxFrame;
class wxInputStream;
class wxLog;
class wxMenu;
class wxWindow;
class wxBusyInfo;
struct OptionsModuleState;
struct vfs_context;
struct vfs_fs;
struct wxVersionInfoEx;

// Every file pane, in the order the panes registered. Panes add themselves
// when made and remove themselves when destroyed.
class CPaneList {
 public:
  using container = std::list<CFilePane*>;
  using const_iterator = container::const_iterator;

  void Append(CFilePane* pane);
  // Removes the pane; false when it was not in the list.
  bool DeleteObject(CFilePane* pane);
  void Add(CFilePane* pane) { Append(pane); }
  bool Remove(CFilePane* pane) { return DeleteObject(pane); }
  bool Contains(const CFilePane* pane) const;
  size_t GetCount() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

  // Notify(code, a, b) on every pane, from the head or from the tail. A pane
  // that leaves the list while the broadcast runs is not called.
  void Broadcast(int code, long a, long b, bool fromHead = true) const;
  // Calls visit for every pane in that order, with the same care.
  void ForEach(bool fromHead, const std::function<void(CFilePane*)>& visit) const;

 private:
  container items_;
};

// Every two-pane part of a frame.
class CTwoPaneList {
 public:
  using container = std::list<CTwoPaneHost*>;
  using const_iterator = container::const_iterator;

  void Append(CTwoPaneHost* panes);
  bool DeleteObject(CTwoPaneHost* panes);
  void Add(CTwoPaneHost* panes) { Append(panes); }
  bool Remove(CTwoPaneHost* panes) { return DeleteObject(panes); }
  bool Contains(const CTwoPaneHost* panes) const;
  size_t GetCount() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

  // Notify(code, a, b) on every pair from the head.
  void Broadcast(int code, long a, long b) const;
  void ForEach(const std::function<void(CTwoPaneHost*)>& visit) const;

 private:
  container items_;
};

// The notification codes the module and the application send to panes and
// pane pairs (CFilePane::Notify, CTwoPaneHost::Notify).
enum ModuleNotifyCode {
  MODULE_NOTIFY_SDI_CREATED = 123,
  MODULE_NOTIFY_SETTINGS_CHANGED = 124,
  MODULE_NOTIFY_OPTIONS_CHANGED = 125,
  MODULE_NOTIFY_APP_DEACTIVATED = 129,
  MODULE_NOTIFY_SESSION_END = 130,
  MODULE_NOTIFY_DRIVE_ARRIVED = 132,
  MODULE_NOTIFY_DRIVE_REMOVED = 133,
  MODULE_NOTIFY_MEDIUM_CHANGED = 134
};

// Drive flags of the drive notifications.
enum DriveNotifyFlags { DRIVE_FLAG_MEDIA = 2, DRIVE_FLAG_USB = 4, DRIVE_FLAG_NETWORK = 8 };

// A volume that arrived or went away. A volume's "letter" is 'A' plus its
// drive slot (0-31, see core/drives.h).
enum { VOLUME_ARRIVAL = 0x8000, VOLUME_REMOVAL = 0x8004 };
struct VolumeChangeEvent {
  int slot = -1;
  bool media = false;  // a medium changed (optical disc, card)
  bool network = false;
  bool usb = false;
  bool arrival = false;
};
int DriveLetterOfSlot(int slot);
// The mask of the present drives (bit n = slot n).
uint32_t GetDriveMaskNow();

// The hot key that shows and hides the main frame.
struct HotKeyRecord {
  int modifiers = 6;  // 1 Alt, 2 Ctrl, 4 Shift
  int keyCode = 13;   // Enter
  int commandId = 0;  // the id of "window_vantrel"
  int reserved = 0;
};

// The parsed command line. flags[n] tells whether row n of the command-line
// table was given: 0 mdi (set by default), 1 sdi, 2 aui, 3 tray, 4 run,
// 5 debug, 6 lang, 7 langdialog, 8 xlate.
struct CommandLineRecord {
  unsigned char flags[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  wxString run;
  int language = 0;
  wxString translate;
  int show = -1;  // a shortcut show command (core/shortcuts.h); -1: none given
  std::vector<wxFileName> files;

  bool Given(int row) const { return row >= 0 && row < 10 && flags[row] != 0; }
};

// Holds the options record and the address of the settings key-name table.
class COVApp {
 public:
  COVApp();
  virtual ~COVApp();  // deletes the options record (its fonts first)
  COVApp(const COVApp&) = delete;
  COVApp& operator=(const COVApp&) = delete;

  COptions* m_options = nullptr;
  const wchar_t* const* m_configKeyNames = nullptr;
};

// Flag bits of wxOrviskModule::m_flags.
enum ModuleFlags {
  MODULE_ENDING = 1,          // session end or "exitnow": no exit question
  MODULE_CATALOG_LOADED = 2,  // the program's translation catalogue loaded
  MODULE_RUN_ONCE = 4         // the store's one-shot flag was set
};

class wxOrviskModule : public wxModule, public COVApp {
 public:
  wxOrviskModule();
  ~wxOrviskModule() override;

  // The start-up runner: the start-up steps in order, stopping at the first
  // that fails. True only when all succeeded.
  bool OnInit() override;
  // The exit runner: the exit steps in order, results ignored.
  void OnExit() override;

  // Start-up steps.
  bool OnInit_C();
  bool OnInit_wx();
  bool OnInit_Temp();
  bool OnInit_Setup();
  bool OnInit_Profile();
  bool OnInit_CmdLine();
  bool OnInit_LoadOptions();
  bool OnInit_ApplyOptions();
  bool OnInit_Locale();
  bool OnInit_XRC_Range();
  bool OnInit_XRC();
  bool OnInit_Art();
  bool OnInit_Mount();
  bool OnInit_AddDocTemplates();
  bool OnInit_Tools();
  bool OnInit_Done();
  // Exit steps.
  bool OnExit_Stop();
  bool OnExit_DLL();
  bool OnExit_Done();

  // Access.
  COptions* GetOptions() const { return m_options; }
  // The application's command line (a default record when none was set).
  const CommandLineRecord& GetCommandLine() const;
  void SetCommandLine(CommandLineRecord* record) { m_commandLine = record; }
  // The file-system library's context, made by OnInit_Setup.
  vfs_context* GetContext() const { return m_context; }
  wxConfigBase* GetConfig() const { return m_store.config(); }
  int GetStoreMode() const { return m_store.mode(); }
  CPaneList& GetPanes() { return m_panes; }
  CTwoPaneList& GetTwoPanesList() { return m_twoPanes; }
  CFavorites* GetFavorites() const { return m_favorites; }
  Resource* GetResource() const { return m_resource; }
  // The embedded resource archive (about pages, INI file, bitmap font), or
  // null when it is missing.
  ResourceArchive* GetResourceArchive() const { return m_resourceArchive; }
  const std::vector<wxVersionInfoEx>& GetVersionList() const { return *m_versions; }
  std::vector<wxVersionInfoEx>& GetVersionList() { return *m_versions; }
  CompanionLibrary* GetCompanion() const { return m_companion; }
  WorkDirMap& GetWorkDirs() { return *m_workDirs; }
  HotKeyRecord& GetHotKey() { return m_hotKey; }
  int GetHotKeyRegistered() const { return m_hotKeyRegistered; }
  // The packer plug-in driver's "7zStream" test value, loaded and saved with
  // the options.
  int GetPacker7zStream() const { return m_packer7zStream; }
  void SetPacker7zStream(int value) { m_packer7zStream = value; }
  wxLocale& GetLocale() { return m_locale; }
  const wxDateTime& GetSessionStart() const { return m_sessionStart; }
  const wxDateTime& GetFirstSessionToday() const { return m_firstSessionToday; }
  const wxString& GetTimeServer() const { return m_timeServer; }
  void SetTimeServer(const wxString& server) { m_timeServer = server; }
  unsigned GetFlags() const { return m_flags; }
  bool IsEnding() const { return (m_flags & MODULE_ENDING) != 0; }
  void SetEnding(bool ending);
  uint32_t GetDriveMask() const { return m_driveMask; }
  wxDocManagerEx* GetDocManager() const { return m_docManager; }
  // Command id -> bitmap of the menus, filled by OnInit_Art.
  wxBitmapMap& GetBitmapMap() { return *m_bitmaps; }
  wxFileHistory* GetFileHistory() const { return m_fileHistory; }
  // The private temporary folder of this process.
  wxFileName GetTempDir() const { return m_tempDir; }
  // The folder icons: index 0 folder, 1 parent folder, 2 file, 3 faded
  // folder; host false gives the program's art, true the desktop's icons.
  const wxIcon& GetIcon(int index, bool host) const;
  // "popup_ov" (0) or "popup_toolbars" (1), loaded when first asked for
  // (no window shows them at start); null when the resources lack them.
  wxMenu* GetPopupMenu(int which);
  // The main frame. The frame sets it when it becomes the main frame and
  // clears it (null) when destroyed.
  void SetMainWindow(wxFrame* window);
  wxFrame* GetFrameWindow() const { return m_mainWindow; }
  // With "sdi" the single-document frame's pair, otherwise the pair of the
  // multiple-document frame's active child; null when there is none.
  CTwoPaneHost* GetActiveTwoPanes() const;
  wxString GetActivePaneFolder() const;
  bool IsEnglish() const;
  void PopupToolbarsMenu(wxWindow* window);

  // Documents.
  bool OpenCommandLineFiles();
  // The index-th folder named on the command line (0 the first), for the
  // panes of the first main window: each is handed out once; empty when
  // there is none (left).
  wxString TakeStartFolder(int index);
  wxDocument* OpenDocument(int kind);
  wxDocument* OpenInEditor(const wxString& fileName, wxInputStream* stream, int mode, long extraA,
                           long extraB, long extraC, bool noYield, long extraD);

  // Exit, tray and hot key.
  int AskTrayQuestion(wxWindow* window, int messageId, int stockId, int optionWord,
                      int confirmIndex);
  int AskTray(wxWindow* window, int messageId, int stockId, int optionWord, int confirmIndex) {
    return AskTrayQuestion(window, messageId, stockId, optionWord, confirmIndex);
  }
  // The exit question (unless ending); true when the program may end. While
  // an exit the user has already confirmed closes the frame, the frame's own
  // close asks nothing again.
  bool QueryExit(wxWindow* frame);
  // Makes the tray icon and the hot key that brings the frame back: wxYES,
  // or wxNO when no icon could be made.
  int GoToTray();
  void SaveSession();
  bool Exit();
  // The tray icon, made and removed by the main window's services.
  void CreateTaskBarIcon();
  void DestroyTaskBarIcon();
  bool HasTaskBarIcon() const;
  bool RegisterHotKey(wxWindow* window, bool doRegister);
  void ToggleMainFrame();
  void ToggleMainWindow() { ToggleMainFrame(); }
  void ShowMainWindow();
  bool EnsureElevated();
  bool RestartElevated();

  // Plug-in sets: unload (false) or load (true).
  int LoadPlugins(bool load);
  // The loaded lister and content plug-ins; null while not loaded.
  wlx_list* GetListerPlugins() const { return static_cast<wlx_list*>(m_plugins[1]); }
  wdx_list* GetContentPlugins() const { return static_cast<wdx_list*>(m_plugins[2]); }

  // Notifications.
  void NotifyOptionsChanged();
  void NotifySettingChange();
  void CloseAllPaneDocuments();
  // A change of the mounted volumes. With eventCode VOLUME_ARRIVAL or
  // VOLUME_REMOVAL data points at a VolumeChangeEvent; any other call (the
  // frame after a network-folder dialog passes 0, null, 1) compares the
  // mounted volumes with the stored mask.
  void OnDeviceChange(int eventCode, const void* data, int flag);
  // Codes 132 (present) or 133 (gone) with the drive's letter and flags to
  // every pane, then to every pane pair.
  void NotifyDriveChange(int letter, bool present, int flags);

  // Settings store.
  bool ChooseConfigStore();
  void CreateConfig(int mode);
  void SetConfig(int mode, wxConfigBase* config);
  bool SwitchConfigStore(int mode);
  void SaveOptions(wxConfigBase* config);
  // What the options' load and save share with the module: session times,
  // time server, hot key, favourites, working folders.
  OptionsModuleState GetOptionsState() const;

  // Companion tools.
  wxWindow* RunToolsDllTool(const wxString& name, bool fromCommandLine);
  wxWindow* RunToolsDllToolAt(int position, bool fromCommandLine);

  // Reads the passwords the desktop's secret store keeps into the options,
  // once; until then the options' saves leave the store alone.
  void ReadKeptPasswords();
  wxString GetFtpMasterPassword(wxWindow* window, bool ask = true);
  bool HasFtpMasterPassword() const { return !m_ftpMasterPassword.empty(); }
  void ForgetFtpMasterPassword();
  // Date and time of seconds since 1970 with the "EnableTime_UTC" option.
  wxString FormatDateTime(int64_t time, bool relative, bool withSeconds, bool longForm) const;

 private:
  CPaneList m_panes;
  CTwoPaneList m_twoPanes;
  wxDateTime m_sessionStart;
  wxDateTime m_firstSessionToday;
  CompanionLibrary* m_companion = nullptr;
  std::unique_ptr<std::vector<wxVersionInfoEx>> m_versions;
  wxWindow* m_extractDialog = nullptr;
  wxFrame* m_mainWindow = nullptr;
  wxLocale m_locale;
  wxFileName m_tempDir;
  wxString m_ftpMasterPassword;
  wxMenu* m_popupOv = nullptr;
  wxMenu* m_popupToolbars = nullptr;
  wxString m_timeServer;
  Resource* m_resource = nullptr;
  wxBusyInfo* m_statusWindow = nullptr;
  unsigned m_flags = 0;
  bool m_exitConfirmed = false;
  bool m_startFoldersRead = false;
  std::vector<wxString> m_startFolders;  // Exit() is closing the frame after the question
  uint32_t m_driveMask = 0;
  ResourceArchive* m_resourceArchive = nullptr;
  void* m_plugins[3] = {nullptr, nullptr, nullptr};
  wxFileHistory* m_fileHistory = nullptr;
  std::unique_ptr<WorkDirMap> m_workDirs;
  ConfigStore m_store;
  wxIcon m_icons[8];
  CFavorites* m_favorites = nullptr;
  int m_hotKeyRegistered = 0;
  HotKeyRecord m_hotKey;
  int m_packer7zStream = 0;
  wxLog* m_logTarget = nullptr;
  wxDocManagerEx* m_docManager = nullptr;
  bool m_optionsLoaded = false;
  bool m_passwordsRead = false;
  CommandLineRecord* m_commandLine = nullptr;
  vfs_context* m_context = nullptr;
  std::unique_ptr<wxBitmapMap> m_bitmaps;  // command id -> menu bitmap
};

// The module of the running program; null outside its lifetime.
wxOrviskModule* GetModule();
// The module's options record; null when there is no module or no record.
COptions* GetOptions();
