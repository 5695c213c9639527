// The side bar's tree of the open files: one item per page below "Opened
// files" (by folder) or "Others", kept in step with the pages.
#include <wx/notebook.h>

#include <algorithm>

#include "srcedit/editorframe.h"
#include "srcedit/editornotebook.h"
#include "srcedit/editorsplitter.h"
#include "srcedit/sourceeditor.h"

// --- tree helpers ---

wxTreeItemId FindOrInsertTreeItem(wxTreeCtrl* tree, const wxArrayString& path, int mode) {
  if (!tree || path.empty()) return wxTreeItemId();
  wxTreeItemId parent = tree->GetRootItem();
  if (!parent.IsOk()) {
    if (mode == STE_TREE_FIND) return wxTreeItemId();
    parent = tree->AddRoot(_("Root"));
  }
  for (size_t level = 0; level < path.size(); ++level) {
    const bool last = level + 1 == path.size();
    wxTreeItemId match;
    // STE_TREE_APPEND_LAST skips the search for the last element only, so two pages on one file
    // get separate leaves below a shared folder node.
    if (!(last && mode == STE_TREE_APPEND_LAST)) {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
           child = tree->GetNextChild(parent, cookie))
        if (tree->GetItemText(child) == path[level]) {
          match = child;
          break;
        }
    }
    if (!match.IsOk()) {
      if (mode == STE_TREE_FIND) return wxTreeItemId();
      // Below a missing level nothing can exist, so the rest is appended without searching. If
      // only "Opened files" exists, a path of that, a folder and a file name misses at level 1 and
      // appends two items.
      for (size_t rest = level; rest < path.size(); ++rest)
        parent = tree->AppendItem(parent, path[rest]);
      return parent;
    }
    parent = match;
  }
  return parent;
}

wxArrayString GetTreeItemPath(wxTreeCtrl* tree, const wxTreeItemId& item) {
  wxArrayString path;
  if (!tree || !item.IsOk()) return path;
  const wxTreeItemId root = tree->GetRootItem();
  // Climbing yields the names from the leaf upwards, hence the insertion at the front. The root's
  // text is left out, as FindOrInsertTreeItem expects; the root itself gives an empty path.
  for (wxTreeItemId at = item; at.IsOk() && at != root; at = tree->GetItemParent(at))
    path.Insert(tree->GetItemText(at), 0);
  return path;
}

void DeleteTreeItem(wxTreeCtrl* tree, const wxTreeItemId& item, bool withParents, int levels) {
  if (!tree || !item.IsOk()) return;
  if (!withParents) {
    tree->Delete(item);
    return;
  }
  const wxTreeItemId root = tree->GetRootItem();
  // The parent must be read first, since the item's id is no longer valid after the deletion.
  wxTreeItemId parent = tree->GetItemParent(item);
  tree->Delete(item);
  // The item itself counts as the first level: levels 2 removes at most one emptied parent, 1
  // none, and a negative value sets no limit.
  int level = 1;
  while (parent.IsOk() && parent != root && (levels < 0 || level < levels) &&
         tree->GetChildrenCount(parent, false) == 0) {
    const wxTreeItemId grandParent = tree->GetItemParent(parent);
    // The top-level nodes stay, even empty.
    if (!grandParent.IsOk() || grandParent == root) break;
    tree->Delete(parent);
    parent = grandParent;
    ++level;
  }
}

namespace {

void CollectFrom(wxTreeCtrl* tree, const wxTreeItemId& item, std::vector<wxTreeItemId>& items,
                 int kind) {
  // The walk covers the given item, its later siblings and everything below them, each item before
  // its children. Earlier siblings are not visited.
  for (wxTreeItemId at = item; at.IsOk(); at = tree->GetNextSibling(at)) {
    const bool hasData = tree->GetItemData(at) != nullptr;
    if ((hasData && (kind & STE_TREE_WITH_DATA)) || (!hasData && (kind & STE_TREE_WITHOUT_DATA)))
      items.push_back(at);
    wxTreeItemIdValue cookie;
    const wxTreeItemId child = tree->GetFirstChild(at, cookie);
    if (child.IsOk()) CollectFrom(tree, child, items, kind);
  }
}

}  // namespace

void CollectTreeItems(wxTreeCtrl* tree, const wxTreeItemId& start, std::vector<wxTreeItemId>& items,
                      int kind) {
  if (!tree || !start.IsOk()) return;
  wxTreeItemId first = start;
  // The root is never collected itself; an empty tree gives an invalid first child, and
  // CollectFrom then does nothing.
  if (first == tree->GetRootItem()) {
    wxTreeItemIdValue cookie;
    first = tree->GetFirstChild(first, cookie);
  }
  CollectFrom(tree, first, items, kind);
}

// Sorts the children of each descendant but not the item's own children. Called on the root, it
// therefore keeps the top-level nodes in the order they were inserted.
void SortTreeChildren(wxTreeCtrl* tree, const wxTreeItemId& item) {
  if (!tree || !item.IsOk()) return;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
       child = tree->GetNextChild(item, cookie)) {
    if (tree->GetChildrenCount(child, false) > 1) tree->SortChildren(child);
    SortTreeChildren(tree, child);
  }
}

// --- the frame's tree ---

void wxSourceEditorFrame::UpdateFileTreeCtrl() {
  if (!m_notebook || !m_fileTree || m_destroyed) return;
  wxTreeCtrl* tree = m_fileTree;
  const int count = int(m_notebook->GetPageCount());
  const int selection = m_notebook->wxNotebook::GetSelection();
  if (!tree->GetRootItem().IsOk()) tree->AddRoot(_("Root"));
  const wxString opened = _("Opened files"), others = _("Others");
  const wxTreeItemId openedNode =
      FindOrInsertTreeItem(tree, wxArrayString(1, &opened), STE_TREE_FIND_OR_INSERT);
  std::vector<wxTreeItemId> stale;
  // Every item with data counts as stale until a page claims it. Starting at "Opened files" also
  // reaches "Others", which is inserted after it and stays behind it because the root's children
  // are not sorted. Folder nodes carry no data and so are not collected.
  CollectTreeItems(tree, openedNode, stale, STE_TREE_WITH_DATA);
  auto forget = [&](const wxTreeItemId& item) {
    stale.erase(std::remove(stale.begin(), stale.end(), item), stale.end());
  };
  tree->Freeze();
  wxTreeItemId selectedItem;
  for (int page = 0; page < count; ++page) {
    wxSRETreeItemData data;
    data.m_pageIndex = page;
    data.m_page = m_notebook->GetPage(page);
    auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(data.m_page);
    wxSourceEditor* editor = splitter ? splitter->GetEditor() : nullptr;
    wxTreeItemId item;
    if (editor) {
      data.m_rootText = opened;
      data.m_fileName = editor->GetFileName();
      data.m_modified = editor->IsModified();
      wxFileName normal = data.m_fileName;
      // Without this, two spellings of one folder would get two nodes: /p/x/../a.cpp belongs under
      // /p. Only the tree path is normalized; m_fileName keeps the editor's name.
      normal.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
      data.m_treePath.Add(opened);
      data.m_treePath.Add(normal.GetPath(wxPATH_GET_VOLUME));
      data.m_treePath.Add(normal.GetFullName());
      item = editor->GetTreeItemId();
      if (item.IsOk()) {
        auto* old = dynamic_cast<wxSRETreeItemData*>(tree->GetItemData(item));
        // A page saved under another name moves to its new folder node.
        if (old && old->m_page == data.m_page && old->m_treePath != data.m_treePath) {
          // This comes before the deletion so that the stale list keeps no id of a deleted item.
          // The limit of 2 removes the leaf and its folder node if that is now empty.
          forget(item);
          DeleteTreeItem(tree, item, true, 2);
          editor->SetTreeItemId(wxTreeItemId());
          item = wxTreeItemId();
        }
      }
      if (!item.IsOk()) {
        item = FindOrInsertTreeItem(tree, data.m_treePath, STE_TREE_APPEND_LAST);
        // The editor keeps the id, so the next update finds this page's own leaf even if another
        // has the same path.
        editor->SetTreeItemId(item);
      }
    } else {
      data.m_rootText = others;
      data.m_fileName = wxFileName(m_notebook->GetPageText(page));
      data.m_treePath.Add(others);
      data.m_treePath.Add(data.m_fileName.GetFullPath());
      // A page without an editor has nowhere to keep an id, so its item is looked up by the tab
      // text each time.
      item = FindOrInsertTreeItem(tree, data.m_treePath, STE_TREE_FIND_OR_INSERT);
    }
    if (!item.IsOk()) continue;
    // The tree does not free the data an item held before.
    delete tree->GetItemData(item);
    // The tree owns this heap copy and frees it when the item is deleted; the local one ends with
    // the loop pass.
    tree->SetItemData(item, new wxSRETreeItemData(data));
    forget(item);
    tree->SetItemTextColour(item, data.m_modified ? *wxRED : *wxBLACK);
    tree->SetItemBold(item, false);
    if (page == selection) selectedItem = item;
  }
  // What no page claimed belongs to closed or renamed pages. Emptied folder nodes go too, but a
  // parent is deleted only once it has no children, so the ids still to come stay valid.
  for (const wxTreeItemId& item : stale)
    if (item.IsOk() && tree->GetItemData(item)) DeleteTreeItem(tree, item, true, -1);
  SortTreeChildren(tree, tree->GetRootItem());
  tree->Thaw();
  // Selecting sends the tree's selection events, and by now every page's item has its current data
  // and sorted place.
  if (selectedItem.IsOk()) {
    tree->SetItemBold(selectedItem, true);
    tree->EnsureVisible(selectedItem);
    tree->SelectItem(selectedItem);
  }
}
