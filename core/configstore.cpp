#include "core/configstore.h"

#include <wx/config.h>
#include <wx/fileconf.h>

#include "core/coreutils.h"
#include "helpers/configfile.h"

namespace {

// Settings files may hold private folders and histories: only the user reads them.
void MakeFolderFor(const wxFileName& file) {
  if (!file.IsOk()) return;
  const wxString folder = file.GetPath();
  // Missing parent folders are created too; a folder that already exists keeps its permissions.
  if (!folder.empty() && !wxFileName::DirExists(folder))
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
}

wxFileConfig* OpenFile(const wxFileName& file) {
  MakeFolderFor(file);
  return CreateFileConfig(file, 0077);
}

}  // namespace

wxFileName BuildConfigFileName(int kind, bool plainName) {
  wxFileName name = GetConfigFileName(kind);
  if (!name.IsOk() || name.GetFullName().empty()) return wxFileName();
  // The suffix follows the extension, so "a.ini" becomes "a.ini.bak".
  if (!plainName) name.SetFullName(name.GetFullName() + ".bak");
  return name;
}

bool FindConfigFile(wxFileName* fileName, bool plainName) {
  for (int kind = 0; kind < 2; ++kind) {
    const wxFileName candidate = BuildConfigFileName(kind, plainName);
    if (candidate.IsOk() && candidate.FileExists()) {
      // The caller's name stays untouched when no file is found.
      if (fileName) *fileName = candidate;
      return true;
    }
  }
  return false;
}

void BackupConfigFiles() {
  for (int kind = 0; kind < 2; ++kind) {
    const wxFileName plain = BuildConfigFileName(kind, true);
    if (!plain.IsOk() || !plain.FileExists()) continue;
    const wxFileName backup = BuildConfigFileName(kind, false);
    // The rename below is told not to overwrite, so an older backup left in place would make it
    // fail.
    if (backup.FileExists()) wxRemoveFile(backup.GetFullPath());
    wxRenameFile(plain.GetFullPath(), backup.GetFullPath(), false);
  }
}

wxFileName GetRegistryStandInFileName() {
  const wxFileName user = GetConfigFileName(0);
  if (!user.IsOk() || user.GetPath().empty()) return wxFileName();
  wxFileName name(user.GetPath(), wxEmptyString);
  name.AppendDir("registry");
  name.AppendDir(GetVersionString(VERSION_COMPANY));
  wxString title = GetAppTitle(APP_TITLE_REGISTRY);  // "<application>\<version key>"
  const wxString version = title.AfterLast('\\');
  name.AppendDir(title.BeforeLast('\\'));
  // The name and extension are set separately, so a version key with a dot stays whole: "1.2"
  // gives "1.2.ini".
  name.SetName(version);
  name.SetExt("ini");
  return name;
}

wxString GetConfigLocationText(int kind) {
  if (kind == 0) {
    wxFileName file;
    if (!FindConfigFile(&file, true)) file = BuildConfigFileName(0, true);
    return file.GetFullPath();
  }
  if (kind == 1) return GetRegistryStandInFileName().GetFullPath();
  return wxString();
}

void PrepareConfig(wxConfigBase* config) {
  if (!config) return;
  config->SetRecordDefaults(true);
  config->SetExpandEnvVars(false);
}

ConfigStore::~ConfigStore() { Close(); }

bool ConfigStore::Choose() {
  wxFileName file;
  if (FindConfigFile(&file, true))
    Set(CONFIG_STORE_INI, OpenFile(file));
  else
    Create(CONFIG_STORE_REGISTRY);
  return true;
}

void ConfigStore::Create(int mode) {
  if (mode == CONFIG_STORE_REGISTRY)
    Set(CONFIG_STORE_REGISTRY, OpenFile(GetRegistryStandInFileName()));
  else
    Set(mode, OpenFile(GetConfigFileName(0)));
}

void ConfigStore::Set(int mode, wxConfigBase* config) {
  mode_ = mode;
  wxConfigBase* previous = wxConfigBase::Set(config);
  // The former global configuration is usually config_ itself. The next line deletes config_ just
  // when it was not the global one, so neither object is deleted twice.
  if (previous && previous != config) delete previous;
  if (config_ && config_ != previous && config_ != config) delete config_;
  PrepareConfig(config);
  config_ = config;
}

bool ConfigStore::Switch(int mode, const std::function<void(wxConfigBase*)>& save) {
  Create(mode);
  // The former store is already deleted here, so save has to write from values held elsewhere.
  if (save) save(config_);
  config_->Flush();
  if (mode == CONFIG_STORE_REGISTRY) BackupConfigFiles();
  return true;
}

void ConfigStore::Close() {
  if (!config_) return;
  // Get(false) keeps wxWidgets from creating a default configuration just to answer the question.
  if (wxConfigBase::Get(false) == config_) wxConfigBase::Set(nullptr);
  delete config_;
  config_ = nullptr;
}
