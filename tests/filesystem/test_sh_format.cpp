// Size, date and entry column texts under fixed locales and time zones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "filesystem/fs_test_util.h"
#include "filesystem/sh_format.h"
#include "filesystem/vfs_fs.h"

namespace {

const vfs_time kFixed = 981173106;  // 2001-02-03 04:05:06 UTC, 13:05:06 in JST

// A small locale with German separators and day names, compiled once with
// localedef into the test's own folder.
const char kMiniLocale[] =
    "comment_char %\n"
    "escape_char /\n"
    "LC_NUMERIC\n"
    "decimal_point \",\"\n"
    "thousands_sep \".\"\n"
    "grouping 3;3\n"
    "END LC_NUMERIC\n"
    "LC_TIME\n"
    "abday \"So\";\"Mo\";\"Di\";\"Mi\";\"Do\";\"Fr\";\"Sa\"\n"
    "day \"Sonntag\";\"Montag\";\"Dienstag\";\"Mittwoch\";\"Donnerstag\";\"Freitag\";"
    "\"Samstag\"\n"
    "abmon \"Jan\";\"Feb\";\"Mar\";\"Apr\";\"Mai\";\"Jun\";\"Jul\";\"Aug\";\"Sep\";\"Okt\";"
    "\"Nov\";\"Dez\"\n"
    "mon \"Januar\";\"Februar\";\"Maerz\";\"April\";\"Mai\";\"Juni\";\"Juli\";\"August\";"
    "\"September\";\"Oktober\";\"November\";\"Dezember\"\n"
    "d_t_fmt \"%a %d %b %Y %T\"\n"
    "d_fmt \"%d.%m.%Y\"\n"
    "t_fmt \"%T\"\n"
    "am_pm \"\";\"\"\n"
    "t_fmt_ampm \"\"\n"
    "date_fmt \"%a %-d. %b %H:%M:%S %Z %Y\"\n"
    "END LC_TIME\n";

// Runs each test in C.UTF-8 and a zone nine hours east of UTC. Locale, TZ, the UTC offset and the
// relative-day hook belong to the whole process, so TearDown puts them back.
class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // setlocale may reuse its returned buffer at the next call, so the name is copied before the
    // locale changes. The saving comes before the ASSERT, because TearDown runs even when SetUp
    // fails.
    saved_locale_ = setlocale(LC_ALL, nullptr);
    const char* tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (tz) saved_tz_ = tz;
    ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr);
    use_zone("JST-9");
  }
  void TearDown() override {
    sh_set_relative_day_text(nullptr);
    setlocale(LC_ALL, saved_locale_.c_str());
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    vfs_init_utc_offset();
  }
  // tzset has to read the new TZ before vfs_init_utc_offset works out the offset again. POSIX
  // counts zones westward, so "JST-9" lies nine hours east and gives an offset of -32400.
  static void use_zone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
    vfs_init_utc_offset();
  }

  static std::wstring size(uint64_t value, int digits, int thousands = 1) {
    wchar_t out[80];
    sh_format_size(value, out, 80, digits, thousands);
    return out;
  }

  std::string saved_locale_, saved_tz_;
  bool had_tz_ = false;
};

// Fills the dos fields alone, so the entry has to be passed with VFS_LAYOUT_DOS. The memset leaves
// the times at 0 until a test sets them.
vfs_entry dos_entry(const wchar_t* name, uint32_t attrib, uint64_t bytes) {
  vfs_entry e;
  memset(&e, 0, sizeof e);
  e.dos.attrib = attrib;
  e.dos.size = bytes;
  wcscpy(e.name, name);
  return e;
}

vfs_entry stat_entry(const wchar_t* name, uint32_t mode, uint64_t bytes) {
  vfs_entry e;
  memset(&e, 0, sizeof e);
  e.st.mode = mode;
  e.st.size = bytes;
  wcscpy(e.name, name);
  return e;
}

TEST_F(FormatTest, SizesAreScaledBy1024ToSignificantDigits) {
  const uint64_t TB = 1ull << 40;
  // The number is divided by 1024 until its integer part fits the digits asked for, so 1023 stays
  // in bytes with four digits and becomes 0.999 KB with three. TB is the last unit, whatever the
  // digits: UINT64_MAX is about 2^64 / 2^40 = 16,777,216 TB. With -1 the digits are not limited.
  struct Case {
    uint64_t value;
    int digits;
    int thousands;
    const wchar_t* text;
  } cases[] = {
      {0, 3, 1, L"0 bytes"},
      {999, 3, 1, L"999 bytes"},
      {1023, 3, 1, L"0.999 KB"},  // four integer digits: divided once
      {1023, 4, 1, L"1,023 bytes"},
      {1024, 3, 1, L"1.00 KB"},
      {1535, 3, 1, L"1.49 KB"},
      {1536, 3, 1, L"1.50 KB"},
      {1048575, 3, 1, L"1.00 MB"},
      {1048576, 3, 1, L"1.00 MB"},
      {123456789, -1, 1, L"123,456,789 bytes"},
      {1234567, -1, 0, L"1234567 bytes"},
      {5 * TB, 3, 1, L"5.00 TB"},
      {1000 * TB, 3, 1, L"1,000 TB"},  // no unit above TB
      {UINT64_MAX, 3, 1, L"16,777,216 TB"},
      {UINT64_MAX, -1, 1, L"18,014,398,509,481,983.99 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(size(c.value, c.digits, c.thousands), c.text);
  }

  char narrow[16];
  int unit = -1;
  EXPECT_EQ(sh_format_size_ex(1536, narrow, sizeof narrow, 3, 1, &unit), 4u);
  EXPECT_STREQ(narrow, "1.50");
  EXPECT_EQ(unit, 1);
  // The text stops at the capacity and stays terminated.
  EXPECT_EQ(sh_format_size_ex(1234567, narrow, 4, -1, 1, &unit), 3u);
  EXPECT_STREQ(narrow, "1,2");
}

TEST_F(FormatTest, ExactAndScaledSizesTogether) {
  wchar_t out[80];
  sh_format_size_both(1536, out, 80, 1, 1);
  EXPECT_STREQ(out, L"1.50 KB (1,536 bytes)");
  sh_format_size_both(500, out, 80, 1, 1);
  EXPECT_STREQ(out, L"500 bytes");
  sh_format_size_both(1536, out, 80, 1, 0);
  EXPECT_STREQ(out, L"1,536 bytes");
  sh_format_size_both(1536, out, 80, 0, 1);
  EXPECT_STREQ(out, L"1.50 KB");
}

TEST_F(FormatTest, SizesAndLongDatesFollowTheLocale) {
  pvx_test::TempDir tmp;
  pvx_test::write_file(tmp.file("mini.src"), kMiniLocale);
  std::string command = "localedef -c -i '" + tmp.file("mini.src") + "' -f UTF-8 '" +
                        tmp.file("mini.UTF-8") + "' >/dev/null 2>&1";
  int status = pvx_test::system_bounded(command.c_str());
  struct stat info;
  // The file decides, not the exit status: localedef may report warnings with a status other than
  // 0 and still write the locale. Skipping here, before LOCPATH changes, leaves nothing to
  // restore.
  if (stat(tmp.file("mini.UTF-8/LC_NUMERIC").c_str(), &info) != 0)
    GTEST_SKIP() << "localedef could not build a test locale (status " << status << ")";
  const char* old_path = getenv("LOCPATH");
  std::string saved_path = old_path ? old_path : "";
  setenv("LOCPATH", tmp.path().c_str(), 1);
  bool loaded = setlocale(LC_NUMERIC, "mini.UTF-8") && setlocale(LC_TIME, "mini.UTF-8");
  // The checks inside are EXPECTs, and loaded is asserted after LOCPATH is back: an ASSERT here
  // would leave the test with the variable still changed.
  if (loaded) {
    EXPECT_EQ(size(1536, 3), L"1,50 KB");
    EXPECT_EQ(size(1023, 4), L"1.023 bytes");
    EXPECT_EQ(size(1234567, -1), L"1.234.567 bytes");

    wchar_t out[128];
    // The long form follows date_fmt, "%a %-d. %b %H:%M:%S %Z %Y", with the seconds and the zone
    // taken out; the date alone also loses the hour and minute.
    sh_format_date_time(out, 128, kFixed, 0, 0, 0, 1);
    EXPECT_STREQ(out, L"Sa 3. Feb 13:05 2001");
    sh_format_date_of(out, 128, kFixed, 0, 1);
    EXPECT_STREQ(out, L"Sa 3. Feb 2001");
    sh_format_date_of(out, 128, kFixed, 0, 0);
    EXPECT_STREQ(out, L"03.02.2001");
  }
  setlocale(LC_ALL, "C.UTF-8");
  if (old_path)
    setenv("LOCPATH", saved_path.c_str(), 1);
  else
    unsetenv("LOCPATH");
  ASSERT_TRUE(loaded) << "the test locale did not load";
}

TEST_F(FormatTest, DatesAndTimesWithTheUtcSwitch) {
  wchar_t out[128];
  // kFixed is 04:05:06 in UTC and nine hours later locally, so the hour shows which clock was
  // used. For an old date the relative form falls back to the short numeric date, and the long
  // form puts the year before the time.
  struct Case {
    int relative, utc, with_seconds, long_form;
    const wchar_t* text;
  } cases[] = {
      {0, 0, 1, 0, L"Sat Feb  3 13:05:06 2001"},
      {0, 0, 0, 0, L"Sat Feb  3 13:05 2001"},
      {0, 1, 0, 0, L"Sat Feb  3 04:05 2001"},
      {1, 0, 0, 0, L"02/03/01 13:05"},  // too far back for a day name
      {1, 1, 1, 0, L"02/03/01 04:05:06"},
      {1, 0, 0, 1, L"Sat Feb  3 2001 13:05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relative << c.utc << c.with_seconds << c.long_form);
    EXPECT_GT(sh_format_date_time(out, 128, kFixed, c.relative, c.utc, c.with_seconds, c.long_form),
              0u);
    EXPECT_STREQ(out, c.text);
  }
  sh_format_time_of(out, 128, kFixed, 0, 0);
  EXPECT_STREQ(out, L"13:05");
  sh_format_time_of(out, 128, kFixed, 1, 1);
  EXPECT_STREQ(out, L"04:05:06");
}

TEST_F(FormatTest, RelativeDayNamesCountLocalDays) {
  int64_t offset = g_vfsUtcOffset;
  ASSERT_EQ(offset, -9 * 3600);
  vfs_time now = time(nullptr);
  // The first second of today in the local zone.
  int64_t local = now - offset;
  // Takes off the seconds since local midnight and goes back to UTC. The second modulo keeps the
  // remainder from being negative. If now were kFixed: local 981205506, remainder 47106, midnight
  // 981158400 local, which is 981126000 in UTC.
  vfs_time midnight = local - ((local % 86400) + 86400) % 86400 + offset;
  // Day numbers change at local midnight: today is 1, yesterday 0, tomorrow 2, so one second
  // before midnight already belongs to 0.
  EXPECT_EQ(sh_relative_day(midnight, offset), 1);
  EXPECT_EQ(sh_relative_day(midnight - 1, offset), 0);
  EXPECT_EQ(sh_relative_day(midnight + 86400, offset), 2);
  EXPECT_EQ(sh_relative_day(midnight - 86401, offset), -1);

  wchar_t out[128];
  sh_format_date_of(out, 128, midnight - 1, 0, 0);
  EXPECT_STREQ(out, L"Yesterday");
  sh_format_date_time(out, 128, midnight + 60, 1, 0, 0, 0);
  EXPECT_STREQ(out, L"Today 00:01");

  // The hook returns the length of its text, or 0 for a day that it does not name. It stays
  // installed until TearDown passes nullptr.
  sh_set_relative_day_text([](int day, wchar_t* text, size_t capacity) -> size_t {
    if (day != 1) return 0;
    wcsncpy(text, L"Heute", capacity);
    return 5;
  });
  sh_format_date_time(out, 128, midnight + 60, 1, 0, 0, 0);
  EXPECT_STREQ(out, L"Heute 00:01");
}

TEST_F(FormatTest, EntryColumns) {
  wchar_t out[128];
  vfs_entry up = stat_entry(L"..", VFS_MODE_DIR | 0755, 0);
  vfs_entry folder = stat_entry(L"docs", VFS_MODE_DIR | 0755, 0);
  vfs_entry file = stat_entry(L"docs", VFS_MODE_REG | 0644, 1536);
  vfs_entry small = stat_entry(L"a", VFS_MODE_REG | 0644, 500);
  // UINT64_MAX as an entry's size means that it is unknown, and the column stays empty, whereas
  // sh_format_size prints the same value as a number.
  vfs_entry unknown = stat_entry(L"b", VFS_MODE_REG | 0644, UINT64_MAX);
  folder.st.ctime = kFixed;
  folder.st.mtime = kFixed + 3600;
  file.st.mtime = kFixed;
  // A folder of a file system that keeps no birth time.
  vfs_entry unborn = stat_entry(L"old", VFS_MODE_DIR | 0755, 0);
  unborn.st.mtime = kFixed;

  // With folder_creation set, the modified column shows a folder's creation time, or its last
  // change when ctime is 0, as for unborn. Folder names come out in capitals, file names as they
  // are.
  struct Case {
    const vfs_entry* entry;
    int column;
    int scaled;
    int folder_creation;
    vfs_time time;
    const wchar_t* text;
  } cases[] = {
      {&up, SH_COLUMN_SIZE, 1, 0, 0, L"<UP--DIR>"},
      {&folder, SH_COLUMN_SIZE, 0, 0, 0, L"<SUB-DIR>"},
      {&file, SH_COLUMN_SIZE, 0, 0, 0, L"1536"},
      {&file, SH_COLUMN_SIZE, 1, 0, 0, L"1.50 KB"},
      {&small, SH_COLUMN_SIZE, 1, 0, 0, L"500"},  // " bytes" is cut off
      {&unknown, SH_COLUMN_SIZE, 1, 0, 0, L""},
      {&folder, SH_COLUMN_NAME, 0, 0, 0, L"DOCS"},
      {&file, SH_COLUMN_NAME, 0, 0, 0, L"docs"},
      {&folder, SH_COLUMN_MODIFIED, 0, 0, 0, L"Sat Feb  3 14:05 2001"},
      {&folder, SH_COLUMN_MODIFIED, 0, 1, 0, L"Sat Feb  3 13:05 2001"},
      {&unborn, SH_COLUMN_MODIFIED, 0, 1, 0, L"Sat Feb  3 13:05 2001"},
      {&folder, SH_COLUMN_CREATED, 0, 0, 0, L"Sat Feb  3 13:05 2001"},
      {&file, SH_COLUMN_CREATED, 0, 0, 0, L""},  // times that are not positive
      {&file, SH_COLUMN_TIME, 0, 0, kFixed, L"Sat Feb  3 13:05 2001"},
      {&file, SH_COLUMN_DATE_ONLY, 0, 0, 0, L"02/03/01"},
      {&file, SH_COLUMN_TIME_ONLY, 0, 0, 0, L"13:05"},
      {&file, SH_COLUMN_ATTRIBUTES, 0, 0, 0, L"RW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " of " << c.entry->name);
    size_t n = sh_format_entry_column(VFS_LAYOUT_STAT, out, 128, c.column, c.entry, c.time, 1, 0, 0,
                                      c.folder_creation, c.scaled, 0);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(n, wcslen(c.text));
  }
}

TEST_F(FormatTest, AttributeLetters) {
  wchar_t out[8];
  vfs_entry dos = dos_entry(L"x", VFS_ATTR_READONLY | VFS_ATTR_HIDDEN | VFS_ATTR_ARCHIVE, 0);
  // This count includes the terminator: "RHA" gives 4, and with room for 2 the text is cut to "R".
  // sh_format_entry_column returns the length without it.
  EXPECT_EQ(sh_format_attributes(VFS_LAYOUT_DOS, out, 8, &dos), 4u);
  EXPECT_STREQ(out, L"RHA");
  vfs_entry dot = stat_entry(L".profile", VFS_MODE_REG | 0700, 0);
  sh_format_attributes(VFS_LAYOUT_STAT, out, 8, &dot);
  EXPECT_STREQ(out, L"RWXH");
  // One leading dot marks a hidden entry; this name starts with two dots and gets no H. The
  // letters R, W and X follow the owner's bits.
  vfs_entry dots = stat_entry(L"..x", VFS_MODE_REG | 0400, 0);
  sh_format_attributes(VFS_LAYOUT_STAT, out, 8, &dots);
  EXPECT_STREQ(out, L"R");
  EXPECT_EQ(sh_format_attributes(VFS_LAYOUT_DOS, out, 2, &dos), 2u);
  EXPECT_STREQ(out, L"R");
  EXPECT_EQ(sh_format_attributes(VFS_LAYOUT_DOS, out, 0, &dos), 0u);
}

TEST_F(FormatTest, SelectionSummary) {
  // The values go in by a fixed order: size, file count, file word, a blank for %c, folder count,
  // folder word. With no folders the text stops at %c, so one file gives "512 bytes in 1 file".
  const sh_summary_texts texts = {L"%s in %d %s%cand %d %s", L"file", L"files", L"directory",
                                  L"directories"};
  vfs_entry f1 = dos_entry(L"a", 0, 512), f2 = dos_entry(L"b", 0, 512),
            f3 = dos_entry(L"c", 0, 512);
  vfs_entry d1 = dos_entry(L"x", VFS_ATTR_DIRECTORY, 0),
            d2 = dos_entry(L"y", VFS_ATTR_DIRECTORY, 0);
  const vfs_entry* all[] = {&f1, &d1, &f2, &d2, &f3};
  const vfs_entry* one[] = {&f1};
  wchar_t out[128];

  sh_format_selection_summary(VFS_LAYOUT_DOS, out, 128, all, 5, nullptr, 0, 0, 0, 0, &texts, 3);
  EXPECT_STREQ(out, L"1.50 KB in 3 files and 2 directories");
  sh_format_selection_summary(VFS_LAYOUT_DOS, out, 128, one, 1, nullptr, 0, 0, 0, 0, &texts, 3);
  EXPECT_STREQ(out, L"512 bytes in 1 file");

  // A translated format is data: stray conversions cannot read what is not there.
  const sh_summary_texts odd = {L"%n%x %ls|%d|%s|%c|%d|%s|%s|%s", L"f", L"fs", L"d", L"ds"};
  // %n and %x are copied as they stand, %ls works like %s, and the two conversions left over after
  // the sixth value come out empty.
  sh_format_selection_summary(VFS_LAYOUT_DOS, out, 128, all, 5, nullptr, 0, 0, 0, 0, &odd, 3);
  EXPECT_STREQ(out, L"%n%x 1.50 KB|3|fs| |2|ds||");

  vfs_entry current = dos_entry(L"c", 0, 1536);
  current.dos.time_write = kFixed;
  // With nothing selected the line describes the current entry instead: name, size and date with
  // tabs between. For ".." it is empty and the result is 0.
  sh_format_selection_summary(VFS_LAYOUT_DOS, out, 128, all, 0, &current, 0, 0, 0, 0, &texts, 3);
  EXPECT_STREQ(out, L"c\t1.50 KB\tSat Feb  3 13:05 2001");
  vfs_entry up = dos_entry(L"..", VFS_ATTR_DIRECTORY, 0);
  EXPECT_EQ(
      sh_format_selection_summary(VFS_LAYOUT_DOS, out, 128, all, 0, &up, 0, 0, 0, 0, &texts, 3),
      0u);
  EXPECT_STREQ(out, L"");

  EXPECT_STREQ(sh_plural_suffix(1, nullptr, nullptr), L"");
  EXPECT_STREQ(sh_plural_suffix(2, nullptr, nullptr), L"s");
  EXPECT_STREQ(sh_plural_suffix(0, L"file", L"files"), L"files");
}

TEST_F(FormatTest, OverwriteQuestionNamesTheMarks) {
  // The first %s takes the phrase " and is marked as ", the second the marks joined by " + ". With
  // no mark both are empty, which leaves a plain question.
  const sh_warning_texts texts = {L"This file already exists%s%s. Overwrite ?",
                                  L" and is marked as ", L"readonly", L"system", L"hidden"};
  // In the stat layout readonly comes from a mode without write bits, 0444, and hidden from the
  // leading dot; in the DOS layout both are attribute bits.
  struct Case {
    vfs_entry entry;
    uint32_t layout;
    const wchar_t* text;
  } cases[] = {
      {dos_entry(L"a", VFS_ATTR_READONLY | VFS_ATTR_HIDDEN, 0), VFS_LAYOUT_DOS,
       L"This file already exists and is marked as readonly + hidden. Overwrite ?"},
      {dos_entry(L"a", VFS_ATTR_SYSTEM, 0), VFS_LAYOUT_DOS,
       L"This file already exists and is marked as system. Overwrite ?"},
      {stat_entry(L"a", VFS_MODE_REG | 0644, 0), VFS_LAYOUT_STAT,
       L"This file already exists. Overwrite ?"},
      {stat_entry(L".a", VFS_MODE_REG | 0444, 0), VFS_LAYOUT_STAT,
       L"This file already exists and is marked as readonly + hidden. Overwrite ?"},
  };
  wchar_t out[128];
  for (const Case& c : cases) {
    size_t n = sh_format_attribute_warning(c.layout, &c.entry, out, 128, &texts);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(n, wcslen(c.text));
  }
}

}  // namespace
