// Windows Installer packages as read-only folders: one flat folder whose
// files are the package's streams, read through libmsi from a disk path
// (a package inside another archive is copied to the scratch folder first).
#include <cstring>
#include <string>

#include "archive/archive_ro.h"
#include "archive/msi_read.h"
#include "archive/ro_drivers.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "platform/fsname.h"

namespace {

// ro has to stay the first member: the code below casts between ro_fs* and msi_fs* in both
// directions, which holds only while both start at the same address.
struct msi_fs {
  ro_fs ro;
  vfs_time stream_time;  // the package's own modification time
};

msi_package* package_of(ro_fs* fs) { return static_cast<msi_package*>(fs->handle); }

struct listing {
  msi_fs* fs;
  int failed;
};

// The callback returns nothing, so a failure travels back in l->failed while the walk goes on. A
// stream whose name cannot be converted is left out, and so is one refused with EINVAL; other
// refusals make msi_load fail.
void add_stream(void* user, const char* name, uint64_t size) {
  auto* l = static_cast<listing*>(user);
  vfs_entry entry{};
  entry.dos.size = size;
  entry.dos.time_create = entry.dos.time_access = entry.dos.time_write = l->fs->stream_time;
  if (pvx_name_from_native(name, std::strlen(name), entry.name, VFS_MAX_NAME) < 0) return;
  if (ro_add_member(&l->fs->ro, &entry) < 0 && errno != EINVAL) l->failed = 1;
}

int msi_load(ro_fs* fs) {
  listing l{reinterpret_cast<msi_fs*>(fs), 0};
  if (msi_for_each_stream(package_of(fs), add_stream, &l) < 0) {
    vfs_fs_set_error(&fs->base, L"the package's stream table cannot be read");
    return -1;
  }
  return l.failed ? -1 : 0;
}

long stream_read(void* stream, void* buffer, size_t count) {
  return msi_stream_read(static_cast<msi_stream*>(stream), buffer, count);
}

uint64_t stream_tell(void* stream) { return msi_stream_tell(static_cast<msi_stream*>(stream)); }

int stream_seek(void* stream, int64_t offset, int origin) {
  auto* s = static_cast<msi_stream*>(stream);
  // The current position is the base for a relative seek. vfs_seek_compute turns it, with offset
  // and origin, into an absolute one; if that is refused, the stream is not moved.
  uint64_t position = msi_stream_tell(s);
  if (vfs_seek_compute(offset, origin, &position, msi_stream_size(s)) != 0) return -1;
  return msi_stream_seek(s, position);
}

void stream_close(void* stream) {
  // msi_stream_close takes the address of a pointer, so a local copy is passed.
  auto* s = static_cast<msi_stream*>(stream);
  msi_stream_close(&s);
}

const ro_stream_ops g_msiStreamOps = {stream_read, stream_tell, stream_seek, stream_close};

vfs_file* msi_open_member(ro_fs* fs, const wchar_t* path, int32_t node) {
  // The stored name, whatever letter case the path was asked in.
  const std::string name = pvx_name_to_native(vfs_tree_name(fs->tree, node));
  msi_stream* s = msi_stream_open(package_of(fs), name.c_str());
  if (!s) {
    vfs_fs_set_error(&fs->base, L"the stream %ls cannot be opened", path);
    return nullptr;
  }
  return ro_stream_member(fs, path, node, s, &g_msiStreamOps);
}

const char* msi_member_words(ro_fs*, void*) { return "the package's stream cannot be read"; }

void msi_close_handle(ro_fs* fs) {
  msi_package* package = package_of(fs);
  msi_close(&package);
}

const ro_driver g_msiDriver = {msi_load, msi_open_member, msi_close_handle, msi_member_words};

// Gives the package as a void* to fit the opener argument of ro_open_local; package_of does the
// cast back to the real type.
void* open_package(const char* native_path) { return msi_open_path(native_path); }

vfs_fs* msi_open_on_file(vfs_file* container) {
  // The size passed is that of msi_fs, not ro_fs, so that there is room for stream_time behind the
  // shared part.
  auto* fs = reinterpret_cast<msi_fs*>(ro_open_local(
      container, L"msi", sizeof(msi_fs), &g_msiFsType, &g_msiDriver, VFS_LAYOUT_DOS, open_package));
  if (!fs) return nullptr;
  vfs_entry own;
  // The field lives in the object that ro_open_local returns, so it can be filled only afterwards.
  // Without a stat callback, or when stat fails, -1 stands in for the time.
  fs->stream_time = container->ops->stat && container->ops->stat(container, &own) == 0
                        ? vfs_entry_mtime(container->fs->stat_layout, &own)
                        : -1;
  return &fs->ro.base;
}

vfs_fs* msi_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode, void*) {
  return ro_open_by_path(&g_msiFsType, context, parent, path, mode);
}

constexpr vfs_fs_type make_msi_type() {
  vfs_fs_type t = ro_default_type();
  t.caps = 0x11;
  t.name = L"msi";
  t.extension = L"msi";
  t.separator = L'\\';
  t.open = msi_open;
  t.open_on_file = msi_open_on_file;
  return t;
}

}  // namespace

const vfs_fs_type g_msiFsType = make_msi_type();
