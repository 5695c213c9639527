#include "core/spawn.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "core/externalprogs.h"
#include "filesystem/sh_run.h"
#include "filesystem/sh_sysfolders.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_types.h"
#include "helpers/nativename.h"
#include "helpers/stdpaths.h"
#include "platform/fsname.h"

namespace {

// The scripts' counter: process-wide, moving only past names in use.
int g_spawnCounter = 0;

ScriptRunner& Runner() {
  static ScriptRunner runner;
  return runner;
}

bool RunInTerminal(const wxString& script, const wxString& folder) {
  wxLogNull quiet;
  const wchar_t* argv[] = {L"x-terminal-emulator", L"-e", script.wc_str(), nullptr};
  return sh_run_argv(argv, folder.empty() ? nullptr : folder.wc_str(), 0, nullptr);
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string out = real;
  free(real);
  return out;
}

// The program a desktop application's command line starts, as a real path.
std::string ApplicationProgram(GAppInfo* app) {
  const char* executable = g_app_info_get_executable(app);
  if (!executable || !*executable) return std::string();
  if (std::string(executable).find('/') != std::string::npos) return RealPath(executable);
  char* found = g_find_program_in_path(executable);
  if (!found) return std::string();
  std::string out = RealPath(found);
  g_free(found);
  return out;
}

bool IsDirectory(const wxString& path) {
  struct stat st;
  return stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool StartsWithNoCase(const wxString& text, const char* prefix) {
  return text.Lower().StartsWith(prefix);
}

}  // namespace

int GetProgramKind(const wxString& path) {
  const std::string name = Native(path);
  struct stat st;
  if (name.empty() || stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return SH_EXE_OTHER;
  const int windows = sh_get_exe_type(path.wc_str());
  if (windows != SH_EXE_OTHER) return windows;
  if (access(name.c_str(), X_OK) != 0) return SH_EXE_OTHER;
  // The file alone does not tell whether a program opens a window; the
  // desktop's application entries do, and programs without an entry are
  // the ones run from a terminal.
  const std::string real = RealPath(name);
  int kind = SH_EXE_CONSOLE;
  GList* apps = g_app_info_get_all();
  for (GList* a = apps; a; a = a->next) {
    GAppInfo* app = G_APP_INFO(a->data);
    if (ApplicationProgram(app) != real) continue;
    const bool terminal = G_IS_DESKTOP_APP_INFO(app) &&
                          g_desktop_app_info_get_boolean(G_DESKTOP_APP_INFO(app), "Terminal");
    kind = terminal ? SH_EXE_CONSOLE : SH_EXE_WINDOWS;
    break;
  }
  g_list_free_full(apps, g_object_unref);
  return kind;
}

wxString GetSpawnFolder(const wxString& base) {
  if (base.empty()) return wxString();
  wxLogNull quiet;
  const std::string root = Native(base);
  mkdir(root.c_str(), 0700);
  const std::string folder = root + "/spawn";
  mkdir(folder.c_str(), 0700);
  // The scripts are run: the folder must be a real folder of this user's
  // that nobody else can write to.
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 022) != 0)
    return wxString();
  return FromNative(folder.c_str());
}

void ResetSpawnCounter() { g_spawnCounter = 0; }

bool WriteSpawnScript(const wxString& program, const wxString& parameters,
                      const wxString& spawnBase, const wxArrayString& folders, wxString* script) {
  if (script) script->clear();
  if (program.empty()) return false;
  wxArrayString words;
  if (!parameters.empty()) {
    wchar_t** split = sh_split_command_line(parameters.wc_str());
    if (!split) {
      // Only blanks is no parameter; anything else did not split (an open
      // quote).
      if (!parameters.Strip(wxString::both).empty()) return false;
    }
    for (wchar_t** w = split; w && *w; ++w) words.Add(*w);
    if (split) vfs_free_string_array(&split);
  }
  return WriteSpawnScriptWords(program, words, spawnBase, folders, script);
}

bool WriteSpawnScriptWords(const wxString& program, const wxArrayString& words,
                           const wxString& spawnBase, const wxArrayString& folders,
                           wxString* script) {
  if (script) script->clear();
  if (program.empty()) return false;
  // The script ends in the list's first folder; folders that are not there
  // (a pane inside an archive, a removed folder) are left out.
  std::vector<std::wstring> cds;
  for (size_t i = folders.size(); i-- > 0;) {
    const wxString& folder = folders[i];
    if (folder.empty() || folder.StartsWith("\\\\") || folder.StartsWith("//")) continue;
    if (!IsDirectory(folder)) continue;
    cds.push_back(folder.ToStdWstring());
  }
  const wxString spawn = GetSpawnFolder(spawnBase);
  if (spawn.empty()) return false;
  wxString file;
  for (;;) {
    file = spawn + wxString::Format("/%08d.sh", g_spawnCounter);
    // The name is taken by creating the file: an existing one, or a link,
    // is never reused.
    const int fd =
        open(Native(file).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd >= 0) {
      close(fd);
      break;
    }
    if (errno != EEXIST || g_spawnCounter == 99999999) return false;
    ++g_spawnCounter;
  }
  std::vector<std::wstring> wordTexts;
  for (const wxString& w : words) wordTexts.push_back(w.ToStdWstring());
  std::vector<const wchar_t*> argv;
  for (const std::wstring& w : wordTexts) argv.push_back(w.c_str());
  std::vector<const wchar_t*> dirs;
  for (const std::wstring& d : cds) dirs.push_back(d.c_str());
  const std::wstring programText = program.ToStdWstring();
  if (!sh_write_batch_file(file.wc_str(), programText.c_str(), argv.data(), argv.size(),
                           dirs.data(), dirs.size())) {
    unlink(Native(file).c_str());
    return false;
  }
  if (script) *script = file;
  return true;
}

void SetScriptRunner(ScriptRunner runner) { Runner() = std::move(runner); }

bool RunFile(const wxString& file, const wxString* folder, const wxString* parameters,
             const wxString& spawnBase, const wxArrayString& folders) {
  if (file.empty()) return false;
  wxFileName name(file);
  name.MakeAbsolute();
  wxString path = name.GetFullPath();
  struct stat st;
  if (lstat(Native(path).c_str(), &st) != 0 && file.Find('/') == wxNOT_FOUND) {
    // Only a bare name is looked up, and only in PATH, never in the
    // current folder.
    std::vector<wchar_t> found(VFS_MAX_PATH);
    if (sh_find_program(file.wc_str(), found.data(), found.size()) && found[0]) path = found.data();
  }
  const wxString params = parameters ? *parameters : wxString();
  const wxString where = folder ? *folder : wxString();
  switch (GetProgramKind(path)) {
    case SH_EXE_WIN16:
    case SH_EXE_WINDOWS: return RunProgram(nullptr, path, parameters, folder);
    case SH_EXE_OTHER: {
      wxString own = wxFileName(path).GetPath();
      if (own.empty() && !folders.empty()) own = folders[0];
      wxBusyCursor busy;
      if (RunProgram(nullptr, path, &params, &own)) return true;
      if (ShowOpenWithDialog(nullptr, path, params, false)) return true;
      break;
    }
    default: break;
  }
  wxString script;
  if (!WriteSpawnScript(path, params, spawnBase, folders, &script)) return false;
  return Runner() ? Runner()(script, where) : RunInTerminal(script, where);
}

bool RunUserMenuFile(wxWindow*, const wxString& program, const wxString& folder,
                     const wxString& parameters, const wxString& spawnBase) {
  const wxString base = spawnBase.empty() ? GetProgramTempFolder() : spawnBase;
  return RunFile(program, folder.empty() ? nullptr : &folder,
                 parameters.empty() ? nullptr : &parameters, base, wxArrayString());
}

void SplitCommandLine(const wxString& text, wxString* program, wxString* parameters) {
  wxString first = text;
  wxString rest;
  // "https:" is an address as much as "http:" is.
  static const char* const kWhole[] = {"file:", "ftp:", "http:", "https:", "ftp.", "www."};
  bool whole = text.empty();
  for (const char* prefix : kWhole) whole = whole || StartsWithNoCase(text, prefix);
  if (!whole) {
    // Every absolute path begins with '/', so the first blank outside
    // quotes, not a '/', ends the program.
    bool quoted = false;
    for (size_t i = 0; i < text.length(); ++i) {
      const wxChar c = text[i];
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == ' ' || c == '\t')) {
        first = text.Left(i);
        rest = text.Mid(i + 1).Strip(wxString::leading);
        break;
      }
    }
    if (first.length() >= 2 && first.StartsWith("\"") && first.EndsWith("\""))
      first = first.Mid(1, first.length() - 2);
  }
  if (program) *program = first;
  if (parameters) *parameters = rest;
}

wxString GetUserShell() {
  const char* shell = getenv("SHELL");
  if (shell && *shell == '/' && access(shell, X_OK) == 0) return FromNative(shell);
  if (const passwd* user = getpwuid(geteuid()))
    if (user->pw_shell && *user->pw_shell == '/' && access(user->pw_shell, X_OK) == 0)
      return FromNative(user->pw_shell);
  return "/bin/sh";
}

wxString GetCommandFolder(const wxArrayString& folders) {
  for (const wxString& folder : folders)
    if (!folder.empty() && IsDirectory(folder)) return folder;
  return wxString();
}

bool RunCommandLine(const wxString& text, const wxString& spawnBase, const wxArrayString& folders) {
  wxBusyCursor busy;
  wxString program;
  wxString parameters;
  SplitCommandLine(text, &program, &parameters);
  if (program.empty()) return false;
  if (StartsWithNoCase(program, "www.")) return OpenWithShell("http://" + program);
  if (StartsWithNoCase(program, "ftp.")) return OpenWithShell("ftp://" + program);
  static const char* const kAddress[] = {"file:", "ftp:", "http:", "https:"};
  for (const char* prefix : kAddress)
    if (StartsWithNoCase(program, prefix)) return OpenWithShell(program);

  // The line is the user's own typing: the user's shell reads it (pipes,
  // redirections, variables, wildcards), in the folder the command works in.
  // Only the first word decides how: a windowed program starts without a
  // terminal, a document opens with its application, and everything else
  // runs in a terminal that waits for Enter.
  const wxString work = GetCommandFolder(folders);
  wxString first;
  if (wchar_t** words = sh_split_command_line(text.wc_str())) {
    first = words[0] ? words[0] : L"";
    vfs_free_string_array(&words);
  }
  wxString path;
  if (!first.empty()) {
    wxFileName name(first);
    if (first.Find('/') != wxNOT_FOUND || (!work.empty() && wxFileName(work, first).FileExists()))
      name.MakeAbsolute(work);
    if (name.FileExists() || wxFileName::DirExists(name.GetFullPath())) {
      path = name.GetFullPath();
    } else if (first.Find('/') != wxNOT_FOUND) {
      return false;  // a path to nothing: nothing can run
    } else {
      std::vector<wchar_t> found(VFS_MAX_PATH);
      if (sh_find_program(first.wc_str(), found.data(), found.size()) && found[0])
        path = found.data();
    }
  }
  const int kind = path.empty() ? SH_EXE_CONSOLE : GetProgramKind(path);
  if (kind == SH_EXE_OTHER && wxFileName::FileExists(path)) {
    // A document: opened by its application, with its own folder.
    const wxString own = wxFileName(path).GetPath();
    return RunFile(path, &own, parameters.empty() ? nullptr : &parameters, spawnBase, folders);
  }
  const wxString shell = GetUserShell();
  if (kind == SH_EXE_WINDOWS || kind == SH_EXE_WIN16) {
    wxLogNull quiet;
    const wchar_t* argv[] = {shell.wc_str(), L"-c", text.wc_str(), nullptr};
    return sh_run_argv(argv, work.empty() ? nullptr : work.wc_str(), 0, nullptr);
  }
  wxArrayString words;
  words.Add("-c");
  words.Add(text);
  wxString script;
  if (!WriteSpawnScriptWords(shell, words, spawnBase, folders, &script)) return false;
  return Runner() ? Runner()(script, work) : RunInTerminal(script, work);
}
