// The questions the file-system library puts to the user through its hooks
// (filesystem/vfs_archive.h), installed by the program at start-up.
#pragma once

// Asks whether a changed disk image (its file name) is written back: a Yes/No
// question box on the top window. 1 for Yes, 0 otherwise.
int ConfirmSaveChanges(const wchar_t* name);

// Tells that a changed image (its file name) could not be written back and
// why: message 321 with the reason, on the main thread.
void TellWriteBackFailed(const wchar_t* name, const wchar_t* reason);

// Installs the prompts above as the library's hooks.
void InstallFileSystemPrompts();
