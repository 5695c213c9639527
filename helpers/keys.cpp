/*
 * Turns key codes and modifier flags into display text and puts lists of shortcuts to work in
 * windows, menu bars and tool tips. One table of key names serves the lookups by row and by code
 * as well as the modifier names, which are reached through fixed row numbers. A tool tip runs from
 * the list through GetAcceleratorText to FormatKeyText, while menu labels bypass the table and
 * take the toolkit's raw text. The translated names are cached at first use, so the translations
 * must be loaded before that.
 */
#include "helpers/keys.h"

#include <cwctype>
#include <vector>

#include <wx/arrimpl.cpp>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include "helpers/stocktext.h"

// Generates the code that copies and deletes the entries, so it has to follow wx/arrimpl.cpp and
// see the full entry class.
WX_DEFINE_OBJARRAY(wxAcceleratorArray)

namespace {

// The "{key}" prefix is part of the string looked up in the translations, so it can be removed
// only after translating.
struct KeyRow {
  int code;
  const char* name;
};
// The order is fixed: callers use row numbers, and kCtrlRow, kAltRow and kShiftRow point at rows
// 5, 6 and 7. A row inserted above them would make FormatKeyText print wrong modifiers. The two
// Page Up keys share the name "PgUp", so a name does not identify one code.
const KeyRow kKeyNames[] = {
    {WXK_UP, "{key}Up"},
    {WXK_DOWN, "{key}Down"},
    {WXK_LEFT, "{key}Left"},
    {WXK_RIGHT, "{key}Right"},
    {WXK_ESCAPE, "{key}Escape"},
    {WXK_CONTROL, "{key}Ctrl"},
    {WXK_ALT, "{key}Alt"},
    {WXK_SHIFT, "{key}Shift"},
    {WXK_SPACE, "{key}Space"},
    {WXK_INSERT, "{key}Insert"},
    {WXK_NUMPAD_PAGEUP, "{key}PgUp"},
    {WXK_NUMPAD_PAGEDOWN, "{key}PgDn"},
    {WXK_NUMPAD_HOME, "{key}Home"},
    {WXK_NUMPAD_END, "{key}End"},
    {WXK_RETURN, "{key}Enter"},
    {WXK_DELETE, "{key}Del"},
    {WXK_BACK, "{key}Back"},
    {WXK_NUMPAD_MULTIPLY, "{key}Num*"},
    {WXK_NUMPAD_ADD, "{key}Num+"},
    {WXK_NUMPAD_SUBTRACT, "{key}Num-"},
    {WXK_NUMPAD_DIVIDE, "{key}Num/"},
    {WXK_PAGEUP, "{key}PgUp"},
    {WXK_PAGEDOWN, "{key}PgDn"},
    {WXK_HOME, "{key}Home"},
    {WXK_END, "{key}End"},
    {WXK_NUMPAD_ENTER, "{key}NumEnter"},
};
constexpr int kKeyRows = WXSIZEOF(kKeyNames);
constexpr int kCtrlRow = 5, kAltRow = 6, kShiftRow = 7;

// Translated once, on first use, and kept with their contexts.
const std::vector<wxString>& TranslatedKeyNames() {
  // A later change of language does not reach this list, since a static local is filled just once.
  static const std::vector<wxString> names = [] {
    std::vector<wxString> list;
    for (const KeyRow& row : kKeyNames) list.push_back(wxGetTranslation(row.name));
    return list;
  }();
  return names;
}

// Works on a copy, because stripping the context changes its argument and the cached name must
// keep its own. The row is not checked here; callers pass one inside the table.
wxString RowName(int row) {
  wxString name = TranslatedKeyNames()[row];
  StripTranslationContext(name);
  return name;
}

}  // namespace

bool GetKeyNameEntry(int row, int& code, wxString& name) {
  // A row outside the table leaves code and name as they were, so a caller can count up from 0
  // until false.
  if (row < 0 || row >= kKeyRows) return false;
  code = kKeyNames[row].code;
  name = RowName(row);
  return true;
}

bool GetKeyName(int code, wxString& name) {
  for (int row = 0; row < kKeyRows; ++row) {
    if (kKeyNames[row].code == code) {
      name = RowName(row);
      return true;
    }
  }
  return false;
}

wxString FormatKeyText(int flags, int keyCode) {
  wxString text;
  const struct {
    int flag;
    int row;
  } modifiers[] = {{wxACCEL_CTRL, kCtrlRow}, {wxACCEL_ALT, kAltRow}, {wxACCEL_SHIFT, kShiftRow}};
  // The array order, not the order of the flag bits, decides the text. Ctrl and Shift with 'S'
  // grow as "Ctrl", "Ctrl+Shift", "Ctrl+Shift+" and "Ctrl+Shift+S".
  for (const auto& m : modifiers) {
    if (!(flags & m.flag)) continue;
    if (!text.empty()) text += "+";
    text += RowName(m.row);
  }
  if (!text.empty()) text += "+";
  if (keyCode >= WXK_F1 && keyCode <= WXK_F24) {
    // Function key codes are consecutive, so WXK_F1 + 4 gives 4 + 1 and the name F5.
    text += wxGetTranslation(wxString::Format("{key}F%d", keyCode - WXK_F1 + 1));
    StripTranslationContext(text);
    return text;
  }
  wxString name;
  // The table is asked before the code is taken as a character, since Space, Enter and Del have
  // positive codes too and would otherwise add a blank or control character. A letter is shown in
  // upper case, so 'a' gives "A".
  if (GetKeyName(keyCode, name)) {
    text += name;
  } else if (keyCode > 0) {
    // No key (code 0) adds nothing rather than a zero character.
    text += wxUniChar(static_cast<unsigned>(std::towupper(static_cast<wint_t>(keyCode))));
  }
  return text;
}

wxString GetAcceleratorText(const wxAcceleratorEntry& entry) {
  return FormatKeyText(entry.GetFlags(), entry.GetKeyCode());
}

wxString GetMenuAcceleratorText(const wxAcceleratorEntry& entry) {
  // An entry without a key gives no text, so nothing would follow the tab in the label.
  if (entry.GetKeyCode() <= 0) return wxString();
  // GTK keeps Ctrl+Tab for moving the focus and refuses it in a menu (with
  // a complaint at every start); the frame's own key handling takes it.
  if ((entry.GetKeyCode() == WXK_TAB || entry.GetKeyCode() == WXK_NUMPAD_TAB) &&
      (entry.GetFlags() & wxACCEL_CTRL))
    return wxString();
  return entry.ToRawString();
}

wxAcceleratorEntry StandardAcceleratorFor(int id) {
  // Ids handled here take precedence over the toolkit's stock accelerators. Cases that set just
  // the key keep flags at 0, a key without modifiers.
  int flags = 0, key = 0;
  switch (id) {
    case wxID_CLOSE:
      flags = wxACCEL_CTRL;
      key = 'W';
      break;
    case wxID_SAVEAS:
      flags = wxACCEL_CTRL | wxACCEL_SHIFT;
      key = 'S';
      break;
    case wxID_EXIT:
      flags = wxACCEL_CTRL;
      key = 'Q';
      break;
    case wxID_UNDO:
      flags = wxACCEL_CTRL;
      key = 'Z';
      break;
    case wxID_REDO:
      flags = wxACCEL_CTRL;
      key = 'Y';
      break;
    case wxID_HELP: key = WXK_F1; break;
    case wxID_PRINT:
      flags = wxACCEL_CTRL;
      key = 'P';
      break;
    case wxID_PREVIEW:
      flags = wxACCEL_CTRL | wxACCEL_SHIFT;
      key = 'P';
      break;
    case wxID_ABOUT:
      flags = wxACCEL_SHIFT;
      key = WXK_F1;
      break;
    case wxID_PREFERENCES:
      flags = wxACCEL_CTRL;
      key = WXK_F9;
      break;
    case wxID_CLEAR: key = WXK_DELETE; break;
    case wxID_SELECTALL:
      flags = wxACCEL_CTRL;
      key = 'A';
      break;
    case wxID_REPLACE:
      flags = wxACCEL_CTRL;
      key = 'H';
      break;
    case wxID_PROPERTIES:
      flags = wxACCEL_ALT;
      key = WXK_RETURN;
      break;
    case wxID_FORWARD:
      flags = wxACCEL_ALT;
      key = WXK_RIGHT;
      break;
    case wxID_BACKWARD:
      flags = wxACCEL_ALT;
      key = WXK_LEFT;
      break;
    case wxID_REFRESH: key = WXK_F5; break;
    case wxID_ICONIZE_FRAME:
      flags = wxACCEL_ALT;
      key = WXK_F11;
      break;
    default:
      // XRC ids are handed out at run time and cannot be case labels, so this one is compared in
      // the default branch.
      if (id == wxXmlResource::GetXRCID("goto")) {
        flags = wxACCEL_CTRL;
        key = 'G';
        break;
      }
      return wxGetStockAccelerator(id);
  }
  // The id is stored as the entry's command, which FindAcceleratorEntry and the tool tips later
  // match on.
  return wxAcceleratorEntry(flags, key, id);
}

int FindAcceleratorEntry(const wxAcceleratorArray& list, int id) {
  for (size_t i = 0; i < list.GetCount(); ++i)
    if (list[i].GetCommand() == id) return static_cast<int>(i);
  return -1;
}

namespace {

wxAcceleratorTable MakeTable(const wxAcceleratorArray& list) {
  // The object array holds pointers to its entries, but the table constructor wants them side by
  // side in memory. The table keeps its own copies, so the vector may end with this function.
  std::vector<wxAcceleratorEntry> entries;
  for (size_t i = 0; i < list.GetCount(); ++i) entries.push_back(list[i]);
  return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

}  // namespace

void SetAcceleratorEntries(wxWindow* window, const wxAcceleratorArray& list) {
  if (!window) return;
  // Replaces the window's former table rather than adding to it, so the list must be complete.
  window->SetAcceleratorTable(MakeTable(list));
}

void SetMenuBarAcceleratorTable(wxMenuBar* menuBar, const wxAcceleratorArray& list) {
  if (!menuBar) return;
  wxAcceleratorTable table = list.IsEmpty() ? wxNullAcceleratorTable : MakeTable(list);
  menuBar->SetAcceleratorTable(table);
  // A bar not yet attached has no frame, and then just the bar gets the table. Otherwise the
  // frame's former table is replaced.
  if (wxFrame* frame = menuBar->GetFrame()) frame->SetAcceleratorTable(table);
}

wxString MakeToolTipWithAccelerator(const wxString& label, const wxAcceleratorArray& list, int id) {
  if (label.empty() || list.IsEmpty()) return label;
  wxString keys;
  for (size_t i = 0; i < list.GetCount(); ++i) {
    if (list[i].GetCommand() != id) continue;
    if (!keys.empty()) keys += "   ";
    // With entries for Ctrl+C and Ctrl+Insert under one id, "Copy" becomes "Copy (Ctrl+C
    // Ctrl+Insert)".
    keys += GetAcceleratorText(list[i]);
  }
  if (keys.empty()) return label;
  return label + " (" + keys + ")";
}

void SetToolShortHelpWithAccelerator(wxToolBarToolBase* tool, const wxString& label,
                                     const wxAcceleratorArray& list) {
  // An empty label leaves the tool's present tip alone.
  if (!tool || label.empty()) return;
  wxString help = MakeToolTipWithAccelerator(label, list, tool->GetId());
  // Through the tool bar, so that a realised tool's native tip follows.
  if (wxToolBarBase* bar = tool->GetToolBar())
    bar->SetToolShortHelp(tool->GetId(), help);
  else
    tool->SetShortHelp(help);
}
