// The change monitor: inotify watches of disk folders on their own thread,
// and the change hook of other file systems.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "filesystem/vfs_memory.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_monitor.h"

using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// Counts callbacks; waits for the next one with a time-out.
struct Changes {
  std::mutex mutex;
  std::condition_variable cv;
  int count = 0;
  vfs_dir* last_handle = nullptr;

  static void callback(vfs_dir* handle, void* user) {
    Changes* c = static_cast<Changes*>(user);
    std::lock_guard<std::mutex> lock(c->mutex);
    c->count++;
    c->last_handle = handle;
    c->cv.notify_all();
  }
  int seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return count;
  }
  // True once more than `before` callbacks came, within a few seconds.
  bool wait_beyond(int before) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return count > before; });
  }
};

size_t count_entries(const char* folder) {
  size_t n = 0;
  DIR* d = opendir(folder);
  if (!d) return 0;
  while (readdir(d)) n++;
  closedir(d);
  return n;
}

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(dir_.file("w").c_str(), 0755);
    context_ = vfs_context_create(nullptr);
    ASSERT_NE(context_, nullptr);
    fs_ = g_hostFsType.open(context_, nullptr, dir_.wpath().c_str(), 0, nullptr);
    ASSERT_NE(fs_, nullptr);
  }
  void TearDown() override {
    if (fs_) fs_->type->release(&fs_);
    vfs_context_destroy(&context_);
  }
  TempDir dir_;
  vfs_context* context_ = nullptr;
  vfs_fs* fs_ = nullptr;
};

TEST_F(MonitorTest, DiskWatchSeesCreateRenameWriteAndDelete) {
  Changes changes;
  wchar_t handle_path[] = L"w";
  vfs_dir handle{fs_, handle_path};
  vfs_monitor* m = vfs_monitor_start(&handle, Changes::callback, &changes);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->disk_watch, nullptr);
  EXPECT_EQ(fs_->notify, nullptr);  // the thread watches, not the hook

  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const std::string a = dir_.file("w/a"), b = dir_.file("w/b");
  const Step steps[] = {
      {"create", [&] { write_file(a, "1"); }},
      {"rename", [&] { rename(a.c_str(), b.c_str()); }},
      {"write",
       [&] {
         FILE* f = fopen(b.c_str(), "ab");
         fputs("more", f);
         fclose(f);
       }},
      {"delete", [&] { unlink(b.c_str()); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    int before = changes.seen();
    s.act();
    EXPECT_TRUE(changes.wait_beyond(before));
  }
  EXPECT_EQ(changes.last_handle, &handle);
  vfs_monitor_stop(&m);
  EXPECT_EQ(m, nullptr);
}

TEST_F(MonitorTest, StopsWhenTheFolderIsGone) {
  Changes changes;
  wchar_t handle_path[] = L"w";
  vfs_dir handle{fs_, handle_path};
  vfs_monitor* m = vfs_monitor_start(&handle, Changes::callback, &changes);
  ASSERT_NE(m->disk_watch, nullptr);
  int before = changes.seen();
  rmdir(dir_.file("w").c_str());
  EXPECT_TRUE(changes.wait_beyond(before));
  vfs_monitor_stop(&m);
}

// Starting and stopping over and over leaves no thread and no descriptor.
TEST_F(MonitorTest, RestartsLeaveNoThreadsOrDescriptors) {
  Changes changes;
  wchar_t handle_path[] = L"w";
  vfs_dir handle{fs_, handle_path};
  // One round first, so that lazily made process resources are in place.
  vfs_monitor* m = vfs_monitor_start(&handle, Changes::callback, &changes);
  vfs_monitor_stop(&m);
  const size_t fds = count_entries("/proc/self/fd"), tasks = count_entries("/proc/self/task");
  for (int i = 0; i < 200; ++i) {
    m = vfs_monitor_start(&handle, Changes::callback, &changes);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->disk_watch, nullptr);
    if (i % 50 == 0) write_file(dir_.file("w/x"), "x");
    vfs_monitor_stop(&m);
  }
  EXPECT_EQ(count_entries("/proc/self/fd"), fds);
  EXPECT_EQ(count_entries("/proc/self/task"), tasks);
}

TEST_F(MonitorTest, MissingDiskFolderFallsBackToTheHook) {
  Changes changes;
  wchar_t handle_path[] = L"missing";
  vfs_dir handle{fs_, handle_path};
  vfs_monitor* m = vfs_monitor_start(&handle, Changes::callback, &changes);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->disk_watch, nullptr);
  EXPECT_EQ(fs_->notify_user, m);
  // A change made through the file system reaches the callback at once.
  fs_->type->mkdir(fs_, L"made", -1);
  EXPECT_GE(changes.seen(), 1);
  vfs_monitor_stop(&m);
  EXPECT_EQ(fs_->notify, nullptr);
}

// Other file systems: the callback runs inside the change hook, on the
// thread that made the change; a second monitor takes the single hook over,
// and stopping the first leaves the second in place.
TEST_F(MonitorTest, OtherFileSystemsReportThroughTheHook) {
  vfs_fs* mem = vfs_memory_open(context_, nullptr, L"MEM", 0, nullptr);
  wchar_t handle_path[] = L"";
  vfs_dir handle{mem, handle_path};
  Changes first, second;
  vfs_monitor* m1 = vfs_monitor_start(&handle, Changes::callback, &first);
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(m1->disk_watch, nullptr);
  EXPECT_STREQ(m1->path, L"MEM");
  vfs_fs_notify(mem, L"dir\\file.txt");
  EXPECT_EQ(first.seen(), 1);

  vfs_monitor* m2 = vfs_monitor_start(&handle, Changes::callback, &second);
  vfs_fs_notify(mem, L"file.txt");
  EXPECT_EQ(first.seen(), 1);
  EXPECT_EQ(second.seen(), 1);
  vfs_monitor_stop(&m1);
  EXPECT_EQ(mem->notify_user, m2);
  vfs_fs_notify(mem, L"file.txt");
  EXPECT_EQ(second.seen(), 2);
  vfs_monitor_stop(&m2);
  EXPECT_EQ(mem->notify, nullptr);
  mem->type->release(&mem);
}

}  // namespace

// A pane that stops its monitor from inside the monitor's own callback (on
// the watcher thread, for a disk folder; on the changing thread, for the
// hook) must neither deadlock nor crash, and no callback follows the stop.
struct SelfStopper {
  std::mutex mutex;
  std::condition_variable cv;
  vfs_monitor* monitor = nullptr;
  int calls = 0;

  static void callback(vfs_dir*, void* user) {
    SelfStopper* s = static_cast<SelfStopper*>(user);
    std::lock_guard<std::mutex> lock(s->mutex);
    s->calls++;
    vfs_monitor_stop(&s->monitor);
    s->cv.notify_all();
  }
  bool wait_stopped() {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return monitor == nullptr; });
  }
};

TEST_F(MonitorTest, StopFromInsideItsOwnCallback) {
  const size_t tasks = count_entries("/proc/self/task");
  SelfStopper disk;
  wchar_t handle_path[] = L"w";
  vfs_dir handle{fs_, handle_path};
  {
    std::lock_guard<std::mutex> lock(disk.mutex);
    disk.monitor = vfs_monitor_start(&handle, SelfStopper::callback, &disk);
    ASSERT_NE(disk.monitor->disk_watch, nullptr);
  }
  write_file(dir_.file("w/a"), "1");
  ASSERT_TRUE(disk.wait_stopped());
  write_file(dir_.file("w/b"), "2");
  // The orphaned thread leaves by itself once its callback has returned.
  for (int i = 0; i < 500 && count_entries("/proc/self/task") != tasks; ++i) usleep(10000);
  EXPECT_EQ(count_entries("/proc/self/task"), tasks);
  EXPECT_EQ(disk.calls, 1);

  vfs_fs* mem = vfs_memory_open(context_, nullptr, L"MEM", 0, nullptr);
  wchar_t mem_path[] = L"";
  vfs_dir mem_handle{mem, mem_path};
  SelfStopper hooked;
  hooked.monitor = vfs_monitor_start(&mem_handle, SelfStopper::callback, &hooked);
  vfs_fs_notify(mem, L"x");
  vfs_fs_notify(mem, L"y");
  EXPECT_EQ(hooked.monitor, nullptr);
  EXPECT_EQ(hooked.calls, 1);
  EXPECT_EQ(mem->notify, nullptr);
  mem->type->release(&mem);
}
