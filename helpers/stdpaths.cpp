/*
 * Works out where the program's files belong and manages its private temporary folder. Install
 * folders are derived from the running executable's path, user folders come from GLib and the home
 * directory, and temporary ones from TMPDIR or /tmp. Paths are wxString outside and are converted
 * with Native and FromNative around system calls. An empty string or file name means that a folder
 * could not be determined. The temporary folder's path is the only changing state shared between
 * calls; it is made on demand, reused until removed, and guarded by a mutex.
 */
#include "helpers/nativename.h"
#include "helpers/stdpaths.h"

#include <wx/app.h>
#include <wx/arrimpl.cpp>
#include <wx/utils.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include <glib.h>

#include "filesystem/vfs_path.h"
#include "helpers/shellutil.h"
#include "platform/fsname.h"

// Generates the array's copying and deleting code. It needs arrimpl.cpp included above and the
// complete wxFileName type.
WX_DEFINE_OBJARRAY(wxArrayFileName);

namespace {

bool IsDir(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  // Unlike IsDir this does not follow links, so a link whose target is gone still counts as
  // existing.
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

// The program's own folder name inside the shared folders.
wxString ProgramFolderName() {
  wxString name = wxTheApp ? wxTheApp->GetAppName() : wxString();
  if (name.empty()) name = "plenavox";
  return name.Lower();
}

wxString ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return wxString();
    // readlink neither ends the text with a zero nor reports that it cut it. A result that fills
    // the buffer may therefore be incomplete: 4096 bytes in a buffer of 4096 lead to another try
    // with 8192.
    if (static_cast<size_t>(n) < buffer.size())
      return FromNative(std::string(buffer.data(), n).c_str());
    buffer.resize(buffer.size() * 2);
  }
}

wxString ExecutableFolder() { return ExecutablePath().BeforeLast('/'); }

// "<prefix>" when the executable lies in "<prefix>/bin", else empty.
wxString InstallPrefix() {
  const wxString folder = ExecutableFolder();
  // "/opt/x/bin/tool" gives "/opt/x". For "/bin/tool" the prefix comes out empty, so the callers
  // fall back to the executable's folder.
  if (folder.AfterLast('/') != "bin") return wxString();
  return folder.BeforeLast('/');
}

wxString ProgramDataFolder() {
  const wxString prefix = InstallPrefix();
  if (!prefix.empty()) {
    const wxString data = prefix + "/share/" + ProgramFolderName();
    if (IsDir(Native(data))) return data;
  }
  return ExecutableFolder();
}

// The install's library folder, or else the executable's own.
wxString ModulesFolder() {
  const wxString prefix = InstallPrefix();
  if (!prefix.empty()) {
    const wxString lib = prefix + "/lib/" + ProgramFolderName();
    if (IsDir(Native(lib))) return lib;
  }
  return ExecutableFolder();
}

wxString PluginsFolder() { return ModulesFolder() + "/plugins"; }

wxString JoinFolder(const char* base, const wxString& name) {
  if (!base || !*base) return wxString();
  return FromNative(base) + "/" + name;
}

std::mutex g_tempMutex;
wxString g_tempFolder;

// Archive members opened for viewing are unpacked here, so the folder must
// hold large files: $TMPDIR or /tmp, never $XDG_RUNTIME_DIR (a small RAM
// disk on most desktops).
wxString TempBase() {
  const char* value = getenv("TMPDIR");
  // A relative TMPDIR is ignored, since its meaning would change with the current directory.
  if (value && value[0] == '/' && IsDir(value) && access(value, W_OK | X_OK) == 0)
    return FromNative(value);
  return "/tmp";
}

// "pvx-<process id>-": the folder tells whose it is, so that one left by a
// process that ended without cleaning up can be recognised.
const char kTempPrefix[] = "pvx-";

}  // namespace

wxString MakeFilePath(const wxString& folder, const wxString& name, const wxString& extension) {
  std::vector<wchar_t> out(VFS_MAX_PATH);
  // Passes null for a missing piece. The pointers stay valid for the call because they point into
  // the caller's strings, which are taken by reference.
  auto piece = [](const wxString& s) -> const wchar_t* { return s.empty() ? nullptr : s.wc_str(); };
  if (vfs_path_make_ex(out.data(), out.size(), nullptr, piece(folder), piece(name),
                       piece(extension), L'/') < 0)
    return wxString();
  return wxString(out.data());
}

wxFileName MakeFileName(const wxString& path) { return wxFileName(path); }

wxFileName MakeFolderFileName(const wxString& path) { return wxFileName::DirName(path); }

wxString GetFolderPath(const wxFileName& fileName, wxPathFormat format) {
  wxString path = fileName.GetFullPath(format);
  const bool dos = wxFileName::GetFormat(format) == wxPATH_DOS;
  // "C:\" must keep its separator, because "C:" alone means the current folder of that drive.
  // Elsewhere all trailing separators go: "/a/b//" becomes "/a/b", while the length test below
  // preserves "/".
  if (dos && path.length() == 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
    return path;
  while (path.length() > 1 && (path.Last() == '/' || (dos && path.Last() == '\\')))
    path.RemoveLast();
  return path;
}

size_t AppendFolderPaths(wxArrayString& strings, const wxArrayFileName& fileNames) {
  for (size_t i = 0; i < fileNames.GetCount(); ++i) strings.Add(GetFolderPath(fileNames[i]));
  return fileNames.size();
}

size_t AppendFileNames(wxArrayFileName& fileNames, const wxArrayString& paths) {
  for (const wxString& path : paths)
    fileNames.Add(IsDir(Native(path)) ? wxFileName::DirName(path) : wxFileName(path));
  return paths.size();
}

wxString GetProgramTempFolder() {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  if (!g_tempFolder.empty()) return g_tempFolder;
  std::string pattern =
      Native(TempBase()) + "/" + kTempPrefix + std::to_string(getpid()) + "-XXXXXX";
  // mkdtemp replaces the X characters in place and creates the folder in the same step. After a
  // failure g_tempFolder is still empty, so the next call tries again.
  if (!mkdtemp(pattern.data())) return wxString();
  g_tempFolder = FromNative(pattern.c_str());
  return g_tempFolder;
}

bool RemoveProgramTempFolder() {
  std::lock_guard<std::mutex> lock(g_tempMutex);
  if (g_tempFolder.empty()) return true;
  // The lock is held during the removal, so no other thread is handed the folder while it
  // disappears. If the removal fails, the path is kept for a later attempt.
  const bool removed = RemoveFolder(g_tempFolder, REMOVE_FOLDER_RECURSIVE);
  if (removed) g_tempFolder.clear();
  return removed;
}

int RemoveStaleProgramTempFolders() {
  const std::string base = Native(TempBase());
  DIR* dir = opendir(base.c_str());
  if (!dir) return 0;
  int removed = 0;
  const size_t prefix = sizeof kTempPrefix - 1;
  while (struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix, kTempPrefix) != 0) continue;
    // The process id, a '-', and the six characters mkdtemp chose.
    size_t digits = prefix;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // For "pvx-1234-a1B2c3" the digits end at 8 and the length is 8 + 7 = 15. At most nine digits
    // are accepted, which keeps the number within the range of stol and a 32-bit process id.
    if (digits == prefix || digits - prefix > 9 || name.size() != digits + 7 || name[digits] != '-')
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name.substr(prefix, digits - prefix)));
    if (pid <= 0 || pid == getpid()) continue;
    // Only the user's own real folders, and only when their process is gone;
    // a process that still runs (or another user's, whose state cannot be
    // asked) keeps its folder.
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid())
      continue;
    // Signal 0 sends nothing and only asks whether the process exists; ESRCH is the one answer
    // that means it is gone. If the id now belongs to a new process, the folder stays.
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (RemoveFolder(FromNative((base + "/" + name).c_str()), REMOVE_FOLDER_RECURSIVE)) ++removed;
  }
  closedir(dir);
  return removed;
}

bool CreateTempSubfolder(wxFileName& fileName, const wxString& name, bool create) {
  const wxString temp = GetProgramTempFolder();
  if (temp.empty()) return false;
  fileName = wxFileName::DirName(temp + "/" + name);
  const std::string path = Native(GetFolderPath(fileName));
  // Makes one level only, so a nested name needs its parent first. Without create the result is
  // true whether or not the folder exists.
  if (create && !IsDir(path)) return mkdir(path.c_str(), 0700) == 0;
  return true;
}

wxFileName GetStandardFolder(int kind, bool create) {
  wxString folder;
  switch (kind) {
    case STD_FOLDER_SYSTEM_CONFIG: {
      const gchar* const* dirs = g_get_system_config_dirs();
      folder = JoinFolder(dirs ? dirs[0] : nullptr, ProgramFolderName());
      break;
    }
    case STD_FOLDER_USER_CONFIG: folder = FromNative(g_get_user_config_dir()); break;
    case STD_FOLDER_DATA:
    case STD_FOLDER_LOCAL_DATA:
    case STD_FOLDER_PROGRAM: folder = ProgramDataFolder(); break;
    case STD_FOLDER_USER_DATA:
      folder = JoinFolder(g_get_user_data_dir(), ProgramFolderName());
      if (folder.empty()) folder = ProgramDataFolder();
      break;
    case STD_FOLDER_USER_LOCAL_DATA:
      folder = JoinFolder(g_get_user_data_dir(), ProgramFolderName());
      break;
    case STD_FOLDER_DOCUMENTS:
      folder = FromNative(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
      if (folder.empty()) folder = wxGetHomeDir();
      break;
    case STD_FOLDER_PLUGINS: folder = PluginsFolder(); break;
    case STD_FOLDER_HOME: folder = wxGetHomeDir(); break;
    case STD_FOLDER_TEMP: folder = GetProgramTempFolder(); break;
    case STD_FOLDER_LOCALE: folder = ProgramDataFolder() + "/locale"; break;
    // This kind names a file, so it returns early, past the folder conversion and the creation
    // below.
    case STD_FOLDER_EXECUTABLE: {
      const wxString exe = ExecutablePath();
      return exe.empty() ? wxFileName() : wxFileName(exe);
    }
    case STD_FOLDER_COMMON_PROGRAMS:
      folder = GetSpecialFolderPath(SHELL_FOLDER_COMMON_PROGRAMS);
      break;
    default: return wxFileName();
  }
  if (folder.empty()) return wxFileName();
  const wxFileName result = wxFileName::DirName(folder);
  if (create) {
    const std::string path = Native(GetFolderPath(result));
    // The result of mkdir is not passed on: the name is returned either way, and a caller that
    // needs the folder must check for it.
    if (!Exists(path)) mkdir(path.c_str(), 0700);
  }
  return result;
}

bool StartProgramInstance(const wxString* argument) {
  const wxString exe = ExecutablePath();
  if (exe.empty()) return false;
  // An argument list needs no quoting for spaces. Without an argument the second entry is already
  // the null that ends the list.
  const wchar_t* argv[3] = {exe.wc_str(), argument ? argument->wc_str() : nullptr, nullptr};
  return wxExecute(argv, wxEXEC_ASYNC) > 0;
}

bool FillViewerFileInfo(const wxFileName& fileName, ViewerFileInfo& info) {
  const wxString path = fileName.GetFullPath();
  FileTimes times;
  if (!GetFileTimes(path, times)) return false;
  struct stat st;
  // Both queries come before the first assignment, so a failure leaves info as it was.
  if (stat(Native(path).c_str(), &st) != 0) return false;
  auto ms = [](const wxDateTime& t) -> int64_t {
    return t.IsValid() ? t.GetValue().GetValue() : -1;
  };
  info.name = path;
  info.size = st.st_size;
  info.created = ms(times.creation);
  info.accessed = ms(times.access);
  info.written = ms(times.modification);
  return true;
}

wxString ProgramModulePath(const wxString& fileName) {
  const wxString folder = ModulesFolder();
  // Takes a bare file name only. Whether the module exists is not checked.
  if (folder.empty() || fileName.empty() || fileName.Contains("/")) return wxString();
  return folder + "/" + fileName;
}
