// Helpers over report-style list controls (also virtual ones) shared by the
// panes, the table viewers, the tool dialogs and the copy handler: copying
// rows or a cell to the clipboard, searching the rows for a text with
// wrap-around, reading a row's texts and setting columns.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxListCtrl;
// What CopyListCtrlToClipboard copies.
enum {
  LIST_COPY_ALL = 0,
  LIST_COPY_ROW = 1,   // the current row
  LIST_COPY_CELL = 2,  // the cell under a point
};
// Flags of FindListItem.
enum {
  LIST_FIND_PARTIAL = 1,      // prefix match; with LIST_FIND_ALL_COLUMNS a substring
  LIST_FIND_ALL_COLUMNS = 2,  // the row's cells joined with "\n" instead of the first
  LIST_FIND_MATCH_CASE = 4,
  LIST_FIND_FORWARD = 8,  // towards higher rows; clear searches backward
};

class wxWindow;

// The header window of a report list (none outside report view or without
// a header); the generic control keeps header and rows in two child windows.
wxWindow* GetListHeaderWindow(wxListCtrl* list);
// A point in the list's client coordinates as the rows' hit test takes it
// (counted from below the header).
wxPoint ListClientToRowsPosition(wxListCtrl* list, const wxPoint& point);

// The first selected row in report view, the focused row in the other views;
// -1 when there is none.
long GetCurrentListRow(wxListCtrl* list);
// A row's cells joined by the separator, an empty cell between two
// separators like any other.
wxString MakeListRowCopyText(wxListCtrl* list, long row, wxChar separator);
// Rows are joined by "\r\n". The point is in the list's window coordinates.
// False when there is nothing to copy (no current row, no cell under the
// point) or the clipboard refused.
bool CopyListCtrlToClipboard(wxListCtrl* list, int kind, const wxPoint& point, wxChar separator);

// The matching row, or -1. A search that finds nothing from start wraps once:
// forward to row 0, backward to the last row.
long FindListItem(wxListCtrl* list, long start, const wxString& text, int flags);

// One text per column (at least one: the item text of a list without
// columns), "title:\tcell" with withTitles; returns their count.
size_t GetListRowTexts(wxListCtrl* list, wxArrayString* texts, long row, bool withTitles);
size_t JoinListRowTexts(wxListCtrl* list, wxString* text, long row, bool withTitles,
                        wxChar separator);

bool SetListColumnTitle(wxListCtrl* list, int column, const wxString& title);
wxString GetListColumnTitle(wxListCtrl* list, int column);
// Makes the list have exactly these columns, keeping the widths of those it
// already had.
void SetListColumns(wxListCtrl* list, const wxArrayString& titles);
void SetListColumnsByIndex(wxListCtrl* list, const wxArrayString& allTitles,
                           const wxArrayInt& indexes);
// The column's header image (-1 none), from the list's small image list.
bool SetListColumnImage(wxListCtrl* list, int column, int image);
