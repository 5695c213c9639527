// The copy and move engine.
#include "filesystem/vfs_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/vfs.h"
#include "filesystem/vfs_delete.h"
#include "filesystem/vfs_replace.h"
#include "platform/fsname.h"

namespace {

const uint64_t kDefaultChunk = 1 << 20;
const uint64_t kHostChunk = 8 << 20;

bool host_native(vfs_fs* fs, const wchar_t* path, char out[PVX_NATIVE_MAX]) {
  wchar_t full[VFS_MAX_PATH];
  return vfs_host_full_path(fs, full, path) >= 0 && pvx_name_to_native(full, out, PVX_NATIVE_MAX) >= 0;
}

// A name that becomes one component of a target path: not empty, not "." or
// "..", no separator of the target, nothing absolute.
bool component_is_safe(const wchar_t* name, wchar_t sep) {
  if (!vfs_name_is_safe(name, sep)) return false;
  for (const wchar_t* p = name; *p; ++p)
    if (vfs_is_separator(*p, sep)) return false;
  return true;
}

// A new file beside `target` with the usual mode of a new file; its fd, or -1.
int create_temp_beside(const std::string& target, std::string* temp) {
  return vfs_create_beside(AT_FDCWD, target.c_str(), O_WRONLY, 0666, temp);
}

bool write_all(int fd, const char* data, size_t count) {
  while (count) {
    ssize_t n = write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

typedef int (*progress_fn)(uint64_t, uint64_t, uint64_t, void*);

// Copies everything of `in` into `out`, chunk by chunk, with progress.
bool copy_fds(int in, int out, uint64_t total, uint64_t chunk, progress_fn progress, void* user,
              uint64_t* copied) {
  // The announced size only feeds the progress: a file of /proc or /sys
  // says 0 and has data, so every copy reads to the end.
  uint64_t& done = *copied;
  bool kernel_copy = true;
  char* buffer = nullptr;
  bool ok = true;
  for (;;) {
    ssize_t n = -1;
    if (kernel_copy) {
      n = copy_file_range(in, nullptr, out, nullptr, chunk, 0);
      // The kernel copies no further than the size a file announces: a
      // first answer of 0 is checked by reading.
      if (done == 0 && (n == 0 || (n < 0 && (errno == EXDEV || errno == EINVAL ||
                                             errno == ENOSYS || errno == EOPNOTSUPP)))) {
        kernel_copy = false;
        continue;
      }
    } else {
      if (!buffer) {
        buffer = static_cast<char*>(malloc(chunk));
        if (!buffer) {
          ok = false;
          break;
        }
      }
      n = read(in, buffer, chunk);
      if (n > 0 && !write_all(out, buffer, static_cast<size_t>(n))) n = -1;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) {
      if (done == 0 && progress && !progress(0, 0, 0, user)) ok = false;
      break;
    }
    done += static_cast<uint64_t>(n);
    if (progress && !progress(static_cast<uint64_t>(n), done, total, user)) {
      ok = false;
      break;
    }
  }
  free(buffer);
  return ok;
}

// How one file ended: `result` is what the caller returns (nonzero to go
// on), `failed` whether it counts as not copied.
struct outcome {
  int result;
  bool failed;
};

// Makes an existing, read-only target writable before it is written or
// renamed over (attributes 0 in the DOS layout, the owner's write bit added
// in the stat layout).
void make_writable(vfs_fs* fs, const wchar_t* path, const vfs_entry* e) {
  if (!fs->type->set_attributes || vfs_entry_is_writable(fs->stat_layout, e)) return;
  uint32_t value = fs->stat_layout == VFS_LAYOUT_STAT ? ((e->st.mode & 07777) | VFS_MODE_WRITABLE) : 0;
  fs->type->set_attributes(fs, path, value);
}

// A name beside `path` that does not exist yet in the file system.
bool unused_name_beside(vfs_fs* fs, const wchar_t* path, wchar_t out[VFS_MAX_PATH]) {
  for (int i = 0; i < 100; ++i) {
    if (swprintf(out, VFS_MAX_PATH, L"%ls.pvx-old%d", path, i) < 0) return false;
    if (fs->type->stat(fs, out, nullptr) != 0) return true;
  }
  return false;
}

// Renames `from` to `to`; when `to` exists and may be replaced, the old
// entry is moved aside first and comes back when the rename fails.
bool rename_over(vfs_fs* fs, const wchar_t* from, const wchar_t* to, bool replace) {
  wchar_t aside[VFS_MAX_PATH];
  bool moved_aside = false;
  if (replace && fs->type->stat(fs, to, nullptr) == 0) {
    if (!unused_name_beside(fs, to, aside) || fs->type->rename(fs, to, aside) != 0) return false;
    moved_aside = true;
  }
  if (fs->type->rename(fs, from, to) != 0) {
    if (moved_aside) fs->type->rename(fs, aside, to);
    return false;
  }
  if (moved_aside) fs->type->remove(fs, aside);
  return true;
}

// Copies a symbolic link between disk folders as a link, replacing a file or
// link at the target; the link's target is never read.
bool copy_host_link(vfs_fs* tfs, const wchar_t* tpath, vfs_fs* sfs, const wchar_t* spath) {
  char source[PVX_NATIVE_MAX], target[PVX_NATIVE_MAX], text[PVX_NATIVE_MAX];
  if (!host_native(sfs, spath, source) || !host_native(tfs, tpath, target)) return false;
  ssize_t n = readlink(source, text, sizeof text - 1);
  if (n < 0) return false;
  text[n] = 0;
  std::string temp;
  int fd = create_temp_beside(target, &temp);
  if (fd < 0) return false;
  close(fd);
  // The unique name is taken; the link replaces the placeholder atomically.
  std::string link_name = temp + "l";
  bool ok = symlink(text, link_name.c_str()) == 0;
  unlink(temp.c_str());
  if (!ok) return false;
  if (rename(link_name.c_str(), target) != 0) {
    unlink(link_name.c_str());
    return false;
  }
  vfs_fs_notify(tfs, tpath);
  return true;
}

// Writes the source's data into an open target: the target is sized first
// when it can be, filled by its own copy operation where it has one, and the
// result must be as long as the source. `size_entry` is in the source's
// layout.
bool write_data(vfs_file* out, vfs_file* src, const vfs_entry* size_entry,
                vfs_copy_options* options) {
  uint64_t size = vfs_entry_size(src->fs->stat_layout, size_entry);
  if (out->ops->set_size && out->ops->set_size(out, size) != 0) return false;
  bool ok = out->ops->copy_from ? out->ops->copy_from(out, src, options, size_entry) != 0
                                : vfs_file_copy_data(out, src, options, size_entry) != 0;
  if (!ok) return false;
  // A source that announces no size (a file of /proc) was read to its end.
  const uint64_t announced = src->ops->get_size(src);
  return announced == 0 || out->ops->get_size(out) == announced;
}

// The data of one file into a new disk file that replaces `tpath` only when
// it is complete, closed and of the source's size.
bool copy_into_host(vfs_fs* tfs, const wchar_t* tpath, vfs_file* src, const vfs_entry* sentry,
                    const vfs_entry* tentry, vfs_copy_options* options) {
  char target[PVX_NATIVE_MAX];
  if (!host_native(tfs, tpath, target)) return false;
  struct stat st;
  if (lstat(target, &st) == 0 && S_ISDIR(st.st_mode)) return false;
  std::string temp;
  int fd = create_temp_beside(target, &temp);
  if (fd < 0) return false;
  close(fd);
  std::wstring wtemp = pvx_name_from_native(temp.c_str());
  // Opened in place: the entry stamps the new file's times and mode at close.
  vfs_file* out = tfs->type->open_file(tfs, wtemp.c_str(), VFS_MODE_UPDATE, tentry);
  bool ok = out && write_data(out, src, sentry, options);
  if (out && out->ops->close(&out) != 0) ok = false;
  if (ok) ok = rename(temp.c_str(), target) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  vfs_fs_notify(tfs, tpath);
  return true;
}

// The data of one file into a file of any other file system. An existing
// target is moved aside while the new one is written, and comes back when
// the copy fails; file systems that cannot rename are written in place.
// *not_created tells the caller that the target could not even be created.
bool copy_into_other(vfs_fs* tfs, const wchar_t* tpath, vfs_file* src, const vfs_entry* sentry,
                     const vfs_entry* tentry, vfs_copy_options* options, bool* not_created) {
  wchar_t aside[VFS_MAX_PATH];
  bool moved_aside = false;
  vfs_entry old;
  if (tfs->type->stat(tfs, tpath, &old) == 0) {
    if (vfs_entry_is_dir(tfs->stat_layout, &old)) return false;
    moved_aside = unused_name_beside(tfs, tpath, aside) && tfs->type->rename(tfs, tpath, aside) == 0;
  }
  vfs_file* out = tfs->type->open_file(tfs, tpath, VFS_MODE_NEW, tentry);
  bool ok = out != nullptr;
  if (!out) {
    *not_created = true;
  } else {
    ok = write_data(out, src, sentry, options);
    if (out->ops->close(&out) != 0) ok = false;
    if (!ok) tfs->type->remove(tfs, tpath);
  }
  if (moved_aside) {
    if (ok) tfs->type->remove(tfs, aside);
    else tfs->type->rename(tfs, aside, tpath);
  }
  return ok;
}

// What is known of a source entry before it is copied: a symbolic link, not
// one, or not known (then the disk is asked).
enum link_hint { kLinkUnknown, kNotLink, kLink };

// Whether an entry of a listing is a symbolic link. Disk listings describe
// links as links; a folder entry is checked on the disk all the same, since
// a recursive run must never enter a linked folder.
link_hint node_link(vfs_fs* fs, const wchar_t* path, const vfs_entry* e) {
  if (fs->stat_layout == VFS_LAYOUT_STAT && (e->st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK)
    return kLink;
  if (vfs_entry_is_dir(fs->stat_layout, e)) return vfs_path_is_symlink(fs, path) ? kLink : kNotLink;
  // A file entry that is a link after all has its target's data copied:
  // reading follows nothing that could be harmed.
  return kNotLink;
}

outcome copy_file_outcome(vfs_fs* tfs, vfs_fs* sfs, vfs_file* tfile, vfs_file* sfile,
                          const wchar_t* tpath, const wchar_t* spath, const vfs_entry* sentry,
                          vfs_copy_options* options, link_hint hint = kLinkUnknown) {
  if (!tfs && !sfs) return {0, true};
  if (!tfs) tfs = sfs->context->root;
  if (!sfs) sfs = tfs->context->root;

  bool failed = false, skipped = false, error_on_target = false;
  const bool both_host = vfs_fs_is_host(tfs) && vfs_fs_is_host(sfs);
  // Between two disk folders the system copy takes whole paths; a regular
  // file listed as such needs no further look.
  const bool by_paths = both_host && !tfile && !sfile;
  bool link = false;
  if (!sfile) link = hint == kLink || (hint == kLinkUnknown && vfs_path_is_symlink(sfs, spath));
  const uint64_t announced = sentry ? vfs_entry_size(sfs->stat_layout, sentry) : 0;

  vfs_file* src = sfile;
  if (!by_paths && !src) {
    src = sfs->type->open_file(sfs, spath, VFS_MODE_READ, nullptr);
    if (!src) failed = true;
  }
  if (!failed && options && options->before_copy &&
      !options->before_copy(sfs, tfs, spath, tpath, announced, options->user))
    skipped = true;
  // Taken after before_copy, which may choose the buffer size. The buffer
  // size decides the chunk; without one a whole file would be read at once.
  vfs_copy_options local{};
  if (options) local = *options;
  if (!local.buffer && local.buffer_size == 0) local.buffer_size = kDefaultChunk;
  if (!failed && !skipped) {
    if (link && by_paths) {
      failed = !copy_host_link(tfs, tpath, sfs, spath);
    } else if (link && vfs_fs_is_dir(sfs, spath)) {
      failed = true;  // a link to a folder has no form outside the disk
    } else if (by_paths) {
      wchar_t sfull[VFS_MAX_PATH], tfull[VFS_MAX_PATH];
      failed = vfs_host_full_path(sfs, sfull, spath) < 0 ||
               vfs_host_full_path(tfs, tfull, tpath) < 0 ||
               !vfs_host_copy_file(tfull, sfull, local.buffer_size ? local.buffer_size : kHostChunk,
                                   local.progress, local.user);
      if (!failed) vfs_fs_notify(tfs, tpath);
    } else {
      vfs_entry entry;
      const vfs_entry* size_entry = sentry;
      if (!size_entry && src->ops->stat(src, &entry) == 0) size_entry = &entry;
      if (!size_entry) {
        failed = true;
      } else {
        vfs_entry tentry = *size_entry;
        if (sfs->stat_layout == VFS_LAYOUT_DOS) tentry.dos.attrib &= ~0x300u;
        vfs_entry_convert(&tentry, sfs->stat_layout, tfs->stat_layout);
        if (tfile) {
          failed = !write_data(tfile, src, size_entry, &local);
        } else if (vfs_fs_is_host(tfs)) {
          failed = !copy_into_host(tfs, tpath, src, size_entry, &tentry, &local);
        } else {
          bool not_created = false;
          failed = !copy_into_other(tfs, tpath, src, size_entry, &tentry, &local, &not_created);
          error_on_target = not_created;
        }
      }
    }
  }
  if (src && !sfile) src->ops->close(&src);

  if (error_on_target) {
    // The target could not be created: only the run's going on is asked.
    int go_on = options && options->error ? options->error(tfs, tpath, options) : 0;
    return {go_on, true};
  }
  if (!failed && !skipped) {
    bool ok = !(options && options->after_copy && !options->after_copy(tfs, tpath, options->user));
    if (ok && options && options->after_source && !options->after_source(sfs, spath, options->user))
      ok = false;
    if (ok) return {1, false};
    failed = true;
  }
  int go_on = options && options->error ? options->error(sfs, spath, options) : 0;
  return {go_on, failed};
}

bool keep_going(vfs_fs* tfs, vfs_copy_job* job) {
  return !job->keep_going || job->keep_going(tfs, job);
}

void count_failure(vfs_copy_job* job) { job->failures++; }

// Asks about an existing target: 1 overwrite, 0 stop, anything else skip.
int ask_overwrite(vfs_fs* tfs, vfs_fs* sfs, const wchar_t* tpath, const wchar_t* spath,
                  const vfs_entry* sentry, const vfs_entry* tentry, vfs_copy_job* job) {
  if (job->overwrite_all || job->same_entry || !job->overwrite_prompt) return 1;
  return job->overwrite_prompt(sfs, tfs, spath, tpath, sentry, tentry, job);
}

}  // namespace

int vfs_host_copy_file(const wchar_t* target, const wchar_t* source, uint64_t chunk,
                       progress_fn progress, void* user) {
  char from[PVX_NATIVE_MAX], to[PVX_NATIVE_MAX];
  if (pvx_name_to_native(source, from, sizeof from) < 0 ||
      pvx_name_to_native(target, to, sizeof to) < 0)
    return 0;
  if (chunk == 0) chunk = kHostChunk;
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return 0;
  }
  // A new name is written directly (it was ours alone since O_EXCL made it);
  // an existing target is replaced only by a complete file, through a new
  // file beside it.
  std::string temp;
  const char* written_name = to;
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0 && errno == EEXIST) {
    out = create_temp_beside(to, &temp);
    written_name = temp.c_str();
  }
  bool ok = out >= 0;
  if (ok) {
    uint64_t done = 0;
    ok = copy_fds(in, out, static_cast<uint64_t>(st.st_size), chunk, progress, user, &done);
    // A file that changed size while it was copied is not a faithful copy
    // (a file that announces no size is read to its end).
    if (ok && st.st_size != 0) ok = done == static_cast<uint64_t>(st.st_size);
    if (ok) ok = fchmod(out, st.st_mode & 0777) == 0;
    if (ok) {
      struct timespec times[2] = {st.st_atim, st.st_mtim};
      ok = futimens(out, times) == 0;
    }
    if (close(out) != 0) ok = false;
    if (ok && !temp.empty()) ok = rename(temp.c_str(), to) == 0;
    if (!ok) unlink(written_name);
  }
  close(in);
  return ok ? 1 : 0;
}

int vfs_copy_file(vfs_fs* target, vfs_fs* source, vfs_file* target_file, vfs_file* source_file,
                  const wchar_t* target_path, const wchar_t* source_path,
                  const vfs_entry* source_entry, vfs_copy_options* options) {
  return copy_file_outcome(target, source, target_file, source_file, target_path, source_path,
                           source_entry, options)
      .result;
}

int vfs_copy_file_by_path(vfs_fs* target, vfs_fs* source, const wchar_t* target_path,
                          const wchar_t* source_path, const vfs_entry* source_entry,
                          vfs_copy_options* options) {
  return vfs_copy_file(target, source, nullptr, nullptr, target_path, source_path, source_entry,
                       options);
}

int vfs_copy_tree(vfs_fs* tfs, const wchar_t* target_dir, vfs_fs* sfs, const wchar_t* source_dir,
                  const vfs_tree* tree, vfs_copy_run* run, int32_t first) {
  vfs_copy_job* job = run->job;
  const wchar_t tsep = vfs_fs_separator(tfs), ssep = vfs_fs_separator(sfs);
  vfs_copy_options* options = &job->options;
  for (int32_t i = first; i >= 0; i = tree->nodes[i].next_sibling) {
    const vfs_node& node = tree->nodes[i];
    const wchar_t* name = vfs_tree_name(tree, i);
    vfs_fs_clear_error(sfs);
    vfs_fs_clear_error(tfs);
    std::wstring source_path, target_path;
    if (!component_is_safe(name, tsep) || !vfs_path_join(&source_path, source_dir, name, ssep) ||
        !vfs_path_join(&target_path, target_dir, name, tsep)) {
      // A name that would leave the target folder, or a path that does not fit.
      count_failure(job);
      if (options->error && !options->error(sfs, name, options)) return 0;
      if (!keep_going(tfs, job)) return 0;
      continue;
    }
    const wchar_t* spath = source_path.c_str();
    const wchar_t* tpath = target_path.c_str();
    auto sentry_owned = std::make_unique<vfs_entry>();
    vfs_entry& sentry = *sentry_owned;
    vfs_tree_get_entry(tree, i, &sentry);
    const link_hint hint = node_link(sfs, spath, &sentry);
    if (hint != kLink && vfs_entry_is_dir(sfs->stat_layout, &node)) {
      if (!job->recurse) {
        if (!keep_going(tfs, job)) return 0;
        continue;
      }
      vfs_time stamp = vfs_fs_is_host(tfs) ? -1 : (sfs->stat_layout == VFS_LAYOUT_DOS
                                                       ? node.dos.time_create
                                                       : node.st.ctime);
      if (tfs->type->mkdir(tfs, tpath, stamp) != 0 && !vfs_fs_is_dir(tfs, tpath)) {
        // Its contents cannot go anywhere: one failure, not one per file.
        count_failure(job);
        if (options->error && !options->error(tfs, tpath, options)) return 0;
      } else {
        uint64_t failures_before = job->failures;
        job->depth++;
        int r = vfs_copy_tree(tfs, tpath, sfs, spath, tree, run, node.first_child);
        if (r) {
          if (options->after_copy) options->after_copy(tfs, tpath, options->user);
          // A folder whose contents were not all copied keeps its source.
          if (options->after_source && job->failures == failures_before)
            options->after_source(sfs, spath, options->user);
          if (vfs_fs_is_host(tfs))
            tfs->type->set_mtime(tfs, tpath, vfs_entry_mtime(sfs->stat_layout, &node));
        }
        job->depth--;
        if (!r) return 0;
      }
    } else {
      run->file_count++;
      if (job->log) job->log(job->log_user, L"%d: %ls...", static_cast<int>(run->file_count), spath);
      vfs_entry tentry;
      bool skip = false;
      // The target is looked at only when there is a question to ask or a
      // read-only state to clear (the disk replaces a file whatever its mode).
      const bool ask = !job->overwrite_all && job->overwrite_prompt;
      const bool exists = (ask || !vfs_fs_is_host(tfs)) && tfs->type->stat(tfs, tpath, &tentry) == 0;
      if (exists && ask)
        skip = job->overwrite_prompt(sfs, tfs, spath, tpath, &sentry, &tentry, job) != 1;
      if (!skip) {
        if (!keep_going(tfs, job)) return 0;
        if (exists && !vfs_fs_is_host(tfs)) make_writable(tfs, tpath, &tentry);
        outcome o = copy_file_outcome(tfs, sfs, nullptr, nullptr, tpath, spath, &sentry, options, hint);
        if (job->log) job->log(job->log_user, L"%ls\n", o.failed ? L"failed" : L"");
        if (o.failed) count_failure(job);
        if (!o.result) return 0;
      }
    }
    if (!keep_going(tfs, job)) return 0;
  }
  return 1;
}

int vfs_copy_tree_start(vfs_fs* target, const wchar_t* target_dir, vfs_fs* source,
                        const wchar_t* source_dir, const vfs_tree* tree, int32_t first,
                        vfs_copy_job* job) {
  if (!tree || !target || !source) return 0;
  vfs_copy_job fallback{};
  if (!job) {
    fallback.recurse = 1;
    fallback.overwrite_all = 1;
    job = &fallback;
  }
  vfs_copy_run run{0, job};
  if (job->log) job->log(job->log_user, L"File %ls:%ls\n", source->root_path, L"");
  return vfs_copy_tree(target, target_dir ? target_dir : L"", source, source_dir ? source_dir : L"",
                       tree, &run, first);
}

int vfs_copy_entry(vfs_dir* target, const wchar_t* target_path, vfs_dir* source,
                   const vfs_tree* tree, int32_t index, const wchar_t* name, vfs_copy_job* job,
                   int rename, int target_exists, int target_is_dir) {
  vfs_fs* tfs = target->fs;
  vfs_fs* sfs = source->fs;
  const wchar_t tsep = vfs_fs_separator(tfs);
  vfs_copy_options* options = &job->options;
  const vfs_node& node = tree->nodes[index];
  vfs_entry sentry;
  vfs_tree_get_entry(tree, index, &sentry);
  vfs_fs_clear_error(sfs);
  vfs_fs_clear_error(tfs);

  std::wstring source_path, target_full;
  bool ok = vfs_path_join(&source_path, source->path, name, vfs_fs_separator(sfs));
  if (ok && target_exists && target_is_dir) {
    // Into the folder under the entry's own name (of an absolute name only
    // the name and extension).
    std::vector<wchar_t> base(VFS_MAX_PATH), ext(VFS_MAX_PATH), own(VFS_MAX_PATH);
    vfs_path_split(name, nullptr, nullptr, base.data(), ext.data(), vfs_fs_separator(sfs));
    ok = vfs_path_make(own.data(), nullptr, nullptr, base.data(), ext.data(), tsep) >= 0 &&
         component_is_safe(own.data(), tsep) &&
         vfs_path_join(&target_full, target_path, own.data(), tsep);
  } else if (ok) {
    ok = wcslen(target_path) < VFS_MAX_PATH;
    if (ok) target_full = target_path;
  }
  const wchar_t* spath = source_path.c_str();
  const wchar_t* tpath = target_full.c_str();
  if (!ok) {
    count_failure(job);
    return options->error ? options->error(sfs, name, options) : 0;
  }

  const link_hint hint = node_link(sfs, spath, &sentry);
  if (!rename && hint != kLink && vfs_entry_is_dir(sfs->stat_layout, &node)) {
    vfs_time stamp = vfs_fs_is_host(tfs) ? -1 : (sfs->stat_layout == VFS_LAYOUT_DOS
                                                     ? node.dos.time_create
                                                     : node.st.ctime);
    if (!vfs_mkdir_path(tfs, tpath, stamp) || !vfs_fs_is_dir(tfs, tpath)) {
      count_failure(job);
      return options->error ? options->error(tfs, tpath, options) : 0;
    }
    uint64_t failures_before = job->failures;
    int r = vfs_copy_tree_start(tfs, tpath, sfs, spath, tree, node.first_child, job);
    if (!r) return 0;
    if (vfs_fs_is_host(tfs))
      tfs->type->set_mtime(tfs, tpath, vfs_entry_mtime(sfs->stat_layout, &node));
    if (options->after_copy && !options->after_copy(tfs, tpath, options->user)) return 0;
    if (job->failures != failures_before) return r;  // the source folder stays
    if (options->after_source) {
      if (options->after_source(sfs, spath, options->user)) return 1;
      count_failure(job);
      return 0;
    }
    return r;
  }

  vfs_entry tentry;
  const bool exists = tfs->type->stat(tfs, tpath, &tentry) == 0;
  const bool exists_dir = exists && vfs_entry_is_dir(tfs->stat_layout, &tentry);
  if (exists && !exists_dir) {
    int answer = ask_overwrite(tfs, sfs, tpath, spath, &sentry, &tentry, job);
    if (answer == 0) return 0;
    if (answer != 1) return 1;
  }
  if (!keep_going(tfs, job)) return 0;
  if (exists && !exists_dir && !vfs_fs_is_host(tfs)) make_writable(tfs, tpath, &tentry);

  if (rename) {
    if (rename_over(tfs, spath, tpath, exists && !exists_dir)) return 1;
    count_failure(job);
    if (options->error) options->error(sfs, spath, options);
    return 0;
  }
  outcome o = copy_file_outcome(tfs, sfs, nullptr, nullptr, tpath, spath, &sentry, options, hint);
  if (o.failed) count_failure(job);
  return o.result;
}

int vfs_copy_selection(vfs_dir* target, const wchar_t* new_name, vfs_dir* source,
                       const vfs_tree* tree, vfs_copy_job* job, int rename) {
  if (!target || !source || !tree || !job) return 0;
  vfs_fs* tfs = target->fs;
  if (target->path[0] && tfs->type->stat(tfs, target->path, nullptr) != 0) return 0;

  std::wstring tpath;
  bool exists = true, is_dir = true;
  if (new_name && *new_name) {
    if (!vfs_path_join(&tpath, target->path, new_name, vfs_fs_separator(tfs))) return 0;
    auto e = std::make_unique<vfs_entry>();
    exists = tfs->type->stat(tfs, tpath.c_str(), e.get()) == 0;
    is_dir = exists && vfs_entry_is_dir(tfs->stat_layout, e.get());
  } else {
    tpath = target->path;
  }

  const uint64_t failures_before = job->failures;
  int result = 1;
  for (int32_t i = vfs_tree_first(tree); i >= 0; i = tree->nodes[i].next_sibling) {
    if (!keep_going(tfs, job)) return 0;
    result = vfs_copy_entry(target, tpath.c_str(), source, tree, i, vfs_tree_name(tree, i), job,
                            rename, exists, is_dir);
    if (!result) break;
  }
  return result && job->failures == failures_before ? 1 : 0;
}
