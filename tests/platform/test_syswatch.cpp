#include <gtest/gtest.h>

#include <atomic>

#include "platform/syswatch.h"

namespace {

void Count(void* data) { ++*static_cast<std::atomic<int>*>(data); }

}  // namespace

// The watches start and stop cleanly, and a stopped watch never calls back.
// Setting the clock or mounting a volume is not something a test may do, so
// only the life cycle is checked here.
TEST(SysWatch, StartsAndStopsWithoutCallingBack) {
  std::atomic<int> calls{0};
  pvx_syswatch* time = pvx_watch_time_change(Count, &calls);
  pvx_syswatch* mounts = pvx_watch_mount_table(Count, &calls);
  ASSERT_NE(time, nullptr);
  ASSERT_NE(mounts, nullptr);
  pvx_syswatch_stop(&time);
  pvx_syswatch_stop(&mounts);
  EXPECT_EQ(time, nullptr);
  EXPECT_EQ(mounts, nullptr);
  EXPECT_EQ(calls.load(), 0);

  pvx_syswatch* none = nullptr;
  pvx_syswatch_stop(&none);  // harmless
  pvx_syswatch_stop(nullptr);
  EXPECT_EQ(pvx_watch_time_change(nullptr, nullptr), nullptr);
  EXPECT_EQ(pvx_watch_mount_table(nullptr, nullptr), nullptr);
}
