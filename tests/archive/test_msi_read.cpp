// Installer packages through libmsi: packages built by wixl from the .wxs
// files beside this test, their streams compared with what msiinfo lists
// and extracts.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/msi_read.h"
#include "filesystem/fs_test_util.h"
#include "archive_test_util.h"
#include "support/source_tree.h"

using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

const std::string kFixtures = pvx_test::source_path("tests/archive/fixtures/msi/");

// Builds streams.wxs into dir/t.msi.
std::string build_package(const TempDir& dir) {
  write_file(dir.file("hello.txt"), "hello from msi\n");
  write_file(dir.file("data.bin"), pvx_test::noise_bytes(20000, 1));
  const pvx_test::RunResult made =
      run_in(dir.path(), "wixl -o t.msi " + shell_quote(kFixtures + "streams.wxs"));
  EXPECT_EQ(made.status, 0) << made.out << made.err;
  return dir.file("t.msi");
}

std::map<std::string, uint64_t> list(msi_package* p) {
  std::map<std::string, uint64_t> out;
  msi_for_each_stream(
      p,
      [](void* user, const char* name, uint64_t size) {
        (*static_cast<std::map<std::string, uint64_t>*>(user))[name] = size;
      },
      &out);
  return out;
}

std::string read_all(msi_stream* s, size_t chunk) {
  std::string out;
  std::vector<char> buffer(chunk);
  long got;
  while ((got = msi_stream_read(s, buffer.data(), chunk)) > 0) out.append(buffer.data(), got);
  EXPECT_EQ(got, 0);
  return out;
}

// How many of this process's descriptors are open on the file.
int descriptors_on(const std::string& path) {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  while (dirent* entry = readdir(fds)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, size_t(n)) == path) ++count;
  }
  closedir(fds);
  return count;
}

}  // namespace

// A stream holds nothing of the package's file once it is closed. (The
// package itself cannot give its file back: libmsi loses the streams it
// opens while indexing a package, and they keep the file open.)
TEST(MsiRead, ClosingAStreamReleasesWhatItHeld) {
  TempDir dir;
  const std::string path = build_package(dir);
  msi_package* p = msi_open_path(path.c_str());
  ASSERT_TRUE(p);
  const int open = descriptors_on(path);
  EXPECT_GE(open, 1);
  for (const char* name : {"Binary.Blob", "data.cab"}) {
    msi_stream* s = msi_stream_open(p, name);
    ASSERT_TRUE(s) << name;
    EXPECT_GT(read_all(s, 4096).size(), 0u) << name;
    msi_stream_close(&s);
    EXPECT_EQ(descriptors_on(path), open) << name;
  }
  msi_close(&p);
}

TEST(MsiRead, StreamsMatchMsiinfo) {
  TempDir dir;
  const std::string path = build_package(dir);
  msi_package* p = msi_open_path(path.c_str());
  ASSERT_TRUE(p);
  auto streams = list(p);

  const pvx_test::RunResult names = run_in(dir.path(), "msiinfo streams t.msi");
  ASSERT_EQ(names.status, 0);
  std::istringstream lines(names.out);
  std::string name;
  size_t peer_count = 0;
  while (std::getline(lines, name)) {
    ++peer_count;
    SCOPED_TRACE(name);
    ASSERT_TRUE(streams.count(name));
    const pvx_test::RunResult extracted =
        run_in(dir.path(), "msiinfo extract t.msi " + shell_quote(name));
    ASSERT_EQ(extracted.status, 0);
    const std::string& peer = extracted.out;
    EXPECT_EQ(streams[name], peer.size());
    msi_stream* s = msi_stream_open(p, name.c_str());
    ASSERT_TRUE(s);
    EXPECT_EQ(msi_stream_size(s), peer.size());
    EXPECT_TRUE(read_all(s, 777) == peer);
    // Back to the start: the same bytes again.
    EXPECT_EQ(msi_stream_seek(s, 0), 0);
    EXPECT_TRUE(read_all(s, 4096) == peer);
    msi_stream_close(&s);
  }
  EXPECT_EQ(peer_count, streams.size());
  // The summary information keeps its leading control character.
  EXPECT_TRUE(streams.count("\005SummaryInformation"));
  EXPECT_EQ(streams["Binary.Blob"], 20000u);
  EXPECT_FALSE(msi_stream_open(p, "binary.blob"));  // names match exactly
  EXPECT_FALSE(msi_stream_open(p, "missing"));
  msi_close(&p);
}

TEST(MsiRead, TwoStreamsReadInTurnKeepTheirOwnPlace) {
  TempDir dir;
  msi_package* p = msi_open_path(build_package(dir).c_str());
  ASSERT_TRUE(p);
  msi_stream* a = msi_stream_open(p, "Binary.Blob");
  msi_stream* b = msi_stream_open(p, "data.cab");
  ASSERT_TRUE(a && b);
  std::string got_a, got_b;
  char buffer[1000];
  for (;;) {
    long na = msi_stream_read(a, buffer, 999);
    if (na > 0) got_a.append(buffer, na);
    long nb = msi_stream_read(b, buffer, 1000);
    if (nb > 0) got_b.append(buffer, nb);
    if (na <= 0 && nb <= 0) break;
  }
  EXPECT_TRUE(got_a == read_file(dir.file("data.bin")));
  EXPECT_EQ(got_b.substr(0, 4), "MSCF");
  EXPECT_EQ(msi_stream_seek(a, 12345), 0);
  EXPECT_EQ(msi_stream_read(a, buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), got_a.substr(12345, 10));
  EXPECT_EQ(msi_stream_tell(a), 12355u);
  EXPECT_EQ(msi_stream_seek(a, 20001), -1);
  msi_stream_close(&a);
  msi_stream_close(&b);
  msi_close(&p);
}

TEST(MsiRead, OtherFilesAreRefused) {
  TempDir dir;
  write_file(dir.file("text.msi"), "not an installer");
  EXPECT_FALSE(msi_open_path(dir.file("text.msi").c_str()));
  EXPECT_FALSE(msi_open_path(dir.file("missing.msi").c_str()));
  // A stream whose block chain is broken: libmsi would follow it and crash
  // (found by fuzzing).
  EXPECT_FALSE(
      msi_open_path(pvx_test::source_path("tests/fuzz/corpus/msi/crash_broken_chain.msi").c_str()));
  const std::string package = read_file(build_package(dir));
  write_file(dir.file("cut.msi"), package.substr(0, package.size() / 3));
  if (msi_package* p = msi_open_path(dir.file("cut.msi").c_str())) {
    // Whatever opens of a damaged package reads without crashing.
    auto streams = list(p);
    for (const auto& s : streams) {
      msi_stream* m = msi_stream_open(p, s.first.c_str());
      if (m) read_all(m, 512);
      msi_stream_close(&m);
    }
    msi_close(&p);
  }
}
