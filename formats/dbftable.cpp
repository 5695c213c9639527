/*
 * Reads, edits and creates dBASE-style tables of fixed-length records through caller-supplied I/O
 * callbacks. Opening checks the header, turns the field descriptors into a field list and works
 * out how many records are present; creating writes an empty table and builds the same state. One
 * record buffer sits in the middle: moving to a record fills it, the getters decode fields from
 * it, the setters change it, and a separate write call puts it back in the file. Memo texts live
 * in a second stream and are written as soon as they are set, while the record keeps just their
 * block number. Failures of calls on an open table are noted in the table as a code and a text,
 * and a flush, also run on close, brings the header and the end mark up to date.
 */
#include "formats/dbftable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <memory>
#include <new>
#include <vector>

#include "filesystem/vfs_bytes.h"

namespace {

// A memo text is never read beyond this many bytes, whatever its length
// field or the file's size say.
const size_t kMaxMemoText = 64 * 1024 * 1024;
// The head of the memo file, kept in memory whole. This code uses the next free block number at
// offset 0 and the block size at offset 20.
const size_t kMemoHeaderSize = 512;
// Opens a memo block that stores its text length: four marker bytes, the length as a little-endian
// 32-bit number, then the text from byte 8.
const unsigned char kMemoMarker[4] = {0xFF, 0xFF, 0x08, 0x00};

// The layout that follows from the first byte of a file: the size of the fixed header before the
// descriptors, the size of one descriptor, and whether a memo file may be attached. Descriptors of
// 48 bytes also have longer names, 32 bytes instead of 11.
struct VersionRow {
  unsigned char version;
  unsigned headerSize;
  unsigned descriptorSize;
  bool memo;
};
// A version not listed here is refused by dbf_open. The head buffer there is 68 bytes, the largest
// headerSize in this table, and must grow with it.
const VersionRow kVersions[] = {
    {0x03, 32, 32, false}, {0x04, 68, 48, false}, {0x0C, 68, 48, false}, {0x30, 32, 32, false},
    {0x83, 32, 32, true},  {0x84, 68, 48, true},  {0x8B, 32, 32, true},  {0x8C, 68, 48, true},
};

const VersionRow* FindVersion(unsigned version) {
  for (const VersionRow& row : kVersions)
    if (row.version == version) return &row;
  return nullptr;
}

// Indexed by the field type constants from 0 to DBF_LOGICAL, as is kTypeLetters below, so both
// must keep the order of those constants.
const char* const kTypeNames[] = {"Char", "Number",   "Float", "Date",
                                  "Time", "DateTime", "Memo",  "Logical"};
// Time and DateTime are stored under the letter C, so a file written with them opens again with
// Char fields in their place, given that their decimals are 0.
const char kTypeLetters[] = {'C', 'N', 'F', 'D', 'C', 'C', 'M', 'L'};

}  // namespace

// The state behind a handle. The streams are borrowed while opening or creating can still fail;
// after success the memo stream is closed by dbf_close and the main one is handed back.
struct DbfTable {
  char tableName[41] = {};
  // The record last read, written or appended; dbf_set_deleted writes the buffer back to this
  // index.
  uint32_t current = 0;
  bool noConversion = false;
  bool editable = false;
  void* stream = nullptr;
  vfs_io_callbacks io{};
  unsigned version = 0;
  // The first 32 bytes as they stand in the file. A flush changes the date and the record count in
  // this copy and writes it all back, so the other bytes survive.
  unsigned char header[32] = {};
  uint32_t recordCount = 0;
  // Counts the deletion flag in front of the fields, so it is at least 1.
  unsigned recordLength = 0;
  unsigned headerLength = 0;
  time_t lastUpdate = -1;
  std::vector<DbfFieldInfo> fields;
  // Holds recordLength + 1 bytes: the deletion flag at 0, the fields from 1 on, and a closing zero
  // byte that is never written to the file.
  std::vector<unsigned char> record;
  void* memo = nullptr;
  unsigned char memoHeader[kMemoHeaderSize] = {};
  uint32_t memoBlockSize = 512;
  // Stays -1 while the size is unknown; reads are then bounded by kMaxMemoText alone.
  int64_t memoSize = -1;
  // Set once a record has reached the file, not when a field is changed in the buffer; a
  // successful flush clears it.
  bool modified = false;
  // The last failure. Of the calls here just a successful dbf_goto_record resets the code, so it
  // means something only after a call has failed.
  int error = DBF_ERR_NONE;
  std::string errorText;
};

namespace {

// Returns false so that a caller can note the error and leave in one statement.
bool FailTable(DbfTable* t, int code, const char* text) {
  t->error = code;
  t->errorText = text;
  return false;
}

// Loops because a callback may deliver less than asked for. The result is the number of bytes
// read, short at the end of the file and 0 when the seek fails, so callers that need the whole
// piece compare it with n.
size_t ReadAt(const vfs_io_callbacks& io, void* stream, int64_t offset, void* buffer, size_t n) {
  if (!io.read || !io.seek || io.seek(io.opaque, stream, offset, 0) != 0) return 0;
  size_t done = 0;
  while (done < n) {
    const size_t got = io.read(io.opaque, stream, static_cast<char*>(buffer) + done, n - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

// True only when all n bytes were taken; on failure a first part may already be in the file.
bool WriteAt(const vfs_io_callbacks& io, void* stream, int64_t offset, const void* buffer,
             size_t n) {
  if (!io.write || !io.seek || io.seek(io.opaque, stream, offset, 0) != 0) return false;
  size_t done = 0;
  while (done < n) {
    const size_t put =
        io.write(io.opaque, stream, static_cast<const char*>(buffer) + done, n - done);
    if (put == 0) return false;
    done += put;
  }
  return true;
}

// The stream's size, or -1 when it cannot tell.
int64_t SizeOf(const vfs_io_callbacks& io, void* stream) {
  // Leaves the stream at its end, which does not matter to the other helpers, as ReadAt and
  // WriteAt seek before they start.
  if (!io.seek || !io.tell || io.seek(io.opaque, stream, 0, 2) != 0) return -1;
  return io.tell(io.opaque, stream);
}

// Blanks and zero bytes go from the end in any case, leading blanks only on request, since fields
// may be padded on either side.
std::string Trimmed(const std::string& text, bool leading) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  size_t begin = 0;
  if (leading)
    while (begin < end && text[begin] == ' ') ++begin;
  return text.substr(begin, end - begin);
}

// The zero byte is tested apart because strchr also finds the terminator of the allowed set. An
// empty text passes.
bool AllOf(const std::string& text, const char* allowed) {
  for (char c : text)
    if (!strchr(allowed, c) || c == '\0') return false;
  return true;
}

// std::from_chars takes no plus sign, so one is dropped first. Parsing stops at the first
// character that is no digit, so "12 x" gives 12; a blank text or a number out of range fails.
bool ParseInteger(const std::string& text, long long* value) {
  std::string s = Trimmed(text, true);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return false;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), *value);
  return result.ec == std::errc();
}

// A decimal comma is turned into a point, so "3,25" reads as 3.25 whatever the locale, as
// std::from_chars does not consult it.
bool ParseDouble(const std::string& text, double* value) {
  std::string s = Trimmed(text, true);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  const size_t comma = s.find(',');
  if (comma != std::string::npos) s[comma] = '.';
  if (s.empty()) return false;
  // Figures only: "nan" and "inf" are no values of a field.
  const auto result = std::from_chars(s.data(), s.data() + s.size(), *value);
  return result.ec == std::errc() && std::isfinite(*value);
}

// With tm_isdst at -1 mktime finds out itself whether summer time applies. It also carries over
// days a month lacks: 30 February becomes a day in March.
void SetLocalMidnight(int year, int month, int day, time_t* out) {
  struct tm when = {};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_isdst = -1;
  *out = mktime(&when);
}

// The year is one byte counted from 1900, as dbf_open reads it back: 2024 is stored as 124, and
// years after 2155 stay at 255.
void StampToday(unsigned char* header) {
  const time_t now = time(nullptr);
  struct tm today = {};
  localtime_r(&now, &today);
  header[1] = static_cast<unsigned char>(std::clamp(today.tm_year, 0, 255));
  header[2] = static_cast<unsigned char>(today.tm_mon + 1);
  header[3] = static_cast<unsigned char>(today.tm_mday);
}

// A terminator is no digit, so the scan stops there and does not run past a short string.
bool Digits(const char* text, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Expects characters that Digits has passed. The callers give at most four, so the value cannot
// overflow.
int Number(const char* text, size_t count) {
  int value = 0;
  for (size_t i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The memo's text at block `block`: a block with the marker holds its
// length, one without it runs to the first zero byte or 0x1A.
bool ReadMemo(DbfTable* t, uint64_t block, std::string* text) {
  const uint64_t offset = block * t->memoBlockSize;
  // Block 0 is the memo file's own header and never holds a text.
  if (block == 0 || (t->memoSize >= 0 && offset >= static_cast<uint64_t>(t->memoSize)))
    return FailTable(t, DBF_ERR_MEMO_READ, "An error occured while reading from memo file");
  const uint64_t available =
      t->memoSize >= 0 ? static_cast<uint64_t>(t->memoSize) - offset : kMaxMemoText;
  unsigned char head[8];
  const size_t got = ReadAt(t->io, t->memo, static_cast<int64_t>(offset), head,
                            static_cast<size_t>(std::min<uint64_t>(sizeof head, available)));
  if (got == 0)
    return FailTable(t, DBF_ERR_MEMO_READ, "An error occured while reading from memo file");
  std::string bytes;
  // A full head of 8 bytes also proves that available is at least 8, so the subtraction below
  // cannot wrap. With 512 bytes available, a stored length of 1000 is cut to 504.
  if (got == sizeof head && memcmp(head, kMemoMarker, 4) == 0) {
    uint32_t stored = 0;
    vfs_get_u32le(head, sizeof head, 4, &stored);
    const size_t length =
        static_cast<size_t>(std::min<uint64_t>({stored, available - sizeof head, kMaxMemoText}));
    bytes.resize(length);
    // The second resize shrinks the text to what was really read when the file ends early.
    bytes.resize(
        ReadAt(t->io, t->memo, static_cast<int64_t>(offset + sizeof head), &bytes[0], length));
  } else {
    // Read block by block until the end mark shows, within the file.
    const size_t limit = static_cast<size_t>(std::min<uint64_t>(available, kMaxMemoText));
    size_t done = 0;
    while (done < limit) {
      const size_t chunk = std::min<size_t>(limit - done, 4096);
      bytes.resize(done + chunk);
      const size_t n =
          ReadAt(t->io, t->memo, static_cast<int64_t>(offset + done), &bytes[done], chunk);
      bytes.resize(done + n);
      // The search starts at done, so earlier pieces are not scanned again. The set is built with
      // its length given because it begins with a zero byte.
      if (n == 0 || bytes.find_first_of(std::string("\0\x1A", 2), done) != std::string::npos) break;
      done += n;
    }
  }
  // Applies to both kinds of block, so a text with a stored length also ends at an end mark inside
  // it.
  const size_t end = bytes.find_first_of(std::string("\0\x1A", 2));
  if (end != std::string::npos) bytes.resize(end);
  *text = std::move(bytes);
  return true;
}

bool WriteMemoHeader(DbfTable* t) {
  if (!WriteAt(t->io, t->memo, 0, t->memoHeader, kMemoHeaderSize))
    return FailTable(t, DBF_ERR_WRITE, "Error while writing to memo file");
  return true;
}

// Writes the text into new consecutive blocks at the memo file's next free
// block; the block number, or 0 on failure.
uint32_t WriteMemo(DbfTable* t, const std::string& text) {
  // A new text always gets new blocks; those of the text it replaces are left as they are.
  uint32_t next = 0;
  vfs_get_u32le(t->memoHeader, kMemoHeaderSize, 0, &next);
  if (t->memoSize < 0) t->memoSize = SizeOf(t->io, t->memo);
  // Never into the header or over blocks already used: after the end of
  // what the file holds.
  const uint64_t used =
      t->memoSize > 0
          ? (static_cast<uint64_t>(t->memoSize) + t->memoBlockSize - 1) / t->memoBlockSize
          : 1;
  const uint64_t headerBlocks = (kMemoHeaderSize + t->memoBlockSize - 1) / t->memoBlockSize;
  // The largest of three candidates wins. With 512-byte blocks, a header naming block 2 and a file
  // of 1025 bytes, used is 3 and the text goes to block 3. With 64-byte blocks the header alone
  // takes 8.
  const uint64_t block = std::max<uint64_t>({next, used, headerBlocks});
  // dBase III memo files end a text with two 0x1A bytes; the others mark a
  // block and give the length.
  std::string bytes;
  if (t->version == 0x83) {
    bytes = text + "\x1A\x1A";
  } else {
    unsigned char head[8];
    memcpy(head, kMemoMarker, 4);
    vfs_put_u32le(head + 4, static_cast<uint32_t>(text.size()));
    bytes.assign(reinterpret_cast<const char*>(head), sizeof head);
    bytes += text;
  }
  // Rounds up to whole blocks: a text of 600 bytes with its 8-byte head takes two blocks of 512,
  // and the rest is filled with zeros.
  const uint64_t blocks = (bytes.size() + t->memoBlockSize - 1) / t->memoBlockSize;
  // Block numbers are 32 bits wide in the memo header, so the next free one must still fit.
  if (block + blocks > UINT32_MAX) {
    FailTable(t, DBF_ERR_WRITE, "Memo file full");
    return 0;
  }
  bytes.resize(static_cast<size_t>(blocks * t->memoBlockSize), '\0');
  // The text goes out before the header. If this write fails, the header still names the old free
  // block and nothing refers to the new text.
  if (!WriteAt(t->io, t->memo, static_cast<int64_t>(block * t->memoBlockSize), bytes.data(),
               bytes.size())) {
    FailTable(t, DBF_ERR_WRITE, "Error while writing to memo file");
    return 0;
  }
  vfs_put_u32le(t->memoHeader, static_cast<uint32_t>(block + blocks));
  if (!WriteMemoHeader(t)) return 0;
  // Keeps the known size in step, so that ReadMemo accepts the new block at once and the next text
  // is placed after it.
  t->memoSize = static_cast<int64_t>((block + blocks) * t->memoBlockSize);
  return static_cast<uint32_t>(block);
}

// Changes the record buffer only. The text stands at the left with blanks after it, and an empty
// one blanks the field; one that is too long is refused before the old content is touched.
bool PutField(DbfTable* t, const DbfFieldInfo& f, const std::string& text) {
  if (text.size() > f.length) return FailTable(t, DBF_ERR_VALUE, "Value too long for the field");
  unsigned char* at = &t->record[1 + f.offset];
  memset(at, ' ', f.length);
  memcpy(at, text.data(), text.size());
  return true;
}

// A number in fixed notation within `width` characters: with `decimals`
// digits after the point when given, else the shortest that reads back the
// same; fewer decimals when it is too wide, never fewer integer digits.
bool FormatFixed(double value, unsigned width, unsigned decimals, std::string* out) {
  char buffer[400];
  std::to_chars_result r;
  if (decimals > 0)
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                      static_cast<int>(decimals));
  else
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  // Fails when the digits do not fit the buffer, as a huge value with many decimals may not.
  if (r.ec != std::errc()) return false;
  std::string text(buffer, r.ptr);
  // Surplus decimals are cut, not rounded: 1234.567 in a width of 6 becomes 1234.5. In 5 it would
  // end in a bare point, which is dropped, and in 4 the cut falls on the point, so both give 1234.
  // A width of 3 fails.
  if (text.size() > width) {
    const size_t point = text.find('.');
    if (point == std::string::npos || point > width) return false;
    text.resize(point == width ? point : width);
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  *out = text;
  return true;
}

}  // namespace

const char* dbf_type_name(int type) {
  return type >= 0 && type <= DBF_LOGICAL ? kTypeNames[type] : "";
}

// Multiplies by 33 and adds each byte, with a to z folded to capitals, so that names which differ
// only in the case of these letters hash alike, as the strcasecmp in dbf_find_field needs.
// Overflow wraps, being unsigned.
uint32_t dbf_name_hash(const char* name) {
  uint32_t h = 5381;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    const unsigned char c = (*p >= 'a' && *p <= 'z') ? static_cast<unsigned char>(*p - 32) : *p;
    h = h * 33 + c;
  }
  return h;
}

// Null on any failure, with both streams left to the caller. No record is read yet: the buffer is
// blank until dbf_goto_record succeeds.
DbfTable* dbf_open(void* stream, const vfs_io_callbacks* io, bool editable, bool noConversion,
                   void* memo, const char* tableName) {
  if (!io || !io->read || !io->seek) return nullptr;
  unsigned char head[68] = {};
  // The version byte comes first because it decides how long the header is.
  if (ReadAt(*io, stream, 0, head, 1) != 1) return nullptr;
  const VersionRow* row = FindVersion(head[0]);
  if (!row) return nullptr;
  if (ReadAt(*io, stream, 0, head, row->headerSize) != row->headerSize) return nullptr;
  if (head[2] < 1 || head[2] > 12 || head[3] < 1 || head[3] > 31) return nullptr;
  std::unique_ptr<DbfTable> t(new (std::nothrow) DbfTable);
  if (!t) return nullptr;
  t->stream = stream;
  t->io = *io;
  t->version = head[0];
  memcpy(t->header, head, sizeof t->header);
  vfs_get_u32le(head, sizeof head, 4, &t->recordCount);
  uint16_t headerLength = 0, recordLength = 0;
  vfs_get_u16le(head, sizeof head, 8, &headerLength);
  vfs_get_u16le(head, sizeof head, 10, &recordLength);
  t->headerLength = headerLength;
  t->recordLength = recordLength;
  // Both bounds protect arithmetic further down: the division by recordLength, and the subtraction
  // that gives the room for descriptors.
  if (t->recordLength < 1 || t->headerLength < row->headerSize + 1) return nullptr;
  // The records the file really holds: a count of 0 is read from the size,
  // and a count beyond the end is cut to the records present.
  const int64_t size = SizeOf(*io, stream);
  // With a header of 97 bytes, records of 20 and a file of 498, 401 / 20 gives 20 records; the odd
  // byte, such as an end mark, drops out. When the size is unknown the header's count stands.
  if (size >= 0) {
    const uint64_t present = static_cast<uint64_t>(size) > t->headerLength
                                 ? (static_cast<uint64_t>(size) - t->headerLength) / t->recordLength
                                 : 0;
    if (t->recordCount == 0 || t->recordCount > present)
      t->recordCount = static_cast<uint32_t>(std::min<uint64_t>(present, UINT32_MAX));
  }
  SetLocalMidnight(1900 + head[1], head[2], head[3], &t->lastUpdate);

  // The byte taken off is the terminator after the descriptors: a header length of 97 leaves 64
  // bytes, two descriptors of 32.
  const size_t descriptors = (t->headerLength - row->headerSize - 1) / row->descriptorSize;
  std::vector<unsigned char> block(descriptors * row->descriptorSize);
  if (!block.empty() &&
      ReadAt(*io, stream, row->headerSize, block.data(), block.size()) != block.size())
    return nullptr;
  unsigned offset = 0;
  const bool wide = row->descriptorSize == 48;
  for (size_t i = 0; i < descriptors; ++i) {
    const unsigned char* d = &block[i * row->descriptorSize];
    // The terminator 0x0D is below 32, so it ends the list, as a name starting with a zero byte or
    // a blank does.
    if (d[0] <= 32) break;
    DbfFieldInfo f;
    const size_t nameLength = wide ? 32 : 11;
    memcpy(f.name, d, nameLength);
    f.name[nameLength] = '\0';
    const char letter = static_cast<char>(d[wide ? 32 : 11]);
    f.length = d[wide ? 33 : 16];
    f.decimals = d[wide ? 34 : 17];
    // Decimals outrank the letter: a field of letter N with two decimals is a Float, so
    // dbf_get_long refuses it and dbf_get_double reads it.
    if (f.decimals != 0) {
      f.type = DBF_FLOAT;
    } else {
      switch (letter) {
        case 'C': f.type = DBF_CHAR; break;
        case 'N':
        case 'I': f.type = DBF_NUMBER; break;
        case 'F': f.type = DBF_FLOAT; break;
        case 'D': f.type = DBF_DATE; break;
        case 'M': f.type = DBF_MEMO; break;
        case 'L': f.type = DBF_LOGICAL; break;
        // A field of another letter is still listed, because its length counts towards the offsets
        // of the fields after it.
        default: f.type = DBF_NONE;
      }
    }
    // A field that reaches past the record would read and write outside it.
    if (1 + offset + f.length > t->recordLength) return nullptr;
    f.offset = offset;
    offset += f.length;
    f.hash = dbf_name_hash(f.name);
    t->fields.push_back(f);
  }
  t->record.assign(t->recordLength + 1, ' ');
  t->record[t->recordLength] = '\0';
  t->editable = editable && io->write;
  t->noConversion = noConversion;
  if (tableName) {
    // The array starts out as zeros and its last byte is spared, so a longer name is cut and still
    // terminated.
    strncpy(t->tableName, tableName, sizeof t->tableName - 1);
  }
  // When the version has no memo, the stream passed in is not kept, so dbf_close will not close
  // it.
  if (row->memo && memo) {
    t->memo = memo;
    // These defaults, next free block 1, stand when the memo file is too short to hold a whole
    // header, as a new one is.
    vfs_put_u32le(t->memoHeader, 1);
    t->memoHeader[16] = 3;
    unsigned char memoHead[kMemoHeaderSize];
    if (ReadAt(*io, memo, 0, memoHead, kMemoHeaderSize) == kMemoHeaderSize) {
      memcpy(t->memoHeader, memoHead, kMemoHeaderSize);
      uint16_t blockSize = 0;
      vfs_get_u16le(memoHead, kMemoHeaderSize, 20, &blockSize);
      // dBase III files leave the size 0; a size below a block header's
      // would make blocks overlap their own header.
      t->memoBlockSize = blockSize >= 8 ? blockSize : 512;
    }
    t->memoSize = SizeOf(*io, memo);
  }
  return t.release();
}

DbfTable* dbf_create(void* stream, const vfs_io_callbacks* io, const DbfFieldInfo* fields,
                     unsigned count, bool noConversion, void* memo, uint8_t languageDriver) {
  if (!io || !io->write || !io->seek) return nullptr;
  std::unique_ptr<DbfTable> t(new (std::nothrow) DbfTable);
  if (!t) return nullptr;
  // Starts at 1 for the deletion flag.
  unsigned recordLength = 1;
  for (unsigned i = 0; i < count; ++i) {
    if (fields[i].length < 1 || fields[i].length > 255 || fields[i].type < 0 ||
        fields[i].type > DBF_LOGICAL)
      return nullptr;
    recordLength += fields[i].length;
  }
  // The fixed header, 32 bytes a field and one terminator: two fields give 97. Both lengths are
  // stored in 16 bits, hence the limit below.
  const unsigned headerLength = 32 * count + 33;
  if (recordLength > 65535 || headerLength > 65535) return nullptr;
  t->stream = stream;
  t->io = *io;
  t->version = memo ? 0x83 : 0x03;
  t->recordLength = recordLength;
  t->headerLength = headerLength;
  t->header[0] = static_cast<unsigned char>(t->version);
  StampToday(t->header);
  vfs_put_u16le(t->header + 8, static_cast<uint16_t>(headerLength));
  vfs_put_u16le(t->header + 10, static_cast<uint16_t>(recordLength));
  t->header[29] = languageDriver;
  // One byte more than the header, for the end-of-file mark that follows it directly while there
  // are no records.
  std::vector<unsigned char> bytes(headerLength + 1, 0);
  memcpy(bytes.data(), t->header, 32);
  unsigned offset = 0;
  for (unsigned i = 0; i < count; ++i) {
    DbfFieldInfo f = fields[i];
    // A name has 11 bytes in the descriptor, so ten characters and a zero are kept. The cut comes
    // before the hash, which must match the stored name.
    f.name[10] = '\0';
    unsigned char* d = &bytes[32 + 32 * i];
    memcpy(d, f.name, strlen(f.name));
    d[11] = static_cast<unsigned char>(kTypeLetters[f.type]);
    d[16] = static_cast<unsigned char>(f.length);
    d[17] = static_cast<unsigned char>(f.decimals);
    f.offset = offset;
    offset += f.length;
    f.hash = dbf_name_hash(f.name);
    t->fields.push_back(f);
  }
  bytes[headerLength - 1] = 0x0D;
  bytes[headerLength] = 0x1A;
  if (!WriteAt(*io, stream, 0, bytes.data(), bytes.size())) return nullptr;
  t->record.assign(recordLength + 1, ' ');
  t->record[recordLength] = '\0';
  t->editable = true;
  t->noConversion = noConversion;
  t->lastUpdate = time(nullptr);
  if (memo) {
    vfs_put_u32le(t->memoHeader, 1);
    t->memoHeader[16] = 3;
    // WriteMemoHeader writes through t->memo, so the stream is set first and taken out again if
    // that fails.
    t->memo = memo;
    if (!WriteMemoHeader(t.get())) {
      t->memo = nullptr;
      return nullptr;
    }
    // Nothing follows the header yet, so the first text goes to block 1.
    t->memoSize = kMemoHeaderSize;
  }
  return t.release();
}

// Brings the header and the end mark up to date, not the record buffer: field changes that were
// not passed to dbf_write_record are not saved here.
bool dbf_flush(DbfTable* t) {
  if (!t->modified) return true;
  StampToday(t->header);
  vfs_put_u32le(t->header + 4, t->recordCount);
  if (!WriteAt(t->io, t->stream, 0, t->header, sizeof t->header))
    return FailTable(t, DBF_ERR_WRITE, "Error while writing the header");
  // The end-of-file mark follows the last record.
  const unsigned char eof = 0x1A;
  // With a header of 97 bytes and three records of 20 the mark goes to offset 157. The sum is done
  // in 64 bits, as count times length can pass 32.
  const int64_t end = int64_t(t->headerLength) + int64_t(t->recordCount) * t->recordLength;
  if (!WriteAt(t->io, t->stream, end, &eof, 1))
    return FailTable(t, DBF_ERR_WRITE, "Error while writing the header");
  // Reached only when both writes succeeded; after a failure the table stays modified and the next
  // flush tries again.
  t->modified = false;
  return true;
}

// The table is freed even when the flush fails, and its error text with it, so flushed is how a
// caller learns of that. The memo stream is closed here; the main stream comes back open.
void* dbf_close(DbfTable* t, bool* flushed) {
  if (!t) return nullptr;
  const bool ok = dbf_flush(t);
  if (flushed) *flushed = ok;
  if (t->io.seek) t->io.seek(t->io.opaque, t->stream, 0, 2);
  if (t->memo && t->io.close) t->io.close(t->io.opaque, t->memo);
  void* stream = t->stream;
  delete t;
  return stream;
}

// Replaces the whole buffer, so changes not yet written are lost.
bool dbf_goto_record(DbfTable* t, uint32_t index) {
  if (index >= t->recordCount) return FailTable(t, DBF_ERR_RECORD, "Invalid record");
  const int64_t at = int64_t(t->headerLength) + int64_t(index) * t->recordLength;
  if (ReadAt(t->io, t->stream, at, t->record.data(), t->recordLength) != t->recordLength) {
    // A record read in part must not pass for data, so the fields go blank; the closing zero byte
    // is kept.
    std::fill(t->record.begin(), t->record.end() - 1, ' ');
    return FailTable(t, DBF_ERR_RECORD, "Invalid record");
  }
  t->current = index;
  t->error = DBF_ERR_NONE;
  return true;
}

// Writes the buffer to any existing record, not just the current one: going to record 3 and
// writing to 7 copies it. New records need dbf_append_record.
bool dbf_write_record(DbfTable* t, uint32_t index) {
  if (!t->editable || index >= t->recordCount)
    return FailTable(t, DBF_ERR_RECORD, "Invalid record");
  const int64_t at = int64_t(t->headerLength) + int64_t(index) * t->recordLength;
  if (!WriteAt(t->io, t->stream, at, t->record.data(), t->recordLength))
    return FailTable(t, DBF_ERR_WRITE, "Error while writing record");
  t->modified = true;
  t->current = index;
  return true;
}

// Puts a blank record in the file and makes it current. The fields are set afterwards, and
// dbf_write_record then stores them.
bool dbf_append_record(DbfTable* t) {
  if (!t->editable || t->recordCount == UINT32_MAX)
    return FailTable(t, DBF_ERR_RECORD, "Error while adding new record");
  std::fill(t->record.begin(), t->record.end() - 1, ' ');
  // The new record starts where the old end mark stood; the next flush writes a new mark behind
  // it.
  const int64_t at = int64_t(t->headerLength) + int64_t(t->recordCount) * t->recordLength;
  if (!WriteAt(t->io, t->stream, at, t->record.data(), t->recordLength))
    return FailTable(t, DBF_ERR_RECORD, "Error while adding new record");
  // The count grows only after the write succeeded, so a failed append adds no record.
  t->current = t->recordCount++;
  t->modified = true;
  return true;
}

uint32_t dbf_current_record(const DbfTable* t) { return t->current; }

bool dbf_is_deleted(const DbfTable* t) { return t->record[0] == '*'; }

// Writes the whole buffer, so field changes still waiting there reach the file along with the
// flag.
bool dbf_set_deleted(DbfTable* t, bool deleted) {
  if (!t->editable) return FailTable(t, DBF_ERR_RECORD, "Invalid record");
  t->record[0] = deleted ? '*' : ' ';
  return dbf_write_record(t, t->current);
}

// Points into the table's own list, which does not change after opening, so it holds until
// dbf_close.
const DbfFieldInfo* dbf_get_field(const DbfTable* t, unsigned index) {
  return index < t->fields.size() ? &t->fields[index] : nullptr;
}

// The hash sorts out most names cheaply and the comparison settles the rest. Of two fields with
// the same name the first is found.
int dbf_find_field(DbfTable* t, const char* name) {
  const uint32_t hash = dbf_name_hash(name);
  for (size_t i = 0; i < t->fields.size(); ++i)
    if (t->fields[i].hash == hash && strcasecmp(t->fields[i].name, name) == 0)
      return static_cast<int>(i);
  FailTable(t, DBF_ERR_FIELD, "Invalid field pointer");
  return -1;
}

bool dbf_get_field_info(const DbfTable* t, unsigned index, DbfFieldInfo* out) {
  const DbfFieldInfo* f = dbf_get_field(t, index);
  if (!f) return false;
  *out = *f;
  return true;
}

void dbf_get_table_info(const DbfTable* t, DbfTableInfo* out) {
  *out = DbfTableInfo();
  // The high bit goes with a memo, so the low four bits put 0x83 with 0x03 and 0x84 with 0x04.
  const unsigned low = t->version & 0x0F;
  out->level = low == 3 ? 3 : low == 4 ? 4 : low == 0x0C ? 7 : 0;
  strcpy(out->formatName, low == 3      ? "dBASE 3"
                          : low == 4    ? "dBASE 4"
                          : low == 0x0C ? "dBASE 7"
                                        : "Foxpro");
  out->version = t->version;
  out->fieldCount = static_cast<unsigned>(t->fields.size());
  out->recordCount = t->recordCount;
  out->recordLength = t->recordLength;
  out->lastUpdate = t->lastUpdate;
  out->hasMemo = t->memo != nullptr;
  out->editable = t->editable;
  out->modified = t->modified;
  out->converted = !t->noConversion;
  memcpy(out->tableName, t->tableName, sizeof out->tableName);
}

int dbf_error_code(const DbfTable* t) { return t->error; }
const char* dbf_error_text(const DbfTable* t) { return t->errorText.c_str(); }

// The other getters go through here. It decodes the record buffer, so it also sees changes that
// have not been written yet.
bool dbf_read_field_text(DbfTable* t, unsigned field, std::string* text, int expected) {
  if (field >= t->fields.size()) return FailTable(t, DBF_ERR_FIELD, "Invalid field index");
  const DbfFieldInfo& f = t->fields[field];
  if (expected != DBF_ANY_TYPE && expected != f.type)
    return FailTable(t, DBF_ERR_FIELD, "Unexpected field type");
  const unsigned char* at = &t->record[1 + f.offset];
  std::string raw(reinterpret_cast<const char*>(at), f.length);
  if (f.type == DBF_MEMO) {
    long long block = 0;
    // A memo field left blank has no block number and ends here too, so an empty memo is reported
    // as DBF_ERR_NO_MEMO and not as an empty text.
    if (!t->memo || !ParseInteger(raw, &block) || block < 1)
      return FailTable(t, DBF_ERR_NO_MEMO, "No memo data available");
    std::string memo;
    if (!ReadMemo(t, static_cast<uint64_t>(block), &memo)) return false;
    *text = Trimmed(memo, true);
    return true;
  }
  // A set high bit cannot come from ASCII digits, so it marks a binary number: four bytes, highest
  // first, with that bit masked off. The bytes 80 00 01 00 give 256.
  if (f.type == DBF_NUMBER && f.length >= 4 && (at[0] & 0x80)) {
    uint32_t value = 0;
    vfs_get_u32be(at, 4, 0, &value);
    *text = std::to_string(value & 0x7FFFFFFFu);
    return true;
  }
  std::string value = Trimmed(raw, true);
  if (f.type == DBF_FLOAT) {
    const size_t point = value.find_first_of(",.");
    if (point != std::string::npos) value[point] = '.';
  }
  *text = std::move(value);
  return true;
}

// A Date comes out as its digits, 31 January 2024 as 20240131, and a Memo as the number its text
// begins with.
bool dbf_get_long(DbfTable* t, unsigned field, long long* value) {
  const DbfFieldInfo* f = dbf_get_field(t, field);
  if (!f || (f->type != DBF_NUMBER && f->type != DBF_DATE && f->type != DBF_MEMO))
    return FailTable(t, DBF_ERR_FIELD, "Invalid field type (not a NUMERIC)");
  std::string text;
  if (!dbf_read_field_text(t, field, &text, f->type)) return false;
  // A Number field may hold decimals after all: its integer part.
  const size_t point = text.find_first_of(".,");
  if (point != std::string::npos) text.resize(point);
  return ParseInteger(text, value);
}

bool dbf_get_double(DbfTable* t, unsigned field, double* value) {
  const DbfFieldInfo* f = dbf_get_field(t, field);
  if (!f || f->type != DBF_FLOAT) return FailTable(t, DBF_ERR_TYPE, "Invalid type (not a FLOAT)");
  std::string text;
  return dbf_read_field_text(t, field, &text, DBF_FLOAT) && ParseDouble(text, value);
}

// True for Y and T in either case; N, F, a question mark and a blank field all read as false.
bool dbf_get_bool(DbfTable* t, unsigned field, bool* value) {
  const DbfFieldInfo* f = dbf_get_field(t, field);
  if (!f || f->type != DBF_LOGICAL)
    return FailTable(t, DBF_ERR_TYPE, "Invalid type (not a LOGICAL)");
  std::string text;
  if (!dbf_read_field_text(t, field, &text, DBF_LOGICAL)) return false;
  *value = !text.empty() && strchr("YyTt", text[0]) != nullptr;
  return true;
}

// Takes YYYYMMDD for a date, HHMMSSmmm for a time and both in a row for a date with time:
// 20240131235959250 is 250 ms after 23:59:59. Characters beyond these are ignored. The day is
// checked against 31 only, not against its month.
bool dbf_parse_date(const char* text, struct tm* value, int* milliseconds, int type) {
  const size_t length = strlen(text);
  struct tm when = {};
  int ms = 0;
  if (type == DBF_DATE || type == DBF_DATETIME) {
    if (length < 8 || !Digits(text, 8)) return false;
    const int year = Number(text, 4), month = Number(text + 4, 2), day = Number(text + 6, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    // Moves on to the time part, which the checks below then find at the start of the text for
    // both types.
    text += 8;
  } else if (type != DBF_TIME) {
    return false;
  }
  if (type == DBF_TIME || type == DBF_DATETIME) {
    if (strlen(text) < 9 || !Digits(text, 9)) return false;
    when.tm_hour = Number(text, 2);
    when.tm_min = Number(text + 2, 2);
    when.tm_sec = Number(text + 4, 2);
    ms = Number(text + 6, 3);
    if (when.tm_hour > 23 || when.tm_min > 59 || when.tm_sec > 59) return false;
  }
  when.tm_isdst = -1;
  *value = when;
  if (milliseconds) *milliseconds = ms;
  return true;
}

bool dbf_get_tm(DbfTable* t, unsigned field, struct tm* value, int* milliseconds) {
  const DbfFieldInfo* f = dbf_get_field(t, field);
  if (!f) return FailTable(t, DBF_ERR_FIELD, "Invalid field index");
  std::string text;
  if (!dbf_read_field_text(t, field, &text, f->type)) return false;
  if (f->type == DBF_DATE || f->type == DBF_TIME || f->type == DBF_DATETIME) {
    if (!dbf_parse_date(text.c_str(), value, milliseconds, f->type))
      return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a DATE)");
    return true;
  }
  // The other types hold seconds since 1970, as dbf_set_tm stores them. The bounds keep the value
  // well inside a 64-bit time_t before the cast.
  double seconds = 0;
  if ((f->type != DBF_NUMBER && f->type != DBF_FLOAT && f->type != DBF_MEMO) ||
      !ParseDouble(text, &seconds) || seconds < -1e15 || seconds > 1e15)
    return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a DATE)");
  const time_t whole = static_cast<time_t>(seconds);
  if (!localtime_r(&whole, value)) return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a DATE)");
  // The fraction of the seconds, cut to whole milliseconds: 12.25 gives 250.
  if (milliseconds) *milliseconds = static_cast<int>((seconds - double(whole)) * 1000);
  return true;
}

// Checks and formats the text by the field's type and puts it in the record buffer;
// dbf_write_record must follow to store it. A null text counts as empty and blanks the field.
bool dbf_set_field_text(DbfTable* t, unsigned field, const char* text) {
  if (!t->editable || field >= t->fields.size())
    return FailTable(t, DBF_ERR_FIELD, "Not a valid field index");
  const DbfFieldInfo& f = t->fields[field];
  const std::string value = text ? text : "";
  const std::string trimmed = Trimmed(value, true);
  switch (f.type) {
    case DBF_NUMBER: {
      if (trimmed.empty()) return PutField(t, f, std::string());
      long long number = 0;
      std::string digits = trimmed;
      const size_t point = digits.find_first_of(".,");
      if (point != std::string::npos) digits.resize(point);
      // The character check covers the whole text because ParseInteger would stop quietly at a
      // letter. The decimals are cut off, so 12.9 is stored as 12.
      if (!AllOf(trimmed, "+-.,0123456789") || !ParseInteger(digits, &number))
        return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a FLOAT/NUMERIC)");
      return PutField(t, f, std::to_string(number));
    }
    case DBF_FLOAT: {
      if (trimmed.empty()) return PutField(t, f, std::string());
      double number = 0;
      std::string formatted;
      // The formatted number follows the field's decimals and may lose some of them to fit, but
      // never integer digits.
      if (!AllOf(trimmed, "+-.,0123456789") || !ParseDouble(trimmed, &number) ||
          !FormatFixed(number, f.length, f.decimals, &formatted))
        return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a FLOAT/NUMERIC)");
      return PutField(t, f, formatted);
    }
    case DBF_DATE: {
      if (trimmed.empty()) return PutField(t, f, std::string());
      struct tm when;
      // dbf_parse_date looks at the first eight characters only, so the length is checked as well.
      if (!dbf_parse_date(trimmed.c_str(), &when, nullptr, DBF_DATE) || trimmed.size() != 8)
        return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a DATE)");
      return PutField(t, f, trimmed);
    }
    case DBF_LOGICAL: {
      if (trimmed.empty()) return PutField(t, f, std::string());
      if (!strchr("YyNnFfTt?", trimmed[0]))
        return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a LOGICAL)");
      // Only the first character is kept, in the case it came in: "true" is stored as t.
      return PutField(t, f, trimmed.substr(0, 1));
    }
    case DBF_MEMO: {
      if (!t->memo) return FailTable(t, DBF_ERR_NO_MEMO, "No memo data available");
      if (value.empty()) return PutField(t, f, std::string());
      // A dBase III memo ends at its first 0x1A: such a text cannot be kept.
      if (t->version == 0x83 && value.find('\x1A') != std::string::npos)
        return FailTable(t, DBF_ERR_VALUE, "Invalid memo text");
      // The text is in the memo file from here on, even if the record is never written; the field
      // then merely lacks the number that leads to it.
      const uint32_t block = WriteMemo(t, value);
      if (block == 0) return false;
      char number[16];
      // Eight digits with leading zeros where the field has room, which ParseInteger reads back as
      // decimal. In a narrower field the bare number is used, and PutField fails if that is too
      // long.
      snprintf(number, sizeof number, f.length >= 8 ? "%08u" : "%u", block);
      return PutField(t, f, number);
    }
    // Text types keep the value untrimmed, leading blanks included, though reading trims them.
    default: return PutField(t, f, value);
  }
}

// Goes through the text form, so the checks and the layout of the field's own type apply.
bool dbf_set_long(DbfTable* t, unsigned field, long long value) {
  return dbf_set_field_text(t, field, std::to_string(value).c_str());
}

bool dbf_set_double(DbfTable* t, unsigned field, double value) {
  char buffer[400];
  // Gives the shortest digits that read back as the same value, with a point in any locale. One
  // byte is held back for the terminator. Infinities and NaN come out as letters, which number
  // fields refuse.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed);
  if (r.ec != std::errc()) return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a FLOAT/NUMERIC)");
  *r.ptr = '\0';
  return dbf_set_field_text(t, field, buffer);
}

bool dbf_set_bool(DbfTable* t, unsigned field, bool value) {
  return dbf_set_field_text(t, field, value ? "T" : "F");
}

// The counterpart of dbf_get_tm: date and time types get their fixed digits, number types and
// memos the seconds since 1970.
bool dbf_set_tm(DbfTable* t, unsigned field, const struct tm& value, int milliseconds) {
  const DbfFieldInfo* f = dbf_get_field(t, field);
  if (!f) return FailTable(t, DBF_ERR_FIELD, "Not a valid field index");
  char text[64];
  const int year = value.tm_year + 1900;
  switch (f->type) {
    case DBF_DATE:
      // The date has exactly four digits for the year, so others cannot be stored.
      if (year < 0 || year > 9999) return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a DATE)");
      snprintf(text, sizeof text, "%04d%02d%02d", year, value.tm_mon + 1, value.tm_mday);
      break;
    case DBF_TIME:
      snprintf(text, sizeof text, "%02d%02d%02d%03d", value.tm_hour, value.tm_min, value.tm_sec,
               milliseconds);
      break;
    case DBF_DATETIME:
      if (year < 0 || year > 9999) return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a DATE)");
      snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", year, value.tm_mon + 1,
               value.tm_mday, value.tm_hour, value.tm_min, value.tm_sec, milliseconds);
      break;
    case DBF_NUMBER:
    case DBF_FLOAT:
    case DBF_MEMO: {
      // mktime rewrites the structure it is given, so it works on a copy of the caller's.
      struct tm copy = value;
      const time_t seconds = mktime(&copy);
      // Only a Float keeps the milliseconds, as a fraction: 250 adds 0.25. The other types store
      // whole seconds.
      if (f->type == DBF_FLOAT)
        return dbf_set_double(t, field, double(seconds) + milliseconds / 1000.0);
      return dbf_set_long(t, field, static_cast<long long>(seconds));
    }
    default: return FailTable(t, DBF_ERR_VALUE, "Invalid type (not a DATE)");
  }
  return dbf_set_field_text(t, field, text);
}
