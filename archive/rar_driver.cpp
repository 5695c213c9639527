// RAR archives as read-only folders, read with libarchive from a disk path
// (an archive inside another archive is copied to the scratch folder first;
// the volumes of a set are found beside the first). An opened member is
// extracted into a copy of its own in the scratch folder, deleted when the
// member is closed. Names are kept exactly, with the stored mode bits.
#include <cstring>
#include <string>

#include "archive/archive_ro.h"
#include "archive/rar_read.h"
#include "archive/ro_drivers.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

namespace {

rar_archive* archive_of(ro_fs* fs) { return static_cast<rar_archive*>(fs->handle); }

struct listing {
  ro_fs* fs;
  int failed;
};

void add_member(void* user, size_t ordinal, const rar_member_info* info) {
  auto* l = static_cast<listing*>(user);
  if (l->failed) return;
  vfs_entry entry{};
  entry.st.mode = info->mode;
  entry.st.nlink = 1;
  entry.st.size = (info->mode & VFS_MODE_TYPE_MASK) == VFS_MODE_DIR ? 0 : info->size;
  entry.st.mtime = info->mtime;
  entry.st.ctime = info->ctime >= 0 ? info->ctime : info->mtime;
  entry.st.atime = info->atime;
  if (pvx_name_from_native(info->name, std::strlen(info->name), entry.name, VFS_MAX_NAME) < 0)
    return;
  if (ro_add_member(l->fs, &entry, true, ordinal) < 0 && errno != EINVAL) l->failed = 1;
}

int rar_load(ro_fs* fs) {
  listing l{fs, 0};
  if (rar_for_each(archive_of(fs), add_member, &l) != 0) {
    vfs_fs_set_error(&fs->base, L"%s", rar_last_error(archive_of(fs)));
    return -1;
  }
  return l.failed ? -1 : 0;
}

struct extraction {
  ro_fs* fs;
  size_t ordinal;
};

int extract_member(void* user, ro_sink_fn sink, void* sink_user) {
  auto* x = static_cast<extraction*>(user);
  if (rar_extract(archive_of(x->fs), x->ordinal, sink, sink_user) == 0) return 0;
  const char* words = rar_last_error(archive_of(x->fs));
  vfs_fs_set_error(&x->fs->base, L"%s", words && *words ? words : "damaged archive");
  return -1;
}

vfs_file* rar_open_member(ro_fs* fs, const wchar_t* path, int32_t node) {
  uint64_t ordinal;
  if (!ro_locator(fs, node, &ordinal)) return nullptr;
  vfs_entry entry;
  vfs_tree_get_entry(fs->tree, node, &entry);
  vfs_copy_text(entry.name, VFS_MAX_NAME, path, std::wcslen(path));
  extraction x{fs, static_cast<size_t>(ordinal)};
  return ro_open_copy(fs, L"rar", &entry, extract_member, &x);
}

void rar_close_handle(ro_fs* fs) {
  rar_archive* rar = archive_of(fs);
  rar_close(&rar);
}

const ro_driver g_rarDriver = {rar_load, rar_open_member, rar_close_handle, nullptr};

void* open_archive(const char* native_path) { return rar_open_path(native_path); }

vfs_fs* rar_open_on_file(vfs_file* container) {
  ro_fs* fs = ro_open_local(container, L"rar", sizeof(ro_fs), &g_rarFsType, &g_rarDriver,
                            VFS_LAYOUT_STAT, open_archive);
  return fs ? &fs->base : nullptr;
}

vfs_fs* rar_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode, void*) {
  return ro_open_by_path(&g_rarFsType, context, parent, path, mode);
}

constexpr vfs_fs_type make_rar_type() {
  vfs_fs_type t = ro_default_type();
  t.caps = 0x15;
  t.name = L"rar";
  t.extension = L"rar";
  t.separator = L'/';
  t.open = rar_open;
  t.open_on_file = rar_open_on_file;
  return t;
}

}  // namespace

const vfs_fs_type g_rarFsType = make_rar_type();
