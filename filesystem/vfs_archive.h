// What archive drivers share with the program: the password and save hooks
// (and the news of a failed save)
// that the application fills at start-up and the pack runner sets around a
// pack, and the pack parameters handed to a driver that creates an archive.
#pragma once

#include <cstdint>
#include <string>

// Asks the user for an archive password: (narrow name or null, wide member
// name, address of the answer, parent window or null) -> nonzero when a
// password was given; the answer replaces the heap text at the address
// (malloc'ed; the caller frees it). Null while no prompt is installed.
typedef int (*vfs_password_prompt)(const char* narrow_name, const wchar_t* name, wchar_t** answer,
                                   void* parent);
void vfs_set_password_prompt(vfs_password_prompt fn);
// A password tried on encrypted members before asking, or null; set only
// while the program opens an archive of its own.
extern const wchar_t* g_vfsPresetPassword;
// The password a pack encrypts new members with, or null: set by the pack
// runner for the length of one pack.
extern const wchar_t* g_vfsPackPassword;

// The pack parameters of a driver's create (open with mode 10). A text is
// null when not given; all of it stays valid until the archive file system
// is released.
struct vfs_pack_options {
  int32_t compression_level;   // zip: 0 (store) to 9 (smallest)
  const wchar_t* creator;      // ISO data preparer
  const wchar_t* label;        // ISO volume label
  const wchar_t* application;  // ISO application identifier
  const wchar_t* comment;      // ISO comment sector; zip archive comment
  intptr_t option;  // per archive type: ISO short names only, DSK capacity (1: 716K), ...
  // Tells the user that a source entry failed (error kind, its path, whether
  // to ask); true to go on.
  int (*error)(int code, const wchar_t* name, int ask, void* user);
  void* user;
};

// Asked before a changed disk image that was entered from a file is written
// back, with the image's file name: nonzero to save. Installed by the
// program; with none installed changes are saved.
typedef int (*vfs_save_changes_prompt)(const wchar_t* name);
void vfs_set_save_changes_prompt(vfs_save_changes_prompt fn);
// 1 when the image's changes are to be saved: the prompt's answer, or 1
// without one.
int vfs_confirm_save_changes(const wchar_t* name);

// Tells the user that a changed image could not be written back (its file
// name, the reason); the file is left as it was before the changes. Installed
// by the program; may be called on any thread.
typedef void (*vfs_write_back_failed_fn)(const wchar_t* name, const wchar_t* reason);
void vfs_set_write_back_failed(vfs_write_back_failed_fn fn);
// Tells it through the installed function; nothing without one.
void vfs_report_write_back_failed(const wchar_t* name, const wchar_t* reason);

// A password for a member: the preset one first (unless it was already
// tried), else the prompt. True with *password set (UTF-8 bytes), false when
// no prompt is installed or the user declined.
bool vfs_ask_password(const wchar_t* member, bool preset_tried, std::string* password);
