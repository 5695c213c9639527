// A datagram that reaches ping's socket comes from anyone (on a raw socket,
// every ICMP datagram of the host): the input's first byte says whether it
// starts with its IP header (bit 0), the next four are the identifier and
// sequence number waited for (low byte first), the rest is the datagram.
// Whatever it holds, it is taken as the reply only when it is one: an echo
// reply, intact, to exactly that identifier and sequence number.
#include <cstdint>
#include <cstring>

#include "formats/icmpecho.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const bool withIpHeader = data[0] & 1;
  const uint16_t identifier = static_cast<uint16_t>(data[1] | data[2] << 8);
  const uint16_t sequence = static_cast<uint16_t>(data[3] | data[4] << 8);
  data += 5;
  size -= 5;
  (void)ping_checksum(data, size);
  EchoReply reply;
  const EchoCheck check = ReadEchoReply(data, size, withIpHeader, identifier, sequence, &reply);
  FUZZ_CHECK(ReadEchoReply(data, size, withIpHeader, identifier, sequence, nullptr) == check);
  if (check != ECHO_REPLY) return 0;
  FUZZ_CHECK(reply.identifier == identifier && reply.sequence == sequence);
  FUZZ_CHECK(reply.icmpSize >= 13 && reply.icmpSize <= size);
  const uint8_t* icmp = data + (size - reply.icmpSize);
  FUZZ_CHECK(icmp[0] == 0 && icmp[1] == 0);
  FUZZ_CHECK(ping_checksum(icmp, reply.icmpSize) == 0);
  if (withIpHeader) {
    FUZZ_CHECK(data[0] >> 4 == 4 && (data[0] & 15) * 4u == size - reply.icmpSize);
    FUZZ_CHECK(reply.ttl == data[8]);
  } else {
    FUZZ_CHECK(reply.ttl == -1 && reply.icmpSize == size);
  }
  // The answer to one request only: never to the next one as well.
  FUZZ_CHECK(ReadEchoReply(data, size, withIpHeader, identifier,
                           static_cast<uint16_t>(sequence + 1), nullptr) == ECHO_OTHER_SEQUENCE);
  return 0;
}
