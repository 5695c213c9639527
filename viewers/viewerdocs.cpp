/*
 * Joins viewer windows to the toolkit's document/view classes, so that a window's content has a
 * document, a view, a template and a file history. RegisterViewerDocTemplates has to run first,
 * because CreateViewerDocument and AddToViewerHistory find their template by document class and do
 * nothing without one. Viewer and document point at each other, and teardown starts from either
 * side: closing the view destroys the window, while ReleaseViewerDocument drops the document and
 * leaves the window. Both cut the links before anything is destroyed.
 */
#include "viewers/viewerdocs.h"

#include <wx/filedlg.h>
#include <wx/stopwatch.h>
#include <wx/wfstream.h>
#include <wx/window.h>

#include "core/messages.h"
#include "core/viewerwindow.h"
#include "helpers/stocktext.h"
#include "viewers/imageviewer.h"
#include "viewers/mediaviewer.h"
#include "viewers/vectorviewer.h"
#include "viewers/viewerprint.h"

wxIMPLEMENT_ABSTRACT_CLASS(ViewerDocument, wxDocumentEx);
wxIMPLEMENT_DYNAMIC_CLASS(ViewerView, wxViewEx);
wxIMPLEMENT_DYNAMIC_CLASS(TextDoc, ViewerDocument);
wxIMPLEMENT_DYNAMIC_CLASS(TextView, ViewerView);
wxIMPLEMENT_DYNAMIC_CLASS(HexDocument, ViewerDocument);
wxIMPLEMENT_DYNAMIC_CLASS(HexView, ViewerView);
wxIMPLEMENT_DYNAMIC_CLASS(ListerDocument, ViewerDocument);
wxIMPLEMENT_DYNAMIC_CLASS(ListerView, ViewerView);

namespace {

// Indexed by viewer kind, so the order must follow the kind values: kind 0 takes message 197, kind
// 1 takes 204. A kind added without a number here would silently get message 0.
const unsigned kKindMessages[VIEWER_KIND_COUNT] = {197, 204, 198, 206, 207, 205,
                                                   209, 210, 213, 208, 214};

}  // namespace

wxString GetViewerKindName(int kind) {
  if (kind < 0 || kind >= VIEWER_KIND_COUNT) return wxString();
  wxString name = GetMessageText(kKindMessages[kind]);
  // The texts can carry the menu mnemonic mark, which would show as a plain character in lists and
  // titles.
  name.Replace("&", "");
  return name;
}

// In edit mode CollectViewerChoices asks this before it offers the Text or Hex entry. Hex is not
// among these kinds, so it is left out there.
bool IsViewerKindEditable(int kind) {
  return kind == VIEWER_KIND_IMAGE || kind == VIEWER_KIND_TEXT || kind == VIEWER_KIND_HTML ||
         kind == VIEWER_KIND_XML;
}

wxString GetViewerKindLabel(int kind, bool capitalised) {
  return wxString::Format(GetMessageText(capitalised ? 203 : 202), GetViewerKindName(kind));
}

wxString GetEditorKindLabel(int kind, bool capitalised) {
  return wxString::Format(GetMessageText(capitalised ? 196 : 195), GetViewerKindName(kind));
}

ViewerDocTemplate::ViewerDocTemplate(wxDocManager* manager, const wxString& description,
                                     const wxString& filter, const wxString& ext,
                                     const wxString& docTypeName, const wxString& viewTypeName,
                                     wxClassInfo* docClassInfo, wxClassInfo* viewClassInfo,
                                     long flags)
    : wxDocTemplateEx(manager, description, filter, wxString(), ext, docTypeName, viewTypeName,
                      docClassInfo, viewClassInfo, flags) {}

void ViewerDocTemplate::AddFileToHistory(const wxString& path) {
  if (path.empty()) return;
  m_history.AddFileToHistory(path);
  // The path goes into two lists, the template's own for this kind of document and the manager's
  // common one.
  if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(path);
}

bool ViewerDocument::DoOpenDocument(const wxString& path) {
  // The viewer does the loading, so a document with no viewer attached fails to open.
  return m_viewer && m_viewer->OpenFile(nullptr, path);
}

bool TextDoc::SaveAs() {
  // The saving interface is looked up on the viewer at run time; a viewer that does not implement
  // it makes the save fail with false.
  auto* saver = dynamic_cast<CDocumentSaver*>(GetViewer());
  return saver && saver->SaveDocumentAs();
}

bool TextDoc::DoSaveDocument(const wxString& path) {
  auto* saver = dynamic_cast<CDocumentSaver*>(GetViewer());
  return saver && saver->SaveDocumentTo(path);
}

bool ViewerView::OnClose(bool) {
  auto* document = dynamic_cast<ViewerDocument*>(GetDocument());
  // A changed document asks first; Cancel keeps the window and the edits.
  if (document && document->IsModified() && !document->OnSaveModified()) return false;
  wxViewerWindow* viewer = document ? document->GetViewer() : nullptr;
  // The viewer pointer is fetched before this link is cut, as it is still needed below to close
  // the window.
  if (document) document->SetViewer(nullptr);
  // The view goes with its window; the toolkit then deletes the document
  // with its last view.
  SetWindow(nullptr);
  if (viewer) CloseViewerWindow(viewer);
  return true;
}

wxPrintout* ViewerView::OnCreatePrintout() {
  auto* document = dynamic_cast<ViewerDocument*>(GetDocument());
  auto* printable = document ? dynamic_cast<CPrintableViewer*>(document->GetViewer()) : nullptr;
  return printable ? printable->CreateViewerPrintout() : nullptr;
}

void RegisterViewerDocTemplates(wxDocManager* manager) {
  // The pointers are not kept: a wxDocTemplate adds itself to its manager, which then owns it.
  new ViewerDocTemplate(manager, GetMessageText(136), "*.txt", "txt",
                        GetViewerKindLabel(VIEWER_KIND_TEXT, true), "text view", CLASSINFO(TextDoc),
                        CLASSINFO(TextView));
  new ViewerDocTemplate(manager, wxString(), wxString(), wxString(),
                        GetViewerKindLabel(VIEWER_KIND_HEX, true), "hex view",
                        CLASSINFO(HexDocument), CLASSINFO(HexView));
  new ViewerDocTemplate(manager, GetViewerKindLabel(VIEWER_KIND_IMAGE, true), "*.png;*.jpg;*.gif",
                        "png", GetViewerKindLabel(VIEWER_KIND_IMAGE, true), "image view",
                        CLASSINFO(ImageDocument), CLASSINFO(ImageView));
  new ViewerDocTemplate(manager, wxString(), wxString(), wxString(), "Lister Plug-in",
                        "lister view", CLASSINFO(ListerDocument), CLASSINFO(ListerView),
                        wxTEMPLATE_INVISIBLE);
  new ViewerDocTemplate(manager, GetMessageText(146), "*.emf;*.wmf", "emf",
                        GetViewerKindLabel(VIEWER_KIND_VECTOR, true), "vector view",
                        CLASSINFO(VectorDocument), CLASSINFO(VectorView));
  new ViewerDocTemplate(manager, wxString(), wxString(), wxString(),
                        GetViewerKindLabel(VIEWER_KIND_MEDIA, true), "media view",
                        CLASSINFO(MediaDocument), CLASSINFO(MediaView), wxTEMPLATE_INVISIBLE);
}

ViewerDocTemplate* FindViewerTemplate(wxClassInfo* docClass) {
  wxDocManager* manager = wxDocManager::GetDocumentManager();
  if (!manager) return nullptr;
  return dynamic_cast<ViewerDocTemplate*>(FindTemplateForDocClass(manager, docClass));
}

bool CreateViewerDocument(wxViewerWindow* viewer, wxClassInfo* docClass, wxWindow* frame) {
  ViewerDocTemplate* docTemplate = FindViewerTemplate(docClass);
  if (!docTemplate) return false;
  auto* document = wxDynamicCast(docTemplate->CreateDocument(wxString(), 0), ViewerDocument);
  if (!document) return false;
  document->SetDocumentName(docTemplate->GetDocumentName());
  document->SetDocumentTemplate(docTemplate);
  // The template made the document's view with it.
  auto* view = dynamic_cast<ViewerView*>(document->GetFirstView());
  // A template that made no view of this type with the document gets one here, created from its
  // view class.
  if (!view) {
    view = dynamic_cast<ViewerView*>(docTemplate->GetViewClassInfo()->CreateObject());
    view->SetDocument(document);
  }
  view->SetFrame(frame);
  view->SetWindow(viewer->GetWindow());
  document->SetViewer(viewer);
  // wxDocument::Save turns to SaveAs while a document counts as never saved; this mark lets it
  // write to the document's own path.
  document->SetDocumentSaved(true);
  viewer->SetDocument(document);
  return true;
}

void CloseViewerWindow(wxViewerWindow* viewer) {
  // Cleared first, so that the window no longer refers to the document while it is being
  // destroyed.
  viewer->SetDocument(nullptr);
  if (wxWindow* window = viewer->GetWindow()) window->Destroy();
}

void ReleaseViewerDocument(wxViewerWindow* viewer) {
  wxDocument* document = viewer->GetDocument();
  if (!document) return;
  viewer->SetDocument(nullptr);
  // DeleteAllViews closes each view, which runs ViewerView::OnClose. With no viewer on the
  // document, that does not destroy the window, which has to outlive this call.
  if (auto* viewerDocument = dynamic_cast<ViewerDocument*>(document))
    viewerDocument->SetViewer(nullptr);
  for (wxList::compatibility_iterator node = document->GetViews().GetFirst(); node;
       node = node->GetNext())
    if (auto* view = dynamic_cast<wxViewEx*>(static_cast<wxView*>(node->GetData())))
      view->SetWindow(nullptr);
  // Deleting the last view deletes the document.
  document->DeleteAllViews();
}

void SetViewerDocumentPath(wxDocument* document, const wxString& path) {
  if (!document) return;
  // False leaves the views without a notification of the new name.
  document->SetFilename(path, false);
  // Either separator counts: "/tmp/a.txt" gives the title "a.txt", and a path with no separator is
  // the title as a whole.
  const size_t slash = path.find_last_of("/\\");
  document->SetTitle(slash == wxString::npos ? path : path.substr(slash + 1));
}

bool OpenViewerDiskFile(wxViewerWindow* viewer, wxWindow* parent, const wxString& fileName,
                        wxClassInfo* docClass, const ViewerStreamLoader& load) {
  wxString path = fileName;
  if (path.empty()) {
    path =
        wxFileSelector(wxFileSelectorPromptStr, wxString(), wxString(), wxString(),
                       wxFileSelectorDefaultWildcardStr, wxFD_OPEN | wxFD_FILE_MUST_EXIST, parent);
    if (path.empty()) return false;
  }
  auto* file = new wxFileInputStream(path);
  // The stream is passed to the loader by reference, so the loader can take it over; if it does
  // not, the file closes on return.
  std::unique_ptr<wxInputStream> stream(file);
  if (!file->IsOk()) return false;
  ViewerFileInfo info;
  info.name = path.AfterLast('/');
  info.size = stream->GetLength();
  // History and title are touched only after a successful load, so a file that failed is not
  // listed.
  if (!load(path, stream, &info)) return false;
  AddToViewerHistory(docClass, path);
  viewer->UpdateTitle();
  return true;
}

void AddToViewerHistory(wxClassInfo* docClass, const wxString& path) {
  if (ViewerDocTemplate* docTemplate = FindViewerTemplate(docClass))
    docTemplate->AddFileToHistory(path);
}

// The returned function holds a reference to the caller's dialog pointer, which must outlive it.
// The clock is shared, so copies of the function measure from the same start.
std::function<bool(int64_t, int64_t)> MakeSearchProgress(
    wxWindow* parent, const wxString& text, std::unique_ptr<wxProgressDialog>& dialog) {
  auto clock = std::make_shared<wxStopWatch>();
  return [parent, text, clock, &dialog](int64_t done, int64_t total) {
    // A search that ends within 300 ms shows no dialog; until one exists the answer is true, to go
    // on. Later, Update returns false once the user aborts.
    if (!dialog && clock->Time() >= 300)
      dialog.reset(new wxProgressDialog(
          GetStockMenuLabel(wxID_FIND, STOCK_LABEL_NO_ELLIPSIS),
          wxString::Format(_("Searching for \"%s\""), text), 1000, parent,
          wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME));
    if (!dialog) return true;
    // Progress is in thousandths: 500 of 2000 gives 250. It is capped at 999 because the dialog
    // treats its maximum of 1000 as finished, and a total of zero gives 0 instead of a division by
    // zero.
    return dialog->Update(total > 0 ? static_cast<int>(std::min<int64_t>(done * 1000 / total, 999))
                                    : 0);
  };
}
