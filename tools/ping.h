// Ping: echo requests to a host from a worker thread, one output line per
// event (header, reply, time-out, error) in the list of a modal dialog.
//
// The engine below needs no window. It sends over the unprivileged ICMP
// datagram socket where the system lets one of our groups open it
// (net.ipv4.ping_group_range), else over a raw socket where the process may
// open one (CAP_NET_RAW), and says so when neither is allowed. Only the echo
// reply to the request just sent counts (formats/icmpecho.h).
//
// The dialog's panel owns the thread: one run at a time, and the panel
// asks a running thread to stop and waits for its end, holding nothing the
// thread needs, before it goes.
#pragma once

#include <string>

#include <wx/event.h>
#include <wx/thread.h>

#include "helpers/dialogbase.h"

class wxCopyListCtrl;
class wxEnterComboBox;
class wxWindow;

// ---- the engine -------------------------------------------------------------

enum PingLineKind {
  PING_LINE_ERROR = 0,  // no socket, host not found, a failed call
  PING_LINE_HEADER = 1,
  PING_LINE_REPLY = 2,
  PING_LINE_TIMEOUT = 3,
};

// Where a run's lines go: one call per line (done 0), then one final call
// without a line (nullptr, kind 0, done 1). It answers false to end the run;
// the final call follows all the same.
using PingSink = bool (*)(const char* line, int kind, int done, void* context);

enum PingSocketKind {
  PING_SOCKET_NONE = 0,
  PING_SOCKET_DATAGRAM = 1,  // the kernel sets the identifier; replies come without IP header
  PING_SOCKET_RAW = 2,       // every ICMP datagram of the host, with its IP header
};

struct PingSocket {
  int fd = -1;
  PingSocketKind kind = PING_SOCKET_NONE;
};

// The ICMP socket this process may open: the datagram one first, then the
// raw one; fd -1 and PING_SOCKET_NONE when neither is allowed.
PingSocket OpenPingSocket();
// Why no socket could be opened, for the window: the groups the system lets
// open the datagram socket, and the capability a raw socket needs.
std::string DescribeNoPingSocket();

// One run: the host (a name or an IPv4 address) resolved, then count echo
// requests of 32 data bytes, each waited for one second; a second passes
// after each reply before the next request. stopFd, when not -1, is a
// descriptor that becomes readable when the run is to end: every wait ends
// at once then. False when no socket could be opened (said in a line).
bool ping_host(int count, const char* host, PingSink sink, void* context, int stopFd = -1);

// ---- the dialog -------------------------------------------------------------

class wxPingEvent;
wxDECLARE_EVENT(wxEVT_PING, wxPingEvent);

// One output line of the ping thread, or the thread's end (no line).
class wxPingEvent : public wxEvent {
 public:
  explicit wxPingEvent(const wxString& text = wxString(), bool ended = false)
      : wxEvent(0, wxEVT_PING), m_text(text), m_ended(ended) {}
  wxEvent* Clone() const override { return new wxPingEvent(m_text.Clone(), m_ended); }
  const wxString& GetText() const { return m_text; }
  bool IsEnd() const { return m_ended; }

 private:
  wxString m_text;
  bool m_ended;
};

class wxPingThread;

// The body of the ping dialog (XRC "panel_ping"): the host box with its
// history, the count, the start button and the output list.
class CPingPanel : public wxTransferPanel {
 public:
  CPingPanel();
  ~CPingPanel() override;

  // Binds the controls once the panel was loaded; false when one is missing.
  bool Init();
  // Starts a run from what the controls hold, unless one runs already or
  // they hold something invalid.
  void StartPingThread();
  bool IsRunning() const { return m_thread != nullptr; }
  // The host history under "Ping" (most recent first) and the count.
  bool TransferData(bool fromWindow) override;

  int m_count = 5;
  wxString m_host = "localhost";

 private:
  void OnStart(wxCommandEvent& event);
  void OnPingLine(wxPingEvent& event);
  // Asks a running thread to stop and waits for its end.
  void StopPingThread();
  // The list's width less its vertical scroll bar.
  int ListWidth() const;
  // The column as wide as the list, or as its longest line.
  void FitColumn();

  wxCopyListCtrl* m_list = nullptr;
  wxEnterComboBox* m_hostBox = nullptr;
  // Touched on the main thread only: the thread never reaches back for it,
  // it reports its end with its last event.
  wxPingThread* m_thread = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CPingPanel);
  wxDECLARE_EVENT_TABLE();
};

class CPingDialog : public CPanelDialog {
 public:
  CPingDialog();
  bool Create(wxWindow* parent);
  wxWindow* GetPanel() override;
  CPingPanel* GetPingPanel() const { return m_panel; }

 private:
  void OnStart(wxCommandEvent& event);
  void OnUpdateIdle(wxUpdateUIEvent& event);

  CPingPanel* m_panel = nullptr;
  wxDECLARE_EVENT_TABLE();
};

// The whole command: the dialog, modal, over the parent (or none).
void RunPingDialog(wxWindow* parent);

// How the panel starts its thread: by default the thread's own Run. Tests
// put in one that fails, as a system out of threads would; null puts the
// default back.
using PingThreadRunner = wxThreadError (*)(wxThread* thread);
void SetPingThreadRunner(PingThreadRunner runner);
