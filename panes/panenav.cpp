// Moving a pane from folder to folder: relative changes with the cursor put
// back on the folder just left, absolute jumps, the root and parent
// commands, entering folders and archives, and the back/forward history.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/browserbuttons.h"
#include "core/drivefolders.h"
#include "core/externalprogs.h"
#include "core/drives.h"
#include "core/favorites.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/smalldialogs.h"
#include "core/services.h"
#include "core/spawn.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/sh_run.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_ftp.h"
#include "filesystem/vfs_kind.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "helpers/xrcutil.h"
#include "panes/pane.h"
#include "panes/foldertree.h"
#include "panes/panecommands.h"
#include "panes/panecontextmenu.h"
#include "panes/paneview.h"

namespace {

wxPathFormat history_format() {
  return GetPathSeparatorOption() == '\\' ? wxPATH_DOS : wxPATH_UNIX;
}

// "Failed to open folder <path>" with the system's reason beneath.
void ReportFolderFailure(wxWindow* parent, const wxString& path, int error) {
  wxString text = wxString::Format(GetMessageText(317), path);
  if (error) text += "\n\n" + wxSysErrorMsgStr(static_cast<unsigned long>(error));
  MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s", text);
}

}  // namespace

bool CPane::IsAtTop() const { return !HasFolder() || GetFolder()->IsTop(); }

bool CPane::ChangeDirectory(const wxString& relativePath) {
  if (!HasFolder()) return false;
  wxString itemLeft = GetCurrentRecordName();
  // Nothing of the list may keep a file of the folder open.
  if (IsWritable()) m_list.CloseFiles();
  PaneView::CMyFileSystemArray& folder = m_view->GetFolder();
  // The watcher watches the handle that is about to change.
  StopWatcher();
  std::vector<wchar_t> left(VFS_MAX_PATH, 0);
  bool ok = vfs_dir_change(folder.GetHandle(), relativePath.wc_str(), left.data(), left.size(),
                           g_enabledDrivers) != 0;
  if (ok) {
    m_list.ResetRecords();
    Reread(true);
  } else {
    StartWatcher();
  }
  m_pendingName.clear();
  if (left[0]) SelectItemByName(wxString(left.data()));
  if (ok) RecordHistory(itemLeft);
  return ok;
}

bool CPane::SetDirectoryPath(const wxString& path, bool* showErrors) {
  wxString itemLeft = GetCurrentRecordName();
  if (!OpenFolderPath(path, showErrors)) return false;
  RecordHistory(itemLeft);
  return true;
}

bool CPane::GoToDirectory(const wxString& path, bool* showErrors) {
  if (!SetDirectoryPath(path, showErrors)) return false;
  if (GetRowCount() > 0) SetCurrentRow(0);
  return true;
}

void CPane::RecordHistory(const wxString& itemLeft) {
  if (!m_history) return;
  if (!m_history->entries.empty() &&
      m_history->position == static_cast<int>(m_history->entries.size()) - 1)
    m_history->ReplaceCurrentName(itemLeft, history_format());
  if (!IsFtp() && HasFolder())
    m_history->Add(GetFolder()->GetPath(GetPathSeparatorOption()), wxString(), history_format());
}

void CPane::GoHistory(int index) {
  if (!m_history || index == m_history->position) return;
  if (index < 0 || index >= static_cast<int>(m_history->entries.size())) return;
  int previous = m_history->position;
  wxFileName folder;
  wxString item;
  CDirHistory::SplitEntry(m_history->entries[static_cast<size_t>(index)], &folder, &item);
  m_history->position = index;
  wxString path = folder.GetFullPath();
  while (path.length() > 1 && path.Last() == '/') path.RemoveLast();
  if (!OpenFolderPath(path, nullptr)) {
    // The pane stays where it is, and so does its place in the history:
    // otherwise the next step would start from a folder not shown.
    m_history->position = previous;
    return;
  }
  if (!item.empty()) SelectItemByName(item);
}

void CPane::GoHistoryBy(int id) {
  if (!m_history) return;
  int count = static_cast<int>(m_history->entries.size());
  int index;
  if (id == wxID_FORWARD)
    index = m_history->position + 1;
  else if (id == wxID_BACKWARD)
    index = m_history->position - 1;
  else if (id == wxID_UP)
    index = 0;
  else if (id == wxID_DOWN)
    index = count - 1;
  else
    return;
  if (index < 0 || index >= count) return;
  GoHistory(index);
}

bool CPane::CanGoHistoryBy(int id) const {
  if (!m_history) return false;
  int count = static_cast<int>(m_history->entries.size());
  if (id == wxID_FORWARD) return m_history->position + 1 < count;
  if (id == wxID_BACKWARD) return m_history->position > 0 && count > 1;
  return count > 0;
}

wxMenu* CPane::BuildHistoryMenu() const {
  wxMenu* menu = new wxMenu;
  if (!m_history) return menu;
  for (size_t i = 0; i < m_history->entries.size(); ++i) {
    wxString label = m_history->entries[i].BeforeLast('|');
    if (label.empty()) label = m_history->entries[i];
    menu->AppendRadioItem(static_cast<int>(i), label);
    if (static_cast<int>(i) == m_history->position) menu->Check(static_cast<int>(i), true);
  }
  return menu;
}

bool CPane::SetFileSystem(COVFileSystem& folder, const wxString& name) {
  if (!m_view || !folder.GetHandle()) return false;
  ReleaseItems(true);
  StopWatcher();
  m_view->GetFolder().Close();
  m_view->GetFolder().MoveFrom(folder);
  m_errorReported = false;
  Reread(true);
  if (!name.empty() && GetRowCount() > 0) SetCurrentRow(0);
  return true;
}

bool CPane::ConnectFtp(COVFtpSite& site, bool* showErrors) {
  COVFileSystem opened;
  if (m_view && opened.OpenFtpSite(site)) {
    TakeFolder(opened);
    if (GetRowCount() > 0) SetCurrentRow(0);
    return true;
  }
  if (showErrors && *showErrors) {
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetMessageText(317), site.path);
    *showErrors = false;
  }
  return false;
}

bool CPane::FtpConnect(bool connect) {
  if (!connect) {
    if (m_folderBeforeFtp.empty()) return true;
    if (!OpenChosenFolder(m_folderBeforeFtp)) return false;
    m_folderBeforeFtp.clear();
    return true;
  }
  // Moving from one site to another keeps the disk folder to come back to.
  if (!IsFtp() && HasFolder()) m_folderBeforeFtp = GetFolder()->GetPath('/');
  // The site list's passwords are kept ciphered with the master password:
  // without one there is no list to connect from.
  wxOrviskModule* module = GetModule();
  if (!module || module->GetFtpMasterPassword(this, true).empty()) return false;
  COVFtpSite site;
  if (!Service<CSettingsServices>().ConnectFtpSite(this, &site.connection, &site.path,
                                                   &site.startFolder))
    return false;
  bool showErrors = true;
  const bool connected = ConnectFtp(site, &showErrors);
  // A connection the file system did not take over is ended here.
  DeleteFtpConnection(&site.connection);
  return connected;
}

void CPane::OnFtp(wxCommandEvent&) { FtpConnect(!IsFtp()); }

void CPane::OnUpdateFtp(wxUpdateUIEvent& event) {
  event.Enable(true);
  event.Check(IsFtp());
}

void CPane::OnFtpConnect(wxCommandEvent&) { FtpConnect(true); }

void CPane::OnUpdateFtpConnect(wxUpdateUIEvent& event) { event.Enable(true); }

void CPane::OnFtpDisconnect(wxCommandEvent&) { FtpConnect(false); }

void CPane::OnUpdateFtpDisconnect(wxUpdateUIEvent& event) { event.Enable(IsReadable() && IsFtp()); }

void NoticeNotAnArchive(wxWindow* parent) {
  ConfirmIfEnabled(parent, GetMessageText(240), GetStockText(2), wxOK | wxICON_EXCLAMATION,
                   CONFIRM_INDEX_ARCHIVE);
}

bool CPane::EnterCurrentItem(bool reportNotArchive) {
  long index = GetRecordIndexAtRow(GetCurrentRow());
  if (index < 0 || !HasFolder()) return false;
  size_t i = static_cast<size_t>(index);
  if (m_list.IsParent(i)) return ChangeDirectory("..");
  wxString name(m_list.GetName(i));
  if (m_list.IsDir(i)) {
    // A folder that cannot be listed is not entered: an empty list would
    // say it holds nothing.
    if (!CanListFolder(name, true)) return true;
    if (ChangeDirectory(name)) return true;
    const wxString path = GetFolder()->MakeItemPath(name.wc_str(), true, '/');
    ReportFolderFailure(this, path, path.length() >= VFS_MAX_PATH ? ENAMETOOLONG : 0);
    return true;
  }
  // A file: entered when one of the drivers takes it as an archive or an
  // image; its kind is found once and kept in its record.
  PaneFileRecord* record = m_list.GetRecord(i);
  if (record && FileItem::IsArchive(record, GetFolder(), true)) {
    wxString itemLeft = name;
    COVFileSystem* folder = GetFolder();
    wxString path = folder->MakeItemPath(record->entry.name, false, 0);
    StopWatcher();
    // The archive's file system takes its own reference on the open file.
    if (EnterArchiveDirectory(folder, path.wc_str(), nullptr, record->local_file)) {
      m_list.ResetRecords();
      Reread(true);
      if (GetRowCount() > 0) SetCurrentRow(0);
      RecordHistory(itemLeft);
      return true;
    }
    StartWatcher();
  }
  if (reportNotArchive) NoticeNotAnArchive(this);
  return false;
}

// ---- commands ------------------------------------------------------------------

void CPane::OnUp(wxCommandEvent&) {
  if (IsQuickView() || !HasFolder()) return;
  if (!IsAtTop())
    ChangeDirectory("..");
  else if (GetOptions() && GetOptions()->words[OPT_UP_TO_DRIVE])
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, XRCID("pane_drive")));
}

void CPane::OnUpdateUp(wxUpdateUIEvent& event) {
  if (GetOptions() && GetOptions()->words[OPT_UP_TO_DRIVE]) {
    event.Enable(true);
    return;
  }
  event.Enable(!IsQuickView() && IsReadable() && !IsAtTop());
}

void CPane::OnHome(wxCommandEvent&) {
  if (IsQuickView() || !HasFolder() || IsAtTop()) return;
  // The file system's own separator names its root (an archive's root, or
  // the disk's).
  ChangeDirectory(wxString(vfs_fs_separator(GetFolder()->GetFs())));
}

void CPane::OnUpdateHome(wxUpdateUIEvent& event) {
  event.Enable(!IsQuickView() && IsReadable() && !IsAtTop());
}

bool CPane::CanEnterItem(bool detect) {
  if (COrviskTree* tree = GetFolderTree(); tree && TreeHasFocus(nullptr)) {
    wxTreeCtrl* ctrl = tree->GetTreeCtrl();
    const wxTreeItemId selected = ctrl->GetSelection();
    return selected.IsOk() && ctrl->ItemHasChildren(selected);
  }
  const long index = GetRecordIndexAtRow(GetCurrentRow());
  if (index < 0 || !HasFolder()) return false;
  const size_t i = static_cast<size_t>(index);
  if (m_list.IsParent(i)) return false;
  if (m_list.IsDir(i)) return true;
  PaneFileRecord* record = m_list.GetRecord(i);
  if (!record) return false;
  // The menus ask at every update: the file is read only on the key.
  if (!detect && record->file_kind == FILE_KIND_UNKNOWN) return true;
  return FileItem::IsArchive(record, GetFolder(), detect);
}

void CPane::OnDown(wxCommandEvent&) {
  if (COrviskTree* tree = GetFolderTree(); tree && TreeHasFocus(nullptr)) {
    wxTreeCtrl* ctrl = tree->GetTreeCtrl();
    const wxTreeItemId selected = ctrl->GetSelection();
    if (selected.IsOk() && ctrl->ItemHasChildren(selected)) ctrl->Expand(selected);
    return;
  }
  EnterCurrentItem(true);
}

void CPane::OnUpdateDown(wxUpdateUIEvent& event) {
  event.Enable(IsReadable() && IsShownOnScreen() && CanEnterItem(false));
}

bool CPane::AskRunSelfExtracting(size_t index) {
  if (!IsDisk() || m_list.IsParent(index) || m_list.IsDir(index)) return false;
  PaneFileRecord* record = m_list.GetRecord(index);
  if (!record) return false;
  switch (FileItem::GetFileKind(record, GetFolder())) {
    case VFS_KIND_ZIP_PROBED:
    case VFS_KIND_ARJ_PROBED:
    case VFS_KIND_PACKER_EXE:
    case VFS_KIND_RAR_PROBED: break;
    default: return false;
  }
  const wxString name = m_list.GetName(index);
  const int answer = Service<CFileOpServices>().AskRunOrOpen(this, name);
  if (answer == 0) return false;
  if (answer < 0) return true;
  // A program runs straight from its file, in its own folder and without
  // a terminal: the self-extractor shows its own window. Anything else (a
  // Windows program, a file without the execute permission) goes the way
  // of any other file run from the pane.
  FileItem::CloseFile(record);
  const wxString path = GetFolder()->MakeItemPath(name, true, '/');
  const wxString folder = GetFolder()->GetPath('/');
  bool showErrors = true;
  if (access(path.fn_str(), X_OK) != 0) return RunItem(index, &showErrors);
  if (!RunProgram(this, path, nullptr, &folder))
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetMessageText(318), path);
  return true;
}

void CPane::OnOpenExplore(wxCommandEvent& event) {
  const long current = GetRecordIndexAtRow(GetCurrentRow());
  if (current >= 0 && HasFolder() && AskRunSelfExtracting(static_cast<size_t>(current))) return;
  if (EnterCurrentItem(false)) return;
  // Not a folder nor an archive: the desktop opens it, as any file manager
  // of the desktop would.
  const long index = GetRecordIndexAtRow(GetCurrentRow());
  if (index < 0 || !IsDisk() || m_list.IsDir(static_cast<size_t>(index))) {
    event.Skip();
    return;
  }
  bool showErrors = true;
  if (!RunItem(static_cast<size_t>(index), &showErrors)) event.Skip();
}

void CPane::OnOpenWithDesktop(wxCommandEvent&) {
  // Shift+Enter hands the item to the desktop even where Enter would go
  // into it: a folder opens in the desktop's file manager, an archive or
  // any other file in its application (an empty one too, as Enter does).
  // ".." still goes up.
  const long current = GetRecordIndexAtRow(GetCurrentRow());
  if (current < 0 || !IsDisk()) return;
  const size_t index = static_cast<size_t>(current);
  if (m_list.IsParent(index)) {
    ChangeDirectory("..");
    return;
  }
  if (m_list.IsDir(index)) {
    const wxString path = GetFolder()->MakeItemPath(m_list.GetName(index), true, '/');
    if (!OpenWithShell(path))
      MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetMessageText(318), path);
    return;
  }
  bool showErrors = true;
  RunItem(index, &showErrors);
}

void CPane::OnUpdateOpenWithDesktop(wxUpdateUIEvent& event) {
  event.Enable(IsReadable() && IsShownOnScreen() && HasSelection() && IsDisk());
}

bool CPane::CanListFolder(const wxString& name, bool report) {
  if (!IsDisk() || name == "..") return true;
  const wxString path = GetFolder()->MakeItemPath(name.wc_str(), true, '/');
  if (path.length() >= VFS_MAX_PATH) {
    if (report) ReportFolderFailure(this, path, ENAMETOOLONG);
    return false;
  }
  const int fd = open(path.utf8_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  const int error = errno;
  if (report) ReportFolderFailure(this, path, error);
  return false;
}

bool CPane::RunItem(size_t index, bool* showErrors) {
  PaneFileRecord* record = m_list.GetRecord(index);
  if (record) FileItem::CloseFile(record);
  const wxString folder = GetFolder()->GetPath('/');
  const wxString path = GetFolder()->MakeItemPath(m_list.GetName(index), true, '/');
  wxArrayString folders;
  CollectDiskPaths(folders);
  bool ran;
  if (GetProgramKind(path) == SH_EXE_OTHER) {
    // A document: its application, else the desktop's choice of one. It
    // never goes to a terminal as if it were a program.
    ran = RunProgram(this, path, nullptr, &folder) ||
          ShowOpenWithDialog(this, path, wxString(), false);
  } else {
    wxString base;
    if (wxOrviskModule* module = GetModule()) base = module->GetTempDir().GetFullPath();
    ran = RunFile(path, &folder, nullptr, base, folders);
  }
  if (ran) return true;
  if (!showErrors || !*showErrors) return false;
  MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetMessageText(318), path);
  *showErrors = false;
  return true;
}

void CPane::OnUpdateOpenExplore(wxUpdateUIEvent& event) {
  event.Enable(IsReadable() && IsShownOnScreen() &&
               (GetCurrentRow() >= 0 || TreeHasFocus(nullptr)));
}

void CPane::OnHistoryStep(wxCommandEvent& event) {
  if (CanGoHistoryBy(event.GetId())) GoHistoryBy(event.GetId());
}

void CPane::OnUpdateHistoryStep(wxUpdateUIEvent& event) {
  event.Enable(IsReadable() && CanGoHistoryBy(event.GetId()));
}

void CPane::OnPanelClone(wxCommandEvent&) {
  CPane* other = m_otherPane;
  if (!other || !HasFolder()) return;
  wxString item = GetCurrentRecordName();
  if (!other->OpenFolderPath(GetFolder()->GetPath('/'), nullptr)) return;
  if (other->m_viewMode != m_viewMode && m_viewMode != PANE_MODE_QUICK) {
    other->m_viewMode = m_viewMode;
    other->ShowCurrentView();
  }
  other->SetSortWord(m_sortWord);
  other->OnSortChanged(false);
  other->UpdateSortIndicator(true);
  if (!item.empty()) other->SelectItemByName(item);
}

void CPane::OnError(wxCommandEvent&) {
  // The report is queued: a pane that was moved to a readable folder in
  // the meantime (its folder deleted from the tree) stays there.
  if (HasFolder() && IsReadable()) {
    m_errorReported = false;
    return;
  }
  // The pane's file system went away: back to the root of the disk.
  OpenFolderPath("/", nullptr);
  if (m_history) {
    m_history->Clear();
    m_history->position = 0;
  }
  m_errorReported = false;
}

void CPane::OnDeviceChange(const wxString& root, bool arrived) {
  if (IsOperationRunning()) return;
  wxOrviskModule* module = GetModule();
  if (!module) return;
  const WorkDirMap& drives = module->GetWorkDirs();
  // Whether a pane shows a disk folder on that volume.
  // Whether a pane shows a folder of that volume: on the disk, below its
  // mount point; a disk image drive's folders lie in the image itself.
  auto onVolume = [&](const CPane* pane) {
    if (root.empty() || !pane || !pane->HasFolder()) return false;
    if (!pane->IsDisk()) return pane->GetFolder()->GetFsRootPath() == root;
    return drives.DriveKey(pane->GetFolder()->GetPath('/')) == root;
  };
  if (!arrived) {
    // The volume is gone: the pane goes to the home folder rather than
    // stay on a folder that no longer reads. A volume no longer mounted
    // has no mount point to compare with: its folders are gone with it.
    if (onVolume(this) || (IsDisk() && !wxDirExists(GetFolder()->GetPath('/'))))
      OpenFolderPath(wxGetHomeDir(), nullptr);
    return;
  }
  if (root.empty()) return;
  // A volume that came opens in the active pane, unless the other pane
  // shows it already: then that pane becomes the active one.
  if (!IsActivePane() || !IsShownOnScreen()) return;
  if (onVolume(this) || !onVolume(m_otherPane)) {
    bool showErrors = false;
    if (OpenFolderPath(root, &showErrors) && !SelectItemByName("autorun.inf") && GetRowCount() > 0)
      SetCurrentRow(0);
  } else {
    m_otherPane->FocusFromCaption(true);
  }
}

// ---- the numbered command ranges ----------------------------------------------

namespace {
enum { FAV_LAST = 25, DRIVE_LAST = 31, MENU_LAST = 19 };
}

wxString CPane::GetDriveButtonRoot(int n) const {
  if (!m_twoPanes) return wxString();
  const wxArrayString& roots = m_twoPanes->GetDriveRoots();
  return n >= 0 && static_cast<size_t>(n) < roots.size() ? roots[static_cast<size_t>(n)]
                                                         : wxString();
}

void CPane::OnAnyCommand(wxCommandEvent& event) {
  int id = event.GetId();
  bool showErrors = true;
  if (IsInXrcRange(id, "expctx%d", 0, 999)) {
    // A desktop action of the context menu this pane showed last.
    if (!m_contextMenu ||
        !m_contextMenu->InvokeShellCommand(XrcRangeIndex(id, "expctx%d", 0), this))
      event.Skip();
    return;
  }
  if (IsInXrcRange(id, "fav%d", 0, FAV_LAST)) {
    int n = XrcRangeIndex(id, "fav%d", 0);
    CFavorites* favorites = CFavorites::Get();
    if (!favorites || n < 0 || static_cast<size_t>(n) >= favorites->GetItems().size()) return;
    wxString folder = favorites->GetItems()[static_cast<size_t>(n)].folder;
    ExpandPathAlias(folder, favorites->GetItems());
    if (OpenFolderPath(folder, &showErrors) && GetRowCount() > 0) SetCurrentRow(0);
    return;
  }
  if (IsInXrcRange(id, "drive%d", 0, DRIVE_LAST)) {
    wxString root = GetDriveButtonRoot(XrcRangeIndex(id, "drive%d", 0));
    if (root.empty()) return;
    wxString path = root;
    // The folder this pane last showed on that drive, while it still exists.
    wxFileName remembered;
    if (wxOrviskModule* module = GetModule())
      if (LookupWorkDir(module->GetWorkDirs(), root, remembered)) path = remembered.GetFullPath();
    while (path.length() > 1 && path.Last() == '/') path.RemoveLast();
    GoToDirectory(path, &showErrors);
    return;
  }
  if (IsInXrcRange(id, "menu%d", 0, MENU_LAST)) {
    // The download folder, the first time, is asked for.
    wxFileName folder;
    if (GetKnownFolderForCommand(this, XrcRangeIndex(id, "menu%d", 0), folder, GetOptions()))
      OpenChosenFolder(folder.GetFullPath());
    return;
  }
  event.Skip();
}

bool CPane::OpenChosenFolder(const wxString& chosen) {
  wxString path = chosen;
  while (path.length() > 1 && path.Last() == '/') path.RemoveLast();
  bool showErrors = true;
  if (!OpenFolderPath(path, &showErrors)) return false;
  if (GetRowCount() > 0) SetCurrentRow(0);
  return true;
}

void CPane::OnUpdateAnyCommand(wxUpdateUIEvent& event) {
  // This runs for every command at every update of the window's commands,
  // several times a second: the ranges' ids are looked up once (a name's id
  // never changes once it is made, and looking one up formats the name).
  struct Span {
    int low, high;
    Span(const char* pattern, int last)
        : low(std::min(XrcIdFromPattern(pattern, 0), XrcIdFromPattern(pattern, last))),
          high(std::max(XrcIdFromPattern(pattern, 0), XrcIdFromPattern(pattern, last))) {}
    bool Holds(int id) const { return id >= low && id <= high; }
  };
  static const Span drives("drive%d", DRIVE_LAST), menus("menu%d", MENU_LAST);
  int id = event.GetId();
  if (!drives.Holds(id) && !menus.Holds(id)) {
    event.Skip();
    return;
  }
  if (IsInXrcRange(id, "drive%d", 0, DRIVE_LAST)) {
    // Checked while the pane shows a folder on that drive.
    wxString root = GetDriveButtonRoot(XrcRangeIndex(id, "drive%d", 0));
    bool on = false;
    if (IsDisk() && !root.empty()) {
      wxString path = GetFolder()->GetPath('/');
      if (wxOrviskModule* module = GetModule())
        on = module->GetWorkDirs().DriveKey(path) == module->GetWorkDirs().DriveKey(root);
    }
    event.Check(on);
    return;
  }
  if (IsInXrcRange(id, "menu%d", 0, MENU_LAST)) {
    // A folder this system does not have is off, not a command that does
    // nothing.
    event.Enable(IsReadable() && IsKnownFolderAvailable(XrcRangeIndex(id, "menu%d", 0)));
    return;
  }
  event.Skip();
}
