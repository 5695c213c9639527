// The prompt's services as the running program provides them: the pane's
// folder changes, the external-program runner and the module's temporary
// folder. Kept apart from the prompt so that the prompt itself links without
// the panes.
#include "app/prompt.h"

#include "app/externalprogs.h"
#include "app/module.h"
#include "app/spawn.h"
#include "helpers/stdpaths.h"
#include "panes/pane.h"

void InstallPromptPaneServices() {
  PromptServices& services = GetPromptServices();
  services.goToDirectory = [](CPane* pane, const wxString& path) {
    bool showErrors = true;
    return pane && pane->GoToDirectory(path, &showErrors);
  };
  services.changeDirectory = [](CPane* pane, const wxString& path) {
    return pane && pane->ChangeDirectory(path);
  };
  services.collectDiskPaths = [](CPane* pane, wxArrayString& folders) {
    if (pane) pane->CollectDiskPaths(folders);
  };
  services.paneWindow = [](CPane* pane) -> wxWindow* { return pane; };
  services.runCommandLine = [](const wxString& line, const wxString& spawnBase,
                               const wxArrayString& folders) {
    return RunCommandLine(line, spawnBase, folders);
  };
  services.openWithShell = [](const wxString& folder) { return OpenWithShell(folder); };
  services.tempDir = [] {
    wxOrviskModule* module = GetModule();
    const wxString folder = module ? GetFolderPath(module->GetTempDir()) : wxString();
    return folder.empty() ? GetProgramTempFolder() : folder;
  };
}
