// The time client's packets: the request carries version 4, client mode and
// our transmit time and nothing else; a datagram is the answer only when it
// is a server's, synchronised, of a real stratum, echoes our transmit time
// and gives a time; the wire's times convert both ways across the 2036 wrap;
// and the clock's error takes the fraction and half the round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/sntp.h"

namespace {

constexpr int64_t kBillion = 1000000000LL;

void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// A proper answer to the request sent at the stamp.
std::vector<unsigned char> Answer(const NtpTimestamp& sent) {
  std::vector<unsigned char> packet(kSntpPacketSize, 0);
  packet[0] = 0 << 6 | 4 << 3 | 4;
  packet[1] = 2;
  Put32(&packet[24], sent.seconds);
  Put32(&packet[28], sent.fraction);
  Put32(&packet[32], 0xE9000000u);
  Put32(&packet[36], 0x80000000u);
  Put32(&packet[40], 0xE9000001u);
  Put32(&packet[44], 0x40000000u);
  return packet;
}

TEST(Sntp, RequestCarriesOnlyVersionModeAndTransmitTime) {
  unsigned char packet[kSntpPacketSize];
  std::memset(packet, 0xAA, sizeof packet);
  MakeSntpRequest(packet, {0x01020304u, 0x05060708u});
  EXPECT_EQ(packet[0], 0x23);  // leap 0, version 4, mode 3
  for (size_t i = 1; i < 40; ++i) EXPECT_EQ(packet[i], 0) << i;
  const unsigned char transmit[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(packet + 40, transmit, 8), 0);
}

TEST(Sntp, OnlyTheServersAnswerToOurRequestCounts) {
  const NtpTimestamp sent{0xE8FFFFFFu, 0x12345678u};
  struct Case {
    const char* what;
    size_t offset;  // the byte changed, or the size cut to
    unsigned char value;
    bool cut;
    SntpCheck expected;
  } cases[] = {
      {"a proper answer", 0, 0x24, false, SNTP_REPLY},
      {"an answer of an NTPv3 server", 0, 0x1C, false, SNTP_REPLY},
      {"47 bytes", 47, 0, true, SNTP_SHORT},
      {"nothing", 0, 0, true, SNTP_SHORT},
      {"client mode (our own request echoed)", 0, 0x23, false, SNTP_NOT_SERVER},
      {"symmetric active mode", 0, 0x21, false, SNTP_NOT_SERVER},
      {"broadcast mode", 0, 0x25, false, SNTP_NOT_SERVER},
      {"leap indicator 3, the server's clock not set", 0, 0xE4, false, SNTP_UNSYNCHRONISED},
      {"stratum 0, a refusal", 1, 0, false, SNTP_BAD_STRATUM},
      {"stratum 16", 1, 16, false, SNTP_BAD_STRATUM},
      {"stratum 15", 1, 15, false, SNTP_REPLY},
      {"another originate second", 27, 0xFE, false, SNTP_NOT_OURS},
      {"another originate fraction", 31, 0x79, false, SNTP_NOT_OURS},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> packet = Answer(sent);
    size_t size = packet.size();
    if (c.cut)
      size = c.offset;
    else
      packet[c.offset] = c.value;
    SntpReply reply;
    EXPECT_EQ(ReadSntpReply(packet.data(), size, sent, &reply), c.expected) << c.what;
    if (c.expected == SNTP_REPLY) {
      EXPECT_EQ(reply.mode, 4) << c.what;
      EXPECT_EQ(reply.transmit.seconds, 0xE9000001u) << c.what;
      EXPECT_EQ(reply.transmit.fraction, 0x40000000u) << c.what;
    }
  }
  // A server that gives no time, and a longer datagram (extension fields).
  std::vector<unsigned char> packet = Answer(sent);
  std::memset(&packet[40], 0, 8);
  EXPECT_EQ(ReadSntpReply(packet.data(), packet.size(), sent, nullptr), SNTP_NO_TIME);
  packet = Answer(sent);
  packet.resize(68, 0);
  EXPECT_EQ(ReadSntpReply(packet.data(), packet.size(), sent, nullptr), SNTP_REPLY);
  EXPECT_EQ(ReadSntpReply(nullptr, 48, sent, nullptr), SNTP_SHORT);
}

TEST(Sntp, WireTimesConvertBothWaysAcrossTheWrapOf2036) {
  const int64_t times[] = {0,                                     // 1970
                           1700000000LL * kBillion + 500000000,   // 2023, half a second
                           2085978495LL * kBillion,               // the last second before the wrap
                           2085978496LL * kBillion,               // the wrap, 7 February 2036
                           4102444800LL * kBillion + 123456789};  // 2100
  for (int64_t t : times) {
    const NtpTimestamp stamp = NtpFromUnixNanos(t);
    // The fraction keeps about a quarter of a nanosecond: back within one.
    EXPECT_NEAR(static_cast<double>(UnixNanosFromNtp(stamp)), static_cast<double>(t), 1.0) << t;
  }
  EXPECT_EQ(NtpFromUnixNanos(0).seconds, 2208988800u);
  EXPECT_EQ(NtpFromUnixNanos(2085978496LL * kBillion).seconds, 0u);
  EXPECT_EQ(NtpFromUnixNanos(kBillion / 2).fraction, 0x80000000u);
}

TEST(Sntp, ClockOffsetUsesTheFractionAndHalfTheRoundTrip) {
  // We send at 100.0 s and get the answer at 100.4 s by our clock; the
  // server got the request at 1100.15 s and answered at 1100.25 s: a way of
  // 0.15 s each, so the server's time on arrival is 1100.4 s, 1000 s ahead.
  SntpReply reply;
  reply.receive = NtpFromUnixNanos(1100LL * kBillion + 150000000);
  reply.transmit = NtpFromUnixNanos(1100LL * kBillion + 250000000);
  const int64_t offset = SntpClockOffset(reply, 100LL * kBillion, 100LL * kBillion + 400000000);
  EXPECT_NEAR(static_cast<double>(offset), 1000.0 * kBillion, 2.0);
  // A clock ahead of the server gives a negative offset.
  reply.receive = NtpFromUnixNanos(50LL * kBillion);
  reply.transmit = NtpFromUnixNanos(50LL * kBillion);
  EXPECT_NEAR(static_cast<double>(SntpClockOffset(reply, 100LL * kBillion, 100LL * kBillion)),
              -50.0 * kBillion, 2.0);
}

}  // namespace
