// The gzip driver: a gzip file as a folder holding its one member.
#include "archive/gz_fs.h"

#include "archive/gz_stream.h"
#include "archive/single_fs.h"
#include "filesystem/vfs_bytes.h"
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

// The trailer holds the length modulo 4 GiB. A member is hardly ever
// shorter than its compressed form, so a length below the file's own is
// taken to have wrapped.
uint64_t size_hint(vfs_file* container) {
  const vfs_file_ops* ops = container->ops;
  if (!ops->get_size || !ops->seek || !ops->read || !ops->tell) return 0;
  const uint64_t packed = ops->get_size(container);
  uint64_t here = 0;
  if (packed < 18 || ops->tell(container, &here) != 0) return 0;
  unsigned char trailer[4];
  const bool read = ops->seek(container, static_cast<int64_t>(packed - 4), 0) == 0 &&
                    ops->read(container, trailer, 4) == 4;
  ops->seek(container, static_cast<int64_t>(here), 0);
  if (!read) return 0;
  uint32_t low = 0;
  vfs_get_u32le(trailer, sizeof trailer, 0, &low);
  uint64_t size = low;
  while (size < packed - 18) size += uint64_t(1) << 32;
  return size;
}

const single_codec kGzip = {L"gz",       gz_open_stream, member_name,
                            member_time, begin_member,   size_hint};

vfs_fs* gz_fs_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                   void*) {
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
