/*
 * Connects the program's strings and windows to GLib, GIO and the Linux file calls. Paths are
 * converted by Native on the way in and by FromNative on the way out, and system failures come
 * back as false or an empty result without an error text. Folder removal works from open folder
 * descriptors downwards, and the two volume functions share one search of the folder tree.
 */
#include "helpers/nativename.h"
#include "helpers/shellutil.h"

#include <wx/dirctrl.h>
#include <wx/html/htmlwin.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <gio/gio.h>

#include "helpers/volumes.h"
#include "platform/fsname.h"

namespace {

// Removes the entries of the open folder fd; closes fd. Returns false when
// anything that was to go stayed.
bool RemoveFolderEntries(int fd, int flags) {
  // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  bool ok = true;
  while (struct dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st;
    // The entry itself is examined, so a link to a folder is not taken for a folder and is
    // unlinked below. An entry that fails does not stop the rest.
    if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (flags & REMOVE_FOLDER_RECURSIVE) {
        // Opened relative to the folder already open, and refused if the name has become a link
        // since the check. The recursive call closes the descriptor.
        const int sub = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0 || !RemoveFolderEntries(sub, flags & ~REMOVE_FOLDER_CONTENTS)) ok = false;
        if (unlinkat(dirfd(dir), name, AT_REMOVEDIR) != 0) ok = false;
      } else if (unlinkat(dirfd(dir), name, AT_REMOVEDIR) != 0 && errno != ENOTEMPTY &&
                 errno != EEXIST) {
        // ENOTEMPTY and EEXIST both mean a folder with contents, which may stay without the
        // recursive flag; other errors count as failure.
        ok = false;
      }
    } else if (unlinkat(dirfd(dir), name, 0) != 0) {
      ok = false;
    }
  }
  closedir(dir);
  return ok;
}

// The string belongs to GLib, so it is not freed, unlike the one JoinPath receives.
wxString UserDir(GUserDirectory which) { return FromNative(g_get_user_special_dir(which)); }

wxString JoinPath(const char* base, const char* name) {
  gchar* joined = g_build_filename(base, name, nullptr);
  wxString result = FromNative(joined);
  g_free(joined);
  return result;
}

// Looks only at direct children of the root and compares paths exactly, so a trailing slash makes
// a difference. A null tree, a missing root or no match gives an invalid id.
wxTreeItemId FindDriveItem(wxGenericDirCtrl* tree, const wxString& rootPath) {
  if (!tree) return wxTreeItemId();
  wxTreeCtrl* ctrl = tree->GetTreeCtrl();
  const wxTreeItemId root = tree->GetRootId();
  if (!ctrl || !root.IsOk()) return wxTreeItemId();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = ctrl->GetFirstChild(root, cookie); item.IsOk();
       item = ctrl->GetNextChild(root, cookie)) {
    const wxDirItemData* data = static_cast<wxDirItemData*>(ctrl->GetItemData(item));
    if (data && data->m_path == rootPath) return item;
  }
  return wxTreeItemId();
}

// wxDateTime takes milliseconds: 12 s and 345678901 ns give 12000 + 345 = 12345, the rest being
// cut off.
wxDateTime FromTimestamp(const struct statx_timestamp& t) {
  return wxDateTime(wxLongLong(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

bool ShellExecuteOpen(const wxString& path) {
  if (path.empty()) return false;
  const std::string native = Native(path);
  gchar* uri = nullptr;
  // A leading slash always means a file, even with a colon in the name; other text is an address
  // if it begins with a scheme.
  if (path[0] != '/' && g_uri_peek_scheme(native.c_str())) {
    uri = g_strdup(native.c_str());
  } else {
    // g_filename_to_uri accepts only absolute paths, so a relative one is first resolved against
    // the current directory.
    gchar* absolute = g_canonicalize_filename(native.c_str(), nullptr);
    uri = g_filename_to_uri(absolute, nullptr, nullptr);
    g_free(absolute);
  }
  if (!uri) return false;
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  if (error) g_error_free(error);
  g_free(uri);
  return launched;
}

bool RemoveFolder(const wxString& folder, int flags) {
  const std::string path = Native(folder);
  if (path.empty()) return false;
  struct stat st;
  // lstat does not follow a link, so the link case below can be told from a real folder.
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    // A link to a folder is removed as a link; its target's contents are
    // never the link's to delete.
    if (flags & REMOVE_FOLDER_CONTENTS) return false;
    return unlink(path.c_str()) == 0;
  }
  bool ok = true;
  // Without any of these flags only the final rmdir runs, which succeeds just for an empty folder.
  // REMOVE_FOLDER_SHELL is not tested here.
  if (flags & (REMOVE_FOLDER_FILES | REMOVE_FOLDER_RECURSIVE | REMOVE_FOLDER_CONTENTS)) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // RemoveFolderEntries takes over fd and closes it in every case.
    ok = RemoveFolderEntries(fd, flags);
  }
  if (flags & REMOVE_FOLDER_CONTENTS) return ok;
  // rmdir stands first so that it is tried even after an entry failed; the result is true only if
  // both steps succeeded.
  return rmdir(path.c_str()) == 0 && ok;
}

// Any inhibit value but 0 returns false without contacting the bus. True means that the login
// manager accepted the request, not that the session has ended.
bool LogOffSession(int inhibit) {
  if (inhibit != 0) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (!bus) {
    if (error) g_error_free(error);
    return false;
  }
  // Blocks until the reply or the default timeout; the object path "auto" lets the login manager
  // work out the caller's session.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
      "org.freedesktop.login1.Session", "Terminate", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, &error);
  const bool accepted = reply != nullptr;
  if (reply) g_variant_unref(reply);
  if (error) g_error_free(error);
  g_object_unref(bus);
  return accepted;
}

wxString GetSpecialFolderPath(int id) {
  // Both arrays belong to GLib and are in order of preference, so the common folders below use the
  // first entry.
  const gchar* const* systemData = g_get_system_data_dirs();
  const gchar* const* systemConfig = g_get_system_config_dirs();
  switch (id) {
    case SHELL_FOLDER_DESKTOP:
    case SHELL_FOLDER_DESKTOP_DIRECTORY: return UserDir(G_USER_DIRECTORY_DESKTOP);
    case SHELL_FOLDER_PERSONAL: return UserDir(G_USER_DIRECTORY_DOCUMENTS);
    case SHELL_FOLDER_MUSIC: return UserDir(G_USER_DIRECTORY_MUSIC);
    case SHELL_FOLDER_VIDEO: return UserDir(G_USER_DIRECTORY_VIDEOS);
    case SHELL_FOLDER_PICTURES: return UserDir(G_USER_DIRECTORY_PICTURES);
    case SHELL_FOLDER_TEMPLATES: return UserDir(G_USER_DIRECTORY_TEMPLATES);
    case SHELL_FOLDER_COMMON_DOCUMENTS: return UserDir(G_USER_DIRECTORY_PUBLIC_SHARE);
    case SHELL_FOLDER_DOWNLOADS: return UserDir(G_USER_DIRECTORY_DOWNLOAD);
    case SHELL_FOLDER_PROGRAMS: return JoinPath(g_get_user_data_dir(), "applications");
    case SHELL_FOLDER_FONTS: return JoinPath(g_get_user_data_dir(), "fonts");
    case SHELL_FOLDER_STARTUP: return JoinPath(g_get_user_config_dir(), "autostart");
    case SHELL_FOLDER_APPDATA: return FromNative(g_get_user_config_dir());
    case SHELL_FOLDER_LOCAL_APPDATA: return FromNative(g_get_user_data_dir());
    case SHELL_FOLDER_INTERNET_CACHE: return FromNative(g_get_user_cache_dir());
    case SHELL_FOLDER_PROFILE: return FromNative(g_get_home_dir());
    case SHELL_FOLDER_COMMON_PROGRAMS:
      return systemData && systemData[0] ? JoinPath(systemData[0], "applications") : wxString();
    case SHELL_FOLDER_COMMON_STARTUP:
      return systemConfig && systemConfig[0] ? JoinPath(systemConfig[0], "autostart") : wxString();
    default: return wxString();
  }
}

// Removes only the item shown in the tree; the volume itself is not touched.
bool RemoveDirCtrlDrive(wxGenericDirCtrl* tree, const wxString& rootPath) {
  const wxTreeItemId item = FindDriveItem(tree, rootPath);
  if (!item.IsOk()) return false;
  tree->GetTreeCtrl()->Delete(item);
  return true;
}

// Renews the label only; the item's children are not read again.
bool RefreshDirCtrlDrive(wxGenericDirCtrl* tree, const wxString& rootPath) {
  const wxTreeItemId item = FindDriveItem(tree, rootPath);
  if (!item.IsOk()) return false;
  tree->GetTreeCtrl()->SetItemText(item, GetVolumeDisplayName(rootPath));
  return true;
}

bool GetFileTimes(const wxString& fileName, FileTimes& times) {
  struct statx sx;
  const unsigned mask = STATX_ATIME | STATX_MTIME | STATX_BTIME;
  // With no flags statx follows a link, so the times are those of its target. On failure times is
  // left unchanged.
  if (statx(AT_FDCWD, Native(fileName).c_str(), 0, mask, &sx) != 0) return false;
  // stx_mask tells what the file system really supplied; without this check a missing birth time
  // would be taken from a field with no valid value.
  times.creation = (sx.stx_mask & STATX_BTIME) ? FromTimestamp(sx.stx_btime) : wxDateTime();
  times.access = FromTimestamp(sx.stx_atime);
  times.modification = FromTimestamp(sx.stx_mtime);
  return true;
}

// Appends without clearing, so entries already in the array stay in front.
void FillLibraryVersions(VersionInfoArray& versions) {
  // The toolkit's own version, without its platform description (which needs
  // a running application).
  versions.push_back(wxVersionInfo("wxWidgets", wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER,
                                   wxVERSION_STRING));
  versions.push_back(wxPNGHandler::GetLibraryVersionInfo());
  versions.push_back(wxJPEGHandler::GetLibraryVersionInfo());
  versions.push_back(wxGetZlibVersionInfo());
  versions.push_back(wxXmlDocument::GetLibraryVersionInfo());
}

// Passing no bar drops the window's pointer to the former one, which matters when the bar is
// destroyed before the HTML window.
void RelateHtmlToStatusBar(wxHtmlWindow* html, wxStatusBar* statusBar, int field) {
  if (!html) return;
  // The status bar is named directly: a related frame would also take the
  // page titles as its own title.
  if (statusBar)
    html->SetRelatedStatusBar(statusBar, field);
  else
    html->SetRelatedStatusBar(nullptr, -1);
}
