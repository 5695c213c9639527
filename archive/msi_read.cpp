// libmsi underneath: one query over "_Streams" for the listing, and a query
// per open stream that holds its row, as each stream keeps its own reader.
#include "archive/msi_read.h"

#include <gio/gio.h>
#include <libmsi.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "archive/ole_read.h"
#include "filesystem/vfs_bytes.h"

struct msi_package {
  LibmsiDatabase* database;
};

struct msi_stream {
  msi_package* package;
  char* name;
  LibmsiQuery* query;
  LibmsiRecord* record;
  GInputStream* input;
  uint64_t size;
  uint64_t position;
};

namespace {

constexpr const char* kStreamsQuery = "SELECT `Name`, `Data` FROM `_Streams`";

// The size of a stream: by seeking where the stream allows it, else by
// reading it through. -1 when it cannot be had.
int64_t input_size(GInputStream* input) {
  if (G_IS_SEEKABLE(input) && g_seekable_can_seek(G_SEEKABLE(input))) {
    GSeekable* s = G_SEEKABLE(input);
    const goffset here = g_seekable_tell(s);
    if (g_seekable_seek(s, 0, G_SEEK_END, nullptr, nullptr)) {
      const goffset end = g_seekable_tell(s);
      if (g_seekable_seek(s, here, G_SEEK_SET, nullptr, nullptr)) return end;
    }
  }
  return -1;
}

struct row_cursor {
  LibmsiQuery* query = nullptr;
  explicit row_cursor(LibmsiDatabase* db) {
    query = libmsi_query_new(db, kStreamsQuery, nullptr);
    if (query && !libmsi_query_execute(query, nullptr, nullptr)) {
      g_object_unref(query);
      query = nullptr;
    }
  }
  ~row_cursor() {
    if (query) {
      libmsi_query_close(query, nullptr);
      g_object_unref(query);
    }
  }
  LibmsiRecord* fetch() { return query ? libmsi_query_fetch(query, nullptr) : nullptr; }
};

// A package's own stream names are stored packed: two characters of
// [0-9A-Za-z._] in one UTF-16 unit from U+3800, a lone one from U+4800, and
// a table's name after the mark U+4840. The packed name, in UTF-8, as the
// compound-file reader names it.
std::string packed_table_name(const char* name) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    if (c == '.') return 62;
    if (c == '_') return 63;
    return -1;
  };
  std::vector<unsigned> units{0x4840};
  for (const char* p = name; *p;) {
    const int first = digit(*p);
    const int second = p[1] ? digit(p[1]) : -1;
    if (first >= 0 && second >= 0) {
      units.push_back(0x3800 + first + (second << 6));
      p += 2;
    } else {
      units.push_back(first >= 0 ? 0x4800 + first : static_cast<unsigned char>(*p));
      ++p;
    }
  }
  std::string out;
  for (unsigned u : units) {  // all below U+10000, none a surrogate
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | u >> 6);
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::vector<unsigned char> read_stream(ole_file* file, const std::string& name, bool* found) {
  std::vector<unsigned char> bytes;
  ole_stream* s = ole_stream_open(file, name.c_str());
  *found = s != nullptr;
  if (!s) return bytes;
  bytes.resize(static_cast<size_t>(ole_stream_size(s)));
  size_t done = 0;
  while (done < bytes.size()) {
    const long got = ole_stream_read(s, bytes.data() + done, bytes.size() - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  ole_stream_close(&s);
  return bytes;
}

// Whether the string table can be loaded safely. Each entry of the string
// pool is a 16-bit length and a reference count; a string of 64 KiB or more
// takes two entries, the first with length 0. libmsi takes a long length as
// a signed number, so one with the top bit set makes it measure the string
// data with strlen, past its end; and a long entry cut off by the end of the
// pool makes it read past the pool.
bool string_table_is_sound(const char* native_path) {
  ole_file* file = ole_open_path(native_path);
  if (!file) return false;
  bool has_pool = false;
  const std::vector<unsigned char> pool =
      read_stream(file, packed_table_name("_StringPool"), &has_pool);
  ole_close(&file);
  if (!has_pool) return true;  // libmsi refuses a package without one itself
  auto word = [&](size_t i) {
    uint16_t v = 0;
    vfs_get_u16le(pool.data(), pool.size(), 4 + 2 * i, &v);
    return static_cast<unsigned>(v);
  };
  const size_t entries = pool.size() < 4 ? 0 : (pool.size() - 4) / 4;
  for (size_t i = 0; i < entries;) {
    const unsigned length = word(2 * i), refs = word(2 * i + 1);
    if (length != 0 || refs == 0) {
      ++i;
      continue;
    }
    if (i + 1 >= entries) return false;
    if (word(2 * i + 3) & 0x8000) return false;
    i += 2;
  }
  return true;
}

}  // namespace

msi_package* msi_open_path(const char* native_path) {
  if (!native_path) return nullptr;
  // libmsi follows streams of a damaged compound file without checking that
  // they opened, and crashes: such files are refused first.
  if (!ole_elements_open(native_path)) return nullptr;
  if (!string_table_is_sound(native_path)) return nullptr;
  GError* error = nullptr;
  LibmsiDatabase* db = libmsi_database_new(native_path, LIBMSI_DB_FLAGS_READONLY, nullptr, &error);
  if (error) g_error_free(error);
  if (!db) return nullptr;
  auto* p = new (std::nothrow) msi_package{db};
  if (!p) g_object_unref(db);
  return p;
}

void msi_close(msi_package** package) {
  if (!package || !*package) return;
  g_object_unref((*package)->database);
  delete *package;
  *package = nullptr;
}

long msi_for_each_stream(msi_package* package, msi_stream_fn each, void* user) {
  if (!package) return -1;
  row_cursor rows(package->database);
  if (!rows.query) return -1;
  long count = 0;
  while (LibmsiRecord* record = rows.fetch()) {
    gchar* name = libmsi_record_get_string(record, 1);
    GInputStream* input = libmsi_record_get_stream(record, 2);
    const int64_t size = input ? input_size(input) : -1;
    if (name && size >= 0) {
      each(user, name, static_cast<uint64_t>(size));
      ++count;
    }
    if (input) g_object_unref(input);
    g_free(name);
    g_object_unref(record);
  }
  return count;
}

msi_stream* msi_stream_open(msi_package* package, const char* name) {
  if (!package || !name) return nullptr;
  auto* s = new (std::nothrow) msi_stream{};
  if (!s) return nullptr;
  s->package = package;
  s->name = g_strdup(name);
  row_cursor rows(package->database);
  while (LibmsiRecord* record = rows.fetch()) {
    gchar* row_name = libmsi_record_get_string(record, 1);
    const bool match = row_name && std::strcmp(row_name, name) == 0;
    g_free(row_name);
    if (match) {
      s->input = libmsi_record_get_stream(record, 2);
      const int64_t size = s->input ? input_size(s->input) : -1;
      if (size < 0) {
        g_object_unref(record);
        break;
      }
      s->size = static_cast<uint64_t>(size);
      s->record = record;
      s->query = rows.query;
      rows.query = nullptr;  // the stream keeps its row and query
      return s;
    }
    g_object_unref(record);
  }
  msi_stream_close(&s);
  return nullptr;
}

uint64_t msi_stream_size(const msi_stream* stream) { return stream ? stream->size : 0; }
uint64_t msi_stream_tell(const msi_stream* stream) { return stream ? stream->position : 0; }

long msi_stream_read(msi_stream* stream, void* buffer, size_t count) {
  if (!stream || !stream->input) return -1;
  if (stream->position >= stream->size) return 0;
  if (count > stream->size - stream->position)
    count = static_cast<size_t>(stream->size - stream->position);
  gsize got = 0;
  if (!g_input_stream_read_all(stream->input, buffer, count, &got, nullptr, nullptr)) return -1;
  stream->position += got;
  // A stream that ends before the size it announced is damaged.
  if (got < count) return -1;
  return static_cast<long>(got);
}

int msi_stream_seek(msi_stream* stream, uint64_t position) {
  if (!stream || !stream->input || position > stream->size) return -1;
  if (!g_seekable_seek(G_SEEKABLE(stream->input), static_cast<goffset>(position), G_SEEK_SET,
                       nullptr, nullptr))
    return -1;
  stream->position = position;
  return 0;
}

void msi_stream_close(msi_stream** stream) {
  if (!stream || !*stream) return;
  msi_stream* s = *stream;
  if (s->input) g_object_unref(s->input);
  if (s->record) g_object_unref(s->record);
  if (s->query) {
    libmsi_query_close(s->query, nullptr);
    g_object_unref(s->query);
  }
  g_free(s->name);
  delete s;
  *stream = nullptr;
}
