#include "helpers/updateinfo.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/protocol/http.h>
#include <wx/socket.h>
#include <wx/sstream.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "helpers/messagebox.h"
#include "helpers/shellutil.h"
#include "helpers/smallwin.h"
#include "helpers/stocktext.h"
#include "helpers/tableexport.h"
#include "helpers/winplacement.h"
#include "helpers/winutil.h"

namespace {

wxString AppName() { return wxTheApp ? wxTheApp->GetAppName() : wxString(); }

int PlatformCode(const wxString& os) {
  if (os == "Windows") return wxOS_WINDOWS_NT;
  if (os == "GTK") return wxOS_UNIX_LINUX;
  return wxPlatformInfo::GetOperatingSystemId(os);
}

// A date "year-month-day"; invalid for anything else.
wxDateTime ParseReleaseDate(const wxString& text) {
  int year = 0, month = 0, day = 0;
  char rest = 0;
  if (wxSscanf(text, "%d-%d-%d%c", &year, &month, &day, &rest) != 3) return wxDateTime();
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return wxDateTime();
  const auto m = static_cast<wxDateTime::Month>(month - 1);
  if (day > wxDateTime::GetNumberOfDays(m, year)) return wxDateTime();
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), m, year);
}

// Only the web's own schemes become links; anything else in the document
// (file:, javascript:, a program's own targets) stays text.
bool IsWebAddress(const wxString& address) {
  const wxString lower = address.Lower();
  return lower.StartsWith("http://") || lower.StartsWith("https://");
}

}  // namespace

bool ParseUpdateInfo(wxInputStream& stream, const wxString& rootName, UpdateReleaseArray& releases) {
  wxXmlDocument document;
  {
    wxLogNull quiet;  // a bad document is reported by the caller
    if (!document.Load(stream, "UTF-8")) return false;
  }
  const wxXmlNode* root = document.GetRoot();
  if (!root || root->GetName() != rootName) return false;
  for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext()) {
    if (node->GetType() != wxXML_ELEMENT_NODE) continue;
    UpdateRelease release;
    release.name = node->GetName();
    int major = 0, minor = 0, patch = 0;
    const int count = wxSscanf(node->GetAttribute("version"), "%d.%d.%d", &major, &minor, &patch);
    if (count >= 2) {
      release.major = major;
      release.minor = minor;
      release.patch = count >= 3 ? patch : 0;
    }
    release.date = ParseReleaseDate(node->GetAttribute("date"));
    if (!release.date.IsValid()) return false;
    release.url = node->GetAttribute("url");
    release.label = node->GetAttribute("name");
    if (release.label.empty()) release.label = release.name;
    release.platform = PlatformCode(node->GetAttribute("os"));
    releases.push_back(release);
  }
  return true;
}

wxString GetVersionComparisonText(wxLongLong first, wxLongLong second, bool* same) {
  const int token = second < first ? 0 : second > first ? 1 : 2;
  if (same) *same = token == 2;
  return GetStringToken(GetStockText(24, true), token);
}

bool FetchUpdateInfo(const wxString& address, wxMemoryBuffer& data, wxString* error,
                     int timeoutSeconds, size_t maxBytes) {
  auto fail = [error](const wxString& why) {
    if (error) *error = why;
    return false;
  };
  const wxURI uri(address);
  if (uri.GetScheme().Lower() != "http" || uri.GetServer().empty())
    return fail(wxString::Format(_("Not an http address: %s"), address));
  unsigned short port = 80;
  if (uri.HasPort()) {
    unsigned long number = 0;
    if (!uri.GetPort().ToULong(&number) || number == 0 || number > 65535)
      return fail(wxString::Format(_("Bad port in %s"), address));
    port = static_cast<unsigned short>(number);
  }
  wxString path = uri.GetPath();
  if (path.empty()) path = "/";
  if (uri.HasQuery()) path += "?" + uri.GetQuery();

  wxHTTP http;
  http.SetTimeout(timeoutSeconds);
  // Blocking sockets: the only kind a thread other than the main one may use.
  http.SetFlags(wxSOCKET_BLOCK | wxSOCKET_WAITALL);
  if (!http.Connect(uri.GetServer(), port))
    return fail(wxString::Format(_("Cannot connect to %s"), uri.GetServer()));
  wxInputStream* in = http.GetInputStream(path);
  const int status = http.GetResponse();
  if (!in || status != 200) {
    delete in;
    return fail(status ? wxString::Format(_("The server answered %d"), status)
                       : wxString(_("No answer from the server")));
  }
  data.Clear();
  char buffer[4096];
  while (true) {
    in->Read(buffer, sizeof buffer);
    const size_t got = in->LastRead();
    if (got) data.AppendData(buffer, got);
    if (data.GetDataLen() > maxBytes) {
      delete in;
      data.Clear();
      return fail(wxString::Format(_("The answer is larger than %zu bytes"), maxBytes));
    }
    if (in->Eof() || got == 0) break;
  }
  const bool complete = in->GetLastError() == wxSTREAM_EOF || in->GetLastError() == wxSTREAM_NO_ERROR;
  delete in;
  if (!complete) return fail(_("The transfer broke off"));
  return true;
}

wxIMPLEMENT_DYNAMIC_CLASS(wxHtmlWindowLink, wxHtmlWindow);

wxHtmlWindowLink::wxHtmlWindowLink() { AddOwnHandlers(); }

wxHtmlWindowLink::wxHtmlWindowLink(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                   const wxSize& size, long style, const wxString& name)
    : wxHtmlWindow(parent, id, position, size, style, name) {
  AddOwnHandlers();
}

void wxHtmlWindowLink::AddOwnHandlers() {
  m_handlers["wx"] = [](wxWindow* parent) { wxInfoMessageBox(parent); };
}

bool wxHtmlWindowLink::IsFollowClick(const wxHtmlLinkInfo& link) {
  const wxMouseEvent* event = link.GetEvent();
  return !event || event->GetEventType() == wxEVT_LEFT_UP;
}

void wxHtmlWindowLink::FollowLink(const wxString& target) {
  const auto found = m_handlers.find(target);
  if (found != m_handlers.end()) {
    found->second(GetParent());
  } else if (IsWebAddress(target)) {
    OpenWebPage(target, wxString(), 0);
  }
}

void wxHtmlWindowLink::OnLinkClicked(const wxHtmlLinkInfo& link) {
  if (IsFollowClick(link)) FollowLink(link.GetHref());
}

void wxHtmlWindowLink::SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int noUnitsX,
                                     int noUnitsY, int xPos, int yPos, bool noRefresh) {
  wxHtmlWindow::SetScrollbars(pixelsPerUnitX, pixelsPerUnitY, noUnitsX, noUnitsY, xPos, yPos,
                              noRefresh);
  m_contentHeight = pixelsPerUnitY * noUnitsY;
}

wxSize wxHtmlWindowLink::DoGetBestSize() const { return wxWindow::DoGetBestSize(); }

wxIMPLEMENT_DYNAMIC_CLASS(wxUpdateHtmlWindow, wxHtmlWindowLink);

void wxUpdateHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
  if (!IsFollowClick(link)) return;
  wxWindow* dialog = wxGetTopLevelParent(this);
  const int answer = MessageBoxPrintf(dialog, wxYES | wxNO | wxCANCEL | wxICON_QUESTION,
                                      GetStockText(11), AppName());
  if (answer == wxCANCEL) return;
  FollowLink(link.GetHref());
  if (answer == wxYES) {
    if (auto* modal = dynamic_cast<wxDialog*>(dialog)) {
      if (modal->IsModal()) modal->EndModal(wxID_CANCEL);
    }
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
      PostMenuCommand(top, XRCID("exitnow"));
  }
}

wxBEGIN_EVENT_TABLE(CUpdatePanelBase, wxPanel)
  EVT_BUTTON(XRCID("download"), CUpdatePanelBase::OnCheck)
wxEND_EVENT_TABLE()

CUpdatePanelBase::CUpdatePanelBase() {
  // The first check starts by itself once the page is up.
  CallAfter([this] { CheckForUpdates(); });
}

void CUpdatePanelBase::OnCheck(wxCommandEvent&) { CheckForUpdates(); }

void CUpdatePanelBase::AddRelease(const UpdateRelease& release, const wxDateTime& installed,
                                  const wxString& label) {
  const wxString header = GetStockText(22);
  static const char* const channels[] = {"Stable", "Beta", "Preview", "Beta/preview"};
  wxString shownLabel = label;
  for (int i = 0; i < 4; ++i) {
    if (label == channels[i]) shownLabel = GetStringToken(GetStockText(23), i);
  }
  wxString version;
  if (release.major || release.minor) {
    version = release.patch ? wxString::Format("%d.%d.%d", release.major, release.minor, release.patch)
                            : wxString::Format("%d.%d", release.major, release.minor);
  }
  const wxString date = release.date.IsValid() ? release.date.Format("%x") : wxString();
  wxString status;
  if (installed.IsValid()) {
    const wxDateTime installedDay = installed.GetDateOnly();
    status = GetVersionComparisonText(release.date.GetValue(), installedDay.GetValue(), nullptr);
    if (release.platform == wxPlatformInfo::Get().GetOperatingSystemId())
      status = "<b>" + EscapeHtmlText(status) + "</b>";
    else
      status = EscapeHtmlText(status);
  }
  wxString platform;
  const auto os = static_cast<wxOperatingSystemId>(release.platform);
  if (release.platform & wxOS_WINDOWS_9X) {
    platform = wxPlatformInfo::GetOperatingSystemIdName(wxOS_WINDOWS_9X);
  } else if (release.platform & wxOS_WINDOWS) {
    platform = wxPlatformInfo::GetOperatingSystemFamilyName(wxOS_WINDOWS);
  } else if (release.platform & wxOS_UNIX) {
    platform = wxPlatformInfo::GetOperatingSystemIdName(os) + "/GTK";
  }
  if (m_rows.empty()) {
    wxString row;
    for (int i = 0; i < 6; ++i) {
      if (i) row += '\t';
      row += "<b>" + (i < 5 ? EscapeHtmlText(GetStringToken(header, i)) : wxString()) + "</b>";
    }
    m_rows.Add(row);
  }
  const wxString download = EscapeHtmlText(GetStringToken(header, 5));
  const wxString link = IsWebAddress(release.url)
                            ? wxString::Format("<a href=\"%s\">%s</a>", EscapeHtmlText(release.url),
                                               download)
                            : EscapeHtmlText(release.url);
  m_rows.Add(wxString::Format("%s\t%s\t%s\t%s\t%s\t%s", EscapeHtmlText(platform), version,
                              EscapeHtmlText(shownLabel), EscapeHtmlText(date), status, link));
}

void CUpdatePanelBase::ShowReleases() {
  const wxString table = MakeHtmlTable(m_rows, wxString(), 1, false);
  m_rows.clear();
  if (auto* html = dynamic_cast<wxHtmlWindow*>(FindWindow("html"))) {
    RelateHtmlToStatusBar(html, nullptr, 0);
    const wxScopedCharBuffer utf8 = table.utf8_str();
    ShowHtmlFromMemory(html, "update.html", utf8.data());
    // Link targets show in the main window's status bar, when there is one.
    if (dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
      RelateHtmlToMainStatusBar(html);
    html->InvalidateBestSize();
  }
  if (wxWindow* dialog = GetParent()) {
    dialog->Fit();
    InvalidateBestSize();
    dialog->Fit();
    dialog->Centre(wxBOTH);
  }
}

void CUpdatePanelBase::EnableControls(bool busy) {
  wxWindow* dialog = wxGetTopLevelParent(this);
  wxWindow* close = dialog ? dialog->FindWindow(wxID_CANCEL) : nullptr;
  for (wxWindow* window : {FindWindow("download"), FindWindow("html"), close}) {
    if (window) window->Enable(!busy);
  }
  if (!busy && close) ActivateWindow(close);
}

wxString CUpdatePanelBase::GetUpdateAddress() {
  wxWindow* button = FindWindow("download");
  return button ? button->GetToolTipText() : wxString();
}

struct CUpdatePanelBase::PendingCheck {
  wxString address;
  wxString rootName;
  wxDateTime installed;
  bool fetched = false;
  wxMemoryBuffer data;
  wxString error;
};

CUpdatePanelBase::~CUpdatePanelBase() {
  *m_alive = false;
  if (m_worker.joinable()) m_worker.join();
}

bool CUpdatePanelBase::CheckForUpdatesAt(const wxString& address, const wxString& rootName,
                                         const wxDateTime& installed) {
  if (m_worker.joinable()) return false;
  EnableControls(true);
  // Sockets are set up on the main thread before a worker uses one.
  if (!wxSocketBase::IsInitialized()) wxSocketBase::Initialize();
  auto check = std::make_shared<PendingCheck>();
  check->address = address;
  check->rootName = rootName;
  check->installed = installed;
  std::shared_ptr<bool> alive = m_alive;
  const int timeout = m_timeoutSeconds;
  m_worker = std::thread([this, check, alive, timeout] {
    check->fetched = FetchUpdateInfo(check->address, check->data, &check->error, timeout);
    // The answer is handled on the main thread; the page may be gone by then.
    wxTheApp->CallAfter([this, check, alive] {
      if (*alive) FinishCheck(*check);
    });
  });
  return true;
}

void CUpdatePanelBase::FinishCheck(const PendingCheck& check) {
  if (m_worker.joinable()) m_worker.join();
  if (!check.fetched) {
    wxMessageBox(wxString::Format("%s\n\n%s\n%s", GetStockText(28), check.address, check.error),
                 AppName(), wxOK | wxCENTRE, this);
  } else {
    wxMemoryInputStream stream(check.data.GetData(), check.data.GetDataLen());
    UpdateReleaseArray releases;
    if (!ParseUpdateInfo(stream, check.rootName, releases)) {
      wxMessageBox(GetStockText(27), AppName(), wxOK | wxCENTRE, this);
    } else {
      for (const UpdateRelease& release : releases)
        AddRelease(release, check.installed, release.label);
      ShowReleases();
    }
  }
  EnableControls(false);
}

wxSize CUpdatePanelBase::DoGetBestSize() const {
  wxSize size = GetSizer() ? GetSizer()->GetMinSize() : wxPanel::DoGetBestSize();
  if (auto* html = dynamic_cast<wxHtmlWindowLink*>(FindWindow("html"))) {
    const int best = html->GetBestSize().y;
    if (best < html->GetContentHeight()) size.y += html->GetContentHeight() - best + 4;
  }
  return size;
}

bool CUpdateDialog::Create(wxWindow* parent) {
  m_buttonFlags = wxCLOSE;
  if (!wxDialog::Create(parent, wxID_ANY, GetStockText(21), wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER,
                        "dialog"))
    return false;
  wxObject* loaded = wxXmlResource::Get()->LoadObject(this, "panel_update", "wxPanel");
  m_panel = dynamic_cast<CUpdatePanelBase*>(loaded);
  if (m_panel) {
    m_panel->InitUpdateLink();
  } else if (auto* window = dynamic_cast<wxWindow*>(loaded)) {
    window->Destroy();
  }
  SetSizerWithChild(this, m_panel, true, 5);
  return true;
}

void ShowUpdateDialog(wxWindow* parent, const wxIcon& icon) {
  CUpdateDialog dialog;
  if (!dialog.Create(parent)) return;
  if (icon.IsOk()) dialog.SetIcon(icon);
  dialog.ShowModal();
}
