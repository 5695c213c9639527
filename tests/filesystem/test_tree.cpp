// Node trees: building, the name rules of the two layouts, lookups, flat
// listings, tree enumerations, reading a file system into a tree (deep,
// broken and unreadable folders) and the size walks.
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
#include "filesystem/vfs_tree.h"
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

// A tree freed at the end of the test.
struct Tree {
  vfs_tree* t;
  explicit Tree(uint32_t layout) : t(vfs_tree_new(layout)) {}
  ~Tree() { vfs_tree_free(&t); }
  vfs_tree* operator->() const { return t; }
  operator vfs_tree*() const { return t; }
};

// Names of a sibling chain, in order.
std::vector<std::wstring> chain(const vfs_tree* t, int32_t first) {
  std::vector<std::wstring> names;
  for (int32_t i = first; i >= 0; i = t->nodes[i].next_sibling)
    names.push_back(vfs_tree_name(t, i));
  return names;
}

int32_t add_path(vfs_tree* t, uint32_t layout, const wchar_t* name, bool dir, uint64_t size = 0,
                 vfs_time mtime = 0) {
  vfs_entry e = make_entry(layout, name, dir, size, mtime);
  return vfs_tree_add_path(t, &e);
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

TEST(TreeNodes, ChildrenAppendInOrderAndNamesLiveInThePool) {
  Tree t(VFS_LAYOUT_DOS);
  vfs_entry e = make_entry(VFS_LAYOUT_DOS, L"file", false, 3);
  ASSERT_EQ(vfs_tree_add(t, &e, L"n0", -1), 0);
  ASSERT_EQ(vfs_tree_add(t, &e, L"n1", -1), 1);
  ASSERT_EQ(vfs_tree_add(t, nullptr, L"n2", 1), 2);
  ASSERT_EQ(vfs_tree_add(t, &e, L"n3", -1), 3);
  ASSERT_EQ(vfs_tree_add(t, &e, L"n4", 1), 4);
  ASSERT_EQ(vfs_tree_add(t, &e, L"n5", 1), 5);
  EXPECT_EQ(chain(t, 0), (Names{L"n0", L"n1", L"n3"}));
  EXPECT_EQ(chain(t, t->nodes[1].first_child), (Names{L"n2", L"n4", L"n5"}));
  EXPECT_EQ(t->nodes[1].last_child, 5);
  EXPECT_EQ(t->nodes[4].parent, 1);
  EXPECT_EQ(t->nodes[3].dos.size, 3u);
  EXPECT_EQ(t->nodes[2].dos.size, 0u);  // no fields given: zeros
  vfs_entry out;
  vfs_tree_get_entry(t, 4, &out);
  EXPECT_STREQ(out.name, L"n4");
  EXPECT_EQ(out.dos.size, 3u);
  EXPECT_EQ(vfs_tree_path(t, 4, L'/'), L"n1/n4");
  // A parent that is no node, or a name longer than an entry holds, adds
  // nothing.
  EXPECT_EQ(vfs_tree_add(t, &e, L"x", 6), -1);
  EXPECT_EQ(vfs_tree_add(t, &e, std::wstring(VFS_MAX_NAME, L'a').c_str(), -1), -1);
  EXPECT_EQ(t->count, 6u);
  EXPECT_EQ(vfs_tree_find_child(t, -1, L"N3"), 3);  // DOS rules
  EXPECT_EQ(vfs_tree_find_child(t, -1, L"n2"), -1);
  EXPECT_EQ(vfs_tree_find_child(nullptr, -1, L"n0"), -1);
  // The first node of a tree is a top-level one.
  Tree empty(VFS_LAYOUT_STAT);
  EXPECT_EQ(vfs_tree_add(empty, &e, L"x", 0), -1);
  EXPECT_EQ(vfs_tree_first(empty), -1);
  EXPECT_EQ(vfs_tree_first(nullptr), -1);
}

TEST(TreeNodes, ANodeCostsFarLessThanAnEntry) {
  // 100,000 members: the nodes and the pool beyond the names themselves.
  Tree t(VFS_LAYOUT_STAT);
  vfs_entry e = make_entry(VFS_LAYOUT_STAT, L"", false, 1);
  size_t name_bytes = 0;
  for (int i = 0; i < 100000; ++i) {
    std::wstring name = L"d" + std::to_wstring(i % 100) + L"/file" + std::to_wstring(i);
    std::wcscpy(e.name, name.c_str());
    ASSERT_GE(vfs_tree_add_path(t, &e), 0);
  }
  for (size_t i = 0; i < t->count; ++i)
    name_bytes += (std::wcslen(vfs_tree_name(t, static_cast<int32_t>(i))) + 1) * sizeof(wchar_t);
  const double per_node = double(vfs_tree_memory(t) - name_bytes) / double(t->count);
  EXPECT_LE(per_node, 200.0);
  EXPECT_EQ(t->count, 100100u);
  // Nodes and names came through every move of their growing arrays.
  for (int i = 0; i < 100000; i += 997) {
    std::wstring name = L"d" + std::to_wstring(i % 100) + L"/file" + std::to_wstring(i);
    int32_t node = vfs_tree_find(t, name.c_str());
    ASSERT_GE(node, 0) << i;
    EXPECT_EQ(vfs_tree_name(t, node), L"file" + std::to_wstring(i));
  }
}

TEST(TreeNodes, AReservedTreeIsBuiltWithoutMovingItsArrays) {
  Tree t(VFS_LAYOUT_DOS);
  ASSERT_EQ(vfs_tree_reserve(t, 5000, 5000 * 12), 0);
  const vfs_node* nodes = t->nodes;
  const wchar_t* names = t->names;
  vfs_entry e = make_entry(VFS_LAYOUT_DOS, L"", false, 1);
  for (int i = 0; i < 5000; ++i) {
    std::wcscpy(e.name, (L"f" + std::to_wstring(100000 + i) + L".x").c_str());  // 11 + end
    ASSERT_EQ(vfs_tree_add_entry(t, &e, -1), i);
  }
  EXPECT_EQ(t->nodes, nodes);
  EXPECT_EQ(t->names, names);
  // Room past the 32-bit links and name offsets is refused, the tree unchanged.
  EXPECT_EQ(vfs_tree_reserve(t, size_t(INT32_MAX), 0), -1);
  EXPECT_EQ(vfs_tree_reserve(t, 0, size_t(UINT32_MAX)), -1);
  EXPECT_EQ(t->nodes, nodes);
  EXPECT_EQ(t->count, 5000u);
  EXPECT_EQ(std::wstring(vfs_tree_name(t, 4999)), L"f104999.x");
}

// A reservation big enough to live in a mapping of its own must still grow
// past its size and be given back: the arrays it made are the same kind as
// those the growth and the free expect.
TEST(TreeNodes, ALargeReservedTreeGrowsPastItsReservationAndIsFreed) {
  const int reserved = int((1 << 20) / sizeof(vfs_node)) + 1000;
  vfs_tree* t = vfs_tree_new(VFS_LAYOUT_DOS);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(vfs_tree_reserve(t, size_t(reserved), size_t(reserved) * 12), 0);
  vfs_entry e = make_entry(VFS_LAYOUT_DOS, L"", false, 1);
  const int total = reserved + reserved / 2;
  for (int i = 0; i < total; ++i) {
    std::wcscpy(e.name, (L"f" + std::to_wstring(1000000 + i) + L".x").c_str());
    ASSERT_EQ(vfs_tree_add_entry(t, &e, -1), i);
  }
  EXPECT_EQ(vfs_tree_find(t, L"F1000000.X"), 0);
  EXPECT_EQ(vfs_tree_find(t, (L"f" + std::to_wstring(1000000 + total - 1) + L".x").c_str()),
            total - 1);
  vfs_tree_free(&t);
  EXPECT_EQ(t, nullptr);
}

TEST(TreeNodes, GrowthThatCannotBeHadLeavesTheArrayAlone) {
  void* array = std::malloc(8);
  size_t count = 4;
  EXPECT_EQ(vfs_array_append(&array, &count, SIZE_MAX / 4, 4), nullptr);
  EXPECT_NE(array, nullptr);
  EXPECT_EQ(count, 4u);
  std::free(array);
}

TEST(TreeAddPath, FoldersNamedBeforeTheirOwnEntriesAreFilledInLater) {
  for (uint32_t layout : {VFS_LAYOUT_DOS, VFS_LAYOUT_STAT}) {
    Tree t(layout);
    ASSERT_EQ(add_path(t, layout, L"a/b/c.txt", false, 5), 2);
    ASSERT_EQ(t->count, 3u);
    EXPECT_TRUE(vfs_entry_is_dir(layout, &t->nodes[0]));  // made for the path
    EXPECT_TRUE(vfs_entry_is_dir(layout, &t->nodes[1]));
    EXPECT_EQ(vfs_entry_mtime(layout, &t->nodes[1]), 0);

    ASSERT_EQ(add_path(t, layout, L"a/b", true, 0, 1234), 1);
    EXPECT_EQ(t->count, 3u);
    EXPECT_STREQ(vfs_tree_name(t, 1), L"b");
    EXPECT_EQ(vfs_entry_mtime(layout, &t->nodes[1]), 1234);
    EXPECT_EQ(t->nodes[1].first_child, 2);  // the links stay
    EXPECT_EQ(t->nodes[1].parent, 0);
    EXPECT_EQ(vfs_tree_find(t, L"a/b/c.txt"), 2);
    EXPECT_EQ(vfs_entry_size(layout, &t->nodes[2]), 5u);
  }
}

// Member names of archives made on Linux are names as they are; only the
// DOS layout keeps the Windows rules.
TEST(TreeAddPath, NameRulesFollowTheLayout) {
  const wchar_t* members[] = {L"Dir/a", L"dir/b", L"notes",      L"notes.",
                              L"...",   L"sp /x", L"back\\slash"};
  struct Case {
    const wchar_t* path;
    int32_t stat_found;  // node index in the stat tree, -1 absent
    int32_t dos_found;   // in the DOS tree
  } cases[] = {
      {L"Dir/a", 1, 1}, {L"dir/b", 3, 2},       {L"dir/a", -1, 1},      {L"DIR/B", -1, 2},
      {L"notes", 4, 3}, {L"notes.", 5, 3},      {L"...", 6, -1},        {L"sp /x", 8, 6},
      {L"sp/x", -1, 6}, {L"back\\slash", 9, 8}, {L"back/slash", -1, 8},
  };
  Tree st(VFS_LAYOUT_STAT), dos(VFS_LAYOUT_DOS);
  for (const wchar_t* m : members) {
    add_path(st, VFS_LAYOUT_STAT, m, false, 1);
    add_path(dos, VFS_LAYOUT_DOS, m, false, 1);
  }
  EXPECT_EQ(chain(st, 0),
            (Names{L"Dir", L"dir", L"notes", L"notes.", L"...", L"sp ", L"back\\slash"}));
  // Windows merges Dir and dir, reads "notes." as "notes" and "sp " as
  // "sp", splits at '\\' too, and a component of dots alone could mean
  // "..": refused.
  EXPECT_EQ(chain(dos, 0), (Names{L"Dir", L"notes", L"notes", L"sp", L"back"}));
  for (const Case& c : cases) {
    EXPECT_EQ(vfs_tree_find(st, c.path), c.stat_found) << c.path;
    EXPECT_EQ(vfs_tree_find(dos, c.path), c.dos_found) << c.path;
  }
}

TEST(TreeAddPath, MembersCannotClimbOutOfTheTree) {
  struct Case {
    uint32_t layout;
    const wchar_t* name;
    const wchar_t* found_as;  // null: refused
  } cases[] = {
      {VFS_LAYOUT_DOS, L"../../x", nullptr},
      {VFS_LAYOUT_DOS, L"a/../../x", nullptr},
      {VFS_LAYOUT_DOS, L"a\\..\\x", nullptr},
      {VFS_LAYOUT_DOS, L"..", nullptr},
      {VFS_LAYOUT_DOS, L"a/.. /x", nullptr},  // Windows reads ".. " as ".."
      {VFS_LAYOUT_DOS, L"/etc/passwd", L"etc/passwd"},
      {VFS_LAYOUT_DOS, L"\\\\server\\share\\f", L"server/share/f"},
      {VFS_LAYOUT_DOS, L"./a//b/./c", L"a/b/c"},
      {VFS_LAYOUT_DOS, L"/", nullptr},
      {VFS_LAYOUT_DOS, L"", nullptr},
      {VFS_LAYOUT_STAT, L"a/../x", nullptr},
      {VFS_LAYOUT_STAT, L"/etc/passwd", L"etc/passwd"},
      {VFS_LAYOUT_STAT, L"a\\..\\x", L"a\\..\\x"},  // one harmless Linux name
      {VFS_LAYOUT_STAT, L"./a//b/", L"a/b"},
  };
  for (const Case& c : cases) {
    Tree t(c.layout);
    int32_t n = add_path(t, c.layout, c.name, false, 1);
    if (!c.found_as) {
      EXPECT_EQ(n, -1) << c.name;
      EXPECT_EQ(errno, EINVAL) << c.name;
      for (size_t i = 0; i < t->count; ++i)
        EXPECT_STRNE(vfs_tree_name(t, static_cast<int32_t>(i)), L"..") << c.name;
      continue;
    }
    ASSERT_GE(n, 0) << c.name;
    EXPECT_EQ(vfs_tree_find(t, c.found_as), n) << c.name;
    for (size_t i = 0; i < t->count; ++i) {
      EXPECT_STRNE(vfs_tree_name(t, static_cast<int32_t>(i)), L"") << c.name;
      EXPECT_STRNE(vfs_tree_name(t, static_cast<int32_t>(i)), L".") << c.name;
    }
  }
}

TEST(TreeAddPath, FileAndFolderOfOneName) {
  // A listing with a file x and a folder x in one folder keeps both; paths
  // through x go into the folder, and x alone finds the folder.
  Tree t(VFS_LAYOUT_DOS);
  add_path(t, VFS_LAYOUT_DOS, L"x", false, 7);
  add_path(t, VFS_LAYOUT_DOS, L"x/y", false, 8);
  add_path(t, VFS_LAYOUT_DOS, L"X/z", false, 9);
  EXPECT_EQ(chain(t, 0), (Names{L"x", L"x"}));
  EXPECT_FALSE(vfs_entry_is_dir(VFS_LAYOUT_DOS, &t->nodes[0]));
  EXPECT_TRUE(vfs_entry_is_dir(VFS_LAYOUT_DOS, &t->nodes[1]));
  EXPECT_EQ(chain(t, t->nodes[1].first_child), (Names{L"y", L"z"}));
  EXPECT_EQ(vfs_tree_find(t, L"x"), 1);
  EXPECT_EQ(vfs_tree_find(t, L"x/z"), 3);
}

TEST(TreeFind, PathsComponentByComponent) {
  Tree t(VFS_LAYOUT_STAT);
  for (const wchar_t* name : {L"readme.txt", L"src/main.c", L"src/lib/util.c", L"empty/"}) {
    bool dir = name[std::wcslen(name) - 1] == L'/';
    ASSERT_GE(add_path(t, VFS_LAYOUT_STAT, name, dir, 1), 0);
  }
  struct Case {
    const wchar_t* path;
    const wchar_t* name;  // null: not found
  } cases[] = {
      {L"readme.txt", L"readme.txt"}, {L"src", L"src"},          {L"src/lib/util.c", L"util.c"},
      {L"src\\lib\\util.c", nullptr},  // '\\' is a name character here
      {L"/src/lib/", L"lib"},         {L"src/nothing", nullptr}, {L"SRC/main.c", nullptr},
      {L"readme.txt/more", nullptr},  // a file holds nothing below it
      {L"empty", L"empty"},           {L"empty/x", nullptr},     {L"", nullptr},
  };
  for (const Case& c : cases) {
    int32_t i = vfs_tree_find(t, c.path);
    if (!c.name) {
      EXPECT_EQ(i, -1) << c.path;
    } else {
      ASSERT_GE(i, 0) << c.path;
      EXPECT_STREQ(vfs_tree_name(t, i), c.name) << c.path;
    }
    // A hint only makes the lookup shorter: whichever node it names (or a
    // stale one past the end), the answer is the same.
    for (int32_t hint = -1; hint <= static_cast<int32_t>(t->count); ++hint)
      EXPECT_EQ(vfs_tree_find_near(t, c.path, hint), i) << c.path << " hint " << hint;
  }
  EXPECT_EQ(vfs_tree_find(nullptr, L"src"), -1);
  EXPECT_EQ(vfs_tree_find_near(nullptr, L"src", 0), -1);
}

TEST(TreeFind, AWalkInOrderFindsEachOfTwoMembersOfOneName) {
  // An archive that holds a name twice: a copy that walks the folder in
  // order reaches each member's own node, not the first one twice.
  Tree t(VFS_LAYOUT_DOS);
  const int32_t a = add_path(t, VFS_LAYOUT_DOS, L"d/a.txt", false, 1);
  const int32_t first = add_path(t, VFS_LAYOUT_DOS, L"d/dup.txt", false, 2);
  const int32_t second = add_path(t, VFS_LAYOUT_DOS, L"d/dup.txt", false, 3);
  ASSERT_NE(first, second);
  int32_t hint = -1;
  for (int32_t expected : {a, first, second}) {
    hint = vfs_tree_find_near(t, vfs_tree_path(t, expected, L'/').c_str(), hint);
    EXPECT_EQ(hint, expected);
  }
  // Without a hint the first of the two is found, as before.
  EXPECT_EQ(vfs_tree_find_near(t, L"d/dup.txt", -1), first);
}

TEST(TreeTotals, FilesFoldersBytesAndLargest) {
  Tree t(VFS_LAYOUT_DOS);
  const std::pair<const wchar_t*, uint64_t> files[] = {
      {L"a/1", 10}, {L"a/b/2", 300}, {L"a/b/c/3", 5}, {L"4", 0}, {L"d/", 0}};
  for (auto& f : files) {
    bool dir = f.first[std::wcslen(f.first) - 1] == L'/';
    add_path(t, VFS_LAYOUT_DOS, f.first, dir, f.second);
  }
  vfs_tree_totals totals;
  EXPECT_EQ(vfs_tree_compute_totals(t, &totals), 4u);
  EXPECT_EQ(totals.directories, 4u);
  EXPECT_EQ(totals.files, 4u);
  EXPECT_EQ(totals.total_bytes, 315u);
  EXPECT_EQ(totals.largest_file, 300u);
  EXPECT_EQ(vfs_tree_compute_totals(nullptr, &totals), 0u);
  EXPECT_EQ(totals.files, 0u);
}

TEST(TreeLoad, SkipsRefusedMembersAndReportsEveryEntryByItsNumber) {
  Listing listing;
  listing.entries = {
      make_entry(VFS_LAYOUT_DOS, L"folder/", true),
      make_entry(VFS_LAYOUT_DOS, L"/", true),  // no name: skipped
      make_entry(VFS_LAYOUT_DOS, L"folder\\a.txt ", false, 100),
      make_entry(VFS_LAYOUT_DOS, L"../evil", false, 1000),  // refused
      make_entry(VFS_LAYOUT_DOS, L"x/y/z.bin", false, 20),
      make_entry(VFS_LAYOUT_DOS, L"x/", true, 999),  // folders add no bytes
  };
  vfs_find_callbacks cb = listing_callbacks(&listing);
  Tree t(VFS_LAYOUT_DOS);
  struct Progress {
    std::vector<size_t> numbers;
    std::vector<size_t> counts;
    vfs_tree* tree;
  } progress{{}, {}, t};
  uint64_t total = 1;  // added to, not reset
  ASSERT_EQ(vfs_tree_load(
                t, &cb,
                [](void* user, size_t number) {
                  auto* p = static_cast<Progress*>(user);
                  p->numbers.push_back(number);
                  p->counts.push_back(p->tree->count);
                },
                &progress, &total),
            0);
  EXPECT_EQ(progress.numbers, (std::vector<size_t>{0, 2, 4, 5}));
  EXPECT_EQ(progress.counts, (std::vector<size_t>{1, 2, 5, 5}));
  EXPECT_EQ(total, 121u);
  EXPECT_EQ(chain(t, 0), (Names{L"folder", L"x"}));
  EXPECT_EQ(vfs_tree_find(t, L"folder/a.txt"), 1);
  EXPECT_EQ(vfs_tree_find(t, L"x/y/z.bin"), 4);
}

TEST(TreeLoad, AListingThatBreaksOffIsAFailure) {
  Listing listing;
  listing.entries = {make_entry(VFS_LAYOUT_STAT, L"a", false, 1)};
  vfs_find_callbacks cb = listing_callbacks(&listing);
  cb.next = [](void* handle, vfs_entry* out) {
    auto* h = static_cast<ListingHandle*>(handle);
    if (h->next >= h->listing->entries.size()) return static_cast<int>(VFS_FIND_FAILED);
    *out = h->listing->entries[h->next++];
    return 0;
  };
  Tree t(VFS_LAYOUT_STAT);
  EXPECT_EQ(vfs_tree_load(t, &cb, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(t->count, 1u);  // what was read stays
}

TEST(TreeEnumeration, FindCallbacksListOneFolder) {
  Tree t(VFS_LAYOUT_DOS);
  for (const wchar_t* name : {L"a/1", L"a/2", L"b", L"c/"}) {
    bool dir = name[std::wcslen(name) - 1] == L'/';
    add_path(t, VFS_LAYOUT_DOS, name, dir);
  }
  vfs_find_callbacks cb;
  vfs_tree_find_callbacks_init(t, &cb);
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
    EXPECT_EQ(f->failed, 0u);
    f->close(&f);
  }
  // An archive without members still lists its (empty) top level.
  vfs_tree_find_callbacks_init(nullptr, &cb);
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
    void* handle = vfs_tree_enum_listing(c.path, &cb, &driver);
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
  EXPECT_EQ(vfs_tree_enum_listing(L"", &cb, &none), nullptr);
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
  FakeFs() { vfs_fs_init(this, nullptr); }
  std::map<std::wstring, std::vector<vfs_entry>> dirs;
  std::vector<std::wstring> listed;
  int open_finders = 0;
  int max_open_finders = 0;
  std::wstring broken;  // a folder whose listing fails after one entry
};

struct FakeHandle {
  FakeFs* fs;
  const std::vector<vfs_entry>* entries;
  size_t next;
  bool broken;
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
    f->max_open_finders = std::max(f->max_open_finders, f->open_finders);
    return new FakeHandle{f, &it->second, 0, !f->broken.empty() && p == f->broken};
  };
  cb.next = [](void* handle, vfs_entry* out) {
    auto* h = static_cast<FakeHandle*>(handle);
    if (h->broken && h->next == 1) return static_cast<int>(VFS_FIND_FAILED);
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

// The names of a tree with their paths, in the order of the sibling chains
// (depth first): what the file system listed, wherever the nodes lie.
Names walk(const vfs_tree* t, int32_t first, const std::wstring& prefix = L"") {
  Names out;
  for (int32_t i = first; i >= 0; i = t->nodes[i].next_sibling) {
    std::wstring path = prefix + vfs_tree_name(t, i);
    out.push_back(path);
    Names below = walk(t, t->nodes[i].first_child, path + L"/");
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

TEST(ReadTree, WholeFolderKeepsListingOrderAndJoinsWithTheSeparator) {
  for (wchar_t sep : {L'/', L'\\'}) {
    vfs_fs_type type = fake_type(sep);
    FakeFs fs;
    fill(fs, &type);
    vfs_tree* t = vfs_fs_read_tree(&fs, L"", nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 7u);
    EXPECT_EQ(walk(t, 0), (Names{L"a.txt", L"sub", L"sub/b.bin", L"sub/deeper", L"sub/deeper/c",
                                 L"empty", L"locked"}));
    int32_t sub = vfs_tree_find(t, L"sub"), locked = vfs_tree_find(t, L"locked"),
            empty = vfs_tree_find(t, L"empty");
    EXPECT_EQ(t->nodes[vfs_tree_find(t, L"sub/deeper/c")].parent, vfs_tree_find(t, L"sub/deeper"));
    EXPECT_EQ(t->nodes[sub].flags, 0u);
    EXPECT_EQ(t->nodes[empty].flags, 0u);  // empty, but listed
    // Could not be listed: no children, and marked so that no engine takes
    // it for an empty folder.
    EXPECT_EQ(t->nodes[locked].first_child, -1);
    EXPECT_EQ(t->nodes[locked].flags, uint32_t{VFS_NODE_UNLISTED});
    std::wstring deeper = std::wstring(L"sub") + sep + L"deeper";
    Names listed = fs.listed;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Names{L"", L"empty", L"locked", L"sub", deeper}));
    EXPECT_EQ(fs.open_finders, 0);
    vfs_tree_free(&t);
  }
}

TEST(ReadTree, SelectionReadsChosenFoldersBelowTheirCopies) {
  vfs_fs_type type = fake_type(L'/');
  FakeFs fs;
  fill(fs, &type);
  Tree sel(VFS_LAYOUT_STAT);
  for (vfs_entry e : {D(L"deeper"), F(L"b.bin", 20)}) ASSERT_GE(vfs_tree_add_entry(sel, &e, -1), 0);
  vfs_tree* t = vfs_fs_read_tree(&fs, L"sub", sel);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 3u);
  EXPECT_EQ(chain(t, 0), (Names{L"deeper", L"b.bin"}));
  EXPECT_EQ(chain(t, t->nodes[0].first_child), (Names{L"c"}));
  EXPECT_EQ(t->nodes[0].parent, -1);
  EXPECT_EQ(t->nodes[1].parent, -1);
  EXPECT_EQ(fs.listed, (Names{L"sub/deeper"}));
  vfs_tree_free(&t);
}

TEST(ReadTree, EmptyFolderGivesAnEmptyTreeAndAnUnreadableOneNone) {
  vfs_fs_type type = fake_type(L'/');
  FakeFs fs;
  fill(fs, &type);
  vfs_tree* t = vfs_fs_read_tree(&fs, L"empty", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 0u);
  vfs_tree_free(&t);
  EXPECT_EQ(vfs_fs_read_tree(&fs, L"locked", nullptr), nullptr);
}

// A folder chain far deeper than any stack of path buffers would allow, and
// a listing that breaks off in the middle.
TEST(ReadTree, ThousandLevelsAndBrokenListings) {
  vfs_fs_type type = fake_type(L'/');
  FakeFs fs;
  fs.type = &type;
  fs.stat_layout = VFS_LAYOUT_STAT;
  std::wstring path;
  for (int level = 0; level < 1000; ++level) {
    fs.dirs[path] = {D(L"d"), F(L"f", 1)};
    path += path.empty() ? L"d" : L"/d";
  }
  fs.dirs[path] = {};
  vfs_tree* t = vfs_fs_read_tree(&fs, L"", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 2000u);
  int32_t deepest = vfs_tree_find(t, path.c_str());
  ASSERT_GE(deepest, 0);
  EXPECT_EQ(t->nodes[deepest].flags, 0u);
  EXPECT_LE(fs.max_open_finders, 1);  // one listing open at a time
  vfs_tree_free(&t);

  fs.broken = L"d/d";  // this listing ends on an error after its first entry
  t = vfs_fs_read_tree(&fs, L"", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nodes[vfs_tree_find(t, L"d/d")].flags, uint32_t{VFS_NODE_UNLISTED});
  EXPECT_EQ(t->nodes[vfs_tree_find(t, L"d")].flags, 0u);
  vfs_tree_free(&t);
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
      {L"", 1, 1, 35, 4, 3},     {L"", 0, 1, 10, 3, 1},       {L"sub", 1, 1, 25, 1, 2},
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

std::string run(const std::string& command) { return pvx_test::command_output(command); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  std::sort(out.begin(), out.end());
  return out;
}

std::string tree_path(const vfs_tree* t, int32_t i) {
  return pvx_name_to_native(vfs_tree_path(t, i, L'/').c_str());
}

}  // namespace

TEST(HostWalks, ReadTreeAndCountSizesAgreeWithFind) {
  pvx_test::TempDir tmp;
  const std::string root = tmp.file("root");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  for (const char* d : {"a", "a/b", "a/b/c", "empty", "sp ace", "back\\slash", "raw\xff"})
    ASSERT_EQ(mkdir((root + "/" + d).c_str(), 0700), 0) << d;
  const std::pair<const char*, size_t> files[] = {
      {"top.txt", 11},   {"a/one", 1000},      {"a/b/two", 0},       {"a/b/c/three", 4097},
      {"sp ace/x y", 3}, {"back\\slash/f", 7}, {"raw\xff/\xfe", 12}, {".hidden", 5},
  };
  for (auto& f : files) pvx_test::write_file(root + "/" + f.first, std::string(f.second, 'x'));
  // A link into a folder is listed as the link and never followed.
  ASSERT_EQ(symlink("a", (root + "/link").c_str()), 0);

  vfs_fs* fs =
      g_hostFsType.open(nullptr, nullptr, pvx_name_from_native(root.c_str()).c_str(), 0, nullptr);
  ASSERT_NE(fs, nullptr);

  vfs_tree* t = vfs_fs_read_tree(fs, L"", nullptr);
  ASSERT_NE(t, nullptr);
  std::vector<std::string> ours;
  for (size_t i = 0; i < t->count; ++i) ours.push_back(tree_path(t, static_cast<int32_t>(i)));
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, lines(run("cd '" + root + "' && find . -mindepth 1 -printf '%P\\n'")));
  vfs_tree_free(&t);

  vfs_size_totals totals;
  ASSERT_EQ(vfs_fs_count_sizes(fs, L"", 1, &totals), 1);
  std::vector<std::string> sizes =
      lines(run("find '" + root + "' -mindepth 1 ! -type d -printf '%s\\n'"));
  uint64_t bytes = 0;
  for (const std::string& s : sizes) bytes += std::stoull(s);
  EXPECT_EQ(totals.files, sizes.size());
  EXPECT_EQ(totals.bytes, bytes);
  EXPECT_EQ(totals.directories, lines(run("find '" + root + "' -mindepth 1 -type d")).size());

  ASSERT_EQ(vfs_fs_count_sizes(fs, L"empty", 1, &totals), 1);
  EXPECT_EQ(totals.bytes + totals.files + totals.directories, 0u);
  g_hostFsType.release(&fs);
}

// The tree a delete reads: every entry the whole tree holds, each of the
// kind find sees (a link to a folder a link, never entered), and no size.
TEST(HostWalks, AKindsTreeListsEveryEntryWithTheKindFindSees) {
  pvx_test::TempDir tmp;
  const std::string root = tmp.file("root");
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  for (const char* d : {"a", "a/b", "empty", "raw\xff"})
    ASSERT_EQ(mkdir((root + "/" + d).c_str(), 0700), 0) << d;
  for (const char* f : {"top.txt", "a/one", "a/b/two", "raw\xff/\xfe", ".hidden"})
    pvx_test::write_file(root + "/" + f, "data");
  ASSERT_EQ(symlink("a", (root + "/link").c_str()), 0);
  ASSERT_EQ(symlink("missing", (root + "/a/dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((root + "/a/pipe").c_str(), 0600), 0);

  vfs_fs* fs =
      g_hostFsType.open(nullptr, nullptr, pvx_name_from_native(root.c_str()).c_str(), 0, nullptr);
  ASSERT_NE(fs, nullptr);
  vfs_tree* t = vfs_fs_read_tree_kinds(fs, L"", nullptr);
  ASSERT_NE(t, nullptr);
  std::vector<std::string> ours;
  for (size_t i = 0; i < t->count; ++i) {
    const vfs_node& node = t->nodes[i];
    const char kind = S_ISDIR(node.st.mode)    ? 'd'
                      : S_ISLNK(node.st.mode)  ? 'l'
                      : S_ISFIFO(node.st.mode) ? 'p'
                      : S_ISREG(node.st.mode)  ? 'f'
                                               : '?';
    ours.push_back(tree_path(t, static_cast<int32_t>(i)) + " " + kind);
    EXPECT_EQ(node.st.size, 0u);
  }
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, lines(run("cd '" + root + "' && find . -mindepth 1 -printf '%P %y\\n'")));
  vfs_tree_free(&t);
  g_hostFsType.release(&fs);
}
