#include "markup/htmlcanvas.h"

#include <wx/filesys.h>
#include <wx/html/htmprint.h>
#include <wx/settings.h>

#include "markup/htmleditor.h"
#include "markup/htmlmodel.h"

bool IsLocalHtmlAddress(const wxString& url) {
  wxString rest = url;
  if (rest.Lower().StartsWith("file:")) rest = rest.Mid(5);
  // Anything else naming a protocol, even behind an anchor ("a.zip#zip:",
  // "x#http:"), is another handler's business.
  return !rest.Contains(":");
}

HtmlCanvas::HtmlCanvas(ControllerBase* controller) : ViewBase(controller) {}

bool HtmlCanvas::Create(wxWindow* parent, wxWindowID id) {
  if (!wxHtmlWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO,
                            "htmlWindow"))
    return false;
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  Bind(wxEVT_SET_FOCUS, &HtmlCanvas::OnFocus, this);
  Bind(wxEVT_MENU, &HtmlCanvas::OnSelectAll, this, wxID_SELECTALL);
  Bind(wxEVT_MENU, &HtmlCanvas::OnCopy, this, wxID_COPY);
  Bind(wxEVT_UPDATE_UI, &HtmlCanvas::OnUpdateCopy, this, wxID_COPY);
  for (int id : {wxID_CUT, wxID_PASTE, wxID_CLEAR})
    Bind(wxEVT_UPDATE_UI, &HtmlCanvas::OnUpdateDisabled, this, id);
  Bind(wxEVT_UPDATE_UI, &HtmlCanvas::OnUpdateEnabled, this, wxID_SELECTALL);
  return true;
}

HtmlModel* HtmlCanvas::GetHtmlModel() const {
  auto* controller = dynamic_cast<TextController*>(GetController());
  return controller ? dynamic_cast<HtmlModel*>(controller->GetTextModel()) : nullptr;
}

void HtmlCanvas::UpdateFromModel(bool ok, ViewBase* /*sender*/) {
  HtmlModel* model = GetHtmlModel();
  bool shown = false;
  if (ok && model) {
    // A new file system for each reload: relative addresses start at the
    // page's folder, whatever a clicked link left behind.
    wxFileSystem* fs = new wxFileSystem;
    const wxString folder = model->GetPageFolder();
    if (!folder.empty()) fs->ChangePathTo(folder, true);
    delete m_FS;
    m_FS = fs;
    m_Parser->SetFS(m_FS);
    shown = SetPage(model->GetText());
    if (shown) model->SetName(GetOpenedPageTitle());
  } else {
    SetPage(wxString());
  }
  if (ControllerBase* controller = GetController())
    controller->SetStatusText(GetReloadStatusText(shown ? 0 : 1));
}

wxHtmlOpeningStatus HtmlCanvas::OnOpeningURL(wxHtmlURLType /*type*/, const wxString& url,
                                             wxString* /*redirect*/) const {
  return IsLocalHtmlAddress(url) ? wxHTML_OPEN : wxHTML_BLOCK;
}

wxHtmlPrintout* HtmlCanvas::CreatePrintout() {
  auto* printout = new wxHtmlPrintout(GetOpenedPageTitle());
  const wxString* source = m_Parser ? m_Parser->GetSource() : nullptr;
  HtmlModel* model = GetHtmlModel();
  printout->SetHtmlText(source ? *source : wxString(), model ? model->GetPageFolder() : wxString(),
                        true);
  return printout;
}

void HtmlCanvas::OnFocus(wxFocusEvent& event) {
  if (ControllerBase* controller = GetController()) controller->ActivateView(this);
  event.Skip();
}

void HtmlCanvas::OnSelectAll(wxCommandEvent& /*event*/) { SelectAll(); }

void HtmlCanvas::OnCopy(wxCommandEvent& /*event*/) { CopySelection(); }

void HtmlCanvas::OnUpdateCopy(wxUpdateUIEvent& event) { event.Enable(!SelectionToText().empty()); }

void HtmlCanvas::OnUpdateDisabled(wxUpdateUIEvent& event) { event.Enable(false); }

void HtmlCanvas::OnUpdateEnabled(wxUpdateUIEvent& event) { event.Enable(true); }

HtmlCanvas* NewHtmlCanvas(ControllerBase* controller, wxWindow* host) {
  auto* canvas = new HtmlCanvas(controller);
  if (!canvas->Create(host)) {
    delete canvas;
    return nullptr;
  }
  return canvas;
}

TextEditor* NewHtmlEditor(ControllerBase* controller, wxWindow* host) {
  auto* editor = new HtmlEditor(controller);
  if (!editor->Create(host, wxID_ANY)) {
    delete editor;
    return nullptr;
  }
  return editor;
}
