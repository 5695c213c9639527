// Time synchronisation: asks for a time server ("host:port"), asks it the
// time over SNTP and sets the computer's clock through the desktop's time
// service. Only the server's answer to our request counts (formats/sntp.h):
// any other datagram that reaches the socket is ignored.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

class wxWindow;

// The host and port of the server text: the host before the first ':', the
// port read as a decimal number after it (up to the first character that is
// no digit; 0 when none is). Without a ':' the port stays as it was.
void SplitTimeServer(const wxString& text, wxString& host, int& port);

struct TimeAnswer {
  int64_t offsetNanos = 0;  // to add to our clock
  int stratum = 0;
};

// One exchange with the server, waiting at most the time for its answer;
// false with the reason (for the user) when there is none.
bool QueryTimeServer(const wxString& host, int port, TimeAnswer& answer, wxString& reason,
                     int timeoutMilliseconds = 10000);

// What sets the clock: by default the desktop's time service. Tests put
// one in that records the time (nanoseconds since 1970, UTC) it is given;
// a null one puts the default back.
using ClockSetter = std::function<bool(int64_t unixNanos, wxString& reason)>;
void SetTimeSyncClockSetter(ClockSetter setter);

// The whole command: prompt, exchange, clock, report, and the prompt again
// after a failure. The server text is the one the prompt starts from; after
// a success it holds the host and port used.
void RunTimeSync(wxWindow* parent, wxString& server);
