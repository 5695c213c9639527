// The ISO 9660 reader on images made by genisoimage and xorriso: both
// hierarchies, volume labels, every sector geometry, several sessions, and
// damaged images that must neither crash nor hang nor escape their folder.
#include <gtest/gtest.h>

#include "archive/iso_image.h"
#include "archive/iso_test_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_path.h"

using iso_test::Image;
using iso_test::Listing;
using iso_test::listing;
using iso_test::read_member;
using pvx_test::TempDir;

namespace {

// The seed shifts every byte, so files made with different seeds cannot be mistaken for each
// other.
std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 17 + i / 7) & 0xFF);
  return s;
}

// A small tree with a long name, a name without extension, nested folders
// and an empty file.
struct SourceTree {
  TempDir tmp;
  std::string dir;
  // tmp must be declared before dir, since members are built in that order and dir is made from
  // it.
  SourceTree() : dir(tmp.file("src")) {
    iso_test::run("mkdir -p '" + dir + "/sub/deeper'");
    pvx_test::write_file(dir + "/readme.txt", "hello iso\n");
    pvx_test::write_file(dir + "/A long file name with spaces.text", pattern(5000, 1));
    pvx_test::write_file(dir + "/noext", "x");
    pvx_test::write_file(dir + "/sub/inner.bin", pattern(100000, 2));
    pvx_test::write_file(dir + "/sub/deeper/empty.dat", "");
  }
  // Images are placed next to the source folder, so one made earlier does not end up inside the
  // next.
  std::string image(const std::string& name) const { return tmp.file(name); }
};

// The tree as the Joliet names show it, with folders marked by a trailing slash and size 0. Tests
// compare the whole list, so an extra entry fails as well as a missing one.
const Listing kJolietTree = {
    {"A long file name with spaces.text", 5000},
    {"noext", 1},
    {"readme.txt", 10},
    {"sub/", 0},
    {"sub/deeper/", 0},
    {"sub/deeper/empty.dat", 0},
    {"sub/inner.bin", 100000},
};

// The names are parameters because they differ between the two hierarchies, and callers also use
// them to try both separators.
void expect_contents(iso_image* image, const std::wstring& readme, const std::wstring& inner) {
  bool ok = false;
  EXPECT_EQ(read_member(image, readme, &ok), "hello iso\n");
  EXPECT_TRUE(ok);
  // 100000 bytes spread over 49 sectors, so with raw sectors the read has to step over the bytes
  // between the data areas again and again.
  EXPECT_EQ(read_member(image, inner, &ok), pattern(100000, 2));
  EXPECT_TRUE(ok);
}

}  // namespace

TEST(IsoRead, ImagesOfTheRealToolsListTheirTreeAndLabel) {
  SourceTree src;
  struct Case {
    const char* name;
    std::string command;
  } cases[] = {
      {"genisoimage -J", "genisoimage -quiet -J -V 'MY LABEL' -A 'Some App' -p 'A Preparer' -o '" +
                             src.image("g.iso") + "' '" + src.dir + "'"},
      {"xorriso mkisofs -J", "xorriso -as mkisofs -quiet -J -V 'MY LABEL' -o '" +
                                 src.image("x.iso") + "' '" + src.dir + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ISO_RUN(c.command);
    // Takes the output path out of the command: the text after "-o '" up to the next quote. The
    // label and the other quoted values come before -o, so they do not disturb the search.
    std::string path = c.command.substr(c.command.find("-o '") + 4);
    path = path.substr(0, path.find('\''));
    Image img(path);
    ASSERT_NE(img.image, nullptr) << img.error;
    EXPECT_EQ(listing(img.image), kJolietTree);
    EXPECT_EQ(std::wstring(iso_volume_label(img.image)), L"MY LABEL");
    // A plain image has bare 2048-byte sectors starting at offset 0.
    EXPECT_EQ(iso_sector_stride(img.image), 2048u);
    EXPECT_EQ(iso_header_offset(img.image), 0u);
    expect_contents(img.image, L"readme.txt", L"sub\\inner.bin");
    // Both separators reach the same member.
    EXPECT_EQ(iso_find(img.image, L"sub/inner.bin"), iso_find(img.image, L"sub\\inner.bin"));
    // Null means that nothing had to be skipped. The damaged images further down open as well but
    // leave a text here.
    EXPECT_EQ(iso_listing_problem(img.image), nullptr);
  }
}

TEST(IsoRead, WithoutJolietOrWithThePreferenceOffThe83NamesAreListed) {
  SourceTree src;
  ISO_RUN("genisoimage -quiet -V PLAIN -o '" + src.image("plain.iso") + "' '" + src.dir + "'");
  ISO_RUN("genisoimage -quiet -J -V JOL -o '" + src.image("j.iso") + "' '" + src.dir + "'");
  // The two ways to reach the short names: Joliet is preferred but the image has none, or the
  // image has it and the preference is off.
  for (auto [file, prefer] : {std::pair<const char*, int>{"plain.iso", 1}, {"j.iso", 0}}) {
    SCOPED_TRACE(file);
    Image img(src.image(file), prefer);
    ASSERT_NE(img.image, nullptr) << img.error;
    Listing l = listing(img.image);
    // ";1" is cut, and so is the dot of a name without extension.
    EXPECT_EQ(l.count("README.TXT"), 1u);
    EXPECT_EQ(l.count("NOEXT"), 1u);
    // For a missing name the brackets insert an entry of size 0, so the comparison fails just the
    // same.
    EXPECT_EQ(l["SUB/INNER.BIN"], 100000u);
    EXPECT_EQ(l.count("SUB/DEEPER/EMPTY.DAT"), 1u);
    expect_contents(img.image, L"README.TXT", L"SUB/INNER.BIN");
  }
}

TEST(IsoRead, HiddenFlagAndInfoText) {
  SourceTree src;
  ISO_RUN("genisoimage -quiet -J -hidden readme.txt -A 'Some App' -p 'A Preparer' -o '" +
          src.image("h.iso") + "' '" + src.dir + "'");
  Image img(src.image("h.iso"));
  ASSERT_NE(img.image, nullptr);
  int32_t i = iso_find(img.image, L"readme.txt");
  ASSERT_GE(i, 0);
  size_t count;
  // The mask leaves the hidden bit alone, so other attributes do not affect the result.
  EXPECT_EQ(iso_entries(img.image, &count)[i].attrib & VFS_ATTR_HIDDEN, uint32_t(VFS_ATTR_HIDDEN));
  wchar_t** lines = iso_image_info_text(img.image);
  ASSERT_NE(lines, nullptr);
  std::vector<std::wstring> got;
  for (wchar_t** l = lines; *l; ++l) got.push_back(*l);
  vfs_free_string_array(&lines);
  // Must hold before the lines are picked by index below, which would otherwise read past the end
  // of the vector.
  ASSERT_EQ(got.size(), 4u);
  // Only the label is compared, as the date depends on when the test runs.
  EXPECT_EQ(got[0].rfind(L"Created:\t", 0), 0u);
  EXPECT_EQ(got[1], L"Creator:\tA Preparer");
  EXPECT_EQ(got[2], L"Application:\tSome App");
  EXPECT_EQ(got[3], L"Block size:\t2048 bytes");
  // Without an application identifier there is no block-size line.
  ISO_RUN("xorriso -as mkisofs -quiet -o '" + src.image("n.iso") + "' '" + src.dir + "'");
  Image bare(src.image("n.iso"));
  ASSERT_NE(bare.image, nullptr);
  lines = iso_image_info_text(bare.image);
  ASSERT_NE(lines, nullptr);
  for (wchar_t** l = lines; *l; ++l) {
    // rfind with position 0 looks only at the start of the line, so a value that contains the word
    // further on is no match.
    EXPECT_NE(std::wstring(*l).rfind(L"Application", 0), 0u) << *l;
    EXPECT_NE(std::wstring(*l).rfind(L"Block size", 0), 0u) << *l;
  }
  vfs_free_string_array(&lines);
}

// Headers, raw sectors and lead-ins change where sector n lies, never what
// the image holds.
TEST(IsoRead, EverySectorGeometryListsAndReadsTheSameImage) {
  SourceTree src;
  std::string base = src.image("base.iso");
  ISO_RUN("genisoimage -quiet -J -o '" + base + "' '" + src.dir + "'");
  const std::string fx = iso_test::fixture_script();
  struct Case {
    const char* name;
    // The command with %s in place of the output path, which the loop fills in.
    std::string make;
    uint32_t stride;
    // The offset of the first data byte in the file. A raw sector of 2352 bytes has 12 sync and 4
    // header bytes before its data, hence 16. Behind a lead-in of 150 such sectors it is 150 *
    // 2352 + 16 = 352816.
    uint64_t header;
  } cases[] = {
      {"plain", "cp '" + base + "' '%s'", 2048, 0},
      {"512-byte header", fx + " prefix 512 '" + base + "' '%s'", 2048, 512},
      {"header just under 1 MiB", fx + " prefix 1046528 '" + base + "' '%s'", 2048, 1046528},
      {"raw 2352-byte sectors", fx + " raw '" + base + "' '%s'", 2352, 16},
      {"raw behind a lead-in", fx + " leadin '" + base + "' '%s'", 2352, 16 + 150 * 2352},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Named by the index of the case, so each variant gets a file of its own and base.iso stays
    // unchanged for the next.
    std::string out = src.image(std::string("v-") + std::to_string(&c - cases) + ".iso");
    std::string cmd = c.make;
    // Replaces the two characters of the first %s, so a template may hold only one.
    cmd.replace(cmd.find("%s"), 2, out);
    ISO_RUN(cmd);
    Image img(out);
    ASSERT_NE(img.image, nullptr) << img.error;
    EXPECT_EQ(iso_sector_stride(img.image), c.stride);
    EXPECT_EQ(iso_header_offset(img.image), c.header);
    EXPECT_EQ(listing(img.image), kJolietTree);
    expect_contents(img.image, L"readme.txt", L"sub/inner.bin");
  }
  // A header of 1 MiB or more is not looked behind.
  std::string far = src.image("far.iso");
  // 1048576 is exactly 1 MiB. The accepted case above is one 2048-byte sector less, so the two
  // enclose the limit.
  ISO_RUN(fx + " prefix 1048576 '" + base + "' '" + far + "'");
  Image img(far);
  EXPECT_EQ(img.image, nullptr);
  ASSERT_NE(img.error, nullptr);
  EXPECT_STREQ(img.error, "not an ISO 9660 image");
}

TEST(IsoRead, SeveralSessionsListTheNewestTree) {
  TempDir tmp;
  ISO_RUN("mkdir -p '" + tmp.file("one") + "' '" + tmp.file("two") + "'");
  pvx_test::write_file(tmp.file("one/first.txt"), "first session\n");
  pvx_test::write_file(tmp.file("two/second.txt"), "second session\n");
  // A real two-session layout: the second session starts where the first
  // one's volume space ends and merges the first one's tree.
  std::string s1 = tmp.file("s1.iso"), s2 = tmp.file("s2.iso"), both = tmp.file("both.iso");
  ISO_RUN("genisoimage -quiet -J -R -V FIRST -o '" + s1 + "' '" + tmp.file("one") + "'");
  iso_test::Ran size = iso_test::run("stat -c %s '" + s1 + "'");
  // The session start is given to genisoimage in sectors of 2048 bytes, so the size in bytes is
  // divided first.
  const long sectors = std::stol(size.output) / 2048;
  // -C 0,N makes the second session count its sectors from N, and -M merges the tree of the first
  // into it.
  ISO_RUN("genisoimage -quiet -J -R -V SECOND -C 0," + std::to_string(sectors) + " -M '" + s1 +
          "' -o '" + s2 + "' '" + tmp.file("two") + "'");
  // The files must be joined without a gap: the addresses in the second are absolute, counted from
  // the start of the joined file.
  ISO_RUN("cat '" + s1 + "' '" + s2 + "' > '" + both + "'");
  {
    Image img(both);
    ASSERT_NE(img.image, nullptr) << img.error;
    EXPECT_EQ(iso_session_count(img.image), 2u);
    EXPECT_EQ(std::wstring(iso_volume_label(img.image)), L"SECOND");
    Listing l = listing(img.image);
    // first.txt is in the list only because the second session's tree refers back to it; trees are
    // not added up by the reader.
    EXPECT_EQ(l, (Listing{{"first.txt", 14}, {"second.txt", 15}}));
    EXPECT_EQ(read_member(img.image, L"first.txt"), "first session\n");
    EXPECT_EQ(read_member(img.image, L"second.txt"), "second session\n");
    // The size expected is that of the first file alone, not of the two joined.
    EXPECT_EQ(iso_image_size(img.image), uint64_t(sectors) * 2048);
  }
  // xorriso appending a session to an image file.
  std::string x = tmp.file("x.iso");
  // Two commits in one run write two sessions into the same file.
  ISO_RUN("xorriso -dev '" + x + "' -joliet on -map '" + tmp.file("one") + "' / -commit -map '" +
          tmp.file("two") + "' / -commit");
  Image img(x);
  ASSERT_NE(img.image, nullptr) << img.error;
  EXPECT_EQ(listing(img.image), (Listing{{"first.txt", 14}, {"second.txt", 15}}));
  EXPECT_EQ(read_member(img.image, L"second.txt"), "second session\n");
}

TEST(IsoRead, DamagedImagesGiveAnErrorOrSkipTheDamage) {
  TempDir tmp;
  const std::string fx = iso_test::fixture_script();
  const std::string src = tmp.file("src");
  // The folder loop is the one the loop fixture turns back to the root.
  ISO_RUN("mkdir -p '" + src + "/sub/loop'");
  pvx_test::write_file(src + "/file.txt", "content\n");
  // sAs and QQ are the names that the joliet_names fixture damages. Their contents, "slash" and
  // "dots", tell which is which.
  pvx_test::write_file(src + "/sAs", "slash\n");
  pvx_test::write_file(src + "/QQ", "dots\n");
  pvx_test::write_file(src + "/sub/keep.txt", "kept\n");
  // Both kinds are needed: damage done by name uses the short names of the plain image, while the
  // Joliet names exist only in the other.
  std::string plain = tmp.file("plain.iso"), jol = tmp.file("jol.iso");
  ISO_RUN("genisoimage -quiet -o '" + plain + "' '" + src + "'");
  ISO_RUN("genisoimage -quiet -J -o '" + jol + "' '" + src + "'");

  {  // A folder pointing back at the root: listed once, the loop skipped.
    std::string bad = tmp.file("loop.iso");
    ISO_RUN(fx + " loop '" + plain + "' '" + bad + "'");
    Image img(bad);
    ASSERT_NE(img.image, nullptr);
    Listing l = listing(img.image);
    EXPECT_EQ(l.count("SUB/KEEP.TXT"), 1u);
    EXPECT_EQ(l.count("SUB/LOOP/"), 0u);
    // The image still opens and lists. The damage is reported beside the result, not as a failure
    // to open.
    EXPECT_NE(iso_listing_problem(img.image), nullptr);
  }
  {  // A logical block size of 0 in every descriptor.
    std::string bad = tmp.file("bs0.iso");
    // Uses the Joliet image so that both its descriptors are hit and neither can stand in for the
    // other.
    ISO_RUN(fx + " blocksize0 '" + jol + "' '" + bad + "'");
    Image img(bad);
    EXPECT_EQ(img.image, nullptr);
    ASSERT_NE(img.error, nullptr);
  }
  {  // A file beyond the end: listed, but reading it fails instead of
     // delivering a short file.
    std::string bad = tmp.file("pastend.iso");
    ISO_RUN(fx + " pastend FILE.TXT '" + plain + "' '" + bad + "'");
    Image img(bad);
    ASSERT_NE(img.image, nullptr);
    EXPECT_EQ(listing(img.image).count("FILE.TXT"), 1u);
    // Starts as true so that the false below must have been set by the read.
    bool ok = true;
    EXPECT_EQ(read_member(img.image, L"FILE.TXT", &ok), "");
    EXPECT_FALSE(ok);
    // One unreadable file must not spoil the others, so the same image is read again.
    EXPECT_EQ(read_member(img.image, L"SUB/KEEP.TXT", &ok), "kept\n");
    EXPECT_TRUE(ok);
  }
  {  // A folder beyond the end: skipped with a problem noted.
    std::string bad = tmp.file("dirpastend.iso");
    ISO_RUN(fx + " pastend SUB '" + plain + "' '" + bad + "'");
    Image img(bad);
    ASSERT_NE(img.image, nullptr);
    Listing l = listing(img.image);
    EXPECT_EQ(l.count("FILE.TXT"), 1u);
    // What lies in the unreadable folder cannot be listed, but FILE.TXT beside it must survive.
    EXPECT_EQ(l.count("SUB/KEEP.TXT"), 0u);
    EXPECT_NE(iso_listing_problem(img.image), nullptr);
  }
  {  // Joliet names holding '/' and "..": never listed.
    std::string bad = tmp.file("names.iso");
    ISO_RUN(fx + " joliet_names '" + jol + "' '" + bad + "'");
    Image img(bad);
    ASSERT_NE(img.image, nullptr);
    Listing l = listing(img.image);
    // Comparing the full list proves that the two bad names are gone altogether, not listed in
    // some altered form.
    EXPECT_EQ(l, (Listing{{"file.txt", 8}, {"sub/", 0}, {"sub/keep.txt", 5}, {"sub/loop/", 0}}));
    EXPECT_NE(iso_listing_problem(img.image), nullptr);
  }
  {  // Too short or no image at all.
    std::string junk = tmp.file("junk.iso");
    // 40000 bytes reach past offset 32768, where the first volume descriptor would lie, so it is
    // the content there that is refused.
    pvx_test::write_file(junk, std::string(40000, 'C'));
    Image img(junk);
    EXPECT_EQ(img.image, nullptr);
  }
}
