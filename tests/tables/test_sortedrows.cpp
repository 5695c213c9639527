// The sorted and filtered rows over a small model in memory: typed columns
// by value, text without regard to case with a prefix first, ties broken by
// column 0 in both directions, the deleted rows hidden and shown again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/wx_test_app.h"
#include "tables/sortedrows.h"

PVX_WX_TEST_APP();

namespace {

// Column 0 text, column 1 a double, column 2 text; rows flagged deleted.
class MemoryModel : public wxDataModelBase {
 public:
  struct Row {
    std::string name;
    double value;
    std::string note;
    bool deleted;
  };
  explicit MemoryModel(std::vector<Row> rows) : m_rows(std::move(rows)) {}
  bool GetColumnInfo(unsigned column, DataColumnInfo& info) override {
    info.name = wxString::Format("c%u", column);
    info.type = column == 1 ? "double" : "string";
    return column < 3;
  }
  bool GetValue(wxVariant& value, unsigned row, unsigned column) override {
    if (row >= m_rows.size()) return false;
    if (column == 1)
      value = m_rows[row].value;
    else
      value = wxString::FromUTF8(column == 0 ? m_rows[row].name : m_rows[row].note);
    return true;
  }
  bool SetValue(const wxVariant&, unsigned, unsigned) override { return false; }
  bool IsDeleted(unsigned row) override { return row < m_rows.size() && m_rows[row].deleted; }
  unsigned GetRowCount() override { return static_cast<unsigned>(m_rows.size()); }
  unsigned GetColumnCount() override { return 3; }

 private:
  std::vector<Row> m_rows;
};

std::string Column(wxDataModelBase& model, unsigned column) {
  std::string out;
  for (unsigned row = 0; row < model.GetRowCount(); ++row) {
    wxString text;
    model.GetValueAsString(text, row, column);
    out += (row ? " " : "") + text.utf8_string();
  }
  return out;
}

MemoryModel Sample() {
  return MemoryModel({{"b", 2, "abc", false},
                      {"a", -1.5, "ABD", true},
                      {"d", 0, "ab", false},
                      {"c", 2, "Ab", false},
                      {"e", 10, "9", false},
                      {"f", 0.5, "10", true}});
}

}  // namespace

TEST(SortedRows, SortsEachColumnByItsType) {
  MemoryModel model = Sample();
  wxDataModelSorted sorted(&model);
  EXPECT_EQ("b a d c e f", Column(sorted, 0)) << "model order before a sort";
  const struct {
    int column;
    bool ascending;
    const char* order;  // of column 0
  } cases[] = {
      // Doubles by value: -1.5, 0, 0.5, 2, 2 (tie: b before c), 10.
      {1, true, "a d f b c e"},
      // Descending turns the tie too.
      {1, false, "e c b f d a"},
      // Text without case, a prefix first ("ab" and "Ab" tie: by column 0),
      // figures by value before text.
      {2, true, "e f c d b a"},
      {0, true, "a b c d e f"},
      {0, false, "f e d c b a"},
  };
  for (const auto& c : cases) {
    sorted.SetSortColumn(c.column);
    sorted.SetAscending(c.ascending);
    sorted.Resort();
    EXPECT_EQ(c.order, Column(sorted, 0)) << c.column << (c.ascending ? " up" : " down");
  }
  EXPECT_EQ("", sorted.GetTableName().utf8_string());
  // Rows map to the model's.
  EXPECT_EQ(5u, sorted.GetModelRow(0));
  EXPECT_TRUE(sorted.IsDeleted(0));  // "f"
  EXPECT_EQ(UINT_MAX, sorted.GetModelRow(6));
}

TEST(SortedRows, CompareModelRowsBreaksTiesByColumnZero) {
  MemoryModel model = Sample();
  EXPECT_LT(CompareModelRows(1, 2, 1, model), 0);  // -1.5 < 0
  EXPECT_LT(CompareModelRows(0, 3, 1, model), 0);  // 2 = 2, then "b" < "c"
  EXPECT_GT(CompareModelRows(3, 0, 1, model), 0);
  EXPECT_LT(CompareModelRows(0, 1, 2, model), 0);  // "abc" < "ABD"
  EXPECT_LT(CompareModelRows(2, 0, 2, model), 0);  // "ab" < "abc"
  // Equal in column 0 itself: no recursion, 0.
  EXPECT_EQ(0, CompareModelRows(0, 0, 0, model));
}

TEST(SortedRows, HidesAndShowsDeletedRows) {
  MemoryModel model = Sample();
  DatabaseListModel rows(&model);
  rows.SetSortColumn(1);
  rows.Resort();
  EXPECT_EQ(6u, rows.GetRowCount());
  rows.SetShowDeleted(false);
  rows.Resort();
  EXPECT_EQ(4u, rows.GetRowCount());
  EXPECT_EQ("d b c e", Column(rows, 0));
  rows.SetShowDeleted(true);
  rows.Resort();
  EXPECT_EQ("a d f b c e", Column(rows, 0));
}
