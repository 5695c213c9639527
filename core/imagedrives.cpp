// Image drives and the mount list.
#include "core/imagedrives.h"

#include <algorithm>
#include <map>

#include <wx/config.h>
#include <wx/filename.h>

#include "core/fsclasses.h"
#include "filesystem/vfs_fs.h"

namespace {

// The image path and the drive's root hold the same absolute path, so an entry can be found by
// either one.
struct Mounted {
  wxString image;
  DriveInfo drive;
};

// By slot.
std::map<int, Mounted>& Images() {
  // Built on the first call and shared by all functions here. The slot as key allows one image per
  // slot and gives loops slot order.
  static std::map<int, Mounted> images;
  return images;
}

// The leading slash makes the keys absolute, so the current path of the config object does not
// matter.
const char kGroup[] = "/Mount";

}  // namespace

// Slot 2 gives 'C'. Slots 26 to 31 give the characters after 'Z', which wxToupper leaves alone, so
// the lookups that subtract 'A' still get back to the slot.
wxChar DriveLetterOf(int slot) { return slot >= 0 && slot < 32 ? wxChar('A' + slot) : wxChar(0); }

// All checks that can refuse the image come before a slot is taken, so a refusal has nothing to
// give back, and the entry is stored only when complete.
bool MountImageDrive(const wxString& image, DriveInfo* drive, wxString* error) {
  auto fail = [error](const wxString& text) {
    if (error) *error = text;
    return false;
  };
  // Made absolute first, so that a relative and a full spelling of one file compare equal in the
  // duplicate check.
  const wxString path = wxFileName(image).GetAbsolutePath();
  for (const auto& [slot, mounted] : Images())
    if (mounted.image == path) return fail(wxString::Format(_("%s is mounted already"), path));
  if (!wxFileName::FileExists(path)) return fail(wxString::Format(_("%s not found"), path));
  // Only what the program's own drivers read as a disk image is a drive.
  COVFileSystem fs;
  wxString remaining;
  if (!fs.OpenUserPath(path, &remaining, false) || !remaining.empty())
    return fail(wxString::Format(_("%s is not an image this program reads"), path));
  // The type has to be read while the file system is open; it also decides the drive's flags
  // further down.
  const int type = fs.GetFsType();
  if (type != VFS_ROW_ISO && type != VFS_ROW_DSK)
    return fail(wxString::Format(_("%s is not a disk image"), path));
  wxString label;
  fs.GetVolumeLabel(label, false);
  fs.Close();
  const int slot = TakeDriveSlot(path);
  if (slot < 0)
    return fail(
        wxString::Format(_("No drive is free: all %d are taken by mounted volumes and images"),
                         static_cast<int>(DRIVE_SLOT_COUNT)));
  Mounted m;
  m.image = path;
  m.drive.slot = slot;
  m.drive.root = path;
  // An image without a volume label shows its file name instead.
  m.drive.label = label.empty() ? wxFileName(path).GetFullName() : label;
  m.drive.flags = DRIVE_PRESENT | DRIVE_READY | DRIVE_LOCAL | DRIVE_IMAGE;
  // An ISO image also counts as an optical disc with a removable medium; a DSK image keeps just
  // the common flags.
  if (type == VFS_ROW_ISO) m.drive.flags |= DRIVE_OPTICAL | DRIVE_OPTICAL2 | DRIVE_REMOVABLE_MEDIUM;
  Images()[slot] = m;
  if (drive) *drive = m.drive;
  return true;
}

bool UnmountImageDrive(const wxString& root) {
  const wxString path = wxFileName(root).GetAbsolutePath();
  for (auto it = Images().begin(); it != Images().end(); ++it) {
    if (it->second.image == path || it->second.drive.root == root) {
      // The slot is released before the erase because the root passed here lives in the entry. The
      // loop must end afterwards, as the iterator is no longer valid.
      ReleaseDriveSlot(it->second.drive.root);
      Images().erase(it);
      return true;
    }
  }
  return false;
}

bool UnmountImageDrive(wxChar letter) {
  // Either case works: 'c' becomes 'C' and then slot 2. A character that belongs to no mounted
  // slot is simply not found.
  const auto found = Images().find(static_cast<int>(wxToupper(letter)) - 'A');
  if (found == Images().end()) return false;
  ReleaseDriveSlot(found->second.drive.root);
  Images().erase(found);
  return true;
}

bool IsImageMountedOnDrive(wxChar letter) {
  return Images().count(static_cast<int>(wxToupper(letter)) - 'A') > 0;
}

bool GetMountedImagePath(wxChar letter, wxString* image) {
  const auto found = Images().find(static_cast<int>(wxToupper(letter)) - 'A');
  if (found == Images().end()) return false;
  if (image) *image = found->second.image;
  return true;
}

std::vector<DriveInfo> GetImageDrives() {
  std::vector<DriveInfo> drives;
  for (const auto& [slot, mounted] : Images()) {
    // A copy, so that clearing the ready flag does not reach the stored drive: an image file that
    // comes back is ready again on the next call.
    DriveInfo drive = mounted.drive;
    // An image deleted or moved since it was mounted is not ready.
    if (!wxFileName::FileExists(mounted.image)) drive.flags &= ~DRIVE_READY;
    drives.push_back(drive);
  }
  return drives;
}

bool GetImageDriveSpace(const wxString& root, bool* isImage, unsigned long long* freeBytes,
                        unsigned long long* totalBytes) {
  wxString image;
  for (const auto& [slot, mounted] : Images())
    if (mounted.drive.root == root) image = mounted.image;
  // Set before the image is opened, so that on false the caller can tell a root that is no image
  // drive from an image that cannot be read. The sizes are written only on success.
  if (isImage) *isImage = !image.empty();
  if (image.empty()) return false;
  // What the image's own file system holds, as a real disc or disk would
  // report it; the disk that carries the image file says nothing about it.
  COVFileSystem fs;
  wxString remaining;
  if (!fs.OpenUserPath(image, &remaining, false) || !remaining.empty()) return false;
  uint64_t total = 0, free_bytes = 0;
  if (!fs.GetDiskSpace(&total, &free_bytes, nullptr, nullptr)) return false;
  if (freeBytes) *freeBytes = free_bytes;
  if (totalBytes) *totalBytes = total;
  return true;
}

void UnmountAllImageDrives() {
  // The roots are read from the map, so the slots go back before it is cleared.
  for (const auto& [slot, mounted] : Images()) ReleaseDriveSlot(mounted.drive.root);
  Images().clear();
}

bool SaveMountList(wxConfigBase* config, const std::vector<MountItem>& items, int selected) {
  if (!config) return false;
  // The list's own entries go; the group's other settings (automatic
  // mounting) stay.
  for (wxChar key = 'a'; key <= 'z'; ++key) config->DeleteEntry(wxString(kGroup) + "/" + key);
  config->DeleteEntry(wxString(kGroup) + "/MRUList");
  config->DeleteEntry(wxString(kGroup) + "/Index");
  wxString order;
  // The keys run from 'a' to 'z', so entries after the 26th are not stored.
  for (size_t i = 0; i < items.size() && i < 26; ++i) {
    const wxChar key = wxChar('a' + i);
    order += key;
    wxString value;
    if (items[i].letter) value += items[i].letter;
    // A first entry /x/a.iso on drive D is stored as a = "D|/x/a.iso", and as "|/x/a.iso" when it
    // is not mounted.
    config->Write(wxString(kGroup) + "/" + key, value + "|" + items[i].path);
  }
  config->Write(wxString(kGroup) + "/MRUList", order);
  // The old Index was deleted above, so -1 leaves none and the next load reports row 0.
  if (selected != -1) config->Write(wxString(kGroup) + "/Index", selected);
  config->Flush();
  return true;
}

// Entries are appended in the order of MRUList; the caller's vector is not emptied first.
bool LoadMountList(wxConfigBase* config, std::vector<MountItem>& items, int* selected) {
  if (!config) return false;
  const wxString order = config->Read(wxString(kGroup) + "/MRUList", wxString());
  for (const wxChar key : order) {
    const wxString value = config->Read(wxString(kGroup) + "/" + key, wxString());
    // The first bar is the separator, so a path may contain bars itself. At most one character may
    // stand before it; other values are skipped, as are entries with an empty path.
    const int bar = value.Find('|');
    if (bar == wxNOT_FOUND || bar > 1) continue;
    MountItem item;
    if (bar == 1) item.letter = value[0];
    item.path = value.Mid(static_cast<size_t>(bar) + 1);
    if (!item.path.empty()) items.push_back(item);
  }
  if (selected) *selected = static_cast<int>(config->ReadLong(wxString(kGroup) + "/Index", 0));
  return true;
}

bool ForgetMountedDrive(wxConfigBase* config, wxChar letter) {
  std::vector<MountItem> items;
  if (!LoadMountList(config, items)) return false;
  bool found = false;
  for (MountItem& item : items) {
    // The letter test comes first so that unmounted entries, whose letter is 0, never match. The
    // list is written back only when an entry changed.
    if (item.letter && wxToupper(item.letter) == wxToupper(letter)) {
      item.letter = 0;
      found = true;
    }
  }
  if (found) SaveMountList(config, items, -1);
  return found;
}

int RemountImageDrives(wxConfigBase* config) {
  std::vector<MountItem> items;
  if (!LoadMountList(config, items)) return 0;
  int mounted = 0;
  bool changed = false;
  for (MountItem& item : items) {
    // Entries without a letter were not mounted when the list was saved and stay that way. The
    // second test keeps a repeated call from trying drives that are already there.
    if (!item.letter || IsImageMountedOnDrive(item.letter)) continue;
    DriveInfo drive;
    // Slots go to volumes as they are met: the image keeps its entry and
    // takes the letter it gets now.
    if (MountImageDrive(item.path, &drive)) {
      ++mounted;
      const wxChar letter = DriveLetterOf(drive.slot);
      // Compared in upper case, so a stored 'd' that gets D again does not cause a rewrite.
      if (letter != wxToupper(item.letter)) {
        item.letter = letter;
        changed = true;
      }
    } else {
      // The entry stays in the list without its letter, so the next start does not try it again.
      item.letter = 0;
      changed = true;
    }
  }
  if (changed) SaveMountList(config, items, -1);
  return mounted;
}
