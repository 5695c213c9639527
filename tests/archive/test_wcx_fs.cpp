// Archives of a packer plug-in as folders: listing, extracting members (in
// order, backwards, two of one name, streamed), an archive inside another
// archive, names that would lead out of the folder, and packing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_drivers.h"
#include "archive/wcx_fs.h"
#include "archive/wcx_plugin.h"
#include "driver_test_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"
#include "plugin_test_util.h"

using driver_test::names_in;
using driver_test::read_all;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// Drives the packer plug-in driver through its function table against small text archives built in
// memory, with real plug-in libraries loaded from temporary folders. The plug-in appends each call
// it receives to a log file named by an environment variable, and the tests compare that log with
// the calls they expect, so they check how members are reached as well as what is read. The
// fixture sets the variable and creates the context before a plug-in is loaded, and destroys the
// context before the plug-in list. The packing tests build a selection tree and hand the driver a
// job whose callbacks record what they are told.
std::wstring wide(const std::string& s) { return pvx_name_from_native(s.c_str()); }

// An archive of the test packer: {name, data} members, a name ending in '/'
// being a folder.
std::string tpk(const std::vector<std::pair<std::string, std::string>>& members) {
  // A folder becomes "D docs" on its own line, a file "F 3 b.txt" on a line followed directly by
  // its 3 bytes "bee". No newline ends the data, so the size alone tells where the next header
  // starts.
  std::string out = "TPK\n";
  for (const auto& m : members) {
    // back() on an empty string is undefined, so the emptiness test has to come first.
    if (!m.first.empty() && m.first.back() == '/')
      out += "D " + m.first.substr(0, m.first.size() - 1) + "\n";
    else
      out += "F " + std::to_string(m.second.size()) + " " + m.first + "\n" + m.second;
  }
  return out;
}

struct WcxFs : ::testing::Test {
  TempDir dir;
  // Must stay declared after dir, because members are initialized in order of declaration and this
  // one calls dir.file().
  std::string log = dir.file("packer.log");
  vfs_context* context = nullptr;

  void SetUp() override {
    setenv("PVX_TEST_PACKER_LOG", log.c_str(), 1);
    context = vfs_context_create(dir.wfile("scratch").c_str());
    archive_register_drivers();
  }
  void TearDown() override {
    vfs_context_destroy(&context);
    // The plug-in list and the streaming switch are globals, so what one test leaves in them would
    // reach the next test in the same process.
    wcx_destroy_list(&g_vfsPackerPlugins);
    g_wcxStreamUnpack = 0;
    unsetenv("PVX_TEST_PACKER_LOG");
  }
  // Returns void because gtest's ASSERT macros need that. The count of exactly one means
  // wcx_first_plugin later yields the plug-in installed here.
  void load(const std::string& plugin) {
    plugin_test::install(dir.file("plugins"), plugin);
    g_vfsPackerPlugins = wcx_create_list(dir.wfile("plugins").c_str());
    ASSERT_EQ(wcx_plugin_count(g_vfsPackerPlugins), 1u);
  }
  vfs_fs* open(const std::string& path) {
    return g_wcxFsType.open(context, nullptr, wide(path).c_str(), VFS_MODE_READ_EXISTING, nullptr);
  }
  // The plug-in's calls since the last look.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    // A log that does not exist yet counts as no calls, so a test can also assert that the plug-in
    // was not called.
    std::istringstream in(pvx_test::exists(log) ? read_file(log) : std::string());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    // Removing the log makes the next look start empty; without it every later comparison would
    // also see the calls already checked.
    unlink(log.c_str());
    return out;
  }
  size_t scratch_files() { return pvx_test::read_tree(dir.file("scratch/wcx")).size(); }
};

// The order matters: the numbers in the logged calls are positions in this list, so b.txt is 2 and
// d.txt is 5. The list also covers a folder with no entry of its own (other), a base name used
// twice (a.txt) and an empty member (c.txt).
const std::vector<std::pair<std::string, std::string>> kMembers = {
    {"docs/", ""}, {"docs/a.txt", "first a"}, {"b.txt", "bee"}, {"other/a.txt", "second a"},
    {"c.txt", ""}, {"d.txt", "dee"}};

TEST_F(WcxFs, ListsAndExtractsThroughWideOrNarrowEntryPoints) {
  for (const char* plugin : {"tpk_wide.wcx", "tpk_ansi.wcx"}) {
    SCOPED_TRACE(plugin);
    wcx_destroy_list(&g_vfsPackerPlugins);
    // A new folder for each round keeps the list down to the one plug-in under test.
    TempDir plugins;
    plugin_test::install(plugins.path(), plugin);
    g_vfsPackerPlugins = wcx_create_list(plugins.wpath().c_str());
    write_file(dir.file("a.tpk"), tpk(kMembers));
    vfs_fs* fs = open(dir.file("a.tpk"));
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(wcx_plugin_name(fs), wide(plugin));
    // The pane names the archive's file system by the plug-in.
    wchar_t typeName[260] = L"";
    ASSERT_GE(fs->type->get_type_name(fs, typeName, 260), 0);
    EXPECT_EQ(std::wstring(typeName), wide(plugin));
    EXPECT_EQ(names_in(fs, L""),
              (std::set<std::wstring>{L"docs", L"b.txt", L"other", L"c.txt", L"d.txt"}));
    EXPECT_EQ(names_in(fs, L"docs"), std::set<std::wstring>{L"a.txt"});
    vfs_entry entry;
    ASSERT_EQ(fs->type->stat(fs, L"other\\a.txt", &entry), 0);
    EXPECT_EQ(entry.dos.size, 8u);
    EXPECT_EQ(entry.dos.attrib, 0x20u);
    // The two plug-ins give the time in different forms. The wide one is expected to yield Unix
    // seconds; the other yields packed DOS fields: year 1980 + 45, month 6, day 15, and 12:30:00.
    EXPECT_EQ(entry.dos.time_write,
              std::string(plugin) == "tpk_wide.wcx"
                  ? 1700000000
                  : vfs_dos_date_time_to_time((45 << 9) | (6 << 5) | 15, (12 << 11) | (30 << 5)));
    EXPECT_EQ(read_all(fs, L"other\\a.txt"), "second a");
    EXPECT_EQ(read_all(fs, L"c.txt"), "");
    EXPECT_EQ(read_all(fs, L"missing.txt"), "<missing>");
    // An archive opened for reading refuses both a new member and a removal.
    EXPECT_EQ(fs->type->open_file(fs, L"b.txt", VFS_MODE_NEW, nullptr), nullptr);
    EXPECT_EQ(fs->type->remove(fs, L"b.txt"), -1);
    fs->type->release(&fs);
    EXPECT_EQ(scratch_files(), 0u);
    calls();
  }
}

// The plug-in reads forward only: an earlier member reopens the archive, a
// later one goes on with the open handle.
TEST_F(WcxFs, ReopensOnlyForAnEarlierMember) {
  load("tpk_wide.wcx");
  write_file(dir.file("a.tpk"), tpk(kMembers));
  vfs_fs* fs = open(dir.file("a.tpk"));
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(names_in(fs, L"").size(), 5u);
  // Listing opens with mode 0 and passes over the members without extracting. The folder at
  // position 0 leaves no line, so the skips run from 1 to 5.
  EXPECT_EQ(calls(), (std::vector<std::string>{"can-handle", "open 0", "wide", "skip 1", "skip 2",
                                               "skip 3", "skip 4", "skip 5", "close"}));
  EXPECT_EQ(read_all(fs, L"b.txt"), "bee");
  EXPECT_EQ(read_all(fs, L"d.txt"), "dee");
  // One open serves both reads: after "extract 2" the handle stays where it is, and d.txt is
  // reached by skipping 3 and 4. No "close" appears, since the handle is kept for the next read.
  EXPECT_EQ(calls(), (std::vector<std::string>{"open 1", "wide", "skip 1", "extract 2", "skip 3",
                                               "skip 4", "extract 5"}));
  // Position 1 lies behind the handle, which has already passed 5, so it has to be closed and the
  // archive opened again.
  EXPECT_EQ(read_all(fs, L"docs\\a.txt"), "first a");
  EXPECT_EQ(calls(), (std::vector<std::string>{"close", "open 1", "wide", "extract 1"}));
  fs->type->release(&fs);
  EXPECT_EQ(calls(), std::vector<std::string>{"close"});
}

// Unloading the plug-ins (an options change) while an archive of one is
// open keeps the library until the archive is left.
TEST_F(WcxFs, AnOpenArchiveKeepsItsPluginLoaded) {
  load("tpk_wide.wcx");
  write_file(dir.file("a.tpk"), tpk(kMembers));
  vfs_fs* fs = open(dir.file("a.tpk"));
  ASSERT_NE(fs, nullptr);
  // Drops the list's hold while fs still has its own; the read below needs the library's code to
  // be mapped still.
  wcx_destroy_list(&g_vfsPackerPlugins);
  EXPECT_TRUE(plugin_test::mapped("tpk_wide.wcx"));
  EXPECT_EQ(read_all(fs, L"b.txt"), "bee");
  fs->type->release(&fs);
  EXPECT_FALSE(plugin_test::mapped("tpk_wide.wcx"));
}

// Two members of one name in different folders, open at once, each have a
// copy of their own; closing one leaves the other's.
TEST_F(WcxFs, MembersOfOneNameNeverShareACopy) {
  load("tpk_wide.wcx");
  write_file(dir.file("a.tpk"), tpk(kMembers));
  vfs_fs* fs = open(dir.file("a.tpk"));
  ASSERT_NE(fs, nullptr);
  vfs_file* first = fs->type->open_file(fs, L"docs\\a.txt", VFS_MODE_READ_EXISTING, nullptr);
  vfs_file* second = fs->type->open_file(fs, L"other\\a.txt", VFS_MODE_READ_EXISTING, nullptr);
  // The same member a second time: copies belong to the open file and not to the member, hence
  // three scratch files for two members.
  vfs_file* again = fs->type->open_file(fs, L"docs\\a.txt", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_TRUE(first && second && again);
  EXPECT_EQ(scratch_files(), 3u);
  second->ops->close(&second);
  // Zero-filled, so the 7 bytes read are followed by a terminator for the string comparison.
  char buffer[32] = {};
  EXPECT_EQ(first->ops->read(first, buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "first a");
  first->ops->close(&first);
  again->ops->close(&again);
  EXPECT_EQ(scratch_files(), 0u);
  fs->type->release(&fs);
}

// What the plug-in lists is checked like any archive's names.
TEST_F(WcxFs, NamesLeadingOutOfTheArchiveAreLeftOut) {
  load("tpk_ansi.wcx");
  // The first name climbs out at once, the second only after entering "ok": one ".." returns to
  // the top and the next leaves it. The leading slash of the third is merely dropped, so it is
  // listed as abs.txt.
  write_file(dir.file("evil.tpk"), tpk({{"../x.txt", "out"},
                                        {"ok/../../y.txt", "out"},
                                        {"/abs.txt", "in"},
                                        {"fine.txt", "ok"}}));
  vfs_fs* fs = open(dir.file("evil.tpk"));
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(names_in(fs, L""), (std::set<std::wstring>{L"abs.txt", L"fine.txt"}));
  EXPECT_EQ(read_all(fs, L"abs.txt"), "in");
  fs->type->release(&fs);
  EXPECT_FALSE(pvx_test::exists(dir.file("x.txt")));
  EXPECT_FALSE(pvx_test::exists(dir.file("scratch/x.txt")));
}

// Without CanYouHandleThisFile the plug-in is asked to open the file; a file
// it does not open is left to the other drivers.
TEST_F(WcxFs, PluginWithoutTheQuestionIsTriedByOpening) {
  load("tpk_ansi.wcx");
  write_file(dir.file("a.tpk"), tpk(kMembers));
  write_file(dir.file("not.tpk"), "PK\3\4 not ours");
  EXPECT_EQ(open(dir.file("not.tpk")), nullptr);
  vfs_fs* fs = open(dir.file("a.tpk"));
  ASSERT_NE(fs, nullptr);
  names_in(fs, L"");
  // Nothing read the log before this, so it covers the refused file as well as the accepted one.
  const std::vector<std::string> seen = calls();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "can-handle"), 0);
  EXPECT_EQ(seen.front(), "open 0");
  fs->type->release(&fs);
}

// A big member arrives in pieces, never whole in memory.
TEST_F(WcxFs, StreamedExtractionReadsInPieces) {
  load("tpk_wide.wcx");
  g_wcxStreamUnpack = 1;
  // The extra 17 bytes make the size no whole number of mebibytes, so the last piece is a short
  // one.
  std::string big(5 * 1024 * 1024 + 17, '\0');
  // Byte 0 is 0 and byte 4096 is 1, since 4096 * 7 is a multiple of 256; neighbouring 4 KiB blocks
  // therefore differ.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  write_file(dir.file("big.tpk"), tpk({{"small", "s"}, {"big.bin", big}}));
  vfs_fs* fs = open(dir.file("big.tpk"));
  ASSERT_NE(fs, nullptr);
  EXPECT_TRUE(read_all(fs, L"big.bin") == big);
  int64_t largest = 0;
  int reads = 0;
  for (const std::string& call : calls())
    if (call.rfind("unpack-read ", 0) == 0) {
      // 12 is the length of "unpack-read ", after which the byte count stands.
      largest = std::max<int64_t>(largest, std::stoll(call.substr(12)));
      ++reads;
    }
  EXPECT_LE(largest, 1 << 20);
  // 5 MiB and 17 bytes in pieces of at most 1 MiB need at least 6 reads.
  EXPECT_GE(reads, 6);
  fs->type->release(&fs);
  EXPECT_EQ(scratch_files(), 0u);
}

// An archive inside another file system reaches the plug-in as a disk copy
// in the scratch folder, removed when the archive is left.
TEST_F(WcxFs, ArchiveInsideAZipIsCopiedForThePlugin) {
  ASSERT_TRUE(pvx_test::have_tool("zip"));
  load("tpk_wide.wcx");
  mkdir(dir.file("in").c_str(), 0755);
  write_file(dir.file("in/a.tpk"), tpk(kMembers));
  ASSERT_EQ(pvx_test::run_in(dir.file("in"), "zip -q ../outer.zip a.tpk").status, 0);
  vfs_fs* zip = g_vfsDrivers[VFS_ROW_ZIP].type->open(
      context, nullptr, dir.wfile("outer.zip").c_str(), VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(zip, nullptr);
  vfs_file* member = zip->type->open_file(zip, L"a.tpk", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(member, nullptr);
  // The test does not close member after this, and it releases fs before the zip that the member
  // came from.
  vfs_fs* fs = g_wcxFsType.open_on_file(member);
  ASSERT_NE(fs, nullptr);
  // The one file is the copy of a.tpk itself, made on opening and before any member is read.
  EXPECT_EQ(scratch_files(), 1u);
  EXPECT_EQ(read_all(fs, L"d.txt"), "dee");
  fs->type->release(&fs);
  EXPECT_EQ(scratch_files(), 0u);
  zip->type->release(&zip);
}

// The job holds a pointer to this object for its callbacks, so a copied or moved PackJob would
// report into the old one. The callbacks are lambdas without captures, which is what lets them
// convert to plain function pointers.
struct PackJob {
  std::vector<std::wstring> before;
  uint64_t bytes = 0;
  int stop_after = -1;
  vfs_copy_job job{};
  PackJob() {
    job.options.user = this;
    job.options.before_copy = [](vfs_fs* source, vfs_fs*, const wchar_t*, const wchar_t* relative,
                                 uint64_t, void* user) {
      EXPECT_EQ(source, nullptr);
      static_cast<PackJob*>(user)->before.push_back(relative);
      return 1;
    };
    job.options.progress = [](uint64_t chunk, uint64_t, uint64_t, void* user) {
      auto* self = static_cast<PackJob*>(user);
      self->bytes += chunk;
      // A negative stop_after never stops. With 1, the first progress call after the first file
      // was announced returns 0, which asks the pack to stop.
      return self->stop_after < 0 || static_cast<int>(self->before.size()) < self->stop_after ? 1
                                                                                              : 0;
    };
  }
};

// Entries named like folder become directories and receive the children; the others are regular
// files. The caller frees the tree.
vfs_tree* selection(const std::vector<std::wstring>& top, const std::wstring& folder,
                    const std::vector<std::wstring>& children) {
  vfs_tree* tree = vfs_tree_new(VFS_LAYOUT_STAT);
  for (const std::wstring& name : top) {
    vfs_entry e{};
    e.st.mode = name == folder ? VFS_MODE_DIR : VFS_MODE_REG;
    // A parent of -1 puts the node at the top level; the index returned is the parent for the
    // children added below.
    const int32_t node = vfs_tree_add(tree, &e, name.c_str(), -1);
    if (name == folder)
      for (const std::wstring& child : children) {
        vfs_entry c{};
        c.st.mode = VFS_MODE_REG;
        vfs_tree_add(tree, &c, child.c_str(), node);
      }
  }
  return tree;
}

TEST_F(WcxFs, PacksTheSelectionParentsFirst) {
  load("tpk_wide.wcx");
  mkdir(dir.file("src").c_str(), 0755);
  mkdir(dir.file("src/folder").c_str(), 0755);
  write_file(dir.file("src/folder/a"), "aaa");
  write_file(dir.file("src/folder/b"), "bb");
  write_file(dir.file("src/top"), "t");
  vfs_pack_options options{};
  // The plug-in that is to pack travels as a pointer inside an integer option.
  options.option = reinterpret_cast<intptr_t>(wcx_first_plugin(g_vfsPackerPlugins));
  vfs_fs* fs =
      g_wcxFsType.open(context, nullptr, dir.wfile("new.tpk").c_str(), VFS_MODE_NEW, &options);
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->type->stat(fs, L"x", nullptr), -1);
  vfs_tree* tree = selection({L"folder", L"top"}, L"folder", {L"a", L"b"});
  PackJob job;
  EXPECT_EQ(fs->type->pack(fs, context->root, dir.wfile("src").c_str(), tree, &job.job), 1);
  EXPECT_EQ(calls(), std::vector<std::string>{"pack folder,folder/a,folder/b,top"});
  // before_copy is told of files only: the folder is in the plug-in's list above but not here.
  EXPECT_EQ(job.before, (std::vector<std::wstring>{L"folder/a", L"folder/b", L"top"}));
  // "aaa", "bb" and "t" make 3 + 2 + 1 bytes.
  EXPECT_EQ(job.bytes, 6u);
  EXPECT_EQ(read_file(dir.file("new.tpk")),
            tpk({{"folder/", ""}, {"folder/a", "aaa"}, {"folder/b", "bb"}, {"top", "t"}}));
  fs->type->release(&fs);

  // Stopped by the user: the pack fails, and the half archive the plug-in
  // wrote (beside its name) goes; an old archive of the name stays whole.
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old archive" : "a new name");
    if (old) write_file(dir.file("stopped.tpk"), "the old archive");
    fs = g_wcxFsType.open(context, nullptr, dir.wfile("stopped.tpk").c_str(), VFS_MODE_NEW,
                          &options);
    PackJob stopping;
    stopping.stop_after = 1;
    EXPECT_EQ(fs->type->pack(fs, context->root, dir.wfile("src").c_str(), tree, &stopping.job), 0);
    fs->type->release(&fs);
    if (old)
      EXPECT_EQ(read_file(dir.file("stopped.tpk")), "the old archive");
    else
      EXPECT_FALSE(pvx_test::exists(dir.file("stopped.tpk")));
    // Searches the whole temporary folder, since a leftover partial archive would carry a name
    // other than the target's.
    for (const auto& [name, bytes] : pvx_test::read_tree(dir.path()))
      EXPECT_EQ(name.find(".pvx-"), std::string::npos) << name;
  }
  vfs_tree_free(&tree);

  // Nothing selected: nothing packed.
  fs = g_wcxFsType.open(context, nullptr, dir.wfile("empty.tpk").c_str(), VFS_MODE_NEW, &options);
  vfs_tree* none = vfs_tree_new(VFS_LAYOUT_STAT);
  // An empty tree gives 0, the same result as a stopped pack.
  EXPECT_EQ(fs->type->pack(fs, context->root, dir.wfile("src").c_str(), none, &job.job), 0);
  vfs_tree_free(&none);
  fs->type->release(&fs);
}

// A path the interface cannot carry is refused whole, never cut to another.
TEST_F(WcxFs, PathsLongerThanTheInterfaceAreRefused) {
  load("tpk_ansi.wcx");
  vfs_pack_options options{};
  options.option = reinterpret_cast<intptr_t>(wcx_first_plugin(g_vfsPackerPlugins));
  vfs_fs* fs =
      g_wcxFsType.open(context, nullptr, dir.wfile("new.tpk").c_str(), VFS_MODE_NEW, &options);
  ASSERT_NE(fs, nullptr);
  // "folder/" and 250 letters already make 257 characters, before any source folder is put in
  // front.
  vfs_tree* tree = selection({L"folder"}, L"folder", {std::wstring(250, L'n')});
  PackJob job;
  EXPECT_EQ(fs->type->pack(fs, context->root, dir.wfile("src").c_str(), tree, &job.job), 0);
  EXPECT_NE(std::wstring(vfs_fs_error(fs)).find(L"too long"), std::wstring::npos);
  // The refusal comes before the plug-in is called at all, so it never sees a shortened path.
  EXPECT_TRUE(calls().empty());
  vfs_tree_free(&tree);
  fs->type->release(&fs);
}

}  // namespace
