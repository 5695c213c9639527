#include "helpers/volumes.h"

#include <wx/intl.h>

#include <fstream>
#include <sstream>

#include "platform/fsname.h"

namespace {

// Mount points escape blank, tab, newline and backslash as \ooo.
std::string DecodeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
        field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

wxString Wide(const std::string& bytes) { return wxString(pvx_name_from_native(bytes.c_str())); }

bool StartsWith(const wxString& text, const char* prefix) { return text.StartsWith(prefix); }

bool IsNetworkType(const wxString& type) {
  static const char* const kTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs",
                                       "9p", "afs", "ncpfs", "davfs", "fuse.davfs2"};
  for (const char* t : kTypes) {
    if (type == t) return true;
  }
  return false;
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    std::string field;
    while (fields >> field) parts.push_back(field);
    // id parent major:minor root mount-point options [optional...] - type source super
    size_t dash = 0;
    for (size_t i = 6; i < parts.size(); ++i) {
      if (parts[i] == "-") {
        dash = i;
        break;
      }
    }
    if (dash == 0 || parts.size() < dash + 3) continue;
    MountEntry entry;
    entry.mountPoint = Wide(DecodeMountField(parts[4]));
    entry.fsType = Wide(parts[dash + 1]);
    entry.source = Wide(DecodeMountField(parts[dash + 2]));
    bool replaced = false;
    for (MountEntry& old : entries) {
      if (old.mountPoint == entry.mountPoint) {
        old = entry;
        replaced = true;
        break;
      }
    }
    if (!replaced) entries.push_back(entry);
  }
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
  if (entry.fsType == "iso9660" || entry.fsType == "udf" || StartsWith(source, "/dev/sr"))
    return VOLUME_KIND_CDROM;
  if (StartsWith(source, "/dev/")) {
    const std::string name = pvx_name_to_native(source.Mid(5).wc_str());
    if (!name.empty() && name.find('/') == std::string::npos) {
      // A partition's flag is its disk's, one level up in sysfs.
      const std::string base = sysfsBlock + "/" + name;
      std::string removable = ReadSmallFile(base + "/removable");
      if (removable.empty()) removable = ReadSmallFile(base + "/../removable");
      if (removable == "1") return VOLUME_KIND_REMOVABLE;
    }
  }
  return VOLUME_KIND_DISK;
}

wxString GetVolumeDisplayName(const wxString& mountPoint) {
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
  return paths.size();
}

size_t GetMountedVolumes(wxArrayString& paths, wxArrayString& names, wxArrayInt& kinds) {
  return GetMountedVolumesFrom("/proc/self/mountinfo", "/sys/class/block", paths, names, kinds);
}
