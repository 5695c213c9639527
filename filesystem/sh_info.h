// Properties and information texts: the facts about a file system, a drive, a
// file or an entry that the properties dialog, the information panel and the
// tool tips show, as lines "label:\tvalue".
//
// Labels are translated message texts holding several labels separated by
// '|'. The line builders take that text as an argument; the two summaries
// (BuildFsInfoText, BuildFileInfoText) need several messages and get them
// from a source the program installs, since the message table lives above
// this library. Until one is installed the English texts are used.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "filesystem/vfs_types.h"

typedef wxString (*sh_info_message_fn)(unsigned number);
void sh_set_info_message_source(sh_info_message_fn fn);
// The program's "times in UTC" option, for the link time of executables.
void sh_set_info_utc(int utc);

// part x 100 / whole, rounded; 0 when whole is 0.
int sh_percent(uint64_t whole, uint64_t part);

// The line builders return a null-terminated array of allocated lines (free
// it with vfs_free_string_array), or null when no memory. A line whose label
// is missing from `labels` or whose value is empty is left out.

// Labels: "Drive type|Network path|Capacity|Free capacity|Volume label|
// Current dir|File system|Serial number|..|..|..|Location". Every text may be
// null.
wchar_t** sh_make_drive_info_lines(const wchar_t* drive_type, const wchar_t* network_path,
                                   const wchar_t* volume_label, const wchar_t* current_folder,
                                   const wchar_t* location, const wchar_t* fs_name,
                                   const wchar_t* serial, int with_sizes, int remote,
                                   uint64_t capacity, uint64_t free_bytes, const wchar_t* labels);

enum {
  SH_INFO_RELATIVE = 1,
  SH_INFO_UTC = 2,
  SH_INFO_SECONDS = 4,
  SH_INFO_SIZE_SCALED = 8,
  SH_INFO_SIZE_EXACT = 0x10,
  SH_INFO_LONG_DATE = 0x20,
};
// Labels: "Size|Created|Modified|Accessed"; same_label ("Time") names the one
// line shown when the three times are equal.
wchar_t** sh_make_time_info_lines(vfs_time created, vfs_time modified, vfs_time accessed,
                                  int is_directory, uint64_t size, unsigned flags,
                                  const wchar_t* labels, const wchar_t* same_label);
wchar_t** sh_make_entry_info_lines(uint32_t stat_layout, const vfs_entry* entry, unsigned flags,
                                   const wchar_t* labels, const wchar_t* same_label);

// Labels: "Executable|Original name|Logical size|Size on disk". `unit` is the
// file system's block size (1 where it has none).
wchar_t** sh_make_amsdos_info_lines(const wchar_t* entry_name, uint64_t entry_size,
                                    const unsigned char header[128], uint64_t unit,
                                    const wchar_t* labels);
// "ROM Name" and "Version" of a 16 KiB CPC ROM image.
wchar_t** sh_make_rom_info_lines(const unsigned char rom[16384]);

// "Name: ..\nType: ..\nModified: ..[\nSize: ..]"; labels
// "Name|Type|Size|Created|Modified". Returns the length written.
size_t sh_format_entry_tooltip(uint32_t stat_layout, const wchar_t* type_text,
                               const vfs_entry* entry, wchar_t* out, size_t capacity,
                               int folder_creation, int utc, int relative_days,
                               const wchar_t* labels);

// The folder loses its trailing separators, except the root. Either output
// may be null; -1 when the path does not fit.
int sh_split_name_location(const wchar_t* path, wchar_t* name, size_t name_capacity,
                           wchar_t* folder, size_t folder_capacity);
// Labels: "Name|Location".
wchar_t** sh_make_name_location_lines(const wchar_t* path, const wchar_t* labels);

// The summary of a file system: the first list (type, capacity, compression,
// layout, counts) and the driver's own lines (volume label, information
// text). Either list may be null. `container` is the entry of the file that
// holds the file system, in `container_layout`. Returns the lines produced.
int BuildFsInfoText(wxArrayString* lines, wxArrayString* driver_lines, vfs_fs* fs,
                    const vfs_entry* container, uint32_t container_layout);
// The summary of a file by its kind (vfs_file_kind): executable facts, the
// archive inside, Amsdos and ROM facts, a catalogue's header. `folder` is the
// file system holding the entry; `file` is the entry opened (null: nothing
// is read then). The file is left rewound. Returns the lines
// produced.
int BuildFileInfoText(wxArrayString* lines, wxArrayString* detail_lines, int file_kind,
                      const vfs_entry* entry, vfs_fs* folder, vfs_file* file);
