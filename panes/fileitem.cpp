// The pane file record cache.
#include "panes/fileitem.h"

#include <cstddef>
#include <cstring>
#include <cwchar>

#include <wx/app.h>
#include <wx/utils.h>

#include "filesystem/sh_sysfolders.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_kind.h"
#include "helpers/filechooser.h"
#include "panes/fsclasses.h"

static_assert(offsetof(PaneFileRecord, entry) == 0,
              "the ordering routines read a record's entry at its start");

namespace {

wxString default_type_description(bool is_directory, const wxString& path, bool) {
  wxString text;
  if (!is_directory) GetFileTypeDescription(text, path, wxString(), nullptr);
  return text;
}

FileTypeDescriptionFn g_typeDescription = default_type_description;

bool is_parent_entry(const vfs_entry& e) { return wcscmp(e.name, L"..") == 0; }

}  // namespace

void SetFileTypeDescriptionFn(FileTypeDescriptionFn fn) {
  g_typeDescription = fn ? fn : default_type_description;
}

void FileItem::Init(PaneFileRecord* record) {
  std::memset(&record->entry, 0, sizeof record->entry);
  record->local_file = nullptr;
  record->owner = nullptr;
  record->file_kind = FILE_KIND_UNKNOWN;
  Reset(record);
}

void FileItem::Reset(PaneFileRecord* record) {
  CloseFile(record);
  record->icon_index = -1;
  record->link_time = -1;
  record->version[0] = 0;
  record->exe_info_read = 0;
  record->type_text[0] = 0;
}

void FileItem::CloseFile(PaneFileRecord* record) {
  if (record->local_file) record->local_file->ops->close(&record->local_file);
  record->local_file = nullptr;
}

bool FileItem::OpenLocal(PaneFileRecord* record, CFileSystemDir* folder, bool detect) {
  vfs_fs* fs = folder ? folder->GetFs() : nullptr;
  if (!fs || vfs_entry_is_dir(fs->stat_layout, &record->entry)) {
    record->file_kind = -1;
    return record->local_file != nullptr;
  }
  if (!record->local_file) {
    // Inside the file system the item path uses that file system's own
    // separator; the display separator would not name the member.
    wchar_t path[VFS_MAX_PATH];
    if (vfs_path_make(path, nullptr, folder->GetRelativePath().wc_str(), record->entry.name,
                      nullptr, vfs_fs_separator(fs)) >= 0) {
      // A busy cursor needs a running application (not there in tests).
      wxBusyCursor* busy = wxTheApp ? new wxBusyCursor : nullptr;
      record->local_file = vfs_open_local_copy(fs, path, VFS_MODE_READ_EXISTING);
      delete busy;
    }
    if (!record->local_file && record->file_kind == FILE_KIND_UNKNOWN) record->file_kind = -1;
  }
  if (detect && record->file_kind == FILE_KIND_UNKNOWN)
    record->file_kind = record->local_file ? vfs_detect_file_kind(record->local_file) : -1;
  return record->local_file != nullptr;
}

int FileItem::GetFileKind(PaneFileRecord* record, CFileSystemDir* folder) {
  OpenLocal(record, folder, true);
  return record->file_kind;
}

bool FileItem::IsArchive(PaneFileRecord* record, CFileSystemDir* folder, bool detect) {
  int kind = detect ? GetFileKind(record, folder) : record->file_kind;
  return static_cast<unsigned>(kind) < VFS_KIND_AMSDOS_BINARY;
}

void FileItem::ReadExeInfo(PaneFileRecord* record, CFileSystemDir* folder) {
  if (record->exe_info_read) return;
  record->exe_info_read = 1;
  vfs_fs* fs = folder ? folder->GetFs() : nullptr;
  if (!fs || !folder->IsOnDisk() || vfs_entry_is_dir(fs->stat_layout, &record->entry) ||
      vfs_entry_size(fs->stat_layout, &record->entry) == 0)
    return;
  // The disk's own separator: the path is handed to the system.
  wxString path = folder->MakeItemPath(record->entry.name, true, '/');
  vfs_io_callbacks table;
  vfs_host_fill_io_callbacks(&table);
  void* stream = table.open(table.opaque, path.wc_str(), VFS_MODE_READ_EXISTING);
  if (!stream) return;
  int64_t link_time = -1;
  if (vfs_exe_info(stream, &table, &link_time, nullptr) > VFS_EXE_MZ) {
    record->link_time = link_time;
    if (!sh_get_file_version(path.wc_str(), record->version, 80)) record->version[0] = 0;
  }
  table.close(table.opaque, stream);
}

const wchar_t* FileItem::GetVersionText(PaneFileRecord* record, CFileSystemDir* folder) {
  ReadExeInfo(record, folder);
  return record->version;
}

int64_t FileItem::GetLinkTime(PaneFileRecord* record, CFileSystemDir* folder) {
  ReadExeInfo(record, folder);
  return record->link_time;
}

wxString FileItem::GetTypeText(PaneFileRecord* record, CFileSystemDir* folder) {
  if (record->type_text[0] == 0 && !is_parent_entry(record->entry) && folder &&
      folder->GetFs()) {
    bool is_dir = vfs_entry_is_dir(folder->UsesStatLayout(), &record->entry);
    wxString text = g_typeDescription(is_dir, GetFullPath(record, folder), !folder->IsOnDisk());
    size_t n = text.length() < 79 ? text.length() : 79;
    wmemcpy(record->type_text, text.wc_str(), n);
    record->type_text[n] = 0;
  }
  return wxString(record->type_text);
}

wxString FileItem::GetFullPath(PaneFileRecord* record, CFileSystemDir* folder) {
  return folder->MakeItemPath(record->entry.name, true, 0);
}
