// ISO images made on Linux: Rock Ridge names, modes, times, symbolic and
// hard links and relocated deep folders, zisofs-compressed files, and files
// recorded in several extents, listed by the driver and copied out to the
// disk with the copy engine, compared with the tree they were made from.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "archive/iso_fs.h"
#include "archive/iso_image.h"
#include "archive/iso_test_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_copy.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_host.h"
#include "filesystem/vfs_tree.h"

using iso_test::wide;
using pvx_test::TempDir;

namespace {

std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 17 + i / 7) & 0xFF);
  return s;
}

// Everything below a disk folder as the tests compare it, links not
// followed: path -> "d MODE MTIME", "f MODE MTIME SIZE HASH" or "l TARGET".
std::map<std::string, std::string> describe(const std::string& root, const std::string& rel = "") {
  std::map<std::string, std::string> out;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir((root + "/" + rel).c_str()), closedir);
  if (!d) return out;
  while (dirent* e = readdir(d.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = rel.empty() ? name : rel + "/" + name;
    const std::string full = root + "/" + path;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) continue;
    char mode[16];
    snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    const std::string stamp = std::string(mode) + " " + std::to_string(st.st_mtime);
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(full.c_str(), target, sizeof target);
      out[path] = "l " + std::string(target, n > 0 ? size_t(n) : 0);
    } else if (S_ISDIR(st.st_mode)) {
      out[path + "/"] = "d " + stamp;
      auto below = describe(root, path);
      out.insert(below.begin(), below.end());
    } else {
      const std::string bytes = pvx_test::read_file(full);
      out[path] = "f " + stamp + " " + std::to_string(bytes.size()) + " " +
                  std::to_string(std::hash<std::string>()(bytes));
    }
  }
  return out;
}

std::string mode_text(uint32_t mode) {
  char text[16];
  snprintf(text, sizeof text, "%06o", mode);
  return text;
}

// A context with the image opened through the driver.
struct Opened {
  vfs_context* context = vfs_context_create(nullptr);
  vfs_fs* fs = nullptr;
  explicit Opened(const std::string& image) {
    fs = iso_fs_open(context, nullptr, wide(image).c_str(), VFS_MODE_READ_EXISTING, nullptr);
  }
  ~Opened() {
    if (fs) fs->type->release(&fs);
    vfs_context_destroy(&context);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  // Copies the whole image into the disk folder `to` with the copy engine;
  // the failures counted, and the driver's words about the last one.
  uint64_t copy_out(const std::string& to, std::wstring* error = nullptr) {
    mkdir(to.c_str(), 0755);
    vfs_fs* disk = g_hostFsType.open(context, nullptr, wide(to).c_str(), 0, nullptr);
    vfs_tree* all = vfs_fs_read_tree(fs, L"", nullptr);
    wchar_t root[] = L"";
    vfs_dir source{fs, root}, target{disk, root};
    struct Words {
      vfs_fs* fs;
      std::wstring text;
      // Each failure's words are kept; the run goes on.
      static int on_error(vfs_fs*, const wchar_t*, vfs_copy_options* options) {
        Words* w = static_cast<Words*>(options->user);
        if (const wchar_t* said = vfs_fs_error(w->fs)) w->text += said;
        return 1;
      }
    } words{fs, L""};
    vfs_copy_job job{};
    job.recurse = 1;
    job.overwrite_all = 1;
    job.options.error = Words::on_error;
    job.options.user = &words;
    EXPECT_NE(all, nullptr);
    if (all) vfs_copy_selection(&target, nullptr, &source, all, &job, 0);
    if (error) *error = words.text;
    vfs_tree_free(&all);
    disk->type->release(&disk);
    return job.failures;
  }
};

// The tree of a Linux user: names of mixed case (two differing only in
// case), UTF-8 and long names, modes, times, links of every kind, hard links
// and a folder deeper than eight levels.
struct LinuxTree {
  TempDir tmp;
  std::string dir = tmp.file("src");
  LinuxTree() {
    const std::string deep = dir + "/a/b/c/d/e/f/g/h/i/j";
    EXPECT_EQ(iso_test::run("mkdir -p '" + deep + "' '" + dir + "/dir'").status, 0);
    pvx_test::write_file(dir + "/dir/file2", "second file\n");
    pvx_test::write_file(dir + "/MixedCase.Text", "mixed\n");
    pvx_test::write_file(dir + "/lower.txt", "lower\n");
    pvx_test::write_file(dir + "/LOWER.TXT", "UPPER\n");
    pvx_test::write_file(dir + "/caf\xC3\xA9 \xC3\xBC.txt", "utf-8\n");
    pvx_test::write_file(dir + "/" + std::string(120, 'n') + ".data", pattern(3000, 1));
    pvx_test::write_file(dir + "/noext", "x");
    pvx_test::write_file(dir + "/run.sh", "#!/bin/sh\n");
    pvx_test::write_file(deep + "/deepfile", pattern(5000, 2));
    pvx_test::write_file(dir + "/h1", "hard\n");
    EXPECT_EQ(link((dir + "/h1").c_str(), (dir + "/h2").c_str()), 0);
    EXPECT_EQ(symlink("dir/file2", (dir + "/slink").c_str()), 0);
    EXPECT_EQ(symlink("dir", (dir + "/dlink").c_str()), 0);
    EXPECT_EQ(symlink("/nowhere/at all/../x", (dir + "/abslink").c_str()), 0);
    chmod((dir + "/run.sh").c_str(), 0751);
    chmod((dir + "/dir/file2").c_str(), 0640);
    EXPECT_EQ(iso_test::run("find '" + dir + "' -exec touch -h -d @1500000000 {} +").status, 0);
    EXPECT_EQ(iso_test::run("touch -d @1600000000 '" + dir + "/dir/file2' '" + deep + "'").status,
              0);
  }
};

}  // namespace

TEST(IsoRock, ImagesMadeOnLinuxListAndCopyOutTheirRealTree) {
  std::setlocale(LC_ALL, "C.UTF-8");
  LinuxTree src;
  const auto expected = describe(src.dir);
  struct Case {
    const char* name;
    const char* tool;
    bool relocates;  // deep folders go to rr_moved and come back by CL
  } cases[] = {
      {"xorriso -R -J", "xorriso -as mkisofs -quiet -R -J", false},
      {"genisoimage -R", "genisoimage -quiet -input-charset utf-8 -R", true},
      {"genisoimage -R -J", "genisoimage -quiet -input-charset utf-8 -R -J -joliet-long", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = src.tmp.file(std::string("i") + std::to_string(&c - cases) + ".iso");
    ISO_RUN(std::string("LC_ALL=C.UTF-8 timeout 60 ") + c.tool + " -o '" + image + "' '" + src.dir +
            "' 2>/dev/null");
    if (c.relocates) {
      iso_test::Ran plain = iso_test::run("timeout 60 isoinfo -l -i '" + image + "'");
      EXPECT_NE(plain.output.find("RR_MOVED"), std::string::npos) << "no relocation to check";
    }
    Opened o(image);
    ASSERT_NE(o.fs, nullptr);
    EXPECT_EQ(o.fs->stat_layout, uint32_t(VFS_LAYOUT_STAT));
    // The listing: real names (both cases), modes and link kinds, no rr_moved.
    vfs_entry e;
    ASSERT_EQ(o.fs->type->stat(o.fs, L"dir/file2", &e), 0);
    EXPECT_EQ(mode_text(e.st.mode), "100640");
    EXPECT_EQ(e.st.mtime, 1600000000);
    EXPECT_EQ(e.st.size, 12u);
    ASSERT_EQ(o.fs->type->stat(o.fs, L"slink", &e), 0);
    EXPECT_EQ(e.st.mode & VFS_MODE_TYPE_MASK, uint32_t(VFS_MODE_LINK));
    EXPECT_EQ(o.fs->type->stat(o.fs, L"lower.txt", &e), 0);
    EXPECT_EQ(o.fs->type->stat(o.fs, L"LOWER.TXT", &e), 0);
    EXPECT_EQ(o.fs->type->stat(o.fs, L"rr_moved", &e), -1);
    EXPECT_EQ(o.fs->type->stat(o.fs, L"a/b/c/d/e/f/g/h/i/j/deepfile", &e), 0);
    EXPECT_EQ(o.fs->type->stat(o.fs, L"DIR/FILE2", &e), -1);
    // Copied out: every byte, mode, time and link target as in the source.
    const std::string out = src.tmp.file(std::string("out") + std::to_string(&c - cases));
    std::wstring error;
    EXPECT_EQ(o.copy_out(out, &error), 0u) << iso_test::narrow(error);
    EXPECT_EQ(describe(out), expected);
  }
}

// zisofs files (made by mkzftree and marked by the image makers) are
// expanded; a method this reader does not know fails the copy with a
// message instead of delivering the compressed bytes.
TEST(IsoRock, ZisofsFilesAreExpanded) {
  TempDir tmp;
  const std::string dir = tmp.file("plain"), packed = tmp.file("packed");
  ISO_RUN("mkdir -p '" + dir + "/sub'");
  std::string text;
  while (text.size() < 300000) text += "line " + std::to_string(text.size() % 977) + " of text\n";
  const std::map<std::string, std::string> files = {
      {"text.txt", text},
      {"zeros.bin", std::string(200000, '\0')},
      {"exact.bin", pattern(65536, 3)},  // whole blocks only
      {"sub/noise.bin", pattern(100001, 4)},
      {"tiny.txt", "tiny\n"},  // too small to gain: stored plainly
  };
  for (const auto& [name, bytes] : files) pvx_test::write_file(dir + "/" + name, bytes);
  ISO_RUN("timeout 60 mkzftree '" + dir + "' '" + packed + "'");
  struct Case {
    const char* name;
    std::string make;
  } cases[] = {
      {"genisoimage -R -z", "timeout 60 genisoimage -quiet -R -z -o '%s' '" + packed + "'"},
      {"xorriso -R -z", "timeout 60 xorriso -as mkisofs -quiet -R -z -o '%s' '" + packed + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = tmp.file(std::string("z") + std::to_string(&c - cases) + ".iso");
    std::string make = c.make;
    make.replace(make.find("%s"), 2, image);
    ISO_RUN(make + " 2>/dev/null");
    Opened o(image);
    ASSERT_NE(o.fs, nullptr);
    vfs_entry e;
    ASSERT_EQ(o.fs->type->stat(o.fs, L"text.txt", &e), 0);
    EXPECT_EQ(e.st.size, text.size());
    const std::string out = tmp.file(std::string("out") + std::to_string(&c - cases));
    EXPECT_EQ(o.copy_out(out), 0u);
    for (const auto& [name, bytes] : files)
      EXPECT_TRUE(pvx_test::read_file(out + "/" + name) == bytes) << name;
  }
  // An unknown method: those files fail, the rest copy.
  const std::string bad = tmp.file("bad.iso");
  ISO_RUN(iso_test::fixture_script() + " zfmethod '" + tmp.file("z0.iso") + "' '" + bad + "'");
  Opened o(bad);
  ASSERT_NE(o.fs, nullptr);
  std::wstring error;
  EXPECT_EQ(o.copy_out(tmp.file("outbad"), &error), 4u);
  EXPECT_NE(error.find(L"cannot be expanded"), std::wstring::npos) << iso_test::narrow(error);
  EXPECT_EQ(pvx_test::read_file(tmp.file("outbad/tiny.txt")), "tiny\n");
  EXPECT_FALSE(pvx_test::exists(tmp.file("outbad/text.txt")));
}

// A file recorded in several extents (as files of 4 GiB and more are) is one
// file whose data runs through its extents in order, wherever they lie.
TEST(IsoRock, FilesOfSeveralExtentsAreJoined) {
  TempDir tmp;
  const std::string dir = tmp.file("src");
  ISO_RUN("mkdir -p '" + dir + "'");
  const std::string big = pattern(6244, 5), tail = pattern(3000, 6);
  pvx_test::write_file(dir + "/big.bin", big);
  pvx_test::write_file(dir + "/tail.bin", tail);
  for (const char* options : {"", "-R"}) {
    SCOPED_TRACE(options);
    const std::string made = tmp.file("made.iso"), image = tmp.file("joined.iso");
    ISO_RUN(std::string("timeout 60 genisoimage -quiet ") + options + " -o '" + made + "' '" + dir +
            "'");
    ISO_RUN(iso_test::fixture_script() + " multiextent BIG.BIN TAIL.BIN '" + made + "' '" + image +
            "'");
    iso_test::Image img(image);
    ASSERT_NE(img.image, nullptr);
    const std::wstring name = *options ? L"big.bin" : L"BIG.BIN";
    const std::string listed = *options ? "big.bin" : "BIG.BIN";
    iso_test::Listing l = iso_test::listing(img.image);
    EXPECT_EQ(l.size(), 2u);
    EXPECT_EQ(l[listed], 4096u + tail.size());
    bool ok = false;
    EXPECT_TRUE(iso_test::read_member(img.image, name, &ok) == big.substr(0, 4096) + tail);
    EXPECT_TRUE(ok);
    EXPECT_EQ(iso_listing_problem(img.image), nullptr);
  }
}
