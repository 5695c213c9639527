#include "filesystem/vfs_map.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace {

// A pass in progress on this thread: the mapped pages it reads and where a
// fault on them goes. A pass that maps another file nests its guard.
struct map_guard {
  sigjmp_buf jump;
  const unsigned char* from;
  const unsigned char* to;
  map_guard* outer;
};

// Plain pointers, set up without constructors: read safely by the handler.
thread_local map_guard* t_map_guard = nullptr;

struct sigaction g_map_previous_bus;
std::once_flag g_map_bus_installed;

void (*g_map_hook)(int, void*) = nullptr;
void* g_map_hook_user = nullptr;

void map_on_bus(int number, siginfo_t* info, void* context) {
  const unsigned char* at = info ? static_cast<const unsigned char*>(info->si_addr) : nullptr;
  for (map_guard* guard = t_map_guard; guard && at; guard = guard->outer)
    if (at >= guard->from && at < guard->to) siglongjmp(guard->jump, 1);
  // Not a read of a guarded map: what would have happened without us.
  const struct sigaction& previous = g_map_previous_bus;
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(number, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(number);
    return;
  }
  // The default action (a fault cannot be ignored): the signal raised again
  // is delivered as soon as this returns, and a fault would repeat anyway.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGBUS, &fallback, nullptr);
  raise(SIGBUS);
}

void map_install_bus_handler() {
  struct sigaction action = {};
  action.sa_sigaction = map_on_bus;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &g_map_previous_bus);
}

// Unmapping a large map costs about a tenth of a millisecond a megabyte (every
// page's entry is taken down and the TLBs flushed): a map of a file larger
// than this is unmapped on a thread of its own, so that what the pass found
// is used at once. Nothing reads the map after the pass, and the fault guard
// ends with it.
constexpr size_t kUnmapBeside = size_t(16) << 20;

void unmap(void* map, size_t size) {
  if (size >= kUnmapBeside) {
    try {
      std::thread([map, size] { munmap(map, size); }).detach();
      return;
    } catch (const std::system_error&) {
      // No thread to be had: unmapped here.
    }
  }
  munmap(map, size);
}

}  // namespace

void vfs_map_set_mapped_hook(void (*hook)(int fd, void* user), void* user) {
  g_map_hook = hook;
  g_map_hook_user = user;
}

int vfs_map_read(int fd, void (*pass)(const unsigned char* bytes, uint64_t size, void* user),
                 void* user) {
  struct stat before;
  if (fd < 0 || !pass || fstat(fd, &before) != 0 || !S_ISREG(before.st_mode) ||
      before.st_size <= 0 || uint64_t(before.st_size) > SIZE_MAX / 2)
    return VFS_MAP_UNAVAILABLE;
  const size_t size = static_cast<size_t>(before.st_size);
  std::call_once(g_map_bus_installed, map_install_bus_handler);
  // Neither MAP_POPULATE nor MADV_SEQUENTIAL: on a file the page cache
  // holds, the faults of a first pass (each maps a run of pages around it)
  // cost less than populating the map up front, and the hint gains nothing.
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return VFS_MAP_UNAVAILABLE;
  if (g_map_hook) g_map_hook(fd, g_map_hook_user);
  const unsigned char* bytes = static_cast<const unsigned char*>(map);
  const long page = sysconf(_SC_PAGESIZE);
  map_guard guard;
  guard.from = bytes;
  // A fault names the page: the last one's bytes past the end included.
  guard.to = bytes + (size + size_t(page) - 1) / size_t(page) * size_t(page);
  guard.outer = t_map_guard;
  int result;
  if (sigsetjmp(guard.jump, 1) == 0) {
    t_map_guard = &guard;
    pass(bytes, size, user);
    t_map_guard = guard.outer;
    // A file cut short within its last page reads zeros there without a
    // fault; one that grew has bytes the pass never saw.
    struct stat after;
    result =
        fstat(fd, &after) == 0 && after.st_size == before.st_size ? VFS_MAP_DONE : VFS_MAP_CHANGED;
  } else {
    t_map_guard = guard.outer;
    result = VFS_MAP_CHANGED;
  }
  unmap(map, size);
  return result;
}
