// The favourite folders on the "Favorites" page of the options dialog and in
// the favourites dialog of the "fav_edit" command, which can also go to one.
// The page edits a copy of the program's favourites.
#pragma once

#include <memory>

#include <wx/filename.h>

#include "core/favorites.h"
#include "settings/entrylistpanel.h"

class CBrowserMenu;

class CFavoritePanel : public CEntryListPanel<FavoriteItem> {
 public:
  CFavoritePanel();
  ~CFavoritePanel() override;

  static bool LoadPage(CFavoritePanel* page, wxWindow* parent);
  // Appends the folder (in the configured separator's form) and selects it.
  void AddFolder(const wxFileName& folder);
  bool ProcessEvent(wxEvent& event) override;

  void InitList() override;
  bool LoadList(wxConfigBase* config) override;
  bool SaveList(wxConfigBase* config) override;
  bool AddItem() override;
  bool EditItem(long row) override;

 protected:
  wxString GetEntryCell(const FavoriteItem& item, long column) override;

 private:
  std::unique_ptr<CBrowserMenu> m_menu;

  wxDECLARE_DYNAMIC_CLASS(CFavoritePanel);
};

class CFavoriteDialog : public CListDialog {
 public:
  CFavoriteDialog();
  bool Create(wxWindow* parent);
  void Apply() override;
  CFavoritePanel* GetFavoritePage() const { return dynamic_cast<CFavoritePanel*>(m_page); }
};

// The favourites dialog: OK or "Goto" store the edited list in the program's
// favourites; after "Goto" row is the chosen row (-1 when none), after OK it
// is left alone. Cancel changes nothing and gives false.
bool RunFavoritesDialog(wxWindow* parent, int& row);
