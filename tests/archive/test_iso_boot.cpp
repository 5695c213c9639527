// El Torito boot images of images made by genisoimage and xorriso, shown as
// the files of "boot.images".
#include <gtest/gtest.h>

#include "archive/iso_test_util.h"

using iso_test::Image;
using iso_test::Listing;
using iso_test::listing;
using iso_test::read_member;
using pvx_test::TempDir;

namespace {

struct BootTree {
  TempDir tmp;
  // Depends on tmp being built first, so the two members must keep this order.
  std::string dir = tmp.file("cd");
  BootTree() {
    iso_test::run("mkdir -p '" + dir + "'");
    pvx_test::write_file(dir + "/readme.txt", "boot me\n");
    // Four 512-byte sectors that the no-emulation entry loads.
    std::string loader(8192, '\0');
    // Neighbouring bytes differ, so a wrong start offset within the file shows. The first test
    // below repeats this formula to build the bytes it expects.
    for (size_t i = 0; i < loader.size(); ++i) loader[i] = char(i * 29 + 1);
    pvx_test::write_file(dir + "/boot.img", loader);
    // 1474560 is 80 tracks * 2 sides * 18 sectors * 512 bytes. Floppy emulation works only with an
    // exact floppy size, so this cannot be shortened.
    pvx_test::write_file(dir + "/floppy.img", std::string(1474560, '\xF6'));
  }
  // Keeps the paths that start with the folder's name, including the folder itself with size 0. An
  // image that does not open gives an empty list too, but the failure is already recorded by then,
  // so it cannot pass for "no boot images".
  Listing boot_folder(const std::string& image) {
    Image img(image);
    EXPECT_NE(img.image, nullptr) << img.error;
    if (!img.image) return {};
    Listing all = listing(img.image), boot;
    for (auto& [path, size] : all)
      if (path.rfind("boot.images/", 0) == 0) boot[path] = size;
    return boot;
  }
};

}  // namespace

TEST(IsoBoot, BootableEntriesBecomeFilesByMediaKind) {
  BootTree t;
  const std::string fx = iso_test::fixture_script();
  ISO_RUN(fx + " mbr 4096 1 2047 '" + t.dir + "/disk.img'");  // partition ends at sector 2048
  struct Case {
    const char* name;
    std::string options;
    // The expected names end in the number of the boot entry, counted from 00 across all kinds: a
    // floppy in second place is .01 although it is the first floppy.
    Listing boot;
  } cases[] = {
      {"no emulation, 4 sectors",
       "-b boot.img -no-emul-boot -boot-load-size 4",
       {{"boot.images/", 0}, {"boot.images/no_emul.00", 2048}}},
      {"floppy as second bootable entry",
       "-b boot.img -no-emul-boot -boot-load-size 4 -eltorito-alt-boot -b floppy.img",
       {{"boot.images/", 0},
        {"boot.images/no_emul.00", 2048},
        {"boot.images/floppy_1.44.01", 1474560}}},
      {"hard disk with a boot record",
       "-b disk.img -hard-disk-boot",
       {{"boot.images/", 0}, {"boot.images/harddisk.00", 2048 * 512}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop variable is a reference, so its distance from the start of the array is its index.
    // The images become b0.iso, b1.iso and b2.iso.
    std::string image = t.tmp.file(std::string("b") + std::to_string(&c - cases) + ".iso");
    ISO_RUN("genisoimage -quiet -J " + c.options + " -o '" + image + "' '" + t.dir + "'");
    EXPECT_EQ(t.boot_folder(image), c.boot);
  }
  // The boot image reads back as the bytes the catalogue points at.
  std::string image = t.tmp.file("x.iso");
  ISO_RUN("xorriso -as mkisofs -quiet -J -b boot.img -no-emul-boot -boot-load-size 4 -o '" + image +
          "' '" + t.dir + "'");
  Image img(image);
  ASSERT_NE(img.image, nullptr);
  bool ok = false;
  std::string got = read_member(img.image, L"boot.images/no_emul.00", &ok);
  EXPECT_TRUE(ok);
  // A load size of 4 sectors of 512 bytes gives 2048 bytes, although boot.img itself has 8192.
  std::string want(2048, '\0');
  for (size_t i = 0; i < want.size(); ++i) want[i] = char(i * 29 + 1);
  EXPECT_EQ(got, want);
  // The folder is the last entry of the root.
  size_t count;
  const iso_entry* e = iso_entries(img.image, &count);
  // Starts at entry 0, the first of the root, and follows the sibling links until a negative index
  // ends the chain.
  int32_t last = 0;
  while (e[last].next_sibling >= 0) last = e[last].next_sibling;
  EXPECT_EQ(std::wstring(iso_entry_name(img.image, &e[last])), L"boot.images");
}

TEST(IsoBoot, HardDiskWithoutBootRecordSignatureUsesItsSectorCount) {
  BootTree t;
  const std::string fx = iso_test::fixture_script();
  ISO_RUN(fx + " mbr 4096 1 2047 '" + t.dir + "/disk.img'");
  std::string good = t.tmp.file("g.iso"), bad = t.tmp.file("bad.iso");
  ISO_RUN("genisoimage -quiet -b disk.img -hard-disk-boot -o '" + good + "' '" + t.dir + "'");
  // Run directly and not through ISO_RUN because the output is needed: the script prints the
  // sector count that the expected size is worked out from.
  iso_test::Ran r = iso_test::run(fx + " nosignature '" + good + "' '" + bad + "'");
  // Must come before the conversion, since std::stoul throws on text that is not a number.
  ASSERT_EQ(r.status, 0) << r.output;
  const uint64_t count = std::stoul(r.output);
  EXPECT_EQ(t.boot_folder(bad),
            (Listing{{"boot.images/", 0}, {"boot.images/harddisk.00", count * 512}}));
}

TEST(IsoBoot, DamagedValidationEntryHidesAllBootImages) {
  BootTree t;
  std::string good = t.tmp.file("g.iso"), bad = t.tmp.file("bad.iso");
  ISO_RUN("genisoimage -quiet -b boot.img -no-emul-boot -boot-load-size 4 -o '" + good + "' '" +
          t.dir + "'");
  ISO_RUN(iso_test::fixture_script() + " badcatalog '" + good + "' '" + bad + "'");
  // Not even the empty folder may remain, so the list has to be empty rather than hold
  // "boot.images/".
  EXPECT_EQ(t.boot_folder(bad), Listing{});
  Image img(bad);
  ASSERT_NE(img.image, nullptr);
  // The damage is limited to the boot catalogue, and ordinary files still read. The image was made
  // without Joliet, hence the upper-case name.
  EXPECT_EQ(read_member(img.image, L"README.TXT"), "boot me\n");
}
