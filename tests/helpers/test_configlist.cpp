/*
 * Exercises the list, history and colour helpers over a real ini file and live combo boxes. Tests
 * that store something write through one helper, then compare the text on disk, the raw value or
 * what the matching reader returns, at times through a second store that knows only the file.
 * Lists come in two layouts, chosen by the separator: 0 gives one key per item, while another
 * character joins the items into one value. Arrays are often filled with "old" or "untouched"
 * first, to tell a replaced result from one left alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/frame.h>

#include "filesystem/fs_test_util.h"
#include "helpers/configlist.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

wxArrayString Strings(std::initializer_list<const char*> items) {
  wxArrayString list;
  for (const char* item : items) list.Add(wxString::FromUTF8(item));
  return list;
}

// A configuration file in a private folder; text() gives what is on disk.
class ConfigFile {
 public:
  ConfigFile()
      : path_(dir_.file("pvx.ini")),
        config_(new wxFileConfig("pvx", "Orvisk", path_, "", wxCONFIG_USE_LOCAL_FILE)) {}
  wxFileConfig* get() { return config_.get(); }
  // The store keeps changes in memory until it is flushed, so flushing has to come before the file
  // is read.
  std::string text() {
    config_->Flush();
    return pvx_test::read_file(path_);
  }
  // A second store over the same file, as the next run of the program sees it.
  std::unique_ptr<wxFileConfig> reopen() {
    // Without this flush the second store would parse a file that lacks the latest changes.
    config_->Flush();
    return std::make_unique<wxFileConfig>("pvx", "Orvisk", path_, "", wxCONFIG_USE_LOCAL_FILE);
  }

 private:
  // The order of these members matters: the path needs the folder, and the store needs the path.
  // Destruction runs the other way, so the store is gone before its folder is removed.
  pvx_test::TempDir dir_;
  std::string path_;
  std::unique_ptr<wxFileConfig> config_;
};

// Deletes the frame at once, together with its child controls. Destroy() would put off the
// deletion of a top-level window until idle time.
struct FrameDeleter {
  void operator()(wxFrame* frame) const { delete frame; }
};

}  // namespace

TEST(ConfigList, LetterListLayout) {
  ConfigFile file;
  ASSERT_TRUE(WriteStringList(file.get(), "Find", Strings({"x", "y"}), 0));
  EXPECT_EQ(file.text(), "[Find]\nMRUList=ab\na=x\nb=y\n");
  EXPECT_EQ(file.get()->GetPath(), "");  // the root

  ASSERT_TRUE(WriteStringList(file.get(), "Find", Strings({"z"}), 0));
  EXPECT_EQ(file.text(), "[Find]\nMRUList=a\na=z\nb=y\n");  // b stays behind
  wxArrayString list = Strings({"old"});
  // Reading follows the letters in MRUList, so the leftover key b is not returned, and "old" is
  // replaced.
  ASSERT_TRUE(ReadStringList(file.get(), "Find", list, 0));
  EXPECT_EQ(list, Strings({"z"}));

  // A deeper key brings the path back to where it was.
  file.get()->SetPath("/Options");
  // Each item is one the ini format or a joined list could damage: a separator, an empty string,
  // blanks at the ends and a backslash.
  const wxArrayString items = Strings({"a;b", "", " blank ", "x\\y"});
  ASSERT_TRUE(WriteStringList(file.get(), "History/Find", items, 0));
  EXPECT_EQ(file.get()->GetPath(), "/Options");
  list.clear();
  // The new store starts at the root, so the key is given in full, whereas the write above was
  // relative to /Options. The temporary store lives until the call has returned.
  ASSERT_TRUE(ReadStringList(file.reopen().get(), "/Options/History/Find", list, 0));
  EXPECT_EQ(list, items);
  EXPECT_EQ(file.get()->GetPath(), "/Options");

  list = Strings({"untouched"});
  EXPECT_FALSE(ReadStringList(file.get(), "Missing", list, 0));
  EXPECT_EQ(list, Strings({"untouched"}));
}

// A joined value has two forms. If no item is empty or contains the separator, the items are
// simply joined. Otherwise the value starts with a separator, and separators and backslashes
// inside items get a backslash: "a;b" and "c\d" become ;a\;b;c\\d. The leading separator also
// tells a list with one empty item, stored as ";", from an empty list, stored as "".
TEST(ConfigList, JoinedListsKeepEveryItem) {
  struct Case {
    wxArrayString items;
    wxChar separator;
    const char* stored;  // null: not checked
  } cases[] = {
      {Strings({"a", "b"}), ';', "a;b"},              // plain lists keep their form
      {Strings({"C:\\x", "y\\"}), ';', "C:\\x;y\\"},  // backslashes too
      {Strings({}), ';', ""},
      {Strings({"x", "", "y"}), ';', ";x;;y"},
      {Strings({""}), ';', ";"},
      {Strings({"a;b", "c\\d"}), ';', ";a\\;b;c\\\\d"},
      {Strings({"end\\", ""}), ';', nullptr},
      {Strings({"a|b", "c"}), '|', nullptr},
      {Strings({"a\\b", "c/d", ""}), '\\', nullptr},
  };
  for (const Case& c : cases) {
    // Each case gets its own file, so no value from an earlier case can be read by mistake.
    ConfigFile file;
    ASSERT_TRUE(WriteStringList(file.get(), "List", c.items, c.separator));
    wxString stored;
    ASSERT_TRUE(file.get()->Read("List", &stored));
    if (c.stored) {
      EXPECT_EQ(stored, wxString::FromUTF8(c.stored));
    }
    wxArrayString list = Strings({"old"});
    // "old" must vanish in every case, even where the stored list is empty.
    ASSERT_TRUE(ReadStringList(file.reopen().get(), "List", list, c.separator));
    EXPECT_EQ(list, c.items) << stored;
  }

  // Values written plainly keep their meaning: an empty token ends the list.
  ConfigFile file;
  // There is no separator in front, so this is read as the plain form and stops after x, while
  // ";x;;y" above gives three items.
  file.get()->Write("Old", "x;;y");
  wxArrayString list;
  ASSERT_TRUE(ReadStringList(file.get(), "Old", list, ';'));
  EXPECT_EQ(list, Strings({"x"}));
  list = Strings({"untouched"});
  EXPECT_FALSE(ReadStringList(file.get(), "Missing", list, ';'));
  EXPECT_EQ(list, Strings({"untouched"}));
}

TEST(ConfigList, ColourSchemes) {
  ConfigFile file;
  ASSERT_TRUE(
      WriteColourScheme(file.get(), wxColour(1, 2, 3), wxColour(), wxColour(0, 0, 255), "Left"));
  // Blue is the highest byte: 255 * 65536 = 16711680. The invalid middle colour writes no key, yet
  // the call succeeds. An underscore joins prefix and name; with an empty prefix, as below, the
  // bare names are used.
  EXPECT_EQ(file.text(), "Left_Text=197121\nLeft_Back1=16711680\n");
  ASSERT_TRUE(WriteColourScheme(file.get(), *wxRED, *wxGREEN, *wxBLUE, ""));
  EXPECT_TRUE(file.get()->Exists("Text"));
  EXPECT_TRUE(file.get()->Exists("Back0"));

  wxColour text(9, 9, 9), back0(8, 8, 8), back1(7, 7, 7);
  EXPECT_FALSE(ReadColourScheme(file.get(), &text, &back0, &back1, "Right"));
  EXPECT_EQ(text, wxColour(9, 9, 9));
  EXPECT_EQ(back0, wxColour(8, 8, 8));
  EXPECT_EQ(back1, wxColour(7, 7, 7));

  // Left has no Back0: Text is read, Back1 is not reached.
  EXPECT_FALSE(ReadColourScheme(file.get(), &text, &back0, &back1, "Left"));
  // Reading stops at the first missing key but keeps what it has already read, so a false result
  // does not mean that the outputs are unchanged.
  EXPECT_EQ(text, wxColour(1, 2, 3));
  EXPECT_EQ(back1, wxColour(7, 7, 7));
  // Without a Back0 output the scheme reads whole.
  EXPECT_TRUE(ReadColourScheme(file.get(), &text, nullptr, &back1, "Left"));
  EXPECT_EQ(back1, wxColour(0, 0, 255));
  EXPECT_EQ(back1.Alpha(), 255);
}

TEST(ConfigList, ComboHistory) {
  ConfigFile file;
  std::unique_ptr<wxFrame, FrameDeleter> frame(new wxFrame(nullptr, wxID_ANY, "history"));
  wxComboBox* combo = new wxComboBox(frame.get(), wxID_ANY);
  combo->Set(Strings({"one", "two", "three"}));
  // An empty text is not added to the history, so just the three items are stored.
  combo->SetValue("");
  ASSERT_TRUE(TransferComboHistory(file.get(), "Find", combo, 0, true, -1));
  wxArrayString stored;
  ASSERT_TRUE(ReadStringList(file.get(), "Find", stored, 0));
  EXPECT_EQ(stored, Strings({"one", "two", "three"}));

  combo->SetValue("new");
  ASSERT_TRUE(TransferComboHistory(file.get(), "Find", combo, 0, true, 3));
  ASSERT_TRUE(ReadStringList(file.get(), "Find", stored, 0));
  EXPECT_EQ(stored, Strings({"new", "one"}));  // at most maximum - 1 items

  combo->SetValue("TWO");  // found case-insensitively: not added again
  ASSERT_TRUE(TransferComboHistory(file.get(), "Plain", combo, ';', true, -1));
  ASSERT_TRUE(ReadStringList(file.get(), "Plain", stored, ';'));
  // "new" is missing here, so the save before this one put it into the stored list without adding
  // it to the control's items.
  EXPECT_EQ(stored, Strings({"one", "two", "three"}));

  // Loading replaces the items and keeps the typed text in front.
  combo->Set(Strings({"stale"}));
  combo->SetValue("typed");
  ASSERT_TRUE(TransferComboHistory(file.get(), "Find", combo, 0, false, 20));
  EXPECT_EQ(combo->GetStrings(), Strings({"typed", "new", "one"}));
  EXPECT_EQ(combo->GetValue(), "typed");
  // A key that is not there leaves the control as the previous load filled it.
  EXPECT_FALSE(TransferComboHistory(file.get(), "Nothing", combo, 0, false, 20));
  EXPECT_EQ(combo->GetStrings(), Strings({"typed", "new", "one"}));
}

TEST(ConfigList, AddStringToList) {
  std::unique_ptr<wxFrame, FrameDeleter> frame(new wxFrame(nullptr, wxID_ANY, "add"));
  wxComboBox* combo = new wxComboBox(frame.get(), wxID_ANY);
  combo->Set(Strings({"/data/Docs", "Alpha"}));
  // The result is the index of the entry, whether found or added. Ignoring case finds "Alpha" at
  // 1; with case respected, "alpha" is new and goes to the end, at 2.
  EXPECT_EQ(AddStringToList(combo, "alpha", -1, false, false), 1);
  EXPECT_EQ(AddStringToList(combo, "alpha", -1, true, false), 2);
  EXPECT_EQ(AddStringToList(combo, "/data/Docs", 0, false, true), 0);
  // Host paths: case matters.
  EXPECT_EQ(AddStringToList(combo, "/data/docs", 0, false, true), 0);
  // Both path calls return 0, so only this list shows that the first found its entry and the
  // second inserted one in front.
  EXPECT_EQ(combo->GetStrings(), Strings({"/data/docs", "/data/Docs", "Alpha", "alpha"}));
}

TEST(ConfigList, SmallListOperations) {
  const wxArrayString paths = Strings({"/a/B", "C:\\x\\y", "/a/b"});
  // The answer is 2 and not 0 because case counts in these paths. The last argument makes slash
  // and backslash equal, which is how C:/x/y finds entry 1.
  EXPECT_EQ(FindPathInArray(paths, "/a/b", false), 2);
  EXPECT_EQ(FindPathInArray(paths, "C:/x/y", false), -1);
  EXPECT_EQ(FindPathInArray(paths, "C:/x/y", true), 1);
  EXPECT_EQ(FindPathInArray(paths, "/none", true), -1);

  wxArrayInt numbers;
  EXPECT_EQ(JoinIntegers(numbers, ','), "");
  numbers.Add(3);
  numbers.Add(-1);
  numbers.Add(20);
  EXPECT_EQ(JoinIntegers(numbers, ','), "3,-1,20");

  // Empty items stand at both ends and side by side, which would expose a removal loop that skips
  // the neighbour of a removed item.
  wxArrayString list = Strings({"", "a", "", "", "b", ""});
  RemoveEmptyStrings(list);
  EXPECT_EQ(list, Strings({"a", "b"}));
  // Source and target are the same array: just the two original items may be copied, although the
  // source grows meanwhile.
  AppendStringList(list, list);
  EXPECT_EQ(list, Strings({"a", "b", "a", "b"}));

  // The array ends with a null pointer, so four strings take five entries. A single free releases
  // it; the entries are not freed one by one.
  const wchar_t** pointers = StringArrayToPointers(list);
  ASSERT_NE(pointers, nullptr);
  EXPECT_STREQ(pointers[0], L"a");
  EXPECT_STREQ(pointers[3], L"b");
  EXPECT_EQ(pointers[4], nullptr);
  free(pointers);
}
