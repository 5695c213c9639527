// Archive helpers: heap copies, locator arrays and
// the memory routines.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_util.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_tree.h"

TEST(HeapCopies, NarrowAndWideInTheCurrentLocale) {
  EXPECT_EQ(wide_to_narrow_dup(nullptr), nullptr);
  EXPECT_EQ(narrow_to_wide_dup(nullptr), nullptr);
  // The tests run in the "C" locale; non-ASCII text still survives as UTF-8.
  struct Case {
    const wchar_t* wide;
    const char* narrow;
  } cases[] = {
      {L"", ""},
      {L"plain.txt", "plain.txt"},
      {L"\u00C4rger \u20AC \u65E5\u672C", "\xC3\x84rger \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC"},
  };
  for (const Case& c : cases) {
    char* n = wide_to_narrow_dup(c.wide);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n, c.narrow);
    wchar_t* w = narrow_to_wide_dup(n);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, c.wide);
    std::free(n);
    std::free(w);
  }
  // A byte that is not UTF-8 comes back as itself.
  wchar_t* w = narrow_to_wide_dup("x\xFFy");
  char* n = wide_to_narrow_dup(w);
  EXPECT_STREQ(n, "x\xFFy");
  std::free(w);
  std::free(n);
}

TEST(LocatorArray, GrowsBy1024Slots) {
  uint64_t* a = nullptr;
  size_t n = 0;
  uint64_t* first = locator_array_append(&a, &n);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(n, 1u);
  EXPECT_GE(malloc_usable_size(a), 1024 * sizeof(uint64_t));
  *first = 0;
  uint64_t* start = a;
  for (uint64_t i = 1; i < 1024; ++i) *locator_array_append(&a, &n) = i;
  EXPECT_EQ(a, start);  // no reallocation within the first 1024 slots
  uint64_t* slot = locator_array_append(&a, &n);
  ASSERT_NE(slot, nullptr);
  *slot = 1024;
  EXPECT_EQ(n, 1025u);
  EXPECT_GE(malloc_usable_size(a), 2048 * sizeof(uint64_t));
  for (uint64_t i = 0; i < 1025; ++i) ASSERT_EQ(a[i], i);
  free_and_clear(&a);
  EXPECT_EQ(a, nullptr);
}

namespace {

// A flat listing served through find callbacks.
struct Listing {
  std::vector<vfs_entry> entries;
  size_t next = 0;
};

vfs_entry file_entry(const wchar_t* name) {
  vfs_entry e;
  std::memset(&e, 0, sizeof e);
  e.dos.attrib = 0x20;
  std::wcscpy(e.name, name);
  return e;
}

// What a driver's per-entry callback does: pad the locator array to the node
// count and store the member's locator in the last slot.
struct Driver {
  vfs_tree* tree = vfs_tree_new(VFS_LAYOUT_DOS);
  uint64_t* locators = nullptr;
  size_t locator_count = 0;
  std::vector<size_t> padded;
};

void record_locator(void* user, size_t number) {
  auto* d = static_cast<Driver*>(user);
  size_t before = d->locator_count;
  uint64_t* slot = nullptr;
  while (d->locator_count < d->tree->count)
    slot = locator_array_append(&d->locators, &d->locator_count);
  if (slot) *slot = 1000 + number;
  d->padded.push_back(d->locator_count - before);
}

}  // namespace

TEST(LocatorArray, PaddedOverFolderNodesWhileATreeLoads) {
  Listing listing;
  listing.entries = {file_entry(L"a/x"), file_entry(L"a/y"), file_entry(L"a/x")};
  vfs_find_callbacks cb{};
  cb.stat_layout = VFS_LAYOUT_DOS;
  cb.user = &listing;
  cb.first = [](vfs_find_callbacks* self, const wchar_t*) -> void* { return self->user; };
  cb.next = [](void* handle, vfs_entry* out) {
    auto* l = static_cast<Listing*>(handle);
    if (l->next >= l->entries.size()) return -1;
    *out = l->entries[l->next++];
    return 0;
  };
  cb.close = [](void** handle) { *handle = nullptr; };
  Driver d;
  ASSERT_EQ(vfs_tree_load(d.tree, &cb, record_locator, &d, nullptr), 0);
  // a and a/x; then a/y; the repeated a/x adds a node of its own.
  EXPECT_EQ(d.padded, (std::vector<size_t>{2, 1, 1}));
  EXPECT_EQ(d.locators[vfs_tree_find(d.tree, L"a/y")], 1001u);
  EXPECT_EQ(d.locators[1], 1000u);
  vfs_tree_free(&d.tree);
  std::free(d.locators);
}

TEST(Memory, FreeAndClear) {
  void* p = std::malloc(10);
  free_and_clear(&p);
  EXPECT_EQ(p, nullptr);
  free_and_clear(&p);  // a cleared pointer is fine
  wchar_t* w = static_cast<wchar_t*>(std::malloc(8));
  free_and_clear(&w);
  EXPECT_EQ(w, nullptr);
}

namespace {

// A stream of a given number of bytes 0, 1, 2, ...
struct Stream {
  size_t available;
  size_t asked = 0;
};

size_t stream_read(void* opaque, void* stream, void* buffer, size_t count) {
  EXPECT_EQ(opaque, reinterpret_cast<void*>(0x1234));
  auto* s = static_cast<Stream*>(stream);
  s->asked = count;
  size_t n = count < s->available ? count : s->available;
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i);
  s->available -= n;
  return n;
}

}  // namespace

TEST(Memory, ReadIntoBuffer) {
  void* opaque = reinterpret_cast<void*>(0x1234);
  struct Case {
    size_t available, count;
    bool keep, result;
  } cases[] = {
      {100, 0, true, false},   // nothing asked: false at once
      {100, 64, true, true},
      {100, 64, false, true},  // no kept buffer: freed (ASan checks)
      {10, 64, true, false},   // short read
      {10, 64, false, false},
  };
  for (const Case& c : cases) {
    Stream s{c.available};
    void* kept = c.keep ? std::malloc(4) : nullptr;
    EXPECT_EQ(read_into_buffer(opaque, &s, c.count, stream_read, c.keep ? &kept : nullptr),
              c.result);
    EXPECT_EQ(s.asked, c.count);
    if (c.keep && c.count) {
      ASSERT_NE(kept, nullptr);
      EXPECT_GE(malloc_usable_size(kept), c.count);
      EXPECT_EQ(static_cast<unsigned char*>(kept)[9], 9);
    }
    std::free(kept);
  }
}
