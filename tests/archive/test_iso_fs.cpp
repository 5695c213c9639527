// The ISO 9660 driver as the rest of the program meets it: images made by
// genisoimage entered through the file-system table, members read by either
// separator, changes refused, and new images packed from a folder of the
// disk and read back by isoinfo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "archive/iso_fs.h"
#include "archive/iso_test_util.h"
#include "driver_test_util.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_tree.h"

using driver_test::Context;
using driver_test::names_in;
using driver_test::read_all;
using driver_test::write_all;
using pvx_test::TempDir;

namespace {

// The i / 7 term stretches the period from 256 to 1792 bytes. As 2048 is no multiple of that,
// neighbouring sectors differ and a sector read from the wrong place is noticed.
std::string pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = char(i * 131 + i / 7);
  return s;
}

// A small tree on the disk: two files at the top, one in a folder.
struct SourceTree {
  TempDir tmp;
  std::string dir = tmp.file("src");
  SourceTree() {
    iso_test::run("mkdir -p '" + dir + "/Docs'");
    pvx_test::write_file(dir + "/readme.txt", "hello\n");
    // 70000 bytes reach into a 35th sector of 2048 bytes, so reading has to cross sectors and stop
    // inside the last one.
    pvx_test::write_file(dir + "/data.bin", pattern(70000));
    pvx_test::write_file(dir + "/Docs/Long name of a document.txt", "inside\n");
  }
};

// Opens by path, so no file handle is left for the caller to close. The result is null on failure,
// otherwise the caller releases it.
vfs_fs* open_image(Context& c, const std::string& path) {
  return iso_fs_open(c.context, nullptr, iso_test::wide(path).c_str(), VFS_MODE_READ_EXISTING,
                     nullptr);
}

// Packs a folder of the disk into a new image at `image` as the pack runner
// does: open without "existing", one pack, release.
int pack(Context& c, const std::string& folder, const std::string& image,
         const vfs_pack_options* options, vfs_copy_job* job = nullptr) {
  vfs_fs* fs = iso_fs_open(c.context, nullptr, iso_test::wide(image).c_str(), VFS_MODE_NEW,
                           const_cast<vfs_pack_options*>(options));
  // -1 keeps "could not be opened" apart from the 0 of a pack that failed.
  if (!fs) return -1;
  std::wstring root = iso_test::wide(folder);
  vfs_tree* tree = vfs_fs_read_tree(c.context->root, root.c_str(), nullptr);
  vfs_copy_job none{};
  // A source folder that cannot be read counts as a failed pack, and without a job from the caller
  // an all-zero one is used.
  int ok = tree ? fs->type->pack(fs, c.context->root, root.c_str(), tree, job ? job : &none) : 0;
  vfs_tree_free(&tree);
  // The file system is released before returning, so callers look at the image only when the
  // driver has finished with it.
  fs->type->release(&fs);
  return ok;
}

}  // namespace

TEST(IsoFs, ImageIsEnteredListedAndReadLikeAFolder) {
  SourceTree src;
  Context c;
  const std::string image = src.tmp.file("cd.iso");
  // The empty application identifier is needed by the check of the info text at the end of this
  // test.
  ISO_RUN("genisoimage -quiet -J -V MYDISC -A '' -o '" + image + "' '" + src.dir + "'");
  vfs_fs* fs = open_image(c, image);
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(names_in(fs, L""), (std::set<std::wstring>{L"readme.txt", L"data.bin", L"Docs"}));
  EXPECT_EQ(names_in(fs, L"Docs"), (std::set<std::wstring>{L"Long name of a document.txt"}));
  // A folder that does not exist gives null, not an empty search.
  EXPECT_EQ(fs->type->find_first(fs, L"nowhere"), nullptr);

  vfs_entry e;
  ASSERT_EQ(fs->type->stat(fs, L"Docs", &e), 0);
  EXPECT_TRUE(e.dos.attrib & VFS_ATTR_DIRECTORY);
  ASSERT_EQ(fs->type->stat(fs, L"data.bin", &e), 0);
  EXPECT_EQ(e.dos.size, 70000u);
  EXPECT_EQ(fs->type->stat(fs, L"missing.txt", &e), -1);

  // Both separators reach the same member; a folder is no file to open.
  EXPECT_EQ(read_all(fs, L"Docs\\Long name of a document.txt"), "inside\n");
  EXPECT_EQ(read_all(fs, L"Docs/Long name of a document.txt"), "inside\n");
  EXPECT_TRUE(read_all(fs, L"data.bin") == pattern(70000));
  EXPECT_EQ(fs->type->open_file(fs, L"Docs", VFS_MODE_READ_EXISTING, nullptr), nullptr);
  vfs_file* member = fs->type->open_file(fs, L"Docs/Long name of a document.txt", 5, nullptr);
  ASSERT_NE(member, nullptr);
  // The member's name comes back with backslashes although it was asked for with a slash, so the
  // driver settles on one form.
  EXPECT_STREQ(member->name, L"Docs\\Long name of a document.txt");
  ASSERT_EQ(member->ops->stat(member, &e), 0);
  // "inside" and its newline are 7 bytes.
  EXPECT_EQ(e.dos.size, 7u);
  member->ops->close(&member);

  wchar_t label[64];
  EXPECT_EQ(fs->type->get_volume_label(fs, label, 64), 1);
  EXPECT_STREQ(label, L"MYDISC");

  // An image is never changed.
  EXPECT_EQ(fs->type->is_read_only(fs), 1);
  EXPECT_EQ(fs->type->mkdir(fs, L"new", 0), -1);
  EXPECT_EQ(fs->type->rename(fs, L"readme.txt", L"other.txt"), -1);
  EXPECT_EQ(fs->type->remove(fs, L"readme.txt"), -1);
  EXPECT_EQ(fs->type->set_mtime(fs, L"readme.txt", 0), -1);
  // The entry in the table is the same function for every image. Whether it may pack depends on
  // how the file system was opened, which the next call tests.
  EXPECT_EQ(fs->type->pack, iso_fs_pack);
  vfs_copy_job job{};
  // The null folder and null tree are harmless only because the refusal comes before either is
  // used.
  EXPECT_EQ(iso_fs_pack(fs, c.context->root, nullptr, nullptr, &job), 0);  // over an image

  // No application identifier: no block size line.
  wchar_t** info = fs->type->get_info_text(fs);
  ASSERT_NE(info, nullptr);
  // The array ends with a null pointer, and 10 is the length of "Block size", so just the start of
  // each line is compared.
  for (wchar_t** line = info; *line; ++line)
    EXPECT_NE(wcsncmp(*line, L"Block size", 10), 0) << *line;
  vfs_free_string_array(&info);
  fs->type->release(&fs);
}

TEST(IsoFs, OpenedOnAFileItReportsTheImageSizeAndNoFreeSpace) {
  SourceTree src;
  Context c;
  const std::string image = src.tmp.file("cd.iso");
  ISO_RUN("genisoimage -quiet -J -o '" + image + "' '" + src.dir + "'");
  vfs_fs* root = c.context->root;
  vfs_file* file =
      root->type->open_file(root, iso_test::wide(image).c_str(), VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(file, nullptr);
  vfs_fs* fs = iso_fs_open_on_file(file);
  ASSERT_NE(fs, nullptr);
  // free_bytes starts at 1 so that the expected 0 can only come from the call.
  uint64_t total = 0, free_bytes = 1, dirs = 0, files = 0;
  EXPECT_EQ(fs->type->get_disk_space(fs, &total, &free_bytes, &dirs, &files), 0);
  // The total is the size of the whole image file, not the sum of its members.
  EXPECT_EQ(total, pvx_test::read_file(image).size());
  EXPECT_EQ(free_bytes, 0u);
  // Docs is the one folder; the root is not counted.
  EXPECT_EQ(dirs, 1u);
  EXPECT_EQ(files, 3u);
  // Takes the place of release: the file system is given up and the very file it was opened on
  // comes back, to be closed by the test.
  EXPECT_EQ(fs->type->detach(&fs), file);  // the file stays the caller's
  file->ops->close(&file);
}

TEST(IsoFs, BootImagesAreAFolderOfFiles) {
  SourceTree src;
  Context c;
  // Written before genisoimage runs so that it is part of the tree. Its 2048 bytes are exactly the
  // 4 sectors loaded, so the boot image equals the whole file.
  pvx_test::write_file(src.dir + "/boot.img", pattern(2048));
  const std::string image = src.tmp.file("boot.iso");
  ISO_RUN("genisoimage -quiet -J -b boot.img -no-emul-boot -boot-load-size 4 -o '" + image + "' '" +
          src.dir + "'");
  vfs_fs* fs = open_image(c, image);
  ASSERT_NE(fs, nullptr);
  // Counts one name instead of comparing the set, because the root also holds the source files and
  // boot.img.
  EXPECT_EQ(names_in(fs, L"").count(L"boot.images"), 1u);
  EXPECT_EQ(names_in(fs, L"boot.images"), (std::set<std::wstring>{L"no_emul.00"}));
  EXPECT_TRUE(read_all(fs, L"boot.images\\no_emul.00") == pattern(2048));
  fs->type->release(&fs);
}

TEST(IsoFs, WhatIsNoImageIsNotOpened) {
  TempDir tmp;
  Context c;
  const std::string junk = tmp.file("junk.iso");
  // Long enough to reach the volume descriptors at 16 * 2048 = 32768, so the file is refused for
  // its content and not for being short.
  pvx_test::write_file(junk, std::string(100000, 'x'));
  EXPECT_EQ(open_image(c, junk), nullptr);
  EXPECT_EQ(open_image(c, tmp.file("absent.iso")), nullptr);
}

TEST(IsoFs, PackedImagesReadBackInPeersAndInTheDriver) {
  SourceTree src;
  Context c;
  struct Case {
    const char* file;
    vfs_pack_options options;
    // The volume name and the Joliet flag are the expected results; the options alone go to the
    // driver.
    const char* volume;
    bool joliet;
  } cases[] = {
      // No label: the file's name up to its first dot.
      {"setup.cd.iso", {}, "setup", true},
      {"labelled.iso",
       {0, L"Me", L"DISC_1", nullptr, L"a comment", 0, nullptr, nullptr},
       "DISC_1",
       true},
      // Short names only: no Joliet descriptor.
      {"short.iso", {0, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr}, "short", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    // The image lies beside the src folder, not in it, so a pack cannot pick up its own output or
    // that of an earlier case.
    const std::string image = src.tmp.file(k.file);
    ASSERT_EQ(pack(c, src.dir, image, &k.options), 1);
    iso_test::Ran d = iso_test::run("isoinfo -d -i '" + image + "'");
    ASSERT_EQ(d.status, 0) << d.output;
    // The newline in the search text fixes the end of the name. Without it "setup.cd" would pass
    // for "setup".
    EXPECT_NE(d.output.find(std::string("Volume id: ") + k.volume + "\n"), std::string::npos)
        << d.output;
    EXPECT_NE(d.output.find("Application id: vemrol"), std::string::npos) << d.output;
    // Comparing the two truth values tests both directions: the descriptor must be there when
    // expected and absent for short names.
    EXPECT_EQ(d.output.find("Joliet with UCS level 3 found") != std::string::npos, k.joliet)
        << d.output;
    // osirrox is xorriso set up for copying out of an image, so a reader independent of this
    // driver checks the packed data.
    iso_test::Ran x = iso_test::run("osirrox -indev '" + image + "' -extract / '" +
                                    src.tmp.file(std::string(k.file) + ".out") + "'");
    ASSERT_EQ(x.status, 0) << x.output;
    // Without Joliet the file comes out under its upper-case short name.
    const std::string extracted =
        src.tmp.file(std::string(k.file) + (k.joliet ? ".out/data.bin" : ".out/DATA.BIN"));
    EXPECT_TRUE(pvx_test::read_file(extracted) == pattern(70000));
    vfs_fs* fs = open_image(c, image);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(names_in(fs, L""),
              k.joliet ? (std::set<std::wstring>{L"readme.txt", L"data.bin", L"Docs"})
                       : (std::set<std::wstring>{L"README.TXT", L"DATA.BIN", L"DOCS"}));
    // In the image with short names the file is README.TXT, so this also shows that lookups ignore
    // case.
    EXPECT_EQ(read_all(fs, L"readme.txt"), "hello\n");
    EXPECT_TRUE(read_all(fs, L"data.bin") == pattern(70000));
    fs->type->release(&fs);
  }
}

TEST(IsoFs, AFailedPackTellsWhichSourceAndLeavesNoImage) {
  SourceTree src;
  Context c;
  struct Told {
    int calls = 0;
    std::wstring name;
  } told;
  vfs_pack_options options{};
  // The callback cannot capture anything, being a plain function pointer, so the record travels
  // through options.user. It must outlive the pack.
  options.error = [](int, const wchar_t* name, int, void* user) {
    Told* t = static_cast<Told*>(user);
    ++t->calls;
    t->name = name;
    return 0;
  };
  options.user = &told;
  // The tree is read, then a file disappears before it is copied.
  const std::string image = src.tmp.file("broken.iso");
  vfs_fs* fs =
      iso_fs_open(c.context, nullptr, iso_test::wide(image).c_str(), VFS_MODE_NEW, &options);
  ASSERT_NE(fs, nullptr);
  std::wstring root = iso_test::wide(src.dir);
  vfs_tree* tree = vfs_fs_read_tree(c.context->root, root.c_str(), nullptr);
  ASSERT_NE(tree, nullptr);
  // Comes between reading the tree and packing. The tree still names the file, so the pack fails
  // when it tries to open it.
  ASSERT_EQ(unlink((src.dir + "/readme.txt").c_str()), 0);
  vfs_copy_job job{};
  EXPECT_EQ(fs->type->pack(fs, c.context->root, root.c_str(), tree, &job), 0);
  // The error text is asked from the file system, so this has to happen before the release.
  EXPECT_NE(wcslen(vfs_fs_error(fs)), 0u);
  vfs_tree_free(&tree);
  fs->type->release(&fs);
  EXPECT_EQ(told.calls, 1);
  // Searches for the name instead of comparing it, so a leading path is allowed.
  EXPECT_NE(told.name.find(L"readme.txt"), std::wstring::npos);
  EXPECT_FALSE(pvx_test::exists(image));

  // A cancel from the copy job's progress stops it the same way.
  job.options.progress = [](uint64_t, uint64_t, uint64_t, void*) { return 0; };
  // pack() reads the tree afresh and readme.txt is no longer in it, so the cancel is the only
  // cause left for a failure.
  EXPECT_EQ(pack(c, src.dir, image, nullptr, &job), 0);
  EXPECT_FALSE(pvx_test::exists(image));
}
