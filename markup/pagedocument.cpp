/*
 * Saves a document whose model can give a reason for refusing. The source is encoded into memory
 * first and reaches the file only when that succeeded, so a text the encoding cannot hold leaves
 * the file as it was. Both kinds of failure end in one message box.
 */
#include "markup/pagedocument.h"

#include <cerrno>
#include <cstring>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>

#include "markup/mvc.h"
#include "markup/texteditor.h"

wxIMPLEMENT_ABSTRACT_CLASS(PageDocument, ControllerDocument);

bool PageDocument::DoSaveDocument(const wxString& path) {
  TextController* controller = GetTextController();
  TextModel* model = controller ? controller->GetTextModel() : nullptr;
  auto* refusal = dynamic_cast<SaveRefusal*>(model);
  // The cast of a null model is null too, so a missing controller, a missing model and a model
  // without reasons all take the base class's save; below, the controller is known to exist.
  if (!refusal) return ControllerDocument::DoSaveDocument(path);
  // A change still waiting for its quiet second reaches the model first;
  // what is written is the editor's text either way.
  if (TextEditor* editor = controller->GetEditor())
    if (editor->GetChangeHandler()) editor->GetChangeHandler()->Flush();
  wxMemoryOutputStream buffer;
  wxString error;
  bool ok = controller->SaveSource(buffer);
  if (!ok) {
    error = refusal->GetLastSaveError();
  } else {
    const wxStreamBuffer* bytes = buffer.GetOutputStreamBuffer();
    // Cleared so that a stale error from an earlier call is not shown; if it is still 0 after a
    // failure, the message just says "error".
    errno = 0;
    ok = WriteDocumentFile(path, bytes->GetBufferStart(), static_cast<size_t>(buffer.GetLength()));
    if (!ok)
      error = wxString::Format(_("The file could not be written: %s"),
                               errno ? wxString(strerror(errno)) : wxString(_("error")));
  }
  if (!ok) {
    if (error.empty()) error = _("The document could not be saved.");
    wxMessageBox(path + "\n" + error, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                 wxOK | wxICON_ERROR, GetDocumentWindow());
  }
  return ok;
}
