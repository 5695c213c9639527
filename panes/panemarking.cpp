// Marking by pattern, the selection's names on the clipboard, and what the
// pane's small file commands share: the selection with its summary, the
// failure box of one file and the binding of every group.
#include <algorithm>

#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/commonutils.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/smalldialogs.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_tree.h"
#include "helpers/clipboard.h"
#include "helpers/messagebox.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"
#include "panes/foldertree.h"
#include "panes/pane.h"
#include "panes/panecommands.h"
#include "panes/panedragdrop.h"
#include "panes/paneview.h"

namespace {

// Kept for the whole run and shared by every pane: keypad + and keypad -
// offer what was typed last in either pane.
wxString g_markPattern;

// Missing options count as the setting being off, so folders are then left out of pattern marking.
bool folder_select_option() {
  COptions* options = GetOptions();
  return options && options->words[OPT_FOLDER_SELECT] != 0;
}

// Sets or clears the mark of each row whose name matches, and leaves the other rows' marks as they
// are, so several patterns can be applied one after another.
void SelectByPattern(CPane* pane, const wxString& title, bool mark) {
  // The marks of the view shown: either list, or the thumbnails.
  wxCheckableControl* view = pane->GetCheckable();
  if (!view) return;
  // The remembered pattern is both what the dialog offers and what the loop matches with. A
  // cancelled dialog ends here with the marks untouched.
  if (!AskFilterPattern(pane, title, g_markPattern)) return;
  const CxFileArray& files = pane->GetFileList();
  const bool folders = folder_select_option();
  long count = pane->GetRowCount();
  // The list control may hold fewer items than the pane counts rows; the smaller number keeps
  // SetMark from addressing a row that the list does not have.
  if (CListViewImpl* list = pane->GetListView()) count = std::min(count, list->GetItemCount());
  for (long row = 0; row < count; ++row) {
    const long index = pane->GetRecordIndexAtRow(row);
    if (index < 0) continue;
    const size_t i = static_cast<size_t>(index);
    // The ".." entry is left out whatever the option says, since no command here should gather the
    // parent folder by pattern.
    if (files.IsParent(i) || (files.IsDir(i) && !folders)) continue;
    // A result of 0 means a match. Case is ignored, so *.TXT also takes notes.txt.
    if (vfs_wildcard_match(g_markPattern.wc_str(), files.GetName(i), VFS_MATCH_IGNORE_CASE) == 0)
      view->SetMark(row, mark);
  }
  if (wxWindow* window = pane->GetViewWindow()) window->Refresh();
  // Told once after the loop and not for each row, so the selection's totals need not follow every
  // single mark.
  pane->SetSelectionChanged();
}

bool PutSelectionOnClipboard(CPane* pane, bool cut) {
  wxArrayString paths;
  if (COrviskTree* tree = pane->GetFolderTree(); tree && pane->TreeHasFocus(nullptr)) {
    // From the folder tree: its folder, not the list's marks.
    const wxString path = tree->GetItemPath(tree->GetTreeCtrl()->GetSelection());
    // An item that is no absolute disk path is refused before either the cut set or the clipboard
    // is touched.
    if (path.empty() || path[0] != '/') return false;
    paths.Add(path);
  } else {
    // The clipboard gets disk paths that other programs can open; entries inside an archive or on
    // a server have none.
    if (!pane->IsDisk()) return false;
    CPaneSelection selection(pane, 3, 4);
    if (selection.Empty()) return false;
    for (size_t i = 0; i < selection.Count(); ++i)
      paths.Add(pane->GetFolder()->MakeItemPath(selection.Name(i).wc_str(), true, '/'));
  }
  // A paste moves only this exact set of paths; a copy forgets it.
  SetCutPaths(cut ? paths : wxArrayString());
  return PutFileNamesOnClipboard(pane, paths, cut);
}

}  // namespace

// ---- shared by the command groups ------------------------------------------------

CPaneSelection::CPaneSelection(const CPane* pane, uint32_t include, uint32_t exclude) {
  // The object owns this tree until its destructor. Without a pane or a selection it is null and
  // the object counts as empty.
  m_tree = pane ? pane->GetSelectedNodes(include, exclude) : nullptr;
  // Node numbers are gathered in chain order, so the accessors can turn a position from 0 to
  // Count() - 1 into a node without walking the chain again.
  for (int32_t i = vfs_tree_first(m_tree); i >= 0; i = m_tree->nodes[i].next_sibling)
    m_nodes.push_back(i);
  JoinFileNames(m_tree ? m_tree->layout : VFS_LAYOUT_STAT, m_tree, &m_summary, 50);
}

CPaneSelection::~CPaneSelection() { vfs_tree_free(&m_tree); }

// The position is not checked here or in the accessors below; callers stay below Count(), which
// also rules out a call on an empty selection.
wxString CPaneSelection::Name(size_t i) const { return vfs_tree_name(m_tree, m_nodes[i]); }

bool CPaneSelection::IsDir(size_t i) const {
  return vfs_entry_is_dir(m_tree->layout, &m_tree->nodes[m_nodes[i]]);
}

uint64_t CPaneSelection::Size(size_t i) const {
  return vfs_entry_counted_size(m_tree->layout, &m_tree->nodes[m_nodes[i]]);
}

vfs_time CPaneSelection::MTime(size_t i) const {
  return vfs_entry_mtime(m_tree->layout, &m_tree->nodes[m_nodes[i]]);
}

bool CPaneSelection::HasOnlyFiles() const {
  return SelectionHasOnlyFiles(m_tree ? m_tree->layout : VFS_LAYOUT_STAT, m_tree);
}

bool SelectionHasOnlyFiles(uint32_t layout, const vfs_tree* chain) {
  // An empty chain is not "only files": callers that need a file to work on get false without a
  // separate test for emptiness.
  if (!chain || !chain->count) return false;
  for (int32_t i = vfs_tree_first(chain); i >= 0; i = chain->nodes[i].next_sibling)
    if (vfs_entry_is_dir(layout, &chain->nodes[i])) return false;
  return true;
}

// The numbered message is itself the format and takes the name. The system's text, if there is
// one, follows after a colon on a new line, as in "Cannot open a.txt:" and then "Permission
// denied".
wxString FormatFileFailure(unsigned message, const wxString& name, const wxString& systemText) {
  wxString text = wxString::Format(GetMessageText(message), name);
  if (!systemText.empty()) text << ":\n" << systemText;
  return text;
}

int ShowFileFailure(wxWindow* parent, unsigned message, const wxString& name,
                    const CFileSystemDir* folder, long style) {
  // The system's text is taken before anything else can change errno.
  const wxString system = folder ? folder->GetLastErrorText() : wxString();
  // The finished text goes through "%s" because it contains a file name: a percent sign in
  // 100%s.txt would otherwise be read as a format. The error icon is added here, so callers pass
  // just the buttons.
  return MessageBoxPrintf(parent, static_cast<int>(style) | wxICON_ERROR, "%s",
                          FormatFileFailure(message, name, system));
}

wxString FolderItemPath(const CFileSystemDir* folder, const wxString& name) {
  return MakeFilePath(folder->GetRelativePath(), name, wxString());
}

// ---- clipboard names ---------------------------------------------------------------

bool PutFileNamesOnClipboard(wxWindow* parent, const wxArrayString& paths, bool cut) {
  // Success is silent; only a failed transfer shows a box, and the false result lets the caller
  // know.
  if (SetClipboardFileNames(paths, cut)) return true;
  MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s", GetStringToken(GetMessageText(305), 0));
  return false;
}

bool CutNames(CPane* pane) { return PutSelectionOnClipboard(pane, true); }
bool CopyNames(CPane* pane) { return PutSelectionOnClipboard(pane, false); }

// ---- binding ---------------------------------------------------------------------------

void BindMarkingCommands(CPane* pane) {
  // The lambdas keep a plain pointer to the pane. They are bound to that same pane, so they do not
  // outlive it.
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { SelectByPattern(pane, GetMessageText(188), true); },
      wxID_ADD);
  pane->Bind(
      wxEVT_MENU, [pane](wxCommandEvent&) { SelectByPattern(pane, _("Deselect files"), false); },
      wxID_REMOVE);
  for (int id : {wxID_ADD, wxID_REMOVE}) {
    pane->Bind(
        wxEVT_UPDATE_UI,
        [pane](wxUpdateUIEvent& event) {
          // In quick view the pane shows a single item of the other pane and has no rows to mark.
          event.Enable(pane->IsReadable() && !pane->IsQuickView());
        },
        id);
  }
}

// Meant to run once for each pane: Bind adds a handler and does not replace an earlier one, so a
// second call would leave every command bound twice.
void BindPaneCommands(CPane* pane) {
  BindMarkingCommands(pane);
  BindDerivedFileCommands(pane);
  BindFileChangeCommands(pane);
  BindCompareCommands(pane);
  BindPropertiesCommands(pane);
}
