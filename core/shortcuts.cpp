/*
 * Writes, reads and removes freedesktop desktop entries that act as shortcuts, including the one
 * that starts the program at login. Creation builds a GLib key file in memory and hands its text
 * to vfs_replace_file; loading reverses this into a ShortcutInfo and also accepts a plain symbolic
 * link. The quoting on the write side and the word splitting on the read side mirror each other,
 * so a change to one needs the matching change to the other. The start-up functions sit on top of
 * CreateShortcut, and ApplyStartupChoice turns a numeric choice into creating or removing the
 * entry, with a message box on failure.
 */
#include "core/shortcuts.h"

#include <gio/gio.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "core/coreutils.h"
#include "core/drives.h"
#include "core/messages.h"
#include "filesystem/sh_run.h"
#include "filesystem/sh_sysfolders.h"
#include "filesystem/vfs_replace.h"
#include "filesystem/vfs_path.h"
#include "helpers/nativename.h"
#include "helpers/stdpaths.h"
#include "platform/fsname.h"

namespace {

const char kGroup[] = "Desktop Entry";
// The "X-" prefix marks an extension key, which other readers of desktop entries ignore.
const char kShowKey[] = "X-Plenavox-ShowCommand";

// One argument of an Exec line: always in double quotes, with the four
// characters the desktop entry rules name escaped, and '%' doubled so that
// it is never a field code.
std::string QuoteExecWord(const std::string& word) {
  std::string out = "\"";
  for (char c : word) {
    // For example, a$b 5% becomes "a\$b 5%%". GKeyFile escapes the backslash once more when it
    // stores the value and undoes that on reading, so this layer must not allow for it.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// The words of an Exec line: field codes dropped, "%%" made '%'.
bool SplitExec(const std::string& exec, std::vector<std::string>* words) {
  gint argc = 0;
  gchar** argv = nullptr;
  // Fails on an unclosed quote and also on a blank line; argv is not allocated then, so there is
  // nothing to free.
  if (!g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) return false;
  for (gint i = 0; i < argc; ++i) {
    const std::string word = argv[i];
    // Only a word that is wholly a field code, such as %U, is dropped. One inside a longer word,
    // as in --file=%f, stays as text.
    if (word.size() == 2 && word[0] == '%' && word[1] != '%') continue;
    std::string plain;
    for (size_t k = 0; k < word.size(); ++k) {
      // Skips the first of a pair, so 100%% gives 100% and %%%% gives %%.
      if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') ++k;
      plain += word[k];
    }
    words->push_back(plain);
  }
  g_strfreev(argv);
  return true;
}

// A word as the user would type it: plain when it needs no quotes.
wxString TypedWord(const std::string& word) {
  // An empty word must be quoted, or it would vanish from the joined argument text.
  bool plain = !word.empty();
  for (char c : word)
    plain = plain && (g_ascii_isalnum(c) || std::string("-_=+,.:/@%").find(c) != std::string::npos);
  if (plain) return FromNative(word.c_str());
  const wxString wide = FromNative(word.c_str());
  // The first call has no buffer and only supplies the length; the extra element holds the
  // terminating null.
  std::vector<char> out(sh_shell_quote(wide.wc_str(), nullptr, 0) + 1);
  sh_shell_quote(wide.wc_str(), out.data(), out.size());
  return FromNative(out.data());
}

bool IsProgram(const std::string& path) {
  struct stat st;
  // Directories usually carry the execute bit too, hence the test for a regular file. stat follows
  // symbolic links, so a link to a program counts.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Turns Notes into Notes.desktop inside the desktop folder. A name containing a slash keeps its
// place, and a bare name stays relative when no desktop folder is known.
wxString GetShortcutFileName(const wxString& linkPath) {
  wxString name = linkPath;
  if (!name.EndsWith(".desktop")) name += ".desktop";
  if (name.Find('/') == wxNOT_FOUND) {
    const wxFileName desktop = GetSpecialFolder(SH_FOLDER_DESKTOP);
    if (desktop.IsOk() && desktop.GetDirCount() > 0)
      name = MakeFilePath(desktop.GetPath(), name, "");
  }
  return name;
}

// A target that is an executable file becomes an Application entry; anything else, even a missing
// path, becomes a Link entry with a file URI. The optional strings may be null.
bool CreateShortcut(const wxString& target, const wxString& linkPath, const wxString* description,
                    const wxString* arguments, const wxString* workingFolder, int showCommand) {
  if (target.empty() || linkPath.empty()) return false;
  const wxString file = GetShortcutFileName(linkPath);
  wxFileName targetName(target);
  targetName.MakeAbsolute();
  const std::string targetPath = Native(targetName.GetFullPath());
  // Null means the target's own folder, while an empty string leaves the Path key out.
  const wxString folder = workingFolder ? *workingFolder : targetName.GetPath();

  GKeyFile* keys = g_key_file_new();
  const wxString name = description && !description->empty() ? *description : targetName.GetName();
  g_key_file_set_string(keys, kGroup, "Name", name.utf8_str());
  if (description && !description->empty())
    g_key_file_set_string(keys, kGroup, "Comment", description->utf8_str());
  bool ok = true;
  if (IsProgram(targetPath)) {
    std::string exec = QuoteExecWord(targetPath);
    if (arguments && !arguments->empty()) {
      wchar_t** words = sh_split_command_line(arguments->wc_str());
      // A failed split is an error only if the text holds more than blanks. Clearing ok keeps data
      // null below, so no file is written.
      if (!words && !arguments->Strip(wxString::both).empty()) ok = false;
      for (wchar_t** w = words; w && *w; ++w) exec += " " + QuoteExecWord(pvx_name_to_native(*w));
      if (words) vfs_free_string_array(&words);
    }
    g_key_file_set_string(keys, kGroup, "Type", "Application");
    g_key_file_set_string(keys, kGroup, "Exec", exec.c_str());
    if (!folder.empty()) g_key_file_set_string(keys, kGroup, "Path", Native(folder).c_str());
  } else {
    char* uri = g_filename_to_uri(targetPath.c_str(), nullptr, nullptr);
    ok = uri != nullptr;
    g_key_file_set_string(keys, kGroup, "Type", "Link");
    if (uri) g_key_file_set_string(keys, kGroup, "URL", uri);
    g_free(uri);
  }
  // -1 stands for no window state, and the key is then left out.
  if (showCommand != -1) g_key_file_set_integer(keys, kGroup, kShowKey, showCommand);
  gsize length = 0;
  gchar* data = ok ? g_key_file_to_data(keys, &length, nullptr) : nullptr;
  g_key_file_free(keys);
  // Desktops start a desktop entry only when it may be executed.
  ok = data && vfs_replace_file(Native(file).c_str(), data, length, 0700);
  g_free(data);
  return ok;
}

// The result is reset before the first check, so earlier contents are lost even when loading
// fails.
bool LoadShortcut(const wxString& linkPath, ShortcutInfo& link) {
  link = ShortcutInfo();
  const std::string path = Native(linkPath);
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  // lstat looks at the link itself. The chain is resolved to its end, a dangling link fails, and a
  // link to a desktop entry yields that entry's path without parsing it.
  if (S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return false;
    link.target = FromNative(real);
    free(real);
    link.workingFolder = wxFileName(link.target).GetPath();
    return true;
  }
  GKeyFile* keys = g_key_file_new();
  bool ok = g_key_file_load_from_file(keys, path.c_str(), G_KEY_FILE_NONE, nullptr) &&
            g_key_file_has_group(keys, kGroup);
  gchar* type = ok ? g_key_file_get_string(keys, kGroup, "Type", nullptr) : nullptr;
  const std::string kind = type ? type : "";
  g_free(type);
  if (ok && kind == "Application") {
    gchar* exec = g_key_file_get_string(keys, kGroup, "Exec", nullptr);
    std::vector<std::string> words;
    ok = exec && SplitExec(exec, &words) && !words.empty();
    g_free(exec);
    if (ok) {
      link.target = FromNative(words[0].c_str());
      for (size_t i = 1; i < words.size(); ++i) {
        if (i > 1) link.arguments += " ";
        link.arguments += TypedWord(words[i]);
      }
    }
    gchar* folder = g_key_file_get_string(keys, kGroup, "Path", nullptr);
    if (folder) link.workingFolder = FromNative(folder);
    g_free(folder);
  } else if (ok && kind == "Link") {
    gchar* url = g_key_file_get_string(keys, kGroup, "URL", nullptr);
    link.target = url ? GetPathFromItemIdList(wxString::FromUTF8(url)) : wxString();
    // A URL without a local path, such as a web address, is kept as it is.
    if (link.target.empty() && url) link.target = wxString::FromUTF8(url);
    ok = url != nullptr;
    g_free(url);
  } else {
    ok = false;
  }
  if (ok) {
    // Prefers a translation for the current locale, if the entry has one.
    gchar* comment = g_key_file_get_locale_string(keys, kGroup, "Comment", nullptr, nullptr);
    if (comment) link.description = wxString::FromUTF8(comment);
    g_free(comment);
    // A missing key and a stored 0 both return 0; only the error tells them apart, and then
    // showCommand keeps its default.
    GError* error = nullptr;
    const int show = g_key_file_get_integer(keys, kGroup, kShowKey, &error);
    if (error)
      g_error_free(error);
    else
      link.showCommand = show;
  }
  g_key_file_free(keys);
  return ok;
}

// Each output pointer may be null, and none is written on failure.
bool ReadShortcut(const wxString& linkPath, wxString* target, wxString* arguments,
                  wxString* workingFolder, int* showCommand) {
  ShortcutInfo link;
  if (!LoadShortcut(linkPath, link)) return false;
  if (target) *target = link.target;
  if (arguments) *arguments = link.arguments;
  if (workingFolder) *workingFolder = link.workingFolder;
  if (showCommand) *showCommand = link.showCommand;
  return true;
}

wxString GetPathFromItemIdList(const wxString& location) {
  if (location.empty()) return wxString();
  if (location.StartsWith("/")) return location;
  GFile* file = g_file_new_for_uri(location.utf8_str());
  char* path = g_file_get_path(file);
  const wxString out = path ? FromNative(path) : wxString();
  g_free(path);
  g_object_unref(file);
  return out;
}

bool CreateStartupShortcut(bool trayMode, int showCommand, wxString* linkPath) {
  const wxFileName executable = GetStandardFolder(STD_FOLDER_EXECUTABLE, false);
  const wxFileName link = GetStartupShortcutPath();
  // Set before the checks, so that the caller can name the path in its error message.
  if (linkPath) *linkPath = link.IsOk() ? link.GetFullPath() : wxString();
  if (!executable.IsOk() || !link.IsOk()) return false;
  const wxString path = link.GetFullPath();
  // The autostart folder may not exist yet on a fresh account.
  wxLogNull quiet;
  if (!wxFileName::DirExists(link.GetPath()) &&
      !wxFileName::Mkdir(link.GetPath(), 0700, wxPATH_MKDIR_FULL))
    return false;
  // FileExists follows links and misses a dangling one, which the second test catches.
  if (wxFileName::FileExists(path) || wxFileName::Exists(path, wxFILE_EXISTS_SYMLINK))
    wxRemoveFile(path);
  // The desktop starts the entry by its command line alone: the window state
  // goes into it too, where the start-up reads it back.
  wxString arguments = trayMode ? "--tray" : "";
  // Tray mode passes --tray alone, and SHOW_NORMAL adds no argument.
  if (!trayMode && (showCommand == SHOW_MAXIMIZED || showCommand == SHOW_MIN_NO_ACTIVE))
    arguments << "--show=" << showCommand;
  const wxString folder = executable.GetPath();
  return CreateShortcut(executable.GetFullPath(), path, nullptr,
                        arguments.empty() ? nullptr : &arguments, &folder, showCommand);
}

// Having nothing to remove counts as success, as does having no valid start-up path.
bool RemoveStartupShortcut(wxString* linkPath) {
  const wxFileName link = GetStartupShortcutPath();
  const wxString path = link.IsOk() ? link.GetFullPath() : wxString();
  if (linkPath) *linkPath = path;
  if (path.empty() ||
      (!wxFileName::FileExists(path) && !wxFileName::Exists(path, wxFILE_EXISTS_SYMLINK)))
    return true;
  wxLogNull quiet;
  return wxRemoveFile(path);
}

bool ApplyStartupChoice(int choice, wxWindow* parent) {
  wxString path;
  if (choice == 0) {
    if (RemoveStartupShortcut(&path)) return true;
    wxMessageBox(wxString::Format(GetMessageText(335), path), GetAppName(), wxOK | wxICON_ERROR,
                 parent);
    return false;
  }
  bool ok;
  switch (choice) {
    case 1: ok = CreateStartupShortcut(true, SHOW_MIN_NO_ACTIVE, &path); break;
    case 2: ok = CreateStartupShortcut(false, SHOW_MIN_NO_ACTIVE, &path); break;
    case 4: ok = CreateStartupShortcut(false, SHOW_MAXIMIZED, &path); break;
    // Takes in 3 and any other value not listed.
    default: ok = CreateStartupShortcut(false, SHOW_NORMAL, &path); break;
  }
  if (!ok)
    wxMessageBox(wxString::Format(GetMessageText(319), path), GetAppName(), wxOK | wxICON_ERROR,
                 parent);
  return ok;
}
