/*
 * Ties the HTML model, canvas and source editor into one viewer and its document. Opening a disk
 * file runs from LoadFile through ShowFile, which fills a new model and passes it on together with
 * its stream. Once the canvas has rendered a page it names the model and reports its status, and
 * SetStatusText carries that name to the document's title. Printing goes from the view through the
 * document and viewer to the canvas.
 */
#include "markup/htmlviewer.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/html/htmprint.h>
#include <wx/wfstream.h>

#include "core/filters.h"
#include "core/messages.h"
#include "helpers/stdpaths.h"
#include "markup/htmlcanvas.h"
#include "markup/texteditor.h"

wxIMPLEMENT_DYNAMIC_CLASS(HtmlDocument, PageDocument);
wxIMPLEMENT_DYNAMIC_CLASS(HtmlCanvasView, MarkupCanvasView);

namespace {

const MarkupViewerKind& HtmlKind() {
  static const MarkupViewerKind kind = {
      "htmlview",
      "www",
      CLASSINFO(HtmlDocument),
      CLASSINFO(HtmlCanvasView),
      CLASSINFO(MarkupEditorView),
      {wxID_SAVE, wxID_SAVEAS, wxID_SEPARATOR, wxID_COPY, wxID_CUT, wxID_PASTE, wxID_CLEAR,
       wxID_SEPARATOR, wxID_UNDO, wxID_REDO, wxID_SEPARATOR, wxID_PRINT, wxID_PREVIEW,
       wxID_SEPARATOR, wxID_PREFERENCES, wxID_SEPARATOR, wxID_HELP, wxID_CLOSE},
      {wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_PRINT, wxID_PREVIEW, wxID_COPY, wxID_PASTE,
       wxID_CLEAR, wxID_CUT, wxID_UNDO, wxID_REDO, wxID_SELECTALL, wxID_HELP},
      false,
      true,
  };
  return kind;
}

}  // namespace

// A null model is replaced by an empty one, so the base class gets a model either way.
HtmlViewer::HtmlViewer(std::unique_ptr<HtmlModel> model)
    : MarkupViewer(HtmlKind(), model ? std::move(model) : std::make_unique<HtmlModel>()) {}

HtmlModel* HtmlViewer::GetHtmlModel() const { return dynamic_cast<HtmlModel*>(GetModel()); }

HtmlCanvas* HtmlViewer::GetHtmlCanvas() const { return dynamic_cast<HtmlCanvas*>(GetCanvas()); }

wxWindow* HtmlViewer::CreateCanvas() { return NewHtmlCanvas(this, m_host); }

TextEditor* HtmlViewer::CreateEditor() {
  m_editor = NewHtmlEditor(this, m_host);
  return m_editor;
}

void HtmlViewer::SetStatusText(const wxString& text) {
  MarkupViewer::SetStatusText(text);
  HtmlModel* model = GetHtmlModel();
  ControllerDocument* document = GetControllerDocument();
  // The canvas names the model before it reports its status, so the name is current here. A page
  // without a title leaves the document's title alone, and an equal one needs no update.
  if (!model || !document || model->GetName().empty() || document->GetTitle() == model->GetName())
    return;
  document->SetTitle(model->GetName());
  UpdateTitle();
}

bool HtmlViewer::ShowFile(const wxString& path) {
  auto stream = std::make_unique<wxFileInputStream>(path);
  if (!stream->IsOk()) return false;
  auto model = std::make_unique<HtmlModel>();
  if (!model->Load(path, *stream)) return false;
  // Taken before the model is moved away below. A model without a name falls back to the bare file
  // name, so "/site/a.html" is titled "a.html".
  const wxString name = model->GetName();
  ShowLoadedModel(std::move(model), path, std::move(stream),
                  name.empty() ? wxFileName(path).GetFullName() : name);
  return true;
}

HtmlDocument::HtmlDocument() { m_defaultExtension = "html"; }

bool HtmlDocument::AskSaveFileName(wxString& fileName) {
  const wxString filters =
      GetFileFilter(GetFileFilterIndex("html")) + "|" + GetFileFilter(GetFileFilterIndex("*"));
  const wxFileName proposal(fileName);
  wxFileDialog dialog(GetDocumentWindow() ? GetDocumentWindow() : wxTheApp->GetTopWindow(),
                      wxFileSelectorPromptStr, proposal.GetPath(), proposal.GetFullName(), filters,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return false;
  fileName = dialog.GetPath();
  return true;
}

int HtmlDocument::LoadFile(const wxString& fileName, wxString* title) {
  auto* viewer = dynamic_cast<HtmlViewer*>(GetController());
  if (!viewer || !viewer->ShowFile(fileName)) return 0;
  // Read after ShowFile, because a status report on the way can change the document's title.
  if (title) *title = GetTitle();
  return 1;
}

// Each link from document to canvas may be missing; the result is then null and there is no
// printout.
wxPrintout* HtmlCanvasView::OnCreatePrintout() {
  auto* document = dynamic_cast<ControllerDocument*>(GetDocument());
  auto* viewer = document ? dynamic_cast<HtmlViewer*>(document->GetController()) : nullptr;
  HtmlCanvas* canvas = viewer ? viewer->GetHtmlCanvas() : nullptr;
  return canvas ? canvas->CreatePrintout() : nullptr;
}

void RegisterHtmlDocTemplate(wxDocManager* manager) {
  // The template adds itself to the manager, which owns it from then on, so the pointer is not
  // kept here.
  new wxDocTemplateEx(manager, GetMessageText(139, true), "*.html;*.htm", wxString(), "html",
                      wxString::Format(GetMessageText(203), GetMessageText(210)), "html view",
                      CLASSINFO(HtmlDocument), nullptr);
}
