// Reading a disk file through a memory map: the pass sees the file's bytes;
// whatever cannot be mapped is left to the stream; a file cut or grown while
// it is read is reported as changed (the cut one's reads past its end caught,
// not a crash), on whichever thread; and a SIGBUS of anything else still
// reaches the handler that was there before.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_map.h"

using pvx_test::TempDir;

namespace {

// A pass that copies what it sees; its room is made before it reads, as a
// pass that may be left at any read of the map must.
void Copy(const unsigned char* bytes, uint64_t size, void* user) {
  auto* seen = static_cast<std::string*>(user);
  seen->assign(size, '?');
  memcpy(&(*seen)[0], bytes, size);
}

// Bytes spread over several pages, the last one partly used.
std::string Pages(size_t pages) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < pages * 4096 + 100; ++i) bytes += std::to_string(i) + ",";
  return bytes;
}

// A pass that changes the file by another descriptor, then reads every byte
// the map had.
struct Change {
  std::string path;
  off_t length;
  long sum = 0;
  bool finished = false;
};

void ChangeThenRead(const unsigned char* bytes, uint64_t size, void* user) {
  auto* change = static_cast<Change*>(user);
  const int fd = open(change->path.c_str(), O_WRONLY);
  if (fd < 0 || ftruncate(fd, change->length) != 0) return;
  close(fd);
  for (uint64_t i = 0; i < size; ++i) change->sum += bytes[i];
  change->finished = true;
}

}  // namespace

TEST(VfsMap, PassSeesTheFileAndLeavesItsOffset) {
  TempDir dir;
  const std::string bytes = Pages(5);
  pvx_test::write_file(dir.file("f"), bytes);
  const int fd = open(dir.file("f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(7, lseek(fd, 7, SEEK_SET));
  std::string seen;
  EXPECT_EQ(VFS_MAP_DONE, vfs_map_read(fd, Copy, &seen));
  EXPECT_EQ(bytes, seen);
  EXPECT_EQ(7, lseek(fd, 0, SEEK_CUR));
  close(fd);
}

TEST(VfsMap, WhatCannotBeMappedIsNotPassed) {
  TempDir dir;
  pvx_test::write_file(dir.file("empty"), "");
  pvx_test::write_file(dir.file("f"), "a,b\n");
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  ASSERT_EQ(4, write(pipeEnds[1], "a,b\n", 4));
  const struct {
    const char* what;
    int fd;
  } cases[] = {
      {"no descriptor", -1},
      {"a file of 0 bytes", open(dir.file("empty").c_str(), O_RDONLY)},
      {"a pipe", pipeEnds[0]},
      {"a folder", open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)},
      {"a file open for writing only", open(dir.file("f").c_str(), O_WRONLY)},
  };
  for (const auto& c : cases) {
    std::string seen = "untouched";
    EXPECT_EQ(VFS_MAP_UNAVAILABLE, vfs_map_read(c.fd, Copy, &seen)) << c.what;
    EXPECT_EQ("untouched", seen) << c.what;
    if (c.fd >= 0 && c.fd != pipeEnds[0]) close(c.fd);
  }
  // The pipe's bytes are still there for the stream.
  char back[4];
  EXPECT_EQ(4, read(pipeEnds[0], back, 4));
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

// Cut to nothing (every page gone: the first read past the end faults), cut
// within the last page (no fault, zeros read), cut to a page boundary, and
// grown: each is a change, and the map is gone afterwards.
TEST(VfsMap, AFileChangedDuringThePassIsReportedChanged) {
  TempDir dir;
  const std::string bytes = Pages(6);
  const struct {
    const char* what;
    off_t length;
    bool faults;
  } cases[] = {
      {"cut to nothing", 0, true},
      {"cut to a page boundary", 8192, true},
      {"cut within its last page", off_t(bytes.size()) - 50, false},
      {"grown", off_t(bytes.size()) + 10000, false},
  };
  for (const auto& c : cases) {
    pvx_test::write_file(dir.file("f"), bytes);
    const int fd = open(dir.file("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Change change{dir.file("f"), c.length};
    EXPECT_EQ(VFS_MAP_CHANGED, vfs_map_read(fd, ChangeThenRead, &change)) << c.what;
    EXPECT_EQ(!c.faults, change.finished) << c.what;
    close(fd);
  }
  // The same file unchanged reads whole again.
  pvx_test::write_file(dir.file("f"), bytes);
  const int fd = open(dir.file("f").c_str(), O_RDONLY);
  std::string seen;
  EXPECT_EQ(VFS_MAP_DONE, vfs_map_read(fd, Copy, &seen));
  EXPECT_EQ(bytes, seen);
  close(fd);
}

// The hook runs once the map is made: a file cut there, before the pass
// reads a byte, is a change too; and two threads cut at once each catch
// their own fault.
TEST(VfsMap, ACutAfterMappingIsCaughtOnEachThread) {
  TempDir dir;
  const std::string bytes = Pages(40);
  for (const char* name : {"a", "b", "c"}) pvx_test::write_file(dir.file(name), bytes);
  struct Cut {
    // The map's descriptor is read-only: the file is cut through another.
    static void Now(int fd, void*) {
      const int writable = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY);
      EXPECT_EQ(0, ftruncate(writable, 0));
      close(writable);
    }
  };
  vfs_map_set_mapped_hook(Cut::Now, nullptr);
  const int fd = open(dir.file("a").c_str(), O_RDONLY);
  std::string seen;
  EXPECT_EQ(VFS_MAP_CHANGED, vfs_map_read(fd, Copy, &seen));
  EXPECT_EQ(std::string(bytes.size(), '?'), seen) << "not one byte was there to copy";
  close(fd);
  vfs_map_set_mapped_hook(nullptr, nullptr);
  int results[2] = {-1, -1};
  bool finished[2] = {true, true};
  auto cutAndRead = [&](int which, const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY);
    Change change{path, 0};
    results[which] = vfs_map_read(file, ChangeThenRead, &change);
    finished[which] = change.finished;
    close(file);
  };
  std::thread first(cutAndRead, 0, dir.file("b"));
  std::thread second(cutAndRead, 1, dir.file("c"));
  first.join();
  second.join();
  for (int which : {0, 1}) {
    EXPECT_EQ(VFS_MAP_CHANGED, results[which]) << which;
    EXPECT_FALSE(finished[which]) << which;
  }
}

namespace {

volatile sig_atomic_t g_ownHandlerRan = 0;
void OwnHandler(int) { g_ownHandlerRan = 1; }

const char kChildMark[] = "PVX_MAP_SIGNAL_CHILD";

}  // namespace

// The handlers are the process's: the test runs again in a process of its
// own, whose handler is set up before any map is made there. It gets every
// SIGBUS that is no read of a guarded map, during a pass and after it.
TEST(VfsMap, OtherSignalsReachTheHandlerBefore) {
  if (getenv(kChildMark)) {
    struct sigaction own = {};
    own.sa_handler = OwnHandler;
    sigemptyset(&own.sa_mask);
    sigaction(SIGBUS, &own, nullptr);
    const int fd = open(getenv(kChildMark), O_RDONLY);
    struct During {
      static void Raise(const unsigned char*, uint64_t, void*) { raise(SIGBUS); }
    };
    if (vfs_map_read(fd, During::Raise, nullptr) != VFS_MAP_DONE) _exit(2);
    if (!g_ownHandlerRan) _exit(3);
    g_ownHandlerRan = 0;
    raise(SIGBUS);
    _exit(g_ownHandlerRan ? 0 : 4);
  }
  TempDir dir;
  pvx_test::write_file(dir.file("f"), Pages(2));
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = 0;
  const int status = pvx_test::system_bounded(
      std::string(kChildMark) + "=" + pvx_test::shell_quote(dir.file("f")) + " " +
          pvx_test::shell_quote(self) +
          " --pvx_test_file=test_vfs_map.cpp"
          " --gtest_filter=VfsMap.OtherSignalsReachTheHandlerBefore >/dev/null 2>&1",
      120);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(0, WEXITSTATUS(status));
}
