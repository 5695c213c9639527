// When this program was built: embedded when the build is configured, as the
// program file carries no link time of its own.
#pragma once

#include <ctime>

// Seconds since 1970 (UTC); -1 when the build gave none.
time_t GetProgramBuildTime();
