// The gzip driver: a gzip file as a folder holding its one member.
#include "archive/gz_fs.h"

#include "archive/gz_stream.h"
#include "archive/single_fs.h"
#include "filesystem/vfs_driver.h"
#include "platform/fsname.h"

namespace {

std::wstring member_name(const archive_filter* stream, const std::wstring& container) {
  return gz_member_name(gz_stored_name(stream), container);
}

vfs_time member_time(const archive_filter* stream) { return gz_header_time(stream); }

int begin_member(archive_filter* stream, const wchar_t* name, vfs_time time) {
  return gz_write_header(stream, pvx_name_to_native(name).c_str(), time);
}

const single_codec kGzip = {L"gz", gz_open_stream, member_name, member_time, begin_member};

vfs_fs* gz_fs_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode, void*) {
  return single_open(&g_gzipFsType, &kGzip, context, parent, path, mode);
}

vfs_fs* gz_open_on_file(vfs_file* file) { return single_open_on_file(&g_gzipFsType, &kGzip, file); }

constexpr vfs_fs_type make_gzip_type() {
  vfs_fs_type t = single_type();
  t.name = L"gzip";
  t.extension = L"gz";
  t.open = gz_fs_open;
  t.open_on_file = gz_open_on_file;
  return t;
}

}  // namespace

const vfs_fs_type g_gzipFsType = make_gzip_type();
