#include "formats/emfpicture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "filesystem/vfs_bytes.h"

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
  R_SETPOLYFILLMODE = 19,
  R_SETTEXTALIGN = 22,
  R_SETTEXTCOLOR = 24,
  R_MOVETOEX = 27,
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
  R_LINETO = 54,
  R_EXTCREATEFONTINDIRECTW = 82,
  R_EXTTEXTOUTW = 84,
  R_POLYBEZIER16 = 85,
  R_POLYGON16 = 86,
  R_POLYLINE16 = 87,
  R_POLYBEZIERTO16 = 88,
  R_POLYLINETO16 = 89,
  R_POLYPOLYLINE16 = 90,
  R_POLYPOLYGON16 = 91,
  R_EXTCREATEPEN = 95,
};

constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
// A file may ask for this many points in all, no more: enough for any real
// drawing, and a bound on the memory a hostile one takes.
constexpr size_t kMaxPoints = 4u << 20;
constexpr size_t kMaxShapes = 1u << 20;
constexpr size_t kMaxSavedStates = 1024;
constexpr size_t kMaxObjects = 65536;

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
};
struct Brush {
  bool visible = true;
  uint32_t colour = 0xFFFFFF;
};
struct Font {
  double height = 12;  // logical units; negative heights are the character height
  std::u16string face;
  bool bold = false, italic = false;
};

struct Object {
  enum { PEN, BRUSH, FONT } kind = PEN;
  Pen pen;
  Brush brush;
  Font font;
};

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
  EmfPoint position;  // logical
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size, std::vector<EmfShape>& shapes)
      : m_data(data), m_size(size), m_shapes(shapes) {}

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
        if (base == R_POLYBEZIERTO || base == R_POLYLINETO) {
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
             {points});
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
      case R_SETPOLYFILLMODE:
      case R_SETTEXTALIGN:
      case R_SETTEXTCOLOR: {
        uint32_t value = 0;
        if (vfs_bytes_u32le(&r, &value) != 0) return false;
        if (type == R_SETMAPMODE && value >= 1 && value <= 8) s.mapMode = int(value);
        if (type == R_SETPOLYFILLMODE) s.winding = value == 2;
        if (type == R_SETTEXTALIGN) s.textAlign = value;
        if (type == R_SETTEXTCOLOR) s.textColour = value & 0xFFFFFF;
        return true;
      }
      case R_MOVETOEX: return ReadPoint(r, false, s.position);
      case R_LINETO: {
        EmfPoint to;
        if (!ReadPoint(r, false, to)) return false;
        Emit(EmfShape::POLYLINE, {{s.position, to}});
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
        return Store(index, o);
      }
      case R_CREATEBRUSHINDIRECT: {
        uint32_t index = 0, style = 0, colour = 0;
        vfs_bytes_u32le(&r, &index);
        vfs_bytes_u32le(&r, &style);
        vfs_bytes_u32le(&r, &colour);
        if (vfs_bytes_skip(&r, 4) != 0) return false;  // the hatch
        Object o;
        o.kind = Object::BRUSH;
        o.brush.visible = style != 1;  // the hollow style
        o.brush.colour = colour & 0xFFFFFF;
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
        if (m_shapes.size() < kMaxShapes) m_shapes.push_back(std::move(shape));
        return true;
      }
      default: return true;  // a record this reader does not draw
    }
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
    if (which <= 4) s.brush = {true, greys[which]};
    if (which == 5) s.brush.visible = false;
    if (which == 6) s.pen = {true, 0xFFFFFF, 0};
    if (which == 7) s.pen = {true, 0, 0};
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

  void Emit(EmfShape::Kind kind, std::vector<std::vector<EmfPoint>> figures) {
    if (m_shapes.size() >= kMaxShapes) return;
    // A figure without points draws nothing; a shape of none is dropped.
    figures.erase(
        std::remove_if(figures.begin(), figures.end(), [](const auto& f) { return f.empty(); }),
        figures.end());
    if (figures.empty()) return;
    const State& s = m_state;
    const Matrix m = Mapping();
    for (auto& figure : figures)
      for (auto& p : figure) p = m.Apply(p.x, p.y);
    EmfShape shape;
    shape.kind = kind;
    shape.figures = std::move(figures);
    shape.pen = s.pen.visible;
    shape.penColour = s.pen.colour;
    shape.penWidth = std::max(1.0, s.pen.width * Scale());
    shape.brush = (kind == EmfShape::POLYGON || kind == EmfShape::ELLIPSE) && s.brush.visible;
    shape.brushColour = s.brush.colour;
    shape.winding = s.winding;
    m_shapes.push_back(std::move(shape));
  }

  const uint8_t* m_data;
  size_t m_size;
  std::vector<EmfShape>& m_shapes;
  double m_pxPerMmX = 96 / 25.4, m_pxPerMmY = 96 / 25.4;
  State m_state;
  std::vector<State> m_saved;
  std::map<uint32_t, Object> m_objects;
  size_t m_points = 0;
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
  m_left = m_top = m_width = m_height = 0;
  if (!IsHeader(data, size)) return false;
  Reader reader(data, size, m_shapes);
  reader.ReadHeader(m_left, m_top, m_width, m_height);
  reader.Play();
  return true;
}
