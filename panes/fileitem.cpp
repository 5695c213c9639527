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
#include "core/fsclasses.h"
#include "widgets/iconthread.h"
#include "platform/fsname.h"

#include <gio/gio.h>

#include <atomic>

// The entry (a vfs_entry_fields base and a name) makes the record
// non-standard-layout; GCC still gives the first member's offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(PaneFileRecord, entry) == 0,
              "the ordering routines read a record's entry at its start");
#pragma GCC diagnostic pop

namespace {

// Folders get an empty text; files are described from their path, and the last argument is
// ignored.
wxString default_type_description(bool is_directory, const wxString& path, bool) {
  wxString text;
  if (!is_directory) GetFileTypeDescription(text, path, wxString(), nullptr);
  return text;
}

FileTypeDescriptionFn g_typeDescription = default_type_description;

bool is_parent_entry(const vfs_entry& e) { return wcscmp(e.name, L"..") == 0; }

}  // namespace

// Null brings back the default, so g_typeDescription can be called without a check.
void SetFileTypeDescriptionFn(FileTypeDescriptionFn fn) {
  g_typeDescription = fn ? fn : default_type_description;
}

// Takes a record with undefined contents. The pointer to the local file must be cleared before
// Reset, which would otherwise try to close whatever the memory held.
void FileItem::Init(PaneFileRecord* record) {
  std::memset(&record->entry, 0, sizeof record->entry);
  record->local_file = nullptr;
  record->owner = nullptr;
  record->file_kind = FILE_KIND_UNKNOWN;
  Reset(record);
}

// Drops the cached values but keeps the entry, the owner and file_kind, so a kind already detected
// outlives a reset.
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

// Returns whether a local copy is open, and reuses one that already is. Without a file system, or
// for a folder, the kind becomes -1 and nothing is opened.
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
  // Without detect the kind stays unknown even though the copy is open, so a later call can still
  // detect it from that copy.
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
  // The cast turns a kind of -1 into the largest unsigned value, so one comparison rejects it
  // together with the kinds from VFS_KIND_AMSDOS_BINARY up.
  return static_cast<unsigned>(kind) < VFS_KIND_AMSDOS_BINARY;
}

void FileItem::ReadExeInfo(PaneFileRecord* record, CFileSystemDir* folder) {
  if (record->exe_info_read) return;
  // Set before the work, so a file that cannot be opened or is no executable is not tried again
  // until Reset clears the flag. Until then the link time stays -1 and the version empty.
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
  // Results up to VFS_EXE_MZ leave both defaults in place. Above it the link time is kept even
  // when no version can be read.
  if (vfs_exe_info(stream, &table, &link_time, nullptr) > VFS_EXE_MZ) {
    record->link_time = link_time;
    if (!sh_get_file_version(path.wc_str(), record->version, 80)) record->version[0] = 0;
  }
  table.close(table.opaque, stream);
}

// The pointer leads into the record itself, so it lasts no longer than the record, and Reset
// empties the text behind it.
const wchar_t* FileItem::GetVersionText(PaneFileRecord* record, CFileSystemDir* folder) {
  ReadExeInfo(record, folder);
  return record->version;
}

int64_t FileItem::GetLinkTime(PaneFileRecord* record, CFileSystemDir* folder) {
  ReadExeInfo(record, folder);
  return record->link_time;
}

wxString FileItem::GetTypeText(PaneFileRecord* record, CFileSystemDir* folder) {
  // An empty first character means not yet asked, so an empty description is requested again on
  // each call. The parent entry is left without a text.
  if (record->type_text[0] == 0 && !is_parent_entry(record->entry) && folder && folder->GetFs()) {
    bool is_dir = vfs_entry_is_dir(folder->UsesStatLayout(), &record->entry);
    wxString text = g_typeDescription(is_dir, GetFullPath(record, folder), !folder->IsOnDisk());
    // Leaves room for the terminator: a description of 100 characters is stored as its first 79,
    // with the zero at index 79.
    size_t n = text.length() < 79 ? text.length() : 79;
    wmemcpy(record->type_text, text.wc_str(), n);
    record->type_text[n] = 0;
  }
  return wxString(record->type_text);
}

// The folder must not be null here, unlike in the other methods that take one.
wxString FileItem::GetFullPath(PaneFileRecord* record, CFileSystemDir* folder) {
  return folder->MakeItemPath(record->entry.name, true, 0);
}

// ---- icons ----

namespace {

// Atomic, so one thread can read them while another sets them; the two are not changed as a pair.
std::atomic<bool> g_hostIcons{true};
std::atomic<int> g_iconSize{16};

}  // namespace

bool QueryDiskIconNames(const wxString& path, std::vector<wxString>& names) {
  const std::string native = pvx_name_to_native(path.wc_str());
  if (native.empty()) return false;
  GFile* file = g_file_new_for_path(native.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE,
                                      nullptr, nullptr);
  bool found = false;
  if (info) {
    // The icon and its list of names are borrowed from info, so the names are copied out before
    // info is released, and the icon is not released separately.
    GIcon* icon = g_file_info_get_icon(info);
    if (icon && G_IS_THEMED_ICON(icon)) {
      const gchar* const* list = g_themed_icon_get_names(G_THEMED_ICON(icon));
      for (; list && *list; ++list) names.push_back(wxString::FromUTF8(*list));
      found = !names.empty();
    }
    g_object_unref(info);
  }
  g_object_unref(file);
  return found;
}

void SetFileItemIconOptions(bool hostIcons, int iconSize) {
  g_hostIcons = hostIcons;
  // A size of zero or less keeps the previous one.
  if (iconSize > 0) g_iconSize = iconSize;
}

int GetFileItemIconSize() { return g_iconSize.load(); }

bool GetFileItemHostIcons() { return g_hostIcons.load(); }

// With a stat layout a leading dot hides the entry, so ".git" is hidden but ".." is not; without
// one the DOS hidden attribute decides.
bool IsHiddenEntry(uint32_t stat_layout, const vfs_entry& entry) {
  if (stat_layout) return entry.name[0] == L'.' && !is_parent_entry(entry);
  return (entry.dos.attrib & VFS_ATTR_HIDDEN) != 0;
}

// Fills in only what the image still lacks, going from the most specific source to the stock icon.
// With load_from_file false the disk is not queried and files are judged by name alone. The host
// icon option affects folders only.
bool GetFileItemIcon(uint32_t stat_layout, const PaneFileRecord* record, IconSource& image,
                     const wxString& path, int size, bool load_from_file) {
  const vfs_entry& entry = record->entry;
  if (vfs_entry_is_dir(stat_layout, &entry)) {
    const bool parent = is_parent_entry(entry);
    if (image.IsEmpty() && !parent && g_hostIcons.load() && load_from_file)
      QueryDiskIconNames(path, image.themeNames);
    if (image.IsEmpty()) image.stock = parent ? IconSource::STOCK_PARENT : IconSource::STOCK_FOLDER;
  } else {
    if (image.IsEmpty() && load_from_file) LoadIconFileImage(path, size, image.image);
    if (image.IsEmpty()) {
      // The lookup by name runs when the disk may not be asked or gave no names.
      if (!load_from_file || !QueryDiskIconNames(path, image.themeNames))
        GetContentTypeIconNames(wxString(entry.name), nullptr, 0, false, image.themeNames);
      // The standard file icon stands behind the theme's names.
      if (!image.themeNames.empty()) image.stock = IconSource::STOCK_FILE;
    }
    if (image.IsEmpty()) image.stock = IconSource::STOCK_FILE;
  }
  if (!image.IsEmpty() && IsHiddenEntry(stat_layout, entry)) image.faded = true;
  return !image.IsEmpty();
}

// Without a folder the bare name serves as the path, the dot rule decides what is hidden, and
// nothing is loaded from the file. The size comes from the shared setting, not from the unnamed
// argument.
bool FileItem::LoadIcon(PaneFileRecord* record, IconSource& image, int, CFileSystemDir* folder) {
  const uint32_t layout = folder ? folder->UsesStatLayout() : 1;
  const bool onDisk = folder && folder->IsOnDisk();
  // On the disk the system's own separator: the path goes to the system.
  const wxString path = folder ? folder->MakeItemPath(record->entry.name, true, onDisk ? '/' : 0)
                               : wxString(record->entry.name);
  return GetFileItemIcon(layout, record, image, path, g_iconSize.load(), onDisk);
}
