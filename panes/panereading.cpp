// Reading the pane's folder, watching it and refreshing it: the watcher only
// marks the pane, the one-second timer turns the mark into one refresh, and
// the refresh reads the folder again and puts the cursor back.
#include <algorithm>
#include <chrono>
#include <cwchar>
#include <memory>
#include <optional>

#include <vector>

#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/descriptions.h"
#include "core/drivefolders.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_host.h"
#include "filesystem/vfs_monitor.h"
#include "filesystem/vfs_path.h"
#include "helpers/intarray.h"
#include "helpers/messagebox.h"
#include "panes/foldertree.h"
#include "panes/listview.h"
#include "panes/pane.h"
#include "panes/thumbnails.h"
#include "panes/paneview.h"

namespace {

int option_word(int index, int fallback) {
  COptions* options = GetOptions();
  return options ? options->words[index] : fallback;
}

bool is_hidden(uint32_t layout, const vfs_entry& entry) {
  if (layout == VFS_LAYOUT_STAT) {
    // Dot-files are hidden; "..", and names that begin with "..", are not.
    return entry.name[0] == L'.' && entry.name[1] != L'.';
  }
  return (entry.dos.attrib & (VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM)) != 0;
}

void monitor_callback(vfs_dir*, void* user) {
  static_cast<PaneView::CMyFileSystemArray::CMyFileMonitor*>(user)->OnChange();
}

}  // namespace

// ---- the watcher -----------------------------------------------------------

void PaneView::CMyFileSystemArray::CMyFileMonitor::Start(vfs_dir* handle) {
  Stop();
  if (!handle) return;
  // Looked up here: the callback may run on the watcher thread.
  m_notifyId = XRCID("filesystem_notify");
  m_monitor = vfs_monitor_start(handle, monitor_callback, this);
}

void PaneView::CMyFileSystemArray::CMyFileMonitor::Stop() {
  if (m_monitor) vfs_monitor_stop(&m_monitor);
}

void PaneView::CMyFileSystemArray::CMyFileMonitor::OnChange() {
  // The toolkit's pending-event queue is safe from any thread.
  if (m_pane) wxQueueEvent(m_pane, new wxCommandEvent(wxEVT_MENU, m_notifyId));
}

void CPane::StartWatcher() {
  if (m_view) m_view->GetFolder().m_monitor.Start(m_view->GetFolder().GetHandle());
}

void CPane::StopWatcher() {
  if (m_view) m_view->GetFolder().m_monitor.Stop();
}

// ---- the folder ------------------------------------------------------------

COVFileSystem* CPane::GetFolder() const { return m_view ? &m_view->GetFolder() : nullptr; }

bool CPane::HasFolder() const { return m_view && m_view->GetFolder().GetHandle() != nullptr; }

bool CPane::IsReadable() const {
  // The answer the last probe left; the idle handler probes again.
  if (!HasFolder()) return false;
  const COVFileSystem* folder = GetFolder();
  return folder->WasAccessible();
}

const wxString& CPane::GetDisplayPath() const {
  static const wxString empty;
  return m_view ? m_view->GetDisplayPath() : empty;
}

bool CPane::SetDirectory(const wxFileName& folder, bool* showError) {
  wxString path = folder.GetFullPath();
  // A folder name keeps no trailing separator (the root keeps its own).
  while (path.length() > 1 && path.Last() == '/') path.RemoveLast();
  return OpenFolderPath(path, showError);
}

bool CPane::OpenFolderPath(const wxString& path, bool* showError) {
  COVFileSystem opened;
  if (m_view && opened.OpenFromRoot(path, nullptr)) {
    TakeFolder(opened);
    return true;
  }
  for (CListViewImpl* list : {m_fullList, m_briefList})
    if (list) list->SetRowCount(static_cast<long>(m_indexMap ? m_indexMap->count : 0));
  if (showError && *showError) {
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetMessageText(317), path);
    *showError = false;
  }
  return false;
}

void CPane::TakeFolder(COVFileSystem& folder) {
  StopWatcher();
  PaneView::CMyFileSystemArray& current = m_view->GetFolder();
  if (current.GetHandle()) {
    m_list.ResetRecords();
    current.Close();
  }
  current.MoveFrom(folder);
  m_errorReported = false;
  Reread(true);
}

bool CPane::Reread(bool force) {
  if (!HasFolder()) return false;
  PaneView::CMyFileSystemArray& folder = m_view->GetFolder();
  m_view->SetDisplayPath(folder.GetPath(GetPathSeparatorOption()));
  bool result = ReadDirectory(force);
  SelectItemByName(wxString());
  if (IsActivePane() && m_prompt) m_prompt->SetDirText(m_view->GetDisplayPath());
  if (!IsQuickView()) UpdateCaption();
  m_selectionChanged = true;
  if (folder.IsOnDisk()) {
    wxString path = folder.GetPath('/');
    if (!path.StartsWith("//"))
      if (wxOrviskModule* module = GetModule()) RememberWorkDir(module->GetWorkDirs(), path);
  }
  StartWatcher();
  FollowFolderInTrees();
  return result;
}

bool CPane::ReadDirectory(bool force) {
  if (!HasFolder()) return false;
  PaneView::CMyFileSystemArray& folder = m_view->GetFolder();
  wxString path = folder.GetRelativePath();
  auto started = std::chrono::steady_clock::now();
  // Before the window is first shown nobody sees the pointer, and the busy
  // one is made by a round trip to the X server: the start reads both panes'
  // folders with the window still hidden.
  std::optional<wxBusyCursor> busy;
  const wxWindow* window = wxGetTopLevelParent(this);
  if (window && window->IsShown()) busy.emplace();
  DirectoryScan scan{};
  vfs_finder* finder = StartDirectoryScan(&folder, nullptr, &scan);
  if (finder || force) {
    ReleaseItems(true);
    uint32_t layout = finder ? scan.stat_layout : folder.UsesStatLayout();
    m_list.SetLayout(layout);
    bool wantParent = m_viewMode != PANE_MODE_THUMBNAILS && !folder.IsTop();
    if (finder) {
      bool showHidden = option_word(OPT_HIDDEN_SYSTEM, 0) != 0;
      // One entry buffer for the whole listing: the list keeps only what
      // each entry needs.
      std::unique_ptr<vfs_entry> entry(new vfs_entry);
      const bool onDisk = folder.IsOnDisk();
      while (scan.next(finder, entry.get()) == 0) {
        if (!showHidden && is_hidden(layout, *entry)) continue;
        // The listing shows a link as itself; where it leads decides whether
        // the user sees a folder (a broken link stays a link).
        const bool linkToFolder =
            onDisk && layout == VFS_LAYOUT_STAT &&
            (entry->st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK &&
            vfs_host_is_dir(folder.MakeItemPath(entry->name, true, '/').wc_str()) == 1;
        m_list.Add(*entry, linkToFolder);
        if (entry->name[0] == L'.' && entry->name[1] == L'.' && !entry->name[2]) wantParent = false;
      }
      scan.close(&finder);
    }
    if (wantParent) m_list.AddParentEntry(layout, -1);
    ++m_readCount;
    OnSortChanged(false);
  }
  bool listed = scan.next != nullptr;
  long elapsed = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count());
  if (option_word(OPT_TIMING, 0)) ReportOperationTime(this, "Read directory", elapsed);
  if (listed || force) {
    StatAndStoreDirectory(&folder, path);
    m_dirChanged = false;
    long now = static_cast<long>(wxGetLocalTime());
    for (CListViewImpl* list : {m_fullList, m_briefList})
      if (list) list->m_focusTime = now;
  }
  return listed;
}

void CPane::ReleaseItems(bool clearList, bool closing) {
  for (CListViewImpl* list : {m_fullList, m_briefList}) {
    if (!list) continue;
    if (closing) list->HoldScrollbars();
    list->SetRowCount(0);
  }
  ClearIcons();
  if (clearList) {
    m_list.Clear();
    if (m_indexMap) ResizeIntArray(m_indexMap, 0);
  }
}

// ---- cursor ------------------------------------------------------------------

bool CPane::SelectItemByName(const wxString& name) {
  if (!HasHadFirstIdle()) {
    if (!name.empty()) m_pendingName = name;
    return true;
  }
  if (m_viewMode == PANE_MODE_QUICK) return false;
  CListViewImpl* list = GetListView();
  COrviskThumbnailCtrl* thumbs = m_viewMode == PANE_MODE_THUMBNAILS ? GetThumbnailView() : nullptr;
  if (!list && !thumbs) return false;
  long count = list ? list->GetItemCount() : static_cast<long>(thumbs->GetItemCount());
  if (count <= 0) return false;
  long row;
  if (!name.empty()) {
    long index = m_list.Find(name);
    if (index < 0) return false;
    row = GetRowOfRecord(index);
    if (row < 0) return false;
  } else {
    row = list ? list->GetFocusedItem() : thumbs->GetFocusItem();
    if (row < 0) row = 0;
    if (row >= count) row = count - 1;
  }
  SetCurrentRow(row);
  return true;
}

void CPane::OnFirstIdle(wxIdleEvent& event) {
  // The pane's own event: it goes no further, and it acts once.
  (void)event;
  if (m_firstIdleHandled) return;
  m_firstIdleHandled = true;
  if (GetRowCount() > 0) SetCurrentRow(0);
  if (!m_pendingName.empty()) SelectItemByName(m_pendingName);
  m_pendingName.clear();
}

void CPane::UpdateCaption() {
  if (!HasFolder()) return;
  wxString text = GetDisplayPath();
  wxChar separator = GetPathSeparatorOption();
  text.Replace("/", wxString(separator));
  text.Replace("\\", wxString(separator));
  if (m_caption) m_caption->SetLabel(text);
  wxString label = text;
  wxString name = GetFolder()->GetDisplayName();
  if (!name.empty()) label += " [" + name + "]";
  SetLabel(label);
}

// ---- refresh -------------------------------------------------------------------

void CPane::OnFilesystemNotify(wxCommandEvent&) { m_dirChanged = true; }

void CPane::OnRefreshTimer(wxTimerEvent&) {
  if (m_dirChanged) wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, wxID_REFRESH));
}

void CPane::OnRefresh(wxCommandEvent&) {
  // A request that arrives while a refresh runs (events are handled under
  // the busy cursor) becomes one more pass of this loop, not a nested read.
  if (m_refreshDepth++ != 0) return;
  do {
    // While an operation runs its worker uses both panes' folders: the
    // re-read waits until it has ended.
    if (!m_view || IsOperationRunning()) {
      if (m_view) m_dirChanged = true;
      m_refreshDepth = 0;
      return;
    }
    m_dirChanged = false;
    long row = GetCurrentRow();
    wxString name = GetCurrentRecordName();
    ReadDirectory(false);
    ReloadFolderTrees();
    wxString wanted = m_pendingName.empty() ? name : m_pendingName;
    bool selected = !wanted.empty() && SelectItemByName(wanted);
    if (!selected && row != -1) {
      long count = GetRowCount();
      if (count > 0) SetCurrentRow(std::min(row, count - 1));
    }
    m_pendingName.clear();
    ++m_refreshPasses;
  } while (--m_refreshDepth > 0);
}

void CPane::OnUpdateRefresh(wxUpdateUIEvent& event) {
  event.Enable(IsReadable() && IsShownOnScreen() && !IsQuickView());
}

void CPane::OnIdle(wxIdleEvent& event) {
  event.Skip();
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (top && top->IsShown() && IsDisk()) GetFolder()->IsAccessible();
  if (m_selectionChanged) {
    m_selectionChanged = false;
    UpdateStatusLine();
    // The quick view in the other pane follows this pane's cursor.
    if (m_otherPane && m_otherPane->IsQuickView()) m_otherPane->UpdateQuickView(true);
  }
}

void CPane::UpdateStatusLine() {
  auto* status = dynamic_cast<wxStaticText*>(m_status);
  COptions* options = GetOptions();
  if (!status || !options || !HasFolder()) return;
  // While the folder tree has the keyboard, the line describes the tree's
  // folder, the one its commands act on.
  if (COrviskTree* tree = GetFolderTree(); tree && TreeHasFocus(nullptr)) {
    const wxString path = tree->GetItemPath(tree->GetTreeCtrl()->GetSelection());
    vfs_entry folder{};
    if (path.StartsWith("/") && vfs_host_stat(path.wc_str(), &folder) == 0)
      SetPaneStatusText(status, true, nullptr, 0, &folder, *options);
    return;
  }
  // The marked entries' summary, or the current entry's line.
  std::vector<long> rows;
  GetMarkedRows(rows);
  std::vector<std::unique_ptr<vfs_entry>> marked;
  std::vector<const vfs_entry*> pointers;
  for (long row : rows) {
    long index = GetRecordIndexAtRow(row);
    if (index < 0 || m_list.IsParent(static_cast<size_t>(index))) continue;
    marked.emplace_back(new vfs_entry);
    m_list.GetShownEntry(static_cast<size_t>(index), marked.back().get());
    pointers.push_back(marked.back().get());
  }
  std::unique_ptr<vfs_entry> current;
  long index = GetRecordIndexAtRow(GetCurrentRow());
  if (index >= 0) {
    current.reset(new vfs_entry);
    m_list.GetShownEntry(static_cast<size_t>(index), current.get());
    // The status line shows the name as the list does: bytes that are not
    // text and control characters escaped.
    const wxString shown = MakeDisplayName(wxString(current->name));
    const size_t length = std::min(shown.length(), size_t{VFS_MAX_NAME - 1});
    std::wmemcpy(current->name, shown.wc_str(), length);
    current->name[length] = 0;
  }
  SetPaneStatusText(status, m_list.GetLayout() == VFS_LAYOUT_STAT, pointers.data(), pointers.size(),
                    current.get(), *options);
}

// ---- sorting -------------------------------------------------------------------

void CPane::OnSortChanged(bool reselect) {
  m_list.Sort(HasFolder() ? GetFolder() : nullptr, m_list.GetLayout(), m_sortWord, m_indexMap,
              option_word(OPT_TIME_FOLDER_CREATE, 0) != 0, option_word(OPT_BETTER_SORT, 1) != 0);
  if (CListViewImpl* list = GetListView()) {
    list->SetRowCount(static_cast<long>(m_indexMap->count));
    // New rows, new widest texts while the widths are still the fitted ones.
    if (list->m_fitColumnsPending) list->FitColumns();
    list->Refresh();
  }
  if (COrviskThumbnailCtrl* thumbs = GetThumbnailView();
      thumbs && m_viewMode == PANE_MODE_THUMBNAILS)
    thumbs->FillItems(HasFolder() ? GetFolder() : nullptr, m_list, m_indexMap);
  if (reselect) {
    Refresh();
    SelectItemByName(wxString());
  }
}

void CPane::SetSortOrder(int32_t value) {
  wxString name = GetCurrentRecordName();
  COVDoc::SetSortOrder(value);
  UpdateSortIndicator(true);
  if (!name.empty()) SelectItemByName(name);
}

void CPane::UpdateSortIndicator(bool refresh) {
  int kind;
  bool ascending;
  GetSortColumn(&kind, &ascending);
  if (CListViewImpl* list = GetListView()) list->ShowSortArrow(kind, ascending);
  if (refresh) Refresh();
}

void CPane::OnSortCommand(wxCommandEvent& event) {
  int32_t key = SortKeyFromCommand(event.GetId());
  if (key) SetSortOrder(key);
}

void CPane::OnUpdateSortCommand(wxUpdateUIEvent& event) {
  event.Check(IsSortedBy(event.GetId()));
  event.Enable(IsReadable() && IsShownOnScreen() && !IsQuickView());
}

void CPane::OnSortColumn(wxCommandEvent& event) {
  int32_t key = SortKeyFromColumn(m_headerColumnKind);
  if (!key) return;
  SetSortOrder(key |
               (event.GetId() == XRCID("sort_a") ? PANE_SORT_ASCENDING : PANE_SORT_DESCENDING));
}

void CPane::OnColumnSetup(wxCommandEvent&) {
  if (!m_fullList) return;
  wxArrayString names;
  for (int kind = 0; kind < COLUMN_KIND_COUNT; ++kind) names.Add(m_fullList->GetKindTitle(kind));
  wxArrayInt chosen, defaults;
  for (int kind : m_fullList->GetColumnKinds()) chosen.Add(kind);
  for (int kind : COrviskListView::DefaultColumnKinds()) defaults.Add(kind);
  Service<CSettingsServices>().ChooseColumns(
      this, names, chosen, defaults, [this](const wxArrayInt& kinds) {
        m_fullList->SetColumns(std::vector<int>(kinds.begin(), kinds.end()));
        const COptions* options = GetOptions();
        m_fullList->SetColumnTitles(options && options->Word(OPT_TIME_UTC) != 0);
        m_fullList->FitColumns();
        UpdateSortIndicator(false);
      });
}

void CPane::OnUpdateSortColumn(wxUpdateUIEvent& event) {
  event.Enable(m_headerColumnKind >= 0);
  int kind;
  bool ascending;
  GetSortColumn(&kind, &ascending);
  bool wantAscending = event.GetId() == XRCID("sort_a");
  event.Check(m_headerColumnKind >= 0 && kind == m_headerColumnKind && ascending == wantAscending);
}
