// The FTP site list: the sites' connection settings, edited on the "FTP"
// page of the options dialog and in the FTP connect dialog, stored in the
// settings group "FTP". A site's password is never written in clear: it goes
// to the desktop's secret store where one runs; where none runs it is stored
// scrambled with the FTP master password, and the list is saved only when a
// master password was given.
#pragma once

#include <vector>

#include <wx/string.h>

#include "helpers/dialogbase.h"
#include "settings/entrylistpanel.h"

class wxConfigBase;
class wxTextCtrl;

struct FtpSiteInfo {
  wxString user = "anonymous";
  wxString password = "anonymous";
  wxString title;
  wxString host = "ftp.";
  bool passive = true;
  int port = 21;
  wxString folder;  // without a leading separator
};
typedef std::vector<FtpSiteInfo> FtpSiteArray;

// The longest password the scrambled form holds; a longer one is refused
// when it is typed, never cut.
enum { FTP_PASSWORD_MAX = 255 };

// Where the passwords went on the last save.
enum FtpPasswordStore { FTP_PASSWORDS_SECRET = 0, FTP_PASSWORDS_SCRAMBLED = 1 };

// Writes the list. The passwords go to the secret store; where none runs,
// they are scrambled with the master password, and with an empty master
// password nothing is written (false). Sites removed since the last save
// leave no password behind, in the store or the secret store.
bool WriteFtpSites(wxConfigBase* config, const FtpSiteArray& sites, int selection,
                   const wxString& masterPassword, int* store = nullptr);
// Reads the list. A scrambled password needs the master password: reading
// fails (false, nothing read) when one is needed and the given one is empty
// or wrong. needsMaster tells the caller whether to ask for it.
bool ReadFtpSites(wxConfigBase* config, FtpSiteArray& sites, int* selection,
                  const wxString& masterPassword);
bool FtpSitesNeedMasterPassword(wxConfigBase* config);
// Whether a desktop secret store answers.
bool IsSecretStoreAvailable();

// The list's text of a site: its title, else its host, where a ":" and a
// port after it stay only when the port is not 21.
wxString GetFtpSiteListName(const FtpSiteInfo& site);

// The editor of one site, hosted by CFtpEditDialog.
class CFtpEditPanel : public wxPanel {
 public:
  CFtpEditPanel() = default;
  void BindControls();
  bool TransferDataFromWindow() override;

  FtpSiteInfo m_site;

 private:
  void OnShowPassword(wxCommandEvent& event);
  wxString m_port;

  wxDECLARE_DYNAMIC_CLASS(CFtpEditPanel);
};

class CFtpEditDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent);
  wxWindow* GetPanel() override { return m_panel; }
  CFtpEditPanel* GetEditPanel() const { return m_panel; }

 private:
  CFtpEditPanel* m_panel = nullptr;
};

// The "FTP" page.
class CFtpPanel : public CEntryListPanel<FtpSiteInfo> {
 public:
  CFtpPanel();

  static bool LoadPage(CFtpPanel* page, wxWindow* parent);

  bool LoadList(wxConfigBase* config) override;
  bool SaveList(wxConfigBase* config) override;
  bool AddItem() override;
  bool EditItem(long row) override;

 protected:
  wxString GetEntryCell(const FtpSiteInfo& site, long column) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CFtpPanel);
};
