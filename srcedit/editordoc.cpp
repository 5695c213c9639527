// The editor's document, view and template (editordoc.h).
#include "srcedit/editordoc.h"

#include <wx/frame.h>

wxSourceEditorDocTemplate* g_steDocTemplate = nullptr;

wxIMPLEMENT_CLASS(wxSourceEditorDocTemplate, wxDocTemplate);
wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorView, wxView);

// --- template ---

wxSourceEditorDocTemplate::wxSourceEditorDocTemplate(wxDocManager* manager)
    : wxDocTemplate(manager, _("Text"), wxT("*.txt;*.text;*.h;*.c;*.cpp"), wxEmptyString,
                    wxT("txt"), wxT("Editor doc"), wxT("Editor view"), CLASSINFO(wxSourceEditorDoc),
                    CLASSINFO(wxSourceEditorView), wxTEMPLATE_VISIBLE) {
  g_steDocTemplate = this;
  g_steRefDataClassInfo = CLASSINFO(wxSourceEditorDoc);
}

wxSourceEditorDocTemplate::~wxSourceEditorDocTemplate() {
  if (g_steDocTemplate == this) {
    g_steDocTemplate = nullptr;
    g_steRefDataClassInfo = CLASSINFO(wxSourceEditorRefDataObject);
  }
}

// --- document ---

wxSourceEditorDoc::wxSourceEditorDoc() : wxDocument(nullptr) {
  // Without a template (none registered, or made after it went) the document
  // is plain shared data that no manager lists.
  if (!g_steDocTemplate || !g_steDocTemplate->GetDocumentManager()) {
    m_registered = false;
    return;
  }
  if (!g_steDocTemplate->InitDocument(this, wxEmptyString, 0)) {
    // The view could not be made: the manager does not keep a document
    // without one.
    if (GetDocumentManager()) GetDocumentManager()->RemoveDocument(this);
    m_registered = false;
  }
}

wxSourceEditorDoc::~wxSourceEditorDoc() {
  m_destroying = true;
  // The views are let go first: a view that leaves a document removes
  // itself, and the toolkit deletes a document whose last view went.
  wxList views = GetViews();
  for (wxList::compatibility_iterator node = views.GetFirst(); node; node = node->GetNext()) {
    wxView* view = static_cast<wxView*>(node->GetData());
    m_documentViews.DeleteObject(view);
    view->SetDocument(nullptr);
    delete view;
  }
  // The toolkit's destructor takes the document out of its manager's list.
}

bool wxSourceEditorDoc::DeleteAllViews() {
  // Only the document's own end removes its views (above); a caller that
  // would delete the document through them is refused.
  return false;
}

void wxSourceEditorDoc::Modify(bool modified) {
  if (modified == IsModified()) return;
  m_documentModified = modified;
  if (wxView* view = GetFirstView()) view->OnChangeFilename();
}

void wxSourceEditorDoc::SetModifiedHook(bool modified) {
  if (!m_destroying) Modify(modified);
}

void wxSourceEditorDoc::SetFileName(const wxFileName& fileName) {
  wxSourceEditorRefData::SetFileName(fileName);
  if (m_destroying) return;
  SetFilename(fileName.GetFullPath(), true);
}

wxSourceEditorDoc* GetSourceEditorDoc(const wxSourceEditor* editor) {
  return editor ? dynamic_cast<wxSourceEditorDoc*>(editor->GetSourceEditorRefData()) : nullptr;
}

// --- view ---

void wxSourceEditorView::OnChangeFilename() {
  wxDocument* document = GetDocument();
  auto* frame = wxDynamicCast(GetFrame(), wxTopLevelWindow);
  if (!document || !frame) return;
  wxString title = document->GetUserReadableName();
  if (document->IsModified()) title += wxT("*");
  frame->SetTitle(title);
}

wxPrintout* wxSourceEditorView::OnCreatePrintout() {
  // The editor prints through its own commands; a manager asking the view
  // gets nothing rather than a printout of no editor.
  return nullptr;
}
