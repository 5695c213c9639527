/*
 * Keeps the last folder per drive in a map and finds it again from the bare name of the drive.
 * RememberWorkDir stores a path under the key that DriveKey derives from it; LookupWorkDir reads
 * the entry back once IsBareDrive has accepted the text. Both rely on the volume roots, which are
 * read from the mount table on first use and then kept, unless SetVolumeRoots has supplied them.
 */
#include "core/drivefolders.h"

#include "helpers/stdpaths.h"
#include "helpers/volumes.h"

namespace {

bool IsDosDriveStart(const wxString& path) {
  return path.length() >= 2 && wxIsalpha(path[0]) && path[1] == ':' &&
         (path.length() == 2 || path[2] == '\\' || path[2] == '/');
}

bool IsUnder(const wxString& path, const wxString& root) {
  if (root == "/") return path.StartsWith("/");
  // The character after the root must be a separator, so "/home2/x" does not count as under
  // "/home".
  return path == root || (path.StartsWith(root) && path[root.length()] == '/');
}

}  // namespace

void WorkDirMap::SetVolumeRoots(const wxArrayString& roots) {
  roots_ = roots;
  rootsKnown_ = true;
}

const wxArrayString& WorkDirMap::VolumeRoots() const {
  if (!rootsKnown_) {
    wxArrayString names;
    wxArrayInt kinds;
    roots_.clear();
    GetMountedVolumes(roots_, names, kinds);
    rootsKnown_ = true;
  }
  return roots_;
}

wxString WorkDirMap::DriveKey(const wxString& path) const {
  if (IsDosDriveStart(path)) return path.Left(1);
  if (!path.StartsWith("/") || path.StartsWith("//")) return wxString();
  wxString best = "/";
  for (wxString root : VolumeRoots()) {
    while (root.length() > 1 && root.EndsWith("/")) root.RemoveLast();
    // The longest fitting root wins: "/media/usb/x" lies under both "/" and "/media/usb" and gets
    // the second.
    if (root.length() > best.length() && IsUnder(path, root)) best = root;
  }
  return best;
}

bool WorkDirMap::IsBareDrive(const wxString& text) const {
  if (text.length() == 2 && wxIsalpha(text[0]) && text[1] == ':') return true;
  if (text == "/") return true;
  if (!text.StartsWith("/") || text.EndsWith("/")) return false;
  return VolumeRoots().Index(text) != wxNOT_FOUND;
}

bool RememberWorkDir(WorkDirMap& map, const wxString& path) {
  const wxString key = map.DriveKey(path);
  if (key.empty()) return false;
  map[key] = path;
  return true;
}

bool LookupWorkDir(const WorkDirMap& map, const wxString& drivePath, wxFileName& folder) {
  if (!map.IsBareDrive(drivePath)) return false;
  const wxString key =
      drivePath.length() == 2 && drivePath[1] == ':' ? drivePath.Left(1) : drivePath;
  const auto found = map.entries().find(key);
  if (found == map.entries().end() || found->second.empty()) return false;
  // The folder may have gone since it was remembered, so this is checked before the caller's value
  // is touched.
  if (!wxFileName::DirExists(found->second)) return false;
  folder = MakeFolderFileName(found->second);
  return true;
}
