// The pane's file list and sort word: records kept in read order, the sorted
// index map checked against tables, the toggling rule of the sort commands.
#include "panes/filelist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <wx/xrc/xmlres.h>

#include "helpers/intarray.h"
#include "panes/panedoc.h"

namespace {

struct Item {
  const wchar_t* name;
  bool dir;
  uint64_t size;
  vfs_time mtime;
  vfs_time ctime;
};

std::unique_ptr<vfs_entry> make_entry(const Item& item) {
  std::unique_ptr<vfs_entry> e(new vfs_entry());
  std::memset(e.get(), 0, sizeof(vfs_entry));
  e->st.mode = item.dir ? (VFS_MODE_DIR | 0755) : (VFS_MODE_REG | 0644);
  e->st.size = item.size;
  e->st.mtime = item.mtime;
  e->st.ctime = item.ctime;
  std::wcscpy(e->name, item.name);
  return e;
}

void fill(CxFileArray& list, const std::vector<Item>& items, bool parent) {
  list.Clear();
  list.SetLayout(VFS_LAYOUT_STAT);
  for (const Item& item : items) list.Add(*make_entry(item));
  if (parent) list.AddParentEntry(VFS_LAYOUT_STAT, -1);
}

std::vector<std::wstring> sorted_names(CxFileArray& list, int32_t word, bool natural = false,
                                       bool folders_by_creation = false) {
  IntArray* map = NewIntArray();
  list.Sort(nullptr, VFS_LAYOUT_STAT, word, map, folders_by_creation, natural);
  std::vector<std::wstring> names;
  for (size_t i = 0; i < map->count; ++i)
    names.push_back(list.GetName(static_cast<size_t>(map->data[i])));
  FreeIntArray(&map);
  return names;
}

const std::vector<Item> kFolder = {
    {L"x.txt", false, 30, 300, 0}, {L"B", true, 0, 500, 0},       {L"b", false, 10, 100, 0},
    {L"x.c", false, 30, 200, 0},   {L"a.txt", false, 20, 400, 0}, {L"adir", true, 0, 600, 0},
    {L"z.txt", false, 20, 300, 0},
};

TEST(FileList, SortTable) {
  CxFileArray list;
  fill(list, kFolder, true);
  struct Case {
    int32_t word;
    std::vector<std::wstring> expected;
  } cases[] = {
      // Extension ascending (the default): names without an extension first.
      {0x104, {L"..", L"adir", L"B", L"b", L"x.c", L"a.txt", L"x.txt", L"z.txt"}},
      // Descending reverses inside the groups only.
      {0x204, {L"..", L"B", L"adir", L"z.txt", L"x.txt", L"a.txt", L"x.c", L"b"}},
      // A word with neither direction bit sorts descending.
      {0x004, {L"..", L"B", L"adir", L"z.txt", L"x.txt", L"a.txt", L"x.c", L"b"}},
      {0x102, {L"..", L"adir", L"B", L"a.txt", L"b", L"x.c", L"x.txt", L"z.txt"}},
      // Equal sizes: extension, then name.
      {0x110, {L"..", L"adir", L"B", L"b", L"a.txt", L"z.txt", L"x.c", L"x.txt"}},
      {0x210, {L"..", L"B", L"adir", L"x.txt", L"x.c", L"z.txt", L"a.txt", L"b"}},
      // Both time keys compare the modification time; equal times by
      // extension, then name.
      {0x140, {L"..", L"B", L"adir", L"b", L"x.c", L"x.txt", L"z.txt", L"a.txt"}},
      {0x120, {L"..", L"B", L"adir", L"b", L"x.c", L"x.txt", L"z.txt", L"a.txt"}},
      // None: read order, with the pane's own ".." first.
      {0x101, {L"..", L"x.txt", L"B", L"b", L"x.c", L"a.txt", L"adir", L"z.txt"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sorted_names(list, c.word), c.expected) << std::hex << c.word;
}

TEST(FileList, NaturalAndPlainNames) {
  CxFileArray list;
  fill(list, {{L"file10", false, 1, 1, 0}, {L"file9", false, 1, 1, 0}, {L"File1", false, 1, 1, 0}},
       false);
  EXPECT_EQ(sorted_names(list, 0x102, true),
            (std::vector<std::wstring>{L"File1", L"file9", L"file10"}));
  EXPECT_EQ(sorted_names(list, 0x102, false),
            (std::vector<std::wstring>{L"File1", L"file10", L"file9"}));
}

TEST(FileList, FoldersByCreationTime) {
  CxFileArray list;
  fill(list, {{L"old", true, 0, 900, 100}, {L"new", true, 0, 100, 900}}, false);
  EXPECT_EQ(sorted_names(list, 0x140, false, false), (std::vector<std::wstring>{L"new", L"old"}));
  EXPECT_EQ(sorted_names(list, 0x140, false, true), (std::vector<std::wstring>{L"old", L"new"}));
}

TEST(FileList, EmptyFolderAndParentOnly) {
  CxFileArray list;
  fill(list, {}, false);
  EXPECT_TRUE(sorted_names(list, 0x104).empty());
  fill(list, {}, true);
  EXPECT_EQ(sorted_names(list, 0x104), (std::vector<std::wstring>{L".."}));
  EXPECT_TRUE(list.IsDir(0));
  EXPECT_TRUE(list.IsParent(0));
}

// A link to a folder is shown, sorted and entered as a folder, while the
// entry handed to the file operations stays the link; a link to a file and
// a broken link stay as listed.
TEST(FileList, LinkToFolderIsShownAsFolderAndStaysALink) {
  CxFileArray list;
  list.SetLayout(VFS_LAYOUT_STAT);
  auto link = [](const wchar_t* name) {
    std::unique_ptr<vfs_entry> e = make_entry({name, false, 11, 100, 0});
    e->st.mode = VFS_MODE_LINK | 0777;
    return e;
  };
  list.Add(*make_entry({L"a.txt", false, 5, 100, 0}));
  list.Add(*link(L"b-to-folder"), true);
  list.Add(*link(L"c-to-file"), false);
  list.Add(*make_entry({L"d", true, 0, 100, 0}));
  EXPECT_EQ(sorted_names(list, 0x102),
            (std::vector<std::wstring>{L"b-to-folder", L"d", L"a.txt", L"c-to-file"}));
  EXPECT_TRUE(list.IsDir(1));
  EXPECT_FALSE(list.IsDir(2));
  vfs_entry entry;
  list.GetEntry(1, &entry);
  EXPECT_EQ(entry.st.mode & VFS_MODE_TYPE_MASK, uint32_t{VFS_MODE_LINK});
  EXPECT_EQ(entry.st.size, 11u);
  list.GetShownEntry(1, &entry);
  EXPECT_EQ(entry.st.mode & VFS_MODE_TYPE_MASK, uint32_t{VFS_MODE_DIR});
  EXPECT_EQ(entry.st.mode & 0777, 0777u);
  EXPECT_EQ(entry.st.size, 0u);
  EXPECT_EQ(list.GetRecord(1)->entry.st.mode & VFS_MODE_TYPE_MASK, uint32_t{VFS_MODE_DIR});
  list.GetShownEntry(2, &entry);
  EXPECT_EQ(entry.st.mode & VFS_MODE_TYPE_MASK, uint32_t{VFS_MODE_LINK});
  EXPECT_EQ(entry.st.size, 11u);
}

TEST(FileList, FindIsExactAndRecordsStayInReadOrder) {
  CxFileArray list;
  fill(list, {{L"README.TXT", false, 1, 1, 0}, {L"b", false, 1, 1, 0}}, true);
  EXPECT_EQ(list.Find(L"Readme.txt"), -1);
  EXPECT_EQ(list.Find(L"README.TXT"), 1);
  EXPECT_EQ(list.Find(L".."), 0);
  sorted_names(list, 0x202);
  EXPECT_STREQ(list.GetName(1), L"README.TXT");
}

TEST(FileList, GrowsPastManyRecordsAndStaysCompact) {
  CxFileArray list;
  list.SetLayout(VFS_LAYOUT_STAT);
  std::vector<std::wstring> names;
  for (int i = 0; i < 1000; ++i) {
    std::wstring name = L"f" + std::to_wstring(999 - i) + L".dat";
    list.Add(*make_entry({name.c_str(), false, static_cast<uint64_t>(i), i, 0}));
  }
  ASSERT_EQ(list.GetCount(), 1000u);
  EXPECT_STREQ(list.GetName(0), L"f999.dat");
  EXPECT_EQ(list.GetSize(999), 999u);
  // A record with its name costs well under what a full entry does.
  EXPECT_LT(list.GetMemoryUse() / list.GetCount(), 256u);
  auto order = sorted_names(list, 0x102, true);
  EXPECT_EQ(order.front(), L"f0.dat");
  EXPECT_EQ(order.back(), L"f999.dat");
}

TEST(FileList, FullRecordsAreMadeOnDemandAndReset) {
  CxFileArray list;
  fill(list, {{L"a.txt", false, 5, 7, 0}}, true);
  PaneFileRecord* record = list.GetRecord(1);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->entry.name, L"a.txt");
  EXPECT_EQ(record->entry.st.size, 5u);
  EXPECT_EQ(record->owner, &list);
  EXPECT_EQ(list.GetRecord(1), record);
  EXPECT_EQ(list.IndexOfRecord(record), 1);
  record->file_kind = 3;
  list.SetIconIndex(1, 9);
  list.ResetRecords();
  EXPECT_EQ(list.GetIconIndex(1), -1);
  EXPECT_EQ(list.GetRecord(1)->file_kind, 3);  // the kind survives a reset
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetRecord(0), nullptr);
}

// The sort word's rules, on a document that counts its re-sorts.
class CountingDoc : public COVDoc {
 public:
  void OnSortChanged(bool reselect) override {
    ++sorts;
    last_reselect = reselect;
  }
  int DropFiles(const wxArrayString&, int, bool) override { return 0; }
  int sorts = 0;
  bool last_reselect = false;
};

TEST(SortWord, TogglingRule) {
  CountingDoc doc;
  EXPECT_EQ(doc.GetSortWord(), 0x104);
  struct Step {
    int32_t value;
    int32_t word;
    bool ascending;
    int sorts;
  } steps[] = {
      {PANE_SORT_SIZE, 0x110, true, 1},   // another key starts ascending
      {PANE_SORT_SIZE, 0x210, false, 2},  // the same key again flips
      {PANE_SORT_SIZE, 0x110, true, 3},   // and back
      {PANE_SORT_SIZE, 0x210, false, 4},
      {PANE_SORT_NAME, 0x102, true, 5},  // name after size descending
      {0x102, 0x102, true, 5},           // the same full word: no re-sort
      {0x210, 0x210, false, 6},          // a full word replaces
      {0x310, 0x110, true, 7},           // both direction bits read as ascending
  };
  for (const Step& s : steps) {
    EXPECT_EQ(doc.SetSortOrder(s.value), s.ascending) << std::hex << s.value;
    EXPECT_EQ(doc.GetSortWord(), s.word) << std::hex << s.value;
    EXPECT_EQ(doc.sorts, s.sorts) << std::hex << s.value;
  }
  EXPECT_TRUE(doc.last_reselect);
}

TEST(SortWord, ColumnsAndCommands) {
  CountingDoc doc;
  struct Case {
    int32_t word;
    int kind;
    bool ascending;
  } cases[] = {
      {0x104, PANE_COLUMN_NAME, true},      {0x202, PANE_COLUMN_NAME, false},
      {0x110, PANE_COLUMN_SIZE, true},      {0x120, PANE_COLUMN_CREATED, true},
      {0x240, PANE_COLUMN_MODIFIED, false}, {0x180, PANE_COLUMN_TYPE, true},
      {0x101, PANE_COLUMN_NONE, true},
  };
  for (const Case& c : cases) {
    doc.SetSortWord(c.word);
    int kind = 99;
    bool ascending = !c.ascending;
    doc.GetSortColumn(&kind, &ascending);
    EXPECT_EQ(kind, c.kind) << std::hex << c.word;
    EXPECT_EQ(ascending, c.ascending) << std::hex << c.word;
  }
  doc.SetSortWord(0x180);
  EXPECT_TRUE(doc.IsSortedBy(XRCID("sort_type")));
  EXPECT_FALSE(doc.IsSortedBy(wxID_VIEW_SORTSIZE));
  EXPECT_FALSE(doc.IsSortedBy(wxID_OK));
  EXPECT_EQ(SortKeyFromCommand(wxID_VIEW_SORTTYPE), PANE_SORT_EXTENSION);
  EXPECT_EQ(SortKeyFromCommand(XRCID("sort_none")), PANE_SORT_NONE);
  EXPECT_EQ(SortKeyFromCommand(XRCID("sort_create")), PANE_SORT_CREATED);
  EXPECT_EQ(SortKeyFromCommand(wxID_VIEW_SORTDATE), PANE_SORT_MODIFIED);
  // The header menu: Name sorts by extension; Attr, Link time, Version and
  // Type do nothing.
  int expected[] = {
      PANE_SORT_EXTENSION, PANE_SORT_SIZE, PANE_SORT_CREATED, PANE_SORT_MODIFIED, 0, 0, 0, 0};
  for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(SortKeyFromColumn(kind), expected[kind]) << kind;
}

}  // namespace
