// Change monitoring. A disk folder is watched by a thread of its own that
// sleeps in poll() on an inotify descriptor and an eventfd; stopping writes
// the eventfd and joins the thread, so a stop returns once the thread is gone
// and no callback can run any more. Other file systems report their own
// changes through their change hook, synchronously.
#include "filesystem/vfs_monitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <thread>

#include "filesystem/vfs.h"
#include "filesystem/vfs_delete.h"
#include "platform/fsname.h"

struct vfs_disk_watch {
  vfs_fs* fs;
  wchar_t folder[VFS_MAX_PATH];  // full disk path
  std::thread thread;
  void* user;
  vfs_disk_watch_callback callback;
  int notify_fd;  // inotify
  int stop_fd;    // eventfd: the stop event
  // Set when the watch was stopped from inside its own callback: the thread
  // cannot join itself, so it frees the record when it leaves.
  bool orphaned;
};

namespace {

const uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                            IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void close_fd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

void free_watch(vfs_disk_watch* w) {
  close_fd(&w->notify_fd);
  close_fd(&w->stop_fd);
  delete w;
}

void watch_loop(vfs_disk_watch* w) {
  alignas(struct inotify_event) char buffer[16384];
  pollfd fds[2] = {{w->stop_fd, POLLIN, 0}, {w->notify_fd, POLLIN, 0}};
  for (;;) {
    int n = poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;  // the stop event
    if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    if (!(fds[1].revents & POLLIN)) continue;
    ssize_t len = read(w->notify_fd, buffer, sizeof buffer);
    if (len < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    bool changed = false, gone = false;
    for (char* p = buffer; p < buffer + len;) {
      const inotify_event* ev = reinterpret_cast<const inotify_event*>(p);
      if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) gone = true;
      if (ev->mask & (kWatchMask | IN_Q_OVERFLOW)) changed = true;
      p += sizeof(inotify_event) + ev->len;
    }
    if (changed && w->callback) w->callback(w, w->user);
    if (w->orphaned) return;
    // The folder itself went away: nothing more can come.
    if (gone) return;
  }
}

// The watch whose thread this is (null on every other thread).
thread_local vfs_disk_watch* t_ownWatch = nullptr;

void watcher_thread(vfs_disk_watch* w) {
  t_ownWatch = w;
  watch_loop(w);
  if (w->orphaned) {
    w->thread.detach();
    free_watch(w);
  }
}

// The hook through which a file system reports a change it made. The
// comparison keeps the folder test of the hook protocol; since the changed
// path is relative and the watched path full, practically every change made
// through the file system reaches the callback.
void monitor_hook(vfs_fs*, const wchar_t* path, void* user) {
  vfs_monitor* m = static_cast<vfs_monitor*>(user);
  if (!m || !path) return;
  const wchar_t* last = wcsrchr(path, L'\\');
  if (!last) last = wcsrchr(path, L'/');
  long count = last ? static_cast<long>(last - path + 1) : static_cast<long>(wcslen(path));
  if (vfs_path_ncompare(path, m->path, count) != 0 && m->callback) m->callback(m->handle, m->user);
}

void monitor_disk_callback(vfs_disk_watch*, void* user) {
  vfs_monitor* m = static_cast<vfs_monitor*>(user);
  if (m->callback) m->callback(m->handle, m->user);
}

}  // namespace

vfs_disk_watch* vfs_disk_watch_start(vfs_fs* fs, const wchar_t* folder,
                                     vfs_disk_watch_callback callback, void* user) {
  if (!fs || !folder) return nullptr;
  vfs_disk_watch* w = new (std::nothrow) vfs_disk_watch();
  if (!w) return nullptr;
  w->fs = fs;
  w->callback = callback;
  w->user = user;
  w->notify_fd = w->stop_fd = -1;
  char native[PVX_NATIVE_MAX];
  if (vfs_host_full_path(fs, w->folder, folder) < 0 ||
      pvx_name_to_native(w->folder, native, sizeof native) < 0) {
    delete w;
    return nullptr;
  }
  w->notify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (w->notify_fd < 0 || inotify_add_watch(w->notify_fd, native, kWatchMask) < 0) {
    close_fd(&w->notify_fd);
    delete w;
    return nullptr;
  }
  w->stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (w->stop_fd < 0) {
    close_fd(&w->notify_fd);
    delete w;
    return nullptr;
  }
  try {
    w->thread = std::thread(watcher_thread, w);
  } catch (...) {
    close_fd(&w->notify_fd);
    close_fd(&w->stop_fd);
    delete w;
    return nullptr;
  }
  return w;
}

void vfs_disk_watch_stop(vfs_disk_watch** watch) {
  if (!watch || !*watch) return;
  vfs_disk_watch* w = *watch;
  *watch = nullptr;
  if (t_ownWatch == w) {
    // Called from the callback: no further callback runs once it returns.
    w->callback = nullptr;
    w->orphaned = true;
    return;
  }
  uint64_t one = 1;
  while (write(w->stop_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  if (w->thread.joinable()) w->thread.join();
  free_watch(w);
}

vfs_disk_watch* vfs_host_watch(vfs_fs* fs, const wchar_t* path,
                               void (*callback)(vfs_disk_watch* watch, void* user), void* user) {
  if (!vfs_fs_is_host(fs)) return nullptr;
  wchar_t full[VFS_MAX_PATH];
  if (vfs_host_full_path(fs, full, path ? path : L"") < 0) return nullptr;
  return vfs_disk_watch_start(fs, full, callback, user);
}

void vfs_host_unwatch(vfs_disk_watch** watch) { vfs_disk_watch_stop(watch); }

vfs_monitor* vfs_monitor_start(vfs_dir* handle, vfs_monitor_callback callback, void* user) {
  vfs_monitor* m = static_cast<vfs_monitor*>(calloc(1, sizeof(vfs_monitor)));
  if (!m || !handle) {
    free(m);
    return nullptr;
  }
  m->handle = handle;
  m->callback = callback;
  m->user = user;
  vfs_fs* fs = handle->fs;
  if (!vfs_fs_full_path(fs, m->path, VFS_MAX_PATH, vfs_fs_separator(fs), handle->path))
    m->path[0] = 0;
  if (vfs_fs_is_host(fs))
    m->disk_watch = vfs_host_watch(fs, handle->path, monitor_disk_callback, m);
  if (!m->disk_watch) {
    fs->notify = monitor_hook;
    fs->notify_user = m;
    m->hooked = fs;
    m->was_read_only = fs->type->is_read_only(fs) ? 1 : 0;
  }
  return m;
}

void vfs_monitor_stop(vfs_monitor** monitor) {
  if (!monitor || !*monitor) return;
  vfs_monitor* m = *monitor;
  *monitor = nullptr;
  // The file system it hooked, even if the handle has moved on since.
  vfs_fs* fs = m->hooked;
  if (fs && fs->notify_user == m) {
    fs->notify = nullptr;
    fs->notify_user = nullptr;
  }
  vfs_disk_watch_stop(&m->disk_watch);
  free(m);
}
