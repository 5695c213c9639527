// File-kind detection: which archive or disk-image driver can open a file,
// or whether it is an executable, a gettext catalogue or a CPC file; and the
// readers of executable headers and gettext catalogues that detection and the
// file-information texts use. Files come from anywhere: every offset and
// length read from one is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

// vfs_file_kind codes; codes below VFS_KIND_AMSDOS_BINARY are archives.
enum : int {
  VFS_KIND_NONE = -1,
  VFS_KIND_ZIP = 0,
  VFS_KIND_ZIP_PROBED = 1,
  VFS_KIND_ARJ = 2,
  VFS_KIND_ARJ_PROBED = 3,
  VFS_KIND_GZIP = 4,
  VFS_KIND_BZIP2 = 5,
  VFS_KIND_ISO = 6,
  VFS_KIND_TAR = 7,
  VFS_KIND_CPC_DISK = 8,
  VFS_KIND_CAB = 9,
  VFS_KIND_MSI = 10,
  VFS_KIND_OLE = 11,
  VFS_KIND_PACKER = 12,
  VFS_KIND_PACKER_EXE = 13,
  VFS_KIND_RAR = 14,
  VFS_KIND_RAR_PROBED = 15,
  VFS_KIND_AMSDOS_BINARY = 16,
  VFS_KIND_AMSDOS_BASIC = 17,
  VFS_KIND_CPC_ROM = 18,
  VFS_KIND_GETTEXT = 19,
  VFS_KIND_EXECUTABLE = 20,
};

// 1 when the driver accepts the file: the file is rewound, offered to the
// driver's open_on_file, and a file system that accepted it is detached at
// once (the file is handed back open); the file is rewound again.
int vfs_probe_driver(vfs_file* file, const vfs_fs_type* type);
// The kind of an open file, from the enabled drivers and the signature
// table; the file is rewound afterwards.
int vfs_detect_file_kind(vfs_file* file);

// Executable kind bits.
enum : int {
  VFS_EXE_NONE = 0,
  VFS_EXE_MZ = 1,
  VFS_EXE_NE = 3,
  VFS_EXE_PE32 = 4,
  VFS_EXE_OPTIONAL = 8,  // the optional header was read
  VFS_EXE_PE64 = 16,
  VFS_EXE_CONSOLE = 32,  // with VFS_EXE_OPTIONAL: the console subsystem
};
// Reads the headers through the table (the stream is rewound first). The
// outputs may be null: the 64-byte DOS header, the 20-byte file header (NE:
// zeroed, time stamp -1) and the 224-byte optional header (zero-filled
// beyond what the file holds).
int vfs_exe_header_kind(void* stream, const vfs_io_callbacks* table, void* dos_header,
                        void* file_header, void* optional_header);
// For kinds above 1: the file header's time stamp (sign-extended) and the
// optional header's image size; -1 and 0 for NE. Either output may be null.
int vfs_exe_info(void* stream, const vfs_io_callbacks* table, int64_t* link_time,
                 uint32_t* image_size);

// A gettext catalogue held in memory.
struct vfs_mo_catalog {
  void* stream;
  uint32_t swapped;  // the file's words are in the other byte order
  uint64_t size;
  unsigned char* data;
  uint32_t count;         // strings in each table
  uint32_t source_table;  // offsets of the {length, offset} tables
  uint32_t translated_table;
  char* header;  // copy of the header entry, made on demand
};
// Catalogues larger than this are refused rather than read into memory.
#define VFS_MO_MAX_SIZE (256u << 20)
// Null when the file is no catalogue, its tables do not lie inside it, or
// it is too large.
vfs_mo_catalog* vfs_mo_catalog_open(void* stream, const vfs_io_callbacks* table);
// String `index` of the source (0) or translated (1) table: its bytes and
// length; null when the index or the string lies outside the file.
const char* vfs_mo_catalog_string(const vfs_mo_catalog* catalog, int translated, uint32_t index,
                                  uint32_t* length);
// The text of the first translation (the catalogue's header entry), ended
// at its stored length; null when the catalogue has no strings or it lies
// outside the file.
const char* vfs_mo_catalog_header(vfs_mo_catalog* catalog);
// Frees the catalogue, clears the pointer, returns the stream.
void* vfs_mo_catalog_close(vfs_mo_catalog** catalog);

// CPC files. The header tests work on bytes in memory; the file forms read
// through the file's read from the current position and leave it where the
// read ended.
// The type byte of a valid 128-byte Amsdos header (checksum over the first
// 67 bytes matches, length set), else -1.
int vfs_amsdos_header_type(const unsigned char header[128]);
// 1 for 16384 bytes of a CPC ROM image.
int vfs_cpc_rom_check(const unsigned char rom[16384]);
int vfs_file_amsdos_type(vfs_file* file);  // -1 when fewer than 128 bytes
int vfs_file_is_cpc_rom(vfs_file* file);   // 0 when fewer than 16384 bytes
