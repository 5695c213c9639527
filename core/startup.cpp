// The start-up and exit steps of the central module and their runners.
#include "core/startup.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/busyinfo.h>
#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/appdrawing.h"
#include "core/artprovider.h"
#include "core/captionglyphs.h"
#include "core/cmdbitmaps.h"
#include "core/companion.h"
#include "core/drives.h"
#include "core/favorites.h"
#include "core/imagedrives.h"
#include "core/fsclasses.h"
#include "core/fsprompts.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/optionsio.h"
#include "core/popupmenus.h"
#include "core/resources.h"
#include "core/services.h"
#include "core/shortcuts.h"
#include "filesystem/sh_format.h"
#include "filesystem/sh_info.h"
#include "filesystem/sh_sysfolders.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_ftp.h"
#include "formats/imagehandlers.h"
#include "formats/pnghandler.h"
#include "helpers/configfile.h"
#include "helpers/docmanager.h"
#include "helpers/encoding.h"
#include "helpers/helpersinit.h"
#include "helpers/imageutil.h"
#include "helpers/messagebox.h"
#include "helpers/nativename.h"
#include "helpers/shellutil.h"
#include "helpers/shortcutmenu.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"
#include "helpers/xrcutil.h"

namespace {

// Test mode: a test may make one named step fail (no message is shown).
bool StepFailsForTest(const char* name) {
  if (!IsStartupTestMode()) return false;
  const char* wanted = std::getenv("PVX_TEST_FAIL_STEP");
  if (!wanted || !*wanted) return false;
  const wxString full(name);
  return full == wanted || full.AfterLast(':') == wanted;
}

size_t RelativeDayText(int day, wchar_t* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  const wxString text = GetRelativeDayName(day);
  const size_t n = std::min(text.length(), capacity - 1);
  for (size_t i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
  return n;
}

wxString MessageSource(unsigned number) { return GetMessageText(number); }

}  // namespace

namespace {
wxString g_pngSoftware;
}  // namespace

void SetPngSoftwareText(const wxString& text) {
  g_pngSoftware = text;
  // Every PNG the program saves names it, in the OEM code page.
  const wxScopedCharBuffer oem = text.mb_str(wxMBConvOEM());
  SetPngSoftwareField(oem.data() ? std::string(oem.data(), oem.length()) : std::string());
}
const wxString& GetPngSoftwareText() { return g_pngSoftware; }

void RegisterImageHandlers() {
  wxInitAllImageHandlers();
  // Animated cursors are no pictures the viewers show.
  if (wxImageHandler* ani = wxImage::FindHandler("Windows animated cursor file"))
    wxImage::RemoveHandler(ani->GetName());
  RegisterProgramImageHandlers();
}

void FillEditorVersionEntry(wxVersionInfoEx& record) {
  record = wxVersionInfoEx();
  record.name = TranslateText("Editor");
  record.displayName = record.name;
  record.prefix = "editor";
  record.identifier = "editor";
  record.major = 0;
  record.minor = 0;
  record.micro = 0;
}

bool IsStartupTestMode() {
  const char* mode = std::getenv("PVX_TEST_MODE");
  return mode && std::string(mode) == "1";
}

bool IsTimedStartupMode() {
  const char* report = std::getenv("PVX_TEST_REPORT");
  return IsStartupTestMode() && report && std::string(report) == "exit";
}

void WriteExitTrace(const char* text) {
  wxOrviskModule* module = GetModule();
  COptions* options = module ? module->GetOptions() : nullptr;
  if (!options || !options->Word(OPT_LOG_EXIT) || options->logPath.empty()) return;
  // The path is a host name like any other: its bytes, not its UTF-8 text.
  FILE* file = std::fopen(Native(options->logPath).c_str(), "w");
  if (!file) return;
  std::fputs(text, file);
  std::fclose(file);
}

const ModuleStep* GetStartupSteps() {
  static const ModuleStep steps[STARTUP_STEP_COUNT] = {
      {&wxOrviskModule::OnInit_C, 0, "&wxOrviskModule::OnInit_C", ""},
      {&wxOrviskModule::OnInit_wx, 0, "&wxOrviskModule::OnInit_wx", ""},
      {&wxOrviskModule::OnInit_Temp, 0, "&wxOrviskModule::OnInit_Temp", ""},
      {&wxOrviskModule::OnInit_Setup, 0, "&wxOrviskModule::OnInit_Setup", ""},
      {&wxOrviskModule::OnInit_Profile, 0, "&wxOrviskModule::OnInit_Profile", ""},
      {&wxOrviskModule::OnInit_CmdLine, 0, "&wxOrviskModule::OnInit_CmdLine", ""},
      {&wxOrviskModule::OnInit_LoadOptions, 0, "&wxOrviskModule::OnInit_LoadOptions", ""},
      {&wxOrviskModule::OnInit_ApplyOptions, 0, "&wxOrviskModule::OnInit_ApplyOptions", ""},
      {&wxOrviskModule::OnInit_Locale, 0, "&wxOrviskModule::OnInit_Locale", ""},
      {&wxOrviskModule::OnInit_XRC_Range, 0, "&wxOrviskModule::OnInit_XRC_Range", ""},
      {&wxOrviskModule::OnInit_XRC, 0, "&wxOrviskModule::OnInit_XRC", ""},
      {&wxOrviskModule::OnInit_Art, 0, "&wxOrviskModule::OnInit_Art", ""},
      {&wxOrviskModule::OnInit_Mount, 0, "&wxOrviskModule::OnInit_Mount", ""},
      {&wxOrviskModule::OnInit_AddDocTemplates, 0, "&wxOrviskModule::OnInit_AddDocTemplates", ""},
      {&wxOrviskModule::OnInit_Tools, 0, "&wxOrviskModule::OnInit_Tools", ""},
      {&wxOrviskModule::OnInit_Done, 0, "&wxOrviskModule::OnInit_Done", ""},
  };
  return steps;
}

const ModuleStep* GetExitSteps() {
  static const ModuleStep steps[EXIT_STEP_COUNT] = {
      {&wxOrviskModule::OnExit_Stop, 0, "&wxOrviskModule::OnExit_Stop", ""},
      {&wxOrviskModule::OnExit_DLL, 0, "&wxOrviskModule::OnExit_DLL", ""},
      {&wxOrviskModule::OnExit_Done, 0, "&wxOrviskModule::OnExit_Done", ""},
  };
  return steps;
}

bool wxOrviskModule::OnInit() {
  bool ok = true;
  const ModuleStep* steps = GetStartupSteps();
  // With --debug (or the test mode's timing switch) the start says where its
  // time went: every step, then the slowest ones.
  const bool timing = (IsStartupTestMode() && std::getenv("PVX_TEST_TIMING")) ||
                      GetCommandLine().Given(CMDLINE_DEBUG);
  std::vector<std::pair<double, const char*>> times;
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < STARTUP_STEP_COUNT && ok; ++i) {
    if (StepFailsForTest(steps[i].name)) {
      std::fprintf(stderr, "start-up step %s failed (test)\n", steps[i].name);
      ok = false;
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    ok = (this->*steps[i].step)();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.emplace_back(ms, steps[i].name);
    if (timing) std::fprintf(stderr, "step %s %.1f ms\n", steps[i].name, ms);
  }
  if (timing) {
    std::sort(times.begin(), times.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    const double total =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::fprintf(stderr, "start-up steps %.1f ms; slowest:", total);
    for (size_t i = 0; i < times.size() && i < 3; ++i)
      std::fprintf(stderr, " %s %.1f ms%s", times[i].second, times[i].first, i + 1 < 3 ? "," : "");
    std::fprintf(stderr, "\n");
  }
  // The status window goes whether start-up ended or not.
  delete m_statusWindow;
  m_statusWindow = nullptr;
  return ok;
}

void wxOrviskModule::OnExit() {
  const ModuleStep* steps = GetExitSteps();
  for (int i = 0; i < EXIT_STEP_COUNT; ++i) (this->*steps[i].step)();
}

bool wxOrviskModule::OnInit_C() {
  vfs_init_utc_offset();
  sh_load_system_entry_points();
  m_driveMask = GetDriveMaskNow();
  return true;
}

bool wxOrviskModule::OnInit_wx() {
  RegisterImageHandlers();
  RegisterFileSystemHandlers(true, true);
  if (wxTheApp) {
    wxTheApp->SetVendorName(GetVersionString(VERSION_COMPANY));
    wxTheApp->SetAppName(GetVersionString(VERSION_PRODUCT));
  }
  // The helper library's classes must be known before any XRC file names them.
  RegisterHelperClasses();
  // The subsystems' own controls are named in their XRC resources.
  for (CSubsystemServices* services : AllSubsystemServices()) services->RegisterXmlHandlers();
  const wxString format =
      TranslateText(
          "ERROR:\n%s requires a more recent version of %s\n\nInstalled version "
          "%d.%02d, required version %d.%02d\nUpgrade information: ") +
      GetVersionString(VERSION_WEBSITE) + "/win95";
  // The toolkit's traits know the GTK version at once (the platform
  // information would first ask the system for its distribution, which
  // takes most of a second).
  int major = 0, minor = 0;
  if (wxTheApp && wxTheApp->GetTraits()) wxTheApp->GetTraits()->GetToolkitVersion(&major, &minor);
  const int installed = major * 100 + minor;
  const bool ok = installed >= PVX_MIN_GTK_VERSION;
  if (!ok)
    wxMessageBox(wxString::Format(format, GetAppName(), "GTK", installed / 100, installed % 100,
                                  PVX_MIN_GTK_VERSION / 100, PVX_MIN_GTK_VERSION % 100),
                 "ERROR", wxOK | wxICON_ERROR | wxCENTRE);
  m_hotKey.modifiers = 6;
  m_hotKey.keyCode = 13;
  m_hotKey.commandId = XRCID("window_vantrel");
  m_sessionStart = wxDateTime::Now();
  m_firstSessionToday = m_sessionStart;
  return ok;
}

namespace {

// Folders a crashed run left behind are removed beside the start, never in
// its way; the exit waits for the work to end.
struct JoinedThread {
  std::thread thread;
  ~JoinedThread() {
    if (thread.joinable()) thread.join();
  }
};
std::thread& StaleTempCleaner() {
  static JoinedThread cleaner;
  return cleaner.thread;
}

}  // namespace

bool wxOrviskModule::OnInit_Temp() {
  if (!StaleTempCleaner().joinable())
    StaleTempCleaner() = std::thread([] { RemoveStaleProgramTempFolders(); });
  if (CreateTempSubfolder(m_tempDir, "pvx", true)) return true;
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  const wxString base = GetProgramTempFolder();
  MessageBoxPrintf(top, wxOK, GetMessageText(328), base.empty() ? wxString("pvx") : base + "/pvx");
  return false;
}

bool wxOrviskModule::OnInit_Setup() {
  if (!m_options) m_options = CreateOptions();
  m_options->fullScreenStyle = 24;
  const wxString scratch = MakePath(wxString(), m_tempDir.GetPath(), "fs", wxString(), '/');
  wxMkdir(scratch, 0700);
  m_context = vfs_context_create(scratch.wc_str());
  SetFileSystemContext(m_context);
  vfs_register_drivers();
  sh_set_relative_day_text(&RelativeDayText);
  sh_set_info_message_source(&MessageSource);
  m_resourceArchive = OpenResourceArchive();
  return true;
}

bool wxOrviskModule::OnInit_Profile() { return ChooseConfigStore(); }

bool wxOrviskModule::OnInit_CmdLine() { return true; }

bool wxOrviskModule::OnInit_LoadOptions() {
  OptionsModuleState state = GetOptionsState();
  // The kept passwords are read when first needed (ReadKeptPasswords); a
  // clear-text one an older run left still moves to the keeper now.
  state.passwords = SecretStorePasswordKeeper();
  state.passwords.lookup = nullptr;
  const bool ok = LoadOptions(GetConfig(), *m_options, state);
  m_firstSessionToday = state.firstSessionToday;
  if (!state.timeServer.empty()) m_timeServer = state.timeServer;
  m_hotKey.modifiers = state.hotKey.modifiers;
  m_hotKey.keyCode = state.hotKey.keyCode;
  m_packer7zStream = state.packer7zStream;
  if (m_favorites) {
    m_favorites->SetItems(state.favorites);
    m_favorites->SetPathSeparators(m_options->separator);
  }
  *m_workDirs = state.workDirs;
  if (state.firstRun)
    m_flags |= MODULE_RUN_ONCE;
  else
    m_flags &= ~static_cast<unsigned>(MODULE_RUN_ONCE);
  SetArtHostIcons(m_options->Word(OPT_HOST_ICONS) != 0);
  SetPathSeparatorOption(m_options->separator);
  if (m_resourceArchive) m_resourceArchive->SetPassword(GetResourceArchivePassword(GetConfig()));
  m_optionsLoaded = true;
  return ok;
}

bool wxOrviskModule::OnInit_ApplyOptions() {
  SetPngSoftwareText(GetAppTitle(APP_TITLE_NAME | APP_TITLE_VERSION));
  return true;
}

bool wxOrviskModule::OnInit_Locale() {
  const CommandLineRecord& cmd = GetCommandLine();
  const wxFileName folder = wxFileName::DirName(m_options->languageFolder);
  ChooseLanguage(m_locale, folder, cmd.language, cmd.Given(CMDLINE_LANG));
  if (m_locale.IsOk()) {
    if (m_locale.AddCatalog("pvx")) m_flags |= MODULE_CATALOG_LOADED;
    m_locale.AddCatalog("srcedit");
  }
  if ((m_flags & MODULE_CATALOG_LOADED) && !IsEnglish()) {
    wxFont fixed;
    if (CreateFixedFont(fixed, 3) &&
        m_options->fonts[FONT_KEYBAR].GetFaceName() == fixed.GetFaceName()) {
      wxFont other;
      if (CreateFixedFont(other, 4)) m_options->fonts[FONT_KEYBAR] = other;
    }
  }
  if (!cmd.Given(CMDLINE_TRAY) && (!IsStartupTestMode() || IsTimedStartupMode()))
    m_statusWindow = NewBusyInfo(wxString::Format(GetMessageText(1), GetAppName()), nullptr);
  return true;
}

bool wxOrviskModule::OnInit_XRC_Range() {
  ReserveCommandRanges();
  return true;
}

bool wxOrviskModule::OnInit_XRC() {
  bool ok;
  {
    wxLogNull quiet;
    InitXrcHandlers();
    ok = LoadXrcBundle(*m_resource);
    // The two pop-up menus of the module are loaded when first shown.
  }
  if (!ok) wxMessageBox(GetMessageText(329), "Message", wxOK | wxCENTRE);
  return ok;
}

bool wxOrviskModule::OnInit_Art() {
  PushOrviskArtProvider();
  CreateCaptionButtonBitmaps();
  BuildCommandBitmaps(*m_bitmaps);
  SetAppBitmapMap(m_bitmaps.get());
  return true;
}

bool wxOrviskModule::OnInit_Mount() {
  // Images are drives of the program only (no kernel mount): the ones the
  // mount list had mounted are mounted again.
  if (m_options && m_options->autoMount && GetConfig()) RemountImageDrives(GetConfig());
  return true;
}

bool wxOrviskModule::OnInit_AddDocTemplates() {
  m_docManager = Service<CViewerServices>().CreateDocManager();
  // The panes' documents, and the editor's and the viewers' once they exist.
  for (CSubsystemServices* services : AllSubsystemServices())
    services->AddDocTemplates(m_docManager);
  m_fileHistory = m_docManager->GetFileHistory();
  if (GetConfig()) Service<CViewerServices>().LoadSaveFileHistory(m_docManager, GetConfig(), 1);
  return true;
}

bool wxOrviskModule::OnInit_Tools() {
  wxVersionInfoEx program;
  FillProgramVersionInfo(program);
  m_versions->push_back(program);
  wxVersionInfoEx editor;
  FillEditorVersionEntry(editor);
  Service<CEditorServices>().FillVersionInfo(editor);
  m_versions->push_back(editor);
  const wxString path = IsStartupTestMode() && std::getenv("PVX_TEST_COMPANION")
                            ? wxString::FromUTF8(std::getenv("PVX_TEST_COMPANION"))
                            : GetCompanionLibraryPath();
  m_companion =
      LoadCompanionLibrary(path, m_locale.GetLanguage(),
                           m_options ? m_options->languageFolder : wxString(), *m_versions);
  return true;
}

bool wxOrviskModule::OnInit_Done() {
  const CommandLineRecord& cmd = GetCommandLine();
  LoadPlugins(true);
  InstallFileSystemPrompts();

  // The icon sets: the program's art, then the desktop's icons.
  const char* const ids[3] = {"wxART_FOLDER", "wxART_GO_TO_PARENT", "wxART_NORMAL_FILE"};
  for (int set = 0; set < 2; ++set) {
    const bool host = set == 1;
    for (int i = 0; i < 3; ++i)
      m_icons[set * 4 + i] = MakeArtIconEx(ids[i], "wxART_OTHER_C", GetSmallIconSize(), host);
    m_icons[set * 4 + 3] = m_icons[set * 4];
    if (m_icons[set * 4 + 3].IsOk()) MakeFadedIcon(m_icons[set * 4 + 3]);
  }

  wxWindow* window = nullptr;
  if (!cmd.run.empty()) {
    if (cmd.run == "editor") {
      // The files named with it open in the editor; without one, a new text.
      wxDocument* document = nullptr;
      for (const wxFileName& file : cmd.files) {
        if (!file.FileExists()) continue;
        wxFileName name(file);
        name.MakeAbsolute();
        if (wxDocument* opened = OpenInEditor(name.GetFullPath(), nullptr, 0, 0, 0, 0, true, -1))
          document = opened;
      }
      if (!document) document = Service<CEditorServices>().ActivateEditor(wxString(), nullptr);
      wxView* view = document ? document->GetFirstView() : nullptr;
      window = view ? view->GetFrame() : nullptr;
    } else {
      window = RunToolsDllTool(cmd.run, true);
    }
    if (!window)
      wxMessageBox(wxString::Format(TranslateText("Tool \"%s\" not found"), cmd.run), GetAppName(),
                   wxOK | wxICON_ERROR | wxCENTRE);
  }
  if (!cmd.translate.empty())
    wxMessageBox(wxString::Format("%s -> %s", cmd.translate, wxGetTranslation(cmd.translate)),
                 GetAppName(), wxOK | wxCENTRE);

  bool hidden = false;
  if (!window) {
    if (cmd.Given(CMDLINE_TRAY)) {
      CreateTaskBarIcon();
      // Without a notification area to show the icon the window shows.
      hidden = HasTaskBarIcon();
      // The first start after an installation renews an existing autostart
      // entry so that it starts to the tray without showing anything.
      if ((m_flags & MODULE_RUN_ONCE) && GetStartupShortcutPath().FileExists())
        CreateStartupShortcut(true, SHOW_MIN_NO_ACTIVE, nullptr);
    }
    // "aui" alone has no frame of its own: a process with no window would
    // linger unseen, so it starts like the default.
    if (wxFrame* frame = Service<CMainWindowServices>().CreateMainFrame(cmd.Given(CMDLINE_SDI))) {
      SetMainWindow(frame);
      window = frame;
    }
  }

  if (window) {
    if (cmd.Given(CMDLINE_SDI)) m_panes.Broadcast(MODULE_NOTIFY_SDI_CREATED, 0, 0, false);
    // The start-up entry's window state (minimised or maximised).
    if (auto* frame = wxDynamicCast(window, wxTopLevelWindow)) {
      if (cmd.show == SHOW_MAXIMIZED) frame->Maximize(true);
      if (cmd.show == SHOW_MIN_NO_ACTIVE && !hidden) frame->Iconize(true);
    }
    if (!hidden) window->Show(true);
  }

  // The start-up status window is still there and would be the toolkit's
  // top window: the main window is the one the run goes on with.
  wxWindow* top = window;
  if (!top && wxTheApp) top = wxTheApp->GetTopWindow();
  if (top) Service<CMainWindowServices>().OnStartupDone(top);
  return true;
}

bool wxOrviskModule::OnExit_Stop() {
  WriteExitTrace("exit1");
  return true;
}

bool wxOrviskModule::OnExit_DLL() {
  if (m_companion) {
    m_companion->Close();
    delete m_companion;
    m_companion = nullptr;
  }
  return true;
}

bool wxOrviskModule::OnExit_Done() {
  WriteExitTrace("exit2");
  if (m_options && m_optionsLoaded && GetConfig()) SaveOptions(GetConfig());
  LoadPlugins(false);
  if (m_logTarget) {
    if (wxLog::GetActiveTarget() == m_logTarget) wxLog::SetActiveTarget(nullptr);
    delete m_logTarget;
    m_logTarget = nullptr;
  }
  DestroyTaskBarIcon();
  Service<CEditorServices>().CloseEditor();
  delete m_popupOv;
  m_popupOv = nullptr;
  delete m_popupToolbars;
  m_popupToolbars = nullptr;
  for (wxIcon& icon : m_icons) icon = wxNullIcon;
  WriteExitTrace("exit4");
  delete m_resource;
  m_resource = nullptr;
  if (m_context) {
    CloseResourceArchive(&m_resourceArchive);
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&m_context);
    m_context = nullptr;
  }
  // The private temporary folder holds only what this process made: it goes
  // with everything in it (another instance has its own).
  if (StaleTempCleaner().joinable()) StaleTempCleaner().join();
  RemoveProgramTempFolder();
  sh_free_environment();
  m_store.Close();
  if (wxTheClipboard) wxTheClipboard->Flush();
  DeleteCaptionButtonBitmaps();
  m_bitmaps->DeleteAll();
  if (GetAppBitmapMap() == m_bitmaps.get()) SetAppBitmapMap(nullptr);
  delete m_extractDialog;
  m_extractDialog = nullptr;
  WriteExitTrace("exit5");
  return true;
}
