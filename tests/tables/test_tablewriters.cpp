// The writers: a dBase table saved as CSV read back by Python's csv module
// and by the reader here, accented text and quoted fields kept; a CSV table
// and an archive listing saved as dBase read back by python3-dbfread, long
// names kept unique and numbers in a real width; a save onto the file shown
// replaces it whole, and a failed save leaves the old file and says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "helpers/wx_base_env.h"
#include "table_fixture.h"

PVX_WX_BASE_TEST_ENV();

using table_test::Cell;
using table_test::TableFiles;

TEST(TableWriters, DBaseSavedAsCsvReadsBackTheSame) {
  TableFiles files;
  files.Python(
      "import dbf, datetime\n"
      "t = dbf.Table('src.dbf', 'name C(30); qty N(6,0); born D; note M', dbf_type='db3',"
      " codepage='cp437')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append(('M\\u00fcller, \"Hans\"', 3, datetime.date(2020, 1, 2), 'two\\nlines'))\n"
      "t.append(('  padded', -7, None, 'x' * 800))\n"
      "t.close()\n");
  std::unique_ptr<wxInputStream> stream;
  std::unique_ptr<wxDataModel> model = files.Model("src.dbf", &stream);
  ASSERT_NE(nullptr, model);
  csv_set_list_separator(',');
  ASSERT_TRUE(model->SaveTable(TABLE_CSV, files.Path("out.csv")));
  const std::string out = files.Python(
      "import csv\n"
      "for row in csv.reader(open('out.csv', newline='', encoding='utf-8')):\n"
      "  print(repr(row))\n");
  EXPECT_EQ(
      "['NAME', 'QTY', 'BORN', 'NOTE']\n"
      "['M\xC3\xBCller, \"Hans\"', '3', '" +
          wxDateTime(2, wxDateTime::Jan, 2020).Format("%x").utf8_string() +
          "', 'two\\nlines']\n"
          "['padded', '-7', '', '" +
          std::string(800, 'x') + "']\n",
      out);
  // The reader here reads the same cells back.
  std::unique_ptr<wxInputStream> again;
  std::unique_ptr<wxDataModel> csv = files.Model("out.csv", &again);
  csv_set_list_separator(0);
  ASSERT_NE(nullptr, csv);
  ASSERT_EQ(2u, csv->GetRowCount());
  for (unsigned row = 0; row < 2; ++row)
    for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(Cell(*model, row, c), Cell(*csv, row, c)) << c;
}

TEST(TableWriters, CsvAndListingSavedAsDBaseReadBackByDbfread) {
  TableFiles files;
  pvx_test::write_file(files.dir.file("in.csv"),
                       "customer_name_first,customer_name_last,amount\n"
                       "J\xC3\xBCrgen,\"O'Neil, Jr.\",12.50\n"
                       "Ana,\xC3\x89vora,7\n");
  std::unique_ptr<wxInputStream> stream;
  std::unique_ptr<wxDataModel> model = files.Model("in.csv", &stream);
  ASSERT_NE(nullptr, model);
  ASSERT_TRUE(model->SaveTable(TABLE_DBASE, files.Path("out.dbf")));
  const std::string out = files.Python(
      "import dbfread\n"
      "t = dbfread.DBF('out.dbf', load=True)\n"
      "print([(f.name, f.type, f.length) for f in t.fields])\n"
      "for r in t.records: print(repr(list(r.values())))\n");
  EXPECT_EQ(
      "[('CUSTOMER_N', 'C', 255), ('CUSTOMER_1', 'C', 255), ('AMOUNT', 'C', 255)]\n"
      "['J\xC3\xBCrgen', \"O'Neil, Jr.\", '12.50']\n"
      "['Ana', '\xC3\x89vora', '7']\n",
      out);

  files.Run(
      "sh -c 'head -c 5000 /dev/urandom > r.bin && printf hi > a.txt && zip -q z.zip r.bin"
      " a.txt'");
  std::unique_ptr<wxInputStream> zipStream;
  std::unique_ptr<wxDataModel> listing = files.Model("z.zip", &zipStream);
  ASSERT_NE(nullptr, listing);
  ASSERT_TRUE(listing->SaveTable(TABLE_DBASE, files.Path("list.dbf")));
  const std::string rows = files.Python(
      "import dbfread, zipfile\n"
      "t = dbfread.DBF('list.dbf', load=True)\n"
      "print([(f.name, f.type, f.length) for f in t.fields][:3])\n"
      "z = {i.filename: i for i in zipfile.ZipFile('z.zip').infolist()}\n"
      "for r in t.records:\n"
      "  i = z[r['NAME']]\n"
      "  print(r['SIZE'] == i.file_size, r['COMPRESSED'] == i.compress_size,"
      " r['CRC'] == '%08X' % i.CRC)\n");
  EXPECT_EQ(
      "[('NAME', 'C', 255), ('SIZE', 'N', 20), ('COMPRESSED', 'N', 20)]\n"
      "True True True\nTrue True True\n",
      rows);
}

TEST(TableWriters, SaveOntoTheShownFileReplacesItWhole) {
  TableFiles files;
  std::string text = "n,square\n";
  for (int i = 0; i < 2000; ++i) text += std::to_string(i) + "," + std::to_string(i * i) + "\n";
  pvx_test::write_file(files.dir.file("t.csv"), text);
  std::unique_ptr<wxInputStream> stream;
  std::unique_ptr<wxDataModel> model = files.Model("t.csv", &stream);
  ASSERT_NE(nullptr, model);
  // The model reads the file it writes over: every row still reads, and
  // the new file holds them all.
  ASSERT_TRUE(model->SaveTable(TABLE_CSV, files.Path("t.csv")));
  EXPECT_EQ("1999", Cell(*model, 1999, 0));
  std::string expected = "n,square\r\n";
  for (int i = 0; i < 2000; ++i)
    expected += std::to_string(i) + "," + std::to_string(i * i) + "\r\n";
  EXPECT_EQ(expected, pvx_test::read_file(files.dir.file("t.csv")));

  // A save that cannot be made leaves the old file and says so: a value
  // the field cannot hold, a folder that does not exist.
  pvx_test::write_file(files.dir.file("long.csv"), "a\n" + std::string(300, 'x') + "\n");
  std::unique_ptr<wxInputStream> longStream;
  std::unique_ptr<wxDataModel> tooLong = files.Model("long.csv", &longStream);
  ASSERT_NE(nullptr, tooLong);
  pvx_test::write_file(files.dir.file("keep.dbf"), "old");
  EXPECT_FALSE(tooLong->SaveTable(TABLE_DBASE, files.Path("keep.dbf")));
  EXPECT_EQ("old", pvx_test::read_file(files.dir.file("keep.dbf")));
  EXPECT_FALSE(model->SaveTable(TABLE_CSV, files.Path("missing/t.csv")));
  // Nothing is left beside the file.
  EXPECT_EQ("keep.dbf\nlong.csv\nscratch\nt.csv\n", files.Run("ls"));
}
