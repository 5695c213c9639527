#include "core/favoritedialogs.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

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

class CFavEditDialog : public wxDialog {
 public:
  CFavEditDialog(wxWindow* parent, const FavoriteItem& item, const wxString& title)
      : wxDialog(parent, wxID_ANY, title.empty() ? GetMessageText(250) : title,
                 wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, ColumnTitle(0) + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_folder = new wxTextCtrl(this, wxID_ANY, item.folder, wxDefaultPosition, wxSize(320, -1), 0,
                              wxDefaultValidator, "folder");
    grid->Add(m_folder, 1, wxEXPAND);
    auto* browse = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize,
                                wxBU_EXACTFIT, wxDefaultValidator, "browse");
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      wxString folder = m_folder->GetValue();
      if (BrowseFolder(this, folder)) m_folder->SetValue(folder);
    });
    grid->Add(browse, 0);
    grid->Add(new wxStaticText(this, wxID_ANY, ColumnTitle(1) + ":"), 0, wxALIGN_CENTER_VERTICAL);
    m_alias = new wxTextCtrl(this, wxID_ANY, item.alias, wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "edit");
    grid->Add(m_alias, 1, wxEXPAND);
    grid->AddSpacer(0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(CreateStdButtonSizer(this, wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    CentreOnParent();
  }

  void Store(FavoriteItem& item) const {
    item.folder = m_folder->GetValue();
    item.alias = m_alias->GetValue();
  }

 private:
  wxTextCtrl* m_folder;
  wxTextCtrl* m_alias;
};

// The list of favourites with the usual list buttons and "Go to"; it edits
// a copy, which the caller takes over on OK or "Go to".
class CFavoriteListDialog : public wxDialog {
 public:
  CFavoriteListDialog(wxWindow* parent, const FavoriteArray& items)
      : wxDialog(parent, wxID_ANY, GetAppName(), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
        m_items(items) {
    m_list = new wxListView(this, wxID_ANY, wxDefaultPosition, wxSize(440, 240),
                            wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "list");
    m_list->AppendColumn(ColumnTitle(0), wxLIST_FORMAT_LEFT, 320);
    m_list->AppendColumn(ColumnTitle(1), wxLIST_FORMAT_LEFT, 100);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EndModal(wxID_APPLY); });

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const int ids[] = {wxID_ADD, wxID_EDIT, wxID_REMOVE, wxID_UP, wxID_DOWN};
    for (int id : ids) {
      auto* button = new wxButton(this, id);
      buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 5);
      button->Bind(wxEVT_UPDATE_UI, &CFavoriteListDialog::OnUpdateButton, this);
    }
    Bind(wxEVT_BUTTON, &CFavoriteListDialog::OnAdd, this, wxID_ADD);
    Bind(wxEVT_BUTTON, &CFavoriteListDialog::OnEdit, this, wxID_EDIT);
    Bind(wxEVT_BUTTON, &CFavoriteListDialog::OnRemove, this, wxID_REMOVE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(-1); }, wxID_UP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(1); }, wxID_DOWN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_APPLY); }, wxID_APPLY);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_list, 1, wxEXPAND | wxRIGHT, 5);
    row->Add(buttons, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND | wxALL, 10);
    // The "Apply" place of the standard buttons carries "&Goto".
    wxString labels;
    for (int id : {wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL, wxID_CLOSE})
      labels += GetStockMenuLabel(id, STOCK_LABEL_MNEMONIC) + "|";
    labels += GetMessageText(67, true);
    top->Add(CreateStdButtonSizer(this, wxOK | wxCANCEL | wxAPPLY, labels), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    Refill(m_items.empty() ? -1 : 0);
    CentreOnParent();
  }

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

  FavoriteArray m_items;
  wxListView* m_list;
};

}  // namespace

bool ShowFavoriteEditDialog(wxWindow* parent, FavoriteItem& favorite, const wxString& title) {
  CFavEditDialog dialog(parent, favorite, title);
  if (dialog.ShowModal() != wxID_OK) return false;
  dialog.Store(favorite);
  return true;
}

bool RunFavoritesDialog(wxWindow* parent, CFavorites& favorites, int& row) {
  CFavoriteListDialog dialog(parent, favorites.GetItems());
  const int answer = dialog.ShowModal();
  if (answer != wxID_OK && answer != wxID_APPLY) return false;
  row = answer == wxID_APPLY ? dialog.GetSelectedRow() : -1;
  favorites.SetItems(dialog.GetItems());
  return true;
}
