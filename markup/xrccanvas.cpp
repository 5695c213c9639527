/*
 * Shows a live preview of the XRC model's resource in a scrolled window. On each model change the
 * canvas fetches the model through its controller, has it build the preview as a child window,
 * fits the scroll range to it and reports the outcome. m_preview only points at that child, so it
 * must be cleared whenever the children are destroyed.
 */
#include "markup/xrccanvas.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "helpers/drawutil.h"
#include "markup/texteditor.h"
#include "markup/xrcmodel.h"

// No window exists yet; Create has to follow before the canvas is used.
XrcCanvas::XrcCanvas(ControllerBase* controller) : ViewBase(controller) {}

bool XrcCanvas::Create(wxWindow* parent, wxWindowID id) {
  if (!wxScrolledWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL,
                                "panel"))
    return false;
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  Bind(wxEVT_SET_FOCUS, &XrcCanvas::OnFocus, this);
  return true;
}

// Null when the controller is not a TextController or its model is not an XrcModel.
XrcModel* XrcCanvas::GetXrcModel() const {
  auto* controller = dynamic_cast<TextController*>(GetController());
  return controller ? dynamic_cast<XrcModel*>(controller->GetTextModel()) : nullptr;
}

void XrcCanvas::UpdateFromModel(bool ok, ViewBase* /*sender*/) {
  XrcModel* model = GetXrcModel();
  wxWindow* preview = nullptr;
  // The new preview goes to the top left of the whole canvas, not of the
  // part scrolled into view.
  if (ok && model) {
    Scroll(0, 0);
    preview = model->CreatePreview(this);
  }
  // Three outcomes. A new preview sets the range in pixels, so 400 by 300 scrolls over just that.
  // A failed parse empties the canvas. A good parse without a preview keeps the old one if it is
  // still a child; Find compares addresses only, so a destroyed window is not touched.
  if (preview) {
    m_preview = preview;
    const wxSize size = preview->GetSize();
    SetScrollbars(1, 1, size.x, size.y, 0, 0);
  } else if (!ok) {
    DestroyChildren();
    m_preview = nullptr;
    SetScrollbars(1, 1, 0, 0, 0, 0);
  } else if (m_preview && !GetChildren().Find(m_preview)) {
    // The loader failed after the old preview went.
    m_preview = nullptr;
  }
  Refresh();
  // Tells whether this update made a preview, so an old one left standing still reports 1.
  if (ControllerBase* controller = GetController())
    controller->SetStatusText(GetReloadStatusText(preview ? 0 : 1));
}

void XrcCanvas::UseHatchedBackground() {
  // wxAutoBufferedPaintDC requires this style. Call this method once, as each call binds the paint
  // handler again.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &XrcCanvas::OnPaintHatched, this);
  Refresh();
}

void XrcCanvas::OnPaintHatched(wxPaintEvent& /*event*/) {
  wxAutoBufferedPaintDC dc(this);
  // Shifts the origin by the scroll position, so the hatch moves with the preview. A virtual size
  // of 400 by 900 in a 600 by 500 client area paints 600 by 900.
  DoPrepareDC(dc);
  const wxSize virtualSize = GetVirtualSize();
  const wxSize clientSize = GetClientSize();
  const wxRect all(0, 0, std::max(virtualSize.x, clientSize.x),
                   std::max(virtualSize.y, clientSize.y));
  const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  DrawHatchedRect(dc, all, &grey);
}

void XrcCanvas::OnFocus(wxFocusEvent& event) {
  if (ControllerBase* controller = GetController()) controller->ActivateView(this);
  event.Skip();
}

XrcCanvas* NewXrcCanvas(ControllerBase* controller, wxWindow* host) {
  auto* canvas = new XrcCanvas(controller);
  // Once created, the canvas belongs to the host window; until then it must be deleted here.
  if (!canvas->Create(host)) {
    delete canvas;
    return nullptr;
  }
  return canvas;
}

TextEditor* NewXrcEditor(ControllerBase* controller, wxWindow* host) {
  auto* editor = new XrcEditor(controller);
  if (!editor->Create(host, wxID_ANY)) {
    delete editor;
    return nullptr;
  }
  return editor;
}
