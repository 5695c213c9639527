// A scrolled window that shows one picture at a zoom, centred when it is
// smaller than the window, over a hatched or plain background, optionally
// framed, and that keeps the zoom fitted to the window when asked. Zoom
// changes go out as a wxZoomEvent to the window itself (its owner listens
// there), and zoom requests from other windows come in by the same event.
// Painting goes through a buffer; overlays (the rectangle tracker) draw
// from the same paint.
#pragma once

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

class wxIdleOnceEvtHandler;

// A zoom change (from the window of that id) or a request to zoom.
class wxZoomEvent : public wxEvent {
 public:
  wxZoomEvent(int id = 0, int zoom = 100);
  int GetZoom() const { return m_zoom; }
  wxEvent* Clone() const override { return new wxZoomEvent(*this); }

 private:
  int m_zoom;
};
wxDECLARE_EVENT(PVX_EVT_ZOOM, wxZoomEvent);

enum ImageZoomMode {
  IMAGE_ZOOM_FREE = 0,
  IMAGE_ZOOM_FIXED = 1,   // set by an explicit zoom
  IMAGE_ZOOM_FIT = 2,     // the picture fills the window, larger or smaller
  IMAGE_ZOOM_SHRINK = 3,  // only a picture larger than the window is shrunk
};

class wxImageWindow : public wxScrolledWindow {
 public:
  wxImageWindow();
  ~wxImageWindow() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL,
              const wxString& name = "panel");

  // The picture shown; an invalid image shows none.
  virtual const wxImage& GetImageSource() const = 0;
  virtual void DrawBackground(wxDC& dc, const wxRect& rect);

  void SetZoom(int percent);
  int GetZoom() const { return m_zoom; }
  int GetZoomMode() const { return m_zoomMode; }
  void SetZoomMode(int mode) { m_zoomMode = mode; }
  int GetMinZoom() const { return m_minZoom; }
  int GetMaxZoom() const { return m_maxZoom; }
  // The bitmap shown is made again from the picture.
  void UpdateBitmap();
  // The picture source is the picture at 1/denominator of its size (a
  // first screen while the whole is read): sizes, zoom and fitting are
  // those of the whole picture. 1: the source is the picture itself.
  void SetSourceReduction(int denominator) { m_reduction = std::max(denominator, 1); }
  int GetSourceReduction() const { return m_reduction; }
  void UpdateVirtualSize();
  void CentreView();
  void RefitZoom();
  // The zoom at which the picture fills the client area (100 for an empty
  // picture or window).
  int GetFitZoom() const;
  wxSize GetImageSize() const;
  // Rotates `image` by the degrees and shows it.
  bool RotateShownImage(wxImage& image, double degrees);

  // The picture as a bitmap at its own size (made when first needed).
  const wxBitmap& GetShownBitmap();
  bool HasShownBitmap() const { return m_hasBitmap; }
  // Where the last paint put the picture's top-left corner, in window pixels.
  wxPoint GetImageOrigin() const { return m_origin; }
  void SetBorderWidth(int width) { m_border = width; }
  int GetBorderWidth() const { return m_border; }
  void SetHatchedBackground(bool hatched) { m_hatched = hatched; }
  void SetShowImage(bool show) { m_showImage = show; }
  // Draws what a paint draws into the DC (prepared for scrolling here).
  void OnDraw(wxDC& dc) override;
  // Drawn over the picture at paint time, the DC in unscrolled window
  // coordinates (the tracker's frame and rubber band).
  virtual void DrawOverlay(wxDC& /*dc*/) {}
  void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

  // The window's own commands: zoom 100, fit (toggle), zoom in, zoom out,
  // shrink (toggle); and scrolling to the top and the bottom.
  void OnZoomCommand(wxCommandEvent& event);
  void OnZoomUpdate(wxUpdateUIEvent& event);
  void ScrollToTop();
  void ScrollToBottom();

 protected:
  virtual void OnFirstIdle();
  void OnZoomEvent(wxZoomEvent& event);

 private:
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnIdleOnce(wxIdleEvent& event);
  bool IsZoomCommandEnabled(int id) const;

  // What the last update showed: its size, the bitmap at its own size and,
  // below 100 %, a copy scaled to the zoom, so that a large photo is never
  // scaled again at each paint (nor made a full-size bitmap at all until a
  // zoom of 100 % or more shows it).
  bool m_hasBitmap = false;
  wxSize m_bitmapSize;
  wxBitmap m_bitmap;
  wxBitmap m_scaled;
  int m_scaledZoom = 0;
  wxPoint m_origin;
  bool m_hatched = true;
  bool m_centreAtFirstIdle = true;
  int m_border = 0;
  bool m_showImage = true;
  int m_minZoom = 1, m_maxZoom = 1600;
  int m_zoom = 100;
  int m_zoomMode = IMAGE_ZOOM_SHRINK;
  int m_reduction = 1;
  wxIdleOnceEvtHandler* m_firstIdle = nullptr;
};

// A window that owns the picture it shows.
class wxImageWindowEx : public wxImageWindow {
 public:
  const wxImage& GetImageSource() const override { return m_image; }
  void SetImage(const wxImage& image);

 private:
  wxImage m_image;
};
