// The CPC disk-image driver as a pane meets it: user areas as folders,
// copies in and out, renames and deletions written back to the image file
// (read again by cpmtools), the save prompt, new images of each kind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "archive/dsk_fs.h"
#include "cpc_test_util.h"
#include "driver_test_util.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_path.h"

using cpc_test::pattern;
using cpc_test::quote;
using driver_test::Context;
using driver_test::names_in;
using driver_test::read_all;
using driver_test::write_all;
using pvx_test::TempDir;

namespace {

// Widens each byte on its own and decodes nothing, so it is right only for ASCII paths and names
// such as those used here.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// An image entered the way a pane enters it: the file opened, then the
// driver on it.
vfs_fs* enter(Context& c, const std::string& image) {
  // Goes through the root file system's own open call, so the driver gets an open file and not a
  // path. ImagesOpenedByPathOrLockedStayReadOnly shows the difference: an image opened by path
  // refuses changes.
  vfs_file* file =
      c.root()->type->open_file(c.root(), wide(image).c_str(), VFS_MODE_READ_EXISTING, nullptr);
  if (!file) return nullptr;
  vfs_fs* fs = dsk_fs_open_on_file(file);
  // A refused file still belongs to the caller and has to be closed here. On success nothing
  // closes it here, and the tests only release the file system.
  if (!fs) file->ops->close(&file);
  return fs;
}

// The image is placed before args, so args holds what follows it on the command line: nothing for
// cpmls, source and target for cpmcp. The format is fixed to the Data layout, so images of other
// layouts need a command of their own.
std::string cpm(const std::string& tool, const std::string& image, const std::string& args,
                int* status) {
  return cpc_test::run(tool + " -f cpcdata -T edsk " + quote(image) + " " + args, status);
}

// A Data disk made by dskform with files of users 0 and 3 put in by cpmcp.
struct Disk {
  // Must stay declared before image, whose initializer calls dir.file(). Members are built in
  // order of declaration.
  TempDir dir;
  std::string image = dir.file("disk.dsk");
  // A constructor cannot use the ASSERT macros, because they return from the function. A failed
  // tool run is therefore only recorded here, and the test carries on into its own checks.
  Disk() {
    int status = 0;
    std::string out = cpc_test::run("dskform -type edsk -format cpcdata " + quote(image), &status);
    EXPECT_EQ(0, status) << out;
    const struct {
      const char* target;
      // The sizes are chosen around the 128-byte CP/M record: 1280 is exactly 10 records and 512
      // is 4, while 3000 ends inside the 24th.
      size_t size;
    } files[] = {{"0:top.txt", 1280}, {"3:a.txt", 3000}, {"3:keep.bin", 512}};
    for (const auto& f : files) {
      // The size doubles as the seed, so 3:a.txt holds pattern(3000, 3000) and can be recognised
      // later, even after a rename.
      pvx_test::write_file(dir.file("in.bin"), pattern(f.size, unsigned(f.size)));
      out = cpm("cpmcp", image, quote(dir.file("in.bin")) + " " + f.target, &status);
      EXPECT_EQ(0, status) << out;
    }
  }
};

}  // namespace

TEST(DskFs, UserAreasAreFoldersAndFilesReadBack) {
  Disk d;
  Context c;
  vfs_fs* fs = enter(c, d.image);
  ASSERT_NE(fs, nullptr);
  // Files of user 0 stand directly in the root and user 3 shows as a folder. The names were copied
  // in as lower case but are listed in upper case.
  EXPECT_EQ(names_in(fs, L""), (std::set<std::wstring>{L"TOP.TXT", L"3"}));
  EXPECT_EQ(names_in(fs, L"3"), (std::set<std::wstring>{L"A.TXT", L"KEEP.BIN"}));
  vfs_entry e;
  ASSERT_EQ(fs->type->stat(fs, L"3", &e), 0);
  EXPECT_TRUE(e.dos.attrib & VFS_ATTR_DIRECTORY);
  // Case and separator must both be ignored in a lookup, so all three spellings have to reach the
  // one file.
  for (const wchar_t* path : {L"3/A.TXT", L"3/a.txt", L"3\\a.txt"}) {
    ASSERT_EQ(fs->type->stat(fs, path, &e), 0) << path;
    // CP/M counts length in 128-byte records: 3000 bytes need 24 of them, and 24 * 128 = 3072.
    EXPECT_EQ(e.dos.size, 3072u) << path;  // whole records
  }
  EXPECT_EQ(fs->type->stat(fs, L"A.TXT", &e), -1);  // user 0 has none
  // Only the 3000 bytes put in are compared, because the other 72 of the last record are filling.
  EXPECT_TRUE(read_all(fs, L"3/a.txt").substr(0, 3000) == pattern(3000, 3000));

  wchar_t type[64];
  // The result is the length without the terminator: the name has 17 characters, so it needs a
  // buffer of at least 18.
  ASSERT_EQ(fs->type->get_type_name(fs, type, 64), 17);
  EXPECT_STREQ(type, L"CP/M (Data/40/SS)");
  // A buffer one short of the name and its end: no name, and -1.
  EXPECT_EQ(fs->type->get_type_name(fs, type, 17), -1);
  EXPECT_STREQ(type, L"");
  EXPECT_EQ(fs->type->is_read_only(fs), 0);
  EXPECT_EQ(fs->type->check_integrity(fs), 1);
  uint64_t total = 0, free_bytes = 0, dirs = 0, files = 0;
  ASSERT_EQ(fs->type->get_disk_space(fs, &total, &free_bytes, &dirs, &files), 0);
  // 40 tracks of 9 sectors of 512 bytes make 180 KB, and the directory takes 2 KB of that.
  EXPECT_EQ(total, 178u * 1024);
  // Space is used up in blocks of 1 KB: 1280 bytes take 2, 3000 take 3 and 512 take 1, so 6 KB are
  // gone.
  EXPECT_EQ(total - free_bytes, 2u * 1024 + 3u * 1024 + 1024);
  // Only the folder of user 3 counts. User 0 is the root itself and adds nothing.
  EXPECT_EQ(dirs, 1u);
  EXPECT_EQ(files, 3u);
  wchar_t** info = fs->type->get_info_text(fs);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info[0], nullptr);
  vfs_free_string_array(&info);
  fs->type->release(&fs);
}

TEST(DskFs, ChangesAreWrittenBackAndCpmtoolsReadsThem) {
  Disk d;
  Context c;
  const std::string before = pvx_test::read_file(d.image);
  vfs_fs* fs = enter(c, d.image);
  ASSERT_NE(fs, nullptr);
  // Folders are user numbers; one exists as soon as a file is in it. A
  // blank, which CP/M names cannot hold, becomes '-'.
  EXPECT_EQ(fs->type->mkdir(fs, L"7", 0), 0);
  // The successful mkdir leaves no trace in the listing, because the disk has nowhere to record an
  // empty user area.
  EXPECT_EQ(names_in(fs, L"").count(L"7"), 0u);
  // CP/M user numbers run from 0 to 15, so 16 is the first one too high.
  for (const wchar_t* bad : {L"16", L"abc", L"-1"}) EXPECT_EQ(fs->type->mkdir(fs, bad, 0), -1);
  ASSERT_TRUE(write_all(fs, L"7/new file.txt", pattern(5000, 7)));
  EXPECT_EQ(names_in(fs, L"7"), (std::set<std::wstring>{L"NEW-FILE.TXT"}));
  // A rename moves between users, never onto another file.
  EXPECT_EQ(fs->type->rename(fs, L"3/A.TXT", L"5/B.TXT"), 0);
  // Has to run while TOP.TXT still exists. After the removal below, the target name would be free
  // and the refusal would not be tested.
  EXPECT_EQ(fs->type->rename(fs, L"3/KEEP.BIN", L"TOP.TXT"), -1);
  EXPECT_EQ(fs->type->remove(fs, L"TOP.TXT"), 0);
  EXPECT_EQ(fs->type->remove(fs, L"TOP.TXT"), -1);
  EXPECT_EQ(pvx_test::read_file(d.image), before);  // nothing written until the release
  // The release does the writing, so it must come before cpmtools looks at the file.
  fs->type->release(&fs);

  int status = 0;
  std::string out = cpm("cpmls", d.image, "", &status);
  ASSERT_EQ(0, status) << out;
  // cpmls prints names in lower case, so the search text must be lower case too.
  EXPECT_EQ(out.find("top.txt"), std::string::npos) << out;
  // cpmls heads each user area with its number and a colon. Matching the heading together with the
  // name proves that the file is in that area and not just somewhere on the disk.
  EXPECT_NE(out.find("5:\nb.txt"), std::string::npos) << out;
  EXPECT_NE(out.find("7:\nnew-file.txt"), std::string::npos) << out;
  out = cpm("cpmcp", d.image, "7:new-file.txt " + quote(d.dir.file("out.bin")), &status);
  ASSERT_EQ(0, status) << out;
  // 5000 bytes fill 39 records and part of a 40th, so the copy may be as long as 5120 bytes. Only
  // the real content is compared.
  EXPECT_TRUE(pvx_test::read_file(d.dir.file("out.bin")).substr(0, 5000) == pattern(5000, 7));
  out = cpm("cpmcp", d.image, "5:b.txt " + quote(d.dir.file("b.bin")), &status);
  ASSERT_EQ(0, status) << out;
  // The seed 3000 identifies the content as that of the old 3/A.TXT, so the rename kept the data
  // as well as moving the name.
  EXPECT_TRUE(pvx_test::read_file(d.dir.file("b.bin")).substr(0, 3000) == pattern(3000, 3000));
  // Always written back in the extended format, whatever it was read in.
  EXPECT_EQ(pvx_test::read_file(d.image).substr(0, 8), "EXTENDED");
}

// A write-back that fails (the file-size limit stops it here, as a full disk
// would) leaves the image file as it was, no half-written file beside it, and
// tells the user which image was not saved and why.
TEST(DskFs, AFailedWriteBackKeepsTheImageAndTellsTheUser) {
  Disk d;
  Context c;
  const std::string before = pvx_test::read_file(d.image);
  // Collects the names in the temporary folder. The entries "." and ".." are included, which does
  // no harm as two such sets are only compared with each other.
  auto entries = [&d] {
    std::set<std::string> names;
    if (DIR* dir = opendir(d.dir.path().c_str())) {
      while (dirent* e = readdir(dir)) names.insert(e->d_name);
      closedir(dir);
    }
    return names;
  };
  const std::set<std::string> files = entries();
  // Static because the callback is a plain function pointer: a lambda that captures locals could
  // not be passed.
  static std::wstring name, reason;
  static int told;
  // Statics outlive the test body, so the count is reset in case the test is repeated in the same
  // process.
  told = 0;
  vfs_set_write_back_failed([](const wchar_t* n, const wchar_t* r) {
    ++told;
    name = n;
    // A null reason is turned into empty text, since assigning a null pointer to a wstring is
    // undefined.
    reason = r ? r : L"";
  });
  vfs_fs* fs = enter(c, d.image);
  ASSERT_NE(fs, nullptr);
  ASSERT_TRUE(write_all(fs, L"NEW.TXT", pattern(3000, 9)));
  rlimit saved{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without privileges. 4096 bytes is
  // far below the size of the image, so the write has to fail.
  small.rlim_cur = 4096;
  // Going past the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
  // the write fails with an error instead, the one whose text contains "too large".
  sighandler_t old = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  // The limit holds for the whole process, so it surrounds just this call. Release hands back no
  // result here, and the callback is how the failure becomes known.
  fs->type->release(&fs);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old);
  vfs_set_write_back_failed(nullptr);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(name, L"disk.dsk");
  EXPECT_NE(reason.find(L"too large"), std::wstring::npos)
      << std::string(reason.begin(), reason.end());
  EXPECT_TRUE(pvx_test::read_file(d.image) == before);
  // The same set of names as before means that no temporary file was left behind.
  EXPECT_EQ(entries(), files);
}

TEST(DskFs, TheSavePromptDecidesAndAnUnchangedOpenForWritingCounts) {
  Disk d;
  Context c;
  // A standard-format copy of the same disk.
  int status = 0;
  const std::string standard = d.dir.file("std.dsk");
  std::string out = cpc_test::run(
      "dsktrans -itype edsk -otype dsk " + quote(d.image) + " " + quote(standard), &status);
  ASSERT_EQ(0, status) << out;
  const std::string before = pvx_test::read_file(standard);
  // The first 8 bytes tell the two formats apart. As a write-back produces the extended one, they
  // also show later whether the file was written at all.
  ASSERT_EQ(before.substr(0, 8), "MV - CPC");
  static std::wstring asked;
  static int answer;
  vfs_set_save_changes_prompt([](const wchar_t* name) {
    asked = name;
    return answer;
  });
  // The answer 0 has to come first: answer 1 rewrites the file in the extended format, and it
  // would no longer equal the bytes kept in before.
  for (int a : {0, 1}) {
    asked.clear();
    answer = a;
    vfs_fs* fs = enter(c, standard);
    ASSERT_NE(fs, nullptr);
    // Nothing is written through this handle. Opening it for update is enough for the release to
    // ask.
    vfs_file* f = fs->type->open_file(fs, L"3/KEEP.BIN", VFS_MODE_UPDATE, nullptr);
    ASSERT_NE(f, nullptr);
    f->ops->close(&f);
    fs->type->release(&fs);
    EXPECT_EQ(asked, L"std.dsk");
    // The answer 1 is checked after the loop, by the changed signature.
    if (a == 0) {
      EXPECT_EQ(pvx_test::read_file(standard), before);
    }
  }
  vfs_set_save_changes_prompt(nullptr);
  EXPECT_EQ(pvx_test::read_file(standard).substr(0, 8), "EXTENDED");
  // Nothing changed: nothing asked, nothing written.
  asked.clear();
  const std::string saved = pvx_test::read_file(standard);
  vfs_fs* fs = enter(c, standard);
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(read_all(fs, L"3/KEEP.BIN").size(), 512u);
  fs->type->release(&fs);
  EXPECT_EQ(pvx_test::read_file(standard), saved);
}

TEST(DskFs, ImagesOpenedByPathOrLockedStayReadOnly) {
  Disk d;
  Context c;
  const std::string before = pvx_test::read_file(d.image);
  // The driver gets a path here, with a trailing slash, and no open file from the caller.
  vfs_fs* fs =
      dsk_fs_open(c.context, nullptr, wide(d.image + "/").c_str(), VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->type->is_read_only(fs), 1);
  EXPECT_EQ(fs->type->rename(fs, L"TOP.TXT", L"X.TXT"), -1);
  EXPECT_EQ(fs->type->remove(fs, L"TOP.TXT"), -1);
  EXPECT_EQ(fs->type->mkdir(fs, L"4", 0), -1);
  EXPECT_FALSE(write_all(fs, L"NEW.TXT", "x"));
  EXPECT_EQ(read_all(fs, L"TOP.TXT").size(), 1280u);
  fs->type->release(&fs);

  // From here on the image is entered as in the tests that change it. Only the permission bits
  // differ, so they must be what makes it read-only.
  ASSERT_EQ(chmod(d.image.c_str(), 0444), 0);
  fs = enter(c, d.image);
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->type->is_read_only(fs), 1);
  fs->type->release(&fs);
  EXPECT_EQ(pvx_test::read_file(d.image), before);

  // What is no CPC image is not entered.
  pvx_test::write_file(d.dir.file("junk.dsk"), std::string(10000, 'j'));
  EXPECT_EQ(enter(c, d.dir.file("junk.dsk")), nullptr);
}

TEST(DskFs, NewImagesOfEachKindAreWrittenAtRelease) {
  TempDir dir;
  Context c;
  const struct {
    intptr_t option;
    const char* type;
    // The cpmtools format name, or null where the check by cpmls is left out.
    const char* format;
  } cases[] = {
      {0, "CP/M (Data/40/SS)", "cpcdata"},
      {3, "CP/M (System/40/SS)", "cpcsys"},
      {1, "CP/M (ROMDOS D1/80/DS)", nullptr},
      {2, "CP/M (Data/42/SS)", nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.type);
    const std::string image = dir.file("new.dsk");
    // Each round uses the same file name, so the image of the round before must go first. In the
    // first round there is none and the failed removal does not matter.
    remove(image.c_str());
    vfs_pack_options options{};
    options.option = k.option;
    vfs_fs* fs = dsk_fs_open(c.context, nullptr, wide(image).c_str(), VFS_MODE_NEW, &options);
    ASSERT_NE(fs, nullptr);
    wchar_t type[64];
    ASSERT_EQ(fs->type->get_type_name(fs, type, 64), static_cast<int>(wide(k.type).size()));
    EXPECT_STREQ(type, wide(k.type).c_str());
    ASSERT_TRUE(write_all(fs, L"2/packed.bin", pattern(4000, 2)));
    fs->type->release(&fs);
    // Entering takes no options, so the kind of disk has to be recognised from the image alone.
    fs = enter(c, image);
    ASSERT_NE(fs, nullptr);
    EXPECT_TRUE(read_all(fs, L"2/PACKED.BIN").substr(0, 4000) == pattern(4000, 2));
    ASSERT_EQ(fs->type->get_type_name(fs, type, 64), static_cast<int>(wide(k.type).size()));
    EXPECT_STREQ(type, wide(k.type).c_str());
    fs->type->release(&fs);
    if (k.format) {
      int status = 0;
      // Does not use cpm(), which is tied to the cpcdata format, because the System disk needs
      // cpcsys.
      std::string out =
          cpc_test::run(std::string("cpmls -f ") + k.format + " -T edsk " + quote(image), &status);
      ASSERT_EQ(0, status) << out;
      EXPECT_NE(out.find("2:\npacked.bin"), std::string::npos) << out;
    }
  }
}
