// Shared helpers of the archive-driver tests: a context with the disk as its
// root, a fixture of a private folder with the drivers registered, and a
// driver's folders and members as a pane sees them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <set>
#include <string>

#include "archive/archive_drivers.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_fs.h"
#include "platform/fsname.h"

namespace driver_test {

// A private folder, a file-system context whose scratch folder lies in it,
// and the archive drivers registered.
class ArchiveContext : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    mkdir(dir.file("scratch").c_str(), 0700);
    context = vfs_context_create(dir.wfile("scratch").c_str());
    ASSERT_NE(nullptr, context);
    archive_register_drivers();
  }
  void TearDown() override { vfs_context_destroy(&context); }

  // The folder at a path through archives, entered with the drivers given
  // (a null-ended list); null when it does not open.
  vfs_dir* open_with(const vfs_fs_type* const* drivers, const std::string& path) {
    wchar_t name[VFS_MAX_NAME];
    return vfs_dir_open_path(context, pvx_name_from_native(path.c_str()).c_str(), drivers, name,
                             VFS_MAX_NAME);
  }

  pvx_test::TempDir dir;
  vfs_context* context = nullptr;
};

struct Context {
  vfs_context* context = vfs_context_create(nullptr);
  ~Context() { vfs_context_destroy(&context); }
  vfs_fs* root() const { return context->root; }
};

// The names of a folder as the driver enumerates them.
inline std::set<std::wstring> names_in(vfs_fs* fs, const wchar_t* path) {
  std::set<std::wstring> names;
  vfs_finder* finder = fs->type->find_first(fs, path);
  if (!finder) return names;
  vfs_entry e;
  while (finder->next(finder, &e) == 0) names.insert(e.name);
  finder->close(&finder);
  return names;
}

// A member's bytes read in odd-sized pieces, or "<missing>"; its end and
// size are checked against what was read.
inline std::string read_all(vfs_fs* fs, const wchar_t* path) {
  vfs_file* f = fs->type->open_file(fs, path, VFS_MODE_READ_EXISTING, nullptr);
  if (!f) return "<missing>";
  std::string out;
  char buffer[3000];  // not a multiple of any block size
  size_t n;
  while ((n = f->ops->read(f, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  EXPECT_EQ(f->ops->eof(f), 1) << path;
  EXPECT_EQ(f->ops->get_size(f), out.size()) << path;
  f->ops->close(&f);
  return out;
}

// Creates a member with the bytes; true when all were written.
inline bool write_all(vfs_fs* fs, const wchar_t* path, const std::string& data) {
  vfs_file* f = fs->type->open_file(fs, path, VFS_MODE_NEW, nullptr);
  if (!f) return false;
  bool ok = f->ops->write(f, data.data(), data.size()) == data.size();
  f->ops->close(&f);
  return ok;
}

}  // namespace driver_test
