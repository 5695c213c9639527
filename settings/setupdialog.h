// The options dialog: a tree of settings pages on a private copy of the
// options record, with OK, Cancel and Apply. OK and Apply take the pages the
// user changed, carry out what some settings need besides their value (the
// autostart entry, the tray hot key, the enabled drivers, the plug-ins, the
// settings store), copy the copy back into the live record, tell every pane
// and frame, and save.
#pragma once

#include <wx/treebook.h>

#include "core/module.h"
#include "core/options.h"
#include "helpers/dialogbase.h"
#include "helpers/keys.h"

class CConfig0;
class CConfig1;
class CConfig2;
class CConfig3;
class CConfig4;
class CConfig5;
class CConfigPanel;
class CFavoritePanel;
class CFtpPanel;
class CMountPanel;
class CUserPanel;
class wxFrame;

// Page indexes of the options dialog, in the order the pages enter the tree.
enum {
  SETUP_PAGE_GENERAL = 0,
  SETUP_PAGE_DISPLAY,
  SETUP_PAGE_FONTS,
  SETUP_PAGE_COLOURS,
  SETUP_PAGE_VIEWERS,
  SETUP_PAGE_EDITOR,
  SETUP_PAGE_ADVANCED,
  SETUP_PAGE_TOOLS,
  SETUP_PAGE_FAVORITES,
  SETUP_PAGE_FTP,
  SETUP_PAGE_USER_MENU,
  SETUP_PAGE_MOUNT,
};

// The page the dialog opens on; the dialog keeps its last page here.
extern int g_lastSetupPage;

// The tree of pages. It knows the main window's keys, so that pages can show
// the key of a command beside its title.
class CTreebook : public wxTreebook {
 public:
  explicit CTreebook(wxWindow* parent);

  // The display text of the key of the command ("view", "edit", ...); empty
  // when the command has no key.
  wxString GetKeyText(const wxString& command) const;
  void SetPagesModified(bool modified);
  bool IsAnyPageModified();
  // Widens the tree so that every entry shows whole.
  void FitTreeToEntries();
  // Every page that is a settings page, in page order.
  std::vector<CConfigPanel*> GetConfigPages();

 protected:
  void OnPageChanging(wxBookCtrlEvent& event);

 private:
  wxAcceleratorArray m_accelerators;
};

// A dialog of a tree of settings pages with OK, Cancel and Apply.
class CSetupDialog : public CDialog {
 public:
  CSetupDialog();
  ~CSetupDialog() override;

  virtual void TransferToPages() = 0;
  virtual void TransferFromPages() = 0;

  bool Validate() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  void InitDialog() override;

  CTreebook* GetTreebook() const { return m_treebook; }

 protected:
  void OnApply(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnUpdateApply(wxUpdateUIEvent& event);

  CTreebook* m_treebook = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};

class CConfig_Font;
class CConfig_Color;

class COrviskSetupDialog : public CSetupDialog {
 public:
  COrviskSetupDialog();
  ~COrviskSetupDialog() override;

  bool Create(wxWindow* parent, COptions* options, wxFrame* frame);
  bool BuildSetupPages(wxWindow* parent, const wxString& title);

  void TransferToPages() override;
  void TransferFromPages() override;
  void InitDialog() override;

  COptions& GetOptionsCopy() { return m_copy; }

  wxFrame* m_frame = nullptr;
  COptions* m_live = nullptr;
  CConfig0* m_general = nullptr;
  CConfig1* m_display = nullptr;
  CConfig2* m_viewers = nullptr;
  CConfig3* m_editor = nullptr;
  CConfig4* m_advanced = nullptr;
  CConfig5* m_tools = nullptr;
  CFavoritePanel* m_favorites = nullptr;
  CFtpPanel* m_ftp = nullptr;
  CUserPanel* m_userMenu = nullptr;
  CMountPanel* m_mount = nullptr;

 private:
  COptions m_copy;
  // The viewers page's choice of editor style: nothing else reads it and it
  // is not stored, so it lives as long as the program.
  static int m_editorStyle;
};

// Copies every value of the record; the fonts are shared (wxFont is a
// reference to one font object).
void CopyOptionsRecord(COptions& to, const COptions& from);

// The Preferences command: the options dialog, modal.
void OpenOptionsDialog(wxWindow* parent, wxFrame* frame);
