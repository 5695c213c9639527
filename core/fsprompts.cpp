/*
 * Answers the file-system library's callbacks with toolkit message boxes and the file operations'
 * progress dialog. InstallFileSystemPrompts hands the functions over, and both boxes take their
 * parent window from GetQuestionParent. The progress report hangs on the application's context, so
 * that context has to be set before the installation.
 */
#include "core/fsprompts.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include "core/coreutils.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/services.h"
#include "filesystem/vfs_archive.h"

wxWindow* GetQuestionParent() {
  // Top-level windows are listed in order of creation, so walking from the end meets the newest
  // dialog first. One that is being deleted is passed over, as a box must not get a parent that is
  // about to go.
  for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it) {
    auto* dialog = dynamic_cast<wxDialog*>(*it);
    if (dialog && dialog->IsShown() && dialog->IsModal() && !dialog->IsBeingDeleted())
      return dialog;
  }
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

int ConfirmSaveChanges(const wchar_t* name) {
  const wxString text = wxString::Format(GetMessageText(233), wxString(name ? name : L""));
  wxWindow* parent = GetQuestionParent();
  return wxMessageBox(text, GetAppName(), wxYES_NO | wxICON_QUESTION, parent) == wxYES ? 1 : 0;
}

void TellWriteBackFailed(const wchar_t* name, const wchar_t* reason) {
  wxString text = wxString::Format(GetMessageText(321), wxString(name ? name : L""));
  if (reason && *reason) text << L"\n" << reason;
  // A release on a worker's thread tells it once the main thread is free:
  // the news needs no answer, and the toolkit is used on one thread only.
  auto show = [text] {
    wxWindow* parent = GetQuestionParent();
    wxMessageBox(text, GetAppName(), wxOK | wxICON_ERROR, parent);
  };
  // The lambda holds its own copy of the text, since name and reason may be gone by the time a
  // queued call runs.
  if (wxIsMainThread())
    show();
  else if (wxTheApp)
    wxTheApp->CallAfter(show);
}

int ReportExtractProgress(uint64_t /*chunk*/, uint64_t done, uint64_t total, const wchar_t* source,
                          const wchar_t* target, void* /*user*/) {
  if (!wxIsMainThread()) return 1;
  return Service<CFileOpServices>().UpdateExtractProgress(
             done, total, wxString(source ? source : L""), wxString(target ? target : L""))
             ? 1
             : 0;
}

void InstallFileSystemPrompts() {
  vfs_set_save_changes_prompt(ConfirmSaveChanges);
  vfs_set_write_back_failed(TellWriteBackFailed);
  if (vfs_context* context = GetFileSystemContext()) {
    context->extract_progress = ReportExtractProgress;
    context->extract_progress_user = nullptr;
  }
}
