// The CPC disk-image driver: glue between the CP/M file system held in
// memory and the file-system library. Paths inside an image: "NAME.EXT" for
// user 0, "U/NAME.EXT" for users 1 to 15, "SYSTEMTRACKS" for the system
// tracks.
#include "archive/dsk_fs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "archive/archive_pack.h"
#include "archive/archive_util.h"
#include "archive/cpc_disk.h"
#include "archive/cpm_fs.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "platform/fsname.h"

namespace {

struct dsk_fs : vfs_fs {
  cpm_fs* cpm;
  vfs_file* container;
  int from_file;  // entered from an open file: changes are saved after asking
  int created;    // a new image, written into its container at detach
  int abandoned;  // a new image whose pack failed: nothing of it is kept
};

dsk_fs* as_dsk(vfs_fs* fs) { return static_cast<dsk_fs*>(fs); }

dsk_fs* new_record(vfs_context* context, vfs_fs* parent) {
  dsk_fs* f = static_cast<dsk_fs*>(calloc(1, sizeof(dsk_fs)));
  if (!f) return nullptr;
  vfs_fs_init(f, nullptr);
  f->context = context;
  f->parent = parent;
  f->type = &g_dskFsType;
  f->stat_layout = VFS_LAYOUT_DOS;
  return f;
}

bool chain_read_only(vfs_fs* fs) {
  for (vfs_fs* f = fs; f; f = f->parent)
    if (f->type->is_read_only && f->type->is_read_only(f)) return true;
  return false;
}

// ---- the listing ---------------------------------------------------------------

// The files as a tree: the '/' of a listing name makes the user number a
// folder. Null when memory ran out.
vfs_tree* load_tree(const cpm_fs* cpm) {
  vfs_tree* tree = vfs_tree_new(VFS_LAYOUT_DOS);
  vfs_find_callbacks files;
  cpm_find_callbacks_init(&files, cpm);
  if (tree && vfs_tree_load(tree, &files, nullptr, nullptr, nullptr) != 0) vfs_tree_free(&tree);
  return tree;
}

// A path as the CP/M layer names the file: the name after a user-number
// prefix normalised as opening does ("3/name.txt" gives "3/NAME.TXT").
std::wstring normalized_path(const wchar_t* path) {
  std::string narrow = cpm_name_from_wide(path);
  if (strcasecmp(narrow.c_str(), CPM_SYSTEM_TRACKS_NAME) == 0) return path;
  size_t slash = narrow.find_first_of("/\\");
  std::string prefix = slash == std::string::npos ? "" : narrow.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? narrow : narrow.substr(slash + 1);
  if (name.empty()) return path;  // a user folder
  char normalized[16];
  cpm_normalize_name(name.c_str(), normalized, sizeof normalized);
  std::string whole = prefix + normalized;
  return std::wstring(whole.begin(), whole.end());
}

void* user_folder_first(vfs_find_callbacks* callbacks, const wchar_t* path) {
  vfs_find_callbacks files;
  cpm_find_callbacks_init(&files, static_cast<const cpm_fs*>(callbacks->user));
  return vfs_tree_enum_listing(path, callbacks, &files);
}

// ---- member files ----------------------------------------------------------------

struct dsk_member : vfs_file {
  vfs_entry_fields entry;
};

int member_stat(vfs_file* file, vfs_entry* out) {
  static_cast<vfs_entry_fields&>(*out) = static_cast<dsk_member*>(file)->entry;
  const wchar_t* name = file->name;
  if (const wchar_t* slash = wcsrchr(name, L'/')) name = slash + 1;
  vfs_copy_name(out->name, VFS_MAX_NAME, name);
  return 0;
}

uint64_t member_size(vfs_file* file) {
  return cpm_file_size(static_cast<cpm_handle*>(file->stream));
}

int member_vprintf(vfs_file*, const wchar_t*, va_list) { return 0; }

// A write the image has no room for says so: the copy then names the
// member and the reason, not the file it came from.
size_t member_write(vfs_file* file, const void* data, size_t count) {
  size_t n = vfs_member_write(file, data, count);
  if (n < count) {
    const cpm_fs* cpm = as_dsk(file->fs)->cpm;
    uint64_t capacity = 0;
    if (cpm_space(cpm, &capacity) < count - n) {
      vfs_fs_set_error(file->fs, L"no room left in the image for %ls", file->name);
      errno = ENOSPC;
    } else {
      vfs_fs_set_error(file->fs, L"%ls could not be written into the image", file->name);
      errno = EIO;
    }
  }
  return n;
}

constexpr vfs_file_ops make_member_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.stat = member_stat;
  o.get_size = member_size;
  o.vprintf = member_vprintf;
  o.write = member_write;
  return o;
}
const vfs_file_ops kMemberOps = make_member_ops();

// ---- writing back ------------------------------------------------------------------

// The image in the extended format, in memory; false when it could not be
// made (the old image then stays as it is).
bool save_to_memory(const cpm_fs* cpm, vfs_membuf* out) {
  vfs_io_callbacks table;
  vfs_membuf_fill_callbacks(&table);
  vfs_membuf_stream* stream = vfs_membuf_open(out);
  if (!stream) return false;
  bool ok = cpm_fs_save(cpm, stream, &table);
  table.close(table.opaque, stream);
  return ok;
}

// Replaces the file `name` of fs with the bytes: a file opened with
// VFS_MODE_NEW is written beside the old one and takes its place only when
// complete, so a failure (a full disk included) leaves the old image.
bool write_back(vfs_fs* fs, const wchar_t* name, const vfs_membuf& bytes) {
  vfs_file* out = fs->type->open_file(fs, name, VFS_MODE_NEW, nullptr);
  if (!out) return false;
  bool ok = out->ops->write(out, bytes.data, bytes.size) == bytes.size;
  int error = ok ? 0 : errno;
  // Given up, a disk file's close drops the new bytes and keeps the old image.
  if (!ok) vfs_file_abandon(out);
  if (out->ops->close(&out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  errno = error;  // the first failure is the one the user is told
  return ok;
}

// The image's file name, as the user knows it.
const wchar_t* image_name(const dsk_fs* f) {
  const wchar_t* name = f->root_path;
  for (const wchar_t* p = f->root_path; *p; ++p)
    if (*p == L'/' || *p == L'\\') name = p + 1;
  return name;
}

bool ask_to_save(const dsk_fs* f) {
  if (!f->from_file) return true;
  return vfs_confirm_save_changes(image_name(f)) != 0;
}

void tell_not_saved(const dsk_fs* f, const wchar_t* reason) {
  vfs_report_write_back_failed(image_name(f), reason);
}

}  // namespace

int dsk_fs_unwritten(vfs_fs* fs) {
  if (!fs || fs->type != &g_dskFsType) return 0;
  dsk_fs* f = as_dsk(fs);
  return !f->created && (f->modified || f->cpm->modified) ? 1 : 0;
}

int dsk_fs_write_back(vfs_fs* fs) {
  if (!dsk_fs_unwritten(fs)) return 0;
  dsk_fs* f = as_dsk(fs);
  vfs_fs_clear_error(fs);
  vfs_membuf saved{};
  if (!save_to_memory(f->cpm, &saved)) {
    free(saved.data);
    vfs_fs_set_error(fs, L"the changed image could not be put together");
    errno = EIO;
    return -1;
  }
  // The container stays open (the image is read whole, it is never read
  // again); its file is replaced by name, as at release.
  const bool ok = write_back(f->container->fs, f->container->name, saved);
  const int error = errno;
  free(saved.data);
  if (!ok) {
    vfs_fs_set_error(fs, L"%ls", pvx_name_from_native(strerror(error)).c_str());
    errno = error;
    return -1;
  }
  f->modified = 0;
  f->cpm->modified = 0;
  return 0;
}

namespace {

// ---- descriptor slots ----------------------------------------------------------------

vfs_file* dsk_fs_detach(vfs_fs** fs) {
  dsk_fs* f = as_dsk(*fs);
  *fs = nullptr;
  const bool modified = f->modified || f->cpm->modified;
  vfs_membuf saved{};
  // A given-up pack builds nothing: its image is thrown away.
  const bool save = modified && !f->abandoned && ask_to_save(f);
  const bool made = save && save_to_memory(f->cpm, &saved);
  cpm_fs_close(&f->cpm);
  vfs_file* container = f->container;
  if (f->created) {
    // A new image: its container was opened to be written, beside the name
    // it will have; it appears only when complete.
    bool ok = !f->abandoned && made &&
              container->ops->write(container, saved.data, saved.size) == saved.size;
    container = archive_writer_container(f, container, ok);
    if (container) container->ops->close(&container);
  } else if (save && !made) {
    tell_not_saved(f, L"the changed image could not be put together");
  } else if (made) {
    // The container is closed before its file is replaced; the image lives
    // on in memory until the new file is complete.
    vfs_fs* where = container->fs;
    std::wstring name = container->name;
    container->ops->close(&container);
    if (!write_back(where, name.c_str(), saved)) {
      const int error = errno;
      tell_not_saved(f, pvx_name_from_native(strerror(error)).c_str());
    }
  }
  free(saved.data);
  vfs_fs_free(f);
  return container;
}

}  // namespace

int dsk_abandon(vfs_fs* fs) {
  if (!fs || fs->type != &g_dskFsType || !as_dsk(fs)->created) return -1;
  as_dsk(fs)->abandoned = 1;
  return 0;
}

namespace {

int dsk_fs_type_name(vfs_fs* fs, wchar_t* buffer, size_t capacity) {
  char format[64];
  cpc_format_text(as_dsk(fs)->cpm->disk, format, sizeof format);
  // The name's length, or -1 when it does not fit, as every driver answers.
  const int length = swprintf(buffer, capacity, L"CP/M (%s)", format);
  if (length < 0) {
    if (capacity > 0) buffer[0] = 0;
    return -1;
  }
  return length;
}

int dsk_fs_is_read_only(vfs_fs* fs) { return as_dsk(fs)->cpm->read_only ? 1 : 0; }

int dsk_fs_check_integrity(vfs_fs* fs) { return cpm_integrity_flags(as_dsk(fs)->cpm) == 0 ? 1 : 0; }

// A user area exists as soon as a file belongs to it: nothing is stored.
int dsk_fs_mkdir(vfs_fs* fs, const wchar_t* path, vfs_time) {
  std::string name = cpm_name_from_wide(path);
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  if (as_dsk(fs)->cpm->read_only || cpm_user_number(name.c_str(), name.size()) < 0) {
    errno = EINVAL;
    return -1;
  }
  vfs_fs_notify(fs, path);
  return 0;
}

int dsk_fs_rename(vfs_fs* fs, const wchar_t* old_path, const wchar_t* new_path) {
  if (cpm_rename(as_dsk(fs)->cpm, cpm_name_from_wide(old_path).c_str(),
                 cpm_name_from_wide(new_path).c_str()) != 0) {
    errno = EACCES;
    return -1;
  }
  vfs_fs_notify(fs, old_path);
  vfs_fs_notify(fs, new_path);
  return 0;
}

int dsk_fs_remove(vfs_fs* fs, const wchar_t* path) {
  if (cpm_delete(as_dsk(fs)->cpm, cpm_name_from_wide(path).c_str()) != 0) {
    errno = ENOENT;
    return -1;
  }
  vfs_fs_notify(fs, path);
  return 0;
}

int dsk_fs_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  if (!path || !*path) return vfs_fs_stat_root(fs, out);
  vfs_tree* tree = load_tree(as_dsk(fs)->cpm);
  int32_t index = tree ? vfs_tree_find(tree, normalized_path(path).c_str()) : -1;
  if (index >= 0) vfs_tree_get_entry(tree, index, out);
  vfs_tree_free(&tree);
  if (index < 0) errno = ENOENT;
  return index >= 0 ? 0 : -1;
}

int dsk_fs_set_attributes(vfs_fs* fs, const wchar_t* path, uint32_t attributes) {
  cpm_handle* h =
      cpm_file_open(as_dsk(fs)->cpm, cpm_name_from_wide(path).c_str(), VFS_MODE_WRITE, 0);
  if (!h) return -1;
  int result = cpm_set_attributes(h, attributes);
  cpm_file_close(&h);
  if (result == 0) vfs_fs_notify(fs, path);
  return result;
}

wchar_t** dsk_fs_info_text(vfs_fs* fs) {
  char** lines = cpm_info_lines(as_dsk(fs)->cpm, nullptr, 0);
  if (!lines) return nullptr;
  size_t count = 0;
  while (lines[count]) ++count;
  wchar_t** out = static_cast<wchar_t**>(calloc(count + 1, sizeof(wchar_t*)));
  for (size_t i = 0; out && i < count; ++i)
    if (!(out[i] = narrow_to_wide_dup(lines[i]))) vfs_free_string_array(&out);
  cpm_free_lines(lines);
  return out;
}

vfs_finder* dsk_fs_find_first(vfs_fs* fs, const wchar_t* path) {
  vfs_find_callbacks callbacks{VFS_LAYOUT_DOS, user_folder_first, nullptr, nullptr,
                               as_dsk(fs)->cpm};
  return vfs_finder_from_callbacks(fs, path && *path ? path : nullptr, &callbacks);
}

int dsk_fs_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                      uint64_t* files) {
  uint64_t capacity = 0;
  uint64_t free_space = cpm_space(as_dsk(fs)->cpm, &capacity);
  if (total) *total = capacity;
  if (free_bytes) *free_bytes = free_space;
  if (dirs || files) {
    vfs_tree_totals totals{};
    vfs_tree* tree = load_tree(as_dsk(fs)->cpm);
    if (tree) vfs_tree_compute_totals(tree, &totals);
    vfs_tree_free(&tree);
    if (dirs) *dirs = totals.directories;
    if (files) *files = totals.files;
  }
  return 0;
}

vfs_file* dsk_fs_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry) {
  dsk_fs* f = as_dsk(fs);
  if (!path) return nullptr;
  cpm_handle* h = cpm_file_open(f->cpm, cpm_name_from_wide(path).c_str(), mode, 0);
  if (!h) {
    errno = f->cpm->read_only && (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) ? EROFS : ENOENT;
    return nullptr;
  }
  // Named by the file's listing name (its user folder and display name).
  char listed[32];
  cpm_listing_name(h->file, listed, sizeof listed);
  std::wstring name(listed, listed + strlen(listed));
  dsk_member* m =
      static_cast<dsk_member*>(vfs_file_alloc(sizeof(dsk_member), fs, &kMemberOps, name.c_str()));
  if (!m) {
    cpm_file_close(&h);
    errno = ENOMEM;
    return nullptr;
  }
  cpm_file_callbacks_init(m->io, f->cpm);
  m->io->open = nullptr;
  m->stream = h;
  if (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) {
    fs->modified = 1;
    if (entry)
      cpm_set_attributes(
          h, entry->dos.attrib & (VFS_ATTR_READONLY | VFS_ATTR_HIDDEN | VFS_ATTR_SYSTEM));
    vfs_fs_notify(fs, m->name);
  }
  m->entry.dos.attrib = h->file->flags;
  m->entry.dos.time_create = m->entry.dos.time_access = m->entry.dos.time_write = f->cpm->time;
  m->entry.dos.size = h->file->size;
  return m;
}

constexpr vfs_fs_type make_dsk_type() {
  vfs_fs_type t = vfs_default_type();
  t.caps = 0x01;
  t.name = L"dsk";
  t.extension = L"dsk";
  t.separator = L'/';
  t.separator_flag = 0;
  t.open = dsk_fs_open;
  t.open_on_file = dsk_fs_open_on_file;
  t.detach = dsk_fs_detach;
  t.get_type_name = dsk_fs_type_name;
  t.is_read_only = dsk_fs_is_read_only;
  t.check_integrity = dsk_fs_check_integrity;
  t.mkdir = dsk_fs_mkdir;
  t.rename = dsk_fs_rename;
  t.remove = dsk_fs_remove;
  t.stat = dsk_fs_stat;
  t.set_attributes = dsk_fs_set_attributes;
  t.get_info_text = dsk_fs_info_text;
  t.find_first = dsk_fs_find_first;
  t.get_disk_space = dsk_fs_disk_space;
  t.open_file = dsk_fs_open_file;
  return t;
}

}  // namespace

const vfs_fs_type g_dskFsType = make_dsk_type();

vfs_fs* dsk_fs_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                    void* options) {
  if (!parent) parent = context->root;
  if (!path) return nullptr;
  std::wstring trimmed(path);
  while (!trimmed.empty() &&
         (trimmed.back() == L'\\' || trimmed.back() == L'/' || trimmed.back() == L' '))
    trimmed.pop_back();
  vfs_file* container = parent->type->open_file(parent, trimmed.c_str(), mode, nullptr);
  if (!container) return nullptr;
  dsk_fs* f = new_record(context, container->fs);
  vfs_io_callbacks io;
  vfs_fill_io_callbacks(&io, container->fs);
  if (f && vfs_fs_set_root_path(f, trimmed.c_str()) == 0) {
    if (mode & VFS_MODE_EXISTING) {
      vfs_entry e;
      if (container->ops->stat(container, &e) == 0 && (f->cpm = cpm_fs_read(container, &io))) {
        f->cpm->time = vfs_entry_mtime(container->fs->stat_layout, &e);
        f->cpm->read_only = 1;
      }
    } else {
      const vfs_pack_options* o = static_cast<const vfs_pack_options*>(options);
      const intptr_t choice = o ? o->option : 0;
      const int kind = choice == 1   ? CPC_KIND_ROMDOS_D1
                       : choice == 3 ? CPC_KIND_SYSTEM
                                     : CPC_KIND_DATA;
      cpc_disk* disk = cpc_disk_create(container, &io, kind, choice == 2 ? 42 : 0);
      if (disk && !(f->cpm = cpm_fs_open(disk))) cpc_disk_close(&disk);
      if (f->cpm) {
        f->cpm->read_only = chain_read_only(container->fs) ? 1 : 0;
        f->created = 1;
        f->modified = 1;  // a new image is always written
      }
    }
  }
  if (!f || !f->cpm) {
    // A new image that could not be made leaves no file behind.
    if (f && !(mode & VFS_MODE_EXISTING)) container = archive_writer_container(f, container, false);
    if (f) vfs_fs_free(f);
    if (container) vfs_file_close_value(container);
    errno = EINVAL;
    return nullptr;
  }
  f->container = container;
  f->unit = f->cpm->disk->block_size;
  return f;
}

vfs_fs* dsk_fs_open_on_file(vfs_file* file) {
  vfs_io_callbacks io;
  vfs_fill_io_callbacks(&io, file->fs);
  vfs_entry e;
  if (file->ops->stat(file, &e) != 0) return nullptr;
  dsk_fs* f = new_record(file->fs->context, file->fs);
  if (!f) return nullptr;
  f->cpm = cpm_fs_read(file, &io);
  if (!f->cpm || vfs_fs_set_root_path(f, file->name) != 0) {
    if (f->cpm) cpm_fs_close(&f->cpm);
    vfs_fs_free(f);
    return nullptr;
  }
  const uint32_t layout = file->fs->stat_layout;
  f->cpm->time = vfs_entry_mtime(layout, &e);
  const bool locked = layout == VFS_LAYOUT_DOS ? (e.dos.attrib & VFS_ATTR_READONLY) != 0
                                               : (e.st.mode & VFS_MODE_WRITABLE) == 0;
  f->cpm->read_only = locked || chain_read_only(file->fs) ? 1 : 0;
  f->container = file;
  f->from_file = 1;
  f->unit = f->cpm->disk->block_size;
  return f;
}
