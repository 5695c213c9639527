// A packer plug-in for the tests. Its archives are text: a line "TPK", then
// per member "D <name>" for a folder or "F <size> <name>" followed by the
// member's bytes. It lists, extracts (one member at a time or streamed) and
// packs, and appends each call that matters to the file named by
// PVX_TEST_PACKER_LOG. Built three ways: with the wide and the narrow entry
// points, with the narrow ones only (TEST_ANSI_ONLY, and then without
// CanYouHandleThisFile), and without ProcessFile (TEST_NO_PROCESS).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/plugin_api.h"

// C linkage keeps each name unmangled so that it can be looked up by its plain spelling, and
// default visibility exports it even if the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Does nothing when the variable is unset. The file is opened for appending and closed again on
// each call, so a line is on disk by the time the call returns.
void log_line(const std::string& line) {
  const char* path = getenv("PVX_TEST_PACKER_LOG");
  if (!path) return;
  if (FILE* f = fopen(path, "a")) {
    fprintf(f, "%s\n", line.c_str());
    fclose(f);
  }
}

// UTF-16 to UTF-8, one unit at a time; null gives an empty string. U+00E9 becomes C3 A9, and
// U+20AC becomes E2 82 AC. Each half of a surrogate pair becomes three bytes of its own, which
// widen() turns back into the same unit.
std::string narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    const uint32_t c = *s;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The reverse of narrow(). It stops one unit short of the capacity to leave room for the
// terminator, so longer names are cut; the capacity must be at least 1. E2 82 AC gives (2 << 12) |
// (2 << 6) | 0x2C = 0x20AC.
void widen(const std::string& s, char16_t* out, size_t capacity) {
  size_t n = 0;
  for (size_t i = 0; i < s.size() && n + 1 < capacity;) {
    const unsigned char c = s[i];
    uint32_t u = c;
    if (c >= 0xE0 && i + 2 < s.size()) {
      u = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      i += 3;
    } else if (c >= 0xC0 && i + 1 < s.size()) {
      u = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      i += 2;
    } else {
      ++i;
    }
    out[n++] = static_cast<char16_t>(u);
  }
  out[n] = 0;
}

// One record's line. A folder keeps size 0, since no bytes follow its line.
struct member {
  bool folder = false;
  uint64_t size = 0;
  std::string name;
};

// Reads the next record's line; false at the end.
bool next_member(FILE* f, member* m) {
  char line[2048];
  if (!fgets(line, sizeof line, f)) return false;
  size_t length = strlen(line);
  if (length && line[length - 1] == '\n') line[--length] = 0;
  if (line[0] == 'D' && line[1] == ' ') {
    *m = member{true, 0, line + 2};
    return true;
  }
  unsigned long long size = 0;
  int used = 0;
  // %n is not counted in the result, hence the 1. For "F 12 a b.txt", used is 5, so the name is
  // the whole rest of the line, inner spaces included. A line of neither form ends the listing
  // just as the end of the file does.
  if (sscanf(line, "F %llu %n", &size, &used) != 1) return false;
  *m = member{false, size, line + used};
  return true;
}

// The handle given to the caller: made by open_path() and freed by close_archive(). The position
// in f is shared state: read_header() expects it at a record's line and leaves it at that member's
// data, which process() must then consume.
struct archive {
  FILE* f;
  int mode;
  int index;  // of the member whose header was read last
  member current;
  bool pending;  // a header read whose data is not yet passed
  // Kept so that UnpackOpenW() can open the file a second time.
  std::string path;
};

// Set for the whole library, not per archive: the setters ignore their handle argument. pack()
// calls the one that matches the kind of list it was given.
wcx_process_data_fn g_narrowProc = nullptr;
wcx_process_data_w_fn g_wideProc = nullptr;

// Null both for a file that cannot be opened and for one without the magic line. On success the
// file stands just after those 4 bytes, at the first record; index starts at -1 so that the first
// header read makes it 0.
void* open_path(const std::string& path, int mode) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  char magic[5] = {};
  if (fread(magic, 1, 4, f) != 4 || memcmp(magic, "TPK\n", 4) != 0) {
    fclose(f);
    return nullptr;
  }
  log_line("open " + std::to_string(mode));
  return new archive{f, mode, -1, member{}, false, path};
}

int read_header(void* handle, member* m) {
  auto* a = static_cast<archive*>(handle);
  if (!next_member(a->f, &a->current)) return 10;  // the end of the archive
  ++a->index;
  a->pending = true;
  *m = a->current;
  return 0;
}

// Passes the data of the member whose header was read last, either skipping it or writing it to
// target. One call per header: a second one finds pending cleared and gets 21. The attribute is
// for the build without ProcessFile, where nothing calls this.
[[maybe_unused]] int process(void* handle, int operation, const std::string& target) {
  auto* a = static_cast<archive*>(handle);
  if (!a->pending) return 21;
  a->pending = false;
  const member& m = a->current;
  if (operation != WCX_EXTRACT || m.folder) {
    // Moves over the bytes so that the next read_header() starts at a record's line.
    if (!m.folder) fseek(a->f, static_cast<long>(m.size), SEEK_CUR);
    if (!m.folder) log_line("skip " + std::to_string(a->index));
    return 0;
  }
  log_line("extract " + std::to_string(a->index));
  FILE* out = fopen(target.c_str(), "wb");
  if (!out) return 15;
  std::vector<char> buffer(65536);
  uint64_t left = m.size;
  // A member of 70000 bytes takes two rounds, 65536 and then 4464. If the archive ends first, left
  // stays above 0 and the result is 12.
  while (left) {
    const size_t want = left < buffer.size() ? left : buffer.size();
    if (fread(buffer.data(), 1, want, a->f) != want) break;
    fwrite(buffer.data(), 1, want, out);
    left -= want;
  }
  fclose(out);
  return left ? 12 : 0;
}

int close_archive(void* handle) {
  auto* a = static_cast<archive*>(handle);
  fclose(a->f);
  delete a;
  log_line("close");
  return 0;
}

// Writes a new archive from the listed items. Only one of list and wlist is read, as wide_list
// says. Names are appended to src as they are, so src must end with a slash unless it is empty.
int pack(const std::string& packed, const std::string& src, const char* list, bool wide_list,
         const char16_t* wlist) {
  std::string names;
  std::vector<std::string> items;
  if (wide_list) {
    for (const char16_t* p = wlist; *p; p += std::char_traits<char16_t>::length(p) + 1)
      items.push_back(narrow(p));
  } else {
    // The list is strings laid end to end and closed by an empty one: "a\0b\0\0" gives a and b,
    // logged as "pack a,b".
    for (const char* p = list; *p; p += strlen(p) + 1) items.push_back(p);
  }
  for (const std::string& item : items) names += (names.empty() ? "" : ",") + item;
  log_line("pack " + names);
  FILE* out = fopen(packed.c_str(), "wb");
  if (!out) return 15;
  fputs("TPK\n", out);
  for (const std::string& item : items) {
    const std::string path = src + item;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      fprintf(out, "D %s\n", item.c_str());
      continue;
    }
    FILE* in = fopen(path.c_str(), "rb");
    if (!in) {
      fclose(out);
      return 14;
    }
    // Read whole before anything is written, because the size stands in front of the bytes.
    std::vector<char> data;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0)
      data.insert(data.end(), buffer, buffer + got);
    fclose(in);
    fprintf(out, "F %zu %s\n", data.size(), item.c_str());
    if (!data.empty()) fwrite(data.data(), 1, data.size(), out);
    // The callback hears of each file after its bytes are written, with the full source path and
    // the size; 0 from it stops the pack. Folders are not reported, and without a callback the
    // pack goes on.
    int go_on = 1;
    if (wide_list && g_wideProc) {
      char16_t name[WCX_NAME_MAX];
      widen(path, name, WCX_NAME_MAX);
      go_on = g_wideProc(name, static_cast<int>(data.size()));
    } else if (!wide_list && g_narrowProc) {
      std::vector<char> name(path.begin(), path.end());
      name.push_back(0);
      go_on = g_narrowProc(name.data(), static_cast<int>(data.size()));
    }
    if (!go_on) {
      fclose(out);
      return 21;  // stopped by the user
    }
  }
  // Buffered bytes may be written only here, so a failing close counts as a failed pack.
  return fclose(out) == 0 ? 0 : 14;
}

}  // namespace

// The narrow entry points.
EXPORT void* OpenArchive(wcx_open_data* d) {
  void* h = open_path(d->arc_name, d->open_mode);
  d->open_result = h ? 0 : 12;
  return h;
}
EXPORT int CloseArchive(void* h) { return close_archive(h); }
EXPORT int ReadHeader(void* h, wcx_header* header) {
  member m;
  const int r = read_header(h, &m);
  if (r) return r;
  snprintf(header->file_name, sizeof header->file_name, "%s", m.name.c_str());
  header->unp_size = static_cast<int32_t>(m.size);
  header->pack_size = static_cast<int32_t>(m.size);
  header->file_attr = m.folder ? 0x10 : 0x20;
  // Packed as years since 1980 (2025 gives 45), month, day, hour and minute; the low five bits,
  // for the seconds, stay 0.
  header->file_time =
      (45 << 25) | (6 << 21) | (15 << 16) | (12 << 11) | (30 << 5);  // 2025-06-15 12:30
  return 0;
}
#ifndef TEST_NO_PROCESS
EXPORT int ProcessFile(void* h, int operation, char* path, char* name) {
  std::string target = name ? name : "";
  // Path "/tmp/x" and name "a.txt" give "/tmp/x/a.txt". With a null or empty path, the name alone
  // is the target.
  if (path && *path) target = std::string(path) + "/" + target;
  return process(h, operation, target);
}
#endif
EXPORT int GetPackerCaps() { return WCX_CAPS_NEW | WCX_CAPS_OPTIONS; }
EXPORT void GetPackerFileExt(char* buffer, int size) { snprintf(buffer, size, "tpk"); }
EXPORT void SetProcessDataProc(void*, wcx_process_data_fn proc) { g_narrowProc = proc; }
EXPORT int PackFiles(const char* packed, const char*, const char* src, const char* list, int) {
  return pack(packed, src, list, false, nullptr);
}
#ifndef TEST_ANSI_ONLY
// Judges by content, not by extension. The call is logged whatever the answer, once the file could
// be opened.
EXPORT int CanYouHandleThisFile(const char* name) {
  FILE* f = fopen(name, "rb");
  if (!f) return 0;
  char magic[4] = {};
  const bool ok = fread(magic, 1, 4, f) == 4 && memcmp(magic, "TPK\n", 4) == 0;
  fclose(f);
  log_line("can-handle");
  return ok;
}

// The wide entry points.
EXPORT void* OpenArchiveW(wcx_open_data_w* d) {
  void* h = open_path(narrow(d->arc_name), d->open_mode);
  d->open_result = h ? 0 : 12;
  // Follows the "open" line from open_path(), so the log tells the wide entry point from the
  // narrow one.
  if (h) log_line("wide");
  return h;
}
EXPORT int CloseArchiveW(void* h) { return close_archive(h); }
EXPORT int ReadHeaderW(void* h, wcx_header_w* header) {
  member m;
  const int r = read_header(h, &m);
  if (r) return r;
  widen(m.name, header->file_name, WCX_NAME_MAX);
  header->unp_size = m.size;
  header->pack_size = m.size;
  header->file_attr = m.folder ? 0x10 : 0x20;
  header->file_time = 1700000000;
  return 0;
}
#ifndef TEST_NO_PROCESS
EXPORT int ProcessFileW(void* h, int operation, char16_t* path, char16_t* name) {
  std::string target = narrow(name);
  if (path && *path) target = narrow(path) + "/" + target;
  return process(h, operation, target);
}
#endif
EXPORT int GetPackerCapsW() { return WCX_CAPS_NEW | WCX_CAPS_OPTIONS; }
// Differs from the narrow answer, "tpk", so the result shows which entry point was asked.
EXPORT void GetPackerFileExtW(char16_t* buffer, int size) { widen("tpkw", buffer, size); }
EXPORT void SetProcessDataProcW(void*, wcx_process_data_w_fn proc) { g_wideProc = proc; }
EXPORT int CanYouHandleThisFileW(const char16_t* name) {
  return CanYouHandleThisFile(narrow(name).c_str());
}
EXPORT int PackFilesW(const char16_t* packed, const char16_t*, const char16_t* src,
                      const char16_t* list, int) {
  return pack(narrow(packed), narrow(src), nullptr, true, list);
}

// Streamed extraction: a stream of its own over the archive file.
struct stream {
  FILE* f;
  uint64_t left;
};
// Walks the records from the start, past the 4-byte magic line. For index 2 it reads three lines
// and skips the data of members 0 and 1, which leaves the file at the first byte of member 2. Only
// unp_size is filled in the header.
EXPORT void* UnpackOpenW(void* h, int index, wcx_header_w* header, void*) {
  auto* a = static_cast<archive*>(h);
  FILE* f = fopen(a->path.c_str(), "rb");
  if (!f) return nullptr;
  fseek(f, 4, SEEK_SET);
  member m;
  for (int i = 0; i <= index; ++i) {
    if (!next_member(f, &m)) {
      fclose(f);
      return nullptr;
    }
    if (i < index && !m.folder) fseek(f, static_cast<long>(m.size), SEEK_CUR);
  }
  header->unp_size = m.size;
  log_line("unpack-open " + std::to_string(index));
  return new stream{f, m.size};
}
// Never reads past the member into the next record's line. With 10 bytes left, reads of 4 return
// 4, 4, 2 and then 0. The log shows the size asked for, not the size returned.
EXPORT int64_t UnpackReadW(void* s, void* buffer, int64_t size) {
  auto* st = static_cast<stream*>(s);
  log_line("unpack-read " + std::to_string(size));
  const uint64_t want =
      static_cast<uint64_t>(size) < st->left ? static_cast<uint64_t>(size) : st->left;
  const size_t got = fread(buffer, 1, want, st->f);
  st->left -= got;
  return static_cast<int64_t>(got);
}
// Takes the address of the caller's handle and sets it to null after freeing the stream; the
// archive handle stays open.
EXPORT void UnpackCloseW(void** s) {
  auto* st = static_cast<stream*>(*s);
  fclose(st->f);
  delete st;
  *s = nullptr;
  log_line("unpack-close");
}
#endif
