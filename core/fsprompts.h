// The questions the file-system library puts to the user through its hooks
// (filesystem/vfs_archive.h), installed by the program at start-up.
#pragma once

#include <cstdint>

class wxWindow;

// The window a question goes over: the newest modal dialog shown (an
// operation's progress, where the question comes from), else the top
// window. Over an older window the question could open behind that dialog.
wxWindow* GetQuestionParent();

// Asks whether a changed disk image (its file name) is written back: a Yes/No
// question box over GetQuestionParent(). 1 for Yes, 0 otherwise.
int ConfirmSaveChanges(const wchar_t* name);

// Tells that a changed image (its file name) could not be written back and
// why: message 321 with the reason, on the main thread.
void TellWriteBackFailed(const wchar_t* name, const wchar_t* reason);

// The library's extraction-progress report: on the main thread it goes to
// the file operations' progress dialog (nonzero to go on); a worker's
// extraction belongs to an operation that shows its own progress.
int ReportExtractProgress(uint64_t chunk, uint64_t done, uint64_t total, const wchar_t* source,
                          const wchar_t* target, void* user);

// Installs the prompts above as the library's hooks.
void InstallFileSystemPrompts();
