// The Access table model on the checked-in database (tests/tables/fixtures/
// shop.mdb, written by make_access.py beside it): its tables and columns as
// mdbtools' own tools list them, every cell as mdb-export gives it, NULLs
// as NULLs, the table read once, and damaged copies refused without a crash.
#include <gtest/gtest.h>

#include <wx/datetime.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "helpers/wx_base_env.h"
#include "support/source_tree.h"
#include "table_fixture.h"

PVX_WX_BASE_TEST_ENV();

using table_test::Cell;
using table_test::TableFiles;

namespace {

const char kNull[] = "\\N";
const char kDateFormat[] = "%Y-%m-%d %H:%M:%S";
constexpr size_t kPage = 4096;

std::string FixturePath(const char* name) {
  return pvx_test::source_path(std::string("tests/tables/fixtures/") + name);
}

// The fixture copied into the test's folder as shop.mdb.
void CopyFixture(const TableFiles& files, const std::string& name = "shop.mdb") {
  pvx_test::write_file(files.dir.file(name), pvx_test::read_file(FixturePath("shop.mdb")));
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return parts;
}

// mdb-export's escapes of invisible characters undone.
std::string Unescape(const std::string& cell) {
  std::string out;
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      out += cell[i];
      continue;
    }
    const char next = cell[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

// The table as mdb-export writes it: a header of column names, then one row
// a line, cells split by tabs, NULL as \N, invisible characters escaped.
struct Export {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;  // kNull for NULL, else unescaped
};

Export ExportTable(const TableFiles& files, const std::string& table) {
  const std::string out =
      files.Run("mdb-export -Q -e -d '\t' -R '\n' -0 '\\N' -T '" + std::string(kDateFormat) +
                "' shop.mdb " + pvx_test::shell_quote(table));
  Export result;
  std::vector<std::string> lines = Split(out, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return result;
  result.header = Split(lines[0], '\t');
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> cells = Split(lines[i], '\t');
    for (std::string& cell : cells)
      if (cell != kNull) cell = Unescape(cell);
    result.rows.push_back(std::move(cells));
  }
  return result;
}

std::unique_ptr<wxADOModel> OpenAccess(const TableFiles& files, const std::string& name) {
  std::unique_ptr<wxInputStream> stream;
  std::unique_ptr<wxDataModel> model = files.Model(name, &stream);
  auto* access = dynamic_cast<wxADOModel*>(model.get());
  if (!access) return nullptr;
  model.release();
  return std::unique_ptr<wxADOModel>(access);
}

// The cell as the model gives it, in mdb-export's words: kNull for a NULL,
// dates in the export's form, numbers and booleans as the export prints
// them (checked by value, not by the digits the toolkit chooses).
std::string ModelCell(wxADOModel& model, unsigned row, unsigned column,
                      const std::string& exported) {
  wxVariant value;
  if (!model.GetValue(value, row, column)) return "<no value>";
  wxString text;
  const bool hasText = model.GetValueAsString(text, row, column);
  if (value.IsNull()) return hasText ? "<null with text>" : kNull;
  if (!hasText) return "<no text>";
  DataColumnInfo info;
  model.GetColumnInfo(column, info);
  const wxString type = value.GetType();
  if (info.type == "datetime")
    return type == "datetime" ? value.GetDateTime().Format(kDateFormat).utf8_string()
                              : "<not a date>";
  if (info.type == "bool") return type == "bool" ? (value.GetBool() ? "1" : "0") : "<not a bool>";
  if (info.type == "long") {
    if (type != "long") return "<not a long>";
    return value.GetLong() == std::strtol(exported.c_str(), nullptr, 10) ? exported
                                                                         : text.utf8_string();
  }
  if (info.type == "double") {
    if (type != "double") return "<not a double>";
    return value.GetDouble() == std::strtod(exported.c_str(), nullptr) ? exported
                                                                       : text.utf8_string();
  }
  return text.utf8_string();
}

}  // namespace

// The checked-in database is what its script writes today: a change of the
// script that is not written out (or a hand edit of the file) fails here.
// The script also reads the file back through mdb-tables and mdb-json.
TEST(AccessModel, CheckedInDatabaseIsWhatItsScriptWrites) {
  TableFiles files;
  files.Run(std::string(table_test::kPython) + " " +
            pvx_test::shell_quote(FixturePath("make_access.py")) + " written.mdb");
  const std::string written = pvx_test::read_file(files.dir.file("written.mdb"));
  const std::string checkedIn = pvx_test::read_file(FixturePath("shop.mdb"));
  EXPECT_EQ(9 * kPage, checkedIn.size());
  EXPECT_TRUE(written == checkedIn) << "run tests/tables/fixtures/make_access.py";
  // And mdbtools' own tools read back every value the script wrote, with
  // no warning.
  const pvx_test::RunResult check = pvx_test::run_in(
      files.dir.path(), std::string("timeout 120 ") + table_test::kPython + " " +
                            pvx_test::shell_quote(FixturePath("make_access.py")) + " --check " +
                            pvx_test::shell_quote(FixturePath("shop.mdb")));
  EXPECT_EQ(0, check.status) << check.out << check.err;
  EXPECT_EQ("", check.out);
}

TEST(AccessModel, TablesAndColumnsAsMdbtoolsListsThem) {
  TableFiles files;
  CopyFixture(files);
  EXPECT_EQ("JET4\n", files.Run("mdb-ver shop.mdb"));
  std::unique_ptr<wxADOModel> model = OpenAccess(files, "shop.mdb");
  ASSERT_NE(nullptr, model);
  EXPECT_EQ("ADO", model->GetModelKindName());

  // The user tables, as mdb-tables lists them (the catalogue table not).
  std::string listed;
  for (const wxString& name : model->GetTableNames()) listed += name.utf8_string() + "\n";
  EXPECT_EQ(files.Run("mdb-tables -1 shop.mdb"), listed);
  EXPECT_EQ("Customers\nOrder Lines\n", listed);
  // No table is open before one is chosen.
  EXPECT_FALSE(model->HasTable());
  EXPECT_EQ(0u, model->GetRowCount());
  EXPECT_EQ(0u, model->GetColumnCount());
  EXPECT_EQ("", model->GetTableName());

  const struct {
    const char* table;
    std::vector<std::pair<const char*, const char*>> columns;  // name, type name
    std::map<unsigned, int> widths;                            // column -> width
  } cases[] = {
      {"Customers",
       {{"ID", "long"},
        {"Name", "string"},
        {"City", "string"},
        {"Born", "datetime"},
        {"Active", "bool"},
        {"Balance", "string"},  // currency is no type of the table models
        {"Visits", "long"},
        {"Notes", "string"}},
       {{1, 50}, {2, 40}}},
      {"Order Lines",
       {{"Order", "long"},
        {"Line", "long"},
        {"Item", "string"},
        {"Qty", "long"},
        {"Price", "double"},
        {"Weight", "double"},
        {"Shipped", "datetime"},
        {"Gift", "bool"}},
       {{2, 60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    ASSERT_TRUE(model->OpenTable(c.table));
    EXPECT_TRUE(model->HasTable());
    EXPECT_EQ(c.table, model->GetTableName());
    const Export exported = ExportTable(files, c.table);
    ASSERT_EQ(c.columns.size(), model->GetColumnCount());
    ASSERT_EQ(exported.header.size(), model->GetColumnCount());
    for (unsigned column = 0; column < c.columns.size(); ++column) {
      DataColumnInfo info;
      ASSERT_TRUE(model->GetColumnInfo(column, info));
      EXPECT_EQ(exported.header[column], info.name.utf8_string());
      EXPECT_EQ(c.columns[column].first, info.name.utf8_string());
      EXPECT_EQ(c.columns[column].second, info.type.utf8_string()) << info.name;
      const auto width = c.widths.find(column);
      if (width != c.widths.end()) EXPECT_EQ(width->second, info.width) << info.name;
    }
    DataColumnInfo info;
    EXPECT_FALSE(model->GetColumnInfo(static_cast<unsigned>(c.columns.size()), info));
  }
  // A name the catalogue does not hold opens nothing and keeps the table
  // that is open.
  EXPECT_FALSE(model->OpenTable("Order Lines]; DROP TABLE [Customers"));
  EXPECT_FALSE(model->OpenTable("Nowhere"));
  EXPECT_EQ("Order Lines", model->GetTableName());
  EXPECT_EQ(5u, model->GetRowCount());
}

// Every cell of both tables as mdb-export writes it, read at test time from
// the same file; the NULLs are NULL in every type, and the values the script
// wrote are there (so the two readers cannot agree on a wrong reading).
TEST(AccessModel, EveryCellAsMdbExportGivesIt) {
  TableFiles files;
  CopyFixture(files);
  std::unique_ptr<wxADOModel> model = OpenAccess(files, "shop.mdb");
  ASSERT_NE(nullptr, model);
  size_t nulls = 0;
  for (const char* table : {"Customers", "Order Lines"}) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(model->OpenTable(table));
    const Export exported = ExportTable(files, table);
    ASSERT_EQ(exported.rows.size(), model->GetRowCount());
    for (unsigned row = 0; row < exported.rows.size(); ++row) {
      ASSERT_EQ(model->GetColumnCount(), exported.rows[row].size()) << row;
      for (unsigned column = 0; column < model->GetColumnCount(); ++column) {
        const std::string& cell = exported.rows[row][column];
        EXPECT_EQ(cell, ModelCell(*model, row, column, cell))
            << "row " << row << ", column " << exported.header[column];
        if (cell == kNull) ++nulls;
      }
    }
    wxVariant value;
    EXPECT_FALSE(model->GetValue(value, model->GetRowCount(), 0));
    EXPECT_FALSE(model->GetValue(value, 0, model->GetColumnCount()));
  }
  // The script's NULLs: City, Visits and Notes of José; Born and Balance of
  // Søren; Item, Weight and Shipped in the order lines.
  EXPECT_EQ(8u, nulls);

  ASSERT_TRUE(model->OpenTable("Customers"));
  ASSERT_EQ(4u, model->GetRowCount());
  EXPECT_EQ("Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", Cell(*model, 0, 1));
  EXPECT_EQ("1234.5000", Cell(*model, 0, 5));
  EXPECT_EQ("-0.7500", Cell(*model, 1, 5));
  EXPECT_EQ("Prefers e-mail \xE2\x80\x94 \xC2\xABno calls\xC2\xBB", Cell(*model, 0, 7));
  // The long memo, from its own page: forty lines.
  const std::string note = Cell(*model, 2, 7);
  EXPECT_EQ(0u,
            note.find("Line 1 of a long note: \xC3\xA6\xC3\xB8\xC3\xA5 and \xE2\x82\xAC signs.\n"));
  EXPECT_NE(std::string::npos, note.find("\nLine 40 of a long note"));
  EXPECT_EQ(39, std::count(note.begin(), note.end(), '\n'));
  wxVariant value;
  ASSERT_TRUE(model->GetValue(value, 1, 3));
  EXPECT_EQ("1990-12-31 23:59:59", value.GetDateTime().Format(kDateFormat));
  ASSERT_TRUE(model->GetValue(value, 3, 6));
  EXPECT_EQ(-32768, value.GetLong());
  ASSERT_TRUE(model->GetValue(value, 0, 4));
  EXPECT_TRUE(value.GetBool());
  ASSERT_TRUE(model->GetValue(value, 1, 4));
  EXPECT_FALSE(value.GetBool());
  wxString text;
  EXPECT_FALSE(model->GetValueAsString(text, 1, 2)) << "City of José is NULL";
  EXPECT_EQ("", text);

  ASSERT_TRUE(model->OpenTable("Order Lines"));
  EXPECT_EQ("Tea, \"Earl Grey\"", Cell(*model, 2, 2));
  EXPECT_EQ("\xE6\x97\xA5\xE6\x9C\xAC\xE8\x8C\xB6", Cell(*model, 4, 2));
  ASSERT_TRUE(model->GetValue(value, 4, 0));
  EXPECT_EQ(-2147483647L - 1, value.GetLong());
  ASSERT_TRUE(model->GetValue(value, 3, 1));
  EXPECT_EQ(255, value.GetLong()) << "a byte is unsigned";
  ASSERT_TRUE(model->GetValue(value, 4, 4));
  EXPECT_EQ(123456789.125, value.GetDouble());
  ASSERT_TRUE(model->GetValue(value, 4, 5));
  EXPECT_EQ(-0.0625, value.GetDouble());
  ASSERT_TRUE(model->GetValue(value, 3, 6));
  EXPECT_EQ("1900-01-01 12:00:00", value.GetDateTime().Format(kDateFormat));

  // Read-only, as a database read through mdbtools is.
  EXPECT_FALSE(model->IsEditable());
  EXPECT_FALSE(model->SetValueFromString("x", 0, 2));
  EXPECT_FALSE(model->AddRow());
  EXPECT_EQ(-1, model->FindColumn("Item"));
}

// The table is read whole when it is opened: the cells stay what they were
// when the file changes or goes afterwards.
TEST(AccessModel, TableIsReadOnceWhenOpened) {
  TableFiles files;
  CopyFixture(files);
  std::unique_ptr<wxADOModel> model = OpenAccess(files, "shop.mdb");
  ASSERT_NE(nullptr, model);
  ASSERT_TRUE(model->OpenTable("Order Lines"));
  pvx_test::write_file(files.dir.file("shop.mdb"), std::string(9 * kPage, '\0'));
  ASSERT_EQ(5u, model->GetRowCount());
  EXPECT_EQ(
      "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
      "e",
      Cell(*model, 0, 2));
  EXPECT_EQ(
      "Sm\xC3\xB8rrebr\xC3\xB8"
      "d",
      Cell(*model, 1, 2));
  wxString text;
  EXPECT_FALSE(model->GetValueAsString(text, 3, 2));
}

// Damaged copies: cut short, a page overwritten, the catalogue gone. Each
// is refused at open or when its table is read; none crashes, and none
// shows rows that are not in the file.
TEST(AccessModel, DamagedCopiesAreRefused) {
  TableFiles files;
  const std::string good = pvx_test::read_file(FixturePath("shop.mdb"));
  ASSERT_EQ(9 * kPage, good.size());
  const auto overwrite = [&](size_t page, char byte) {
    std::string damaged = good;
    damaged.replace(page * kPage, kPage, kPage, byte);
    return damaged;
  };
  const auto junk = [&](size_t page, size_t from = 8) {
    std::string damaged = good;
    for (size_t i = from; i < kPage; ++i)
      damaged[page * kPage + i] = static_cast<char>(i * 37 + 11);
    return damaged;
  };
  // Which tables still open: none (refused at open), the order lines
  // alone, or both.
  enum Refusal { kAtOpen, kBothTables, kCustomers, kNone };
  const struct {
    const char* what;
    std::string bytes;
    Refusal refused;
  } cases[] = {
      {"empty", "", kAtOpen},
      {"the definition page alone", good.substr(0, kPage), kAtOpen},
      {"cut inside the customers' rows", good.substr(0, 5 * kPage + 100), kAtOpen},
      {"cut before the customers' rows", good.substr(0, 5 * kPage), kBothTables},
      {"the definition page overwritten", overwrite(0, '\xAA'), kAtOpen},
      {"the catalogue's definition overwritten", overwrite(2, '\xFF'), kAtOpen},
      // mdbtools walks a usage map it could not find as a null pointer.
      {"the page of usage maps zeroed", overwrite(1, '\0'), kAtOpen},
      {"the customers' definition as junk", junk(4), kCustomers},
      {"the customers' rows zeroed", overwrite(5, '\0'), kCustomers},
      {"the long memo's page zeroed", overwrite(8, '\0'), kCustomers},
      // What nobody reads may change: the definition page past its fields.
      {"junk past the definition page's fields", junk(0, 0x200), kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pvx_test::write_file(files.dir.file("damaged.mdb"), c.bytes);
    std::unique_ptr<wxADOModel> model = OpenAccess(files, "damaged.mdb");
    if (c.refused == kAtOpen) {
      EXPECT_EQ(nullptr, model);
      continue;
    }
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(c.refused == kNone, model->OpenTable("Customers"));
    if (c.refused != kNone) {
      EXPECT_FALSE(model->HasTable());
      EXPECT_EQ(0u, model->GetRowCount());
    }
    if (c.refused == kBothTables) {
      EXPECT_FALSE(model->OpenTable("Order Lines"));
      continue;
    }
    // The other table is whole.
    ASSERT_TRUE(model->OpenTable("Order Lines"));
    EXPECT_EQ(5u, model->GetRowCount());
    EXPECT_EQ(
        "Sm\xC3\xB8rrebr\xC3\xB8"
        "d",
        Cell(*model, 1, 2));
  }
}
