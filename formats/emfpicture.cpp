#include "formats/emfpicture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "filesystem/vfs_bytes.h"
#include "formats/emfbitmap.h"

namespace {

// Record types this reader acts on.
enum : uint32_t {
  R_HEADER = 1,
  R_POLYBEZIER = 2,
  R_POLYGON = 3,
  R_POLYLINE = 4,
  R_POLYBEZIERTO = 5,
  R_POLYLINETO = 6,
  R_POLYPOLYLINE = 7,
  R_POLYPOLYGON = 8,
  R_SETWINDOWEXTEX = 9,
  R_SETWINDOWORGEX = 10,
  R_SETVIEWPORTEXTEX = 11,
  R_SETVIEWPORTORGEX = 12,
  R_EOF = 14,
  R_SETMAPMODE = 17,
  R_SETBKMODE = 18,
  R_SETPOLYFILLMODE = 19,
  R_SETTEXTALIGN = 22,
  R_SETTEXTCOLOR = 24,
  R_SETBKCOLOR = 25,
  R_MOVETOEX = 27,
  R_EXCLUDECLIPRECT = 29,
  R_INTERSECTCLIPRECT = 30,
  R_SAVEDC = 33,
  R_RESTOREDC = 34,
  R_SETWORLDTRANSFORM = 35,
  R_MODIFYWORLDTRANSFORM = 36,
  R_SELECTOBJECT = 37,
  R_CREATEPEN = 38,
  R_CREATEBRUSHINDIRECT = 39,
  R_DELETEOBJECT = 40,
  R_ELLIPSE = 42,
  R_RECTANGLE = 43,
  R_ROUNDRECT = 44,
  R_SELECTPALETTE = 48,
  R_CREATEPALETTE = 49,
  R_SETPALETTEENTRIES = 50,
  R_RESIZEPALETTE = 51,
  R_LINETO = 54,
  R_BEGINPATH = 59,
  R_ENDPATH = 60,
  R_CLOSEFIGURE = 61,
  R_FILLPATH = 62,
  R_STROKEANDFILLPATH = 63,
  R_STROKEPATH = 64,
  R_FLATTENPATH = 65,
  R_WIDENPATH = 66,
  R_SELECTCLIPPATH = 67,
  R_ABORTPATH = 68,
  R_EXTSELECTCLIPRGN = 75,
  R_BITBLT = 76,
  R_STRETCHBLT = 77,
  R_SETDIBITSTODEVICE = 80,
  R_STRETCHDIBITS = 81,
  R_EXTCREATEFONTINDIRECTW = 82,
  R_EXTTEXTOUTW = 84,
  R_POLYBEZIER16 = 85,
  R_POLYGON16 = 86,
  R_POLYLINE16 = 87,
  R_POLYBEZIERTO16 = 88,
  R_POLYLINETO16 = 89,
  R_POLYPOLYLINE16 = 90,
  R_POLYPOLYGON16 = 91,
  R_CREATEMONOBRUSH = 93,
  R_CREATEDIBPATTERNBRUSHPT = 94,
  R_EXTCREATEPEN = 95,
  R_ALPHABLEND = 114,
  R_TRANSPARENTBLT = 116,
};

// How a clip or a region combines with the one before.
enum : uint32_t { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
// A file may ask for this many points in all, no more: enough for any real
// drawing, and a bound on the memory a hostile one takes.
constexpr size_t kMaxPoints = 4u << 20;
constexpr size_t kMaxShapes = 1u << 20;
constexpr size_t kMaxSavedStates = 1024;
constexpr size_t kMaxObjects = 65536;
// Bitmaps: the pixels of one and of all a file may ask for; clips kept.
constexpr size_t kMaxBitmapPixels = 16u << 20;
constexpr size_t kMaxPixels = 32u << 20;
constexpr size_t kMaxClips = 65536;
// Logical palettes: the entries of one, and of all a file may keep.
constexpr size_t kMaxPaletteEntries = 4096;
constexpr size_t kMaxAllPaletteEntries = 1u << 20;
// A curve or an ellipse in a path becomes this many straight pieces.
constexpr int kCurveSteps = 16;
constexpr int kEllipseSteps = 64;

// A transform's number as the drawing uses it: what is no number moves nothing.
double Finite(float f) { return std::isfinite(f) ? f : 0.0; }

struct Matrix {  // x' = a x + c y + e, y' = b x + d y + f
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  EmfPoint Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  // This transform, then `next`.
  Matrix Then(const Matrix& n) const {
    return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
            c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
  }
};

struct Pen {
  bool visible = true;
  uint32_t colour = 0;
  double width = 0;  // logical units; 0 is one device pixel
  // Dash and gap lengths: in widths of the pen, or with `dashPixels` in
  // device pixels (a cosmetic pen's pattern does not grow with its width).
  std::vector<double> dashes;
  bool dashPixels = false;
};
struct Brush {
  bool visible = true;
  uint32_t colour = 0xFFFFFF;
  int hatch = -1;
};
struct Font {
  double height = 12;  // logical units; negative heights are the character height
  std::u16string face;
  bool bold = false, italic = false;
};

struct Object {
  enum { PEN, BRUSH, FONT, PALETTE } kind = PEN;
  Pen pen;
  Brush brush;
  Font font;
  std::vector<uint32_t> colours;  // a palette's, 0x00RRGGBB
};

// The system's default palette: the twenty colours every device has.
const std::vector<uint32_t>& DefaultPalette() {
  static const std::vector<uint32_t> colours = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                                0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
                                                0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                                0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  return colours;
}

// A point: two signed coordinates of 32 bits, or of 16 in the records of
// small points.
bool ReadPoint(vfs_bytes& r, bool small, EmfPoint& p) {
  if (small) {
    int16_t x = 0, y = 0;
    vfs_bytes_i16le(&r, &x);
    if (vfs_bytes_i16le(&r, &y) != 0) return false;
    p = {double(x), double(y)};
  } else {
    int32_t x = 0, y = 0;
    vfs_bytes_i32le(&r, &x);
    if (vfs_bytes_i32le(&r, &y) != 0) return false;
    p = {double(x), double(y)};
  }
  return true;
}

// `units` UTF-16 units at the cursor, taken only when all of them lie inside
// the record; a name ends at its first NUL.
bool ReadUtf16(vfs_bytes& r, size_t units, bool name, std::u16string& out) {
  const unsigned char* p = nullptr;
  if (units > vfs_bytes_left(&r) / 2 || vfs_bytes_view(&r, units * 2, &p) != 0) return false;
  vfs_bytes c = vfs_bytes_over(p, units * 2);
  uint16_t unit = 0;
  while (vfs_bytes_u16le(&c, &unit) == 0 && !(name && unit == 0)) out.push_back(char16_t(unit));
  return true;
}

struct State {
  int mapMode = 1;  // text: one logical unit is one device pixel
  double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
  double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
  Matrix world;
  Pen pen;
  Brush brush;
  Font font;
  uint32_t textColour = 0;
  uint32_t textAlign = 0;
  bool winding = false;
  EmfPoint position;       // logical
  bool opaqueBack = true;  // the system's default background mode
  uint32_t backColour = 0xFFFFFF;
  int clip = -1;         // into the picture's clips
  uint32_t palette = 0;  // the object selected; 0 the default palette
};

// The dash patterns of the pen styles dash, dot, dash-dot and
// dash-dot-dot: a cosmetic pen's in pixels, a geometric one's in widths.
const std::vector<double>& StyleDashes(uint32_t style, bool geometric) {
  static const std::vector<double> none;
  static const std::vector<double> cosmetic[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
  static const std::vector<double> wide[] = {{3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
  static const std::vector<double> alternate{1, 1};
  if (style >= 1 && style <= 4) return geometric ? wide[style - 1] : cosmetic[style - 1];
  if (style == 8) return alternate;
  return none;
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size, std::vector<EmfShape>& shapes,
         std::vector<EmfImage>& images, std::vector<EmfClip>& clips)
      : m_data(data), m_size(size), m_shapes(shapes), m_images(images), m_clips(clips) {}

  void ReadHeader(double& left, double& top, double& width, double& height) {
    // After the record's type and length: the bounds and the frame; further
    // on, the reference device's size in pixels and in millimetres.
    vfs_bytes h = vfs_bytes_over(m_data, m_size);
    int32_t bl = 0, bt = 0, br = 0, bb = 0, fl = 0, ft = 0, fr = 0, fb = 0;
    int32_t devX = 0, devY = 0, mmX = 0, mmY = 0;
    vfs_bytes_skip(&h, 8);
    for (int32_t* v : {&bl, &bt, &br, &bb, &fl, &ft, &fr, &fb}) vfs_bytes_i32le(&h, v);
    vfs_bytes_seek(&h, 72);
    for (int32_t* v : {&devX, &devY, &mmX, &mmY}) vfs_bytes_i32le(&h, v);
    if (h.failed) return;  // not the header IsHeader saw
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
      m_pxPerMmX = double(devX) / mmX;
      m_pxPerMmY = double(devY) / mmY;
    }
    // The frame (hundredths of a millimetre, inclusive) says where the
    // picture lies; the bounds are the fallback of a file without one.
    if (fr > fl && fb > ft) {
      left = fl * m_pxPerMmX / 100.0;
      top = ft * m_pxPerMmY / 100.0;
      width = (double(fr) - fl) * m_pxPerMmX / 100.0;
      height = (double(fb) - ft) * m_pxPerMmY / 100.0;
    } else if (br >= bl && bb >= bt) {
      left = bl;
      top = bt;
      width = double(br) - bl + 1;
      height = double(bb) - bt + 1;
    }
  }

  void Play() {
    vfs_bytes file = vfs_bytes_over(m_data, m_size);
    for (;;) {
      // A record: its type and its length in bytes, whole 32-bit words with
      // these two fields, all of it inside the file.
      const size_t at = file.pos;
      uint32_t type = 0, length = 0;
      vfs_bytes_u32le(&file, &type);
      vfs_bytes_u32le(&file, &length);
      const unsigned char* bytes = nullptr;
      if (file.failed || length < 8 || length % 4 != 0) return;
      if (vfs_bytes_seek(&file, at) != 0 || vfs_bytes_view(&file, length, &bytes) != 0) return;
      if (type == R_EOF) return;
      vfs_bytes record = vfs_bytes_over(bytes, length);
      vfs_bytes_skip(&record, 8);
      if (!Record(type, record)) return;
    }
  }

 private:
  // One record, its cursor past the type and length; false stops the drawing
  // (its data broke the rules). Every case reads all its fields before it
  // acts, so a record too short for them changes nothing.
  bool Record(uint32_t type, vfs_bytes& r) {
    State& s = m_state;
    switch (type) {
      case R_HEADER: return true;
      case R_POLYBEZIER:
      case R_POLYGON:
      case R_POLYLINE:
      case R_POLYBEZIERTO:
      case R_POLYLINETO:
      case R_POLYBEZIER16:
      case R_POLYGON16:
      case R_POLYLINE16:
      case R_POLYBEZIERTO16:
      case R_POLYLINETO16: {
        const bool small = type >= R_POLYBEZIER16;
        uint32_t count = 0;
        vfs_bytes_skip(&r, 16);  // the bounds
        if (vfs_bytes_u32le(&r, &count) != 0) return false;
        std::vector<EmfPoint> points;
        if (!Points(r, count, small, points)) return false;
        const uint32_t base = small ? type - (R_POLYBEZIER16 - R_POLYBEZIER) : type;
        const bool continues = base == R_POLYBEZIERTO || base == R_POLYLINETO;
        if (continues) {
          if (points.empty()) return true;
          points.insert(points.begin(), s.position);
          s.position = points.back();
        }
        const bool bezier = base == R_POLYBEZIER || base == R_POLYBEZIERTO;
        if (bezier) points.resize(points.empty() ? 0 : 1 + (points.size() - 1) / 3 * 3);
        if (points.size() < 2) return true;
        Emit(base == R_POLYGON ? EmfShape::POLYGON
             : bezier          ? EmfShape::BEZIER
                               : EmfShape::POLYLINE,
             {points}, continues);
        return true;
      }
      case R_POLYPOLYLINE:
      case R_POLYPOLYGON:
      case R_POLYPOLYLINE16:
      case R_POLYPOLYGON16: {
        const bool small = type >= R_POLYPOLYLINE16;
        uint32_t figures = 0, total = 0;
        vfs_bytes_skip(&r, 16);  // the bounds
        vfs_bytes_u32le(&r, &figures);
        vfs_bytes_u32le(&r, &total);
        // The points of every figure, then the points of them all.
        const unsigned char* counts = nullptr;
        if (r.failed || figures > vfs_bytes_left(&r) / 4 ||
            vfs_bytes_view(&r, size_t(figures) * 4, &counts) != 0)
          return false;
        std::vector<EmfPoint> points;
        if (!Points(r, total, small, points)) return false;
        vfs_bytes each = vfs_bytes_over(counts, size_t(figures) * 4);
        std::vector<std::vector<EmfPoint>> list;
        size_t at = 0;
        for (uint32_t i = 0; i < figures; ++i) {
          uint32_t count = 0;
          vfs_bytes_u32le(&each, &count);
          if (count > points.size() - at) return false;
          list.emplace_back(points.begin() + long(at), points.begin() + long(at + count));
          at += count;
        }
        const bool polygon = type == R_POLYPOLYGON || type == R_POLYPOLYGON16;
        Emit(polygon ? EmfShape::POLYGON : EmfShape::POLYLINE, std::move(list));
        return true;
      }
      case R_SETWINDOWEXTEX:
      case R_SETWINDOWORGEX:
      case R_SETVIEWPORTEXTEX:
      case R_SETVIEWPORTORGEX: {
        EmfPoint p;
        if (!ReadPoint(r, false, p)) return false;
        const double x = p.x, y = p.y;
        if (type == R_SETWINDOWEXTEX && x != 0 && y != 0) s.winExtX = x, s.winExtY = y;
        if (type == R_SETVIEWPORTEXTEX && x != 0 && y != 0) s.vpExtX = x, s.vpExtY = y;
        if (type == R_SETWINDOWORGEX) s.winOrgX = x, s.winOrgY = y;
        if (type == R_SETVIEWPORTORGEX) s.vpOrgX = x, s.vpOrgY = y;
        return true;
      }
      case R_SETMAPMODE:
      case R_SETBKMODE:
      case R_SETPOLYFILLMODE:
      case R_SETTEXTALIGN:
      case R_SETTEXTCOLOR:
      case R_SETBKCOLOR: {
        uint32_t value = 0;
        if (vfs_bytes_u32le(&r, &value) != 0) return false;
        if (type == R_SETBKMODE && (value == 1 || value == 2)) s.opaqueBack = value == 2;
        if (type == R_SETBKCOLOR) s.backColour = value & 0xFFFFFF;
        if (type == R_SETMAPMODE && value >= 1 && value <= 8) s.mapMode = int(value);
        if (type == R_SETPOLYFILLMODE) s.winding = value == 2;
        if (type == R_SETTEXTALIGN) s.textAlign = value;
        if (type == R_SETTEXTCOLOR) s.textColour = value & 0xFFFFFF;
        return true;
      }
      case R_MOVETOEX:
        m_figureOpen = false;  // a path's next line starts a figure of its own
        return ReadPoint(r, false, s.position);
      case R_LINETO: {
        EmfPoint to;
        if (!ReadPoint(r, false, to)) return false;
        Emit(EmfShape::POLYLINE, {{s.position, to}}, true);
        s.position = to;
        return true;
      }
      case R_SAVEDC:
        if (m_saved.size() >= kMaxSavedStates) return false;
        m_saved.push_back(s);
        return true;
      case R_RESTOREDC: {
        int32_t which = 0;
        if (vfs_bytes_i32le(&r, &which) != 0) return false;
        // Negative: that many states back; positive: the state of that number.
        size_t keep;
        if (which < 0) {
          if (size_t(-int64_t(which)) > m_saved.size()) return true;
          keep = m_saved.size() - size_t(-int64_t(which));
        } else {
          if (which == 0 || size_t(which) > m_saved.size()) return true;
          keep = size_t(which) - 1;
        }
        s = m_saved[keep];
        m_saved.resize(keep);
        return true;
      }
      case R_SETWORLDTRANSFORM:
      case R_MODIFYWORLDTRANSFORM: {
        float v[6] = {};
        for (float& f : v) vfs_bytes_f32le(&r, &f);
        if (r.failed) return false;
        const Matrix m{Finite(v[0]), Finite(v[1]), Finite(v[2]),
                       Finite(v[3]), Finite(v[4]), Finite(v[5])};
        if (type == R_SETWORLDTRANSFORM) {
          s.world = m;
          return true;
        }
        uint32_t how = 0;
        if (vfs_bytes_u32le(&r, &how) != 0) return false;
        switch (how) {
          case 1: s.world = Matrix(); break;
          case 2: s.world = m.Then(s.world); break;
          case 3: s.world = s.world.Then(m); break;
          case 4: s.world = m; break;
          default: break;
        }
        return true;
      }
      case R_SELECTOBJECT: {
        uint32_t index = 0;
        if (vfs_bytes_u32le(&r, &index) != 0) return false;
        if (index & 0x80000000u) {
          SelectStock(index & 0x7FFFFFFFu);
          return true;
        }
        auto found = m_objects.find(index);
        if (found == m_objects.end()) return true;
        const Object& o = found->second;
        if (o.kind == Object::PEN) s.pen = o.pen;
        if (o.kind == Object::BRUSH) s.brush = o.brush;
        if (o.kind == Object::FONT) s.font = o.font;
        return true;
      }
      case R_CREATEPEN: {
        uint32_t index = 0, style = 0, colour = 0;
        int32_t width = 0;
        vfs_bytes_u32le(&r, &index);
        vfs_bytes_u32le(&r, &style);
        vfs_bytes_i32le(&r, &width);
        vfs_bytes_skip(&r, 4);  // the width's unused second half
        if (vfs_bytes_u32le(&r, &colour) != 0) return false;
        Object o;
        o.kind = Object::PEN;
        o.pen.visible = (style & 0xF) != 5;  // the null pen style
        o.pen.width = std::max(0, width);
        o.pen.colour = colour & 0xFFFFFF;
        // The styles of dashes are drawn by pens of one pixel; wider ones
        // draw solid lines.
        if (width <= 1) o.pen.dashes = StyleDashes(style & 0xF, false), o.pen.dashPixels = true;
        return Store(index, o);
      }
      case R_EXTCREATEPEN: {
        uint32_t index = 0, style = 0, width = 0, brushStyle = 0, colour = 0;
        vfs_bytes_u32le(&r, &index);
        vfs_bytes_skip(&r, 16);  // where the pattern's bitmap lies, and its size
        for (uint32_t* v : {&style, &width, &brushStyle, &colour}) vfs_bytes_u32le(&r, v);
        if (r.failed) return false;
        Object o;
        o.kind = Object::PEN;
        o.pen.visible = (style & 0xF) != 5 && brushStyle != 1;  // null style or hollow brush
        o.pen.width = width > 0x7FFFFFFF ? 0 : width;
        o.pen.colour = colour & 0xFFFFFF;
        const bool geometric = (style & 0x000F0000) == 0x00010000;
        o.pen.dashPixels = !geometric;
        if ((style & 0xF) == 7) {
          // The user's own pattern: its lengths follow the hatch and their
          // count, in logical units. A pattern of nothing but zeros is solid.
          uint32_t count = 0;
          vfs_bytes_skip(&r, 4);
          if (vfs_bytes_u32le(&r, &count) == 0 && count <= 16 && count <= vfs_bytes_left(&r) / 4) {
            double sum = 0;
            for (uint32_t i = 0; i < count; ++i) {
              uint32_t v = 0;
              vfs_bytes_u32le(&r, &v);
              o.pen.dashes.push_back(std::min<double>(v, 1 << 20));
              sum += o.pen.dashes.back();
            }
            if (sum <= 0) o.pen.dashes.clear();
            o.pen.dashPixels = false;
            // Kept in logical units until the shape is drawn: see Emit.
            o.pen.dashes.insert(o.pen.dashes.begin(), -1);
          }
        } else {
          o.pen.dashes = StyleDashes(style & 0xF, geometric);
        }
        return Store(index, o);
      }
      case R_CREATEBRUSHINDIRECT: {
        uint32_t index = 0, style = 0, colour = 0, hatch = 0;
        vfs_bytes_u32le(&r, &index);
        vfs_bytes_u32le(&r, &style);
        vfs_bytes_u32le(&r, &colour);
        if (vfs_bytes_u32le(&r, &hatch) != 0) return false;
        Object o;
        o.kind = Object::BRUSH;
        o.brush.visible = style != 1;  // the hollow style
        o.brush.colour = colour & 0xFFFFFF;
        if (style == 2 && hatch <= 5) o.brush.hatch = int(hatch);
        return Store(index, o);
      }
      case R_EXTCREATEFONTINDIRECTW: {
        uint32_t index = 0;
        int32_t height = 0, weight = 0;
        uint8_t italic = 0;
        vfs_bytes_u32le(&r, &index);
        vfs_bytes_i32le(&r, &height);
        vfs_bytes_skip(&r, 12);  // width, escapement, orientation
        vfs_bytes_i32le(&r, &weight);
        vfs_bytes_u8(&r, &italic);
        vfs_bytes_skip(&r, 7);  // underline, strike-out, character set, precisions, quality, pitch
        Object o;
        o.kind = Object::FONT;
        if (r.failed || !ReadUtf16(r, 32, true, o.font.face)) return false;
        o.font.height = height == 0 ? 12 : std::fabs(double(height));
        o.font.bold = weight >= 600;
        o.font.italic = italic != 0;
        return Store(index, o);
      }
      case R_SELECTPALETTE: {
        uint32_t index = 0;
        if (vfs_bytes_u32le(&r, &index) != 0) return false;
        s.palette = (index & 0x80000000u) ? 0 : index;  // a stock object: the default
        return true;
      }
      case R_CREATEPALETTE: {
        uint32_t index = 0;
        uint16_t version = 0, count = 0;
        vfs_bytes_u32le(&r, &index);
        vfs_bytes_u16le(&r, &version);
        if (vfs_bytes_u16le(&r, &count) != 0 || count > vfs_bytes_left(&r) / 4) return false;
        Object o;
        o.kind = Object::PALETTE;
        o.colours.resize(std::min<size_t>(count, kMaxPaletteEntries));
        for (uint32_t& c : o.colours) c = ReadPaletteEntry(r);
        if (!KeepPaletteEntries(o.colours.size())) return true;
        return Store(index, o);
      }
      case R_SETPALETTEENTRIES: {
        uint32_t index = 0, start = 0, count = 0;
        vfs_bytes_u32le(&r, &index);
        vfs_bytes_u32le(&r, &start);
        if (vfs_bytes_u32le(&r, &count) != 0 || count > vfs_bytes_left(&r) / 4) return false;
        auto found = m_objects.find(index);
        if (found == m_objects.end() || found->second.kind != Object::PALETTE) return true;
        std::vector<uint32_t>& colours = found->second.colours;
        for (uint32_t i = 0; i < count; ++i) {
          const uint32_t c = ReadPaletteEntry(r);
          if (start < colours.size() && i < colours.size() - start) colours[start + i] = c;
        }
        return true;
      }
      case R_RESIZEPALETTE: {
        uint32_t index = 0, count = 0;
        vfs_bytes_u32le(&r, &index);
        if (vfs_bytes_u32le(&r, &count) != 0) return false;
        auto found = m_objects.find(index);
        if (found == m_objects.end() || found->second.kind != Object::PALETTE) return true;
        std::vector<uint32_t>& colours = found->second.colours;
        const size_t size = std::min<size_t>(count, kMaxPaletteEntries);
        if (size > colours.size() && !KeepPaletteEntries(size - colours.size())) return true;
        colours.resize(size, 0);  // new entries black, as the system makes them
        return true;
      }
      case R_DELETEOBJECT: {
        uint32_t index = 0;
        if (vfs_bytes_u32le(&r, &index) != 0) return false;
        m_objects.erase(index);
        return true;
      }
      case R_ELLIPSE:
      case R_RECTANGLE:
      case R_ROUNDRECT: {
        EmfPoint lt, rb;
        ReadPoint(r, false, lt);
        if (!ReadPoint(r, false, rb)) return false;
        const double l = lt.x, t = lt.y, rt = rb.x, b = rb.y;
        std::vector<EmfPoint> box{{l, t}, {rt, t}, {rt, b}, {l, b}};
        Emit(type == R_ELLIPSE ? EmfShape::ELLIPSE : EmfShape::POLYGON, {box});
        return true;
      }
      case R_EXTTEXTOUTW: {
        EmfPoint at;
        uint32_t count = 0, offset = 0;
        vfs_bytes_skip(&r, 28);  // the bounds, the graphics mode, the two scales
        ReadPoint(r, false, at);
        vfs_bytes_u32le(&r, &count);
        vfs_bytes_u32le(&r, &offset);
        vfs_bytes_skip(&r, 24);  // the options, the clipping box, where the spacing lies
        if (r.failed) return false;
        // The characters lie where the record says, inside the record.
        EmfShape shape;
        if (vfs_bytes_seek(&r, offset) != 0 || !ReadUtf16(r, count, false, shape.text))
          return false;
        shape.kind = EmfShape::TEXT;
        shape.figures = {{Map(at.x, at.y)}};
        shape.fontHeight = std::fabs(Scale() * s.font.height);
        shape.fontFace = s.font.face;
        shape.bold = s.font.bold;
        shape.italic = s.font.italic;
        shape.textColour = s.textColour;
        shape.textAlign = s.textAlign;
        shape.pen = false;
        shape.clip = s.clip;
        if (m_shapes.size() < kMaxShapes) m_shapes.push_back(std::move(shape));
        return true;
      }
      case R_BEGINPATH:
        m_path.clear();
        m_inPath = true;
        m_figureOpen = false;
        return true;
      case R_ENDPATH: m_inPath = false; return true;
      case R_ABORTPATH:
        m_path.clear();
        m_inPath = false;
        return true;
      case R_CLOSEFIGURE:
        if (m_inPath && m_figureOpen && !m_path.empty()) m_path.back().closed = true;
        m_figureOpen = false;
        return true;
      case R_FLATTENPATH:  // the path holds straight pieces already
      case R_WIDENPATH:    // the outline a wide pen draws is not made: the path stays
        return true;
      case R_FILLPATH:
      case R_STROKEPATH:
      case R_STROKEANDFILLPATH: {
        if (m_inPath) return true;  // only a finished path is drawn
        std::vector<std::vector<EmfPoint>> figures;
        for (PathFigure& f : m_path) {
          // A closed figure is stroked back to its start.
          if (type == R_STROKEPATH && f.closed && f.points.size() > 1)
            f.points.push_back(f.points.front());
          figures.push_back(std::move(f.points));
        }
        m_path.clear();
        if (type == R_STROKEPATH) {
          EmitMapped(EmfShape::POLYLINE, std::move(figures), true, false);
        } else {
          // Filling closes the open figures; the outline follows the area.
          EmitMapped(EmfShape::POLYGON, std::move(figures), type == R_STROKEANDFILLPATH, true);
        }
        return true;
      }
      case R_SELECTCLIPPATH: {
        uint32_t mode = 0;
        if (vfs_bytes_u32le(&r, &mode) != 0) return false;
        if (m_inPath) return true;
        EmfClipPart part;
        for (PathFigure& f : m_path) part.figures.push_back(std::move(f.points));
        part.winding = s.winding;
        m_path.clear();
        Clip(std::move(part), mode);
        return true;
      }
      case R_EXCLUDECLIPRECT:
      case R_INTERSECTCLIPRECT: {
        EmfPoint lt, rb;
        ReadPoint(r, false, lt);
        if (!ReadPoint(r, false, rb)) return false;
        EmfClipPart part;
        part.figures = {{Map(lt.x, lt.y), Map(rb.x, lt.y), Map(rb.x, rb.y), Map(lt.x, rb.y)}};
        Clip(std::move(part), type == R_EXCLUDECLIPRECT ? RGN_DIFF : RGN_AND);
        return true;
      }
      case R_EXTSELECTCLIPRGN: {
        uint32_t bytes = 0, mode = 0;
        vfs_bytes_u32le(&r, &bytes);
        if (vfs_bytes_u32le(&r, &mode) != 0) return false;
        if (bytes == 0) {
          if (mode == RGN_COPY) s.clip = -1;  // no region: the whole picture again
          return true;
        }
        // The region: a header, then its rectangles in device pixels.
        const unsigned char* data = nullptr;
        if (bytes > vfs_bytes_left(&r) || vfs_bytes_view(&r, bytes, &data) != 0) return false;
        vfs_bytes region = vfs_bytes_over(data, bytes);
        uint32_t headerSize = 0, kind = 0, count = 0;
        vfs_bytes_u32le(&region, &headerSize);
        vfs_bytes_u32le(&region, &kind);
        vfs_bytes_u32le(&region, &count);
        if (region.failed || headerSize < 32 || vfs_bytes_seek(&region, headerSize) != 0 ||
            count > vfs_bytes_left(&region) / 16 || count > kMaxPoints / 4)
          return false;
        EmfClipPart part;
        part.winding = true;  // the union of the rectangles
        for (uint32_t i = 0; i < count; ++i) {
          int32_t l = 0, t = 0, rt = 0, b = 0;
          for (int32_t* v : {&l, &t, &rt, &b}) vfs_bytes_i32le(&region, v);
          part.figures.push_back({{double(l), double(t)},
                                  {double(rt), double(t)},
                                  {double(rt), double(b)},
                                  {double(l), double(b)}});
        }
        Clip(std::move(part), mode);
        return true;
      }
      case R_BITBLT:
      case R_STRETCHBLT:
      case R_ALPHABLEND:
      case R_TRANSPARENTBLT: return Blit(type, r);
      case R_STRETCHDIBITS:
      case R_SETDIBITSTODEVICE: return DibitsRecord(type, r);
      case R_CREATEMONOBRUSH:
      case R_CREATEDIBPATTERNBRUSHPT: {
        // A brush of a bitmap's pattern fills with the pattern's mean colour.
        uint32_t index = 0, usage = 0, offInfo = 0, infoSize = 0, offBits = 0, bitsSize = 0;
        for (uint32_t* v : {&index, &usage, &offInfo, &infoSize, &offBits, &bitsSize})
          vfs_bytes_u32le(&r, v);
        if (r.failed) return false;
        Object o;
        o.kind = Object::BRUSH;
        o.brush.colour = 0x808080;
        const uint8_t *info = nullptr, *bits = nullptr;
        EmfImage pattern;
        if (usage <= 1 && Part(r, offInfo, infoSize, info) && Part(r, offBits, bitsSize, bits) &&
            DecodeEmfBitmap(info, infoSize, bits, bitsSize, {0, 0, 1 << 16, 1 << 16}, false, false,
                            1 << 16, pattern, usage == 1 ? &Palette() : nullptr)) {
          uint64_t sum[3] = {};
          for (size_t i = 0; i < pattern.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) sum[c] += pattern.rgba[i + size_t(c)];
          const uint64_t n = pattern.rgba.size() / 4;
          o.brush.colour = uint32_t(sum[0] / n | (sum[1] / n) << 8 | (sum[2] / n) << 16);
        }
        return Store(index, o);
      }
      default: return true;  // a record this reader does not draw
    }
  }

  // `size` bytes at `offset` from the start of the record, all inside it.
  static bool Part(const vfs_bytes& r, uint32_t offset, uint32_t size, const uint8_t*& out) {
    if (size == 0 || offset < 8 || size > r.size || offset > r.size - size) return false;
    out = r.data + offset;
    return true;
  }

  // The records that copy a bitmap (or fill with the brush when they carry
  // none). All four share their first fields; the stretching ones add the
  // source's size, and in alpha blending and transparent copies the raster
  // operation's place holds the blending and the transparent colour.
  bool Blit(uint32_t type, vfs_bytes& r) {
    int32_t x = 0, y = 0, cx = 0, cy = 0, sx = 0, sy = 0, scx = 0, scy = 0;
    uint32_t rop = 0, usage = 0, offInfo = 0, infoSize = 0, offBits = 0, bitsSize = 0;
    vfs_bytes_skip(&r, 16);  // the bounds
    for (int32_t* v : {&x, &y, &cx, &cy}) vfs_bytes_i32le(&r, v);
    vfs_bytes_u32le(&r, &rop);
    vfs_bytes_i32le(&r, &sx);
    vfs_bytes_i32le(&r, &sy);
    vfs_bytes_skip(&r, 28);  // the source's transform and background colour
    for (uint32_t* v : {&usage, &offInfo, &infoSize, &offBits, &bitsSize}) vfs_bytes_u32le(&r, v);
    if (r.failed) return false;
    if (type == R_BITBLT) {
      scx = cx, scy = cy;
    } else {
      vfs_bytes_i32le(&r, &scx);
      if (vfs_bytes_i32le(&r, &scy) != 0) return false;
    }
    if (infoSize == 0) {
      if (type == R_BITBLT || type == R_STRETCHBLT) Fill(rop, x, y, cx, cy);
      return true;
    }
    const uint8_t *info = nullptr, *bits = nullptr;
    // Colours, or indices into the palette selected; nothing else is known.
    if (usage > 1 || !Part(r, offInfo, infoSize, info) || !Part(r, offBits, bitsSize, bits))
      return true;
    bool withAlpha = false;
    int constant = 255;
    if (type == R_ALPHABLEND) {
      withAlpha = ((rop >> 24) & 1) != 0;  // the source's own opacity
      constant = int((rop >> 16) & 0xFF);
      rop = 0x00CC0020;
    }
    EmfImage image;
    if (!DecodeEmfBitmap(info, infoSize, bits, bitsSize, {sx, sy, scx, scy}, false, withAlpha,
                         PixelsLeft(), image, usage == 1 ? &Palette() : nullptr))
      return true;
    if (type == R_TRANSPARENTBLT) {
      KeyOut(image, rop & 0xFFFFFF);
      rop = 0x00CC0020;
    }
    if (constant < 255) {
      for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = uint8_t(image.rgba[i] * constant / 255);
      image.alpha = true;
    }
    EmitImage(std::move(image), rop, x, y, cx, cy);
    return true;
  }

  bool DibitsRecord(uint32_t type, vfs_bytes& r) {
    int32_t x = 0, y = 0, sx = 0, sy = 0, scx = 0, scy = 0, cx = 0, cy = 0;
    uint32_t offInfo = 0, infoSize = 0, offBits = 0, bitsSize = 0, usage = 0, rop = 0x00CC0020;
    uint32_t startScan = 0, scans = 0;
    vfs_bytes_skip(&r, 16);  // the bounds
    for (int32_t* v : {&x, &y, &sx, &sy, &scx, &scy}) vfs_bytes_i32le(&r, v);
    for (uint32_t* v : {&offInfo, &infoSize, &offBits, &bitsSize, &usage}) vfs_bytes_u32le(&r, v);
    if (type == R_STRETCHDIBITS) {
      vfs_bytes_u32le(&r, &rop);
      vfs_bytes_i32le(&r, &cx);
      vfs_bytes_i32le(&r, &cy);
    } else {
      vfs_bytes_u32le(&r, &startScan);
      vfs_bytes_u32le(&r, &scans);
      cx = scx, cy = scy;
    }
    if (r.failed) return false;
    const uint8_t *info = nullptr, *bits = nullptr;
    if (infoSize == 0) {
      Fill(rop, x, y, cx, cy);
      return true;
    }
    if (usage > 1 || !Part(r, offInfo, infoSize, info) || !Part(r, offBits, bitsSize, bits))
      return true;
    std::vector<uint8_t> header(info, info + infoSize);
    uint32_t compression = 0;
    vfs_get_u32le(info, infoSize, 16, &compression);
    // Compressed rows (run lengths, a JPEG or PNG file) are the whole bitmap.
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if (type == R_SETDIBITSTODEVICE && !plain && startScan != 0) return true;
    if (type == R_SETDIBITSTODEVICE && plain) {
      // The rows the record carries: a band of the bitmap, from its bottom
      // row as the bitmap lies; only a band from the first row is drawn.
      int32_t height = 0;
      if (startScan != 0 ||
          vfs_get_u32le(info, infoSize, 8, reinterpret_cast<uint32_t*>(&height)) != 0 ||
          scans == 0 || scans > 0x7FFFFFFF)
        return true;
      const int32_t rows =
          height < 0 ? -int32_t(std::min<uint32_t>(scans, 0x7FFFFFFF)) : int32_t(scans);
      vfs_put_u32le(header.data() + 8, uint32_t(rows));
    }
    EmfImage image;
    if (!DecodeEmfBitmap(header.data(), header.size(), bits, bitsSize, {sx, sy, scx, scy}, true,
                         false, PixelsLeft(), image, usage == 1 ? &Palette() : nullptr))
      return true;
    EmitImage(std::move(image), rop, x, y, cx, cy);
    return true;
  }

  size_t PixelsLeft() const { return std::min(kMaxBitmapPixels, kMaxPixels - m_pixels); }

  // The colours DIB_PAL_COLORS bitmaps index: the palette selected, or the
  // default one when it is gone or was never chosen.
  const std::vector<uint32_t>& Palette() const {
    auto found = m_objects.find(m_state.palette);
    if (m_state.palette != 0 && found != m_objects.end() && found->second.kind == Object::PALETTE)
      return found->second.colours;
    return DefaultPalette();
  }
  // A palette entry (red, green, blue, flags) as 0x00RRGGBB.
  static uint32_t ReadPaletteEntry(vfs_bytes& r) {
    uint32_t v = 0;
    vfs_bytes_u32le(&r, &v);
    return (v & 0xFF) << 16 | (v & 0xFF00) | ((v >> 16) & 0xFF);
  }
  // Whether a file may keep that many more palette entries (counted).
  bool KeepPaletteEntries(size_t count) {
    if (count > kMaxAllPaletteEntries - m_paletteEntries) return false;
    m_paletteEntries += count;
    return true;
  }

  static void KeyOut(EmfImage& image, uint32_t bgr) {
    const uint8_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
      if (image.rgba[i] == r && image.rgba[i + 1] == g && image.rgba[i + 2] == b) {
        image.rgba[i + 3] = 0;
        image.alpha = true;
      }
  }

  // A rectangle the raster operation fills without a source: with the
  // brush, black or white.
  void Fill(uint32_t rop, double x, double y, double cx, double cy) {
    const uint32_t op = (rop >> 16) & 0xFF;
    if (op != 0xF0 && op != 0x00 && op != 0xFF) return;
    State& s = m_state;
    const Brush brush = s.brush;
    const Pen pen = s.pen;
    if (op != 0xF0) s.brush = {true, op == 0 ? 0u : 0xFFFFFFu, -1};
    s.pen.visible = false;
    const bool inPath = m_inPath;
    m_inPath = false;  // not part of a path
    Emit(EmfShape::POLYGON, {{{x, y}, {x + cx, y}, {x + cx, y + cy}, {x, y + cy}}});
    m_inPath = inPath;
    s.brush = brush;
    s.pen = pen;
  }

  // A bitmap into a destination in logical units under the raster
  // operation. Operations with the screen below are approximated as a
  // mask's pair draws them: "and" leaves the screen where the source is
  // white, "or" and "exclusive or" where it is black; the inverted source
  // is copied inverted; any other operation with a source copies it.
  void EmitImage(EmfImage image, uint32_t rop, double x, double y, double cx, double cy) {
    const uint32_t op = (rop >> 16) & 0xFF;
    if (op == 0xAA) return;  // the screen left as it is
    if (op == 0x88) KeyOut(image, 0xFFFFFF);
    if (op == 0xEE || op == 0x66) KeyOut(image, 0);
    if (op == 0x33)
      for (size_t i = 0; i < image.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) image.rgba[i + c] = uint8_t(255 - image.rgba[i + c]);
    if (m_inPath || m_shapes.size() >= kMaxShapes || cx == 0 || cy == 0) return;
    m_pixels += size_t(image.width) * size_t(image.height);
    EmfShape shape;
    shape.kind = EmfShape::IMAGE;
    shape.figures = {{Map(x, y), Map(x + cx, y), Map(x + cx, y + cy), Map(x, y + cy)}};
    shape.pen = false;
    shape.clip = m_state.clip;
    shape.image = int(m_images.size());
    m_images.push_back(std::move(image));
    m_shapes.push_back(std::move(shape));
  }

  // The clip combined with an area; a union or exclusive or of two areas
  // is no intersection of areas, and drops the clip (nothing that should
  // show is hidden).
  void Clip(EmfClipPart part, uint32_t mode) {
    State& s = m_state;
    size_t points = 0;
    for (const auto& f : part.figures) points += f.size();
    EmfClip clip;
    if (mode == RGN_AND || mode == RGN_DIFF) {
      if (s.clip >= 0) clip = m_clips[size_t(s.clip)];
      part.exclude = mode == RGN_DIFF;
    } else if (mode == RGN_OR || mode == RGN_XOR) {
      s.clip = -1;
      return;
    } else if (mode != RGN_COPY) {
      return;
    }
    for (const EmfClipPart& p : clip)
      for (const auto& f : p.figures) points += f.size();
    if (m_clips.size() >= kMaxClips || points > kMaxPoints - std::min(kMaxPoints, m_clipPoints))
      return;
    m_clipPoints += points;
    clip.push_back(std::move(part));
    s.clip = int(m_clips.size());
    m_clips.push_back(std::move(clip));
  }

  // `count` points at the cursor, refused when they do not all lie inside
  // the record or would take the file past the points it may ask for.
  bool Points(vfs_bytes& r, uint32_t count, bool small, std::vector<EmfPoint>& out) {
    const size_t each = small ? 4 : 8;
    if (count > vfs_bytes_left(&r) / each) return false;
    if (count > kMaxPoints - std::min(kMaxPoints, m_points)) return false;
    m_points += count;
    out.resize(count);
    for (EmfPoint& p : out) ReadPoint(r, small, p);
    return !r.failed;
  }

  bool Store(uint32_t index, const Object& o) {
    if (index == 0 || index >= kMaxObjects) return true;  // index 0 is the file itself
    m_objects[index] = o;
    return true;
  }

  void SelectStock(uint32_t which) {
    State& s = m_state;
    static const uint32_t greys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    if (which <= 4) s.brush = Brush{true, greys[which], -1};
    if (which == 5) s.brush.visible = false;
    if (which == 6 || which == 7) {
      s.pen = Pen();
      s.pen.colour = which == 6 ? 0xFFFFFF : 0;
    }
    if (which == 8) s.pen.visible = false;
    if (which >= 10 && which <= 17) s.font = Font();
  }

  // Logical units to the reference device's pixels.
  Matrix Mapping() const {
    const State& s = m_state;
    double sx = 1, sy = 1;
    switch (s.mapMode) {
      case 2: sx = m_pxPerMmX * 0.1, sy = -m_pxPerMmY * 0.1; break;
      case 3: sx = m_pxPerMmX * 0.01, sy = -m_pxPerMmY * 0.01; break;
      case 4: sx = m_pxPerMmX * 0.254, sy = -m_pxPerMmY * 0.254; break;
      case 5: sx = m_pxPerMmX * 0.0254, sy = -m_pxPerMmY * 0.0254; break;
      case 6: sx = m_pxPerMmX * 25.4 / 1440, sy = -m_pxPerMmY * 25.4 / 1440; break;
      case 7:
      case 8:
        sx = s.vpExtX / s.winExtX;
        sy = s.vpExtY / s.winExtY;
        if (s.mapMode == 7) {  // the same scale both ways, the smaller
          const double m = std::min(std::fabs(sx), std::fabs(sy));
          sx = std::copysign(m, sx);
          sy = std::copysign(m, sy);
        }
        break;
      default: break;
    }
    const double wx = s.winOrgX, wy = s.winOrgY;
    Matrix page{sx, 0, 0, sy, s.vpOrgX - wx * sx, s.vpOrgY - wy * sy};
    return s.world.Then(page);
  }
  EmfPoint Map(double x, double y) const { return Mapping().Apply(x, y); }
  double Scale() const {
    const Matrix m = Mapping();
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  }

  // A shape in logical units: drawn, or inside a path bracket added to the
  // path. `continues`: a line from the current position, which goes on
  // the path's open figure.
  void Emit(EmfShape::Kind kind, std::vector<std::vector<EmfPoint>> figures,
            bool continues = false) {
    if (m_shapes.size() >= kMaxShapes && !m_inPath) return;
    // A figure without points draws nothing; a shape of none is dropped.
    figures.erase(
        std::remove_if(figures.begin(), figures.end(), [](const auto& f) { return f.empty(); }),
        figures.end());
    if (figures.empty()) return;
    if (m_inPath && kind == EmfShape::ELLIPSE) {
      // In a path an ellipse is the polygon along it, in logical units so
      // that the transform turns it as it turns the box.
      const auto& box = figures[0];
      const double cx = (box[0].x + box[2].x) / 2, cy = (box[0].y + box[2].y) / 2;
      const double rx = (box[2].x - box[0].x) / 2, ry = (box[2].y - box[0].y) / 2;
      std::vector<EmfPoint> around;
      for (int i = 0; i < kEllipseSteps; ++i) {
        const double a = 2 * M_PI * i / kEllipseSteps;
        around.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
      }
      figures = {around};
      kind = EmfShape::POLYGON;
    }
    const Matrix m = Mapping();
    for (auto& figure : figures)
      for (auto& p : figure) p = m.Apply(p.x, p.y);
    if (m_inPath) {
      AddToPath(kind, std::move(figures), continues);
      return;
    }
    EmitMapped(kind, std::move(figures), true,
               kind == EmfShape::POLYGON || kind == EmfShape::ELLIPSE);
  }

  // A shape in device pixels drawn with the pen and brush selected.
  void EmitMapped(EmfShape::Kind kind, std::vector<std::vector<EmfPoint>> figures, bool pen,
                  bool brush) {
    if (m_shapes.size() >= kMaxShapes || figures.empty()) return;
    const State& s = m_state;
    EmfShape shape;
    shape.kind = kind;
    shape.figures = std::move(figures);
    shape.pen = pen && s.pen.visible;
    shape.penColour = s.pen.colour;
    shape.penWidth = std::max(1.0, s.pen.width * Scale());
    if (!s.pen.dashes.empty() && s.pen.dashes[0] < 0) {
      // A user's pattern in logical units, to widths of the pen.
      for (size_t i = 1; i < s.pen.dashes.size(); ++i)
        shape.dashes.push_back(s.pen.dashes[i] * Scale() / shape.penWidth);
    } else {
      shape.dashes = s.pen.dashes;
      if (s.pen.dashPixels)
        for (double& d : shape.dashes) d /= shape.penWidth;
    }
    shape.brush = brush && s.brush.visible;
    shape.brushColour = s.brush.colour;
    shape.hatch = s.brush.hatch;
    shape.winding = s.winding;
    shape.opaqueBack = s.opaqueBack;
    shape.backColour = s.backColour;
    shape.clip = s.clip;
    m_shapes.push_back(std::move(shape));
  }

  // Figures in device pixels onto the path: closed ones as figures of
  // their own, lines on the open figure when they continue it. Curves are
  // followed by straight pieces.
  void AddToPath(EmfShape::Kind kind, std::vector<std::vector<EmfPoint>> figures, bool continues) {
    for (auto& figure : figures) {
      if (kind == EmfShape::BEZIER) {
        std::vector<EmfPoint> flat{figure[0]};
        for (size_t i = 1; i + 2 < figure.size(); i += 3) {
          const EmfPoint p0 = figure[i - 1], p1 = figure[i], p2 = figure[i + 1], p3 = figure[i + 2];
          for (int k = 1; k <= kCurveSteps; ++k) {
            const double t = double(k) / kCurveSteps, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            flat.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                            a * p0.y + b * p1.y + c * p2.y + d * p3.y});
          }
        }
        figure = std::move(flat);
      }
      if (figure.size() > kMaxPoints - std::min(kMaxPoints, m_points)) return;
      m_points += figure.size();
      if (kind == EmfShape::POLYGON) {
        m_path.push_back({std::move(figure), true});
        m_figureOpen = false;
      } else if (continues && m_figureOpen && !m_path.empty()) {
        auto& open = m_path.back().points;
        open.insert(open.end(), figure.begin() + 1, figure.end());
      } else {
        m_path.push_back({std::move(figure), false});
        m_figureOpen = continues;
      }
    }
  }

  const uint8_t* m_data;
  size_t m_size;
  std::vector<EmfShape>& m_shapes;
  double m_pxPerMmX = 96 / 25.4, m_pxPerMmY = 96 / 25.4;
  State m_state;
  std::vector<State> m_saved;
  std::map<uint32_t, Object> m_objects;
  size_t m_points = 0;
  std::vector<EmfImage>& m_images;
  std::vector<EmfClip>& m_clips;
  size_t m_pixels = 0, m_clipPoints = 0, m_paletteEntries = 0;
  // The path being recorded between its brackets, in device pixels.
  struct PathFigure {
    std::vector<EmfPoint> points;
    bool closed = false;
  };
  std::vector<PathFigure> m_path;
  bool m_inPath = false;
  bool m_figureOpen = false;  // lines from the current position go on the last figure
};

}  // namespace

bool CEmfPicture::IsHeader(const uint8_t* data, size_t size) {
  // The header record, its signature and a version of the 32-bit format.
  uint32_t type = 0, length = 0, signature = 0, version = 0;
  vfs_bytes h = vfs_bytes_over(data, size);
  vfs_bytes_u32le(&h, &type);
  vfs_bytes_u32le(&h, &length);
  vfs_bytes_seek(&h, 40);
  vfs_bytes_u32le(&h, &signature);
  vfs_bytes_u32le(&h, &version);
  return size >= 88 && !h.failed && type == R_HEADER && signature == kSignature &&
         version > 0xFFFF && length >= 88 && length <= size;
}

bool CEmfPicture::Read(const uint8_t* data, size_t size) {
  m_shapes.clear();
  m_images.clear();
  m_clips.clear();
  m_left = m_top = m_width = m_height = 0;
  if (!IsHeader(data, size)) return false;
  Reader reader(data, size, m_shapes, m_images, m_clips);
  reader.ReadHeader(m_left, m_top, m_width, m_height);
  reader.Play();
  return true;
}
