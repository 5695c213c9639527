// The pane's current item, rows and marks, the small queries the commands
// and views rely on, and the commands that need more than a line: marking,
// copying paths, the path into the command prompt, renaming in place and
// the folder comparison.
#include <algorithm>
#include <memory>
#include <vector>

#include <wx/stream.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "filesystem/sh_order.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_wxstream.h"
#include "helpers/clipboard.h"
#include "helpers/intarray.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "panes/pane.h"
#include "panes/panecommands.h"
#include "panes/paneview.h"
#include "panes/thumbnails.h"
#include "panes/foldertree.h"

namespace {

// Without an options object the option counts as off, so IsRowMarkable then refuses folders.
bool folder_select_option() {
  COptions* options = GetOptions();
  return options && options->words[OPT_FOLDER_SELECT] != 0;
}

void copy_text(wxWindow* parent, const wxString& text) {
  // The copy commands show a box only when the clipboard refuses the text; a successful copy is
  // silent.
  if (!SetClipboardText(text, 1))
    MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s", GetStockText(25, false));
}

}  // namespace

// ---- rows and records --------------------------------------------------------

CListViewImpl* CPane::GetListView() const {
  // Null in thumbnail and quick view, so callers must test the result. Those that also serve
  // thumbnails take that branch before they ask for a list.
  if (m_viewMode == PANE_MODE_FULL) return m_fullList;
  if (m_viewMode == PANE_MODE_BRIEF) return m_briefList;
  return nullptr;
}

// Lists and thumbnails share this base, which lets OnCopyRowOrCell work on either without knowing
// the mode. Quick view gives null.
wxCheckableControl* CPane::GetCheckable() const {
  if (m_viewMode == PANE_MODE_THUMBNAILS) return GetThumbnailView();
  return GetListView();
}

// The cast looks only at the control, not at the view mode: it can give the thumbnail control
// while a list is the view in use. Callers that act on the visible view must therefore test
// m_viewMode as well.
COrviskThumbnailCtrl* CPane::GetThumbnailView() const {
  return dynamic_cast<COrviskThumbnailCtrl*>(m_thumbnails);
}

wxWindow* CPane::GetViewWindow() const {
  switch (m_viewMode) {
    case PANE_MODE_BRIEF: return m_briefList;
    case PANE_MODE_FULL: return m_fullList;
    case PANE_MODE_QUICK: return m_quickView;
    case PANE_MODE_THUMBNAILS: return m_thumbnails;
    default: return nullptr;
  }
}

// A row is a position in m_indexMap and not a position in m_list, so this is the number of rows on
// display. Without a map there are no rows, even when m_list holds records.
long CPane::GetRowCount() const { return m_indexMap ? static_cast<long>(m_indexMap->count) : 0; }

long CPane::GetCurrentRow() const {
  CListViewImpl* list = GetListView();
  COrviskThumbnailCtrl* thumbs = m_viewMode == PANE_MODE_THUMBNAILS ? GetThumbnailView() : nullptr;
  if (!list && !thumbs) return -1;
  long row = list ? list->GetFocusedItem() : thumbs->GetFocusItem();
  // The control keeps its own focus, which can point past the data while the two are out of step.
  // With 5 rows, a focus of 5 gives -1 here instead of reaching the map.
  if (row < 0 || row >= GetRowCount() || static_cast<size_t>(row) >= m_list.GetCount()) return -1;
  return row;
}

// The row goes to the view unchecked. The selection counts as changed only when a view was there
// to take it.
void CPane::SetCurrentRow(long row) {
  if (m_viewMode == PANE_MODE_THUMBNAILS && GetThumbnailView()) {
    GetThumbnailView()->SetCurrent(row);
    m_selectionChanged = true;
  }
  if (CListViewImpl* list = GetListView()) {
    list->SetCurrent(row);
    m_selectionChanged = true;
  }
}

// Turns a display row into a record index through the map: with a map of {2, 0, 1}, row 0 is
// record 2. A negative row gives -1, so the -1 of GetCurrentRow can be passed straight in. The
// index found is checked against m_list too, since the map may be older than the records.
long CPane::GetRecordIndexAtRow(long row) const {
  if (!m_indexMap || row < 0) return -1;
  int index = IntArrayGet(m_indexMap, row);
  if (index < 0 || static_cast<size_t>(index) >= m_list.GetCount()) return -1;
  return index;
}

PaneFileRecord* CPane::GetRecordAtRow(long row) {
  long index = GetRecordIndexAtRow(row);
  return index < 0 ? nullptr : m_list.GetRecord(static_cast<size_t>(index));
}

// The way back from GetRecordIndexAtRow: with a map of {2, 0, 1}, record 2 is found at row 0.
// Callers check for a negative result before they touch a row.
long CPane::GetRowOfRecord(long recordIndex) const {
  return m_indexMap ? IntArrayFind(m_indexMap, static_cast<int>(recordIndex)) : -1;
}

PaneFileRecord* CPane::GetCurrentRecord(COVFileSystem** folder) {
  // The folder is set even when there is no current record, so a caller can get a folder together
  // with a null result.
  if (folder) *folder = HasFolder() ? GetFolder() : nullptr;
  return GetRecordAtRow(GetCurrentRow());
}

wxString CPane::GetCurrentRecordName() const {
  long index = GetRecordIndexAtRow(GetCurrentRow());
  return index < 0 ? wxString() : wxString(m_list.GetName(static_cast<size_t>(index)));
}

// For the parent entry the full path is that of the folder itself: in /a/b, the file c gives
// /a/b/c and the parent entry gives /a/b. Without fullPath the name in the list is used as it is.
// On null the text is empty, and OnCopyFull and OnApplyPath then fall back to the folder's path.
PaneFileRecord* CPane::GetCurrentItemPath(wxString& text, bool fullPath, wxChar separator) {
  text.clear();
  long index = GetRecordIndexAtRow(GetCurrentRow());
  if (index < 0 || !HasFolder()) return nullptr;
  size_t i = static_cast<size_t>(index);
  if (!fullPath)
    text = m_list.GetName(i);
  else if (m_list.IsParent(i))
    text = GetFolder()->GetPath(separator);
  else
    text = GetFolder()->MakeItemPath(m_list.GetName(i), true, separator);
  return m_list.GetRecord(i);
}

// Unlike GetCurrentItemPath, this refuses the parent entry. The full flag matters only together
// with withPath and a folder; otherwise the text is the bare name.
PaneFileRecord* CPane::GetItemName(long row, wxString& text, bool withPath, bool full) {
  text.clear();
  long index = GetRecordIndexAtRow(row);
  if (index < 0 || m_list.IsParent(static_cast<size_t>(index))) return nullptr;
  const wchar_t* name = m_list.GetName(static_cast<size_t>(index));
  if (withPath && HasFolder())
    text = GetFolder()->MakeItemPath(name, full, 0);
  else
    text = name;
  return m_list.GetRecord(static_cast<size_t>(index));
}

void CPane::GetCurrentName(wxString& text, bool full) {
  // One flag serves for both arguments, so the result is either a full path or a bare name, not a
  // path relative to the file system.
  GetItemName(GetCurrentRow(), text, full, full);
}

bool CPane::IsRowMarked(long row) const {
  if (m_viewMode == PANE_MODE_THUMBNAILS)
    return GetThumbnailView() && GetThumbnailView()->IsTagged(row);
  CListViewImpl* list = GetListView();
  // The row is checked against the control's own item count, which can differ from the map's for a
  // moment.
  return list && row >= 0 && row < list->GetItemCount() && list->IsMarked(row);
}

void CPane::ToggleMarkAt(const wxPoint& point) {
  if (CListViewImpl* list = GetListView()) {
    list->MarkAt(point);
    m_selectionChanged = true;
  }
}

void CPane::RefreshRow(long row, int column) {
  (void)column;
  if (CListViewImpl* list = GetListView()) list->RefreshRow(row);
}

void CPane::OnIconReady(int iconIndex) {
  for (size_t i = 0; i < m_list.GetCount(); ++i) {
    if (m_list.GetIconIndex(i) == iconIndex) {
      // The loop runs in record order, so the index must go through the map before a row can be
      // redrawn. A record without a row needs no redraw.
      long row = GetRowOfRecord(static_cast<long>(i));
      if (row >= 0) RefreshRow(row, -1);
      return;
    }
  }
}

// The folder and window are written only when a record is hit, so callers must give them a
// starting value. Only the list views are searched.
PaneFileRecord* CPane::GetRecordAtPoint(const wxPoint& screenPoint, COVFileSystem** folder,
                                        wxWindow** window) {
  CListViewImpl* list = GetListView();
  if (!list || !list->IsShown()) return nullptr;
  wxPoint client = list->ScreenToClient(screenPoint);
  // Points on the scroll bars or outside the list are turned away before the hit test, so they
  // cannot match a row.
  if (!list->GetClientRect().Contains(client)) return nullptr;
  PaneFileRecord* record = GetRecordAtRow(list->HitTest(client));
  if (record) {
    if (folder) *folder = GetFolder();
    if (window) *window = list;
  }
  return record;
}

// The range includes both ends. For thumbnails it comes from what was last painted, and the result
// is false while that range has no start.
bool CPane::GetVisibleRows(long* first, long* last) const {
  if (COrviskThumbnailCtrl* thumbs = GetThumbnailView();
      thumbs && m_viewMode == PANE_MODE_THUMBNAILS) {
    long a = -1, b = -1;
    thumbs->GetPaintedRange(&a, &b);
    if (first) *first = a;
    if (last) *last = b;
    return a >= 0;
  }
  CListViewImpl* list = GetListView();
  if (!list) return false;
  long top = list->GetTopItem();
  long perPage = static_cast<long>(list->GetCountPerPage()) * list->GetColumnsPerPage();
  // The last row is cut at the end of the list: from top 10 with 20 rows in each of 2 columns, 100
  // items give 49 and 30 items give 29. An empty list gives -1 and still returns true, so a loop
  // must run while first <= last.
  long end = std::min(list->GetItemCount(), top + perPage) - 1;
  if (first) *first = top;
  if (last) *last = end;
  return true;
}

// ---- marks -------------------------------------------------------------------

bool CPane::IsRowMarkable(long row) const {
  long index = GetRecordIndexAtRow(row);
  if (index < 0) return false;
  size_t i = static_cast<size_t>(index);
  // The parent entry is refused before the option is looked at, so marking folders does not bring
  // it in.
  if (m_list.IsParent(i)) return false;
  return !m_list.IsDir(i) || folder_select_option();
}

void CPane::SetAllMarks(bool mark) {
  if (COrviskThumbnailCtrl* thumbs = GetThumbnailView();
      thumbs && m_viewMode == PANE_MODE_THUMBNAILS) {
    for (long row = 0; row < GetRowCount(); ++row)
      if (IsRowMarkable(row)) thumbs->SetMark(row, mark);
    m_selectionChanged = true;
    return;
  }
  CListViewImpl* list = GetListView();
  if (!list) return;
  // Only rows that both the map and the control know are touched, since their counts can differ
  // while the list is being refilled.
  long count = std::min(GetRowCount(), list->GetItemCount());
  for (long row = 0; row < count; ++row)
    if (IsRowMarkable(row)) list->SetMark(row, mark);
  list->Refresh();
  m_selectionChanged = true;
}

void CPane::InvertMarks() {
  if (COrviskThumbnailCtrl* thumbs = GetThumbnailView();
      thumbs && m_viewMode == PANE_MODE_THUMBNAILS) {
    for (long row = 0; row < GetRowCount(); ++row)
      if (IsRowMarkable(row)) thumbs->ToggleMark(row);
    m_selectionChanged = true;
    return;
  }
  CListViewImpl* list = GetListView();
  if (!list) return;
  // The same limit as in SetAllMarks. Rows that may not be marked keep their state instead of
  // being flipped.
  long count = std::min(GetRowCount(), list->GetItemCount());
  for (long row = 0; row < count; ++row)
    if (IsRowMarkable(row)) list->ToggleMark(row);
  list->Refresh();
  m_selectionChanged = true;
}

// Rows come out in ascending display order, and ViewOrEditCurrent relies on this to find the first
// marked file. They are not record indices and must go through GetRecordIndexAtRow.
void CPane::GetMarkedRows(std::vector<long>& rows) const {
  rows.clear();
  if (COrviskThumbnailCtrl* thumbs = GetThumbnailView();
      thumbs && m_viewMode == PANE_MODE_THUMBNAILS) {
    for (long row = 0; row < static_cast<long>(thumbs->GetItemCount()); ++row)
      if (thumbs->IsTagged(row)) rows.push_back(row);
    return;
  }
  CListViewImpl* list = GetListView();
  if (!list) return;
  // Nothing marked (the common case) costs nothing, however long the list.
  long left = list->GetMarkedCount();
  for (long row = 0; left > 0 && row < list->GetItemCount(); ++row)
    if (list->IsMarked(row)) {
      rows.push_back(row);
      // The countdown ends the scan at the last marked row: with marks on rows 1 and 4 of 10,000,
      // it stops after row 4.
      --left;
    }
}

// A mark is not required: a cursor on an ordinary entry is enough. The parent entry does not count
// in either case, so the commands enabled by this stay off when it is all there is.
bool CPane::HasSelection() const {
  std::vector<long> rows;
  GetMarkedRows(rows);
  for (long row : rows) {
    long index = GetRecordIndexAtRow(row);
    if (index >= 0 && !m_list.IsParent(static_cast<size_t>(index))) return true;
  }
  long index = GetRecordIndexAtRow(GetCurrentRow());
  return index >= 0 && !m_list.IsParent(static_cast<size_t>(index));
}

void CPane::OnSelectionToggle(wxCommandEvent& event) {
  // Space and Insert in the folder tree mark nothing in the list the user
  // does not look at.
  if (TreeHasFocus(nullptr)) return;
  if (COrviskThumbnailCtrl* thumbs = GetThumbnailView();
      thumbs && m_viewMode == PANE_MODE_THUMBNAILS) {
    thumbs->MarkCurrentAndAdvance(event.GetId() == wxID_UNDERLINE);
    m_selectionChanged = true;
    return;
  }
  CListViewImpl* list = GetListView();
  if (!list) return;
  list->MarkCurrentAndAdvance(event.GetId() == wxID_UNDERLINE);
  m_selectionChanged = true;
}

void CPane::OnUpdateSelectionToggle(wxUpdateUIEvent& event) {
  // The tree test matches the early return in OnSelectionToggle, so the command is not offered
  // where it would do nothing.
  event.Enable(IsReadable() && IsShownOnScreen() && HasSelection() && !TreeHasFocus(nullptr));
}

void CPane::OnSelectionNone(wxCommandEvent&) { SetAllMarks(false); }

void CPane::OnSelectionInvert(wxCommandEvent&) { InvertMarks(); }

void CPane::OnUpdateSelectionInvert(wxUpdateUIEvent& event) {
  event.Enable(IsReadable() && !IsQuickView());
}

// ---- queries -------------------------------------------------------------------

bool CPane::IsShownOnScreen() const { return wxPanel::IsShownOnScreen(); }

bool CPane::IsLeftPane() const {
  // A pane outside a two-pane part counts as the left one.
  return !m_twoPanes || m_twoPanes->IndexOfPane(this) != 1;
}

bool CPane::IsActivePane() const {
  if (!m_view) return false;
  // A pane without a view, or whose document is not a PaneDoc, counts as inactive.
  PaneDoc* doc = dynamic_cast<PaneDoc*>(m_view->GetDocument());
  return doc && doc->GetActiveView() == m_view;
}

bool CPane::IsFtp() const { return HasFolder() && GetFolder()->GetFsType() == VFS_ROW_FTP; }

bool CPane::IsDisk() const { return HasFolder() && GetFolder()->IsOnDisk(); }

bool CPane::IsWritable() const {
  return HasFolder() && !vfs_dir_is_read_only(GetFolder()->GetHandle());
}

bool CPane::IsOperationRunning() const {
  // Both panes are asked, so an operation started in either one is seen from both. A missing pane
  // or one without a view counts as idle.
  auto busy = [](const CPane* pane) {
    return pane && pane->m_view && pane->m_view->GetFolder().operation_running;
  };
  return busy(this) || busy(m_otherPane);
}

bool CPane::TreeHasFocus(wxTreeCtrl** tree) const {
  if (tree) *tree = nullptr;
  wxWindow* focus = wxWindow::FindFocus();
  if (!focus) return false;
  // Focus can sit in a child window of the tree, so descendants count as the tree too.
  if (m_tree && (focus == m_tree || m_tree->IsDescendant(focus))) return true;
  return false;
}

// False means that the focus was not moved, so the caller can deal with the key itself. Going
// backward, a hidden or missing other pane, and a viewer in the two-pane part all end this way.
bool CPane::FocusOtherPane(bool forward) {
  if (!forward || !m_otherPane || !m_otherPane->IsShownOnScreen()) return false;
  if (m_twoPanes && m_twoPanes->HasViewer()) return false;
  wxWindow* target = m_otherPane->GetViewWindow();
  // The other pane may have no window for its mode, and then the pane itself takes the focus.
  if (!target) target = m_otherPane;
  target->SetFocus();
  return true;
}

void CPane::SetLabelEditing(bool editing) {
  // While a name is edited the accelerators are off, so that typed keys reach the edit field
  // instead of starting commands. A call with true must be followed by one with false, or the
  // shortcuts stay off.
  if (m_twoPanes) m_twoPanes->EnableAccelerators(!editing);
}

bool CPane::IsFocusedView() const {
  wxWindow* view = GetViewWindow();
  wxWindow* focus = wxWindow::FindFocus();
  return view && focus && (focus == view || view->IsDescendant(focus));
}

wxString CPane::GetDirectoryPath() const {
  // The separator is the user's choice here, so the text is for display. CollectDiskPaths and
  // GetFolderAndFile use "/" whatever the option says.
  return HasFolder() ? GetFolder()->GetPath(GetPathSeparatorOption()) : wxString();
}

// Paths are added to what the array already holds, this pane's first. Two panes on the same folder
// add it twice.
void CPane::CollectDiskPaths(wxArrayString& paths) const {
  if (IsDisk()) paths.Add(GetFolder()->GetPath('/'));
  if (m_otherPane && m_otherPane->IsDisk()) paths.Add(m_otherPane->GetFolder()->GetPath('/'));
}

// True with an empty name means a disk folder without a current record. On false neither output is
// touched, so old values stay in them.
bool CPane::GetFolderAndFile(wxString& folder, wxString& name) const {
  if (!IsDisk()) return false;
  folder = GetFolder()->GetPath('/');
  long index = GetRecordIndexAtRow(GetCurrentRow());
  name = index < 0 ? wxString() : wxString(m_list.GetName(static_cast<size_t>(index)));
  return true;
}

// ---- commands ------------------------------------------------------------------

void CPane::OnCopyFull(wxCommandEvent&) {
  if (!HasFolder()) return;
  // An FTP server can have a separator of its own, so the copied path follows the file system
  // there and uses "/" elsewhere.
  wxChar separator = IsFtp() ? static_cast<wxChar>(vfs_fs_separator(GetFolder()->GetFs()))
                             : static_cast<wxChar>('/');
  wxString text;
  if (!GetCurrentItemPath(text, true, separator)) text = GetFolder()->GetPath(separator);
  copy_text(this, text);
}

void CPane::OnCopyDir(wxCommandEvent&) {
  wxString text;
  // In quick view the caption's label is copied just as it is shown, ahead of any folder the pane
  // still holds.
  if (IsQuickView() && m_caption)
    text = m_caption->GetLabel();
  else if (HasFolder())
    text = GetFolder()->GetPath('/');
  copy_text(this, text);
}

void CPane::OnCopyRowOrCell(wxCommandEvent& event) {
  wxCheckableControl* view = GetCheckable();
  if (!view) return;
  // The cell is the one under the context menu's point, which is kept in
  // screen coordinates; the view finds cells by its own.
  wxPoint point = wxDefaultPosition;
  // Without a kept menu point the default position is passed on unchanged; converting it would
  // turn it into an ordinary coordinate.
  if (wxWindow* window = GetViewWindow(); window && m_contextPoint != wxDefaultPosition)
    point = window->ScreenToClient(m_contextPoint);
  // The first argument selects what is copied: 2 for the cell, 1 for the row.
  if (!view->CopyToClipboard(event.GetId() == XRCID("copy_cell") ? 2 : 1, point))
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s", GetStockText(25, false));
}

void CPane::OnUpdateCopyRowOrCell(wxUpdateUIEvent& event) {
  event.Enable(IsReadable() && IsShownOnScreen() && HasSelection());
}

void CPane::OnApplyPath(wxCommandEvent&) {
  if (!m_prompt || !HasFolder()) return;
  wxString path;
  if (!GetCurrentItemPath(path, true, '/')) path = GetFolder()->GetPath('/');
  // The quotes keep a path with blanks in one word, and the blanks around it part it from text
  // already typed: /tmp/my file goes in as '/tmp/my file' with a blank on each side.
  m_prompt->InsertText(" " + QuoteWord(path) + " ");
}

void CPane::OnRename(wxCommandEvent&) {
  if (IsQuickView()) return;
  // In the folder tree the key renames the tree's folder in place.
  if (COrviskTree* tree = GetFolderTree(); tree && TreeHasFocus(nullptr)) {
    wxTreeCtrl* ctrl = tree->GetTreeCtrl();
    if (tree->IsSelectionRenameable()) ctrl->EditLabel(ctrl->GetSelection());
    // This returns even when the tree's folder cannot be renamed; otherwise the key would go on to
    // rename the list's current item, which the user is not working in.
    return;
  }
  if (m_viewMode == PANE_MODE_THUMBNAILS) {
    if (COrviskThumbnailCtrl* thumbs = GetThumbnailView()) thumbs->BeginEditLabel();
    return;
  }
  // This only opens the edit field. The rename itself is done by RenameCurrent once a name has
  // been entered.
  if (CListViewImpl* list = GetListView()) list->BeginEditLabel();
}

void CPane::OnUpdateRename(wxUpdateUIEvent& event) {
  // The same test as in OnRename decides who is asked, so the state shown belongs to the item the
  // key would rename.
  if (COrviskTree* tree = GetFolderTree(); tree && TreeHasFocus(nullptr)) {
    event.Enable(tree->IsSelectionRenameable());
    return;
  }
  event.Enable(IsReadable() && IsShownOnScreen() && IsWritable() && HasSelection());
}

bool IsPlainNewName(const wxString& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (wxUniChar c : name) {
    // The full character value is compared, so letters beyond ASCII pass. A tab (0x09) and 0x7f
    // are refused, while "a b" and ".profile" are accepted.
    const wxUint32 code = c.GetValue();
    if (code == '/' || code < 0x20 || code == 0x7f) return false;
  }
  return true;
}

bool CPane::RenameCurrent(const wxString& newName) {
  long index = GetRecordIndexAtRow(GetCurrentRow());
  if (index < 0 || !HasFolder()) return false;
  size_t i = static_cast<size_t>(index);
  wxString oldName(m_list.GetName(i));
  // An empty or unchanged name and the parent entry end quietly. This must stay ahead of the check
  // below, which would answer an empty name with an error box.
  if (newName.empty() || newName == oldName || m_list.IsParent(i)) return false;
  // A new name is a name in this folder, never a path: "a/b" or "../x" would
  // move the entry elsewhere, and a pasted line break or other control
  // character makes a name no one can type.
  if (!IsPlainNewName(newName)) {
    MessageBoxPrintf(this, wxOK | wxICON_ERROR,
                     _("\"%s\" cannot be a name: a name holds no \"/\" and no control characters."),
                     MakeDisplayName(newName));
    return false;
  }
  // An open file of the entry would keep the old name busy.
  if (CxFileRecord const& record = m_list.At(i); record.detail) FileItem::Reset(record.detail);
  COVFileSystem* folder = GetFolder();
  // RenameEntry takes paths relative to the folder's file system, so both are made without the
  // full form.
  wxString from = folder->MakeItemPath(oldName.wc_str(), false, 0);
  wxString to = folder->MakeItemPath(newName.wc_str(), false, 0);
  // RenameEntry has already shown its box when it fails, so nothing more is said here. The pending
  // name and the refresh below are for a rename that took place.
  if (!RenameEntry(this, folder, from, to)) return false;
  m_pendingName = newName;
  // The list shows the new name at once (the refresh timer would leave the
  // old one for up to a second, the watcher longer); queued, since this runs
  // inside the list's own end of editing.
  m_dirChanged = true;
  wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, wxID_REFRESH));
  return true;
}

void CPane::OnCompareFolders(wxCommandEvent&) {
  CPane* other = m_otherPane;
  wxBusyCursor busy;
  // Old marks go before the folders are checked, so the result of an earlier comparison does not
  // stay visible when no new one can be made.
  SetAllMarks(false);
  if (other) other->SetAllMarks(false);
  if (!other || !HasFolder() || !other->HasFolder()) return;
  // Carries both panes through the callback's untyped pointer. Side 0 is this pane and side 1 the
  // other, the same order in which the two listings are passed below; swapping one without the
  // other would mark the wrong pane.
  struct Marker {
    CPane* panes[2];
    static void Report(void* user, int side, size_t index, vfs_time) {
      CPane* pane = static_cast<Marker*>(user)->panes[side];
      CListViewImpl* list = pane->GetListView();
      if (!list) return;
      // The index counts records, as in the scratch copies, and the marks belong to rows, so it
      // has to go through that pane's own map.
      long row = pane->GetRowOfRecord(static_cast<long>(index));
      if (row >= 0) list->SetMark(row, true);
    }
  } marker{{this, other}};
  // The listing comparison reads whole entries; two scratch copies of the
  // lists are made in that form for it.
  auto expand = [](const CxFileArray& list) {
    std::vector<vfs_entry> entries(list.GetCount());
    // Entry i is record i. This order must hold, because the callback uses the reported index as a
    // record index.
    for (size_t i = 0; i < list.GetCount(); ++i) list.GetEntry(i, &entries[i]);
    return entries;
  };
  std::vector<vfs_entry> mine = expand(m_list), theirs = expand(other->m_list);
  COptions* options = GetOptions();
  uint32_t byCreation = options && options->words[OPT_TIME_FOLDER_CREATE] ? 1 : 0;
  // Each side has its own layout, since the panes can show different kinds of file system. The
  // entry size is passed as the step from one entry to the next, and both vectors must live until
  // the call returns.
  sh_compare_listings(m_list.GetLayout(), other->m_list.GetLayout(), mine.data(), mine.size(),
                      theirs.data(), theirs.size(), sizeof(vfs_entry), Marker::Report, &marker,
                      byCreation);
  for (CPane* pane : {this, other}) {
    if (CListViewImpl* list = pane->GetListView()) list->Refresh();
    pane->m_selectionChanged = true;
  }
}

// ---- view and edit ---------------------------------------------------------------

bool CPane::ViewOrEditCurrent(int mode, bool skipExternal) {
  COVFileSystem* folder = GetFolder();
  if (!folder || !HasFolder()) return false;
  // The first marked file, else the one under the cursor.
  std::vector<long> rows;
  GetMarkedRows(rows);
  long index = -1;
  wxArrayString selection;
  for (long row : rows) {
    const long at = GetRecordIndexAtRow(row);
    if (at < 0 || m_list.IsParent(static_cast<size_t>(at)) || m_list.IsDir(static_cast<size_t>(at)))
      continue;
    if (index < 0) index = at;
    selection.Add(m_list.GetName(static_cast<size_t>(at)));
  }
  // The cursor is used when no marked file was found, so marks on folders alone do not stop the
  // command.
  if (index < 0) index = GetRecordIndexAtRow(GetCurrentRow());
  if (index < 0 || m_list.IsParent(static_cast<size_t>(index)) ||
      m_list.IsDir(static_cast<size_t>(index)))
    return false;
  const wxString name(m_list.GetName(static_cast<size_t>(index)));
  if (selection.empty()) selection.Add(name);
  const wxString path = folder->MakeItemPath(name.wc_str(), true, '/');
  // The file is opened before the viewer is asked, so one that cannot be read ends in a message
  // without a viewer being tried.
  std::unique_ptr<wxInputStream> stream(
      folder->OpenInputStream(name, VFS_MODE_READ_EXISTING, false));
  int result = 0;
  wxDocument* document = nullptr;
  if (stream)
    document = Service<CViewerServices>().OpenFileInViewer(m_twoPanes, folder, path, stream,
                                                           selection, skipExternal, mode, &result);
  if (document) return true;
  // A cancel by the user is an answer and not a failure, so it must be caught before the error
  // boxes.
  if (result == VIEWER_RESULT_CANCELLED) return false;
  if (mode == VIEWER_MODE_EDIT && stream)
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s", GetMessageText(322));
  else
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetMessageText(320), path);
  return false;
}

void CPane::OnViewOrEdit(wxCommandEvent& event) {
  const int id = event.GetId();
  const bool edit = id == XRCID("edit") || id == XRCID("int_edit");
  // The internal commands set skipExternal: "int_edit" gives edit mode with true, while "edit"
  // gives edit mode with false.
  const bool internal = id == XRCID("int_view") || id == XRCID("int_edit");
  ViewOrEditCurrent(edit ? VIEWER_MODE_EDIT : VIEWER_MODE_VIEW, internal);
}

void CPane::OnUpdateViewOrEdit(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  const bool edit = id == XRCID("edit") || id == XRCID("int_edit");
  bool on = !IsQuickView() && IsReadable() && IsShownOnScreen();
  // Update events come often, so the selection is built only after the cheap tests have passed.
  if (on) {
    // Files only: a folder goes to neither. An empty file opens (an empty
    // page, or a new text in the editor).
    CPaneSelection selection(this, 3, 4);
    on = selection.HasOnlyFiles();
    // The editor takes one file, which it can write back.
    if (on && edit)
      on = selection.Count() == 1 && IsWritable() && !IsReadOnlyEntry(selection.Name(0));
  }
  event.Enable(on);
}

// A name that is not in the list counts as writable here, so the answer is only about entries the
// pane has read.
bool CPane::IsReadOnlyEntry(const wxString& name) const {
  const long index = m_list.Find(name.wc_str());
  if (index < 0) return false;
  vfs_entry entry{};
  m_list.GetEntry(static_cast<size_t>(index), &entry);
  // An entry holds its mode or its attributes depending on the listing's layout, so the layout
  // decides which member is read. The senses are opposite: a missing write bit means read-only in
  // the first, a set read-only bit in the second.
  if (m_list.GetLayout() == VFS_LAYOUT_STAT) return (entry.st.mode & VFS_MODE_WRITABLE) == 0;
  return (entry.dos.attrib & VFS_ATTR_READONLY) != 0;
}
