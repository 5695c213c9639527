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
  if (gc) Play(*gc, rect);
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
  wxLogNull quiet;
  wxFFile file(path, "wb");
  return file.IsOpened() && file.Write(bytes->data(), bytes->size()) == bytes->size() &&
         file.Close();
}
