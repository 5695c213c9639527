// Ping's packets: the Internet checksum against RFC 1071's worked example,
// odd lengths, the end-around carry and messages far beyond what 32 bits
// sum; the echo request's bytes; and the reply check, which takes only the
// echo reply to our identifier and sequence number, whatever the length of
// the IP header before it, and nothing else that reaches a raw socket.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "formats/icmpecho.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The checksum the slow way: a 16-bit one's complement addition per word,
// its carry added back at once, so that nothing ever overflows.
uint16_t SlowChecksum(const Bytes& data) {
  uint32_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 2) {
    const uint32_t word = data[i] | (i + 1 < data.size() ? data[i + 1] << 8 : 0);
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<uint16_t>(~sum);
}

TEST(IcmpEcho, ChecksumOfTheKnownCases) {
  struct Case {
    const char* what;
    Bytes data;
    uint16_t expected;  // as read low byte first from where it is stored
  } cases[] = {
      {"nothing", {}, 0xFFFF},
      {"one byte is the low byte of a word", {0x12}, 0xFFFF - 0x12},
      {"an odd length pads the last byte with zero", {0x01, 0x02, 0x03}, 0xFDFB},
      {"the carry goes round", {0xFF, 0xFF, 0x01, 0x00}, 0xFFFE},
      // RFC 1071, section 3: the sum 0xDDF2 in network order, its
      // complement 0x220D, stored as the bytes 22 0D.
      {"RFC 1071's example", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x0D22},
      // The same without its last byte: the sum 0x00F7 less, 0xDCFB, whose
      // complement 0x2304 is stored as 04 23.
      {"RFC 1071's example, odd", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6}, 0x0423},
      {"all ones sum to negative zero", Bytes(64, 0xFF), 0x0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ping_checksum(c.data.data(), c.data.size()), c.expected) << c.what;
    EXPECT_EQ(SlowChecksum(c.data), c.expected) << c.what << " (the slow way)";
  }
}

TEST(IcmpEcho, ChecksumOfLongMessagesAndOfMessagesThatHoldIt) {
  // Beyond 2^31 in the sum (a megabyte of 0xFF is 2^19 words of 0xFFFF):
  // where a 32-bit accumulator overflows, this one still folds right.
  std::mt19937 random(1071);
  for (size_t size :
       {size_t{1}, size_t{45}, size_t{46}, size_t{65535}, size_t{1} << 20, (size_t{1} << 20) + 1}) {
    Bytes ones(size, 0xFF);
    EXPECT_EQ(ping_checksum(ones.data(), ones.size()), SlowChecksum(ones)) << size;
    Bytes noise(size);
    for (unsigned char& b : noise) b = static_cast<unsigned char>(random());
    EXPECT_EQ(ping_checksum(noise.data(), noise.size()), SlowChecksum(noise)) << size;
  }
  // A message whose checksum field holds the checksum computed with that
  // field 0 sums to 0, for even and odd lengths alike.
  for (size_t size : {size_t{4}, size_t{9}, size_t{45}, size_t{1000}, size_t{1001}}) {
    Bytes message(size);
    for (unsigned char& b : message) b = static_cast<unsigned char>(random());
    message[2] = message[3] = 0;
    const uint16_t sum = ping_checksum(message.data(), message.size());
    message[2] = static_cast<unsigned char>(sum);
    message[3] = static_cast<unsigned char>(sum >> 8);
    EXPECT_EQ(ping_checksum(message.data(), message.size()), 0) << size;
  }
}

TEST(IcmpEcho, RequestBytes) {
  unsigned char packet[kEchoRequestSize];
  std::memset(packet, 0xAA, sizeof packet);
  MakeEchoRequest(packet, 0x1234, 0xABCD, 0x01020304u);
  EXPECT_EQ(kEchoRequestSize, 45u);
  const unsigned char head[] = {8, 0, 0, 0, 0x34, 0x12, 0xCD, 0xAB, 0, 4, 3, 2, 1};
  for (size_t i = 0; i < sizeof head; ++i)
    if (i != 2 && i != 3) EXPECT_EQ(packet[i], head[i]) << i;
  for (size_t i = 0; i < kEchoDataSize; ++i) EXPECT_EQ(packet[13 + i], 0x20 + i) << i;
  EXPECT_EQ(ping_checksum(packet, sizeof packet), 0);
}

// A reply as a peer makes it from our request: type 0, the rest echoed,
// the checksum made anew; with an IPv4 header of the length (20 to 60
// bytes, options filled with no-operations) when asked for.
Bytes Reply(uint16_t identifier, uint16_t sequence, size_t ipHeader = 20, int ttl = 64) {
  unsigned char request[kEchoRequestSize];
  MakeEchoRequest(request, identifier, sequence, 777);
  Bytes icmp(request, request + sizeof request);
  icmp[0] = 0;
  icmp[2] = icmp[3] = 0;
  const uint16_t sum = ping_checksum(icmp.data(), icmp.size());
  icmp[2] = static_cast<unsigned char>(sum);
  icmp[3] = static_cast<unsigned char>(sum >> 8);
  if (!ipHeader) return icmp;
  Bytes datagram(ipHeader, 1);
  datagram[0] = static_cast<unsigned char>(0x40 | ipHeader / 4);
  datagram[8] = static_cast<unsigned char>(ttl);
  datagram[9] = 1;  // ICMP
  datagram.insert(datagram.end(), icmp.begin(), icmp.end());
  return datagram;
}

TEST(IcmpEcho, OnlyTheReplyToTheRequestCounts) {
  constexpr uint16_t id = 0x4321, seq = 7;
  auto changed = [](Bytes bytes, size_t at, unsigned char value) {
    bytes[at] = value;
    return bytes;
  };
  // Our own request as a raw socket on loopback sees it go out.
  unsigned char sent[kEchoRequestSize];
  MakeEchoRequest(sent, id, seq, 777);
  Bytes ownRequest = Reply(id, seq);
  std::memcpy(ownRequest.data() + 20, sent, sizeof sent);
  // An error report (destination unreachable) quoting our request.
  Bytes unreachable = Reply(id, seq);
  unreachable[20] = 3;
  unreachable[22] = unreachable[23] = 0;
  const uint16_t sum = ping_checksum(unreachable.data() + 20, unreachable.size() - 20);
  unreachable[22] = static_cast<unsigned char>(sum);
  unreachable[23] = static_cast<unsigned char>(sum >> 8);
  Bytes cut = Reply(id, seq);
  cut.resize(20 + 12);
  const Bytes good = Reply(id, seq), bare = Reply(id, seq, 0);
  Bytes longHeader = Reply(id, seq, 60);
  longHeader.resize(50);
  struct Case {
    const char* what;
    Bytes bytes;
    bool withIpHeader;
    EchoCheck expected;
    int ttl;
  } cases[] = {
      {"the reply, on a raw socket", Reply(id, seq, 20, 64), true, ECHO_REPLY, 64},
      {"the reply after IP options", Reply(id, seq, 24, 3), true, ECHO_REPLY, 3},
      {"the reply after the longest header", Reply(id, seq, 60, 255), true, ECHO_REPLY, 255},
      {"the reply, on a datagram socket", Reply(id, seq, 0), false, ECHO_REPLY, -1},
      {"our own request", ownRequest, true, ECHO_NOT_REPLY, 0},
      {"our own request, on a datagram socket", Bytes(sent, sent + sizeof sent), false,
       ECHO_NOT_REPLY, 0},
      {"an error report", unreachable, true, ECHO_NOT_REPLY, 0},
      {"code 1", changed(Reply(id, seq), 21, 1), true, ECHO_NOT_REPLY, 0},
      {"another identifier", Reply(id ^ 0x100, seq), true, ECHO_NOT_OURS, 0},
      {"a late reply to the request before", Reply(id, seq - 1), true, ECHO_OTHER_SEQUENCE, 0},
      {"a reply to the next request", Reply(id, seq + 1, 0), false, ECHO_OTHER_SEQUENCE, 0},
      {"a damaged byte", changed(Reply(id, seq), 40, 0x7F), true, ECHO_BAD_CHECKSUM, 0},
      {"nothing", Bytes(), true, ECHO_SHORT, 0},
      {"nothing, on a datagram socket", Bytes(), false, ECHO_SHORT, 0},
      {"part of an IP header", Bytes(good.begin(), good.begin() + 19), true, ECHO_SHORT, 0},
      {"an IP header alone", Bytes(good.begin(), good.begin() + 20), true, ECHO_SHORT, 0},
      {"an ICMP message without the send time", cut, true, ECHO_SHORT, 0},
      {"an ICMP header alone", Bytes(bare.begin(), bare.begin() + 8), false, ECHO_SHORT, 0},
      {"a header length of 16 bytes", changed(Reply(id, seq), 0, 0x44), true, ECHO_BAD_IP_HEADER,
       0},
      {"a header longer than the datagram", longHeader, true, ECHO_BAD_IP_HEADER, 0},
      {"IPv6", changed(Reply(id, seq), 0, 0x65), true, ECHO_BAD_IP_HEADER, 0},
      {"a message without its IP header", Reply(id, seq, 0), true, ECHO_BAD_IP_HEADER, 0},
      {"UDP", changed(Reply(id, seq), 9, 17), true, ECHO_NOT_ICMP, 0},
  };
  for (const Case& c : cases) {
    EchoReply reply;
    reply.sequence = 0xEEEE;
    EXPECT_EQ(ReadEchoReply(c.bytes.data(), c.bytes.size(), c.withIpHeader, id, seq, &reply),
              c.expected)
        << c.what;
    if (c.expected != ECHO_REPLY) {
      EXPECT_EQ(reply.sequence, 0xEEEE) << c.what << ": the reply was filled in";
      continue;
    }
    EXPECT_EQ(reply.ttl, c.ttl) << c.what;
    EXPECT_EQ(reply.identifier, id) << c.what;
    EXPECT_EQ(reply.sequence, seq) << c.what;
    EXPECT_EQ(reply.sendMilliseconds, 777u) << c.what;
    EXPECT_EQ(reply.icmpSize, kEchoRequestSize) << c.what;
  }
  EXPECT_EQ(ReadEchoReply(nullptr, 100, true, id, seq, nullptr), ECHO_SHORT);
}

}  // namespace
