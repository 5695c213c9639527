// The clock is set through the desktop's time service only: where the system
// bus cannot be reached (pointed at nothing here, so that no test can ever
// set the machine's clock) the call fails with the bus's reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/timedate.h"

namespace {

TEST(TimeDate, WithoutTheSystemBusTheClockIsNotSetAndTheReasonIsGiven) {
  // A path no socket can be made at.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/proc/self/no-system-bus", 1);
  const time_t before = time(nullptr);
  std::string reason;
  EXPECT_FALSE(
      SetClockThroughTimeService((static_cast<int64_t>(before) + 86400) * 1000000, &reason));
  EXPECT_NE(reason.find("Could not connect"), std::string::npos) << reason;
  EXPECT_LT(time(nullptr), before + 3600);
  EXPECT_FALSE(SetClockThroughTimeService(0, nullptr));
}

}  // namespace
