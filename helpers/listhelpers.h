// Free helpers over report list controls, check list boxes, item containers,
// pop-up menus and sizers, shared by the panes, settings pages, file
// operation dialogs and printouts.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxButton;
class wxCheckListBox;
class wxComboBox;
class wxControl;
class wxItemContainer;
class wxListCtrl;
class wxMenu;
class wxSizer;
class wxSizerItem;
class wxStdDialogButtonSizer;
class wxWindow;

wxString GetListItemText(wxListCtrl* list, long item, int column);
// item -1 clears every selection; false past the item count.
bool SelectListItem(wxListCtrl* list, long item, bool focus);
void RefreshListItem(wxListCtrl* list, long item, bool eraseBackground);
bool RefreshListSubItem(wxListCtrl* list, long item, int column, bool eraseBackground);
// The row rectangle narrowed to the column (offset by the widths before it).
bool GetSubItemRectEx(wxListCtrl* list, long item, int column, wxRect& rect);
// The toolkit's hit test; the column is the one under the point (-1 beyond
// the last column or when no row was hit).
long HitTestWithColumn(wxListCtrl* list, const wxPoint& point, int* flags, int* column);
long GetVisibleItemRange(wxListCtrl* list, long& first, long& end);
size_t GetColumnWidths(wxListCtrl* list, wxArrayInt& widths);
void SetColumnWidths(wxListCtrl* list, const wxArrayInt& widths);
long AppendListItem(wxListCtrl* list, const wxString& text, long data);
// One row per tab-separated line (empty parts give empty cells); with
// createColumns the columns are made for the first line and sized to their
// contents; with colonAfterFirst the first cell gets ":".
size_t FillListCtrlFromLines(wxListCtrl* list, const wxArrayString& lines, bool createColumns,
                             bool colonAfterFirst);

void CheckAllItems(wxCheckListBox* box, bool check);
unsigned TransferCheckListBox(wxCheckListBox* box, std::vector<bool>& checks, bool toArray);
void TransferItemContainerStrings(wxItemContainer* container, wxArrayString& strings, bool toArray);
void AppendStrings(wxItemContainer* container, const wxArrayString& strings);
int SelectComboStringFromValue(wxComboBox* combo);
wxString GetHeldControlText(wxControl* const* control);
bool SetHeldControlText(wxControl* const* control, const wxString& text);

// Shows the menu modally and returns the chosen command id without
// dispatching it; wxID_NONE (-3) when dismissed. The window's update-UI
// handlers do not touch the menu meanwhile.
int GetPopupMenuSelectionFromUser(wxWindow* window, wxMenu* menu, const wxPoint& position);
int IndexOfSizerItem(wxSizer* sizer, wxSizerItem* item);
void ClearSizerDeletingWindows(wxSizer* sizer);
wxButton* AddStdDialogButton(wxStdDialogButtonSizer* sizer, int id, const wxString& label);
