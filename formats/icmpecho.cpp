#include "formats/icmpecho.h"

namespace {

constexpr unsigned char kEchoReplyType = 0;
constexpr unsigned char kEchoRequestType = 8;
constexpr unsigned char kIcmpProtocol = 1;
constexpr size_t kIpHeaderMinimum = 20;
// Where the send time stands in the message: after the header and the
// padding byte.
constexpr size_t kSendTimeOffset = kEchoHeaderSize + 1;

uint16_t GetLE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t GetLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLE16(unsigned char* p, uint16_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

void PutLE32(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

uint16_t ping_checksum(const unsigned char* data, uint64_t length) {
  // 64 bits hold the sum of any message a machine can hold (2^48 words of at
  // most 0xFFFF each), and the folding goes on until no carry is left.
  uint64_t sum = 0;
  for (; length >= 2; data += 2, length -= 2) sum += GetLE16(data);
  if (length) sum += data[0];
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

void MakeEchoRequest(unsigned char packet[kEchoRequestSize], uint16_t identifier, uint16_t sequence,
                     uint32_t sendMilliseconds) {
  packet[0] = kEchoRequestType;
  packet[1] = 0;
  PutLE16(packet + 2, 0);
  PutLE16(packet + 4, identifier);
  PutLE16(packet + 6, sequence);
  packet[8] = 0;
  PutLE32(packet + kSendTimeOffset, sendMilliseconds);
  for (size_t i = 0; i < kEchoDataSize; ++i)
    packet[kSendTimeOffset + 4 + i] = static_cast<unsigned char>(0x20 + i);
  PutLE16(packet + 2, ping_checksum(packet, kEchoRequestSize));
}

EchoCheck ReadEchoReply(const unsigned char* data, size_t size, bool withIpHeader,
                        uint16_t identifier, uint16_t sequence, EchoReply* reply) {
  if (!data) return ECHO_SHORT;
  EchoReply read;
  if (withIpHeader) {
    if (size < kIpHeaderMinimum) return ECHO_SHORT;
    // The header says how long it is (options make it longer than 20 bytes).
    const size_t headerSize = static_cast<size_t>(data[0] & 0x0F) * 4;
    if (data[0] >> 4 != 4 || headerSize < kIpHeaderMinimum || headerSize > size)
      return ECHO_BAD_IP_HEADER;
    if (data[9] != kIcmpProtocol) return ECHO_NOT_ICMP;
    read.ttl = data[8];
    data += headerSize;
    size -= headerSize;
  }
  // Our request carries its send time: a message too short to hold it
  // cannot be its echo.
  if (size < kSendTimeOffset + 4) return ECHO_SHORT;
  if (data[0] != kEchoReplyType || data[1] != 0) return ECHO_NOT_REPLY;
  if (ping_checksum(data, size) != 0) return ECHO_BAD_CHECKSUM;
  read.identifier = GetLE16(data + 4);
  read.sequence = GetLE16(data + 6);
  if (read.identifier != identifier) return ECHO_NOT_OURS;
  if (read.sequence != sequence) return ECHO_OTHER_SEQUENCE;
  read.sendMilliseconds = GetLE32(data + kSendTimeOffset);
  read.icmpSize = size;
  if (reply) *reply = read;
  return ECHO_REPLY;
}
