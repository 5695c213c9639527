/*
 * Plays the records of an enhanced metafile into a flat list of shapes in the pixels of the
 * reference device. CEmfPicture::Read checks the header, then a Reader takes the picture's
 * rectangle from it and walks the records in file order. Setting records change the current State;
 * drawing records read it, map their logical points through Mapping and append a shape with the
 * pen, brush or font of that moment. Order therefore matters throughout. Damaged data ends the
 * walk, and the shapes made so far are kept.
 */
#include "viewers/emfpicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Record types this reader acts on.
enum : uint32_t {
  R_HEADER = 1, R_POLYBEZIER = 2, R_POLYGON = 3, R_POLYLINE = 4, R_POLYBEZIERTO = 5, R_POLYLINETO = 6,
  R_POLYPOLYLINE = 7, R_POLYPOLYGON = 8, R_SETWINDOWEXTEX = 9, R_SETWINDOWORGEX = 10,
  R_SETVIEWPORTEXTEX = 11, R_SETVIEWPORTORGEX = 12, R_EOF = 14, R_SETMAPMODE = 17,
  R_SETPOLYFILLMODE = 19, R_SETTEXTALIGN = 22, R_SETTEXTCOLOR = 24, R_MOVETOEX = 27, R_SAVEDC = 33,
  R_RESTOREDC = 34, R_SETWORLDTRANSFORM = 35, R_MODIFYWORLDTRANSFORM = 36, R_SELECTOBJECT = 37,
  R_CREATEPEN = 38, R_CREATEBRUSHINDIRECT = 39, R_DELETEOBJECT = 40, R_ELLIPSE = 42, R_RECTANGLE = 43,
  R_ROUNDRECT = 44, R_LINETO = 54, R_EXTCREATEFONTINDIRECTW = 82, R_EXTTEXTOUTW = 84,
  // These five follow the order of the 32-bit types 2 to 6 at a constant distance of 83, and
  // Record relies on that to turn one into the other.
  R_POLYBEZIER16 = 85, R_POLYGON16 = 86, R_POLYLINE16 = 87, R_POLYBEZIERTO16 = 88, R_POLYLINETO16 = 89,
  R_POLYPOLYLINE16 = 90, R_POLYPOLYGON16 = 91, R_EXTCREATEPEN = 95,
};

constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
// A file may ask for this many points in all, no more: enough for any real
// drawing, and a bound on the memory a hostile one takes.
constexpr size_t kMaxPoints = 4u << 20;
// The limits act differently: further shapes are dropped while the records play on, one saved
// state too many ends the drawing, and objects with a number past the last limit are not stored.
constexpr size_t kMaxShapes = 1u << 20;
constexpr size_t kMaxSavedStates = 1024;
constexpr size_t kMaxObjects = 65536;

// Puts the value together byte by byte, lowest first, so neither the alignment of the data nor the
// byte order of the machine matters.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t I32(const uint8_t* p) { return int32_t(U32(p)); }
int16_t I16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
float F32(const uint8_t* p) {
  const uint32_t bits = U32(p);
  float f;
  memcpy(&f, &bits, 4);
  // An infinity or a NaN in a transform would spread to every point mapped through it, so it
  // counts as 0.
  return std::isfinite(f) ? f : 0.0f;
}

struct Matrix {  // x' = a x + c y + e, y' = b x + d y + f
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  EmfPoint Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  // This transform, then `next`.
  Matrix Then(const Matrix& n) const {
    return {a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d,
            e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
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

// The kind says which one of the three members counts; the others keep their defaults.
struct Object {
  enum { PEN, BRUSH, FONT } kind = PEN;
  Pen pen;
  Brush brush;
  Font font;
};

// What a save record copies and a restore record brings back, as one value. It holds the selected
// pen, brush and font themselves, not object numbers, so a restore works even after the objects
// were deleted.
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
  Reader(const uint8_t* data, size_t size, std::vector<EmfShape>& shapes) : m_data(data), m_size(size), m_shapes(shapes) {}

  // Reads up to byte 88, which IsHeader has made sure of. When neither rectangle is usable the
  // four results keep the caller's values, which are zeros from Read.
  void ReadHeader(double& left, double& top, double& width, double& height) {
    const uint8_t* h = m_data;
    const int32_t bl = I32(h + 8), bt = I32(h + 12), br = I32(h + 16), bb = I32(h + 20);
    const int32_t fl = I32(h + 24), ft = I32(h + 28), fr = I32(h + 32), fb = I32(h + 36);
    const int32_t devX = I32(h + 72), devY = I32(h + 76), mmX = I32(h + 80), mmY = I32(h + 84);
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
      // Mapping uses this density too, so the frame and the shapes share one scale. Without usable
      // device sizes the default of 96 pixels per inch stays.
      m_pxPerMmX = double(devX) / mmX;
      m_pxPerMmY = double(devY) / mmY;
    }
    // The frame (hundredths of a millimetre, inclusive) says where the
    // picture lies; the bounds are the fallback of a file without one.
    if (fr > fl && fb > ft) {
      // At the default density a frame from 0 to 2540 is 25.4 mm and so 96 pixels wide.
      left = fl * m_pxPerMmX / 100.0;
      top = ft * m_pxPerMmY / 100.0;
      width = (double(fr) - fl) * m_pxPerMmX / 100.0;
      height = (double(fb) - ft) * m_pxPerMmY / 100.0;
    } else if (br >= bl && bb >= bt) {
      left = bl;
      top = bt;
      // Both edges belong to the bounds, hence the extra one: 0 to 99 is 100 pixels.
      width = double(br) - bl + 1;
      height = double(bb) - bt + 1;
    }
  }

  void Play() {
    size_t offset = 0;
    while (offset + 8 <= m_size) {
      const uint8_t* r = m_data + offset;
      const uint32_t type = U32(r), length = U32(r + 4);
      // A length below 8 could keep the loop from moving on, and one beyond the remaining bytes
      // would let Record read outside the data. The comparison is made by subtraction so that a
      // huge length cannot overflow.
      if (length < 8 || length % 4 != 0 || length > m_size - offset) return;
      if (type == R_EOF) return;
      if (!Record(type, r, length)) return;
      offset += length;
    }
  }

 private:
  // One record; false stops the drawing (its data broke the rules).
  bool Record(uint32_t type, const uint8_t* r, size_t n) {
    State& s = m_state;
    // Each case checks the record's size before it reads its fields; offsets count from the start
    // of the record, whose first 8 bytes are type and length.
    auto need = [&](size_t bytes) { return n >= bytes; };
    switch (type) {
      case R_HEADER:
        return true;
      case R_POLYBEZIER: case R_POLYGON: case R_POLYLINE: case R_POLYBEZIERTO: case R_POLYLINETO:
      case R_POLYBEZIER16: case R_POLYGON16: case R_POLYLINE16: case R_POLYBEZIERTO16: case R_POLYLINETO16: {
        if (!need(28)) return false;
        const bool small = type >= R_POLYBEZIER16;
        const uint32_t count = U32(r + 24);
        std::vector<EmfPoint> points;
        if (!Points(r, n, 28, count, small, points)) return false;
        // Brings both widths to one set of types: 86 - 83 = 3, the polygon.
        const uint32_t base = small ? type - (R_POLYBEZIER16 - R_POLYBEZIER) : type;
        if (base == R_POLYBEZIERTO || base == R_POLYLINETO) {
          if (points.empty()) return true;
          // The "to" forms continue from the current position, so it becomes the first point, and
          // the last point becomes the new position. Both are logical; mapping waits until Emit.
          points.insert(points.begin(), s.position);
          s.position = points.back();
        }
        const bool bezier = base == R_POLYBEZIER || base == R_POLYBEZIERTO;
        // A curve is one start point and then three points for each segment, so an incomplete
        // segment is cut off: 9 points become 1 + 8 / 3 * 3 = 7.
        if (bezier) points.resize(points.empty() ? 0 : 1 + (points.size() - 1) / 3 * 3);
        if (points.size() < 2) return true;
        Emit(base == R_POLYGON ? EmfShape::POLYGON : bezier ? EmfShape::BEZIER : EmfShape::POLYLINE, {points});
        return true;
      }
      case R_POLYPOLYLINE: case R_POLYPOLYGON: case R_POLYPOLYLINE16: case R_POLYPOLYGON16: {
        if (!need(32)) return false;
        const bool small = type >= R_POLYPOLYLINE16;
        const uint32_t figures = U32(r + 24), total = U32(r + 28);
        // The table of counts has to fit in the record before it is read. Dividing the space,
        // rather than multiplying the count, avoids an overflow.
        if (figures > (n - 32) / 4) return false;
        std::vector<EmfPoint> points;
        if (!Points(r, n, 32 + size_t(figures) * 4, total, small, points)) return false;
        std::vector<std::vector<EmfPoint>> list;
        size_t at = 0;
        for (uint32_t i = 0; i < figures; ++i) {
          const uint32_t count = U32(r + 32 + size_t(i) * 4);
          // Each figure takes its points from what the earlier ones left, so the counts together
          // cannot run past the array. Points left over at the end are ignored.
          if (count > points.size() - at) return false;
          list.emplace_back(points.begin() + long(at), points.begin() + long(at + count));
          at += count;
        }
        const bool polygon = type == R_POLYPOLYGON || type == R_POLYPOLYGON16;
        Emit(polygon ? EmfShape::POLYGON : EmfShape::POLYLINE, std::move(list));
        return true;
      }
      case R_SETWINDOWEXTEX: case R_SETWINDOWORGEX: case R_SETVIEWPORTEXTEX: case R_SETVIEWPORTORGEX: {
        if (!need(16)) return false;
        const double x = I32(r + 8), y = I32(r + 12);
        // A zero extent is ignored and the old pair stays, because Mapping divides by the window
        // extents.
        if (type == R_SETWINDOWEXTEX && x != 0 && y != 0) s.winExtX = x, s.winExtY = y;
        if (type == R_SETVIEWPORTEXTEX && x != 0 && y != 0) s.vpExtX = x, s.vpExtY = y;
        if (type == R_SETWINDOWORGEX) s.winOrgX = x, s.winOrgY = y;
        if (type == R_SETVIEWPORTORGEX) s.vpOrgX = x, s.vpOrgY = y;
        return true;
      }
      case R_SETMAPMODE:
        if (!need(12)) return false;
        if (U32(r + 8) >= 1 && U32(r + 8) <= 8) s.mapMode = int(U32(r + 8));
        return true;
      case R_SETPOLYFILLMODE:
        if (!need(12)) return false;
        s.winding = U32(r + 8) == 2;
        return true;
      case R_SETTEXTALIGN:
        if (!need(12)) return false;
        s.textAlign = U32(r + 8);
        return true;
      case R_SETTEXTCOLOR:
        if (!need(12)) return false;
        s.textColour = U32(r + 8) & 0xFFFFFF;
        return true;
      case R_MOVETOEX:
        if (!need(16)) return false;
        s.position = {double(I32(r + 8)), double(I32(r + 12))};
        return true;
      case R_LINETO: {
        if (!need(16)) return false;
        const EmfPoint to{double(I32(r + 8)), double(I32(r + 12))};
        Emit(EmfShape::POLYLINE, {{s.position, to}});
        s.position = to;
        return true;
      }
      case R_SAVEDC:
        if (m_saved.size() >= kMaxSavedStates) return false;
        m_saved.push_back(s);
        return true;
      case R_RESTOREDC: {
        if (!need(12)) return false;
        const int32_t which = I32(r + 8);
        // Negative: that many states back; positive: the state of that number.
        size_t keep;
        // With three states saved, -1 keeps 2 and restores the third, while 1 keeps 0 and restores
        // the first. The restored state and those saved after it leave the stack. A number that
        // names no state changes nothing.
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
      case R_SETWORLDTRANSFORM: case R_MODIFYWORLDTRANSFORM: {
        if (!need(32)) return false;
        const Matrix m{F32(r + 8), F32(r + 12), F32(r + 16), F32(r + 20), F32(r + 24), F32(r + 28)};
        if (type == R_SETWORLDTRANSFORM) {
          s.world = m;
          return true;
        }
        if (!need(36)) return false;
        switch (U32(r + 32)) {
          case 1: s.world = Matrix(); break;
          // The order of the product matters: mode 2 applies the new matrix to the points before
          // the present transform, mode 3 after it.
          case 2: s.world = m.Then(s.world); break;
          case 3: s.world = s.world.Then(m); break;
          case 4: s.world = m; break;
          default: break;
        }
        return true;
      }
      case R_SELECTOBJECT: {
        if (!need(12)) return false;
        const uint32_t index = U32(r + 8);
        if (index & 0x80000000u) {
          SelectStock(index & 0x7FFFFFFFu);
          return true;
        }
        auto found = m_objects.find(index);
        if (found == m_objects.end()) return true;
        const Object& o = found->second;
        // The object is copied into the state, so deleting it or reusing its number later does not
        // alter what is selected.
        if (o.kind == Object::PEN) s.pen = o.pen;
        if (o.kind == Object::BRUSH) s.brush = o.brush;
        if (o.kind == Object::FONT) s.font = o.font;
        return true;
      }
      case R_CREATEPEN: {
        if (!need(28)) return false;
        Object o;
        o.kind = Object::PEN;
        o.pen.visible = (U32(r + 12) & 0xF) != 5;  // the null pen style
        o.pen.width = std::max(0, I32(r + 16));
        o.pen.colour = U32(r + 24) & 0xFFFFFF;
        return Store(U32(r + 8), o);
      }
      case R_EXTCREATEPEN: {
        if (!need(44)) return false;
        Object o;
        o.kind = Object::PEN;
        o.pen.visible = (U32(r + 28) & 0xF) != 5 && U32(r + 36) != 1;  // null style or hollow brush
        o.pen.width = U32(r + 32) > 0x7FFFFFFF ? 0 : U32(r + 32);
        o.pen.colour = U32(r + 40) & 0xFFFFFF;
        return Store(U32(r + 8), o);
      }
      case R_CREATEBRUSHINDIRECT: {
        if (!need(24)) return false;
        Object o;
        o.kind = Object::BRUSH;
        o.brush.visible = U32(r + 12) != 1;  // the hollow style
        o.brush.colour = U32(r + 16) & 0xFFFFFF;
        return Store(U32(r + 8), o);
      }
      case R_EXTCREATEFONTINDIRECTW: {
        if (!need(12 + 92)) return false;
        Object o;
        o.kind = Object::FONT;
        const int32_t height = I32(r + 12);
        o.font.height = height == 0 ? 12 : std::fabs(double(height));
        o.font.bold = I32(r + 28) >= 600;
        o.font.italic = r[32] != 0;
        for (size_t i = 0; i < 32; ++i) {
          const char16_t c = char16_t(r[40 + 2 * i] | r[41 + 2 * i] << 8);
          if (c == 0) break;
          o.font.face.push_back(c);
        }
        return Store(U32(r + 8), o);
      }
      case R_DELETEOBJECT:
        if (!need(12)) return false;
        m_objects.erase(U32(r + 8));
        return true;
      case R_ELLIPSE: case R_RECTANGLE: case R_ROUNDRECT: {
        if (!need(24)) return false;
        const double l = I32(r + 8), t = I32(r + 12), rt = I32(r + 16), b = I32(r + 20);
        // The box goes on as four corners even for an ellipse, so a rotation or shear in the
        // transform is kept. A rounded rectangle becomes a plain four-cornered polygon.
        std::vector<EmfPoint> box{{l, t}, {rt, t}, {rt, b}, {l, b}};
        Emit(type == R_ELLIPSE ? EmfShape::ELLIPSE : EmfShape::POLYGON, {box});
        return true;
      }
      case R_EXTTEXTOUTW: {
        if (!need(76)) return false;
        const EmfPoint at{double(I32(r + 36)), double(I32(r + 40))};
        const uint32_t count = U32(r + 44), offset = U32(r + 48);
        // The text offset counts from the start of the record. It is checked first, so that the
        // subtraction after it cannot wrap around.
        if (offset > n || count > (n - offset) / 2) return false;
        EmfShape shape;
        shape.kind = EmfShape::TEXT;
        for (uint32_t i = 0; i < count; ++i)
          shape.text.push_back(char16_t(r[offset + 2 * i] | r[offset + 2 * i + 1] << 8));
        // Text has a single point, its reference point, which is mapped here because this case
        // does not go through Emit. How the point relates to the text is left to textAlign.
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
      default:
        return true;  // a record this reader does not draw
    }
  }

  // Reads count points, of two 16-bit or two 32-bit numbers each, and leaves them in logical
  // units. False when they do not fit in the record or would exceed the total for the whole file.
  bool Points(const uint8_t* r, size_t n, size_t at, uint32_t count, bool small, std::vector<EmfPoint>& out) {
    const size_t each = small ? 4 : 8;
    if (at > n || count > (n - at) / each) return false;
    // The minimum keeps the subtraction from wrapping. Checking comes before the reserve, so a
    // count beyond the limit never allocates anything.
    if (count > kMaxPoints - std::min(kMaxPoints, m_points)) return false;
    m_points += count;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = r + at + size_t(i) * each;
      out.push_back(small ? EmfPoint{double(I16(p)), double(I16(p + 2))} : EmfPoint{double(I32(p)), double(I32(p + 4))});
    }
    return true;
  }

  bool Store(uint32_t index, const Object& o) {
    // An unusable number is skipped without ending the drawing; a number already in use gets the
    // new object.
    if (index == 0 || index >= kMaxObjects) return true;  // index 0 is the file itself
    m_objects[index] = o;
    return true;
  }

  // Stock objects are built in and have no entry in m_objects. The two invisible ones only clear
  // the flag and keep the colour; an unlisted number changes nothing.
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
      // In modes 2 to 6 a unit has a fixed physical size and y grows upwards, hence the minus. In
      // mode 4 a unit is 0.254 mm, so 100 units at the default density are 96 pixels.
      case 2: sx = m_pxPerMmX * 0.1, sy = -m_pxPerMmY * 0.1; break;
      case 3: sx = m_pxPerMmX * 0.01, sy = -m_pxPerMmY * 0.01; break;
      case 4: sx = m_pxPerMmX * 0.254, sy = -m_pxPerMmY * 0.254; break;
      case 5: sx = m_pxPerMmX * 0.0254, sy = -m_pxPerMmY * 0.0254; break;
      case 6: sx = m_pxPerMmX * 25.4 / 1440, sy = -m_pxPerMmY * 25.4 / 1440; break;
      case 7: case 8:
        sx = s.vpExtX / s.winExtX;
        sy = s.vpExtY / s.winExtY;
        if (s.mapMode == 7) {  // the same scale both ways, the smaller
          // The signs stay with their axes, so a mirrored axis remains mirrored: scales of 2 and
          // -0.5 become 0.5 and -0.5.
          const double m = std::min(std::fabs(sx), std::fabs(sy));
          sx = std::copysign(m, sx);
          sy = std::copysign(m, sy);
        }
        break;
      default: break;
    }
    const double wx = s.winOrgX, wy = s.winOrgY;
    // Moves the window origin onto the viewport origin. With window origin 100, window extent
    // 1000, viewport origin 0 and viewport extent 500, the scale is 0.5 and the offset -50, so x =
    // 300 lands on 100.
    Matrix page{sx, 0, 0, sy, s.vpOrgX - wx * sx, s.vpOrgY - wy * sy};
    return s.world.Then(page);
  }
  EmfPoint Map(double x, double y) const { return Mapping().Apply(x, y); }
  double Scale() const {
    const Matrix m = Mapping();
    // The determinant is the change in area, so its root is one mean scale for pen widths and font
    // heights, whatever the rotation. Scales of 0.5 and 2 give 1.
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  }

  void Emit(EmfShape::Kind kind, std::vector<std::vector<EmfPoint>> figures) {
    if (m_shapes.size() >= kMaxShapes) return;
    // A figure without points draws nothing; a shape of none is dropped.
    figures.erase(std::remove_if(figures.begin(), figures.end(), [](const auto& f) { return f.empty(); }),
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
    // A line is at least one pixel wide: at scale 0.5 a pen of 3 gives 1.5, while pens of 1 and 0
    // both give 1.
    shape.penWidth = std::max(1.0, s.pen.width * Scale());
    // Open lines and curves are never filled, even with a visible brush selected.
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
  // Points read so far from all records together, which Points holds against kMaxPoints.
  size_t m_points = 0;
};

}  // namespace

bool CEmfPicture::IsHeader(const uint8_t* data, size_t size) {
  // The header record, its signature and a version of the 32-bit format.
  return size >= 88 && U32(data) == R_HEADER && U32(data + 40) == kSignature && U32(data + 44) > 0xFFFF &&
         U32(data + 4) >= 88 && U32(data + 4) <= size;
}

// True means the header was good, not that every record was played. The old shapes are cleared
// first, so a failed read leaves an empty picture.
bool CEmfPicture::Read(const uint8_t* data, size_t size) {
  m_shapes.clear();
  m_left = m_top = m_width = m_height = 0;
  if (!IsHeader(data, size)) return false;
  Reader reader(data, size, m_shapes);
  reader.ReadHeader(m_left, m_top, m_width, m_height);
  reader.Play();
  return true;
}
