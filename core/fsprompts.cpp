#include "core/fsprompts.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "core/coreutils.h"
#include "core/messages.h"
#include "filesystem/vfs_archive.h"

int ConfirmSaveChanges(const wchar_t* name) {
  const wxString text = wxString::Format(GetMessageText(233), wxString(name ? name : L""));
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return wxMessageBox(text, GetAppName(), wxYES_NO | wxICON_QUESTION, parent) == wxYES ? 1 : 0;
}

void InstallFileSystemPrompts() { g_vfsSaveChangesPrompt = ConfirmSaveChanges; }
