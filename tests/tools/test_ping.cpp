// The ping engine without windows, on loopback: replies counted with their
// time and TTL; an unknown name said and nothing else; a run that cannot
// open a socket says why; the unprivileged datagram socket and the raw
// socket each carry a run; on a raw socket our own request, every datagram
// that is no reply to the request (another identifier, an earlier sequence
// number, another code, a damaged one, an error report) and a reply that
// comes too late are not counted; a run ends at once when asked.
//
// The cases that need a socket of a given kind run in a child process with
// a network of its own (its own loopback, its own ping settings), entered as
// root or, for a normal user, through a user namespace: the machine's own
// settings are never touched. Where the system offers no such namespace the
// case is skipped with the reason.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "formats/icmpecho.h"
#include "tools/ping.h"

namespace {

struct Line {
  std::string text;
  int kind = 0;
  int done = 0;
  bool operator==(const Line& o) const {
    return text == o.text && kind == o.kind && done == o.done;
  }
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << "{" << line.kind << "," << line.done << ",\"" << line.text << "\"}";
}

const Line kFinal{"", 0, 1};

int64_t Milliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Collected {
  std::vector<Line> lines;
  // Answers false from this line on (0: never).
  size_t stopAfter = 0;
  // Written to when the first reply comes (-1: none).
  int wakeOnReply = -1;
  int64_t firstReplyAt = 0;
};

bool Collect(const char* line, int kind, int done, void* context) {
  auto* c = static_cast<Collected*>(context);
  c->lines.push_back({line ? line : "", kind, done});
  if (kind == PING_LINE_REPLY && !c->firstReplyAt) {
    c->firstReplyAt = Milliseconds();
    const uint64_t one = 1;
    if (c->wakeOnReply >= 0) (void)write(c->wakeOnReply, &one, sizeof one);
  }
  return !c->stopAfter || c->lines.size() < c->stopAfter;
}

std::vector<Line> Ping(int count, const char* host, bool* result = nullptr) {
  Collected c;
  const bool ok = ping_host(count, host, Collect, &c);
  if (result) *result = ok;
  return c.lines;
}

PingSocketKind SocketKindHere() {
  const PingSocket socket = OpenPingSocket();
  if (socket.fd >= 0) close(socket.fd);
  return socket.kind;
}

// ---- a child with a network of its own ----------------------------------

bool WriteFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A fresh network namespace with its loopback up; for a normal user inside
// a user namespace of its own, as its root.
std::string EnterOwnNetwork() {
  if (geteuid() == 0) {
    if (unshare(CLONE_NEWNET) != 0) return std::string("unshare: ") + strerror(errno);
  } else {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
      return std::string("unshare: ") + strerror(errno);
    if (!WriteFile("/proc/self/setgroups", "deny") ||
        !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return "the user namespace's maps";
  }
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  if (fd >= 0) close(fd);
  return up ? std::string() : std::string("loopback: ") + strerror(errno);
}

bool SetNetwork(const char* name, const std::string& value) {
  return WriteFile((std::string("/proc/sys/net/ipv4/") + name).c_str(), value);
}

// No group may open a datagram socket: the kernel's default for a fresh
// network, said again where we may (a user namespace writes only the
// groups it maps, and shows the others as the overflow group).
bool CloseDatagramSockets() {
  SetNetwork("ping_group_range", "1 0");
  return true;
}

// No capability left: no raw socket, whoever we are.
bool DropCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  return syscall(SYS_capset, &header, data) == 0;
}

struct ChildResult {
  std::string skipped;  // why the child could not set up, else empty
  std::vector<Line> lines;
  PingSocketKind kind = PING_SOCKET_NONE;
};

// Runs setUp, then body in a child process; the lines come back through a
// pipe. setUp returns why it failed (empty when it did not).
ChildResult InChild(const std::function<std::string()>& setUp,
                    const std::function<std::vector<Line>()>& body) {
  ChildResult result;
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) {
    result.skipped = "pipe";
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string out;
    const std::string failed = setUp();
    if (!failed.empty()) {
      out = "skip\t" + failed + "\n";
    } else {
      out = "kind\t" + std::to_string(SocketKindHere()) + "\n";
      for (const Line& line : body())
        out +=
            std::to_string(line.kind) + "\t" + std::to_string(line.done) + "\t" + line.text + "\n";
    }
    for (size_t at = 0; at < out.size();) {
      const ssize_t n = write(channel[1], out.data() + at, out.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string text;
  const int64_t deadline = Milliseconds() + 120000;
  for (;;) {
    pollfd wait{channel[0], POLLIN, 0};
    const int64_t left = deadline - Milliseconds();
    if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) {
      kill(child, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t n = read(channel[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ADD_FAILURE() << "the child ended badly";
  for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string row = text.substr(from, end - from);
    const size_t tab = row.find('\t');
    if (row.compare(0, tab, "skip") == 0) {
      result.skipped = row.substr(tab + 1);
    } else if (row.compare(0, tab, "kind") == 0) {
      result.kind = static_cast<PingSocketKind>(std::stoi(row.substr(tab + 1)));
    } else {
      const size_t tab2 = row.find('\t', tab + 1);
      result.lines.push_back(
          {row.substr(tab2 + 1), std::stoi(row.substr(0, tab)), std::stoi(row.substr(tab + 1))});
    }
  }
  return result;
}

#define SKIP_WHEN_NOT_SET_UP(result) \
  if (!(result).skipped.empty()) GTEST_SKIP() << "no network namespace here: " << (result).skipped

// Raw sockets only (datagram sockets closed to every group), and the
// kernel does not answer echo requests: whatever reaches the socket is
// what the test sends, or our own request.
std::string RawOnlyAndSilent() {
  std::string failed = EnterOwnNetwork();
  if (failed.empty() && !CloseDatagramSockets()) failed = "ping_group_range";
  if (failed.empty() && !SetNetwork("icmp_echo_ignore_all", "1")) failed = "icmp_echo_ignore_all";
  return failed;
}

void ExpectReplies(const std::vector<Line>& lines, const char* host, int count) {
  ASSERT_EQ(lines.size(), static_cast<size_t>(count) + 2) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0],
            (Line{std::string("Pinging ") + host + " [127.0.0.1] with 32 bytes of data:", 1, 0}));
  for (int n = 1; n <= count; ++n) {
    const Line& line = lines[static_cast<size_t>(n)];
    EXPECT_EQ(line.kind, PING_LINE_REPLY) << line;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        line.text, match,
        std::regex("Reply\\[" + std::to_string(n) +
                   "\\] from: 127\\.0\\.0\\.1: bytes=32 time=([0-9]+)ms TTL=([0-9]+)")))
        << line;
    EXPECT_LT(std::stoi(match[1]), 1000) << line;
    const int ttl = std::stoi(match[2]);
    EXPECT_TRUE(ttl >= 1 && ttl <= 255) << line;
  }
  EXPECT_EQ(lines.back(), kFinal);
}

TEST(PingEngine, LoopbackRepliesAreCountedWhereAnySocketIsAllowed) {
  bool result = false;
  const std::vector<Line> lines = Ping(2, "127.0.0.1", &result);
  if (SocketKindHere() == PING_SOCKET_NONE) {
    // This user may open neither socket: said in the window, nothing sent.
    EXPECT_FALSE(result);
    EXPECT_EQ(lines, (std::vector<Line>{{DescribeNoPingSocket(), 0, 0}, kFinal}));
    return;
  }
  EXPECT_TRUE(result);
  ExpectReplies(lines, "127.0.0.1", 2);
  // By name: the header names the host as typed and the address it has.
  ExpectReplies(Ping(1, "localhost"), "localhost", 1);
}

TEST(PingEngine, AnUnknownNameIsSaidAndNothingElse) {
  bool result = false;
  EXPECT_EQ(Ping(3, "nosuch.invalid", &result),
            (std::vector<Line>{{"Host not found: nosuch.invalid", 0, 0}, kFinal}));
  EXPECT_TRUE(result);
  EXPECT_EQ(Ping(1, ""), (std::vector<Line>{{"Host not found: ", 0, 0}, kFinal}));
}

TEST(PingEngine, EachSocketCarriesARun) {
  // The datagram socket, allowed to our group, and no capability for a raw
  // one: the kernel sets the identifier and hands the TTL beside the reply.
  const ChildResult datagram = InChild(
      [] {
        std::string failed = EnterOwnNetwork();
        const std::string group = std::to_string(getgid());
        if (failed.empty() && !SetNetwork("ping_group_range", group + " " + group))
          failed = "ping_group_range";
        if (failed.empty() && !DropCapabilities()) failed = "capabilities";
        return failed;
      },
      [] { return Ping(2, "127.0.0.1"); });
  SKIP_WHEN_NOT_SET_UP(datagram);
  EXPECT_EQ(datagram.kind, PING_SOCKET_DATAGRAM);
  ExpectReplies(datagram.lines, "127.0.0.1", 2);

  // The raw socket, the datagram one closed to every group.
  const ChildResult raw = InChild(
      [] {
        std::string failed = EnterOwnNetwork();
        if (failed.empty() && !CloseDatagramSockets()) failed = "ping_group_range";
        return failed;
      },
      [] { return Ping(2, "127.0.0.1"); });
  SKIP_WHEN_NOT_SET_UP(raw);
  EXPECT_EQ(raw.kind, PING_SOCKET_RAW);
  ExpectReplies(raw.lines, "127.0.0.1", 2);
}

TEST(PingEngine, NeitherSocketAllowedIsSaid) {
  const ChildResult none = InChild(
      [] {
        std::string failed = EnterOwnNetwork();
        if (failed.empty() && !CloseDatagramSockets()) failed = "ping_group_range";
        if (failed.empty() && !DropCapabilities()) failed = "capabilities";
        return failed;
      },
      [] {
        Collected c;
        const bool ok = ping_host(2, "127.0.0.1", Collect, &c);
        c.lines.push_back({ok ? "true" : "false", -1, -1});
        c.lines.push_back({DescribeNoPingSocket(), -1, -1});
        return c.lines;
      });
  SKIP_WHEN_NOT_SET_UP(none);
  EXPECT_EQ(none.kind, PING_SOCKET_NONE);
  ASSERT_EQ(none.lines.size(), 4u) << ::testing::PrintToString(none.lines);
  EXPECT_EQ(none.lines[0], (Line{none.lines[3].text, 0, 0}));
  EXPECT_EQ(none.lines[1], kFinal);
  EXPECT_EQ(none.lines[2].text, "false");
  // As root the groups read as they are; a user namespace shows them
  // through its own mapping.
  const std::string said = none.lines[0].text;
  if (geteuid() == 0)
    EXPECT_EQ(said,
              "Ping is not allowed here: no group may open an ICMP datagram socket "
              "(net.ipv4.ping_group_range is \"1 0\"), and a raw socket needs the capability "
              "CAP_NET_RAW.");
  EXPECT_EQ(said.rfind("Ping is not allowed here: ", 0), 0u) << said;
  EXPECT_NE(said.find("net.ipv4.ping_group_range"), std::string::npos) << said;
  EXPECT_NE(said.find("CAP_NET_RAW"), std::string::npos) << said;
}

TEST(PingEngine, OurOwnRequestOnARawSocketIsNoReply) {
  // A host that never answers: each request waits its second, and the
  // next one follows at once.
  const ChildResult run = InChild(RawOnlyAndSilent, [] {
    const int64_t start = Milliseconds();
    std::vector<Line> lines = Ping(2, "127.0.0.1");
    lines.push_back({std::to_string(Milliseconds() - start), -1, -1});
    return lines;
  });
  SKIP_WHEN_NOT_SET_UP(run);
  EXPECT_EQ(run.kind, PING_SOCKET_RAW);
  ASSERT_EQ(run.lines.size(), 5u) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(std::vector<Line>(run.lines.begin(), run.lines.end() - 1),
            (std::vector<Line>{{"Pinging 127.0.0.1 [127.0.0.1] with 32 bytes of data:", 1, 0},
                               {"Request Timed Out", 3, 0},
                               {"Request Timed Out", 3, 0},
                               kFinal}));
  EXPECT_GE(std::stoi(run.lines.back().text), 1990);
}

// Answers the echo requests it sees on a raw socket of the loopback as the
// test says, by the order they come in; stops with its destructor.
class Responder {
 public:
  // For each request (by its index): whether it gets the correct reply at
  // once, and whether it gets one late (1.3 seconds after it, when the
  // next request is waited for). Every request gets every wrong datagram.
  struct Answer {
    bool now = false, late = false;
  };
  explicit Responder(std::vector<Answer> answers)
      : fd_(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP)), answers_(std::move(answers)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~Responder() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) close(fd_);
  }

 private:
  static std::vector<unsigned char> WithChecksum(std::vector<unsigned char> icmp) {
    icmp[2] = icmp[3] = 0;
    const uint16_t sum = ping_checksum(icmp.data(), icmp.size());
    icmp[2] = static_cast<unsigned char>(sum);
    icmp[3] = static_cast<unsigned char>(sum >> 8);
    return icmp;
  }
  void Send(std::vector<unsigned char> icmp, bool fixChecksum = true) {
    if (fixChecksum) icmp = WithChecksum(std::move(icmp));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd_, icmp.data(), icmp.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  static std::vector<unsigned char> ReplyTo(const std::vector<unsigned char>& request) {
    std::vector<unsigned char> reply = request;
    reply[0] = 0;
    return reply;
  }
  void Wrong(const std::vector<unsigned char>& request) {
    std::vector<unsigned char> r = ReplyTo(request);
    r[4] ^= 1;  // another identifier
    Send(r);
    r = ReplyTo(request);
    const uint16_t before = static_cast<uint16_t>((r[6] | r[7] << 8) - 1);
    r[6] = static_cast<unsigned char>(before);  // the sequence number before
    r[7] = static_cast<unsigned char>(before >> 8);
    Send(r);
    r = ReplyTo(request);
    r[1] = 1;  // another code
    Send(r);
    r = WithChecksum(ReplyTo(request));
    r[30] ^= 0x40;  // damaged after its checksum was made
    Send(r, false);
    // An error report quoting the request: destination unreachable.
    std::vector<unsigned char> report = {3, 3, 0, 0, 0, 0, 0, 0};
    report.insert(report.end(), request.begin(), request.begin() + 8);
    Send(report);
  }
  void Serve() {
    struct Late {
      int64_t at;
      std::vector<unsigned char> reply;
    };
    std::vector<Late> late;
    size_t index = 0;
    while (!stop_) {
      for (auto it = late.begin(); it != late.end();) {
        if (Milliseconds() < it->at) {
          ++it;
          continue;
        }
        Send(it->reply);
        it = late.erase(it);
      }
      pollfd wait{fd_, POLLIN, 0};
      if (poll(&wait, 1, 20) <= 0) continue;
      unsigned char data[512];
      const ssize_t got = recv(fd_, data, sizeof data, 0);
      if (got < 20) continue;
      const size_t header = (data[0] & 15) * 4u;
      if (static_cast<size_t>(got) < header + kEchoRequestSize || data[header] != 8) continue;
      const std::vector<unsigned char> request(data + header, data + got);
      const Answer answer = index < answers_.size() ? answers_[index] : Answer();
      ++index;
      Wrong(request);
      if (answer.now) Send(ReplyTo(request));
      if (answer.late) late.push_back({Milliseconds() + 1300, ReplyTo(request)});
    }
  }
  int fd_;
  std::vector<Answer> answers_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(PingEngine, OnlyTheReplyToTheRequestWaitedForCounts) {
  // The first request's reply comes while the second is waited for; the
  // second gets nothing right; the third is answered at once.
  const ChildResult run = InChild(RawOnlyAndSilent, [] {
    Responder responder({{false, true}, {false, false}, {true, false}});
    return Ping(3, "127.0.0.1");
  });
  SKIP_WHEN_NOT_SET_UP(run);
  ASSERT_EQ(run.lines.size(), 5u) << ::testing::PrintToString(run.lines);
  EXPECT_EQ(run.lines[1], (Line{"Request Timed Out", 3, 0}));
  EXPECT_EQ(run.lines[2], (Line{"Request Timed Out", 3, 0}));
  EXPECT_EQ(run.lines[3].kind, PING_LINE_REPLY);
  EXPECT_EQ(run.lines[3].text.rfind("Reply[3] from: 127.0.0.1: bytes=32 time=", 0), 0u)
      << run.lines[3];
  EXPECT_EQ(run.lines[4], kFinal);
}

TEST(PingEngine, ARunEndsAtOnceWhenAsked) {
  // A socket as this process has it, else the raw one of a network of the
  // test's own.
  const bool here = SocketKindHere() != PING_SOCKET_NONE;
  auto setUp = [here]() -> std::string {
    if (here) return std::string();
    std::string failed = EnterOwnNetwork();
    if (failed.empty() && !CloseDatagramSockets()) failed = "ping_group_range";
    return failed;
  };
  // Woken through the descriptor after the first reply: the second away
  // before the next request is not waited out.
  const ChildResult woken = InChild(setUp, [] {
    Collected c;
    c.wakeOnReply = eventfd(0, EFD_CLOEXEC);
    ping_host(100, "127.0.0.1", Collect, &c, c.wakeOnReply);
    const int64_t took = Milliseconds() - c.firstReplyAt;
    c.lines.push_back({std::to_string(took), -1, -1});
    return c.lines;
  });
  SKIP_WHEN_NOT_SET_UP(woken);
  ASSERT_EQ(woken.lines.size(), 4u) << ::testing::PrintToString(woken.lines);
  EXPECT_EQ(woken.lines[1].kind, PING_LINE_REPLY);
  EXPECT_EQ(woken.lines[2], kFinal);
  EXPECT_LT(std::stoi(woken.lines[3].text), 500);

  // The sink answers false for the first reply: the run ends there, with
  // its final call.
  const ChildResult refused = InChild(setUp, [] {
    Collected c;
    c.stopAfter = 2;
    ping_host(100, "127.0.0.1", Collect, &c);
    return c.lines;
  });
  ASSERT_EQ(refused.lines.size(), 3u) << ::testing::PrintToString(refused.lines);
  EXPECT_EQ(refused.lines[1].kind, PING_LINE_REPLY);
  EXPECT_EQ(refused.lines[2], kFinal);
}

}  // namespace
