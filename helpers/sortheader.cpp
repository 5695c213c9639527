/*
 * Supplies report lists with sort arrows and does the position and selection work for lists, their
 * headers and trees. Mouse positions come in screen coordinates or in those of another window and
 * are converted to the control's own before a column, row or item is looked up. An arrow can show
 * once a wxSortListCtrl has handed its images to the list and a column is then given an image
 * number. Apart from that object, the functions keep no state and work on the control passed in.
 */
#include "helpers/sortheader.h"

#include <algorithm>

#include <wx/dirctrl.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/contextmenu.h"
#include "helpers/imageutil.h"
#include "helpers/listctrlhelpers.h"
#include "helpers/listhelpers.h"
#include "helpers/winplacement.h"

namespace {

const char* const kSortUpXpm[] = {
    "16 16 2 1",        ". c None",         "# c #000000",      "................",
    "................", "................", "................", "................",
    ".......#........", "......###.......", ".....#####......", "....#######.....",
    "...#########....", "................", "................", "................",
    "................", "................", "................",
};
const char* const kSortDownXpm[] = {
    "16 16 2 1",        ". c None",         "# c #000000",      "................",
    "................", "................", "................", "................",
    "...#########....", "....#######.....", ".....#####......", "......###.......",
    ".......#........", "................", "................", "................",
    "................", "................", "................",
};

}  // namespace

wxSortListCtrl::wxSortListCtrl(wxListCtrl* list)
    : m_images(new wxImageList(16, 16, true)), m_list(list) {
  // The order of the two additions gives the image numbers: up becomes 0 and down 1, matching the
  // enum.
  wxBitmap bitmap;
  if (LoadBitmapFromXpm(bitmap, kSortUpXpm)) m_images->Add(bitmap);
  if (LoadBitmapFromXpm(bitmap, kSortDownXpm)) m_images->Add(bitmap);
}

wxSortListCtrl::~wxSortListCtrl() {
  // The list only borrows the images, so they are taken from it before they are deleted; otherwise
  // it would keep a dangling pointer. Another image list set in the meantime stays. The list
  // control must still exist at this point.
  if (m_list && m_list->GetImageList(wxIMAGE_LIST_SMALL) == m_images)
    m_list->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
  delete m_images;
}

void wxSortListCtrl::AttachImageList(bool /*onHeader*/) {
  m_list->SetImageList(m_images, wxIMAGE_LIST_SMALL);
}

bool SetListColumnSortImage(wxListCtrl* list, int column, int image) {
  return SetListColumnImage(list, column, image);
}

int GetHeaderColumnAtCursor(wxListCtrl* list, wxPoint* point) {
  const wxPoint mouse = list->ScreenToClient(wxGetMousePosition());
  if (point) *point = mouse;
  wxWindow* header = GetListHeaderWindow(list);
  if (!header) return -1;
  const wxRect area = header->GetRect();
  if (!area.Contains(mouse)) return -1;
  // Header items follow the rows' horizontal scrolling.
  const int x = list->CalcUnscrolledPosition(wxPoint(mouse.x - area.x, 0)).x;
  // Adds up widths until x falls inside a column, left edge included, right edge excluded. With
  // widths 100 and 50, x = 100 gives column 1 and x = 150 gives -1.
  int right = 0;
  const int count = list->GetColumnCount();
  for (int c = 0; c < count; ++c) {
    const int left = right;
    right += list->GetColumnWidth(c);
    if (x >= left && x < right) return c;
  }
  return -1;
}

void ShowColumnHeaderMenu(wxListCtrl* list, const wxMouseEvent& event, CContextMenu* menu,
                          int* column) {
  menu->LoadMenu("popup_column");
  if (wxMenu* popup = menu->GetMenu()) {
    // Checking the hidden radio item clears the visible ones; removing it
    // leaves neither direction chosen until the owner checks one.
    const int hidden = XRCID("sort");
    if (wxMenuItem* item = popup->FindItem(hidden)) {
      item->Check(true);
      popup->Delete(hidden);
    }
  }
  // The column is stored before the menu opens, so code run by a menu choice can already read it.
  const int found = GetHeaderColumnAtCursor(list, nullptr);
  if (column) *column = found;
  wxPoint position = event.GetPosition();
  auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
  // An event from the header window carries that window's coordinates; the way through the screen
  // turns them into the list's.
  if (source && source != list) position = list->ScreenToClient(source->ClientToScreen(position));
  menu->ShowMenu(list, position);
}

bool SelectRelativeRow(wxListCtrl* list, long delta, bool wrap) {
  const long count = list->GetItemCount();
  // With five rows and row 4 current, a delta of 1 gives 5: wrapping turns that into 0, clamping
  // into 4.
  long target = GetCurrentListRow(list) + delta;
  if (wrap) {
    if (target >= count)
      target = 0;
    else if (target < 0)
      target = count - 1;
  } else {
    target = std::min(std::max(target, 0L), count - 1);
  }
  // The selection moves: the rows selected before are let go.
  SelectListItem(list, -1, false);
  return SelectListItem(list, target, true);
}

bool GetItemUnderMouse(wxListCtrl* list, long* row) {
  const wxPoint mouse = list->ScreenToClient(wxGetMousePosition());
  // The cast reaches the window's own HitTest, which tests the client area; the list's method of
  // that name looks for rows.
  if (static_cast<wxWindow*>(list)->HitTest(mouse) != wxHT_WINDOW_INSIDE) return false;
  wxWindow* header = GetListHeaderWindow(list);
  if (header && header->GetRect().Contains(mouse)) return false;
  const long hit = HitTestWithColumn(list, ListClientToRowsPosition(list, mouse), nullptr, nullptr);
  if (hit < 0) return false;
  if (row) *row = hit;
  return true;
}

wxSize GetListCtrlBestSize(wxListCtrl* list, bool fitWidth, bool fitHeight) {
  const wxSize minimum = list->GetMinSize();
  wxSize size = minimum.x > 0 && minimum.y > 0 ? minimum : list->GetBestSize();
  if (fitWidth) {
    int width = 0;
    const int count = list->GetColumnCount();
    for (int c = 0; c < count; ++c) {
      // Measuring changes the list, as each column is really resized. Contents 80 and 120 pixels
      // wide give 82 + 122 = 204.
      list->SetColumnWidth(c, wxLIST_AUTOSIZE);
      width += list->GetColumnWidth(c) + 2;
    }
    size.x = width;
  }
  wxRect row;
  // The first row's height stands for all rows. With its top at 24, a height of 20 and ten rows,
  // the result is 24 + 200 + 4 = 228. An empty list keeps the starting height.
  if (fitHeight && list->GetItemCount() > 0 && list->GetItemRect(0, row))
    size.y = row.y + row.height * list->GetItemCount() + 4;
  return size;
}

void FitListCtrlToContents(wxListCtrl* list, bool fitWidth, bool fitHeight) {
  list->SetMinSize(GetListCtrlBestSize(list, fitWidth, fitHeight));
}

bool EndListLabelEdit(wxListCtrl* list, bool cancel) {
  if (!list->GetEditControl()) return false;
  list->EndEditLabel(cancel);
  return true;
}

wxTreeItemId GetTreeContextItem(wxTreeCtrl* tree, const wxContextMenuEvent& event) {
  wxPoint position = event.GetPosition();
  if (!ContextMenuPosToClient(tree, position)) return wxTreeItemId();
  int flags = 0;
  const wxTreeItemId item = tree->HitTest(position, flags);
  if (item.IsOk()) {
    // A tree with multiple selection has no single selected item to ask for, so the focused one is
    // compared instead.
    const wxTreeItemId selected =
        tree->HasFlag(wxTR_MULTIPLE) ? tree->GetFocusedItem() : tree->GetSelection();
    if (item != selected) tree->SelectItem(item);
  }
  return item;
}

bool SelectedItemHasChildren(wxTreeCtrl* tree) {
  const wxTreeItemId selected = tree->GetSelection();
  return selected.IsOk() && tree->ItemHasChildren(selected);
}

bool ExpandSelectedItem(wxTreeCtrl* tree) {
  if (!SelectedItemHasChildren(tree)) return false;
  tree->Expand(tree->GetSelection());
  return true;
}

bool ReloadDirCtrlItem(wxGenericDirCtrl* dirCtrl, const wxTreeItemId& item) {
  if (!item.IsOk()) return false;
  wxTreeCtrl* tree = dirCtrl->GetTreeCtrl();
  if (tree->HasFlag(wxTR_HIDE_ROOT) && item == tree->GetRootItem()) {
    // The hidden root cannot be collapsed: the whole tree is read again,
    // keeping the current path.
    dirCtrl->ReCreateTree();
    return true;
  }
  // Collapsing makes the control drop the children and forget it read them;
  // expanding reads the folder again.
  if (tree->IsExpanded(item)) tree->Collapse(item);
  // Covers a folder that was read earlier but is closed now. While m_isExpanded is set, the
  // control takes the folder as read and would not read it again on expanding.
  if (auto* data = dynamic_cast<wxDirItemData*>(tree->GetItemData(item))) {
    if (data->m_isExpanded) {
      data->m_isExpanded = false;
      tree->DeleteChildren(item);
    }
  }
  tree->Expand(item);
  return true;
}

wxString GetDirCtrlItemPath(wxGenericDirCtrl* dirCtrl, const wxTreeItemId& item) {
  if (!item.IsOk()) return wxString();
  auto* data = dynamic_cast<wxDirItemData*>(dirCtrl->GetTreeCtrl()->GetItemData(item));
  return data ? data->m_path : wxString();
}

void HideHorizontalScrollbar(wxWindow* window) {
  window->SetScrollbar(wxHORIZONTAL, 0, 0, 0, true);
}
