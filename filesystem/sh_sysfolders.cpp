// Environment, special folders, program search, well-known tools and
// version strings.
#include "filesystem/sh_sysfolders.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "filesystem/sh_run.h"
#include "filesystem/vfs_host.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"
#include "platform/pe_version.h"

// Finds special folders, programs and desktop tools, keeps a copy of the environment and reads
// version data from Windows executables. Tool lookups search PATH or ask for the default
// application of a content type, and pass the result to one copying helper that treats an empty
// text as "not found". Starting a tool is the same lookup followed by sh_run_program. The only
// state kept here is the environment copy, which a refresh frees and replaces whole, so a pointer
// to it must not be held across a refresh.
extern char** environ;

namespace {

wchar_t** g_environment = nullptr;

// A null text becomes an empty string, so callers can pass optional names without a test of their
// own.
std::string native(const wchar_t* text) { return text ? pvx_name_to_native(text) : std::string(); }
std::wstring wide(const std::string& bytes) { return pvx_name_from_native(bytes.c_str()); }

bool copy_out(const std::string& text, wchar_t* out, size_t capacity) {
  std::wstring w = wide(text);
  // Lookups report "nothing found" as an empty string; here that becomes false, with the caller's
  // buffer cleared.
  if (w.empty()) {
    if (out && capacity) out[0] = 0;
    return false;
  }
  return vfs_copy_text(out, capacity, w) >= 0;
}

bool is_executable(const std::string& path) {
  struct stat st;
  // Folders usually carry execute permission too, so the regular-file test is what keeps a folder
  // named like the program from matching.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // For "/a:/b" the passes start at 0 and 3, and the next start, 6, lies past the length of 5 and
  // ends the loop. An empty PATH makes one pass with an empty folder, which is skipped.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    // Moved on before the test below, since its continue would otherwise repeat the same entry
    // forever.
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;  // never the current folder
    std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
    if (is_executable(candidate)) return candidate;
  }
  return std::string();
}

// The first of the names found in PATH.
std::string first_program(std::initializer_list<const char*> names) {
  // The order of the names is the order of preference, whatever their order in PATH.
  for (const char* n : names) {
    std::string found = find_in_path(n);
    if (!found.empty()) return found;
  }
  return std::string();
}

// The executable of the default application of a content type.
std::string default_app(const char* content_type) {
  std::vector<wchar_t> out(VFS_MAX_PATH);
  std::wstring type = wide(content_type);
  if (!sh_get_shell_command(type.c_str(), out.data(), out.size())) return std::string();
  return native(out.data());
}

std::string special_folder(int index) {
  const char* dir = nullptr;
  switch (index) {
    // Where add-on programs are installed each in a folder of its own, as
    // the standard file-system layout keeps /opt; /usr/bin holds the
    // system's own programs, and a self-extractor unpacked there by a user
    // pressing Enter would put its files among them.
    case SH_FOLDER_PROGRAM_FILES: return "/opt";
    // GLib owns the returned text, so it is not freed. It can be null when no such folder is set
    // up, which the last line of the function turns into an empty string.
    case SH_FOLDER_DOWNLOADS: dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); break;
    case SH_FOLDER_TEMP: {
      // Symbolic links are resolved, and the unresolved path serves when that fails. realpath
      // allocates its result, so it is released with free; freeing null does nothing.
      char* real = realpath(g_get_tmp_dir(), nullptr);
      std::string out = real ? real : g_get_tmp_dir();
      std::free(real);
      return out;
    }
    case SH_FOLDER_DOCUMENTS: dir = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); break;
    case SH_FOLDER_DESKTOP: dir = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP); break;
    case SH_FOLDER_STARTUP: return std::string(g_get_user_config_dir()) + "/autostart";
    case SH_FOLDER_START_MENU: return std::string(g_get_user_data_dir()) + "/applications";
    case SH_FOLDER_COMMON_START_MENU: return "/usr/share/applications";
    case SH_FOLDER_COMMON_STARTUP: return "/etc/xdg/autostart";
    case SH_FOLDER_PROFILE: dir = g_get_home_dir(); break;
    case SH_FOLDER_EXECUTABLE: {
      char* real = realpath("/proc/self/exe", nullptr);
      std::string out = real ? real : "";
      std::free(real);
      size_t slash = out.rfind('/');
      // The slash is dropped except at the root: "/opt/x/prog" gives "/opt/x", while "/prog" has
      // its slash at 0 and gives "/".
      return slash == std::string::npos ? std::string() : out.substr(0, slash ? slash : 1);
    }
    default: return std::string();  // no counterpart here
  }
  return dir ? dir : "";
}

}  // namespace

wchar_t** sh_read_environment(bool) {
  size_t count = 0;
  for (char** e = environ; e && *e; ++e) ++count;
  // Sized for every entry plus the end mark, though entries without '=' are skipped later. The
  // zero fill keeps the list null-terminated wherever filling stops.
  wchar_t** list = static_cast<wchar_t**>(std::calloc(count + 1, sizeof(wchar_t*)));
  if (!list) return nullptr;
  size_t n = 0;
  for (char** e = environ; e && *e; ++e) {
    if (!std::strchr(*e, '=')) continue;
    std::wstring w = wide(*e);
    list[n] = static_cast<wchar_t*>(std::malloc((w.size() + 1) * sizeof(wchar_t)));
    // When memory runs out the entries copied so far are still returned as a valid, shorter list.
    if (!list[n]) break;
    std::wmemcpy(list[n++], w.c_str(), w.size() + 1);
  }
  return list;
}

void sh_refresh_environment() {
  // The old list goes first, so texts taken from the earlier copy are invalid from here on, even
  // if reading the new one fails.
  sh_free_environment();
  g_environment = sh_read_environment(true);
}

void sh_load_system_entry_points() { sh_refresh_environment(); }

// The list is freed through a pointer passed by value, so the variable has to be cleared here;
// otherwise the next refresh would free it twice.
void sh_free_environment() { sh_free_string_list(g_environment), g_environment = nullptr; }

// Lends the list without passing ownership: the caller must not free it. Null before the first
// refresh and after sh_free_environment.
wchar_t** sh_get_environment_copy() { return g_environment; }

void sh_free_string_list(wchar_t** list) { vfs_free_string_array(&list); }

bool sh_get_special_folder(int index, wchar_t* out, size_t capacity) {
  if (out && capacity) out[0] = 0;
  if (index > SH_FOLDER_EXECUTABLE) return true;
  if (index < 0) return false;
  return copy_out(special_folder(index), out, capacity);
}

bool sh_get_special_folder_path(int index, wchar_t* out, size_t capacity) {
  if (!sh_get_special_folder(index, out, capacity)) return false;
  if (out && capacity) vfs_path_trim_separators(out, L'/');
  return true;
}

bool sh_get_program_files_dir(wchar_t* out, size_t capacity) {
  return sh_get_special_folder(SH_FOLDER_PROGRAM_FILES, out, capacity);
}

bool sh_find_program(const wchar_t* name, wchar_t* out, size_t capacity) {
  if (!name || !*name) return false;
  std::string n = native(name);
  if (n.find('/') != std::string::npos) return is_executable(n);
  std::string found = find_in_path(n);
  return !found.empty() && copy_out(found, out, capacity);
}

bool sh_get_well_known_tool(int row, wchar_t* out, size_t capacity) {
  if (out && capacity) out[0] = 0;
  std::string found;
  switch (row) {
    case SH_TOOL_TASK_MANAGER:
      found = first_program({"gnome-system-monitor", "plasma-systemmonitor", "ksysguard",
                             "xfce4-taskmanager", "lxtask"});
      // A bare name instead of a path, left for sh_run_program to look up in PATH.
      if (found.empty()) found = "top";  // this row always answers
      break;
    case SH_TOOL_EXPLORER: found = default_app("inode/directory"); break;
    case SH_TOOL_WORDPAD: found = default_app("application/rtf"); break;
    case SH_TOOL_CONTROL:
      found = first_program(
          {"gnome-control-center", "systemsettings", "xfce4-settings-manager", "lxqt-config"});
      break;
    case SH_TOOL_SYSTEM_INFO: found = first_program({"hardinfo", "gnome-system-monitor"}); break;
    case SH_TOOL_NOTEPAD: found = default_app("text/plain"); break;
    case SH_TOOL_MAIL: found = default_app("x-scheme-handler/mailto"); break;
    case SH_TOOL_BROWSER:
      found = default_app("x-scheme-handler/http");
      // The handler of web addresses comes first; the application for HTML files is asked only
      // when there is none.
      if (found.empty()) found = default_app("text/html");
      break;
    default: break;  // registry editor, the other vendor's program: none here
  }
  return copy_out(found, out, capacity);
}

bool sh_get_default_program(int kind, wchar_t* out, size_t capacity) {
  // The position in this table is the kind: kind 2 gives the browser, row 9. Kind 4 leads to a row
  // without a tool and so to false. The range check below must follow the table's length.
  static const int kRows[] = {SH_TOOL_NOTEPAD, SH_TOOL_WORDPAD, SH_TOOL_BROWSER,
                              SH_TOOL_MAIL,    SH_TOOL_REGEDIT, SH_TOOL_TASK_MANAGER};
  if (kind < 0 || kind > 5) return false;
  return sh_get_well_known_tool(kRows[kind], out, capacity);
}

bool sh_run_well_known_tool(void* window, int row, const wchar_t* parameters,
                            const wchar_t* folder) {
  std::vector<wchar_t> tool(VFS_MAX_PATH);
  // Nothing is started when the row has no tool.
  if (!sh_get_well_known_tool(row, tool.data(), tool.size())) return false;
  return sh_run_program(window, tool.data(), parameters, folder, 0);
}

bool sh_run_system_information(void* window) {
  return sh_run_well_known_tool(window, SH_TOOL_SYSTEM_INFO, nullptr, nullptr);
}

bool sh_get_default_tool(int kind, wchar_t* out, size_t capacity) {
  if (out && capacity) out[0] = 0;
  std::string found;
  // These numbers are separate from those of sh_get_default_program: the text editor is 1 here and
  // 0 there.
  switch (kind) {
    case 0: found = first_program({"catfish", "searchmonkey", "gnome-search-tool"}); break;
    case 1: return sh_get_well_known_tool(SH_TOOL_NOTEPAD, out, capacity);
    case 2: found = first_program({"ghex", "okteta", "bless", "wxhexeditor"}); break;
    case 3: found = first_program({"kdiff3", "meld", "kompare", "diffuse"}); break;
    case 4: found = default_app("image/png"); break;
    default: return false;
  }
  return copy_out(found, out, capacity);
}

bool sh_get_version_string(const wchar_t* file, const wchar_t* field, wchar_t* out,
                           size_t capacity) {
  if (out && capacity) out[0] = 0;
  if (!file || !field || !out) return false;
  pe_version_info info;
  if (!pe_read_version_file(native(file).c_str(), &info)) return false;
  std::u16string key;
  // Each character becomes one UTF-16 unit, which is enough for field names within the basic
  // plane.
  for (const wchar_t* p = field; *p; ++p) key.push_back(static_cast<char16_t>(*p));
  std::vector<uint32_t> order;
  // Only the first translation the file declares is tried; the two fixed tables follow it in this
  // order, and the first one holding the field ends the search.
  if (!info.translations.empty()) order.push_back(info.translations[0]);
  order.push_back(0x040904E4u);
  order.push_back(0x040904B0u);
  for (uint32_t lc : order) {
    // The upper half is the language and the lower half the code page: 0x040904B0 splits into
    // 0x0409 and 0x04B0.
    const std::u16string* s = pe_version_find(info, lc >> 16, lc & 0xFFFF, key);
    if (!s) continue;
    size_t start = 0;
    while (start < s->size() && (*s)[start] == u' ') ++start;
    // UTF-16 to wide text, surrogate pairs joined.
    std::wstring text;
    for (size_t i = start; i < s->size(); ++i) {
      char32_t c = (*s)[i];
      // A high half counts as a pair only when a low half follows; D83D DE00 becomes 0x10000 +
      // 0xF400 + 0x200 = 0x1F600. The ++i below steps over the low half, and a lone half is kept
      // as it is.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < s->size() && (*s)[i + 1] >= 0xDC00 &&
          (*s)[i + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + ((*s)[++i] - 0xDC00);
      text.push_back(static_cast<wchar_t>(c));
    }
    size_t n = text.size() < capacity ? text.size() : capacity - 1;
    std::wmemcpy(out, text.c_str(), n);
    out[n] = 0;
    return true;
  }
  return false;
}

bool sh_get_file_version(const wchar_t* file, wchar_t* out, size_t capacity) {
  std::vector<wchar_t> text(256);
  if (!out || capacity == 0 ||
      !sh_get_version_string(file, L"FileVersion", text.data(), text.size()))
    return false;
  std::wstring version;
  // Blanks are skipped and the first other character ends the number: "6.1.7601.17514 (abc)" stops
  // at the bracket and gives "6.1.7601.17514".
  for (const wchar_t* p = text.data(); *p; ++p) {
    if (*p == L' ') continue;
    if (*p == L',')
      version += L'.';
    else if (*p == L'.' || (*p >= L'0' && *p <= L'9'))
      version += *p;
    else
      break;
  }
  // Too long a version is refused rather than cut, because a shortened number would read as a
  // different version.
  if (version.size() >= capacity) return false;
  std::wmemcpy(out, version.c_str(), version.size() + 1);
  return true;
}

bool sh_get_exe_info(const wchar_t* path, int64_t* link_time, vfs_time* creation,
                     uint32_t* image_size, int64_t* file_size) {
  vfs_entry entry;
  if (!path || vfs_host_stat(path, &entry) != 0) return false;
  pe_header_info info;
  if (pe_read_header_file(native(path).c_str(), &info) == PE_KIND_NONE) return false;
  // Results are written only after both the status and the header were read, so a failed call
  // changes none of them. Each pointer may be null when its value is not wanted.
  if (link_time) *link_time = info.link_time;
  if (image_size) *image_size = info.image_size;
  if (creation) *creation = entry.st.ctime;
  if (file_size) *file_size = static_cast<int64_t>(entry.st.size);
  return true;
}
