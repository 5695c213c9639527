// Ordering, comparing and filtering entries: sort tables by each key and
// direction with both name orders, the listing comparison, the filter.
#include "filesystem/sh_order.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "filesystem/vfs_entry.h"

namespace {

// A record shaped like the panes' file records: the entry first, more after.
struct Record {
  // Must stay the first member: the code under test gets the start of a record and the record
  // size, with no offset to the entry.
  vfs_entry entry;
  // Makes the record larger than a bare entry, so stepping by sizeof(vfs_entry) instead of the
  // given size would land in the wrong place.
  int extra;
};

// Describes an entry without tying it to a layout; make() turns the same description into either
// form, so one table can test both.
struct Spec {
  const wchar_t* name;
  bool dir;
  uint64_t size;
  vfs_time mtime;
  // Stored as st.ctime or dos.time_create; it matters only where folders are dated by creation.
  vfs_time ctime;
  bool read_only;
};

// Fills only the fields of the chosen layout, so the result must be read with that same layout.
// The name is copied without a length check and has to fit entry.name.
Record make(uint32_t layout, const Spec& s) {
  Record r;
  std::memset(&r, 0, sizeof r);
  std::wcscpy(r.entry.name, s.name);
  if (layout == VFS_LAYOUT_STAT) {
    // Read-only is expressed by leaving out the write bit: 0444 against 0644.
    r.entry.st.mode =
        (s.dir ? uint32_t(VFS_MODE_DIR) : uint32_t(VFS_MODE_REG)) | (s.read_only ? 0444u : 0644u);
    r.entry.st.size = s.size;
    r.entry.st.mtime = s.mtime;
    r.entry.st.ctime = s.ctime;
  } else {
    // Here folder and read-only are independent flags, and an ordinary writable file ends up with
    // 0.
    r.entry.dos.attrib = (s.dir ? VFS_ATTR_DIRECTORY : 0u) | (s.read_only ? VFS_ATTR_READONLY : 0u);
    r.entry.dos.size = s.size;
    r.entry.dos.time_write = s.mtime;
    r.entry.dos.time_create = s.ctime;
  }
  return r;
}

std::vector<Record> make_all(uint32_t layout, const std::vector<Spec>& specs) {
  std::vector<Record> out;
  for (const Spec& s : specs) out.push_back(make(layout, s));
  return out;
}

// Sorts a list of indexes and leaves the records where they are, then joins the names with spaces.
// Names in the tables must therefore contain no space.
std::wstring sorted(const std::vector<Record>& records, int32_t word, sh_name_compare_fn names,
                    uint32_t layout = VFS_LAYOUT_STAT, uint32_t folder_creation = 0) {
  sh_sort_context c{word, names, 0, records.data(), sizeof(Record), folder_creation, layout};
  std::vector<uint32_t> index;
  for (uint32_t i = 0; i < records.size(); ++i) index.push_back(i);
  // The comparison receives pointers to indexes and finds the records through the context. The
  // direction travels in the sort word, so the sort itself is always told 1; passing 0 would
  // reverse the whole result and push the folders to the bottom.
  sh_sort(index.data(), index.size(), sizeof(uint32_t), sh_compare_entries, 1, &c);
  std::wstring out;
  for (uint32_t i : index) {
    if (!out.empty()) out += L' ';
    out += records[i].entry.name;
  }
  return out;
}

// Three files share size 100 to force the tie-breaks, and file times all differ. The folders' two
// times disagree on purpose: zz is older by mtime (50 against 700) but newer by ctime (900 against
// 10).
const std::vector<Spec> kFolder = {
    {L"file10.txt", false, 300, 500, 0, false}, {L"file2.txt", false, 100, 400, 0, false},
    {L"b", false, 100, 300, 0, false},          {L"a.txt", false, 200, 100, 0, false},
    {L"zz", true, 0, 50, 900, false},           {L"..", true, 0, 0, 0, false},
    {L"Doc", true, 0, 700, 10, false},          {L"c.md", false, 100, 600, 0, false},
    {L"a.c", false, 5, 200, 0, false},
};

TEST(ShOrder, SortTablesByKeyDirectionAndNameOrder) {
  auto plain = sh_compare_names_plain;
  auto natural = sh_compare_names_natural;
  const int32_t up = SH_SORT_ASCENDING;
  struct Case {
    int32_t word;
    sh_name_compare_fn names;
    const wchar_t* expected;
  } cases[] = {
      {SH_SORT_NAME | up, natural, L".. Doc zz a.c a.txt b c.md file2.txt file10.txt"},
      {SH_SORT_NAME | up, plain, L".. Doc zz a.c a.txt b c.md file10.txt file2.txt"},
      // Descending: folders and ".." stay on top.
      {SH_SORT_NAME, natural, L".. zz Doc file10.txt file2.txt c.md b a.txt a.c"},
      // Names without an extension first; equal-length extensions order by
      // extension then name; different lengths by the extension alone.
      {SH_SORT_EXTENSION | up, natural, L".. Doc zz b a.c c.md a.txt file2.txt file10.txt"},
      {SH_SORT_EXTENSION, natural, L".. zz Doc file10.txt file2.txt a.txt c.md a.c b"},
      // Equal sizes fall back to extension, then name.
      {SH_SORT_SIZE | up, natural, L".. Doc zz a.c b c.md file2.txt a.txt file10.txt"},
      {SH_SORT_SIZE, natural, L".. zz Doc file10.txt a.txt file2.txt c.md b a.c"},
      {SH_SORT_MODIFIED | up, natural, L".. zz Doc a.txt a.c b file2.txt file10.txt c.md"},
      {SH_SORT_MODIFIED, natural, L".. Doc zz c.md file10.txt file2.txt b a.c a.txt"},
  };
  // One set of records serves all cases, because sorted() never changes them. By size ascending,
  // a.c (5) leads, then b, c.md and file2.txt tie at 100 and fall back to no extension, md, txt,
  // before a.txt (200) and file10.txt (300).
  std::vector<Record> records = make_all(VFS_LAYOUT_STAT, kFolder);
  for (const Case& c : cases)
    EXPECT_EQ(sorted(records, c.word, c.names), c.expected) << std::hex << c.word;
  // The same table in the DOS layout.
  std::vector<Record> dos = make_all(VFS_LAYOUT_DOS, kFolder);
  for (const Case& c : cases)
    EXPECT_EQ(sorted(dos, c.word, c.names, VFS_LAYOUT_DOS), c.expected) << std::hex << c.word;
}

// Only the folders change places compared with the modified order: Doc (10) now precedes zz (900).
// The files have ctime 0 throughout, so their unchanged order shows they still go by mtime.
TEST(ShOrder, FoldersDatedByCreationWhenAsked) {
  std::vector<Record> records = make_all(VFS_LAYOUT_STAT, kFolder);
  EXPECT_EQ(sorted(records, SH_SORT_MODIFIED | SH_SORT_ASCENDING, sh_compare_names_natural,
                   VFS_LAYOUT_STAT, 1),
            L".. Doc zz a.txt a.c b file2.txt file10.txt c.md");
}

TEST(ShOrder, SpecCasesFromTheTable) {
  // a.txt and b by extension ascending: b first.
  std::vector<Record> r =
      make_all(VFS_LAYOUT_STAT, {{L"a.txt", false, 1, 1, 0, false}, {L"b", false, 1, 1, 0, false}});
  EXPECT_EQ(sorted(r, SH_SORT_EXTENSION | SH_SORT_ASCENDING, sh_compare_names_plain), L"b a.txt");
  // Key none keeps folders on top and leaves the rest to the sort.
  sh_sort_context c{SH_SORT_NONE,   sh_compare_names_plain, 0, r.data(), sizeof(Record), 0,
                    VFS_LAYOUT_STAT};
  // Positions in the record array; the comparison takes their addresses, just as the sort would
  // hand them over.
  uint32_t i0 = 0, i1 = 1;
  // The names differ, so 0 shows that the name order is not used as a fallback for this key.
  EXPECT_EQ(sh_compare_entries(&i0, &i1, &c), 0);
  // Type: the list compares type texts itself.
  c.sort_word = SH_SORT_TYPE | SH_SORT_ASCENDING;
  EXPECT_EQ(sh_compare_entries(&i0, &i1, &c), 0);
}

// Case is ignored first, but names that differ in any way must not compare equal; otherwise their
// order in a listing would be left to chance.
TEST(ShOrder, NameOrdersIgnoreCaseButStayTotal) {
  EXPECT_LT(sh_compare_names_plain(L"apple", L"Banana", 0), 0);
  // With case counted, the code of 'a' (97) is above that of 'B' (66), which turns the result
  // round.
  EXPECT_GT(sh_compare_names_plain(L"apple", L"Banana", SH_NAMES_CASE_SENSITIVE), 0);
  EXPECT_NE(sh_compare_names_plain(L"Readme", L"README", 0), 0);
  // Swapping the arguments must flip the sign, or the sort would get contradictory answers for the
  // same pair.
  EXPECT_EQ(sh_compare_names_plain(L"Readme", L"README", 0),
            -sh_compare_names_plain(L"README", L"Readme", 0));
  EXPECT_LT(sh_compare_names_natural(L"x9", L"X10", 0), 0);
  // Both digit runs have the value 1, so the leading zero has to decide.
  EXPECT_NE(sh_compare_names_natural(L"f01", L"f1", 0), 0);
  EXPECT_EQ(sh_compare_names_natural(L"same", L"same", 0), 0);
}

TEST(ShOrder, QuicksortSortsPlainIntegersBothWays) {
  // Compares rather than subtracts, since a difference of two ints can overflow.
  auto by_value = [](const void* a, const void* b, void*) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  std::vector<int> v = {5, 3, 9, 1, 1, 7, 0, 8, 2, 6, 4};
  sh_sort(v.data(), v.size(), sizeof(int), by_value, 1, nullptr);
  EXPECT_EQ(v, (std::vector<int>{0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The input is now already in ascending order, so this also covers a fully reversed list with a
  // duplicate.
  sh_sort(v.data(), v.size(), sizeof(int), by_value, 0, nullptr);
  EXPECT_EQ(v, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 0}));
  sh_sort(nullptr, 0, sizeof(int), by_value, 1, nullptr);  // nothing to do
}

// One call of the comparison's callback. Side 0 is the first list and side 1 the second, and index
// counts within that list.
struct Report {
  int side;
  size_t index;
  vfs_time time;
  bool operator==(const Report& o) const {
    return side == o.side && index == o.index && time == o.time;
  }
};

// Collects the reports in the order they arrive, so the expectations check the sequence as well as
// the content.
std::vector<Report> compare_lists(uint32_t la, const std::vector<Spec>& a, uint32_t lb,
                                  const std::vector<Spec>& b) {
  std::vector<Record> ra = make_all(la, a), rb = make_all(lb, b);
  std::vector<Report> out;
  sh_compare_listings(
      la, lb, ra.data(), ra.size(), rb.data(), rb.size(), sizeof(Record),
      [](void* user, int side, size_t index, vfs_time time) {
        // The lambda captures nothing; the result vector reaches it through the user pointer.
        static_cast<std::vector<Report>*>(user)->push_back({side, index, time});
      },
      &out, 0);
  return out;
}

// Reports follow the order of the first list and carry its time, even when the second list holds
// the newer file: "older" is 100 in a and 300 in b, giving {1, 1, 100}. "same" differs in size but
// not in time and is not reported. In the exact comparison, b's unmatched "case" gets no report
// either.
TEST(ShOrder, CompareListingsReportsNewerAndUnique) {
  std::vector<Spec> a = {{L"..", true, 0, 0, 0, false},       {L"same", false, 1, 100, 0, false},
                         {L"newer", false, 1, 200, 0, false}, {L"older", false, 1, 100, 0, false},
                         {L"only", false, 1, 50, 0, false},   {L"Case", false, 1, 100, 0, false}};
  std::vector<Spec> b = {{L"..", true, 0, 0, 0, false},
                         {L"older", false, 9, 300, 0, false},
                         {L"same", false, 9, 100, 0, false},
                         {L"newer", false, 1, 100, 0, false},
                         {L"case", false, 1, 100, 0, false}};
  // Disk listings: names are exact, so "Case" has no partner.
  EXPECT_EQ(compare_lists(VFS_LAYOUT_STAT, a, VFS_LAYOUT_STAT, b),
            (std::vector<Report>{{0, 2, 200}, {1, 1, 100}, {0, 4, 50}, {0, 5, 100}}));
  // Two case-insensitive listings pair "Case" with "case".
  EXPECT_EQ(compare_lists(VFS_LAYOUT_DOS, a, VFS_LAYOUT_DOS, b),
            (std::vector<Report>{{0, 2, 200}, {1, 1, 100}, {0, 4, 50}}));
  // One listing with exact names is enough to make the match exact: "Case" is unpaired again,
  // which brings the count back from three to four.
  EXPECT_EQ(compare_lists(VFS_LAYOUT_DOS, a, VFS_LAYOUT_STAT, b).size(), 4u);
}

// As the cases show, include bit 1 admits files and 2 folders. Exclude uses the same two bits,
// plus 4 for ".." and 8 for read-only entries, and wins over include: a folder with 3/2 is
// rejected.
TEST(ShOrder, AttributeFilter) {
  struct Case {
    Spec spec;
    uint32_t include, exclude;
    bool expected;
  } cases[] = {
      {{L"dir", true, 0, 0, 0, false}, 2, 4, true},  {{L"..", true, 0, 0, 0, false}, 2, 4, false},
      {{L"..", true, 0, 0, 0, false}, 2, 0, true},   {{L"dir", true, 0, 0, 0, false}, 3, 2, false},
      {{L"dir", true, 0, 0, 0, false}, 1, 0, false}, {{L"f", false, 0, 0, 0, false}, 1, 0, true},
      {{L"f", false, 0, 0, 0, false}, 2, 0, false},  {{L"f", false, 0, 0, 0, false}, 3, 1, false},
      {{L"ro", false, 0, 0, 0, true}, 1, 8, false},  {{L"ro", false, 0, 0, 0, true}, 1, 0, true},
      {{L"rw", false, 0, 0, 0, false}, 1, 8, true},
  };
  for (uint32_t layout : {VFS_LAYOUT_STAT, VFS_LAYOUT_DOS})
    for (const Case& c : cases) {
      Record r = make(layout, c.spec);
      // Passing the whole record works because its entry comes first.
      EXPECT_EQ(sh_entry_matches_attribute_filter(layout, &r, c.include, c.exclude), c.expected)
          << layout << " " << c.spec.name << " " << c.include << "/" << c.exclude;
    }
}

// Accepted texts have one star directly before a single dot and extension, with an optional
// prefix. A second dot or star, a missing star or extension, and either kind of path separator are
// all refused.
TEST(ShOrder, ExtensionPattern) {
  struct Case {
    const wchar_t* text;
    bool expected;
  } cases[] = {{L"*.txt", true},     {L"a*.b", true},    {L"*.tar.gz", false},
               {L"name.txt", false}, {L"*", false},      {L"**.x", false},
               {L"d/*.x", false},    {L"d\\*.x", false}, {L"", false}};
  for (const Case& c : cases) EXPECT_EQ(sh_is_extension_pattern(c.text), c.expected) << c.text;
}

TEST(ShOrder, ArrayAppendGrowsByStepAndCopies) {
  // Starting from null with count 0 is allowed; the first append creates the array.
  int* array = nullptr;
  size_t count = 0;
  // The array may move when it grows, so the returned pointer replaces the old one. Ten appends
  // with a step of 4 go past the step more than once.
  for (int i = 0; i < 10; ++i)
    array = static_cast<int*>(sh_array_append(array, &count, sizeof(int), &i, 4));
  ASSERT_EQ(count, 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(array[i], i);
  // Without a source element the count still goes up by one; the content of the new slot is not
  // checked here.
  array = static_cast<int*>(sh_array_append(array, &count, sizeof(int), nullptr, 4));
  EXPECT_EQ(count, 11u);
  // The caller owns the array and releases it with free().
  free(array);
}

}  // namespace
