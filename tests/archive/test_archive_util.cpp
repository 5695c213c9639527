// Archive helpers: heap copies, locator arrays, the memory routines and
// the read cache.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_readcache.h"
#include "archive/archive_util.h"
#include "archive_test_util.h"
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
      {100, 0, true, false},                           // nothing asked: false at once
      {100, 64, true, true},  {100, 64, false, true},  // no kept buffer: freed (ASan checks)
      {10, 64, true, false},                           // short read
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

namespace {

// A byte-I/O table that counts the reads reaching the container below it.
struct CountingTable {
  explicit CountingTable(const vfs_io_callbacks* below) : inner(below), table(*below) {
    table.opaque = this;
    table.read = [](void* opaque, void* stream, void* buffer, size_t count) {
      auto* self = static_cast<CountingTable*>(opaque);
      ++self->reads;
      return self->inner->read(self->inner->opaque, stream, buffer, count);
    };
    table.write = [](void* opaque, void* stream, const void* buffer, size_t count) {
      auto* self = static_cast<CountingTable*>(opaque);
      return self->inner->write(self->inner->opaque, stream, buffer, count);
    };
    table.seek = [](void* opaque, void* stream, int64_t offset, int origin) {
      auto* self = static_cast<CountingTable*>(opaque);
      return self->inner->seek(self->inner->opaque, stream, offset, origin);
    };
    table.tell = [](void* opaque, void* stream) {
      auto* self = static_cast<CountingTable*>(opaque);
      return self->inner->tell(self->inner->opaque, stream);
    };
    table.error = [](void* opaque, void* stream) {
      auto* self = static_cast<CountingTable*>(opaque);
      return self->inner->error ? self->inner->error(self->inner->opaque, stream) : 0;
    };
  }
  const vfs_io_callbacks* inner;
  vfs_io_callbacks table;
  size_t reads = 0;
};

}  // namespace

// A reader that goes back and forth between two places of a container (a
// zip's central directory and its members' data) keeps a window on each:
// the container is read once per window, not once per record; what it
// serves is the container's bytes, and writes drop what they cover.
TEST(ReadCache, KeepsAWindowOnEachPlaceAReaderReturnsTo) {
  const std::string bytes = pvx_test::noise_bytes(1 << 20, 9);
  pvx_test::MemoryStream memory(bytes);
  CountingTable counting(memory.table());
  archive_readcache cache(&counting.table, memory.stream(), 4096);
  const uint64_t head = 1000, tail = bytes.size() - 20000;
  char record[64];
  for (uint64_t i = 0; i < 40; ++i) {
    ASSERT_TRUE(cache.read_at(tail + i * 64, record, sizeof record));
    ASSERT_EQ(0, std::memcmp(record, bytes.data() + tail + i * 64, sizeof record));
    ASSERT_TRUE(cache.read_at(head + i * 64, record, sizeof record));
    ASSERT_EQ(0, std::memcmp(record, bytes.data() + head + i * 64, sizeof record));
  }
  // 40 records of 64 bytes on each side fit one window of 4 KiB each.
  EXPECT_EQ(2u, counting.reads);

  // A record across the end of a window, and a read larger than a window.
  ASSERT_TRUE(cache.read_at(head + 4096 - 10, record, sizeof record));
  EXPECT_EQ(0, std::memcmp(record, bytes.data() + head + 4096 - 10, sizeof record));
  std::string big(10000, '\0');
  ASSERT_TRUE(cache.read_at(500000, big.data(), big.size()));
  EXPECT_TRUE(big == bytes.substr(500000, big.size()));
  ASSERT_FALSE(cache.read_at(bytes.size() - 10, record, sizeof record));
}

TEST(ReadCache, WritesDropWhatTheyCover) {
  pvx_test::MemoryStream memory(std::string(20000, 'a'));
  archive_readcache cache(memory.table(), memory.stream(), 4096);
  char seen[8];
  ASSERT_TRUE(cache.read_at(100, seen, 8));
  ASSERT_TRUE(cache.read_at(12000, seen, 8));
  cache.seek(104, 0);
  ASSERT_EQ(4u, cache.write("bbbb", 4));
  cache.seek(11998, 0);
  ASSERT_EQ(4u, cache.write("cccc", 4));
  ASSERT_TRUE(cache.read_at(100, seen, 8));
  EXPECT_EQ(std::string("aaaabbbb"), std::string(seen, 8));
  ASSERT_TRUE(cache.read_at(12000, seen, 8));
  EXPECT_EQ(std::string("ccaaaaaa"), std::string(seen, 8));
}
