// One row of a pane's file list with the cache of what is expensive to find
// out about its file: kind, a local copy opened for that test, version and
// link time of executables, and the type text. The FileItem operations fill
// the cache on first use, so listing a folder stays fast.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "filesystem/vfs_types.h"

class CFileSystemDir;

struct PaneFileRecord {
  vfs_entry entry;      // first: the ordering routines read records through it
  int32_t icon_index;   // -1 = not assigned
  int32_t file_kind;    // vfs_file_kind; -2 = not yet detected
  vfs_file* local_file; // opened for kind detection, kept for reuse
  void* owner;          // the file list holding the record
  wchar_t version[80];
  int64_t link_time;    // -1 = none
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
};
