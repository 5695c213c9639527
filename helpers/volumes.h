// The mounted volumes a user would see (the root, /home, /media/..., /run/media/...,
// /mnt/..., network mounts), read from the kernel's mount table, with the icon
// kind that the drive bar, drive menus and folder trees show for each.
#pragma once

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <string>
#include <vector>

// Icon kinds of a volume.
enum {
  VOLUME_KIND_DISK = 3,
  VOLUME_KIND_CDROM = 4,
  VOLUME_KIND_FLOPPY = 5,     // the first two floppy drives
  VOLUME_KIND_REMOVABLE = 6,  // any other floppy-type or removable drive
};

struct MountEntry {
  wxString mountPoint;  // decoded, lossless wide form of the host path
  wxString fsType;
  wxString source;
};

// Parses the text of /proc/self/mountinfo; a later mount on the same point
// replaces the earlier one in place.
std::vector<MountEntry> ParseMountInfo(const std::string& text);
// Whether the mount is a network file system (nfs, cifs, sshfs, ...).
bool IsNetworkVolume(const MountEntry& entry);
// Whether a user would see the mount as a volume.
bool IsUserVolume(const MountEntry& entry);
// The icon kind; removable devices are looked up below sysfsBlock
// (normally "/sys/class/block").
int GetVolumeKind(const MountEntry& entry, const std::string& sysfsBlock = "/sys/class/block");
// The name shown for the volume: the last component of its mount point.
wxString GetVolumeDisplayName(const wxString& mountPoint);

// Appends the root path, display name and icon kind of every user volume;
// returns the number of paths.
size_t GetMountedVolumes(wxArrayString& paths, wxArrayString& names, wxArrayInt& kinds);
// The same from a given mount table and sysfs folder (tests use fixtures).
size_t GetMountedVolumesFrom(const std::string& mountInfoPath, const std::string& sysfsBlock,
                             wxArrayString& paths, wxArrayString& names, wxArrayInt& kinds);
