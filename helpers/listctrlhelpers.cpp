/*
 * Reads, searches, copies and sets up list controls, both ordinary and virtual ones. Cell texts
 * come from GetListItemText, and the copy and search code build their row texts on it. A cell copy
 * first moves the point from list to row coordinates and then hit-tests it for row and column.
 * FindListItem prepares the wanted text and handles wrapping, while the helpers below it make one
 * pass each, and the column functions change titles or images by index.
 */
#include "helpers/listctrlhelpers.h"

#include <wx/listctrl.h>

#include "helpers/clipboard.h"
#include "helpers/listhelpers.h"

// The pointers are compared as plain addresses, so the header's own class need not be known here.
// A hidden header counts as none, because it takes no space above the rows.
wxWindow* GetListHeaderWindow(wxListCtrl* list) {
  for (wxWindow* child : list->GetChildren())
    if (static_cast<void*>(child) == static_cast<void*>(list->m_headerWin))
      return child->IsShown() ? child : nullptr;
  return nullptr;
}

wxPoint ListClientToRowsPosition(wxListCtrl* list, const wxPoint& point) {
  wxPoint rows = point;
  // GetBottom is the last pixel inside the header, hence the 1. A header 24 high at the top has
  // bottom 23, so y 30 becomes 6; a point on the header turns negative.
  if (wxWindow* header = GetListHeaderWindow(list)) rows.y -= header->GetRect().GetBottom() + 1;
  return rows;
}

long GetCurrentListRow(wxListCtrl* list) {
  const long state = list->InReportView() ? wxLIST_STATE_SELECTED : wxLIST_STATE_FOCUSED;
  // GetNextItem looks after the given item, so -1 lets row 0 take part.
  return list->GetNextItem(-1, wxLIST_NEXT_ALL, state);
}

namespace {

// A list outside report view has no columns; its rows still have a text.
int CellCount(wxListCtrl* list) {
  const int columns = list->GetColumnCount();
  return columns > 0 ? columns : 1;
}

}  // namespace

wxString MakeListRowCopyText(wxListCtrl* list, long row, wxChar separator) {
  wxString text;
  const int columns = CellCount(list);
  // An empty cell keeps its place: a text pasted into a table must put each
  // value under its own column, a NULL among them.
  for (int c = 0; c < columns; ++c) {
    if (c > 0) text += separator;
    text += GetListItemText(list, row, c);
  }
  return text;
}

bool CopyListCtrlToClipboard(wxListCtrl* list, int kind, const wxPoint& point, wxChar separator) {
  switch (kind) {
    case LIST_COPY_ALL: {
      wxString text;
      const long count = list->GetItemCount();
      for (long row = 0; row < count; ++row) {
        // The break goes before each row but the first, so the text does not end in an empty line.
        if (row > 0) text += "\r\n";
        text += MakeListRowCopyText(list, row, separator);
      }
      return SetClipboardText(text, CLIPBOARD_TARGET_CLIPBOARD);
    }
    case LIST_COPY_ROW: {
      // Without a current row there is nothing to copy: the clipboard keeps
      // what it had.
      const long row = GetCurrentListRow(list);
      if (row < 0) return false;
      return SetClipboardText(MakeListRowCopyText(list, row, separator),
                              CLIPBOARD_TARGET_CLIPBOARD);
    }
    case LIST_COPY_CELL: {
      int column = -1;
      const long row =
          HitTestWithColumn(list, ListClientToRowsPosition(list, point), nullptr, &column);
      // Either can miss alone: a point below the rows has no row, and one right of the last column
      // has a row but no column.
      if (row < 0 || column < 0) return false;
      SetClipboardText(GetListItemText(list, row, column), CLIPBOARD_TARGET_CLIPBOARD);
      return true;
    }
    default: return false;
  }
}

namespace {

// The start row itself is tested first, so a search for the next match must start one row further.
// Without LIST_FIND_MATCH_CASE the text must arrive in upper case, since just the row's side is
// converted here.
long FindVirtualListItem(wxListCtrl* list, long start, const wxString& text, int flags) {
  const bool matchCase = (flags & LIST_FIND_MATCH_CASE) != 0;
  const bool forward = (flags & LIST_FIND_FORWARD) != 0;
  const long count = list->GetItemCount();
  long row = start < 0 ? 0 : start;
  // A backward search never asks the model for rows it does not have.
  if (!forward && row >= count) row = count - 1;
  for (; forward ? row < count : row >= 0; row += forward ? 1 : -1) {
    wxString rowText;
    if (flags & LIST_FIND_ALL_COLUMNS)
      JoinListRowTexts(list, &rowText, row, false, '\n');
    else
      rowText = GetListItemText(list, row, 0);
    if (!matchCase) rowText.MakeUpper();
    // Cells "ab" and "cd" are joined as "ab\ncd": a partial search for "cd" finds them, but a full
    // match needs the whole joined text. On the first column alone, partial means a prefix.
    bool match;
    if (flags & LIST_FIND_PARTIAL)
      match = (flags & LIST_FIND_ALL_COLUMNS) ? rowText.find(text) != wxString::npos
                                              : rowText.StartsWith(text);
    else
      match = rowText == text;
    if (match) return row;
  }
  return -1;
}

long FindListItemOnce(wxListCtrl* list, long start, const wxString& text, int flags) {
  if (list->HasFlag(wxLC_VIRTUAL)) return FindVirtualListItem(list, start, text, flags);
  // The control's own search: forward, first column, any case.
  return list->FindItem(start, text, (flags & LIST_FIND_PARTIAL) != 0);
}

}  // namespace

long FindListItem(wxListCtrl* list, long start, const wxString& text, int flags) {
  const wxString wanted = (flags & LIST_FIND_MATCH_CASE) ? text : text.Upper();
  long found = FindListItemOnce(list, start, wanted, flags);
  if (found >= 0) return found;
  const long count = list->GetItemCount();
  // Other lists search forward whatever the flags say, so their wrap must go to row 0.
  const bool backward = list->HasFlag(wxLC_VIRTUAL) && !(flags & LIST_FIND_FORWARD);
  if (backward) {
    // Wrapping a backward search goes on from the bottom.
    if (start >= count - 1) return -1;
    return FindListItemOnce(list, count - 1, wanted, flags);
  }
  // From row 0 a second pass would repeat the first. With 10 rows and start 7, rows 7 to 9 are
  // tried first, then the search runs again from 0.
  if (start <= 0) return -1;
  return FindListItemOnce(list, 0, wanted, flags);
}

size_t GetListRowTexts(wxListCtrl* list, wxArrayString* texts, long row, bool withTitles) {
  const int columns = CellCount(list);
  for (int c = 0; c < columns; ++c) {
    // A null array still yields the count, so a caller can ask for the number of texts alone.
    if (!texts) continue;
    wxString text;
    if (withTitles) text << GetListColumnTitle(list, c) << ":\t";
    text << GetListItemText(list, row, c);
    texts->Add(text);
  }
  return columns;
}

size_t JoinListRowTexts(wxListCtrl* list, wxString* text, long row, bool withTitles,
                        wxChar separator) {
  wxArrayString texts;
  GetListRowTexts(list, &texts, row, withTitles);
  // Escape character 0 switches wxJoin's escaping off; otherwise a separator inside a cell would
  // get a backslash before it.
  const wxString joined = wxJoin(texts, separator, 0);
  if (text) *text = joined;
  return joined.length();
}

bool SetListColumnTitle(wxListCtrl* list, int column, const wxString& title) {
  if (column < 0 || column >= list->GetColumnCount()) return false;
  wxListItem item;
  // With just the text in the mask, width, alignment and image stay as they are.
  item.SetMask(wxLIST_MASK_TEXT);
  item.SetText(title);
  return list->SetColumn(column, item);
}

wxString GetListColumnTitle(wxListCtrl* list, int column) {
  wxListItem item;
  item.SetMask(wxLIST_MASK_TEXT);
  if (column < 0 || column >= list->GetColumnCount() || !list->GetColumn(column, item))
    return wxString();
  return item.GetText();
}

void SetListColumns(wxListCtrl* list, const wxArrayString& titles) {
  // Missing columns are added on the right and surplus ones deleted at index wanted. Going from
  // five to three deletes index 3 twice, as the next column moves up each time.
  const int wanted = static_cast<int>(titles.size());
  for (int c = 0; c < wanted; ++c) {
    if (c >= list->GetColumnCount())
      list->InsertColumn(list->GetColumnCount(), wxString(), wxLIST_FORMAT_LEFT, -1);
    SetListColumnTitle(list, c, titles[c]);
  }
  while (list->GetColumnCount() > wanted) list->DeleteColumn(wanted);
}

void SetListColumnsByIndex(wxListCtrl* list, const wxArrayString& allTitles,
                           const wxArrayInt& indexes) {
  wxArrayString titles;
  // The indexes set the order, and those outside the titles are skipped: titles A, B, C with
  // indexes 2, 0, 9 give columns C, A.
  for (int index : indexes)
    if (index >= 0 && static_cast<size_t>(index) < allTitles.size()) titles.Add(allTitles[index]);
  SetListColumns(list, titles);
}

bool SetListColumnImage(wxListCtrl* list, int column, int image) {
  if (column < 0 || column >= list->GetColumnCount()) return false;
  wxListItem item;
  item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_FORMAT);
  if (!list->GetColumn(column, item)) return false;
  // Reading the column may overwrite the mask, so it is set again. The format just read is written
  // back with the image to keep the alignment.
  item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_FORMAT);
  item.SetImage(image);
  return list->SetColumn(column, item);
}
