#include "tools/timesync.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include <wx/busyinfo.h>
#include <wx/msgdlg.h>

#include "core/messages.h"
#include "formats/sntp.h"
#include "helpers/entrydialogs.h"
#include "helpers/messagebox.h"
#include "platform/timedate.h"

namespace {

int64_t RealNanos() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SetThroughTimeService(int64_t unixNanos, wxString& reason) {
  std::string why;
  if (SetClockThroughTimeService(unixNanos / 1000, &why)) return true;
  reason = wxString::FromUTF8(why);
  return false;
}

ClockSetter& TheClockSetter() {
  static ClockSetter setter = SetThroughTimeService;
  return setter;
}

// The same address and port (the datagram's source against the server's).
bool SamePeer(const sockaddr_storage& from, socklen_t fromLength, const addrinfo& server) {
  if (from.ss_family != server.ai_family) return false;
  if (from.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(from);
    const auto& b = *reinterpret_cast<const sockaddr_in*>(server.ai_addr);
    return fromLength >= sizeof a && a.sin_port == b.sin_port &&
           a.sin_addr.s_addr == b.sin_addr.s_addr;
  }
  if (from.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(from);
    const auto& b = *reinterpret_cast<const sockaddr_in6*>(server.ai_addr);
    return fromLength >= sizeof a && a.sin6_port == b.sin6_port &&
           std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
  }
  return false;
}

// One request to one address of the server and the wait for its answer.
bool AskAddress(const addrinfo& server, int64_t deadline, TimeAnswer& answer, wxString& reason) {
  // Any local address and port: the system picks the way to the server.
  const int fd = socket(server.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = wxString::FromUTF8(strerror(errno));
    return false;
  }
  // Connected to the server: the system then passes on only its datagrams
  // (they are checked again below) and tells at once when nothing listens
  // on its port ("connection refused").
  if (connect(fd, server.ai_addr, server.ai_addrlen) != 0) {
    reason = wxString::FromUTF8(strerror(errno));
    close(fd);
    return false;
  }
  unsigned char packet[kSntpPacketSize];
  const int64_t sent = RealNanos();
  const NtpTimestamp transmit = NtpFromUnixNanos(sent);
  MakeSntpRequest(packet, transmit);
  if (send(fd, packet, sizeof packet, 0) != static_cast<ssize_t>(sizeof packet)) {
    reason = wxString::FromUTF8(strerror(errno));
    close(fd);
    return false;
  }
  bool answered = false;
  reason = _("The server did not answer.");
  for (;;) {
    const int64_t left = deadline - SteadyMilliseconds();
    if (left <= 0) break;
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    // One byte more than a reply: a longer datagram is still read whole
    // enough to be told apart (its extension fields are not ours to read).
    unsigned char data[kSntpPacketSize + 1];
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got =
        recvfrom(fd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    const int64_t arrived = RealNanos();
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // An error the network reports for the request ("port unreachable")
      // ends the wait with it.
      reason = wxString::FromUTF8(strerror(errno));
      break;
    }
    // Anything but the server's answer to this request is not looked at.
    if (!SamePeer(from, fromLength, server)) continue;
    SntpReply reply;
    if (ReadSntpReply(data, static_cast<size_t>(got), transmit, &reply) != SNTP_REPLY) continue;
    answer.offsetNanos = SntpClockOffset(reply, sent, arrived);
    answer.stratum = reply.stratum;
    answered = true;
    break;
  }
  close(fd);
  return answered;
}

}  // namespace

void SplitTimeServer(const wxString& text, wxString& host, int& port) {
  const int colon = text.Find(':');
  if (colon == wxNOT_FOUND) {
    host = text;
    return;
  }
  host = text.Left(static_cast<size_t>(colon));
  long value = 0;
  for (size_t i = static_cast<size_t>(colon) + 1; i < text.length(); ++i) {
    const wxUniChar c = text[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 65535) {  // no port: the exchange then fails for it
      value = 0;
      break;
    }
  }
  port = static_cast<int>(value);
}

bool QueryTimeServer(const wxString& host, int port, TimeAnswer& answer, wxString& reason,
                     int timeoutMilliseconds) {
  if (port <= 0 || port > 65535) {
    reason = wxString::Format(_("%d is no port."), port);
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(host.utf8_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) {
    reason = wxString::FromUTF8(gai_strerror(rc));
    return false;
  }
  const int64_t deadline = SteadyMilliseconds() + timeoutMilliseconds;
  bool answered = false;
  for (const addrinfo* at = found; at && !answered && SteadyMilliseconds() < deadline;
       at = at->ai_next)
    answered = AskAddress(*at, deadline, answer, reason);
  freeaddrinfo(found);
  return answered;
}

void SetTimeSyncClockSetter(ClockSetter setter) {
  TheClockSetter() = setter ? std::move(setter) : ClockSetter(SetThroughTimeService);
}

void RunTimeSync(wxWindow* parent, wxString& server) {
  wxString text = server;
  int port = kSntpPort;
  for (;;) {
    if (!GetTextFromUserEx(GetMessageText(77) + ":", text, 1, -1, parent, GetMessageText(252)))
      return;
    wxString host;
    SplitTimeServer(text, host, port);
    wxString reason;
    bool answered = false, done = false;
    {
      wxBusyInfo busy(GetMessageText(160), parent);
      TimeAnswer answer;
      answered = QueryTimeServer(host, port, answer, reason);
      if (answered) done = TheClockSetter()(RealNanos() + answer.offsetNanos, reason);
    }
    text = wxString::Format("%s:%d", host, port);
    if (done) {
      MessageBoxPrintf(parent, wxOK | wxICON_EXCLAMATION, "%s", GetMessageText(78));
      server = text;
      return;
    }
    // The server answered but the clock stayed: said as such, not as a
    // server that could not be reached.
    const wxString failed = answered ? wxString(_("The clock could not be set."))
                                     : wxString::Format(GetMessageText(330), host);
    MessageBoxPrintf(parent, wxOK | wxICON_ERROR, "%s", failed + "\n\n" + reason);
  }
}
