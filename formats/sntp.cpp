/*
 * Converts between Unix nanoseconds and the 64-bit NTP time form, builds a client request and
 * judges the answer to it. The stamp given to MakeSntpRequest goes unchanged to ReadSntpReply as
 * `sent`; an accepted reply then goes to SntpClockOffset with the caller's own times of sending
 * and arrival. Nothing is kept between calls.
 */
#include "formats/sntp.h"

#include <cstring>

namespace {

// Seconds from 1900 to 1970.
constexpr int64_t kNtpToUnix = 2208988800LL;
constexpr int64_t kBillion = 1000000000LL;

uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void Put32(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value >> 24);
  p[1] = static_cast<unsigned char>(value >> 16);
  p[2] = static_cast<unsigned char>(value >> 8);
  p[3] = static_cast<unsigned char>(value);
}

NtpTimestamp GetStamp(const unsigned char* p) { return {Get32(p), Get32(p + 4)}; }

}  // namespace

NtpTimestamp NtpFromUnixNanos(int64_t nanos) {
  int64_t seconds = nanos / kBillion;
  int64_t rest = nanos % kBillion;
  // Division cuts toward zero, so times before 1970 are moved down a second to keep the fraction
  // positive: -1 ns becomes second -1 and 999999999 ns.
  if (rest < 0) rest += kBillion, --seconds;
  NtpTimestamp stamp;
  stamp.seconds = static_cast<uint32_t>(static_cast<uint64_t>(seconds + kNtpToUnix));
  // The rest is below 2^30, so the shift fits 64 bits; 500000000 gives 0x80000000, half a second.
  stamp.fraction = static_cast<uint32_t>((static_cast<uint64_t>(rest) << 32) / kBillion);
  return stamp;
}

int64_t UnixNanosFromNtp(const NtpTimestamp& stamp) {
  int64_t seconds = static_cast<int64_t>(stamp.seconds);
  if (!(stamp.seconds & 0x80000000u)) seconds += int64_t{1} << 32;  // after 7 February 2036
  const int64_t fraction =
      static_cast<int64_t>((static_cast<uint64_t>(stamp.fraction) * kBillion) >> 32);
  return (seconds - kNtpToUnix) * kBillion + fraction;
}

void MakeSntpRequest(unsigned char packet[kSntpPacketSize], const NtpTimestamp& transmit) {
  std::memset(packet, 0, kSntpPacketSize);
  packet[0] = 0 << 6 | 4 << 3 | 3;  // no leap warning, version 4, client
  Put32(packet + 40, transmit.seconds);
  Put32(packet + 44, transmit.fraction);
}

SntpCheck ReadSntpReply(const unsigned char* data, size_t size, const NtpTimestamp& sent,
                        SntpReply* reply) {
  if (!data || size < kSntpPacketSize) return SNTP_SHORT;
  SntpReply read;
  read.leap = data[0] >> 6;
  read.version = data[0] >> 3 & 7;
  read.mode = data[0] & 7;
  read.stratum = data[1];
  read.originate = GetStamp(data + 24);
  read.receive = GetStamp(data + 32);
  read.transmit = GetStamp(data + 40);
  if (read.mode != 4) return SNTP_NOT_SERVER;
  if (read.leap == 3) return SNTP_UNSYNCHRONISED;
  if (read.stratum < 1 || read.stratum > 15) return SNTP_BAD_STRATUM;
  // Compared bit for bit: a stamp converted to nanoseconds and back may differ, as both
  // conversions round down.
  if (!(read.originate == sent)) return SNTP_NOT_OURS;
  if (read.transmit.seconds == 0 && read.transmit.fraction == 0) return SNTP_NO_TIME;
  if (reply) *reply = read;
  return SNTP_REPLY;
}

int64_t SntpClockOffset(const SntpReply& reply, int64_t sentNanos, int64_t arrivedNanos) {
  // ((T2 - T1) + (T3 - T4)) / 2, each difference taken first so that the
  // sums stay far from the limits of 64 bits.
  const int64_t received = UnixNanosFromNtp(reply.receive);
  const int64_t transmitted = UnixNanosFromNtp(reply.transmit);
  // A server that gives no receive time: its transmit time for both.
  const bool noReceive = reply.receive.seconds == 0 && reply.receive.fraction == 0;
  const int64_t t2 = noReceive ? transmitted : received;
  // With sending at 0, T2 = 60, T3 = 70 and arrival at 30 this is 30 + 20 = 50.
  return (t2 - sentNanos) / 2 + (transmitted - arrivedNanos) / 2;
}
