// The ping dialog: its panel, the worker thread that runs the engine
// (ping.cpp) and hands each line over as a queued event, and the command.
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/config.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/valgen.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/module.h"
#include "helpers/configlist.h"
#include "helpers/listhelpers.h"
#include "helpers/numvalidators.h"
#include "helpers/smallcontrols.h"
#include "helpers/stocktext.h"
#include "tools/ping.h"

wxDEFINE_EVENT(wxEVT_PING, wxPingEvent);

namespace {

// Where the host history is kept, most recent first.
const char kHistoryKey[] = "/Settings/Ping";

wxThreadError RunThread(wxThread* thread) { return thread->Run(); }

PingThreadRunner& TheThreadRunner() {
  static PingThreadRunner runner = RunThread;
  return runner;
}

wxConfigBase* HistoryConfig() {
  wxOrviskModule* module = GetModule();
  return module && module->GetConfig() ? module->GetConfig() : wxConfigBase::Get(false);
}

}  // namespace

void SetPingThreadRunner(PingThreadRunner runner) {
  TheThreadRunner() = runner ? runner : RunThread;
}

// ---- the thread -------------------------------------------------------------

// Joinable: the panel that started it waits for its end and deletes it, so
// nothing is freed twice and nothing of the panel is touched once the
// thread's last event is queued. Its own copies of host and count are all
// it reads; the panel hears from it only through queued events.
class wxPingThread : public wxThread {
 public:
  wxPingThread(wxEvtHandler* owner, const wxString& host, int count)
      : wxThread(wxTHREAD_JOINABLE),
        m_owner(owner),
        m_host(host.utf8_str()),
        m_count(count),
        m_stopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~wxPingThread() override {
    if (m_stopFd >= 0) close(m_stopFd);
  }

  // Ends the run at its next wait, which this wakes at once.
  void RequestStop() {
    m_stop = true;
    const uint64_t one = 1;
    if (m_stopFd >= 0) (void)write(m_stopFd, &one, sizeof one);
  }

 protected:
  ExitCode Entry() override {
    ping_host(m_count, m_host.c_str(), PostPingLine, this, m_stopFd);
    wxQueueEvent(m_owner, new wxPingEvent(wxString(), true));
    return 0;
  }

 private:
  static bool PostPingLine(const char* line, int /*kind*/, int /*done*/, void* context) {
    auto* thread = static_cast<wxPingThread*>(context);
    wxQueueEvent(thread->m_owner, new wxPingEvent(line ? wxString::FromUTF8(line) : wxString()));
    return !thread->m_stop;
  }

  wxEvtHandler* m_owner;
  std::string m_host;
  int m_count;
  int m_stopFd;
  std::atomic<bool> m_stop{false};
};

// ---- the panel --------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CPingPanel, wxTransferPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CPingPanel, wxTransferPanel)
  EVT_BUTTON(wxID_APPLY, CPingPanel::OnStart)
  EVT_TEXT_ENTER(wxID_ANY, CPingPanel::OnStart)
wxEND_EVENT_TABLE()
// clang-format on

CPingPanel::CPingPanel() { Bind(wxEVT_PING, &CPingPanel::OnPingLine, this); }

CPingPanel::~CPingPanel() { StopPingThread(); }

bool CPingPanel::Init() {
  m_hostBox = dynamic_cast<wxEnterComboBox*>(FindWindow("edit0"));
  m_list = dynamic_cast<wxCopyListCtrl*>(FindWindow("list"));
  auto* start = dynamic_cast<wxBitmapButton*>(FindWindow(wxID_APPLY));
  auto* count = dynamic_cast<wxTextCtrl*>(FindWindow("edit1"));
  auto* spin = dynamic_cast<wxSpinButton*>(FindWindow("spin"));
  if (!m_hostBox || !m_list || !start || !count || !spin) return false;
  m_hostBox->SetValidator(wxGenericValidator(&m_host));
  m_list->InsertColumn(0, GetStockText(8), wxLIST_FORMAT_LEFT, ListWidth());
  // The column follows the dialog's size, and is wider where a line needs it.
  m_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    CallAfter(&CPingPanel::FitColumn);
  });
  const wxBitmap go = wxArtProvider::GetBitmap("wxART_GO_FORWARD", "wxART_OTHER_C");
  if (go.IsOk()) start->SetBitmap(go);
  AttachRangeValidator(m_count, 1, 3600, count, spin);
  return true;
}

bool CPingPanel::TransferData(bool fromWindow) {
  wxConfigBase* config = HistoryConfig();
  if (fromWindow && m_hostBox) {
    // The host goes first, once: typed again, it moves up from where it was.
    const wxString host = m_hostBox->GetValue();
    wxArrayString items = m_hostBox->GetStrings();
    wxArrayString history;
    if (!host.empty()) history.Add(host);
    for (const wxString& item : items)
      if (item != host) history.Add(item);
    m_hostBox->Set(history);
    m_hostBox->SetValue(host);
  }
  if (config) TransferComboHistory(config, kHistoryKey, m_hostBox, 0, fromWindow, -1);
  if (fromWindow)
    if (auto* count = dynamic_cast<wxTextCtrl*>(FindWindow("edit1"))) {
      // The range validator has passed the text: a whole number.
      long number = 0;
      if (count->GetValue().ToLong(&number)) m_count = static_cast<int>(number);
    }
  return true;
}

int CPingPanel::ListWidth() const {
  const int width = m_list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) - 4;
  return width > 50 ? width : 50;
}

void CPingPanel::FitColumn() {
  if (!m_list || m_list->GetColumnCount() < 1) return;
  int width = ListWidth();
  if (m_list->GetItemCount() > 0) {
    m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
    width = std::max(width, m_list->GetColumnWidth(0));
  }
  m_list->SetColumnWidth(0, width);
}

void CPingPanel::StartPingThread() {
  if (m_thread) return;
  if (!TransferDataFromWindow()) return;
  auto* thread = new wxPingThread(this, m_host, m_count);
  if (TheThreadRunner()(thread) != wxTHREAD_NO_ERROR) {
    // Never started: it is ours to delete, and the panel stays ready for
    // the next try.
    delete thread;
    wxLogError("Can't create thread!");
    return;
  }
  m_thread = thread;
}

void CPingPanel::StopPingThread() {
  wxPingThread* thread = m_thread;
  m_thread = nullptr;
  if (!thread) return;
  thread->RequestStop();
  // The run ends at its current wait; only a name lookup in progress may
  // keep it a moment longer.
  thread->Wait(wxTHREAD_WAIT_BLOCK);
  delete thread;
}

void CPingPanel::OnStart(wxCommandEvent&) { StartPingThread(); }

void CPingPanel::OnPingLine(wxPingEvent& event) {
  if (event.IsEnd()) {
    // Its last event: the thread is about to return, the wait is short.
    StopPingThread();
    return;
  }
  if (!m_list) return;
  const long row = m_list->InsertItem(m_list->GetItemCount(), event.GetText());
  FitColumn();
  SelectListItem(m_list, row, true);
  m_list->SetFocus();
}

// ---- the dialog -------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(CPingDialog, CPanelDialog)
  EVT_MENU(wxID_APPLY, CPingDialog::OnStart)
  EVT_UPDATE_UI(wxID_APPLY, CPingDialog::OnUpdateIdle)
  EVT_UPDATE_UI(XRCID("edit0"), CPingDialog::OnUpdateIdle)
  EVT_UPDATE_UI(XRCID("edit1"), CPingDialog::OnUpdateIdle)
  EVT_UPDATE_UI(XRCID("spin"), CPingDialog::OnUpdateIdle)
wxEND_EVENT_TABLE()
// clang-format on

CPingDialog::CPingDialog() { m_buttonFlags = wxCLOSE; }

bool CPingDialog::Create(wxWindow* parent) {
  if (!wxDialog::Create(parent, wxID_ANY, GetMessageText(271), wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
    return false;
  m_panel =
      dynamic_cast<CPingPanel*>(wxXmlResource::Get()->LoadObject(this, "panel_ping", "wxPanel"));
  if (!m_panel || !m_panel->Init()) return false;
  SetSizerWithChild(this, m_panel, true, 5);
  m_focusId = XRCID("edit0");
  return true;
}

wxWindow* CPingDialog::GetPanel() { return m_panel; }

void CPingDialog::OnStart(wxCommandEvent&) {
  if (m_panel) m_panel->StartPingThread();
}

void CPingDialog::OnUpdateIdle(wxUpdateUIEvent& event) {
  event.Enable(m_panel && !m_panel->IsRunning());
}

void RunPingDialog(wxWindow* parent) {
  CPingDialog dialog;
  if (dialog.Create(parent)) dialog.ShowModal();
}
