// Ejecting the removable device behind a volume (a USB stick, a card reader,
// an external disk). The devices are seen as a tree: the desktop's drives,
// each with its volumes (partitions), and volumes that belong to no drive.
// The volume's device is looked up in that tree; the device ejected is the
// volume itself when it is removable, else the nearest removable device
// above it (the stick, not its partition). The tree comes through an
// interface so that tests use a tree of their own; the system's tree is the
// desktop's volume monitor (GIO), which also unmounts what is mounted.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxIcon;
class wxWindow;

struct DeviceNode {
  wxString id;            // the device, e.g. "/dev/sdb"
  wxString friendlyName;  // what the desktop calls it; may be empty
  bool removable = false;
  int problem = 0;               // not 0: the device reports a fault
  const void* handle = nullptr;  // the tree's own reference
};

// Answers of CDeviceTree::RequestEject.
enum { EJECT_REQUEST_OK = 0, EJECT_REQUEST_FAILED = 1, EJECT_REQUEST_VETOED = 23 };
// Veto type of a device that is in use.
enum { EJECT_VETO_IN_USE = 6 };

class CDeviceTree {
 public:
  virtual ~CDeviceTree() = default;
  // The children of a node in sibling order; null asks for the top level.
  virtual std::vector<DeviceNode> GetChildren(const DeviceNode* parent) = 0;
  // Ejects the device; EJECT_REQUEST_VETOED with the veto type when it is in
  // use, another non-zero code when it failed.
  virtual int RequestEject(const DeviceNode& node, int* vetoType) = 0;
};
// The system's tree; null when the desktop's volume monitor is not there.
std::unique_ptr<CDeviceTree> CreateSystemDeviceTree();
// Tests install a factory of their own; an empty one restores the system's.
typedef std::unique_ptr<CDeviceTree> (*DeviceTreeFactory)();
void SetDeviceTreeFactory(DeviceTreeFactory factory);

// Results of EjectMatchingDevice.
enum {
  EJECT_DONE = 0,
  EJECT_NO_FUNCTIONS = 3,
  EJECT_NOT_FOUND = 4,
  EJECT_NOT_REMOVABLE = 5,
  EJECT_PROBLEM = 6,
  EJECT_NO_ROOT = 13,
  EJECT_REQUEST_FAILED_RESULT = 14,
  EJECT_VETOED = 15,
};

// Compares upper-cased; a "*" in the pattern matches the rest of the text,
// otherwise both must end together.
bool MatchDeviceText(const wxString& text, const wxString& pattern);

// Walks the tree depth first and ejects the device chosen for the first node
// whose id (or, with byFriendlyName, friendly name when it has one) matches
// the pattern. The walk reports what it does on the output ("Ejecting ...",
// "ok.", "FAILED (r,v)", "... not removable!"); with an empty pattern it lists
// the removable devices. count gets the number of matches, code the veto type
// or failure code with results 6, 14 and 15.
int EjectMatchingDevice(CDeviceTree& tree, const wxString& pattern, bool byFriendlyName, int* count,
                        int* code, FILE* output = stdout);

// The device of the volume mounted at root (its mount table source, such as
// "/dev/sdb1"); false when no such mount or no device behind it.
bool GetDeviceIdForDrive(const wxString& root, wxString& id);
bool GetDeviceIdForDriveFrom(const std::string& mountInfoText, const wxString& root, wxString& id);

// Ejects the removable device behind the volume mounted at root.
bool EjectDrive(const wxString& root);

// Gives the volume mounted at root a new label through the desktop's disk
// service (udisks2 on the system bus, which asks polkit whether this user
// may). False, with the reason in *error, when no device is behind the
// volume, the service is not there, or it refuses.
bool SetVolumeLabel(const wxString& root, const wxString& label, wxString* error);
// Tests put a setter of their own in place of the service; null restores it.
typedef bool (*VolumeLabelSetter)(const wxString& root, const wxString& label, wxString* error);
void SetVolumeLabelSetter(VolumeLabelSetter setter);
