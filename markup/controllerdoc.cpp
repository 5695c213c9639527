/*
 * Connects a document of the document/view framework to a controller, whose model does the loading
 * and whose editor or model supplies what is saved. Loading passes a stream to the controller's
 * model. Saving first collects all the bytes in memory and then writes them to disk, and
 * m_saveError carries the reason for a failure from the first step to the message box at the end.
 * The controller must be set before a load or save can succeed, as both fail without one.
 */
#include "markup/controllerdoc.h"

#include <cerrno>
#include <cstring>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/wfstream.h>

#include "markup/mvc.h"
#include "markup/texteditor.h"

wxIMPLEMENT_ABSTRACT_CLASS(ControllerDocument, wxDocumentEx);
wxIMPLEMENT_ABSTRACT_CLASS(ControllerView, wxViewEx);

ControllerDocument::ControllerDocument() = default;

// The document owns its payload but not the controller, which is left alone here.
ControllerDocument::~ControllerDocument() { delete m_payload; }

void ControllerDocument::SetController(int pathFormat, ControllerBase* controller) {
  m_pathFormat = pathFormat;
  m_controller = controller;
}

// Null when no controller is set or it is of another kind; SaveToStream then saves through the
// plain model.
TextController* ControllerDocument::GetTextController() const {
  return dynamic_cast<TextController*>(m_controller);
}

wxWindow* ControllerDocument::GetDocumentWindow() const {
  if (m_controller && m_controller->GetParentWindow()) return m_controller->GetParentWindow();
  return wxDocumentEx::GetDocumentWindow();
}

bool ControllerDocument::SaveAs() {
  wxString name = GetFilename();
  if (!AskSaveFileName(name) || name.empty()) return false;
  return SaveAsPath(name);
}

// The default extension is added only to a name without one: with "txt" as default, "notes"
// becomes "notes.txt" and "notes.md" stays.
bool ControllerDocument::SaveAsPath(const wxString& name) {
  if (name.empty()) return false;
  wxFileName file(name);
  if (file.GetExt().empty() && !m_defaultExtension.empty()) file.SetExt(m_defaultExtension);
  const wxString path = file.GetFullPath();
  // The file name, title and history change only after a successful write, so a failed save leaves
  // the document tied to its old file.
  if (!OnSaveDocument(path)) return false;
  SetFilename(path, true);
  SetTitle(file.GetFullName());
  if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(path);
  return true;
}

bool ControllerDocument::Revert() {
  const int answer = wxMessageBox(_("Discard changes and reload the last saved version?"),
                                  wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                                  wxYES_NO | wxCANCEL | wxICON_QUESTION, GetDocumentWindow());
  // No and Cancel both end here, before anything is reloaded.
  if (answer != wxYES) return false;
  wxString title;
  if (LoadFile(GetFilename(), &title) != 1) return false;
  if (!title.empty()) SetTitle(title);
  Modify(false);
  UpdateAllViews();
  return true;
}

bool ControllerDocument::LoadFromStream(const wxFileName& fileName, wxInputStream& stream) {
  ModelBase* model = m_controller ? m_controller->GetModel() : nullptr;
  return model && model->Load(fileName.GetFullPath(), stream);
}

bool ControllerDocument::SaveToStream(wxOutputStream& stream) {
  // Cleared first so that DoSaveDocument can't show the reason of an earlier failure; if it stays
  // empty, a general message is used.
  m_saveError.clear();
  TextController* controller = GetTextController();
  if (!controller) {
    ModelBase* model = m_controller ? m_controller->GetModel() : nullptr;
    return model && model->Save(stream);
  }
  // A change still waiting for its quiet second reaches the model (and the
  // canvas) first; what is written is the editor's text either way.
  if (TextEditor* editor = controller->GetEditor())
    if (editor->GetChangeHandler()) editor->GetChangeHandler()->Flush();
  TextModel* model = controller->GetTextModel();
  if (!model) return false;
  if (!controller->SaveSource(stream)) {
    m_saveError = wxString::Format(
        _("The text holds characters that the file's encoding (%s) cannot store."),
        model->GetEncoding().empty() ? wxString(_("system")) : model->GetEncoding());
    return false;
  }
  return true;
}

bool ControllerDocument::DoOpenDocument(const wxString& path) {
  return LoadFile(path, nullptr) == 1;
}

bool ControllerDocument::DoSaveDocument(const wxString& path) {
  // An encoding failure shows up while filling this buffer, before the file at the path is
  // touched.
  wxMemoryOutputStream buffer;
  bool ok = SaveToStream(buffer) && buffer.IsOk();
  if (ok) {
    const wxStreamBuffer* bytes = buffer.GetOutputStreamBuffer();
    // Zeroed so that an error left by an earlier call isn't reported as the cause of this one.
    errno = 0;
    // Written beside the file and put in place only when complete.
    ok = WriteDocumentFile(path, bytes->GetBufferStart(), static_cast<size_t>(buffer.GetLength()));
    if (!ok)
      m_saveError = wxString::Format(_("The file could not be written: %s"),
                                     errno ? wxString(strerror(errno)) : wxString(_("error")));
  }
  if (!ok) {
    if (m_saveError.empty()) m_saveError = _("The document could not be saved.");
    wxMessageBox(path + "\n" + m_saveError, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                 wxOK | wxICON_ERROR, GetDocumentWindow());
  }
  return ok;
}

// Takes ownership of the payload. Passing the one already held keeps it, while a different one, or
// null, deletes the old.
void ControllerDocument::AttachFile(const wxString& fileName, wxObject* payload) {
  SetFilename(fileName, false);
  if (payload != m_payload) {
    delete m_payload;
    m_payload = payload;
  }
}

// Ownership goes to the caller, and the destructor then has nothing to delete.
wxObject* ControllerDocument::DetachPayload() {
  wxObject* payload = m_payload;
  m_payload = nullptr;
  return payload;
}

void ControllerDocument::OnViewClosed() {
  DestroyViewWindows();
  if (m_controller) m_controller->UpdateLayout();
}

void ControllerDocument::SetReadonly(int mode) {
  wxDocumentEx::SetReadonly(mode);
  // Only mode 1 locks the controller; every other value leaves it editable.
  if (m_controller) m_controller->SetEditable(mode != 1);
}

void ControllerDocument::OnChange(wxCommandEvent& event) {
  Modify(true);
  event.Skip();
}
