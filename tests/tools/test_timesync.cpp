// Time synchronisation against time servers on loopback, started by the
// test: a correct server whose time the exchange takes (fraction and way
// included), and a hostile one that answers with everything that is no
// answer - its own mode, a broadcast, an unset clock, stratum 0 and 16, a
// wrong originate, no time, a short datagram, and a perfect answer from
// another port - none of which may count. The clock is never set: the
// command's setter is replaced by one that records the time it is given.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include <wx/textdlg.h>

#include "formats/sntp.h"
#include "helpers/dialog_driver.h"
#include "helpers/wx_test_app.h"
#include "tools/timesync.h"

PVX_WX_TEST_APP();

namespace {

constexpr int64_t kBillion = 1000000000LL;

int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * kBillion + now.tv_nsec;
}

int BoundSocket() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int PortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// A server's answer to the request, its clock ahead of ours by the offset.
std::vector<unsigned char> Answer(const unsigned char* request, int64_t offset) {
  std::vector<unsigned char> packet(kSntpPacketSize, 0);
  packet[0] = 0 << 6 | 4 << 3 | 4;
  packet[1] = 2;
  std::memcpy(&packet[24], request + 40, 8);  // our transmit time as its originate
  const NtpTimestamp at = NtpFromUnixNanos(Now() + offset);
  Put32(&packet[32], at.seconds);
  Put32(&packet[36], at.fraction);
  Put32(&packet[40], at.seconds);
  Put32(&packet[44], at.fraction);
  return packet;
}

// A time server on a loopback port of its own, answering each request with
// the datagrams its behaviour makes; a second socket sends the ones meant
// to come from another port.
class Responder {
 public:
  struct Datagram {
    std::vector<unsigned char> bytes;
    bool fromOtherPort = false;
  };
  using Behaviour = std::function<std::vector<Datagram>(const unsigned char* request)>;

  explicit Responder(Behaviour behaviour)
      : fd_(BoundSocket()), other_(BoundSocket()), behaviour_(std::move(behaviour)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~Responder() {
    stop_ = true;
    thread_.join();
    close(fd_);
    close(other_);
  }
  int port() const { return PortOf(fd_); }
  int requests() const { return requests_; }
  // The first byte of the last request (leap, version, mode).
  int firstByte() const { return firstByte_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd wait{fd_, POLLIN, 0};
      if (poll(&wait, 1, 50) <= 0) continue;
      unsigned char request[512];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t got =
          recvfrom(fd_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (got != static_cast<ssize_t>(kSntpPacketSize)) continue;
      ++requests_;
      firstByte_ = request[0];
      for (const Datagram& d : behaviour_(request))
        sendto(d.fromOtherPort ? other_ : fd_, d.bytes.data(), d.bytes.size(), 0,
               reinterpret_cast<sockaddr*>(&from), length);
    }
  }
  int fd_, other_;
  Behaviour behaviour_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::atomic<int> firstByte_{0};
  std::thread thread_;
};

// Every datagram that is no answer to the request.
std::vector<Responder::Datagram> Hostile(const unsigned char* request) {
  std::vector<Responder::Datagram> out;
  auto changed = [&](size_t at, unsigned char value) {
    std::vector<unsigned char> bytes = Answer(request, -3600 * kBillion);
    bytes[at] = value;
    out.push_back({bytes, false});
  };
  changed(0, 0x23);                                          // client mode
  changed(0, 0x25);                                          // broadcast
  changed(0, 0xE4);                                          // leap indicator 3
  changed(1, 0);                                             // stratum 0
  changed(1, 16);                                            // stratum 16
  changed(27, static_cast<unsigned char>(request[43] ^ 1));  // another originate
  std::vector<unsigned char> noTime = Answer(request, 0);
  std::memset(&noTime[40], 0, 8);
  out.push_back({noTime, false});
  std::vector<unsigned char> shortOne = Answer(request, -7200 * kBillion);
  shortOne.resize(47);
  out.push_back({shortOne, false});
  out.push_back({Answer(request, -5000 * kBillion), true});  // perfect, but from another port
  return out;
}

TEST(TimeSync, ServerTextSplitsAtTheFirstColon) {
  struct Case {
    const char* text;
    int portBefore;
    const char* host;
    int port;
  } cases[] = {
      {"time.example", 123, "time.example", 123},
      {"time.example", 4123, "time.example", 4123},  // the previous attempt's port stays
      {"time.example:abc", 123, "time.example", 0},
      {"time.example:123:456", 1, "time.example", 123},
      {"time.example:99x", 123, "time.example", 99},
      {"time.example:999999", 123, "time.example", 0},
      {":123", 1, "", 123},
  };
  for (const Case& c : cases) {
    wxString host;
    int port = c.portBefore;
    SplitTimeServer(c.text, host, port);
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(TimeSync, TheCorrectServersTimeIsTakenWithItsFraction) {
  Responder server([](const unsigned char* request) {
    return std::vector<Responder::Datagram>{{Answer(request, 1000 * kBillion + 500000000), false}};
  });
  TimeAnswer answer;
  wxString reason;
  ASSERT_TRUE(QueryTimeServer("127.0.0.1", server.port(), answer, reason)) << reason;
  EXPECT_NEAR(static_cast<double>(answer.offsetNanos), 1000.5 * kBillion, 0.2 * kBillion);
  EXPECT_EQ(answer.stratum, 2);
  EXPECT_EQ(server.firstByte(), 0x23);  // NTPv4, client
  // By name as well as by number.
  ASSERT_TRUE(QueryTimeServer("localhost", server.port(), answer, reason)) << reason;
}

TEST(TimeSync, NothingButTheAnswerToOurRequestCounts) {
  // Every wrong datagram first, then the answer: only the answer counts.
  Responder server([](const unsigned char* request) {
    std::vector<Responder::Datagram> out = Hostile(request);
    out.push_back({Answer(request, 42 * kBillion), false});
    return out;
  });
  TimeAnswer answer;
  wxString reason;
  ASSERT_TRUE(QueryTimeServer("127.0.0.1", server.port(), answer, reason)) << reason;
  EXPECT_NEAR(static_cast<double>(answer.offsetNanos), 42.0 * kBillion, 0.2 * kBillion);

  // Only wrong datagrams: no answer within the wait, and the reason.
  Responder hostile(Hostile);
  const int64_t before = Now();
  EXPECT_FALSE(QueryTimeServer("127.0.0.1", hostile.port(), answer, reason, 1500));
  EXPECT_GE(Now() - before, 1400000000LL);
  EXPECT_EQ(hostile.requests(), 1);
  EXPECT_EQ(reason, "The server did not answer.");
}

TEST(TimeSync, NamesAndPortsThatCannotWorkFailWithTheirReason) {
  TimeAnswer answer;
  wxString reason;
  EXPECT_FALSE(QueryTimeServer("nosuch.invalid", 123, answer, reason, 2000));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(QueryTimeServer("127.0.0.1", 0, answer, reason, 2000));
  EXPECT_EQ(reason, "0 is no port.");
}

// The command as the user runs it: the prompt, the server, the clock set
// to the server's time (recorded, not set), the message; after a failure the
// prompt again with the text rebuilt, and Cancel ends it.
TEST(TimeSync, CommandSetsTheServersTimeThroughTheSetter) {
  Responder server([](const unsigned char* request) {
    return std::vector<Responder::Datagram>{{Answer(request, 7200 * kBillion), false}};
  });
  std::vector<int64_t> set;
  bool refuse = true;
  SetTimeSyncClockSetter([&](int64_t when, wxString& reason) {
    set.push_back(when - Now());
    if (!refuse) return true;
    reason = "Not authorized";
    return false;
  });
  pvx_test::DialogDriver driver;
  driver.messageAnswer = wxID_OK;
  std::vector<wxString> prompts;
  auto enter = [&](const wxString& text) {
    return [&, text](wxDialog* dialog) {
      auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
      ASSERT_NE(entry, nullptr);
      prompts.push_back(entry->GetValue());
      if (text.empty()) {
        dialog->EndModal(wxID_CANCEL);
        return;
      }
      entry->SetValue(text);
      pvx_test::PressButton(dialog, wxID_OK);
    };
  };
  // Refused by the setter first, then the same server again, then done.
  driver.Then(enter(wxString::Format("127.0.0.1:%d", server.port())));
  driver.Then([&](wxDialog* dialog) {
    refuse = false;
    enter("127.0.0.1")(dialog);  // no port: the previous attempt's
  });
  wxString text = "pool.ntp.org:123";
  RunTimeSync(nullptr, text);
  SetTimeSyncClockSetter(nullptr);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "pool.ntp.org:123");
  EXPECT_EQ(prompts[1], wxString::Format("127.0.0.1:%d", server.port()));
  ASSERT_EQ(set.size(), 2u);
  for (int64_t offset : set)
    EXPECT_NEAR(static_cast<double>(offset), 7200.0 * kBillion, 0.5 * kBillion);
  ASSERT_EQ(driver.messages.size(), 2u);
  EXPECT_TRUE(driver.messages[0].Contains("The clock could not be set.")) << driver.messages[0];
  EXPECT_TRUE(driver.messages[0].Contains("Not authorized")) << driver.messages[0];
  EXPECT_TRUE(driver.messages[1].Contains("synchronized")) << driver.messages[1];
  EXPECT_EQ(text, wxString::Format("127.0.0.1:%d", server.port()));

  // A server that does not answer: said so, and the prompt comes back.
  set.clear();
  driver.messages.clear();
  driver.Then(enter("127.0.0.1:9"));  // nothing listens on the discard port here
  driver.Then(enter(""));
  wxString unanswered = "x:1";
  RunTimeSync(nullptr, unanswered);
  EXPECT_TRUE(set.empty());
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_TRUE(driver.messages[0].Contains("Failed to connect to 127.0.0.1")) << driver.messages[0];
  EXPECT_TRUE(driver.messages[0].Contains("refused")) << driver.messages[0];
  EXPECT_EQ(unanswered, "x:1");

  // Cancel in the prompt: nothing changes.
  driver.Then(enter(""));
  wxString kept = "kept:1";
  RunTimeSync(nullptr, kept);
  EXPECT_EQ(kept, "kept:1");
}

}  // namespace
