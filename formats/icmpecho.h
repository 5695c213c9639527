// The packets of ping (ICMP echo over IPv4): the Internet checksum, the echo
// request the program sends, and the check that a datagram is the reply to
// one request of ours. A datagram that fails the check is no reply at all:
// the caller ignores it and waits on, so that only the answer to the request
// just sent is counted - not our own request seen again on a raw socket, not
// an error report, not another program's ping, not a reply that came too
// late for its own request.
#pragma once

#include <cstddef>
#include <cstdint>

// The request: the 8-byte ICMP header, one byte of padding, the time it was
// made (milliseconds of a steady clock) and 32 data bytes.
constexpr size_t kEchoHeaderSize = 8;
constexpr size_t kEchoDataSize = 32;
constexpr size_t kEchoRequestSize = kEchoHeaderSize + 1 + 4 + kEchoDataSize;  // 45
// Room for any reply we could take for ours: the largest IPv4 header (60
// bytes) and our request echoed, with room to spare for a peer that sends
// more back.
constexpr size_t kEchoReceiveSize = 321;

// The Internet checksum (RFC 1071) of the bytes: the complement of their
// one's complement sum taken as 16-bit words, an odd last byte padded with
// a zero byte. The words are read with their first byte low, and the result
// is meant to be stored the same way (low byte first): the bytes then stand
// in network order, as the sum does not depend on the byte order. A message
// that holds its own checksum sums to 0.
uint16_t ping_checksum(const unsigned char* data, uint64_t length);

// Fills the 45-byte request: type 8 (echo request), code 0, the identifier
// and sequence number, the send time, the data bytes 0x20 to 0x3F, and its
// checksum. Identifier, sequence number and time are written low byte
// first; the replier echoes them as they are.
void MakeEchoRequest(unsigned char packet[kEchoRequestSize], uint16_t identifier, uint16_t sequence,
                     uint32_t sendMilliseconds);

enum EchoCheck {
  ECHO_REPLY = 0,           // the reply to the request
  ECHO_SHORT = 1,           // too short for an IP header, the ICMP header or our send time
  ECHO_BAD_IP_HEADER = 2,   // not IPv4, a header length below 20 bytes or beyond the datagram
  ECHO_NOT_ICMP = 3,        // an IP datagram of another protocol
  ECHO_NOT_REPLY = 4,       // another ICMP message (our own request, an error report)
  ECHO_BAD_CHECKSUM = 5,    // damaged on its way
  ECHO_NOT_OURS = 6,        // another identifier: another program's (or thread's) ping
  ECHO_OTHER_SEQUENCE = 7,  // ours, but for another request (a late reply)
};

struct EchoReply {
  int ttl = -1;  // from the IP header; -1 when the datagram came without one
  uint16_t identifier = 0;
  uint16_t sequence = 0;
  uint32_t sendMilliseconds = 0;  // the send time echoed
  size_t icmpSize = 0;            // the ICMP message's bytes (header included)
};

// Reads a datagram as the reply to the request with the identifier and
// sequence number. withIpHeader: the datagram starts with its IPv4 header,
// whose length it gives itself (a raw socket's); otherwise it is the ICMP
// message alone (an ICMP datagram socket's). ECHO_REPLY with the fields in
// reply, else why it is none.
EchoCheck ReadEchoReply(const unsigned char* data, size_t size, bool withIpHeader,
                        uint16_t identifier, uint16_t sequence, EchoReply* reply);
