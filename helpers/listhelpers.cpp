/*
 * Small operations on lists, check boxes, combo boxes, menus and sizers that add range checks or
 * fixed conventions to the toolkit's calls. The list functions work with row and column indexes
 * and mostly answer a bad index with an empty text, false or no action. Painting and hit-testing
 * both derive cell positions by adding up column widths from the left edge of the row. The
 * transfer functions move data either way under one flag, and the pop-up function turns a menu
 * event into a return value through a shared variable.
 */
#include "helpers/listhelpers.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "helpers/menuutil.h"
#include "helpers/smallwin.h"
#include "helpers/textutil.h"

wxString GetListItemText(wxListCtrl* list, long item, int column) {
  wxListItem info;
  info.SetId(item);
  info.SetColumn(column);
  info.SetMask(wxLIST_MASK_TEXT);
  // Column 0 is accepted even when the list has no columns, because items outside report view
  // still have a text. GetItem comes last, so it never sees an index that failed the checks.
  if (item < 0 || item >= list->GetItemCount() || column < 0 ||
      (column > 0 && column >= list->GetColumnCount()) || !list->GetItem(info))
    return wxString();
  return info.GetText();
}

bool SelectListItem(wxListCtrl* list, long item, bool focus) {
  // Here -1 means clear the whole selection, and focus is ignored. Rows that are not selected are
  // left untouched.
  if (item == -1) {
    const long count = list->GetItemCount();
    for (long i = 0; i < count; ++i)
      if (list->GetItemState(i, wxLIST_STATE_SELECTED))
        list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    return true;
  }
  if (item < 0 || item >= list->GetItemCount()) return false;
  const long state = wxLIST_STATE_SELECTED | (focus ? wxLIST_STATE_FOCUSED : 0);
  // The same bits serve as value and mask, so other states of the item stay. Nothing here
  // deselects other rows; a caller who wants a single selection clears with -1 first.
  list->SetItemState(item, state, state);
  if (focus) list->EnsureVisible(item);
  return true;
}

void RefreshListItem(wxListCtrl* list, long item, bool eraseBackground) {
  wxRect rect;
  if (item >= 0 && item < list->GetItemCount() && list->GetItemRect(item, rect))
    list->RefreshRect(rect, eraseBackground);
}

bool RefreshListSubItem(wxListCtrl* list, long item, int column, bool eraseBackground) {
  wxRect rect;
  if (item < 0 || item >= list->GetItemCount() || !GetSubItemRectEx(list, item, column, rect))
    return false;
  // Leaves out one pixel at the left and right edges: a cell at x 100 with width 50 is repainted
  // from 101 for 48 pixels.
  rect.Deflate(1, 0);
  list->RefreshRect(rect, eraseBackground);
  return true;
}

bool GetSubItemRectEx(wxListCtrl* list, long item, int column, wxRect& rect) {
  if (item < 0 || item >= list->GetItemCount() || !list->GetItemRect(item, rect)) return false;
  // With widths 40, 60 and 80, column 2 starts 100 right of the row's x and is 80 wide. Outside
  // report view, or for a column that does not exist, the rectangle stays that of the whole item.
  if (list->InReportView() && column >= 0 && column < list->GetColumnCount()) {
    for (int c = 0; c < column; ++c) rect.x += list->GetColumnWidth(c);
    rect.width = list->GetColumnWidth(column);
  }
  return true;
}

long HitTestWithColumn(wxListCtrl* list, const wxPoint& point, int* flags, int* column) {
  int hitFlags = 0;
  const long item = list->HitTest(point, hitFlags);
  if (flags) *flags = hitFlags;
  if (column) {
    *column = -1;
    if (item >= 0) {
      // The row rectangle already carries the horizontal scroll offset.
      wxRect row;
      int right = list->GetItemRect(item, row) ? row.x : 0;
      const int count = list->InReportView() ? list->GetColumnCount() : 1;
      for (int c = 0; c < count; ++c) {
        // right is the edge where column c ends. With the row at -20, widths 50 and 70 and point x
        // 40, it becomes 30, then 100, so column 1 is hit. A point exactly on an edge belongs to
        // the next column.
        right += list->InReportView() ? list->GetColumnWidth(c) : row.width;
        if (right > point.x) {
          *column = c;
          break;
        }
      }
    }
  }
  return item;
}

long GetVisibleItemRange(wxListCtrl* list, long& first, long& end) {
  first = list->GetTopItem();
  if (first < 0) first = 0;
  // end is one past the last row. With 50 rows, 45 on top and 10 to a page, it is cut from 55 to
  // 50 and the result is 5.
  end = std::min<long>(first + list->GetCountPerPage(), list->GetItemCount());
  if (end < first) end = first;
  return end - first;
}

size_t GetColumnWidths(wxListCtrl* list, wxArrayInt& widths) {
  const int count = list->GetColumnCount();
  // The widths go behind whatever the array already holds, so pass an empty one if the positions
  // are to match column numbers for SetColumnWidths.
  for (int c = 0; c < count; ++c) widths.Add(list->GetColumnWidth(c));
  return static_cast<size_t>(count);
}

void SetColumnWidths(wxListCtrl* list, const wxArrayInt& widths) {
  // Surplus widths are ignored, and columns without a width keep their own.
  for (size_t c = 0; c < widths.GetCount() && static_cast<int>(c) < list->GetColumnCount(); ++c)
    list->SetColumnWidth(static_cast<int>(c), widths[c]);
}

long AppendListItem(wxListCtrl* list, const wxString& text, long data) {
  const long index = list->InsertItem(list->GetItemCount(), text);
  // The data is attached just when the insert worked; a negative index goes back to the caller.
  if (index >= 0) list->SetItemData(index, data);
  return index;
}

size_t FillListCtrlFromLines(wxListCtrl* list, const wxArrayString& lines, bool createColumns,
                             bool colonAfterFirst) {
  if (createColumns && list->GetColumnCount() == 0) {
    list->AppendColumn(wxString());
    if (!lines.empty()) {
      // The first line alone decides the number: two tabs make three columns, and further parts of
      // longer lines are dropped below.
      const size_t tabs = lines[0].Freq('\t');
      for (size_t i = 0; i < tabs; ++i) list->AppendColumn(wxString());
    }
  }
  for (size_t i = 0; i < lines.GetCount(); ++i) {
    // Lines go in from row 0, ahead of rows already there. The cells use the returned row, in case
    // the control placed the item elsewhere.
    const long row = list->InsertItem(static_cast<long>(i), wxString());
    // Every part counts here, a trailing empty one included.
    wxArrayString parts = wxSplit(lines[i], '\t', '\0');
    for (size_t j = 0; j < parts.GetCount() && static_cast<int>(j) < list->GetColumnCount(); ++j) {
      wxString text = parts[j];
      if (j == 0 && colonAfterFirst) text += ":";
      list->SetItem(row, static_cast<int>(j), text);
    }
  }
  // Widths are fitted after filling, because automatic sizing measures the texts present.
  if (createColumns)
    for (int c = 0; c < list->GetColumnCount(); ++c) list->SetColumnWidth(c, wxLIST_AUTOSIZE);
  return lines.GetCount();
}

void CheckAllItems(wxCheckListBox* box, bool check) {
  for (unsigned i = 0; i < box->GetCount(); ++i) box->Check(i, check);
}

unsigned TransferCheckListBox(wxCheckListBox* box, std::vector<bool>& checks, bool toArray) {
  const unsigned count = box->GetCount();
  if (toArray) {
    // Towards the array its size becomes that of the box. The other way the shorter of the two
    // sets the limit, and boxes beyond it keep their state.
    checks.assign(count, false);
    for (unsigned i = 0; i < count; ++i) checks[i] = box->IsChecked(i);
  } else {
    for (unsigned i = 0; i < count && i < checks.size(); ++i) box->Check(i, checks[i]);
  }
  return count;
}

void TransferItemContainerStrings(wxItemContainer* container, wxArrayString& strings,
                                  bool toArray) {
  if (toArray) {
    strings = container->GetStrings();
  } else {
    container->Clear();
    AppendStrings(container, strings);
  }
}

void AppendStrings(wxItemContainer* container, const wxArrayString& strings) {
  if (!strings.empty()) container->Append(strings);
}

int SelectComboStringFromValue(wxComboBox* combo) {
  // The search ignores case, so a typed "abc" finds "ABC", and selecting it brings in the list's
  // spelling. Without a match the typed text stays.
  const int index = combo->FindString(combo->GetValue(), false);
  if (index != wxNOT_FOUND) combo->SetSelection(index);
  return index;
}

wxString GetHeldControlText(wxControl* const* control) {
  // Both the holder and the pointer in it may be null. The holder is read at call time, so a
  // control created later is found.
  return control && *control ? GetControlText(*control) : wxString();
}

bool SetHeldControlText(wxControl* const* control, const wxString& text) {
  return control && *control && SetControlText(*control, text);
}

namespace {

// One pop-up runs at a time (it is modal), so one variable serves all.
int s_chosenId = wxID_NONE;
// Not skipping the event ends its processing here, so the choice does not also run as a command in
// the window or its parents.
void StoreChosenId(wxCommandEvent& event) { s_chosenId = event.GetId(); }
// Taking the event without skipping it keeps handlers further on from changing the menu's items
// while it is open.
void IgnoreUpdateUI(wxUpdateUIEvent&) {}

}  // namespace

int GetPopupMenuSelectionFromUser(wxWindow* window, wxMenu* menu, const wxPoint& position) {
  // Reset first, so a menu closed without a choice returns wxID_NONE and not the previous answer.
  s_chosenId = wxID_NONE;
  window->Bind(wxEVT_MENU, &StoreChosenId);
  window->Bind(wxEVT_UPDATE_UI, &IgnoreUpdateUI);
  window->PopupMenu(menu, position);
  // Unbinding needs the same function as Bind did; a handler left behind would go on swallowing
  // the window's menu events.
  window->Unbind(wxEVT_MENU, &StoreChosenId);
  window->Unbind(wxEVT_UPDATE_UI, &IgnoreUpdateUI);
  return s_chosenId;
}

int IndexOfSizerItem(wxSizer* sizer, wxSizerItem* item) {
  // Just the direct children are compared, by address; an item inside a nested sizer gives -1.
  const wxSizerItemList& children = sizer->GetChildren();
  int index = 0;
  for (wxSizerItemList::const_iterator i = children.begin(); i != children.end(); ++i, ++index)
    if (*i == item) return index;
  return -1;
}

// The windows are destroyed along with their items, so pointers kept to them must not be used
// afterwards. The sizer itself stays usable.
void ClearSizerDeletingWindows(wxSizer* sizer) { sizer->Clear(true); }

wxButton* AddStdDialogButton(wxStdDialogButtonSizer* sizer, int id, const wxString& label) {
  // The sizer must already belong to a window, since the button takes it as parent and is
  // destroyed with it.
  wxWindow* parent = sizer->GetContainingWindow();
  auto* button = new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  // The button's id decides its place, and the toolkit arranges the row when Realize is called,
  // which is left to the caller.
  sizer->AddButton(button);
  return button;
}
