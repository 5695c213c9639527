// Disk images as drives of the program. An ISO 9660 or CPC disk image that
// the program's own drivers read is given a drive slot like a mounted
// volume: the drive bar, the drive lists and the panes show it, and a pane
// going to its root (the image's path) enters the image. Nothing is mounted
// in the kernel. The mount list in the settings store remembers the images
// and the drive each had, so that they are mounted again at start-up.
#pragma once

#include <vector>

#include <wx/string.h>

#include "core/drives.h"

class wxConfigBase;

// Mounts the image (a disk path). False, with the reason in *error, when
// the program's drivers do not read it as a disk image, it is mounted
// already, or no drive slot is free.
bool MountImageDrive(const wxString& image, DriveInfo* drive = nullptr, wxString* error = nullptr);
// Unmounts the image drive of that root (the image's path) or slot letter.
// False when no image is mounted there.
bool UnmountImageDrive(const wxString& root);
bool UnmountImageDrive(wxChar letter);
bool IsImageMountedOnDrive(wxChar letter);
// The image behind a drive letter; false when none.
bool GetMountedImagePath(wxChar letter, wxString* image);
// The mounted images' drives, in slot order; GetDrives() lists them too.
std::vector<DriveInfo> GetImageDrives();
// The space of an image drive as its file system gives it (a read-only
// image has none free). *isImage tells whether root is an image drive at
// all; false when it is not, or its image cannot be read now.
bool GetImageDriveSpace(const wxString& root, bool* isImage, unsigned long long* freeBytes,
                        unsigned long long* totalBytes);
// Unmounts every image (tests, program end).
void UnmountAllImageDrives();

// The letter of a drive slot ('A' for slot 0); 0 outside 0-31.
wxChar DriveLetterOf(int slot);

// One entry of the mount list: an image and the letter of the drive it is
// mounted on (0 when not mounted).
struct MountItem {
  wxString path;
  wxChar letter = 0;
};
// The list in the store's group "Mount": "MRUList" with one letter per
// entry ('a' for the first) and one key per letter holding the drive letter
// (nothing when not mounted), "|" and the image path; "Index" the selected
// row when one other than -1 is given.
bool SaveMountList(wxConfigBase* config, const std::vector<MountItem>& items, int selected);
bool LoadMountList(wxConfigBase* config, std::vector<MountItem>& items, int* selected = nullptr);
// Clears the drive letter of the entry mounted on that letter; true when
// there was one.
bool ForgetMountedDrive(wxConfigBase* config, wxChar letter);
// The start-up step: every entry with a drive letter whose letter is not
// an image drive already is mounted again; an entry that does not mount
// loses its letter, and the list is written back when one did or a drive
// letter changed. The number mounted.
int RemountImageDrives(wxConfigBase* config);

// Takes (or finds) the drive slot of an image, shared with the mounted
// volumes (core/drives.cpp); -1 when every slot is held by a volume that is
// mounted or by another image.
int TakeDriveSlot(const wxString& root);
// Gives an image's slot back.
void ReleaseDriveSlot(const wxString& root);
