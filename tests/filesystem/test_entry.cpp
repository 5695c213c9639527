// Directory entries: layout conversions, header records, ordering, DOS
// times and the stock finder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "filesystem/vfs_entry.h"

namespace {

// Zeroes the whole entry first, so fields not set here are known to be 0. The three times differ
// (100, 200, 300), so a conversion that mixes them up is noticed. The name is copied unchecked and
// must fit the entry's buffer.
vfs_entry make_dos(uint32_t attrib, uint64_t size, const wchar_t* name) {
  vfs_entry e;
  std::memset(&e, 0, sizeof e);
  e.dos.attrib = attrib;
  e.dos.time_create = 100;
  e.dos.time_access = 200;
  e.dos.time_write = 300;
  e.dos.size = size;
  std::wcscpy(e.name, name);
  return e;
}

// Uses the same three times as make_dos under their stat names: ctime 100 pairs with creation,
// atime 200 with access, mtime 300 with writing.
vfs_entry make_stat(uint32_t mode, uint64_t size, const wchar_t* name) {
  vfs_entry e;
  std::memset(&e, 0, sizeof e);
  e.st.mode = mode;
  e.st.size = size;
  e.st.atime = 200;
  e.st.mtime = 300;
  e.st.ctime = 100;
  e.st.uid = 1000;
  std::wcscpy(e.name, name);
  return e;
}

// Sets a fixed time zone for the test and restores the previous one.
class FixedZone {
 public:
  explicit FixedZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // Copied into a string before setenv runs, because the pointer from getenv may become invalid
    // once the variable is changed.
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~FixedZone() {
    // An unset TZ and a set one are different states, so a variable that did not exist is removed
    // again.
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_;
  std::string old_;
};

// Central European time with its daylight saving rules, written out so that
// the test does not depend on the zone database.
const char* kCet = "CET-1CEST,M3.5.0,M10.5.0/3";

// Reads the calendar fields in the zone in force at the call, so a FixedZone has to be alive
// before this is used.
vfs_time local_time(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // -1 lets mktime decide about daylight saving from the date: under kCet, 13:45:58 on 2001-07-15
  // becomes 11:45:58 UTC, while a December time is shifted by one hour.
  t.tm_isdst = -1;
  return mktime(&t);
}

// Packs the fields from the year in the top bits down to two-second units in the lowest five.
// 1980-01-01 00:00:00 gives 1 << 21 | 1 << 16 = 0x00210000. The year is made unsigned before the
// shift because 2107 gives 127 << 25, which does not fit a signed 32-bit integer. Odd seconds are
// rounded down, so callers that expect an exact round trip pass even ones.
uint32_t dos_value(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<uint32_t>(year - 1980) << 25 | month << 21 | day << 16 | hour << 11 |
         minute << 5 | second / 2;
}

}  // namespace

// Converts one entry in place and back. The mode takes over the folder bit alone, so 0x11 returns
// as 0x10 and 0x20 as 0, while size, name and all three times survive both directions.
TEST(EntryConvert, DosToStatAndBack) {
  struct Case {
    uint32_t attrib;
    uint32_t mode;         // after DOS -> stat
    uint32_t attrib_back;  // after stat -> DOS
  } cases[] = {
      {0x11, 0x4000, 0x10},  // a read-only folder loses the read-only bit
      {0x10, 0x4000, 0x10},
      {0x01, 0, 0},
      {0x20, 0, 0},
  };
  for (const Case& c : cases) {
    vfs_entry e = make_dos(c.attrib, 42, L"x");
    vfs_entry_convert(&e, VFS_LAYOUT_DOS, VFS_LAYOUT_STAT);
    EXPECT_EQ(e.st.mode, c.mode) << c.attrib;
    EXPECT_EQ(e.st.size, 42u);
    EXPECT_EQ(e.st.atime, 200);
    EXPECT_EQ(e.st.mtime, 300);
    EXPECT_EQ(e.st.ctime, 100);
    EXPECT_EQ(e.st.dev, 0u);
    EXPECT_EQ(e.st.uid, 0u);
    EXPECT_STREQ(e.name, L"x");
    vfs_entry_convert(&e, VFS_LAYOUT_STAT, VFS_LAYOUT_DOS);
    EXPECT_EQ(e.dos.attrib, c.attrib_back);
    EXPECT_EQ(e.dos.time_create, 100);
    EXPECT_EQ(e.dos.time_access, 200);
    EXPECT_EQ(e.dos.time_write, 300);
    EXPECT_EQ(e.dos.size, 42u);
  }
}

// The byte comparison covers the whole record, including the unused rest of the name buffer, so
// nothing at all may be rewritten.
TEST(EntryConvert, SameLayoutChangesNothing) {
  vfs_entry e = make_stat(0x81A4, 7, L"f");
  vfs_entry before = e;
  vfs_entry_convert(&e, VFS_LAYOUT_STAT, VFS_LAYOUT_STAT);
  EXPECT_EQ(std::memcmp(&e, &before, sizeof e), 0);
}

// In the DOS layout the folder bit is 0x10, and bit 0x01 takes away write access. The stat modes
// are octal 40755 (folder), 100444 (file without write bits) and 120777 (link).
TEST(EntryViews, DirectoryAndWritableByLayout) {
  struct Case {
    uint32_t layout;
    vfs_entry e;
    bool dir, writable;
  } cases[] = {
      {VFS_LAYOUT_DOS, make_dos(0x10, 0, L"d"), true, true},
      {VFS_LAYOUT_DOS, make_dos(0x11, 0, L"d"), true, false},
      {VFS_LAYOUT_DOS, make_dos(0x20, 0, L"f"), false, true},
      {VFS_LAYOUT_STAT, make_stat(0x41ED, 0, L"d"), true, true},
      {VFS_LAYOUT_STAT, make_stat(0x8124, 0, L"f"), false, false},
      {VFS_LAYOUT_STAT, make_stat(0xA1FF, 0, L"l"), false, true},  // a link is no folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vfs_entry_is_dir(c.layout, &c.e), c.dir) << c.e.name << c.layout;
    EXPECT_EQ(vfs_entry_is_writable(c.layout, &c.e), c.writable) << c.e.name << c.layout;
  }
  vfs_entry d = make_dos(0, 5, L"f"), s = make_stat(0x8000, 6, L"f");
  EXPECT_EQ(vfs_entry_size(VFS_LAYOUT_DOS, &d), 5u);
  EXPECT_EQ(vfs_entry_size(VFS_LAYOUT_STAT, &s), 6u);
  vfs_entry_set_size(VFS_LAYOUT_STAT, &s, 9);
  EXPECT_EQ(s.st.size, 9u);
  EXPECT_EQ(vfs_entry_mtime(VFS_LAYOUT_DOS, &d), 300);
  EXPECT_EQ(vfs_entry_mtime(VFS_LAYOUT_STAT, &s), 300);
}

TEST(EntryNames, NarrowTwinsAndHeadersKeepNonAsciiNames) {
  // The tests run in the "C" locale, where narrow names are taken as UTF-8.
  vfs_entry_a narrow;
  std::memset(&narrow, 0, sizeof narrow);
  narrow.st.mode = 0x8000;
  narrow.st.size = 12;
  // The literal is split because a hex escape swallows every hex digit after it: written in one
  // piece, \x9F and the following e would be read as a single escape.
  std::strcpy(narrow.name,
              "Gr\xC3\xBC\xC3\x9F"
              "e.txt");
  vfs_entry e;
  vfs_entry_stat_from_ansi(&e, &narrow);
  EXPECT_STREQ(e.name, L"Gr\u00FC\u00DFe.txt");
  EXPECT_EQ(e.st.mode, 0x8000u);
  EXPECT_EQ(e.st.size, 12u);

  vfs_archive_header h{0x21, 1234567890, 99, "dir/\xC3\xA9t\xC3\xA9.doc"};
  vfs_entry_from_header(&e, &h);
  EXPECT_EQ(e.dos.attrib, 0x21u);
  EXPECT_EQ(e.dos.time_create, 1234567890);
  EXPECT_EQ(e.dos.time_access, 1234567890);
  EXPECT_EQ(e.dos.time_write, 1234567890);
  EXPECT_EQ(e.dos.size, 99u);
  EXPECT_STREQ(e.name, L"dir/\u00E9t\u00E9.doc");

  vfs_entry_a a;
  vfs_entry_from_header_ansi(&a, &h);
  EXPECT_EQ(a.dos.time_write, 1234567890);
  EXPECT_STREQ(a.name, h.name);

  vfs_archive_header back{};
  // A header has room for one time. Giving the write time a value of its own shows that it is the
  // one taken, not creation or access time.
  e.dos.time_write = 77;
  ASSERT_EQ(vfs_entry_to_header(&back, &e), 0);
  EXPECT_EQ(back.attributes, 0x21u);
  EXPECT_EQ(back.time, 77);
  EXPECT_EQ(back.size, 99u);
  EXPECT_STREQ(back.name, h.name);
}

// 0xE9 opens a three-byte UTF-8 sequence, but nothing follows it here. The wide name must still
// carry the byte in a form that converts back to the same byte.
TEST(EntryNames, StrayBytesSurviveTheRoundTrip) {
  vfs_archive_header h{0, 0, 0, "caf\xE9"};  // a Latin-1 name, not UTF-8
  vfs_entry e;
  vfs_entry_from_header(&e, &h);
  vfs_archive_header back{};
  ASSERT_EQ(vfs_entry_to_header(&back, &e), 0);
  EXPECT_STREQ(back.name, "caf\xE9");
}

TEST(EntryNames, NameTooLongForTheHeaderIsRefusedNotCut) {
  vfs_entry e = make_dos(0, 0, L"");
  // 600 characters of two UTF-8 bytes each do not fit 1024 bytes.
  std::wstring name(600, L'\u00E9');
  std::wcscpy(e.name, name.c_str());
  // Starts zeroed, so the empty name checked below shows that no partial name was left behind by
  // the refusal.
  vfs_archive_header h{};
  EXPECT_EQ(vfs_entry_to_header(&h, &e), -1);
  EXPECT_STREQ(h.name, "");
}

// Capacities include the terminator, and the result is the full length the text needs, cut or not.
// Six bytes leave room for five: a and é take three, and the three bytes of the euro sign no
// longer fit. A null buffer with capacity 0 just measures, so a caller adds one for the
// terminator.
TEST(EntryNames, ConvertersCutAtWholeCharacters) {
  char narrow[6];
  // "aé€": 1 + 2 + 3 bytes; only "aé" fits five bytes.
  EXPECT_EQ(vfs_wide_to_narrow(L"a\u00E9\u20AC", narrow, sizeof narrow), 6u);
  EXPECT_STREQ(narrow, "a\xC3\xA9");
  wchar_t wide[3];
  EXPECT_EQ(vfs_narrow_to_wide("abcd", wide, 3), 4u);
  EXPECT_STREQ(wide, L"ab");
  EXPECT_EQ(vfs_narrow_to_wide("abcd", nullptr, 0), 4u);
}

TEST(EntryCompare, FixedPartThenCaseSensitiveName) {
  vfs_entry a = make_dos(0x20, 10, L"name"), b = a;
  EXPECT_EQ(vfs_entry_compare(VFS_LAYOUT_DOS, &a, &b), 0);
  b.dos.size = 11;
  EXPECT_LT(vfs_entry_compare(VFS_LAYOUT_DOS, &a, &b), 0);
  EXPECT_GT(vfs_entry_compare(VFS_LAYOUT_DOS, &b, &a), 0);
  // Undoes the size change, so that the name is the single difference in the next comparison.
  b = a;
  std::wcscpy(b.name, L"Name");
  EXPECT_NE(vfs_entry_compare(VFS_LAYOUT_DOS, &a, &b), 0);

  vfs_entry s = make_stat(0x8000, 1, L"x"), t = s;
  EXPECT_EQ(vfs_entry_compare(VFS_LAYOUT_STAT, &s, &t), 0);
  t.st.mtime += 1;
  EXPECT_LT(vfs_entry_compare(VFS_LAYOUT_STAT, &s, &t), 0);
}

TEST(DosTime, LocalCalendarRoundTrips) {
  FixedZone zone(kCet);
  struct Case {
    int y, mo, d, h, mi, s;
  } cases[] = {
      {1980, 1, 1, 0, 0, 0},                                 // the format's first second
      {2001, 7, 15, 13, 45, 58},                             // summer time
      {2024, 12, 31, 23, 59, 58}, {2040, 2, 29, 6, 30, 10},  // beyond 2038: time is 64-bit
      {2107, 12, 31, 23, 59, 58},                            // the format's last year
  };
  for (const Case& c : cases) {
    vfs_time t = local_time(c.y, c.mo, c.d, c.h, c.mi, c.s);
    uint32_t dos = vfs_time_to_dos(t, 0);
    EXPECT_EQ(dos, dos_value(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.y;
    EXPECT_EQ(vfs_dos_to_time(dos), t) << c.y;
    // The upper 16 bits are the date and the lower 16 the time; 0x00210000 splits into 0x0021 and
    // 0.
    EXPECT_EQ(vfs_dos_date_time_to_time(dos >> 16, dos & 0xFFFF), t) << c.y;
  }
  // 1980-01-01 00:00:00 local: year field 0, month 1, day 1.
  EXPECT_EQ(vfs_time_to_dos(local_time(1980, 1, 1, 0, 0, 0), 0), 0x00210000u);
}

TEST(DosTime, UtcFlagUsesTheUtcCalendar) {
  FixedZone zone(kCet);
  vfs_time t = 1700000000;  // 2023-11-14 22:13:20 UTC, 23:13:20 in winter CET
  EXPECT_EQ(vfs_time_to_dos(t, 1), dos_value(2023, 11, 14, 22, 13, 20));
  EXPECT_EQ(vfs_time_to_dos(t, 0), dos_value(2023, 11, 14, 23, 13, 20));
}

// The current time moves on during the test, so the result is bracketed by two conversions of now.
// Packed values can be compared as plain integers because larger units sit in higher bits.
TEST(DosTime, TimesOutsideTheFormatGiveTheCurrentTime) {
  FixedZone zone(kCet);
  vfs_time outside[] = {local_time(1975, 6, 1, 12, 0, 0), local_time(1979, 12, 31, 23, 59, 58),
                        local_time(2108, 1, 1, 0, 0, 0)};
  for (vfs_time t : outside) {
    uint32_t before = vfs_time_to_dos(std::time(nullptr), 0);
    uint32_t dos = vfs_time_to_dos(t, 0);
    uint32_t after = vfs_time_to_dos(std::time(nullptr), 0);
    EXPECT_GE(dos, before) << t;
    EXPECT_LE(dos, after) << t;
  }
}

namespace {

// Find callbacks over a vector, counting opens and closes.
struct VectorListing {
  std::vector<vfs_entry> entries;
  int opened = 0, closed = 0;
  std::wstring last_path;
  bool refuse = false;
};
// One running enumeration: created by first, advanced by next and deleted by close. It points to
// the listing, which has to outlive it.
struct VectorHandle {
  VectorListing* listing;
  size_t next;
};

vfs_find_callbacks vector_callbacks(VectorListing* listing) {
  vfs_find_callbacks cb{};
  cb.stat_layout = VFS_LAYOUT_DOS;
  cb.user = listing;
  // The lambdas capture nothing, as they must to become plain function pointers; the listing is
  // reached through the user field instead.
  cb.first = [](vfs_find_callbacks* self, const wchar_t* path) -> void* {
    auto* l = static_cast<VectorListing*>(self->user);
    if (l->refuse) return nullptr;
    l->last_path = path ? path : L"(null)";
    ++l->opened;
    return new VectorHandle{l, 0};
  };
  cb.next = [](void* handle, vfs_entry* out) {
    auto* h = static_cast<VectorHandle*>(handle);
    // The index stays put at the end, so further calls keep returning -1.
    if (h->next >= h->listing->entries.size()) return -1;
    *out = h->listing->entries[h->next++];
    return 0;
  };
  cb.close = [](void** handle) {
    auto* h = static_cast<VectorHandle*>(*handle);
    ++h->listing->closed;
    delete h;
    *handle = nullptr;
  };
  return cb;
}

}  // namespace

TEST(StockFinder, EnumeratesThroughTheCallbacksAndClosesThem) {
  VectorListing listing;
  listing.entries = {make_dos(0x20, 1, L"one"), make_dos(0x10, 0, L"two")};
  vfs_find_callbacks cb = vector_callbacks(&listing);
  vfs_fs fs{};
  vfs_finder* f = vfs_finder_from_callbacks(&fs, L"some\\dir", &cb);
  ASSERT_NE(f, nullptr);
  cb.user = nullptr;  // the finder keeps its own copy of the callbacks
  EXPECT_EQ(f->fs, &fs);
  EXPECT_STREQ(f->path, L"some\\dir");
  EXPECT_EQ(listing.last_path, L"some\\dir");
  std::vector<std::wstring> names;
  vfs_entry e;
  while (f->next(f, &e) == 0) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"one", L"two"}));
  f->close(&f);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(listing.opened, 1);
  EXPECT_EQ(listing.closed, 1);
}

// Both the file system and the path may be null; the finder's path then stays null too, and an
// empty listing ends at the first next.
TEST(StockFinder, NoPathAndRefusedListing) {
  VectorListing listing;
  vfs_find_callbacks cb = vector_callbacks(&listing);
  vfs_finder* f = vfs_finder_from_callbacks(nullptr, nullptr, &cb);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->path, nullptr);
  vfs_entry e;
  EXPECT_EQ(f->next(f, &e), -1);
  f->close(&f);

  // The count of closes stays at 1 from the finder above: a listing that never opened has no
  // handle to close.
  listing.refuse = true;
  EXPECT_EQ(vfs_finder_from_callbacks(nullptr, L"x", &cb), nullptr);
  EXPECT_EQ(listing.closed, 1);
}
