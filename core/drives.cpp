/*
 * Turns the mount table into a list of drives with stable slots, and resolves the folders, aliases
 * and histories that panes navigate by. GetDrives feeds the live table to GetDrivesFrom, which
 * matches the volumes against one process-wide slot table, and then merges in the mounted images.
 * Images claim and give back slots in that same table through TakeDriveSlot and ReleaseDriveSlot,
 * so each access to it happens under its lock. The folder functions write their output argument
 * only once a result is known to be usable, while the history is a plain list with a current
 * position.
 */
#include "core/drives.h"
#include "core/imagedrives.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <wx/dirdlg.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "core/coreutils.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/optionsio.h"
#include "core/smalldialogs.h"
#include "filesystem/sh_pathcheck.h"
#include "filesystem/sh_sysfolders.h"
#include "filesystem/vfs_path.h"
#include "helpers/stdpaths.h"
#include "platform/fsname.h"

namespace {

// A file that cannot be opened gives an empty string, the same as an empty first line.
std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// The block device's name below /dev, or empty.
std::string DeviceName(const MountEntry& entry) {
  if (!entry.source.StartsWith("/dev/")) return std::string();
  const std::string name = pvx_name_to_native(entry.source.Mid(5).wc_str());
  // A name with a further separator has no entry of that form in the flat sysfs block directory:
  // "/dev/sdb1" gives "sdb1", "/dev/mapper/data" gives nothing.
  return name.find('/') == std::string::npos ? name : std::string();
}

// The drive slots. A mounted volume or image holds its slot; a volume that
// went away leaves its slot remembered, so that it gets the same one when
// it comes back, until a newcomer finds no slot that is free and takes the
// one remembered longest.
struct SlotEntry {
  enum Kind { FREE, VOLUME, IMAGE };
  Kind kind = FREE;
  wxString root;
  bool present = false;    // a volume in the last mount table read
  unsigned long gone = 0;  // when it went away (a counter), for a volume not present
};

// The methods do not lock by themselves; the caller holds the lock across the whole sequence of
// calls, so that finding and taking a slot stay one step.
struct SlotTable {
  std::mutex lock;
  SlotEntry entries[DRIVE_SLOT_COUNT];
  // The root of an image whose slot was given back, until it is taken again.
  wxString released[DRIVE_SLOT_COUNT];
  // Goes up by one for each volume seen to leave, which orders the departures without a clock.
  unsigned long departures = 0;

  int Find(const wxString& root) const {
    for (int i = 0; i < DRIVE_SLOT_COUNT; ++i)
      if (entries[i].kind != SlotEntry::FREE && entries[i].root == root) return i;
    return -1;
  }
  // A free slot, else the one of the volume gone longest; -1 when every
  // slot is held by a volume that is there or by an image.
  int Pick() const {
    int oldest = -1;
    for (int i = 0; i < DRIVE_SLOT_COUNT; ++i) {
      const SlotEntry& e = entries[i];
      if (e.kind == SlotEntry::FREE) return i;
      // The smaller number left earlier: of two absent volumes with gone 3 and 5, the one with 3
      // loses its slot.
      if (e.kind == SlotEntry::VOLUME && !e.present &&
          (oldest < 0 || e.gone < entries[oldest].gone))
        oldest = i;
    }
    return oldest;
  }
  // A root that already holds a slot gets that one back, even when its volume had been away. Only
  // a new root goes through Pick, and -1 means that no slot could be given.
  int Take(const wxString& root, SlotEntry::Kind kind) {
    int slot = Find(root);
    if (slot < 0) {
      slot = Pick();
      if (slot < 0) return -1;
      // The former holder's root and departure number must not carry over to the newcomer.
      entries[slot] = SlotEntry();
      released[slot].clear();
      entries[slot].kind = kind;
      entries[slot].root = root;
    }
    entries[slot].present = true;
    return slot;
  }
};

// Built on the first call, so the table does not depend on the order in which global objects are
// set up.
SlotTable& Slots() {
  static SlotTable table;
  return table;
}

// A volume without a slot is listed after those with one.
bool BySlot(const DriveInfo& a, const DriveInfo& b) {
  // As an unsigned number -1 becomes the largest value, which puts drives without a slot behind
  // slot 31.
  return static_cast<unsigned>(a.slot) < static_cast<unsigned>(b.slot);
}

}  // namespace

unsigned GetDriveFlags(const MountEntry& entry, const std::string& sysfsBlock) {
  unsigned flags = DRIVE_PRESENT;
  const bool network = IsNetworkVolume(entry);
  // The kind is looked up only for volumes that are not on the network; a network volume therefore
  // ends up neither optical nor floppy.
  const int kind = network ? 0 : GetVolumeKind(entry, sysfsBlock);
  const bool optical = kind == VOLUME_KIND_CDROM;
  // Both kinds count as floppy here, so a removable disk also receives DRIVE_FLOPPY_KIND below.
  const bool floppy = kind == VOLUME_KIND_FLOPPY || kind == VOLUME_KIND_REMOVABLE;
  if (optical) flags |= DRIVE_OPTICAL | DRIVE_OPTICAL2;
  // Ready means that this process may both list and enter the mount point, not merely that it
  // exists.
  if (wxFileName::DirExists(entry.mountPoint) &&
      access(pvx_name_to_native(entry.mountPoint.wc_str()).c_str(), R_OK | X_OK) == 0)
    flags |= DRIVE_READY;
  if (floppy || optical) flags |= DRIVE_REMOVABLE_MEDIUM;
  if (network)
    flags |= DRIVE_NETWORK;
  else
    flags |= DRIVE_LOCAL;
  if (floppy) flags |= DRIVE_FLOPPY_KIND;
  const std::string device = DeviceName(entry);
  if (!device.empty()) {
    const std::string base = sysfsBlock + "/" + device;
    // A disk image attached through a loop device.
    if (optical && device.compare(0, 4, "loop") == 0 &&
        !ReadLine(base + "/loop/backing_file").empty())
      flags |= DRIVE_IMAGE;
    char resolved[4096];
    // readlink writes no terminating zero, hence the byte held back for it. The entries in the
    // sysfs class directory are links into the device tree, where a USB disk's path runs through a
    // "usb" directory.
    const ssize_t length = readlink(base.c_str(), resolved, sizeof resolved - 1);
    if (length > 0) {
      resolved[length] = 0;
      if (std::string(resolved).find("/usb") != std::string::npos) flags |= DRIVE_USB;
    }
  }
  return flags;
}

std::vector<DriveInfo> GetDrivesFrom(const std::string& mountInfoText,
                                     const std::string& sysfsBlock) {
  std::vector<MountEntry> volumes;
  for (const MountEntry& entry : ParseMountInfo(mountInfoText))
    if (IsUserVolume(entry)) volumes.push_back(entry);
  std::vector<DriveInfo> drives;
  {
    // The lock covers the slot work only; the flags, which need file system access, are gathered
    // after this block so that a slow volume does not hold up other users of the table.
    SlotTable& table = Slots();
    std::lock_guard<std::mutex> hold(table.lock);
    // Volumes that went away since the last reading give up their slots
    // only to newcomers, the longest gone first.
    for (SlotEntry& e : table.entries) {
      if (e.kind != SlotEntry::VOLUME) continue;
      const bool there = std::any_of(volumes.begin(), volumes.end(),
                                     [&](const MountEntry& v) { return v.mountPoint == e.root; });
      // Numbered only on the change from present to absent, so a volume missing in several
      // readings keeps its original place in the order.
      if (e.present && !there) e.gone = ++table.departures;
      e.present = there;
    }
    // Those already known first, so that a newcomer never takes the slot of
    // a volume listed after it.
    for (const MountEntry& entry : volumes) {
      DriveInfo drive;
      drive.root = entry.mountPoint;
      // This pass only looks up; slots for newcomers are taken in the next loop, after the known
      // volumes have been marked present above.
      drive.slot = table.Find(entry.mountPoint);
      drives.push_back(drive);
    }
    // A volume that finds every slot held is still a drive: it is listed
    // without a slot (and so without a drive letter).
    for (DriveInfo& drive : drives)
      if (drive.slot < 0) drive.slot = table.Take(drive.root, SlotEntry::VOLUME);
  }
  // drives[i] and volumes[i] still describe the same volume here. Sorting has to wait until the
  // labels and flags are filled in.
  for (size_t i = 0; i < drives.size(); ++i) {
    drives[i].label = GetVolumeDisplayName(volumes[i].mountPoint);
    drives[i].flags = GetDriveFlags(volumes[i], sysfsBlock);
  }
  std::stable_sort(drives.begin(), drives.end(), BySlot);
  return drives;
}

std::vector<DriveInfo> GetDrives() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<DriveInfo> drives = GetDrivesFrom(text.str(), "/sys/class/block");
  // The images mounted in the program are drives as well.
  const std::vector<DriveInfo> images = GetImageDrives();
  drives.insert(drives.end(), images.begin(), images.end());
  // The images were appended at the end, so the combined list needs sorting again; the stable sort
  // keeps the order among drives without a slot.
  std::stable_sort(drives.begin(), drives.end(), BySlot);
  return drives;
}

int TakeDriveSlot(const wxString& root) {
  SlotTable& table = Slots();
  std::lock_guard<std::mutex> hold(table.lock);
  // Pick passes over image entries, so the slot stays with the image until ReleaseDriveSlot gives
  // it back.
  return table.Take(root, SlotEntry::IMAGE);
}

void ReleaseDriveSlot(const wxString& root) {
  SlotTable& table = Slots();
  std::lock_guard<std::mutex> hold(table.lock);
  const int slot = table.Find(root);
  // Only an image gives its slot back this way; a volume's entry is left to the next reading of
  // the mount table.
  if (slot >= 0 && table.entries[slot].kind == SlotEntry::IMAGE) {
    // Saved before the entry is wiped, so that GetDriveSlotRoot can still name the image that was
    // here.
    table.released[slot] = root;
    table.entries[slot] = SlotEntry();
  }
}

wxString GetDriveSlotRoot(int slot) {
  if (slot < 0 || slot >= DRIVE_SLOT_COUNT) return wxString();
  SlotTable& table = Slots();
  std::lock_guard<std::mutex> hold(table.lock);
  const SlotEntry& e = table.entries[slot];
  // A departed volume still has its entry and is answered from there; the released root matters
  // only for a free slot.
  return e.kind != SlotEntry::FREE ? e.root : table.released[slot];
}

void ResetDriveSlots() {
  SlotTable& table = Slots();
  std::lock_guard<std::mutex> hold(table.lock);
  for (SlotEntry& e : table.entries) e = SlotEntry();
  for (wxString& root : table.released) root.clear();
  table.departures = 0;
}

bool GetDriveSpace(const wxString& root, unsigned long long* freeBytes,
                   unsigned long long* totalBytes) {
  bool image = false;
  if (GetImageDriveSpace(root, &image, freeBytes, totalBytes)) return true;
  // A known image whose space could not be read is a failure; statvfs is not tried on its root.
  if (image) return false;
  struct statvfs info;
  if (statvfs(pvx_name_to_native(root.wc_str()).c_str(), &info) != 0) return false;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
  // bytes make 4096000. The cast comes first so that the product is computed in 64 bits.
  if (freeBytes) *freeBytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
  if (totalBytes) *totalBytes = static_cast<unsigned long long>(info.f_blocks) * info.f_frsize;
  return true;
}

size_t EnumerateDrives(wxArrayString& list, DriveCallback callback, void* user,
                       const std::vector<DriveInfo>* drives) {
  // Silences wxWidgets log messages until the function returns, including those raised inside the
  // callback.
  wxLogNull quiet;
  // The mount table is read only when the caller passes no list; an empty list that was passed is
  // used as it is.
  const std::vector<DriveInfo> live = drives ? std::vector<DriveInfo>() : GetDrives();
  for (const DriveInfo& drive : drives ? *drives : live) {
    wxString root = drive.root;
    // Without a callback nothing is added. Entries already in the list stay and count towards the
    // returned size.
    if (callback && callback(root, drive, user)) list.Add(root);
  }
  return list.size();
}

size_t ListReadyLocalDrives(wxArrayString& list, const std::vector<DriveInfo>* drives) {
  // The lambda captures nothing, which is what lets it convert to the plain function pointer
  // DriveCallback.
  return EnumerateDrives(
      list,
      [](wxString&, const DriveInfo& drive, void*) {
        const unsigned f = drive.flags;
        return (f & DRIVE_PRESENT) && (f & DRIVE_READY) && !(f & (DRIVE_OPTICAL | DRIVE_NETWORK));
      },
      nullptr, drives);
}

bool WaitForDriveReady(const wxString& root, int seconds) {
  wxBusyCursor busy;
  const auto start = std::chrono::steady_clock::now();
  const std::string native = pvx_name_to_native(root.wc_str());
  for (;;) {
    if (access(native.c_str(), R_OK) == 0) return true;
    // Tested after the access check, so even 0 seconds allows one attempt. With 1 second the
    // attempts fall at about 0, 400, 800 and 1200 ms. The calling thread is blocked meanwhile.
    if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
}

wxFileName GetSpecialFolder(int k) {
  wchar_t path[4096];
  // A call that succeeds with an empty path is treated as a missing folder too.
  if (!sh_get_special_folder_path(k, path, 4096) || !path[0]) return wxFileName();
  return MakeFolderFileName(path);
}

bool ChooseNetworkFolder(wxWindow* window, wxFileName& folder) {
  wxDirDialog dialog(window, GetMessageText(36), folder.GetPath(),
                     wxDD_DEFAULT_STYLE | wxRESIZE_BORDER, wxDefaultPosition, wxSize(450, 550),
                     "wxDirCtrl");
  if (dialog.ShowModal() != wxID_OK) return false;
  folder = MakeFolderFileName(dialog.GetPath());
  return true;
}

bool ResolveKnownFolder(wxWindow* window, int n, wxFileName& folder, const wxString& pluginFolder,
                        const wxString& downloadsFolder) {
  // Maps the command number to the index for GetSpecialFolder: command 6 gives 8, command 15 gives
  // 13. The -1 entries belong to the numbers that the switch handles itself.
  static const int kSpecial[20] = {-1, 6,  0,  3,  4,  5,  8,  9,  10, 11,
                                   12, 14, 15, 16, -1, 13, -1, -1, 7,  -1};
  if (n < 0 || n > 19) return true;
  // Collected apart from the caller's folder, which must stay unchanged when the lookup fails.
  wxFileName result;
  switch (n) {
    case 0: return ChooseNetworkFolder(window, folder);
    case 14:
      if (pluginFolder.empty()) return false;
      result = MakeFolderFileName(pluginFolder);
      break;
    case 16: result = GetStandardFolder(STD_FOLDER_USER_DATA, true); break;
    case 17: result = GetStandardFolder(STD_FOLDER_HOME, true); break;
    case 19:
      if (downloadsFolder.empty()) return false;
      result = MakeFolderFileName(downloadsFolder);
      break;
    default: result = GetSpecialFolder(kSpecial[n]); break;
  }
  // A folder this system does not have is a failure, not an empty path.
  if (!result.IsOk() || GetFolderPath(result).empty()) return false;
  folder = result;
  return true;
}

bool GetKnownFolderForCommand(wxWindow* window, int n, wxFileName& folder, COptions* options) {
  const wxString plugins = options ? options->pluginFolder : wxString();
  const wxString downloads = options ? options->downloadsFolder : wxString();
  // Only number 19 without a stored folder goes on to ask the user; the rest is decided by
  // ResolveKnownFolder.
  if (n != 19 || !downloads.empty())
    return ResolveKnownFolder(window, n, folder, plugins, downloads);
  // No download folder yet: the user names it once, from the desktop.
  wxFileName chosen;
  // The chooser starts at the desktop, or at home when there is none.
  if (!ResolveKnownFolder(window, 6, chosen, plugins, downloads) || !chosen.DirExists())
    chosen = GetStandardFolder(STD_FOLDER_HOME, false);
  if (!ChooseFolder(window, chosen, GetMessageText(227))) return false;
  const wxString path = GetFolderPath(chosen);
  if (path.empty()) return false;
  // Stored before returning, so the next call finds it and takes the short way above.
  if (options) options->downloadsFolder = path;
  folder = MakeFolderFileName(path);
  return true;
}

wxFileName GetStartupShortcutPath() {
  const wxFileName startup = GetSpecialFolder(SH_FOLDER_STARTUP);
  if (!startup.IsOk() || startup.GetDirCount() == 0) return wxFileName();
  return wxFileName(startup.GetPath(), GetAppName().Lower(), "desktop");
}

bool ExpandPathAlias(wxString& path, const std::vector<StoredFavorite>& favorites) {
  const int colon = path.Find(':');
  // The first colon ends the alias; later ones belong to the rest.
  if (colon == wxNOT_FOUND) return true;
  if (colon == 1 && path.length() == 2) return false;  // no per-drive current folder here
  const wxString alias = path.Left(colon);
  wxString value;
  // A variable that is set but empty counts as missing, so a favourite of the same name can still
  // answer.
  if (alias.empty() || !wxGetEnv(alias, &value) || value.empty()) {
    value.clear();
    for (const StoredFavorite& favorite : favorites)
      if (!favorite.alias.empty() && favorite.alias.CmpNoCase(alias) == 0) {
        value = favorite.folder;
        break;
      }
  }
  if (value.empty()) return false;
  // Separators after the colon are skipped, so with docs standing for "/srv/docs", "docs:sub" and
  // "docs:/sub" both lead to "sub" below that folder. With nothing left, the path becomes the
  // value alone.
  size_t rest = colon + 1;
  while (rest < path.length() && (path[rest] == '/' || path[rest] == '\\')) ++rest;
  path = rest < path.length() ? MakeFilePath(value, path.Mid(rest), wxString()) : value;
  return true;
}

wxString GetPathRoot(const wxString& path) {
  // Two leading slashes mark a network path, which goes on to the general root parser.
  if (path.StartsWith("/") && !path.StartsWith("//")) return "/";
  wchar_t root[4096];
  if (vfs_path_root_part(path.wc_str(), root, 4096, '\\') == 0) return wxString();
  return root;
}

void SetPathSeparators(wxString& path, wxChar separator) {
  if (!separator) separator = '\\';
  for (wxString::iterator it = path.begin(); it != path.end(); ++it)
    if (*it == '/' || *it == '\\') *it = separator;
}

void PrependSeparator(wxString& path, wxChar separator) {
  path.Prepend(wxString(separator ? separator : wxChar('\\')));
}

bool NormalizeTypedFolder(wxString& path) {
  std::vector<wchar_t> buffer(VFS_MAX_PATH);
  const std::wstring text = path.ToStdWstring();
  // The equal case is refused as well, because the terminating zero needs one place in the buffer.
  if (text.size() >= buffer.size()) return false;  // refused, never cut
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  const bool found = sh_normalize_user_path(buffer.data(), buffer.size()) != 0;
  // The tidied text is handed back even when no such item was found.
  path = buffer.data();
  return found;
}

void CDirHistory::Clear() {
  entries.clear();
  position = 0;
}

wxString CDirHistory::MakeEntry(const wxString& folder, const wxString& name) {
  return folder + "|" + name;
}

void CDirHistory::SplitEntry(const wxString& entry, wxFileName* folder, wxString* name) {
  // The name is what follows the last "|": a folder may hold one.
  const int bar = entry.Find('|', true);
  // Splitting "/a|b|c" gives the folder "/a|b" and the name "c". An entry without a bar is all
  // folder and has an empty name.
  const wxString folderText = bar == wxNOT_FOUND ? entry : entry.Left(bar);
  if (folder) *folder = MakeFolderFileName(folderText);
  if (name) *name = bar == wxNOT_FOUND ? wxString() : entry.Mid(bar + 1);
}

bool CDirHistory::GetCurrent(wxFileName* folder, wxString* name) const {
  if (position < 0 || position >= static_cast<int>(entries.size())) return false;
  SplitEntry(entries[position], folder, name);
  return true;
}

void CDirHistory::ReplaceCurrentName(const wxString& name, wxPathFormat format) {
  // Only the newest entry may be renamed. After a step back, or with an empty history, the sizes
  // differ and nothing happens.
  if (static_cast<int>(entries.size()) != position + 1) return;
  wxFileName folder;
  SplitEntry(entries[position], &folder, nullptr);
  entries[position] = MakeEntry(GetFolderPath(folder, format), name);
}

// Adding from the middle first drops the forward entries: with 5 entries and position 2, three
// remain before the new one joins.
void CDirHistory::Add(const wxString& folder, const wxString& name, wxPathFormat format) {
  while (static_cast<int>(entries.size()) > position + 1) entries.RemoveAt(entries.size() - 1);
  if (!entries.empty()) {
    wxFileName last;
    SplitEntry(entries.Last(), &last, nullptr);
    wxFileName added = MakeFolderFileName(folder);
    // Both sides are made absolute and freed of dot parts, so "/a/x/../b" is recognised as "/a/b".
    // The stored entry itself is not rewritten by this.
    last.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    added.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    if (last.SameAs(added)) {
      // Set before the call, since ReplaceCurrentName works only when the position is at the last
      // entry.
      position = static_cast<int>(entries.size()) - 1;
      ReplaceCurrentName(name, format);
      return;
    }
  }
  entries.Add(MakeEntry(folder, name));
  // The 41st entry pushes out the oldest; the position is computed afterwards, so it still points
  // at the new one.
  if (entries.size() > MAX_ENTRIES) entries.RemoveAt(0);
  position = static_cast<int>(entries.size()) - 1;
}
