#include "formats/vectordrawing.h"

#include <algorithm>
#include <cmath>

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include "filesystem/vfs_replace.h"

namespace {

// A hostile header may claim any size; windows and bitmaps get at most this.
constexpr int kMaxSide = 32767;
// A metafile is read whole; larger files are not drawings we show.
constexpr size_t kMaxFileBytes = 256u << 20;

wxColour Colour(uint32_t bgr) {
  return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

wxString Utf16(const std::u16string& s) {
  wxString out;
  for (char16_t c : s) {
    if (c >= 0xD800 && c <= 0xDFFF) c = u'?';  // halves of pairs stand alone in a hostile file
    out += wxUniChar(unsigned(c));
  }
  return out;
}

void PlayShapes(wxGraphicsContext& gc, const CEmfPicture& picture) {
  for (const EmfShape& shape : picture.Shapes()) {
    if (shape.figures.empty() || shape.figures[0].empty()) continue;
    if (shape.kind == EmfShape::TEXT) {
      if (shape.text.empty() || shape.fontHeight < 1) continue;
      wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).FaceName(Utf16(shape.fontFace)));
      font.SetFractionalPointSize(std::min(shape.fontHeight * 0.75, 2000.0));
      if (shape.bold) font.SetWeight(wxFONTWEIGHT_BOLD);
      if (shape.italic) font.SetStyle(wxFONTSTYLE_ITALIC);
      gc.SetFont(font, Colour(shape.textColour));
      const wxString text = Utf16(shape.text);
      wxDouble w = 0, h = 0, descent = 0, leading = 0;
      gc.GetTextExtent(text, &w, &h, &descent, &leading);
      double x = shape.figures[0][0].x, y = shape.figures[0][0].y;
      const uint32_t align = shape.textAlign;
      if ((align & 6) == 6)
        x -= w / 2;  // centred
      else if (align & 2)
        x -= w;  // right
      if ((align & 24) == 24)
        y -= h - descent;  // on the base line
      else if (align & 8)
        y -= h;  // bottom
      gc.DrawText(text, x, y);
      continue;
    }
    wxGraphicsPath path = gc.CreatePath();
    if (shape.kind == EmfShape::ELLIPSE) {
      const auto& box = shape.figures[0];
      double l = box[0].x, t = box[0].y, r = box[0].x, b = box[0].y;
      for (const auto& p : box)
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
      path.AddEllipse(l, t, r - l, b - t);
    } else {
      for (const auto& figure : shape.figures) {
        if (figure.empty()) continue;
        path.MoveToPoint(figure[0].x, figure[0].y);
        if (shape.kind == EmfShape::BEZIER) {
          for (size_t i = 1; i + 2 < figure.size(); i += 3)
            path.AddCurveToPoint(figure[i].x, figure[i].y, figure[i + 1].x, figure[i + 1].y,
                                 figure[i + 2].x, figure[i + 2].y);
        } else {
          for (size_t i = 1; i < figure.size(); ++i) path.AddLineToPoint(figure[i].x, figure[i].y);
        }
        if (shape.kind == EmfShape::POLYGON) path.CloseSubpath();
      }
    }
    if (shape.brush) {
      gc.SetBrush(wxBrush(Colour(shape.brushColour)));
      gc.FillPath(path, shape.winding ? wxWINDING_RULE : wxODDEVEN_RULE);
    }
    if (shape.pen) {
      gc.SetPen(wxPen(Colour(shape.penColour),
                      std::max(1, int(std::lround(std::min(shape.penWidth, 1000.0))))));
      gc.StrokePath(path);
    }
  }
}

// The same shapes through the plain drawing calls, for a context that has
// no graphics context of its own (the SVG file context): coordinates are
// mapped here, a Bézier figure goes as the polyline that follows its curve.
class CDcShapePlayer {
 public:
  CDcShapePlayer(wxDC& dc, const CEmfPicture& picture, const wxRect& target)
      : m_dc(dc),
        m_picture(picture),
        m_target(target),
        m_sx(target.width / picture.Width()),
        m_sy(target.height / picture.Height()) {}

  void Play() {
    m_dc.SetClippingRegion(m_target);
    for (const EmfShape& shape : m_picture.Shapes())
      if (!shape.figures.empty() && !shape.figures[0].empty()) PlayShape(shape);
    m_dc.DestroyClippingRegion();
  }

 private:
  wxPoint Map(const EmfPoint& p) const {
    auto side = [](double v) { return int(std::clamp(std::lround(v), -1000000L, 1000000L)); };
    return wxPoint(side(m_target.x + (p.x - m_picture.Left()) * m_sx),
                   side(m_target.y + (p.y - m_picture.Top()) * m_sy));
  }

  std::vector<wxPoint> Figure(const EmfShape& shape, const std::vector<EmfPoint>& figure) const {
    std::vector<wxPoint> points;
    if (figure.empty()) return points;
    points.push_back(Map(figure[0]));
    if (shape.kind != EmfShape::BEZIER) {
      for (size_t i = 1; i < figure.size(); ++i) points.push_back(Map(figure[i]));
      return points;
    }
    // Sixteen steps a curve, fewer in a long figure: a hostile file's
    // millions of curves do not become a hundred million points.
    const int kSteps = int(std::clamp<size_t>(65536 / figure.size(), 1, 16));
    for (size_t i = 1; i + 2 < figure.size(); i += 3) {
      const EmfPoint& p0 = figure[i - 1];
      const EmfPoint &p1 = figure[i], &p2 = figure[i + 1], &p3 = figure[i + 2];
      for (int k = 1; k <= kSteps; ++k) {
        const double t = double(k) / kSteps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        points.push_back(Map({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                              a * p0.y + b * p1.y + c * p2.y + d * p3.y}));
      }
    }
    return points;
  }

  void PlayShape(const EmfShape& shape) {
    if (shape.kind == EmfShape::TEXT) {
      if (shape.text.empty() || shape.fontHeight < 1) return;
      const double height = std::min(shape.fontHeight * m_sy, 2000.0);
      if (height < 1) return;
      wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).FaceName(Utf16(shape.fontFace)));
      font.SetFractionalPointSize(height * 0.75);
      if (shape.bold) font.SetWeight(wxFONTWEIGHT_BOLD);
      if (shape.italic) font.SetStyle(wxFONTSTYLE_ITALIC);
      m_dc.SetFont(font);
      m_dc.SetTextForeground(Colour(shape.textColour));
      m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      const wxString text = Utf16(shape.text);
      wxCoord w = 0, h = 0, descent = 0;
      m_dc.GetTextExtent(text, &w, &h, &descent);
      wxPoint at = Map(shape.figures[0][0]);
      const uint32_t align = shape.textAlign;
      if ((align & 6) == 6)
        at.x -= w / 2;
      else if (align & 2)
        at.x -= w;
      if ((align & 24) == 24)
        at.y -= h - descent;
      else if (align & 8)
        at.y -= h;
      m_dc.DrawText(text, at);
      return;
    }
    const double scale = (m_sx + m_sy) / 2;
    m_dc.SetPen(shape.pen
                    ? wxPen(Colour(shape.penColour),
                            std::max(1, int(std::lround(std::min(shape.penWidth * scale, 1000.0)))))
                    : *wxTRANSPARENT_PEN);
    const bool filled = shape.brush && shape.kind != EmfShape::POLYLINE;
    m_dc.SetBrush(filled ? wxBrush(Colour(shape.brushColour)) : *wxTRANSPARENT_BRUSH);
    if (shape.kind == EmfShape::ELLIPSE) {
      std::vector<wxPoint> box = Figure(shape, shape.figures[0]);
      wxRect bounds(box[0], box[0]);
      for (const wxPoint& p : box) bounds.Union(wxRect(p, p));
      m_dc.DrawEllipse(bounds.x, bounds.y, bounds.width - 1, bounds.height - 1);
      return;
    }
    std::vector<wxPoint> points;
    std::vector<int> counts;
    for (const auto& figure : shape.figures) {
      std::vector<wxPoint> mapped = Figure(shape, figure);
      if (mapped.empty()) continue;
      counts.push_back(int(mapped.size()));
      points.insert(points.end(), mapped.begin(), mapped.end());
    }
    if (points.empty()) return;
    const wxPolygonFillMode rule = shape.winding ? wxWINDING_RULE : wxODDEVEN_RULE;
    if (shape.kind == EmfShape::POLYGON) {
      m_dc.DrawPolyPolygon(int(counts.size()), counts.data(), points.data(), 0, 0, rule);
      return;
    }
    if (filled) {
      // A filled curve: the area first, then its line where the pen runs.
      const wxPen pen = m_dc.GetPen();
      m_dc.SetPen(*wxTRANSPARENT_PEN);
      m_dc.DrawPolyPolygon(int(counts.size()), counts.data(), points.data(), 0, 0, rule);
      m_dc.SetPen(pen);
    }
    if (!shape.pen) return;
    size_t at = 0;
    for (int count : counts) {
      if (count >= 2) m_dc.DrawLines(count, &points[at]);
      at += size_t(count);
    }
  }

  wxDC& m_dc;
  const CEmfPicture& m_picture;
  const wxRect m_target;
  const double m_sx, m_sy;
};

}  // namespace

void wxVectorDrawing::Clear() {
  m_emf.reset();
  m_wmf.reset();
  m_emfBytes.clear();
  m_wmfCache = wxBitmap();
  m_wmfCacheSize = wxSize();
}

bool wxVectorDrawing::Load(const uint8_t* data, size_t size) {
  Clear();
  auto emf = std::make_unique<CEmfPicture>();
  if (emf->Read(data, size)) {
    m_emf = std::move(emf);
    m_emfBytes.assign(data, data + size);
    return true;
  }
  auto wmf = std::make_unique<CWmfPicture>();
  if (wmf->Read(data, size)) {
    m_wmf = std::move(wmf);
    return true;
  }
  return false;
}

bool wxVectorDrawing::Load(wxInputStream& stream) {
  Clear();
  wxLogNull quiet;
  if (stream.IsSeekable()) stream.SeekI(0);
  std::vector<uint8_t> bytes(128);
  // The headers first: other files are not read on.
  stream.Read(bytes.data(), bytes.size());
  bytes.resize(stream.LastRead());
  if (!CEmfPicture::IsHeader(bytes.data(), bytes.size()) &&
      !CWmfPicture::IsHeader(bytes.data(), bytes.size()))
    return false;
  uint8_t buffer[65536];
  while (bytes.size() <= kMaxFileBytes) {
    stream.Read(buffer, sizeof buffer);
    const size_t got = stream.LastRead();
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  if (bytes.empty() || bytes.size() > kMaxFileBytes) return false;
  return Load(bytes.data(), bytes.size());
}

bool wxVectorDrawing::LoadMetafile(const wxString& path) {
  wxLogNull quiet;
  wxFileInputStream stream(path);
  if (!stream.IsOk()) {
    Clear();
    return false;
  }
  return Load(stream);
}

wxSize wxVectorDrawing::GetSize() const {
  double w = 0, h = 0;
  if (m_emf) w = m_emf->Width(), h = m_emf->Height();
  if (m_wmf) w = m_wmf->Width(), h = m_wmf->Height();
  auto side = [](double v) { return int(std::clamp(std::lround(v), 0L, long(kMaxSide))); };
  return wxSize(side(w), side(h));
}

void wxVectorDrawing::Play(wxGraphicsContext& gc, const wxRect* rect) const {
  const wxSize own = GetSize();
  const wxRect target = rect ? *rect : wxRect(wxPoint(0, 0), own);
  if (target.width <= 0 || target.height <= 0) return;
  if (m_emf) {
    if (m_emf->Width() <= 0 || m_emf->Height() <= 0) return;
    gc.PushState();
    gc.Clip(target.x, target.y, target.width, target.height);
    gc.Translate(target.x, target.y);
    gc.Scale(target.width / m_emf->Width(), target.height / m_emf->Height());
    gc.Translate(-m_emf->Left(), -m_emf->Top());
    PlayShapes(gc, *m_emf);
    gc.PopState();
  } else if (m_wmf) {
    if (m_wmfCacheSize != target.GetSize()) {
      m_wmfCacheSize = target.GetSize();
      const wxImage image = m_wmf->Render(target.width, target.height);
      m_wmfCache = image.IsOk() ? wxBitmap(image) : wxBitmap();
    }
    if (m_wmfCache.IsOk())
      gc.DrawBitmap(m_wmfCache, target.x, target.y, m_wmfCache.GetWidth(), m_wmfCache.GetHeight());
  }
}

void wxVectorDrawing::Play(wxDC& dc, const wxRect* rect) const {
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
  if (gc) {
    Play(*gc, rect);
    return;
  }
  // A context without a graphics context of its own (the SVG file's) gets
  // the enhanced metafile's shapes as drawing calls, an old metafile as the
  // picture libwmf draws of it.
  const wxRect target = rect ? *rect : wxRect(wxPoint(0, 0), GetSize());
  if (target.width <= 0 || target.height <= 0) return;
  if (m_emf) {
    if (m_emf->Width() <= 0 || m_emf->Height() <= 0) return;
    CDcShapePlayer(dc, *m_emf, target).Play();
  } else if (m_wmf) {
    const wxImage image = m_wmf->Render(target.width, target.height);
    if (image.IsOk()) dc.DrawBitmap(wxBitmap(image), target.x, target.y);
  }
}

const std::vector<uint8_t>* wxVectorDrawing::GetBytes() const {
  if (m_emf) return &m_emfBytes;
  return m_wmf ? &m_wmf->Bytes() : nullptr;
}

bool wxVectorDrawing::RenderToBitmap(wxBitmap& bitmap, const wxSize* size) const {
  const wxSize want = size ? *size : GetSize();
  if (want.x <= 0 || want.y <= 0 || want.x > kMaxSide || want.y > kMaxSide) return false;
  wxImage image(want.x, want.y, false);
  image.SetRGB(wxRect(want), 255, 255, 255);
  {
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (!gc) return false;
    const wxRect rect(want);
    Play(*gc, &rect);
  }
  bitmap = wxBitmap(image);
  return bitmap.IsOk();
}

bool wxVectorDrawing::SaveAs(const wxString& path, bool enhanced) const {
  const std::vector<uint8_t>* bytes =
      enhanced ? (m_emf ? &m_emfBytes : nullptr) : (m_wmf ? &m_wmf->Bytes() : nullptr);
  if (!bytes) return false;
  // Written beside the file and put in place only when complete.
  return vfs_replace_file(static_cast<const char*>(path.fn_str()), bytes->data(), bytes->size(), 0);
}
