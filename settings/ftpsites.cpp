/*
 * Keeps the list of FTP sites in the configuration and lets the user edit it on a settings page.
 * Each site has a lettered group under "/FTP", and the MRUList entry holds the letters in row
 * order. The page loads through ReadFtpSites and saves through WriteFtpSites, which put passwords
 * in the desktop secret store or, where none answers, seal them under the FTP master password. A
 * failed load makes the page read-only, so that a later save cannot replace sites it never showed.
 * Adding or editing a row opens a dialog whose controls are bound to a copy of the site.
 */
#include "settings/ftpsites.h"

#include <sodium.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/xrc/xmlres.h>

#include <vector>

#include "core/coreutils.h"
#include "core/ftpseal.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/module.h"
#include "filesystem/sh_password.h"
#include "helpers/menuutil.h"
#include "helpers/numvalidators.h"
#include "helpers/stocktext.h"
#include "platform/secret_store.h"

// Run-time class information lets the XRC loader create these panels by the class name a resource
// gives. CFtpEditDialog::Create depends on it: its dynamic_cast yields null when a plain wxPanel
// comes back.
wxIMPLEMENT_DYNAMIC_CLASS(CFtpEditPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CFtpPanel, wxPanel);

namespace {

// The leading slash makes paths built from it absolute, so that they resolve the same whatever
// path the config is set to at the time.
const char kGroup[] = "/FTP";

// The account follows the site's position, not its host: index 0 is "ftp/a", index 2 is "ftp/c".
// Writer and reader must derive it alike, or a stored password is not found again.
std::string SecretAccount(size_t index) {
  return std::string("ftp/") + static_cast<char>('a' + index);
}

// Index 2 gives "/FTP/c".
wxString LetterGroup(size_t index) {
  return wxString(kGroup) + "/" + wxString(static_cast<wxChar>('a' + index));
}

// The text a letter's group says about its password.
const char kStoreSecret[] = "secret";
// The earlier form, only read: the ZIP cipher keyed by the master password.
const char kStoreScrambled[] = "scrambled";
// Sealed with the key of the master password and the group's salt.
const char kStoreSealed[] = "sealed";

// The length is passed explicitly, so the copy does not stop at a zero byte.
std::string PasswordBytes(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return std::string(bytes.data(), bytes.length());
}

}  // namespace

// Looks up a probe account and ignores what it holds. An answer such as "not found" still proves
// that a store runs; only PVX_SECRET_UNAVAILABLE counts as none.
bool IsSecretStoreAvailable() {
  std::string ignored;
  return pvx_secret_lookup("ftp/probe", &ignored) != PVX_SECRET_UNAVAILABLE;
}

// Chooses one form for the whole list, prepares the sealed texts if they are needed, then rewrites
// the lettered groups and lastly the index entries. An empty list needs no master password, since
// there is nothing to seal.
bool WriteFtpSites(wxConfigBase* config, const FtpSiteArray& sites, int selection,
                   const wxString& masterPassword, int* store) {
  if (!config) return false;
  const size_t count = std::min<size_t>(sites.size(), CListPanel::MAX_STORED_ROWS);
  const bool secret = IsSecretStoreAvailable();
  if (!secret && masterPassword.empty() && count > 0) return false;
  // A new salt and check text at each save: a list read in the earlier form
  // is written sealed.
  CFtpSealKey key;
  std::vector<std::string> sealed(count);
  if (!secret && count > 0) {
    // Everything is sealed before anything is written: a failure leaves the
    // stored list whole, under its old key.
    if (!NewFtpSealKey(masterPassword, &key)) return false;
    for (size_t i = 0; i < count; ++i)
      if (sh_seal_text(key.key, PasswordBytes(sites[i].password), &sealed[i]) != 0) return false;
    StoreFtpSealKey(config, key);
  }
  if (store) *store = secret ? FTP_PASSWORDS_SECRET : FTP_PASSWORDS_SCRAMBLED;

  // What the letters held before: passwords of sites that are gone, or that
  // move to the other form, leave the secret store.
  std::vector<bool> hadSecret(CListPanel::MAX_STORED_ROWS, false);
  // This must be read before the loop below deletes the groups, because the PasswordStore entry
  // that tells where a password was goes with them.
  for (size_t i = 0; i < hadSecret.size(); ++i)
    hadSecret[i] = config->Read(LetterGroup(i) + "/PasswordStore", wxString()) == kStoreSecret;

  for (size_t i = 0; i < count; ++i) {
    const FtpSiteInfo& site = sites[i];
    const wxString group = LetterGroup(i);
    // Deleting the whole group first removes entries the new form does not write, such as a sealed
    // "Password" when the site now uses the secret store.
    config->DeleteGroup(group);
    // The relative names below land in this group. Every way out after this point sets the path
    // back to "/", as other users of the same config object would otherwise read and write here.
    config->SetPath(group);
    config->Write("Host", site.host);
    config->Write("Port", site.port);
    config->Write("User", site.user);
    config->Write("Title", site.title);
    config->Write("Folder", site.folder);
    config->Write("EnablePassive", site.passive);
    if (secret) {
      const std::string account = SecretAccount(i);
      // The letter may have belonged to another site before, so an empty password clears the
      // account instead of leaving the old one in it. The group still says "secret", and the
      // reader then finds no password and leaves it empty.
      if (site.password.empty()) {
        pvx_secret_clear(account);
      } else {
        const wxString label = "Plenavox FTP " + (site.title.empty() ? site.host : site.title);
        if (pvx_secret_store(account, std::string(label.utf8_str()),
                             std::string(site.password.utf8_str())) != PVX_SECRET_OK) {
          config->SetPath("/");
          return false;
        }
      }
      config->Write("PasswordStore", kStoreSecret);
    } else {
      // The password has moved from the secret store to the sealed form, so the old copy is taken
      // out.
      if (hadSecret[i]) pvx_secret_clear(SecretAccount(i));
      config->Write("PasswordStore", kStoreSealed);
      config->Write("Password", wxString::FromUTF8(sealed[i].c_str()));
    }
  }
  // Clears the letters the list no longer reaches: after a save of five sites, saving three
  // removes groups d and e and their secrets.
  for (size_t i = count; i < CListPanel::MAX_STORED_ROWS; ++i) {
    if (hadSecret[i]) pvx_secret_clear(SecretAccount(i));
    config->DeleteGroup(LetterGroup(i));
  }
  config->SetPath(kGroup);
  // The false argument keeps the "/FTP" group even if its last entry goes; Index and MRUList are
  // written into it next.
  if (secret || count == 0) {
    // Nothing sealed is left: neither form's check value stays behind.
    for (const char* entry : {"Password", "KeySalt", "KeyCost", "Check"})
      config->DeleteEntry(entry, false);
  }
  config->Write("Index", selection);
  wxString letters;
  // Rows are always stored under consecutive letters, so three sites give "abc".
  for (size_t i = 0; i < count; ++i) letters += static_cast<wxChar>('a' + i);
  config->Write("MRUList", letters);
  config->SetPath("/");
  config->Flush();
  return true;
}

// One site in either master password form is enough for true. A list held wholly in the secret
// store, or an empty one, gives false, so the user is not asked in vain.
bool FtpSitesNeedMasterPassword(wxConfigBase* config) {
  if (!config) return false;
  const wxString letters = config->Read(wxString(kGroup) + "/MRUList", wxString());
  for (size_t i = 0; i < letters.length() && i < CListPanel::MAX_STORED_ROWS; ++i) {
    const wxString store = config->Read(LetterGroup(i) + "/PasswordStore", wxString());
    if (store == kStoreScrambled || store == kStoreSealed) return true;
  }
  return false;
}

// Checks the master password before touching the caller's data: a failure there leaves sites and
// selection as they were, while a sealed password that fails to open later empties sites.
bool ReadFtpSites(wxConfigBase* config, FtpSiteArray& sites, int* selection,
                  const wxString& masterPassword) {
  if (!config) return false;
  CFtpSealKey key;
  if (FtpSitesNeedMasterPassword(config)) {
    if (masterPassword.empty()) return false;
    if (HasFtpSealedForm(config)) {
      if (!ReadFtpSealKey(config, masterPassword, &key)) return false;
    } else {
      // In the earlier form this entry is the master password scrambled with itself, so
      // unscrambling it with the right one gives that same password back.
      const wxString check = config->Read(wxString(kGroup) + "/Password", wxString());
      if (!check.empty() && UnscrambleFtpText(check, masterPassword) != masterPassword)
        return false;
    }
  }
  sites.clear();
  if (selection) {
    // The caller's value serves as the default, so it survives when no Index is stored.
    long index = *selection;
    config->Read(wxString(kGroup) + "/Index", &index, index);
    *selection = static_cast<int>(index);
  }
  const wxString letters = config->Read(wxString(kGroup) + "/MRUList", wxString());
  for (size_t i = 0; i < letters.length() && i < CListPanel::MAX_STORED_ROWS; ++i) {
    // The letter, not the position, names the group: "ba" would list group b first.
    const wxString group = LetterGroup(letters[i] - 'a');
    // A missing group ends the list here; the sites read so far are kept and the read still
    // succeeds.
    if (!config->HasGroup(group)) break;
    FtpSiteInfo site;
    config->SetPath(group);
    site.host = config->Read("Host", site.host);
    // A missing Host entry leaves the default "ftp." from FtpSiteInfo, so only an entry stored
    // empty gets here and ends the list.
    if (site.host.empty()) {
      config->SetPath("/");
      break;
    }
    site.port = static_cast<int>(config->ReadLong("Port", site.port));
    site.user = config->Read("User", wxString());
    site.title = config->Read("Title", wxString());
    site.folder = config->Read("Folder", wxString());
    config->Read("EnablePassive", &site.passive, true);
    const wxString store = config->Read("PasswordStore", wxString());
    // FtpSiteInfo starts with the password "anonymous". Without this, a site whose password is not
    // found would seem to have that one.
    site.password.clear();
    if (store == kStoreScrambled) {
      site.password = UnscrambleFtpText(config->Read("Password", wxString()), masterPassword);
    } else if (store == kStoreSealed) {
      // A sealed password that does not open (changed in the file, or sealed
      // under another key) makes the whole list unreadable, as a wrong
      // master password does: a save would otherwise drop it.
      std::string plain;
      // The key is valid only if the sealed form was found and opened above; a group marked sealed
      // without it cannot be read.
      if (!key.valid ||
          sh_open_text(key.key, PasswordBytes(config->Read("Password", wxString())), &plain) != 0) {
        config->SetPath("/");
        sites.clear();
        return false;
      }
      site.password = wxString::FromUTF8(plain.c_str());
      // Wipes the temporary copy once its text is in site.password. Unlike a plain memset,
      // sodium_memzero is not optimized away.
      sodium_memzero(&plain[0], plain.size());
    } else if (store == kStoreSecret) {
      std::string secret;
      if (pvx_secret_lookup(SecretAccount(letters[i] - 'a'), &secret) == PVX_SECRET_OK)
        site.password = wxString::FromUTF8(secret.c_str());
    }
    config->SetPath("/");
    sites.push_back(site);
  }
  return true;
}

// Looks only at the host text, not at site.port: "host:21" is shown as "host", while "host:2121"
// and "host:abc" stay whole.
wxString GetFtpSiteListName(const FtpSiteInfo& site) {
  if (!site.title.empty()) return site.title;
  const wxString host = site.host;
  const int colon = host.Find(':');
  if (colon == wxNOT_FOUND) return host;
  long port = 0;
  if (host.Mid(colon + 1).ToLong(&port) && port == 21) return host.Left(colon);
  return host;
}

// ---------------------------------------------------------------------------
// The site editor

void CFtpEditPanel::BindControls() {
  // The folder is stored without its leading separator but shown with one, so "pub" appears as
  // "/pub"; TransferDataFromWindow takes it off again. The validators set below point into m_site,
  // so a site to be edited must be put there before this call.
  if (!m_site.folder.empty() && m_site.folder[0] != '/' && m_site.folder[0] != '\\')
    m_site.folder = "/" + m_site.folder;
  const std::pair<const char*, wxString*> texts[] = {{"edit0", &m_site.title},
                                                     {"edit1", &m_site.host},
                                                     {"edit2", &m_site.user},
                                                     {"edit3", &m_site.password},
                                                     {"edit4", &m_site.folder}};
  for (const auto& text : texts)
    if (wxWindow* window = FindWindow(text.first))
      window->SetValidator(wxGenericValidator(text.second));
  if (wxWindow* check = FindWindow("check"))
    check->SetValidator(wxGenericValidator(&m_site.passive));
  if (auto* port = dynamic_cast<wxTextCtrl*>(FindWindow("edit5")))
    AttachRangeValidator(m_site.port, 1, 65535, port, nullptr);
  if (auto* show = dynamic_cast<wxCheckBox*>(FindWindow("password_check")))
    show->Bind(wxEVT_CHECKBOX, &CFtpEditPanel::OnShowPassword, this);
}

// Flips the field from its present state instead of reading the check box: visible text is masked,
// masked text is shown.
void CFtpEditPanel::OnShowPassword(wxCommandEvent&) {
  if (auto* password = dynamic_cast<wxTextCtrl*>(FindWindow("edit3")))
    SetPasswordMode(password, IsTextVisible(password));
}

// The base class first copies the bound controls into m_site, and the checks then work on those
// values. Returning false keeps the dialog open, with the focus on the field to correct.
bool CFtpEditPanel::TransferDataFromWindow() {
  if (!wxPanel::TransferDataFromWindow()) return false;
  auto* port = dynamic_cast<wxTextCtrl*>(FindWindow("edit5"));
  long number = m_site.port;
  // Text that is not a number leaves the port as it was.
  if (port && port->GetValue().ToLong(&number)) m_site.port = static_cast<int>(number);
  if (m_site.host.empty()) {
    if (wxWindow* host = FindWindow("edit1")) host->SetFocus();
    wxMessageBox(GetMessageText(161), GetAppName(), wxOK | wxICON_ERROR, this);
    return false;
  }
  // A password of 255 characters passes, one of 256 is refused.
  if (m_site.password.length() > FTP_PASSWORD_MAX) {
    if (wxWindow* password = FindWindow("edit3")) password->SetFocus();
    wxMessageBox(wxString::Format("The password is longer than %d characters.", FTP_PASSWORD_MAX),
                 GetAppName(), wxOK | wxICON_ERROR, this);
    return false;
  }
  // Brings the folder to its stored form: "\pub\new" becomes "/pub/new", then "pub/new". This
  // comes after the checks, so a refused dialog keeps the folder as typed.
  m_site.folder.Replace("\\", "/");
  if (m_site.folder.StartsWith("/")) m_site.folder.Remove(0, 1);
  return true;
}

bool CFtpEditDialog::Create(wxWindow* parent) {
  if (!wxDialog::Create(parent, wxID_ANY, GetMessageText(191), wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER,
                        "dialog"))
    return false;
  m_panel = dynamic_cast<CFtpEditPanel*>(wxXmlResource::Get()->LoadPanel(this, "panel_ftpedit"));
  if (!m_panel) return false;
  // Lets validation and data transfer reach controls nested in child windows of the panel.
  m_panel->SetExtraStyle(m_panel->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  DoLayout();
  return true;
}

// ---------------------------------------------------------------------------
// The page

CFtpPanel::CFtpPanel() : CEntryListPanel(122, 65, true) {}

bool CFtpPanel::LoadPage(CFtpPanel* page, wxWindow* parent) {
  return CConfigPanel::LoadPanel(page, parent, "config_ftp");
}

// The master password is asked for only when a stored site needs it. If none is given, it stays
// empty and ReadFtpSites fails.
bool CFtpPanel::LoadList(wxConfigBase* config) {
  wxString master;
  if (FtpSitesNeedMasterPassword(config)) {
    if (wxOrviskModule* module = GetModule()) master = module->GetFtpMasterPassword(this, true);
  }
  FtpSiteArray sites;
  const bool ok = ReadFtpSites(config, sites, &m_selection, master);
  // Without the master password the list stays empty and cannot be changed:
  // saving it would drop the stored sites.
  SetReadonly(ok ? 0 : 1);
  if (ok) m_items = sites;
  ShowEntries();
  return ok;
}

bool CFtpPanel::SaveList(wxConfigBase* config) {
  if (m_readonly || !config) return false;
  // Becomes -1 when no row is selected, and is stored as Index.
  if (m_list) m_selection = static_cast<int>(GetSelectedRow());
  wxString master;
  // An empty list skips the question, so the last site can be removed without a master password.
  if (!IsSecretStoreAvailable() && !m_items.empty()) {
    if (wxOrviskModule* module = GetModule()) master = module->GetFtpMasterPassword(this, true);
    if (master.empty()) {
      wxMessageBox(
          "No desktop password store runs and no FTP master password was given: the FTP "
          "sites were not saved.",
          GetAppName(), wxOK | wxICON_ERROR, this);
      return false;
    }
  }
  return WriteFtpSites(config, m_items, m_selection, master);
}

wxString CFtpPanel::GetEntryCell(const FtpSiteInfo& site, long column) {
  return column == 0 ? GetFtpSiteListName(site) : site.user;
}

// The editor opens with the defaults of FtpSiteInfo, such as port 21 and user "anonymous". False
// tells CListPanel::OnAdd that nothing was added.
bool CFtpPanel::AddItem() {
  CFtpEditDialog dialog;
  if (!dialog.Create(this)) return false;
  dialog.GetEditPanel()->BindControls();
  if (dialog.ShowModal() != wxID_OK) return false;
  AppendEntry(dialog.GetEditPanel()->m_site);
  return true;
}

bool CFtpPanel::EditItem(long row) {
  FtpSiteInfo* site = EntryAt(row);
  if (!site) return false;
  CFtpEditDialog dialog;
  if (!dialog.Create(this)) return false;
  // The dialog works on a copy, written back only after OK, so Cancel leaves the row untouched.
  // The copy must be in place before BindControls, which adjusts the folder in it.
  dialog.GetEditPanel()->m_site = *site;
  dialog.GetEditPanel()->BindControls();
  if (dialog.ShowModal() != wxID_OK) return false;
  *site = dialog.GetEditPanel()->m_site;
  return true;
}
