// Drives, known folders, path aliases and the panes' folder history. On this
// system the drives are the mounted volumes of the mount table a user would
// see; each gets a slot (0-31), its drive letter, which it keeps while it is
// mounted and, as long as no newcomer needs it, after it went away.
#pragma once

#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "helpers/volumes.h"

class wxWindow;
struct StoredFavorite;

// The drive flag word.
enum {
  DRIVE_PRESENT = 0x001,
  DRIVE_OPTICAL = 0x002,
  DRIVE_OPTICAL2 = 0x004,
  DRIVE_READY = 0x008,
  DRIVE_REMOVABLE_MEDIUM = 0x010,
  DRIVE_LOCAL = 0x020,
  DRIVE_NETWORK = 0x040,
  DRIVE_FLOPPY_KIND = 0x080,
  DRIVE_IMAGE = 0x100,
  DRIVE_USB = 0x200,
};
enum { DRIVE_SLOT_COUNT = 32 };

// The flag word of one mounted volume; sysfsBlock is normally
// "/sys/class/block".
unsigned GetDriveFlags(const MountEntry& entry, const std::string& sysfsBlock);

struct DriveInfo {
  int slot = -1;
  wxString root;   // the mount point
  wxString label;  // the name shown for the volume
  unsigned flags = 0;
};
// The volumes of a mount table with their slots, in slot order. A volume
// keeps its slot while it is mounted, and when it comes back after going
// away it gets the same slot again unless a newcomer needed it meanwhile:
// new volumes and images take a free slot, else the slot of the volume gone
// longest. A volume that finds all 32 held by volumes that are there and
// by images is still listed, last, with slot -1.
std::vector<DriveInfo> GetDrivesFrom(const std::string& mountInfoText,
                                     const std::string& sysfsBlock);
std::vector<DriveInfo> GetDrives();
// The root a slot holds, or the one it held last when it was given up:
// a drive that went away is still known by its root to those that showed
// it. Empty when the slot never held one.
wxString GetDriveSlotRoot(int slot);
// Forgets the slots given so far (tests).
void ResetDriveSlots();

// Free and total bytes of the volume holding the path (statvfs); for an
// image drive's root, those of the image's file system.
bool GetDriveSpace(const wxString& root, unsigned long long* freeBytes,
                   unsigned long long* totalBytes);

// Calls the callback for every drive with a writable copy of its root; when
// it returns true the (possibly changed) root is added to the list. Returns
// the list's size.
typedef bool (*DriveCallback)(wxString& root, const DriveInfo& drive, void* user);
size_t EnumerateDrives(wxArrayString& list, DriveCallback callback, void* user,
                       const std::vector<DriveInfo>* drives = nullptr);
// Present, ready drives that are neither optical nor network.
size_t ListReadyLocalDrives(wxArrayString& list, const std::vector<DriveInfo>* drives = nullptr);
// Polls the root every 400 ms for up to the given seconds, under a busy
// cursor; true as soon as it can be read.
bool WaitForDriveReady(const wxString& root, int seconds);

// Special folder k (0-17, the table of sh_get_special_folder) as a folder
// name; an empty name when this system has no such folder.
wxFileName GetSpecialFolder(int k);
// The folder behind the folder-menu command "menu<n>". A folder this system
// does not have, or an empty plug-in or downloads folder, gives false and
// leaves the folder unchanged. Numbers outside 0-19 succeed unchanged.
bool ResolveKnownFolder(wxWindow* window, int n, wxFileName& folder, const wxString& pluginFolder,
                        const wxString& downloadsFolder);
// The folder a known-folder command ("menu<n>") opens: as ResolveKnownFolder,
// except that the web download folder (19), while none is set, is asked
// for, starting at the desktop; the chosen folder becomes the options'
// downloads folder (when options are given), so it is asked only once.
// False when there is none or the user cancels.
class COptions;
bool GetKnownFolderForCommand(wxWindow* window, int n, wxFileName& folder, COptions* options);
// A folder chosen by the user, starting at the given one; true on OK.
bool ChooseNetworkFolder(wxWindow* window, wxFileName& folder);
// The start-up entry: an XDG autostart file "<application>.desktop".
wxFileName GetStartupShortcutPath();

// "alias:rest": the alias is an environment variable or, when there is none
// of that name, a favourite's alias (case ignored); the path becomes its
// value joined with the rest. A path without ":" is left and succeeds; an
// unknown alias fails and leaves the path.
bool ExpandPathAlias(wxString& path, const std::vector<StoredFavorite>& favorites);
// The root of a path: "/" for a host path, "X:\" for a DOS path, the server
// and share of a UNC path; empty when it has none.
wxString GetPathRoot(const wxString& path);
// Every "/" and "\" becomes the separator ("\" for 0).
void SetPathSeparators(wxString& path, wxChar separator);
// The separator ("\" for 0) put in front of the path.
void PrependSeparator(wxString& path, wxChar separator);
// A folder the user typed, tidied in place (one pair of surrounding quotes
// and trailing '/' removed, the root kept); true when it names an existing
// item. A path too long for a host path is left as it is and fails.
bool NormalizeTypedFolder(wxString& path);

// A pane's back and forward history: entries "folder|name", at most 40.
class CDirHistory {
 public:
  enum { MAX_ENTRIES = 40 };
  void Clear();
  void Add(const wxString& folder, const wxString& name, wxPathFormat format = wxPATH_NATIVE);
  bool GetCurrent(wxFileName* folder, wxString* name) const;
  void ReplaceCurrentName(const wxString& name, wxPathFormat format = wxPATH_NATIVE);
  static wxString MakeEntry(const wxString& folder, const wxString& name);
  static void SplitEntry(const wxString& entry, wxFileName* folder, wxString* name);

  wxArrayString entries;
  int position = 0;
};
