// Paths: building, splitting, walking, changing directory, comparing,
// wildcards, root tests, host queries and the check of outside names.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <cwctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_path.h"
#include "fs_test_util.h"

namespace {

// ---------------------------------------------------------------- building

struct MakeCase {
  // A null piece is left out, and an empty one counts the same: four empty pieces give an empty
  // path.
  const wchar_t* drive;
  const wchar_t* dir;
  const wchar_t* name;
  const wchar_t* ext;
  // 0 follows the same rules as '\\': both slashes separate and '/' is rewritten, so "c:/dir"
  // becomes "c:\\dir". With '/' a backslash is an ordinary character and is kept.
  wchar_t sep;
  const wchar_t* expected;
};

TEST(PathMake, BuildsFromPieces) {
  const MakeCase cases[] = {
      // No doubled separator after a folder that ends with one.
      {nullptr, L"C:\\dir\\", L"a.txt", nullptr, 0, L"C:\\dir\\a.txt"},
      // The separator goes in before an extension even without a name.
      {nullptr, L"x", nullptr, L"txt", 0, L"x\\.txt"},
      {L"C:", L"\\a", L"b", L".txt", L'\\', L"C:\\a\\b.txt"},
      {L"C:\\", nullptr, L"b", nullptr, L'\\', L"C:\\b"},
      {nullptr, L"c:/dir", L"a", nullptr, 0, L"c:\\dir\\a"},
      {nullptr, L"a/b", L"c", nullptr, L'/', L"a/b/c"},
      {nullptr, L"dir", nullptr, nullptr, L'/', L"dir"},
      {nullptr, nullptr, L"name", nullptr, L'/', L"name"},
      {nullptr, L"", L"", L"", L'/', L""},
      // Under the host's rules these are ordinary name characters.
      {nullptr, L"/home/u", L"a\\b|c:*?", nullptr, L'/', L"/home/u/a\\b|c:*?"},
      {nullptr, L"/home/u/", L"f", L"tar.gz", L'/', L"/home/u/f.tar.gz"},
  };
  for (const auto& c : cases) {
    wchar_t out[VFS_MAX_PATH];
    // The result is the length without the terminator, and -1 is kept for a path that does not
    // fit.
    int n = vfs_path_make(out, c.drive, c.dir, c.name, c.ext, c.sep);
    EXPECT_STREQ(c.expected, out) << c.dir;
    EXPECT_EQ(static_cast<int>(std::wcslen(c.expected)), n) << c.dir;
  }
}

TEST(PathMake, RefusesWhatDoesNotFit) {
  std::wstring dir(VFS_MAX_PATH - 4, L'd');
  wchar_t out[VFS_MAX_PATH];
  // dir + '/' + "ab" = 4095 characters: fits with the terminator.
  EXPECT_EQ(VFS_MAX_PATH - 1, vfs_path_make(out, nullptr, dir.c_str(), L"ab", nullptr, L'/'));
  EXPECT_EQ(VFS_MAX_PATH - 1, static_cast<int>(std::wcslen(out)));
  // One more character: refused, not cut to a different path.
  EXPECT_EQ(-1, vfs_path_make(out, nullptr, dir.c_str(), L"abc", nullptr, L'/'));
  // A refusal empties the buffer, so the path of the successful call before it is not left behind
  // to be used by mistake.
  EXPECT_STREQ(L"", out);

  // The size counts the terminator: "a/bc" has 4 characters and fills all 5 places, while "a/b.c"
  // would need 6.
  wchar_t small[5];
  EXPECT_EQ(4, vfs_path_make_ex(small, 5, nullptr, L"a", L"bc", nullptr, L'/'));
  EXPECT_STREQ(L"a/bc", small);
  EXPECT_EQ(-1, vfs_path_make_ex(small, 5, nullptr, L"a", L"b", L"c", L'/'));
  EXPECT_STREQ(L"", small);

  char narrow[7];
  // The narrow form follows the same rules: separator 0 turns the '/' into '\\', and 6 characters
  // plus the terminator fill the 7 bytes.
  EXPECT_EQ(6, vfs_path_make_a(narrow, sizeof narrow, nullptr, "c:/x", "y", nullptr, 0));
  EXPECT_STREQ("c:\\x\\y", narrow) << "fits exactly";
}

// ---------------------------------------------------------------- splitting

struct SplitCase {
  // The four pieces put in a row give the path again, since separators stay with the folder and
  // the dot stays with the extension.
  const wchar_t* path;
  wchar_t sep;
  // With separator 0 this is whatever stands before the first separator, not just a letter and a
  // colon: "a\\b.txt" has the drive "a" and the folder "\\". With '/' it stays empty.
  const wchar_t* drive;
  const wchar_t* dir;
  const wchar_t* name;
  const wchar_t* ext;
};

TEST(PathSplit, SplitsAndBuildsBack) {
  const SplitCase cases[] = {
      {L"C:\\a\\b.txt", 0, L"C:", L"\\a\\", L"b", L".txt"},
      {L"a\\b.txt", 0, L"a", L"\\", L"b", L".txt"},
      {L"b.txt", 0, L"", L"", L"b", L".txt"},
      {L"\\\\srv\\share\\f", 0, L"", L"\\\\srv\\share\\", L"f", L""},
      // A dot before the last separator is not an extension.
      {L"dir.d\\file", 0, L"dir.d", L"\\", L"file", L""},
      {L"/home/u/a\\b.txt", L'/', L"", L"/home/u/", L"a\\b", L".txt"},
      {L"docs/x.y.z", L'/', L"", L"docs/", L"x.y", L".z"},
      {L"a\\b:c", L'/', L"", L"", L"a\\b:c", L""},
  };
  for (const auto& c : cases) {
    wchar_t drive[VFS_MAX_PATH], dir[VFS_MAX_PATH], name[VFS_MAX_PATH], ext[VFS_MAX_PATH];
    ASSERT_EQ(0, vfs_path_split(c.path, drive, dir, name, ext, c.sep));
    EXPECT_STREQ(c.drive, drive) << c.path;
    EXPECT_STREQ(c.dir, dir) << c.path;
    EXPECT_STREQ(c.name, name) << c.path;
    EXPECT_STREQ(c.ext, ext) << c.path;
    wchar_t back[VFS_MAX_PATH];
    // Building rewrites '/' under backslash rules, so the round trip is exact only because no case
    // with separator 0 contains a '/'.
    vfs_path_make(back, drive, dir, name, ext, c.sep ? c.sep : L'\\');
    EXPECT_STREQ(c.path, back);
  }
  // Every output is optional.
  wchar_t ext[VFS_MAX_PATH];
  vfs_path_split_ex(L"C:\\a\\b.txt", nullptr, nullptr, nullptr, ext);
  EXPECT_STREQ(L".txt", ext);

  char ndir[VFS_MAX_PATH], nname[VFS_MAX_PATH];
  // Splitting keeps the separators as they were written, where building would turn them into '\\'.
  ASSERT_EQ(0, vfs_path_split_a("C:/a/b.txt", nullptr, ndir, nname, nullptr));
  EXPECT_STREQ("/a/", ndir);
  EXPECT_STREQ("b", nname);
}

TEST(PathSplit, RefusesPiecesThatDoNotFit) {
  std::wstring path = L"/d/" + std::wstring(VFS_MAX_PATH, L'n') + L".e";
  // Filled with "x" beforehand so that the empty strings below must come from the call. Only the
  // name is too long, yet the folder and the extension, which would fit, are emptied as well.
  wchar_t dir[VFS_MAX_PATH] = L"x", name[VFS_MAX_PATH] = L"x", ext[VFS_MAX_PATH] = L"x";
  EXPECT_EQ(-1, vfs_path_split(path.c_str(), nullptr, dir, name, ext, L'/'));
  EXPECT_STREQ(L"", dir);
  EXPECT_STREQ(L"", name);
  EXPECT_STREQ(L"", ext);
}

TEST(PathSeparators, SetFollowsTheRules) {
  // Under backslash rules both slashes are separators and end up as '\\'.
  wchar_t p[] = L"a/b\\c";
  vfs_path_set_separators(p, L'\\');
  EXPECT_STREQ(L"a\\b\\c", p);
  wchar_t host[] = L"a\\b/c";
  vfs_path_set_separators(host, L'/');
  EXPECT_STREQ(L"a\\b/c", host) << "'\\' is part of a host name";
}

// Trailing separators go, but a root keeps the one that makes it a root: "///" becomes "/", not an
// empty string. Under '\\' a blank after the separators is dropped too, while the blank in "name
// /" belongs to the host name and stays.
TEST(PathSeparators, Trim) {
  struct Case {
    const wchar_t* in;
    // Here 0 and '\\' differ: with '\\' a share root keeps its last separator, with 0 it loses it.
    wchar_t sep;
    const wchar_t* out;
  } cases[] = {
      {L"C:\\", L'\\', L"C:\\"},
      {L"C:\\dir\\/ ", L'\\', L"C:\\dir"},
      {L"\\\\srv\\share\\", L'\\', L"\\\\srv\\share\\"},
      {L"\\\\srv\\share\\", 0, L"\\\\srv\\share"},
      {L"/home/u//", L'/', L"/home/u"},
      {L"/", L'/', L"/"},
      {L"///", L'/', L"/"},
      {L"name /", L'/', L"name "},
      {L"a\\", L'/', L"a\\"},
  };
  for (const auto& c : cases) {
    wchar_t buf[64];
    // Trimming changes the text in place, so each case works on a copy of its literal.
    std::wcscpy(buf, c.in);
    vfs_path_trim_separators(buf, c.sep);
    EXPECT_STREQ(c.out, buf) << c.in;
  }
}

// ---------------------------------------------------------------- walking

struct Walked {
  std::vector<std::wstring> parts;
  int stop_at = -1;  // index whose callback returns 0
  // What record returns for every other component; anything but 0 lets the walk go on.
  int result = 1;
};

int record(vfs_fs*, const wchar_t* component, void* state, size_t length) {
  auto* w = static_cast<Walked*>(state);
  // The walk hands over a terminated piece together with its length, and the two must agree.
  EXPECT_EQ(std::wcslen(component), length);
  w->parts.push_back(component);
  // The component is already stored, so its index is the size minus 1. With stop_at = 1 the second
  // component stops the walk; the default -1 matches no index.
  if (static_cast<int>(w->parts.size()) - 1 == w->stop_at) return 0;
  return w->result;
}

// Drops the walk's result, so a test that needs it calls vfs_path_walk directly.
std::vector<std::wstring> walk(const wchar_t* path, wchar_t sep) {
  Walked w;
  vfs_path_walk(nullptr, path, record, &w, sep);
  return w.parts;
}

TEST(PathWalk, Components) {
  using V = std::vector<std::wstring>;
  // The root is one component, with its trailing separator if there is one, and each later
  // component also keeps the separator behind it. Joined together, the components give the path
  // again.
  EXPECT_EQ((V{L"\\\\srv\\share\\", L"dir\\", L"f.txt"}), walk(L"\\\\srv\\share\\dir\\f.txt", 0));
  EXPECT_EQ((V{L"//srv/share"}), walk(L"//srv/share", 0));
  // A doubled separator is not skipped: the second one arrives as a component of its own.
  EXPECT_EQ((V{L"C:\\", L"a/", L"\\", L"b"}), walk(L"C:\\a/\\b", 0));
  // Host rules: '/' alone separates, "//" is no network root.
  EXPECT_EQ((V{L"/", L"home/", L"/", L"u/"}), walk(L"/home//u/", L'/'));
  EXPECT_EQ((V{L"a\\b/", L"c|d:e"}), walk(L"a\\b/c|d:e", L'/'));
  EXPECT_EQ((V{L"/", L"/", L"srv/", L"x"}), walk(L"//srv/x", L'/'));
}

TEST(PathWalk, ResultsAndStopping) {
  Walked w;
  w.result = 7;
  // A walk that reaches the end returns what the callback returned, here 7 and not a plain 1.
  EXPECT_EQ(7, vfs_path_walk(nullptr, L"a/b", record, &w));
  // record derives the index from the size of this list, so leftovers from the walk before would
  // make it miss stop_at.
  w.parts.clear();
  w.stop_at = 1;
  EXPECT_EQ(0, vfs_path_walk(nullptr, L"a/b/c", record, &w));
  EXPECT_EQ(2u, w.parts.size());
  // An empty path and a null callback also give 0, so 0 alone does not tell a stopped walk from
  // one that had nothing to do.
  EXPECT_EQ(0, vfs_path_walk(nullptr, L"", record, &w));
  EXPECT_EQ(0, vfs_path_walk(nullptr, L"a", nullptr, &w));
}

// ------------------------------------------------------- a tiny file system

// Folders and files kept as paths in the file system's own spelling; lookups
// may ignore case, as archive formats from other systems do.
struct FakeFs {
  // Zeroed, so every slot the constructor does not set is null; the functions tested with this
  // file system can rely only on stat, mkdir and the separator.
  vfs_fs_type type{};
  vfs_fs fs{};
  // Parents are not implied: a folder exists only if its own full path is in the set.
  std::set<std::wstring> dirs, files;
  bool ignore_case = false;
  // Holds refused calls as well as successful ones, in order, so a test can see where
  // vfs_mkdir_path gave up.
  std::vector<std::wstring> mkdir_calls;
  std::vector<vfs_time> mkdir_times;
  std::set<std::wstring> refuse;  // mkdir fails with -1 and nothing is made
  int mkdir_error = -1;           // result of a mkdir in `refuse`

  explicit FakeFs(wchar_t sep, uint32_t layout) {
    type.separator = sep;
    type.stat = &FakeFs::stat;
    type.mkdir = &FakeFs::mkdir;
    fs.type = &type;
    fs.stat_layout = layout;
    // The table, the file system and this object point at one another by address, so a FakeFs has
    // to stay where it was built; in a copy these pointers would still lead to the first object.
    fs.driver_data = this;
  }
  static FakeFs* of(vfs_fs* fs) { return static_cast<FakeFs*>(fs->driver_data); }

  static std::wstring upper(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
  }
  // Compares entry by entry because the set is ordered by exact spelling and its own lookup could
  // not ignore case. The result points at the stored spelling inside the set, or is null.
  const std::wstring* find(const std::set<std::wstring>& in, const std::wstring& path) const {
    for (const auto& p : in)
      if (p == path || (ignore_case && upper(p) == upper(path))) return &p;
    return nullptr;
  }
  static int stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
    FakeFs* self = of(fs);
    const std::wstring* hit = self->find(self->dirs, path);
    bool dir = hit != nullptr;
    if (!hit) hit = self->find(self->files, path);
    if (!hit) return -1;
    // The stored spelling is reported, not the one asked for: with ignore_case, a query for
    // "docs\\sub" finds "Docs\\Sub" and gives the name "Sub". Only the last component is returned,
    // so the stored path "/" gives an empty name.
    std::wstring stored = *hit;
    size_t cut = stored.find_last_of(static_cast<wchar_t>(self->type.separator));
    std::wstring name = cut == std::wstring::npos ? stored : stored.substr(cut + 1);
    std::wcscpy(out->name, name.c_str());
    // Just the part of the entry that belongs to the layout is filled, so the caller has to look
    // in the same part to tell a folder from a file.
    if (fs->stat_layout == VFS_LAYOUT_STAT)
      out->st.mode = dir ? 0x41ED : 0x81A4;
    else
      out->dos.attrib = dir ? VFS_ATTR_DIRECTORY : VFS_ATTR_ARCHIVE;
    return 0;
  }
  static int mkdir(vfs_fs* fs, const wchar_t* path, vfs_time time) {
    FakeFs* self = of(fs);
    // Recorded before any check, so that calls which fail are seen too.
    self->mkdir_calls.push_back(path);
    self->mkdir_times.push_back(time);
    // Matched by exact spelling, even with ignore_case set, and tested before the lookup so that
    // mkdir_error is returned for a folder that exists as well.
    if (self->refuse.count(path)) return self->mkdir_error;
    // An existing path gives the same -1 as a refusal; only a stat afterwards tells "already
    // there" from "not made".
    if (self->find(self->dirs, path) || self->find(self->files, path)) return -1;
    // The parent is not checked, so a wrong order of creation shows only in mkdir_calls.
    self->dirs.insert(path);
    return 0;
  }
};

struct ChangeCase {
  const wchar_t* current;
  const wchar_t* apply;
  const wchar_t* expected;  // nullptr: the change fails and leaves current alone
};

void check_changes(vfs_fs* fs, const ChangeCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto& c = cases[i];
    wchar_t current[VFS_MAX_PATH];
    std::wcscpy(current, c.current);
    // The new path is written over the old one and no size is passed, so the buffer must have room
    // for VFS_MAX_PATH characters.
    int ok = vfs_change_dir(fs, current, c.apply);
    if (c.expected) {
      EXPECT_EQ(1, ok) << c.current << " + " << c.apply;
      EXPECT_STREQ(c.expected, current) << c.current << " + " << c.apply;
    } else {
      EXPECT_EQ(0, ok) << c.current << " + " << c.apply;
      // A change that fails halfway, such as "../.." from "a", must not leave the first step
      // behind.
      EXPECT_STREQ(c.current, current) << c.current << " + " << c.apply;
    }
  }
}

TEST(ChangeDir, WithoutFileSystem) {
  // With no file system nothing is looked up and the change is pure text: both slashes separate
  // and the result is joined with '/'. A leading separator starts again from the top without being
  // kept, so "a/b" with "/c" gives "c".
  const ChangeCase cases[] = {
      {L"", L"..", nullptr},
      {L"a/b", L"..", L"a"},
      {L"a", L"..", L""},
      {L"a", L"../..", nullptr},
      {L"a/b", L"\\", L""},
      {L"a/b", L"/", L""},
      {L"a/b", L"", nullptr},
      {L"a", L"b\\c", L"a/b/c"},
      {L"a", L"..\\x", L"x"},
      {L"a/b", L"/c", L"c"},
      // Only ".." itself goes up; "..foo" is a name.
      {L"", L"..foo", L"..foo"},
  };
  check_changes(nullptr, cases, std::size(cases));
}

TEST(ChangeDir, HostRulesThroughStat) {
  FakeFs f(L'/', VFS_LAYOUT_STAT);
  // Both "home" and "/home" are listed because both spellings get looked up: an absolute change
  // drops the leading separator and ends at "home", while a current path of "/" keeps it and gives
  // "/home".
  f.dirs = {L"home", L"home/u", L"home/u/Docs", L"home/a\\b", L"home/..x", L"/", L"/home"};
  f.files = {L"home/u/f.txt"};
  const ChangeCase cases[] = {
      {L"", L"home/u", L"home/u"},
      {L"home/u", L"Docs/", L"home/u/Docs"},
      {L"home/u", L"docs", nullptr},  // host names keep their case
      {L"home/u", L"f.txt", nullptr},
      {L"home/u", L"missing", nullptr},
      {L"home/u", L"/home", L"home"},
      {L"home/u", L"../..", L""},
      {L"home/u/Docs", L"../../a\\b", L"home/a\\b"},
      {L"home", L"u\\Docs", nullptr},  // one name under host rules, not two
      {L"home", L"..x", L"home/..x"},
      // A current path that is the host root takes no second separator.
      {L"/", L"home", L"/home"},
      {L"", L"..", nullptr},
      {L"home/u", L"", nullptr},
      // The current path itself must still be a folder at the end.
      {L"gone", L"/", L""},
      {L"gone/x", L"..", nullptr},
  };
  check_changes(&f.fs, cases, std::size(cases));
}

TEST(ChangeDir, KeepsTheFileSystemsSpellingAndSeparator) {
  // The result takes each name as stat reports it and joins with the type's separator, so
  // "docs/sub" becomes "Docs\\Sub". The '/' still splits, since only '/' as the type's separator
  // selects host rules.
  FakeFs f(L'\\', VFS_LAYOUT_DOS);
  f.ignore_case = true;
  f.dirs = {L"Docs", L"Docs\\Sub"};
  f.files = {L"Docs\\read.me"};
  const ChangeCase cases[] = {
      {L"", L"docs/sub", L"Docs\\Sub"},
      {L"Docs\\Sub", L"..", L"Docs"},
      {L"Docs", L"read.me", nullptr},
      {L"Docs", L"\\DOCS\\SUB\\", L"Docs\\Sub"},
  };
  check_changes(&f.fs, cases, std::size(cases));
}

TEST(ChangeDir, RefusesAPathThatDoesNotFit) {
  // Leaves room for exactly "/abc": 4091 + 4 = 4095 characters and the terminator. With "/abcdef"
  // it would be 4098, and the current path must come back untouched.
  std::wstring deep(VFS_MAX_PATH - 5, L'd');
  wchar_t current[VFS_MAX_PATH];
  std::wcscpy(current, deep.c_str());
  EXPECT_EQ(0, vfs_change_dir(nullptr, current, L"abcdef"));
  EXPECT_EQ(deep, current);
  EXPECT_EQ(1, vfs_change_dir(nullptr, current, L"abc"));
  EXPECT_EQ(deep + L"/abc", current);
}

TEST(MkdirPath, CreatesEveryMissingFolder) {
  FakeFs f(L'/', VFS_LAYOUT_STAT);
  f.dirs = {L"/", L"/tmp"};
  // Success is non-zero here, the reverse of mkdir's own 0. "/tmp" exists, so its mkdir returns
  // -1, but the folder is found and the walk goes on; the root "/" is not tried at all.
  EXPECT_NE(0, vfs_mkdir_path(&f.fs, L"/tmp/a/b/", 1234));
  EXPECT_EQ((std::vector<std::wstring>{L"/tmp", L"/tmp/a", L"/tmp/a/b"}), f.mkdir_calls);
  EXPECT_EQ((std::vector<vfs_time>{1234, 1234, 1234}), f.mkdir_times);
  EXPECT_TRUE(f.dirs.count(L"/tmp/a/b"));

  FakeFs w(L'\\', VFS_LAYOUT_DOS);
  EXPECT_NE(0, vfs_mkdir_path(&w.fs, L"x/y\\z", 0));
  // Each call gets the path as it was typed up to that level, so the '/' in "x/y" is not rewritten
  // even though the type's separator is '\\'.
  EXPECT_EQ((std::vector<std::wstring>{L"x", L"x/y", L"x/y\\z"}), w.mkdir_calls);
  // An empty path has no folder to make and counts as a failure.
  EXPECT_EQ(0, vfs_mkdir_path(&w.fs, L"", 0));
}

TEST(MkdirPath, StopsAtTheFirstFailure) {
  // -1 without the folder appearing: failure, nothing further is tried.
  FakeFs f(L'/', VFS_LAYOUT_STAT);
  f.refuse = {L"a/b"};
  EXPECT_EQ(0, vfs_mkdir_path(&f.fs, L"a/b/c", 0));
  // "a" was made before the failure and stays; "a/b/c" must not be tried.
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"a/b"}), f.mkdir_calls);

  // A result other than -1 is a failure even when the folder exists.
  FakeFs g(L'/', VFS_LAYOUT_STAT);
  g.dirs = {L"a"};
  g.refuse = {L"a"};
  g.mkdir_error = -2;
  EXPECT_EQ(0, vfs_mkdir_path(&g.fs, L"a/b", 0));
  // If -2 were taken like -1, the lookup would find "a" and a second call for "a/b" would follow.
  EXPECT_EQ(1u, g.mkdir_calls.size());

  // A file in the way passes as found; the level below then cannot be made.
  FakeFs h(L'/', VFS_LAYOUT_STAT);
  h.files = {L"a"};
  // Needed because this mkdir does not look at the parent and would otherwise create "a/b" below a
  // file.
  h.refuse = {L"a/b"};
  EXPECT_EQ(0, vfs_mkdir_path(&h.fs, L"a/b", 0));
}

TEST(PathParent, CutsAtTheLastSeparator) {
  struct Case {
    const wchar_t* in;
    wchar_t sep;
    // 1 if something was cut. 0 means there is no parent, as for a root or a single name, and the
    // text stays as it was.
    int result;
    // The separator at the cut is removed unless it belongs to the root: "C:\\a" becomes "C:\\"
    // and "/home" becomes "/", while "C:\\a\\b" becomes "C:\\a".
    const wchar_t* out;
  } cases[] = {
      {L"C:\\a\\b", 0, 1, L"C:\\a"},
      {L"C:\\a", 0, 1, L"C:\\"},
      {L"C:\\", 0, 0, L"C:\\"},
      {L"\\\\srv\\share\\dir", 0, 1, L"\\\\srv\\share\\"},
      {L"\\\\srv\\share", 0, 0, L"\\\\srv\\share"},
      {L"a", 0, 0, L"a"},
      {L"a/b", 0, 1, L"a"},
      {L"/home/u", L'/', 1, L"/home"},
      {L"/home", L'/', 1, L"/"},
      {L"/", L'/', 0, L"/"},
      {L"a\\b", L'/', 0, L"a\\b"},
      {L"dir/a\\b", L'/', 1, L"dir"},
  };
  for (const auto& c : cases) {
    wchar_t buf[64];
    std::wcscpy(buf, c.in);
    EXPECT_EQ(c.result, vfs_path_parent(buf, c.sep)) << c.in;
    EXPECT_STREQ(c.out, buf) << c.in;
  }
}

// ---------------------------------------------------------------- comparing

int sign(int v) { return (v > 0) - (v < 0); }

TEST(PathCompare, Table) {
  // A last component "." counts as nothing, so "a\\." equals "a\\", but ".." does not. The two
  // characters above 255 share the low byte 0x41; a compare by bytes would call them equal.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int case_sensitive;
    wchar_t sep;
    // Only the sign is compared, as the size of the result is not fixed.
    int expected;
  } cases[] = {
      {L"c:/Dir/", L"C:\\dir\\", 0, 0, 0},
      {L"a\\.", L"a\\", 0, 0, 0},
      {L"a\\", L"a\\.", 0, 0, 0},
      {L"a\\..", L"a\\", 0, 0, 1},
      // Characters above 255 are compared whole, not by their low byte.
      {L"a\u4E41", L"a\u4F41", 0, 0, -1},
      {L"abc", L"ABC", 1, 0, 1},
      {L"ab", L"abc", 0, 0, -1},
      {L"abc", L"ab", 0, 0, 1},
      {L"a/b", L"a\\b", 0, L'/', -1},
      {L"/home/u/.", L"/home/u/", 1, L'/', 0},
      {L"Dir", L"dir", 1, L'/', -1},
      // A separator against another character compares by raw value.
      {L"a\\", L"a[", 0, 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, sign(vfs_path_compare(c.a, c.b, c.case_sensitive, c.sep)))
        << c.a << " vs " << c.b;
}

TEST(PathCompare, CountedCompare) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    // The number of characters to compare, or -1 for the whole text. With 7 the compare ends after
    // "C:/Dir/" and does not reach the differing x and y.
    long count;
    // There is no argument for case: 0 ignores it and treats both slashes as equal, '/' compares
    // exactly.
    wchar_t sep;
    // Exactly -1, 0 or 1, so no sign is taken. If one text ends first, the longer one gives -1,
    // the opposite of vfs_path_compare: "abc" against "ab" is -1 here and positive there. Swapping
    // one function for the other would reverse such results.
    int expected;
  } cases[] = {
      {L"C:/Dir/x", L"c:\\dir\\y", 7, 0, 0},
      {L"C:/Dir/x", L"c:\\dir\\y", -1, 0, -1},
      {L"abd", L"abc", -1, 0, 1},
      {L"ab", L"ab", -1, 0, 0},
      // Which side still has characters decides, as callers expect.
      {L"abc", L"ab", -1, 0, -1},
      {L"ab", L"abc", -1, 0, 1},
      {L"ab", L"abc", 2, 0, 0},
      {L"Dir", L"dir", -1, L'/', -1},
      {L"a\\b", L"a/b", -1, L'/', 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, vfs_path_ncompare(c.a, c.b, c.count, c.sep)) << c.a << " vs " << c.b;
  // The narrow form takes no separator and behaves as with 0: case is ignored and both slashes are
  // equal.
  EXPECT_EQ(0, vfs_path_ncompare_a("C:/DIR", "c:\\dir", -1));
  EXPECT_EQ(1, vfs_path_ncompare_a("b", "a", -1));
}

// Below means strictly below, so a folder is not below itself. A common beginning is not enough:
// "C:\\ab" starts with "C:\\a", but a separator has to follow there. Nothing is below an empty
// folder name.
TEST(PathCompare, IsBelow) {
  struct Case {
    const wchar_t* dir;
    const wchar_t* path;
    wchar_t sep;
    int expected;
  } cases[] = {
      {L"C:\\a", L"C:\\a\\b", 0, 1},
      {L"C:\\a", L"c:/A/b", 0, 1},
      {L"C:\\a", L"C:\\ab", 0, 0},
      {L"C:\\a", L"C:\\a", 0, 0},
      {L"/home/u", L"/home/u/x", L'/', 1},
      {L"/home/u", L"/home/U/x", L'/', 0},
      {L"/home/u", L"/home/u\\x", L'/', 0},
      // The root ends with its separator; everything else is below it.
      {L"/", L"/x", L'/', 1},
      {L"/", L"/", L'/', 0},
      {L"", L"/x", L'/', 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, vfs_path_is_below(c.dir, c.path, c.sep)) << c.dir << " / " << c.path;
}

TEST(Wildcard, Table) {
  struct Case {
    // "*.*" and "*." also match a name without a dot, while "*.txt" still needs its extension. A
    // backslash or a '/' makes the next character literal, so these patterns are for single names
    // and not for paths.
    const wchar_t* pattern;
    // "a.gz.gz" makes the star try again: the first ".gz" fits but does not end the name, so the
    // match has to move on to the second.
    const wchar_t* name;
    int flags;
    // The function returns 0 for a match; the table holds the plain answer and the check converts
    // it.
    bool matches;
  } cases[] = {
      {L"*.txt", L"README", 0, false},
      {L"*", L"README", 0, true},
      {L"*.*", L"README", 0, true},
      {L"*.", L"README", 0, true},
      {L"Makefile", L"Makefile", 0, true},
      {L"Makefile", L"Makefile2", 0, false},
      {L"[a-c]*", L"beta", 0, true},
      {L"[a-c]*", L"Beta", 0, false},
      {L"[a-c]*", L"Beta", VFS_MATCH_IGNORE_CASE, true},
      {L"*READ*", L"readme.txt", VFS_MATCH_IGNORE_CASE, true},
      {L"*READ*", L"readme.txt", 0, false},
      {L"a?c", L"abc", 0, true},
      {L"a?c.x", L"ac.x", 0, false},
      {L"*?", L"a.b", 0, true},
      {L"*??.b", L"a.b", 0, false},
      {L"*a*b", L"xaxxb", 0, true},
      {L"*a*b.t", L"xaxxc.t", 0, false},
      {L"*.gz", L"a.gz.gz", 0, true},
      {L"*.tar.gz", L"x.tar.gz", 0, true},
      // Classes: negation, reversed ranges, escapes, malformed classes.
      {L"[!a]*", L"abc", 0, false},
      {L"[^a]*", L"bcd", 0, true},
      {L"[c-a]x", L"bx", 0, true},
      {L"[\\]]", L"]", 0, true},
      {L"[a\\-]z", L"-z", 0, true},
      {L"[]x", L"x", 0, false},
      {L"[abc", L"a", 0, false},
      {L"[a-]", L"a", 0, false},
      {L"*[a-", L"xa", 0, false},
      // Escapes make a character literal; a trailing escape never matches.
      {L"\\*", L"*", 0, true},
      {L"\\*", L"x", 0, false},
      {L"/?x", L"?x", 0, true},
      {L"a\\", L"a", 0, false},
      // Host names with characters that are special elsewhere.
      {L"*\\\\*", L"a\\b", 0, true},
      {L"*|*", L"a|b", 0, true},
      {L"*:*", L"c:d", 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.matches, vfs_wildcard_match(c.pattern, c.name, c.flags) == 0)
        << c.pattern << " ~ " << c.name;
}

// ---------------------------------------------------------------- roots

TEST(PathRoots, Tests) {
  // True only for the three characters letter, colon and separator; one more or one fewer makes it
  // something else.
  EXPECT_EQ(1, vfs_path_is_drive_root(L"C:\\"));
  EXPECT_EQ(1, vfs_path_is_drive_root(L"C:/"));
  EXPECT_EQ(0, vfs_path_is_drive_root(L"C:\\x"));
  EXPECT_EQ(0, vfs_path_is_drive_root(L"C:"));

  // With 1 the text must be the drive and nothing more. With 0 a path may follow, but it has to
  // start with a separator, which is why "C:x" fails below.
  EXPECT_EQ(1, vfs_path_is_drive(L"C:", 1));
  EXPECT_EQ(1, vfs_path_is_drive(L"C:\\Windows", 0));
  EXPECT_EQ(0, vfs_path_is_drive(L"C:\\Windows", 1));
  EXPECT_EQ(0, vfs_path_is_drive(L"C:x", 0));

  EXPECT_EQ(1, vfs_path_is_drive_absolute(L"C:\\", 1));
  EXPECT_EQ(0, vfs_path_is_drive_absolute(L"C:\\x", 1));
  EXPECT_EQ(1, vfs_path_is_drive_absolute(L"c:/x", 0));
  // The drive has to be a letter; a digit in its place is refused.
  EXPECT_EQ(0, vfs_path_is_drive_absolute(L"1:\\", 0));

  // This test takes no separator and accepts the absolute forms of both kinds of system. A single
  // leading '\\' is not enough, although a single '/' is.
  for (const wchar_t* p : {L"/home", L"/", L"\\\\srv", L"//srv", L"C:\\x", L"C:"})
    EXPECT_EQ(1, vfs_path_is_absolute(p)) << p;
  for (const wchar_t* p : {L"rel", L"\\x", L"", L"a/b"}) EXPECT_EQ(0, vfs_path_is_absolute(p)) << p;

  for (const wchar_t* p : {L"\\\\srv\\share", L"\\\\srv\\share\\", L"//a/b"})
    EXPECT_EQ(1, vfs_path_is_share_root(p)) << p;
  // A share root needs a server and a share, both non-empty, with at most one separator after
  // them. In the last case the server name is missing.
  for (const wchar_t* p :
       {L"\\\\srv\\share\\x", L"\\\\srv\\share\\\\", L"\\\\srv", L"\\\\srv\\", L"\\\\\\share"})
    EXPECT_EQ(0, vfs_path_is_share_root(p)) << p;
}

TEST(PathRoots, RootPart) {
  struct Case {
    const wchar_t* path;
    wchar_t sep;
    // Includes the separator that ends the root if there is one: "\\\\srv\\share\\" is 2 + 3 + 1 +
    // 5 + 1 = 12, and 11 without it. Under '/' only the first '/' counts, so "C:/x" has no root
    // and "//srv/x" has one of length 1.
    size_t length;
  } cases[] = {
      {L"C:\\x", 0, 3},
      {L"\\\\srv\\share\\dir", 0, 12},
      {L"\\\\srv\\share", 0, 11},
      {L"\\\\srv", 0, 5},
      {L"\\\\", 0, 2},
      {L"rel", 0, 0},
      {L"/home", L'/', 1},
      {L"C:/x", L'/', 0},
      {L"//srv/x", L'/', 1},
  };
  for (const auto& c : cases) {
    wchar_t out[32];
    EXPECT_EQ(c.length, vfs_path_root_part(c.path, out, 32, c.sep)) << c.path;
    EXPECT_EQ(std::wstring(c.path, c.length), out) << c.path;
  }
  wchar_t small[3] = L"x";
  // "C:\\" needs 4 places with the terminator. The length 3 is returned all the same, so a caller
  // has to compare it with the size of its buffer to notice that nothing was copied.
  EXPECT_EQ(3u, vfs_path_root_part(L"C:\\x", small, 3));
  EXPECT_STREQ(L"", small) << "a root that does not fit is not cut";
}

// ---------------------------------------------------------------- the host

TEST(HostQueries, ExistsDirFile) {
  pvx_test::TempDir tmp;
  // Names that other systems would refuse or split, and one that is not
  // valid UTF-8 (byte 0xFF, U+DCFF inside the program).
  for (const char* name : {"a\\b|c:d*", "bad\xff"}) {
    pvx_test::write_file(tmp.file(name), "x");
    std::wstring w = tmp.wfile(name);
    EXPECT_EQ(1, vfs_host_exists(w.c_str())) << name;
    EXPECT_EQ(1, vfs_host_is_file(w.c_str())) << name;
    EXPECT_EQ(0, vfs_host_is_dir(w.c_str())) << name;
  }
  // The byte becomes 0xDC00 + 0xFF. Valid UTF-8 does not produce such a value, so it cannot be
  // mistaken for a real character of the name.
  EXPECT_EQ(L'\xDCFF', tmp.wfile("bad\xff").back());
  ASSERT_EQ(0, ::mkdir(tmp.file("sub").c_str(), 0700));
  std::wstring sub = tmp.wfile("sub");
  EXPECT_EQ(1, vfs_host_exists(sub.c_str()));
  EXPECT_EQ(1, vfs_host_is_dir(sub.c_str()));
  EXPECT_EQ(0, vfs_host_is_file(sub.c_str()));
  std::wstring missing = tmp.wfile("missing");
  EXPECT_EQ(0, vfs_host_exists(missing.c_str()));
  EXPECT_EQ(0, vfs_host_is_dir(missing.c_str()));
  EXPECT_EQ(0, vfs_host_is_file(missing.c_str()));
  // An empty path is not taken for the current folder.
  EXPECT_EQ(0, vfs_host_exists(L""));
}

// ---------------------------------------------------------------- outside names

TEST(NameIsSafe, Table) {
  struct Case {
    // May have several components, each of them checked; one trailing separator is accepted, a
    // leading or doubled one is not. "C:evil" and "a/c:x" are refused even under '/', where a
    // colon is otherwise an ordinary character.
    const wchar_t* name;
    // Decides what counts as a component: "a\\..\\b" is one name under '/', but under '\\' it
    // contains "..", and the answer changes from 1 to 0. 0 splits at the backslash too.
    wchar_t sep;
    int safe;
  } cases[] = {
      {L"a/b.txt", L'/', 1},
      {L"dir/", L'/', 1},
      {L"...", L'/', 1},
      {L"a..b/..c", L'/', 1},
      // '\\' is part of a host name: this is one harmless file name.
      {L"a\\..\\b", L'/', 1},
      {L"", L'/', 0},
      {L"/", L'/', 0},
      {L".", L'/', 0},
      {L"..", L'/', 0},
      {L"a/../b", L'/', 0},
      {L"a/./b", L'/', 0},
      {L"../x", L'/', 0},
      {L"/etc/passwd", L'/', 0},
      {L"a//b", L'/', 0},
      {L"C:evil", L'/', 0},
      {L"a/c:x", L'/', 0},
      {L"a\\..\\b", L'\\', 0},
      {L"\\x", L'\\', 0},
      {L"..\\x", 0, 0},
      {L"sub\\x.txt", 0, 1},
      {L"C:\\x", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.safe, vfs_name_is_safe(c.name, c.sep)) << c.name;
  EXPECT_EQ(0, vfs_name_is_safe(nullptr, L'/'));
}

TEST(NameIsSafe, OneComponentRefusesWhatCouldLeaveAFolder) {
  const struct {
    // No separator is passed here, so both slashes are refused whatever the file system. Line
    // breaks and tabs are refused as well, while a blank is accepted.
    const wchar_t* name;
    int safe;
  } cases[] = {
      {L"readme.txt", 1}, {L"...", 1}, {L"..x", 1},  {L"a b", 1}, {L"", 0},    {L".", 0},
      {L"..", 0},         {L"a/b", 0}, {L"a\\b", 0}, {L"/", 0},   {L"x\n", 0}, {L"tab\there", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.safe, vfs_component_is_safe(c.name, wcslen(c.name))) << c.name;
  // A null name is refused whatever length comes with it, so the length must not lead to a read.
  EXPECT_EQ(0, vfs_component_is_safe(nullptr, 3));
}

}  // namespace
