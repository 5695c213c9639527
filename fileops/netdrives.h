// Network folders: the connect dialog (an address such as smb://server/share
// or sftp://user@host/folder), the login the server asks for while it
// connects, and the disconnect dialog listing the connected folders. They
// are the desktop's GIO mounts (platform/netmount.h); a connected folder
// opens at the folder the desktop gives it on this disk, so the panes read
// it with the disk's own rules.
#pragma once

#include <wx/string.h>

#include "helpers/dialogbase.h"
#include "platform/netmount.h"

class wxCheckBox;
class wxComboBox;
class wxListBox;
class wxTextCtrl;
class wxWindow;

// The login a server asks for: user, domain, password, anonymous and
// whether the keyring keeps the password; the fields the server does not
// need are hidden.
class CNetLoginDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const wxString& message, unsigned need, const pvx_net_login& login);
  wxWindow* GetPanel() override { return m_panel; }
  bool TransferDataFromWindow() override;
  const pvx_net_login& GetLogin() const { return m_login; }

 private:
  void OnAnonymous(wxCommandEvent& event);

  wxPanel* m_panel = nullptr;
  unsigned m_need = 0;
  pvx_net_login m_login;
  wxCheckBox* m_anonymous = nullptr;
  wxCheckBox* m_remember = nullptr;
  wxTextCtrl *m_user = nullptr, *m_domain = nullptr, *m_password = nullptr;
};

// The address of the folder to connect, with the addresses used before.
class CNetConnectDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent);
  wxWindow* GetPanel() override { return m_panel; }
  bool TransferDataFromWindow() override;
  const wxString& GetAddress() const { return m_address; }

 private:
  wxPanel* m_panel = nullptr;
  wxComboBox* m_field = nullptr;
  wxString m_address;
};

// The connected network folders, one to disconnect.
class CNetDisconnectDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const std::vector<pvx_net_mount_info>& mounts);
  wxWindow* GetPanel() override { return m_panel; }
  bool TransferDataFromWindow() override;
  int GetChoice() const { return m_choice; }

 private:
  wxPanel* m_panel = nullptr;
  wxListBox* m_list = nullptr;
  int m_choice = -1;
};

// Whether this session can connect network folders (the desktop's gvfs
// answers on the session bus).
bool NetworkFoldersAvailable();
// Connects the address, asking for the login when the server wants one,
// with a progress window that can cancel; true once connected, with the
// folder it opens at in folder (empty, and said, when the desktop gives the
// share no folder on this disk). Failures are shown and give false.
bool ConnectNetworkAddress(wxWindow* parent, const wxString& address, wxString& folder);
// The connect dialog, then ConnectNetworkAddress.
bool ConnectNetworkFolder(wxWindow* parent, wxString& folder);
// The disconnect dialog; true when a folder was disconnected.
bool DisconnectNetworkFolder(wxWindow* parent);
