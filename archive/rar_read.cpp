// libarchive's RAR readers underneath; one handle for the listing and one
// kept open between extractions.
#include "archive/rar_read.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "filesystem/vfs_bytes.h"

// What libarchive does not tell of a RAR 5 member: whether its data are
// enciphered, and the host that wrote it.
struct rar5_member_facts {
  // Becomes 1 when the member's extra area holds a record of type 1; file_facts starts from 0.
  int encrypted;
  int host;  // 0 Windows, 1 Unix, -1 unknown
};

// The state behind one open archive. `volume_names` holds pointers into the strings of `volumes`,
// so `volumes` must not change once they are taken. `cursor` is null until the first extraction
// and again after an error that drops it; `cursor_next` means something only while `cursor` is
// set. `error` keeps its own copy of the words, because libarchive's text goes away with its
// handle.
struct rar_archive {
  std::vector<rar5_member_facts> rar5;  // by ordinal, first volume only
  std::vector<std::string> volumes;
  std::vector<const char*> volume_names;  // null-terminated, for libarchive
  struct archive* cursor;                 // kept between extractions
  size_t cursor_next;                     // ordinal of the header the cursor reads next
  std::string error;
};

namespace {

// A volume has to be a regular file: a folder that bears the next volume's name ends the set just
// as a gap does.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The volumes that follow a first volume: "name.partN.rar" numbering (with
// its digit count) or the old "name.rar", "name.r00", "name.r01" scheme.
std::vector<std::string> volume_set(const std::string& first) {
  // The given volume comes first and numbering goes on from its own number, so opening
  // "x.part3.rar" looks for part 4 next and does not go back to part 1.
  std::vector<std::string> out{first};
  const size_t part = first.rfind(".part");
  if (part != std::string::npos && first.size() > 4 &&
      first.compare(first.size() - 4, 4, ".rar") == 0) {
    const std::string digits = first.substr(part + 5, first.size() - 4 - part - 5);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
      // The digit count of the given name is the minimum width: "x.part01.rar" leads to
      // "x.part02.rar", while "x.part9.rar" leads to "x.part10.rar". The first number with no file
      // ends the set.
      for (unsigned long n = std::stoul(digits) + 1; n < 100000; ++n) {
        char number[16];
        snprintf(number, sizeof number, "%0*lu", static_cast<int>(digits.size()), n);
        std::string next = first.substr(0, part + 5) + number + ".rar";
        if (!exists(next)) break;
        out.push_back(next);
      }
      return out;
    }
  }
  if (first.size() > 4 && first.compare(first.size() - 4, 4, ".rar") == 0) {
    for (int n = 0; n < 1000; ++n) {
      char ext[8];
      // The old scheme replaces the last four characters: n = 7 turns "x.rar" into "x.r07", n = 99
      // gives "x.r99" and n = 100 goes on with "x.s00".
      snprintf(ext, sizeof ext, n < 100 ? ".r%02d" : ".s%02d", n % 100);
      std::string next = first.substr(0, first.size() - 4) + ext;
      if (!exists(next)) break;
      out.push_back(next);
    }
  }
  return out;
}

// libarchive turns stored names into the narrow text of the thread's locale;
// inside its calls that locale is UTF-8 whatever the process runs in, so no
// name is lost.
class utf8_names {
 public:
  // The locale object is made once and kept for the life of the process. uselocale changes the
  // calling thread alone. If "C.UTF-8" cannot be made, previous_ stays zero and the thread keeps
  // the locale it had.
  utf8_names() {
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8) previous_ = uselocale(utf8);
  }
  // Restoring what the constructor found lets guards nest: when rar_extract calls rar_for_each,
  // the inner guard puts back UTF-8 and the outer one the caller's locale.
  ~utf8_names() {
    if (previous_) uselocale(previous_);
  }
  utf8_names(const utf8_names&) = delete;
  utf8_names& operator=(const utf8_names&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

// A RAR 5 header walker over the first volume: reads only the headers' own
// bytes, every size checked against the file.
class rar5_scanner {
 public:
  // The file is borrowed: the caller opens it and closes it after scan().
  explicit rar5_scanner(FILE* f) : f_(f) {}

  std::vector<rar5_member_facts> scan() {
    std::vector<rar5_member_facts> out;
    // A RAR 4 archive has no such signature, so the result is empty and is_encrypted then rests on
    // libarchive's flag alone.
    int64_t at = find_signature();
    if (at < 0) return out;
    for (int blocks = 0; blocks < 1000000; ++blocks) {
      // CRC32, then the header size, which counts from the header type on.
      unsigned char lead[4 + 10];
      if (!seek(at)) break;
      vfs_bytes c = vfs_bytes_over(lead, fread(lead, 1, sizeof lead, f_));
      uint64_t size = 0;
      // The lead buffer has room for the 4 CRC bytes and the 10 bytes a 64-bit number can take at
      // 7 bits each. The 2 MiB limit on the size bounds the allocation below, whatever the file
      // claims.
      if (vfs_bytes_skip(&c, 4) != 0 || vfs_bytes_varint(&c, &size) != 0 || size == 0 ||
          size > (2u << 20))
        break;
      // c.pos is 4 plus the length of the size field, so this is the offset of the header type,
      // from which the header size counts.
      const int64_t body = at + static_cast<int64_t>(c.pos);
      std::vector<unsigned char> header(static_cast<size_t>(size));
      if (!seek(body) || fread(header.data(), 1, header.size(), f_) != header.size()) break;
      vfs_bytes h = vfs_bytes_over(header.data(), header.size());
      uint64_t type = 0, flags = 0, extra = 0, data = 0;
      vfs_bytes_varint(&h, &type);
      vfs_bytes_varint(&h, &flags);
      // The two sizes are present only when their flag bits are set, otherwise they stay 0. A read
      // that runs out shows in h.failed, tested once after the last of them.
      if (flags & 0x01) vfs_bytes_varint(&h, &extra);
      if (flags & 0x02) vfs_bytes_varint(&h, &data);
      if (h.failed) break;
      if (type == 4 || type == 5) break;  // headers enciphered from here on, or the end
      // File headers are appended in the order they stand, since is_encrypted uses the member's
      // ordinal as index. `h` is passed by value with its cursor just past the sizes, and the test
      // on `extra` is what lets file_facts subtract it from the header's size.
      if (type == 2 && extra <= vfs_bytes_left(&h)) out.push_back(file_facts(h, extra));
      // The packed data are stepped over, not read. With at = 8, a one-byte size field holding 10
      // and 100 bytes of data, body is 13 and next is 123. A step that does not go forward ends
      // the walk.
      const int64_t next = body + static_cast<int64_t>(size) + static_cast<int64_t>(data);
      if (data > static_cast<uint64_t>(INT64_MAX / 2) || next <= at) break;
      at = next;
    }
    return out;
  }

 private:
  FILE* f_;

  bool seek(int64_t at) { return fseeko(f_, static_cast<off_t>(at), SEEK_SET) == 0; }

  int64_t find_signature() {
    static const unsigned char signature[8] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
    // The signature need not be at offset 0, as in a self-extracting archive with a program in
    // front; it is looked for in the first 1 MiB. The result is the offset just after it, where
    // the first header starts.
    std::vector<unsigned char> head(1 << 20);
    if (!seek(0)) return -1;
    const size_t got = fread(head.data(), 1, head.size(), f_);
    for (size_t i = 0; i + 8 <= got; ++i)
      if (memcmp(head.data() + i, signature, 8) == 0) return static_cast<int64_t>(i + 8);
    return -1;
  }

  // The file header's fields from the cursor on; its last extra_size bytes
  // are the extra records.
  static rar5_member_facts file_facts(vfs_bytes fields, uint64_t extra_size) {
    rar5_member_facts facts{0, -1};
    const size_t extra_at = fields.size - static_cast<size_t>(extra_size);
    vfs_bytes extra = vfs_bytes_over(fields.data + extra_at, static_cast<size_t>(extra_size));
    // With the size cut back to where the extra area begins, the reads below cannot run into the
    // extra records.
    fields.size = extra_at;
    uint64_t file_flags = 0, unpacked = 0, attributes = 0, compression = 0, host = 0;
    vfs_bytes_varint(&fields, &file_flags);
    vfs_bytes_varint(&fields, &unpacked);
    vfs_bytes_varint(&fields, &attributes);
    vfs_bytes_skip(&fields, (file_flags & 0x02) ? 4 : 0);  // modification time
    vfs_bytes_skip(&fields, (file_flags & 0x04) ? 4 : 0);  // data CRC32
    vfs_bytes_varint(&fields, &compression);
    if (vfs_bytes_varint(&fields, &host) == 0) facts.host = host <= 1 ? static_cast<int>(host) : -1;
    // Extra records: a size (counted from the type on), a type, the data.
    while (vfs_bytes_left(&extra) > 0) {
      uint64_t record = 0, kind = 0;
      if (vfs_bytes_varint(&extra, &record) != 0 || record == 0 || record > vfs_bytes_left(&extra))
        break;
      // Each record is parsed through a view of its own while `extra` moves on by the record's
      // full size, so the next record is found whatever the type of this one.
      vfs_bytes body = vfs_bytes_over(extra.data + extra.pos, static_cast<size_t>(record));
      if (vfs_bytes_varint(&body, &kind) == 0 && kind == 0x01) facts.encrypted = 1;
      vfs_bytes_skip(&extra, static_cast<size_t>(record));
    }
    return facts;
  }
};

// Opens all the volumes as one stream, with only the two RAR formats enabled so that another kind
// of archive is not accepted. The caller frees the handle. On failure the words are copied into
// r->error before the handle that owns them is freed.
struct archive* open_handle(rar_archive* r) {
  struct archive* a = archive_read_new();
  if (!a) return nullptr;
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  if (archive_read_open_filenames(a, r->volume_names.data(), 64 * 1024) != ARCHIVE_OK) {
    const char* text = archive_error_string(a);
    r->error = text ? text : "cannot open the archive";
    archive_read_free(a);
    return nullptr;
  }
  return a;
}

// Either source is enough. The bounds test covers members past the end of the first volume's list,
// for which libarchive's answer stands.
bool is_encrypted(const rar_archive* r, size_t ordinal, struct archive_entry* e) {
  if (archive_entry_is_data_encrypted(e)) return true;
  return ordinal < r->rar5.size() && r->rar5[ordinal].encrypted;
}

vfs_time time_or_none(struct archive_entry* e, int (*is_set)(struct archive_entry*),
                      time_t (*get)(struct archive_entry*)) {
  // libarchive's getters give 0 for a time that is not set, which would read as 1970; asking first
  // keeps the two apart.
  return is_set(e) ? static_cast<vfs_time>(get(e)) : -1;
}

}  // namespace

rar_archive* rar_open_path(const char* native_path) {
  utf8_names names;
  if (!native_path) return nullptr;
  auto* r = new (std::nothrow) rar_archive{};
  if (!r) return nullptr;
  r->volumes = volume_set(native_path);
  // Pointers are taken only now that the list of volumes is complete; a string added later could
  // move the others and leave them dangling.
  for (const std::string& v : r->volumes) r->volume_names.push_back(v.c_str());
  r->volume_names.push_back(nullptr);
  // The first header tells whether this is a RAR archive at all.
  struct archive* a = open_handle(r);
  if (!a) {
    delete r;
    return nullptr;
  }
  struct archive_entry* entry = nullptr;
  const int status = archive_read_next_header(a, &entry);
  const bool rar =
      archive_format(a) == ARCHIVE_FORMAT_RAR || archive_format(a) == ARCHIVE_FORMAT_RAR_V5;
  // Statuses below ARCHIVE_WARN are failures. If the format was not recognised either, this is no
  // RAR archive and the result is null; if it was, the archive still opens and carries the message
  // in r->error.
  if (status < ARCHIVE_WARN && !rar) {
    archive_read_free(a);
    delete r;
    return nullptr;
  }
  if (status < ARCHIVE_WARN) {
    const char* text = archive_error_string(a);
    r->error = text ? text : "damaged archive";
  }
  archive_read_free(a);
  // The facts are an addition: if the file cannot be opened here, the list stays empty and the
  // archive is still usable.
  if (FILE* f = fopen(native_path, "rb")) {
    r->rar5 = rar5_scanner(f).scan();
    fclose(f);
  }
  return r;
}

void rar_close(rar_archive** archive) {
  utf8_names names;
  if (!archive || !*archive) return;
  if ((*archive)->cursor) archive_read_free((*archive)->cursor);
  delete *archive;
  *archive = nullptr;
}

int rar_for_each(rar_archive* r, rar_member_fn each, void* user) {
  utf8_names names;
  if (!r) return -1;
  // The listing has a handle of its own, so it does not move the cursor that rar_extract keeps.
  struct archive* a = open_handle(r);
  if (!a) return -1;
  struct archive_entry* e = nullptr;
  size_t ordinal = 0;
  int result = 0;
  // A hard link shows the size of the member it names.
  std::map<std::string, uint64_t> sizes;
  for (;;) {
    const int status = archive_read_next_header(a, &e);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) {
      const char* text = archive_error_string(a);
      r->error = text ? text : "damaged archive";
      result = -1;
      break;
    }
    const char* name = archive_entry_pathname_utf8(e);
    if (!name) name = archive_entry_pathname(e);
    rar_member_info info{};
    info.name = name ? name : "";
    info.size = archive_entry_size_is_set(e) ? static_cast<uint64_t>(archive_entry_size(e)) : 0;
    info.mode = archive_entry_mode(e);
    info.mtime = time_or_none(e, archive_entry_mtime_is_set, archive_entry_mtime);
    info.ctime = time_or_none(e, archive_entry_birthtime_is_set, archive_entry_birthtime);
    if (info.ctime < 0)
      info.ctime = time_or_none(e, archive_entry_ctime_is_set, archive_entry_ctime);
    info.atime = time_or_none(e, archive_entry_atime_is_set, archive_entry_atime);
    info.encrypted = is_encrypted(r, ordinal, e) ? 1 : 0;
    const char* link = archive_entry_symlink_utf8(e);
    if (!link) link = archive_entry_symlink(e);
    info.link_target = link;
    const char* hard = archive_entry_hardlink_utf8(e);
    // Sizes are recorded for links too, so a chain resolves: if "a" has 500 bytes, "b" links to
    // "a" and "c" to "b", all three show 500. When a name occurs twice, the later size replaces
    // the earlier.
    if (hard && sizes.count(hard)) info.size = sizes[hard];
    sizes[info.name] = info.size;
    each(user, ordinal++, &info);
  }
  archive_read_free(a);
  return result;
}

int rar_extract(rar_archive* r, size_t ordinal, rar_sink_fn sink, void* user) {
  utf8_names names;
  if (!r) return -1;
  r->error.clear();
  // Headers can only be read forward. After member 5 cursor_next is 6: asking for 7 reads on over
  // 6, while asking for 5 again or for 3 needs a new handle from the start.
  if (r->cursor && r->cursor_next > ordinal) {
    archive_read_free(r->cursor);
    r->cursor = nullptr;
  }
  if (!r->cursor) {
    r->cursor = open_handle(r);
    r->cursor_next = 0;
    if (!r->cursor) return -1;
  }
  struct archive* a = r->cursor;
  struct archive_entry* e = nullptr;
  auto drop_cursor = [r]() {
    archive_read_free(r->cursor);
    r->cursor = nullptr;
  };
  for (;;) {
    const int status = archive_read_next_header(a, &e);
    if (status == ARCHIVE_EOF || status < ARCHIVE_WARN) {
      const char* text = status == ARCHIVE_EOF ? "no such member" : archive_error_string(a);
      r->error = text ? text : "damaged archive";
      drop_cursor();
      return -1;
    }
    // The count goes up for the wanted header too, so on leaving the loop cursor_next is ordinal +
    // 1 and the member's data are still unread.
    if (r->cursor_next++ == ordinal) break;
  }
  const char* name = archive_entry_pathname_utf8(e);
  const std::string member = name ? name : "";
  // The cursor is kept here: only a header has been read, and the next call can go on from it.
  if (is_encrypted(r, ordinal, e)) {
    r->error =
        "RAR member " + member + " is enciphered: enciphered RAR members cannot be extracted";
    return -1;
  }
  // A hard link delivers the data of the earlier member it names.
  if (const char* hard = archive_entry_hardlink_utf8(e)) {
    struct target_search {
      std::string name;
      size_t ordinal;
      long found;
    } search{hard, ordinal, -1};
    // `hard` and `e` belong to the cursor's handle and are gone after this; `search` and `member`
    // hold copies made before.
    drop_cursor();
    rar_for_each(
        r,
        [](void* user, size_t n, const rar_member_info* info) {
          auto* t = static_cast<target_search*>(user);
          // Only earlier members count, and the last match wins. The ordinal therefore falls with
          // each recursive call, so links cannot lead round in a circle.
          if (n < t->ordinal && t->name == info->name) t->found = static_cast<long>(n);
        },
        &search);
    if (search.found < 0) {
      r->error = "member " + member + " links to a member that is not there";
      return -1;
    }
    return rar_extract(r, static_cast<size_t>(search.found), sink, user);
  }
  const uint64_t size =
      archive_entry_size_is_set(e) ? static_cast<uint64_t>(archive_entry_size(e)) : 0;
  uint64_t total = 0;
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const la_ssize_t got = archive_read_data(a, buffer.data(), buffer.size());
    if (got == 0) break;
    // Warnings are negative as well and fail the extraction. By then the sink may have received
    // part of the member, which the caller has to discard on -1.
    if (got < 0) {
      const char* text = archive_error_string(a);
      r->error = std::string(text ? text : "damaged data") + " in member " + member;
      drop_cursor();
      return -1;
    }
    if (!sink(user, buffer.data(), static_cast<size_t>(got))) {
      r->error = "write error in member " + member;
      drop_cursor();
      return -1;
    }
    total += static_cast<uint64_t>(got);
  }
  // A member that ends before its stated size is damaged, not complete.
  if (archive_entry_size_is_set(e) && total != size && AE_IFLNK != archive_entry_filetype(e)) {
    r->error = "member " + member + " is shorter than its stated size";
    drop_cursor();
    return -1;
  }
  return 0;
}

// The text belongs to the record and holds until a later call changes the error or closes the
// archive.
const char* rar_last_error(const rar_archive* r) { return r ? r->error.c_str() : ""; }
