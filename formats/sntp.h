// The packets of a simple time client (SNTP, NTP version 4): the request
// that carries our transmit time, the check that a datagram is the server's
// answer to that very request, and the time the answer gives. A datagram
// that fails the check is no answer at all: the caller ignores it and waits
// on, so that nothing but the server's reply can set the clock.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSntpPacketSize = 48;
constexpr uint16_t kSntpPort = 123;

// A time on the wire: seconds since 1900 (in the era the seconds tell, see
// UnixNanosFromNtp) and the fraction of a second in units of 2^-32.
struct NtpTimestamp {
  uint32_t seconds = 0;
  uint32_t fraction = 0;
  bool operator==(const NtpTimestamp& other) const {
    return seconds == other.seconds && fraction == other.fraction;
  }
};

// Nanoseconds since 1970 (UTC) to the wire's form, and back. The wire's
// seconds wrap in 2036: a value with its highest bit set is read as before
// that (1968-2036), one without as after it (2036-2104).
NtpTimestamp NtpFromUnixNanos(int64_t nanos);
int64_t UnixNanosFromNtp(const NtpTimestamp& stamp);

// The request: version 4, client mode, every field 0 but the transmit time,
// which the server's answer must give back as its originate time.
void MakeSntpRequest(unsigned char packet[kSntpPacketSize], const NtpTimestamp& transmit);

enum SntpCheck {
  SNTP_REPLY = 0,           // the server's answer to the request
  SNTP_SHORT = 1,           // fewer than 48 bytes
  SNTP_NOT_SERVER = 2,      // a mode other than 4 (server)
  SNTP_UNSYNCHRONISED = 3,  // leap indicator 3: the server's clock is not set
  SNTP_BAD_STRATUM = 4,     // stratum 0 (a refusal, "kiss of death") or above 15
  SNTP_NOT_OURS = 5,        // the originate time is not our transmit time
  SNTP_NO_TIME = 6,         // a transmit time of 0
};

struct SntpReply {
  int leap = 0, version = 0, mode = 0, stratum = 0;
  NtpTimestamp originate, receive, transmit;
};

// Reads a datagram as the answer to the request sent with the transmit
// time; SNTP_REPLY with the fields in reply, else why it is none.
SntpCheck ReadSntpReply(const unsigned char* data, size_t size, const NtpTimestamp& sent,
                        SntpReply* reply);

// The clock's error, in nanoseconds to add to our clock, from the reply and
// our clock's times of sending and of arrival: the server's receive and
// transmit times with the fraction, the time the server held the request
// taken out of the round trip, and half the rest counted as the way back.
int64_t SntpClockOffset(const SntpReply& reply, int64_t sentNanos, int64_t arrivedNanos);
