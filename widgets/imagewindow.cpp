#include "widgets/imagewindow.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "formats/imageops.h"
#include "helpers/drawtext.h"
#include "helpers/drawutil.h"
#include "helpers/tooltips.h"

wxDEFINE_EVENT(PVX_EVT_ZOOM, wxZoomEvent);

wxZoomEvent::wxZoomEvent(int id, int zoom) : wxEvent(id, PVX_EVT_ZOOM), m_zoom(zoom) {}

namespace {

int Scaled(int length, int zoom) { return int(std::lround(double(length) * zoom / 100.0)); }

}  // namespace

wxImageWindow::wxImageWindow() = default;

wxImageWindow::~wxImageWindow() { delete m_firstIdle; }

bool wxImageWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
  if (!wxScrolledWindow::Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name))
    return false;
  // Everything is painted through one buffer the size of the client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  SetScrollRate(1, 1);
  m_firstIdle = new wxIdleOnceEvtHandler(this);
  Bind(PVX_EVT_IDLE_ONCE, &wxImageWindow::OnIdleOnce, this);
  Bind(wxEVT_SIZE, &wxImageWindow::OnSize, this);
  Bind(wxEVT_PAINT, &wxImageWindow::OnPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, &wxImageWindow::OnEraseBackground, this);
  Bind(PVX_EVT_ZOOM, &wxImageWindow::OnZoomEvent, this);
  for (int command : {int(wxID_ZOOM_100), int(wxID_ZOOM_FIT), int(wxID_ZOOM_IN), int(wxID_ZOOM_OUT),
                      int(XRCID("zoom_shrink"))}) {
    Bind(wxEVT_MENU, &wxImageWindow::OnZoomCommand, this, command);
    Bind(wxEVT_UPDATE_UI, &wxImageWindow::OnZoomUpdate, this, command);
  }
  return true;
}

void wxImageWindow::SetZoom(int percent) {
  if (percent == m_zoom) return;
  // The owner hears of the change after the current event.
  GetEventHandler()->QueueEvent(new wxZoomEvent(GetId(), percent));
  m_zoom = percent;
  UpdateVirtualSize();
  CentreView();
  Refresh(false);
}

void wxImageWindow::UpdateBitmap() {
  const wxImage& image = GetImageSource();
  m_hasBitmap = image.IsOk();
  m_bitmapSize = m_hasBitmap ? image.GetSize() * m_reduction : wxSize();
  m_bitmap = wxBitmap();
  m_scaled = wxBitmap();
  m_scaledZoom = 0;
}

const wxBitmap& wxImageWindow::GetShownBitmap() {
  if (m_hasBitmap && !m_bitmap.IsOk()) m_bitmap = wxBitmap(GetImageSource());
  return m_bitmap;
}

void wxImageWindow::UpdateVirtualSize() {
  SetScrollRate(1, 1);
  if (!m_hasBitmap) {
    SetVirtualSize(0, 0);
    return;
  }
  SetVirtualSize(Scaled(m_bitmapSize.x, m_zoom), Scaled(m_bitmapSize.y, m_zoom));
}

void wxImageWindow::CentreView() {
  if (!m_hasBitmap) return;
  int unitX = 0, unitY = 0;
  GetScrollPixelsPerUnit(&unitX, &unitY);
  if (unitX <= 0 || unitY <= 0) return;
  const wxSize client = GetClientSize();
  const int sw = Scaled(m_bitmapSize.x, m_zoom), sh = Scaled(m_bitmapSize.y, m_zoom);
  int x = -1, y = -1;
  if (sw > client.x) x = (sw - client.x) / 2 / unitX;
  if (sh > client.y) y = (sh - client.y) / 2 / unitY;
  if (x >= 0 || y >= 0) Scroll(x, y);
}

int wxImageWindow::GetFitZoom() const {
  const wxSize client = GetClientSize();
  const wxSize image = GetImageSize();
  // An empty picture or an empty window has nothing to fit.
  if (image.x <= 0 || image.y <= 0 || client.x <= 0 || client.y <= 0) return 100;
  const float s = std::max(float(image.x) / float(client.x), float(image.y) / float(client.y));
  const long fitted = std::lround(image.x / s);
  const int zoom = int(fitted * 100 / image.x);
  return std::clamp(zoom, m_minZoom, m_maxZoom);
}

void wxImageWindow::RefitZoom() {
  switch (m_zoomMode) {
    case IMAGE_ZOOM_SHRINK: {
      const wxSize client = GetClientSize(), image = GetImageSize();
      if (image.x < client.x && image.y < client.y)
        SetZoom(100);
      else
        SetZoom(GetFitZoom());
      break;
    }
    case IMAGE_ZOOM_FIT: SetZoom(GetFitZoom()); break;
    default: break;
  }
  UpdateVirtualSize();
}

wxSize wxImageWindow::GetImageSize() const {
  const wxImage& image = GetImageSource();
  return image.IsOk() ? image.GetSize() * m_reduction : wxSize(0, 0);
}

bool wxImageWindow::RotateShownImage(wxImage& image, double degrees) {
  wxBusyCursor busy;
  if (!RotateImageDegrees(image, degrees)) return false;
  UpdateBitmap();
  UpdateVirtualSize();
  Refresh(false);
  return true;
}

void wxImageWindow::DrawBackground(wxDC& dc, const wxRect& rect) {
  wxColour colour = GetBackgroundColour();
  if (colour == *wxWHITE)
    colour = *wxLIGHT_GREY;
  else if (colour == *wxLIGHT_GREY)
    colour = *wxWHITE;
  if (m_hatched)
    DrawHatchedRect(dc, rect, &colour);
  else
    FillRectangle(dc, rect, colour);
}

void wxImageWindow::OnDraw(wxDC& dc) {
  const wxSize client = GetClientSize();
  DrawBackground(dc, wxRect(client));
  if (!m_hasBitmap) {
    DrawOverlay(dc);
    return;
  }
  const int w = m_bitmapSize.x, hgt = m_bitmapSize.y;
  const int sw = Scaled(w, m_zoom), sh = Scaled(hgt, m_zoom);
  // The origin in the scrolled area: centred where the picture is smaller.
  m_origin.x = sw < client.x ? int(std::lround((client.x - sw) / 2.0)) : 0;
  m_origin.y = sh < client.y ? int(std::lround((client.y - sh) / 2.0)) : 0;
  const wxPoint scroll = CalcUnscrolledPosition(wxPoint(0, 0));
  dc.SetDeviceOrigin(m_origin.x - scroll.x, m_origin.y - scroll.y);
  const double scale = m_zoom / 100.0;
  dc.SetUserScale(scale, scale);
  if (m_border) {
    // The frame is drawn in picture pixels, so its line grows with the zoom.
    const int h = (m_border + 1) / 2;
    dc.SetPen(wxPen(*wxBLACK, m_border));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(-h, -h, w + 2 * h, hgt + 2 * h);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
  }
  // A first screen zoomed far in waits for the whole picture rather than
  // blowing its fraction up to a bitmap of that size.
  const bool drawable = m_reduction == 1 || int64_t(sw) * sh <= int64_t(4096) * 4096;
  if (m_showImage && drawable) {
    // A reduced source is always drawn scaled to the whole picture's size.
    if (m_zoom < 100 || m_reduction > 1) {
      if (m_scaledZoom != m_zoom || !m_scaled.IsOk()) {
        const wxImage& image = GetImageSource();
        // A mask colour must stay exact: its pixels are not blended.
        const int tw = std::max(sw, 1), th = std::max(sh, 1);
        if (image.HasMask()) {
          m_scaled = wxBitmap(image.Scale(tw, th, wxIMAGE_QUALITY_NORMAL));
        } else if (image.GetWidth() > 4 * tw && image.GetHeight() > 4 * th) {
          // A photo far larger than the screen: picked down to twice the
          // size first, then averaged, which looks as smooth as averaging
          // every pixel at a fraction of the time.
          m_scaled = wxBitmap(image.Scale(2 * tw, 2 * th, wxIMAGE_QUALITY_NORMAL)
                                  .Scale(tw, th, wxIMAGE_QUALITY_BILINEAR));
        } else {
          m_scaled = wxBitmap(image.Scale(tw, th, wxIMAGE_QUALITY_BILINEAR));
        }
        m_scaledZoom = m_zoom;
      }
      dc.SetUserScale(1, 1);
      dc.DrawBitmap(m_scaled, 0, 0, true);
    } else {
      dc.DrawBitmap(GetShownBitmap(), 0, 0, true);
    }
  }
  dc.SetUserScale(1, 1);
  dc.SetDeviceOrigin(0, 0);
  DrawOverlay(dc);
}

void wxImageWindow::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  OnDraw(dc);
}

void wxImageWindow::OnEraseBackground(wxEraseEvent&) {
  // The paint draws every pixel.
}

void wxImageWindow::ScrollWindow(int, int, const wxRect*) {
  // Centring and the background depend on the whole client area: the
  // window is painted again whole instead of moving its pixels.
  Refresh(false);
}

void wxImageWindow::OnSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  if (size.x > 0 && size.y > 0) {
    RefitZoom();
    Refresh(false);
  }
  event.Skip();
}

void wxImageWindow::OnIdleOnce(wxIdleEvent&) { OnFirstIdle(); }

void wxImageWindow::OnFirstIdle() {
  if (m_centreAtFirstIdle) CentreView();
}

void wxImageWindow::OnZoomEvent(wxZoomEvent& event) {
  // The window's own notification goes to whoever listens; a request from
  // another window is applied when it lies within the limits.
  if (event.GetId() == GetId()) {
    event.Skip();
    return;
  }
  const int zoom = event.GetZoom();
  if (zoom < m_minZoom || zoom > m_maxZoom) return;
  m_zoomMode = IMAGE_ZOOM_FIXED;
  SetZoom(zoom);
}

bool wxImageWindow::IsZoomCommandEnabled(int id) const {
  if (id == wxID_ZOOM_IN) return m_zoom < m_maxZoom;
  if (id == wxID_ZOOM_OUT) return m_minZoom < m_zoom;
  return true;
}

void wxImageWindow::OnZoomCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  if (!IsZoomCommandEnabled(id)) return;
  if (id == wxID_ZOOM_100) {
    m_zoomMode = IMAGE_ZOOM_FIXED;
    SetZoom(100);
  } else if (id == wxID_ZOOM_IN) {
    m_zoomMode = IMAGE_ZOOM_FIXED;
    SetZoom(std::min(m_zoom * 2, m_maxZoom));
  } else if (id == wxID_ZOOM_OUT) {
    m_zoomMode = IMAGE_ZOOM_FIXED;
    SetZoom(std::max(m_zoom / 2, m_minZoom));
  } else {
    const int mode = id == wxID_ZOOM_FIT ? IMAGE_ZOOM_FIT : IMAGE_ZOOM_SHRINK;
    if (m_zoomMode == mode) {
      m_zoomMode = IMAGE_ZOOM_FREE;
      SetZoom(100);
    } else {
      m_zoomMode = mode;
      SetZoom(GetFitZoom());
    }
  }
}

void wxImageWindow::OnZoomUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (id == wxID_ZOOM_FIT || id == XRCID("zoom_shrink")) {
    event.Enable(true);
    event.Check(m_zoomMode == (id == wxID_ZOOM_FIT ? IMAGE_ZOOM_FIT : IMAGE_ZOOM_SHRINK));
    return;
  }
  UpdateZoomCommandUI(event, ZoomRange{m_minZoom, m_maxZoom, m_zoom});
}

void wxImageWindow::ScrollToTop() {
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  Scroll(x, 0);
}

void wxImageWindow::ScrollToBottom() {
  int x = 0, y = 0;
  GetViewStart(&x, &y);
  Scroll(x, GetVirtualSize().y);
}

void wxImageWindowEx::SetImage(const wxImage& image) {
  m_image = image;
  UpdateBitmap();
}
