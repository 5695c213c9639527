// Writing a file-system driver (an archive format, a disk image, a site).
//
// 1. The descriptor. Start from vfs_default_type(), which gives every slot
//    its "not supported" value, and set by name only what the driver does;
//    a slot is never filled by position:
//
//      constexpr vfs_fs_type make_zip_type() {
//        vfs_fs_type t = vfs_default_type();
//        t.caps = 0x15; t.name = L"zip"; t.extension = L"zip"; t.separator = L'\\';
//        t.open = zip_open; t.open_on_file = zip_open_on_file; t.detach = zip_detach;
//        t.stat = zip_stat; t.find_first = zip_find_first; t.open_file = zip_open_file;
//        return t;
//      }
//      const vfs_fs_type g_zipFsType = make_zip_type();
//
//    Open files work the same way over vfs_member_file_ops(), the stock
//    operations of a member read through the file's byte-I/O table.
//
// 2. Registration. Add one line to the registration function of your
//    folder (archive_register_drivers() in archive/archive_drivers.cpp):
//      vfs_register_driver(VFS_ROW_ZIP, &g_zipFsType);
//    There is no static self-registration: the linker drops object files of
//    a static library that nothing names.
//
// 3. The record. Derive the file system from vfs_fs (or keep a block in
//    driver_data), allocate it with calloc, call vfs_fs_init, set context,
//    type, stat_layout and parent, and vfs_fs_set_root_path for the
//    container's path. Free it with vfs_fs_free (it frees the root path and
//    the error text too). Open files come from vfs_file_alloc and go with
//    vfs_file_free.
//
// 4. The listing. Keep it as a vfs_tree (filesystem/vfs_tree.h): add every
//    member with vfs_tree_add_path (it makes the folders on the way, refuses
//    ".." and applies the name rules of the layout: exact names in the stat
//    layout, the Windows rules in the DOS layout); answer find_first with
//    vfs_tree_find_callbacks_init and vfs_finder_from_callbacks, and stat
//    with vfs_tree_find. A node costs about a hundred bytes plus its name.
//
// 5. Reading headers. Read every binary field through the bounded reader of
//    filesystem/vfs_bytes.h (a vfs_bytes cursor over the bytes read): a
//    size, count or offset taken from a file is checked against what is
//    really there before it is used, and nothing is read past the end.
//
// 6. Names from the file. A member name is checked with vfs_name_is_safe
//    (filesystem/vfs_path.h) before it becomes part of a disk path; the tree
//    already refuses "..".
//
// 7. Errors. Return 0/-1 (or null) at the table with errno set, and put the
//    words a user needs into the file system's error-text slot:
//      vfs_fs_set_error(fs, L"CRC mismatch in member %ls", name);
//      vfs_fs_set_error(fs, L"unsupported method %d", method);
//    The copy and delete engines clear the slot before each entry and their
//    error callbacks read it with vfs_fs_error(fs).
#pragma once

#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_tree.h"
#include "filesystem/vfs_types.h"

// One member name from outside that becomes a single path component (a
// directory record's name, a disk directory entry): 1 when it is not empty,
// "." or "..", and holds neither separator ('/', '\\') nor a control
// character.
int vfs_component_is_safe(const wchar_t* name, size_t length);

// A descriptor whose every slot has its "not supported" value: no open
// (null), the shared container release, no file to open on, the stock type
// name, read-only, sound, failing changes (-1, errno ENOTSUP), no entries,
// no label, no disk space, no optional one-pass operations (null).
constexpr vfs_fs_type vfs_default_type() {
  vfs_fs_type t{};
  t.caps = 0;
  t.name = L"";
  t.extension = nullptr;
  t.separator = L'\\';
  t.separator_flag = 0;
  t.open = stub_return_zero<vfs_fs*, vfs_context*, vfs_fs*, const wchar_t*, uint32_t, void*>;
  t.release = vfs_fs_release;
  t.open_on_file = stub_return_zero<vfs_fs*, vfs_file*>;
  t.detach = stub_return_zero<vfs_file*, vfs_fs**>;
  t.get_type_name = vfs_fs_get_type_name;
  t.is_read_only = stub_return_one<int, vfs_fs*>;
  t.check_integrity = stub_return_one<int, vfs_fs*>;
  t.mkdir = stub_return_minus_one<int, vfs_fs*, const wchar_t*, vfs_time>;
  t.rename = stub_return_minus_one<int, vfs_fs*, const wchar_t*, const wchar_t*>;
  t.remove = stub_return_minus_one<int, vfs_fs*, const wchar_t*>;
  t.stat = stub_return_minus_one<int, vfs_fs*, const wchar_t*, vfs_entry*>;
  t.set_attributes = nullptr;
  t.get_info_text = stub_return_zero<wchar_t**, vfs_fs*>;
  t.set_mtime = stub_return_minus_one<int, vfs_fs*, const wchar_t*, vfs_time>;
  t.find_first = stub_return_zero<vfs_finder*, vfs_fs*, const wchar_t*>;
  t.get_volume_label = stub_return_zero<int, vfs_fs*, wchar_t*, size_t>;
  t.get_disk_space =
      stub_return_minus_one<int, vfs_fs*, uint64_t*, uint64_t*, uint64_t*, uint64_t*>;
  t.extract_all = nullptr;
  t.pack = nullptr;
  t.list_entries = nullptr;
  t.open_file = stub_return_zero<vfs_file*, vfs_fs*, const wchar_t*, uint32_t, const vfs_entry*>;
  return t;
}

// The stock operations of an archive member whose data flows through the
// file's byte-I/O table (stream = the member's stream): close, read, write,
// seek, tell, text lines, formatted text, name, end and error from the
// table; no stat (drivers add their own), size 0, no set_size, no copy, no
// time, no next entry.
constexpr vfs_file_ops vfs_member_file_ops() {
  vfs_file_ops o{};
  o.close = vfs_member_close;
  o.read = vfs_member_read;
  o.write = vfs_member_write;
  o.seek = vfs_member_seek;
  o.gets = vfs_member_gets;
  o.tell = vfs_member_tell;
  o.vprintf = vfs_member_vprintf;
  o.stat = stub_return_minus_one<int, vfs_file*, vfs_entry*>;
  o.get_size = stub_return_zero<uint64_t, vfs_file*>;
  o.set_size = nullptr;
  o.get_name = vfs_member_get_name;
  o.eof = vfs_member_eof;
  o.copy_from = nullptr;
  o.error = vfs_member_error;
  o.set_time = stub_return_minus_one<int, vfs_file*, vfs_time>;
  o.next_entry = nullptr;
  return o;
}
