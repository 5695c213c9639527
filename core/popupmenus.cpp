/*
 * Shows XRC menus as pop-ups, either by returning the chosen id or by passing the command on to a
 * tool bar. An index becomes an XRC name, and the menu loaded under that name is handed to a clone
 * step that adds bitmaps. Each show function owns the copy it gets and deletes it after the menu
 * has closed, so nothing is kept between calls.
 */
#include "core/popupmenus.h"

#include <wx/menu.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/cmdbitmaps.h"
#include "helpers/listhelpers.h"
#include "helpers/menuutil.h"
#include "helpers/shortcutmenu.h"

namespace {

// The position in this array is the PopupMenuIndex value: POPUP_COPY is 7 and picks "popup_copy".
// Reordering one without the other opens the wrong menu, and raising the count without adding a
// name leaves a null pointer at the end.
const char* const kPopupMenuNames[POPUP_MENU_COUNT] = {
    "popup_stop",     "popup_drive",    "popup_tray",    "popup_ov",
    "popup_toolbars", "popup_taskmenu", "popup_rowcell", "popup_copy",
    "popup_copysave", "popup_listview", "popup_pane",    "popup_tree",
};

wxMenu* LoadNamedMenu(const wxString& name, const wxBitmapMap* bitmaps) {
  wxMenu* menu = wxXmlResource::Get()->LoadMenu(name);
  if (!menu) return nullptr;
  return CloneMenuWithBitmaps(menu, bitmaps ? bitmaps : GetAppBitmapMap(), true);
}

// Pop-up menus under tools show the keys of the main window.
void AddMainShortcutTexts(wxMenu* menu) {
  wxAcceleratorArray entries;
  BuildMainAccelerators(entries, true, nullptr);
  SetMenuAcceleratorTexts(menu, entries);
}

}  // namespace

// The empty name is the sign for a bad index that LoadPopupMenu and PopupMenuUnderTool test, so no
// lookup in the XRC resources is made for it.
wxString GetPopupMenuName(int index) {
  if (index < 0 || index >= POPUP_MENU_COUNT) return wxString();
  return kPopupMenuNames[index];
}

wxMenu* LoadPopupMenu(int index, const wxBitmapMap* bitmaps) {
  const wxString name = GetPopupMenuName(index);
  if (name.empty()) return nullptr;
  return LoadNamedMenu(name, bitmaps);
}

int PopupMenuByIndex(wxWindow* window, const wxBitmapMap* bitmaps, int index) {
  wxMenu* menu = LoadPopupMenu(index, bitmaps);
  if (!menu) return wxID_NONE;
  const int id = GetPopupMenuSelectionFromUser(window, menu, wxDefaultPosition);
  delete menu;
  return id;
}

bool PopupCopyMenu(wxWindow* window, const wxBitmapMap* bitmaps, int commandId) {
  wxMenu* menu = LoadPopupMenu(POPUP_COPY, bitmaps);
  if (!menu) return false;
  size_t position = 0;
  if (wxMenuItem* copy = menu->FindChildItem(wxID_COPY, &position)) {
    // The new item takes everything it needs from the old one before Destroy deletes that one.
    // With Copy at position 2, Destroy moves the later items up and Insert at 2 pushes them back,
    // so the order stays.
    auto* replacement =
        new wxMenuItem(menu, commandId, copy->GetItemLabel(), copy->GetHelp(), copy->GetKind());
    if (copy->GetBitmap().IsOk()) replacement->SetBitmap(copy->GetBitmap());
    menu->Destroy(copy);
    menu->Insert(position, replacement);
  }
  const int id = GetPopupMenuSelectionFromUser(window, menu, wxDefaultPosition);
  delete menu;
  // A closed menu yields wxID_NONE, which must not count as a choice even if commandId has that
  // same value.
  return id != wxID_NONE && id == commandId;
}

bool PopupNamedMenuUnderTool(wxWindow* toolBar, int toolId, const wxString& menuName,
                             const wxBitmapMap* bitmaps, int flags) {
  wxMenu* menu = LoadNamedMenu(menuName, bitmaps);
  if (!menu) return false;
  AddMainShortcutTexts(menu);
  // The tool stays pressed while its menu is open; the chosen command goes
  // to the bar's handlers like a click.
  PopupMenuBelowTool(toolBar, toolId, menu, flags, true);
  delete menu;
  return true;
}

void PopupMenuUnderTool(wxWindow* toolBar, int toolId, int menuIndex, const wxBitmapMap* bitmaps) {
  const wxString name = GetPopupMenuName(menuIndex);
  if (!name.empty()) PopupNamedMenuUnderTool(toolBar, toolId, name, bitmaps);
}
