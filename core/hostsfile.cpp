#include "core/hostsfile.h"

#include <unistd.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "helpers/winplacement.h"
#include "platform/fsname.h"

wxString GetHostsFilePath() { return "/etc/hosts"; }

bool OpenSystemFileInEditor(const wxString& fileName, const EditorOpener& opener) {
  if (!opener) return false;
  wxLogNull quiet;
  wxFFileInputStream stream(fileName, "rb");
  if (!stream.IsOk()) return false;
  wxDateTime modified;
  wxFileName(fileName).GetTimes(nullptr, &modified, nullptr);
  // A file only root may change opens read-only, so the editor does not
  // offer a save that can only fail.
  const bool readOnly = access(pvx_name_to_native(fileName.wc_str()).c_str(), W_OK) != 0;
  return opener(fileName, stream, readOnly, modified);
}

void PostExitNow() {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (top) PostCommandEvent(top, wxEVT_MENU, XRCID("exitnow"));
}
