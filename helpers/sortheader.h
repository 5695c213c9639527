// Sort arrows in the column headers of report lists, the column-header
// pop-up menu, and small list and tree operations of the panes, the table
// viewer and the settings pages: moving the selection by rows, the row under
// the mouse, sizing a list to its contents, ending the label editor, the
// context item of a tree and the folder tree's reload.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/treebase.h>

class CContextMenu;
class wxContextMenuEvent;
class wxGenericDirCtrl;
class wxImageList;
class wxListCtrl;
class wxMouseEvent;
class wxTreeCtrl;
class wxWindow;

// The two sort arrows of one list: image 0 points up, image 1 down.
class wxSortListCtrl {
 public:
  enum { SORT_IMAGE_UP = 0, SORT_IMAGE_DOWN = 1 };
  explicit wxSortListCtrl(wxListCtrl* list);
  wxSortListCtrl(const wxSortListCtrl&) = delete;
  wxSortListCtrl& operator=(const wxSortListCtrl&) = delete;
  virtual ~wxSortListCtrl();

  // The list's header draws column images from its small-image list, so both
  // choices give the arrows to the list (which does not own them).
  void AttachImageList(bool onHeader);
  wxImageList* GetImageList() const { return m_images; }

 private:
  wxImageList* m_images;
  wxListCtrl* m_list;
};

// Shows the arrow image at the column's header (-1 removes it), leaving the
// column's alignment as it was.
bool SetListColumnSortImage(wxListCtrl* list, int column, int image);
// The column whose header lies under the mouse (by the columns' widths and
// the horizontal scroll position); the mouse position in the list's client
// coordinates goes to point. -1 when no column is there.
int GetHeaderColumnAtCursor(wxListCtrl* list, wxPoint* point);
// Loads "popup_column" into the context menu with neither sort direction
// checked, stores the column under the mouse and pops the menu up at the
// event's position.
void ShowColumnHeaderMenu(wxListCtrl* list, const wxMouseEvent& event, CContextMenu* menu,
                          int* column);

bool SelectRelativeRow(wxListCtrl* list, long delta, bool wrap);
bool GetItemUnderMouse(wxListCtrl* list, long* row);
wxSize GetListCtrlBestSize(wxListCtrl* list, bool fitWidth, bool fitHeight);
void FitListCtrlToContents(wxListCtrl* list, bool fitWidth, bool fitHeight);
// Ends the open label editor, cancelling or accepting the text; false when
// no label is being edited.
bool EndListLabelEdit(wxListCtrl* list, bool cancel);

// The item under a context-menu request (selected when it was not); an
// invalid item when there is none.
wxTreeItemId GetTreeContextItem(wxTreeCtrl* tree, const wxContextMenuEvent& event);
bool SelectedItemHasChildren(wxTreeCtrl* tree);
bool ExpandSelectedItem(wxTreeCtrl* tree);
// Reads the item's folder again (children discarded, re-read, expanded).
bool ReloadDirCtrlItem(wxGenericDirCtrl* dirCtrl, const wxTreeItemId& item);
wxString GetDirCtrlItemPath(wxGenericDirCtrl* dirCtrl, const wxTreeItemId& item);
void HideHorizontalScrollbar(wxWindow* window);
