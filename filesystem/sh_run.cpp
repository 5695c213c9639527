// Running programs and desktop actions.
#include "filesystem/sh_run.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "filesystem/sh_sysfolders.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_replace.h"
#include "platform/fsname.h"
#include "platform/pe_version.h"

namespace {

// Null becomes an empty string, which spawn takes as "no folder given" and file_for as "no file".
std::string native(const wchar_t* text) { return text ? pvx_name_to_native(text) : std::string(); }

std::wstring wide(const char* bytes) {
  return bytes ? pvx_name_from_native(bytes) : std::wstring();
}

// Failure and an empty text both give 0, so callers test for a result above 0.
size_t copy_out(const std::wstring& text, wchar_t* out, size_t capacity) {
  long n = vfs_copy_text(out, capacity, text);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

wchar_t* dup_wide(const std::wstring& text) {
  wchar_t* out = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
  if (out) std::wmemcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// The zeroed extra slot ends the list, and since unfilled slots are null too, a half-built list
// can be freed the same way. No items give a list holding just the end mark, not null.
wchar_t** make_list(const std::vector<std::wstring>& items) {
  wchar_t** list = static_cast<wchar_t**>(std::calloc(items.size() + 1, sizeof(wchar_t*)));
  if (!list) return nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    list[i] = dup_wide(items[i]);
    if (!list[i]) {
      vfs_free_string_array(&list);
      return nullptr;
    }
  }
  return list;
}

// Splits by shell quoting rules without expanding variables or wildcards: a "b c" gives the words
// a and b c. Words are appended to what the vector already holds; blank text or an unclosed quote
// fails and adds nothing.
bool split_words(const std::string& text, std::vector<std::string>* words) {
  gint argc = 0;
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(text.c_str(), &argc, &argv, nullptr)) return false;
  for (gint i = 0; i < argc; ++i) words->push_back(argv[i]);
  g_strfreev(argv);
  return true;
}

// Folders usually carry the execute bit as well, hence the test for a regular file.
bool is_program(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path: a name with '/' as it is, else found in PATH.
bool resolve_program(const std::string& name, std::string* path) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) {
    *path = name;
    return is_program(name);
  }
  std::vector<wchar_t> found(VFS_MAX_PATH);
  std::wstring w = wide(name.c_str());
  if (!sh_find_program(w.c_str(), found.data(), found.size())) return false;
  *path = found[0] ? native(found.data()) : name;
  return true;
}

// Every start of a program by path or name ends here. The arguments come by value because the
// first one is replaced by the resolved path and pkexec may be put in front.
bool spawn(std::vector<std::string> args, const std::string& folder, int flags, int* pid_out) {
  if (args.empty()) return false;
  std::string program;
  if (!resolve_program(args[0], &program)) return false;
  args[0] = program;
  if (flags & SH_RUN_ELEVATED) {
    std::string pkexec;
    // Without pkexec an elevated run fails; it does not fall back to a run with ordinary rights.
    if (!resolve_program("pkexec", &pkexec)) return false;
    args.insert(args.begin(), pkexec);
  }
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so the list is built only after the last
  // insertion, which could have moved them.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  int spawn_flags = G_SPAWN_DEFAULT;
  if (flags & SH_RUN_HIDDEN) spawn_flags |= G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL;
  // A caller that asks for the process id gets a child GLib will not reap, and has to wait for it
  // itself. Otherwise GLib takes care of that.
  if (pid_out) spawn_flags |= G_SPAWN_DO_NOT_REAP_CHILD;
  GPid pid = 0;
  gboolean ok = g_spawn_async(folder.empty() ? nullptr : folder.c_str(), argv.data(), nullptr,
                              static_cast<GSpawnFlags>(spawn_flags), nullptr, nullptr,
                              pid_out ? &pid : nullptr, nullptr);
  if (ok && pid_out) *pid_out = pid;
  return ok;
}

// A GFile for a host path or a URI.
GFile* file_for(const wchar_t* path_or_uri) {
  std::string text = native(path_or_uri);
  if (text.empty()) return nullptr;
  if (text[0] != '/' && g_uri_peek_scheme(text.c_str())) return g_file_new_for_uri(text.c_str());
  return g_file_new_for_path(text.c_str());
}

// Empty when the file cannot be queried, which callers treat as having no known type. The type
// string belongs to info, so it is copied before info is released.
std::string content_type_of(GFile* file) {
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  if (!info) return std::string();
  const char* type = g_file_info_get_content_type(info);
  std::string out = type ? type : "";
  g_object_unref(info);
  return out;
}

bool launch(GAppInfo* app, GFile* file) {
  // A list of one element on the stack is enough, as GIO only reads it during the call.
  GList files = {file, nullptr, nullptr};
  gboolean ok = g_app_info_launch(app, &files, nullptr, nullptr);
  return ok;
}

}  // namespace

// The array ends with a null pointer; its first item is the program.
bool sh_run_argv(const wchar_t* const* argv, const wchar_t* folder, int flags, int* pid_out) {
  if (!argv || !argv[0]) return false;
  std::vector<std::string> args;
  for (const wchar_t* const* a = argv; *a; ++a) args.push_back(native(*a));
  return spawn(args, native(folder), flags, pid_out);
}

// The list belongs to the caller. Null stands for null or blank text, an unclosed quote or lack of
// memory.
wchar_t** sh_split_command_line(const wchar_t* text) {
  std::vector<std::string> words;
  if (!text || !split_words(native(text), &words)) return nullptr;
  std::vector<std::wstring> out;
  for (const std::string& w : words) out.push_back(wide(w.c_str()));
  return make_list(out);
}

bool sh_run_program(void*, const wchar_t* file, const wchar_t* parameters, const wchar_t* folder,
                    int flags) {
  if (!file || !*file) return false;
  // The file name is one argument as it stands, so spaces in it need no quotes; only the
  // parameters are split.
  std::vector<std::string> args{native(file)};
  std::string program;
  if (!resolve_program(args[0], &program)) {
    // Not a program: a document opens with its application.
    return !(flags & SH_RUN_ELEVATED) && sh_open_default(file, nullptr);
  }
  // The words land behind the program already in args. Parameters that cannot be split stop the
  // run.
  if (parameters && *parameters && !split_words(native(parameters), &args)) return false;
  return spawn(args, native(folder), flags, nullptr);
}

// Unlike sh_run_program, the program name is split off the line too, so one with spaces must be
// quoted, and a document is not opened.
bool sh_run_command_line(const wchar_t* line, const wchar_t* folder, int flags) {
  std::vector<std::string> args;
  if (!line || !split_words(native(line), &args)) return false;
  return spawn(args, native(folder), flags, nullptr);
}

bool sh_open_default(const wchar_t* path_or_uri, int* pid_out) {
  // GIO's launch calls used here hand back no process id, so the caller gets 0 even on success.
  if (pid_out) *pid_out = 0;
  GFile* file = file_for(path_or_uri);
  if (!file) return false;
  bool ok = false;
  // A local file is opened by its content type, and one without a type or a default application
  // fails. Other locations are left to GIO's handling of the URI.
  if (g_file_is_native(file)) {
    std::string type = content_type_of(file);
    GAppInfo* app = type.empty() ? nullptr : g_app_info_get_default_for_type(type.c_str(), FALSE);
    if (app) {
      ok = launch(app, file);
      g_object_unref(app);
    }
  } else {
    char* uri = g_file_get_uri(file);
    ok = g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
    g_free(uri);
  }
  g_object_unref(file);
  return ok;
}

bool sh_open_with_app(const wchar_t* app_id, const wchar_t* path, int* pid_out) {
  if (pid_out) *pid_out = 0;
  if (!app_id || !path) return false;
  std::string id = native(app_id);
  GList* all = g_app_info_get_all();
  GAppInfo* app = nullptr;
  for (GList* l = all; l; l = l->next) {
    const char* candidate = g_app_info_get_id(G_APP_INFO(l->data));
    if (candidate && id == candidate) {
      // A reference of its own keeps the application alive when the whole list is released below.
      app = G_APP_INFO(g_object_ref(l->data));
      break;
    }
  }
  g_list_free_full(all, g_object_unref);
  if (!app) return false;
  GFile* file = file_for(path);
  bool ok = file && launch(app, file);
  if (file) g_object_unref(file);
  g_object_unref(app);
  return ok;
}

// The default application comes first and is not repeated: a default of b with a, b and c
// registered gives b, a, c. An empty path gives null, while a file of unknown type gives an empty
// list.
wchar_t** sh_list_apps_for_file(const wchar_t* path) {
  GFile* file = file_for(path);
  if (!file) return nullptr;
  std::string type = content_type_of(file);
  g_object_unref(file);
  std::vector<std::wstring> ids;
  if (!type.empty()) {
    GAppInfo* preferred = g_app_info_get_default_for_type(type.c_str(), FALSE);
    if (preferred) {
      ids.push_back(wide(g_app_info_get_id(preferred)));
      g_object_unref(preferred);
    }
    GList* apps = g_app_info_get_all_for_type(type.c_str());
    for (GList* l = apps; l; l = l->next) {
      const char* id = g_app_info_get_id(G_APP_INFO(l->data));
      if (!id) continue;
      std::wstring w = wide(id);
      bool seen = false;
      for (const std::wstring& have : ids) seen = seen || have == w;
      if (!seen) ids.push_back(w);
    }
    g_list_free_full(apps, g_object_unref);
  }
  return make_list(ids);
}

bool sh_get_shell_command(const wchar_t* content_type, wchar_t* out, size_t capacity) {
  if (out && capacity) out[0] = 0;
  if (!content_type || !out) return false;
  GAppInfo* app = g_app_info_get_default_for_type(native(content_type).c_str(), FALSE);
  if (!app) return false;
  // The string belongs to app, so it is copied before app is released.
  std::string executable = g_app_info_get_executable(app) ? g_app_info_get_executable(app) : "";
  g_object_unref(app);
  std::string program;
  // The entry may name a bare program; the caller receives the path it resolves to, or false if it
  // is not installed.
  if (executable.empty() || !resolve_program(executable, &program)) return false;
  return copy_out(wide(program.c_str()), out, capacity) > 0;
}

// Either output may be null to leave it out. Both are emptied first, so a failure leaves no old
// text behind.
bool sh_get_display_and_type_name(const wchar_t* path, wchar_t* display, size_t display_capacity,
                                  wchar_t* type, size_t type_capacity) {
  if (display && display_capacity) display[0] = 0;
  if (type && type_capacity) type[0] = 0;
  std::string name = native(path);
  if (name.empty()) return false;
  bool ok = true;
  if (display) {
    // Worked out from the name alone, so a missing file still gets its display name even though
    // asking for its type then returns false.
    char* shown = g_filename_display_basename(name.c_str());
    std::wstring text = wide(shown);
    g_free(shown);
    ok = copy_out(text, display, display_capacity) > 0 && ok;
  }
  if (type) {
    GFile* file = g_file_new_for_path(name.c_str());
    std::string ct = content_type_of(file);
    g_object_unref(file);
    if (ct.empty()) return false;
    char* description = g_content_type_get_description(ct.c_str());
    // The copy comes before ok in the condition, so the type is still filled in when the display
    // name failed.
    ok = description && copy_out(wide(description), type, type_capacity) > 0 && ok;
    g_free(description);
  }
  return ok;
}

bool sh_run_command_prompt(const wchar_t* title, const wchar_t* folder) {
  // The name Debian-based systems give to the user's chosen terminal; where PATH lacks it, spawn
  // returns false.
  std::vector<std::string> args{"x-terminal-emulator"};
  if (title && *title) {
    args.push_back("-T");
    args.push_back(native(title));
  }
  return spawn(args, native(folder), 0, nullptr);
}

bool sh_run_screen_saver() { return spawn({"xdg-screensaver", "activate"}, "", 0, nullptr); }

// error is written only when a launch was tried and failed; with no program for the trash it stays
// untouched.
int sh_open_recycle_bin(std::string* error) {
  // The program is looked for first and then started itself: GIO's own
  // launch of an address falls back on ways that report a start where
  // nothing showed, and a desktop without a program for the trash must be
  // told apart from one whose program failed. The scheme's handler comes
  // first; where GVfs serves the trash, the handler of what it is (a folder).
  static const char kTrash[] = "trash:///";
  GAppInfo* app = g_app_info_get_default_for_uri_scheme("trash");
  if (!app) {
    GFile* file = g_file_new_for_uri(kTrash);
    app = g_file_query_default_handler(file, nullptr, nullptr);
    g_object_unref(file);
  }
  if (!app) return SH_TRASH_NO_PROGRAM;
  GList uris = {const_cast<char*>(kTrash), nullptr, nullptr};
  GError* failure = nullptr;
  const bool started = g_app_info_launch_uris(app, &uris, nullptr, &failure) != FALSE;
  if (failure && error) *error = failure->message;
  if (failure) g_error_free(failure);
  g_object_unref(app);
  return started ? SH_TRASH_SHOWN : SH_TRASH_FAILED;
}

// The effective user counts, so a program started set-user-ID root is elevated too.
bool sh_is_process_elevated() { return geteuid() == 0; }

int sh_get_exe_type(const wchar_t* path) {
  pe_header_info info;
  switch (pe_read_header_file(native(path).c_str(), &info)) {
    case PE_KIND_MZ: return SH_EXE_MSDOS;
    case PE_KIND_NE: return SH_EXE_WIN16;
    case PE_KIND_PE32:
    // info is read only for the two PE kinds; a file that is not recognised falls to the default
    // below.
    case PE_KIND_PE64: return info.console ? SH_EXE_CONSOLE : SH_EXE_WINDOWS;
    default: return SH_EXE_OTHER;
  }
}

// Inside single quotes the shell treats every character literally except the quote itself, which
// is written by closing, escaping and reopening: it's becomes 'it'\''s', 9 characters. With no
// buffer the length needed is returned, not counting the terminator.
size_t sh_shell_quote(const wchar_t* text, char* out, size_t capacity) {
  std::string quoted = "'";
  for (char c : native(text ? text : L"")) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  if (!out || capacity == 0) return quoted.size();
  if (quoted.size() >= capacity) {
    out[0] = 0;
    // 0 cannot be mistaken for a length, since even an empty text gives two quotes.
    return 0;
  }
  std::memcpy(out, quoted.c_str(), quoted.size() + 1);
  return quoted.size();
}

bool sh_write_batch_file(const wchar_t* file, const wchar_t* program,
                         const wchar_t* const* arguments, size_t argument_count,
                         const wchar_t* const* folders, size_t folder_count) {
  if (!file || !program || !*program) return false;
  auto quote = [](const wchar_t* text) {
    // The first call measures, the second writes; the extra byte holds the terminator.
    std::vector<char> out(sh_shell_quote(text, nullptr, 0) + 1);
    sh_shell_quote(text, out.data(), out.size());
    return std::string(out.data());
  };
  std::string script = "#!/bin/sh\n";
  // Only the last folder is where the program runs: a failed change to an
  // earlier one (a folder removed or closed to the user meanwhile) does not
  // stop the command; a failed change to the last one does.
  size_t last = folder_count;
  for (size_t i = 0; folders && i < folder_count; ++i)
    if (folders[i] && *folders[i]) last = i;
  for (size_t i = 0; folders && i < folder_count; ++i) {
    if (!folders[i] || !*folders[i]) continue;
    // Folders /a, empty and /b make last 2: the change to /a only hides its message, the one to /b
    // ends the script on failure. The -- keeps a folder whose name begins with a dash from being
    // read as an option.
    script += "cd -- " + quote(folders[i]) + (i == last ? " || exit 1\n" : " 2>/dev/null\n");
  }
  script += quote(program);
  for (size_t i = 0; arguments && i < argument_count; ++i) script += " " + quote(arguments[i]);
  // The script waits for a line of input, so a terminal window opened for it stays until the
  // output has been read.
  script += "\nprintf '%s' 'Press Enter to continue . . . '\nread _\n";
  // Mode 0700 lets the owner, and nobody else, read and run the script.
  return vfs_replace_file(native(file).c_str(), script.data(), script.size(), 0700);
}

// Both tables share their numbering, so cd gives 0 like chdir and md gives 1 like mkdir; a new
// short form must stand at the index of its long one. The result is negative when neither has the
// word.
int sh_find_command_word(const wchar_t* word) {
  static const wchar_t* const kLong[] = {L"chdir", L"mkdir", L"label", L"clrscr", L"exit"};
  static const wchar_t* const kShort[] = {L"cd", L"md"};
  int i = vfs_string_index(word, kLong, 5, 0);
  if (i >= 0) return i;
  return vfs_string_index(word, kShort, 2, 0);
}

// On a match the line is overwritten with the argument alone; without one it is left as it was.
int sh_parse_prompt_command(wchar_t* line, size_t capacity) {
  if (!line || capacity == 0) return SH_WORD_NONE;
  // The word also ends at a slash, backslash or dot, so cd.. gives cd with the argument .. and
  // cd/usr gives cd with /usr.
  size_t end = std::wcscspn(line, L"\\/ .");
  std::wstring word(line, end);
  int found = sh_find_command_word(word.c_str());
  if (found < 0) return SH_WORD_NONE;
  std::wstring rest(line + end);
  size_t first = rest.find_first_not_of(L' ');
  rest = first == std::wstring::npos ? std::wstring() : rest.substr(first);
  while (!rest.empty() && rest.back() == L' ') rest.pop_back();
  // A single quote mark passes sh_is_quoted, being both first and last character; the length test
  // keeps it as the argument instead of stripping it to nothing.
  if (sh_is_quoted(rest.c_str()) && rest.size() >= 2) rest = rest.substr(1, rest.size() - 2);
  size_t n = rest.size() < capacity ? rest.size() : capacity - 1;
  std::wmemcpy(line, rest.c_str(), n);
  line[n] = 0;
  return found;
}

bool sh_is_quoted(const wchar_t* text) {
  if (!text || !*text) return false;
  size_t n = std::wcslen(text);
  return text[0] == L'"' && text[n - 1] == L'"';
}

bool sh_is_metafile_header(const unsigned char* h, size_t size) {
  // Six bytes reach to the end of the version, the last field read.
  if (!h || size < 6) return false;
  uint16_t type = 0, version = 0;
  vfs_get_u16le(h, size, 0, &type);
  vfs_get_u16le(h, size, 4, &version);
  return (type == 1 || type == 2) && (version == 0x0300 || version == 0x0100);
}

bool sh_is_emf_header(const unsigned char* h, size_t size) {
  // The last value read starts at 44 and takes four bytes, hence 48.
  if (!h || size < 48) return false;
  auto u32 = [h, size](size_t at) {
    uint32_t v = 0;
    vfs_get_u32le(h, size, at, &v);
    return v;
  };
  return u32(0) == 1 && u32(40) == 0x464D4520 && u32(44) > 0xFFFF;
}

void* sh_load_module(const char* name) {
  // dlopen takes null as the main program, so a missing name is turned away here.
  if (!name) return nullptr;
  // Looks first for a module already in the process, then loads it. Either way the handle carries
  // a reference, to be given back with one dlclose.
  void* module = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  return module ? module : dlopen(name, RTLD_LAZY);
}
