// Setting the computer's clock the way the desktop does: through its time
// service (systemd's timedated on the system bus), which asks polkit whether
// the user may, showing the desktop's own password prompt when the rules
// want one. The program itself never needs, nor asks for, the right to set
// the clock, and never restarts itself with more rights.
#pragma once

#include <cstdint>
#include <string>

// Sets the clock to the time (microseconds since 1970, UTC); false with the
// service's reason (no system bus, no time service, not authorised, ...) in
// *reason, as it gives it.
bool SetClockThroughTimeService(int64_t unixMicros, std::string* reason);
