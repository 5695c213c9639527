// Small text routines used across the program: hexadecimal digits, natural
// comparison, tokens, name hashes and hex-dump lines.
//
// Routines that write into a caller's buffer refuse a result that does not
// fit: the buffer is left empty and the length is 0.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <string>

#include "filesystem/vfs_bounded.h"
#include "filesystem/vfs_path.h"

namespace {

// The mapping comes from towupper, so which letters beyond ASCII fold depends on the process's
// LC_CTYPE locale.
inline wchar_t fold(wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); }

// Any other character counts as 0, so a caller cannot tell a bad digit from a real '0'.
unsigned hex_digit_or_zero(wchar_t c) {
  if (c >= L'0' && c <= L'9') return static_cast<unsigned>(c - L'0');
  if (c >= L'A' && c <= L'F') return static_cast<unsigned>(c - L'A' + 10);
  if (c >= L'a' && c <= L'f') return static_cast<unsigned>(c - L'a' + 10);
  return 0;
}

inline bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A null text has length 0, which lets callers measure before they check.
template <class C>
size_t length_of(const C* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

// The terminator ends the loop before it is compared, so a zero character is never in a set. The
// set must not be null.
template <class C>
bool in_set(C c, const C* set) {
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

template <class C>
void replace_char(C* text, C old_char, C new_char) {
  if (!text) return;
  for (; *text; ++text)
    if (*text == old_char) *text = new_char;
}

template <class C>
int unquote(C* text) {
  if (!text) return 0;
  size_t n = length_of(text);
  // A lone '"' is not a quoted text: there is nothing between two quotes.
  if (n < 2 || text[0] != C('"') || text[n - 1] != C('"')) return 0;
  // Shifts the inside one place left, in the same buffer: for "ab" in quotes n is 4, a and b move
  // to 0 and 1, and the terminator goes to n - 2 = 2.
  for (size_t i = 1; i + 1 < n; ++i) text[i - 1] = text[i];
  text[n - 2] = 0;
  return 1;
}

template <class C>
const C* find_last_of(const C* text, const C* set) {
  if (!text || !set) return nullptr;
  size_t n = length_of(text);
  // The set's own order decides first: the last place of its first character that occurs in the
  // text is returned, even if another set character stands further right.
  for (; *set; ++set)
    for (size_t i = n; i-- > 0;)
      if (text[i] == *set) return text + i;
  return nullptr;
}

template <class C>
size_t rtrim_chars(C* text, const C* set) {
  if (!text) return 0;
  size_t n = length_of(text);
  if (set)
    while (n && in_set(text[n - 1], set)) --n;
  // Written even when nothing was trimmed, so the text must always be writable. A null set trims
  // nothing and the plain length is returned.
  text[n] = 0;
  return n;
}

// Tokens count from 0 and neighbouring delimiters enclose an empty one: in "a||b" split at '|',
// token 1 is empty and token 2 is "b". A length of 0 can mean an empty token, a missing one or one
// that does not fit.
template <class C>
size_t token(C* out, size_t capacity, const C* text, int n, const C* delimiters) {
  if (!out || capacity == 0) return 0;
  out[0] = 0;
  if (!text || n < 0) return 0;
  const C* start = text;
  for (int i = 0; i < n; ++i) {
    while (*start && !in_set(*start, delimiters)) ++start;
    if (!*start) return 0;  // fewer tokens
    ++start;
  }
  size_t len = 0;
  while (start[len] && !in_set(start[len], delimiters)) ++len;
  // The terminator needs a place too: a token of 3 characters takes a capacity of 4.
  if (len >= capacity) return 0;
  for (size_t i = 0; i < len; ++i) out[i] = start[i];
  out[len] = 0;
  return len;
}

template <class C>
using Writer = vfs_bounded_writer<C>;

template <class C>
size_t hex_dump_line(C* out, size_t capacity, uint64_t offset, const unsigned char* bytes,
                     size_t count, size_t per_line, int text, const C* doubled,
                     size_t doubled_length) {
  if (!out || capacity == 0) return 0;
  Writer<C> w{out, capacity};
  char buf[32];
  // Eight digits is a minimum: an offset above FFFFFFFF widens the line and shifts its columns.
  // Even 16 digits with the two blanks fit in buf.
  std::snprintf(buf, sizeof buf, "%08llX  ", static_cast<unsigned long long>(offset));
  w.put(buf);
  size_t half = per_line / 2;
  size_t shown = count < per_line ? count : per_line;
  if (!bytes) shown = 0;
  for (size_t i = 0; i < per_line; ++i) {
    // Sets the two halves apart, with 16 per line before byte 8. Testing i as well keeps a blank
    // from leading the line when per_line is 1 and half is 0.
    if (i == half && i) w.put(C(' '));
    if (i < shown) {
      std::snprintf(buf, sizeof buf, "%02X ", bytes[i]);
      w.put(buf);
    } else {
      // As wide as one printed byte, so the text column of a short last line stays under the
      // others.
      w.put("   ");
    }
  }
  if (text) {
    w.put(C(' '));
    for (size_t i = 0; i < shown; ++i) {
      if (i == half && i) w.put(C(' '));
      unsigned char b = bytes[i];
      C c = (b < 32 || b > 127) ? C('.') : static_cast<C>(b);
      bool twice = false;
      // Compares the byte itself, not the character shown for it, so a listed byte that prints as
      // a dot gives two dots.
      for (size_t k = 0; doubled && k < doubled_length; ++k)
        if (doubled[k] == static_cast<C>(b)) twice = true;
      w.put(c);
      if (twice) w.put(c);
    }
  }
  return w.finish();
}

}  // namespace

// "4F" gives 4 * 16 + 15 = 79. With a single digit the terminator is read as the second one and
// counts 0, so "A" gives 160.
unsigned vfs_hex_pair_value(const wchar_t* text) {
  if (!text || !text[0]) return 0;
  return hex_digit_or_zero(text[0]) * 16 + hex_digit_or_zero(text[1]);
}

int vfs_natural_compare(const wchar_t* a, const wchar_t* b, int case_sensitive) {
  for (;;) {
    if (is_digit(*a) && is_digit(*b)) {
      // Compare the runs' values without converting them: long runs would
      // overflow any integer.
      while (*a == L'0' && is_digit(a[1])) ++a;
      while (*b == L'0' && is_digit(b[1])) ++b;
      size_t la = 0, lb = 0;
      while (is_digit(a[la])) ++la;
      while (is_digit(b[lb])) ++lb;
      // With leading zeros skipped, the longer run is the larger number: "file9" sorts before
      // "file10" because 1 digit is fewer than 2. Skipped zeros do not break ties, so "a01" and
      // "a1" compare equal.
      if (la != lb) return la < lb ? -1 : 1;
      for (size_t i = 0; i < la; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
      a += la;
      b += lb;
      continue;
    }
    wchar_t ca = *a, cb = *b;
    if (!case_sensitive) {
      ca = fold(ca);
      cb = fold(cb);
    }
    // Equal characters end the loop only at both terminators; a text that is a prefix of the other
    // sorts first.
    if (ca != cb || !ca) return ca < cb ? -1 : (ca > cb ? 1 : 0);
    ++a;
    ++b;
  }
}

void vfs_replace_char(char* text, char old_char, char new_char) {
  replace_char(text, old_char, new_char);
}

void vfs_replace_char(wchar_t* text, wchar_t old_char, wchar_t new_char) {
  replace_char(text, old_char, new_char);
}

int vfs_string_index(const wchar_t* text, const wchar_t* const* array, size_t count,
                     int case_sensitive) {
  if (!text || !array) return -1;
  for (size_t i = 0; i < count; ++i) {
    const wchar_t* s = array[i];
    // A null entry is passed over but still counts, so the result is the position in the caller's
    // array.
    if (!s) continue;
    size_t k = 0;
    while (text[k] && s[k] && (case_sensitive ? text[k] == s[k] : fold(text[k]) == fold(s[k]))) ++k;
    if (!text[k] && !s[k]) return static_cast<int>(i);
  }
  return -1;
}

size_t vfs_format_time(const struct tm* time, wchar_t* out, size_t capacity, int with_seconds,
                       int /*flag*/, const wchar_t* format) {
  if (!out || capacity == 0) return 0;
  out[0] = 0;
  if (!time) return 0;
  size_t n = std::wcsftime(out, capacity, format ? format : L"%c", time);
  // wcsftime returns 0 when the result does not fit and leaves the buffer's contents unspecified,
  // so it is emptied again.
  if (n == 0) {
    out[0] = 0;
    return 0;
  }
  if (!with_seconds) {
    wchar_t* colon = std::wcschr(out, L':');
    if (colon) colon = std::wcschr(colon + 1, L':');
    if (colon) {
      // Cuts the second colon and up to two digits after it: "14:05:09 PM" loses 3 characters and
      // becomes "14:05 PM". The move takes the terminator along.
      size_t cut = 1;
      while (cut < 3 && is_digit(colon[cut])) ++cut;
      std::wmemmove(colon, colon + cut, std::wcslen(colon + cut) + 1);
      n -= cut;
    }
  }
  return n;
}

int vfs_unquote(char* text) { return unquote(text); }
int vfs_unquote(wchar_t* text) { return unquote(text); }

void vfs_dot_controls(unsigned char* bytes, long length) {
  if (!bytes) return;
  // A negative length means the bytes end at a zero byte; with a given length, zero bytes inside
  // it become dots too.
  size_t n = length < 0 ? std::strlen(reinterpret_cast<char*>(bytes)) : static_cast<size_t>(length);
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] < 32 || bytes[i] >= 128) bytes[i] = '.';
}

const char* vfs_digit_alphabet(int base) {
  switch (base) {
    case 2: return "01";
    case 8: return "01234567";
    case 10: return "0123456789";
    case 16: return "0123456789ABCDEF";
    default: return nullptr;
  }
}

int vfs_digit_value(char c, int base, const char* alphabet, unsigned* value) {
  // Going through unsigned char keeps bytes above 127 from turning negative where char is signed.
  return vfs_digit_value(static_cast<wchar_t>(static_cast<unsigned char>(c)), base, alphabet,
                         value);
}

int vfs_digit_value(wchar_t c, int base, const char* alphabet, unsigned* value) {
  if (c <= 0 || c > 255) return 0;
  // Done for a caller's alphabet too, so one that holds these letters must spell them in capitals.
  if (c >= L'a' && c <= L'f') c = static_cast<wchar_t>(c - L'a' + L'A');
  if (!alphabet) alphabet = vfs_digit_alphabet(base);
  if (!alphabet || base <= 0) return 0;
  // Only the first base characters count, so '8' is refused in base 8. Without an alphabet, bases
  // other than 2, 8, 10 and 16 are refused above.
  for (int i = 0; i < base && alphabet[i]; ++i) {
    if (static_cast<unsigned char>(alphabet[i]) == static_cast<unsigned>(c)) {
      if (value) *value = static_cast<unsigned>(i);
      return 1;
    }
  }
  return 0;
}

const char* vfs_find_last_of(const char* text, const char* set) { return find_last_of(text, set); }

const wchar_t* wcs_find_any(const wchar_t* text, const wchar_t* set) {
  return find_last_of(text, set);
}

size_t vfs_hex_byte(wchar_t* out, size_t capacity, unsigned byte, int upper, int space) {
  if (!out || capacity == 0) return 0;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  size_t need = space ? 3 : 2;
  // Equality is refused as well, since the terminator needs a place: two digits and a blank take a
  // capacity of 4.
  if (need >= capacity) {
    out[0] = 0;
    return 0;
  }
  out[0] = static_cast<wchar_t>(digits[(byte >> 4) & 15]);
  out[1] = static_cast<wchar_t>(digits[byte & 15]);
  if (space) out[2] = L' ';
  out[need] = 0;
  return need;
}

size_t vfs_str_rtrim_chars(char* text, const char* set) { return rtrim_chars(text, set); }
size_t vfs_wcs_rtrim_chars(wchar_t* text, const wchar_t* set) { return rtrim_chars(text, set); }

size_t vfs_token(char* out, size_t capacity, const char* text, int n, const char* delimiters) {
  // Without delimiters the whole text is token 0.
  return token(out, capacity, text, n, delimiters ? delimiters : "");
}

size_t vfs_token(wchar_t* out, size_t capacity, const wchar_t* text, int n,
                 const wchar_t* delimiters) {
  return token(out, capacity, text, n, delimiters ? delimiters : L"");
}

size_t vfs_bar_token(int n, wchar_t* out, size_t capacity, const wchar_t* text) {
  return token(out, capacity, text, n, L"|");
}

uint32_t vfs_hash_name(const wchar_t* name, int case_sensitive) {
  uint32_t h = 5381;
  if (!name) return h;
  for (; *name; ++name) {
    wchar_t c = case_sensitive ? *name : fold(*name);
    // Wraps modulo 2^32 by design of unsigned arithmetic; "A" gives 5381 * 33 + 65 = 177638.
    // Folding here is to upper case, while name_hash in vfs_tree.cpp folds to lower case, so
    // folded hashes of the two must not be mixed.
    h = h * 33u + static_cast<uint32_t>(c);
  }
  return h;
}

void vfs_free_string_array(wchar_t*** array) {
  if (!array || !*array) return;
  // A null pointer ends the array, so an entry must not be null before the end. The strings and
  // the array itself must come from malloc.
  for (wchar_t** p = *array; *p; ++p) std::free(*p);
  std::free(*array);
  *array = nullptr;
}

size_t vfs_hex_dump_line(char* out, size_t capacity, uint64_t offset, const unsigned char* bytes,
                         size_t count, size_t per_line, int text, const char* doubled,
                         size_t doubled_length) {
  return hex_dump_line(out, capacity, offset, bytes, count, per_line, text, doubled,
                       doubled_length);
}

size_t vfs_hex_dump_line(wchar_t* out, size_t capacity, uint64_t offset, const unsigned char* bytes,
                         size_t count, size_t per_line, int text, const wchar_t* doubled,
                         size_t doubled_length) {
  return hex_dump_line(out, capacity, offset, bytes, count, per_line, text, doubled,
                       doubled_length);
}
