/*
 * Keeps one size for the drawing, m_drawn, and plays the drawing into it. Creation, a change of
 * fit, the one-time idle event and later resizes recompute that size; painting only reads it.
 */
#include "widgets/vectorwindow.h"

#include "helpers/textutil.h"
#include "helpers/tooltips.h"
#include "formats/vectordrawing.h"

wxVectorWindow::wxVectorWindow() = default;

// Defined here because the header only forward-declares wxIdleOnceEvtHandler, and unique_ptr needs
// the complete type to delete it.
wxVectorWindow::~wxVectorWindow() = default;

bool wxVectorWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style, const wxString& name) {
  if (!wxScrolledWindowEx::Create(parent, id, pos, size, style, name)) return false;
  SetBackgroundColour(*wxWHITE);
  m_idleOnce = std::make_unique<wxIdleOnceEvtHandler>(this);
  Bind(wxEVT_SIZE, &wxVectorWindow::OnSize, this);
  Bind(PVX_EVT_IDLE_ONCE, &wxVectorWindow::OnIdleOnce, this);
  UpdateVirtualSize();
  return true;
}

void wxVectorWindow::SetFitToWindow(bool fit) {
  m_fit = fit;
  UpdateVirtualSize();
  Refresh();
}

void wxVectorWindow::UpdateVirtualSize() {
  wxVectorDrawing* drawing = GetDrawing();
  wxSize size = drawing ? drawing->GetSize() : wxSize(0, 0);
  // Without a drawing the size is zero, so this test fails before IsEnhanced() could dereference
  // null.
  if (size.x > 0 && size.y > 0 && (m_fit || !drawing->IsEnhanced())) {
    wxRect fitted;
    // Scaling to the window also enlarges; an old metafile is only shrunk.
    FitSizeInRect(size, wxRect(GetClientSize()), fitted, false, false, m_fit);
    size = fitted.GetSize();
  }
  m_drawn = size;
  // One-pixel scroll units let the scroll range follow the pixel size exactly.
  SetScrollRate(1, 1);
  SetVirtualSize(size);
  Refresh();
}

void wxVectorWindow::OnDraw(wxDC& dc) {
  const wxVectorDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->IsOk()) return;
  const wxRect rect(m_drawn);
  drawing->Play(dc, &rect);
}

void wxVectorWindow::OnSize(wxSizeEvent& event) {
  event.Skip();
  // Resizes before the idle event are left to OnIdleOnce.
  if (m_idleOnce && m_idleOnce->HasFired()) UpdateVirtualSize();
}

void wxVectorWindow::OnIdleOnce(wxIdleEvent&) { UpdateVirtualSize(); }
