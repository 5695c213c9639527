// The zip, tar, gzip and bzip2 drivers as folders: entered through paths
// (archives inside archives), copied out with the copy engine, packed anew;
// hostile names never leave the target, damage and wrong passwords fail the
// copy instead of leaving a short file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_drivers.h"
#include "archive/archive_pack.h"
#include "archive/bz_fs.h"
#include "archive/gz_fs.h"
#include "archive/tar_fs.h"
#include "archive/zip_fs.h"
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

const vfs_fs_type* const kDrivers[] = {&g_zipFsType, &g_tarFsType, &g_gzipFsType, &g_bzipFsType,
                                       nullptr};

const std::map<std::string, std::string>& source_files() {
  static const std::map<std::string, std::string> files = {
      {"a.txt", text_bytes(10000, 1)},
      {"empty", ""},
      {".hidden", "dot file\n"},
      {"sub/b.bin", noise_bytes(70001, 2)},
      {"sub/deeper/c.txt", text_bytes(300000, 3)},
  };
  return files;
}

void make_source(const std::string& root) {
  for (const char* d : {"", "/sub", "/sub/deeper"}) mkdir((root + d).c_str(), 0755);
  for (const auto& [name, bytes] : source_files()) write_file(root + "/" + name, bytes);
}

std::map<std::string, std::string> files_below(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (auto& [name, bytes] : read_tree(dir))
    if (name.back() != '/') out[name] = bytes;
  return out;
}

struct CopyResult {
  int result;
  uint64_t failures;
  std::wstring error;  // the archive's words for each failure, joined
};

// Collects the archive's words at each failure; the run goes on.
struct Failures {
  vfs_fs* archive;
  std::wstring words;
  static int on_error(vfs_fs*, const wchar_t*, vfs_copy_options* options) {
    auto* f = static_cast<Failures*>(options->user);
    f->words += vfs_fs_error(f->archive);
    f->words += L"\n";
    return 1;
  }
};

class ArchiveDrivers : public driver_test::ArchiveContext {
 protected:
  void TearDown() override {
    vfs_set_password_prompt(nullptr);
    g_vfsPackPassword = nullptr;
    ArchiveContext::TearDown();
  }

  vfs_dir* open(const std::string& path) { return open_with(kDrivers, path); }

  // Copies everything in the folder of `from` (a path through archives)
  // into the disk folder `to` with the copy engine.
  CopyResult copy_out(const std::string& from, const std::string& to) {
    mkdir(to.c_str(), 0755);
    vfs_dir* source = open(from);
    EXPECT_NE(nullptr, source) << from;
    if (!source) return {0, 0, L""};
    vfs_dir* target = open(to);
    vfs_tree* all = vfs_fs_read_tree(source->fs, source->path, nullptr);
    Failures failures{source->fs, L""};
    vfs_copy_job job{};
    job.recurse = 1;
    job.overwrite_all = 1;
    job.options.buffer_size = 65536;
    job.options.error = Failures::on_error;
    job.options.user = &failures;
    int result = all ? vfs_copy_selection(target, nullptr, source, all, &job, 0) : 0;
    CopyResult r{result, job.failures, failures.words + vfs_fs_error(source->fs)};
    vfs_tree_free(&all);
    vfs_dir_close(&target);
    vfs_dir_close(&source);
    return r;
  }

  // A new archive on the disk, by its extension: zip, tar, or a tar inside
  // gzip or bzip2 (outer set). The archive to copy into.
  vfs_fs* open_writer(const std::string& file, vfs_fs** outer) {
    *outer = nullptr;
    const std::wstring path = pvx_name_from_native(file.c_str());
    vfs_fs* disk = context->root;
    auto ends = [&](const char* tail) {
      return file.size() > strlen(tail) &&
             file.compare(file.size() - strlen(tail), strlen(tail), tail) == 0;
    };
    static vfs_pack_options options{};
    options.compression_level = 6;
    if (ends(".zip")) return g_zipFsType.open(context, disk, path.c_str(), VFS_MODE_NEW, &options);
    if (ends(".tar")) return g_tarFsType.open(context, disk, path.c_str(), VFS_MODE_NEW, nullptr);
    const vfs_fs_type* type = ends(".gz") ? &g_gzipFsType : &g_bzipFsType;
    *outer = type->open(context, disk, path.c_str(), VFS_MODE_NEW, nullptr);
    if (!*outer) return nullptr;
    return g_tarFsType.open(context, *outer, L"p.tar", VFS_MODE_NEW, nullptr);
  }

  // Copies the folder of `from` (a path through archives) into an archive.
  int pack(const std::string& from, vfs_fs* archive) {
    vfs_dir* source = open(from);
    EXPECT_NE(nullptr, source) << from;
    if (!source) return 0;
    vfs_tree* all = vfs_fs_read_tree(source->fs, source->path, nullptr);
    wchar_t root[] = L"";
    vfs_dir target{archive, root};
    vfs_copy_job job{};
    job.recurse = 1;
    job.overwrite_all = 1;
    job.options.buffer_size = 65536;
    int result = all ? vfs_copy_selection(&target, nullptr, source, all, &job, 0) : 0;
    vfs_tree_free(&all);
    vfs_dir_close(&source);
    return result;
  }
};

TEST_F(ArchiveDrivers, EachKindIsEnteredAndCopiedOutByteForByte) {
  make_source(dir.file("src"));
  ASSERT_EQ(0, run_in(dir.file("src"),
                      "zip -q -r ../t.zip . && tar -cf ../t.tar . && tar -czf ../t.tar.gz . && "
                      "cp ../t.tar.gz ../nameless.tgz && tar -cjf ../t.tar.bz2 .")
                   .status);
  // A .tgz whose header names nothing: gzip -n leaves the name out.
  ASSERT_EQ(0, run_in(dir.path(), "tar -cf - -C src . | gzip -n > plain.tgz").status);
  struct Case {
    const char* path;
  } cases[] = {
      {"t.zip"}, {"t.tar"}, {"t.tar.gz/t.tar"}, {"plain.tgz/plain.tar"}, {"t.tar.bz2/t.tar"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out = dir.file(std::string("out-") + std::to_string(&c - cases));
    CopyResult r = copy_out(dir.file(c.path), out);
    EXPECT_EQ(1, r.result) << pvx_name_to_native(r.error.c_str());
    EXPECT_EQ(0u, r.failures);
    std::map<std::string, std::string> got = files_below(out);
    ASSERT_EQ(source_files().size(), got.size());
    for (const auto& [name, bytes] : source_files()) EXPECT_TRUE(bytes == got[name]) << name;
  }

  // A gzip file names its member from its header, with the header's time.
  write_file(dir.file("report.txt"), "report\n");
  ASSERT_EQ(0, run_in(dir.path(),
                      "touch -d @1500000000 report.txt && gzip -k report.txt && "
                      "mv report.txt.gz renamed.gz && bzip2 -k report.txt && "
                      "mv report.txt.bz2 data.csv.bz2")
                   .status);
  vfs_dir* gz = open(dir.file("renamed.gz"));
  ASSERT_NE(nullptr, gz);
  vfs_entry e;
  ASSERT_EQ(0, gz->fs->type->stat(gz->fs, L"report.txt", &e));
  EXPECT_EQ(1500000000, e.dos.time_write);
  EXPECT_EQ(7u, e.dos.size);
  vfs_dir_close(&gz);
  vfs_dir* bz = open(dir.file("data.csv.bz2"));
  ASSERT_NE(nullptr, bz);
  EXPECT_EQ(0, bz->fs->type->stat(bz->fs, L"data.csv", &e));
  vfs_dir_close(&bz);
}

// A gzip member's size is known only once it is out: its extraction reports
// progress against the length in the gzip trailer, ends exactly at it, and
// the context's own progress is back afterwards. bzip2 says no length.
TEST_F(ArchiveDrivers, AGzipMembersExtractionShowsProgressAgainstItsTrailer) {
  struct Log {
    std::vector<std::vector<uint64_t>> calls;
    static int progress(uint64_t chunk, uint64_t done, uint64_t total, const wchar_t*,
                        const wchar_t*, void* user) {
      static_cast<Log*>(user)->calls.push_back({chunk, done, total});
      return 1;
    }
  } log;
  context->extract_progress = &Log::progress;
  context->extract_progress_user = &log;
  // 3.5 MiB that gzip shrinks a lot: several reports of a mebibyte.
  std::string text;
  for (int i = 0; text.size() < 3584 * 1024; ++i) text += "line " + std::to_string(i) + "\n";
  write_file(dir.file("big.txt"), text);
  ASSERT_EQ(0, run_in(dir.path(), "gzip -k big.txt && bzip2 -k big.txt").status);
  const uint64_t size = text.size();

  vfs_dir* gz = open(dir.file("big.txt.gz"));
  ASSERT_NE(nullptr, gz);
  vfs_entry e;
  ASSERT_EQ(0, gz->fs->type->stat(gz->fs, L"big.txt", &e));
  EXPECT_EQ(size, e.dos.size);
  ASSERT_GE(log.calls.size(), 4u);
  EXPECT_EQ((std::vector<uint64_t>{0, 0, size}), log.calls.front());
  EXPECT_EQ((std::vector<uint64_t>{0, size, size}), log.calls.back());
  for (const auto& call : log.calls) {
    EXPECT_EQ(size, call[2]);
    EXPECT_LE(call[1], size);
  }
  vfs_dir_close(&gz);
  EXPECT_EQ(&Log::progress, context->extract_progress);
  EXPECT_EQ(&log, context->extract_progress_user);

  log.calls.clear();
  vfs_dir* bz = open(dir.file("big.txt.bz2"));
  ASSERT_NE(nullptr, bz);
  ASSERT_EQ(0, bz->fs->type->stat(bz->fs, L"big.txt", &e));
  EXPECT_EQ(size, e.dos.size);
  ASSERT_FALSE(log.calls.empty());
  for (const auto& call : log.calls) EXPECT_EQ(0u, call[2]);
  vfs_dir_close(&bz);
}

// Unpacking a zip whole (the pack runner's unpack): every member, and an
// overwrite answer of 0 stops the run with -1 and keeps what came before.
TEST_F(ArchiveDrivers, UnpackingAZipWalksEveryMember) {
  make_source(dir.file("src"));
  ASSERT_EQ(0, run_in(dir.file("src"), "zip -q -r ../t.zip .").status);
  vfs_dir* zip = open(dir.file("t.zip"));
  ASSERT_NE(nullptr, zip);
  mkdir(dir.file("unpacked").c_str(), 0755);
  vfs_fs* disk = context->root;
  const std::wstring target = dir.wfile("unpacked");
  vfs_copy_job job{};
  job.recurse = 1;
  job.overwrite_all = 1;
  job.options.buffer_size = 65536;
  ASSERT_EQ(0, zip->fs->type->extract_all(zip->fs, disk, target.c_str(), &job));
  std::map<std::string, std::string> got = files_below(dir.file("unpacked"));
  EXPECT_EQ(source_files().size(), got.size());
  for (const auto& [name, bytes] : source_files()) EXPECT_TRUE(bytes == got[name]) << name;

  // Again, with every existing file asked about and the first answer "stop".
  job = vfs_copy_job{};
  job.recurse = 1;
  job.options.buffer_size = 65536;
  job.overwrite_prompt = [](vfs_fs*, vfs_fs*, const wchar_t*, const wchar_t*, const vfs_entry*,
                            const vfs_entry*, vfs_copy_job*) { return 0; };
  EXPECT_EQ(-1, zip->fs->type->extract_all(zip->fs, disk, target.c_str(), &job));
  EXPECT_EQ(got, files_below(dir.file("unpacked")));
  vfs_dir_close(&zip);
}

// The archive viewer's table: every central-directory entry in its order,
// with the sizes, CRC and method Python's own zip reader finds; the other
// drivers and a zip being written offer no rows.
TEST_F(ArchiveDrivers, ZipListingRowsAreTheCentralDirectory) {
  make_source(dir.file("src"));
  ASSERT_EQ(0, run_in(dir.file("src"),
                      "zip -q -9 -r ../t.zip sub a.txt && zip -q -0 ../t.zip empty .hidden")
                   .status);
  RunResult peer =
      run_in(dir.path(),
             "python3 -c 'import zipfile\n"
             "for i in zipfile.ZipFile(\"t.zip\").infolist():\n"
             "  m = {0: \"Stored\", 8: [\"Defl:N\", \"Defl:X\", \"Defl:F\", "
             "\"Defl:F\"][(i.flag_bits >> 1) & 3]}"
             ".get(i.compress_type, \"\")\n"
             "  print(i.filename, i.file_size, i.compress_size, \"%08X\" % i.CRC, m)'");
  ASSERT_EQ(0, peer.status) << peer.err;

  vfs_dir* zip = open(dir.file("t.zip"));
  ASSERT_NE(nullptr, zip);
  ASSERT_NE(nullptr, zip->fs->type->list_entries);
  vfs_list_row* rows = nullptr;
  size_t count = 0;
  vfs_list_row* returned = zip->fs->type->list_entries(zip->fs, &rows, &count);
  ASSERT_NE(nullptr, rows);
  EXPECT_EQ(returned, rows);
  std::string ours;
  for (size_t i = 0; i < count; ++i) {
    char line[600];
    snprintf(line, sizeof line, "%s %llu %llu %08llX %ls\n",
             pvx_name_to_native(rows[i].name).c_str(),
             static_cast<unsigned long long>(rows[i].size),
             static_cast<unsigned long long>(rows[i].packed),
             static_cast<unsigned long long>(rows[i].crc), rows[i].method);
    ours += line;
  }
  std::free(rows);
  EXPECT_EQ(peer.out, ours);
  // Both methods and a folder are there to compare.
  EXPECT_NE(std::string::npos, ours.find(" Defl:X\n"));
  EXPECT_NE(std::string::npos, ours.find("empty 0 0 00000000 Stored\n"));
  EXPECT_NE(std::string::npos, ours.find("sub/deeper/ 0 0"));
  vfs_dir_close(&zip);

  for (const vfs_fs_type* other : {&g_tarFsType, &g_gzipFsType, &g_bzipFsType})
    EXPECT_EQ(nullptr, other->list_entries) << other->name;
  vfs_fs* outer = nullptr;
  vfs_fs* writer = open_writer(dir.file("new.zip"), &outer);
  ASSERT_NE(nullptr, writer);
  count = 7;
  EXPECT_EQ(nullptr, writer->type->list_entries(writer, &rows, &count));
  EXPECT_EQ(0u, count);
  writer->type->release(&writer);
}

TEST_F(ArchiveDrivers, HostileArchivesNeverWriteOutsideTheirTarget) {
  ASSERT_EQ(
      0, run_in(dir.path(),
                "python3 " +
                    shell_quote(pvx_test::source_path("tests/archive/fixtures/make_hostile.py")) +
                    " hostile")
             .status);
  const char* archives[] = {"zip_dotdot.zip",   "zip_absolute.zip",     "zip_inner_dotdot.zip",
                            "zip_drive.zip",    "zip_backslash.zip",    "zip_nul.zip",
                            "zip_newline.zip",  "zip_symlink.zip",      "tar_dotdot.tar",
                            "tar_absolute.tar", "tar_inner_dotdot.tar", "tar_newline.tar",
                            "tar_nul.tar",      "tar_symlink.tar",      "tar_hardlink.tar"};
  for (const char* name : archives) {
    SCOPED_TRACE(name);
    // target sits two levels down, so that "../x" and "../../x" both stay
    // inside the test's own folder, where they can be looked for.
    const std::string base = dir.file(std::string("run-") + name);
    mkdir(base.c_str(), 0755);
    mkdir((base + "/level").c_str(), 0755);
    const std::string target = base + "/level/target";
    copy_out(dir.file(std::string("hostile/") + name), target);
    for (auto& [path, bytes] : read_tree(base)) {
      EXPECT_TRUE(path == "level/" || path.rfind("level/target/", 0) == 0)
          << "written outside: " << path;
      struct stat st;
      ASSERT_EQ(0, lstat((base + "/" + path).c_str(), &st));
      EXPECT_FALSE(S_ISLNK(st.st_mode)) << "link made: " << path;
    }
  }
  struct stat st;
  EXPECT_NE(0, lstat("/tmp/planted.txt", &st));
  EXPECT_NE(0, lstat("/etc/x", &st));
}

TEST_F(ArchiveDrivers, DamageFailsTheCopyAndLeavesNoShortFile) {
  ASSERT_EQ(
      0, run_in(dir.path(),
                "python3 " +
                    shell_quote(pvx_test::source_path("tests/archive/fixtures/make_hostile.py")) +
                    " hostile")
             .status);
  struct Case {
    const char* archive;
    const char* member;  // must not be left behind
    const wchar_t* words;
  } cases[] = {
      {"hostile/zip_flipped_crc.zip", "first.txt", L"CRC mismatch"},
      {"hostile/zip_claim_4gib.zip", "first.txt", L"first.txt"},
      {"hostile/gz_flipped_crc.gz", "gz_flipped_crc", L"CRC mismatch"},
      {"hostile/gz_truncated.gz", "gz_truncated", L"ends early"},
      {"hostile/bz2_damaged.bz2", "bz2_damaged", L"damaged"},
      {"hostile/tar_claim_4gib.tar", "big.bin", L"ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    std::string out = dir.file(std::string("out-") + std::to_string(&c - cases));
    CopyResult r = copy_out(dir.file(c.archive), out);
    EXPECT_EQ(0, r.result);
    EXPECT_FALSE(exists(out + "/" + c.member));
    EXPECT_NE(std::wstring::npos, r.error.find(c.words)) << pvx_name_to_native(r.error.c_str());
  }
  // The other member of the damaged zip still comes out whole.
  EXPECT_TRUE(exists(dir.file("out-0/second.txt")));

  // The integrity check reads every member.
  vfs_dir* flipped = open(dir.file("hostile/zip_flipped_crc.zip"));
  ASSERT_NE(nullptr, flipped);
  EXPECT_EQ(0, flipped->fs->type->check_integrity(flipped->fs));
  vfs_dir_close(&flipped);
  make_source(dir.file("src"));
  ASSERT_EQ(0, run_in(dir.file("src"), "zip -q -r ../good.zip .").status);
  vfs_dir* good = open(dir.file("good.zip"));
  ASSERT_NE(nullptr, good);
  EXPECT_EQ(1, good->fs->type->check_integrity(good->fs));
  vfs_dir_close(&good);
}

// The prompt's answers, in order; it records the member names it was asked for.
struct Prompts {
  static std::vector<std::string> answers;
  static std::vector<std::wstring> asked;
  static int ask(const char*, const wchar_t* name, wchar_t** answer, void*) {
    asked.push_back(name);
    if (asked.size() > answers.size()) return 0;
    std::wstring text = pvx_name_from_native(answers[asked.size() - 1].c_str());
    free(*answer);
    *answer = wcsdup(text.c_str());
    return 1;
  }
};
std::vector<std::string> Prompts::answers;
std::vector<std::wstring> Prompts::asked;

TEST_F(ArchiveDrivers, PasswordsGoThroughTheHookAndAWrongOneFailsTheCopy) {
  make_source(dir.file("src"));
  // A wrong password passes the cipher's one-byte check of a member now and
  // then (the header is random), and that member then fails its CRC instead
  // of asking again. Our reader takes either check byte of a member whose
  // sizes follow its data (the CRC's or the time's: writers differ), so it
  // passes twice as often as unzip, which takes only the time's. The archive
  // is made again until our own reader refuses "wrong" at every member, so
  // that the test asks what it means to.
  vfs_set_password_prompt(Prompts::ask);
  bool refused = false;
  for (int attempt = 0; attempt < 20 && !refused; ++attempt) {
    std::remove(dir.file("e.zip").c_str());
    ASSERT_EQ(0, run_in(dir.file("src"), "zip -q -e -P secret -r ../e.zip .").status);
    Prompts::answers = {"wrong"};
    Prompts::asked.clear();
    const std::string probe = dir.file("probe-" + std::to_string(attempt));
    CopyResult r = copy_out(dir.file("e.zip"), probe);
    refused = r.error.find(L"CRC") == std::wstring::npos && files_below(probe).empty();
  }
  ASSERT_TRUE(refused);

  // Declined: nothing is copied, and no short file stays.
  Prompts::answers = {};
  Prompts::asked.clear();
  CopyResult declined = copy_out(dir.file("e.zip"), dir.file("declined"));
  EXPECT_EQ(0, declined.result);
  EXPECT_TRUE(files_below(dir.file("declined")).empty());

  // Wrong, then right: asked twice, then never again for the archive.
  Prompts::answers = {"wrong", "secret"};
  Prompts::asked.clear();
  CopyResult copied = copy_out(dir.file("e.zip"), dir.file("copied"));
  EXPECT_EQ(1, copied.result) << pvx_name_to_native(copied.error.c_str());
  EXPECT_EQ(2u, Prompts::asked.size());
  std::map<std::string, std::string> got = files_below(dir.file("copied"));
  for (const auto& [name, bytes] : source_files()) EXPECT_TRUE(bytes == got[name]) << name;
}

TEST_F(ArchiveDrivers, PackedArchivesAreWhatThePeersExpect) {
  make_source(dir.file("src"));
  struct Case {
    const char* file;
    const wchar_t* password;
    const char* check;
  } cases[] = {
      {"p.zip", nullptr, "unzip -tq p.zip && mkdir x && cd x && unzip -q ../p.zip"},
      {"e.zip", L"pw", "unzip -tq -P pw e.zip && mkdir x && cd x && unzip -q -P pw ../e.zip"},
      {"p.tar", nullptr, "tar -tvf p.tar >/dev/null && mkdir x && cd x && tar -xf ../p.tar"},
      {"p.tar", nullptr, "mkdir x && cd x && bsdtar -xf ../p.tar"},
      {"p.tar.gz", nullptr, "gzip -t p.tar.gz && mkdir x && cd x && tar -xzf ../p.tar.gz"},
      {"p.tar.bz2", nullptr, "bzip2 -t p.tar.bz2 && mkdir x && cd x && tar -xjf ../p.tar.bz2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    const std::string folder = dir.file(std::string("pack-") + std::to_string(&c - cases));
    mkdir(folder.c_str(), 0755);
    g_vfsPackPassword = c.password;
    vfs_fs* outer = nullptr;
    vfs_fs* archive = open_writer(folder + "/" + c.file, &outer);
    ASSERT_NE(nullptr, archive);
    EXPECT_EQ(1, pack(dir.file("src"), archive)) << pvx_name_to_native(vfs_fs_error(archive));
    archive->type->release(&archive);
    if (outer) outer->type->release(&outer);
    g_vfsPackPassword = nullptr;
    RunResult checked = run_in(folder, c.check);
    EXPECT_EQ(0, checked.status) << checked.out << checked.err;
    EXPECT_EQ(std::string::npos, checked.err.find("arning")) << checked.err;
    std::map<std::string, std::string> got = files_below(folder + "/x");
    EXPECT_EQ(source_files().size(), got.size());
    for (const auto& [file, bytes] : source_files()) EXPECT_TRUE(bytes == got[file]) << file;
  }
}

// A pack whose member could not be copied whole, or that was given up,
// leaves no archive and no temporary file; an archive it would have replaced
// stays as it was.
TEST_F(ArchiveDrivers, AFailedOrCancelledPackLeavesNothingBehind) {
  make_source(dir.file("src"));
  ASSERT_EQ(
      0, run_in(dir.path(),
                "python3 " +
                    shell_quote(pvx_test::source_path("tests/archive/fixtures/make_hostile.py")) +
                    " hostile")
             .status);
  struct Case {
    const char* file;
    bool existing;  // an older archive of that name is there
    bool damaged;   // the source has a member that fails its CRC; else the pack is cancelled
  } cases[] = {
      {"a.zip", false, true},     {"a.zip", true, false},   {"a.tar", false, true},
      {"a.tar", true, false},     {"a.tar.gz", true, true}, {"a.tar.gz", false, false},
      {"a.tar.bz2", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.existing ? " over an old one" : "") +
                 (c.damaged ? ", damaged source" : ", cancelled"));
    const std::string folder = dir.file(std::string("gone-") + std::to_string(&c - cases));
    mkdir(folder.c_str(), 0755);
    const std::string target = folder + "/" + c.file;
    if (c.existing) write_file(target, "the old archive");
    vfs_fs* outer = nullptr;
    vfs_fs* archive = open_writer(target, &outer);
    ASSERT_NE(nullptr, archive);
    if (c.damaged) {
      EXPECT_EQ(0, pack(dir.file("hostile/zip_flipped_crc.zip"), archive));
    } else {
      EXPECT_EQ(1, pack(dir.file("src"), archive));
      // The runner gives up the archive it copies into; an outer compressed
      // file goes with it.
      EXPECT_EQ(0, archive_pack_abandon(archive));
    }
    archive->type->release(&archive);
    if (outer) outer->type->release(&outer);
    std::vector<std::pair<std::string, std::string>> left = read_tree(folder);
    if (c.existing) {
      ASSERT_EQ(1u, left.size());
      EXPECT_EQ(c.file, left[0].first);
      EXPECT_EQ("the old archive", left[0].second);
    } else {
      EXPECT_TRUE(left.empty()) << left[0].first;
    }
  }
  // A reader has nothing to give up.
  ASSERT_EQ(0, run_in(dir.file("src"), "zip -q -r ../r.zip .").status);
  vfs_dir* reader = open(dir.file("r.zip"));
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(-1, archive_pack_abandon(reader->fs));
  vfs_dir_close(&reader);
}

}  // namespace
