// Loading the options record (and the few module values that live beside it)
// from the settings store at start-up, and saving it back. The central
// module's start-up step and its save call these with its own members.
#pragma once

#include <functional>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/drivefolders.h"
#include "core/options.h"
#include "filesystem/vfs_fs.h"

class wxConfigBase;
struct vfs_context;

struct HotKeySetting {
  int modifiers = 6;
  int keyCode = 13;
  bool registered = false;
};

struct StoredFavorite {
  wxString folder;
  wxString alias;
};

// A packer plug-in's module file name and default extension (save only).
struct PackerExtension {
  wxString module;
  wxString extension;
};

// Where the two debug passwords come from and go to. They are never written
// to the settings store: by default they live in the desktop's secret store
// (nothing is kept where none runs). A password the user cleared is
// removed, so that it does not come back at the next start.
struct PasswordKeeper {
  std::function<bool(const wxString& name, wxString& value)> lookup;
  std::function<bool(const wxString& name, const wxString& value)> store;
  std::function<bool(const wxString& name)> remove;
};
PasswordKeeper SecretStorePasswordKeeper();
// Reads the kept passwords into the record. Loading the options with a
// keeper that has no lookup leaves them to this call: the program asks the
// desktop's store (over D-Bus, which may first have to start a bus or a
// service) only when a password is needed, never on the way to its window.
void ReadKeptPasswords(COptions& options, const PasswordKeeper& keeper);

// The module's values that load and save carry besides the record.
struct OptionsModuleState {
  vfs_context* context = nullptr;  // gets the display separator; may be null
  wxDateTime sessionStart;         // now, set by the caller
  wxDateTime firstSessionToday;    // starts as sessionStart
  wxString timeServer;
  HotKeySetting hotKey;
  bool firstRun = false;
  bool hostIcons = true;  // mirrored for the art lookup
  int packer7zStream = 0;
  std::vector<StoredFavorite> favorites;
  WorkDirMap workDirs;
  std::vector<PackerExtension> packerExtensions;
  // The switch of each driver row as read; rows whose driver is not part of
  // this build keep it, so that it is saved back unchanged.
  int driverSwitches[VFS_DRIVER_COUNT];
  PasswordKeeper passwords = SecretStorePasswordKeeper();
  OptionsModuleState();
};

// Reads every option; a missing entry keeps the current value. Always true.
bool LoadOptions(wxConfigBase* config, COptions& options, OptionsModuleState& state);
// Writes every option into the configuration.
void SaveOptions(wxConfigBase* config, const COptions* options, const OptionsModuleState& state);

// Colour sets "Normal", "Focus", "Selected" of a scheme, stopping at the
// first that fails.
bool ReadSchemeColourSets(wxConfigBase* config, ColorScheme& scheme);
bool WriteSchemeColourSets(wxConfigBase* config, const ColorScheme& scheme);
// An empty folder becomes the standard folder of the kind (made when
// missing); when that does not exist either, the program's folder.
void SetFolderOrDefault(wxFileName& folder, int kind);
