// The dBase library: tables made by python3-dbf read back value by value,
// the header and descriptor checks that accept or refuse a file, the typed
// reads of the odd forms, and tables written here read back by
// python3-dbfread, memos of any length included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "formats/dbftable.h"
#include "table_io.h"

using pvx_test::read_file;
using pvx_test::run_in;
using pvx_test::shell_quote;
using pvx_test::TempDir;
using table_test::MemFile;

namespace {

// The Debian interpreter, which has the python3-dbf and python3-dbfread
// modules (another python3 on PATH may not).
const char kPython[] = "/usr/bin/python3";

std::string RunPython(const TempDir& dir, const std::string& script) {
  const pvx_test::RunResult r =
      run_in(dir.path(), std::string("timeout 120 ") + kPython + " -c " + shell_quote(script));
  EXPECT_EQ(0, r.status) << r.err;
  return r.out;
}

std::string Text(DbfTable* t, unsigned field) {
  std::string text;
  EXPECT_TRUE(dbf_read_field_text(t, field, &text, DBF_ANY_TYPE)) << dbf_error_text(t);
  return text;
}

// A 32-byte header with the fields given as (name, letter, length,
// decimals), then the records' bytes.
std::string MakeTable(unsigned char version, const std::vector<std::string>& fields, uint32_t count,
                      const std::string& records, int month = 1) {
  unsigned recordLength = 1;
  std::string descriptors;
  for (const std::string& f : fields) {
    // "NAME:L:len:dec"
    const size_t a = f.find(':'), b = f.find(':', a + 1), c = f.find(':', b + 1);
    std::string d(32, '\0');
    d.replace(0, a, f.substr(0, a));
    d[11] = f[a + 1];
    d[16] = char(std::stoi(f.substr(b + 1, c - b - 1)));
    d[17] = char(std::stoi(f.substr(c + 1)));
    recordLength += static_cast<unsigned char>(d[16]);
    descriptors += d;
  }
  std::string h(32, '\0');
  h[0] = char(version);
  h[1] = 120, h[2] = char(month), h[3] = 15;
  for (int i = 0; i < 4; ++i) h[4 + i] = char((count >> (8 * i)) & 0xFF);
  const unsigned headerLength = 32 + unsigned(descriptors.size()) + 1;
  h[8] = char(headerLength & 0xFF), h[9] = char(headerLength >> 8);
  h[10] = char(recordLength & 0xFF), h[11] = char(recordLength >> 8);
  return h + descriptors + "\x0D" + records;
}

DbfTable* Open(MemFile& file, MemFile* memo = nullptr, bool editable = false) {
  static const vfs_io_callbacks io = table_test::Table();
  file.position = 0;
  return dbf_open(&file, &io, editable, true, memo, "t");
}

}  // namespace

TEST(DbfTable, ReadsWhatPythonDbfWrote) {
  TempDir dir;
  RunPython(dir,
            "import dbf, datetime\n"
            "t = dbf.Table('people.dbf', 'name C(20); qty N(6,0); price N(8,2); born D; ok L; "
            "note M', dbf_type='db3')\n"
            "t.open(dbf.READ_WRITE)\n"
            "t.append(('Anna', 3, 1.5, datetime.date(2020, 1, 2), True, 'short memo'))\n"
            "t.append(('Bob', -7, 22.25, None, False, 'x' * 1500))\n"
            "t.append(('Cleo', 0, 0, datetime.date(1999, 12, 31), None, ''))\n"
            "dbf.delete(t[1])\n"
            "t.close()\n");
  MemFile file{read_file(dir.file("people.dbf"))};
  auto* memo = new MemFile{read_file(dir.file("people.dbt"))};
  DbfTable* t = Open(file, memo);
  ASSERT_NE(nullptr, t);
  DbfTableInfo info;
  dbf_get_table_info(t, &info);
  EXPECT_EQ(3u, info.recordCount);
  EXPECT_EQ(6u, info.fieldCount);
  EXPECT_TRUE(info.hasMemo);
  EXPECT_STREQ("dBASE 3", info.formatName);
  const int types[] = {DBF_CHAR, DBF_NUMBER, DBF_FLOAT, DBF_DATE, DBF_LOGICAL, DBF_MEMO};
  for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(types[i], dbf_get_field(t, i)->type) << i;
  EXPECT_EQ(2, dbf_find_field(t, "Price"));
  EXPECT_EQ(-1, dbf_find_field(t, "nothing"));

  ASSERT_TRUE(dbf_goto_record(t, 0));
  EXPECT_EQ("Anna", Text(t, 0));
  long long qty = 0;
  EXPECT_TRUE(dbf_get_long(t, 1, &qty));
  EXPECT_EQ(3, qty);
  double price = 0;
  EXPECT_TRUE(dbf_get_double(t, 2, &price));
  EXPECT_EQ(1.5, price);
  struct tm born = {};
  EXPECT_TRUE(dbf_get_tm(t, 3, &born, nullptr));
  EXPECT_EQ(120, born.tm_year);
  EXPECT_EQ(0, born.tm_mon);
  EXPECT_EQ(2, born.tm_mday);
  bool ok = false;
  EXPECT_TRUE(dbf_get_bool(t, 4, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ("short memo", Text(t, 5));
  EXPECT_FALSE(dbf_is_deleted(t));

  ASSERT_TRUE(dbf_goto_record(t, 1));
  EXPECT_TRUE(dbf_is_deleted(t));
  EXPECT_TRUE(dbf_get_long(t, 1, &qty));
  EXPECT_EQ(-7, qty);
  // A memo over three blocks is read whole.
  EXPECT_EQ(std::string(1500, 'x'), Text(t, 5));
  EXPECT_FALSE(dbf_get_tm(t, 3, &born, nullptr));  // no date stored
  // Not editable: nothing is written.
  EXPECT_FALSE(dbf_set_field_text(t, 0, "Zed"));
  EXPECT_EQ(&file, dbf_close(t));
  EXPECT_EQ(1, memo->closed);
  delete memo;
}

TEST(DbfTable, AcceptsAndRefusesHeaders) {
  const std::string record = " abc  42";
  struct Case {
    const char* what;
    std::string bytes;
    bool opens;
    uint32_t records;
    unsigned fields;
  } cases[] = {
      {"dBase III", MakeTable(0x03, {"NAME:C:5:0", "N:N:2:0"}, 1, record), true, 1, 2},
      {"Foxpro", MakeTable(0x30, {"NAME:C:5:0", "N:N:2:0"}, 1, record), true, 1, 2},
      {"with memo", MakeTable(0x83, {"NAME:C:5:0", "N:N:2:0"}, 1, record), true, 1, 2},
      {"unknown version", MakeTable(0x02, {"NAME:C:5:0"}, 1, " abcde"), false, 0, 0},
      {"Visual Foxpro", MakeTable(0xF5, {"NAME:C:5:0"}, 1, " abcde"), false, 0, 0},
      {"month 0", MakeTable(0x03, {"NAME:C:5:0"}, 1, " abcde", 0), false, 0, 0},
      {"month 13", MakeTable(0x03, {"NAME:C:5:0"}, 1, " abcde", 13), false, 0, 0},
      {"header cut short", std::string("\x03\x78\x01\x01\x00\x00", 6), false, 0, 0},
      {"count 0 taken from the size",
       MakeTable(0x03, {"NAME:C:5:0", "N:N:2:0"}, 0, record + record + record), true, 3, 2},
      {"count beyond the file cut to it",
       MakeTable(0x03, {"NAME:C:5:0", "N:N:2:0"}, 1000000, record + record), true, 2, 2},
  };
  for (Case& c : cases) {
    MemFile file{c.bytes};
    DbfTable* t = Open(file);
    EXPECT_EQ(c.opens, t != nullptr) << c.what;
    if (!t) continue;
    DbfTableInfo info;
    dbf_get_table_info(t, &info);
    EXPECT_EQ(c.records, info.recordCount) << c.what;
    EXPECT_EQ(c.fields, info.fieldCount) << c.what;
    dbf_close(t);
  }

  // A field that reaches past the record length is refused.
  std::string past = MakeTable(0x03, {"NAME:C:5:0", "N:N:2:0"}, 1, record);
  past[10] = 5;  // record length 5: the second field would end at 8
  MemFile file{past};
  EXPECT_EQ(nullptr, Open(file));

  // A descriptor list that ends early (0x0D before the header length) has
  // the fields before it.
  std::string early = MakeTable(0x03, {"NAME:C:5:0", "N:N:2:0"}, 1, record);
  early[64] = '\x0D';
  MemFile short_list{early};
  DbfTable* t = Open(short_list);
  ASSERT_NE(nullptr, t);
  DbfTableInfo info;
  dbf_get_table_info(t, &info);
  EXPECT_EQ(1u, info.fieldCount);
  dbf_close(t);
}

TEST(DbfTable, ReadsTheOddForms) {
  // A level-7 integer (high bit set), a Float with a comma, the logical
  // letters, a Float field that is Float by its decimal count.
  std::string records;
  const std::string big("\x80\x00\x30\x39", 4);  // 12345 with the high bit
  records += " " + big + "1,5  y" + "2.25";
  records += " 0042" + std::string("3.   ") + "N" + "    ";
  records += "    1" + std::string("-0,25") + "?" + "1.00";
  MemFile file{MakeTable(0x03, {"I:N:4:0", "F:F:5:0", "L:L:1:0", "D:N:4:2"}, 3, records)};
  DbfTable* t = Open(file);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(DBF_FLOAT, dbf_get_field(t, 3)->type);
  const struct {
    long long integer;
    double real;
    bool logical;
    const char* integerText;
  } expected[] = {{12345, 1.5, true, "12345"}, {42, 3.0, false, "0042"}, {1, -0.25, false, "1"}};
  for (uint32_t row = 0; row < 3; ++row) {
    ASSERT_TRUE(dbf_goto_record(t, row));
    long long l = 0;
    double d = 0;
    bool b = true;
    EXPECT_TRUE(dbf_get_long(t, 0, &l));
    EXPECT_EQ(expected[row].integer, l) << row;
    EXPECT_EQ(expected[row].integerText, Text(t, 0)) << row;
    EXPECT_TRUE(dbf_get_double(t, 1, &d));
    EXPECT_EQ(expected[row].real, d) << row;
    EXPECT_TRUE(dbf_get_bool(t, 2, &b));
    EXPECT_EQ(expected[row].logical, b) << row;
  }
  // A typed read of the wrong type fails with its error.
  double d;
  EXPECT_FALSE(dbf_get_double(t, 0, &d));
  EXPECT_EQ(DBF_ERR_TYPE, dbf_error_code(t));
  EXPECT_FALSE(dbf_goto_record(t, 3));
  EXPECT_EQ(DBF_ERR_RECORD, dbf_error_code(t));
  dbf_close(t);
}

TEST(DbfTable, MemoBlocksAreCheckedAgainstTheMemoFile) {
  // Three records naming block 1 (with the marker and a length beyond the
  // file), block 2 (without marker) and block 900 (beyond the file).
  std::string memoBytes(512, '\0');
  memoBytes[0] = 3;
  std::string block1("\xFF\xFF\x08\x00\xFF\xFF\xFF\x7F", 8);
  block1 += "marked text";
  memoBytes += block1 + std::string(512 - block1.size(), '\0');
  memoBytes += "plain\x1A\x1A";
  std::string records = " " + std::string(9, ' ') + "1" + " " + std::string(9, ' ') + "2" + " " +
                        std::string(7, ' ') + "900";
  MemFile file{MakeTable(0x83, {"M:M:10:0"}, 3, records)};
  auto* memo = new MemFile{memoBytes};
  DbfTable* t = Open(file, memo);
  ASSERT_NE(nullptr, t);
  ASSERT_TRUE(dbf_goto_record(t, 0));
  EXPECT_EQ("marked text", Text(t, 0));
  ASSERT_TRUE(dbf_goto_record(t, 1));
  EXPECT_EQ("plain", Text(t, 0));
  ASSERT_TRUE(dbf_goto_record(t, 2));
  std::string text;
  EXPECT_FALSE(dbf_read_field_text(t, 0, &text, DBF_ANY_TYPE));
  EXPECT_EQ(DBF_ERR_MEMO_READ, dbf_error_code(t));
  dbf_close(t);
  delete memo;

  // Without a memo file a memo field has no text.
  MemFile alone{MakeTable(0x83, {"M:M:10:0"}, 3, records)};
  t = Open(alone);
  ASSERT_TRUE(dbf_goto_record(t, 0));
  EXPECT_FALSE(dbf_read_field_text(t, 0, &text, DBF_ANY_TYPE));
  EXPECT_EQ(DBF_ERR_NO_MEMO, dbf_error_code(t));
  dbf_close(t);
}

TEST(DbfTable, WritesWhatDbfreadReadsBack) {
  TempDir dir;
  DbfFieldInfo fields[6];
  const struct {
    const char* name;
    int type;
    unsigned length, decimals;
  } defs[] = {{"NAME", DBF_CHAR, 12, 0}, {"QTY", DBF_NUMBER, 6, 0}, {"PRICE", DBF_FLOAT, 12, 2},
              {"BORN", DBF_DATE, 8, 0},  {"OK", DBF_LOGICAL, 1, 0}, {"NOTE", DBF_MEMO, 10, 0}};
  for (int i = 0; i < 6; ++i) {
    strcpy(fields[i].name, defs[i].name);
    fields[i].type = defs[i].type;
    fields[i].length = defs[i].length;
    fields[i].decimals = defs[i].decimals;
  }
  MemFile file, memo;
  const vfs_io_callbacks io = table_test::Table();
  DbfTable* t = dbf_create(&file, &io, fields, 6, true, &memo);
  ASSERT_NE(nullptr, t);
  const std::string longMemo = [] {
    std::string s;
    for (int i = 0; s.size() < 5000; ++i) s += "line " + std::to_string(i) + " ";
    return s;
  }();
  const char* rows[][6] = {{"Anna", "42", "1,5", "20200102", "T", "short"},
                           {"Bob", "-7", "22.25", "19991231", "n", longMemo.c_str()},
                           {"Cleo", "", "", "", "", ""}};
  for (auto& row : rows) {
    ASSERT_TRUE(dbf_append_record(t));
    for (unsigned f = 0; f < 6; ++f) EXPECT_TRUE(dbf_set_field_text(t, f, row[f])) << row[f];
    ASSERT_TRUE(dbf_write_record(t, dbf_current_record(t)));
  }
  // A Number field of width 6 set to 42 holds the digits, then blanks.
  ASSERT_TRUE(dbf_goto_record(t, 0));
  const size_t firstRecord = 32 * 6 + 33;
  EXPECT_EQ("42    ", file.bytes.substr(firstRecord + 1 + 12, 6));
  // What does not fit or does not suit the type is refused, the field kept.
  EXPECT_FALSE(dbf_set_field_text(t, 1, "1234567"));
  EXPECT_FALSE(dbf_set_field_text(t, 1, "12a"));
  EXPECT_FALSE(dbf_set_field_text(t, 0, "a name too long"));
  EXPECT_FALSE(dbf_set_field_text(t, 3, "20201301"));
  EXPECT_FALSE(dbf_set_field_text(t, 4, "x"));
  EXPECT_EQ("42", Text(t, 1));
  bool flushed = false;
  EXPECT_EQ(&file, dbf_close(t, &flushed));
  EXPECT_TRUE(flushed);
  pvx_test::write_file(dir.file("out.dbf"), file.bytes);
  pvx_test::write_file(dir.file("out.dbt"), memo.bytes);
  pvx_test::write_file(dir.file("memo.txt"), longMemo);

  const std::string out =
      RunPython(dir,
                "import dbfread\n"
                "t = dbfread.DBF('out.dbf', load=True)\n"
                "long = open('memo.txt').read()\n"
                "for r in t.records:\n"
                "  print(repr([r['NAME'], r['QTY'], r['PRICE'], str(r['BORN']), r['OK'],"
                " 'LONG' if r['NOTE'] == long else r['NOTE']]))\n");
  EXPECT_EQ(
      "['Anna', 42, 1.5, '2020-01-02', True, 'short']\n"
      "['Bob', -7, 22.25, '1999-12-31', False, 'LONG']\n"
      "['Cleo', None, None, 'None', None, None]\n",
      out);

  // Read back here too: the memos over their blocks, nothing overwritten.
  MemFile again{file.bytes};
  auto* memoAgain = new MemFile{memo.bytes};
  t = Open(again, memoAgain);
  ASSERT_NE(nullptr, t);
  ASSERT_TRUE(dbf_goto_record(t, 1));
  EXPECT_EQ(longMemo.substr(0, longMemo.size() - 1), Text(t, 5));
  ASSERT_TRUE(dbf_goto_record(t, 0));
  EXPECT_EQ("short", Text(t, 5));
  dbf_close(t);
  delete memoAgain;
}

TEST(DbfTable, KeepsLargeRecordCountsAndReportsFailedWrites) {
  DbfFieldInfo field;
  strcpy(field.name, "N");
  field.type = DBF_NUMBER;
  field.length = 5;
  MemFile file;
  const vfs_io_callbacks io = table_test::Table();
  DbfTable* t = dbf_create(&file, &io, &field, 1, true, nullptr);
  ASSERT_NE(nullptr, t);
  for (int i = 0; i < 70000; ++i) ASSERT_TRUE(dbf_append_record(t));
  dbf_close(t);
  MemFile again{file.bytes};
  t = Open(again);
  ASSERT_NE(nullptr, t);
  DbfTableInfo info;
  dbf_get_table_info(t, &info);
  EXPECT_EQ(70000u, info.recordCount);
  EXPECT_EQ(70000u, uint8_t(file.bytes[4]) | uint8_t(file.bytes[5]) << 8 |
                        uint32_t(uint8_t(file.bytes[6])) << 16);
  dbf_close(t);

  // A full disk: appending fails once the limit is reached, and the header
  // written back at the end fails when the disk refuses it too.
  MemFile full;
  full.limit = 200;
  t = dbf_create(&full, &io, &field, 1, true, nullptr);
  ASSERT_NE(nullptr, t);
  int appended = 0;
  while (appended < 100 && dbf_append_record(t)) ++appended;
  EXPECT_LT(appended, 100);
  EXPECT_EQ(DBF_ERR_RECORD, dbf_error_code(t));
  full.limit = 16;
  bool flushed = true;
  dbf_close(t, &flushed);
  EXPECT_FALSE(flushed);
}
