#include "settings/ftpconnect.h"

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

CConnectionDialog::CConnectionDialog(const FtpSiteInfo& site) : m_site(site) {
  Bind(wxEVT_SHOW, &CConnectionDialog::OnShow, this);
  Bind(wxEVT_MENU, &CConnectionDialog::OnOpen, this, wxID_OPEN);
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

bool CConnectionDialog::Connect() {
  wxWindow* ok = FindWindow(wxID_OK);
  wxWindow* cancel = FindWindow(wxID_CANCEL);
  if (ok) ok->Disable();
  if (cancel) cancel->Disable();
  auto* log = new TextCtrlProtocolLog(m_log);
  log->LogRequest(wxString::Format(GetMessageText(52), m_site.host, m_site.port));
  Update();

  vfs_ftp_site site;
  site.user = m_site.user.ToStdWstring();
  site.password = m_site.password.ToStdWstring();
  site.host = m_site.host.ToStdWstring();
  site.port = static_cast<unsigned short>(m_site.port);
  site.passive = m_site.passive;
  site.folder = m_site.folder.ToStdWstring();
  std::wstring folder;
  {
    wxBusyCursor busy;
    m_connection = vfs_ftp_connect(&site, &folder);
  }
  m_folder = folder;
  bool tested = false;
  if (m_connection) {
    // The log is attached after the login: the password never reaches it.
    m_connection->SetLog(log);
    log = nullptr;
    // The test: the server answers its system query and lists its root.
    tested = vfs_ftp_check_connection(m_connection, nullptr);
  }
  if (tested) {
    if (ok) {
      ok->Enable();
      ok->SetFocus();
    }
    if (cancel) cancel->Enable();
    if (m_connection) delete m_connection->DetachLog();
    if (m_autoClose) {
      if (IsModal())
        EndModal(wxID_OK);
      else
        Hide();
    }
    return true;
  }
  if (m_log) m_log->AppendText(wxString::Format(GetMessageText(330), m_site.host) + "\n");
  if (ok) ok->Hide();
  if (auto* close = dynamic_cast<wxButton*>(cancel)) {
    close->SetLabel(GetStockMenuLabel(wxID_CLOSE, STOCK_LABEL_MNEMONIC));
    close->Enable();
    close->SetFocus();
  }
  Layout();
  if (m_connection) delete m_connection->DetachLog();
  delete log;
  return false;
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
