// A scrolled window showing a vector drawing. An enhanced metafile shows at
// its own size with scroll bars; an old-style one, which says little of its
// size, is fitted into the window (only ever shrunk, keeping its aspect).
// With scaling to the window on, any drawing fills the window's client area
// keeping its aspect.
#pragma once

#include <memory>

#include "helpers/fontutil.h"

class wxIdleOnceEvtHandler;
class wxVectorDrawing;

class wxVectorWindow : public wxScrolledWindowEx {
 public:
  wxVectorWindow();
  ~wxVectorWindow() override;
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL,
              const wxString& name = "panel");

  virtual wxVectorDrawing* GetDrawing() const = 0;
  void SetFitToWindow(bool fit);
  bool IsFitToWindow() const { return m_fit; }
  // Follows the drawing and the window's size.
  void UpdateVirtualSize();
  void OnDraw(wxDC& dc) override;
  // The size the drawing is drawn at (the window's virtual size is never
  // less than its client area).
  wxSize GetDrawnSize() const { return m_drawn; }

 private:
  void OnSize(wxSizeEvent& event);
  void OnIdleOnce(wxIdleEvent& event);

  std::unique_ptr<wxIdleOnceEvtHandler> m_idleOnce;
  bool m_fit = false;
  wxSize m_drawn;
};
