// Node trees: building, lookups, flat listings, tree enumerations, reading a
// file system into a tree and the size walks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

namespace {

vfs_entry make_entry(uint32_t layout, const wchar_t* name, bool dir, uint64_t size = 0,
                     vfs_time mtime = 0) {
  vfs_entry e;
  std::memset(&e, 0, sizeof e);
  std::wcscpy(e.name, name);
  if (layout == VFS_LAYOUT_STAT) {
    e.st.mode = dir ? 0x41ED : 0x81A4;
    e.st.size = size;
    e.st.mtime = mtime;
  } else {
    e.dos.attrib = dir ? 0x10 : 0x20;
    e.dos.size = size;
    e.dos.time_write = mtime;
  }
  return e;
}

// A node array with its count, freed at the end of the test.
struct Tree {
  vfs_node* nodes = nullptr;
  size_t count = 0;
  ~Tree() { std::free(nodes); }
};

// Names of a sibling chain, in order.
std::vector<std::wstring> chain(const vfs_node* a, int32_t first) {
  std::vector<std::wstring> names;
  for (int32_t i = first; i >= 0; i = a[i].next_sibling) names.push_back(a[i].name);
  return names;
}

using Names = std::vector<std::wstring>;

// A flat listing served through find callbacks.
struct Listing {
  uint32_t layout = VFS_LAYOUT_DOS;
  std::vector<vfs_entry> entries;
};
struct ListingHandle {
  Listing* listing;
  size_t next;
};

vfs_find_callbacks listing_callbacks(Listing* listing) {
  vfs_find_callbacks cb{};
  cb.stat_layout = listing->layout;
  cb.user = listing;
  cb.first = [](vfs_find_callbacks* self, const wchar_t*) -> void* {
    return new ListingHandle{static_cast<Listing*>(self->user), 0};
  };
  cb.next = [](void* handle, vfs_entry* out) {
    auto* h = static_cast<ListingHandle*>(handle);
    if (h->next >= h->listing->entries.size()) return -1;
    *out = h->listing->entries[h->next++];
    return 0;
  };
  cb.close = [](void** handle) {
    delete static_cast<ListingHandle*>(*handle);
    *handle = nullptr;
  };
  return cb;
}

}  // namespace

TEST(TreeNodes, AddNodeGrowsInStepsAndLinksNothing) {
  Tree t;
  vfs_entry e = make_entry(VFS_LAYOUT_DOS, L"file", false, 3);
  for (int i = 0; i < 9; ++i) {
    vfs_node* n = vfs_tree_add_node(VFS_LAYOUT_DOS, &t.nodes, &t.count, i % 2 ? &e : nullptr,
                                    i - 1, 4);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n, &t.nodes[i]);
  }
  EXPECT_EQ(t.count, 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(t.nodes[i].parent, i - 1);
    EXPECT_EQ(t.nodes[i].first_child, -1);
    EXPECT_EQ(t.nodes[i].next_sibling, -1);
    if (i % 2) {
      EXPECT_STREQ(t.nodes[i].name, L"file");
      EXPECT_EQ(t.nodes[i].hash, vfs_hash_name(L"file", 1));
      EXPECT_EQ(t.nodes[i].dos.size, 3u);
    } else {
      EXPECT_STREQ(t.nodes[i].name, L"");
      EXPECT_EQ(t.nodes[i].hash, 0u);
    }
  }
}

TEST(TreeNodes, GrowthThatCannotBeHadLeavesTheArrayAlone) {
  // A step so large that its byte size overflows stands for memory that
  // cannot be had.
  Tree t;
  EXPECT_EQ(vfs_tree_add_node(VFS_LAYOUT_DOS, &t.nodes, &t.count, nullptr, -1,
                              SIZE_MAX / sizeof(vfs_node) + 1),
            nullptr);
  EXPECT_EQ(t.nodes, nullptr);
  EXPECT_EQ(t.count, 0u);

  void* array = std::malloc(8);
  size_t count = 4;
  EXPECT_EQ(vfs_array_append(&array, &count, SIZE_MAX / 4, 4), nullptr);
  EXPECT_NE(array, nullptr);
  EXPECT_EQ(count, 4u);
  std::free(array);
}

TEST(TreeNodes, AppendChildBuildsChains) {
  Tree t;
  for (int i = 0; i < 6; ++i)
    vfs_tree_add_node(VFS_LAYOUT_DOS, &t.nodes, &t.count, nullptr, -1, 1024);
  for (int i = 0; i < 6; ++i) std::swprintf(t.nodes[i].name, 8, L"n%d", i);
  vfs_tree_append_child(t.nodes, -1, 0);  // node 0 already starts the chain
  vfs_tree_append_child(t.nodes, -1, 1);
  vfs_tree_append_child(t.nodes, 1, 2);
  vfs_tree_append_child(t.nodes, -1, 3);
  vfs_tree_append_child(t.nodes, 1, 4);
  vfs_tree_append_child(t.nodes, 1, 5);
  EXPECT_EQ(chain(t.nodes, 0), (Names{L"n0", L"n1", L"n3"}));
  EXPECT_EQ(chain(t.nodes, t.nodes[1].first_child), (Names{L"n2", L"n4", L"n5"}));
  EXPECT_EQ(vfs_tree_find_child(VFS_LAYOUT_DOS, t.nodes, 0, L"N3"), 3);
  EXPECT_EQ(vfs_tree_find_child(VFS_LAYOUT_DOS, t.nodes, 0, L"n2"), -1);
  EXPECT_EQ(vfs_tree_find_child(VFS_LAYOUT_DOS, nullptr, 0, L"n0"), -1);
}

TEST(TreeAddPath, FoldersNamedBeforeTheirOwnEntriesAreFilledInLater) {
  for (uint32_t layout : {VFS_LAYOUT_DOS, VFS_LAYOUT_STAT}) {
    Tree t;
    vfs_entry file = make_entry(layout, L"a\\b\\c.txt", false, 5);
    vfs_entry dir = make_entry(layout, L"a/b", true, 0, 1234);
    ASSERT_NE(vfs_tree_add_path(layout, &t.nodes, &t.count, &file, 1024), nullptr);
    ASSERT_EQ(t.count, 3u);
    EXPECT_TRUE(vfs_entry_is_dir(layout, &t.nodes[0]));  // made for the path
    EXPECT_TRUE(vfs_entry_is_dir(layout, &t.nodes[1]));
    EXPECT_EQ(vfs_entry_mtime(layout, &t.nodes[1]), 0);

    vfs_node* b = vfs_tree_add_path(layout, &t.nodes, &t.count, &dir, 1024);
    ASSERT_EQ(b, &t.nodes[1]);
    EXPECT_EQ(t.count, 3u);
    EXPECT_STREQ(b->name, L"b");
    EXPECT_EQ(vfs_entry_mtime(layout, b), 1234);
    EXPECT_EQ(b->first_child, 2);  // the links stay
    EXPECT_EQ(b->parent, 0);
    EXPECT_EQ(b->hash, vfs_hash_name(L"b", 1));
    EXPECT_EQ(vfs_tree_find(layout, t.nodes, L"a/b/c.txt"), 2);
    EXPECT_EQ(vfs_entry_size(layout, &t.nodes[2]), 5u);
    EXPECT_EQ(t.nodes[2].parent, 1);
  }
}

TEST(TreeAddPath, FolderReuseIgnoresCaseWhileFindDoesNot) {
  Tree t;
  vfs_entry e1 = make_entry(VFS_LAYOUT_DOS, L"dir\\file", false);
  vfs_entry e2 = make_entry(VFS_LAYOUT_DOS, L"DIR\\x", false);
  vfs_tree_add_path(VFS_LAYOUT_DOS, &t.nodes, &t.count, &e1, 1024);
  vfs_tree_add_path(VFS_LAYOUT_DOS, &t.nodes, &t.count, &e2, 1024);
  EXPECT_EQ(t.count, 3u);
  EXPECT_EQ(chain(t.nodes, 0), (Names{L"dir"}));
  EXPECT_EQ(chain(t.nodes, t.nodes[0].first_child), (Names{L"file", L"x"}));
  EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_DOS, t.nodes, L"Dir\\file"), -1);
  EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_DOS, t.nodes, L"dir\\file"), 1);
  EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_DOS, t.nodes, L"dir/x"), 2);
}

TEST(TreeAddPath, MembersCannotClimbOutOfTheTree) {
  struct Case {
    const wchar_t* name;
    const wchar_t* found_as;  // null: refused
  } cases[] = {
      {L"../../x", nullptr},
      {L"a/../../x", nullptr},
      {L"a\\..\\x", nullptr},
      {L"..", nullptr},
      {L"/etc/passwd", L"etc/passwd"},
      {L"\\\\server\\share\\f", L"server/share/f"},
      {L"./a//b/./c", L"a/b/c"},
      {L"...", L"..."},  // an ordinary name
      {L"/", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    Tree t;
    vfs_entry e = make_entry(VFS_LAYOUT_DOS, c.name, false, 1);
    vfs_node* n = vfs_tree_add_path(VFS_LAYOUT_DOS, &t.nodes, &t.count, &e, 1024);
    if (!c.found_as) {
      EXPECT_EQ(n, nullptr) << c.name;
      for (size_t i = 0; i < t.count; ++i) EXPECT_STRNE(t.nodes[i].name, L"..") << c.name;
      continue;
    }
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_DOS, t.nodes, c.found_as), n - t.nodes) << c.name;
    for (size_t i = 0; i < t.count; ++i) {
      EXPECT_STRNE(t.nodes[i].name, L"") << c.name;
      EXPECT_STRNE(t.nodes[i].name, L".") << c.name;
    }
  }
}

TEST(TreeAddPath, FileAndFolderOfOneName) {
  // A listing with a file x and a folder x in one folder keeps both; paths
  // through x go into the folder, and x alone finds the folder.
  Tree t;
  vfs_entry file = make_entry(VFS_LAYOUT_DOS, L"x", false, 7);
  vfs_entry inner = make_entry(VFS_LAYOUT_DOS, L"x/y", false, 8);
  vfs_entry inner2 = make_entry(VFS_LAYOUT_DOS, L"X/z", false, 9);
  vfs_tree_add_path(VFS_LAYOUT_DOS, &t.nodes, &t.count, &file, 1024);
  vfs_tree_add_path(VFS_LAYOUT_DOS, &t.nodes, &t.count, &inner, 1024);
  vfs_tree_add_path(VFS_LAYOUT_DOS, &t.nodes, &t.count, &inner2, 1024);
  EXPECT_EQ(chain(t.nodes, 0), (Names{L"x", L"x"}));
  EXPECT_FALSE(vfs_entry_is_dir(VFS_LAYOUT_DOS, &t.nodes[0]));
  EXPECT_TRUE(vfs_entry_is_dir(VFS_LAYOUT_DOS, &t.nodes[1]));
  EXPECT_EQ(chain(t.nodes, t.nodes[1].first_child), (Names{L"y", L"z"}));
  EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_DOS, t.nodes, L"x"), 1);
  EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_DOS, t.nodes, L"x/z"), 3);
}

TEST(TreeFind, PathsComponentByComponent) {
  Tree t;
  for (const wchar_t* name : {L"readme.txt", L"src/main.c", L"src/lib/util.c", L"empty/"}) {
    bool dir = name[std::wcslen(name) - 1] == L'/';
    vfs_entry e = make_entry(VFS_LAYOUT_STAT, name, dir, 1);
    ASSERT_NE(vfs_tree_add_path(VFS_LAYOUT_STAT, &t.nodes, &t.count, &e, 1024), nullptr);
  }
  struct Case {
    const wchar_t* path;
    const wchar_t* name;  // null: not found
  } cases[] = {
      {L"readme.txt", L"readme.txt"},
      {L"src", L"src"},
      {L"src\\lib\\util.c", L"util.c"},
      {L"/src/lib/", L"lib"},
      {L"src/nothing", nullptr},
      {L"SRC/main.c", nullptr},
      {L"readme.txt/more", nullptr},  // a file holds nothing below it
      {L"empty", L"empty"},
      {L"empty/x", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    int32_t i = vfs_tree_find(VFS_LAYOUT_STAT, t.nodes, c.path);
    if (!c.name) {
      EXPECT_EQ(i, -1) << c.path;
    } else {
      ASSERT_GE(i, 0) << c.path;
      EXPECT_STREQ(t.nodes[i].name, c.name) << c.path;
    }
  }
  EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_STAT, nullptr, L"src"), -1);
}

TEST(TreeTotals, FilesFoldersBytesAndLargest) {
  Tree t;
  const std::pair<const wchar_t*, uint64_t> files[] = {
      {L"a/1", 10}, {L"a/b/2", 300}, {L"a/b/c/3", 5}, {L"4", 0}, {L"d/", 0}};
  for (auto& f : files) {
    bool dir = f.first[std::wcslen(f.first) - 1] == L'/';
    vfs_entry e = make_entry(VFS_LAYOUT_DOS, f.first, dir, f.second);
    vfs_tree_add_path(VFS_LAYOUT_DOS, &t.nodes, &t.count, &e, 2);
  }
  vfs_tree_totals totals;
  EXPECT_EQ(vfs_tree_compute_totals(VFS_LAYOUT_DOS, t.nodes, &totals), 4u);
  EXPECT_EQ(totals.directories, 4u);
  EXPECT_EQ(totals.files, 4u);
  EXPECT_EQ(totals.total_bytes, 315u);
  EXPECT_EQ(totals.largest_file, 300u);
  EXPECT_EQ(vfs_tree_compute_totals(VFS_LAYOUT_DOS, nullptr, &totals), 0u);
  EXPECT_EQ(totals.files, 0u);
}

TEST(TreeLoad, TrimsSkipsAndReportsEveryEntryByItsNumber) {
  Listing listing;
  listing.entries = {
      make_entry(VFS_LAYOUT_DOS, L"folder/", true),
      make_entry(VFS_LAYOUT_DOS, L"/", true),             // trims to nothing: skipped
      make_entry(VFS_LAYOUT_DOS, L"folder\\a.txt ", false, 100),
      make_entry(VFS_LAYOUT_DOS, L"../evil", false, 1000),  // refused
      make_entry(VFS_LAYOUT_DOS, L"x/y/z.bin", false, 20),
      make_entry(VFS_LAYOUT_DOS, L"x/", true, 999),       // folders add no bytes
  };
  vfs_find_callbacks cb = listing_callbacks(&listing);
  Tree t;
  struct Progress {
    std::vector<size_t> numbers;
    std::vector<size_t> counts;
    size_t* count;
  } progress{{}, {}, &t.count};
  uint64_t total = 1;  // added to, not reset
  ASSERT_EQ(vfs_tree_load(&t.nodes, &t.count, &cb, 1024,
                          [](void* user, size_t number) {
                            auto* p = static_cast<Progress*>(user);
                            p->numbers.push_back(number);
                            p->counts.push_back(*p->count);
                          },
                          &progress, &total),
            0);
  EXPECT_EQ(progress.numbers, (std::vector<size_t>{0, 2, 4, 5}));
  EXPECT_EQ(progress.counts, (std::vector<size_t>{1, 2, 5, 5}));
  EXPECT_EQ(total, 121u);
  EXPECT_EQ(chain(t.nodes, 0), (Names{L"folder", L"x"}));
  EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_DOS, t.nodes, L"folder/a.txt"), 1);
  EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_DOS, t.nodes, L"x/y/z.bin"), 4);
}

TEST(TreeEnumeration, FindCallbacksListOneFolder) {
  Tree t;
  for (const wchar_t* name : {L"a/1", L"a/2", L"b", L"c/"}) {
    bool dir = name[std::wcslen(name) - 1] == L'/';
    vfs_entry e = make_entry(VFS_LAYOUT_DOS, name, dir);
    vfs_tree_add_path(VFS_LAYOUT_DOS, &t.nodes, &t.count, &e, 1024);
  }
  vfs_find_callbacks cb;
  vfs_tree_find_callbacks_init(VFS_LAYOUT_DOS, t.nodes, &cb);
  struct Case {
    const wchar_t* path;
    bool found;
    Names names;
  } cases[] = {
      {nullptr, true, {L"a", L"b", L"c"}},
      {L"", true, {L"a", L"b", L"c"}},
      {L"a", true, {L"1", L"2"}},
      {L"c", true, {}},  // an empty folder lists nothing
      {L"zz", false, {}},
  };
  for (const Case& c : cases) {
    vfs_finder* f = vfs_finder_from_callbacks(nullptr, c.path, &cb);
    ASSERT_EQ(f != nullptr, c.found) << (c.path ? c.path : L"(null)");
    if (!f) continue;
    Names names;
    vfs_entry e;
    while (f->next(f, &e) == 0) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << (c.path ? c.path : L"(null)");
    f->close(&f);
  }
  // An archive without members still lists its (empty) top level.
  vfs_tree_find_callbacks_init(VFS_LAYOUT_DOS, nullptr, &cb);
  vfs_finder* f = vfs_finder_from_callbacks(nullptr, L"", &cb);
  ASSERT_NE(f, nullptr);
  vfs_entry e;
  EXPECT_EQ(f->next(f, &e), -1);
  f->close(&f);
  EXPECT_EQ(vfs_finder_from_callbacks(nullptr, L"a", &cb), nullptr);
}

TEST(TreeEnumeration, EnumListingLoadsAndOwnsTheTree) {
  Listing listing;
  listing.entries = {make_entry(VFS_LAYOUT_DOS, L"0/prog.bas", false, 1),
                     make_entry(VFS_LAYOUT_DOS, L"0/data.bin", false, 2),
                     make_entry(VFS_LAYOUT_DOS, L"1/", true),
                     make_entry(VFS_LAYOUT_DOS, L"top", false)};
  vfs_find_callbacks driver = listing_callbacks(&listing);
  struct Case {
    const wchar_t* path;
    Names names;  // empty: no enumeration
  } cases[] = {
      {L"", {L"0", L"1", L"top"}},
      {L"0", {L"prog.bas", L"data.bin"}},
      {L"1", {}},  // a folder without children gives none
      {L"top", {}},
      {L"missing", {}},
  };
  for (const Case& c : cases) {
    vfs_find_callbacks cb{};
    cb.first = driver.first;
    void* handle = vfs_tree_enum_listing(c.path, &cb, &driver, 16);
    if (c.names.empty()) {
      EXPECT_EQ(handle, nullptr) << c.path;
      continue;
    }
    ASSERT_NE(handle, nullptr) << c.path;
    EXPECT_EQ(cb.first, nullptr);
    EXPECT_EQ(cb.user, &listing);
    Names names;
    vfs_entry e;
    while (cb.next(handle, &e) == 0) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.path;
    cb.close(&handle);  // frees the tree too (ASan checks)
    EXPECT_EQ(handle, nullptr);
  }
  Listing empty;
  vfs_find_callbacks none = listing_callbacks(&empty);
  vfs_find_callbacks cb{};
  EXPECT_EQ(vfs_tree_enum_listing(L"", &cb, &none, 16), nullptr);
}

TEST(IndexArray, GrowsBy1024) {
  uint32_t* a = nullptr;
  size_t n = 0;
  for (uint32_t i = 0; i < 1025; ++i) {
    uint32_t* slot = vfs_index_array_append(&a, &n);
    ASSERT_NE(slot, nullptr);
    *slot = i;
  }
  EXPECT_EQ(n, 1025u);
  for (uint32_t i = 0; i < 1025; ++i) ASSERT_EQ(a[i], i);
  std::free(a);
}

// ---------------------------------------------------------------------------
// A file system in memory: folder path -> entries, with the driver's
// separator. Paths that are not in the map cannot be listed.

namespace {

struct FakeFs : vfs_fs {
  std::map<std::wstring, std::vector<vfs_entry>> dirs;
  std::vector<std::wstring> listed;
  int open_finders = 0;
};

struct FakeHandle {
  FakeFs* fs;
  const std::vector<vfs_entry>* entries;
  size_t next;
};

vfs_finder* fake_find_first(vfs_fs* fs, const wchar_t* path) {
  vfs_find_callbacks cb{};
  cb.stat_layout = VFS_LAYOUT_STAT;
  cb.user = fs;
  cb.first = [](vfs_find_callbacks* self, const wchar_t* p) -> void* {
    auto* f = static_cast<FakeFs*>(self->user);
    f->listed.push_back(p);
    auto it = f->dirs.find(p);
    if (it == f->dirs.end()) return nullptr;
    ++f->open_finders;
    return new FakeHandle{f, &it->second, 0};
  };
  cb.next = [](void* handle, vfs_entry* out) {
    auto* h = static_cast<FakeHandle*>(handle);
    if (h->next >= h->entries->size()) return -1;
    *out = (*h->entries)[h->next++];
    return 0;
  };
  cb.close = [](void** handle) {
    auto* h = static_cast<FakeHandle*>(*handle);
    --h->fs->open_finders;
    delete h;
    *handle = nullptr;
  };
  return vfs_finder_from_callbacks(fs, path, &cb);
}

vfs_fs_type fake_type(wchar_t separator) {
  vfs_fs_type t{};
  t.name = L"fake";
  t.separator = separator;
  t.find_first = fake_find_first;
  return t;
}

vfs_entry F(const wchar_t* name, uint64_t size) {
  return make_entry(VFS_LAYOUT_STAT, name, false, size);
}
vfs_entry D(const wchar_t* name) { return make_entry(VFS_LAYOUT_STAT, name, true); }

// top: a.txt (10), sub/, empty/, locked/ (cannot be listed), "." and ".."
// sub: b.bin (20), deeper/    sub<sep>deeper: c (5)
void fill(FakeFs& fs, const vfs_fs_type* type) {
  fs.type = type;
  fs.stat_layout = VFS_LAYOUT_STAT;
  std::wstring sep(1, static_cast<wchar_t>(type->separator));
  fs.dirs[L""] = {D(L"."), D(L".."), F(L"a.txt", 10), D(L"sub"), D(L"empty"), D(L"locked")};
  fs.dirs[L"sub"] = {D(L"."), F(L"b.bin", 20), D(L"deeper")};
  fs.dirs[L"sub" + sep + L"deeper"] = {F(L"c", 5)};
  fs.dirs[L"empty"] = {D(L"."), D(L"..")};
}

}  // namespace

TEST(ReadTree, WholeFolderKeepsListingOrderAndJoinsWithTheSeparator) {
  for (wchar_t sep : {L'/', L'\\'}) {
    vfs_fs_type type = fake_type(sep);
    FakeFs fs;
    fill(fs, &type);
    size_t count = 0;
    vfs_node* t = vfs_fs_read_tree(&fs, L"", nullptr, &count);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(count, 7u);
    Names all;
    for (size_t i = 0; i < count; ++i) all.push_back(t[i].name);
    EXPECT_EQ(all, (Names{L"a.txt", L"sub", L"b.bin", L"deeper", L"c", L"empty", L"locked"}));
    EXPECT_EQ(chain(t, 0), (Names{L"a.txt", L"sub", L"empty", L"locked"}));
    EXPECT_EQ(chain(t, t[1].first_child), (Names{L"b.bin", L"deeper"}));
    EXPECT_EQ(chain(t, t[3].first_child), (Names{L"c"}));
    EXPECT_EQ(t[4].parent, 3);
    EXPECT_EQ(t[5].first_child, -1);
    EXPECT_EQ(t[6].first_child, -1);  // could not be listed: no children
    std::wstring deeper = std::wstring(L"sub") + sep + L"deeper";
    EXPECT_EQ(fs.listed, (Names{L"", L"sub", deeper, L"empty", L"locked"}));
    EXPECT_EQ(fs.open_finders, 0);
    EXPECT_EQ(vfs_tree_find(VFS_LAYOUT_STAT, t, L"sub/deeper/c"), 4);
    std::free(t);
  }
}

TEST(ReadTree, SelectionReadsChosenFoldersBelowTheirCopies) {
  vfs_fs_type type = fake_type(L'/');
  FakeFs fs;
  fill(fs, &type);
  Tree sel;
  for (vfs_entry e : {D(L"deeper"), F(L"b.bin", 20)}) {
    vfs_node* n = vfs_tree_add_node(VFS_LAYOUT_STAT, &sel.nodes, &sel.count, &e, -1, 1024);
    vfs_tree_append_child(sel.nodes, -1, static_cast<int32_t>(n - sel.nodes));
  }
  size_t count = 0;
  vfs_node* t = vfs_fs_read_tree(&fs, L"sub", sel.nodes, &count);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(chain(t, 0), (Names{L"deeper", L"b.bin"}));
  EXPECT_EQ(chain(t, t[0].first_child), (Names{L"c"}));
  EXPECT_EQ(t[0].parent, -1);
  EXPECT_EQ(t[2].parent, -1);
  EXPECT_EQ(fs.listed, (Names{L"sub/deeper"}));
  std::free(t);
}

TEST(ReadTree, EmptyOrUnreadableFolderGivesNoArray) {
  vfs_fs_type type = fake_type(L'/');
  FakeFs fs;
  fill(fs, &type);
  size_t count = 99;
  EXPECT_EQ(vfs_fs_read_tree(&fs, L"empty", nullptr, &count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(vfs_fs_read_tree(&fs, L"locked", nullptr, &count), nullptr);
}

TEST(SizeWalks, CountSizesWithAndWithoutRecursion) {
  vfs_fs_type type = fake_type(L'/');
  FakeFs fs;
  fill(fs, &type);
  struct Case {
    const wchar_t* path;
    int recurse;
    int result;
    uint64_t bytes, dirs, files;
  } cases[] = {
      {L"", 1, 1, 35, 4, 3},  {L"", 0, 1, 10, 3, 1},     {L"sub", 1, 1, 25, 1, 2},
      {L"empty", 1, 1, 0, 0, 0}, {L"missing", 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    vfs_size_totals totals{7, 7, 7};
    EXPECT_EQ(vfs_fs_count_sizes(&fs, c.path, c.recurse, &totals), c.result) << c.path;
    EXPECT_EQ(totals.bytes, c.bytes) << c.path << c.recurse;
    EXPECT_EQ(totals.directories, c.dirs) << c.path << c.recurse;
    EXPECT_EQ(totals.files, c.files) << c.path << c.recurse;
  }
  EXPECT_EQ(fs.open_finders, 0);
  uint64_t total = 0, free_bytes = 1;
  EXPECT_EQ(vfs_fs_get_total_size(&fs, &total, &free_bytes), 1);
  EXPECT_EQ(total, 35u);
  EXPECT_EQ(free_bytes, 0u);
}

TEST(SizeWalks, WalkStopsWhenTheCallbackSaysSoAndClosesTheFinder) {
  vfs_fs_type type = fake_type(L'/');
  FakeFs fs;
  fill(fs, &type);
  Names seen;
  vfs_entry buffer;
  auto stop_at_sub = [](vfs_finder*, vfs_entry* e, void* user) {
    static_cast<Names*>(user)->push_back(e->name);
    return std::wcscmp(e->name, L"sub") != 0 ? 1 : 0;
  };
  EXPECT_EQ(vfs_fs_walk(&fs, L"", &buffer, stop_at_sub, &seen), 1);
  EXPECT_EQ(seen, (Names{L".", L"..", L"a.txt", L"sub"}));
  EXPECT_EQ(fs.open_finders, 0);
  EXPECT_EQ(vfs_fs_walk(&fs, L"missing", &buffer, stop_at_sub, &seen), 0);
}

// ---------------------------------------------------------------------------
// The same walks over the disk driver, checked against find(1) on a real
// folder tree.

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  std::sort(out.begin(), out.end());
  return out;
}

std::string tree_path(const vfs_node* t, int32_t i) {
  std::string path = pvx_name_to_native(t[i].name);
  for (int32_t p = t[i].parent; p >= 0; p = t[p].parent)
    path = pvx_name_to_native(t[p].name) + "/" + path;
  return path;
}

}  // namespace

TEST(HostWalks, ReadTreeAndCountSizesAgreeWithFind) {
  pvx_test::TempDir tmp;
  const std::string root = tmp.file("root");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  for (const char* d : {"a", "a/b", "a/b/c", "empty", "sp ace", "back\\slash", "raw\xff"})
    ASSERT_EQ(mkdir((root + "/" + d).c_str(), 0700), 0) << d;
  const std::pair<const char*, size_t> files[] = {
      {"top.txt", 11},        {"a/one", 1000},         {"a/b/two", 0},
      {"a/b/c/three", 4097},  {"sp ace/x y", 3},       {"back\\slash/f", 7},
      {"raw\xff/\xfe", 12},   {".hidden", 5},
  };
  for (auto& f : files) pvx_test::write_file(root + "/" + f.first, std::string(f.second, 'x'));
  // A link into a folder is listed as the link and never followed.
  ASSERT_EQ(symlink("a", (root + "/link").c_str()), 0);

  vfs_fs* fs = g_hostFsType.open(nullptr, nullptr, pvx_name_from_native(root.c_str()).c_str(),
                                 0, nullptr);
  ASSERT_NE(fs, nullptr);

  size_t count = 0;
  vfs_node* t = vfs_fs_read_tree(fs, L"", nullptr, &count);
  ASSERT_NE(t, nullptr);
  std::vector<std::string> ours;
  for (size_t i = 0; i < count; ++i) ours.push_back(tree_path(t, static_cast<int32_t>(i)));
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, lines(run("cd '" + root + "' && find . -mindepth 1 -printf '%P\\n'")));
  std::free(t);

  vfs_size_totals totals;
  ASSERT_EQ(vfs_fs_count_sizes(fs, L"", 1, &totals), 1);
  std::vector<std::string> sizes =
      lines(run("find '" + root + "' -mindepth 1 ! -type d -printf '%s\\n'"));
  uint64_t bytes = 0;
  for (const std::string& s : sizes) bytes += std::stoull(s);
  EXPECT_EQ(totals.files, sizes.size());
  EXPECT_EQ(totals.bytes, bytes);
  EXPECT_EQ(totals.directories,
            lines(run("find '" + root + "' -mindepth 1 -type d")).size());

  ASSERT_EQ(vfs_fs_count_sizes(fs, L"empty", 1, &totals), 1);
  EXPECT_EQ(totals.bytes + totals.files + totals.directories, 0u);
  g_hostFsType.release(&fs);
}
