/*
 * Lets the user edit a copy of the program's favourite folders, on an options page or in a modal
 * dialog of its own. InitList fills m_items from CFavorites, adding and editing change only that
 * copy, and SaveList hands the whole list back at once. The dialog runs the same page, and
 * RunFavoritesDialog calls SaveList after OK or "Goto"; on another answer the copy is dropped with
 * the dialog.
 */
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
  explicit CMyAppMenu(CFavoritePanel* owner)
      : CBrowserMenu(owner, nullptr, nullptr), m_page(owner) {}
  void OnFolderChosen(const wxFileName& fileName) override { m_page->AddFolder(fileName); }

 private:
  // Not owned: the page owns this menu through m_menu.
  CFavoritePanel* m_page;
};

}  // namespace

// The folder column gets 75 per cent of the width and the alias column the other 25. The false
// turns off reading at first show, as InitList loads the list itself.
CFavoritePanel::CFavoritePanel() : CEntryListPanel(124, 75, false), m_menu(new CMyAppMenu(this)) {}

// Defined here because the header only declares CBrowserMenu, and unique_ptr needs the complete
// class to delete it.
CFavoritePanel::~CFavoritePanel() = default;

bool CFavoritePanel::LoadPage(CFavoritePanel* page, wxWindow* parent) {
  return CConfigPanel::LoadPanel(page, parent, "config_fav");
}

bool CFavoritePanel::ProcessEvent(wxEvent& event) {
  // The known-folder menu's commands reach its handler first.
  if (m_menu && m_menu->ProcessEvent(event)) return true;
  return CListPanel::ProcessEvent(event);
}

void CFavoritePanel::InitList() {
  CEntryListPanel::InitList();
  // LoadList ignores its argument, so null will do.
  LoadList(nullptr);
}

bool CFavoritePanel::LoadList(wxConfigBase*) {
  if (CFavorites* favorites = CFavorites::Get()) m_items = favorites->GetItems();
  ShowEntries();
  return true;
}

bool CFavoritePanel::SaveList(wxConfigBase*) {
  // The program's favourites tell every frame; they are written with the
  // options.
  if (CFavorites* favorites = CFavorites::Get()) favorites->SetItems(m_items);
  return true;
}

wxString CFavoritePanel::GetEntryCell(const FavoriteItem& item, long column) {
  if (column == 0) return item.folder;
  // An alias "docs" is shown as "docs:"; without an alias the cell stays blank instead of showing
  // a lone colon.
  return item.alias.empty() ? wxString() : item.alias + ":";
}

void CFavoritePanel::AddFolder(const wxFileName& folder) {
  const wxPathFormat format = GetPathSeparatorOption() == '\\' ? wxPATH_WIN : wxPATH_UNIX;
  FavoriteItem item;
  item.folder = GetFolderPath(folder, format);
  AppendEntry(item);
  // The entry is appended first so that its row exists: after a fourth entry, row 3 is selected.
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
  FavoriteItem* item = EntryAt(row);
  // The dialog gets the entry in place. The pointer holds only while m_items is not resized.
  return item && ShowFavoriteEditDialog(this, *item, GetMessageText(250));
}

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
  // The page is still there after ShowModal, since the dialog lives until this function returns.
  if (answer == wxID_APPLY) row = page->GetSelection();
  page->SaveList(nullptr);
  return true;
}
