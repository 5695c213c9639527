// Plug-in libraries are code the program runs: they are taken only from a
// folder and files that no other user can have replaced (nor linked), so
// the file checked is the file loaded.
#include "archive/plugin_load.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

namespace {
// Finds plug-in libraries, loads them, and converts text between wchar_t and the narrow and UTF-16
// strings they take. plugin_find lists the matching paths of a folder; plugin_open checks one path
// and its folder again and returns the module that plugin_symbol and plugin_close work on.
// Refusals are told through plugin_message, which uses this hook, or stderr while it is null. The
// hook is a plain global without a lock.
plugin_message_fn g_messageHook = nullptr;
}  // namespace

void plugin_set_message_hook(plugin_message_fn fn) { g_messageHook = fn; }

void plugin_message(const wchar_t* format, ...) {
  wchar_t text[1024];
  va_list args;
  va_start(args, format);
  // Unlike snprintf, vswprintf fails when the text does not fit and leaves nothing dependable in
  // the buffer, so a fixed text takes its place.
  if (vswprintf(text, sizeof text / sizeof text[0], format, args) < 0)
    wcscpy(text, L"plug-in message too long");
  va_end(args);
  if (g_messageHook)
    g_messageHook(text);
  else
    fprintf(stderr, "%ls\n", text);
}

namespace {

// Owned by the user or root, and writable by no one else.
const wchar_t* ownership_fault(const struct stat& st) {
  // The reasons returned are clauses that the callers put after a colon in their messages; null
  // means no fault.
  if (st.st_uid != geteuid() && st.st_uid != 0) return L"it belongs to another user";
  // Group write counts as well: mode 0644 passes, 0664 does not.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return L"others may write to it";
  return nullptr;
}

// Closes the file on each way out of plugin_open. It must not be copied, or the descriptor would
// be closed twice.
struct fd_closer {
  int fd;
  ~fd_closer() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::vector<std::string> plugin_find(const wchar_t* folder, const wchar_t* pattern) {
  std::vector<std::string> paths;
  if (!folder || !*folder) return paths;
  const std::string native = pvx_name_to_native(folder);
  if (native.empty()) return paths;
  // The folder is checked and listed through this one descriptor, so both concern the same folder
  // even if the path is changed in between.
  int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return paths;  // no plug-in folder: no plug-ins
  struct stat st;
  const wchar_t* fault = fstat(fd, &st) != 0 ? L"it cannot be read" : ownership_fault(st);
  if (fault) {
    close(fd);
    plugin_message(L"%ls: no plug-ins are loaded from this folder: %ls.", folder, fault);
    return paths;
  }
  DIR* dir = fdopendir(fd);
  if (!dir) {
    // fdopendir takes over the descriptor only when it succeeds; after that closedir closes it.
    close(fd);
    return paths;
  }
  std::vector<std::string> names;
  while (const dirent* d = readdir(dir)) {
    const std::wstring name = pvx_name_from_native(d->d_name);
    // 0 means a match. The name is matched in its converted form but kept in its native bytes, so
    // that the path opens exactly that file.
    if (vfs_wildcard_match(pattern, name.c_str(), VFS_MATCH_IGNORE_CASE) == 0)
      names.push_back(d->d_name);
  }
  closedir(dir);
  // readdir gives no fixed order; sorting by bytes makes the result the same on each run.
  std::sort(names.begin(), names.end());
  std::string base = native;
  if (base.back() != '/') base += '/';
  for (const std::string& name : names) paths.push_back(base + name);
  return paths;
}

void* plugin_open(const std::string& path) {
  const std::wstring shown = pvx_name_from_native(path.c_str());
  // O_NOFOLLOW refuses a path whose last component is a symbolic link; links among the folders
  // before it are still followed.
  fd_closer file{open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (file.fd < 0) {
    plugin_message(L"%ls: not loaded: %s.", shown.c_str(), strerror(errno));
    return nullptr;
  }
  struct stat st;
  const wchar_t* fault = fstat(file.fd, &st) != 0 ? L"it cannot be read"
                         : !S_ISREG(st.st_mode)   ? L"it is not a file"
                                                  : ownership_fault(st);
  if (fault) {
    plugin_message(L"%ls: not loaded: %ls.", shown.c_str(), fault);
    return nullptr;
  }
  // The folder must be writable by no one else: then the file checked is
  // the file loaded.
  const size_t slash = path.rfind('/');
  // "/a/b/x.so" gives "/a/b", and "/x.so" gives "/", where the plain cut would leave an empty
  // string.
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  fault = stat(folder.c_str(), &st) != 0 ? L"its folder cannot be read" : ownership_fault(st);
  if (fault) {
    plugin_message(L"%ls: not loaded: its folder: %ls.", shown.c_str(), fault);
    return nullptr;
  }
  // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
  // the plug-in's symbols from resolving those of libraries loaded later.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // dlerror forgets the error once it is read, so it is called once and the answer kept.
    const char* why = dlerror();
    plugin_message(L"%ls: not loaded: %s.", shown.c_str(), why ? why : "not a library");
  }
  return module;
}

// Pointers had from plugin_symbol must not be used after this.
void plugin_close(void* module) {
  if (module) dlclose(module);
}

void* plugin_symbol(void* module, const char* name) {
  return module ? dlsym(module, name) : nullptr;
}

std::wstring plugin_file_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return pvx_name_from_native(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}

bool plugin_to_narrow(const wchar_t* text, char* out, size_t capacity) {
  if (pvx_name_to_native(text, out, capacity) >= 0) return true;
  // On failure the caller is left an empty string, not part of a name.
  if (capacity) out[0] = 0;
  return false;
}

std::u16string plugin_to_utf16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    uint32_t u = static_cast<uint32_t>(c);
    if (u > 0x10FFFF) u = 0xFFFD;
    if (u >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
      u -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (u >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (u & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(u));
    }
  }
  return out;
}

bool plugin_to_utf16(const wchar_t* text, char16_t* out, size_t capacity) {
  const std::u16string wide = plugin_to_utf16(std::wstring(text));
  // Counts UTF-16 units and keeps room for the terminator: a capacity of 260 takes at most 259.
  if (wide.size() >= capacity) {
    if (capacity) out[0] = 0;
    return false;
  }
  std::copy(wide.begin(), wide.end(), out);
  out[wide.size()] = 0;
  return true;
}

// Stops at a zero or at the capacity, so a field filled to its end without a terminator is not
// read past.
std::wstring plugin_from_utf16(const char16_t* text, size_t capacity) {
  std::wstring out;
  for (size_t i = 0; i < capacity && text[i]; ++i) {
    const uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < capacity && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // Half of a surrogate pair without its partner becomes the replacement character.
      out.push_back(L'\uFFFD');
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

std::wstring plugin_from_narrow(const char* text, size_t capacity) {
  // The length is bounded first, and the copy supplies the terminator that a full field may lack.
  const size_t length = strnlen(text, capacity);
  return pvx_name_from_native(std::string(text, length).c_str());
}
