// Key names and accelerators: the translatable names of keys, the display
// text of a shortcut ("Ctrl+Shift+S"), the program's standard shortcuts, and
// installing lists of entries as accelerator tables and in tool tips.
//
// Shortcut texts name the modifiers in the order Ctrl, Alt, Shift joined by
// "+"; several shortcuts of one command are separated by three blanks.
#pragma once

#include <wx/accel.h>
#include <wx/dynarray.h>
#include <wx/string.h>

class wxMenuBar;
class wxToolBarToolBase;
class wxWindow;

// An owning list of accelerator entries; the order matters for tool tips and
// menu texts, where the entries of one command appear in list order.
WX_DECLARE_OBJARRAY(wxAcceleratorEntry, wxAcceleratorArray);

// Row 0 to 25 of the key name table (name translated, context removed);
// false past the table.
bool GetKeyNameEntry(int row, int& code, wxString& name);
// The name of the first row with the key code; false when none has it
// (function keys are not in the table).
bool GetKeyName(int code, wxString& name);
wxString FormatKeyText(int flags, int keyCode);
wxString GetAcceleratorText(const wxAcceleratorEntry& entry);
// The shortcut as it goes after the tab of a menu item's label: the toolkit
// reads that text back into a key (and draws its own label for it), so it is
// the toolkit's untranslated key name ("KP_Add"), never the program's
// display name ("Num+"), which the toolkit does not know.
wxString GetMenuAcceleratorText(const wxAcceleratorEntry& entry);
// The program's standard shortcut for a command id; other ids get the
// toolkit's stock accelerator (an empty entry when it has none).
wxAcceleratorEntry StandardAcceleratorFor(int id);
// Index of the first entry with the command id; -1 when none.
int FindAcceleratorEntry(const wxAcceleratorArray& list, int id);
// The list as the window's accelerator table (an empty list removes all).
void SetAcceleratorEntries(wxWindow* window, const wxAcceleratorArray& list);
// The list as the menu bar's accelerator table. Under GTK a menu bar never
// sees the keys typed in its frame, so the frame that holds the bar gets the
// same table.
void SetMenuBarAcceleratorTable(wxMenuBar* menuBar, const wxAcceleratorArray& list);
// label + " (" + the shortcut texts of id + ")", or label when id has none.
wxString MakeToolTipWithAccelerator(const wxString& label, const wxAcceleratorArray& list, int id);
void SetToolShortHelpWithAccelerator(wxToolBarToolBase* tool, const wxString& label,
                                     const wxAcceleratorArray& list);
