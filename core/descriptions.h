// Texts that several windows show about operations, files and drives: the
// time an operation took, property lines of the information windows, type
// texts, the overwrite question, quick-view notices, folder names, size
// texts, drive summaries and volume labels. Labels come from the message
// table; the values mostly from the file-system library's formatters.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/options.h"

#include "filesystem/vfs_types.h"

class wxInputStream;
class wxWindow;

// "%s operation took %d ms" up to 1000 ms, "... %d sec." up to 60000 ms,
// else "... %d min. %d sec.".
wxString FormatOperationTime(const wxString& operation, long milliseconds);
// The same into field 0 of the status bar of the window's frame.
void ReportOperationTime(wxWindow* window, const wxString& operation, long milliseconds);
// The message split at "|"; returns the count.
size_t GetMessageTokens(unsigned message, wxArrayString& tokens);
// Token index of message 71: 0 unchanged, others formatted with the name.
wxString FormatQuickViewText(int index, const wxString& name);
// Upper case with "EnableFolder_UpCase", then "[...]" with
// "EnableFolder_Brackets".
void FormatFolderName(wxString& name, const COptions& options);
// The exact count, the scaled size, or both ("%s (%s)", the exact count
// alone below 999).
wxString FormatSizeText(uint64_t size, bool exact, bool scaled);
// Today's local date as "%Y-%m-%d".
wxString FormatToday();
// The volume's name (its mount point's last component); with placeholder,
// an unnamed readable volume gives "<n/a>". False for an unreadable root.
bool GetVolumeLabel(const wxString& root, wxString& label, bool placeholder);
// Volume label, capacity, free capacity and current folder, one line each,
// tabs made blanks; false when the volume cannot be read.
bool FormatDriveSummary(const wxString& root, const wxString& currentFolder, wxString& text);
class WorkDirMap;
// The tool tip of a volume (its mount point): the drive summary whose last
// line is the folder last used there while it still exists, else the mount
// point itself, written with the separator. Empty when the volume cannot be
// read.
wxString GetDriveToolTipText(const WorkDirMap& workDirs, const wxString& root, wxChar separator);

// ---- property lines ("label:\tvalue", one line per element) ----
// Each builder appends its lines and returns how many it appended; a line
// whose value is empty is left out.

// The file system's own description (the driver's lines: volume label and
// its information text).
size_t GetFileSystemInfoLines(wxArrayString& lines, vfs_fs* fs);
// "Name" and "Location" of a path.
size_t GetNameLocationLines(wxArrayString& lines, const wxString& path);
// "Executable", "Original name", "Logical size" and "Size on disk" of an
// Amsdos file from its 128-byte header; `unit` is the file system's block size.
size_t GetExecutableInfoLines(wxArrayString& lines, const wxString& name, uint64_t size,
                              const unsigned char header[128], uint64_t unit);
// The entry's size and its creation, modification and access times (one
// "Time" line when the three are equal); flags are the SH_INFO_* flags of the
// file-system library (relative days, UTC, seconds, size forms, long date).
size_t GetFileInfoLines(wxArrayString& lines, uint32_t layout, const vfs_entry& entry,
                        unsigned flags);
// The time lines alone.
size_t GetEntryTimeLines(wxArrayString& lines, uint32_t layout, const vfs_entry& entry,
                         unsigned flags);
// The facts of a drive or volume.
struct DriveFacts {
  wxString driveType;
  wxString networkPath;
  wxString volumeLabel;
  wxString location;    // shown only for a remote volume
  wxString fileSystem;  // shown only for a volume that is not remote
  wxString serialNumber;
  bool capacityKnown = false;
  bool remote = false;
  uint64_t total = 0;
  uint64_t freeBytes = 0;
};
// Drive type, network path, capacity and free capacity (with its share in
// per cent), volume label, location or file system, serial number and the
// current folder with all its separators made the given one and the
// separator in front.
size_t GetDriveInfoLines(wxArrayString& lines, const DriveFacts& facts, const wxString& folder,
                         wxChar separator);
// The "Name" and "Location" lines of a path, each given only when asked for
// and not empty; false when neither was given.
bool FormatNameAndLocation(const wxString& path, wxString* nameLine, wxString* locationLine);

// ---- entry texts and questions ----

// The item's description lines: name, type, date and, for files, size
// ("\n" between the lines, at most 260 characters). The desktop is asked for
// the type only with the item's full disk path; otherwise the type comes from
// the name's extension.
wxString FormatEntryLine(uint32_t layout, const vfs_entry& entry, bool folderCreation, bool utc,
                         bool relativeDays, const wxString& fullPath = wxString());
// The status-line summary of the marked entries, or the current entry's name,
// size and date (at most 80 characters; never with relative day names).
wxString FormatSelectionSummary(uint32_t layout, const vfs_entry* const* marked, size_t count,
                                const vfs_entry* current, bool upperFolders, bool utc,
                                bool folderCreation, int sizeDigits);
// "This file already exists. Overwrite ?" with the entry's read-only, system
// and hidden marks (at most 255 characters).
wxString FormatOverwriteQuestion(uint32_t layout, const vfs_entry& entry);
// The type text of a file or folder: the desktop's type name of a full path
// (unless registryOnly), else "File folder", the MIME database's description
// of the extension (given, or the path's), "%s file" with the extension in
// upper case, or "File". With label it becomes the "Type" property line.
// False, text untouched, when nothing could be found.
bool DescribeFileType(wxString* text, bool folder, const wxString& path, const wxString& extension,
                      bool label, bool registryOnly);

// ---- small texts ----

// The translated relative day name (0 yesterday, 1 today, 2 tomorrow) cut to
// the buffer; its length, 0 without a buffer. Fits the file-system library's
// relative-day hook.
size_t CopyRelativeDayName(int index, wchar_t* buffer, size_t size);
// " (Administrator)" appended while the process runs as root.
void AppendAdministratorSuffix(wxString& title);
// The first lines of a text stream (UTF-16LE with wide), each cut to
// `columns` characters and ended by "\r\n"; every character above 126 and
// every "`" becomes ".", and the trailing line ends are removed. False when
// the stream gave nothing.
bool ReadPreviewText(wxString& text, wxInputStream& stream, bool wide, size_t lineCount,
                     size_t columns);
// The text shortened in its middle to fit the window's width in its font.
void ShortenTextForWindow(wxWindow* window, wxString& text);
