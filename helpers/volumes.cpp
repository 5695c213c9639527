/*
 * Turns the text of a mount table into three parallel arrays of path, display name and icon kind.
 * GetMountedVolumesFrom reads the table, ParseMountInfo converts its records to wide strings,
 * IsUserVolume filters them, and the name and kind are then worked out for those kept. Entries are
 * appended, so equal indexes belong together only if the caller passes in arrays of equal length.
 */
#include "helpers/volumes.h"

#include <wx/intl.h>

#include <fstream>
#include <sstream>

#include "platform/fsname.h"
#include "platform/mountinfo.h"

namespace {

// Mount points escape blank, tab, newline and backslash as \ooo.
wxString Wide(const std::string& bytes) { return wxString(pvx_name_from_native(bytes.c_str())); }

bool StartsWith(const wxString& text, const char* prefix) { return text.StartsWith(prefix); }

bool IsNetworkType(const wxString& type) {
  static const char* const kTypes[] = {"nfs", "nfs4", "cifs",  "smb3",  "smbfs",      "fuse.sshfs",
                                       "9p",  "afs",  "ncpfs", "davfs", "fuse.davfs2"};
  for (const char* t : kTypes) {
    if (type == t) return true;
  }
  return false;
}

// Gives the first line without its newline, or an empty string when the file cannot be opened,
// which GetVolumeKind takes as a missing flag.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> entries;
  for (const pvx_mount& m : pvx_parse_mountinfo(text))
    entries.push_back({Wide(m.mount_point), Wide(m.fs_type), Wide(m.source)});
  return entries;
}

bool IsNetworkVolume(const MountEntry& entry) { return IsNetworkType(entry.fsType); }

bool IsUserVolume(const MountEntry& entry) {
  const wxString& p = entry.mountPoint;
  if (IsNetworkType(entry.fsType)) return true;
  return p == "/" || p == "/home" || StartsWith(p, "/media/") || StartsWith(p, "/run/media/") ||
         StartsWith(p, "/mnt/");
}

int GetVolumeKind(const MountEntry& entry, const std::string& sysfsBlock) {
  const wxString& source = entry.source;
  if (source == "/dev/fd0" || source == "/dev/fd1") return VOLUME_KIND_FLOPPY;
  if (StartsWith(source, "/dev/fd")) return VOLUME_KIND_REMOVABLE;
  // The file system type is tested too, so a disc image mounted through a loop device still counts
  // as a CD.
  if (entry.fsType == "iso9660" || entry.fsType == "udf" || StartsWith(source, "/dev/sr"))
    return VOLUME_KIND_CDROM;
  if (StartsWith(source, "/dev/")) {
    const std::string name = pvx_name_to_native(source.Mid(5).wc_str());
    // A nested name such as "mapper/root" from "/dev/mapper/root" is not looked up in sysfs and
    // stays a disk.
    if (!name.empty() && name.find('/') == std::string::npos) {
      // A partition's flag is its disk's, one level up in sysfs.
      const std::string base = sysfsBlock + "/" + name;
      std::string removable = ReadSmallFile(base + "/removable");
      // The sysfs entries are symbolic links, so for "sdb1" the ".." leads from the link's target
      // to the folder of "sdb".
      if (removable.empty()) removable = ReadSmallFile(base + "/../removable");
      if (removable == "1") return VOLUME_KIND_REMOVABLE;
    }
  }
  return VOLUME_KIND_DISK;
}

wxString GetVolumeDisplayName(const wxString& mountPoint) {
  // At least one character is kept, so "/" is still recognised below, while "/media/usb/" loses
  // its slash and gives "usb".
  wxString path = mountPoint;
  while (path.length() > 1 && path.Last() == '/') path.RemoveLast();
  if (path == "/") return _("File System");
  return path.AfterLast('/');
}

size_t GetMountedVolumesFrom(const std::string& mountInfoPath, const std::string& sysfsBlock,
                             wxArrayString& paths, wxArrayString& names, wxArrayInt& kinds) {
  std::ifstream in(mountInfoPath);
  std::stringstream text;
  text << in.rdbuf();
  for (const MountEntry& entry : ParseMountInfo(text.str())) {
    if (!IsUserVolume(entry)) continue;
    paths.Add(entry.mountPoint);
    names.Add(GetVolumeDisplayName(entry.mountPoint));
    kinds.Add(GetVolumeKind(entry, sysfsBlock));
  }
  // Counts entries that were in the array before the call as well.
  return paths.size();
}

size_t GetMountedVolumes(wxArrayString& paths, wxArrayString& names, wxArrayInt& kinds) {
  return GetMountedVolumesFrom("/proc/self/mountinfo", "/sys/class/block", paths, names, kinds);
}
