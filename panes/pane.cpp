// The pane window: construction, set-up, settings and the command table.
// Reading folders and refreshing are in panereading.cpp, moving between
// folders in panenav.cpp, the current item and marks in panecmds.cpp.
#include "panes/pane.h"
#include "panes/foldertree.h"
#include "panes/thumbnails.h"
#include "panes/panecontextmenu.h"
#include "panes/panedragdrop.h"

#include <wx/config.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/xrc/xmlres.h>

#include "archive/wdx_plugin.h"
#include "core/descriptions.h"
#include "core/drives.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "helpers/intarray.h"
#include "helpers/smallcontrols.h"
#include "helpers/stdpaths.h"
#include "panes/panecommands.h"
#include "panes/paneview.h"

namespace {

int option_word(int index, int fallback) {
  COptions* options = GetOptions();
  return options ? options->words[index] : fallback;
}

std::vector<int> split_numbers(const wxString& text) {
  std::vector<int> values;
  wxStringTokenizer tokens(text, ",");
  while (tokens.HasMoreTokens()) {
    long value = 0;
    if (tokens.GetNextToken().Trim().Trim(false).ToLong(&value))
      values.push_back(static_cast<int>(value));
  }
  return values;
}

wxString join_numbers(const std::vector<int>& values) {
  wxString text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += ",";
    text << values[i];
  }
  return text;
}

// The mount point of the volume the module calls by that letter (its
// slot), or empty when none is mounted there.
wxString DriveRootOfLetter(int letter) {
  if (letter < 'A' || letter >= 'A' + DRIVE_SLOT_COUNT) return wxString();
  for (const DriveInfo& drive : GetDrives())
    if (drive.slot == letter - 'A') return drive.root;
  return wxString();
}

// The root a drive that went away had: no longer listed, it is known by the
// slot it held (an image unmounted, a volume gone).
wxString GoneDriveRootOfLetter(int letter) {
  const wxString listed = DriveRootOfLetter(letter);
  if (!listed.empty() || letter < 'A' || letter >= 'A' + DRIVE_SLOT_COUNT) return listed;
  return GetDriveSlotRoot(letter - 'A');
}

}  // namespace

CPane* CreatePaneFromXrc(wxWindow* parent) {
  wxXmlResource* resource = wxXmlResource::Get();
  wxObject* object = resource->LoadObject(parent, "ov_pane", "wxPanel");
  CPane* pane = dynamic_cast<CPane*>(object);
  if (!pane && object) delete object;
  return pane;
}

wxIMPLEMENT_DYNAMIC_CLASS(CPane, wxPanel);

// The pane's commands: entries here, or handlers bound by a command group
// (BindPaneCommands) when the pane is made. Bound handlers are asked first,
// then this table in its order. Its first entry sees every command and
// skips what it does not serve; an entry below it is reached only through
// that skip. The ids of the names here are made when the program is loaded,
// before the command ranges are reserved: a ranged name (fav0, drive0 ...)
// must not appear here.
wxBEGIN_EVENT_TABLE(CPane, wxPanel)
  EVT_MENU(wxID_ANY, CPane::OnAnyCommand)
  EVT_UPDATE_UI(wxID_ANY, CPane::OnUpdateAnyCommand)
  EVT_IDLE(CPane::OnIdle)
  EVT_TIMER(PANE_REFRESH_TIMER_ID, CPane::OnRefreshTimer)
  EVT_MENU(XRCID("filesystem_notify"), CPane::OnFilesystemNotify)
  EVT_NAVIGATION_KEY(CPane::OnNavigationKey)
  EVT_MENU(XRCID("sort_a"), CPane::OnSortColumn)
  EVT_MENU(XRCID("sort_d"), CPane::OnSortColumn)
  EVT_UPDATE_UI(XRCID("sort_a"), CPane::OnUpdateSortColumn)
  EVT_UPDATE_UI(XRCID("sort_d"), CPane::OnUpdateSortColumn)
  EVT_MENU(XRCID("col_setup"), CPane::OnColumnSetup)
  EVT_MENU(wxID_NEW, CPane::OnNew)
  EVT_MENU(XRCID("error"), CPane::OnError)
  EVT_MENU(wxID_APPLY, CPane::OnApplyPath)
  EVT_MENU(XRCID("copy_full"), CPane::OnCopyFull)
  EVT_MENU(XRCID("copy_cell"), CPane::OnCopyRowOrCell)
  EVT_MENU(XRCID("copy_row"), CPane::OnCopyRowOrCell)
  EVT_UPDATE_UI(XRCID("copy_cell"), CPane::OnUpdateCopyRowOrCell)
  EVT_UPDATE_UI(XRCID("copy_row"), CPane::OnUpdateCopyRowOrCell)
  EVT_MENU(XRCID("copy_dir"), CPane::OnCopyDir)
  EVT_MENU(wxID_VIEW_SORTNAME, CPane::OnSortCommand)
  EVT_MENU(wxID_VIEW_SORTTYPE, CPane::OnSortCommand)
  EVT_MENU(wxID_VIEW_SORTDATE, CPane::OnSortCommand)
  EVT_MENU(wxID_VIEW_SORTSIZE, CPane::OnSortCommand)
  EVT_MENU(XRCID("sort_create"), CPane::OnSortCommand)
  EVT_MENU(XRCID("sort_none"), CPane::OnSortCommand)
  EVT_MENU(XRCID("sort_type"), CPane::OnSortCommand)
  EVT_UPDATE_UI(wxID_VIEW_SORTNAME, CPane::OnUpdateSortCommand)
  EVT_UPDATE_UI(wxID_VIEW_SORTTYPE, CPane::OnUpdateSortCommand)
  EVT_UPDATE_UI(wxID_VIEW_SORTDATE, CPane::OnUpdateSortCommand)
  EVT_UPDATE_UI(wxID_VIEW_SORTSIZE, CPane::OnUpdateSortCommand)
  EVT_UPDATE_UI(XRCID("sort_create"), CPane::OnUpdateSortCommand)
  EVT_UPDATE_UI(XRCID("sort_none"), CPane::OnUpdateSortCommand)
  EVT_UPDATE_UI(XRCID("sort_type"), CPane::OnUpdateSortCommand)
  EVT_MENU(XRCID("rename"), CPane::OnRename)
  EVT_MENU(XRCID("view"), CPane::OnViewOrEdit)
  EVT_MENU(XRCID("int_view"), CPane::OnViewOrEdit)
  EVT_MENU(XRCID("edit"), CPane::OnViewOrEdit)
  EVT_MENU(XRCID("int_edit"), CPane::OnViewOrEdit)
  EVT_UPDATE_UI(XRCID("view"), CPane::OnUpdateViewOrEdit)
  EVT_UPDATE_UI(XRCID("int_view"), CPane::OnUpdateViewOrEdit)
  EVT_UPDATE_UI(XRCID("edit"), CPane::OnUpdateViewOrEdit)
  EVT_UPDATE_UI(XRCID("int_edit"), CPane::OnUpdateViewOrEdit)
  EVT_UPDATE_UI(XRCID("rename"), CPane::OnUpdateRename)
  EVT_UPDATE_UI(XRCID("disable0"), CPane::OnDisable)
  EVT_UPDATE_UI(XRCID("disable1"), CPane::OnDisable)
  EVT_UPDATE_UI(XRCID("disable2"), CPane::OnDisable)
  EVT_UPDATE_UI(XRCID("disable3"), CPane::OnDisable)
  EVT_UPDATE_UI(XRCID("disable4"), CPane::OnDisable)
  EVT_UPDATE_UI(XRCID("disable5"), CPane::OnDisable)
  EVT_UPDATE_UI(XRCID("disable6"), CPane::OnDisable)
  EVT_UPDATE_UI(XRCID("disable7"), CPane::OnDisable)
  EVT_MENU(XRCID("selection_toggle"), CPane::OnSelectionToggle)
  EVT_MENU(wxID_UNDERLINE, CPane::OnSelectionToggle)
  EVT_UPDATE_UI(XRCID("selection_toggle"), CPane::OnUpdateSelectionToggle)
  EVT_UPDATE_UI(wxID_UNDERLINE, CPane::OnUpdateSelectionToggle)
  EVT_MENU(XRCID("selection_inv"), CPane::OnSelectionInvert)
  EVT_UPDATE_UI(XRCID("selection_inv"), CPane::OnUpdateSelectionInvert)
  EVT_MENU(XRCID("selection_none"), CPane::OnSelectionNone)
  EVT_UPDATE_UI(XRCID("selection_none"), CPane::OnUpdateSelectionToggle)
  EVT_MENU(wxID_UP, CPane::OnUp)
  EVT_UPDATE_UI(wxID_UP, CPane::OnUpdateUp)
  EVT_MENU(wxID_DOWN, CPane::OnDown)
  EVT_UPDATE_UI(wxID_DOWN, CPane::OnUpdateDown)
  EVT_MENU(wxID_HOME, CPane::OnHome)
  EVT_UPDATE_UI(wxID_HOME, CPane::OnUpdateHome)
  EVT_MENU(XRCID("panel_clone"), CPane::OnPanelClone)
  EVT_MENU(XRCID("file_openexplore"), CPane::OnOpenExplore)
  EVT_UPDATE_UI(XRCID("file_openexplore"), CPane::OnUpdateOpenExplore)
  EVT_MENU(XRCID("file_open"), CPane::OnOpenWithDesktop)
  EVT_UPDATE_UI(XRCID("file_open"), CPane::OnUpdateOpenWithDesktop)
  EVT_MENU(wxID_REFRESH, CPane::OnRefresh)
  EVT_UPDATE_UI(wxID_REFRESH, CPane::OnUpdateRefresh)
  EVT_MENU(XRCID("cmp_dir"), CPane::OnCompareFolders)
  EVT_MENU(XRCID("file_copy"), CPane::OnFileOperation)
  EVT_MENU(XRCID("file_renmov"), CPane::OnFileOperation)
  EVT_MENU(XRCID("file_compress"), CPane::OnFileOperation)
  EVT_MENU(XRCID("file_decompress"), CPane::OnFileOperation)
  EVT_UPDATE_UI(XRCID("file_copy"), CPane::OnUpdateFileOperation)
  EVT_UPDATE_UI(XRCID("file_renmov"), CPane::OnUpdateFileOperation)
  EVT_UPDATE_UI(XRCID("file_compress"), CPane::OnUpdateFileOperation)
  EVT_UPDATE_UI(XRCID("file_decompress"), CPane::OnUpdateFileOperation)
  EVT_MENU(wxID_BACKWARD, CPane::OnHistoryStep)
  EVT_MENU(wxID_FORWARD, CPane::OnHistoryStep)
  EVT_UPDATE_UI(wxID_BACKWARD, CPane::OnUpdateHistoryStep)
  EVT_UPDATE_UI(wxID_FORWARD, CPane::OnUpdateHistoryStep)
  EVT_MENU(XRCID("ftp"), CPane::OnFtp)
  EVT_UPDATE_UI(XRCID("ftp"), CPane::OnUpdateFtp)
  EVT_MENU(XRCID("ftp_connect"), CPane::OnFtpConnect)
  EVT_UPDATE_UI(XRCID("ftp_connect"), CPane::OnUpdateFtpConnect)
  EVT_MENU(XRCID("ftp_disconnect"), CPane::OnFtpDisconnect)
  EVT_UPDATE_UI(XRCID("ftp_disconnect"), CPane::OnUpdateFtpDisconnect)
wxEND_EVENT_TABLE()

CPane::CPane() : ToolTipTimer(1000) {
  FileItem::Init(&m_treeItem);
  m_idleOnce = new wxIdleOnceEvtHandler(this);
  Bind(PVX_EVT_IDLE_ONCE, &CPane::OnFirstIdle, this);
  m_clipboard = new PaneClipboard(this);
  PushEventHandler(m_clipboard);
  m_history = new CDirHistory;
  m_refreshTimer.SetOwner(this, PANE_REFRESH_TIMER_ID);
  m_indexMap = NewIntArray();
  BindPaneCommands(this);
  if (wxOrviskModule* module = GetModule()) module->GetPanes().Append(this);
}

CPane::~CPane() {
  m_refreshTimer.Stop();
  DeleteIconThread();
  // The watcher's callback names this pane: it must not run any more.
  if (m_view) {
    m_view->GetFolder().m_monitor.Stop();
    m_view->ClearPane();
    m_view = nullptr;
  }
  ReleaseItems(false);
  m_list.Clear();
  if (m_clipboard) {
    RemoveEventHandler(m_clipboard);
    delete m_clipboard;
    m_clipboard = nullptr;
  }
  if (m_fullList) m_fullList->AttachToPane(nullptr);
  if (m_briefList) m_briefList->AttachToPane(nullptr);
  m_fullList = m_briefList = nullptr;
  m_thumbnails = nullptr;
  m_tree = nullptr;
  m_twoPanes = nullptr;
  delete m_idleOnce;
  m_idleOnce = nullptr;
  delete m_history;
  m_history = nullptr;
  if (wxOrviskModule* module = GetModule()) module->GetPanes().DeleteObject(this);
  FreeIntArray(&m_indexMap);
  FileItem::Reset(&m_treeItem);
  if (m_otherPane && m_otherPane->m_otherPane == this) m_otherPane->m_otherPane = nullptr;
}

bool CPane::HasHadFirstIdle() const { return !m_idleOnce || m_idleOnce->HasFired(); }

bool CPane::Init(CTwoPaneHost* twoPanes, const wxString& group, PaneView* view,
                 const wxString& startFolder) {
  m_twoPanes = twoPanes;
  m_view = view;
  if (view) view->SetPane(this);

  m_fullList = dynamic_cast<CListViewImpl*>(FindWindow(XRCID("list_full")));
  m_briefList = dynamic_cast<CListViewImpl*>(FindWindow(XRCID("list_brief")));
  m_thumbnails = FindWindow(XRCID("thumb"));
  if (COrviskThumbnailCtrl* thumbs = GetThumbnailView()) {
    thumbs->AttachToPane(this);
    thumbs->ApplyColours();
  }
  m_splitter = dynamic_cast<wxSplitterWindow*>(FindWindow(XRCID("split")));
  // The pane's own tree is made when it is first shown (CreateFolderTree):
  // a tree control loads the desktop's whole type table for its pictures.
  m_tree = FindWindow(XRCID("newtree"));
  Bind(wxEVT_MENU, &CPane::OnModeTree, this, XRCID("mode_tree"));
  Bind(wxEVT_UPDATE_UI, &CPane::OnUpdateModeTree, this, XRCID("mode_tree"));
  BindViewModeCommands();
  COptions* options = GetOptions();
  int searchMode = options ? options->searchMode : 1;
  for (CListViewImpl* list : {m_fullList, m_briefList}) {
    if (!list) continue;
    list->AttachToPane(this, 16, searchMode);
    list->SetEditControlClass(CLASSINFO(wxBlockingTextCtrl));
    list->EnableOwnerDraw();
  }
  // Files dropped on a view from any program go into the pane's folder.
  for (wxWindow* view :
       {static_cast<wxWindow*>(m_fullList), static_cast<wxWindow*>(m_briefList), m_thumbnails})
    if (view) view->SetDropTarget(CreateFileDropTarget(this, view));
  m_caption = FindWindow(XRCID("caption"));
  m_status = FindWindow(XRCID("status"));
  if (auto* caption = dynamic_cast<CPaneCaption*>(m_caption)) caption->SetPane(this);
  if (auto* splitter = dynamic_cast<COrviskSplitterWindow*>(m_splitter)) splitter->SetPane(this);

  ApplyOptions();

  wxFileName folder;
  wxString item;
  wxConfigBase* config = GetModule() ? GetModule()->GetConfig() : nullptr;
  if (!config) config = wxConfigBase::Get(false);
  if (config) {
    wxString oldPath = config->GetPath();
    config->SetPath("/" + group);
    LoadSettings(config, folder, item);
    config->SetPath(oldPath.empty() ? wxString("/") : oldPath);
  }
  if (!startFolder.empty()) {
    folder = wxFileName::DirName(startFolder);
    item.clear();
  }
  ShowCurrentView();
  RecolourCaption(true);

  bool showError = false;
  bool opened = false;
  if (!folder.GetFullPath().empty()) opened = SetDirectory(folder, &showError);
  if (!opened) {
    item.clear();
    opened = SetDirectory(GetStandardFolder(6, false), &showError);
  }
  if (opened) {
    RelayoutView();
    m_pendingName = item;
    m_refreshTimer.Start(PANE_REFRESH_INTERVAL_MS);
    m_history->Add(GetFolder()->GetPath(GetPathSeparatorOption()), item,
                   GetPathSeparatorOption() == '\\' ? wxPATH_DOS : wxPATH_UNIX);
  }
  Start(nullptr);
  CreateIconThread();
  AttachFolderTrees();
  FollowFolderInTrees();
  return opened;
}

bool CPane::LoadSettings(wxConfigBase* config, wxFileName& folder, wxString& item) {
  wxString dir;
  if (config->Read("dir", &dir) && !dir.empty()) {
    wxString path;
    SplitSavedDir(dir, path, item);
    if (!path.empty()) folder = wxFileName::DirName(path);
  }
  wxString text;
  if (config->Read("Columns", &text) && m_fullList) m_fullList->SetColumns(split_numbers(text));
  if (config->Read("ColumnWidth", &text)) {
    if (m_fullList) m_fullList->SetColumnWidths(split_numbers(text));
  } else if (m_fullList) {
    m_fullList->m_fitColumnsPending = true;
  }
  long sort = m_sortWord;
  if (config->Read("sort", &sort)) SetSortWord(static_cast<int32_t>(sort));
  UpdateSortIndicator(false);
  long mode = m_viewMode;
  config->Read("view", &mode);
  if (mode < PANE_MODE_BRIEF || mode > PANE_MODE_THUMBNAILS || mode == PANE_MODE_QUICK ||
      (mode == PANE_MODE_THUMBNAILS && !m_thumbnails))
    mode = PANE_MODE_FULL;
  m_viewMode = static_cast<int>(mode);
  long tree = (m_splitter && m_splitter->IsSplit()) ? m_splitter->GetSashPosition() : 2;
  config->Read("Tree", &tree);
  if (tree > 2) CreateFolderTree();
  if (m_splitter && m_tree) {
    wxWindow* views = FindWindow(XRCID("panel_split"));
    if (tree > 2 && views) {
      m_tree->Show();
      if (!m_splitter->IsSplit())
        m_splitter->SplitVertically(m_tree, views, static_cast<int>(tree));
      m_splitter->SetSashPosition(static_cast<int>(tree));
    } else if (m_splitter->IsSplit()) {
      m_splitter->Unsplit(m_tree);
    }
    m_splitter->UpdateSize();
  }
  return true;
}

void CPane::SplitSavedDir(const wxString& value, wxString& folder, wxString& item) {
  // Folder names may hold '|' on this system; the item part is the text
  // after the last '|' whose left part is an existing folder, so a folder
  // whose name holds '|' still comes back whole.
  folder = value;
  item.clear();
  int bar = value.Find('|', true);
  while (bar != wxNOT_FOUND) {
    wxString left = value.Left(static_cast<size_t>(bar));
    if (wxFileName::DirExists(left)) {
      folder = left;
      item = value.Mid(static_cast<size_t>(bar) + 1);
      return;
    }
    bar = left.Find('|', true);
  }
  bar = value.Find('|');
  if (bar != wxNOT_FOUND) {
    folder = value.Left(static_cast<size_t>(bar));
    item = value.Mid(static_cast<size_t>(bar) + 1);
  }
}

void CPane::SaveSettings(wxConfigBase* config) {
  if (!config) return;
  if (HasFolder() && !IsFtp())
    config->Write("dir", GetDirectoryPath() + "|" + GetCurrentRecordName());
  if (m_fullList) {
    config->Write("Columns", join_numbers(m_fullList->GetColumnKinds()));
    config->Write("ColumnWidth", join_numbers(m_fullList->GetColumnWidths()));
  }
  config->Write("sort", static_cast<long>(m_sortWord));
  config->Write("view", static_cast<long>(m_viewMode));
  long tree = 2;
  if (m_splitter && m_splitter->IsSplit()) tree = m_splitter->GetSashPosition();
  config->Write("Tree", tree);
}

void CPane::ApplyOptions() {
  COptions* options = GetOptions();
  if (!options) return;
  for (CListViewImpl* list : {m_fullList, m_briefList})
    if (list) list->ApplyOptions(*options);
  if (COrviskTree* tree = GetFolderTree(); tree && tree->GetPane()) tree->ApplyLook();
  if (COrviskThumbnailCtrl* thumbs = GetThumbnailView()) thumbs->ApplyColours();
  if (CSharedTree* shared = FindSharedTree(this); shared && shared->GetPane() == this)
    shared->ApplyLook();
}

void CPane::ShowCurrentView() {
  if (m_fullList) m_fullList->Show(m_viewMode == PANE_MODE_FULL);
  if (m_briefList) m_briefList->Show(m_viewMode == PANE_MODE_BRIEF);
  if (m_thumbnails) m_thumbnails->Show(m_viewMode == PANE_MODE_THUMBNAILS);
  if (wxWindow* views = FindWindow(XRCID("panel_split"))) views->Layout();
  Layout();
}

void CPane::Activate(bool activate, bool refresh) {
  if (m_view) m_view->Activate(activate);
  // The command prompt works in the active pane's folder.
  if (activate && m_prompt) {
    m_prompt->SetPane(this);
    m_prompt->SetDirText(GetDisplayPath());
  }
  // The window's title (the tab's label) names the active pane's folder
  // from the first activation on, not only after the next folder change.
  if (activate && m_twoPanes && !GetLabel().empty()) m_twoPanes->SetPaneTitle(GetLabel());
  RecolourCaption(refresh);
  if (m_otherPane) m_otherPane->RecolourCaption(refresh);
  // The shared tree opens folders in the active pane.
  if (activate) {
    if (CSharedTree* shared = FindSharedTree(this); shared && shared->GetPane())
      shared->SetPane(this);
    FollowFolderInTrees();
  }
}

void CPane::RecolourCaption(bool refresh) {
  if (!m_caption) return;
  if (auto* caption = dynamic_cast<CPaneCaption*>(m_caption)) {
    caption->SetActiveColours(refresh);
    return;
  }
  bool active = IsActivePane();
  m_caption->SetBackgroundColour(wxSystemSettings::GetColour(
      active ? wxSYS_COLOUR_ACTIVECAPTION : wxSYS_COLOUR_INACTIVECAPTION));
  m_caption->SetForegroundColour(wxSystemSettings::GetColour(
      active ? wxSYS_COLOUR_CAPTIONTEXT : wxSYS_COLOUR_INACTIVECAPTIONTEXT));
  if (refresh) m_caption->Refresh();
}

void CPane::RelayoutView() {
  if (wxWindow* view = GetViewWindow()) view->SendSizeEvent();
}

void CPane::OnToolTipTimer() {
  // A pane out of sight (the window in the tray) has no mouse over it.
  if (!IsShownOnScreen()) return;
  // The tip of the item under a resting mouse; anything else clears them.
  wxPoint mouse = ScreenToClient(wxGetMousePosition());
  wxString tip;
  bool show = option_word(OPT_TOOLTIPS, 1) != 0 && wxTheApp && wxTheApp->IsActive() &&
              mouse == m_lastMouse && GetClientRect().Contains(mouse);
  CListViewImpl* list = GetListView();
  long row = -1;
  if (show && list) {
    wxPoint inList = list->ScreenToClient(wxGetMousePosition());
    row = list->HitTest(inList);
    long index = GetRecordIndexAtRow(row);
    if (index >= 0 && !m_list.IsParent(static_cast<size_t>(index)))
      tip = GetItemToolTipText(static_cast<size_t>(index));
  }
  for (CListViewImpl* view : {m_fullList, m_briefList}) {
    if (!view) continue;
    if (view == list && !tip.empty()) {
      if (view->GetToolTipText() != tip) view->SetToolTip(tip);
    } else if (view->GetToolTip()) {
      view->UnsetToolTip();
    }
  }
  m_lastMouse = mouse;
}

wxString CPane::GetItemToolTipText(size_t index) {
  vfs_entry entry{};
  m_list.GetEntry(index, &entry);
  const bool disk = IsDisk();
  const wxString path =
      disk ? GetFolder()->MakeItemPath(m_list.GetName(index), true, '/') : wxString();
  wxString tip = FormatEntryLine(
      m_list.GetLayout(), entry, option_word(OPT_TIME_FOLDER_CREATE, 0) != 0,
      option_word(OPT_TIME_UTC, 0) != 0, option_word(OPT_TIME_TODAY_YESTERDAY, 0) != 0, path);
  // The fields of the first content plug-in that describes a disk item, and
  // the plug-in that gave them.
  wxOrviskModule* module = GetModule();
  wdx_list* contents = module && disk ? module->GetContentPlugins() : nullptr;
  if (contents) {
    const std::wstring fields = wdx_content_text(contents, path.wc_str(), true);
    if (!fields.empty()) tip << "\n\n" << wxString(fields.substr(0, 1024));
  }
  return tip;
}

void CPane::Notify(int code, long a, long b) {
  (void)a;
  (void)b;
  // A pane being set up or taken down has nothing to answer.
  if (!m_view) return;
  switch (code) {
    case MODULE_NOTIFY_SETTINGS_CHANGED:
    case MODULE_NOTIFY_OPTIONS_CHANGED:
      ApplyOptions();
      RelayoutView();
      if (HasFolder()) Reread(true);
      break;
    case 129:  // the window went out of sight: no file stays open for it
      if (IsDisk()) m_list.CloseFiles();
      break;
    case 131:  // the window is back: the cursor is set again on its row
      if (HasFolder()) SelectItemByName(wxString());
      break;
    case MODULE_NOTIFY_DRIVE_ARRIVED: {
      // Opened only for the kinds of volume the options ask for.
      COptions* options = GetOptions();
      const bool wanted =
          options && (((b & DRIVE_FLAG_MEDIA) && options->Word(OPT_DEVCHG_CD)) ||
                      ((b & DRIVE_FLAG_USB) && options->Word(OPT_DEVCHG_USB)) ||
                      ((b & DRIVE_FLAG_NETWORK) && options->Word(OPT_DEVCHG_NETWORK)));
      if (wanted) OnDeviceChange(DriveRootOfLetter(static_cast<int>(a)), true);
      break;
    }
    case MODULE_NOTIFY_DRIVE_REMOVED:
      OnDeviceChange(GoneDriveRootOfLetter(static_cast<int>(a)), false);
      break;
    case MODULE_NOTIFY_MEDIUM_CHANGED: {
      COptions* options = GetOptions();
      if (b == 0 || (options && options->Word(OPT_DEVCHG_CD)))
        OnDeviceChange(b != 0 ? DriveRootOfLetter(static_cast<int>(a))
                              : GoneDriveRootOfLetter(static_cast<int>(a)),
                       b != 0);
      break;
    }
    case 128:  // a key was pressed: tips vanish
      for (wxWindow* view :
           {static_cast<wxWindow*>(m_fullList), static_cast<wxWindow*>(m_briefList), m_thumbnails})
        if (view && view->GetToolTip()) view->UnsetToolTip();
      m_lastMouse = wxDefaultPosition;
      break;
    default: break;
  }
}

void CPane::SetLabel(const wxString& label) {
  wxPanel::SetLabel(label);
  if (m_twoPanes && IsActivePane()) m_twoPanes->SetPaneTitle(label);
}

bool CPane::ProcessEvent(wxEvent& event) {
  // A folder whose file system became unreadable sends the pane to a safe
  // folder once. Not while a file operation of either pane runs: it may be
  // removing the folder on purpose and moves the panes itself at its end
  // (a folder deleted from the tree leaves its panes in its parent).
  if (!m_errorReported && m_view && HasFolder() && !IsOperationRunning() && !IsReadable()) {
    m_errorReported = true;
    if (wxWindow* parent = GetParent())
      wxQueueEvent(parent, new wxCommandEvent(wxEVT_MENU, XRCID("error")));
  }
  return wxPanel::ProcessEvent(event);
}

// ---- what the list views ask -----------------------------------------------

PaneFileRecord* CPane::GetRowRecord(long row) { return GetRecordAtRow(row); }

const vfs_entry* CPane::GetRowEntry(long row) {
  long index = GetRecordIndexAtRow(row);
  if (index < 0) return nullptr;
  if (!m_entryRing) m_entryRing.reset(new vfs_entry[kEntryRingSize]);
  vfs_entry* entry = &m_entryRing[m_entryRingNext];
  m_entryRingNext = (m_entryRingNext + 1) % kEntryRingSize;
  m_list.GetShownEntry(static_cast<size_t>(index), entry);
  return entry;
}

CFileSystemDir* CPane::GetViewFolder() { return HasFolder() ? GetFolder() : nullptr; }

bool CPane::ViewUsesStatLayout() { return HasFolder() && GetFolder()->UsesStatLayout() != 0; }

bool CPane::ViewIsOnHostDisk() { return IsDisk(); }

void CPane::OnViewFocused(wxWindow* view) {
  (void)view;
  BecomeActive();
}

void CPane::BecomeActive() {
  // While the window shows a viewer in its panel, the viewer's commands are
  // the active ones.
  if (!(m_twoPanes && m_twoPanes->HasViewer())) {
    if (!IsActivePane()) Activate(true, true);
    // A cursor kept on screen for the quick search is the focus's again.
    for (CListViewImpl* list : {m_fullList, m_briefList})
      if (list && list->IsCursorWithoutFocus()) list->SetCursorWithoutFocus(false);
  }
  // The user left a rename in the other pane for this one: no new name.
  if (m_otherPane) m_otherPane->CancelNameEdits();
  // Back from the folder tree too: the status line is the view's again.
  m_selectionChanged = true;
}

void CPane::CancelNameEdits() {
  for (CListViewImpl* list : {m_fullList, m_briefList})
    if (list && list->GetEditControl()) list->CancelRename();
}

bool CPane::CanRenameViewRow(long row) {
  long index = GetRecordIndexAtRow(row);
  return index >= 0 && !m_list.IsParent(static_cast<size_t>(index)) && IsWritable();
}

void CPane::RenameViewRow(long row, const wxString& name) {
  if (row != GetCurrentRow()) SetCurrentRow(row);
  RenameCurrent(name);
}

void CPane::EnableViewAccelerators(bool on) { SetLabelEditing(!on); }

bool CPane::ShowViewContextMenu(wxWindow* view, const wxPoint& screenPoint, bool keyboard) {
  m_contextPoint = screenPoint;
  if (!m_contextMenu) m_contextMenu.reset(new COrviskContextMenuImpl(this));
  m_contextMenu->m_keyboard = keyboard;
  return m_contextMenu->Popup(view ? view : GetViewWindow(), screenPoint);
}

void CPane::OpenCaptionFolder(const wxString& path) {
  bool showErrors = true;
  SetDirectoryPath(path, &showErrors);
}

void CPane::ChooseDriveFromCaption() {
  wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, XRCID("pane_drive")));
}

void CPane::LeaveQuickViewFromCaption() {
  wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, XRCID("mode_quick")));
}

void CPane::FocusFromCaption(bool activate) {
  if (wxWindow* view = GetViewWindow()) view->SetFocus();
  if (activate && !IsActivePane()) Activate(true, true);
}

// ---- commands of this file -------------------------------------------------

void CPane::OnNew(wxCommandEvent& event) {
  if (m_view) m_view->SaveSettings();
  event.Skip();
}

void CPane::OnDisable(wxUpdateUIEvent& event) { event.Enable(false); }

void CPane::OnNavigationKey(wxNavigationKeyEvent& event) {
  if (IsQuickView() && m_otherPane && m_otherPane->GetViewWindow()) {
    m_otherPane->GetViewWindow()->SetFocus();
    return;
  }
  event.Skip();
}
