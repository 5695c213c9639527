// Cabinets as read-only folders, read with libmspack straight from the
// container's own file system. An opened member is extracted into a copy of
// its own in the scratch folder, which is deleted when the member is closed.
#include "archive/archive_ro.h"
#include "archive/cab_read.h"
#include "archive/ro_drivers.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"

namespace {

cab_archive* archive_of(ro_fs* fs) { return static_cast<cab_archive*>(fs->handle); }

int cab_load(ro_fs* fs) {
  cab_archive* cab = archive_of(fs);
  vfs_entry entry;
  for (size_t i = 0; i < cab_count(cab); ++i) {
    if (cab_member_entry(cab, i, &entry) != 0) continue;
    if (ro_add_member(fs, &entry, true, i) < 0 && errno != EINVAL) return -1;
  }
  return 0;
}

struct extraction {
  ro_fs* fs;
  size_t index;
  const wchar_t* name;
};

int extract_member(void* user, ro_sink_fn sink, void* sink_user) {
  auto* x = static_cast<extraction*>(user);
  if (cab_extract(archive_of(x->fs), x->index, sink, sink_user) == 0) return 0;
  const char* words = cab_last_error(archive_of(x->fs));
  vfs_fs_set_error(&x->fs->base, L"%ls: %s", x->name, words && *words ? words : "damaged cabinet");
  return -1;
}

vfs_file* cab_open_member(ro_fs* fs, const wchar_t*, int32_t node) {
  uint64_t index;
  if (!ro_locator(fs, node, &index)) return nullptr;
  vfs_entry entry;
  if (cab_member_entry(archive_of(fs), static_cast<size_t>(index), &entry) != 0) return nullptr;
  extraction x{fs, static_cast<size_t>(index), entry.name};
  return ro_open_copy(fs, L"cab", &entry, extract_member, &x);
}

void cab_close_handle(ro_fs* fs) {
  cab_archive* cab = archive_of(fs);
  cab_close(&cab);
}

const ro_driver g_cabDriver = {cab_load, cab_open_member, cab_close_handle, nullptr};

vfs_fs* cab_open_on_file(vfs_file* container) {
  if (!container || !container->fs) return nullptr;
  vfs_io_callbacks table;
  vfs_fill_io_callbacks(&table, container->fs);
  cab_archive* cab = cab_open_stream(container, &table);
  if (!cab) return nullptr;
  ro_fs* fs = ro_fs_new(sizeof(ro_fs), &g_cabFsType, &g_cabDriver, container, VFS_LAYOUT_DOS);
  if (!fs) {
    cab_close(&cab);
    return nullptr;
  }
  fs->handle = cab;
  // The cabinet's directory is read whole while opening: the listing is
  // complete from the start.
  ro_load(fs);
  return &fs->base;
}

vfs_fs* cab_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode, void*) {
  return ro_open_by_path(&g_cabFsType, context, parent, path, mode);
}

constexpr vfs_fs_type make_cab_type() {
  vfs_fs_type t = ro_default_type();
  t.caps = 0x15;
  t.name = L"cab";
  t.extension = L"cab";
  t.separator = L'\\';
  t.open = cab_open;
  t.open_on_file = cab_open_on_file;
  return t;
}

}  // namespace

const vfs_fs_type g_cabFsType = make_cab_type();
