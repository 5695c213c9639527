// Running programs and desktop actions: starting a program from an argument
// vector, opening files and addresses with the desktop's applications, the
// terminal, screen saver and trash, the script that repeats an operation at
// the prompt, the prompt's built-in words and small header tests.
//
// Nothing here hands text to a shell: a program starts from an argument
// vector, and text that the user typed as a command line is split the way a
// shell splits words (quotes and backslashes) but never interpreted, so no
// file name or setting can add a command.
#pragma once

#include <string>

#include <cstddef>
#include <cstdint>

#include "filesystem/vfs_types.h"

// Flags of sh_run_program and sh_run_argv.
enum {
  SH_RUN_WAIT = 1,      // accepted; the call returns once the program has started
  SH_RUN_ELEVATED = 2,  // through pkexec; false when pkexec is not installed
  SH_RUN_HIDDEN = 4,    // the program's output goes to /dev/null
};

// Starts argv[0] (a path, or a name looked up in PATH) with the rest of the
// null-terminated vector as its arguments, in folder (null: the current one).
// With pid_out the child is left for the caller to wait for; otherwise it is
// reaped on its own. False when it did not start.
bool sh_run_argv(const wchar_t* const* argv, const wchar_t* folder, int flags, int* pid_out);

// Splits typed text into words as a shell would (blanks, quotes, backslash
// escapes) without any expansion. A null-terminated array freed with
// vfs_free_string_array; null when the text is unbalanced or empty.
wchar_t** sh_split_command_line(const wchar_t* text);

// A program with typed parameters: the parameters are split into words. A
// file that is not a program (no execute permission and not found in PATH) is
// opened with its default application instead. The window is not used.
bool sh_run_program(void* window, const wchar_t* file, const wchar_t* parameters,
                    const wchar_t* folder, int flags);
// A whole typed command line: its first word is the program.
bool sh_run_command_line(const wchar_t* line, const wchar_t* folder, int flags);

// Opens a file or address (anything with a URI scheme) with the desktop's
// default application. With pid_out (files only) the launched process is left
// for the caller to wait for.
bool sh_open_default(const wchar_t* path_or_uri, int* pid_out);
// Opens the file with the application of the desktop id ("org.x.App.desktop").
bool sh_open_with_app(const wchar_t* app_id, const wchar_t* path, int* pid_out);
// Desktop ids of the applications that declare the file's content type,
// the default first. Null-terminated, freed with vfs_free_string_array.
wchar_t** sh_list_apps_for_file(const wchar_t* path);
// The executable of the default application of a content type ("text/plain",
// "x-scheme-handler/mailto"), found in PATH when it is a bare name.
bool sh_get_shell_command(const wchar_t* content_type, wchar_t* out, size_t capacity);
// The file's display name and its content type's description; each only
// when its buffer is given.
bool sh_get_display_and_type_name(const wchar_t* path, wchar_t* display, size_t display_capacity,
                                  wchar_t* type, size_t type_capacity);

// A terminal (x-terminal-emulator) in the folder, with the title.
bool sh_run_command_prompt(const wchar_t* title, const wchar_t* folder);
bool sh_run_screen_saver();
// How showing the desktop's trash went: its program started, no program of
// the desktop shows the trash, or the program found could not start.
enum { SH_TRASH_SHOWN = 0, SH_TRASH_NO_PROGRAM, SH_TRASH_FAILED };
// Starts the desktop's program for the trash (trash:///); the error's text,
// when given, says why a start failed.
int sh_open_recycle_bin(std::string* error = nullptr);
bool sh_is_process_elevated();

// Executable kinds of sh_get_exe_type.
enum {
  SH_EXE_OTHER = 0,
  SH_EXE_MSDOS = 5,
  SH_EXE_CONSOLE = 6,
  SH_EXE_WIN16 = 9,
  SH_EXE_WINDOWS = 10,
};
int sh_get_exe_type(const wchar_t* path);

// A /bin/sh script that changes to each folder (an earlier one that cannot
// be entered is skipped; the last one failing stops the script), runs the
// program with its arguments and waits for Enter. Every name is quoted for
// the shell. The script is private to the user (0700) and
// created atomically.
bool sh_write_batch_file(const wchar_t* file, const wchar_t* program,
                         const wchar_t* const* arguments, size_t argument_count,
                         const wchar_t* const* folders, size_t folder_count);
// Text quoted for /bin/sh: single quotes, each ' written as '\''.
size_t sh_shell_quote(const wchar_t* text, char* out, size_t capacity);

// Words of the command prompt.
enum {
  SH_WORD_NONE = -1,
  SH_WORD_CHDIR = 0,
  SH_WORD_MKDIR = 1,
  SH_WORD_LABEL = 2,
  SH_WORD_CLRSCR = 3,
  SH_WORD_EXIT = 4,
};
int sh_find_command_word(const wchar_t* word);
// A known word is taken off the line, which keeps the rest (trimmed, one pair
// of quotes removed); returns the word's number, or -1 (line unchanged).
int sh_parse_prompt_command(wchar_t* line, size_t capacity);
bool sh_is_quoted(const wchar_t* text);

// Windows metafile and enhanced-metafile headers.
bool sh_is_metafile_header(const unsigned char* header, size_t size);
bool sh_is_emf_header(const unsigned char* header, size_t size);

// A shared library already loaded, else loaded now (dlopen); null on failure.
void* sh_load_module(const char* name);
