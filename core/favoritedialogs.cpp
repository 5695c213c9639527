#include "core/favoritedialogs.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/messages.h"
#include "helpers/dialogbase.h"
#include "helpers/filechooser.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"

namespace {

wxString ColumnTitle(int n) { return GetStringToken(GetMessageText(124), n); }

// Asks for a folder starting at the given one; the chosen folder's path
// without trailing separators.
bool BrowseFolder(wxWindow* parent, wxString& folder) {
  wxFileName name = wxFileName::DirName(folder);
  if (!ShowFolderDialog(parent, name, wxString())) return false;
  folder = GetFolderPath(name);
  return true;
}

class CFavEditDialog : public CDialog {
 public:
  CFavEditDialog(wxWindow* parent, const FavoriteItem& item, const wxString& title) {
    m_loaded = wxXmlResource::Get()->LoadDialog(this, parent, "favoriteedit");
    if (!m_loaded) return;
    SetTitle(title.empty() ? GetMessageText(250) : title);
    m_folder = XRCCTRL(*this, "folder", wxTextCtrl);
    m_alias = XRCCTRL(*this, "edit", wxTextCtrl);
    XRCCTRL(*this, "folder_label", wxStaticText)->SetLabel(ColumnTitle(0) + ":");
    XRCCTRL(*this, "alias_label", wxStaticText)->SetLabel(ColumnTitle(1) + ":");
    m_folder->ChangeValue(item.folder);
    m_alias->ChangeValue(item.alias);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      wxString folder = m_folder->GetValue();
      if (BrowseFolder(this, folder)) m_folder->SetValue(folder);
    }, XRCID("browse"));
    m_focusId = m_folder->GetId();
  }

  bool IsLoaded() const { return m_loaded; }

  void Store(FavoriteItem& item) const {
    item.folder = m_folder->GetValue();
    item.alias = m_alias->GetValue();
  }

 private:
  bool m_loaded = false;
  wxTextCtrl* m_folder = nullptr;
  wxTextCtrl* m_alias = nullptr;
};

// The list of favourites with the usual list buttons and "Go to"; it edits
// a copy, which the caller takes over on OK or "Go to".
class CFavoriteListDialog : public CDialog {
 public:
  CFavoriteListDialog(wxWindow* parent, const FavoriteArray& items) : m_items(items) {
    m_loaded = wxXmlResource::Get()->LoadDialog(this, parent, "favorites");
    if (!m_loaded) return;
    SetTitle(GetAppName());
    m_list = XRCCTRL(*this, "list", wxListView);
    m_list->AppendColumn(ColumnTitle(0), wxLIST_FORMAT_LEFT, 320);
    m_list->AppendColumn(ColumnTitle(1), wxLIST_FORMAT_LEFT, 100);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EndModal(wxID_APPLY); });

    for (int id : {wxID_ADD, wxID_EDIT, wxID_REMOVE, wxID_UP, wxID_DOWN})
      Bind(wxEVT_UPDATE_UI, &CFavoriteListDialog::OnUpdateButton, this, id);
    Bind(wxEVT_BUTTON, &CFavoriteListDialog::OnAdd, this, wxID_ADD);
    Bind(wxEVT_BUTTON, &CFavoriteListDialog::OnEdit, this, wxID_EDIT);
    Bind(wxEVT_BUTTON, &CFavoriteListDialog::OnRemove, this, wxID_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(-1); }, wxID_UP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(1); }, wxID_DOWN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_APPLY); }, wxID_APPLY);

    // The "Apply" place of the standard buttons carries "&Goto".
    wxString labels;
    for (int id : {wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL, wxID_CLOSE})
      labels += GetStockMenuLabel(id, STOCK_LABEL_MNEMONIC) + "|";
    labels += GetMessageText(67, true);
    m_buttonFlags = 0;
    AddButtonSizer(CreateStdButtonSizer(this, wxOK | wxCANCEL | wxAPPLY, labels));
    Refill(m_items.empty() ? -1 : 0);
    m_focusId = m_list->GetId();
  }

  bool IsLoaded() const { return m_loaded; }
  const FavoriteArray& GetItems() const { return m_items; }
  int GetSelectedRow() const { return static_cast<int>(m_list->GetFirstSelected()); }

 private:
  void Refill(int select) {
    m_list->DeleteAllItems();
    for (size_t i = 0; i < m_items.size(); ++i) {
      long row = m_list->InsertItem(static_cast<long>(i), m_items[i].folder);
      m_list->SetItem(row, 1, m_items[i].alias.empty() ? wxString() : m_items[i].alias + ":");
    }
    if (select >= 0 && select < m_list->GetItemCount()) {
      m_list->Select(select);
      m_list->Focus(select);
    }
  }

  void OnUpdateButton(wxUpdateUIEvent& event) {
    const int row = GetSelectedRow();
    const int count = static_cast<int>(m_items.size());
    switch (event.GetId()) {
      case wxID_ADD: event.Enable(count < FAVORITES_MAX); break;
      case wxID_UP: event.Enable(row > 0); break;
      case wxID_DOWN: event.Enable(row >= 0 && row + 1 < count); break;
      default: event.Enable(row >= 0); break;
    }
  }

  void OnAdd(wxCommandEvent&) {
    if (m_items.size() >= FAVORITES_MAX) return;
    wxString folder;
    if (!BrowseFolder(this, folder)) return;
    FavoriteItem item;
    item.folder = folder;
    m_items.push_back(item);
    Refill(static_cast<int>(m_items.size()) - 1);
  }

  void OnEdit(wxCommandEvent&) {
    const int row = GetSelectedRow();
    if (row < 0) return;
    if (ShowFavoriteEditDialog(this, m_items[row], GetMessageText(250))) Refill(row);
  }

  void OnRemove(wxCommandEvent&) {
    const int row = GetSelectedRow();
    if (row < 0) return;
    m_items.erase(m_items.begin() + row);
    Refill(row < static_cast<int>(m_items.size()) ? row : row - 1);
  }

  void Move(int delta) {
    const int row = GetSelectedRow();
    const int other = row + delta;
    if (row < 0 || other < 0 || other >= static_cast<int>(m_items.size())) return;
    std::swap(m_items[row], m_items[other]);
    Refill(other);
  }

  bool m_loaded = false;
  FavoriteArray m_items;
  wxListView* m_list = nullptr;
};

}  // namespace

bool ShowFavoriteEditDialog(wxWindow* parent, FavoriteItem& favorite, const wxString& title) {
  CFavEditDialog dialog(parent, favorite, title);
  if (!dialog.IsLoaded() || dialog.ShowModal() != wxID_OK) return false;
  dialog.Store(favorite);
  return true;
}

bool RunFavoritesDialog(wxWindow* parent, CFavorites& favorites, int& row) {
  CFavoriteListDialog dialog(parent, favorites.GetItems());
  if (!dialog.IsLoaded()) return false;
  const int answer = dialog.ShowModal();
  if (answer != wxID_OK && answer != wxID_APPLY) return false;
  row = answer == wxID_APPLY ? dialog.GetSelectedRow() : -1;
  favorites.SetItems(dialog.GetItems());
  return true;
}
