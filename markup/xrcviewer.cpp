/*
 * Joins the XRC model to the markup viewers' window and to the document framework. A document's
 * load goes to its viewer, which builds a fresh model, lets the user choose a resource and only
 * then hands the model and its stream to the window, so a failure or a cancel leaves the current
 * content alone. Loading and placing report the same way: 1 for success, 2 for a cancel, 0 for a
 * failure.
 */
#include "markup/xrcviewer.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/wfstream.h>

#include "core/filters.h"
#include "core/messages.h"
#include "helpers/stdpaths.h"
#include "markup/texteditor.h"
#include "markup/xrccanvas.h"

wxIMPLEMENT_DYNAMIC_CLASS(XrcDocument, PageDocument);

namespace {

// Built on the first call and kept until exit, so the reference handed to each viewer's base stays
// valid.
const MarkupViewerKind& XrcKind() {
  static const MarkupViewerKind kind = {
      "xrcview",
      "wx",
      CLASSINFO(XrcDocument),
      CLASSINFO(MarkupCanvasView),
      CLASSINFO(MarkupEditorView),
      {wxID_OPEN, wxID_SAVEAS, wxID_SEPARATOR, wxID_COPY, wxID_CUT, wxID_PASTE, wxID_CLEAR,
       wxID_SEPARATOR, wxID_UNDO, wxID_REDO, wxID_SEPARATOR, wxID_PRINT, wxID_PREVIEW,
       wxID_SEPARATOR, wxID_PREFERENCES, wxID_SEPARATOR, wxID_HELP, wxID_CLOSE},
      {wxID_OPEN, wxID_PRINT, wxID_PREVIEW, wxID_COPY, wxID_PASTE, wxID_CLEAR, wxID_CUT, wxID_UNDO,
       wxID_REDO, wxID_SELECTALL, wxID_HELP, wxID_SAVEAS},
      true,
      true,
  };
  return kind;
}

}  // namespace

// A null model is replaced by an empty XrcModel, so the base is not handed a null pointer.
XrcViewer::XrcViewer(std::unique_ptr<XrcModel> model)
    : MarkupViewer(XrcKind(), model ? std::move(model) : std::make_unique<XrcModel>()) {}

XrcModel* XrcViewer::GetXrcModel() const { return dynamic_cast<XrcModel*>(GetModel()); }

XrcCanvas* XrcViewer::GetXrcCanvas() const { return dynamic_cast<XrcCanvas*>(GetCanvas()); }

wxWindow* XrcViewer::CreateCanvas() { return NewXrcCanvas(this, m_host); }

TextEditor* XrcViewer::CreateEditor() {
  m_editor = NewXrcEditor(this, m_host);
  return m_editor;
}

// A false from ChooseResource counts as a cancel (2); 0 means that the viewer holds no XrcModel.
int XrcViewer::PrepareToShow() {
  XrcModel* model = GetXrcModel();
  if (!model) return 0;
  return model->ChooseResource(wxGetTopLevelParent(this)) ? 1 : 2;
}

void XrcViewer::OnPlaced() {
  if (XrcCanvas* canvas = GetXrcCanvas()) canvas->UseHatchedBackground();
}

int XrcViewer::ShowFile(const wxString& path) {
  auto stream = std::make_unique<wxFileInputStream>(path);
  if (!stream->IsOk()) return 0;
  auto model = std::make_unique<XrcModel>();
  if (!model->Load(path, *stream)) return 0;
  if (!model->ChooseResource(wxGetTopLevelParent(this))) return 2;
  // Copied before the call below, because the model pointer is moved away there and the order in
  // which arguments are evaluated is not fixed.
  const wxString title = model->GetName();
  ShowLoadedModel(std::move(model), path, std::move(stream), title);
  return 1;
}

XrcDocument::XrcDocument() { m_defaultExtension = "xrc"; }

// The name passed in supplies the proposed folder and file name, and it changes only when the user
// confirms.
bool XrcDocument::AskSaveFileName(wxString& fileName) {
  const wxString filters =
      GetFileFilter(GetFileFilterIndex("xrc")) + "|" + GetFileFilter(GetFileFilterIndex("*"));
  const wxFileName proposal(fileName);
  wxFileDialog dialog(GetDocumentWindow() ? GetDocumentWindow() : wxTheApp->GetTopWindow(),
                      wxFileSelectorPromptStr, proposal.GetPath(), proposal.GetFullName(), filters,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return false;
  fileName = dialog.GetPath();
  return true;
}

// A controller that is not an XrcViewer counts as a failure (0). The title is written only when
// the file is shown.
int XrcDocument::LoadFile(const wxString& fileName, wxString* title) {
  auto* viewer = dynamic_cast<XrcViewer*>(GetController());
  const int shown = viewer ? viewer->ShowFile(fileName) : 0;
  if (shown == 1 && title) *title = viewer->GetXrcModel()->GetName();
  return shown;
}

void RegisterXrcDocTemplate(wxDocManager* manager) {
  new wxDocTemplateEx(manager, GetMessageText(158, true), "*.xrc", wxString(), "xrc",
                      wxString::Format(GetMessageText(203), GetMessageText(213)), "xrc view",
                      CLASSINFO(XrcDocument), nullptr);
}
