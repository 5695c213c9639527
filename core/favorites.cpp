/*
 * Keeps the list of favourite folders, builds their menu items and handles the menu's edit command
 * and enabling. The most recently constructed CFavorites registers itself as the current object,
 * and the free functions at the end work on that one. SetItems and Add finish with NotifyChanged,
 * while changes made through GetItems or SetPathSeparators tell nobody by themselves. Favourite n,
 * its command id and its place after the fixed menu items must stay in step.
 */
#include "core/favorites.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/drives.h"
#include "core/messages.h"
#include "core/services.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"
#include "helpers/xrcutil.h"

namespace {

CFavorites* g_current = nullptr;

// A folder name may hold '&'; doubled it shows as itself instead of marking
// the next character as the mnemonic.
wxString EscapeMnemonics(const wxString& text) {
  wxString escaped(text);
  escaped.Replace("&", "&&");
  return escaped;
}

}  // namespace

int GetFavoriteId(int n) { return XrcIdFromPattern("fav%d", n); }

int GetFavoriteIndex(int id) {
  for (int n = 0; n < FAVORITES_MAX; ++n)
    if (GetFavoriteId(n) == id) return n;
  return -1;
}

wxBEGIN_EVENT_TABLE(CFavorites, wxEvtHandler)
  EVT_MENU(XRCID("fav_edit"), CFavorites::OnEdit)
  EVT_UPDATE_UI(XRCID("fav_add"), CFavorites::OnUpdateAdd)
  EVT_UPDATE_UI(XRCID("fav_edit"), CFavorites::OnUpdateEdit)
wxEND_EVENT_TABLE()

CFavorites::CFavorites() { g_current = this; }

CFavorites::~CFavorites() {
  // A newer object may have taken over the pointer, and destroying an older one must not clear it.
  if (g_current == this) g_current = nullptr;
}

CFavorites* CFavorites::Get() { return g_current; }

void CFavorites::SetItems(const FavoriteArray& items) {
  m_items = items;
  NotifyChanged();
}

void CFavorites::NotifyChanged() {
  if (m_notify) m_notify();
}

bool CFavorites::Add(wxWindow* parent, const wxString& folder, bool ask) {
  // Only 26 command ids exist; a further favourite could never be opened
  // from the menu.
  if (m_items.size() >= FAVORITES_MAX) return false;
  FavoriteItem item;
  item.folder = folder;
  if (ask && !Service<CSettingsServices>().EditFavorite(parent, item, GetMessageText(250)))
    return false;
  m_items.push_back(item);
  NotifyChanged();
  return true;
}

wxString CFavorites::GetMenuText(const FavoriteItem& item) {
  if (item.alias.empty()) return item.folder;
  return wxString::Format("%s (%s:)", item.folder, item.alias);
}

void CFavorites::AppendMenuItem(wxMenu* menu, const wxString& text) {
  // The item count is the numbering: with only the 3 fixed items n is 0, with 5 items it is 2. A
  // menu shorter than the fixed part also gives 0.
  int n = static_cast<int>(menu->GetMenuItemCount()) - FAVORITES_MENU_FIXED;
  if (n < 0) n = 0;
  menu->Append(GetFavoriteId(n), MakeMruMenuLabel(n, EscapeMnemonics(text)), wxString(),
               wxITEM_NORMAL);
}

void CFavorites::FillMenu(wxMenu* menu) const {
  if (!menu) return;
  while (menu->GetMenuItemCount() > FAVORITES_MENU_FIXED)
    menu->Destroy(menu->FindItemByPosition(menu->GetMenuItemCount() - 1));
  size_t shown = 0;
  for (const FavoriteItem& item : m_items) {
    // SetItems does not limit the list, so the limit is applied here: items 0 to 25 are appended
    // and the loop stops at the 27th.
    if (shown++ == FAVORITES_MAX) break;
    AppendMenuItem(menu, GetMenuText(item));
  }
}

void CFavorites::SetPathSeparators(wxChar separator) {
  // The "::" is needed because the member of the same name hides the free function.
  for (FavoriteItem& item : m_items) ::SetPathSeparators(item.folder, separator);
}

void CFavorites::OnEdit(wxCommandEvent& /*event*/) {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  int row = -1;
  // row stays -1 unless the organizer picks one, and a row of 26 or more has no command id to
  // post.
  if (Service<CSettingsServices>().OrganizeFavorites(top, *this, row) && row >= 0 &&
      row < FAVORITES_MAX)
    PostMenuCommand(top, GetFavoriteId(row));
}

void CFavorites::OnUpdateAdd(wxUpdateUIEvent& event) {
  event.Enable(m_items.size() < FAVORITES_MAX);
}

void CFavorites::OnUpdateEdit(wxUpdateUIEvent& event) { event.Enable(!m_items.empty()); }

bool ExpandPathAliasWithFavorites(wxString& path) {
  static const FavoriteArray none;
  const CFavorites* favorites = CFavorites::Get();
  return ExpandPathAlias(path, favorites ? favorites->GetItems() : none);
}

bool AddFavorite(wxWindow* parent, const wxString& folder) {
  CFavorites* favorites = CFavorites::Get();
  return favorites && favorites->Add(parent, folder, true);
}
