/*
 * Recognises an enhanced or an old metafile, keeps it in memory and draws it scaled into a
 * rectangle of a graphics context, a plain device context or a bitmap. Loading fills either m_emf
 * or m_wmf, and drawing, GetBytes and SaveAs choose their path by which one is set. An enhanced
 * metafile is played shape by shape, through PlayShapes on a graphics context and through
 * CDcShapePlayer elsewhere; an old one is rendered to an image first. The const Play methods fill
 * caches of converted images, so one drawing must not be played by two threads at once.
 */
#include "formats/vectordrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/graphics.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include "filesystem/vfs_replace.h"

namespace {

// A hostile header may claim any size; windows and bitmaps get at most this.
constexpr int kMaxSide = 32767;
// A metafile is read whole; larger files are not drawings we show.
constexpr size_t kMaxFileBytes = 256u << 20;

// Metafile colours keep red in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
wxColour Colour(uint32_t bgr) {
  return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

wxString Utf16(const std::u16string& s) {
  wxString out;
  // Each 16-bit unit is turned into a character by itself, so a character stored as a surrogate
  // pair comes out as two question marks.
  for (char16_t c : s) {
    if (c >= 0xD800 && c <= 0xDFFF) c = u'?';  // halves of pairs stand alone in a hostile file
    out += wxUniChar(unsigned(c));
  }
  return out;
}

// The system's hatch styles 0 to 5 as the toolkit names them.
wxBrushStyle HatchStyle(int hatch) {
  static const wxBrushStyle styles[] = {
      wxBRUSHSTYLE_HORIZONTAL_HATCH, wxBRUSHSTYLE_VERTICAL_HATCH, wxBRUSHSTYLE_FDIAGONAL_HATCH,
      wxBRUSHSTYLE_BDIAGONAL_HATCH,  wxBRUSHSTYLE_CROSS_HATCH,    wxBRUSHSTYLE_CROSSDIAG_HATCH};
  // Any number outside the table, such as the -1 of a shape without a hatch, gives a solid brush.
  return hatch >= 0 && hatch <= 5 ? styles[hatch] : wxBRUSHSTYLE_SOLID;
}

// A pen of the shape's width and dashes; `dashes` holds the pattern for as
// long as the pen is used (the toolkit keeps a pointer to it). The
// graphics context measures dashes in widths of the pen, the SVG context
// in pixels (`inPixels`).
wxPen ShapePen(const EmfShape& shape, double width, std::vector<wxDash>& dashes,
               bool inPixels = false) {
  // A width that rounds to 0 still gives a line of one pixel, and the cap at 1000 is applied
  // before rounding so that a huge width cannot overflow the int.
  const int wide = std::max(1, int(std::lround(std::min(width, 1000.0))));
  wxPen pen(Colour(shape.penColour), wide);
  dashes.clear();
  for (double d : shape.dashes) {
    if (dashes.size() >= 16) break;
    // With a pen 2 wide, a dash of 3 becomes 6 in pixels and stays 3 in pen widths. The lower
    // bound keeps a short dash from vanishing, the upper one keeps it within a signed byte.
    dashes.push_back(wxDash(std::clamp(std::lround(inPixels ? d * wide : d), 1L, 127L)));
  }
  if (!dashes.empty()) {
    pen.SetStyle(wxPENSTYLE_USER_DASH);
    // The pen points into `dashes`, so the vector must be complete here, and another call with the
    // same vector ends the use of this pen. Butt caps keep the gaps open, where longer caps would
    // reach into them.
    pen.SetDashes(int(dashes.size()), dashes.data());
    pen.SetCap(wxCAP_BUTT);
  }
  return pen;
}

// Each part of the clip, intersected with what the context clips to: on
// cairo (the toolkit's graphics context here) to the exact area; on any
// other context to the box around it.
void ApplyClip(wxGraphicsContext& gc, const EmfClip& clip) {
  // A clip can only be made narrower, so the caller saves the context's state beforehand and
  // restores it to get the wider area back.
  const bool cairo = gc.GetRenderer() == wxGraphicsRenderer::GetCairoRenderer();
  auto* cr = cairo ? static_cast<cairo_t*>(gc.GetNativeContext()) : nullptr;
  for (const EmfClipPart& part : clip) {
    if (cr) {
      cairo_new_path(cr);
      // Under the even-odd rule the huge rectangle counts once and a figure inside it twice, so
      // the figure becomes a hole. With no figures the whole rectangle stays and nothing is cut
      // out.
      if (part.exclude) cairo_rectangle(cr, -1e7, -1e7, 2e7, 2e7);
      for (const auto& figure : part.figures) {
        if (figure.empty()) continue;
        cairo_move_to(cr, figure[0].x, figure[0].y);
        for (size_t i = 1; i < figure.size(); ++i) cairo_line_to(cr, figure[i].x, figure[i].y);
        cairo_close_path(cr);
      }
      cairo_set_fill_rule(
          cr, part.winding && !part.exclude ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      // cairo_clip intersects with the clip in force and empties the path, so going through the
      // parts leaves the area common to them. A part without figures that is not an exclusion
      // leaves nothing to draw in.
      cairo_clip(cr);
      continue;
    }
    if (part.exclude) continue;  // a box cannot leave a hole: shown whole
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const auto& figure : part.figures)
      for (const auto& p : figure)
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    // Without a point the limits are still crossed over; an empty box then clips everything away,
    // as the empty path does on cairo.
    if (r < l) l = r = t = b = 0;
    gc.Clip(l, t, r - l, b - t);
  }
}

// The image is made without clearing its pixels because the loop writes each of them. The fourth
// byte of a pixel is used only when the picture says it has alpha; otherwise the image stays
// opaque.
wxImage ImageOf(const EmfImage& picture) {
  wxImage image(picture.width, picture.height, false);
  unsigned char* rgb = image.GetData();
  const size_t pixels = size_t(picture.width) * size_t(picture.height);
  for (size_t i = 0; i < pixels; ++i)
    for (size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = picture.rgba[i * 4 + c];
  if (picture.alpha) {
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    for (size_t i = 0; i < pixels; ++i) alpha[i] = picture.rgba[i * 4 + 3];
  }
  return image;
}

// An image's destination: its box, and whether it is mirrored each way.
struct ImagePlace {
  double x, y, width, height;
  bool mirrorX, mirrorY;
};
// Points 0 and 2 of the first figure are opposite corners, so an image's figure must have at least
// three points. Corners (100, 20) and (40, 60) give a box at (40, 20) of 60 x 40, mirrored in x
// only.
ImagePlace PlaceOf(const EmfShape& shape) {
  const EmfPoint &tl = shape.figures[0][0], &br = shape.figures[0][2];
  return {std::min(tl.x, br.x),   std::min(tl.y, br.y), std::fabs(br.x - tl.x),
          std::fabs(br.y - tl.y), br.x < tl.x,          br.y < tl.y};
}

// The native context is a cairo_t only under the cairo renderer; null tells the callers to use the
// toolkit's own calls instead.
cairo_t* CairoOf(wxGraphicsContext& gc) {
  if (gc.GetRenderer() != wxGraphicsRenderer::GetCairoRenderer()) return nullptr;
  return static_cast<cairo_t*>(gc.GetNativeContext());
}

// The system's hatches are patterns of 8 x 8 device pixels, lines one pixel
// wide: made so on cairo, whose own hatches are drawn smoothed and larger.
void FillHatched(cairo_t* cr, wxGraphicsPath& path, const EmfShape& shape) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  unsigned char* data = cairo_image_surface_get_data(tile);
  const int stride = cairo_image_surface_get_stride(tile);
  cairo_surface_flush(tile);
  const uint32_t c = shape.brushColour;
  // Red and blue change places for cairo's pixel order: 0x0000FF becomes 0xFFFF0000. The colour is
  // opaque, so premultiplying would not change it.
  const uint32_t argb = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int h = shape.hatch;
      // Styles 4 and 5 are the unions of 0 with 1 and of 2 with 3. The lines touch the tile's
      // edges so that they run on without a break when it repeats. Pixels off the lines are
      // transparent and keep what was painted below.
      const bool on = ((h == 0 || h == 4) && y == 7) || ((h == 1 || h == 4) && x == 7) ||
                      ((h == 2 || h == 5) && x == y) || ((h == 3 || h == 5) && x == 7 - y);
      const uint32_t pixel = on ? argb : 0;
      memcpy(data + y * stride + x * 4, &pixel, 4);
    }
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  // The pattern lies on the device's pixels, whatever the drawing's scale.
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr, &toDevice);
  // A pattern's matrix leads from user space to the pattern, so using the context's own matrix
  // makes pattern units equal device pixels. At a scale of 2, x = 4 lands on device column 8,
  // which is column 0 of the tile again.
  cairo_pattern_set_matrix(pattern, &toDevice);
  cairo_save(cr);
  cairo_new_path(cr);
  auto* native = static_cast<cairo_path_t*>(path.GetNativePath());
  cairo_append_path(cr, native);
  // The native path goes back to the toolkit only after cairo has copied it into the context.
  path.UnGetNativePath(native);
  cairo_set_fill_rule(cr, shape.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(tile);
}

// An image as cairo's premultiplied pixels.
cairo_surface_t* SurfaceOf(const EmfImage& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  // On failure cairo returns an error object, not null, and it must be destroyed as well. The null
  // returned here makes PlayShapes leave out the image.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* from = image.rgba.data();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x, from += 4) {
      // Unlike ImageOf this uses the fourth byte without asking image.alpha, so an image without
      // alpha must hold 255 there. A sample of 200 at alpha 128 is stored as 200 * 128 / 255 =
      // 100.
      const uint32_t a = from[3];
      const uint32_t pixel =
          a << 24 | (from[0] * a / 255) << 16 | (from[1] * a / 255) << 8 | (from[2] * a / 255);
      memcpy(data + y * stride + x * 4, &pixel, 4);
    }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Paints the shapes in their stored order, later ones over earlier ones, in the drawing's own
// units; the caller has set the scale. `surfaces` and `bitmaps` are caches indexed by image
// number, so they must belong to this very picture and be emptied with it.
void PlayShapes(wxGraphicsContext& gc, const CEmfPicture& picture,
                std::vector<std::shared_ptr<void>>& surfaces, std::vector<wxBitmap>& bitmaps) {
  std::vector<wxDash> dashes;
  cairo_t* cr = CairoOf(gc);
  for (const EmfShape& shape : picture.Shapes()) {
    // Images, text and ellipses read the first figure without asking again, so shapes without a
    // point there must stop here.
    if (shape.figures.empty() || shape.figures[0].empty()) continue;
    const bool clipped = shape.clip >= 0 && size_t(shape.clip) < picture.Clips().size();
    if (clipped) {
      gc.PushState();
      ApplyClip(gc, picture.Clips()[size_t(shape.clip)]);
    }
    if (shape.kind == EmfShape::IMAGE) {
      if (shape.image >= 0 && size_t(shape.image) < picture.Images().size()) {
        const EmfImage& image = picture.Images()[size_t(shape.image)];
        const size_t index = size_t(shape.image);
        const ImagePlace at = PlaceOf(shape);
        // Enlarged pixels stay sharp, as the system copies them.
        const bool enlarged = at.width >= image.width && at.height >= image.height;
        if (cr) {
          if (surfaces.size() < picture.Images().size()) surfaces.resize(picture.Images().size());
          if (!surfaces[index])
            surfaces[index] = std::shared_ptr<void>(SurfaceOf(image), [](void* s) {
              // A shared_ptr made with a deleter calls it even for a null pointer, which is what
              // SurfaceOf gives on failure.
              if (s) cairo_surface_destroy(static_cast<cairo_surface_t*>(s));
            });
          if (auto* surface = static_cast<cairo_surface_t*>(surfaces[index].get())) {
            cairo_save(cr);
            // A mirrored image starts from its far edge and is scaled by a negative factor: with x
            // = 10 and width 50 the first column lies at 60 and the last ends at 10.
            cairo_translate(cr, at.mirrorX ? at.x + at.width : at.x,
                            at.mirrorY ? at.y + at.height : at.y);
            cairo_scale(cr, (at.mirrorX ? -at.width : at.width) / image.width,
                        (at.mirrorY ? -at.height : at.height) / image.height);
            cairo_set_source_surface(cr, surface, 0, 0);
            // Setting the source surface makes a new pattern, so filter and extend must be set
            // after it, for each drawing. The context owns the pattern; it is not destroyed here.
            cairo_pattern_t* pattern = cairo_get_source(cr);
            cairo_pattern_set_filter(pattern, enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
            // The edges stay the image's own, not smoothed into what is around.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, 0, 0, image.width, image.height);
            cairo_fill(cr);
            cairo_restore(cr);
          }
        } else {
          if (bitmaps.size() < picture.Images().size()) bitmaps.resize(picture.Images().size());
          wxBitmap& bitmap = bitmaps[index];
          if (!bitmap.IsOk()) bitmap = wxBitmap(ImageOf(image));
          gc.SetInterpolationQuality(enlarged ? wxINTERPOLATION_NONE : wxINTERPOLATION_GOOD);
          gc.PushState();
          // The origin moves to the middle of the box so that a scale of -1 turns the image over
          // in place.
          gc.Translate(at.x + at.width / 2, at.y + at.height / 2);
          gc.Scale(at.mirrorX ? -1 : 1, at.mirrorY ? -1 : 1);
          gc.DrawBitmap(bitmap, -at.width / 2, -at.height / 2, at.width, at.height);
          gc.PopState();
          // The quality was set before PushState, so PopState does not bring it back.
          gc.SetInterpolationQuality(wxINTERPOLATION_DEFAULT);
        }
      }
      if (clipped) gc.PopState();
      continue;
    }
    if (shape.kind == EmfShape::TEXT) {
      if (shape.text.empty() || shape.fontHeight < 1) continue;
      wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).FaceName(Utf16(shape.fontFace)));
      // The height is in pixels at 96 to the inch and the font wants points at 72: 16 becomes 12.
      font.SetFractionalPointSize(std::min(shape.fontHeight * 0.75, 2000.0));
      if (shape.bold) font.SetWeight(wxFONTWEIGHT_BOLD);
      if (shape.italic) font.SetStyle(wxFONTSTYLE_ITALIC);
      gc.SetFont(font, Colour(shape.textColour));
      const wxString text = Utf16(shape.text);
      wxDouble w = 0, h = 0, descent = 0, leading = 0;
      gc.GetTextExtent(text, &w, &h, &descent, &leading);
      double x = shape.figures[0][0].x, y = shape.figures[0][0].y;
      const uint32_t align = shape.textAlign;
      // The value 6 contains the bit for right alignment, so the full mask must be tested first;
      // the same holds for 24 and 8 below. With none of these bits the point is the text's top
      // left corner.
      if ((align & 6) == 6)
        x -= w / 2;  // centred
      else if (align & 2)
        x -= w;  // right
      if ((align & 24) == 24)
        y -= h - descent;  // on the base line
      else if (align & 8)
        y -= h;  // bottom
      gc.DrawText(text, x, y);
      if (clipped) gc.PopState();
      continue;
    }
    wxGraphicsPath path = gc.CreatePath();
    if (shape.kind == EmfShape::ELLIPSE) {
      const auto& box = shape.figures[0];
      // The limits are taken over all points, so a box given from any corner still has a positive
      // width and height.
      double l = box[0].x, t = box[0].y, r = box[0].x, b = box[0].y;
      for (const auto& p : box)
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
      path.AddEllipse(l, t, r - l, b - t);
    } else {
      for (const auto& figure : shape.figures) {
        if (figure.empty()) continue;
        path.MoveToPoint(figure[0].x, figure[0].y);
        if (shape.kind == EmfShape::BEZIER) {
          // After the start point each curve takes two control points and an end point. Points
          // left over at the end are dropped: a figure of six gives one curve and loses two.
          for (size_t i = 1; i + 2 < figure.size(); i += 3)
            path.AddCurveToPoint(figure[i].x, figure[i].y, figure[i + 1].x, figure[i + 1].y,
                                 figure[i + 2].x, figure[i + 2].y);
        } else {
          for (size_t i = 1; i < figure.size(); ++i) path.AddLineToPoint(figure[i].x, figure[i].y);
        }
        // Only a polygon gets the closing line in its outline. An open figure is still filled as
        // if closed.
        if (shape.kind == EmfShape::POLYGON) path.CloseSubpath();
      }
    }
    const wxPolygonFillMode rule = shape.winding ? wxWINDING_RULE : wxODDEVEN_RULE;
    if (shape.brush) {
      // A hatch's gaps show the background colour where it is opaque.
      if (shape.hatch >= 0 && shape.opaqueBack) {
        gc.SetBrush(wxBrush(Colour(shape.backColour)));
        gc.FillPath(path, rule);
      }
      if (cr && shape.hatch >= 0) {
        FillHatched(cr, path, shape);
      } else {
        gc.SetBrush(wxBrush(Colour(shape.brushColour), HatchStyle(shape.hatch)));
        gc.FillPath(path, rule);
      }
    }
    if (shape.pen) {
      if (!shape.dashes.empty() && shape.opaqueBack) {
        // The gaps between dashes are coloured by first drawing the same line unbroken in the
        // background colour; a copy without dashes makes ShapePen return a solid pen.
        EmfShape under = shape;
        under.penColour = shape.backColour;
        under.dashes.clear();
        gc.SetPen(ShapePen(under, shape.penWidth, dashes));
        gc.StrokePath(path);
      }
      gc.SetPen(ShapePen(shape, shape.penWidth, dashes));
      gc.StrokePath(path);
    }
    if (clipped) gc.PopState();
  }
}

// The same shapes through the plain drawing calls, for a context that has
// no graphics context of its own (the SVG file context): coordinates are
// mapped here, a Bézier figure goes as the polyline that follows its curve.
class CDcShapePlayer {
 public:
  // The scales divide by the picture's size, so the caller must rule out an empty picture first.
  // Context and picture are held by reference and must outlive the player. A picture 100 wide in a
  // target of 200 gives m_sx = 2.
  CDcShapePlayer(wxDC& dc, const CEmfPicture& picture, const wxRect& target)
      : m_dc(dc),
        m_picture(picture),
        m_target(target),
        m_sx(target.width / picture.Width()),
        m_sy(target.height / picture.Height()) {}

  void Play() {
    for (const EmfShape& shape : m_picture.Shapes())
      if (!shape.figures.empty() && !shape.figures[0].empty() && UseClip(shape.clip))
        PlayShape(shape);
    // The last shape's clip would otherwise stay in force for whatever the caller draws next.
    m_dc.DestroyClippingRegion();
  }

 private:
  // The context clips to rectangles only: a clip is the box around its
  // area (a hole it leaves is not left), within the drawing. False when
  // nothing remains to draw in.
  bool UseClip(int clip) {
    // Numbers out of range all become -1, no clip, so that the comparison with the last clip
    // treats them alike. m_clipSet is needed because m_clip also starts at -1, before any region
    // was set.
    if (clip < 0 || size_t(clip) >= m_picture.Clips().size()) clip = -1;
    if (clip == m_clip && m_clipSet) return !m_clipBox.IsEmpty();
    wxRect box = m_target;
    if (clip >= 0)
      for (const EmfClipPart& part : m_picture.Clips()[size_t(clip)]) {
        if (part.exclude) continue;
        wxRect around;
        bool any = false;
        for (const auto& figure : part.figures)
          for (const auto& p : figure) {
            // Each point counts as one whole pixel, so the box includes the pixels on its right
            // and bottom edges and a single point is not empty.
            const wxRect at(Map(p), wxSize(1, 1));
            around = any ? around.Union(at) : at;
            any = true;
          }
        box = any ? box.Intersect(around) : wxRect();
      }
    // A new region is intersected with the one in force, so the old one must go first or the area
    // would shrink from shape to shape.
    if (m_clipSet) m_dc.DestroyClippingRegion();
    if (!box.IsEmpty()) m_dc.SetClippingRegion(box);
    m_clip = clip;
    m_clipSet = true;
    m_clipBox = box;
    return !box.IsEmpty();
  }

  void PlayImage(const EmfShape& shape) {
    if (shape.image < 0 || size_t(shape.image) >= m_picture.Images().size()) return;
    const EmfImage& picture = m_picture.Images()[size_t(shape.image)];
    const ImagePlace at = PlaceOf(shape);
    // Both corners are rounded and the size taken from them, so images that share an edge in the
    // drawing also share it in pixels.
    const wxPoint from = Map({at.x, at.y}), to = Map({at.x + at.width, at.y + at.height});
    wxRect box(from, wxSize(to.x - from.x, to.y - from.y));
    if (box.width < 1 || box.height < 1) return;
    // The context takes a picture at its pixels: scaled here, at most to
    // so many pixels (a larger one is given coarser and drawn smaller).
    const double most = 16e6, area = double(box.width) * box.height;
    if (area > most) {
      // The root spreads the cut over both sides: 8000 x 8000 is 64 million pixels, k is 0.5 and
      // the picture becomes 4000 x 4000.
      const double k = std::sqrt(most / area);
      box.width = std::max(1, int(box.width * k)), box.height = std::max(1, int(box.height * k));
    }
    wxImage image = ImageOf(picture);
    if (at.mirrorX) image = image.Mirror(true);
    if (at.mirrorY) image = image.Mirror(false);
    const bool enlarged = box.width >= picture.width && box.height >= picture.height;
    image.Rescale(box.width, box.height,
                  enlarged ? wxIMAGE_QUALITY_NEAREST : wxIMAGE_QUALITY_BOX_AVERAGE);
    // Encoding the bitmap as PNG needs a registered handler. It is added only when none is there,
    // and wxImage owns it from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    m_dc.DrawBitmap(wxBitmap(image), box.x, box.y, true);
  }

  wxPoint Map(const EmfPoint& p) const {
    // With Left() = 10, a scale of 2 and the target at 5, x = 30 maps to 45. The limit of a
    // million either way keeps later sums and differences of coordinates far inside an int.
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
      // Step 0 is left out because it is the previous curve's end, already in the list. The last
      // step has t = 1 and lands on p3. The curve is worked out in the drawing's units and rounded
      // only by Map.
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
    if (shape.kind == EmfShape::IMAGE) {
      PlayImage(shape);
      return;
    }
    if (shape.kind == EmfShape::TEXT) {
      if (shape.text.empty() || shape.fontHeight < 1) return;
      // The font must be scaled here, since this context has no transform; text that comes out
      // under one pixel high is left out.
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
    const bool filled = shape.brush && shape.kind != EmfShape::POLYLINE;
    // What goes under the hatch's and the dashes' gaps on an opaque
    // background, then the shape itself.
    if (shape.opaqueBack &&
        ((filled && shape.hatch >= 0) || (shape.pen && !shape.dashes.empty()))) {
      // The copy is played by this same method. With opaqueBack off it cannot come here again, so
      // the recursion is one level deep. It paints solid background only where the shape has a
      // hatch or dashes.
      EmfShape under = shape;
      under.opaqueBack = false;
      under.hatch = -1;
      under.dashes.clear();
      under.brushColour = under.penColour = shape.backColour;
      under.brush = filled && shape.hatch >= 0;
      under.pen = shape.pen && !shape.dashes.empty();
      PlayShape(under);
    }
    m_dc.SetPen(shape.pen ? ShapePen(shape, shape.penWidth * scale, m_dashes, true)
                          : *wxTRANSPARENT_PEN);
    m_dc.SetBrush(filled ? wxBrush(Colour(shape.brushColour), HatchStyle(shape.hatch))
                         : *wxTRANSPARENT_BRUSH);
    if (shape.kind == EmfShape::ELLIPSE) {
      std::vector<wxPoint> box = Figure(shape, shape.figures[0]);
      wxRect bounds(box[0], box[0]);
      for (const wxPoint& p : box) bounds.Union(wxRect(p, p));
      // The box counts pixels with both edges included: corners at 10 and 30 give 21, and the
      // ellipse is 20 wide.
      m_dc.DrawEllipse(bounds.x, bounds.y, bounds.width - 1, bounds.height - 1);
      return;
    }
    std::vector<wxPoint> points;
    // `counts` tells how the flat list of points splits into figures, so the counts must add up to
    // its size; an empty figure goes into neither.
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
      // All figures go in one call so that the fill rule sees them together and an inner figure
      // can leave a hole.
      m_dc.DrawPolyPolygon(int(counts.size()), counts.data(), points.data(), 0, 0, rule);
      return;
    }
    if (filled) {
      // A filled curve: the area first, then its line where the pen runs.
      const wxPen pen = m_dc.GetPen();
      // DrawPolyPolygon would also draw the line that closes each figure, which an open curve does
      // not have.
      m_dc.SetPen(*wxTRANSPARENT_PEN);
      m_dc.DrawPolyPolygon(int(counts.size()), counts.data(), points.data(), 0, 0, rule);
      m_dc.SetPen(pen);
    }
    if (!shape.pen) return;
    size_t at = 0;
    for (int count : counts) {
      if (count >= 2) m_dc.DrawLines(count, &points[at]);
      // A figure of one point draws nothing, but the offset still has to move past it.
      at += size_t(count);
    }
  }

  wxDC& m_dc;
  const CEmfPicture& m_picture;
  const wxRect m_target;
  const double m_sx, m_sy;
  int m_clip = -1;
  bool m_clipSet = false;
  wxRect m_clipBox;
  // The dash pattern of the pen set last, which the context points to.
  std::vector<wxDash> m_dashes;
};

}  // namespace

// The caches go with the picture, because their indexes and sizes mean nothing for the next one;
// an empty m_wmfCacheSize makes the next Play render again.
void wxVectorDrawing::Clear() {
  m_emf.reset();
  m_wmf.reset();
  m_emfBytes.clear();
  m_emfBitmaps.clear();
  m_emfSurfaces.clear();
  m_wmfCache = wxBitmap();
  m_wmfCacheSize = wxSize();
}

// The previous drawing is gone even when neither reader accepts the data. Because it is cleared
// first, `data` must not point into this object's own bytes as given by GetBytes.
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
  // A file shorter than 128 bytes leaves fewer bytes, and the header checks must not see the
  // unused rest.
  bytes.resize(stream.LastRead());
  if (!CEmfPicture::IsHeader(bytes.data(), bytes.size()) &&
      !CWmfPicture::IsHeader(bytes.data(), bytes.size()))
    return false;
  uint8_t buffer[65536];
  // Reading stops soon after the limit is passed, at most one buffer beyond it, and the check
  // below then refuses the file; exactly 256 MiB is still accepted.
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
    // A file that cannot be opened also drops the old drawing, as any other failed load does.
    Clear();
    return false;
  }
  return Load(stream);
}

// Gives 0 x 0 when nothing is loaded, and the callers take that as nothing to draw. A side below
// half a unit also rounds to 0.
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
    // The clip is set before the transform, in the target's coordinates. The transforms then act
    // on a point last one first: with Left() = 10, a width of 100 and a target 200 wide at x = 50,
    // x = 60 becomes (60 - 10) * 2 + 50 = 150.
    gc.Clip(target.x, target.y, target.width, target.height);
    gc.Translate(target.x, target.y);
    gc.Scale(target.width / m_emf->Width(), target.height / m_emf->Height());
    gc.Translate(-m_emf->Left(), -m_emf->Top());
    PlayShapes(gc, *m_emf, m_emfSurfaces, m_emfBitmaps);
    gc.PopState();
  } else if (m_wmf) {
    if (m_wmfCacheSize != target.GetSize()) {
      // The size is noted before rendering, so a failed rendering is remembered as an invalid
      // bitmap and is not tried again on each repaint at that size.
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

// The bytes stay this object's: the pointer holds until the next load or Clear, and is null when
// nothing is loaded.
const std::vector<uint8_t>* wxVectorDrawing::GetBytes() const {
  if (m_emf) return &m_emfBytes;
  return m_wmf ? &m_wmf->Bytes() : nullptr;
}

bool wxVectorDrawing::RenderToBitmap(wxBitmap& bitmap, const wxSize* size) const {
  const wxSize want = size ? *size : GetSize();
  if (want.x <= 0 || want.y <= 0 || want.x > kMaxSide || want.y > kMaxSide) return false;
  wxImage image(want.x, want.y, false);
  // The image is created uncleared and a drawing need not cover it all, so it starts out white.
  image.SetRGB(wxRect(want), 255, 255, 255);
  {
    // A graphics context made on an image hands its pixels back when it is destroyed, so it must
    // go out of scope before the bitmap is made.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (!gc) return false;
    const wxRect rect(want);
    Play(*gc, &rect);
  }
  bitmap = wxBitmap(image);
  return bitmap.IsOk();
}

bool wxVectorDrawing::SaveAs(const wxString& path, bool enhanced) const {
  // The bytes are written as they were loaded, with no conversion between the two kinds: asking
  // for the kind that is not loaded returns false and leaves the file alone.
  const std::vector<uint8_t>* bytes =
      enhanced ? (m_emf ? &m_emfBytes : nullptr) : (m_wmf ? &m_wmf->Bytes() : nullptr);
  if (!bytes) return false;
  // Written beside the file and put in place only when complete.
  return vfs_replace_file(static_cast<const char*>(path.fn_str()), bytes->data(), bytes->size(), 0);
}
