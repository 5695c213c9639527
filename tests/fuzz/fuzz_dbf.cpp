// The dBase reader on hostile tables: whatever the header and the field
// descriptors say, every field lies inside the record, every typed read of
// every record stays inside the file, and the record count never exceeds
// what the file holds.
#include <string>

#include "formats/dbftable.h"
#include "fuzz_check.h"
#include "fuzz_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMemory memory{data, size, 0};
  const vfs_io_callbacks io = FuzzMemTable();
  DbfTable* table = dbf_open(&memory, &io, false, true, nullptr, "fuzz");
  if (!table) return 0;
  DbfTableInfo info;
  dbf_get_table_info(table, &info);
  FUZZ_CHECK(uint64_t(info.recordCount) <= size);
  for (uint32_t row = 0; row < info.recordCount && row < 64; ++row) {
    if (!dbf_goto_record(table, row)) continue;
    for (unsigned field = 0; field < info.fieldCount; ++field) {
      const DbfFieldInfo* f = dbf_get_field(table, field);
      FUZZ_CHECK(f && 1 + f->offset + f->length <= info.recordLength);
      std::string text;
      if (dbf_read_field_text(table, field, &text, DBF_ANY_TYPE))
        FUZZ_CHECK(text.size() <= f->length || f->type == DBF_NUMBER);
      long long l;
      double d;
      bool b;
      struct tm when;
      int ms;
      dbf_get_long(table, field, &l);
      dbf_get_double(table, field, &d);
      dbf_get_bool(table, field, &b);
      dbf_get_tm(table, field, &when, &ms);
    }
    // Not editable: nothing may be written.
    FUZZ_CHECK(!dbf_set_field_text(table, 0, "1"));
  }
  FUZZ_CHECK(dbf_close(table) == &memory);
  return 0;
}
