// Free helpers over controls, item containers, book controls and menus:
// control texts of any kind, password display, client-data selection, list
// box fitting, the key-choice lists of the hot-key settings, pop-up menus
// under tool-bar buttons, menu-bar labels, accelerator lookups and the
// single-choice dialog.
#pragma once

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "helpers/keys.h"

class wxBookCtrlBase;
class wxColour;
class wxControl;
class wxItemContainer;
class wxListBox;
class wxMenu;
class wxMenuBar;
class wxScrolledWindow;
class wxTextCtrl;
class wxTreeCtrl;
class wxWindow;

// wxTextCtrl and wxComboBox take the value; wxStaticBox, wxRadioButton and
// wxStaticText the label; any other control: false.
bool SetControlText(wxControl* control, const wxString& text);
bool SetTextSelection(wxControl* control, long from, long to);
// Masks (on) or shows (off) the text of a control made with wxTE_PASSWORD;
// the desktop's own masking character is kept for every control.
void SetPasswordMode(wxTextCtrl* text, bool on);
// Whether a single-line text control shows its text (false when masked).
bool IsTextVisible(wxTextCtrl* text);
// The length limit of a single-line text control (SetMaxLength); 0 when it
// has none.
int GetTextMaxLength(wxTextCtrl* text);
void SetTextColourByState(wxTextCtrl* text);
void SetListBoxBackground(wxListBox* box, const wxColour& colour);
void FitListBoxToItems(wxListBox* box);
void ExpandAllTreeItems(wxTreeCtrl* tree);
bool RefreshIfScrolled(wxScrolledWindow* window, int x, int y, bool erase);
int FindBookPage(wxBookCtrlBase* book, wxWindow* page);
bool SelectBookPage(wxBookCtrlBase* book, wxWindow* page);

int FindClientData(wxItemContainer* container, void* data);
void* GetSelectedClientData(wxItemContainer* container);
bool SelectClientData(wxItemContainer* container, void* data);
bool TransferClientData(wxItemContainer* container, bool fromWindow, void*& data);
int AppendWithClientData(wxItemContainer* container, const wxString& text, void* data);
// Key choices by flags: 1 letters, 2 digits, 4 F1 to F12, 8 the named keys
// other than the modifiers, 16 the modifiers Shift, Alt and Ctrl.
enum {
  KEY_CHOICE_LETTERS = 1,
  KEY_CHOICE_DIGITS = 2,
  KEY_CHOICE_FUNCTION = 4,
  KEY_CHOICE_NAMED = 8,
  KEY_CHOICE_MODIFIERS = 16,
};
void FillKeyChoices(wxItemContainer* container, int flags);

bool PopupMenuTracked(wxWindow* window, wxMenu* menu, const wxPoint& point);
// The menu PopupMenuTracked shows right now, or none.
wxMenu* GetTrackedPopupMenu();
// Flags of the pop-up position under a tool.
enum { TOOL_MENU_LEFT = 0x10, TOOL_MENU_TOP = 0x40 };
// The tool's rectangle in the bar's client coordinates: exact for AUI tool
// bars and control tools; for a native GTK tool bar, the cell under the
// mouse (the tool was just clicked). False when the bar has no such tool.
bool GetToolRectOf(wxWindow* toolBar, int id, wxRect& rect);
void PopupMenuBelowTool(wxWindow* toolBar, int id, wxMenu* menu, int flags, bool press);
void PopupToolMenu(wxWindow* toolBar, int id, wxMenu* menu);
int GetPopupSelectionBelowTool(wxWindow* toolBar, int id, wxMenu* menu, int flags);
int FindMenuIndexOfItem(wxMenuBar* menuBar, int id);
wxString GetMenuBarLabel(wxMenuBar* menuBar, int index, bool raw);
int FindAcceleratorByKey(const wxAcceleratorArray& list, int flags, int keyCode);
bool RemoveAcceleratorByKey(wxAcceleratorArray& list, int flags, int keyCode);

bool ShowSingleChoiceDialog(int* selection, const wxString& message, const wxString& caption,
                            const wxArrayString& choices, wxWindow* parent, int x, int y);
