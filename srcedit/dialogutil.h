// What the editor's dialogs share: their layouts loaded from the program's XRC bundle (with the
// small pictures those layouts name), the row of standard buttons under their content, and the
// filling of a combo box from a history.
#pragma once

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxComboBox;
class wxDialog;
class wxPanel;
class wxStdDialogButtonSizer;
class wxWindow;

// The art ids under which the dialogs' pictures are offered to the layouts.
extern const char wxART_SREDIT_DIALOG_QUESTION[];
extern const char wxART_SREDIT_DIALOG_ARROW[];

// The dialogs' small pictures: 0 a 15 x 15 question mark, 1 a 5 x 9 arrow pointing right; the
// null bitmap for any other index.
wxBitmap wxSourceEditorDialogBitmaps(int index);

// The editor application's icons for a dialog's title bar.
class wxIconBundle;
wxIconBundle GetDialogIconBundle();

// Loads the named layout into the dialog (or the panel), its pictures available first. False
// when the bundle has no such layout or the window cannot be made.
bool LoadSourceEditorDialog(wxDialog* dialog, wxWindow* parent, const wxString& name);
bool LoadSourceEditorPanel(wxPanel* panel, wxWindow* parent, const wxString& name);

// The window's child with the id, as the class asked for; null when there is none of that class.
template <class T>
T* FindDialogChild(const wxWindow* window, int id);

// Appends the row of standard buttons to the window's sizer (a vertical sizer is made when the
// window has none): OK and Cancel for wxOK | wxCANCEL (OK the default), a single default
// "Cl&ose" with the Cancel id for wxCANCEL alone, and "&Apply" for wxAPPLY. The row.
wxStdDialogButtonSizer* AddDialogButtonSizer(wxWindow* window, long flags);

// The size the dialogs' sample editors are made at: GTK lays a new window out at the size it is
// made with before its sizer gives it its place, and an editor smaller than its scroll bars
// gives them a negative size.
extern const wxSize kSampleSize;

// Makes Tab and Shift+Tab go on to the next and previous control from a window that would
// take them as text (a read-only sample editor, which has nothing to do with a tab).
void LetTabLeave(wxWindow* window);

// Fills the combo box with the strings, in order, and shows the first (the newest history entry);
// an empty list leaves the box empty. Nothing for a null box.
void SetComboBoxStrings(const wxArrayString& strings, wxComboBox* combo);

// ----------------------------------------------------------------------------
#include <wx/window.h>

template <class T>
T* FindDialogChild(const wxWindow* window, int id) {
  return window ? dynamic_cast<T*>(window->FindWindow(id)) : nullptr;
}
