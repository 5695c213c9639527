/*
 * Implements documents that load from and save to streams, views that may have a working window
 * inside their frame, and helpers that walk the toolkit's lists of documents, views and templates.
 * A save runs from DoSaveDocument through SaveToStream into memory and then through
 * WriteDocumentFile to the disk, so the target file is opened only once all bytes exist. Modify
 * and OnChangeFilename keep the frame title in step with the modified flag. Closing changes the
 * lists being walked, so the closing helpers ask first and then take the lists apart from the
 * head.
 */
#include "helpers/docview.h"

#include <memory>
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/window.h>

#include "filesystem/vfs.h"
#include "helpers/smallwin.h"
#include "platform/fsname.h"

namespace {

// Documents reach the disk through one process-wide context of the
// file-system library; it is made on first use and ends with the program.
struct DocumentDisk {
  vfs_context* context = nullptr;
  ~DocumentDisk() { vfs_context_destroy(&context); }
};

vfs_fs* DocumentDiskFs() {
  static DocumentDisk disk;
  // A context that could not be made stays null, so the next call tries again rather than failing
  // for the rest of the run.
  if (!disk.context) disk.context = vfs_context_create(nullptr);
  return disk.context ? disk.context->root : nullptr;
}

// Saving through a symbolic link writes the file it points at, so that the
// link survives the replacement of the file.
wxString ResolveSaveTarget(const wxString& path) {
  wxFileName name(path);
  name.MakeAbsolute();
  std::string native = pvx_name_to_native(name.GetFullPath().wc_str());
  if (native.empty()) return name.GetFullPath();
  // realpath fails for a file that does not exist yet, the usual case for a new document; the
  // absolute path is then used as it is. On success it returns an allocated buffer, which is freed
  // below once it has been converted.
  char* real = realpath(native.c_str(), nullptr);
  if (!real) return name.GetFullPath();
  std::wstring wide = pvx_name_from_native(real);
  free(real);
  return wide.empty() ? name.GetFullPath() : wxString(wide);
}

}  // namespace

bool WriteDocumentFile(const wxString& path, const void* data, size_t size) {
  vfs_fs* disk = DocumentDiskFs();
  if (!disk || path.empty()) return false;
  wxString target = ResolveSaveTarget(path);
  vfs_file* file = disk->type->open_file(disk, target.wc_str(), VFS_MODE_NEW, nullptr);
  if (!file) return false;
  // An empty document skips the write, so data may be null when size is 0. A short write counts as
  // a failure.
  bool ok = size == 0 || file->ops->write(file, data, size) == size;
  // The error operation is optional for a file, hence the test for null before the call.
  if (ok && file->ops->error && file->ops->error(file) != 0) ok = false;
  if (!ok) {
    // The disk driver keeps the old file when the new one is incomplete.
    file->ops->close(&file);
    return false;
  }
  // Closing is part of the save: the file counts as written only when close returns 0, even if all
  // writes went well.
  return file->ops->close(&file) == 0;
}

// ---- wxDocumentEx ----------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(wxDocumentEx, wxDocument);

wxDocumentEx::wxDocumentEx() {}

wxDocumentEx::~wxDocumentEx() {}

// Setting the state it already has returns early and leaves the title alone. Only the first view
// is told; NotifyViews is the one that reaches all of them.
void wxDocumentEx::Modify(bool modified) {
  if (modified == m_documentModified) return;
  m_documentModified = modified;
  // The frame title gains or loses its "*" at once.
  if (wxView* view = GetFirstView()) view->OnChangeFilename();
}

void wxDocumentEx::NotifyViews(bool notify) {
  if (!notify) return;
  for (wxList::compatibility_iterator node = m_documentViews.GetFirst(); node;
       node = node->GetNext())
    static_cast<wxView*>(node->GetData())->OnChangeFilename();
}

// The base versions of loading and saving fail, so a derived class must override each direction it
// supports; otherwise DoOpenDocument and DoSaveDocument return false.
bool wxDocumentEx::LoadFromStream(const wxFileName&, wxInputStream&) { return false; }

bool wxDocumentEx::SaveToStream(wxOutputStream&) { return false; }

void wxDocumentEx::SetFilenameAndNotify(const wxString& path, bool notify) {
  // The false keeps SetFilename from telling the views itself, so that notify alone decides
  // whether they hear of the change.
  SetFilename(path, false);
  NotifyViews(notify);
}

// Without a file of its own, the document gets the name it would have: the folder, when one is
// set, plus the title. Folder "/home/docs" and title "notes.txt" give "/home/docs/notes.txt".
wxFileName wxDocumentEx::GetDocumentFileName() const {
  if (!m_documentFile.empty()) return wxFileName(m_documentFile);
  wxFileName name;
  if (!m_folder.empty()) name.AssignDir(m_folder);
  name.SetFullName(GetTitle());
  return name;
}

bool wxDocumentEx::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  // The toolkit's OnNewDocument stores the generated title as the file name too. Clearing it keeps
  // the title but leaves the document without a file, so GetDocumentFileName falls back to folder
  // and title.
  SetFilenameAndNotify(wxString(), false);
  return true;
}

bool wxDocumentEx::Close() {
  // Remembered before closing, since the question about unsaved changes can take the focus away.
  // It is given back only when the document stays open; after a successful close the window may no
  // longer exist.
  wxWindow* focus = wxWindow::FindFocus();
  bool closed = wxDocument::Close();
  if (!closed && focus) focus->SetFocus();
  return closed;
}

bool wxDocumentEx::DoOpenDocument(const wxString& path) {
  wxFileInputStream stream(path);
  if (!stream.IsOk()) return false;
  return LoadFromStream(wxFileName(path), stream);
}

bool wxDocumentEx::DoSaveDocument(const wxString& path) {
  wxMemoryOutputStream buffer;
  // Everything is written to memory first. If SaveToStream fails halfway, the function returns
  // before the file on disk is touched.
  if (!SaveToStream(buffer) || !buffer.IsOk()) return false;
  const wxStreamBuffer* bytes = buffer.GetOutputStreamBuffer();
  return WriteDocumentFile(path, bytes->GetBufferStart(), static_cast<size_t>(buffer.GetLength()));
}

bool wxDocumentEx::Revert() {
  int answer = wxMessageBox(_("Discard changes and reload the last saved version?"),
                            wxTheApp->GetAppDisplayName(), wxYES_NO | wxCANCEL | wxICON_QUESTION,
                            GetDocumentWindow());
  if (answer != wxYES) return false;
  // The reload comes before the flag is cleared: if it fails, the document still counts as
  // modified. Clearing it afterwards also undoes any modified mark set while loading. The views
  // are redrawn last, from the new content.
  if (!DoOpenDocument(GetFilename())) return false;
  Modify(false);
  UpdateAllViews();
  return true;
}

// True means that closing may go on. Yes gives the result of Save, so a failed or cancelled save
// keeps the document open; No clears the flag, so the same changes are not asked about again.
bool wxDocumentEx::OnSaveModified() {
  if (!IsModified()) return true;
  wxString message =
      wxString::Format(_("Do you want to save changes to %s?"), GetUserReadableName());
  int answer = wxMessageBox(message, wxTheApp->GetAppDisplayName(),
                            wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE, GetDocumentWindow());
  switch (answer) {
    case wxYES: return Save();
    case wxNO: Modify(false); return true;
    case wxCANCEL: return false;
    default: return true;
  }
}

wxView* wxDocumentEx::FindViewByWindow(wxWindow* window) const {
  for (wxList::compatibility_iterator node = m_documentViews.GetFirst(); node;
       node = node->GetNext()) {
    // The cast gives null for views of other classes, which have no working window and are passed
    // over.
    wxViewEx* view = wxDynamicCast(node->GetData(), wxViewEx);
    if (view && view->GetWindow() == window) return view;
  }
  return nullptr;
}

wxView* wxDocumentEx::FindViewByClass(wxClassInfo* info) const {
  for (wxList::compatibility_iterator node = m_documentViews.GetFirst(); node;
       node = node->GetNext()) {
    wxView* view = static_cast<wxView*>(node->GetData());
    // The class must be exactly this one; a view of a derived class does not match.
    if (view->GetClassInfo() == info) return view;
  }
  return nullptr;
}

// Destroys the working windows only; the views are not deleted and stay in the document's list.
void wxDocumentEx::DestroyViewWindows() {
  for (wxList::compatibility_iterator node = m_documentViews.GetFirst(); node;
       node = node->GetNext()) {
    wxViewEx* view = wxDynamicCast(node->GetData(), wxViewEx);
    if (view && view->GetWindow()) view->GetWindow()->Destroy();
  }
}

// Works in two passes. The first asks each view and deletes nothing, so a refusal by the third of
// three views leaves all three in place. When the event cannot be vetoed, refusals are ignored.
// The second pass then deletes the views.
bool wxDocumentEx::CloseAllViews(wxCloseEvent& event) {
  for (wxList::compatibility_iterator node = m_documentViews.GetFirst(); node;
       node = node->GetNext()) {
    wxView* view = static_cast<wxView*>(node->GetData());
    if (!view->Close(false) && event.CanVeto()) {
      event.Veto();
      return false;
    }
  }
  for (;;) {
    wxList::compatibility_iterator node = m_documentViews.GetFirst();
    if (!node) break;
    // Worked out before the delete: deleting a view takes it off the list, and deleting the last
    // one can delete the document, and the list with it. For the same reason each round starts
    // again from the head.
    bool last = !node->GetNext();
    wxView* view = static_cast<wxView*>(node->GetData());
    view->Activate(false);
    delete view;
    if (last) break;  // the document may be gone now
  }
  return true;
}

// ---- wxViewEx --------------------------------------------------------------

wxIMPLEMENT_CLASS(wxViewEx, wxView);

// Menu commands and their update events go to the working window first, so a focused editor or
// canvas can answer them before the document does. Whatever it does not handle, and events of
// other types, take the toolkit's usual way.
bool wxViewEx::TryBefore(wxEvent& event) {
  wxEventType type = event.GetEventType();
  if (m_window && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)) {
    // Only the working window itself: its parents (the frame) would hand
    // the event back to the document manager and so to this view.
    wxPropagationDisabler noPropagation(event);
    if (m_window->GetEventHandler()->ProcessEventLocally(event)) return true;
  }
  return wxView::TryBefore(event);
}

void wxViewEx::OnChangeFilename() {
  wxWindow* frame = GetFrame();
  wxDocument* document = GetDocument();
  // A view may be told of a change before its frame or document is set; there is no title to write
  // then.
  if (!frame || !document) return;
  wxString title = document->GetUserReadableName();
  if (document->IsModified()) title += "*";
  frame->SetLabel(title);
}

// ---- wxDocTemplateEx -------------------------------------------------------

wxIMPLEMENT_CLASS(wxDocTemplateEx, wxDocTemplate);

wxDocTemplateEx::wxDocTemplateEx(wxDocManager* manager, const wxString& description,
                                 const wxString& filter, const wxString& dir, const wxString& ext,
                                 const wxString& docTypeName, const wxString& viewTypeName,
                                 wxClassInfo* docClassInfo, wxClassInfo* viewClassInfo, long flags)
    : wxDocTemplate(manager, description, filter, dir, ext, docTypeName, viewTypeName, docClassInfo,
                    viewClassInfo, flags) {}

bool wxDocTemplateEx::AppendFileSelectorEntry(wxFileSelectorParmArray& entries) {
  // A template without a filter adds no entry, which is not an error.
  if (GetFileFilter().empty()) return true;
  wxString extension = GetDefaultExtension();
  wxString listed = extension;
  // The label keeps the extension as given, while the extension list needs it bare: "*.txt" is
  // shown as "(*.txt)" and listed as "txt".
  listed.Replace("*.", wxString());
  wxArrayString extensions;
  extensions.Add(listed);
  entries.push_back(
      wxFileSelectorParm(wxString::Format("%s %s", GetDescription(), "(" + extension + ")"),
                         wxString(), GetFileFilter(), extensions));
  return true;
}

// ---- free helpers ----------------------------------------------------------

bool ChooseFileForTemplate(wxWindow* parent, wxDocTemplateEx* docTemplate, wxFileName& file) {
  FileDialogParams request;
  request.extension = "*";
  if (file.IsOk()) request.file = file;
  wxFileSelectorParmArray entries;
  docTemplate->AppendFileSelectorEntry(entries);
  AppendAllFilesSelectorEntry(entries);
  std::unique_ptr<wxFileDialog> dialog(CreateFileDialog(parent, request, entries));
  if (!dialog) return false;
  bool chosen = dialog->ShowModal() == wxID_OK;
  // The file is both input and output: a valid name presets the dialog, and a cancelled dialog
  // leaves it unchanged.
  if (chosen) file.Assign(dialog->GetPath());
  return chosen;
}

bool CreateDocumentViews(wxDocument* document, long flags, wxWindow* frame,
                         wxClassInfo* const* viewClasses, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    wxView* view = wxDynamicCast(viewClasses[i]->CreateObject(), wxView);
    if (!view) return false;
    // Document and frame are set before OnCreate, so that the view can use both while it builds
    // its windows. When a later view fails, the ones made before it stay with the document; false
    // does not mean that none exist.
    view->SetDocument(document);
    view->SetFrame(frame);
    if (!view->OnCreate(document, flags)) {
      delete view;
      return false;
    }
  }
  return true;
}

wxView* GetDocumentView(wxDocument* document) {
  if (!document) return nullptr;
  wxDocManager* manager = document->GetDocumentManager();
  // The current view wins only when it shows this document; otherwise the first view is taken,
  // which is null for a document without views.
  wxView* current = manager ? manager->GetCurrentView() : nullptr;
  if (current && current->GetDocument() == document) return current;
  return document->GetFirstView();
}

wxString GetDocumentTitle(const wxDocument* document, bool withStar) {
  wxString title = document->GetTitle();
  if (title.empty()) title = document->GetFilename();
  if (withStar && document->IsModified()) title += "*";
  return title;
}

namespace {

// Only the first view decides; a document whose second view alone is in the frame does not count
// as the frame's.
bool IsDocumentOfFrame(wxDocument* document, wxWindow* frame) {
  wxView* view = document->GetFirstView();
  return view && view->GetFrame() == frame;
}

}  // namespace

bool CloseDocumentsOfFrame(wxDocManager* manager, wxWindow* frame) {
  for (wxList::compatibility_iterator node = manager->GetDocuments().GetFirst(); node;
       node = node->GetNext()) {
    wxDocument* document = static_cast<wxDocument*>(node->GetData());
    // This pass only asks: Close lets the user save or refuse but leaves the document in the
    // manager's list, so walking on is possible. The first refusal stops everything before any
    // document is removed.
    if (IsDocumentOfFrame(document, frame) && !document->Close()) return false;
  }
  // A document that still refuses is skipped; the scan restarts from the
  // head after each close because closing changes the list.
  wxList skipped;
  for (;;) {
    wxDocument* next = nullptr;
    for (wxList::compatibility_iterator node = manager->GetDocuments().GetFirst(); node;
         node = node->GetNext()) {
      wxDocument* document = static_cast<wxDocument*>(node->GetData());
      if (!skipped.Member(document) && IsDocumentOfFrame(document, frame)) {
        next = document;
        break;
      }
    }
    if (!next) break;
    // Without the skipped list a refusing document would be found again on each scan and the loop
    // would not end. With A refusing and B closing, A is skipped, B is closed on the second scan,
    // and the third finds nothing. The result is true even then.
    if (!manager->CloseDocument(next, false)) skipped.Append(next);
  }
  return true;
}

wxDocTemplate* FindTemplateForDocClass(wxDocManager* manager, wxClassInfo* info) {
  for (wxList::compatibility_iterator node = manager->GetTemplates().GetFirst(); node;
       node = node->GetNext()) {
    wxDocTemplate* docTemplate = static_cast<wxDocTemplate*>(node->GetData());
    if (docTemplate->GetDocClassInfo() == info) return docTemplate;
  }
  return nullptr;
}

wxDocument* CreateEmptyDocument(wxDocTemplate* docTemplate) {
  wxDocument* document = docTemplate->CreateDocument(wxString(), 0);
  // Null when the template could not make a document, and the caller receives that null.
  if (document) document->SetDocumentName(docTemplate->GetDocumentName());
  return document;
}

size_t CountTemplateDocuments(wxDocManager* manager, wxDocTemplate* docTemplate) {
  size_t count = 0;
  for (wxList::compatibility_iterator node = manager->GetDocuments().GetFirst(); node;
       node = node->GetNext()) {
    wxDocument* document = static_cast<wxDocument*>(node->GetData());
    // A null template counts all open documents.
    if (!docTemplate || document->GetDocumentTemplate() == docTemplate) ++count;
  }
  return count;
}

bool RemoveTemplateDocuments(wxDocManager* manager, wxDocTemplate* docTemplate) {
  for (wxList::compatibility_iterator node = manager->GetDocuments().GetFirst(); node;) {
    wxDocument* document = static_cast<wxDocument*>(node->GetData());
    // Stepped on before the removal, which destroys the node of the removed document.
    // RemoveDocument only takes the document off the manager's list and does not delete it.
    node = node->GetNext();
    if (document->GetDocumentTemplate() == docTemplate) manager->RemoveDocument(document);
  }
  manager->DisassociateTemplate(docTemplate);
  return true;
}
