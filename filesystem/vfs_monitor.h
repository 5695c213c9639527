// Change monitoring of a folder: a watcher thread over inotify for disk
// folders, the file system's change hook for every other file system.
#pragma once

#include "filesystem/vfs_types.h"

struct vfs_dir;
struct vfs_disk_watch;

typedef void (*vfs_monitor_callback)(vfs_dir* handle, void* user);
typedef void (*vfs_disk_watch_callback)(vfs_disk_watch* watch, void* user);

struct vfs_monitor {
  wchar_t path[VFS_MAX_PATH];  // the watched folder's full path (its fs's separator)
  vfs_disk_watch* disk_watch;  // the watcher thread's record, for disk folders
  vfs_dir* handle;             // the watched handle (not owned)
  vfs_monitor_callback callback;
  void* user;
  uint32_t was_read_only;  // the fs's is_read_only answer when the hook was installed
  vfs_fs* hooked;          // the file system whose hook it took, or null
};

// Always returns a monitor. Disk folders are watched by a thread of their own,
// which also runs the callback; elsewhere the callback runs on the thread that
// made the change, from inside the file system's change hook. A file system
// has one hook: a second monitor on it takes the hook over.
vfs_monitor* vfs_monitor_start(vfs_dir* handle, vfs_monitor_callback callback, void* user);
// Clears the pointer, removes the hook when it is still this monitor's, stops
// and joins the watcher thread, frees the monitor.
void vfs_monitor_stop(vfs_monitor** monitor);

// Watches one disk folder (not its subfolders) for created, deleted, renamed,
// written and re-attributed entries. Null when the folder cannot be watched.
vfs_disk_watch* vfs_disk_watch_start(vfs_fs* fs, const wchar_t* folder,
                                     vfs_disk_watch_callback callback, void* user);
// Signals the thread, joins it, frees the record; returns once no callback
// runs any more.
void vfs_disk_watch_stop(vfs_disk_watch** watch);
