#include "tools/updatecheck.h"

#include <cstdlib>

#include <wx/filename.h>
#include <wx/utils.h>

#include "core/companion.h"
#include "core/coreutils.h"
#include "core/module.h"
#include "core/startup.h"
#include "tools/buildtime.h"

wxIMPLEMENT_DYNAMIC_CLASS(CUpdatePanel, CUpdatePanelBase);

namespace {

// The release whose time is the companion library's, by its name in the
// update document.
const char kExtensionRelease[] = "Extension library";

}  // namespace

wxString MakeUpdateAddress(const wxString& website) {
  return wxString::Format("%s/download/version.xml", website);
}

wxString GetUpdateWebsite() {
  const char* test = IsStartupTestMode() ? std::getenv("PVX_TEST_WEBSITE") : nullptr;
  return test ? wxString::FromUTF8(test) : GetVersionString(VERSION_WEBSITE);
}

CUpdatePanel::CUpdatePanel() {
  // The site's answer may take its time; the window goes on meanwhile.
  SetCheckTimeout(120);
}

void CUpdatePanel::InitUpdateLink() {
  if (wxWindow* button = FindWindow("download"))
    button->SetToolTip(MakeUpdateAddress(GetUpdateWebsite()));
}

void CUpdatePanel::CheckForUpdates() {
  const time_t built = GetProgramBuildTime();
  CheckForUpdatesAt(GetUpdateAddress(), GetAppTitle(0),
                    built == -1 ? wxDateTime() : wxDateTime(built));
}

wxDateTime CUpdatePanel::GetInstalledTime(const UpdateRelease& release,
                                          const wxDateTime& installed) const {
  if (release.label != kExtensionRelease) return installed;
  // The companion library is a shared object: its file's time is its build's.
  wxOrviskModule* module = GetModule();
  CompanionLibrary* companion = module ? module->GetCompanion() : nullptr;
  if (!companion || !companion->IsLoaded() || companion->GetPath().empty()) return wxDateTime();
  const wxFileName file(companion->GetPath());
  return file.FileExists() ? file.GetModificationTime() : wxDateTime();
}
