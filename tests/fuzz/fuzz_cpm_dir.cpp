// The CP/M directory of a CPC disk image: the input is read as an image and
// its file system made; every file is listed and read, the disk report is
// made, a file is written, renamed and deleted, and the saved image must
// open again with the same files.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/cpm_fs.h"
#include "filesystem/vfs_io.h"
#include "fuzz/fuzz_check.h"

namespace {

// The listed names in name order (a new file is listed last until the
// directory is read again, then where its entry stands).
std::string listing(const cpm_fs* fs) {
  std::vector<std::string> names;
  for (const cpm_file& f : fs->files) {
    char name[32];
    cpm_listing_name(&f, name, sizeof name);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + '\n';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char* copy = static_cast<unsigned char*>(malloc(size ? size : 1));
  if (size) memcpy(copy, data, size);
  cpc_disk* disk = cpc_disk_parse(copy, size);
  if (!disk) return 0;
  cpm_fs* fs = cpm_fs_open(disk);
  FUZZ_CHECK(fs != nullptr);
  std::vector<char> buffer(4096);
  std::vector<std::string> names;
  for (const cpm_file& f : fs->files) {
    char name[32];
    cpm_listing_name(&f, name, sizeof name);
    FUZZ_CHECK(strchr(name + (f.user ? 2 + (f.user > 9) : 0), '/') == nullptr);
    names.push_back(name);
  }
  for (const std::string& name : names) {
    cpm_handle* h = cpm_file_open(fs, name.c_str(), VFS_MODE_READ_EXISTING, 0);
    FUZZ_CHECK(h != nullptr);
    uint64_t total = 0;
    size_t n;
    while ((n = cpm_file_read(h, buffer.data(), buffer.size())) > 0) total += n;
    FUZZ_CHECK(total <= cpm_file_size(h));
    cpm_file_close(&h);
  }
  cpm_free_lines(cpm_info_lines(fs, nullptr, 1));
  cpm_free_lines(cpm_info_lines(fs, "x", 0));
  uint64_t capacity;
  FUZZ_CHECK(cpm_space(fs, &capacity) <= capacity + uint64_t(disk->block_size) * 16);
  if (!fs->read_only) {
    cpm_handle* h = cpm_file_open(fs, "3/FUZZ.BIN", VFS_MODE_NEW, 0);
    if (h) {
      memset(buffer.data(), 'z', buffer.size());
      cpm_file_write(h, buffer.data(), buffer.size());
      cpm_file_close(&h);
    }
    cpm_rename(fs, "3/FUZZ.BIN", "4/FUZZED.BIN");
    if (!names.empty()) cpm_delete(fs, names.back().c_str());
  }
  vfs_membuf saved{};
  vfs_io_callbacks io;
  vfs_membuf_fill_callbacks(&io);
  vfs_membuf_stream* stream = vfs_membuf_open(&saved);
  FUZZ_CHECK(cpm_fs_save(fs, stream, &io));
  io.close(io.opaque, stream);
  std::string before = listing(fs);
  // A truncated image is written back with its missing sectors filled, and
  // those may then be read; only a whole one must list the same.
  bool comparable = !fs->read_only && disk->file_size >= disk->image_size;
  cpm_fs_close(&fs);
  if (saved.size > 256) {
    cpc_disk* again = cpc_disk_parse(saved.data, saved.size);
    saved.data = nullptr;
    FUZZ_CHECK(again != nullptr);
    cpm_fs* reread = cpm_fs_open(again);
    // What was read whole lists the same once saved (sizes may round up).
    if (comparable && !reread->read_only) FUZZ_CHECK(listing(reread) == before);
    cpm_fs_close(&reread);
  }
  free(saved.data);
  return 0;
}
