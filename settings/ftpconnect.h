// Connecting a pane to an FTP site: the FTP site list with "Connect", and
// the connection dialog that connects, shows the exchange with the server
// and tests the connection by listing the root folder. Connecting and the
// test run on a thread of their own, so that a site slow to answer (up to
// the driver's two-minute bound) never holds the window, and Cancel gives
// it up at once.
#pragma once

#include <memory>
#include <thread>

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

struct FtpConnectAttempt;

class CConnectionDialog : public CDialog, public wxFtpMember {
 public:
  explicit CConnectionDialog(const FtpSiteInfo& site);
  // A connection still being made is given up: its worker ends by itself
  // and closes what it opened.
  ~CConnectionDialog() override;
  bool Create(wxWindow* parent);
  // Starts connecting and testing on the worker; the log shows the exchange
  // as it comes, and the dialog takes the result when the worker is done.
  void Connect();
  // Whether the worker is still connecting or testing.
  bool IsConnecting() const { return m_worker.joinable(); }

  bool m_autoClose = true;
  wxTextCtrl* m_log = nullptr;
  FtpSiteInfo m_site;
  wxString m_folder;

 protected:
  void OnShow(wxShowEvent& event);
  void OnOpen(wxCommandEvent& event);

 private:
  friend struct FtpConnectAttempt;
  // The worker's news on the main thread: new log lines, or its end.
  void TakeNews();
  void Finish(bool tested);

  bool m_started = false;
  std::shared_ptr<FtpConnectAttempt> m_attempt;
  std::thread m_worker;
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
