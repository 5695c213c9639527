// Reading a whole disk file through a read-only memory map: a pass over
// bytes the kernel's page cache already holds reads them where they are,
// without copying them out first, which is most of the cost of reading a
// large cached file.
//
// A file cut by someone else while it is mapped makes every read past its
// new end a SIGBUS. The pass runs under a guard of its own thread: such a
// fault leaves the pass (by siglongjmp, from a handler installed once that
// hands any other SIGBUS to the handler it replaced) and the call reports
// the cut, never a crash. So that nothing is leaked when the pass is left,
// it must not allocate or hold a lock at the moment it reads the mapped
// bytes: it reads them into locals first (stores into the caller's objects
// before and after are fine, since those are freed by the caller).
#pragma once

#include <cstdint>

// What vfs_map_read did.
enum : int {
  // The pass ran over the whole file.
  VFS_MAP_DONE = 0,
  // No map could be made (no regular file, an empty one, or mmap failed):
  // the pass was not called; the caller reads the file as a stream.
  VFS_MAP_UNAVAILABLE = 1,
  // The file's length changed while the pass read it (a read past a new
  // end was caught or the length differs once it ended): what the pass
  // found is stale and is to be dropped.
  VFS_MAP_CHANGED = 2,
};

// Maps the regular file open for reading on `fd` whole (from offset 0 to
// its length when called) and calls `pass` once over its bytes, then
// unmaps it. The descriptor's offset is neither used nor moved.
int vfs_map_read(int fd, void (*pass)(const unsigned char* bytes, uint64_t size, void* user),
                 void* user);

// For the tests: called with the descriptor once the file is mapped and
// before the pass (null: none), so that a test can cut the file then.
void vfs_map_set_mapped_hook(void (*hook)(int fd, void* user), void* user);
