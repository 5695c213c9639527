// The writers: a dBase table saved as CSV read back by Python's csv module
// and by the reader here, accented text and quoted fields kept; a CSV table
// and an archive listing saved as dBase read back by python3-dbfread, long
// names kept unique and numbers in a real width, long texts in the memo
// file; a save onto the file shown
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

  // A save that cannot be made leaves the old file and says so: a text the
  // code page of dBase files cannot hold, a folder that does not exist.
  pvx_test::write_file(files.dir.file("cjk.csv"), "a\n\xE6\x97\xA5\xE6\x9C\xAC\n");
  std::unique_ptr<wxInputStream> cjkStream;
  std::unique_ptr<wxDataModel> cjk = files.Model("cjk.csv", &cjkStream);
  ASSERT_NE(nullptr, cjk);
  pvx_test::write_file(files.dir.file("keep.dbf"), "old");
  EXPECT_FALSE(cjk->SaveTable(TABLE_DBASE, files.Path("keep.dbf")));
  EXPECT_EQ("old", pvx_test::read_file(files.dir.file("keep.dbf")));
  EXPECT_FALSE(model->SaveTable(TABLE_CSV, files.Path("missing/t.csv")));
  // Nothing is left beside the file.
  EXPECT_EQ("cjk.csv\nkeep.dbf\nscratch\nt.csv\n", files.Run("ls"));
}

TEST(TableWriters, TextsLongerThanTheirFieldGoToTheMemoFile) {
  TableFiles files;
  std::string long1(5000, 'a'), long2;
  for (int i = 0; i < 300; ++i) long2 += "line " + std::to_string(i) + " ";
  pvx_test::write_file(files.dir.file("in.csv"),
                       "short,text\nx," + long1 + "\ny," + long2 + "\nz,\n");
  std::unique_ptr<wxInputStream> stream;
  std::unique_ptr<wxDataModel> model = files.Model("in.csv", &stream);
  ASSERT_NE(nullptr, model);
  ASSERT_TRUE(model->SaveTable(TABLE_DBASE, files.Path("out.dbf")));
  pvx_test::write_file(files.dir.file("long1"), long1);
  pvx_test::write_file(files.dir.file("long2"), long2.substr(0, long2.size() - 1));
  EXPECT_EQ("[('SHORT', 'C', 255), ('TEXT', 'M', 10)]\nTrue\nTrue\nNone\n",
            files.Python("import dbfread\n"
                         "t = dbfread.DBF('out.dbf', load=True)\n"
                         "print([(f.name, f.type, f.length) for f in t.fields])\n"
                         "a, b = open('long1').read(), open('long2').read()\n"
                         "r = t.records\n"
                         "print(r[0]['TEXT'] == a)\n"
                         "print(r[1]['TEXT'].rstrip() == b)\n"
                         "print(r[2]['TEXT'])\n"));
  // And the viewer's own reader, with the memo file beside the table.
  std::unique_ptr<wxInputStream> again;
  std::unique_ptr<wxDataModel> dbf = files.Model("out.dbf", &again);
  ASSERT_NE(nullptr, dbf);
  EXPECT_EQ(long1, Cell(*dbf, 0, 1));
  EXPECT_EQ(long2.substr(0, long2.size() - 1), Cell(*dbf, 1, 1));
}
