/*
 * Launches programs, opens files and addresses, handles file operations through GIO and sends stop
 * requests to the login manager. A tool's template goes through FillToolParameters, then
 * RunProgram; the well-known programs start from an argument vector instead. File operations turn
 * paths into GFile objects with FileOf and recurse in CopyTree, MoveTree and DeleteTree. A stop
 * action becomes a LoginRequest, which Send gives to an installed sender or else to the system
 * bus. That sender and the cached presence of the login manager are the state kept between calls.
 * Failures come back as false or an empty string; two functions can also show a message box.
 */
#include "core/externalprogs.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/coreutils.h"
#include "core/configstore.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/services.h"
#include "filesystem/sh_run.h"
#include "filesystem/sh_sysfolders.h"
#include "filesystem/vfs_replace.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_types.h"
#include "helpers/nativename.h"
#include "helpers/shellutil.h"
#include "helpers/smallwin.h"
#include "helpers/stocktext.h"
#include "platform/fsname.h"

namespace {

// One word for the parameter splitter: the name in single quotes.
wxString QuoteWord(const wxString& name) {
  // The first call, with no buffer, gives the length; the 1 added leaves room for the terminator
  // that the second call writes.
  std::vector<char> out(sh_shell_quote(name.wc_str(), nullptr, 0) + 1);
  sh_shell_quote(name.wc_str(), out.data(), out.size());
  return FromNative(out.data());
}

// The sender lives in a function-local static and is returned by reference, so
// SetLoginRequestSender assigns to the same object that Send and LoginManagerPresent test. Empty
// means the system bus is used.
LoginRequestSender& Sender() {
  static LoginRequestSender sender;
  return sender;
}

// Blocks until the reply or the default timeout (-1). Success means only that a reply arrived; its
// content is not read, and the text of an error is dropped.
bool SendOnSystemBus(const LoginRequest& request) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (!bus) return false;
  // The variant starts with a floating reference that the call takes over, so it needs no unref
  // here. It is built after the bus check because an early return would otherwise leak it.
  GVariant* parameters = request.withInteractive ? g_variant_new("(b)", TRUE) : nullptr;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.login1", request.path.utf8_str(), request.interface.utf8_str(),
      request.method.utf8_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  const bool ok = reply != nullptr;
  if (reply) g_variant_unref(reply);
  if (error) g_error_free(error);
  g_object_unref(bus);
  return ok;
}

bool Send(const LoginRequest& request) {
  return Sender() ? Sender()(request) : SendOnSystemBus(request);
}

// Whether the login manager answers on the system bus; asked once, as the
// answer does not change while the program runs.
bool LoginManagerPresent() {
  // An installed sender counts as present and leaves the cache alone, so removing the sender later
  // still leads to a real question on the bus.
  if (Sender()) return true;
  // -1 is not asked yet, 0 absent, 1 present. It is set to 0 before the question, so a missing bus
  // or a failed call is remembered as absent too.
  static int present = -1;
  if (present < 0) {
    present = 0;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (bus) {
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "NameHasOwner", g_variant_new("(s)", "org.freedesktop.login1"), G_VARIANT_TYPE("(b)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (reply) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        present = owned ? 1 : 0;
        g_variant_unref(reply);
      }
      g_object_unref(bus);
    }
  }
  return present == 1;
}

// Accepts a name only if it can serve as a single path component: "abc" passes, while "", "..",
// and "a/b" do not.
bool IsPlainName(const wxString& name) {
  return !name.empty() && name != "." && name != ".." && name.Find('/') == wxNOT_FOUND;
}

// Copies a file, a link (as a link) or a folder with everything in it;
// nothing is overwritten.
bool CopyTree(GFile* source, GFile* target) {
  // The type is read without following links, so a link to a folder is reported as a link and
  // copied below as one, not descended into.
  GFileInfo* info = g_file_query_info(source, G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                      G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
  if (!info) return false;
  const GFileType type = g_file_info_get_file_type(info);
  g_object_unref(info);
  if (type != G_FILE_TYPE_DIRECTORY)
    return g_file_copy(source, target,
                       static_cast<GFileCopyFlags>(G_FILE_COPY_NOFOLLOW_SYMLINKS |
                                                   G_FILE_COPY_ALL_METADATA),
                       nullptr, nullptr, nullptr, nullptr) != FALSE;
  // This fails when the target exists, so an existing folder is never merged with the source. The
  // copy of a plain file also fails on an existing target, as no overwrite flag is given.
  if (!g_file_make_directory(target, nullptr, nullptr)) return false;
  GFileEnumerator* children =
      g_file_enumerate_children(source, G_FILE_ATTRIBUTE_STANDARD_NAME,
                                G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
  if (!children) return false;
  bool ok = true;
  for (;;) {
    // A null child means either the end of the folder or a read error; only the error pointer
    // tells them apart. Without it, a listing cut short would pass as a full copy and MoveTree
    // would go on to delete the source.
    GError* error = nullptr;
    GFileInfo* child = g_file_enumerator_next_file(children, nullptr, &error);
    if (!child) {
      if (error) {
        ok = false;
        g_error_free(error);
      }
      break;
    }
    GFile* from = g_file_get_child(source, g_file_info_get_name(child));
    GFile* to = g_file_get_child(target, g_file_info_get_name(child));
    // The recursive call stands first so that it runs even after an earlier failure: the siblings
    // are still copied and the result stays false. What was copied before a failure is left in the
    // target.
    ok = CopyTree(from, to) && ok;
    g_object_unref(from);
    g_object_unref(to);
    g_object_unref(child);
  }
  g_object_unref(children);
  return ok;
}

// Children go first because g_file_delete removes a folder only when it is empty. Their results
// can be ignored: a child that remains makes the last delete fail. For a plain file the listing
// fails and only that last delete runs.
bool DeleteTree(GFile* file) {
  GFileEnumerator* children = g_file_enumerate_children(
      file, G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
  if (children) {
    while (GFileInfo* child = g_file_enumerator_next_file(children, nullptr, nullptr)) {
      GFile* item = g_file_get_child(file, g_file_info_get_name(child));
      DeleteTree(item);
      g_object_unref(item);
      g_object_unref(child);
    }
    g_object_unref(children);
  }
  return g_file_delete(file, nullptr, nullptr) != FALSE;
}

bool MoveTree(GFile* source, GFile* target) {
  GError* error = nullptr;
  if (g_file_move(source, target, G_FILE_COPY_NOFOLLOW_SYMLINKS, nullptr, nullptr, nullptr, &error))
    return true;
  // A folder cannot be moved to another volume in one step: copy, then
  // remove the source only when the whole copy succeeded.
  const bool recurse = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_RECURSE);
  // The error was examined just above and may go now. Any other error, such as an existing target,
  // leaves recurse false and ends the move without a copy.
  if (error) g_error_free(error);
  // The order of the operands matters, as a failed copy stops before the delete. False can also
  // mean that the copy is complete but the source could not be removed entirely.
  return recurse && CopyTree(source, target) && DeleteTree(source);
}

// The caller owns the returned reference and must unref it. Creating the object does not touch the
// disk, so the path need not exist.
GFile* FileOf(const wxString& path) { return g_file_new_for_path(Native(path).c_str()); }

}  // namespace

bool RunProgram(wxWindow* window, const wxString& program, const wxString* parameters,
                const wxString* folder) {
  wxBusyCursor busy;
  wxLogNull quiet;
  if (program.empty()) return false;
  // Local copies make a null pointer and an empty string equal, both passed on as null, and keep
  // the wide text alive during the call.
  const wxString params = parameters ? *parameters : wxString();
  const wxString where = folder ? *folder : wxString();
  return sh_run_program(window, program.wc_str(), params.empty() ? nullptr : params.wc_str(),
                        where.empty() ? nullptr : where.wc_str(), 0);
}

// Example: the template -d "%1" %2 with first "/a b" and no second splits into -d, %1 and %2. The
// output holds two quoted words, -d and /a b, because the third became empty and is dropped.
wxString FillToolParameters(const wxString& pattern, const wxString* first,
                            const wxString* second) {
  if (pattern.Find("%1") == wxNOT_FOUND && pattern.Find("%2") == wxNOT_FOUND) return pattern;
  // The template is split into its words before any name goes in, and each
  // filled word is quoted whole: a name stays exactly its part of one word,
  // whatever quotes stand around the placeholder or the name holds.
  wchar_t** split = sh_split_command_line(pattern.wc_str());
  if (!split) return pattern;  // unbalanced: the launcher refuses it
  wxString out;
  for (wchar_t** w = split; *w; ++w) {
    const wxString word(*w);
    wxString filled;
    bool placeholder = false;
    for (size_t i = 0; i < word.length(); ++i) {
      // Only the template's own characters are scanned, so a file named "%2" is inserted as it is.
      // Other percent signs stay, as in "50%", and "%12" gives the first file followed by a 2.
      if (word[i] == '%' && i + 1 < word.length() && (word[i + 1] == '1' || word[i + 1] == '2')) {
        const wxString* file = word[i + 1] == '1' ? first : second;
        if (file) filled += *file;
        placeholder = true;
        ++i;
      } else {
        filled += word[i];
      }
    }
    // A word that was only a missing file's placeholder is no word at all.
    if (placeholder && filled.empty()) continue;
    // An empty word written in the template itself, such as "", has no placeholder and is
    // therefore kept as a quoted empty word.
    if (!out.empty()) out += ' ';
    out += QuoteWord(filled);
  }
  vfs_free_string_array(&split);
  return out;
}

bool RunExternalTool(wxWindow* window, const ToolEntry& tool, const wxString* first,
                     const wxString* second) {
  // An empty result is passed as null parameters below. An entry without a path fails in
  // RunProgram; the default tool is not looked up here.
  const wxString parameters = FillToolParameters(tool.parameters, first, second);
  const wxString folder = wxGetCwd();
  return RunProgram(window, tool.path, parameters.empty() ? nullptr : &parameters, &folder);
}

wxString GetDefaultToolPath(int kind) {
  std::vector<wchar_t> out(VFS_MAX_PATH);
  if (!sh_get_default_tool(kind, out.data(), out.size())) return wxString();
  return wxString(out.data());
}

bool LaunchUrl(const wxString& address) { return OpenWebPage(address, GetStockText(20), 0); }

bool OpenWithShell(const wxString& fileName) {
  if (fileName.empty()) return false;
  // Addresses stay as they are; a file is opened by its full path.
  const bool address =
      g_uri_peek_scheme(fileName.utf8_str()) != nullptr && !fileName.StartsWith("/");
  if (address) return ShellExecuteOpen(fileName);
  // A relative name is resolved against the current folder: "a.txt" becomes "/tmp/a.txt" when that
  // folder is /tmp.
  wxFileName name(fileName);
  name.MakeAbsolute();
  return ShellExecuteOpen(name.GetFullPath());
}

// Starts nothing: it asks the installed service for the properties dialog and ignores the
// parameters.
bool ShellExecuteFile(wxWindow* window, const wxString& fileName, const wxString&) {
  wxBusyCursor busy;
  return Service<CFileOpServices>().ShowProperties(window, fileName);
}

bool ShowOpenWithDialog(wxWindow* window, const wxString& fileName, const wxString&,
                        bool showErrors, bool everyApplication) {
  // The two lists run in parallel: the row picked in names is the index into ids. Each entry must
  // be added to both, in the same order.
  wxArrayString ids;
  wxArrayString names;
  {
    // The inner block ends the busy cursor before the dialog opens.
    wxBusyCursor busy;
    wchar_t** apps = sh_list_apps_for_file(fileName.wc_str());
    for (wchar_t** a = apps; a && *a; ++a) {
      GDesktopAppInfo* info = g_desktop_app_info_new(Native(*a).c_str());
      // An id whose desktop entry cannot be loaded is left out, as it has no name to show.
      if (!info) continue;
      ids.Add(*a);
      names.Add(wxString::FromUTF8(g_app_info_get_display_name(G_APP_INFO(info))));
      g_object_unref(info);
    }
    if (apps) vfs_free_string_array(&apps);
    if (everyApplication) {
      // The applications a menu of the desktop would show, by name, after
      // the type's own.
      std::vector<std::pair<wxString, wxString>> others;
      GList* all = g_app_info_get_all();
      for (GList* l = all; l; l = l->next) {
        GAppInfo* app = G_APP_INFO(l->data);
        const char* id = g_app_info_get_id(app);
        // An application without an id cannot be chosen, since the file is later opened by id.
        if (!id || !g_app_info_should_show(app)) continue;
        const wxString wide = wxString::FromUTF8(id);
        if (ids.Index(wide) != wxNOT_FOUND) continue;
        others.emplace_back(wxString::FromUTF8(g_app_info_get_display_name(app)), wide);
      }
      g_list_free_full(all, g_object_unref);
      // Names are compared without case; equal names are ordered by id, so the list has a fixed
      // order even when two applications share a name.
      std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        const int order = a.first.CmpNoCase(b.first);
        return order != 0 ? order < 0 : a.second < b.second;
      });
      for (const auto& other : others) {
        names.Add(other.first);
        ids.Add(other.second);
      }
    }
  }
  if (ids.empty()) {
    if (showErrors)
      wxMessageBox(wxString::Format(GetMessageText(320), fileName), GetAppName(),
                   wxOK | wxICON_ERROR, window);
    return false;
  }
  wxSingleChoiceDialog dialog(window, fileName, GetAppName(), names);
  // Cancelling returns false without a message, even with showErrors, so the caller cannot tell it
  // from a failed start.
  if (dialog.ShowModal() != wxID_OK) return false;
  const int chosen = dialog.GetSelection();
  if (chosen < 0 || static_cast<size_t>(chosen) >= ids.size()) return false;
  const bool ok = sh_open_with_app(ids[chosen].wc_str(), fileName.wc_str(), nullptr);
  if (!ok && showErrors)
    wxMessageBox(wxString::Format(GetMessageText(320), fileName), GetAppName(), wxOK | wxICON_ERROR,
                 window);
  return ok;
}

bool StartCommandInterpreter(const wxString& title, const wxString& folder) {
  return sh_run_command_prompt(title.wc_str(), folder.empty() ? nullptr : folder.wc_str());
}

wxString GetWellKnownProgramPath(int kind) {
  std::vector<wchar_t> out(VFS_MAX_PATH);
  if (!sh_get_default_program(kind, out.data(), out.size())) return wxString();
  return wxString(out.data());
}

bool RunWellKnownProgram(int index, int messageId) {
  wxString program = GetWellKnownProgramPath(index);
  // Only the mail client (3) has a second try: the command registered for mail message files.
  if (program.empty() && index == 3) {
    std::vector<wchar_t> out(VFS_MAX_PATH);
    if (sh_get_shell_command(L"message/rfc822", out.data(), out.size())) program = out.data();
  }
  bool started = false;
  if (!program.empty()) {
    wxLogNull quiet;
    // The program text is one element of a null-terminated vector, so spaces in a path do not
    // split it. The vector points into program, which must not change before the call returns.
    const wchar_t* argv[] = {program.wc_str(), nullptr};
    started = sh_run_argv(argv, nullptr, 0, nullptr);
  }
  if (!started && messageId != 0)
    wxMessageBox(GetMessageText(messageId), GetAppName(), wxOK | wxICON_ERROR);
  return started;
}

bool RunDiskCopy(wxWindow*) { return false; }

bool ShellSearchInFolder(wxWindow* window, const wxString& folder) {
  wxBusyCursor busy;
  // Kind 0 is the file search tool. When none is found nothing is started and the result is false.
  const wxString tool = GetDefaultToolPath(0);
  return !tool.empty() && RunProgram(window, tool, nullptr, &folder);
}

bool RunSystemInformation(wxWindow* window) {
  wxBusyCursor busy;
  wxLogNull quiet;
  return sh_run_system_information(window);
}

bool ShellFileOperation(wxWindow*, int kind, const wxArrayString& names, const wxString& target) {
  if (kind < SHELL_OP_COPY || kind > SHELL_OP_RENAME || names.empty()) return false;
  if (kind == SHELL_OP_RENAME) {
    // Rename takes exactly one name, and the target is the whole new path, not just a new last
    // component.
    if (names.size() != 1 || target.empty()) return false;
    GFile* from = FileOf(names[0]);
    GFile* to = FileOf(target);
    // Renaming never replaces an existing item.
    const bool ok =
        !g_file_query_exists(to, nullptr) &&
        g_file_move(from, to, G_FILE_COPY_NOFOLLOW_SYMLINKS, nullptr, nullptr, nullptr, nullptr);
    g_object_unref(from);
    g_object_unref(to);
    return ok;
  }
  bool ok = true;
  // Trashing needs no target, so folder stays null and is not touched in that case.
  GFile* folder = kind == SHELL_OP_DELETE ? nullptr : FileOf(target);
  if (folder &&
      g_file_query_file_type(folder, G_FILE_QUERY_INFO_NONE, nullptr) != G_FILE_TYPE_DIRECTORY)
    ok = false;
  // Copy and move stop at the first failure, and do not start when the target is not a folder.
  // Trashing goes on through the whole list. With three names and the second failing, a copy never
  // tries the third, while trashing does; both return false.
  for (size_t i = 0; ok || kind == SHELL_OP_DELETE; ++i) {
    if (i >= names.size()) break;
    GFile* source = FileOf(names[i]);
    if (kind == SHELL_OP_DELETE) {
      ok = g_file_trash(source, nullptr, nullptr) && ok;
    } else {
      // The item keeps its last path component: "/a/b.txt" into "/c" becomes "/c/b.txt".
      char* base = g_file_get_basename(source);
      GFile* to = g_file_get_child(folder, base);
      g_free(base);
      ok = kind == SHELL_OP_COPY ? CopyTree(source, to) : MoveTree(source, to);
      g_object_unref(to);
    }
    g_object_unref(source);
  }
  if (folder) g_object_unref(folder);
  return ok;
}

bool ExportRegistryBranch(const wxString& target, const wxString& vendor,
                          const wxString& application) {
  // The names become folders of a path: nothing may lead out of the store.
  if (target.empty() || !IsPlainName(vendor) || !IsPlainName(application)) return false;
  const wxFileName current = GetRegistryStandInFileName();
  wxFileName source = current;
  const wxArrayString dirs = current.GetDirs();
  // The last two folders of the store's path are taken as vendor and application and get replaced,
  // while the file name stays. With "/s/V/A/f", vendor "X" and application "Y" give "/s/X/Y/f". A
  // shorter path has nothing to replace.
  if (dirs.size() < 2) return false;
  source.RemoveLastDir();
  source.RemoveLastDir();
  source.AppendDir(vendor);
  source.AppendDir(application);
  wxFile in;
  {
    wxLogNull quiet;
    if (!source.FileExists() || !in.Open(source.GetFullPath())) return false;
  }
  const wxFileOffset length = in.Length();
  if (length < 0) return false;
  std::vector<char> bytes(static_cast<size_t>(length));
  // A short read ends the export before the target is touched. An empty source is valid and skips
  // the read, which gives an empty target.
  if (length > 0 && in.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    return false;
  return vfs_replace_file(Native(target).c_str(), bytes.data(), bytes.size(), 0600);
}

void SetLoginRequestSender(LoginRequestSender sender) { Sender() = std::move(sender); }

// Fills the request only when it returns true; otherwise the caller's object is unchanged. Lock
// goes to the session object and takes no argument, hence the false flag, while the manager's
// three methods expect the interactive flag.
bool GetStopActionRequest(int kind, LoginRequest& request) {
  const wxString manager = "/org/freedesktop/login1";
  const wxString managerInterface = "org.freedesktop.login1.Manager";
  switch (kind) {
    case STOP_LOCK:
      request = {"/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "Lock",
                 false};
      return true;
    case STOP_STANDBY: request = {manager, managerInterface, "Hibernate", true}; return true;
    case STOP_BOOT: request = {manager, managerInterface, "Reboot", true}; return true;
    case STOP_POWER: request = {manager, managerInterface, "PowerOff", true}; return true;
    default: return false;
  }
}

bool RunStopAction(int kind) {
  LoginRequest request;
  switch (kind) {
    case STOP_SAVER: return sh_run_screen_saver();
    case STOP_LOGOFF:
      // Log-off goes out as a request only while a sender is installed, so a recorder sees it and
      // the session goes on. Otherwise LogOffSession does the work.
      if (Sender()) {
        request = {"/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session",
                   "Terminate", false};
        return Send(request);
      }
      return LogOffSession(0);
    default:
      // Evaluated left to right: an unknown or unavailable kind stops first, then the request is
      // filled, and only then sent.
      return IsStopActionAvailable(kind) && GetStopActionRequest(kind, request) && Send(request);
  }
}

// Only lock and hibernate depend on the login manager's presence. Restart and power off are
// reported as available without asking, so a missing login manager shows up there as a failed
// RunStopAction.
bool IsStopActionAvailable(int kind) {
  switch (kind) {
    case STOP_LOCK:
    case STOP_STANDBY: return LoginManagerPresent();
    case STOP_SAVER:
    case STOP_BOOT:
    case STOP_POWER:
    case STOP_LOGOFF: return true;
    default: return false;
  }
}
