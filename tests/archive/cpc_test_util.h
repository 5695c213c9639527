// Helpers of the CPC disk-image tests: images in memory, the CP/M file
// system over them, the fixture scripts and the peer tools.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/cpc_disk.h"
#include "archive/cpm_fs.h"
#include "filesystem/vfs_io.h"
#include "archive_test_util.h"
#include "filesystem/fs_test_util.h"
#include "support/source_tree.h"

namespace cpc_test {

using pvx_test::shell_quote;
inline std::string quote(const std::string& text) { return shell_quote(text); }

// Runs a shell command; what it printed on both streams, and its exit status.
inline std::string run(const std::string& command, int* status = nullptr) {
  pvx_test::RunResult r = pvx_test::run_in(".", command);
  if (status) *status = r.status;
  return r.out + r.err;
}

// Runs a fixture script of tests/archive/fixtures/cpc into a folder.
inline void make_fixtures(const std::string& script, const std::string& folder) {
  int status = 0;
  std::string out =
      run("python3 " + quote(pvx_test::source_path("") + "/tests/archive/fixtures/cpc/" + script) +
              " " + quote(folder),
          &status);
  ASSERT_EQ(0, status) << out;
}

inline cpc_disk* parse(const std::string& bytes) {
  unsigned char* copy = static_cast<unsigned char*>(malloc(bytes.size() ? bytes.size() : 1));
  memcpy(copy, bytes.data(), bytes.size());
  return cpc_disk_parse(copy, bytes.size());
}

// The CP/M file system of image bytes; null when they are no CPC image.
struct Fs {
  cpm_fs* fs = nullptr;
  explicit Fs(const std::string& bytes) {
    if (cpc_disk* disk = parse(bytes)) fs = cpm_fs_open(disk);
  }
  explicit Fs(cpc_disk* disk) : fs(cpm_fs_open(disk)) {}
  ~Fs() { cpm_fs_close(&fs); }
  Fs(const Fs&) = delete;
  Fs& operator=(const Fs&) = delete;

  // The image as saved (extended format).
  std::string save() const {
    vfs_membuf buffer{};
    vfs_io_callbacks io;
    vfs_membuf_fill_callbacks(&io);
    vfs_membuf_stream* stream = vfs_membuf_open(&buffer);
    bool ok = cpm_fs_save(fs, stream, &io);
    io.close(io.opaque, stream);
    std::string out(reinterpret_cast<char*>(buffer.data), buffer.size);
    free(buffer.data);
    EXPECT_TRUE(ok);
    return out;
  }
  // A file's bytes, or "<missing>".
  std::string read(const char* name) {
    cpm_handle* h = cpm_file_open(fs, name, VFS_MODE_READ_EXISTING, 0);
    if (!h) return "<missing>";
    std::string out;
    char buffer[777];
    size_t n;
    while ((n = cpm_file_read(h, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    cpm_file_close(&h);
    return out;
  }
  // Creates (or empties) a file and writes it in chunks; true when all went.
  bool write(const char* name, const std::string& data, size_t chunk = 1000) {
    cpm_handle* h = cpm_file_open(fs, name, VFS_MODE_NEW, 0);
    if (!h) return false;
    size_t done = 0;
    while (done < data.size()) {
      size_t n = std::min(chunk, data.size() - done);
      if (cpm_file_write(h, data.data() + done, n) != n) break;
      done += n;
    }
    cpm_file_close(&h);
    return done == data.size();
  }
  const cpm_file* file(const char* listed) const {
    for (const cpm_file& f : fs->files) {
      char name[32];
      cpm_listing_name(&f, name, sizeof name);
      if (strcmp(name, listed) == 0) return &f;
    }
    return nullptr;
  }
  std::string listing() const {
    std::string out;
    for (const cpm_file& f : fs->files) {
      char name[32];
      cpm_listing_name(&f, name, sizeof name);
      out += (out.empty() ? "" : " ") + std::string(name);
    }
    return out;
  }
};

// Bytes 0 to 255 over and over, offset by a seed: data whose every block differs.
inline std::string pattern(size_t size, unsigned seed = 0) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7 + seed + i / 251) & 0xFF);
  return out;
}

}  // namespace cpc_test
