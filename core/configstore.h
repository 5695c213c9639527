// The settings store: an INI file (in the user's configuration folder or
// beside the program) or, in place of the registry of other systems, a
// settings file of its own below $XDG_CONFIG_HOME/plenavox/registry/. The
// store is chosen at start-up and can be switched; switching moves every
// setting into the new store.
#pragma once

#include <functional>

#include <wx/filename.h>
#include <wx/string.h>

class wxConfigBase;

enum { CONFIG_STORE_INI = 0, CONFIG_STORE_REGISTRY = 1 };

// Kind 0: the user's INI file; kind 1: the INI file beside the program. With
// plainName clear, ".bak" is appended to the whole name.
wxFileName BuildConfigFileName(int kind, bool plainName);
// The first existing of kind 0 and kind 1; false when neither exists.
bool FindConfigFile(wxFileName* fileName, bool plainName);
// Renames each existing INI file to its ".bak" name (an older backup is
// deleted first). Failures are ignored.
void BackupConfigFiles();
// Kind 0: the INI file in use (or the user's INI file when none exists);
// kind 1: the file that stands in for the registry; others: empty.
wxString GetConfigLocationText(int kind);
// The registry stand-in's file:
// $XDG_CONFIG_HOME/plenavox/registry/<vendor>/<application>/<version key>.ini
wxFileName GetRegistryStandInFileName();

// Applies the settings every store of the program uses: values read with a
// default are written back, and texts are taken literally ("$" is no
// environment variable), so that every text round-trips.
void PrepareConfig(wxConfigBase* config);

// The store in use. The central module holds one; its start-up step calls
// Choose, the options dialog calls Switch.
class ConfigStore {
 public:
  ConfigStore() = default;
  ~ConfigStore();
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  // The user's INI file, else the one beside the program, else the
  // registry stand-in. Always true.
  bool Choose();
  // Mode 1: the registry stand-in; any other mode: the INI store on the
  // default file.
  void Create(int mode);
  // Installs the configuration as the toolkit's global one (deleting the
  // previous one) with the common settings applied; takes ownership.
  void Set(int mode, wxConfigBase* config);
  // Creates a store of the mode, has save write every setting into it and
  // flushes it; moving into the registry stand-in renames the INI files to
  // their ".bak" names so that the next start stays with it.
  bool Switch(int mode, const std::function<void(wxConfigBase*)>& save);
  // Detaches and deletes the configuration (at exit).
  void Close();

  int mode() const { return mode_; }
  wxConfigBase* config() const { return config_; }

 private:
  int mode_ = CONFIG_STORE_INI;
  wxConfigBase* config_ = nullptr;
};
