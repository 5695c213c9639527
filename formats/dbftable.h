// dBase tables (.dbf) and their memo files (.dbt), read and written through
// a byte-I/O table, so that a table inside an archive or on an FTP site
// reads like one on the disk. One DbfTable holds one open table: its header,
// its fields, one record buffer and the memo file.
//
// Text stays in the file's 8-bit bytes here: the table remembers whether its
// text is in the OEM code page (the conversion flag of dbf_open and
// dbf_create) and the layer above decodes and encodes with that one code
// page, so that reading and writing agree.
//
// Everything read from the file is checked against the file: the header's
// sizes, every field against the record length, the record count against
// the file's size, every memo block number and length against the memo
// file. Every write is checked; a short one fails the operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "filesystem/vfs_types.h"

struct DbfTable;

// Field types, by index.
enum DbfFieldType {
  DBF_NONE = -1,
  DBF_CHAR = 0,
  DBF_NUMBER = 1,
  DBF_FLOAT = 2,
  DBF_DATE = 3,
  DBF_TIME = 4,
  DBF_DATETIME = 5,
  DBF_MEMO = 6,
  DBF_LOGICAL = 7,
};
// Any type, for dbf_read_field_text.
enum { DBF_ANY_TYPE = -2 };

// Error codes kept in the table (with a text, dbf_error_text).
enum {
  DBF_ERR_MEMORY = 100,
  DBF_ERR_TYPE = 102,
  DBF_ERR_RECORD = 103,
  DBF_ERR_FIELD = 107,
  DBF_ERR_VALUE = 108,
  DBF_ERR_NONE = 109,
  DBF_ERR_MEMO_READ = 112,
  DBF_ERR_NO_MEMO = 114,
  DBF_ERR_WRITE = 115,
};

// A field as a table reports it, and as dbf_create takes it.
struct DbfFieldInfo {
  char name[33] = {};
  int type = DBF_NONE;
  unsigned length = 0;
  unsigned decimals = 0;
  unsigned offset = 0;  // its first byte in the record (after the deleted flag)
  uint32_t hash = 0;    // of the upper-cased name
};

struct DbfTableInfo {
  int level = 0;  // 3, 4, 7, or 0 for Foxpro
  unsigned version = 0;
  unsigned fieldCount = 0;
  uint32_t recordCount = 0;
  unsigned recordLength = 0;  // deleted flag included
  time_t lastUpdate = -1;     // local midnight of the header's date; -1 when none
  bool hasMemo = false;
  bool editable = false;
  bool modified = false;
  bool converted = false;  // text is in the OEM code page
  char tableName[41] = {};
  char formatName[41] = {};
};

// The type's name: "Char", "Number", "Float", "Date", "Time", "DateTime",
// "Memo", "Logical"; empty for none.
const char* dbf_type_name(int type);
// The hash of a name: 5381, then h * 33 + c for each upper-cased byte.
uint32_t dbf_name_hash(const char* name);

// Opens the table at offset 0 of `stream`. The memo stream, when given and
// the version has a memo file, is taken over: dbf_close closes it through
// the same byte-I/O table. `editable` needs a table with write and a stream
// open for update. Null when the file is no dBase table or is damaged; the
// memo stream is then still the caller's.
DbfTable* dbf_open(void* stream, const vfs_io_callbacks* io, bool editable, bool noConversion,
                   void* memo, const char* tableName);
// Writes a new empty table (and, with a memo stream, an empty memo file) of
// these fields: each length 1 to 255, names cut to 10 bytes; the language
// driver byte names the code page of the text (0: none). Editable; the
// memo stream stays the caller's when it fails.
DbfTable* dbf_create(void* stream, const vfs_io_callbacks* io, const DbfFieldInfo* fields,
                     unsigned count, bool noConversion, void* memo, uint8_t languageDriver = 0);
// Writes the header back when the table was modified: today's date and the
// record count. False when that write failed.
bool dbf_flush(DbfTable* table);
// Flushes, closes the memo stream, frees the table and returns its stream
// for the caller to close; *flushed (when given) tells whether the header
// went out.
void* dbf_close(DbfTable* table, bool* flushed = nullptr);

bool dbf_goto_record(DbfTable* table, uint32_t index);
bool dbf_write_record(DbfTable* table, uint32_t index);
bool dbf_append_record(DbfTable* table);
uint32_t dbf_current_record(const DbfTable* table);
bool dbf_is_deleted(const DbfTable* table);
bool dbf_set_deleted(DbfTable* table, bool deleted);

const DbfFieldInfo* dbf_get_field(const DbfTable* table, unsigned index);
// The field of that name (case ignored), or -1.
int dbf_find_field(DbfTable* table, const char* name);
bool dbf_get_field_info(const DbfTable* table, unsigned index, DbfFieldInfo* out);
void dbf_get_table_info(const DbfTable* table, DbfTableInfo* out);
int dbf_error_code(const DbfTable* table);
const char* dbf_error_text(const DbfTable* table);

// The field's text in the current record (a memo its whole text), trailing
// and leading blanks removed; false with the error kept when the field has
// another type than `expected` (DBF_ANY_TYPE takes any) or the memo cannot
// be read. A level-7 integer gives its decimal value.
bool dbf_read_field_text(DbfTable* table, unsigned field, std::string* text, int expected);
bool dbf_get_long(DbfTable* table, unsigned field, long long* value);
bool dbf_get_double(DbfTable* table, unsigned field, double* value);
bool dbf_get_bool(DbfTable* table, unsigned field, bool* value);
// Calendar time (tm_year counted from 1900, tm_mon from 0) and milliseconds.
bool dbf_get_tm(DbfTable* table, unsigned field, struct tm* value, int* milliseconds);
bool dbf_parse_date(const char* text, struct tm* value, int* milliseconds, int type);

// Sets the field in the record buffer (a memo goes to the memo file at
// once, over as many consecutive blocks as it needs); false, the buffer
// unchanged, when the table is not editable, the text does not suit the
// type or does not fit the field.
bool dbf_set_field_text(DbfTable* table, unsigned field, const char* text);
bool dbf_set_long(DbfTable* table, unsigned field, long long value);
bool dbf_set_double(DbfTable* table, unsigned field, double value);
bool dbf_set_bool(DbfTable* table, unsigned field, bool value);
bool dbf_set_tm(DbfTable* table, unsigned field, const struct tm& value, int milliseconds);
