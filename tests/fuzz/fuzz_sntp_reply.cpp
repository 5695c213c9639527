// A datagram that reaches the time client's socket comes from anyone: the
// input's first 8 bytes are the transmit time of our request, the next 4 the
// milliseconds the answer took, the rest the datagram. Whatever it holds,
// it is taken as the answer only when it is one (server mode, a set clock,
// a real stratum, our transmit time echoed, a time given), and the clock's
// error computed from it stays within what 64 bits hold.
#include <cstdint>
#include <cstring>

#include "formats/sntp.h"
#include "fuzz/fuzz_check.h"

namespace {

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const NtpTimestamp sent{Get32(data), Get32(data + 4)};
  const int64_t sentNanos = UnixNanosFromNtp(sent);
  const int64_t arrived = sentNanos + static_cast<int64_t>(Get32(data + 8)) * 1000000;
  data += 12;
  size -= 12;
  SntpReply reply;
  if (ReadSntpReply(data, size, sent, &reply) != SNTP_REPLY) return 0;
  FUZZ_CHECK(size >= kSntpPacketSize);
  FUZZ_CHECK(reply.mode == 4 && (data[0] & 7) == 4);
  FUZZ_CHECK(reply.leap != 3);
  FUZZ_CHECK(reply.stratum >= 1 && reply.stratum <= 15);
  FUZZ_CHECK(reply.originate == sent);
  FUZZ_CHECK(reply.transmit.seconds != 0 || reply.transmit.fraction != 0);
  const int64_t offset = SntpClockOffset(reply, sentNanos, arrived);
  // Both of our times and the server's lie between 1968 and 2104.
  FUZZ_CHECK(offset > -(int64_t{1} << 62) && offset < (int64_t{1} << 62));
  return 0;
}
