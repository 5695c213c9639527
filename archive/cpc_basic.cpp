/*
 * Turns a tokenised BASIC program held in memory into text, one program line at a time.
 * cpcbas_open loads the file and hands out a read table; cpcbas_read then drains the line buffer
 * and calls list_line to refill it, which walks the line's tokens through list_token and the
 * keyword tables. The cpcbas_stream carries all state between calls: where the next program line
 * starts, how much of the buffer was read, and whether damage ended the listing. Seeking to the
 * start resets that state, so the same text can be produced again.
 */
#include "archive/cpc_basic.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/archive_util.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/amsdos_info.h"

namespace {

// The tokenised program starts right after the 128-byte Amsdos header.
const size_t kHeader = 128;
// At most 510 characters of text, so the line feed lands at index 510 at the latest and the
// terminator at 511.
const size_t kMaxText = CPCBAS_LINE_BUFFER - 2;  // room for the line feed and the end

// Tokens 0x80 to 0xFE; empty where the CPC has no keyword.
const char* const kKeywords[] = {"AFTER",
                                 "AUTO",
                                 "BORDER",
                                 "CALL",
                                 "CAT",
                                 "CHAIN",
                                 "CLEAR",
                                 "CLG",
                                 "CLOSEIN",
                                 "CLOSEOUT",
                                 "CLS",
                                 "CONT",
                                 "DATA",
                                 "DEF",
                                 "DEFINT",
                                 "DEFREAL",
                                 "DEFSTR",
                                 "DEG",
                                 "DELETE",
                                 "DIM",
                                 "DRAW",
                                 "DRAWR",
                                 "EDIT",
                                 "ELSE",
                                 "END",
                                 "ENT",
                                 "ENV",
                                 "ERASE",
                                 "ERROR",
                                 "EVERY",
                                 "FOR",
                                 "GOSUB",
                                 "GOTO",
                                 "IF",
                                 "INK",
                                 "INPUT",
                                 "KEY",
                                 "LET",
                                 "LINE",
                                 "LIST",
                                 "LOAD",
                                 "LOCATE",
                                 "MEMORY",
                                 "MERGE",
                                 "MID$",
                                 "MODE",
                                 "MOVE",
                                 "MOVER",
                                 "NEXT",
                                 "NEW",
                                 "ON",
                                 "ON BREAK",
                                 "ON ERROR GOTO 0",
                                 "ON SQ",
                                 "OPENIN",
                                 "OPENOUT",
                                 "ORIGIN",
                                 "OUT",
                                 "PAPER",
                                 "PEN",
                                 "PLOT",
                                 "PLOTR",
                                 "POKE",
                                 "PRINT",
                                 "'",
                                 "RAD",
                                 "RANDOMIZE",
                                 "READ",
                                 "RELEASE",
                                 "REM",
                                 "RENUM",
                                 "RESTORE",
                                 "RESUME",
                                 "RETURN",
                                 "RUN",
                                 "SAVE",
                                 "SOUND",
                                 "SPEED",
                                 "STOP",
                                 "SYMBOL",
                                 "TAG",
                                 "TAGOFF",
                                 "TROFF",
                                 "TRON",
                                 "WAIT",
                                 "WEND",
                                 "WHILE",
                                 "WIDTH",
                                 "WINDOW",
                                 "WRITE",
                                 "ZONE",
                                 "DI",
                                 "EI",
                                 "FILL",
                                 "GRAPHICS",
                                 "MASK",
                                 "FRAME",
                                 "CURSOR",
                                 "",
                                 "ERL",
                                 "FN",
                                 "SPC",
                                 "STEP",
                                 "SWAP",
                                 "",
                                 "",
                                 "TAB",
                                 "THEN",
                                 "TO",
                                 "USING",
                                 ">",
                                 "=",
                                 ">=",
                                 "<",
                                 "<>",
                                 "<=",
                                 "+",
                                 "-",
                                 "*",
                                 "/",
                                 "^",
                                 "\\",
                                 "AND",
                                 "MOD",
                                 "OR",
                                 "XOR",
                                 "NOT"};
// The table is indexed by the token minus 0x80, so an entry left out would shift every keyword
// after it. For example 0x97 is entry 23, ELSE.
static_assert(sizeof kKeywords / sizeof *kKeywords == 0x7F, "tokens 0x80 to 0xFE");

// After the prefix 0xFF: functions 0x00-0x1D, 0x40-0x49 and 0x71-0x7F.
const char* const kFunctions[] = {
    "ABS",   "ASC", "ATN",    "CHR$", "CINT", "COS",  "CREAL", "EXP",    "FIX",    "FRE",
    "INKEY", "INP", "INT",    "JOY",  "LEN",  "LOG",  "LOG10", "LOWER$", "PEEK",   "REMAIN",
    "SGN",   "SIN", "SPACE$", "SQ",   "SQR",  "STR$", "TAN",   "UNT",    "UPPER$", "VAL"};
// Indexed by the code minus 0x40, so the order is fixed: 0x44 is entry 4, PI.
const char* const kValues[] = {"EOF", "ERR",  "HIMEM", "INKEY$", "PI",
                               "RND", "TIME", "XPOS",  "YPOS",   "DERR"};
// Indexed by the code minus 0x71, from BIN$ at 0x71 to VPOS at 0x7F.
const char* const kTwoArgs[] = {"BIN$",    "DEC$", "HEX$",  "INSTR",    "LEFT$",
                                "MAX",     "MIN",  "POS",   "RIGHT$",   "ROUND",
                                "STRING$", "TEST", "TESTR", "COPYCHR$", "VPOS"};

// Appends to the line buffer; what does not fit is dropped.
struct line_writer {
  // Borrowed; the writer itself holds no state, and the text goes straight into the stream's
  // buffer.
  cpcbas_stream* s;
  void put(char c) {
    if (s->length < kMaxText) s->buffer[s->length++] = c;
  }
  void put(const char* text) {
    for (; *text; ++text) put(*text);
  }
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // Enough for the short numbers printed here; longer output would be cut at 63 characters.
    char text[64];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    put(text);
  }
};

// The 16-bit value after a token byte (callers have checked that it is there).
uint16_t word_after(const unsigned char* at, const unsigned char* end) {
  uint16_t v = 0;
  // Offset 1 skips the token byte itself: 1A 2C 01 gives 0x012C, which is 300.
  vfs_get_u16le(at, static_cast<size_t>(end - at), 1, &v);
  return v;
}

// A variable or RSX name: bytes up to and with the first one whose top bit
// is set, top bits cleared. Returns its length, or 0 when it runs past the
// end of the line or past 127 characters (a damaged program).
size_t copy_name(const unsigned char* at, const unsigned char* end, line_writer& out) {
  // The end is looked for before anything is written, so a damaged name leaves no partial text.
  // The bytes 41 C2 put "AB" and return 2.
  for (size_t n = 0; at + n < end && n < 127; ++n) {
    if (at[n] & 0x80) {
      for (size_t i = 0; i <= n; ++i) out.put(static_cast<char>(at[i] & 0x7F));
      return n + 1;
    }
  }
  return 0;
}

// Lists one token from `at`; returns the bytes taken, 0 when the token runs
// past the end of its line.
size_t list_token(const unsigned char* at, const unsigned char* end, line_writer& out) {
  // Counts the bytes from the token to the end of the line. Each case checks it before reading
  // operands, so a token cut short returns 0 instead of reading into the next line.
  const size_t left = static_cast<size_t>(end - at);
  // Copies the text of a comment up to the line's zero byte, without expanding bytes that would be
  // tokens elsewhere. The zero is not consumed, so list_line stops on it.
  auto rest_as_characters = [&](size_t from) {
    size_t i = from;
    for (; i < left && at[i] != 0; ++i) out.put(static_cast<char>(at[i]));
    return i;
  };
  switch (at[0]) {
    case 0x01:
      // The CPC stores a colon in front of ELSE and the apostrophe; LIST
      // does not show it. A comment stays characters whichever way it came.
      if (left >= 2 && at[1] == 0x97) {
        out.put(cpcbas_keyword(0x97));
        return 2;
      }
      if (left >= 2 && at[1] == 0xC0) {
        out.put(cpcbas_keyword(0xC0));
        return rest_as_characters(2);
      }
      out.put(':');
      return 1;
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x0B:
    case 0x0C:
    case 0x0D: {
      // A variable has two bytes between its token and its name, which are skipped. The shortest
      // form is therefore four bytes: 03 00 00 C1 lists as "A$".
      if (left < 4) return 0;
      size_t n = copy_name(at + 3, end, out);
      if (n == 0) return 0;
      // Tokens 0x02 to 0x04 stand for the suffixes %, $ and !, which follow the name; the other
      // three add none.
      if (at[0] <= 0x04) out.put(cpcbas_keyword(at[0]));
      return 3 + n;
    }
    case 0x19:
      if (left < 2) return 0;
      out.printf("%u", at[1]);
      return 2;
    // Both tokens carry a 16-bit value that is shown in decimal.
    case 0x1A:
    case 0x1E:
      if (left < 3) return 0;
      out.printf("%u", unsigned(word_after(at, end)));
      return 3;
    case 0x1B: {
      if (left < 3) return 0;
      uint32_t v = word_after(at, end);
      out.put("&X");
      // Finds the highest set bit so that leading zeros are left out: 5 has its top bit at 2 and
      // lists as "&X101".
      int top = 15;
      while (top >= 0 && !(v >> top & 1)) --top;
      for (int b = top; b >= 0; --b) out.put(v >> b & 1 ? '1' : '0');
      return 3;
    }
    case 0x1C:
      if (left < 3) return 0;
      out.printf("&%X", unsigned(word_after(at, end)));
      return 3;
    // The token byte is followed by the five bytes of a real number.
    case 0x1F: {
      if (left < 6) return 0;
      char text[40];
      cpcbas_format_real(at + 1, text, sizeof text);
      out.put(text);
      return 6;
    }
    // Copies the bytes of a string as they are, so none is taken for a token. It ends after the
    // closing quote, or without one at the zero byte or the end of the line.
    case 0x22: {
      out.put('"');
      size_t i = 1;
      for (; i < left && at[i] != 0; ++i) {
        out.put(static_cast<char>(at[i]));
        if (at[i] == 0x22) return i + 1;
      }
      return i;
    }
    case 0x7C: {
      if (left < 3) return 0;
      out.put('|');
      // One byte between the bar and the name is skipped, so the name starts at offset 2.
      size_t n = copy_name(at + 2, end, out);
      return n ? 2 + n : 0;
    }
    case 0xC0:
    // After the apostrophe or REM the rest of the line is comment text.
    case 0xC5: out.put(cpcbas_keyword(at[0])); return rest_as_characters(1);
    case 0xFF:
      if (left < 2) return 0;
      out.put(cpcbas_keyword_ff(at[1]));
      return 2;
    // Takes one byte even when the keyword is empty, so the loop in list_line moves forward.
    default: out.put(cpcbas_keyword(at[0])); return 1;
  }
}

// Lists the current line into the buffer and moves on; false at the end of
// the program or at a damaged line.
bool list_line(cpcbas_stream* s) {
  // Emptied first, so that after a false return cpcbas_read finds nothing left in the buffer.
  s->length = s->position = 0;
  if (s->ended || s->line + 2 > s->size) return false;
  const unsigned char* line = s->data + s->line;
  uint16_t length = 0, number = 0;
  vfs_get_u16le(s->data, s->size, s->line, &length);
  // A zero length word marks the end of the program. The line position does not move, so further
  // calls stop here again.
  if (length == 0) return false;
  // The length counts itself: two bytes of length, two of line number and at least the closing
  // zero make 5. A line reaching past the file is refused before any of its tokens is read.
  if (length < 5 || length > s->size - s->line) {
    s->ended = 1;
    return false;
  }
  line_writer out{s};
  vfs_get_u16le(line, length, 2, &number);
  out.printf("%u ", unsigned(number));
  const unsigned char* at = line + 4;
  const unsigned char* end = line + length;
  // A line ends at its zero byte or at its stated length, whichever comes first.
  while (at < end && *at != 0) {
    size_t taken = list_token(at, end, out);
    if (taken == 0) {
      // What was listed before the damaged token is still delivered as a line; the flag takes
      // effect at the next call.
      s->ended = 1;  // the rest of the program cannot be trusted
      break;
    }
    at += taken;
  }
  // Fits because the writer stops at kMaxText. The line feed counts as text to deliver, the
  // terminator does not.
  s->buffer[s->length++] = '\n';
  s->buffer[s->length] = '\0';
  // The next line is found from the stored length, not from where the tokens stopped.
  s->line += length;
  return true;
}

}  // namespace

// Returns pointers to static strings, which the caller must not free. Bytes without a text give an
// empty string, never null.
const char* cpcbas_keyword(unsigned byte) {
  // Bytes 0x20 to 0x7F stand for themselves.
  static const struct singles_table {
    char text[128][2] = {};
    singles_table() {
      // Builds one-character strings; the second byte of each entry stays zero as its terminator.
      for (int c = 0x20; c < 0x80; ++c) text[c][0] = static_cast<char>(c);
    }
  } singles;
  static const char* const kNumbers[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  byte &= 0xFF;
  // 0xFF is only the prefix of a two-byte token and has no table entry, so it must be caught
  // before indexing.
  if (byte >= 0x80) return byte == 0xFF ? "" : kKeywords[byte - 0x80];
  if (byte >= 0x20) return singles.text[byte];
  switch (byte) {
    case 0x01: return ":";
    case 0x02: return "%";
    case 0x03: return "$";
    case 0x04: return "!";
    // The bytes 0x0E to 0x18 are the numbers 0 to 10 in a single byte: 0x17 gives entry 9, "9".
    default: return byte >= 0x0E && byte <= 0x18 ? kNumbers[byte - 0x0E] : "";
  }
}

// Three separate code ranges, each with its own table; codes between them give an empty string.
// The limits must match the table sizes: 0x1D is the last of 30 functions.
const char* cpcbas_keyword_ff(unsigned byte) {
  byte &= 0xFF;
  if (byte <= 0x1D) return kFunctions[byte];
  if (byte >= 0x40 && byte <= 0x49) return kValues[byte - 0x40];
  if (byte >= 0x71 && byte <= 0x7F) return kTwoArgs[byte - 0x71];
  return "";
}

void cpcbas_format_real(const unsigned char bytes[5], char* buffer, size_t capacity) {
  double value = 0;
  // An exponent byte of 0 means the value zero, whatever the mantissa holds.
  if (bytes[4] != 0) {
    uint32_t mantissa = 0;
    vfs_get_u32le(bytes, 5, 0, &mantissa);
    // The mantissa's top bit is implied and set here. Taken as a 32-bit integer it needs 32 more
    // off the exponent, whose bias is 128, hence 160. The bytes 00 00 00 20 82 give 0xA0000000
    // times 2 to the power -30, which is 2.5.
    value = std::ldexp(static_cast<double>(mantissa | 0x80000000u), bytes[4] - 160);
  }
  snprintf(buffer, capacity, "%1.9g", value);
  // snprintf uses the decimal sign of the current locale, which may be a comma.
  if (char* comma = strchr(buffer, ',')) *comma = '.';
}

// The file is read whole, so the source stream is not used after this returns. The table gets no
// close entry; the result is released with cpcbas_close.
cpcbas_stream* cpcbas_open(void* stream, const vfs_io_callbacks* io, vfs_io_callbacks* table) {
  unsigned char* data;
  size_t got;
  if (!table || !read_whole_stream(stream, io, CPCBAS_MAX_FILE, &data, &got)) return nullptr;
  int type = amsdos_file_type(data, got);
  if (type != 0 && type != 1) {
    free(data);
    return nullptr;
  }
  // Zeroed memory means an empty buffer, so the first read lists the first line.
  cpcbas_stream* s = static_cast<cpcbas_stream*>(calloc(1, sizeof(cpcbas_stream)));
  if (!s) {
    free(data);
    return nullptr;
  }
  s->data = data;
  s->size = got;
  s->line = kHeader;
  *table = vfs_io_callbacks{};
  table->read = cpcbas_read;
  table->tell = cpcbas_tell;
  table->seek = cpcbas_seek;
  return s;
}

int cpcbas_close(cpcbas_stream** stream) {
  if (!stream || !*stream) return 0;
  free((*stream)->data);
  free(*stream);
  *stream = nullptr;
  return 0;
}

// Fills the request across as many program lines as it takes. A short count means the listing
// ended, either at the program's end or at a damaged line.
size_t cpcbas_read(void*, void* stream, void* buffer, size_t count) {
  cpcbas_stream* s = static_cast<cpcbas_stream*>(stream);
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (s->position < s->length) {
      size_t n = std::min(count - done, s->length - s->position);
      memcpy(out + done, s->buffer + s->position, n);
      s->position += n;
      done += n;
      continue;
    }
    if (!list_line(s)) break;
  }
  // Counts characters of text, not bytes of the program; cpcbas_tell reports this number.
  s->delivered += done;
  return done;
}

int64_t cpcbas_tell(void*, void* stream) {
  return static_cast<int64_t>(static_cast<cpcbas_stream*>(stream)->delivered);
}

int cpcbas_seek(void*, void* stream, int64_t offset, int origin) {
  // Text offsets cannot be mapped back to program lines without listing again, so only a rewind is
  // offered.
  if (offset != 0 || origin != 0) return -1;
  cpcbas_stream* s = static_cast<cpcbas_stream*>(stream);
  s->line = kHeader;
  s->length = s->position = 0;
  s->delivered = 0;
  // A damaged program can be listed again too, and stops at the same line.
  s->ended = 0;
  return 0;
}
