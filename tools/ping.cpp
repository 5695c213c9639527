// The ping engine: sockets, the timing of the requests and the lines a run
// reports. No window here: it runs on the ping thread (pingpanel.cpp) and
// in tests alike.
#include "tools/ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "formats/icmpecho.h"

namespace {

constexpr int kReplyWaitMilliseconds = 1000;
constexpr int kPauseAfterReplyMilliseconds = 1000;

// Sequence numbers go on from run to run for the whole process, so that a
// reply to a request of an earlier run never passes for one of this run.
std::atomic<uint32_t> g_nextSequence{1};

int64_t MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The groups that may open the datagram socket; first > last when none may.
bool ReadPingGroupRange(unsigned long& first, unsigned long& last) {
  std::ifstream range("/proc/sys/net/ipv4/ping_group_range");
  return static_cast<bool>(range >> first >> last);
}

class CPingRun {
 public:
  CPingRun(PingSink sink, void* context, int stopFd)
      : m_sink(sink), m_context(context), m_stopFd(stopFd) {}

  // False once the sink asked to end the run.
  bool Line(PingLineKind kind, const std::string& text) {
    if (m_going && !m_sink(text.c_str(), kind, 0, m_context)) m_going = false;
    return m_going;
  }
  void Error(const char* operation, int error) {
    Line(PING_LINE_ERROR, Format("%s - ping_error: %d (%s)", operation, error, strerror(error)));
  }
  void Finish() { m_sink(nullptr, PING_LINE_ERROR, 1, m_context); }
  bool Going() const { return m_going; }

  enum Wait { WAIT_READABLE, WAIT_TIMEOUT, WAIT_STOPPED, WAIT_FAILED };
  // Waits until the socket has a datagram, the deadline passes or the run
  // is stopped.
  Wait WaitFor(int fd, int64_t deadline) {
    for (;;) {
      const int64_t left = deadline - MonotonicMilliseconds();
      pollfd wait[2] = {{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
      const int ready = poll(wait, m_stopFd >= 0 ? 2 : 1, left > 0 ? static_cast<int>(left) : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return WAIT_FAILED;
      if (m_stopFd >= 0 && wait[1].revents) {
        m_going = false;
        return WAIT_STOPPED;
      }
      if (ready > 0) return WAIT_READABLE;
      // poll counts whole milliseconds: the deadline may still be ahead.
      if (MonotonicMilliseconds() >= deadline) return WAIT_TIMEOUT;
    }
  }
  // Lets the time pass, reading and dropping what arrives meanwhile (late
  // or foreign datagrams, a pending error of the socket, which reading
  // clears); false when the run was stopped.
  bool Pause(int fd, int64_t until) {
    for (;;) {
      const Wait wait = WaitFor(fd, until);
      if (wait == WAIT_STOPPED) return false;
      if (wait != WAIT_READABLE) return true;
      unsigned char drop[kEchoReceiveSize];
      (void)recv(fd, drop, sizeof drop, MSG_DONTWAIT);
    }
  }

 private:
  PingSink m_sink;
  void* m_context;
  int m_stopFd;
  bool m_going = true;
};

// A datagram from the socket: the bytes, who sent them and the TTL the
// datagram socket hands over beside them (-1 when it did not).
ssize_t ReceiveDatagram(int fd, unsigned char* buffer, size_t size, sockaddr_in& from, int& ttl) {
  iovec part{buffer, size};
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int))];
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof from;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got = recvmsg(fd, &message, MSG_DONTWAIT);
  ttl = -1;
  if (got < 0) return got;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL &&
        c->cmsg_len >= CMSG_LEN(sizeof(int)))
      std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
  return got;
}

// The identifier our requests carry, as the reply check reads it: on a
// datagram socket the kernel's (the socket's own number, written in network
// order), on a raw socket the low bits of this thread's id.
bool EchoIdentifier(const PingSocket& socket, uint16_t& identifier) {
  if (socket.kind == PING_SOCKET_RAW) {
    identifier = static_cast<uint16_t>(syscall(SYS_gettid));
    return true;
  }
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  if (bind(socket.fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0) return false;
  socklen_t length = sizeof bound;
  if (getsockname(socket.fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return false;
  unsigned char wire[2];
  std::memcpy(wire, &bound.sin_port, sizeof wire);
  identifier = static_cast<uint16_t>(wire[0] | wire[1] << 8);
  return true;
}

// One request and the wait for its reply; false when the run is to end.
// replied: a reply came (the next request then waits a second).
bool PingOnce(CPingRun& run, const PingSocket& socket, uint16_t identifier,
              const sockaddr_in& target, int n, bool& replied) {
  replied = false;
  const uint16_t sequence = static_cast<uint16_t>(g_nextSequence.fetch_add(1));
  const int64_t sent = MonotonicMilliseconds();
  const int64_t deadline = sent + kReplyWaitMilliseconds;
  unsigned char request[kEchoRequestSize];
  MakeEchoRequest(request, identifier, sequence, static_cast<uint32_t>(sent));
  if (sendto(socket.fd, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&target),
             sizeof target) < 0) {
    run.Error("sendto()", errno);
    // No reply can come: the request's second passes all the same, so that
    // a failing network is not asked thousands of times a second.
    return run.Going() && run.Pause(socket.fd, deadline);
  }
  for (;;) {
    switch (run.WaitFor(socket.fd, deadline)) {
      case CPingRun::WAIT_STOPPED: return false;
      case CPingRun::WAIT_FAILED: run.Error("poll()", errno); return false;
      case CPingRun::WAIT_TIMEOUT: return run.Line(PING_LINE_TIMEOUT, "Request Timed Out");
      case CPingRun::WAIT_READABLE: break;
    }
    unsigned char data[kEchoReceiveSize];
    sockaddr_in from{};
    int ttl = -1;
    const ssize_t got = ReceiveDatagram(socket.fd, data, sizeof data, from, ttl);
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      // An error the network reported for the request (host unreachable):
      // said, and the request's second passes.
      run.Error("recvmsg()", errno);
      return run.Going() && run.Pause(socket.fd, deadline);
    }
    EchoReply reply;
    if (ReadEchoReply(data, static_cast<size_t>(got), socket.kind == PING_SOCKET_RAW, identifier,
                      sequence, &reply) != ECHO_REPLY)
      continue;
    if (reply.ttl < 0) reply.ttl = ttl;
    char address[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    const long milliseconds = static_cast<long>(MonotonicMilliseconds() - sent);
    replied = true;
    return run.Line(PING_LINE_REPLY,
                    Format("Reply[%d] from: %s: bytes=%d time=%ldms TTL=%d", n, address,
                           static_cast<int>(kEchoDataSize), milliseconds, reply.ttl));
  }
}

}  // namespace

PingSocket OpenPingSocket() {
  PingSocket socket;
  socket.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (socket.fd >= 0) {
    socket.kind = PING_SOCKET_DATAGRAM;
    // The TTL of each reply, which comes without its IP header here.
    const int on = 1;
    setsockopt(socket.fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
    return socket;
  }
  socket.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (socket.fd >= 0) socket.kind = PING_SOCKET_RAW;
  return socket;
}

std::string DescribeNoPingSocket() {
  unsigned long first = 1, last = 0;
  const bool known = ReadPingGroupRange(first, last);
  std::string groups;
  if (!known)
    groups = "ICMP datagram sockets are not offered by this system";
  else if (first > last)
    groups = "no group may open an ICMP datagram socket (net.ipv4.ping_group_range is \"" +
             std::to_string(first) + " " + std::to_string(last) + "\")";
  else
    groups = "only the groups " + std::to_string(first) + " to " + std::to_string(last) +
             " may open an ICMP datagram socket (net.ipv4.ping_group_range)";
  return "Ping is not allowed here: " + groups + ", and a raw socket needs the capability " +
         "CAP_NET_RAW.";
}

bool ping_host(int count, const char* host, PingSink sink, void* context, int stopFd) {
  CPingRun run(sink, context, stopFd);
  // The name first: a mistyped host is said as such whatever the socket.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_RAW;
  hints.ai_protocol = IPPROTO_ICMP;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
    run.Line(PING_LINE_ERROR, Format("Host not found: %s", host));
    run.Finish();
    return true;
  }
  sockaddr_in target{};
  std::memcpy(&target, found->ai_addr, sizeof target);
  target.sin_port = 0;
  freeaddrinfo(found);

  const PingSocket socket = OpenPingSocket();
  if (socket.fd < 0) {
    run.Line(PING_LINE_ERROR, DescribeNoPingSocket());
    run.Finish();
    return false;
  }
  uint16_t identifier = 0;
  if (!EchoIdentifier(socket, identifier)) {
    run.Error("bind()", errno);
    close(socket.fd);
    run.Finish();
    return true;
  }
  char address[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &target.sin_addr, address, sizeof address);
  bool going = run.Line(PING_LINE_HEADER, Format("Pinging %s [%s] with %d bytes of data:", host,
                                                 address, static_cast<int>(kEchoDataSize)));
  for (int n = 1; going && n <= count; ++n) {
    bool replied = false;
    going = PingOnce(run, socket, identifier, target, n, replied);
    // After a reply a second passes before the next request; after a
    // time-out the next one follows at once.
    if (going && replied && n < count)
      going = run.Pause(socket.fd, MonotonicMilliseconds() + kPauseAfterReplyMilliseconds);
  }
  if (close(socket.fd) != 0) run.Error("close()", errno);
  run.Finish();
  return true;
}
