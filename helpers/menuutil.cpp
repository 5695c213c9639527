/*
 * Gathers small free functions for controls, item containers, book controls, menus and dialogs.
 * Several build on each other: a lookup returns an index or -1, and a select or remove function
 * acts on it. Tool-bar pop-ups take a rectangle from GetToolRectOf and turn it into a corner with
 * ToolMenuPoint, except that PopupMenuBelowTool places menus for control tools itself. Two pieces
 * of state outlive a call: the menu PopupMenuTracked is showing, and the GTK functions looked up
 * on first use for password display and length limits.
 */
#include "helpers/menuutil.h"

#include <algorithm>

#include <wx/checklst.h>
#include <wx/renderer.h>

#include <dlfcn.h>
#include <glib-object.h>

#include <wx/aui/auibar.h>
#include <wx/bookctrl.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include "helpers/listhelpers.h"
#include "helpers/shortcutmenu.h"
#include "helpers/winplacement.h"

namespace {

// Not owned; set only while PopupMenuTracked is running.
wxMenu* s_trackedMenu = nullptr;

// GTK entry calls, looked up in the toolkit already loaded by wx (the
// development headers of GTK are not needed for two calls).
struct GtkEntryCalls {
  GType (*getType)() = nullptr;
  void (*setVisibility)(void*, gboolean) = nullptr;
  gboolean (*getVisibility)(void*) = nullptr;
  gint (*getMaxLength)(void*) = nullptr;
  GtkEntryCalls() {
    // RTLD_DEFAULT searches the libraries already loaded into the process; a symbol not found
    // gives a null pointer, which has to be tested before a call.
    getType = reinterpret_cast<GType (*)()>(dlsym(RTLD_DEFAULT, "gtk_entry_get_type"));
    setVisibility = reinterpret_cast<void (*)(void*, gboolean)>(
        dlsym(RTLD_DEFAULT, "gtk_entry_set_visibility"));
    getVisibility =
        reinterpret_cast<gboolean (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_entry_get_visibility"));
    getMaxLength =
        reinterpret_cast<gint (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_entry_get_max_length"));
  }
  // getMaxLength is left out because masking works without it; GetTextMaxLength tests that pointer
  // itself.
  bool ok() const { return getType && setVisibility && getVisibility; }
};

// The function-local static runs the lookups once, at the first call, rather than at program
// start.
const GtkEntryCalls& Gtk() {
  static const GtkEntryCalls calls;
  return calls;
}

// The GtkEntry of a single-line text control, or none.
void* EntryOf(wxTextCtrl* text) {
  // ok() has to come before the type check below, which calls getType.
  if (!text || text->IsMultiLine() || !Gtk().ok()) return nullptr;
  void* widget = text->GetHandle();
  // The GTK calls take an untyped pointer, so the widget's real type is confirmed before it is
  // handed out.
  if (!widget || !G_TYPE_CHECK_INSTANCE_TYPE(widget, Gtk().getType())) return nullptr;
  return widget;
}

}  // namespace

// A null control fails every cast and gives false. SetValue sends a text event as if the user had
// typed, so handlers bound to the control run.
bool SetControlText(wxControl* control, const wxString& text) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(control)) {
    t->SetValue(text);
  } else if (auto* c = dynamic_cast<wxComboBox*>(control)) {
    c->SetValue(text);
  } else if (dynamic_cast<wxStaticBox*>(control) || dynamic_cast<wxRadioButton*>(control) ||
             dynamic_cast<wxStaticText*>(control)) {
    control->SetLabel(text);
  } else {
    return false;
  }
  return true;
}

bool SetTextSelection(wxControl* control, long from, long to) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(control)) {
    t->SetSelection(from, to);
  } else if (auto* c = dynamic_cast<wxComboBox*>(control)) {
    c->SetSelection(from, to);
  } else {
    return false;
  }
  return true;
}

void SetPasswordMode(wxTextCtrl* text, bool on) {
  // GTK stores visibility, the reverse of password mode, hence the swapped values.
  if (void* entry = EntryOf(text)) Gtk().setVisibility(entry, on ? FALSE : TRUE);
  long style = text->GetWindowStyleFlag();
  // The call below names the wxWindowBase version, which bypasses virtual dispatch, so no override
  // of the style setter reacts to the changed bit.
  style = on ? (style | wxTE_PASSWORD) : (style & ~wxTE_PASSWORD);
  // The style bit only records the mode; the entry above does the masking.
  text->wxWindowBase::SetWindowStyleFlag(style);
  text->Refresh();
}

// A control without a GtkEntry, such as a multi-line one, counts as visible.
bool IsTextVisible(wxTextCtrl* text) {
  void* entry = EntryOf(text);
  return entry ? Gtk().getVisibility(entry) != FALSE : true;
}

int GetTextMaxLength(wxTextCtrl* text) {
  void* entry = EntryOf(text);
  return entry && Gtk().getMaxLength ? Gtk().getMaxLength(entry) : 0;
}

// The colour is set once from the present state, so this has to be called again after SetEditable
// changes it.
void SetTextColourByState(wxTextCtrl* text) {
  text->SetForegroundColour(wxSystemSettings::GetColour(
      text->IsEditable() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
}

// The rows are taken out and added again after the colour change. Only their strings are carried
// over, not the selection or client data.
void SetListBoxBackground(wxListBox* box, const wxColour& colour) {
  box->SetBackgroundColour(colour);
  const wxArrayString items = box->GetStrings();
  box->Clear();
  if (!items.empty()) box->Append(items);
}

void FitListBoxToItems(wxListBox* box) {
  if (!box) return;
  int width = 0, height = 0, descent = 0, leading = 0;
  // "Yy" has both a tall letter and one reaching below the baseline.
  box->GetTextExtent("Yy", &width, &height, &descent, &leading);
  int rows = static_cast<int>(box->GetCount());
  // The height taken by borders, added back below because the size set is the outer one.
  const int frame = box->GetSize().y - box->GetClientSize().y;
  const wxSize min = box->GetMinSize();
  // A minimum size set earlier fixes the width; otherwise the best size gives it.
  const int w = (min.x > 0 && min.y > 0) ? min.x : box->GetBestSize().x;
  int rowHeight = height + descent + leading;
#ifdef __WXGTK__
  // GTK draws the rows as a tree view's, padded above and below, and a check
  // list's rows hold a check box that may be taller than the text.
  if (dynamic_cast<wxCheckListBox*>(box))
    rowHeight = std::max(height, wxRendererNative::Get().GetCheckBoxSize(box).y);
  rowHeight += 6;
  // The list's scroll bar, shown or not, asks for about the height of three
  // rows: a list of one or two rows laid out shorter than that makes GTK
  // complain of a scroll bar given less room than it needs.
  rows = std::max(rows, 3);
#endif
  // On GTK, one plain row with height 17, descent 4 and no leading gives 21 + 6 = 27; counted as
  // three rows that is 81, and with a frame of 2 the result is 81 + 2 + 4 = 87. SetInitialSize
  // also makes this the minimum size, which sizers then respect.
  box->SetInitialSize(wxSize(w, rowHeight * rows + frame + 4));
}

void ExpandAllTreeItems(wxTreeCtrl* tree) { tree->ExpandAll(); }

// x and y are an earlier view start in scroll units, not pixels; equal values mean nothing moved
// and no repaint is requested.
bool RefreshIfScrolled(wxScrolledWindow* window, int x, int y, bool erase) {
  if (window->GetViewStart() == wxPoint(x, y)) return false;
  window->Refresh(erase);
  return true;
}

int FindBookPage(wxBookCtrlBase* book, wxWindow* page) {
  if (!book || !page) return -1;
  return book->FindPage(page);
}

// SetSelection sends the page-changing events, so their handlers run and may veto the change.
bool SelectBookPage(wxBookCtrlBase* book, wxWindow* page) {
  const int index = FindBookPage(book, page);
  if (index < 0) return false;
  book->SetSelection(static_cast<size_t>(index));
  return true;
}

// Compares pointers, not what they point to; with duplicates the first item wins.
int FindClientData(wxItemContainer* container, void* data) {
  for (unsigned i = 0; i < container->GetCount(); ++i)
    if (container->GetClientData(i) == data) return static_cast<int>(i);
  return -1;
}

// Null can mean no selection or an item whose data is null, so TransferClientData tests the
// selection itself.
void* GetSelectedClientData(wxItemContainer* container) {
  const int selection = container->GetSelection();
  return selection == wxNOT_FOUND ? nullptr : container->GetClientData(selection);
}

bool SelectClientData(wxItemContainer* container, void* data) {
  const int index = FindClientData(container, data);
  if (index < 0) return false;
  container->SetSelection(index);
  return true;
}

// With nothing selected, reading returns false and leaves data untouched; writing returns false
// when no item carries the pointer.
bool TransferClientData(wxItemContainer* container, bool fromWindow, void*& data) {
  if (!fromWindow) return SelectClientData(container, data);
  if (container->GetSelection() == wxNOT_FOUND) return false;
  data = GetSelectedClientData(container);
  return true;
}

int AppendWithClientData(wxItemContainer* container, const wxString& text, void* data) {
  return container->Append(text, data);
}

// Each item carries its key code as client data, so SelectClientData can find a key by code: "A"
// is stored as 65. Groups are appended in a fixed order whatever the flags.
void FillKeyChoices(wxItemContainer* container, int flags) {
  if (flags & KEY_CHOICE_LETTERS)
    for (int c = 'A'; c <= 'Z'; ++c) container->Append(wxString(wxUniChar(c)), wxUIntToPtr(c));
  if (flags & KEY_CHOICE_DIGITS)
    for (int c = '0'; c <= '9'; ++c) container->Append(wxString(wxUniChar(c)), wxUIntToPtr(c));
  if (flags & KEY_CHOICE_FUNCTION)
    for (int code = WXK_F1; code <= WXK_F12; ++code)
      container->Append(FormatKeyText(0, code), wxUIntToPtr(code));
  if (flags & (KEY_CHOICE_NAMED | KEY_CHOICE_MODIFIERS)) {
    int code = 0;
    wxString name;
    for (int row = 0; GetKeyNameEntry(row, code, name); ++row) {
      // Relies on WXK_SHIFT, WXK_ALT and WXK_CONTROL being consecutive codes. One pass serves both
      // groups: with only KEY_CHOICE_NAMED set, these three rows are passed over.
      const bool modifier = code >= WXK_SHIFT && code <= WXK_CONTROL;
      if (flags & (modifier ? KEY_CHOICE_MODIFIERS : KEY_CHOICE_NAMED))
        container->Append(name, wxUIntToPtr(code));
    }
  }
}

// PopupMenu returns only once the menu is closed. Restoring the previous pointer instead of null
// keeps an outer menu tracked when a second one opens during the first.
bool PopupMenuTracked(wxWindow* window, wxMenu* menu, const wxPoint& point) {
  wxMenu* previous = s_trackedMenu;
  s_trackedMenu = menu;
  const bool result = window->PopupMenu(menu, point);
  s_trackedMenu = previous;
  return result;
}

wxMenu* GetTrackedPopupMenu() { return s_trackedMenu; }

bool GetToolRectOf(wxWindow* toolBar, int id, wxRect& rect) {
  if (auto* aui = dynamic_cast<wxAuiToolBar*>(toolBar)) {
    if (!aui->FindTool(id)) return false;
    rect = aui->GetToolRect(id);
    // A tool that exists but has an empty rectangle also gives false, as there is nowhere to place
    // a menu.
    return !rect.IsEmpty();
  }
  auto* bar = dynamic_cast<wxToolBarBase*>(toolBar);
  if (!bar) return false;
  wxToolBarToolBase* tool = bar->FindById(id);
  if (!tool) return false;
  if (tool->IsControl() && tool->GetControl()) {
    rect = tool->GetControl()->GetRect();
    return true;
  }
  // A native GTK tool bar does not tell where a tool is; the tool was just
  // clicked, so the mouse is over it: take the bar's row at the mouse.
  const wxPoint mouse = bar->ScreenToClient(wxGetMousePosition());
  // One pixel wide, so left and right edge coincide: with the mouse at x 120 and a bar 36 high,
  // ToolMenuPoint gives x 120 with or without TOOL_MENU_LEFT, and y 35 without TOOL_MENU_TOP.
  rect = wxRect(mouse.x, 0, 1, bar->GetClientSize().y);
  return true;
}

namespace {

// Without flags this is the bottom right corner. GetRight and GetBottom are the last pixels
// inside: a tool at (10, 2) sized 24 by 24 gives (33, 25), and TOOL_MENU_LEFT makes it (10, 25).
wxPoint ToolMenuPoint(const wxRect& tool, int flags) {
  return wxPoint((flags & TOOL_MENU_LEFT) ? tool.x : tool.GetRight(),
                 (flags & TOOL_MENU_TOP) ? tool.y : tool.GetBottom());
}

void PressTool(wxWindow* toolBar, int id, bool press) {
  if (auto* aui = dynamic_cast<wxAuiToolBar*>(toolBar)) {
    aui->SetToolSticky(id, press);
    aui->Refresh(false);
  } else if (auto* bar = dynamic_cast<wxToolBarBase*>(toolBar)) {
    wxToolBarToolBase* tool = bar->FindById(id);
    // Only a tool that can be toggled has a pressed state to set; a plain button is left alone.
    if (tool && tool->CanBeToggled()) bar->ToggleTool(id, press);
  }
}

}  // namespace

// The tool looks pressed while the menu is open, since PopupMenuTracked blocks until it closes;
// the release at the end runs even if no menu was shown.
void PopupMenuBelowTool(wxWindow* toolBar, int id, wxMenu* menu, int flags, bool press) {
  if (press) PressTool(toolBar, id, true);
  auto* bar = dynamic_cast<wxToolBarBase*>(toolBar);
  wxToolBarToolBase* tool = bar ? bar->FindById(id) : nullptr;
  wxRect rect;
  if (tool && tool->IsControl() && tool->GetControl()) {
    wxControl* control = tool->GetControl();
    // For a control tool the menu opens at the control's own top right corner, in its coordinates,
    // and flags plays no part.
    PopupMenuTracked(control, menu, wxPoint(control->GetClientSize().x, 0));
  } else if (GetToolRectOf(toolBar, id, rect)) {
    PopupMenuTracked(toolBar, menu, ToolMenuPoint(rect, flags));
  }
  if (press) PressTool(toolBar, id, false);
}

void PopupToolMenu(wxWindow* toolBar, int id, wxMenu* menu) {
  // The menu opens at the tool's left edge and, as TOOL_MENU_TOP is not set, at its bottom.
  PopupMenuBelowTool(toolBar, id, menu, TOOL_MENU_LEFT | 0x80, true);
}

// A missing tool gives the same wxID_NONE as a dismissed menu, so callers need one test for both.
int GetPopupSelectionBelowTool(wxWindow* toolBar, int id, wxMenu* menu, int flags) {
  wxRect rect;
  if (!GetToolRectOf(toolBar, id, rect)) return wxID_NONE;
  return GetPopupMenuSelectionFromUser(toolBar, menu, ToolMenuPoint(rect, flags));
}

int FindMenuIndexOfItem(wxMenuBar* menuBar, int id) {
  // Has to come before the search, which sees only the items the menus hold by then.
  FillMenuBar(menuBar);
  for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
    if (menuBar->GetMenu(i)->FindItem(id)) return static_cast<int>(i);
  return -1;
}

// raw keeps the mnemonic marks, as in "&File"; otherwise they are stripped to "File". An index out
// of range gives an empty string.
wxString GetMenuBarLabel(wxMenuBar* menuBar, int index, bool raw) {
  if (index < 0 || static_cast<size_t>(index) >= menuBar->GetMenuCount()) return wxString();
  return raw ? menuBar->GetMenuLabel(index) : menuBar->GetMenuLabelText(index);
}

// Flags must match exactly: looking for Ctrl+S does not find Ctrl+Shift+S.
int FindAcceleratorByKey(const wxAcceleratorArray& list, int flags, int keyCode) {
  for (size_t i = 0; i < list.GetCount(); ++i)
    if (list[i].GetFlags() == flags && list[i].GetKeyCode() == keyCode) return static_cast<int>(i);
  return -1;
}

// Removes the first match only; indexes after it move down by one, so any kept from before are
// stale.
bool RemoveAcceleratorByKey(wxAcceleratorArray& list, int flags, int keyCode) {
  const int index = FindAcceleratorByKey(list, flags, keyCode);
  if (index < 0) return false;
  list.RemoveAt(static_cast<size_t>(index));
  return true;
}

// Returns true only when the user confirms. On cancel, or with no choices, *selection keeps its
// value; a null selection is allowed and the chosen index is then not reported.
bool ShowSingleChoiceDialog(int* selection, const wxString& message, const wxString& caption,
                            const wxArrayString& choices, wxWindow* parent, int x, int y) {
  if (choices.empty()) return false;
  wxSingleChoiceDialog dialog(parent, message, caption, choices, static_cast<void**>(nullptr),
                              wxCHOICEDLG_STYLE, wxPoint(x, y));
  // A few choices show without scrolling; GTK also complains of a list
  // first laid out smaller than its scroll bar needs.
  if (choices.GetCount() <= 12)
    for (wxWindow* child : dialog.GetChildren())
      if (auto* list = dynamic_cast<wxListBox*>(child)) {
        FitListBoxToItems(list);
        // The list's new minimum size changes what the dialog needs, so it is fitted again before
        // being centred.
        dialog.Fit();
      }
  CentreDialog(&dialog, false);
  // With three choices, 1 and 2 are preselected here; 0, negative values and 3 leave the dialog's
  // own initial selection.
  if (selection && *selection >= 1 && *selection < static_cast<int>(choices.GetCount()))
    dialog.SetSelection(*selection);
  if (dialog.ShowModal() != wxID_OK) return false;
  if (selection) *selection = dialog.GetSelection();
  return true;
}
