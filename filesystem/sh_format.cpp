/*
 * Turns sizes, times and directory entries into display text in buffers that the caller supplies.
 * A size is scaled in 128-bit integers, written as narrow text with the locale's separators and
 * then widened; a time is broken down and formatted with a locale format, or replaced by a day
 * name. The entry functions pick the field that fits the entry's layout and pass it to those two
 * groups, and the column, summary and warning texts are built on top of them. Bounded writers cut
 * a long text at the capacity and close it with a zero. The only state that changes is the
 * installed day-name callback, a plain global without locking.
 */
#include "filesystem/sh_format.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"

const char* const g_shSizeUnits[5] = {"bytes", "KB", "MB", "GB", "TB"};

namespace {

// Has to hold a 64-bit value times 10^19: that is about 1.8 * 10^38, and the type reaches about
// 3.4 * 10^38.
typedef unsigned __int128 u128;

// One digit more and the product in sh_format_size_ex would no longer fit into u128.
const int kMaxDigits = 19;
// Last index of g_shSizeUnits. The two must change together, since sh_format_size_unit uses the
// unit as an index without a test.
const int kLastUnit = 4;

u128 power_of_ten(int n) {
  u128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Gives 0 for 0, not 1. sh_format_size_ex relies on that: a value below one unit has no integer
// digits, so all its significant digits go after the point.
int digit_count(u128 value) {
  int n = 0;
  for (; value; value /= 10) ++n;
  return n;
}

// Writes into a bounded narrow buffer; keeps room for the terminator.
struct NarrowOut {
  char* out;
  size_t capacity;
  size_t length = 0;
  void put(const char* text) {
    for (; *text; ++text) put(*text);
  }
  void put(char c) {
    // The + 1 keeps the terminator's place. With capacity 0 the test fails at once and finish()
    // writes nothing either, so out may then be null.
    if (length + 1 < capacity) out[length++] = c;
  }
  size_t finish() {
    if (capacity) out[length] = 0;
    return length;
  }
};

struct WideOut {
  wchar_t* out;
  size_t capacity;
  size_t length = 0;
  // Set by a character argument of 0 in format_message; characters put after that are dropped.
  bool ended = false;
  void put(const wchar_t* text) {
    // A null text counts as empty, so a missing word leaves a gap in the message and is not read.
    for (; text && *text; ++text) put(*text);
  }
  void put(wchar_t c) {
    if (!ended && length + 1 < capacity) out[length++] = c;
  }
  size_t finish() {
    if (capacity) out[length] = 0;
    return length;
  }
};

size_t to_wide(const char* text, wchar_t* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  // mbstowcs writes no terminator when the text fills all capacity - 1 places, so the end of this
  // function sets one itself.
  size_t n = mbstowcs(out, text, capacity - 1);
  if (n == static_cast<size_t>(-1)) {
    // Not text of the current locale: keep the bytes as characters.
    n = 0;
    // Without the cast a signed char such as byte 0xE9 would widen to a negative value.
    for (; text[n] && n + 1 < capacity; ++n) out[n] = static_cast<unsigned char>(text[n]);
  }
  out[n] = 0;
  return n;
}

std::wstring widen(const char* text) {
  // A multibyte character takes at least one byte, so the byte count plus the terminator is room
  // enough.
  std::wstring result(strlen(text) + 1, L'\0');
  result.resize(to_wide(text, &result[0], result.size()));
  return result;
}

// A printf subset for translated formats: %s, %d and %c take the next
// argument whatever its real type is, so a format from a translation can
// never read an argument as something it is not. A character argument of 0
// ends the text.
struct Arg {
  enum Kind { TEXT, NUMBER, CHAR } kind;
  const wchar_t* text;
  long number;
  wchar_t ch;
};
Arg text_arg(const wchar_t* t) { return Arg{Arg::TEXT, t, 0, 0}; }
Arg number_arg(long n) { return Arg{Arg::NUMBER, nullptr, n, 0}; }
Arg char_arg(wchar_t c) { return Arg{Arg::CHAR, nullptr, 0, c}; }

// Copies the format and puts the next argument in place of each conversion, formatted by the
// argument's own kind. The letter only marks the place, so args must be in the order in which the
// format uses them. Flags, width and length letters are skipped without effect: "%5ld" with the
// number 42 gives "42".
size_t format_message(wchar_t* out, size_t capacity, const wchar_t* format, const Arg* args,
                      size_t count) {
  WideOut w{out, capacity};
  size_t next = 0;
  for (const wchar_t* p = format ? format : L""; *p && !w.ended; ++p) {
    if (*p != L'%') {
      w.put(*p);
      continue;
    }
    const wchar_t* spec = p + 1;
    while (*spec == L'-' || *spec == L'+' || *spec == L' ' || *spec == L'#' ||
           (*spec >= L'0' && *spec <= L'9'))
      ++spec;
    while (*spec == L'l' || *spec == L'h') ++spec;
    wchar_t conversion = *spec;
    if (conversion == L'%') {
      w.put(L'%');
      p = spec;
      continue;
    }
    // For other letters p stays on the %, so what follows it is copied as ordinary text. A % at
    // the very end of the format takes this way too.
    if (conversion != L's' && conversion != L'd' && conversion != L'i' && conversion != L'u' &&
        conversion != L'c') {
      w.put(L'%');  // not a conversion of ours: shown as written
      continue;
    }
    p = spec;
    // Conversions beyond the last argument print nothing.
    if (next >= count) continue;
    const Arg& a = args[next++];
    if (a.kind == Arg::TEXT) {
      w.put(a.text);
    } else if (a.kind == Arg::NUMBER) {
      wchar_t digits[32];
      swprintf(digits, 32, L"%ld", a.number);
      w.put(digits);
    } else if (a.ch == 0) {
      w.ended = true;
    } else {
      w.put(a.ch);
    }
  }
  return w.finish();
}

// ---- dates ----------------------------------------------------------------

size_t english_day_text(int day, wchar_t* out, size_t capacity) {
  static const wchar_t* const names[] = {L"Yesterday", L"Today", L"Tomorrow"};
  if (day < 0 || day > 2 || !out || capacity == 0) return 0;
  WideOut w{out, capacity};
  w.put(names[day]);
  return w.finish();
}

// Called by sh_format_day without a null test, which holds because sh_set_relative_day_text puts
// the English function back for null.
sh_relative_day_text_fn g_dayText = english_day_text;

// Rounds down for negative values too, where / rounds towards zero. One second before 1970 must be
// day -1: -1 / 86400 gives 0, and the nonzero remainder with differing signs lowers it to -1.
// Otherwise the days on both sides of 1970 would share the number 0.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// Fails when the year does not fit into struct tm; out must not be used then.
bool break_down(vfs_time time, int utc, struct tm* out) {
  time_t t = static_cast<time_t>(time);
  return (utc ? gmtime_r(&t, out) : localtime_r(&t, out)) != nullptr;
}

// Has to be asked with the same utc flag as break_down, or the day name and the clock beside it
// could belong to different days.
int64_t offset_for(int utc) { return utc ? 0 : g_vfsUtcOffset; }

// strchr also finds the terminating zero, so c must not be 0. long_format leaves its loop before
// it could pass one.
bool is_time_conversion(char c) { return strchr("HIklMSTrRXpP", c) != nullptr; }
bool is_zone_conversion(char c) { return c == 'Z' || c == 'z'; }

// The long forms: the C library has no long date of its own, so they are made
// from the locale's full date-and-time format (the one date(1) shows, with
// names of days and months), leaving out the zone, and for the date alone
// the time as well, each with the separators that followed it.
std::wstring long_format(bool with_time) {
  const char* full = nl_langinfo(_DATE_FMT);
  if (!full || !*full) return with_time ? L"%c" : L"%x";
  std::string result;
  // From "%a %b %e %H:%M:%S %Z %Y" this makes "%a %b %e %H:%M:%S %Y" with the time and "%a %b %e
  // %Y" without it.
  for (const char* p = full; *p;) {
    if (*p != '%') {
      result += *p++;
      continue;
    }
    // q runs over padding flags, width and an E or O modifier up to the conversion letter, so a
    // conversion is kept or dropped as a whole.
    const char* q = p + 1;
    while (*q && strchr("_-0^#", *q)) ++q;
    while (*q >= '0' && *q <= '9') ++q;
    if (*q == 'E' || *q == 'O') ++q;
    if (!*q) break;
    char conversion = *q++;
    bool drop = is_zone_conversion(conversion) || (!with_time && is_time_conversion(conversion));
    if (!drop) {
      result.append(p, q);
    } else {
      // Separators go only if another conversion or the end comes next. In front of literal text
      // they stay, because they may belong to that text.
      const char* r = q;
      while (*r && strchr(" :.,", *r)) ++r;
      if (!*r || *r == '%') q = r;
    }
    p = q;
  }
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return widen(result.c_str());
}

size_t format_tm(wchar_t* out, size_t capacity, const struct tm* broken, const wchar_t* format,
                 int with_seconds) {
  return vfs_format_time(broken, out, capacity, with_seconds, 1, format);
}

// ---- entries ----------------------------------------------------------------

bool is_hidden_name(const wchar_t* name) { return name[0] == L'.' && name[1] != L'.'; }

// Each layout keeps this time in its own field, so the flag must be the one of the entry's file
// system. The result can be 0, which callers treat as no time.
vfs_time created_time(uint32_t layout, const vfs_entry* e) {
  return layout == VFS_LAYOUT_STAT ? e->st.ctime : e->dos.time_create;
}

size_t plain_size(uint64_t size, wchar_t* out, size_t capacity) {
  wchar_t digits[32];
  swprintf(digits, 32, L"%llu", static_cast<unsigned long long>(size));
  WideOut w{out, capacity};
  w.put(digits);
  return w.finish();
}

}  // namespace

// ---- sizes -------------------------------------------------------------------

size_t sh_format_size_ex(uint64_t value, char* out, size_t capacity, int digits, int thousands,
                         int* unit_out) {
  // Traced for 1536 with 3 digits: as bytes the integer part has 4 digits, so KB is tried;
  // (1536000 + 512) / 1024 gives 1500, which has one integer digit and leaves room for two
  // decimals: "1.50". A value of 1000 has 4 digits as well and becomes "0.977" in KB.
  NarrowOut o{out, capacity};
  int unit = 0;
  if (value == 0) {
    o.put('0');
    if (unit_out) *unit_out = 0;
    return o.finish();
  }
  // A negative count means all digits, while 0 is raised to 1.
  if (digits < 0) digits = kMaxDigits;
  if (digits < 1) digits = 1;
  if (digits > kMaxDigits) digits = kMaxDigits;

  // The value in units with `digits` places after the point, rounded there;
  // a unit up while the integer part has too many digits.
  const u128 scale = power_of_ten(digits);
  u128 scaled = 0;
  int integer_digits = 0;
  for (;;) {
    // 1024 to the power of unit. The shift reaches 40 bits, too many for an int, hence the cast.
    u128 divisor = static_cast<u128>(1) << (10 * unit);
    // Half the divisor is added to round to the nearest. Each pass starts again from value, so the
    // rounding of a smaller unit does not carry over.
    scaled = (static_cast<u128>(value) * scale + divisor / 2) / divisor;
    integer_digits = digit_count(scaled / scale);
    if (integer_digits > digits && unit < kLastUnit) {
      ++unit;
      continue;
    }
    break;
  }
  int places = digits;
  // Surplus decimals are cut off without a second rounding until integer digits and decimals
  // together fit: 1500 with 3 places becomes 150 with 2.
  while (places > 0 && integer_digits + places > digits) {
    scaled /= 10;
    --places;
  }
  u128 place_scale = power_of_ten(places);
  u128 integer = unit == 0 ? value : scaled / place_scale;

  const struct lconv* conv = localeconv();
  // The C locale has an empty group separator, so a comma takes its place. A separator can be
  // several bytes long and is therefore handled as a string.
  const char* group =
      conv && conv->thousands_sep && *conv->thousands_sep ? conv->thousands_sep : ",";
  const char* point =
      conv && conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";

  char text[48];
  int n = 0;
  if (integer == 0) text[n++] = '0';
  for (u128 v = integer; v; v /= 10) text[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
  for (int i = n - 1; i >= 0; --i) {
    o.put(text[i]);
    // After digit i has been written, i digits are still to come, so a separator is due when i is
    // a multiple of 3 other than 0: 1234567 becomes 1,234,567.
    if (thousands && i > 0 && i % 3 == 0) o.put(group);
  }
  // Plain bytes never show decimals.
  if (unit != 0 && places > 0) {
    o.put(point);
    u128 fraction = scaled % place_scale;
    for (int i = places - 1; i >= 0; --i)
      o.put(static_cast<char>('0' + static_cast<int>((fraction / power_of_ten(i)) % 10)));
  }
  if (unit_out) *unit_out = unit;
  return o.finish();
}

size_t sh_format_size_unit(uint64_t value, char* out, size_t capacity, int digits, int thousands) {
  int unit = 0;
  size_t n = sh_format_size_ex(value, out, capacity, digits, thousands, &unit);
  // Goes on at length n and so overwrites the terminator of the first call.
  NarrowOut o{out, capacity, n};
  o.put(' ');
  o.put(g_shSizeUnits[unit]);
  return o.finish();
}

size_t sh_format_size(uint64_t value, wchar_t* out, size_t capacity, int digits, int thousands) {
  // The locale's separators are multibyte text, so the whole size is built narrow and converted
  // once at the end.
  char narrow[128];
  sh_format_size_unit(value, narrow, sizeof narrow, digits, thousands);
  return to_wide(narrow, out, capacity);
}

size_t sh_format_size_both(uint64_t value, wchar_t* out, size_t capacity, int exact, int scaled) {
  wchar_t exact_text[128], scaled_text[128];
  sh_format_size(value, exact_text, 128, -1, 1);
  sh_format_size(value, scaled_text, 128, 3, 1);
  WideOut w{out, capacity};
  // A small size reads the same in both forms, so the exact text alone will do. With the default
  // separators 1536 gives "1.50 KB (1,536 bytes)"; with neither flag set the text is empty.
  if (exact && scaled && value >= 999) {
    Arg args[] = {text_arg(scaled_text), text_arg(exact_text)};
    return format_message(out, capacity, L"%s (%s)", args, 2);
  }
  if (exact)
    w.put(exact_text);
  else if (scaled)
    w.put(scaled_text);
  return w.finish();
}

// ---- dates and times -------------------------------------------------------------

void sh_set_relative_day_text(sh_relative_day_text_fn fn) {
  g_dayText = fn ? fn : english_day_text;
}

int64_t sh_relative_day(vfs_time time, int64_t offset) {
  int64_t now = static_cast<int64_t>(::time(nullptr));
  // Both times are moved to local time first, because the day changes at local midnight: with an
  // offset of -3600, 23:30 UTC is already 00:30 of the next day. The + 1 puts yesterday at 0,
  // today at 1 and tomorrow at 2.
  return floor_div(time - offset, 86400) - floor_div(now - offset, 86400) + 1;
}

size_t sh_format_time(wchar_t* out, size_t capacity, const struct tm* time, int with_seconds) {
  return format_tm(out, capacity, time, L"%X", with_seconds);
}

size_t sh_format_time_of(wchar_t* out, size_t capacity, vfs_time time, int utc, int with_seconds) {
  struct tm broken;
  if (!break_down(time, utc, &broken)) {
    if (out && capacity) out[0] = 0;
    return 0;
  }
  return sh_format_time(out, capacity, &broken, with_seconds);
}

size_t sh_format_day(wchar_t* out, size_t capacity, const struct tm* broken, vfs_time time,
                     int64_t offset, int long_form) {
  if (!out || capacity == 0) return 0;
  out[0] = 0;
  int64_t day = sh_relative_day(time, offset);
  if (day >= 0 && day <= 2) {
    size_t n = g_dayText(static_cast<int>(day), out, capacity);
    // A length of 0 means that the callback has no name for this day, and the calendar date
    // follows instead.
    if (n) return n;
  }
  // Tested this late because a day name needs only time and offset; sh_format_date_of passes null
  // when the time could not be broken down.
  if (!broken) return 0;
  std::wstring format = long_form ? long_format(false) : L"%x";
  return format_tm(out, capacity, broken, format.c_str(), 1);
}

size_t sh_format_date_of(wchar_t* out, size_t capacity, vfs_time time, int utc, int long_form) {
  struct tm broken;
  bool ok = break_down(time, utc, &broken);
  return sh_format_day(out, capacity, ok ? &broken : nullptr, time, offset_for(utc), long_form);
}

size_t sh_format_date_time(wchar_t* out, size_t capacity, vfs_time time, int relative, int utc,
                           int with_seconds, int long_form) {
  if (!out || capacity == 0) return 0;
  out[0] = 0;
  struct tm broken;
  if (!break_down(time, utc, &broken)) return 0;
  // Without day names a single format covers date and time, so their order is the locale's. With
  // them the text is put together as day, space and clock.
  if (!relative) {
    std::wstring format = long_form ? long_format(true) : L"%c";
    return format_tm(out, capacity, &broken, format.c_str(), with_seconds);
  }
  wchar_t day[VFS_MAX_NAME], clock[VFS_MAX_NAME];
  sh_format_day(day, VFS_MAX_NAME, &broken, time, offset_for(utc), long_form);
  sh_format_time(clock, VFS_MAX_NAME, &broken, with_seconds);
  WideOut w{out, capacity};
  w.put(day);
  w.put(L' ');
  w.put(clock);
  return w.finish();
}

// ---- entries ------------------------------------------------------------------------

size_t sh_format_attributes(uint32_t stat_layout, wchar_t* out, size_t capacity,
                            const vfs_entry* entry) {
  if (!out || capacity == 0) return 0;
  WideOut w{out, capacity};
  if (stat_layout == VFS_LAYOUT_STAT) {
    uint32_t mode = entry->st.mode;
    // R has two senses: here it is a permission that stands beside W and X, in the other layout it
    // comes from the read-only flag.
    if (mode & 0x100) w.put(L'R');
    if (mode & 0x80) w.put(L'W');
    if (mode & 0x40) w.put(L'X');
    if (is_hidden_name(entry->name)) w.put(L'H');
  } else {
    uint32_t attrib = entry->dos.attrib;
    if (attrib & VFS_ATTR_READONLY) w.put(L'R');
    if (attrib & VFS_ATTR_HIDDEN) w.put(L'H');
    if (attrib & VFS_ATTR_SYSTEM) w.put(L'S');
    if (attrib & VFS_ATTR_ARCHIVE) w.put(L'A');
    if (attrib & 0x100) w.put(L'P');
  }
  return w.finish() + 1;
}

size_t sh_format_entry_name(uint32_t stat_layout, wchar_t* out, size_t capacity,
                            const vfs_entry* entry, int upper_folders) {
  WideOut w{out, capacity};
  bool upper = upper_folders && vfs_entry_is_dir(stat_layout, entry);
  // Converts character by character in the current locale, so the name keeps its length.
  for (const wchar_t* p = entry->name; *p; ++p)
    w.put(upper ? static_cast<wchar_t>(towupper(static_cast<wint_t>(*p))) : *p);
  return w.finish();
}

size_t sh_format_entry_size(uint32_t stat_layout, wchar_t* out, size_t capacity,
                            const vfs_entry* entry, int scaled) {
  uint64_t size = vfs_entry_size(stat_layout, entry);
  WideOut w{out, capacity};
  // Only a folder of size 0 gets a placeholder; one with a size is shown like a file.
  if (vfs_entry_is_dir(stat_layout, entry) && size == 0) {
    w.put(wcscmp(entry->name, L"..") == 0 ? L"<UP--DIR>" : L"<SUB-DIR>");
    return w.finish();
  }
  if (size == VFS_SIZE_UNKNOWN) return w.finish();  // the listing gave none
  if (!scaled) return plain_size(size, out, capacity);
  wchar_t text[128];
  size_t n = sh_format_size(size, text, 128, 3, 1);
  static const wchar_t kBytes[] = L" bytes";
  size_t tail = wcslen(kBytes);
  // Takes the unit off plain bytes only: 512 shows as "512", but 1536 as "1.50 KB".
  if (n >= tail && wcscmp(text + n - tail, kBytes) == 0) text[n - tail] = 0;
  w.put(text);
  return w.finish();
}

vfs_time sh_entry_shown_time(uint32_t stat_layout, const vfs_entry* entry, int folder_creation) {
  // A file system that keeps no birth time (most archives, some disks)
  // leaves it 0: the folder is then dated by its last change, never blank.
  if (folder_creation && vfs_entry_is_dir(stat_layout, entry)) {
    const vfs_time created = created_time(stat_layout, entry);
    if (created > 0) return created;
  }
  return vfs_entry_mtime(stat_layout, entry);
}

size_t sh_format_entry_column(uint32_t stat_layout, wchar_t* out, size_t capacity, int column,
                              const vfs_entry* entry, vfs_time time, int upper_folders, int utc,
                              int relative, int folder_creation, int scaled, int with_seconds) {
  if (!out || capacity == 0) return 0;
  out[0] = 0;
  // Serves the modified, date-only and time-only columns alike, so dating folders by creation
  // affects all three. The created column reads its own field and stays blank when that is 0.
  vfs_time modified = sh_entry_shown_time(stat_layout, entry, folder_creation);
  switch (column) {
    case SH_COLUMN_NAME:
      return sh_format_entry_name(stat_layout, out, capacity, entry, upper_folders);
    case SH_COLUMN_SIZE: return sh_format_entry_size(stat_layout, out, capacity, entry, scaled);
    case SH_COLUMN_ATTRIBUTES:
      sh_format_attributes(stat_layout, out, capacity, entry);
      // sh_format_attributes counts the terminator in its result, the other columns do not, so the
      // text is measured here.
      return wcslen(out);
    case SH_COLUMN_CREATED:
    case SH_COLUMN_MODIFIED:
    case SH_COLUMN_TIME: {
      vfs_time t = column == SH_COLUMN_CREATED    ? created_time(stat_layout, entry)
                   : column == SH_COLUMN_MODIFIED ? modified
                                                  : time;
      if (t <= 0) return 0;
      return sh_format_date_time(out, capacity, t, relative, utc, with_seconds, 0);
    }
    case SH_COLUMN_DATE_ONLY: {
      if (modified <= 0) return 0;
      // sh_format_day would put names in place of near dates, so the form without them goes
      // straight to the formatter.
      if (relative) return sh_format_date_of(out, capacity, modified, utc, 0);
      struct tm broken;
      if (!break_down(modified, utc, &broken)) return 0;
      return format_tm(out, capacity, &broken, L"%x", 1);
    }
    case SH_COLUMN_TIME_ONLY:
      if (modified <= 0) return 0;
      return sh_format_time_of(out, capacity, modified, utc, with_seconds);
    default: return 0;
  }
}

// The defaults "" and "s" allow the result to be appended to a word. A count of 0 takes the
// plural.
const wchar_t* sh_plural_suffix(long count, const wchar_t* singular, const wchar_t* plural) {
  if (count == 1) return singular ? singular : L"";
  return plural ? plural : L"s";
}

size_t sh_format_selection_summary(uint32_t stat_layout, wchar_t* out, size_t capacity,
                                   const vfs_entry* const* entries, size_t count,
                                   const vfs_entry* current, int upper_folders, int utc,
                                   int relative, int folder_creation, const sh_summary_texts* texts,
                                   int digits) {
  if (!out || capacity == 0) return 0;
  out[0] = 0;
  // A selection takes precedence over the current entry. If its entries or texts are null the
  // result is empty, since the branch below needs a count of 0.
  if (count > 0 && entries && texts) {
    long files = 0, folders = 0;
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
      if (vfs_entry_is_dir(stat_layout, entries[i])) {
        // Folders are counted, but their sizes do not enter the total.
        ++folders;
      } else {
        ++files;
        total += vfs_entry_counted_size(stat_layout, entries[i]);
      }
    }
    wchar_t size_text[128];
    sh_format_size(total, size_text, 128, 3, 1);
    // Without folders the character argument ends the text after the files.
    Arg args[] = {text_arg(size_text),
                  number_arg(files),
                  text_arg(sh_plural_suffix(files, texts->file, texts->files)),
                  char_arg(folders ? L' ' : L'\0'),
                  number_arg(folders),
                  text_arg(sh_plural_suffix(folders, texts->folder, texts->folders))};
    // The order of args is tied to the format described at sh_summary_texts. With it, two files
    // and no folder give "1.50 KB in 2 files"; a folder adds " and 1 folder".
    return format_message(out, capacity, texts->format, args, 6);
  }
  if (count == 0 && current && wcscmp(current->name, L"..") != 0) {
    wchar_t name[VFS_MAX_NAME], size[128] = L"", when[VFS_MAX_NAME];
    sh_format_entry_name(stat_layout, name, VFS_MAX_NAME, current, upper_folders);
    uint64_t bytes = vfs_entry_size(stat_layout, current);
    // The size may stay empty, but both tabs are written all the same, so the three fields keep
    // their places.
    if (!(vfs_entry_is_dir(stat_layout, current) && bytes == 0) && bytes != VFS_SIZE_UNKNOWN)
      sh_format_size(bytes, size, 128, digits, 1);
    sh_format_entry_column(stat_layout, when, VFS_MAX_NAME, SH_COLUMN_MODIFIED, current, 0,
                           upper_folders, utc, relative, folder_creation, 1, 0);
    WideOut w{out, capacity};
    w.put(name);
    w.put(L'\t');
    w.put(size);
    w.put(L'\t');
    w.put(when);
    return w.finish();
  }
  return 0;
}

size_t sh_format_attribute_warning(uint32_t stat_layout, const vfs_entry* entry, wchar_t* out,
                                   size_t capacity, const sh_warning_texts* texts) {
  if (!out || capacity == 0) return 0;
  out[0] = 0;
  if (!texts) return 0;
  // A stat entry has no system mark, so system keeps its false there.
  bool read_only, system = false, hidden;
  if (stat_layout == VFS_LAYOUT_STAT) {
    read_only = (entry->st.mode & VFS_MODE_WRITABLE) == 0;
    hidden = is_hidden_name(entry->name);
  } else {
    read_only = entry->dos.attrib & VFS_ATTR_READONLY;
    system = entry->dos.attrib & VFS_ATTR_SYSTEM;
    hidden = entry->dos.attrib & VFS_ATTR_HIDDEN;
  }
  std::wstring marks;
  auto add = [&marks](bool on, const wchar_t* word) {
    if (!on) return;
    if (!marks.empty()) marks += L" + ";
    marks += word ? word : L"";
  };
  add(read_only, texts->read_only);
  add(system, texts->system);
  add(hidden, texts->hidden);
  // Without marks both arguments are empty and the question closes up around them. marks must stay
  // unchanged until format_message returns, because an argument points into it.
  Arg args[] = {text_arg(marks.empty() ? L"" : texts->marked), text_arg(marks.c_str())};
  return format_message(out, capacity, texts->question, args, 2);
}
