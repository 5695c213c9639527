// Replacing a disk file by writing beside it.
#include "filesystem/vfs_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/fsname.h"

int vfs_create_beside(int dirfd, const char* target, int flags, mode_t mode, std::string* temp) {
  const char* slash = strrchr(target, '/');
  const std::string folder = slash ? std::string(target, static_cast<size_t>(slash - target) + 1)
                                   : std::string();
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[10];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      // Early in boot the pool may not be ready: the clock and the process
      // still make a name that O_EXCL checks.
      uint64_t seed = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ULL ^
                      reinterpret_cast<uintptr_t>(temp) ^ static_cast<uint64_t>(attempt);
      for (unsigned char& b : random) b = static_cast<unsigned char>(seed >>= 5);
    }
    std::string name = folder + ".pvx-";
    for (unsigned char b : random) name += digits[b % 36];
    if (name.size() >= PVX_NATIVE_MAX) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = openat(dirfd, name.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      *temp = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}
