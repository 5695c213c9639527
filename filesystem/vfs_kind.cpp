// File-kind detection and the executable and catalogue readers.
#include "filesystem/vfs_kind.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "platform/pe_version.h"

namespace {

// The seek's result is dropped and files without a seek stay where they are, so code that needs a
// certain offset must check its own seek.
void rewind_file(vfs_file* file) {
  if (file->ops->seek) file->ops->seek(file, 0, SEEK_SET);
}

// A driver without a read operation looks like an empty file, which ends the loop in read_fully.
size_t read_file(vfs_file* file, void* buffer, size_t count) {
  return file->ops->read ? file->ops->read(file, buffer, count) : 0;
}

// Reads until count bytes are in or the file ends: a short read from a
// member stream is not yet the end.
size_t read_fully(vfs_file* file, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t n = read_file(file, static_cast<unsigned char*>(buffer) + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

// Probes the driver of a registry row when that driver is enabled.
bool probe_row(vfs_file* file, int row) {
  const vfs_fs_type* type = GetEnabledDriver(row);
  return type && vfs_probe_driver(file, type);
}

// The magic ends at its first zero byte or at the field's full size, so a magic with a zero byte
// inside is compared just up to that byte.
size_t magic_length(const vfs_signature& s) {
  size_t n = 0;
  while (n < sizeof s.magic && s.magic[n]) ++n;
  return n;
}

// Returns the file kind of the first matching row whose driver is enabled, else -1. Table order
// decides between rows of the same pass, and an offset-0 match wins over a row at a later offset.
int match_signatures(vfs_file* file) {
  const size_t kLongest = 8;
  unsigned char head[kLongest];
  bool have_head = false, head_read = false;
  int kind = -1;
  // Offset-0 rows first, from one read of the file's start.
  for (const vfs_signature& s : g_vfsSignatures) {
    if (s.offset != 0 || !GetEnabledDriver(static_cast<int>(s.registry_row))) continue;
    if (!head_read) {
      head_read = true;
      // All kLongest bytes must arrive, so a file under 8 bytes matches no offset-0 row even if
      // its magic is shorter. kLongest must stay at least as long as the magic field, since memcmp
      // reads that far into head.
      have_head = read_fully(file, head, kLongest) == kLongest;
    }
    size_t n = magic_length(s);
    if (have_head && std::memcmp(head, s.magic, n) == 0) {
      kind = static_cast<int>(s.file_kind);
      break;
    }
  }
  rewind_file(file);
  if (kind != -1) return kind;
  for (const vfs_signature& s : g_vfsSignatures) {
    if (s.offset == 0 || !GetEnabledDriver(static_cast<int>(s.registry_row))) continue;
    // A failed seek rules out this row alone; the next one seeks afresh from the start.
    if (!file->ops->seek || file->ops->seek(file, static_cast<int64_t>(s.offset), SEEK_SET) != 0)
      continue;
    unsigned char bytes[sizeof s.magic];
    size_t n = magic_length(s);
    if (read_fully(file, bytes, n) == n && std::memcmp(bytes, s.magic, n) == 0) {
      kind = static_cast<int>(s.file_kind);
      break;
    }
  }
  rewind_file(file);
  return kind;
}

// ---- executables --------------------------------------------------------------

struct StreamAt {
  void* stream;
  const vfs_io_callbacks* table;
};

size_t read_at(void* user, uint64_t offset, void* buffer, size_t count) {
  auto* s = static_cast<StreamAt*>(user);
  // The seek takes a signed offset, so larger values are refused before the cast could turn them
  // negative. A refused or failed seek gives 0 bytes, which callers see as a short read.
  if (offset > static_cast<uint64_t>(INT64_MAX) ||
      s->table->seek(s->table->opaque, s->stream, static_cast<int64_t>(offset), SEEK_SET) != 0)
    return 0;
  size_t done = 0;
  while (done < count) {
    size_t n = s->table->read(s->table->opaque, s->stream,
                              static_cast<unsigned char*>(buffer) + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

// A little-endian word of a header read whole; 0 where it would pass its end.
uint32_t le32(const unsigned char* data, size_t size, size_t offset) {
  uint32_t v = 0;
  vfs_get_u32le(data, size, offset, &v);
  return v;
}

// ---- catalogues ----------------------------------------------------------------

const uint32_t kMoMagic = 0x950412DE;

// Reverses the four bytes: 0x950412DE becomes 0xDE120495, the value that marks a catalogue in the
// other byte order.
uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// The words of the file, as the file's byte order says.
uint32_t mo_word(const unsigned char* data, size_t size, uint64_t offset, uint32_t swapped) {
  // The 64-bit offset is compared before it is narrowed to size_t, where a large one could wrap to
  // a valid position.
  const uint32_t v = offset <= size ? le32(data, size, static_cast<size_t>(offset)) : 0;
  return swapped ? swap32(v) : v;
}

uint32_t mo_word_at(const vfs_mo_catalog* c, uint64_t offset) {
  return mo_word(c->data, c->size, offset, c->swapped);
}

}  // namespace

int vfs_probe_driver(vfs_file* file, const vfs_fs_type* type) {
  if (!file || !type || !type->open_on_file) return 0;
  rewind_file(file);
  vfs_fs* fs = type->open_on_file(file);
  int accepted = 0;
  if (fs) {
    accepted = 1;
    // The file system took the caller's reference; detaching hands it back.
    if (fs->type && fs->type->detach) fs->type->detach(&fs);
  }
  rewind_file(file);
  return accepted;
}

// The order of the tests decides the result. A file the tar driver accepts skips the rest, and
// most later steps run just while the kind is still -1, so adding or moving a test changes what
// ambiguous files are called.
int vfs_detect_file_kind(vfs_file* file) {
  if (!file) return -1;
  int kind = -1;
  if (probe_row(file, VFS_ROW_TAR)) {
    kind = VFS_KIND_TAR;
  } else {
    kind = match_signatures(file);
    if (kind == -1 && probe_row(file, VFS_ROW_WCX)) {
      vfs_io_callbacks table;
      // The file itself is the stream here, so the table must come from the file system it belongs
      // to.
      vfs_fill_io_callbacks(&table, file->fs);
      kind = vfs_exe_header_kind(file, &table, nullptr, nullptr, nullptr) != VFS_EXE_NONE
                 ? VFS_KIND_PACKER_EXE
                 : VFS_KIND_PACKER;
    }
    // When the MSI driver is disabled or refuses the file, the kind stays VFS_KIND_OLE.
    if (kind == VFS_KIND_OLE && probe_row(file, VFS_ROW_MSI)) kind = VFS_KIND_MSI;
    if (kind == -1) {
      rewind_file(file);
      int amsdos = vfs_file_amsdos_type(file);
      // A valid header with another type byte, say 22, is treated like no header (-1) and goes on
      // to the ROM and archive probes.
      if (amsdos == 0 || amsdos == 1) {
        kind = VFS_KIND_AMSDOS_BASIC;
      } else if (amsdos == 2) {
        kind = VFS_KIND_AMSDOS_BINARY;
      } else {
        rewind_file(file);
        if (vfs_file_is_cpc_rom(file))
          kind = VFS_KIND_CPC_ROM;
        else if (probe_row(file, VFS_ROW_ARJ))
          kind = VFS_KIND_ARJ_PROBED;
        else if (probe_row(file, VFS_ROW_RAR))
          kind = VFS_KIND_RAR_PROBED;
      }
    }
    // A ZIP signature is not enough: the driver must accept the file too. If it refuses, the kind
    // drops back to -1 and the catalogue and executable tests below still get their turn. A file
    // without a signature that the driver accepts becomes VFS_KIND_ZIP_PROBED.
    if (kind == VFS_KIND_ZIP || kind == -1) {
      if (probe_row(file, VFS_ROW_ZIP))
        kind = kind == VFS_KIND_ZIP ? VFS_KIND_ZIP : VFS_KIND_ZIP_PROBED;
      else
        kind = -1;
    }
    // Executables are tested last, so one that an archive driver accepted above is reported as
    // that archive.
    if (kind == -1) {
      vfs_io_callbacks table;
      vfs_fill_io_callbacks(&table, file->fs);
      vfs_mo_catalog* catalog = vfs_mo_catalog_open(file, &table);
      if (catalog) {
        kind = VFS_KIND_GETTEXT;
        vfs_mo_catalog_close(&catalog);
      } else if (vfs_exe_header_kind(file, &table, nullptr, nullptr, nullptr) != VFS_EXE_NONE) {
        kind = VFS_KIND_EXECUTABLE;
      }
    }
  }
  rewind_file(file);
  return kind;
}

int vfs_exe_header_kind(void* stream, const vfs_io_callbacks* table, void* dos_header,
                        void* file_header, void* optional_header) {
  // The outputs are cleared before the first return, so callers get defined bytes for files that
  // are no executable as well.
  if (dos_header) std::memset(dos_header, 0, 64);
  if (file_header) std::memset(file_header, 0, 20);
  if (optional_header) std::memset(optional_header, 0, 224);
  if (!table || !table->read || !table->seek) return VFS_EXE_NONE;
  StreamAt at{stream, table};
  pe_header_info info;
  int kind = pe_read_header(read_at, &at, &info);
  unsigned char dos[64];
  bool have_dos = read_at(&at, 0, dos, sizeof dos) == sizeof dos;
  int bits = VFS_EXE_NONE;
  switch (kind) {
    case PE_KIND_MZ: bits = VFS_EXE_MZ; break;
    case PE_KIND_NE: bits = VFS_EXE_NE; break;
    case PE_KIND_PE32: bits = VFS_EXE_PE32; break;
    case PE_KIND_PE64: bits = VFS_EXE_PE64; break;
    default: break;
  }
  // A DOS header is 64 bytes; a shorter "MZ" file is no executable.
  if (bits != VFS_EXE_NONE && !have_dos) bits = VFS_EXE_NONE;
  if (bits == VFS_EXE_PE32 || bits == VFS_EXE_PE64) {
    // The reader accepts a PE only once its optional header was read.
    bits += info.console ? VFS_EXE_OPTIONAL + VFS_EXE_CONSOLE : VFS_EXE_OPTIONAL;
    // The word at 60 locates the 4-byte PE signature, and the file header follows it. With 128
    // there, the file header is read at 132 and the optional header at 152. The 64-bit sum cannot
    // wrap.
    uint64_t headers = uint64_t(le32(dos, sizeof dos, 60)) + 4;
    if (file_header) read_at(&at, headers, file_header, 20);
    if (optional_header) read_at(&at, headers + 20, optional_header, 224);
  } else if (bits == VFS_EXE_NE && file_header) {
    std::memset(static_cast<unsigned char*>(file_header) + 4, 0xFF, 4);
  }
  if (bits != VFS_EXE_NONE && dos_header) std::memcpy(dos_header, dos, sizeof dos);
  table->seek(table->opaque, stream, 0, SEEK_SET);
  return bits;
}

int vfs_exe_info(void* stream, const vfs_io_callbacks* table, int64_t* link_time,
                 uint32_t* image_size) {
  unsigned char file_header[20], optional_header[224];
  int bits = vfs_exe_header_kind(stream, table, nullptr, file_header, optional_header);
  // For VFS_EXE_NONE and VFS_EXE_MZ both outputs stay untouched, so the caller must set them
  // beforehand or check the result.
  if (bits > VFS_EXE_MZ) {
    // The cast to int32_t extends the sign: the 0xFFFFFFFF stored for NE comes out as -1, and
    // stamps from 0x80000000 up are negative.
    if (link_time) *link_time = static_cast<int32_t>(le32(file_header, sizeof file_header, 4));
    if (image_size)
      *image_size = bits == VFS_EXE_NE ? 0 : le32(optional_header, sizeof optional_header, 56);
  }
  return bits;
}

vfs_mo_catalog* vfs_mo_catalog_open(void* stream, const vfs_io_callbacks* table) {
  if (!table || !table->read || !table->seek || !table->tell) return nullptr;
  StreamAt at{stream, table};
  unsigned char header[28];
  if (read_at(&at, 0, header, sizeof header) != sizeof header) return nullptr;
  uint32_t magic = le32(header, sizeof header, 0);
  if (magic != kMoMagic && magic != swap32(kMoMagic)) return nullptr;
  uint32_t swapped = magic != kMoMagic;
  if (table->seek(table->opaque, stream, 0, SEEK_END) != 0) return nullptr;
  int64_t end = table->tell(table->opaque, stream);
  table->seek(table->opaque, stream, 0, SEEK_SET);
  // The first comparison also catches a negative result from tell, and the second bounds the
  // allocation below.
  if (end < static_cast<int64_t>(sizeof header) || static_cast<uint64_t>(end) > VFS_MO_MAX_SIZE)
    return nullptr;
  uint64_t size = static_cast<uint64_t>(end);
  uint32_t count = mo_word(header, sizeof header, 8, swapped);
  uint32_t sources = mo_word(header, sizeof header, 12, swapped);
  uint32_t translations = mo_word(header, sizeof header, 16, swapped);
  // Both tables of count {length, offset} pairs must lie inside the file.
  uint64_t table_bytes = uint64_t(count) * 8;
  // The sums are 64-bit because a count of 0x20000000 gives 2^32 table bytes, which would be 0 in
  // 32 bits. With 3 strings and a table at 28, the file needs at least 52 bytes. The strings
  // themselves are checked in vfs_mo_catalog_string.
  if (uint64_t(sources) + table_bytes > size || uint64_t(translations) + table_bytes > size)
    return nullptr;
  // calloc leaves header null, which tells vfs_mo_catalog_header that no copy exists yet.
  auto* catalog = static_cast<vfs_mo_catalog*>(calloc(1, sizeof(vfs_mo_catalog)));
  if (!catalog) return nullptr;
  catalog->data = static_cast<unsigned char*>(malloc(size));
  if (!catalog->data || read_at(&at, 0, catalog->data, size) != size) {
    free(catalog->data);
    free(catalog);
    table->seek(table->opaque, stream, 0, SEEK_SET);
    return nullptr;
  }
  table->seek(table->opaque, stream, 0, SEEK_SET);
  catalog->stream = stream;
  catalog->swapped = swapped;
  catalog->size = size;
  catalog->count = count;
  catalog->source_table = sources;
  catalog->translated_table = translations;
  return catalog;
}

const char* vfs_mo_catalog_string(const vfs_mo_catalog* catalog, int translated, uint32_t index,
                                  uint32_t* length) {
  if (!catalog || index >= catalog->count) return nullptr;
  // Entries are 8 bytes, length first: for index 2 in a table at 28, the length is at 44 and the
  // offset at 48.
  uint64_t at = uint64_t(translated ? catalog->translated_table : catalog->source_table) +
                uint64_t(index) * 8;
  uint32_t n = mo_word_at(catalog, at);
  uint32_t offset = mo_word_at(catalog, at + 4);
  if (uint64_t(offset) + n > catalog->size) return nullptr;
  if (length) *length = n;
  // The pointer goes into the catalogue's own data and ends with vfs_mo_catalog_close. No
  // terminating zero is checked for, so callers must go by the length.
  return reinterpret_cast<const char*>(catalog->data + offset);
}

const char* vfs_mo_catalog_header(vfs_mo_catalog* catalog) {
  if (!catalog) return nullptr;
  if (catalog->header) return catalog->header;
  uint32_t n = 0;
  const char* text = vfs_mo_catalog_string(catalog, 1, 0, &n);
  if (!text) return nullptr;
  // The extra byte holds the terminating zero. The copy belongs to the catalogue, and after a
  // failed allocation the next call tries again.
  catalog->header = static_cast<char*>(malloc(size_t(n) + 1));
  if (!catalog->header) return nullptr;
  std::memcpy(catalog->header, text, n);
  catalog->header[n] = 0;
  return catalog->header;
}

void* vfs_mo_catalog_close(vfs_mo_catalog** catalog) {
  if (!catalog || !*catalog) return nullptr;
  vfs_mo_catalog* c = *catalog;
  *catalog = nullptr;
  // The stream is handed back still open; closing it is up to the caller.
  void* stream = c->stream;
  free(c->header);
  free(c->data);
  free(c);
  return stream;
}

int vfs_amsdos_header_type(const unsigned char header[128]) {
  unsigned sum = 0;
  for (int i = 0; i < 67; ++i) sum += header[i];
  uint16_t stored = 0, length = 0;
  vfs_get_u16le(header, 128, 67, &stored);
  // The low 16 bits of the file length must be set, and a checksum of 0 does
  // not count: a block of zeros is no header.
  vfs_get_u16le(header, 128, 64, &length);
  // The sum of 67 bytes is at most 17085, so the mask drops nothing.
  if (stored == 0 || (sum & 0xFFFF) != stored || length == 0) return -1;
  return header[18];
}

int vfs_cpc_rom_check(const unsigned char rom[16384]) {
  unsigned type = rom[0];
  if (!(type <= 2 || (type >= 0x80 && type <= 0x82))) return 0;
  static const unsigned char kNotARom[4] = {0x01, 0x89, 0x7F, 0xED};
  // These bytes begin with 0x01 and so pass the type test above; they need a refusal of their own.
  if (std::memcmp(rom, kNotARom, 4) == 0) return 0;
  uint16_t word = 0;
  vfs_get_u16le(rom, 16384, 4, &word);
  // The word is little-endian: bytes 06 C0 at offset 4 give 0xC006 and pass, 05 C0 do not.
  return word > 0xC005 ? 1 : 0;
}

int vfs_file_amsdos_type(vfs_file* file) {
  unsigned char header[128];
  if (!file || read_fully(file, header, sizeof header) != sizeof header) return -1;
  return vfs_amsdos_header_type(header);
}

int vfs_file_is_cpc_rom(vfs_file* file) {
  if (!file) return 0;
  std::vector<unsigned char> rom(16384);
  // A longer file can pass too, since just the first 16384 bytes from the current position are
  // judged.
  if (read_fully(file, rom.data(), rom.size()) != rom.size()) return 0;
  return vfs_cpc_rom_check(rom.data());
}
