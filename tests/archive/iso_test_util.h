// Shared helpers of the ISO 9660 tests: running the real tools, opening an
// image file, its listing as paths and sizes, member contents, and the
// writer over a folder of the disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "archive/iso_image.h"
#include "archive_test_util.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_tree.h"
#include "support/source_tree.h"

namespace iso_test {

inline std::string fixture_script() {
  return std::string("/usr/bin/python3 ") + pvx_test::source_path("") +
         "/tests/archive/fixtures/iso/iso_fixture.py";
}

// Runs a shell command (the tests build it from their own paths); its exit
// status and what it printed on both streams.
struct Ran {
  int status;
  std::string output;
};
inline Ran run(const std::string& command) {
  pvx_test::RunResult r = pvx_test::run_in(".", command);
  return Ran{r.status, r.out + r.err};
}
#define ISO_RUN(command)                                           \
  do {                                                             \
    iso_test::Ran ran_ = iso_test::run(command);                   \
    ASSERT_EQ(ran_.status, 0) << (command) << "\n" << ran_.output; \
  } while (0)

inline std::wstring wide(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  w.resize(vfs_narrow_to_wide(s.c_str(), &w[0], w.size()));
  return w;
}
inline std::string narrow(const std::wstring& w) {
  std::string s(w.size() * 4 + 1, '\0');
  s.resize(vfs_wide_to_narrow(w.c_str(), &s[0], s.size()));
  return s;
}

// An image file opened for reading.
struct Image {
  vfs_io_callbacks io{};
  void* file = nullptr;
  iso_image* image = nullptr;
  const char* error = nullptr;

  explicit Image(const std::string& path, int prefer_joliet = 1) {
    vfs_host_fill_io_callbacks(&io);
    file = io.open(nullptr, wide(path).c_str(), VFS_MODE_READ_EXISTING);
    if (file) image = iso_image_open(file, &io, prefer_joliet, &error);
  }
  ~Image() {
    void* container = iso_image_close(&image);
    if (file) io.close(nullptr, container ? container : file);
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
};

// Path ("/"-joined, folders end with '/') -> size.
typedef std::map<std::string, uint64_t> Listing;
inline void list_chain(iso_image* image, int32_t first, const std::string& prefix, Listing* out) {
  size_t count;
  const iso_entry* e = iso_entries(image, &count);
  for (int32_t i = first; i >= 0; i = e[i].next_sibling) {
    std::string path = prefix + narrow(iso_entry_name(image, &e[i]));
    if (e[i].attrib & VFS_ATTR_DIRECTORY) {
      (*out)[path + "/"] = 0;
      list_chain(image, e[i].first_child, path + "/", out);
    } else {
      (*out)[path] = e[i].size;
    }
  }
}
inline Listing listing(iso_image* image) {
  Listing out;
  size_t count = 0;
  if (iso_load_listing(image, 1)) iso_entries(image, &count);
  if (count) list_chain(image, 0, "", &out);
  return out;
}

// A member's bytes; ok is false when the stream reported an error or the
// member could not be opened.
inline std::string read_member(iso_image* image, const std::wstring& path, bool* ok = nullptr) {
  vfs_io_callbacks t;
  iso_file_callbacks_init(image, &t);
  void* s = t.open(t.opaque, path.c_str(), VFS_MODE_READ_EXISTING);
  if (ok) *ok = s != nullptr;
  if (!s) return "";
  std::string out;
  char buffer[7000];  // not a multiple of the block size on purpose
  size_t n;
  while ((n = t.read(t.opaque, s, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  if (ok && t.error(t.opaque, s)) *ok = false;
  t.close(t.opaque, s);
  return out;
}

// Writes an image of the folder `dir` of the disk into `out`; not ok and the
// writer's error text when it refused or failed. The folder is listed first;
// `meanwhile` runs after that, before writing (changes made there come
// while the image is being written).
struct Written {
  bool ok = false;
  std::wstring error;
};
inline Written write_folder(const std::string& dir, const std::string& out, iso_write_params p,
                            const std::function<void(iso_write_params&)>& meanwhile = {}) {
  Written w;
  vfs_context* context = vfs_context_create(nullptr);
  size_t count = 0;
  std::wstring wdir = wide(dir);
  vfs_tree* tree = vfs_fs_read_tree(context->root, wdir.c_str(), nullptr);
  if (tree) count = tree->count;
  iso_source_node* nodes = iso_source_from_tree(tree);
  iso_sort_tree(nodes, count);
  p.tree = nodes;
  p.node_count = count;
  p.source_root = wdir.c_str();
  if (meanwhile) meanwhile(p);
  vfs_io_callbacks host;
  vfs_host_fill_io_callbacks(&host);
  void* file = host.open(nullptr, wide(out).c_str(), VFS_MODE_NEW);
  if (file) {
    iso_image* result = iso_write_image(file, &host, &host, &p);
    w.ok = result != nullptr;
    w.error = p.error;
    void* container = result ? iso_image_close(&result) : file;
    host.close(nullptr, container);
  }
  free(nodes);
  vfs_tree_free(&tree);
  vfs_context_destroy(&context);
  return w;
}

inline iso_write_params default_params() {
  iso_write_params p = {};
  p.volume_id = L"TESTVOL";
  p.application_id = L"vemrol";
  p.created = p.modified = 1700000000;
  p.iso = 1;
  p.joliet = 1;
  return p;
}

}  // namespace iso_test
