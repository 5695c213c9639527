// The file operations a pane starts: copy (F5), move (F6), pack, unpack and
// delete of the selection. The pane fills one record, hands it to the
// file-operation dialog (core/services.h) and brings both panes up to date
// afterwards.
#include <chrono>
#include <memory>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "core/fileoperation.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "filesystem/sh_order.h"
#include "filesystem/vfs_delete.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_host.h"
#include "filesystem/vfs_tree.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "panes/foldertree.h"
#include "panes/listview.h"
#include "panes/pane.h"
#include "panes/panecommands.h"
#include "panes/panedragdrop.h"
#include "panes/paneview.h"
#include "panes/thumbnails.h"

namespace {

// The pack choices a new compress dialog opens with, for the program's run.
LastPackSettings g_lastPackSettings;

// What the perform callback gets: the requesting pane and its selection.
struct PaneRequest {
  CPane* pane;
  const vfs_tree* nodes;
  // Exactly one item lets PerformFileOperation name the moved or renamed entry to be selected
  // after the refresh.
  size_t count;
};

// Walks the top-level sibling chain and does not descend: the selected items themselves are looked
// at, not what lies inside them. An empty chain has no folder.
bool TreeHasFolder(const vfs_tree* tree) {
  for (int32_t i = vfs_tree_first(tree); i >= 0; i = tree->nodes[i].next_sibling)
    if (vfs_entry_is_dir(tree->layout, &tree->nodes[i])) return true;
  return false;
}

// The pointer comes by value, so the caller's own copy is not cleared and must not be used
// afterwards.
void FreeTree(vfs_tree* tree) { vfs_tree_free(&tree); }

}  // namespace

// Builds a flat tree of the marked rows, or of the cursor's row when no mark passes the filter.
// Bits in include: 1 files, 2 folders. Bits in exclude: 1 files, 2 folders, 4 the ".." entry, 8
// files that are not writable. So (3, 4) means files and folders without "..". Null comes back
// when there is no folder, no tree could be made or nothing passed; otherwise the caller frees the
// tree.
vfs_tree* CPane::GetSelectedNodes(uint32_t include, uint32_t exclude) const {
  if (!HasFolder()) return nullptr;
  const uint32_t layout = m_list.GetLayout();
  vfs_tree* tree = vfs_tree_new(layout);
  if (!tree) return nullptr;
  auto passes = [&](size_t index) {
    // The ".." entry is tested ahead of IsDir because it has its own exclude bit: with include 2
    // and exclude 2 it still passes, while ordinary folders do not.
    if (m_list.IsParent(index)) return !(exclude & 4) && (include & 2);
    if (m_list.IsDir(index)) return (include & 2) != 0 && !(exclude & 2);
    if (!(include & 1) || (exclude & 1)) return false;
    if (!(exclude & 8)) return true;
    // The write permission is tested for files alone; folders were decided above, so exclude bit 8
    // does not touch them.
    vfs_entry entry;
    m_list.GetEntry(index, &entry);
    return layout == VFS_LAYOUT_DOS ? !(entry.dos.attrib & VFS_ATTR_READONLY)
                                    : (entry.st.mode & VFS_MODE_WRITABLE) != 0;
  };
  auto add = [&](long row) {
    long index = GetRecordIndexAtRow(row);
    if (index < 0 || !passes(static_cast<size_t>(index))) return;
    vfs_entry entry;
    m_list.GetEntry(static_cast<size_t>(index), &entry);
    // The parent -1 puts the entry at the top level, where vfs_tree_first and next_sibling find
    // it.
    vfs_tree_add_entry(tree, &entry, -1);
  };
  std::vector<long> rows;
  GetMarkedRows(rows);
  for (long row : rows) add(row);
  // This also happens when rows are marked but the filter turned them all down. The cursor's row
  // has to pass the same filter.
  if (tree->count == 0) add(GetCurrentRow());
  if (tree->count == 0) vfs_tree_free(&tree);
  return tree;
}

// Returns true only for a finished operation; a refusal, a cancelled dialog and an empty selection
// all give false.
bool CPane::FileOperationOnSelection(int kind) {
  if (!HasFolder() || IsOperationRunning()) return false;
  // While the pane's tree has the focus, its commands act on the tree's folder.
  if (COrviskTree* tree = GetFolderTree(); tree && TreeHasFocus(nullptr))
    return FileOperationOnTreeFolder(tree, kind);
  vfs_tree* nodes = GetSelectedNodes(3, 4);
  if (!nodes) return false;
  // With no folder in the other pane the operation aims at this pane's own folder, so the dialog
  // still has a target to start from.
  vfs_dir* target = m_otherPane && m_otherPane->HasFolder() ? m_otherPane->GetFolder()->GetHandle()
                                                            : GetFolder()->GetHandle();
  int result = DoFileOperation(nodes, kind, GetFolder()->GetHandle(), target, nodes->count);
  FreeTree(nodes);
  return result == FILEOP_DONE;
}

// Runs one operation from the filled record to the refreshed panes. The nodes, source and target
// stay the caller's and must live until this returns, because the record holds plain pointers to
// them. There is no early return after the running flag is set; a new one would have to clear the
// flag, free the full tree and give the focus back.
int CPane::DoFileOperation(vfs_tree* nodes, int kind, vfs_dir* source, vfs_dir* target,
                           size_t count) {
  wxWindow* focus = wxWindow::FindFocus();
  COptions* options = GetOptions();
  FileOperation op;
  op.options.zipCompression = g_lastPackSettings.zipCompression;
  op.options.isoEncoding = g_lastPackSettings.isoEncoding;
  op.options.dskCapacity = g_lastPackSettings.dskCapacity;
  op.archiveType = g_lastPackSettings.archiveType;
  // Lives on this stack frame and is reached through op.context, so the callback may run only
  // while the dialog call below is under way.
  PaneRequest request{this, nodes, count};
  op.perform = &CPane::PerformFileOperation;
  op.context = &request;
  op.kind = kind;
  op.separator = options ? options->separator : '/';
  op.source = source;
  op.nodes = nodes;
  op.target = target;
  // IsOperationRunning is what the entry points test before they start, so the flag has to be up
  // before the dialog can let other events in.
  if (m_view) m_view->GetFolder().operation_running = true;

  // True for one lone file. It decides below whether a format that holds a single compressed
  // stream can be offered.
  const bool single = count == 1 && nodes->nodes[0].next_sibling < 0 && !TreeHasFolder(nodes);
  if (kind == FILEOP_COMPRESS) {
    // Gzip and bzip2 compress one stream and keep no list of members. With gz remembered from the
    // last run and three files selected, the dialog opens with zip instead.
    if ((op.archiveType == ARCHIVE_GZ || op.archiveType == ARCHIVE_BZ2) && !single)
      op.archiveType = ARCHIVE_ZIP;
    if (op.archiveType == ARCHIVE_DSK && TreeHasFolder(nodes)) op.archiveType = ARCHIVE_ZIP;
    // One item lends its name to the archive; several get the day's date, such as 2024-05-31.
    op.targetText =
        count == 1 ? wxString(vfs_tree_name(nodes, 0)) : wxDateTime::Now().Format("%Y-%m-%d");
    // No password is preset: each archive gets the one typed for it.
  }
  if (kind == FILEOP_COMPRESS || kind == FILEOP_COPY || kind == FILEOP_MOVE ||
      kind == FILEOP_RENAME || kind == FILEOP_PASTE_COPY || kind == FILEOP_PASTE_MOVE) {
    // The option counts kilobytes: the fallback 512 gives 524288 bytes. The widening comes before
    // the multiplication, so a large setting does not overflow 32 bits.
    op.bufferSize = static_cast<uint64_t>(options ? options->copyBuffer : 512) * 1024;
    const bool ftpTarget = target && target->fs->type == g_vfsDrivers[VFS_ROW_FTP].type;
    wxString name = count == 1 ? wxString(vfs_tree_name(nodes, 0)) : wxString();
    // A name is offered for one plain file only. Nodes made by FileOperationOnPaths are named by
    // their full path, such as /home/u/a.txt; the slash test keeps such a path out of the target
    // field.
    if (count == 1 && !vfs_entry_is_dir(nodes->layout, &nodes->nodes[0]) && !ftpTarget &&
        !name.Contains("/") && !name.Contains("\\") && kind != FILEOP_COMPRESS)
      op.targetText = name;
  }
  vfs_tree* full = nullptr;
  if (kind == FILEOP_DELETE) {
    wxBusyCursor busy;
    // Deleting needs what lies below the selected folders too, so that the number of entries is
    // known before the dialog opens. If the reading fails, the record keeps the plain selection
    // and no count is set here.
    full = vfs_dir_read_tree(source, nodes);
    if (full) {
      vfs_tree_totals totals{};
      vfs_tree_compute_totals(full, &totals);
      op.entryCount = totals.files + totals.directories;
      // From here the record points into the full tree, which therefore may be freed only after
      // the dialog has returned.
      op.nodes = full;
    }
  }
  // The comparison leans on the order of the FILEOP values: each kind numbered from
  // FILEOP_PASTE_COPY upwards gets the top-level window as its parent, a newly added one included.
  wxWindow* parent = (kind == FILEOP_DELETE || kind >= FILEOP_PASTE_COPY)
                         ? wxGetTopLevelParent(this)
                         : GetParent();
  // A steady clock does not jump when the system time is set. The span covers the whole dialog
  // call, so time spent waiting for an answer in it counts as well.
  auto started = std::chrono::steady_clock::now();
  int result = Service<CFileOpServices>().RunFileOperationDialog(parent, kind, op);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  started)
                .count();
  // Asked here and once more after the running flag is down, so that a pane whose refresh is not
  // allowed yet gets a second chance.
  RefreshDirtyPanes();
  if (result == FILEOP_DONE) {
    // The archive type and the zip compression are kept only after success, so an abandoned dialog
    // does not change what the next one offers. The two settings at the end of the method are kept
    // whatever the result.
    g_lastPackSettings.archiveType = op.archiveType;
    g_lastPackSettings.zipCompression = op.options.zipCompression;
    if (options && options->words[OPT_TIMING]) {
      // The message is a list of operation names picked by the kind's number, so its order has to
      // follow the FILEOP values.
      wxString name = GetStringToken(GetMessageText(45), kind);
      wxString text;
      // Fractions are cut off, not rounded: 850 gives 850 ms, 1500 gives 1 sec., 60000 still gives
      // 60 sec., and 125000 gives 2 min. 5 sec.
      if (ms <= 1000)
        text = wxString::Format(_("%s operation took %d ms"), name, static_cast<int>(ms));
      else if (ms <= 60000)
        text = wxString::Format(_("%s operation took %d sec."), name, static_cast<int>(ms / 1000));
      else
        text = wxString::Format(_("%s operation took %d min. %d sec."), name,
                                static_cast<int>(ms / 60000), static_cast<int>(ms % 60000 / 1000));
      if (wxFrame* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this)))
        frame->SetStatusText(text, 0);
    }
  }
  vfs_tree_free(&full);
  if (m_view) m_view->GetFolder().operation_running = false;
  RefreshDirtyPanes();
  // Restored last, after the dialog and the refresh requests, so that the keyboard goes back to
  // where the command was given.
  if (focus) focus->SetFocus();
  g_lastPackSettings.isoEncoding = op.options.isoEncoding;
  g_lastPackSettings.dskCapacity = op.options.dskCapacity;
  return result;
}

// Called back through op.perform with the request as its context, and does the actual work. The
// folder is checked again because the pane may have lost it since the record was filled.
int CPane::PerformFileOperation(FileOperation& op, void* context) {
  auto* request = static_cast<PaneRequest*>(context);
  CPane* pane = request->pane;
  if (!op.source || !pane->HasFolder()) return FILEOP_REFUSED;
  // Has to come before the work: files the lists hold open are closed first, and the panes are
  // marked for the refresh that DoFileOperation asks for afterwards.
  pane->PrepareFileOperation(true);
  int result;
  // A move whose target is an extension pattern is a rename within the source folder; op.target
  // plays no part in it and the dispatcher is bypassed.
  if (op.kind == FILEOP_MOVE && sh_is_extension_pattern(op.targetText.wc_str())) {
    wchar_t out[260] = L"";
    result = vfs_rename_by_pattern(op.source->fs, op.source->path, op.nodes, op.targetText.wc_str(),
                                   out, 260)
                 ? FILEOP_DONE
                 : FILEOP_REFUSED;
    // The pattern gives way to the text the rename reported, so that the name remembered below is
    // not the pattern itself.
    if (result == FILEOP_DONE && out[0]) op.targetText = out;
  } else {
    result = Service<CFileOpServices>().DispatchFileOperation(pane->GetFolder(), op);
  }
  if (result == FILEOP_DONE) {
    // Marks go only after success; a refused or broken-off operation leaves them, and the same
    // selection can be tried again.
    pane->SetAllMarks(false);
    // The entry is looked for under its new name once the list is read again. Within one file
    // system and for one item that name is known; with several items there is no single name to
    // follow.
    if (request->count == 1 && (op.kind == FILEOP_MOVE || op.kind == FILEOP_RENAME) && op.target &&
        op.target->fs == op.source->fs && !op.targetText.empty())
      pane->SetPendingName(op.targetText);
  }
  return result;
}

// Readies this pane, and the other one on request, for changes on disk. It marks before anything
// has changed, so even an operation that fails halfway leads to a fresh listing.
void CPane::PrepareFileOperation(bool alsoOther) {
  for (CPane* pane : {this, alsoOther ? m_otherPane : nullptr}) {
    if (!pane || !pane->HasFolder()) continue;
    if (!vfs_dir_is_read_only(pane->GetFolder()->GetHandle())) pane->m_list.CloseFiles();
    // A running monitor reports changes by itself. Without one, nothing else would tell the pane
    // to read its folder again, so it is marked by hand.
    if (!pane->m_view || !pane->m_view->GetFolder().m_monitor.IsRunning())
      pane->MarkDirectoryChanged();
  }
}

// The refresh is queued, not called, so the folder is read after the current handler has returned
// and not in the middle of an operation's clean-up. The queue takes over the new event.
void CPane::RefreshDirtyPanes() {
  for (CPane* pane : {this, m_otherPane}) {
    if (pane && pane->IsDirectoryChanged() && pane->IsRefreshAllowed())
      wxQueueEvent(pane, new wxCommandEvent(wxEVT_MENU, wxID_REFRESH));
  }
}

bool CPane::FileOperationOnTreeFolder(COrviskTree* tree, int kind) {
  if (!tree || !HasFolder() || IsOperationRunning() || !tree->IsSelectionRenameable()) return false;
  const wxString path = tree->GetItemPath(tree->GetTreeCtrl()->GetSelection());
  // Tree items without an absolute path have no folder on the disk to work on.
  if (path.empty() || path[0] != '/') return false;
  vfs_dir* target = m_otherPane && m_otherPane->HasFolder() ? m_otherPane->GetFolder()->GetHandle()
                                                            : GetFolder()->GetHandle();
  const int result = FileOperationOnPaths(wxArrayString(1, &path), kind, target);
  if (result != FILEOP_DONE) return false;
  // A finished operation may still have left the folder in place, for example when parts were
  // skipped, so the disk is asked before the tree forgets it.
  if ((kind == FILEOP_DELETE || kind == FILEOP_MOVE) && !wxFileName::DirExists(path)) {
    const wxString parent = wxFileName(path).GetPath(wxPATH_GET_VOLUME, wxPATH_UNIX);
    tree->ForgetFolder(path);
    for (CPane* pane : {this, m_otherPane}) {
      // Both panes may be showing the folder that has gone, or something below it; those are moved
      // up to its parent. Panes in an archive or on a server are left alone.
      if (!pane || !pane->HasFolder() || !pane->GetFolder()->IsOnDisk()) continue;
      const wxString shown = pane->GetDirectoryPath();
      // The added slash keeps neighbours apart: with /home/a gone, /home/a/x is left, but /home/ab
      // stays.
      if (shown == path || shown.StartsWith(path + "/")) {
        bool showErrors = false;
        pane->SetDirectoryPath(parent.empty() ? wxString("/") : parent, &showErrors);
      }
    }
  }
  return true;
}

// Runs an operation on absolute disk paths instead of the pane's selection. The target is borrowed
// and stays open for the caller. A result of 0 also stands for nothing started.
int CPane::FileOperationOnPaths(const wxArrayString& names, int kind, vfs_dir* target) {
  if (!HasFolder() || IsOperationRunning()) return 0;
  vfs_context* context = GetFileSystemContext();
  if (!context || !context->root) return 0;
  // One node a path that exists, named by its full path; the source is the
  // disk's root with an empty path, so that the names stand for themselves.
  vfs_tree* nodes = vfs_tree_new(context->root->stat_layout);
  if (!nodes) return 0;
  for (const wxString& name : names) {
    vfs_entry entry;
    // Empty, relative and vanished names are dropped one by one; the rest still go through. If
    // none is left, no dialog opens.
    if (name.empty() || name[0] != '/' || vfs_host_stat(name.wc_str(), &entry) != 0) continue;
    vfs_tree_add(nodes, &entry, name.wc_str(), -1);
  }
  int result = 0;
  if (nodes->count > 0) {
    vfs_dir* source = vfs_dir_new(context->root, L"");
    if (source) {
      result = DoFileOperation(nodes, kind, source, target, nodes->count);
      // The source may be closed only now, since the record in DoFileOperation pointed to it
      // throughout the dialog.
      vfs_dir_close(&source);
    }
  }
  FreeTree(nodes);
  return result;
}

int CPane::DropFiles(const wxArrayString& names, int kind, bool internal) {
  (void)internal;  // pastes and drops from other programs both go through the runner
  if (!HasFolder() || IsOperationRunning() || !IsWritable()) return 0;
  return FileOperationOnPaths(names, kind, GetFolder()->GetHandle());
}

// An empty string means that the pane takes no drop: it has no folder, is not on the disk or
// cannot be written to. Over the folder docs in /home/u the answer is /home/u/docs.
wxString CPane::GetDropFolder(wxWindow* view, const wxPoint& point) {
  if (!HasFolder() || !IsDisk() || !IsWritable()) return wxString();
  // Stays -1 when the view is none of the known ones, so the drop falls to the pane's folder.
  long row = -1;
  if (view && view == m_thumbnails) {
    if (COrviskThumbnailCtrl* thumbs = GetThumbnailView()) row = thumbs->HitTest(point);
  } else {
    for (CListViewImpl* list : {m_fullList, m_briefList})
      if (list && view == list) row = list->HitTest(point);
  }
  // A folder item under the drop takes it; "..", a file or empty space
  // leave it to the pane's folder.
  const long index = GetRecordIndexAtRow(row);
  if (index >= 0 && m_list.IsDir(static_cast<size_t>(index)) &&
      !m_list.IsParent(static_cast<size_t>(index)))
    return GetFolder()->MakeItemPath(m_list.GetName(static_cast<size_t>(index)), true, '/');
  return GetDirectoryPath();
}

int CPane::DropFilesInto(const wxArrayString& names, int kind, const wxString& folder) {
  // The pane's own folder is already open, so its handle serves and no second one is made for the
  // same place.
  if (folder.empty() || folder == GetDirectoryPath()) return DropFiles(names, kind, false);
  if (!HasFolder() || !IsDisk() || IsOperationRunning() || !IsWritable()) return 0;
  vfs_context* context = GetFileSystemContext();
  if (!context || !context->root) return 0;
  vfs_dir* target = vfs_dir_new(context->root, folder.wc_str());
  if (!target) return 0;
  const int result = FileOperationOnPaths(names, kind, target);
  // Opened for this drop alone, and closed once the operation has returned.
  vfs_dir_close(&target);
  return result;
}

wxArrayString CPane::GetSelectedPaths() const {
  wxArrayString paths;
  if (!HasFolder()) return paths;
  vfs_tree* nodes = GetSelectedNodes(3, 4);
  // On the disk the paths use the slash; elsewhere they follow the separator of the file system
  // shown.
  const wxChar separator =
      IsDisk() ? '/' : static_cast<wxChar>(vfs_fs_separator(GetFolder()->GetFs()));
  for (int32_t i = vfs_tree_first(nodes); i >= 0; i = nodes->nodes[i].next_sibling)
    paths.Add(GetFolder()->MakeItemPath(vfs_tree_name(nodes, i), true, separator));
  FreeTree(nodes);
  return paths;
}

void CPane::HandleViewMouseMove(wxWindow* view, wxMouseEvent& event) {
  // A left-button drag over a disk folder takes the selection along.
  if (!event.LeftIsDown() || !IsDisk()) return;
  const wxArrayString paths = GetSelectedPaths();
  // Without a selection, moving the mouse with the button down starts no drag.
  if (!paths.empty()) DoDragFiles(view, paths);
}

long CPane::GetSingleSelectedFile() const {
  // One archive unpacks at a time: the one file marked, else the one under
  // the cursor; several, or a folder among them, unpack nothing.
  CPaneSelection selection(this, 3, 4);
  if (selection.Count() != 1 || !selection.HasOnlyFiles()) return -1;
  // The selection holds copies of entries and not their record numbers, so the record is found
  // again by name.
  return m_list.Find(selection.Name(0));
}

// Unpacks the one selected archive into the other pane's folder. A copy of the pane's file system
// enters the archive, its top-level entries become the selection, and DoFileOperation does the
// rest.
bool CPane::Decompress() {
  if (!HasFolder() || !m_otherPane || !m_otherPane->HasFolder()) return false;
  const long index = GetSingleSelectedFile();
  if (index < 0) return false;
  // The archive as a folder: its top-level entries are the selection.
  PaneFileRecord* record = m_list.GetRecord(static_cast<size_t>(index));
  if (!record) return false;
  // A file that is no archive is said so, never passed over in silence.
  if (!FileItem::IsArchive(record, GetFolder(), true)) {
    NoticeNotAnArchive(this);
    return false;
  }
  // Entering the archive changes the folder's place, so it is done on a clone while the pane keeps
  // showing where it is. The clone is also the operation's source and has to outlive the dialog.
  std::unique_ptr<COVFileSystem> holder(GetFolder()->Clone());
  if (!holder) return false;
  wxString path = holder->MakeItemPath(record->entry.name, false, 0);
  if (!EnterArchiveDirectory(holder.get(), path.wc_str(), nullptr, record->local_file)) {
    NoticeNotAnArchive(this);
    return false;
  }
  vfs_tree* nodes = vfs_fs_read_tree(holder->GetFs(), holder->GetHandle()->path, nullptr);
  if (!nodes) {
    // An archive that cannot be read whole is no empty one: the reason is told.
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, _("%s cannot be read:\n%s"),
                     wxString(record->entry.name), wxString(vfs_fs_error(holder->GetFs())));
    return false;
  }
  // An archive with no entries was read without error but offers nothing to unpack, so it gets a
  // message of its own.
  if (nodes->count == 0) {
    vfs_tree_free(&nodes);
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s", GetMessageText(327));
    return false;
  }
  // Only the top-level chain is the selection; the runner reads the rest.
  vfs_tree* top = vfs_tree_new(nodes->layout);
  for (int32_t i = vfs_tree_first(nodes); i >= 0; i = nodes->nodes[i].next_sibling) {
    vfs_entry entry;
    vfs_tree_get_entry(nodes, i, &entry);
    vfs_tree_add_entry(top, &entry, -1);
  }
  // The chosen entries have been copied into the new tree, so the complete listing can go before
  // the dialog starts.
  vfs_tree_free(&nodes);
  int result = DoFileOperation(top, FILEOP_DECOMPRESS, holder->GetHandle(),
                               m_otherPane->GetFolder()->GetHandle(), top->count);
  vfs_tree_free(&top);
  return result == FILEOP_DONE;
}

// Commands of other groups are skipped on, so that other handlers still get them.
void CPane::OnFileOperation(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id == XRCID("file_copy"))
    FileOperationOnSelection(FILEOP_COPY);
  else if (id == XRCID("file_renmov"))
    FileOperationOnSelection(FILEOP_MOVE);
  else if (id == XRCID("file_compress"))
    FileOperationOnSelection(FILEOP_COMPRESS);
  else if (id == XRCID("file_decompress"))
    Decompress();
  else
    event.Skip();
}

void CPane::OnUpdateFileOperation(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  bool on = HasService<CFileOpServices>() && IsReadable() && IsShownOnScreen() && HasSelection() &&
            !IsOperationRunning();
  // Moving takes entries away from this folder, so it needs write access here; copying and packing
  // only read from it.
  if (id == XRCID("file_renmov")) on = on && IsWritable();
  if (id == XRCID("file_decompress")) {
    // Only an archive unpacks. On the disk its kind is found once and kept
    // with the row; a member of an archive would first be copied out to be
    // looked at, so there the command stays on and says when it is none.
    const long index = on ? GetSingleSelectedFile() : -1;
    // With the command already off the index is -1, which spares building the selection on each
    // idle update.
    PaneFileRecord* record = index >= 0 ? m_list.GetRecord(static_cast<size_t>(index)) : nullptr;
    on = record && (!IsDisk() || FileItem::IsArchive(record, GetFolder(), true));
  }
  event.Enable(on);
}
