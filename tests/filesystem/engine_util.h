// What the copy and delete engine tests share.
//
// A file system with real path semantics: folders,
// files and symbolic links in memory under '/'-separated paths, in the stat
// layout, as a site or a writable archive presents them. Its stat reports a
// link as a link (as a listing does); opening a link reads the file it
// points to. Every slot answers for the path it is given, so overwrite
// questions, read-only states and links of file systems other than the disk
// are really exercised.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "filesystem/vfs_types.h"

namespace pvx_test {

vfs_fs* path_fs_open(vfs_context* context);
void path_fs_add_dir(vfs_fs* fs, const std::wstring& path, uint32_t mode = 0755);
void path_fs_add_file(vfs_fs* fs, const std::wstring& path, const std::string& data,
                      uint32_t mode = 0644);
// A link whose text is the path (in this file system) of its target.
void path_fs_add_link(vfs_fs* fs, const std::wstring& path, const std::wstring& target);
bool path_fs_exists(vfs_fs* fs, const std::wstring& path);
// The data of a file, or "<none>" when there is no file of that path.
std::string path_fs_data(vfs_fs* fs, const std::wstring& path);
uint32_t path_fs_mode(vfs_fs* fs, const std::wstring& path);
// Makes remove refuse every entry below `prefix` (a device that fails).
void path_fs_refuse_removal(vfs_fs* fs, const std::wstring& prefix);

// Runs `check` in a child process as an unprivileged user (nobody) when the
// tests run as root, as CI does, so that permissions are enforced; as the
// current user otherwise. The paths in `give` are handed to that user first
// (their owner changed, without following links). True when check returned
// true in the child.
bool run_unprivileged(const std::function<bool()>& check,
                      const std::vector<std::string>& give = {});

}  // namespace pvx_test
