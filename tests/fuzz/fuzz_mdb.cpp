// The Access entry on hostile databases: the file goes through the table
// model as the viewer opens it (mdbtools reads a path), every user table is
// opened by name and every cell read; nothing may read outside what the
// library handed over.
#include <string>

#include "fuzz_check.h"
#include "fuzz_file.h"
#include "tables/tablemodels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzz_input_file("pvx-fuzz-mdb", data, size);
  if (!path) return 0;
  std::unique_ptr<wxADOModel> model = wxADOModel::Open(wxString::FromUTF8(path));
  if (!model) return 0;
  const wxArrayString names = model->GetTableNames();
  FUZZ_CHECK(!names.empty());
  for (const wxString& name : names) {
    if (!model->OpenTable(name)) continue;
    FUZZ_CHECK(model->GetTableName() == name);
    for (unsigned row = 0; row < model->GetRowCount() && row < 64; ++row)
      for (unsigned column = 0; column < model->GetColumnCount(); ++column) {
        wxString text;
        model->GetValueAsString(text, row, column);
        DataColumnInfo info;
        FUZZ_CHECK(model->GetColumnInfo(column, info));
      }
  }
  return 0;
}
