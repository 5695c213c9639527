// The read-only archive drivers seen as file systems: ARJ archives,
// cabinets, installer packages, compound files and RAR archives entered by
// path and on an open file, listed, stat'ed and read, every change refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_ro.h"
#include "archive/ro_drivers.h"
#include "archive_test_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_memory.h"
#include "ole_fixture.h"
#include "platform/fsname.h"
#include "support/source_tree.h"

using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

const std::string kFixtures = pvx_test::source_path("tests/archive/fixtures/");

struct Context {
  TempDir dir;
  vfs_context* context = nullptr;
  Context() { context = vfs_context_create(dir.wfile("scratch").c_str()); }
  ~Context() { vfs_context_destroy(&context); }
  // Files left in the scratch folder below `sub` (member copies).
  size_t scratch_files(const std::string& sub) const {
    return pvx_test::read_tree(dir.file("scratch/" + sub)).size();
  }
};

struct Listed {
  bool dir;
  uint64_t size;
};

// Every entry below `path`, as member path ('/' between folders) -> kind, size.
void walk(vfs_fs* fs, const std::wstring& path, const std::string& prefix,
          std::map<std::string, Listed>* out) {
  vfs_finder* f = fs->type->find_first(fs, path.c_str());
  if (!f) return;
  auto entry = std::make_unique<vfs_entry>();
  while (f->next(f, entry.get()) == 0) {
    const std::string name = pvx_name_to_native(entry->name);
    const bool dir = vfs_entry_is_dir(fs->stat_layout, entry.get());
    (*out)[prefix + name] = Listed{dir, vfs_entry_size(fs->stat_layout, entry.get())};
    if (dir) {
      const wchar_t sep = static_cast<wchar_t>(fs->type->separator);
      walk(fs, path.empty() ? entry->name : path + sep + entry->name, prefix + name + "/", out);
    }
  }
  f->close(&f);
}

std::map<std::string, Listed> listing(vfs_fs* fs) {
  std::map<std::string, Listed> out;
  walk(fs, L"", "", &out);
  return out;
}

// The member's bytes through the file system, or "<null>" when it does not
// open and "<error>" when a read fails.
std::string read_member(vfs_fs* fs, const std::wstring& path) {
  vfs_file* f = fs->type->open_file(fs, path.c_str(), VFS_MODE_READ_EXISTING, nullptr);
  if (!f) return "<null>";
  std::string out;
  char buffer[7000];
  size_t got;
  while ((got = f->ops->read(f, buffer, sizeof buffer)) > 0) out.append(buffer, got);
  const bool failed = f->ops->error && f->ops->error(f);
  f->ops->close(&f);
  return failed ? "<error>" : out;
}

int printf_to(vfs_file* f, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = f->ops->vprintf(f, format, args);
  va_end(args);
  return result;
}

struct Kind {
  const char* label;
  const vfs_fs_type* type;
  std::string container;  // host path
  // member path as the file system names it ('/' between folders) -> bytes
  std::map<std::string, std::string> members;
  std::vector<std::string> folders;
};

std::wstring wide(const std::string& s) { return pvx_name_from_native(s.c_str()); }

std::wstring in_fs(const vfs_fs* fs, std::string path) {
  if (fs->type->separator == L'\\')
    for (char& c : path)
      if (c == '/') c = '\\';
  return wide(path);
}

// One archive of each kind, made by the peer tools, with what it holds.
std::vector<Kind> make_kinds(const TempDir& dir) {
  std::vector<Kind> kinds;
  const std::string one = "first file\n", two = pvx_test::text_bytes(70000, 2),
                    three = pvx_test::noise_bytes(30000, 3);
  EXPECT_EQ(run_in(dir.path(), "mkdir -p src/sub/deeper").status, 0);
  write_file(dir.file("src/one.txt"), one);
  write_file(dir.file("src/sub/two.txt"), two);
  write_file(dir.file("src/sub/deeper/three.bin"), three);
  const std::map<std::string, std::string> tree = {
      {"one.txt", one}, {"sub/two.txt", two}, {"sub/deeper/three.bin", three}};

  pvx_test::RunResult r = run_in(dir.path() + "/src", "arj a -r -y -m1 ../t.arj '*'");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  kinds.push_back({"arj", &g_arjFsType, dir.file("t.arj"), tree, {"sub", "sub/deeper"}});

  r = run_in(dir.path() + "/src", "gcab -cz ../t.cab one.txt sub/two.txt sub/deeper/three.bin");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  kinds.push_back({"cab", &g_cabFsType, dir.file("t.cab"), tree, {"sub", "sub/deeper"}});

  write_file(dir.file("hello.txt"), "hello from msi\n");
  write_file(dir.file("data.bin"), three);
  r = run_in(dir.path(), "wixl -o t.msi " + shell_quote(kFixtures + "msi/streams.wxs"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  kinds.push_back({"msi", &g_msiFsType, dir.file("t.msi"), {{"Binary.Blob", three}}, {}});

  EXPECT_TRUE(pvx_test::write_ole_file(dir.file("t.ole"), {{"WordDocument", one},
                                                           {"ObjectPool\\", "", 0},
                                                           {"ObjectPool\\Inner\\", "", 0},
                                                           {"ObjectPool\\Inner\\Data", two}}));
  kinds.push_back({"ole",
                   &g_oleFsType,
                   dir.file("t.ole"),
                   {{"WordDocument", one}, {"ObjectPool/Inner/Data", two}},
                   {"ObjectPool", "ObjectPool/Inner"}});

  // rar.rar of the shared fixtures: checked against lsar in the reader's
  // tests; here its plain members as the driver delivers them.
  kinds.push_back({"rar", &g_rarFsType, kFixtures + "rar/rar5_stored.rar", {}, {}});
  return kinds;
}

TEST(ReadOnlyDrivers, EveryKindListsStatsAndReadsItsMembersAndRefusesChanges) {
  Context c;
  const std::vector<Kind> kinds = make_kinds(c.dir);
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.label);
    vfs_fs* fs = k.type->open(c.context, nullptr, wide(k.container).c_str(), VFS_MODE_READ_EXISTING,
                              nullptr);
    ASSERT_NE(fs, nullptr);
    const std::map<std::string, Listed> listed = listing(fs);
    uint64_t sum = 0;
    for (const auto& m : listed)
      if (!m.second.dir) sum += m.second.size;
    for (const auto& m : k.members) {
      SCOPED_TRACE(m.first);
      ASSERT_TRUE(listed.count(m.first));
      EXPECT_FALSE(listed.at(m.first).dir);
      EXPECT_EQ(listed.at(m.first).size, m.second.size());
      EXPECT_EQ(read_member(fs, in_fs(fs, m.first)), m.second);
    }
    // A package is one flat folder of its streams, control characters kept.
    if (k.type == &g_msiFsType) {
      EXPECT_TRUE(listed.count("\005SummaryInformation"));
      EXPECT_TRUE(listed.count("data.cab"));
    }
    for (const std::string& folder : k.folders) {
      ASSERT_TRUE(listed.count(folder)) << folder;
      EXPECT_TRUE(listed.at(folder).dir);
    }
    // Every file of the listing reads whole, with the size listed.
    for (const auto& m : listed) {
      if (m.second.dir) continue;
      SCOPED_TRACE(m.first);
      const std::string bytes = read_member(fs, in_fs(fs, m.first));
      EXPECT_EQ(bytes.size(), m.second.size) << bytes.substr(0, 40);
    }

    // The container itself is a folder; a path not in it is not there.
    vfs_entry e;
    ASSERT_EQ(fs->type->stat(fs, L"", &e), 0);
    EXPECT_TRUE(vfs_entry_is_dir(fs->stat_layout, &e));
    EXPECT_EQ(fs->type->stat(fs, L"no such member", &e), -1);
    EXPECT_EQ(fs->type->open_file(fs, L"no such member", VFS_MODE_READ_EXISTING, nullptr), nullptr);

    // Disk space: the sum of the member sizes; every out argument may be null.
    uint64_t total = 1, free_bytes = 1, dirs = 0, files = 0;
    EXPECT_EQ(fs->type->get_disk_space(fs, &total, &free_bytes, &dirs, &files), 0);
    EXPECT_EQ(total, sum);
    EXPECT_EQ(free_bytes, 0u);
    EXPECT_EQ(fs->type->get_disk_space(fs, nullptr, nullptr, nullptr, nullptr), 0);

    // Nothing changes.
    const std::wstring some =
        in_fs(fs, k.members.empty() ? listed.begin()->first : k.members.begin()->first);
    EXPECT_EQ(fs->type->is_read_only(fs), 1);
    EXPECT_EQ(fs->type->open_file(fs, some.c_str(), VFS_MODE_UPDATE, nullptr), nullptr);
    EXPECT_EQ(fs->type->open_file(fs, L"new.txt", VFS_MODE_NEW, nullptr), nullptr);
    EXPECT_EQ(fs->type->mkdir(fs, L"folder", 0), -1);
    EXPECT_EQ(fs->type->remove(fs, some.c_str()), -1);
    EXPECT_EQ(fs->type->rename(fs, some.c_str(), L"other"), -1);
    vfs_file* member = fs->type->open_file(fs, some.c_str(), VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(member, nullptr);
    EXPECT_LE(printf_to(member, L"%ls", L"text"), 0);
    member->ops->close(&member);
    fs->type->release(&fs);
  }
  // Member copies made for reading are gone once their files are closed.
  EXPECT_EQ(c.scratch_files("cab"), 0u);
  EXPECT_EQ(c.scratch_files("rar"), 0u);
}

TEST(ReadOnlyDrivers, ContainersInsideAnotherFileSystemOpenOnTheFile) {
  Context c;
  const std::vector<Kind> kinds = make_kinds(c.dir);
  vfs_fs* memory = vfs_memory_open(c.context, nullptr, L"ROOT", 0, nullptr);
  ASSERT_NE(memory, nullptr);
  for (const Kind& k : kinds) {
    if (k.members.empty()) continue;
    SCOPED_TRACE(k.label);
    const std::string bytes = read_file(k.container);
    vfs_file* inner =
        vfs_memory_add_buffer(memory, wide(k.label).c_str(), bytes.data(), bytes.size());
    ASSERT_NE(inner, nullptr);
    vfs_fs* fs = k.type->open_on_file(inner);
    ASSERT_NE(fs, nullptr);
    for (const auto& m : k.members)
      EXPECT_EQ(read_member(fs, in_fs(fs, m.first)), m.second) << m.first;
    fs->type->release(&fs);  // closes the container too
  }
  // A file of another kind is refused, and stays the caller's.
  const std::string text = "no archive at all";
  for (const Kind& k : kinds) {
    vfs_file* inner = vfs_memory_add_buffer(memory, L"plain.txt", text.data(), text.size());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(k.type->open_on_file(inner), nullptr) << k.label;
    inner->ops->close(&inner);
  }
  vfs_memory_release(&memory);
}

// Opens a container by path; null when the driver refuses it.
vfs_fs* open_path(const Context& c, const vfs_fs_type* type, const std::string& path) {
  return type->open(c.context, nullptr, wide(path).c_str(), VFS_MODE_READ_EXISTING, nullptr);
}

TEST(ReadOnlyDrivers, CabinetMembersOpenedTwiceGetCopiesOfTheirOwn) {
  Context c;
  write_file(c.dir.file("a.txt"), pvx_test::text_bytes(50000, 9));
  ASSERT_EQ(
      run_in(c.dir.path(), "mkdir Sub && cp a.txt Sub/B.txt && gcab -cz t.cab a.txt Sub/B.txt")
          .status,
      0);
  vfs_fs* fs = open_path(c, &g_cabFsType, c.dir.file("t.cab"));
  ASSERT_NE(fs, nullptr);
  const std::string want = read_file(c.dir.file("a.txt"));
  // Letter case and either slash find the stored name.
  vfs_file* one = fs->type->open_file(fs, L"sub/b.TXT", VFS_MODE_READ_EXISTING, nullptr);
  vfs_file* two = fs->type->open_file(fs, L"SUB\\B.txt", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(c.scratch_files("cab"), 2u);
  // Reading one to its end does not move or rewrite the other.
  std::string a(want.size(), 0), b(want.size(), 0);
  ASSERT_EQ(one->ops->read(one, &a[0], 1000), 1000u);
  ASSERT_EQ(two->ops->read(two, &b[0], want.size()), want.size());
  ASSERT_EQ(one->ops->read(one, &a[1000], want.size() - 1000), want.size() - 1000);
  EXPECT_TRUE(a == want);
  EXPECT_TRUE(b == want);
  vfs_entry e;
  ASSERT_EQ(one->ops->stat(one, &e), 0);
  EXPECT_EQ(e.dos.size, want.size());
  one->ops->close(&one);
  EXPECT_EQ(c.scratch_files("cab"), 1u);
  two->ops->close(&two);
  EXPECT_EQ(c.scratch_files("cab"), 0u);
  fs->type->release(&fs);
}

TEST(ReadOnlyDrivers, DamagedOrRefusedMembersFailWithWordsNeverShort) {
  Context c;
  // An ARJ member whose compressed data are damaged.
  write_file(c.dir.file("a.txt"), pvx_test::text_bytes(40000, 4));
  ASSERT_EQ(run_in(c.dir.path(), "arj a -y -m1 t.arj a.txt").status, 0);
  std::string arj = read_file(c.dir.file("t.arj"));
  arj[arj.size() / 2] ^= 0x55;
  write_file(c.dir.file("bad.arj"), arj);
  vfs_fs* fs = open_path(c, &g_arjFsType, c.dir.file("bad.arj"));
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(read_member(fs, L"a.txt"), "<error>");
  EXPECT_NE(std::wstring(vfs_fs_error(fs)), L"");
  fs->type->release(&fs);

  // A damaged header ends the listing: what came before is listed, and no
  // folder passes for complete.
  ASSERT_EQ(run_in(c.dir.path(), "cp a.txt b.txt && arj a -y -m0 two.arj a.txt b.txt").status, 0);
  std::string two = read_file(c.dir.file("two.arj"));
  const size_t second = two.find("b.txt");
  ASSERT_NE(second, std::string::npos);
  two[second] = 'x';  // the header CRC no longer matches
  write_file(c.dir.file("cut.arj"), two);
  fs = open_path(c, &g_arjFsType, c.dir.file("cut.arj"));
  ASSERT_NE(fs, nullptr);
  vfs_finder* finder = fs->type->find_first(fs, L"");
  ASSERT_NE(finder, nullptr);
  auto entry = std::make_unique<vfs_entry>();
  std::vector<std::wstring> names;
  while (finder->next(finder, entry.get()) == 0) names.push_back(entry->name);
  EXPECT_EQ(names, std::vector<std::wstring>{L"a.txt"});
  EXPECT_EQ(finder->failed, 1u);
  finder->close(&finder);
  fs->type->release(&fs);

  // A cabinet whose block checksum no longer matches.
  ASSERT_EQ(run_in(c.dir.path(), "gcab -cz t.cab a.txt").status, 0);
  std::string cab = read_file(c.dir.file("t.cab"));
  cab[cab.size() - 100] ^= 0x10;
  write_file(c.dir.file("bad.cab"), cab);
  fs = open_path(c, &g_cabFsType, c.dir.file("bad.cab"));
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(read_member(fs, L"a.txt"), "<null>");
  EXPECT_NE(std::wstring(vfs_fs_error(fs)), L"");
  fs->type->release(&fs);
  EXPECT_EQ(c.scratch_files("cab"), 0u);

  // Enciphered RAR members are listed; their copy fails and says why, the
  // others read.
  fs = open_path(c, &g_rarFsType, kFixtures + "rar/rar4_encrypted.rar");
  ASSERT_NE(fs, nullptr);
  const auto listed = listing(fs);
  EXPECT_EQ(listed.size(), 4u);
  EXPECT_EQ(read_member(fs, L"a.txt").size(), listed.at("a.txt").size);
  EXPECT_EQ(read_member(fs, L"b.txt"), "<null>");
  EXPECT_NE(std::wstring(vfs_fs_error(fs)).find(L"enciphered"), std::wstring::npos)
      << vfs_fs_error(fs);
  EXPECT_EQ(read_member(fs, L"c.txt").size(), listed.at("c.txt").size);
  fs->type->release(&fs);
  EXPECT_EQ(c.scratch_files("rar"), 0u);
}

// The program's password prompt as the library's hook sees it: the member
// it was asked for, and the answers it gives in turn (null: the user cancels).
struct PromptScript {
  std::vector<const wchar_t*> answers;
  std::vector<std::wstring> asked;
  static PromptScript* current;
  static int prompt(const char*, const wchar_t* member, wchar_t** answer, void*) {
    PromptScript* s = current;
    s->asked.push_back(member);
    const size_t turn = s->asked.size() - 1;
    if (turn >= s->answers.size() || !s->answers[turn]) return 0;
    free(*answer);
    *answer = wcsdup(s->answers[turn]);
    return 1;
  }
};
PromptScript* PromptScript::current = nullptr;

TEST(ReadOnlyDrivers, GarbledArjMembersAskThePasswordPromptOfTheProgram) {
  Context c;
  const std::string text = pvx_test::text_bytes(30000, 31);
  write_file(c.dir.file("g.txt"), text);
  write_file(c.dir.file("h.txt"), "second member\n");
  ASSERT_EQ(run_in(c.dir.path(), "arj a -y -m1 -gsecret g.arj g.txt h.txt").status, 0);
  struct Case {
    const wchar_t* preset;
    std::vector<const wchar_t*> answers;
    bool reads;                       // the first member
    std::vector<std::wstring> asked;  // prompts while reading both members
  } cases[] = {
      // Asked once for the archive.
      {nullptr, {L"secret"}, true, {L"g.txt"}},
      // The preset password serves without asking.
      {L"secret", {}, true, {}},
      // A wrong password shows only at the member's end (its CRC): that
      // member fails, and the next one asks.
      {L"wrong", {L"secret"}, false, {L"h.txt"}},
      {nullptr, {L"wrong", L"secret"}, false, {L"g.txt", L"h.txt"}},
      // Cancelled: never data.
      {nullptr, {nullptr, nullptr}, false, {L"g.txt", L"h.txt"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << (k.preset ? "preset" : "no preset") << " " << k.answers.size() << " answers");
    PromptScript script{k.answers, {}};
    PromptScript::current = &script;
    vfs_set_password_prompt(PromptScript::prompt);
    g_vfsPresetPassword = k.preset;
    vfs_fs* fs = open_path(c, &g_arjFsType, c.dir.file("g.arj"));
    ASSERT_NE(fs, nullptr);
    const std::string got = read_member(fs, L"g.txt");
    if (k.reads) {
      EXPECT_TRUE(got == text);
    } else {
      EXPECT_TRUE(got == "<null>" || got == "<error>") << got.size();
      EXPECT_NE(std::wstring(vfs_fs_error(fs)).find(L"password"), std::wstring::npos)
          << vfs_fs_error(fs);
    }
    const std::string second = read_member(fs, L"h.txt");
    EXPECT_EQ(second == "second member\n", k.answers.size() != 2 || k.answers[1] != nullptr);
    EXPECT_EQ(script.asked, k.asked);
    fs->type->release(&fs);
  }
  vfs_set_password_prompt(nullptr);
  g_vfsPresetPassword = nullptr;
  PromptScript::current = nullptr;
}

TEST(ReadOnlyDrivers, HostileContainersFailCleanly) {
  Context c;
  struct Case {
    const vfs_fs_type* type;
    std::string file;
  } cases[] = {
      {&g_rarFsType, "rar/rar_invalid1.rar"},
      {&g_rarFsType, "rar/rar_noeof.rar"},
      {&g_rarFsType, "rar/rar_overflow.rar"},
      {&g_rarFsType, "rar/rar_symlink_huge.rar"},
      {&g_rarFsType, "rar/rar5_truncated_huff.rar"},
      {&g_rarFsType, "rar/rar5_encrypted.rar"},
      {&g_cabFsType, "cab/cab_lzx_oob.cab"},
      {&g_cabFsType, "cab/cab_skip_malformed.cab"},
      {&g_cabFsType, "cab/fuzz.cab"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    vfs_fs* fs = open_path(c, k.type, kFixtures + k.file);
    if (!fs) continue;  // refused at the door is clean too
    for (const auto& m : listing(fs)) {
      if (m.second.dir) continue;
      const std::string got = read_member(fs, in_fs(fs, m.first));
      // Whatever a member gives, it never gives less than it claims as data.
      if (got != "<null>" && got != "<error>") {
        EXPECT_EQ(got.size(), m.second.size) << m.first;
      }
    }
    fs->type->release(&fs);
  }
}

TEST(ReadOnlyDrivers, RarVolumeSetsAndUnixModesReadThroughTheDriver) {
  Context c;
  vfs_fs* fs = open_path(c, &g_rarFsType, kFixtures + "rar/rar_multivolume_single_file.part1.rar");
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->stat_layout, VFS_LAYOUT_STAT);
  const auto listed = listing(fs);
  ASSERT_EQ(listed.size(), 1u);
  const std::string name = listed.begin()->first;
  EXPECT_EQ(read_member(fs, wide(name)).size(), listed.begin()->second.size);
  fs->type->release(&fs);

  // rar.rar holds a folder and a link: folders are folders, names exact.
  fs = open_path(c, &g_rarFsType, kFixtures + "rar/rar.rar");
  ASSERT_NE(fs, nullptr);
  vfs_entry e;
  for (const auto& m : listing(fs)) {
    ASSERT_EQ(fs->type->stat(fs, wide(m.first).c_str(), &e), 0) << m.first;
    EXPECT_EQ(m.second.dir, (e.st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_DIR) << m.first;
  }
  fs->type->release(&fs);
}

TEST(ReadOnlyDrivers, MemberNamesThatCouldLeaveTheFolderAreLeftOut) {
  Context c;
  struct Case {
    const wchar_t* name;
    const wchar_t* found;  // the path it is listed at, or null when left out
  } cases[] = {
      {L"plain.txt", L"plain.txt"},
      {L"dir\\file.txt", L"dir\\file.txt"},
      {L"\\rooted\\file.txt", L"rooted\\file.txt"},
      {L"/slashed.txt", L"slashed.txt"},
      {L"..\\escape.txt", nullptr},
      {L"dir/../../escape2.txt", nullptr},
      {L"C:\\windows.txt", nullptr},
      {L"dir\\C:drive.txt", nullptr},
  };
  static const ro_driver driver = {
      [](ro_fs*) { return 0; },
      [](ro_fs*, const wchar_t*, int32_t) -> vfs_file* { return nullptr; }, nullptr, nullptr};
  vfs_fs* memory = vfs_memory_open(c.context, nullptr, L"ROOT", 0, nullptr);
  vfs_file* container = vfs_memory_add_buffer(memory, L"c", "x", 1);
  ASSERT_NE(container, nullptr);
  ro_fs* fs = ro_fs_new(sizeof(ro_fs), &g_cabFsType, &driver, container, VFS_LAYOUT_DOS);
  ASSERT_NE(fs, nullptr);
  fs->tree = vfs_tree_new(VFS_LAYOUT_DOS);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    vfs_entry e{};
    wcscpy(e.name, k.name);
    const int32_t node = ro_add_member(fs, &e, true, 7);
    if (!k.found) {
      EXPECT_EQ(node, -1);
      continue;
    }
    ASSERT_GE(node, 0);
    EXPECT_EQ(vfs_tree_find(fs->tree, k.found), node);
    uint64_t locator = 0;
    EXPECT_TRUE(ro_locator(fs, node, &locator));
    EXPECT_EQ(locator, 7u);
  }
  // The folder made on the way holds no locator.
  uint64_t locator = 0;
  EXPECT_FALSE(ro_locator(fs, vfs_tree_find(fs->tree, L"dir"), &locator));
  vfs_tree_free(&fs->tree);
  free(fs->locators);
  ro_fs_discard(fs);
  container->ops->close(&container);
  vfs_memory_release(&memory);
}

}  // namespace

namespace {

TEST(ReadOnlyDrivers, StreamsOfOnePackageReadInTurnAndSeekBack) {
  Context c;
  write_file(c.dir.file("hello.txt"), "hello from msi\n");
  const std::string blob = pvx_test::noise_bytes(20000, 5);
  write_file(c.dir.file("data.bin"), blob);
  ASSERT_EQ(
      run_in(c.dir.path(), "wixl -o t.msi " + shell_quote(kFixtures + "msi/streams.wxs")).status,
      0);
  for (const vfs_fs_type* type : {&g_msiFsType, &g_oleFsType}) {
    // A package is a compound file too: both drivers read its streams.
    vfs_fs* fs = open_path(c, type, c.dir.file("t.msi"));
    ASSERT_NE(fs, nullptr);
    const std::wstring name = type == &g_msiFsType ? L"binary.blob" : L"";
    if (name.empty()) {
      EXPECT_FALSE(listing(fs).empty());
      fs->type->release(&fs);
      continue;
    }
    vfs_file* a = fs->type->open_file(fs, name.c_str(), VFS_MODE_READ_EXISTING, nullptr);
    vfs_file* b = fs->type->open_file(fs, L"Binary.Blob", VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::string got_a, got_b;
    char buffer[3000];
    for (;;) {
      const size_t x = a->ops->read(a, buffer, 1000);
      got_a.append(buffer, x);
      const size_t y = b->ops->read(b, buffer, 3000);
      got_b.append(buffer, y);
      if (!x && !y) break;
    }
    EXPECT_TRUE(got_a == blob);
    EXPECT_TRUE(got_b == blob);
    EXPECT_EQ(a->ops->eof(a), 1);
    ASSERT_EQ(a->ops->seek(a, 0, SEEK_SET), 0);
    EXPECT_EQ(a->ops->read(a, buffer, 100), 100u);
    EXPECT_EQ(std::string(buffer, 100), blob.substr(0, 100));
    EXPECT_EQ(a->ops->seek(a, -1, SEEK_SET), -1);
    a->ops->close(&a);
    b->ops->close(&b);
    fs->type->release(&fs);
  }
}

}  // namespace

// A member file holds its file system: read and closed after the file
// system was released, it still reads whole, and the close lets it go.
TEST(ReadOnlyDrivers, AnOpenMemberOutlivesTheReleaseOfItsFileSystem) {
  Context c;
  for (const Kind& k : make_kinds(c.dir)) {
    if (k.members.empty()) continue;
    SCOPED_TRACE(k.label);
    vfs_fs* fs = open_path(c, k.type, k.container);
    ASSERT_NE(fs, nullptr);
    const auto& [path, bytes] = *k.members.begin();
    vfs_file* f = fs->type->open_file(fs, in_fs(fs, path).c_str(), VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(f, nullptr);
    fs->type->release(&fs);
    std::string got(bytes.size() + 10, '\0');
    size_t n = 0, piece;
    while ((piece = f->ops->read(f, got.data() + n, got.size() - n)) > 0) n += piece;
    got.resize(n);
    EXPECT_EQ(got, bytes);
    f->ops->close(&f);
  }
}
