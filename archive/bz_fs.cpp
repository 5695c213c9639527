// The bzip2 driver: a bzip2 file as a folder holding its one member.
#include "archive/bz_fs.h"

#include "archive/bz_stream.h"
#include "archive/single_fs.h"
#include "filesystem/vfs_driver.h"

namespace {

// Plugs the bzip2 codec into the shared single-member folder code: kBzip2 supplies the stream
// opener and the member's name, and opening by path or on an open file passes it on together with
// g_bzipFsType.
std::wstring member_name(const archive_filter*, const std::wstring& container) {
  return bz_member_name(container);
}

const single_codec kBzip2 = {L"bz2", bz_open_stream, member_name, nullptr, nullptr, nullptr};

vfs_fs* bz_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode, void*) {
  return single_open(&g_bzipFsType, &kBzip2, context, parent, path, mode);
}

vfs_fs* bz_open_on_file(vfs_file* file) {
  return single_open_on_file(&g_bzipFsType, &kBzip2, file);
}

constexpr vfs_fs_type make_bzip_type() {
  // Fields not set below keep the defaults of the shared single-member type.
  vfs_fs_type t = single_type();
  t.name = L"bzip";
  t.extension = L"bz2";
  t.open = bz_open;
  t.open_on_file = bz_open_on_file;
  return t;
}

}  // namespace

const vfs_fs_type g_bzipFsType = make_bzip_type();
