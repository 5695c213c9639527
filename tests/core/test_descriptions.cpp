// Descriptive texts: operation timings, quick-view notices, folder names,
// sizes, today's date under a fixed time zone, volume labels.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

#include <wx/frame.h>
#include <wx/mstream.h>

#include "core/descriptions.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/sh_info.h"
#include "helpers/wx_test_app.h"
#include "support/gio_caches.h"

// Checks the text formatters against literal strings, often as a table of cases run through one
// loop. File entries are built in memory by StatEntry and DosEntry and handed over together with
// the matching layout constant. Output that depends on locale or time zone is tested after
// switching both for the whole process, and each such test puts them back, by hand or through the
// DescriptionsInUtc fixture. A few cases use the real system instead: temporary folders, the root
// volume, the working folder and a window.
PVX_WX_TEST_APP();
// The file's code asks GIO for types: its caches load before our code runs.
PVX_TEST_ENVIRONMENT(pvx_test::GioCachesEnvironment);

namespace {

// The values sit on both sides of each change of unit: 1000 ms is still shown in ms and 1001 in
// seconds, 60000 is still 60 sec. and 60001 is 1 min. 0 sec. Fractions are dropped, not rounded:
// 125999 ms is 125 whole seconds, so 2 min. 5 sec.
TEST(Descriptions, OperationTimes) {
  const struct {
    long ms;
    const char* text;
  } cases[] = {
      {0, "Copy operation took 0 ms"},
      {1000, "Copy operation took 1000 ms"},
      {1001, "Copy operation took 1 sec."},
      {60000, "Copy operation took 60 sec."},
      {60001, "Copy operation took 1 min. 0 sec."},
      {125999, "Copy operation took 2 min. 5 sec."},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatOperationTime("Copy", c.ms), c.text) << c.ms;
}

TEST(Descriptions, QuickViewFolderNamesAndTokens) {
  // Kind 0 yields a bare "?" and ignores the name.
  EXPECT_EQ(FormatQuickViewText(0, "x"), "?");
  EXPECT_EQ(FormatQuickViewText(3, "a.txt"), "<\"a.txt\" is empty>");
  // The name holds "%s" to prove that it is inserted as plain text and never used as a format.
  EXPECT_EQ(FormatQuickViewText(1, "100%s"), "\"100%s\" is a directory");
  COptions options;
  wxString name = "docs";
  options.words[OPT_FOLDER_UPCASE] = 1;
  options.words[OPT_FOLDER_BRACKETS] = 1;
  // The name is changed in place, and both options apply together: "docs" gets upper case and
  // brackets.
  FormatFolderName(name, options);
  EXPECT_EQ(name, "[DOCS]");
  wxArrayString tokens;
  EXPECT_EQ(GetMessageTokens(87, tokens), 7u);
  EXPECT_EQ(tokens[5], "File Folder");
}

TEST(Descriptions, SizesAndToday) {
  // With a null second argument setlocale only reports the current locale. The text it points to
  // may be overwritten by the next setlocale call, so it is copied first.
  const std::string saved = setlocale(LC_ALL, nullptr);
  setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(FormatSizeText(500, true, true), "500 bytes");  // exact alone below 999
  EXPECT_EQ(FormatSizeText(2048, true, false), "2,048 bytes");
  // With both flags set the exact count follows in parentheses. Only that part is compared, which
  // leaves the wording of the rounded size open.
  EXPECT_NE(FormatSizeText(2048, true, true).Find("(2,048 bytes)"), wxNOT_FOUND);
  setlocale(LC_ALL, saved.c_str());

  const char* tz = getenv("TZ");
  // The value is copied because setenv may invalidate what getenv returned. After that, tz serves
  // only to tell whether the variable was set.
  const std::string savedTz = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  char expected[16];
  const time_t now = time(nullptr);
  struct tm broken;
  // With TZ at UTC, local time and gmtime_r agree on the date, so the expected text can be built
  // without the function under test.
  gmtime_r(&now, &broken);
  strftime(expected, sizeof expected, "%Y-%m-%d", &broken);
  EXPECT_EQ(FormatToday(), expected);
  // A variable that was unset is removed again, since an empty TZ does not mean the same to the C
  // library as a missing one.
  if (tz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(Descriptions, VolumeLabelsAndDriveSummary) {
  pvx_test::TempDir dir;
  wxString label = "keep";
  // The label is preset so that a failed lookup can be seen to leave the caller's text alone.
  EXPECT_FALSE(GetVolumeLabel(wxString(dir.file("missing")), label, true));
  EXPECT_EQ(label, "keep");
  EXPECT_TRUE(GetVolumeLabel("/", label, true));
  EXPECT_EQ(label, "<n/a>");
  wxString text;
  ASSERT_TRUE(FormatDriveSummary(wxString(dir.path()), "/cur", text));
  // Escape character 0 turns off wxSplit's backslash handling, so the text is cut at newlines and
  // nowhere else.
  const wxArrayString lines = wxSplit(text, '\n', 0);
  ASSERT_EQ(lines.size(), 4u);
  // Label and sizes depend on the machine, so only the captions are compared. The current folder
  // is passed in and can be checked whole.
  EXPECT_TRUE(lines[0].StartsWith("Volume label: ")) << lines[0];
  EXPECT_TRUE(lines[1].StartsWith("Capacity: "));
  EXPECT_TRUE(lines[2].StartsWith("Free capacity: "));
  EXPECT_EQ(lines[3], "Current dir: /cur");
  EXPECT_FALSE(FormatDriveSummary(wxString(dir.file("missing")), "/", text));
}

// Tables below run in UTC and "C.UTF-8" so that dates and separators are fixed.
class DescriptionsInUtc : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLocale_ = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "C.UTF-8");
    const char* tz = getenv("TZ");
    // Presence is kept apart from the value, because an empty savedTz_ could mean either an unset
    // or an empty variable.
    hadTz_ = tz != nullptr;
    if (tz) savedTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // GoogleTest calls this even when an ASSERT has ended the test early, so the changed zone and
  // locale do not leak into later tests.
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", savedTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    setlocale(LC_ALL, savedLocale_.c_str());
  }

 private:
  std::string savedLocale_, savedTz_;
  bool hadTz_ = false;
};

// Fills the st members, so the result belongs with VFS_LAYOUT_STAT. The three times are passed as
// created, modified, accessed, and the created one goes into st.ctime.
vfs_entry StatEntry(const wchar_t* name, uint32_t mode, uint64_t size, vfs_time created,
                    vfs_time modified, vfs_time accessed) {
  vfs_entry e;
  memset(&e, 0, sizeof e);
  e.st.mode = mode;
  e.st.size = size;
  e.st.ctime = created;
  e.st.mtime = modified;
  e.st.atime = accessed;
  // At most VFS_MAX_NAME - 1 characters are copied. For a longer name wcsncpy adds no terminator,
  // so the zeros from memset have to supply it.
  wcsncpy(e.name, name, VFS_MAX_NAME - 1);
  return e;
}

// The counterpart for VFS_LAYOUT_DOS: it fills the dos members and leaves the rest zero.
vfs_entry DosEntry(const wchar_t* name, uint32_t attrib, uint64_t size) {
  vfs_entry e;
  memset(&e, 0, sizeof e);
  e.dos.attrib = attrib;
  e.dos.size = size;
  e.dos.time_write = 1000000000;
  wcsncpy(e.name, name, VFS_MAX_NAME - 1);
  return e;
}

// Seconds in a day. Used as a time stamp it is midnight UTC on Jan 2, 1970, and 2 * kDay is
// midnight on Jan 3.
const vfs_time kDay = 86400;

TEST_F(DescriptionsInUtc, FileInfoLinesLabelSizeAndTimes) {
  const vfs_entry file = StatEntry(L"a.bin", VFS_MODE_REG | 0644, 2048, kDay, 2 * kDay, 3 * kDay);
  wxArrayString lines;
  EXPECT_EQ(GetFileInfoLines(lines, VFS_LAYOUT_STAT, file, SH_INFO_UTC | SH_INFO_SIZE_EXACT), 4u);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Size:\t2,048 bytes");
  EXPECT_TRUE(lines[1].StartsWith("Created:\t")) << lines[1];
  // The day is padded to two places, hence the two blanks before a single digit.
  EXPECT_NE(lines[1].Find("Jan  2"), wxNOT_FOUND) << lines[1];
  EXPECT_TRUE(lines[2].StartsWith("Modified:\t")) << lines[2];
  EXPECT_NE(lines[2].Find("Jan  3"), wxNOT_FOUND) << lines[2];
  EXPECT_TRUE(lines[3].StartsWith("Accessed:\t")) << lines[3];

  // Lines are appended; the time lines alone leave the size out, and three
  // equal times are one "Time" line.
  const vfs_entry same = StatEntry(L"b", VFS_MODE_REG | 0644, 5, kDay, kDay, kDay);
  // The return value counts the lines added by this call, here 1, while the array grows from 4 to
  // 5.
  EXPECT_EQ(GetEntryTimeLines(lines, VFS_LAYOUT_STAT, same, SH_INFO_UTC | SH_INFO_SIZE_EXACT), 1u);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[4].StartsWith("Time:\t")) << lines[4];

  // A folder has no size line.
  wxArrayString folder;
  // The size is deliberately not zero, so the missing line comes from the folder mode and not from
  // an empty size.
  const vfs_entry dir = StatEntry(L"d", VFS_MODE_DIR | 0755, 4096, kDay, 2 * kDay, 3 * kDay);
  GetFileInfoLines(folder, VFS_LAYOUT_STAT, dir, SH_INFO_UTC | SH_INFO_SIZE_EXACT);
  ASSERT_EQ(folder.size(), 3u);
  EXPECT_TRUE(folder[0].StartsWith("Created:\t"));
}

// Only "/" separates here: a backslash stays part of the name, and a file directly below the root
// keeps "/" as its location.
TEST(Descriptions, NameAndLocation) {
  const struct {
    const char* path;
    const char* name;      // "" when no line
    const char* location;  // "" when no line
  } cases[] = {
      {"/home/u/a.txt", "Name:\ta.txt", "Location:\t/home/u"},
      {"/a", "Name:\ta", "Location:\t/"},
      {"/home/u/back\\slash", "Name:\tback\\slash", "Location:\t/home/u"},
      {"a.txt", "Name:\ta.txt", ""},
  };
  for (const auto& c : cases) {
    // The preset "unset" must survive where there is no line to make, as with the location of the
    // bare "a.txt".
    wxString name = "unset", location = "unset";
    FormatNameAndLocation(c.path, &name, &location);
    EXPECT_EQ(name, *c.name ? wxString(c.name) : wxString("unset")) << c.path;
    EXPECT_EQ(location, *c.location ? wxString(c.location) : wxString("unset")) << c.path;
    wxArrayString lines;
    // The list version has to agree with the single texts: "/a" gives 1 + 1 = 2 lines, "a.txt"
    // gives 1 + 0 = 1.
    const size_t expected = (*c.name ? 1 : 0) + (*c.location ? 1 : 0);
    EXPECT_EQ(GetNameLocationLines(lines, c.path), expected) << c.path;
  }
  // A line not asked for is not made; nothing asked gives false.
  wxString location;
  EXPECT_TRUE(FormatNameAndLocation("/x/y", nullptr, &location));
  EXPECT_EQ(location, "Location:\t/x");
  EXPECT_FALSE(FormatNameAndLocation("/x/y", nullptr, nullptr));
}

TEST(Descriptions, DriveInfoLines) {
  DriveFacts facts;
  facts.driveType = "Local disk";
  facts.volumeLabel = "DATA";
  facts.fileSystem = "ext4";
  // Filled in although the volume is local, so the exact count of six lines proves that it is left
  // out.
  facts.location = "shown only when remote";
  facts.capacityKnown = true;
  facts.total = 4096;
  facts.freeBytes = 1024;
  wxArrayString lines;
  EXPECT_EQ(GetDriveInfoLines(lines, facts, "/home/u", '/'), 6u);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Drive type:\tLocal disk");
  // Only the first digit is compared: 4096 begins with 4 whether it is shown in bytes or in KB.
  EXPECT_TRUE(lines[1].StartsWith("Capacity:\t4")) << lines[1];
  EXPECT_TRUE(lines[2].StartsWith("Free capacity:\t1")) << lines[2];
  // The free share is 1024 / 4096, which is 25 %.
  EXPECT_TRUE(lines[2].EndsWith(" [25 %]")) << lines[2];
  EXPECT_EQ(lines[3], "Volume label:\tDATA");
  EXPECT_EQ(lines[4], "File system:\text4");
  // An absolute folder does not get a second separator in front.
  EXPECT_EQ(lines[5], "Current dir:\t/home/u");

  // A folder relative to its drive gets the separator in front, and every
  // separator becomes the chosen one; a remote volume shows its location.
  DriveFacts remote;
  remote.remote = true;
  remote.location = "//server/share";
  remote.fileSystem = "cifs";
  wxArrayString other;
  GetDriveInfoLines(other, remote, "docs/old", '\\');
  // Just two lines remain: the file system is not shown for the remote volume, and without known
  // capacity neither are the sizes. The chosen separator changes the current folder only, not the
  // location.
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[0], "Location:\t//server/share");
  EXPECT_EQ(other[1], "Current dir:\t\\docs\\old");
}

TEST_F(DescriptionsInUtc, EntryLineAndSelectionSummary) {
  // The extension is a made-up one, so the type text falls back to the extension in upper case
  // plus "file".
  const vfs_entry file =
      StatEntry(L"notes.qqzx", VFS_MODE_REG | 0644, 2048, kDay, 2 * kDay, 3 * kDay);
  const wxString line = FormatEntryLine(VFS_LAYOUT_STAT, file, false, true, false);
  const wxArrayString parts = wxSplit(line, '\n', 0);
  ASSERT_EQ(parts.size(), 4u) << line;
  EXPECT_EQ(parts[0], "Name: notes.qqzx");
  EXPECT_EQ(parts[1], "Type: QQZX file");
  EXPECT_TRUE(parts[2].StartsWith("Modified: ")) << parts[2];
  EXPECT_TRUE(parts[3].StartsWith("Size: 2")) << parts[3];
  // A folder dated by creation shows that date and no size.
  const vfs_entry dir = StatEntry(L"docs", VFS_MODE_DIR | 0755, 0, kDay, 2 * kDay, 3 * kDay);
  const wxArrayString folderParts =
      wxSplit(FormatEntryLine(VFS_LAYOUT_STAT, dir, true, true, false), '\n', 0);
  ASSERT_EQ(folderParts.size(), 3u);
  EXPECT_TRUE(folderParts[2].StartsWith("Created: ")) << folderParts[2];
  // A bare name never describes a file of the same name in the working
  // folder; the full path does ask the desktop.
  pvx_test::TempDir work;
  // A folder is created under the file's own name. If the bare name were looked up in the working
  // folder, the type would come out as a folder's.
  ASSERT_TRUE(wxMkdir(wxString(work.file("notes.qqzx"))));
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  const wxString bare = FormatEntryLine(VFS_LAYOUT_STAT, file, false, true, false);
  // The working folder belongs to the whole process, so it is restored directly after the call and
  // before the result is checked.
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_NE(bare.Find("Type: QQZX file"), wxNOT_FOUND) << bare;
  const wxString full =
      FormatEntryLine(VFS_LAYOUT_STAT, file, false, true, false, wxString(work.file("notes.qqzx")));
  EXPECT_EQ(full.Find("QQZX file"), wxNOT_FOUND) << full;  // the desktop's folder type
  // A long name is cut to 260 characters.
  const vfs_entry longName =
      StatEntry(std::wstring(600, L'n').c_str(), VFS_MODE_REG | 0644, 1, kDay, kDay, kDay);
  EXPECT_EQ(FormatEntryLine(VFS_LAYOUT_STAT, longName, false, true, false).length(), 260u);

  // Two files of 1024 bytes add up to "2.00 KB". The folder adds to the directory count but not to
  // the size, and that part is dropped when no folder is selected.
  const vfs_entry a = StatEntry(L"a", VFS_MODE_REG | 0644, 1024, 0, kDay, 0);
  const vfs_entry b = StatEntry(L"b", VFS_MODE_REG | 0644, 1024, 0, kDay, 0);
  const vfs_entry d = StatEntry(L"d", VFS_MODE_DIR | 0755, 0, 0, kDay, 0);
  const vfs_entry up = StatEntry(L"..", VFS_MODE_DIR | 0755, 0, 0, kDay, 0);
  const vfs_entry* withFolder[] = {&a, &b, &d};
  const vfs_entry* filesOnly[] = {&a};
  EXPECT_EQ(FormatSelectionSummary(VFS_LAYOUT_STAT, withFolder, 3, &a, false, true, false, 3),
            "2.00 KB in 2 files and 1 directory");
  EXPECT_EQ(FormatSelectionSummary(VFS_LAYOUT_STAT, filesOnly, 1, &a, false, true, false, 3),
            "1.00 KB in 1 file");
  // With nothing selected the line describes the current entry instead, as name, tab and size. The
  // ".." entry gives an empty line.
  const wxString current =
      FormatSelectionSummary(VFS_LAYOUT_STAT, nullptr, 0, &a, false, true, false, 3);
  EXPECT_TRUE(current.StartsWith("a\t1")) << current;
  EXPECT_EQ(FormatSelectionSummary(VFS_LAYOUT_STAT, nullptr, 0, &up, false, true, false, 3), "");
  // The status line holds at most 80 characters.
  const vfs_entry wide =
      StatEntry(std::wstring(200, L'w').c_str(), VFS_MODE_REG | 0644, 1, 0, kDay, 0);
  EXPECT_EQ(
      FormatSelectionSummary(VFS_LAYOUT_STAT, nullptr, 0, &wide, false, true, false, 3).length(),
      80u);
}

// The parts appear in the fixed order readonly, system, hidden, joined by " + ". In the stat
// layout they follow from missing write permission (0444) and a leading dot. In the DOS layout
// only the attribute bits count, so ".profile" is not hidden, and the archive bit is not
// mentioned.
TEST(Descriptions, OverwriteQuestionInBothLayouts) {
  const struct {
    vfs_entry entry;
    uint32_t layout;
    const char* text;
  } cases[] = {
      {StatEntry(L"plain", VFS_MODE_REG | 0644, 1, 0, 0, 0), VFS_LAYOUT_STAT,
       "This file already exists. Overwrite ?"},
      {StatEntry(L".hidden", VFS_MODE_REG | 0444, 1, 0, 0, 0), VFS_LAYOUT_STAT,
       "This file already exists and is marked as readonly + hidden. Overwrite ?"},
      // A name starting ".." is not taken for a hidden one, as in the
      // attribute column.
      {StatEntry(L"..x", VFS_MODE_REG | 0644, 1, 0, 0, 0), VFS_LAYOUT_STAT,
       "This file already exists. Overwrite ?"},
      {DosEntry(L"IO.SYS", VFS_ATTR_READONLY | VFS_ATTR_SYSTEM | VFS_ATTR_HIDDEN, 1),
       VFS_LAYOUT_DOS,
       "This file already exists and is marked as readonly + system + hidden. Overwrite ?"},
      {DosEntry(L".profile", VFS_ATTR_ARCHIVE, 1), VFS_LAYOUT_DOS,
       "This file already exists. Overwrite ?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatOverwriteQuestion(c.layout, c.entry), c.text) << c.entry.name;
}

TEST(Descriptions, FileTypeTexts) {
  const struct {
    bool folder;
    const char* path;
    const char* extension;
    bool label;
    const char* text;
  } cases[] = {
      {false, "/x/README", "", false, "File"},
      {false, "/x/data.qqzx", "", false, "QQZX file"},
      {false, "/x/README", "qqzx", false, "QQZX file"},  // the given extension wins
      {true, "/x/dir.qqzx", "", false, "File folder"},
      {false, "/x/README", "", true, "Type:\tFile"},
      // A name's extension is never read as a format.
      {false, "/x/a.%d%s", "", false, "%D%S file"},
  };
  for (const auto& c : cases) {
    wxString text;
    // The text for these paths comes from the name and the folder flag alone. The existing folder
    // below passes false as the last argument to get the desktop's name.
    EXPECT_TRUE(DescribeFileType(&text, c.folder, c.path, c.extension, c.label, true)) << c.path;
    EXPECT_EQ(text, c.text) << c.path;
  }
  // The desktop's type name of an existing folder comes first.
  pvx_test::TempDir dir;
  wxString text;
  EXPECT_TRUE(DescribeFileType(&text, true, wxString(dir.path()), "", false, false));
  // The desktop's wording differs between machines, so it is enough that there is some text.
  EXPECT_FALSE(text.empty());
  // The text pointer may be null, and the call still succeeds.
  EXPECT_TRUE(DescribeFileType(nullptr, false, "/x/README", "", false, true));
}

TEST(Descriptions, RelativeDayNamesAndAdministrator) {
  wchar_t buffer[16];
  EXPECT_EQ(CopyRelativeDayName(1, nullptr, 16), 0u);
  EXPECT_EQ(CopyRelativeDayName(1, buffer, 0), 0u);
  // The result is the number of characters without the terminator: 9 for "Yesterday".
  EXPECT_EQ(CopyRelativeDayName(0, buffer, 16), 9u);
  EXPECT_STREQ(buffer, L"Yesterday");
  // Four places hold three characters and the terminator, so "Tom" is what fits.
  EXPECT_EQ(CopyRelativeDayName(2, buffer, 4), 3u);  // cut to the buffer
  EXPECT_STREQ(buffer, L"Tom");
  // An index without a name returns 0 and empties the buffer, so the earlier "Tom" does not
  // remain.
  EXPECT_EQ(CopyRelativeDayName(7, buffer, 16), 0u);
  EXPECT_STREQ(buffer, L"");

  wxString title = "Plenavox";
  AppendAdministratorSuffix(title);
  // The expected title depends on who runs the test: only root gets the suffix.
  EXPECT_EQ(title, geteuid() == 0 ? "Plenavox (Administrator)" : "Plenavox");
}

TEST(Descriptions, PreviewText) {
  const struct {
    std::string data;
    // When set, the bytes are read as UTF-16, low byte first. In the last row 3D D8 00 DE is one
    // surrogate pair and gives a single ".". That row states its length of 12 because the data
    // contains zero bytes.
    bool wide;
    // Upper limits for the preview. Characters beyond the column limit are dropped, not wrapped:
    // "abcdef" at 3 columns leaves "abc", and the next line follows.
    size_t lines, columns;
    const char* text;
  } cases[] = {
      {"a\r\nb`c\n\n\n", false, 5, 10, "a\r\nb.c"},                // grave accent, trailing ends
      {"1\n2\n3\n", false, 2, 10, "1\r\n2"},                       // line count
      {"abcdef\nxyz", false, 5, 3, "abc\r\nxyz"},                  // columns
      {"caf\xC3\xA9 \xF0\x9F\x98\x80!", false, 1, 80, "caf. .!"},  // one "." per character
      {"\xFF\xFEz", false, 1, 80, "..z"},                          // stray bytes each a "."
      {std::string("h\0i\0\n\0=\xD8\0\xDE~\0", 12), true, 5, 80, "hi\r\n.~"},
  };
  for (const auto& c : cases) {
    // The stream reads the row's own buffer without copying it, so the row has to outlive the
    // stream.
    wxMemoryInputStream stream(c.data.data(), c.data.size());
    wxString text;
    EXPECT_TRUE(ReadPreviewText(text, stream, c.wide, c.lines, c.columns)) << c.text;
    EXPECT_EQ(text, c.text);
  }
  wxMemoryInputStream empty("", 0);
  wxString text = "old";
  // Empty input fails and also clears the text, so an old preview cannot remain.
  EXPECT_FALSE(ReadPreviewText(text, empty, false, 5, 10));
  EXPECT_EQ(text, "");
}

TEST(Descriptions, ShortenTextForWindow) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(120, 80));
  // The path has 11 + 200 + 9 = 220 characters, far more than a window 120 pixels wide can show.
  const wxString original = "/home/user/" + wxString('x', 200) + "/file.txt";
  wxString text = original;
  ShortenTextForWindow(frame, text);
  EXPECT_LT(text.length(), original.length());
  EXPECT_NE(text.Find("..."), wxNOT_FOUND) << text;
  // Top-level windows are closed with Destroy, which lets wxWidgets delete them later, rather than
  // with delete.
  frame->Destroy();
  text = original;
  // Without a window there is no width to fit, and the text stays as it is.
  ShortenTextForWindow(nullptr, text);
  EXPECT_EQ(text, original);
}

}  // namespace
