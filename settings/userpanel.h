// The user menu's list: the "User menu" page of the options dialog, which
// edits the settings' own menu (the one the main window's user-menu key
// shows), and the user-menu dialog over a user-menu file, whose "Run" runs
// the chosen entry. Entries are edited in their own small dialog.
#pragma once

#include <memory>

#include <wx/panel.h>

#include "core/usermenu.h"
#include "helpers/dialogbase.h"
#include "settings/listpanel.h"

class CAppMenu;
class CUserImageList;
class CBrowserMenu;
class wxTextCtrl;

// The editor of one entry ("panel_useredit").
class CUserEditPanel : public wxPanel {
 public:
  CUserEditPanel();
  ~CUserEditPanel() override;
  void BindControls();
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  // Inserts "<folder>" (0) or "<selection>" (1) at the caret of the
  // parameters field, as the placeholder menu does.
  void InsertPlaceholder(int which);

  UserMenuItem m_item;

 private:
  wxTextCtrl* Text(const char* name) const;
  void OnFilePicked(wxCommandEvent& event);
  void OnPlaceholderButton(wxCommandEvent& event);
  void OnPlaceholder(wxCommandEvent& event);

  std::unique_ptr<CBrowserMenu> m_fileMenu;
  std::unique_ptr<CBrowserMenu> m_folderMenu;

  wxDECLARE_DYNAMIC_CLASS(CUserEditPanel);
};

class CUserItemDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent);
  wxWindow* GetPanel() override { return m_panel; }
  CUserEditPanel* GetEditPanel() const { return m_panel; }

 private:
  CUserEditPanel* m_panel = nullptr;
};

// The page. Its entries come from the file it is given, or from the
// settings when it has none.
class CUserPanel : public CListPanel {
 public:
  CUserPanel();
  ~CUserPanel() override;

  static bool LoadPage(CUserPanel* page, wxWindow* parent);
  bool FitColumns();
  bool Show(bool show = true) override;
  bool ProcessEvent(wxEvent& event) override;
  // Appends an entry for the program (its name empty unless given).
  void AddProgram(const wxString& path, const wxString& title = wxString());

  void InitList() override;
  // The settings' menu, or the page's file; a file that cannot be read
  // gives an empty list that the first save creates.
  bool LoadList(wxConfigBase* config) override;
  bool SaveList(wxConfigBase* config) override;
  wxString GetCellText(long row, long column) override;
  int GetItemImage(long row) override;
  bool AddItem() override;
  bool EditItem(long row) override;
  void RemoveItem(long row) override;
  bool MoveItem(long row, int delta) override;

  // The tree entry (or the dialog's title) names the user-menu file, with
  // "*" while the list differs from it.
  wxString GetEntryText(bool modified) override;
  // The row of the first entry with that icon (-1: none).
  long FindImageRow(int image) const;

  UserMenuArray m_items;
  wxString m_file;  // empty: the settings' menu
  UserMenuContext m_context;

 private:
  // Every entry gets its file's icon, found by a worker thread; the list
  // shows a placeholder until it arrives.
  void RequestIcons();
  void AppendItem(const UserMenuItem& item);

  std::unique_ptr<CAppMenu> m_menu;
  std::unique_ptr<CUserImageList> m_images;
  std::vector<int> m_imageIndex;  // one per entry

  wxDECLARE_DYNAMIC_CLASS(CUserPanel);
};

// The user-menu dialog: the page with "Run".
class CUserDialog : public CListDialog {
 public:
  CUserDialog();
  bool Create(wxWindow* parent, const wxString& file, const UserMenuContext& context);
  void Apply() override;
  CUserPanel* GetUserPage() const { return dynamic_cast<CUserPanel*>(m_page); }
};

// Opens the user-menu dialog over the file (empty: the settings' menu). OK,
// and Run after the entry ran, save the list; true when it was saved. A
// failed save is told ("Failed").
bool ShowUserMenu(wxWindow* parent, const wxString& file, const UserMenuContext& context);
