// Connecting a pane to an FTP site: the FTP site list with "Connect", and
// the connection dialog that connects, shows the exchange with the server
// and tests the connection by listing the root folder.
#pragma once

#include <wx/protocol/log.h>

#include "helpers/dialogbase.h"
#include "settings/ftpsites.h"

class wxFTP;
class wxTextCtrl;

// Owns one open connection, or none; closes it when destroyed.
class wxFtpMember {
 public:
  virtual ~wxFtpMember();
  // Hands the connection over; the member holds none afterwards.
  wxFTP* TakeConnection();

  wxFTP* m_connection = nullptr;
};

// Writes the protocol exchange into a text control: requests "==> ...",
// replies "<== ...". Passwords are not shown.
class TextCtrlProtocolLog : public wxProtocolLog {
 public:
  explicit TextCtrlProtocolLog(wxTextCtrl* text) : wxProtocolLog(wxString()), m_text(text) {}
  void DoLogString(const wxString& line) override;

 private:
  wxTextCtrl* m_text;
};

// Whether the connection dialog closes by itself after a successful test
// (the check box of the connect dialog; kept while the program runs).
extern bool g_ftpAutoClose;

class CConnectionDialog : public CDialog, public wxFtpMember {
 public:
  explicit CConnectionDialog(const FtpSiteInfo& site);
  bool Create(wxWindow* parent);
  // Connects (under a busy cursor) and tests; true when connected.
  bool Connect();

  bool m_autoClose = true;
  wxTextCtrl* m_log = nullptr;
  FtpSiteInfo m_site;
  wxString m_folder;

 protected:
  void OnShow(wxShowEvent& event);
  void OnOpen(wxCommandEvent& event);

 private:
  bool m_started = false;
};

class CFtpDialog : public CListDialog, public wxFtpMember {
 public:
  CFtpDialog();
  bool Create(wxWindow* parent);
  bool Show(bool show = true) override;
  void Apply() override;
  CFtpPanel* GetFtpPage() const { return dynamic_cast<CFtpPanel*>(m_page); }
};

// What a pane receives when the user connected.
struct FtpConnectTarget {
  wxFTP* connection = nullptr;  // the receiver owns it
  wxString address;             // "ftp://" and the host
  wxString folder;              // the site's start folder
};

// The FTP connect dialog. OK and Connect save the list; true only for
// Connect, with the connection handed to the target.
bool RunFtpConnectDialog(wxWindow* parent, FtpConnectTarget* target);
