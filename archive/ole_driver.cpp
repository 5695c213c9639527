// OLE compound files as read-only folders: storages are folders, streams
// are files, read through libgsf from a disk path (a compound file inside
// another archive is copied to the scratch folder first).
#include <cstring>
#include <string>

#include "archive/archive_ro.h"
#include "archive/ole_read.h"
#include "archive/ro_drivers.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"

namespace {

// Shows the elements of a compound file as members of a read-only file system. ole_open_on_file
// passes open_compound to ro_open_local, and the ole_file it opens is the handle the driver
// functions share through file_of. ole_load walks that file once to fill the member tree;
// ole_open_member later finds a stream by its stored path and hands it over with g_oleStreamOps,
// through which its bytes are read. ole_close_handle releases the file.
ole_file* file_of(ro_fs* fs) { return static_cast<ole_file*>(fs->handle); }

// The walk's callback returns nothing and so cannot stop it: a failure is noted here, and ole_load
// looks at it once the walk is over.
struct listing {
  ro_fs* fs;
  int failed;
};

void add_element(void* user, const ole_item* item) {
  auto* l = static_cast<listing*>(user);
  vfs_entry entry{};
  entry.dos.attrib = item->is_storage ? uint32_t{VFS_ATTR_DIRECTORY} : 0u;
  entry.dos.size = item->is_storage ? 0 : item->size;
  // libgsf gives an element's modification time only.
  entry.dos.time_write = item->modified;
  entry.dos.time_create = entry.dos.time_access = -1;
  // A name that cannot be converted, or does not fit the entry, leaves out this one element and
  // does not fail the listing.
  if (pvx_name_from_native(item->path, std::strlen(item->path), entry.name, VFS_MAX_NAME) < 0)
    return;
  // EINVAL costs only the member it was given for; another error makes the whole load fail.
  if (ro_add_member(l->fs, &entry) < 0 && errno != EINVAL) l->failed = 1;
}

int ole_load(ro_fs* fs) {
  listing l{fs, 0};
  if (ole_for_each(file_of(fs), add_element, &l) < 0) {
    vfs_fs_set_error(&fs->base, L"the compound file's root storage cannot be read");
    return -1;
  }
  return l.failed ? -1 : 0;
}

long stream_read(void* stream, void* buffer, size_t count) {
  return ole_stream_read(static_cast<ole_stream*>(stream), buffer, count);
}

uint64_t stream_tell(void* stream) { return ole_stream_tell(static_cast<ole_stream*>(stream)); }

int stream_seek(void* stream, int64_t offset, int origin) {
  return ole_stream_seek(static_cast<ole_stream*>(stream), offset, origin);
}

// Only the local copy of the pointer is cleared, so the caller's own must not be used again.
void stream_close(void* stream) {
  auto* s = static_cast<ole_stream*>(stream);
  ole_stream_close(&s);
}

const ro_stream_ops g_oleStreamOps = {stream_read, stream_tell, stream_seek, stream_close};

vfs_file* ole_open_member(ro_fs* fs, const wchar_t* path, int32_t node) {
  // The stored names, whatever letter case the path was asked in.
  const std::string stored = pvx_name_to_native(vfs_tree_path(fs->tree, node, L'\\').c_str());
  ole_stream* s = ole_stream_open(file_of(fs), stored.c_str());
  if (!s) {
    vfs_fs_set_error(&fs->base, L"the stream %ls cannot be opened", path);
    return nullptr;
  }
  return ro_stream_member(fs, path, node, s, &g_oleStreamOps);
}

const char* ole_member_words(ro_fs*, void*) { return "the compound file's stream cannot be read"; }

void ole_close_handle(ro_fs* fs) {
  ole_file* file = file_of(fs);
  ole_close(&file);
}

const ro_driver g_oleDriver = {ole_load, ole_open_member, ole_close_handle, ole_member_words};

void* open_compound(const char* native_path) { return ole_open_path(native_path); }

vfs_fs* ole_open_on_file(vfs_file* container) {
  ro_fs* fs = ro_open_local(container, L"winss", sizeof(ro_fs), &g_oleFsType, &g_oleDriver,
                            VFS_LAYOUT_DOS, open_compound);
  return fs ? &fs->base : nullptr;
}

vfs_fs* ole_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode, void*) {
  return ro_open_by_path(&g_oleFsType, context, parent, path, mode);
}

constexpr vfs_fs_type make_ole_type() {
  vfs_fs_type t = ro_default_type();
  t.caps = 0x11;
  t.name = L"winss";
  t.extension = nullptr;
  t.separator = L'\\';
  t.open = ole_open;
  t.open_on_file = ole_open_on_file;
  return t;
}

}  // namespace

// Defined last because it holds the functions above, which in turn refer to it by address.
const vfs_fs_type g_oleFsType = make_ole_type();
