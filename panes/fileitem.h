// One row of a pane's file list with the cache of what is expensive to find
// out about its file: kind, a local copy opened for that test, version and
// link time of executables, and the type text. The FileItem operations fill
// the cache on first use, so listing a folder stays fast.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "filesystem/vfs_types.h"

class CFileSystemDir;
struct IconSource;

struct PaneFileRecord {
  vfs_entry entry;       // first: the ordering routines read records through it
  int32_t icon_index;    // -1 = not assigned
  int32_t file_kind;     // vfs_file_kind; -2 = not yet detected
  vfs_file* local_file;  // opened for kind detection, kept for reuse
  void* owner;           // the file list holding the record
  wchar_t version[80];
  int64_t link_time;  // -1 = none
  uint8_t exe_info_read;
  wchar_t type_text[80];
};

enum : int32_t { FILE_KIND_UNKNOWN = -2 };

// The type description the panes show (the desktop's name of the file type);
// the central module may install another.
typedef wxString (*FileTypeDescriptionFn)(bool is_directory, const wxString& path,
                                          bool not_on_disk);
void SetFileTypeDescriptionFn(FileTypeDescriptionFn fn);

struct FileItem {
  static void Init(PaneFileRecord* record);
  static void Reset(PaneFileRecord* record);
  static void CloseFile(PaneFileRecord* record);
  static bool OpenLocal(PaneFileRecord* record, CFileSystemDir* folder, bool detect);
  static int GetFileKind(PaneFileRecord* record, CFileSystemDir* folder);
  static bool IsArchive(PaneFileRecord* record, CFileSystemDir* folder, bool detect);
  static const wchar_t* GetVersionText(PaneFileRecord* record, CFileSystemDir* folder);
  static int64_t GetLinkTime(PaneFileRecord* record, CFileSystemDir* folder);
  static void ReadExeInfo(PaneFileRecord* record, CFileSystemDir* folder);
  static wxString GetTypeText(PaneFileRecord* record, CFileSystemDir* folder);
  static wxString GetFullPath(PaneFileRecord* record, CFileSystemDir* folder);
  // What the row's icon is (GetFileItemIcon with the folder's layout, the
  // item's path, the program's icon size, and loading from the file only on
  // the disk). Runs on the icon workers: it reads the record and the folder
  // and writes only the image. True when the image holds an icon.
  static bool LoadIcon(PaneFileRecord* record, IconSource& image, int unused,
                       CFileSystemDir* folder);
};

// The icon of an entry. Folders: the desktop's icon of the folder (special
// folders have their own) when host icons are on and the folder is on disk,
// else the standard folder icon (the parent icon for ".."). Files: an icon
// file's own picture, else the desktop's icon of its content type, else the
// standard file icon. Hidden entries get the half-transparent form. Safe on
// worker threads: nothing of the toolkit's drawing is touched.
bool GetFileItemIcon(uint32_t stat_layout, const PaneFileRecord* record, IconSource& image,
                     const wxString& path, int size, bool load_from_file);
// Worker-safe: the desktop's icon names for a path on disk (special folders
// such as Downloads have their own; a file's are sniffed from its data).
// False when the file cannot be asked.
bool QueryDiskIconNames(const wxString& path, std::vector<wxString>& names);
// The options the icon workers read: "EnableHostIcons" and the program's
// small-icon size. The pane sets them when options are applied.
void SetFileItemIconOptions(bool hostIcons, int iconSize);
int GetFileItemIconSize();
// Worker-safe: whether "EnableHostIcons" is on.
bool GetFileItemHostIcons();
// Whether the entry is hidden: a name starting with '.' (other than "..") in
// the stat layout, the hidden attribute in the DOS layout.
bool IsHiddenEntry(uint32_t stat_layout, const vfs_entry& entry);
