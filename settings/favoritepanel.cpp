#include "settings/favoritepanel.h"

#include <wx/artprov.h>
#include <wx/xrc/xmlres.h>

#include "core/browserbuttons.h"
#include "core/favoritedialogs.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/smalldialogs.h"
#include "helpers/stdpaths.h"

wxIMPLEMENT_DYNAMIC_CLASS(CFavoritePanel, wxPanel);

namespace {

// The known-folder menu of the button beside Add: a chosen folder becomes a
// favourite.
class CMyAppMenu : public CBrowserMenu {
 public:
  explicit CMyAppMenu(CFavoritePanel* owner) : CBrowserMenu(owner, nullptr, nullptr), m_page(owner) {}
  void OnFolderChosen(const wxFileName& fileName) override { m_page->AddFolder(fileName); }

 private:
  CFavoritePanel* m_page;
};

}  // namespace

CFavoritePanel::CFavoritePanel() : m_menu(new CMyAppMenu(this)) { m_maxRows = MAX_STORED_ROWS; }

CFavoritePanel::~CFavoritePanel() = default;

bool CFavoritePanel::LoadPage(CFavoritePanel* page, wxWindow* parent) {
  return CConfigPanel::LoadPanel(page, parent, "config_fav");
}

bool CFavoritePanel::ProcessEvent(wxEvent& event) {
  // The known-folder menu's commands reach its handler first.
  if (m_menu && m_menu->ProcessEvent(event)) return true;
  return CListPanel::ProcessEvent(event);
}

bool CFavoritePanel::FitColumns() {
  if (!m_list) return false;
  const int percent[] = {75, 25};
  m_list->SetColumnWidthsPercent(percent, 2);
  return true;
}

void CFavoritePanel::InitList() {
  CListPanel::InitList();
  AddColumns(GetMessageText(124));
  FitColumns();
  LoadList(nullptr);
}

bool CFavoritePanel::LoadList(wxConfigBase*) {
  if (CFavorites* favorites = CFavorites::Get()) m_items = favorites->GetItems();
  SetRowCount(static_cast<long>(m_items.size()));
  return true;
}

bool CFavoritePanel::SaveList(wxConfigBase*) {
  // The program's favourites tell every frame; they are written with the
  // options.
  if (CFavorites* favorites = CFavorites::Get()) favorites->SetItems(m_items);
  return true;
}

wxString CFavoritePanel::GetCellText(long row, long column) {
  if (row < 0 || row >= static_cast<long>(m_items.size())) return wxString();
  const FavoriteItem& item = m_items[row];
  if (column == 0) return item.folder;
  return item.alias.empty() ? wxString() : item.alias + ":";
}

void CFavoritePanel::AddFolder(const wxFileName& folder) {
  const wxPathFormat format = GetPathSeparatorOption() == '\\' ? wxPATH_WIN : wxPATH_UNIX;
  FavoriteItem item;
  item.folder = GetFolderPath(folder, format);
  m_items.push_back(item);
  SetRowCount(static_cast<long>(m_items.size()));
  SelectRow(static_cast<long>(m_items.size()) - 1);
  SetModified(true);
}

bool CFavoritePanel::AddItem() {
  wxFileName folder;
  if (!ChooseFolder(this, folder, wxString())) return false;
  AddFolder(folder);
  return true;
}

bool CFavoritePanel::EditItem(long row) {
  if (row < 0 || row >= static_cast<long>(m_items.size())) return false;
  return ShowFavoriteEditDialog(this, m_items[row], GetMessageText(250));
}

void CFavoritePanel::RemoveItem(long row) { RemoveListEntry(m_items, row); }

bool CFavoritePanel::MoveItem(long row, int delta) { return MoveListEntry(m_items, row, delta); }

// ---------------------------------------------------------------------------
// The favourites dialog

CFavoriteDialog::CFavoriteDialog() : CListDialog(GetMessageText(67, true)) {}

bool CFavoriteDialog::Create(wxWindow* parent) {
  if (!CListDialog::Create(parent, wxString(), "config_fav")) return false;
  SetIcon(wxArtProvider::GetIcon("favorite", wxART_OTHER));
  m_page->m_editCommand = wxID_APPLY;
  m_page->OnModified();
  Fit();
  return true;
}

void CFavoriteDialog::Apply() {
  TransferDataFromWindow();
  EndModal(wxID_APPLY);
}

bool RunFavoritesDialog(wxWindow* parent, int& row) {
  CFavoriteDialog dialog;
  if (!dialog.Create(parent)) return false;
  const int answer = dialog.ShowModal();
  CFavoritePanel* page = dialog.GetFavoritePage();
  if (!page || (answer != wxID_OK && answer != wxID_APPLY)) return false;
  if (answer == wxID_APPLY) row = page->GetSelection();
  page->SaveList(nullptr);
  return true;
}
