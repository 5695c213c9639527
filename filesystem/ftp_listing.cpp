// FTP listing lines. Each style is recognised by the line's first character
// (and, for VMS, by a ';' version mark); everything else is refused.
#include "filesystem/ftp_listing.h"

#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "platform/fsname.h"

namespace {

// Dates of a year-less Unix listing lie less than this before now.
const vfs_time kYearWindow = 350LL * 24 * 3600;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Decimal digits, all of them; false for none or anything else. Values that
// overflow are refused too.
bool parse_number(const char* p, size_t n, uint64_t* value) {
  if (n == 0) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!is_digit(p[i])) return false;
    uint64_t d = static_cast<uint64_t>(p[i] - '0');
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  *value = v;
  return true;
}

// 1-12 for a three-letter English month name in any case, else 0.
int month_of(const char* p, size_t n) {
  static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
  if (n != 3) return 0;
  for (int m = 0; m < 12; ++m)
    if (lower(p[0]) == names[m][0] && lower(p[1]) == names[m][1] && lower(p[2]) == names[m][2])
      return m + 1;
  return 0;
}

// Local midnight of a date, daylight saving decided by the C library.
vfs_time local_midnight(int year, int month, int day) {
  struct tm t;
  memset(&t, 0, sizeof t);
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_isdst = -1;
  return static_cast<vfs_time>(mktime(&t));
}

// The year that puts the date less than 350 days before now (dates ahead of
// now are taken too): tried from last year on; 0 when none fits.
int guess_year(int month, int day, vfs_time now) {
  time_t seconds = static_cast<time_t>(now);
  struct tm utc;
  if (!gmtime_r(&seconds, &utc)) return 0;
  int current = utc.tm_year + 1900;
  for (int year = current - 1; year <= current + 99; ++year)
    if (now - local_midnight(year, month, day) < kYearWindow) return year;
  return 0;
}

// Hours and minutes "h:mm" or "hh:mm".
bool parse_clock(const char* p, size_t n, int* hours, int* minutes) {
  if (n != 4 && n != 5) return false;
  size_t colon = n - 3;
  if (p[colon] != ':') return false;
  uint64_t h, m;
  if (!parse_number(p, colon, &h) || !parse_number(p + colon + 1, 2, &m)) return false;
  if (h > 23 || m > 59) return false;
  *hours = static_cast<int>(h);
  *minutes = static_cast<int>(m);
  return true;
}

// '+' facts, ',' after each, a tab, then the name.
int parse_eplf(ftp_parse_result* r, const char* line, size_t length) {
  size_t i = 1;
  while (i < length) {
    if (line[i] == '\t') {
      r->name = line + i + 1;
      r->name_length = length - i - 1;
      return 1;
    }
    size_t end = i;
    while (end < length && line[end] != ',' && line[end] != '\t') ++end;
    if (end == length) return 0;  // no tab: no name
    if (line[end] == '\t') {      // a fact not ended by ',' counts for nothing
      i = end;
      continue;
    }
    const char* fact = line + i;
    size_t n = end - i;
    uint64_t value;
    if (n > 0) {
      switch (fact[0]) {
        case '/': r->is_dir = 1; break;
        case 'r': r->is_file = 1; break;
        case 's':
          if (parse_number(fact + 1, n - 1, &value)) {
            r->size_known = 1;
            r->size = value;
          }
          break;
        case 'm':
          if (parse_number(fact + 1, n - 1, &value) && value <= INT64_MAX) {
            r->time_kind = FTP_TIME_EXACT;
            r->time = static_cast<vfs_time>(value);
          }
          break;
        case 'i':
          r->id_known = 1;
          r->id = fact + 1;
          r->id_length = n - 1;
          break;
        default: break;
      }
    }
    i = end + 1;
  }
  return 0;
}

// Unix long listing: permissions, links, owner, [group,] size, month, day,
// time or year, name.
int parse_unix(ftp_parse_result* r, const char* line, size_t length, vfs_time now) {
  switch (line[0]) {
    case 'd': r->is_dir = 1; break;
    case '-': r->is_file = 1; break;
    case 'l':
      r->is_dir = 1;
      r->is_file = 1;
      r->is_link = 1;
      break;
    default: break;
  }
  enum { kPerms, kLinks, kOwner, kSizeCandidate, kSizeOrMonth, kDay, kTimeOrYear };
  int state = kPerms;
  int month = 0, day = 0;
  size_t i = 0;
  while (i < length) {
    while (i < length && line[i] == ' ') ++i;
    if (i == length) break;
    size_t start = i;
    while (i < length && line[i] != ' ') ++i;
    const char* f = line + start;
    size_t n = i - start;
    uint64_t value;
    switch (state) {
      case kPerms: state = kLinks; break;
      case kLinks:
        // Some servers write "folder" where the link count stands.
        state = (n == 6 && f[0] == 'f') ? kSizeCandidate : kOwner;
        break;
      case kOwner: state = kSizeCandidate; break;
      case kSizeCandidate:
        if (parse_number(f, n, &value)) {
          r->size_known = 1;
          r->size = value;
        }
        state = kSizeOrMonth;
        break;
      case kSizeOrMonth:
        if ((month = month_of(f, n)) != 0) {
          state = kDay;
        } else if (parse_number(f, n, &value)) {
          // The field before was the group.
          r->size_known = 1;
          r->size = value;
        } else {
          return 0;
        }
        break;
      case kDay:
        if (!parse_number(f, n, &value) || value < 1 || value > 31) return 0;
        day = static_cast<int>(value);
        state = kTimeOrYear;
        break;
      case kTimeOrYear: {
        int hours, minutes;
        if (parse_clock(f, n, &hours, &minutes)) {
          int year = guess_year(month, day, now);
          if (year) {
            r->time_kind = FTP_TIME_MINUTE;
            r->time = local_midnight(year, month, day) + hours * 3600 + minutes * 60;
          }
        } else if (n >= 4 && parse_number(f, n, &value) && value < 100000) {
          r->time_kind = FTP_TIME_DAY;
          r->time = local_midnight(static_cast<int>(value), month, day);
        } else {
          return 0;
        }
        // The name is everything after the one blank that follows.
        if (i >= length) return 0;
        r->name = line + i + 1;
        r->name_length = length - i - 1;
        if (line[0] == 'l' && length > 3) {
          for (size_t k = 0; k + 4 <= r->name_length; ++k) {
            if (memcmp(r->name + k, " -> ", 4) == 0) {
              r->link_target = r->name + k + 4;
              r->link_target_length = r->name_length - k - 4;
              r->name_length = k;
              break;
            }
          }
        }
        if ((line[1] == ' ' || line[1] == '[') && r->name_length >= 3 &&
            memcmp(r->name, "   ", 3) == 0) {
          r->name += 3;
          r->name_length -= 3;
        }
        return 1;
      }
    }
  }
  return 0;
}

// VMS: NAME.EXT;VERSION  blocks  DD-MON-YYYY HH:MM ...
int parse_vms(ftp_parse_result* r, const char* line, size_t length, size_t semicolon) {
  r->name = line;
  r->name_length = semicolon;
  if (semicolon >= 4 && memcmp(line + semicolon - 4, ".DIR", 4) == 0) {
    r->is_dir = 1;
    r->name_length -= 4;
  } else {
    r->is_file = 1;
  }
  size_t i = semicolon;
  while (i < length && line[i] != ' ') ++i;
  while (i < length && line[i] == ' ') ++i;
  while (i < length && line[i] != ' ') ++i;
  while (i < length && line[i] == ' ') ++i;
  // day-MONTH-year hours:minutes; without a readable date the time stays unknown.
  size_t start = i;
  while (i < length && is_digit(line[i])) ++i;
  uint64_t day, year, h, m;
  if (!parse_number(line + start, i - start, &day) || i >= length || line[i] != '-') return 1;
  int month = i + 4 < length && line[i + 4] == '-' ? month_of(line + i + 1, 3) : 0;
  if (!month) return 1;
  i += 5;
  start = i;
  while (i < length && is_digit(line[i])) ++i;
  if (!parse_number(line + start, i - start, &year) || year > 99999) return 1;
  while (i < length && line[i] == ' ') ++i;
  start = i;
  while (i < length && is_digit(line[i])) ++i;
  if (!parse_number(line + start, i - start, &h) || i >= length || line[i] != ':') return 1;
  ++i;
  start = i;
  while (i < length && is_digit(line[i])) ++i;
  if (!parse_number(line + start, i - start, &m) || h > 23 || m > 59 || day < 1 || day > 31)
    return 1;
  r->time_kind = FTP_TIME_MINUTE;
  r->time = local_midnight(static_cast<int>(year), month, static_cast<int>(day)) +
            static_cast<vfs_time>(h * 3600 + m * 60);
  return 1;
}

// MS-DOS: MM-DD-YY  HH:MMAM  <DIR>|size  name
int parse_dos(ftp_parse_result* r, const char* line, size_t length) {
  size_t i = 0;
  uint64_t v[3];
  for (int k = 0; k < 3; ++k) {
    size_t start = i;
    while (i < length && is_digit(line[i])) ++i;
    if (!parse_number(line + start, i - start, &v[k])) return 0;
    if (k < 2) {
      if (i >= length || line[i] != '-') return 0;
      ++i;
    }
  }
  uint64_t month = v[0], day = v[1], year = v[2];
  if (year < 50)
    year += 2000;
  else if (year < 1000)
    year += 1900;
  if (month < 1 || month > 12 || day < 1 || day > 31 || year > 99999) return 0;
  while (i < length && line[i] == ' ') ++i;
  size_t start = i;
  uint64_t hours, minutes;
  while (i < length && is_digit(line[i])) ++i;
  if (!parse_number(line + start, i - start, &hours) || i >= length || line[i] != ':') return 0;
  start = ++i;
  while (i < length && is_digit(line[i])) ++i;
  if (!parse_number(line + start, i - start, &minutes)) return 0;
  if (i + 2 > length || (line[i + 1] != 'M' && line[i + 1] != 'm')) return 0;
  char half = lower(line[i]);
  if (half != 'a' && half != 'p') return 0;
  if (hours > 12 || minutes > 59) return 0;
  if (hours == 12) hours = 0;
  if (half == 'p') hours += 12;
  i += 2;
  while (i < length && line[i] == ' ') ++i;
  start = i;
  while (i < length && line[i] != ' ') ++i;
  if (i == start) return 0;
  if (line[start] == '<') {
    r->is_dir = 1;
  } else {
    uint64_t size;
    if (!parse_number(line + start, i - start, &size)) return 0;
    r->is_file = 1;
    r->size_known = 1;
    r->size = size;
  }
  while (i < length && line[i] == ' ') ++i;
  r->name = line + i;
  r->name_length = length - i;
  r->time_kind = FTP_TIME_MINUTE;
  r->time = local_midnight(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)) +
            static_cast<vfs_time>(hours * 3600 + minutes * 60);
  return 1;
}

}  // namespace

int ftp_parse_line_at(ftp_parse_result* r, const char* line, size_t length, vfs_time now) {
  if (!r || !line) return 0;
  memset(r, 0, sizeof *r);
  if (length < 2) return 0;
  switch (line[0]) {
    case '+': return parse_eplf(r, line, length);
    case '-':
    case 'b':
    case 'c':
    case 'd':
    case 'l':
    case 'p':
    case 's': return parse_unix(r, line, length, now);
    default: break;
  }
  // VMS names hold no blanks; a ';' after a blank belongs to another style's
  // file name.
  const char* semicolon = static_cast<const char*>(memchr(line, ';', length));
  if (semicolon && !memchr(line, ' ', static_cast<size_t>(semicolon - line)))
    return parse_vms(r, line, length, static_cast<size_t>(semicolon - line));
  if (!is_digit(line[0])) return 0;
  return parse_dos(r, line, length);
}

int ftp_parse_line(ftp_parse_result* result, const char* line, size_t length) {
  return ftp_parse_line_at(result, line, length, static_cast<vfs_time>(time(nullptr)));
}

int vfs_ftp_entry_from_bytes(vfs_entry* out, const char* line, size_t length, vfs_time now) {
  if (!out) return 0;
  memset(out, 0, sizeof *out);
  ftp_parse_result r;
  if (!ftp_parse_line_at(&r, line, length, now)) return 0;
  if (pvx_name_from_native(r.name, r.name_length, out->name, VFS_MAX_NAME) < 0) {
    out->name[0] = 0;
    return 0;
  }
  if (r.is_link) {
    // What the link leads to is the server's to resolve (the driver's stat
    // asks); the listing alone must never make it a folder to walk into.
    out->st.mode = VFS_MODE_LINK;
    out->st.size = VFS_SIZE_UNKNOWN;
  } else {
    out->st.mode = r.is_dir ? static_cast<uint32_t>(VFS_MODE_DIR) : 0u;
    out->st.size = r.is_dir ? 0 : r.size_known ? r.size : VFS_SIZE_UNKNOWN;
  }
  vfs_time t = r.time_kind != FTP_TIME_NONE ? r.time : 0;
  out->st.atime = out->st.mtime = out->st.ctime = t;
  return 1;
}

int vfs_ftp_entry_from_line(vfs_entry* out, const wchar_t* line) {
  if (!out || !line) return 0;
  std::string bytes = pvx_name_to_native(line);
  if (bytes.empty() && line[0]) {
    memset(out, 0, sizeof *out);
    return 0;
  }
  return vfs_ftp_entry_from_bytes(out, bytes.data(), bytes.size(),
                                  static_cast<vfs_time>(time(nullptr)));
}
