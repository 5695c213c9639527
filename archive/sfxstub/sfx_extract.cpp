// Extraction of the appended zip, member by member, below one folder
// descriptor.
#include "archive/sfxstub/sfx_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "filesystem/vfs_path.h"
#include "filesystem/vfs_replace.h"

namespace {

// The zip as minizip sees it: the bytes from the zip's start to the end of
// the file, so that its offsets are those the zip was written with.
struct ZipWindow {
  int fd;
  // Where the zip starts in the file behind fd. pos counts from here, not from the start of the
  // file.
  int64_t base;
  int64_t size;
  int64_t pos;
  // The errno of a failed read, or 0; window_error hands it to minizip.
  int error;
};

// Nothing is opened: opaque already points to the ZipWindow, and returning it makes it the stream
// that minizip passes to the other callbacks.
voidpf window_open(voidpf opaque, const void*, int) { return opaque; }

uLong window_read(voidpf, voidpf stream, void* buf, uLong size) {
  auto* w = static_cast<ZipWindow*>(stream);
  if (w->pos >= w->size) return 0;
  // Reading stops at the end of the zip: with size 100 and pos 90, a request for 32 bytes gives
  // 10.
  if (static_cast<int64_t>(size) > w->size - w->pos) size = static_cast<uLong>(w->size - w->pos);
  uLong done = 0;
  while (done < size) {
    // pread takes its own offset, so the position of the shared descriptor neither matters nor
    // changes.
    const ssize_t n = pread(w->fd, static_cast<char*>(buf) + done, size - done, w->base + w->pos);
    if (n < 0 && errno == EINTR) continue;
    // An end of file inside the window means the file is shorter than the layout says; errno says
    // nothing then, so EIO stands in.
    if (n <= 0) {
      w->error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<uLong>(n);
    w->pos += n;
  }
  return done;
}

// The zip is only read, so a write reports that no bytes were taken.
uLong window_write(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T window_tell(voidpf, voidpf stream) {
  return static_cast<ZPOS64_T>(static_cast<ZipWindow*>(stream)->pos);
}

long window_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* w = static_cast<ZipWindow*>(stream);
  int64_t from = 0;
  // Any other origin counts from the start of the zip. Seeking to the end with offset 0 in a zip
  // of 1000 bytes makes window_tell give 1000.
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    from = w->pos;
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    from = w->size;
  if (offset > static_cast<ZPOS64_T>(INT64_MAX)) return -1;
  const int64_t target = from + static_cast<int64_t>(offset);
  if (target < 0 || target > w->size) return -1;
  w->pos = target;
  return 0;
}

// The descriptor belongs to the caller of sfx_extract and stays open.
int window_close(voidpf, voidpf) { return 0; }
int window_error(voidpf, voidpf stream) { return static_cast<ZipWindow*>(stream)->error; }

// Owns one descriptor and closes it on every way out. It cannot be copied, since two owners would
// close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Makes (when missing) and opens each folder of `folders` below dirfd,
// never through a link. -1 when one cannot be made or is not a folder.
int open_folders(int dirfd, const std::vector<std::string>& folders, std::string* why) {
  // A duplicate, so that closing it on the way down leaves the caller's dirfd open.
  Fd current(dup(dirfd));
  for (const std::string& name : folders) {
    // An existing name is no failure yet: whether it is a real folder is decided by the openat
    // below.
    if (mkdirat(current.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
      *why = std::strerror(errno);
      return -1;
    }
    // Each name is a single component opened relative to the folder before it, so O_NOFOLLOW
    // checks every step and not just the last one of a long path.
    const int next =
        openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      *why = errno == ELOOP || errno == ENOTDIR ? "a link or file stands in its way"
                                                : std::strerror(errno);
      return -1;
    }
    current.reset(next);
  }
  // The destructor closes current on return, so the caller gets a duplicate of its own to close.
  const int fd = current.get();
  // Hand the descriptor over without closing it.
  return fd >= 0 ? dup(fd) : -1;
}

// Empty pieces are dropped: "a//b/" gives "a" and "b".
std::vector<std::string> split(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end > start) parts.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool name_is_safe(const std::string& name) {
  std::wstring wide;
  // Bytes are widened one by one, not decoded, so a name in any encoding can be checked. Going
  // through unsigned char keeps bytes above 127 from turning negative.
  for (unsigned char c : name) wide += static_cast<wchar_t>(c);
  return vfs_name_is_safe(wide.c_str(), L'/') == 1;
}

time_t dos_time(const tm_unz& t) {
  struct tm tm {};
  tm.tm_sec = static_cast<int>(t.tm_sec);
  tm.tm_min = static_cast<int>(t.tm_min);
  tm.tm_hour = static_cast<int>(t.tm_hour);
  tm.tm_mday = static_cast<int>(t.tm_mday);
  tm.tm_mon = static_cast<int>(t.tm_mon);
  // minizip gives the full year, while struct tm counts from 1900: 2024 becomes 124.
  tm.tm_year = static_cast<int>(t.tm_year) - 1900;
  // The zip stores local time without a zone, so mktime is left to find out whether summer time
  // applied.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// The state of one run. The zip must stand on the member to extract when member() is called; zip
// and target are borrowed and released by sfx_extract.
struct Extractor {
  unzFile zip = nullptr;
  int target = -1;
  sfx_progress_fn progress = nullptr;
  void* user = nullptr;
  uint64_t total = 0;
  uint64_t done = 0;
  sfx_result result;

  // A problem concerns one member only: member() still returns true after it and the run goes on.
  void problem(const std::string& name, const std::string& why) {
    result.problems.push_back(name + ": " + why);
  }

  bool tell(const std::string& name) {
    if (progress && !progress(user, name, done, total)) result.cancelled = true;
    return !result.cancelled;
  }

  // One member; false only when the run is cancelled.
  bool member() {
    unz_file_info64 info;
    char raw[4097];
    if (unzGetCurrentFileInfo64(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK) {
      problem("?", "its header cannot be read");
      return true;
    }
    // minizip gives the full length even when the name did not fit. 4096 bytes still fit with the
    // closing zero; from 4097 on, raw has no closing zero, so only its first 64 bytes are quoted.
    if (info.size_filename >= sizeof raw) {
      problem(std::string(raw, 64) + "...", "its name is too long");
      return true;
    }
    // Built by length, so that a zero byte inside the name is kept and the check below can see it.
    const std::string name(raw, info.size_filename);
    if (!tell(name)) return false;
    if (name.find('\0') != std::string::npos || !name_is_safe(name)) {
      problem(name, "the name would lead outside the folder; not extracted");
      return true;
    }
    // The upper byte names the system that made the member; 3 is Unix, whose file mode sits in the
    // upper 16 bits of the attributes. 0x81A40000 gives octal 100644, a regular file with mode
    // 0644. Other systems give 0, meaning unknown.
    const unsigned host = static_cast<unsigned>(info.version >> 8);
    const mode_t unix_mode = host == 3 ? static_cast<mode_t>(info.external_fa >> 16) : 0;
    if (S_ISLNK(unix_mode)) {
      problem(name, "links are not made");
      return true;
    }
    std::vector<std::string> parts = split(name);
    const bool folder = name.back() == '/' || (info.external_fa & 0x10) != 0 || S_ISDIR(unix_mode);
    std::string leaf;
    // "a/b/c.txt" leaves the folders "a" and "b" and the leaf "c.txt"; for a folder member, every
    // part is a folder to make.
    if (!folder) {
      leaf = parts.back();
      parts.pop_back();
    }
    std::string why;
    Fd dir(open_folders(target, parts, &why));
    if (dir.get() < 0) {
      problem(name, why);
      return true;
    }
    if (folder) {
      ++result.extracted;
      return true;
    }
    struct stat st;
    // Looks at the name itself, not at what a link leads to. A missing name or a regular file
    // passes; a link, folder or device is left alone.
    if (fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
      problem(name, "something other than a file stands in its place");
      return true;
    }
    if (info.flag & 1) {
      problem(name, "it is encrypted, which this extractor does not read");
      return true;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
      problem(name, "its data cannot be read");
      return true;
    }
    vfs_replace out;
    // From here on, each way out must pass vfs_replace_finish, which is why the loop below ends
    // with break and not with return.
    if (vfs_replace_begin_at(&out, dir.get(), leaf.c_str(), 0644) != 0) {
      problem(name, std::strerror(errno));
      unzCloseCurrentFile(zip);
      return true;
    }
    bool ok = true;
    std::vector<char> buffer(65536);
    for (;;) {
      const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (n < 0) {
        ok = false;
        why = "its data is damaged";
        break;
      }
      if (n == 0) break;
      const char* p = buffer.data();
      size_t left = static_cast<size_t>(n);
      // write may take less than it was given: if 40000 of 65536 bytes are taken, the remaining
      // 25536 go in the next round.
      while (ok && left > 0) {
        const ssize_t w = write(out.fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          ok = false;
          why = w < 0 ? std::strerror(errno) : "the disk took no more";
        }
        if (w > 0) {
          p += w;
          left -= static_cast<size_t>(w);
        }
      }
      if (!ok) break;
      done += static_cast<uint64_t>(n);
      // why stays empty here; a cancelled member is dropped without being listed as a problem.
      if (!tell(name)) {
        ok = false;
        break;
      }
    }
    // minizip compares the checksum when the member is closed, so this has to come before the file
    // is put in place. An earlier failure keeps its own reason.
    if (unzCloseCurrentFile(zip) == UNZ_CRCERROR && ok) {
      ok = false;
      why = "CRC mismatch";
    }
    if (ok) {
      // Only the read, write and execute bits are taken over: 04755 becomes 0755.
      const mode_t mode = unix_mode ? (unix_mode & 0777) : 0644;
      if (fchmod(out.fd, mode) != 0) {
        ok = false;
        why = std::strerror(errno);
      }
      // Set after the last write, which would otherwise change the time again. A date that cannot
      // be converted, or a time that cannot be set, does not fail the member.
      const time_t when = dos_time(info.tmu_date);
      struct timespec times[2] = {{when, 0}, {when, 0}};
      if (when != static_cast<time_t>(-1)) futimens(out.fd, times);
    }
    if (vfs_replace_finish(&out, ok) != 0) {
      if (!result.cancelled) problem(name, why.empty() ? std::strerror(errno) : why);
      return !result.cancelled;
    }
    ++result.extracted;
    return true;
  }
};

// Makes the target folder and its missing parents.
bool make_target(const std::string& target) {
  std::string path;
  for (size_t i = 0; i <= target.size(); ++i) {
    // "/a/b" makes "/a" and then "/a/b"; the slash at position 0 is passed over, as it would give
    // an empty path. A file standing in the way also answers EEXIST and is caught by the
    // O_DIRECTORY open in sfx_extract.
    if (i == target.size() || (target[i] == '/' && i > 0)) {
      path = target.substr(0, i);
      if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace

sfx_result sfx_extract(int fd, const sfx_layout& layout, const std::string& target,
                       sfx_progress_fn progress, void* user) {
  sfx_result result;
  if (target.empty() || !make_target(target)) {
    result.problems.push_back(target + ": the folder cannot be made: " + std::strerror(errno));
    return result;
  }
  Fd dir(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    result.problems.push_back(target + ": " + std::strerror(errno));
    return result;
  }
  // minizip reads through this object until unzClose, so it must outlive the open zip.
  ZipWindow window{fd, layout.zip_offset, layout.zip_size, 0, 0};
  zlib_filefunc64_def io{};
  io.zopen64_file = window_open;
  io.zread_file = window_read;
  io.zwrite_file = window_write;
  io.ztell64_file = window_tell;
  io.zseek64_file = window_seek;
  io.zclose_file = window_close;
  io.zerror_file = window_error;
  io.opaque = &window;
  // The name "zip" is only a placeholder, since window_open ignores it.
  unzFile zip = unzOpen2_64("zip", &io);
  if (!zip) {
    result.problems.push_back("the zip behind the program cannot be read");
    return result;
  }
  Extractor x;
  x.zip = zip;
  x.target = dir.get();
  x.progress = progress;
  x.user = user;
  // The total for the progress: the members' sizes as the directory gives them.
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
      x.total += info.uncompressed_size;
  }
  int r = unzGoToFirstFile(zip);
  // Cancelling leaves r at UNZ_OK, so the check below does not report a damaged directory for it.
  for (; r == UNZ_OK; r = unzGoToNextFile(zip))
    if (!x.member()) break;
  if (r != UNZ_OK && r != UNZ_END_OF_LIST_OF_FILE) x.problem("zip", "its directory is damaged");
  unzClose(zip);
  return x.result;
}
