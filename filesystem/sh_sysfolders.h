// The user's environment and special folders, program search, the desktop's
// well-known tools and default external tools, version strings and headers of
// Windows executables on disk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

// Environment copy: a null-terminated list of malloc'ed "NAME=value" texts.
// from_user has no separate source on this system: both read the process's
// environment (entries without '=' are left out).
wchar_t** sh_read_environment(bool from_user);
// Reads the environment and keeps the list as the current copy.
void sh_refresh_environment();
// The start-up call: binds nothing on this system, then refreshes.
void sh_load_system_entry_points();
void sh_free_environment();
wchar_t** sh_get_environment_copy();
void sh_free_string_list(wchar_t** list);

// Special folders by index; those without a counterpart on this system give
// false (see the table in the source). Indexes above 17 give true without
// writing. The _path form drops trailing '/' (a root stays).
enum {
  SH_FOLDER_PROGRAM_FILES = 0,
  SH_FOLDER_COMMON_PROGRAM_FILES = 1,
  SH_FOLDER_DOWNLOADS = 2,
  SH_FOLDER_WINDOWS = 3,
  SH_FOLDER_SYSTEM = 4,
  SH_FOLDER_TEMP = 5,
  SH_FOLDER_DOCUMENTS = 6,
  SH_FOLDER_RECENT = 7,
  SH_FOLDER_DESKTOP = 8,
  SH_FOLDER_STARTUP = 9,
  SH_FOLDER_START_MENU = 10,
  SH_FOLDER_COMMON_START_MENU = 11,
  SH_FOLDER_COMMON_STARTUP = 12,
  SH_FOLDER_COMMON_DESKTOP = 13,
  SH_FOLDER_CD_BURNING = 14,
  SH_FOLDER_QUICK_LAUNCH = 15,
  SH_FOLDER_PROFILE = 16,
  SH_FOLDER_EXECUTABLE = 17,
};
bool sh_get_special_folder(int index, wchar_t* out, size_t capacity);
bool sh_get_special_folder_path(int index, wchar_t* out, size_t capacity);
bool sh_get_program_files_dir(wchar_t* out, size_t capacity);

// Well-known tools by row (0 task manager .. 9 web browser); rows without a
// tool on this system give false, row 0 always succeeds.
enum {
  SH_TOOL_TASK_MANAGER = 0,
  SH_TOOL_EXPLORER = 1,
  SH_TOOL_REGEDIT = 2,
  SH_TOOL_WORDPAD = 3,
  SH_TOOL_CONTROL = 4,
  SH_TOOL_OV = 5,
  SH_TOOL_SYSTEM_INFO = 6,
  SH_TOOL_NOTEPAD = 7,
  SH_TOOL_MAIL = 8,
  SH_TOOL_BROWSER = 9,
};
bool sh_get_well_known_tool(int row, wchar_t* out, size_t capacity);
// Kinds: 0 notepad, 1 wordpad, 2 browser, 3 mail, 4 registry editor, 5 task
// manager.
bool sh_get_default_program(int kind, wchar_t* out, size_t capacity);
// Starts the tool with the typed parameters in the folder (window unused).
bool sh_run_well_known_tool(void* window, int row, const wchar_t* parameters,
                            const wchar_t* folder);
bool sh_run_system_information(void* window);
// Default external tools: 0 file search, 1 text editor, 2 hex editor,
// 3 file compare, 4 image viewer.
bool sh_get_default_tool(int kind, wchar_t* out, size_t capacity);

// A name with '/' that can be executed: true, out untouched. Otherwise the
// name is looked up in the absolute folders of PATH (never the current
// folder) and the first executable hit is written to out.
bool sh_find_program(const wchar_t* name, wchar_t* out, size_t capacity);

// Version strings of Windows executables: the field of the first
// translation's table, else of 0409/04E4 and then 0409/04B0; leading blanks
// skipped. The file is a host path.
bool sh_get_version_string(const wchar_t* file, const wchar_t* field, wchar_t* out,
                           size_t capacity);
// "FileVersion" cut to its leading run of digits, '.', ',' and blanks, with
// ',' made '.' and blanks dropped: "5, 1, 2600, 0" gives "5.1.2600.0".
bool sh_get_file_version(const wchar_t* file, wchar_t* out, size_t capacity);
// Headers of an executable on disk: true for every file with an MZ header;
// for PE files the link time and image size too (NE: -1 and 0). The creation
// time and size come from the file's status.
bool sh_get_exe_info(const wchar_t* path, int64_t* link_time, vfs_time* creation,
                     uint32_t* image_size, int64_t* file_size);
