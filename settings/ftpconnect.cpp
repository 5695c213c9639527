#include "settings/ftpconnect.h"

#include <sys/socket.h>

#include <mutex>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/protocol/ftp.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valgen.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/module.h"
#include "filesystem/vfs_ftp.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"

bool g_ftpAutoClose = true;

wxFtpMember::~wxFtpMember() { DeleteFtpConnection(&m_connection); }

wxFTP* wxFtpMember::TakeConnection() {
  wxFTP* connection = m_connection;
  m_connection = nullptr;
  return connection;
}

void TextCtrlProtocolLog::DoLogString(const wxString& line) {
  if (!m_text) return;
  m_text->AppendText(line + "\n");
  if (wxWindow* parent = m_text->GetParent()) parent->Update();
}

// ---------------------------------------------------------------------------
// The connection dialog

// What the worker of one connection attempt shares with its dialog, under
// the lock. The dialog may be gone before the worker ends (Cancel, the close
// box): then `owner` is null and the worker closes what it opened itself.
struct FtpConnectAttempt {
  std::mutex lock;
  CConnectionDialog* owner = nullptr;  // main thread only
  std::vector<wxString> lines;         // log lines the dialog has not shown
  bool wakePosted = false;
  bool finished = false;
  bool abandoned = false;
  bool tested = false;
  wxFTP* connection = nullptr;
  std::wstring folder;

  // Worker side: hands the main thread a look at the attempt, once until it
  // has looked.
  void Wake(std::unique_lock<std::mutex>& held, const std::shared_ptr<FtpConnectAttempt>& self) {
    if (wakePosted || abandoned || !wxTheApp) return;
    wakePosted = true;
    held.unlock();
    wxTheApp->CallAfter([self] {
      if (self->owner) self->owner->TakeNews();
    });
  }
};

namespace {

// The worker's protocol log: lines wait in the attempt for the dialog.
class QueuedProtocolLog : public wxProtocolLog {
 public:
  explicit QueuedProtocolLog(std::shared_ptr<FtpConnectAttempt> attempt)
      : wxProtocolLog(wxString()), m_attempt(std::move(attempt)) {}
  void DoLogString(const wxString& line) override {
    std::unique_lock<std::mutex> held(m_attempt->lock);
    m_attempt->lines.push_back(line);
    m_attempt->Wake(held, m_attempt);
  }

 private:
  std::shared_ptr<FtpConnectAttempt> m_attempt;
};

void ConnectAndTest(std::shared_ptr<FtpConnectAttempt> attempt, vfs_ftp_site site) {
  std::wstring folder;
  wxFTP* connection = vfs_ftp_connect(&site, &folder);
  bool tested = false;
  if (connection) {
    {
      std::lock_guard<std::mutex> held(attempt->lock);
      attempt->connection = connection;
    }
    // The log is attached after the login: the password never reaches it.
    connection->SetLog(new QueuedProtocolLog(attempt));
    // The test: the server answers its system query and lists its root.
    tested = vfs_ftp_check_connection(connection, nullptr);
    delete connection->DetachLog();
  }
  std::unique_lock<std::mutex> held(attempt->lock);
  attempt->finished = true;
  attempt->tested = tested;
  attempt->folder = folder;
  if (attempt->abandoned) {
    wxFTP* left = attempt->connection;
    attempt->connection = nullptr;
    held.unlock();
    DeleteFtpConnection(&left);
    return;
  }
  attempt->wakePosted = false;
  attempt->Wake(held, attempt);
}

}  // namespace

CConnectionDialog::CConnectionDialog(const FtpSiteInfo& site) : m_site(site) {
  Bind(wxEVT_SHOW, &CConnectionDialog::OnShow, this);
  Bind(wxEVT_MENU, &CConnectionDialog::OnOpen, this, wxID_OPEN);
}

CConnectionDialog::~CConnectionDialog() {
  if (!m_attempt) return;
  std::unique_lock<std::mutex> held(m_attempt->lock);
  m_attempt->owner = nullptr;
  if (m_attempt->finished) {
    // Its result was never taken: the connection is closed here.
    wxFTP* left = m_attempt->connection;
    m_attempt->connection = nullptr;
    held.unlock();
    if (m_worker.joinable()) m_worker.join();
    DeleteFtpConnection(&left);
    return;
  }
  m_attempt->abandoned = true;
  // A test under way ends at once when its connection is cut; a connect
  // still waiting for the server ends within the driver's time bound. The
  // worker closes what it opened either way.
  if (m_attempt->connection) shutdown(m_attempt->connection->GetSocket(), SHUT_RDWR);
  held.unlock();
  if (m_worker.joinable()) m_worker.detach();
}

bool CConnectionDialog::Create(wxWindow* parent) {
  if (!wxXmlResource::Get()->LoadDialog(this, parent, "ftp")) return false;
  m_log = dynamic_cast<wxTextCtrl*>(FindWindow("edit"));
  if (m_log) {
    wxFont font(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE));
    m_log->SetFont(font);
  }
  return true;
}

void CConnectionDialog::OnShow(wxShowEvent& event) {
  if (event.IsShown() && !m_connection && !m_started) {
    m_started = true;
    PostCommandEvent(this, wxEVT_MENU, wxID_OPEN);
  }
  event.Skip();
}

void CConnectionDialog::OnOpen(wxCommandEvent&) { Connect(); }

void CConnectionDialog::Connect() {
  if (m_attempt) return;
  // OK waits for the test; Cancel stays: it gives the attempt up.
  if (wxWindow* ok = FindWindow(wxID_OK)) ok->Disable();
  if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetFocus();
  {
    TextCtrlProtocolLog log(m_log);
    log.LogRequest(wxString::Format(GetMessageText(52), m_site.host, m_site.port));
  }

  vfs_ftp_site site;
  site.user = m_site.user.ToStdWstring();
  site.password = m_site.password.ToStdWstring();
  site.host = m_site.host.ToStdWstring();
  site.port = static_cast<unsigned short>(m_site.port);
  site.passive = m_site.passive;
  site.folder = m_site.folder.ToStdWstring();
  // The toolkit sets its sockets up on the main thread only.
  if (!wxSocketBase::IsInitialized()) wxSocketBase::Initialize();
  m_attempt = std::make_shared<FtpConnectAttempt>();
  m_attempt->owner = this;
  m_worker = std::thread(ConnectAndTest, m_attempt, std::move(site));
}

void CConnectionDialog::TakeNews() {
  if (!m_attempt) return;
  std::vector<wxString> lines;
  bool finished;
  bool tested;
  {
    std::lock_guard<std::mutex> held(m_attempt->lock);
    lines.swap(m_attempt->lines);
    m_attempt->wakePosted = false;
    finished = m_attempt->finished;
    tested = m_attempt->tested;
    if (finished) {
      m_connection = m_attempt->connection;
      m_attempt->connection = nullptr;
      m_folder = m_attempt->folder;
      // Later wake-ups find no owner: the attempt is over for the dialog.
      m_attempt->owner = nullptr;
    }
  }
  if (m_log)
    for (const wxString& line : lines) m_log->AppendText(line + "\n");
  if (!finished) return;
  m_worker.join();
  m_attempt.reset();
  Finish(tested);
}

void CConnectionDialog::Finish(bool tested) {
  wxWindow* ok = FindWindow(wxID_OK);
  wxWindow* cancel = FindWindow(wxID_CANCEL);
  if (tested) {
    if (ok) {
      ok->Enable();
      ok->SetFocus();
    }
    if (m_autoClose) {
      if (IsModal())
        EndModal(wxID_OK);
      else
        Hide();
    }
    return;
  }
  if (m_log) m_log->AppendText(wxString::Format(GetMessageText(330), m_site.host) + "\n");
  if (ok) ok->Hide();
  if (auto* close = dynamic_cast<wxButton*>(cancel)) {
    close->SetLabel(GetStockMenuLabel(wxID_CLOSE, STOCK_LABEL_MNEMONIC));
    close->Enable();
    close->SetFocus();
  }
  Layout();
}

// ---------------------------------------------------------------------------
// The connect dialog

CFtpDialog::CFtpDialog() : CListDialog(GetMessageText(68, true)) {}

bool CFtpDialog::Create(wxWindow* parent) {
  if (!CListDialog::Create(parent, wxString(), "config_ftp")) return false;
  if (auto* check = dynamic_cast<wxCheckBox*>(m_page->FindWindow("check"))) {
    check->Show();
    check->SetValidator(wxGenericValidator(&g_ftpAutoClose));
    check->SetValue(g_ftpAutoClose);
    m_page->Layout();
  }
  m_page->m_editCommand = wxID_APPLY;
  m_page->OnModified();
  // Enter connects to the chosen site: Connect is the default button.
  if (auto* connect = dynamic_cast<wxButton*>(FindWindow(wxID_APPLY))) connect->SetDefault();
  Fit();
  return true;
}

bool CFtpDialog::Show(bool show) {
  const bool result = CListDialog::Show(show);
  // Once the sites are read the list has the keys, not the first button
  // (Add): Enter on the chosen site connects to it.
  CFtpPanel* page = GetFtpPage();
  if (result && show && page && page->m_loaded && page->GetRowCount() > 0 && page->GetList())
    page->GetList()->SetFocus();
  return result;
}

void CFtpDialog::Apply() {
  TransferDataFromWindow();
  CFtpPanel* page = GetFtpPage();
  const long row = page ? page->GetSelectedRow() : -1;
  if (row < 0 || row >= static_cast<long>(page->m_items.size())) return;
  FtpSiteInfo site = page->m_items[row];
  // The test connection stays where the server puts the user.
  site.folder.clear();
  CConnectionDialog dialog(site);
  if (!dialog.Create(this)) return;
  dialog.m_autoClose = g_ftpAutoClose;
  if (dialog.ShowModal() == wxID_OK) {
    DeleteFtpConnection(&m_connection);
    m_connection = dialog.TakeConnection();
    if (m_connection) EndModal(wxID_APPLY);
  }
}

bool RunFtpConnectDialog(wxWindow* parent, FtpConnectTarget* target) {
  CFtpDialog dialog;
  if (!dialog.Create(parent)) return false;
  const int answer = dialog.ShowModal();
  CFtpPanel* page = dialog.GetFtpPage();
  if ((answer == wxID_APPLY || answer == wxID_OK) && page && page->m_loaded)
    page->SaveList(GetModule() ? GetModule()->GetConfig() : nullptr);
  if (answer != wxID_APPLY) return false;
  if (target && page) {
    target->connection = dialog.TakeConnection();
    const int row = page->GetSelection();
    if (row >= 0 && row < static_cast<int>(page->m_items.size())) {
      target->address = "ftp://" + page->m_items[row].host;
      target->folder = page->m_items[row].folder;
    }
  }
  return true;
}
