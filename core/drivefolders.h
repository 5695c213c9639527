// The last disk folder a pane showed on each drive, so that going to a drive
// returns there instead of the drive's root. On this system a "drive" is a
// mounted volume: its key is the volume's mount point ("/", "/home",
// "/media/usb"); paths in the DOS form ("D:\x") keep their letter as key.
#pragma once

#include <map>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

class WorkDirMap {
 public:
  // The entry of the key, made empty when missing.
  wxString& operator[](const wxString& key) { return entries_[key]; }
  const std::map<wxString, wxString>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

  // The volume roots used to find a path's drive; by default those of the
  // mount table (read on first use). Tests set their own.
  void SetVolumeRoots(const wxArrayString& roots);
  const wxArrayString& VolumeRoots() const;

  // The key of the drive a path starts with; empty when it starts with none
  // (relative paths, network paths with two leading separators).
  wxString DriveKey(const wxString& path) const;
  // Whether the text names a drive and nothing more: "D:" or a volume root.
  bool IsBareDrive(const wxString& text) const;

 private:
  std::map<wxString, wxString> entries_;
  mutable wxArrayString roots_;
  mutable bool rootsKnown_ = false;
};

// When the path starts with a drive, that drive's entry becomes the path;
// the result tells whether it did.
bool RememberWorkDir(WorkDirMap& map, const wxString& path);
// For a bare drive with an entry whose folder still exists: folder becomes
// it and the result is true; otherwise false and folder unchanged.
bool LookupWorkDir(const WorkDirMap& map, const wxString& drivePath, wxFileName& folder);
