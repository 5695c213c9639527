#include "markup/htmlcanvas.h"

#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/html/htmprint.h>
#include <wx/mstream.h>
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

namespace {

// The printout lays out its page with a parser and a file system of its
// own, which the canvas's address check never sees. While it lays out and
// draws, this handler stands first among the file system's handlers and
// answers every address the canvas would refuse with an empty file: the
// file system asks the next handler only while none has given a file, so
// no other handler is asked for it.
class RefusedAddressHandler : public wxFileSystemHandler {
 public:
  bool CanOpen(const wxString& location) override { return !IsLocalHtmlAddress(location); }
  wxFSFile* OpenFile(wxFileSystem&, const wxString& location) override {
    return new wxFSFile(new wxMemoryInputStream(nullptr, 0), location, "application/octet-stream",
                        wxString(), wxDateTime());
  }
};

// The file system keeps its handlers in one list its derived classes may
// reach; the guard puts the refusing handler at its head for its lifetime.
// The empty files it gives are no pictures: the loader's complaint about
// each is kept quiet.
class RefusedAddressGuard : private wxFileSystem {
 public:
  RefusedAddressGuard() { m_Handlers.Insert(&m_handler); }
  ~RefusedAddressGuard() override { m_Handlers.DeleteObject(&m_handler); }

 private:
  RefusedAddressHandler m_handler;
  wxLogNull m_quiet;
};

// The toolkit's printout with every step that parses the page (and so
// loads its images) run under the guard.
class HtmlPagePrintout : public wxHtmlPrintout {
 public:
  explicit HtmlPagePrintout(const wxString& title) : wxHtmlPrintout(title) {}
  void OnPreparePrinting() override {
    RefusedAddressGuard guard;
    wxHtmlPrintout::OnPreparePrinting();
  }
  bool OnBeginDocument(int startPage, int endPage) override {
    RefusedAddressGuard guard;
    return wxHtmlPrintout::OnBeginDocument(startPage, endPage);
  }
  bool OnPrintPage(int page) override {
    RefusedAddressGuard guard;
    return wxHtmlPrintout::OnPrintPage(page);
  }
};

}  // namespace

wxHtmlPrintout* HtmlCanvas::CreatePrintout() {
  auto* printout = new HtmlPagePrintout(GetOpenedPageTitle());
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
