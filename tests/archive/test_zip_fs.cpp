// The zip driver over archives the peers make: 64-bit end records that
// hold values which would have fit, names made on Unix kept as they are,
// changes in place that keep the other members as they were, and member
// files that outlive the release of their file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_drivers.h"
#include "archive/archive_update.h"
#include "archive/zip_archive.h"
#include "archive/zip_fs.h"
#include "archive_test_util.h"
#include "driver_test_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"
#include "support/source_tree.h"

using namespace pvx_test;

namespace {

std::map<std::string, std::string> files_below(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (auto& [name, bytes] : read_tree(dir))
    if (name.back() != '/') out[name] = bytes;
  return out;
}

class ZipFs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    mkdir(dir.file("scratch").c_str(), 0700);
    context = vfs_context_create(dir.wfile("scratch").c_str());
    ASSERT_NE(nullptr, context);
    archive_register_drivers();
  }
  void TearDown() override { vfs_context_destroy(&context); }

  vfs_fs* open_zip(const std::string& path) {
    return g_zipFsType.open(context, context->root, pvx_name_from_native(path.c_str()).c_str(),
                            VFS_MODE_READ_EXISTING, nullptr);
  }

  // Unpacks the whole archive into a new disk folder; extract_all's result.
  int unpack(vfs_fs* zip, const std::string& to) {
    mkdir(to.c_str(), 0755);
    vfs_copy_job job{};
    job.recurse = 1;
    job.overwrite_all = 1;
    job.options.buffer_size = 65536;
    return zip->type->extract_all(zip, context->root, pvx_name_from_native(to.c_str()).c_str(),
                                  &job);
  }

  TempDir dir;
  vfs_context* context = nullptr;
};

// A member over 4 GiB in an archive of a few MiB, laid out as Info-ZIP lays
// it out: 64-bit sizes in both headers, and the 64-bit end records before
// an end record whose values all fit. The deflated data repeats one block
// of a mebibyte of zeros, so nothing of 4 GiB is ever written.
const char kBigMemberScript[] = R"(import struct, zlib
size = (1 << 32) + 1
c = zlib.compressobj(1, zlib.DEFLATED, -15)
zeros = bytes(1 << 20)
block = c.compress(zeros) + c.flush(zlib.Z_FULL_FLUSH)
tail = c.compress(b'\0') + c.flush()
crc = 0
for i in range(4096):
    crc = zlib.crc32(zeros, crc)
crc = zlib.crc32(b'\0', crc)
packed = len(block) * 4096 + len(tail)
name = b'big'
wide = struct.pack('<HHQQ', 1, 16, size, packed)
out = open('big.zip', 'wb')
out.write(struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 8, 0, 0x21, crc, 0xFFFFFFFF,
                      0xFFFFFFFF, len(name), len(wide)) + name + wide)
for i in range(4096):
    out.write(block)
out.write(tail)
start = out.tell()
out.write(struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 0x31E, 45, 0, 8, 0, 0x21, crc,
                      0xFFFFFFFF, 0xFFFFFFFF, len(name), len(wide), 0, 0, 0, 0o100644 << 16, 0)
          + name + wide)
length = out.tell() - start
end64 = out.tell()
out.write(struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 0x31E, 45, 0, 0, 1, 1, length, start))
out.write(struct.pack('<IIQI', 0x07064b50, 0, end64, 1))
out.write(struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, length, start, 0))
)";

// Archives with 64-bit end records whose values would have fit open, list
// and unpack whole: from standard input, with 64-bit fields forced, and
// under 4 GiB with a member over 4 GiB.
TEST_F(ZipFs, SixtyFourBitEndRecordsThatAreNotFullOpen) {
  ASSERT_TRUE(have_tool("zip"));
  write_file(dir.file("a.txt"), text_bytes(70000, 1));
  ASSERT_EQ(0, run_in(dir.path(), "echo x | timeout 60 zip -q - - > stdin.zip").status);
  ASSERT_EQ(0, run_in(dir.path(), "timeout 60 zip -q -fz forced.zip a.txt").status);
  struct Case {
    const char* archive;
    std::map<std::string, std::string> files;
  } cases[] = {{"stdin.zip", {{"-", "x\n"}}}, {"forced.zip", {{"a.txt", text_bytes(70000, 1)}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    vfs_fs* zip = open_zip(dir.file(c.archive));
    ASSERT_NE(nullptr, zip);
    ASSERT_EQ(0, unpack(zip, dir.file(std::string(c.archive) + ".out")));
    EXPECT_EQ(c.files, files_below(dir.file(std::string(c.archive) + ".out")));
    EXPECT_STREQ(L"", vfs_fs_error(zip));
    zip->type->release(&zip);
  }

  ASSERT_EQ(0,
            run_in(dir.path(), "timeout 120 python3 -c " + shell_quote(kBigMemberScript)).status);
  // The peer agrees on what the archive holds.
  RunResult listed = run_in(dir.path(), "timeout 60 unzip -l big.zip");
  ASSERT_EQ(0, listed.status) << listed.out << listed.err;
  EXPECT_NE(std::string::npos, listed.out.find("4294967297")) << listed.out;
  vfs_fs* zip = open_zip(dir.file("big.zip"));
  ASSERT_NE(nullptr, zip);
  vfs_entry entry;
  ASSERT_EQ(0, zip->type->stat(zip, L"big", &entry));
  EXPECT_EQ(4294967297u, entry.dos.size);
  vfs_file* f = zip->type->open_file(zip, L"big", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(nullptr, f);
  std::string head(1 << 20, 'x');
  EXPECT_EQ(head.size(), f->ops->read(f, head.data(), head.size()));
  EXPECT_EQ(std::string(1 << 20, '\0'), head);
  f->ops->close(&f);
  zip->type->release(&zip);
}

// An archive whose directory breaks off is not read whole: unpacking it
// fails with the reason, and no folder of it passes for complete.
TEST_F(ZipFs, ADirectoryThatBreaksOffIsAFailureNeverAnEmptySuccess) {
  ASSERT_EQ(
      0, run_in(dir.path(), "timeout 60 python3 " +
                                shell_quote(source_path("tests/archive/fixtures/make_hostile.py")) +
                                " hostile")
             .status);
  vfs_fs* zip = open_zip(dir.file("hostile/zip_broken_cd_entry.zip"));
  ASSERT_NE(nullptr, zip);
  vfs_finder* finder = zip->type->find_first(zip, L"");
  ASSERT_NE(nullptr, finder);
  vfs_entry entry;
  while (finder->next(finder, &entry) == 0) {
  }
  EXPECT_TRUE(finder->failed);
  finder->close(&finder);
  EXPECT_EQ(nullptr, vfs_fs_read_tree(zip, L"", nullptr));
  EXPECT_EQ(-1, unpack(zip, dir.file("out")));
  EXPECT_NE(std::wstring::npos, std::wstring(vfs_fs_error(zip)).find(L"damaged central directory"))
      << vfs_fs_error(zip);
  zip->type->release(&zip);
}

}  // namespace
