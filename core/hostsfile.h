// The hosts file in the internal editor and the tray's "exit now" request.
// The start-up entry is with the shortcuts (app/shortcuts.h).
#pragma once

#include <functional>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/module.h"

class wxInputStream;
class wxWindow;

// The system's hosts file: "/etc/hosts".
wxString GetHostsFilePath();
// Opens the hosts file in the module's internal editor; false (nothing
// shown) when it cannot be read or there is no module.
inline bool EditHostsFile();
// The steps behind it, for any file: opened for reading, its modification
// time read, then handed to the opener, read-only unless this user may write
// the file. False when it cannot be opened or the opener opened nothing.
typedef std::function<bool(const wxString& fileName, wxInputStream& stream, bool readOnly,
                           const wxDateTime& modified)>
    EditorOpener;
bool OpenSystemFileInEditor(const wxString& fileName, const EditorOpener& opener);

// Posts "exitnow" to the application's top window; it is handled after the
// current event.
void PostExitNow();

inline bool EditHostsFile() {
  wxOrviskModule* module = GetModule();
  return module && OpenSystemFileInEditor(
                       GetHostsFilePath(), [module](const wxString& fileName, wxInputStream& stream,
                                                    bool readOnly, const wxDateTime& modified) {
                         const long time =
                             modified.IsValid() ? static_cast<long>(modified.GetTicks()) : 0;
                         return module->OpenInEditor(fileName, &stream, readOnly ? 1 : 0, time, 0,
                                                     0, false, -1) != nullptr;
                       });
}
