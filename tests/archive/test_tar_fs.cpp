// The tar driver as a folder, copied out with the copy engine: sparse files
// of every form GNU tar writes list with their real names and sizes and come
// out whole, holes kept; links never come out as files anyone may write; an
// archive whose listing breaks off fails the copy with words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_drivers.h"
#include "archive/bz_fs.h"
#include "archive/gz_fs.h"
#include "archive/tar_fs.h"
#include "archive_test_util.h"
#include "driver_test_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"
#include "support/source_tree.h"

using namespace pvx_test;

namespace {

const vfs_fs_type* const kDrivers[] = {&g_tarFsType, &g_gzipFsType, &g_bzipFsType, nullptr};

// A file of holes with data at the given places (offset, length), made as
// the disk makes sparse files: only the data is written.
struct SparseSource {
  const char* name;
  uint64_t size;
  std::vector<std::pair<uint64_t, uint64_t>> regions;
  uint64_t data_bytes() const {
    uint64_t n = 0;
    for (auto& r : regions) n += r.second;
    return n;
  }
};

const std::vector<SparseSource>& sparse_sources() {
  constexpr uint64_t K = 1024, M = K * K;
  static const std::vector<SparseSource> sources = [] {
    std::vector<SparseSource> s = {
        {"one.bin", 1 * M, {{0, 4 * K}}},  // data at the start, a hole at the end
        {"four.bin",
         2 * M,
         {{64 * K, 4 * K}, {256 * K, 8 * K}, {1 * M, 4 * K}, {2 * M - 4 * K, 4 * K}}},
        {"five.bin",
         3 * M,
         {{4 * K, 4 * K}, {100 * K, 4 * K}, {200 * K, 12 * K}, {1 * M, 4 * K}, {2 * M, 4 * K}}},
        {"holes.bin", 1 * M, {}},  // no data at all
    };
    // Seven regions over 20 MiB, and 30, past two extension blocks of the
    // old GNU header.
    SparseSource seven{"seven.bin", 20 * M, {}};
    for (uint64_t i = 0; i < 7; ++i) seven.regions.push_back({1 * M + i * 3 * M, 8 * K});
    SparseSource many{"many.bin", 8 * M, {}};
    for (uint64_t i = 0; i < 30; ++i) many.regions.push_back({i * 256 * K + 64 * K, 4 * K});
    s.push_back(seven);
    s.push_back(many);
    return s;
  }();
  return sources;
}

void make_sparse(const std::string& path, const SparseSource& source) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(source.size)));
  for (auto& [offset, length] : source.regions) {
    std::string bytes =
        noise_bytes(static_cast<size_t>(length), static_cast<unsigned>(offset / 4096));
    ASSERT_EQ(static_cast<ssize_t>(length),
              pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)));
  }
  close(fd);
}

uint64_t allocated(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : UINT64_MAX;
}

struct CopyResult {
  int result;
  std::wstring error;  // the archive's words for each failure, joined
};

class TarFs : public driver_test::ArchiveContext {
 protected:
  vfs_dir* open(const std::string& path) { return open_with(kDrivers, path); }

  // Copies everything in the folder of `from` (a path through archives)
  // into the disk folder `to` with the copy engine, as a pane's copy of all
  // its items does.
  CopyResult copy_out(const std::string& from, const std::string& to) {
    mkdir(to.c_str(), 0755);
    vfs_dir* source = open(from);
    EXPECT_NE(nullptr, source) << from;
    if (!source) return {0, L""};
    vfs_dir* target = open(to);
    struct Words {
      vfs_fs* archive;
      std::wstring text;
      static int on_error(vfs_fs*, const wchar_t*, vfs_copy_options* options) {
        auto* w = static_cast<Words*>(options->user);
        w->text += vfs_fs_error(w->archive) + std::wstring(L"\n");
        return 1;
      }
    } words{source->fs, L""};
    vfs_tree* all = vfs_fs_read_tree(source->fs, source->path, nullptr);
    vfs_copy_job job{};
    job.recurse = 1;
    job.overwrite_all = 1;
    job.options.buffer_size = 65536;
    job.options.error = Words::on_error;
    job.options.user = &words;
    int result = all ? vfs_copy_selection(target, nullptr, source, all, &job, 0) : 0;
    CopyResult r{result, words.text + vfs_fs_error(source->fs)};
    vfs_tree_free(&all);
    vfs_dir_close(&target);
    vfs_dir_close(&source);
    return r;
  }
};

TEST_F(TarFs, SparseFilesOfEveryFormAreReadWholeWithTheirHoles) {
  for (const char* tool : {"tar", "bsdtar"}) ASSERT_TRUE(have_tool(tool)) << tool;
  const std::string src = dir.file("src");
  mkdir(src.c_str(), 0755);
  std::string names;
  for (const SparseSource& s : sparse_sources()) {
    make_sparse(src + "/" + s.name, s);
    names += std::string(" ") + s.name;
    // The disk this runs on keeps holes, or nothing here could show them.
    ASSERT_LT(allocated(src + "/" + s.name), s.size / 2) << s.name;
  }
  write_file(src + "/z-after.txt", "the member after the sparse ones\n");
  names += " z-after.txt";

  struct Form {
    const char* archive;  // the path entered: a tar, or the tar inside a gzip file
    const char* command;
  } forms[] = {
      {"gnu.tar", "tar --format=gnu -S -cf ../gnu.tar"},
      {"oldgnu.tar", "tar --format=oldgnu -S -cf ../oldgnu.tar"},
      {"pax00.tar", "tar --format=pax --sparse-version=0.0 -S -cf ../pax00.tar"},
      {"pax01.tar", "tar --format=pax --sparse-version=0.1 -S -cf ../pax01.tar"},
      {"pax10.tar", "tar --format=pax --sparse-version=1.0 -S -cf ../pax10.tar"},
      {"gnu.tar.gz/gnu.tar", "tar --format=gnu -S -czf ../gnu.tar.gz"},
      {"bsdtar.tar", "bsdtar --format pax -cf ../bsdtar.tar"},  // the 1.0 form, by libarchive
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.command);
    RunResult made = run_in(src, std::string("timeout 120 ") + f.command + names);
    ASSERT_EQ(0, made.status) << made.err;

    // The listing: every member by its real name and size, the one after
    // the sparse files too.
    vfs_dir* archive = open(dir.file(f.archive));
    ASSERT_NE(nullptr, archive);
    std::set<std::wstring> expected = {L"z-after.txt"};
    for (const SparseSource& s : sparse_sources()) {
      expected.insert(pvx_name_from_native(s.name));
      vfs_entry e;
      ASSERT_EQ(0, archive->fs->type->stat(archive->fs, pvx_name_from_native(s.name).c_str(), &e))
          << s.name;
      EXPECT_EQ(s.size, e.st.size) << s.name;
      EXPECT_EQ(0x8000u, e.st.mode & 0xF000) << s.name;
    }
    EXPECT_EQ(expected, driver_test::names_in(archive->fs, L""));
    vfs_dir_close(&archive);

    // The copy: every byte as in the source, the holes holes on the disk,
    // in a bounded time (holes are not read from the archive).
    const std::string out = dir.file(std::string("out-") + std::to_string(&f - forms));
    const auto start = std::chrono::steady_clock::now();
    CopyResult r = copy_out(dir.file(f.archive), out);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_EQ(1, r.result) << pvx_name_to_native(r.error.c_str());
    for (const SparseSource& s : sparse_sources()) {
      const std::string copied = out + "/" + s.name;
      EXPECT_TRUE(read_file(src + "/" + s.name) == read_file(copied)) << s.name;
      EXPECT_LE(allocated(copied), s.data_bytes() + 64 * 1024) << s.name;
    }
    EXPECT_EQ("the member after the sparse ones\n", read_file(out + "/z-after.txt"));
  }
}

// A link comes out of a tar archive onto the disk as a plain file holding
// its target's name, with the permissions of a new file: a link's bits are
// all on, and a file with them could be changed by anyone.
TEST_F(TarFs, LinksComeOutAsFilesNobodyElseMayWrite) {
  const std::string src = dir.file("src");
  mkdir(src.c_str(), 0755);
  mkdir((src + "/sub").c_str(), 0755);
  write_file(src + "/a.txt", "text\n");
  ASSERT_EQ(0, symlink("a.txt", (src + "/near").c_str()));
  ASSERT_EQ(0, symlink("sub", (src + "/folder-link").c_str()));
  for (const char* command :
       {"tar --format=gnu -cf ../t.tar .", "tar --format=pax -cf ../t.tar ."}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(0, run_in(src, std::string("timeout 60 ") + command).status);
    const std::string out = dir.file("out");
    run_in(dir.path(), "rm -rf out");
    copy_out(dir.file("t.tar"), out);
    for (auto [name, text] : {std::pair{"near", "a.txt"}, std::pair{"folder-link", "sub"}}) {
      struct stat st;
      ASSERT_EQ(0, lstat((out + "/" + name).c_str(), &st)) << name;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
      EXPECT_EQ(0644u, st.st_mode & 07777) << name;
      EXPECT_EQ(text, read_file(out + "/" + name)) << name;
    }
    EXPECT_EQ("text\n", read_file(out + "/a.txt"));
  }
}

// An archive whose listing breaks off, at its first record or later, fails
// a copy of the whole with words naming the archive and the damage; the
// members listed before the damage are still shown.
TEST_F(TarFs, AListingThatBreaksOffFailsTheCopyWithWords) {
  const std::string src = dir.file("src");
  mkdir(src.c_str(), 0755);
  const std::string long_name = std::string(120, 'n') + ".txt";  // needs a pax path record
  write_file(src + "/" + long_name, "first\n");
  write_file(src + "/b.txt", "second\n");
  ASSERT_EQ(
      0, run_in(src, "timeout 60 tar --format=pax -cf ../pax.tar " + long_name + " b.txt").status);
  std::string bytes = read_file(dir.file("pax.tar"));
  ASSERT_EQ('x', bytes[156]);
  // The record's length becomes no number; the header's sum does not cover it.
  bytes[512] = 'z';
  write_file(dir.file("damaged-pax.tar"), bytes);
  ASSERT_EQ(
      0, run_in(dir.path(),
                "python3 " +
                    shell_quote(pvx_test::source_path("tests/archive/fixtures/make_hostile.py")) +
                    " hostile")
             .status);
  struct Case {
    const char* archive;
    std::set<std::wstring> listed;
    const wchar_t* words;
  } cases[] = {
      {"damaged-pax.tar", {}, L"damaged extended header"},
      {"hostile/tar_bad_checksum.tar", {L"good.txt"}, L"damaged header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    vfs_dir* archive = open(dir.file(c.archive));
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(c.listed, driver_test::names_in(archive->fs, L""));
    vfs_finder* finder = archive->fs->type->find_first(archive->fs, L"");
    ASSERT_NE(nullptr, finder);
    EXPECT_EQ(1u, finder->failed);
    finder->close(&finder);
    vfs_dir_close(&archive);

    CopyResult r = copy_out(dir.file(c.archive), dir.file("out"));
    EXPECT_EQ(0, r.result);
    const std::string words = pvx_name_to_native(r.error.c_str());
    EXPECT_NE(std::string::npos, words.find(pvx_name_to_native(c.words))) << words;
    const std::string file = c.archive;
    EXPECT_NE(std::string::npos, words.find(file.substr(file.rfind('/') + 1))) << words;
  }
}

}  // namespace
