// The table models as the factory opens them: the kinds by extension and
// content, a dBase table made by python3-dbf with its memo file found beside
// it, a CSV file, a message file, a zip made by Info-ZIP listed as its
// directory holds it, and the properties text and the XML export that every model
// shares.
#include <gtest/gtest.h>

#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>

#include "filesystem/enabled_drivers.h"
#include "helpers/streamadaptor.h"
#include "helpers/wx_base_env.h"
#include "table_fixture.h"

PVX_WX_BASE_TEST_ENV();

using table_test::Cell;
using table_test::TableFiles;

namespace {

const char kPeople[] =
    "import dbf, datetime\n"
    "t = dbf.Table('people.dbf', 'name C(20); qty N(6,0); price N(8,2); born D; ok L; "
    "note M', dbf_type='db3', codepage='cp437')\n"
    "t.open(dbf.READ_WRITE)\n"
    "t.append(('Anna M\\u00fcller', 3, 1.5, datetime.date(2020, 1, 2), True, 'short memo'))\n"
    "t.append(('Bob', -7, 22.25, None, False, 'x' * 1500))\n"
    "t.close()\n";

std::string MessageFile() {
  auto utf16 = [](const std::u16string& text) {
    std::string s(7, '\0');
    s += char(text.size());
    for (char16_t c : text) s += char(c & 0xFF), s += char(c >> 8);
    return s;
  };
  return std::string(13, '\0') + "CMessage" + std::string(2, '\0') + utf16(u"Hello") +
         utf16(u"+4912345");
}

}  // namespace

TEST(TableModels, FactoryChoosesByExtensionAndContent) {
  TableFiles files;
  files.Python(kPeople);
  pvx_test::write_file(files.dir.file("t.csv"), "a,b\n1,2\n");
  pvx_test::write_file(files.dir.file("t.msg"), MessageFile());
  pvx_test::write_file(files.dir.file("fake.mdb"), "not a database");
  files.Run("cp people.dbf PEOPLE.DBF && cp people.dbf people.dbf.bak && cp t.csv t.txt");
  const struct {
    const char* name;
    const char* kind;  // empty: no model
  } cases[] = {
      {"people.dbf", "dBASE"}, {"PEOPLE.DBF", "dBASE"}, {"people.dbf.bak", ""}, {"t.csv", "CSV"},
      {"t.txt", ""},           {"t.msg", "Samsung"},    {"fake.mdb", ""},
  };
  for (const auto& c : cases) {
    std::unique_ptr<wxInputStream> stream;
    std::unique_ptr<wxDataModel> model = files.Model(c.name, &stream);
    EXPECT_EQ(std::string(c.kind), model ? model->GetModelKindName().utf8_string() : "") << c.name;
  }
  // A kind asked for alone is not the other kinds' business.
  std::unique_ptr<wxInputStream> stream;
  EXPECT_EQ(nullptr, files.Model("t.csv", &stream, TABLE_DBASE));
  EXPECT_EQ(nullptr, files.Model("t.csv", &stream, TABLE_XML));
  EXPECT_NE(nullptr, files.Model("t.csv", &stream, TABLE_CSV));
}

TEST(TableModels, DBaseTableWithItsMemoFile) {
  TableFiles files;
  files.Python(kPeople);
  std::unique_ptr<wxInputStream> stream;
  std::unique_ptr<wxDataModel> model = files.Model("people.dbf", &stream);
  ASSERT_NE(nullptr, model);
  ASSERT_EQ(2u, model->GetRowCount());
  ASSERT_EQ(6u, model->GetColumnCount());
  const char* types[] = {"string", "long", "double", "datetime", "bool", "string"};
  for (unsigned c = 0; c < 6; ++c) {
    DataColumnInfo info;
    ASSERT_TRUE(model->GetColumnInfo(c, info));
    EXPECT_EQ(types[c], info.type.utf8_string()) << c;
  }
  EXPECT_EQ(1, model->FindColumn("qty"));
  // The OEM text decoded, the memo read from the file beside the table.
  EXPECT_EQ("Anna M\xC3\xBCller", Cell(*model, 0, 0));
  EXPECT_EQ("3", Cell(*model, 0, 1));
  EXPECT_EQ("1.5", Cell(*model, 0, 2));
  EXPECT_EQ("short memo", Cell(*model, 0, 5));
  EXPECT_EQ(std::string(1500, 'x'), Cell(*model, 1, 5));
  EXPECT_EQ("-7", Cell(*model, 1, 1));
  wxVariant value;
  ASSERT_TRUE(model->GetValue(value, 1, 2));
  EXPECT_EQ(22.25, value.GetDouble());
  ASSERT_TRUE(model->GetValue(value, 0, 3));
  EXPECT_EQ(2020, value.GetDateTime().GetYear());
  EXPECT_FALSE(model->GetValue(value, 1, 3)) << "no date stored";
  ASSERT_TRUE(model->GetValue(value, 1, 4));
  EXPECT_FALSE(value.GetBool());
  // Read-only: nothing is written.
  EXPECT_FALSE(model->IsEditable());
  EXPECT_FALSE(model->SetValueFromString("Zed", 0, 0));
  EXPECT_FALSE(model->SetDeleted(0, true));
  EXPECT_FALSE(model->AddRow());

  wxArrayString lines;
  const int count = model->Describe(&lines, true);
  ASSERT_EQ(count, static_cast<int>(lines.size()));
  EXPECT_EQ("Table name:\tpeople.dbf", lines[0]);
  EXPECT_EQ("Format:\tdBASE 3", lines[1]);
  EXPECT_EQ("Memo file:\tYes", lines[2]);
  EXPECT_EQ("Record count:\t2", lines[3]);
  EXPECT_EQ("2\tPRICE:\tFloat\t8:2", lines[lines.size() - 4]);

  // Without the folder the memo file is not found: the memo cells are empty.
  std::unique_ptr<wxInputStream> alone;
  std::unique_ptr<wxDataModel> bare = files.Model("people.dbf", &alone, TABLE_DBASE, false);
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ("", Cell(*bare, 0, 5));
  EXPECT_EQ("Anna M\xC3\xBCller", Cell(*bare, 0, 0));
}

TEST(TableModels, CsvAndMessageFiles) {
  TableFiles files;
  pvx_test::write_file(files.dir.file("t.csv"),
                       "name;note\n\xC3\xA9t\xC3\xA9;\"a;b\"\nplain;\xE9t\xE9\n");
  pvx_test::write_file(files.dir.file("t.msg"), MessageFile());
  csv_set_list_separator(';');
  std::unique_ptr<wxInputStream> stream;
  std::unique_ptr<wxDataModel> csv = files.Model("t.csv", &stream);
  csv_set_list_separator(0);
  ASSERT_NE(nullptr, csv);
  EXPECT_EQ("t.csv", csv->GetTableName().utf8_string());
  ASSERT_EQ(2u, csv->GetRowCount());
  // UTF-8 as UTF-8, other bytes in the ANSI code page.
  EXPECT_EQ("\xC3\xA9t\xC3\xA9", Cell(*csv, 0, 0));
  EXPECT_EQ("a;b", Cell(*csv, 0, 1));
  EXPECT_EQ("\xC3\xA9t\xC3\xA9", Cell(*csv, 1, 1));
  DataColumnInfo info;
  ASSERT_TRUE(csv->GetColumnInfo(1, info));
  EXPECT_EQ("note", info.name.utf8_string());
  EXPECT_EQ("string", info.type.utf8_string());
  EXPECT_EQ(255, info.width);

  std::unique_ptr<wxInputStream> msgStream;
  std::unique_ptr<wxDataModel> msg = files.Model("t.msg", &msgStream);
  ASSERT_NE(nullptr, msg);
  ASSERT_EQ(1u, msg->GetRowCount());
  EXPECT_EQ("+4912345", Cell(*msg, 0, 0));
  EXPECT_EQ("", Cell(*msg, 0, 1));
  EXPECT_EQ("Hello", Cell(*msg, 0, 2));
  // A model without a table name: the properties start at the records, the
  // XML root is "table".
  wxArrayString lines;
  msg->Describe(&lines, true);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("Records:\t1\t\t", lines[0]);
  EXPECT_EQ("", lines[1]);
  EXPECT_EQ("Fields:", lines[2]);
  EXPECT_EQ("0\tSender:\tstring\t255", lines[3]);
  wxString xml;
  {
    wxStringOutputStream out(&xml);
    EXPECT_TRUE(WriteModelXml(*msg, out));
  }
  EXPECT_NE(wxNOT_FOUND, xml.Find("<table>")) << xml;
  EXPECT_NE(wxNOT_FOUND, xml.Find("<Text>Hello</Text>")) << xml;
  pvx_test::write_file(files.dir.file("t.xml"), xml.utf8_string());
  files.Run("xmllint --noout t.xml");
}

// A CSV file of a few megabytes inside a zip, read through the archive's
// member stream (read ahead on a thread of its own while it is indexed),
// has the rows and cells the same file has on the disk (indexed through a
// map of it: its stream has a host descriptor, the member's has none).
TEST(TableModels, CsvFileInAZipReadsAsOnTheDisk) {
  TableFiles files;
  files.Python(
      "import csv\n"
      "with open('big.csv', 'w', newline='') as f:\n"
      "  w = csv.writer(f)\n"
      "  w.writerow(['id', 'word', 'note'])\n"
      "  for i in range(60000):\n"
      "    w.writerow([i, 'w%d' % (i * 7919 % 100003), 'two\\nlines' if i % 9999 == 0 else 'x' * "
      "(i % 50)])\n");
  files.Run("zip -q z.zip big.csv");
  csv_set_list_separator(',');
  std::unique_ptr<wxInputStream> diskStream;
  std::unique_ptr<wxDataModel> disk = files.Model("big.csv", &diskStream, TABLE_CSV);
  ASSERT_NE(nullptr, disk);
  ASSERT_EQ(60000u, disk->GetRowCount());
  EXPECT_GE(InputStreamHostDescriptor(*diskStream), 0);
  wxFileInputStream toolkitStream(files.Path("big.csv"));
  EXPECT_EQ(toolkitStream.GetFile()->fd(), InputStreamHostDescriptor(toolkitStream));
  // The zip entered as a pane enters it, by the driver that takes it.
  EnableDriver(g_vfsDrivers[VFS_ROW_ZIP].type);
  COVFileSystem folder;
  ASSERT_TRUE(folder.OpenUserPath(wxString::FromUTF8(files.dir.path()), nullptr, false));
  const bool entered =
      EnterArchiveDirectory(&folder, files.dir.wfile("z.zip").c_str(), nullptr, nullptr);
  ResetEnabledDrivers();
  ASSERT_TRUE(entered);
  std::unique_ptr<wxInputStream> member(folder.OpenInputStream("big.csv", 5, false));
  ASSERT_NE(nullptr, member);
  EXPECT_EQ(-1, InputStreamHostDescriptor(*member));
  std::unique_ptr<wxDataModel> zipped = CreateDataModel(
      TABLE_CSV, *member, files.Path("z.zip/big.csv"), wxFileName("big.csv"), &folder, nullptr);
  csv_set_list_separator(0);
  ASSERT_NE(nullptr, zipped);
  ASSERT_EQ(disk->GetRowCount(), zipped->GetRowCount());
  for (unsigned row : {0u, 1u, 9999u, 30001u, 59999u})
    for (unsigned column = 0; column < 3; ++column)
      EXPECT_EQ(Cell(*disk, row, column), Cell(*zipped, row, column)) << row << "," << column;
  EXPECT_EQ("two\nlines", Cell(*zipped, 9999, 2));
  EXPECT_EQ("59999", Cell(*zipped, 59999, 0));
}

TEST(TableModels, ArchiveListingAsZipinfoListsIt) {
  TableFiles files;
  files.Run(
      "sh -c 'printf hello > a.txt && mkdir -p sub && head -c 70000 /dev/zero > sub/zero.bin"
      " && zip -q -r z.zip a.txt sub'");
  std::unique_ptr<wxInputStream> stream;
  std::unique_ptr<wxDataModel> model = files.Model("z.zip", &stream);
  ASSERT_NE(nullptr, model);
  EXPECT_EQ("Archive", model->GetModelKindName().utf8_string());
  EXPECT_EQ("z.zip", model->GetTableName().utf8_string());
  ASSERT_EQ(6u, model->GetColumnCount());
  const char* titles[] = {"Name", "Size", "Compressed", "Time", "Method", "CRC"};
  for (unsigned c = 0; c < 6; ++c) {
    DataColumnInfo info;
    model->GetColumnInfo(c, info);
    EXPECT_EQ(titles[c], info.name.utf8_string());
  }
  // Each member as the zip's own directory gives it (Python's zipfile):
  // name, size, compressed size, CRC.
  const std::string expected = files.Python(
      "import zipfile\n"
      "for i in zipfile.ZipFile('z.zip').infolist():\n"
      "  print('%s|%d|%d|%08X' % (i.filename, i.file_size, i.compress_size, i.CRC))\n");
  std::string shown;
  for (unsigned row = 0; row < model->GetRowCount(); ++row) {
    shown += Cell(*model, row, 0) + "|" + Cell(*model, row, 1) + "|" + Cell(*model, row, 2) + "|" +
             Cell(*model, row, 5) + "\n";
    wxVariant when;
    EXPECT_TRUE(model->GetValue(when, row, 3));
    EXPECT_TRUE(when.GetDateTime().IsValid());
  }
  EXPECT_EQ(expected, shown);
  EXPECT_NE(std::string::npos, shown.find("a.txt|5|5|3610A686")) << shown;
}
