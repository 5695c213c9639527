// Directory entries in their two layouts, DOS date and time, narrow/wide
// name conversion and the stock finder over find callbacks.
#include "filesystem/vfs_entry.h"

#include <langinfo.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "platform/fsname.h"

// ---------------------------------------------------------------------------
// Layout views

bool vfs_entry_is_dir(uint32_t layout, const vfs_entry_fields* e) {
  // The type is a field of several bits, so it is masked out and compared whole instead of being
  // tested like a flag.
  if (layout == VFS_LAYOUT_STAT) return (e->st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_DIR;
  return (e->dos.attrib & VFS_ATTR_DIRECTORY) != 0;
}

bool vfs_entry_is_writable(uint32_t layout, const vfs_entry_fields* e) {
  // The two layouts state this the opposite way round: one has a bit that grants writing, the
  // other a bit that forbids it.
  if (layout == VFS_LAYOUT_STAT) return (e->st.mode & VFS_MODE_WRITABLE) != 0;
  return (e->dos.attrib & VFS_ATTR_READONLY) == 0;
}

uint64_t vfs_entry_size(uint32_t layout, const vfs_entry_fields* e) {
  return layout == VFS_LAYOUT_STAT ? e->st.size : e->dos.size;
}

bool vfs_entry_size_known(uint32_t layout, const vfs_entry_fields* e) {
  return vfs_entry_size(layout, e) != VFS_SIZE_UNKNOWN;
}

uint64_t vfs_entry_counted_size(uint32_t layout, const vfs_entry_fields* e) {
  uint64_t size = vfs_entry_size(layout, e);
  return size == VFS_SIZE_UNKNOWN ? 0 : size;
}

void vfs_entry_set_size(uint32_t layout, vfs_entry_fields* e, uint64_t size) {
  if (layout == VFS_LAYOUT_STAT)
    e->st.size = size;
  else
    e->dos.size = size;
}

vfs_time vfs_entry_mtime(uint32_t layout, const vfs_entry_fields* e) {
  return layout == VFS_LAYOUT_STAT ? e->st.mtime : e->dos.time_write;
}

// ---------------------------------------------------------------------------
// Conversions

void vfs_entry_convert(vfs_entry_fields* e, uint32_t from_layout, uint32_t to_layout) {
  // This early return also preserves the full attributes or mode, which the conversions below
  // reduce to the directory mark.
  if (from_layout == to_layout) return;
  if (to_layout == VFS_LAYOUT_STAT) {
    // Both layouts occupy the same storage, so the old view is copied out before the clearing and
    // the writes overwrite it.
    const vfs_entry_dos dos = e->dos;
    std::memset(&e->st, 0, sizeof e->st);
    e->st.size = dos.size;
    e->st.atime = dos.time_access;
    e->st.mtime = dos.time_write;
    e->st.ctime = dos.time_create;
    e->st.mode = (dos.attrib & VFS_ATTR_DIRECTORY) ? uint32_t{VFS_MODE_DIR} : 0u;
  } else {
    const vfs_entry_stat st = e->st;
    std::memset(&e->dos, 0, sizeof e->dos);
    const bool dir = (st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_DIR;
    // Only the directory type crosses over; ids, link count and permission bits have no place in
    // the DOS view and are gone after a round trip.
    e->dos.attrib = dir ? uint32_t{VFS_ATTR_DIRECTORY} : 0u;
    e->dos.time_create = st.ctime;
    e->dos.time_access = st.atime;
    e->dos.time_write = st.mtime;
    e->dos.size = st.size;
  }
}

namespace {

// UTF-8 stands in for the "C" locale, whose plain ASCII would lose every
// name with a non-ASCII character.
bool locale_is_utf8_or_c() {
  // The answer follows the program's current LC_CTYPE locale, so it is asked anew on each
  // conversion.
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset) return true;
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0 ||
         std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0;
}

// Length of the longest prefix of a UTF-8 string that is at most limit bytes
// and does not end inside a multibyte sequence.
size_t utf8_cut(const std::string& s, size_t limit) {
  if (s.size() <= limit) return s.size();
  // s[n] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut lies
  // inside a character and moves back. For "aé", bytes 61 C3 A9, and limit 2, s[2] is A9, so n
  // drops to 1, where C3 starts a character, and only "a" is kept.
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

std::wstring locale_to_wide(const char* text) {
  std::wstring out;
  std::mbstate_t state{};
  const char* p = text;
  size_t left = std::strlen(text);
  while (left > 0) {
    wchar_t wc;
    size_t n = std::mbrtowc(&wc, p, left, &state);
    // -1 means an invalid sequence, -2 one cut off by the end of the text. Either way a single
    // byte is consumed, so decoding can pick up again at the very next one.
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      // A byte the locale cannot read is kept the way file names keep it.
      out.push_back(static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(*p)));
      // The state is unspecified after an error and holds half a character after a cut-off one; a
      // fresh state keeps that from spoiling the next character.
      state = std::mbstate_t{};
      ++p, --left;
      continue;
    }
    if (n == 0) break;
    out.push_back(wc);
    p += n, left -= n;
  }
  return out;
}

std::string locale_to_narrow(const wchar_t* text) {
  std::string out;
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  for (const wchar_t* p = text; *p; ++p) {
    uint32_t c = static_cast<uint32_t>(*p);
    // Undoes the mapping of locale_to_wide for bytes from 0x80 up: U+DCE9 goes back to the single
    // byte E9 without passing through the locale.
    if (c >= 0xDC80 && c <= 0xDCFF) {
      out.push_back(static_cast<char>(c - 0xDC00));
      continue;
    }
    size_t n = std::wcrtomb(buf, *p, &state);
    // A character the locale cannot express costs one '?', and the conversion goes on.
    if (n == static_cast<size_t>(-1)) {
      out.push_back('?');
      state = std::mbstate_t{};
      continue;
    }
    out.append(buf, n);
  }
  return out;
}

}  // namespace

size_t vfs_narrow_to_wide(const char* text, wchar_t* out, size_t capacity) {
  if (!text) text = "";
  std::wstring wide = locale_is_utf8_or_c() ? pvx_name_from_native(text) : locale_to_wide(text);
  if (out && capacity > 0) {
    // A text exactly as long as the capacity is cut too, because the terminator needs a place:
    // five characters with capacity 5 store four and return 5. A result of at least capacity
    // therefore tells the caller of a cut.
    size_t n = wide.size() < capacity ? wide.size() : capacity - 1;
    wide.copy(out, n);
    out[n] = L'\0';
  }
  return wide.size();
}

size_t vfs_wide_to_narrow(const wchar_t* text, char* out, size_t capacity) {
  if (!text) text = L"";
  bool utf8 = locale_is_utf8_or_c();
  std::string narrow = utf8 ? pvx_name_to_native(text) : locale_to_narrow(text);
  if (out && capacity > 0) {
    size_t n = narrow.size() < capacity ? narrow.size() : capacity - 1;
    if (utf8) n = utf8_cut(narrow, n);
    // In other multibyte locales the cut is made at a character start by
    // converting the characters one at a time.
    else if (n < narrow.size() && MB_CUR_MAX > 1) {
      // Measures how many whole characters fit in n bytes by encoding them again from the start.
      // Only the length of kept is used; the bytes handed out come from narrow.
      std::string kept;
      std::mbstate_t state{};
      char buf[MB_LEN_MAX];
      for (const wchar_t* p = text; *p; ++p) {
        size_t k = std::wcrtomb(buf, *p, &state);
        // A character that fails here takes one byte in narrow as well, either '?' or a restored
        // stray byte, so the count stays in step.
        if (k == static_cast<size_t>(-1)) k = 1;
        if (kept.size() + k > n) break;
        kept.append(buf, k);
      }
      n = kept.size();
    }
    narrow.copy(out, n);
    out[n] = '\0';
  }
  return narrow.size();
}

void vfs_entry_from_ansi(vfs_entry* e, const vfs_entry_a* narrow) {
  std::memcpy(&e->st, &narrow->st, sizeof e->st);  // the whole fixed part
  // The returned length is ignored, so a name too long for the entry is shortened silently.
  vfs_narrow_to_wide(narrow->name, e->name, VFS_MAX_NAME);
}

void vfs_entry_stat_from_ansi(vfs_entry* e, const vfs_entry_a* narrow) {
  // Both layouts share the record's fixed part, so one copy serves both.
  vfs_entry_from_ansi(e, narrow);
}

namespace {

// A template because the wide and the narrow entry share these fields but are separate types. The
// result is always in the DOS layout, whatever layout the file system lists in.
template <class Entry>
void fixed_part_from_header(Entry* e, const vfs_archive_header* header) {
  std::memset(&e->st, 0, sizeof e->st);
  e->dos.attrib = header->attributes;
  // The header carries a single time, which has to serve for all three.
  e->dos.time_create = e->dos.time_access = e->dos.time_write = header->time;
  e->dos.size = header->size;
}

}  // namespace

void vfs_entry_from_header(vfs_entry* e, const vfs_archive_header* header) {
  fixed_part_from_header(e, header);
  vfs_narrow_to_wide(header->name, e->name, VFS_MAX_NAME);
}

void vfs_entry_from_header_ansi(vfs_entry_a* e, const vfs_archive_header* header) {
  fixed_part_from_header(e, header);
  // No conversion happens here: the name keeps the header's bytes, bounded so that the terminator
  // still fits.
  size_t n = strnlen(header->name, VFS_MAX_NAME - 1);
  std::memcpy(e->name, header->name, n);
  e->name[n] = '\0';
}

// Reads the DOS view, so an entry in the stat layout must go through vfs_entry_convert first. Of
// the three times only the write time is kept.
int vfs_entry_to_header(vfs_archive_header* header, const vfs_entry* e) {
  header->attributes = e->dos.attrib;
  header->time = e->dos.time_write;
  header->size = e->dos.size;
  // The converter returns the full length, so a value that reaches the array size means a
  // shortened name. It is emptied, since a cut name could pass for another member's.
  if (vfs_wide_to_narrow(e->name, header->name, sizeof header->name) >= sizeof header->name) {
    header->name[0] = '\0';
    return -1;
  }
  return 0;
}

namespace {

template <class T>
int order(T a, T b) {
  // Compares instead of subtracting, because a difference of unsigned or 64-bit fields could wrap
  // or lose its sign in an int.
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// Field by field in record order: the padding bytes of the record hold no
// data and must not decide an order.
int vfs_entry_compare(uint32_t layout, const vfs_entry* a, const vfs_entry* b) {
  int r;
  if (layout == VFS_LAYOUT_STAT) {
    const vfs_entry_stat &x = a->st, &y = b->st;
    // Each step stores its result in r and the chain stops at the first non-zero one. If all
    // fields agree, r is 0 and the name decides. Both entries must be in the given layout.
    if ((r = order(x.dev, y.dev)) || (r = order(x.ino, y.ino)) || (r = order(x.mode, y.mode)) ||
        (r = order(x.nlink, y.nlink)) || (r = order(x.uid, y.uid)) || (r = order(x.gid, y.gid)) ||
        (r = order(x.rdev, y.rdev)) || (r = order(x.size, y.size)) ||
        (r = order(x.atime, y.atime)) || (r = order(x.mtime, y.mtime)) ||
        (r = order(x.ctime, y.ctime)))
      return r;
  } else {
    const vfs_entry_dos &x = a->dos, &y = b->dos;
    if ((r = order(x.attrib, y.attrib)) || (r = order(x.time_create, y.time_create)) ||
        (r = order(x.time_access, y.time_access)) || (r = order(x.time_write, y.time_write)) ||
        (r = order(x.size, y.size)))
      return r;
  }
  r = std::wcscmp(a->name, b->name);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// DOS date and time

namespace {

// The DOS value of a calendar time, or 0 when the year is outside the
// format's 1980 to 2107.
uint32_t dos_from_tm(const struct tm& t) {
  // tm_year counts from 1900. 0 is free to mean failure, since a real date has a month and a day
  // of at least 1.
  if (t.tm_year < 80 || t.tm_year > 80 + 127) return 0;
  // 15 March 2024, 10:30:45 packs year 44, month 3, day 15 into 0x586F and hour 10, minute 30,
  // half-seconds 22 into 0x53D6, giving 0x586F53D6. The odd second is lost.
  return static_cast<uint32_t>(t.tm_year - 80) << 25 | static_cast<uint32_t>(t.tm_mon + 1) << 21 |
         static_cast<uint32_t>(t.tm_mday) << 16 | static_cast<uint32_t>(t.tm_hour) << 11 |
         static_cast<uint32_t>(t.tm_min) << 5 | static_cast<uint32_t>(t.tm_sec / 2);
}

uint32_t dos_from_time(vfs_time time, int utc) {
  time_t tt = static_cast<time_t>(time);
  struct tm t;
  if (!(utc ? gmtime_r(&tt, &t) : localtime_r(&tt, &t))) return 0;
  return dos_from_tm(t);
}

}  // namespace

uint32_t vfs_time_to_dos(vfs_time time, int utc) {
  // A time the format cannot hold (before 1980, after 2107) is replaced by
  // the current time.
  uint32_t dos = dos_from_time(time, utc);
  if (dos == 0) dos = dos_from_time(static_cast<vfs_time>(std::time(nullptr)), utc);
  return dos;
}

// Reads the value as local time, so it reverses vfs_time_to_dos only when that ran with utc 0.
// Fields are not checked: mktime carries out-of-range ones over, so 0 (month 0, day 0) becomes 30
// November 1979.
vfs_time vfs_dos_to_time(uint32_t dos) {
  struct tm t {};
  t.tm_sec = static_cast<int>(dos & 0x1F) * 2;
  t.tm_min = static_cast<int>((dos >> 5) & 0x3F);
  t.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
  t.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
  t.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
  t.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
  // Lets mktime work out whether summer time applied on that date; a fixed 0 would shift summer
  // times by an hour.
  t.tm_isdst = -1;
  return static_cast<vfs_time>(mktime(&t));
}

vfs_time vfs_dos_date_time_to_time(uint16_t date, uint16_t time) {
  // The cast comes before the shift because a 16-bit date would otherwise be promoted to a signed
  // int, which dates from 0x8000 up would overflow.
  return vfs_dos_to_time(static_cast<uint32_t>(date) << 16 | time);
}

// ---------------------------------------------------------------------------
// The stock finder

namespace {

struct callback_finder_data {
  void* handle;
  vfs_find_callbacks callbacks;
};

int callback_finder_next(vfs_finder* finder, vfs_entry* out) {
  auto* data = static_cast<callback_finder_data*>(finder->data);
  int r = data->callbacks.next(data->handle, out);
  if (r == 0) return 0;
  // Both the end and an error return -1; the failed flag is what lets a caller tell them apart.
  if (r == VFS_FIND_FAILED) finder->failed = 1;
  return -1;
}

void callback_finder_close(vfs_finder** finder) {
  if (!finder || !*finder) return;
  vfs_finder* f = *finder;
  *finder = nullptr;
  auto* data = static_cast<callback_finder_data*>(f->data);
  if (data) {
    // The callback runs before data is freed, as it receives the address of the handle stored
    // there.
    if (data->callbacks.close) data->callbacks.close(&data->handle);
    std::free(data);
  }
  std::free(f->path);
  std::free(f);
}

wchar_t* wide_dup(const wchar_t* text) {
  size_t n = std::wcslen(text) + 1;
  auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
  if (copy) std::wmemcpy(copy, text, n);
  return copy;
}

}  // namespace

vfs_finder* vfs_finder_from_callbacks(vfs_fs* fs, const wchar_t* path,
                                      const vfs_find_callbacks* callbacks) {
  auto* finder = static_cast<vfs_finder*>(std::calloc(1, sizeof(vfs_finder)));
  auto* data = static_cast<callback_finder_data*>(std::calloc(1, sizeof(callback_finder_data)));
  wchar_t* path_copy = path ? wide_dup(path) : nullptr;
  // A null path is allowed, so only a path that was given and could not be copied counts as out of
  // memory. Everything is allocated before first is called, so no failure here leaves an
  // enumeration open.
  if (!finder || !data || (path && !path_copy)) {
    std::free(finder), std::free(data), std::free(path_copy);
    return nullptr;
  }
  data->callbacks = *callbacks;
  // first is handed the finder's own copy of the callbacks, which stays in place until the finder
  // is closed, unlike the caller's table.
  data->handle = data->callbacks.first(&data->callbacks, path);
  // Without a handle there is nothing to close, so the close callback is not called.
  if (!data->handle) {
    std::free(finder), std::free(data), std::free(path_copy);
    return nullptr;
  }
  // From here on the finder owns the path copy and data, and callback_finder_close frees both; fs
  // is only referred to.
  finder->path = path_copy;
  finder->fs = fs;
  finder->next = callback_finder_next;
  finder->close = callback_finder_close;
  finder->data = data;
  return finder;
}
