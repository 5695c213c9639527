// ARJ archives as read-only folders, over the ARJ reader: the container is
// read through its own file system, so an archive inside another archive
// needs no disk copy.
#include <cstring>
#include <string>

#include "archive/archive_ro.h"
#include "archive/arj_read.h"
#include "archive/ro_drivers.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_codepage.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"

namespace {

struct arj_fs {
  ro_fs ro;
  vfs_io_callbacks table;  // how the reader reaches the container
  bool preset_tried;       // the program's preset password was given once
};

// A garbled member's password, through the library's hook: the program's
// preset password first, then the user. The reader keeps a right one for the
// whole archive and asks again after a wrong one.
int ask_password(void* user, const char* member_name, char* password, size_t capacity) {
  arj_fs* fs = static_cast<arj_fs*>(user);
  wchar_t name[VFS_MAX_NAME];
  oem_to_wide(name, member_name, VFS_MAX_NAME);
  std::string answer;
  if (!vfs_ask_password(name, fs->preset_tried, &answer)) return 0;
  fs->preset_tried = true;
  // ARJ scrambles with the password's bytes; one too long cannot be used.
  if (answer.size() >= capacity) return 0;
  std::memcpy(password, answer.c_str(), answer.size() + 1);
  return 1;
}

arj_reader* reader_of(ro_fs* fs) { return static_cast<arj_reader*>(fs->handle); }

int arj_load(ro_fs* fs) {
  arj_reader* reader = reader_of(fs);
  vfs_find_callbacks callbacks;
  arj_list_callbacks_init(reader, &callbacks);
  void* handle = callbacks.first(&callbacks, nullptr);
  if (!handle) return 0;
  vfs_entry entry;
  int result = 0;
  int r;
  while ((r = callbacks.next(handle, &entry)) == 0) {
    const uint64_t position = static_cast<uint64_t>(arj_current_position(reader));
    if (ro_add_member(fs, &entry, true, position) < 0 && errno != EINVAL) {
      result = -1;
      break;
    }
  }
  callbacks.close(&handle);
  // A damaged header ends the listing; what came before stays.
  if (r == VFS_FIND_FAILED || *arj_last_error(reader)) {
    vfs_fs_set_error(&fs->base, L"%s", arj_last_error(reader));
    result = -1;
  }
  return result;
}

vfs_file* arj_open_member(ro_fs* fs, const wchar_t* path, int32_t node) {
  uint64_t position;
  if (!ro_locator(fs, node, &position)) return nullptr;
  vfs_io_callbacks table;
  arj_member_io_at(reader_of(fs), &table);
  const int64_t at = static_cast<int64_t>(position);
  void* member =
      table.open(table.opaque, reinterpret_cast<const wchar_t*>(&at), VFS_MODE_READ_EXISTING);
  if (!member) {
    vfs_fs_set_error(&fs->base, L"%s", arj_last_error(reader_of(fs)));
    return nullptr;
  }
  vfs_entry entry;
  vfs_tree_get_entry(fs->tree, node, &entry);
  return ro_member_file(fs, path, &entry, &table, member);
}

const char* arj_member_words(ro_fs* fs, void*) { return arj_last_error(reader_of(fs)); }

void arj_close_handle(ro_fs* fs) {
  arj_reader* reader = reader_of(fs);
  arj_close(&reader);
}

const ro_driver g_arjDriver = {arj_load, arj_open_member, arj_close_handle, arj_member_words};

vfs_fs* arj_open_on_file(vfs_file* container) {
  if (!container || !container->fs) return nullptr;
  vfs_io_callbacks table;
  vfs_fill_io_callbacks(&table, container->fs);
  arj_reader* reader = arj_open_stream(container, &table, nullptr, nullptr);
  if (!reader) return nullptr;
  auto* fs = reinterpret_cast<arj_fs*>(
      ro_fs_new(sizeof(arj_fs), &g_arjFsType, &g_arjDriver, container, VFS_LAYOUT_DOS));
  if (!fs) {
    arj_close(&reader);
    return nullptr;
  }
  fs->table = table;
  fs->ro.handle = reader;
  arj_set_password_hook(reader, ask_password, fs);
  return &fs->ro.base;
}

vfs_fs* arj_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode, void*) {
  return ro_open_by_path(&g_arjFsType, context, parent, path, mode);
}

constexpr vfs_fs_type make_arj_type() {
  vfs_fs_type t = ro_default_type();
  t.caps = 0x15;
  t.name = L"arj";
  t.extension = L"arj";
  t.separator = L'/';
  t.open = arj_open;
  t.open_on_file = arj_open_on_file;
  return t;
}

}  // namespace

const vfs_fs_type g_arjFsType = make_arj_type();
