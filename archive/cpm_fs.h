// The CP/M 2.2 file system of Amstrad CPC floppies, on a disk held in memory
// (cpc_disk.h): the directory grouped into files of user numbers 0 to 15, the
// allocation map, block streams over files, creating, emptying, renaming and
// deleting files, attributes, and the disk report. Every change is made to
// the image in memory; the driver writes the image back. Names are narrow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "archive/cpc_disk.h"
#include "filesystem/vfs_io.h"

// The name of the file that shows the system tracks.
#define CPM_SYSTEM_TRACKS_NAME "SYSTEMTRACKS"

enum : uint32_t { CPM_MAX_USER = 15 };

// Integrity bits.
enum : uint32_t {
  CPM_INTEGRITY_UNEVEN_TRACKS = 1,
  CPM_INTEGRITY_BAD_NAMES = 2,
  CPM_INTEGRITY_LARGE_FILES = 4,
};

struct cpm_file {
  char name[13];                        // display name
  unsigned char raw[11];                // name bytes of its first entry, attribute bits included
  int user;                             // 0 to 15
  uint32_t flags;                       // DOS sense: 1 read-only, 2 and 4 system (always together)
  uint64_t size;                        // bytes
  int system_tracks;                    // 1 for the file that shows the system tracks
  std::vector<unsigned char*> entries;  // its directory entries in extent order
};

struct cpm_fs {
  cpc_disk* disk;
  std::vector<unsigned char*> directory;  // 32-byte entries in disk order
  std::list<cpm_file> files;              // directory order, system tracks first
  std::vector<bool> map;                  // one bit per data-area block, set = used
  uint32_t pointers;                      // block pointers per entry: 16 one-byte or 8 two-byte
  uint32_t extent_mask;                   // logical 16 KiB extents per entry - 1
  vfs_time time;
  int read_only;
  int modified;  // renames, deletions and attribute changes
};

struct cpm_handle {
  cpm_fs* fs;
  cpm_file* file;
  vfs_blockdev device;
  int write_protect;
};

// Reads the disk from the container and makes its file system; null (the
// container untouched, the disk freed) for a file that is not a CPC image.
cpm_fs* cpm_fs_read(void* container, const vfs_io_callbacks* io);
// Makes the file system of a disk, which it then owns; null when no memory.
cpm_fs* cpm_fs_open(cpc_disk* disk);
// Writes the image in the extended format; true when every byte went out.
bool cpm_fs_save(const cpm_fs* fs, void* out, const vfs_io_callbacks* io);
// Frees everything and gives back the disk's container.
void* cpm_fs_close(cpm_fs** fs);

// Opens a file by name: "NAME.EXT" for user 0 or "U/NAME.EXT" (also with
// '\\') for user U from 0 to 15; "SYSTEMTRACKS" in any case names the system
// tracks. Mode bit 2 allows writing, bit 8 creates or empties the file.
// Null when the name is missing without bit 8, when writing is asked of a
// read-only file system, when a read-only file would be emptied, when the
// user number is not one, or when the directory is full.
cpm_handle* cpm_file_open(cpm_fs* fs, const char* name, uint32_t mode, uint32_t attributes);
void cpm_file_close(cpm_handle** handle);
size_t cpm_file_read(cpm_handle* handle, void* buffer, size_t length);
size_t cpm_file_write(cpm_handle* handle, const void* buffer, size_t length);
int cpm_file_seek(cpm_handle* handle, int64_t offset, int origin);
uint64_t cpm_file_tell(const cpm_handle* handle);
uint64_t cpm_file_size(const cpm_handle* handle);
// A byte-I/O table over CP/M files of one file system: opaque is the file
// system, streams are handles; open takes the name as wide text.
void cpm_file_callbacks_init(vfs_io_callbacks* table, cpm_fs* fs);

// 0, or -1: a read-only file system, a missing old name, a user number that
// is not one, a name with nothing before its dot, or a new name that another
// file of that user already has.
int cpm_rename(cpm_fs* fs, const char* old_name, const char* new_name);
int cpm_delete(cpm_fs* fs, const char* name);
// DOS attributes 1 (read-only) and 2 or 4 (system, set together); -1 on a
// read-only file system.
int cpm_set_attributes(cpm_handle* handle, uint32_t attributes);

// Free bytes; the capacity (data area less the directory) goes to *capacity.
uint64_t cpm_space(const cpm_fs* fs, uint64_t* capacity);
uint32_t cpm_integrity_flags(const cpm_fs* fs);
// The texts of the set bits joined by ','; returns the characters written.
size_t cpm_integrity_text(uint32_t bits, char* buffer, size_t capacity);
// The disk report (no name) or the file list (a name): a null-terminated
// array of malloc'ed lines, freed with cpm_free_lines.
char** cpm_info_lines(const cpm_fs* fs, const char* name, int detail);
void cpm_free_lines(char** lines);
// An enumeration of every file in list order as a DOS-layout entry: its
// listing name, its flags as attributes, the file system's time as its
// times, its size. The path given to first is ignored.
void cpm_find_callbacks_init(vfs_find_callbacks* callbacks, const cpm_fs* fs);
// "U/NAME.EXT" for users 1 to 15, the display name alone for user 0.
void cpm_listing_name(const cpm_file* file, char* buffer, size_t capacity);

// A path of the program (wide) as a CP/M path: characters outside printable
// ASCII become '-'.
std::string cpm_name_from_wide(const wchar_t* name);
// A user number written with digits only, 0 to 15; -1 for anything else.
int cpm_user_number(const char* text, size_t length);
// A host name made into a CP/M one: upper case, at most 8 characters before
// the dot and 3 after it, characters CP/M names cannot hold made '-'.
void cpm_normalize_name(const char* name, char* buffer, size_t capacity);
// The 11 name bytes of a normalised name, with the attribute bits.
void cpm_dir_name(const char* normalized, uint32_t attributes, unsigned char out[11]);
