// minizip's file functions over a read cache.
#include "archive/zip_io.h"

#include <climits>

// Reads, writes, seeks and error checks from minizip go to the one cache that zip_io_fill stores
// as opaque. The stream argument is ignored throughout, so the position and error state live in
// the cache alone.
const char g_zipIoName[] = "zip";

namespace {

archive_readcache* cache_of(voidpf opaque) { return static_cast<archive_readcache*>(opaque); }

// Returns the cache pointer as the stream handle, because minizip takes null for a failed open.
voidpf ZCALLBACK io_open(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK io_read(voidpf opaque, voidpf, void* buffer, uLong size) {
  return static_cast<uLong>(cache_of(opaque)->read(buffer, size));
}

uLong ZCALLBACK io_write(voidpf opaque, voidpf, const void* buffer, uLong size) {
  return static_cast<uLong>(cache_of(opaque)->write(buffer, size));
}

ZPOS64_T ZCALLBACK io_tell(voidpf opaque, voidpf) { return cache_of(opaque)->tell(); }

long ZCALLBACK io_seek(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
  // A larger offset would turn negative in the cast below: 2^63 would become -2^63.
  if (offset > static_cast<ZPOS64_T>(LLONG_MAX)) return -1;
  // minizip's origins are fseek's.
  return cache_of(opaque)->seek(static_cast<int64_t>(offset), origin) == 0 ? 0 : -1;
}

int ZCALLBACK io_close(voidpf, voidpf) { return 0; }

int ZCALLBACK io_error(voidpf opaque, voidpf) { return cache_of(opaque)->error(); }

}  // namespace

// Only the pointer is stored, so the cache must outlive every minizip handle opened with this
// table.
void zip_io_fill(zlib_filefunc64_def* functions, archive_readcache* cache) {
  functions->zopen64_file = io_open;
  functions->zread_file = io_read;
  functions->zwrite_file = io_write;
  functions->ztell64_file = io_tell;
  functions->zseek64_file = io_seek;
  functions->zclose_file = io_close;
  functions->zerror_file = io_error;
  functions->opaque = cache;
}
