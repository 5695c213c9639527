/*
 * Joins an element tree and a source editor in one viewer and ties it to its document class.
 * Opening runs from XmlDocument::LoadFile to the viewer's ShowFile, which fills a new model before
 * handing it over for display. The editor's selection events drive the tree. The read-only state
 * lives in the document: the menu command flips it and the update handler reads it back for the
 * check mark.
 */
#include "markup/xmlviewer.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>

#include "core/filters.h"
#include "core/messages.h"
#include "markup/texteditor.h"
#include "markup/xmlcanvas.h"

wxIMPLEMENT_DYNAMIC_CLASS(XmlDocument, ControllerDocument);

namespace {

// The same name gives the same number throughout the run, so these bindings match a menu item of
// that name loaded from a resource.
int Id(const char* name) { return wxXmlResource::GetXRCID(name); }

const MarkupViewerKind& XmlKind() {
  // Built on the first call and kept for the run, so the reference handed out stays valid. The
  // values are positional and must keep the order MarkupViewerKind expects.
  static const MarkupViewerKind kind = {
      "xmlview",
      "database",
      CLASSINFO(XmlDocument),
      CLASSINFO(MarkupCanvasView),
      CLASSINFO(MarkupEditorView),
      {wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_SEPARATOR, wxID_COPY, wxID_CUT, wxID_PASTE,
       wxID_CLEAR, wxID_SEPARATOR, wxID_UNDO, wxID_REDO, wxID_SEPARATOR, wxID_PRINT, wxID_PREVIEW,
       wxID_SEPARATOR, wxID_PREFERENCES, wxID_SEPARATOR, wxID_HELP, wxID_CLOSE},
      {wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_PRINT, wxID_PREVIEW, wxID_COPY, wxID_PASTE,
       wxID_CLEAR, wxID_CUT, wxID_UNDO, wxID_REDO, wxID_SELECTALL, wxID_HELP},
      true,
      false,
  };
  return kind;
}

// The filter the user chose last in the run.
int& LastXmlFilter() {
  static int filter = 0;
  return filter;
}

}  // namespace

// A null model is replaced by an empty one, so the base class is given a model either way.
XmlViewer::XmlViewer(std::unique_ptr<XmlModel> model)
    : MarkupViewer(XmlKind(), model ? std::move(model) : std::make_unique<XmlModel>()) {
  Bind(wxEVT_MENU, &XmlViewer::OnXmlCommand, this, Id("readonly"));
  Bind(wxEVT_UPDATE_UI, &XmlViewer::OnXmlUpdate, this, Id("readonly"));
}

// Null when the current model is of another type; callers have to check.
XmlModel* XmlViewer::GetXmlModel() const { return dynamic_cast<XmlModel*>(GetModel()); }

wxWindow* XmlViewer::CreateCanvas() { return new XmlCanvas(this, m_host); }

TextEditor* XmlViewer::CreateEditor() {
  auto* editor = new XmlEditor(this);
  // The C++ object exists before its window does, so a failed Create has to dispose of it here.
  if (!editor->Create(m_host, wxID_ANY)) {
    editor->Destroy();
    return nullptr;
  }
  m_editor = editor;
  // The tree follows the caret.
  editor->Bind(wxEVT_STC_UPDATEUI, [this, editor](wxStyledTextEvent& event) {
    // Skipped first, so that other handlers of this event still run whichever way this one
    // returns.
    event.Skip();
    // The event also reports scrolling and content changes; only a moved caret or selection
    // concerns the tree.
    if (!(event.GetUpdated() & wxSTC_UPDATE_SELECTION)) return;
    if (auto* tree = dynamic_cast<XmlCanvas*>(GetCanvas()))
      tree->FollowSourcePosition(editor->GetCurrentPos());
  });
  return editor;
}

void XmlViewer::AddPropertyLines(wxArrayString& lines) {
  MarkupViewer::AddPropertyLines(lines);
  XmlModel* model = GetXmlModel();
  lines.Add(wxString::Format("%s:\t%s", _("BOM"),
                             model && model->HasBOM() ? wxString(_("Yes")) : wxString(_("No"))));
}

bool XmlViewer::ShowFile(const wxString& path) {
  auto stream = std::make_unique<wxFileInputStream>(path);
  if (!stream->IsOk()) return false;
  auto model = std::make_unique<XmlModel>();
  // The new model is filled on its own; a failed load returns before the viewer is touched.
  if (!model->Load(path, *stream)) return false;
  ShowLoadedModel(std::move(model), path, std::move(stream), wxFileName(path).GetFullName());
  return true;
}

void XmlViewer::OnXmlCommand(wxCommandEvent&) {
  if (ControllerDocument* document = GetControllerDocument()) {
    // A non-zero state becomes 0 and 0 becomes 1. The title is updated afterwards, when the new
    // state is set.
    document->SetReadonly(document->GetReadonly() == 0 ? 1 : 0);
    UpdateTitle();
  }
}

void XmlViewer::OnXmlUpdate(wxUpdateUIEvent& event) {
  ControllerDocument* document = GetControllerDocument();
  event.Check(document && document->GetReadonly() != 0);
}

XmlDocument::XmlDocument() { m_defaultExtension = "xml"; }

bool XmlDocument::AskSaveFileName(wxString& fileName) {
  const wxString filters =
      GetFileFilter(GetFileFilterIndex("xml")) + "|" + GetFileFilter(GetFileFilterIndex("*"));
  // The name passed in serves as the proposal and is overwritten only when the user confirms a
  // path.
  const wxFileName proposal(fileName);
  wxFileDialog dialog(GetDocumentWindow() ? GetDocumentWindow() : wxTheApp->GetTopWindow(),
                      wxFileSelectorPromptStr, proposal.GetPath(), proposal.GetFullName(), filters,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  // The index counts the entries of the string built above, the XML filter first. Choosing the
  // second stores 1, and the next save dialog of any XmlDocument opens on it; reordering the
  // filters would change what a stored index selects.
  dialog.SetFilterIndex(LastXmlFilter());
  if (dialog.ShowModal() != wxID_OK) return false;
  LastXmlFilter() = dialog.GetFilterIndex();
  if (dialog.GetPath().empty()) return false;
  fileName = dialog.GetPath();
  return true;
}

int XmlDocument::LoadFile(const wxString& fileName, wxString* title) {
  auto* viewer = dynamic_cast<XmlViewer*>(GetController());
  // Works only with an XmlViewer as controller; without one, or when the load fails, 0 is returned
  // and the title stays untouched.
  if (!viewer || !viewer->ShowFile(fileName)) return 0;
  if (title) *title = wxFileName(fileName).GetFullName();
  return 1;
}

void RegisterXmlDocTemplate(wxDocManager* manager) {
  // The result is not kept: a wxWidgets document template registers itself with the manager, which
  // deletes it at the end.
  new wxDocTemplateEx(manager, GetMessageText(138, true), "*.xml", wxString(), "xml",
                      wxString::Format(GetMessageText(203), GetMessageText(214)), "xml view",
                      CLASSINFO(XmlDocument), nullptr);
}
