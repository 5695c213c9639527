// The zip driver over archives the peers make: 64-bit end records that
// hold values which would have fit, names made on Unix kept as they are,
// changes in place that keep the other members as they were, and member
// files that outlive the release of their file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_drivers.h"
#include "archive/archive_update.h"
#include "archive/tar_fs.h"
#include "archive/zip_archive.h"
#include "archive/zip_fs.h"
#include "archive_test_util.h"
#include "driver_test_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_entry.h"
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

class ZipFs : public driver_test::ArchiveContext {
 protected:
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

namespace {

// Member files of zip and tar archives, read and written, hold their file
// system: closed after it was released (the last hold), they still read
// whole or finish their member, and the archive goes with the close.
TEST_F(ZipFs, AnOpenMemberOutlivesTheReleaseOfItsFileSystem) {
  const std::string bytes = text_bytes(200000, 5);
  write_file(dir.file("a.txt"), bytes);
  ASSERT_EQ(
      0,
      run_in(dir.path(), "timeout 60 zip -q t.zip a.txt && timeout 60 tar -cf t.tar a.txt").status);
  for (const char* name : {"t.zip", "t.tar"}) {
    SCOPED_TRACE(name);
    const vfs_fs_type* type = std::string(name) == "t.zip" ? &g_zipFsType : &g_tarFsType;
    vfs_fs* fs =
        type->open(context, context->root, pvx_name_from_native(dir.file(name).c_str()).c_str(),
                   VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(nullptr, fs);
    vfs_file* f = fs->type->open_file(fs, L"a.txt", VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(nullptr, f);
    fs->type->release(&fs);
    std::string got(bytes.size() + 10, '\0');
    size_t n = 0, piece;
    while ((piece = f->ops->read(f, got.data() + n, got.size() - n)) > 0) n += piece;
    got.resize(n);
    EXPECT_TRUE(got == bytes) << got.size();
    EXPECT_EQ(0, f->ops->close(&f));
  }

  // A member being written: the archive is finished when it closes.
  for (const char* name : {"new.zip", "new.tar"}) {
    SCOPED_TRACE(name);
    const vfs_fs_type* type = std::string(name) == "new.zip" ? &g_zipFsType : &g_tarFsType;
    vfs_fs* fs =
        type->open(context, context->root, pvx_name_from_native(dir.file(name).c_str()).c_str(),
                   VFS_MODE_NEW, nullptr);
    ASSERT_NE(nullptr, fs);
    vfs_entry entry{};
    vfs_entry_set_size(fs->stat_layout, &entry, bytes.size());
    if (fs->stat_layout == VFS_LAYOUT_STAT) entry.st.mode = VFS_MODE_REG | 0644;
    vfs_file* f = fs->type->open_file(fs, L"a.txt", VFS_MODE_NEW, &entry);
    ASSERT_NE(nullptr, f);
    fs->type->release(&fs);
    EXPECT_EQ(bytes.size(), f->ops->write(f, bytes.data(), bytes.size()));
    EXPECT_EQ(0, f->ops->close(&f));
    const std::string check =
        std::string(name) == "new.zip" ? "unzip -p new.zip a.txt" : "tar -xOf new.tar a.txt";
    RunResult r = run_in(dir.path(), "timeout 60 " + check);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(r.out == bytes) << r.out.size();
  }
}

}  // namespace

namespace {

// Names of archives made on Unix are kept exactly: "Dir" and "dir" stay two
// folders, "notes." stays beside "notes", every member is listed and
// unpacked, and a change in place writes the names as they were.
TEST_F(ZipFs, NamesMadeOnUnixAreKeptExactly) {
  ASSERT_TRUE(have_tool("zip") && have_tool("zipinfo") && have_tool("python3"));
  const std::map<std::string, std::string> files = {{"Dir/a.txt", "upper\n"},
                                                    {"dir/b.txt", "lower\n"},
                                                    {"notes.", "with a dot\n"},
                                                    {"notes", "without\n"}};
  mkdir(dir.file("src").c_str(), 0755);
  mkdir(dir.file("src/Dir").c_str(), 0755);
  mkdir(dir.file("src/dir").c_str(), 0755);
  for (const auto& [name, bytes] : files) write_file(dir.file("src/" + name), bytes);
  ASSERT_EQ(
      0,
      run_in(dir.file("src"), "timeout 60 zip -q -r ../infozip.zip Dir dir notes. notes").status);
  ASSERT_EQ(0, run_in(dir.file("src"),
                      "timeout 60 python3 -c 'import zipfile\n"
                      "with zipfile.ZipFile(\"../python.zip\", \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                      "    for n in [\"Dir/a.txt\", \"dir/b.txt\", \"notes.\", \"notes\"]: "
                      "z.write(n)'")
                   .status);
  for (const char* archive : {"infozip.zip", "python.zip"}) {
    SCOPED_TRACE(archive);
    vfs_fs* zip = open_zip(dir.file(archive));
    ASSERT_NE(nullptr, zip);
    EXPECT_EQ((std::set<std::wstring>{L"Dir", L"dir", L"notes.", L"notes"}),
              driver_test::names_in(zip, L""));
    EXPECT_EQ("upper\n", driver_test::read_all(zip, L"Dir\\a.txt"));
    EXPECT_EQ("<missing>", driver_test::read_all(zip, L"dir\\a.txt"));
    EXPECT_EQ("with a dot\n", driver_test::read_all(zip, L"notes."));
    const std::string out = dir.file(std::string(archive) + ".out");
    ASSERT_EQ(0, unpack(zip, out));
    EXPECT_EQ(files, files_below(out));

    // A change in place: another member removed, the names written as made.
    const std::string before =
        run_in(dir.path(), std::string("timeout 60 zipinfo -1 ") + archive).out;
    ASSERT_EQ(0, zip->type->is_read_only(zip));
    ASSERT_EQ(0, zip->type->remove(zip, L"notes"));
    ASSERT_EQ(0, archive_update_commit(zip)) << vfs_fs_error(zip);
    RunResult after = run_in(dir.path(), std::string("timeout 60 zipinfo -1 ") + archive);
    ASSERT_EQ(0, after.status) << after.err;
    for (const char* name : {"Dir/a.txt", "dir/b.txt", "notes."}) {
      EXPECT_NE(std::string::npos, after.out.find(std::string(name) + "\n"))
          << name << " in\n"
          << after.out << "before:\n"
          << before;
    }
    EXPECT_EQ(std::string::npos, after.out.find("notes\n")) << after.out;
    zip->type->release(&zip);
    RunResult tested = run_in(dir.path(), std::string("timeout 60 unzip -tq ") + archive);
    EXPECT_EQ(0, tested.status) << tested.out;
  }
}

}  // namespace

namespace {

// Every member's fields as python3's zipfile reads them, with the local
// header's extra fields; the name first, the data descriptor flag left out.
const char kDumpScript[] = R"(import struct, sys, zipfile
with open(sys.argv[1], 'rb') as raw:
    for i in zipfile.ZipFile(sys.argv[1]).infolist():
        raw.seek(i.header_offset)
        fixed = raw.read(30)
        n, e = struct.unpack('<HH', fixed[26:30])
        raw.seek(n, 1)
        local = raw.read(e)
        print(i.filename, i.create_system, i.create_version, oct(i.external_attr >> 16),
              i.external_attr & 0xFFFF, i.date_time, i.flag_bits & ~8, i.compress_type, i.CRC,
              i.compress_size, i.file_size, i.extra.hex(), local.hex(), i.comment)
)";

std::map<std::string, std::string> dump(const std::string& dir, const std::string& archive) {
  RunResult r = run_in(dir, "timeout 60 python3 -c " + shell_quote(kDumpScript) + " " + archive);
  EXPECT_EQ(0, r.status) << r.err;
  std::map<std::string, std::string> fields;
  size_t at = 0;
  while (at < r.out.size()) {
    size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    const std::string line = r.out.substr(at, end - at);
    const size_t space = line.find(' ');
    fields[line.substr(0, space)] = line.substr(space);
    at = end + 1;
  }
  return fields;
}

// A change in place carries the other members over whole: Unix modes,
// times, made-by, the extra fields of both headers; a renamed member keeps
// them under its new name.
TEST_F(ZipFs, AChangeInPlaceKeepsTheOtherMembersAsTheyWere) {
  ASSERT_TRUE(have_tool("zip") && have_tool("unzip") && have_tool("python3"));
  ASSERT_EQ(0, run_in(dir.path(),
                      "mkdir -p src/sub && printf '#!/bin/sh\\necho hi\\n' > src/run.sh && "
                      "chmod 755 src/run.sh && echo text > src/a.txt && "
                      "echo c > src/sub/c.txt && chmod 600 src/sub/c.txt && "
                      "touch -d '2021-03-04 05:06:08' src/run.sh src/a.txt src/sub/c.txt "
                      "src/sub")
                   .status);
  ASSERT_EQ(0,
            run_in(dir.file("src"), "timeout 60 zip -q -r ../infozip.zip run.sh a.txt sub").status);
  ASSERT_EQ(0, run_in(dir.file("src"),
                      "timeout 60 python3 -c 'import zipfile\n"
                      "with zipfile.ZipFile(\"../python.zip\", \"w\", zipfile.ZIP_DEFLATED) as z:\n"
                      "    for n in [\"run.sh\", \"a.txt\", \"sub\", \"sub/c.txt\"]: z.write(n)'")
                   .status);
  for (const char* archive : {"infozip.zip", "python.zip"}) {
    SCOPED_TRACE(archive);
    const std::map<std::string, std::string> before = dump(dir.path(), archive);
    ASSERT_EQ(4u, before.size());
    vfs_fs* zip = open_zip(dir.file(archive));
    ASSERT_NE(nullptr, zip);
    ASSERT_EQ(0, zip->type->remove(zip, L"a.txt"));
    ASSERT_EQ(0, zip->type->rename(zip, L"sub\\c.txt", L"sub\\d.txt"));
    ASSERT_EQ(0, archive_update_commit(zip)) << vfs_fs_error(zip);
    zip->type->release(&zip);

    const std::map<std::string, std::string> after = dump(dir.path(), archive);
    EXPECT_EQ(3u, after.size());
    EXPECT_EQ(0u, after.count("a.txt"));
    for (const char* kept : {"run.sh", "sub/"}) {
      ASSERT_TRUE(after.count(kept)) << kept;
      EXPECT_EQ(before.at(kept), after.at(kept)) << kept;
    }
    ASSERT_TRUE(after.count("sub/d.txt"));
    EXPECT_EQ(before.at("sub/c.txt"), after.at("sub/d.txt"));

    RunResult tested = run_in(dir.path(), std::string("timeout 60 unzip -tq ") + archive);
    EXPECT_EQ(0, tested.status) << tested.out;
    const std::string out = std::string(archive) + ".out";
    ASSERT_EQ(0, run_in(dir.path(), "timeout 60 unzip -q -d " + out + " " + archive).status);
    struct stat st {};
    ASSERT_EQ(0, stat(dir.file(out + "/run.sh").c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 0777);
    ASSERT_EQ(0, stat(dir.file(out + "/sub/d.txt").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
  }
}

}  // namespace
