/*
 * Connects and disconnects network folders through the pvx_net calls and supplies the dialogs
 * these need. ConnectNetworkFolder asks for an address and hands it to ConnectNetworkAddress,
 * which mounts it behind a progress dialog; the mount calls back for a login, for a choice between
 * answers and to learn whether to go on waiting. Addresses that connected are kept in one list for
 * the session, which the connect dialog offers again. DisconnectNetworkFolder lists the current
 * mounts and unmounts the one picked. Each dialog is used in the order Create, ShowModal, getter,
 * and its result counts only after wxID_OK.
 */
#include "fileops/netdrives.h"

#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/module.h"
#include "fileops/xrcchild.h"
#include "helpers/messagebox.h"

namespace {

// How long a connect may take before it is given up: a server that does not
// answer at all is met by the network's own time-outs well before that.
const int kConnectSeconds = 120;
const int kDisconnectSeconds = 60;

// The addresses connected in this session, newest first, offered again.
wxArrayString& AddressHistory() {
  // Made on the first call and handed out by reference, so callers edit the one shared list; it is
  // lost when the program ends.
  static wxArrayString history;
  return history;
}

bool LoadPanel(CPanelDialog* dialog, wxWindow* parent, const wxString& title, const char* panel,
               wxPanel*& out) {
  // The qualified call runs wxDialog's own Create on the window, not a Create of the dialog
  // classes, which call this helper from theirs.
  if (!dialog->wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"))
    return false;
  // The panel is built in two steps: an empty object here, its window by LoadPanel. Once loaded it
  // is a child of the dialog, which destroys it; after a failure it has no such owner, so it is
  // deleted here and the caller's pointer is reset rather than left dangling.
  out = new wxPanel;
  if (!wxXmlResource::Get()->LoadPanel(out, dialog, panel)) {
    delete out;
    out = nullptr;
    return false;
  }
  return true;
}

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

// ---- login ---------------------------------------------------------------

bool CNetLoginDialog::Create(wxWindow* parent, const wxString& message, unsigned need,
                             const pvx_net_login& login) {
  if (!LoadPanel(this, parent, _("Network Folder Login"), "panel_netlogin", m_panel)) return false;
  m_need = need;
  m_login = login;
  m_anonymous = FindXrcChild<wxCheckBox>(m_panel, "anonymous");
  m_remember = FindXrcChild<wxCheckBox>(m_panel, "remember");
  m_user = FindXrcChild<wxTextCtrl>(m_panel, "user");
  m_domain = FindXrcChild<wxTextCtrl>(m_panel, "domain");
  m_password = FindXrcChild<wxTextCtrl>(m_panel, "password");
  if (!m_anonymous || !m_remember || !m_user || !m_domain || !m_password) return false;
  // The message text is optional, unlike the controls checked above. The label has to be set
  // before Wrap, which breaks the text present at that moment.
  if (wxStaticText* text = FindXrcChild<wxStaticText>(m_panel, "message")) {
    text->SetLabel(message);
    text->Wrap(FromDIP(360));
  }
  // ChangeValue fills the fields without sending text events, which SetValue would do.
  m_user->ChangeValue(FromUtf8(login.user));
  m_domain->ChangeValue(FromUtf8(login.domain));
  // Only what the server asks for is shown.
  const bool domain = (need & PVX_NET_NEED_DOMAIN) != 0;
  for (const char* name : {"domain_label", "domain"})
    if (wxWindow* window = m_panel->FindWindow(name)) window->Show(domain);
  m_anonymous->Show((need & PVX_NET_ANONYMOUS_OK) != 0);
  m_anonymous->Bind(wxEVT_CHECKBOX, &CNetLoginDialog::OnAnonymous, this);
  DoLayout();
  // The cursor starts where typing is needed: in the user field when a name is required and none
  // was supplied, otherwise in the password field.
  const bool userFirst = (need & PVX_NET_NEED_USERNAME) && login.user.empty();
  m_focusId = (userFirst ? m_user : m_password)->GetId();
  return true;
}

// Ticking the box greys the fields but keeps their text, so unticking it brings the entries back
// as they were.
void CNetLoginDialog::OnAnonymous(wxCommandEvent& event) {
  for (wxWindow* window : {static_cast<wxWindow*>(m_user), static_cast<wxWindow*>(m_domain),
                           static_cast<wxWindow*>(m_password), static_cast<wxWindow*>(m_remember)})
    window->Enable(!event.IsChecked());
}

bool CNetLoginDialog::TransferDataFromWindow() {
  if (!CPanelDialog::TransferDataFromWindow()) return false;
  // A hidden box never counts, even if it is ticked: anonymous can be true only when the server
  // offered it. The other fields are copied in either case, so a reader of the login has to look
  // at this flag first.
  m_login.anonymous = m_anonymous->IsShown() && m_anonymous->IsChecked();
  m_login.user = m_user->GetValue().utf8_string();
  m_login.domain = m_domain->GetValue().utf8_string();
  m_login.password = m_password->GetValue().utf8_string();
  m_login.remember = m_remember->IsChecked();
  // Returning false keeps the dialog open. An empty name passes when the login is anonymous or
  // when no user name was asked for.
  if (!m_login.anonymous && (m_need & PVX_NET_NEED_USERNAME) && m_login.user.empty()) {
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s", _("Please type the user name."));
    m_user->SetFocus();
    return false;
  }
  return true;
}

// ---- connect -------------------------------------------------------------

bool CNetConnectDialog::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, _("Connect Network Folder"), "panel_netconnect", m_panel))
    return false;
  m_field = FindXrcChild<wxComboBox>(m_panel, "address");
  if (!m_field) return false;
  m_field->Append(AddressHistory());
  // The newest address is preset; the test is needed because an empty array has no element 0.
  if (!AddressHistory().empty()) m_field->SetValue(AddressHistory()[0]);
  DoLayout();
  m_focusId = m_field->GetId();
  return true;
}

bool CNetConnectDialog::TransferDataFromWindow() {
  if (!CPanelDialog::TransferDataFromWindow()) return false;
  m_address = m_field->GetValue().Strip(wxString::both);
  // A server name alone, as typed into a Windows dialog, is a Windows share.
  if (m_address.StartsWith("\\\\")) {
    m_address = "smb://" + m_address.Mid(2);
    m_address.Replace("\\", "/");
  }
  if (!pvx_net_is_network_uri(m_address.utf8_string())) {
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s",
                     _("Type the address of a network folder: smb://, sftp://, ftp:// or dav:// "
                       "followed by the server and the folder."));
    m_field->SetFocus();
    return false;
  }
  return true;
}

// ---- disconnect ----------------------------------------------------------

bool CNetDisconnectDialog::Create(wxWindow* parent, const std::vector<pvx_net_mount_info>& mounts) {
  if (!LoadPanel(this, parent, _("Disconnect Network Folder"), "panel_netdisconnect", m_panel))
    return false;
  m_list = FindXrcChild<wxListBox>(m_panel, "list");
  if (!m_list) return false;
  for (const pvx_net_mount_info& mount : mounts)
    m_list->Append(FromUtf8(mount.name) + " (" + FromUtf8(mount.uri) + ")");
  if (!mounts.empty()) m_list->SetSelection(0);
  // A double click does what OK does: validate, take over the selection, and close only if both
  // succeed.
  m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
    if (Validate() && TransferDataFromWindow()) EndModal(wxID_OK);
  });
  m_buttonFlags = wxOK | wxCANCEL;
  DoLayout();
  m_focusId = m_list->GetId();
  return true;
}

// With no row selected the dialog stays open, so after wxID_OK the choice is a valid row number.
bool CNetDisconnectDialog::TransferDataFromWindow() {
  if (!CPanelDialog::TransferDataFromWindow()) return false;
  m_choice = m_list->GetSelection();
  return m_choice != wxNOT_FOUND;
}

// ---- the commands --------------------------------------------------------

bool NetworkFoldersAvailable() { return pvx_net_available(); }

bool ConnectNetworkAddress(wxWindow* parent, const wxString& address, wxString& folder) {
  folder.clear();
  const std::string uri = address.utf8_string();
  std::string error;
  bool connected;
  {
    // The block ends the progress dialog before any message box below appears; being
    // application-modal, it would otherwise still block the parent window. The callbacks hold it
    // by reference and must not be used after the block.
    wxProgressDialog progress(_("Connect Network Folder"),
                              wxString::Format(_("Connecting %s..."), address), 100, parent,
                              wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
    pvx_net_prompts prompts;
    // The login passed in presets the dialog and is overwritten only on OK; false means that no
    // login was given. The progress dialog is the parent, so that the question appears above it.
    prompts.login = [&](const std::string& message, unsigned need, pvx_net_login& login) {
      CNetLoginDialog dialog;
      if (!dialog.Create(&progress, FromUtf8(message), need, login)) return false;
      if (dialog.ShowModal() != wxID_OK) return false;
      login = dialog.GetLogin();
      return true;
    };
    prompts.question = [&](const std::string& message, const std::vector<std::string>& choices) {
      wxArrayString labels;
      for (const std::string& choice : choices) labels.push_back(FromUtf8(choice));
      wxSingleChoiceDialog dialog(&progress, FromUtf8(message), _("Connect Network Folder"),
                                  labels);
      // The result is the index into choices, or -1 when the question was dismissed.
      return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
    };
    // Pulse returns false once the user has pressed Cancel, which is how a cancel reaches the
    // running mount.
    prompts.keep_waiting = [&progress]() { return progress.Pulse(); };
    connected = pvx_net_mount(uri, prompts, kConnectSeconds, &error);
  }
  if (!connected) {
    // A cancel by the user needs no message of its own.
    if (!error.empty())
      MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s",
                       wxString::Format(_("Could not connect %s:\n%s"), address, FromUtf8(error)));
    return false;
  }
  // Removing the address before inserting it moves a repeated one to the front instead of listing
  // it twice. Failed connects return earlier and leave the list alone.
  if (AddressHistory().Index(address) != wxNOT_FOUND) AddressHistory().Remove(address);
  AddressHistory().Insert(address, 0);
  folder = FromUtf8(pvx_net_local_path(uri));
  if (folder.empty())
    MessageBoxPrintf(parent, wxOK | wxICON_INFORMATION, "%s",
                     wxString::Format(_("%s is connected, but the desktop gives it no folder on "
                                        "this disk to open (its gvfs-fuse service is not "
                                        "running)."),
                                      address));
  // True means connected, not that there is a folder to open: callers have to test folder for
  // empty as well.
  return true;
}

bool ConnectNetworkFolder(wxWindow* parent, wxString& folder) {
  // Cleared here too, because a cancelled dialog returns before ConnectNetworkAddress could do it.
  folder.clear();
  CNetConnectDialog dialog;
  if (!dialog.Create(parent) || dialog.ShowModal() != wxID_OK) return false;
  return ConnectNetworkAddress(parent, dialog.GetAddress(), folder);
}

bool DisconnectNetworkFolder(wxWindow* parent) {
  const std::vector<pvx_net_mount_info> mounts = pvx_net_list_mounts();
  if (mounts.empty()) {
    MessageBoxPrintf(parent, wxOK | wxICON_INFORMATION, "%s", _("No network folder is connected."));
    return false;
  }
  CNetDisconnectDialog dialog;
  if (!dialog.Create(parent, mounts) || dialog.ShowModal() != wxID_OK) return false;
  // The row number is used as an index into the same list that filled the dialog. The rows must
  // therefore keep the order of mounts, and the list must not be fetched again in between.
  const pvx_net_mount_info& chosen = mounts[dialog.GetChoice()];
  std::string error;
  if (pvx_net_unmount(chosen.uri, kDisconnectSeconds, &error)) return true;
  MessageBoxPrintf(
      parent, wxOK | wxICON_ERROR, "%s",
      wxString::Format(_("Could not disconnect %s:\n%s"), FromUtf8(chosen.name), FromUtf8(error)));
  return false;
}
