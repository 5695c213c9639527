// An enhanced Windows metafile read into shapes in the reference device's
// pixels, ready to draw: the file's mapping modes, world transforms, saved
// states and object table are resolved while reading, so drawing needs
// nothing but the shapes. The file comes from anywhere: every count, offset
// and index is checked against the record and the file, and the amount of
// shape data a file can ask for is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct EmfPoint {
  double x = 0, y = 0;
};

// A bitmap a record draws, decoded: rows from the top, four bytes a pixel
// (red, green, blue, alpha).
struct EmfImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool alpha = false;  // some pixel is not opaque
};

// One area the drawing is clipped to, in the reference device's pixels:
// the inside of its figures (by the fill rule), or with `exclude` all but
// that. A clip is the intersection of its parts.
struct EmfClipPart {
  std::vector<std::vector<EmfPoint>> figures;
  bool winding = false;
  bool exclude = false;
};
using EmfClip = std::vector<EmfClipPart>;

struct EmfShape {
  enum Kind { POLYGON, POLYLINE, BEZIER, ELLIPSE, TEXT, IMAGE };
  Kind kind = POLYLINE;
  // Figures of a (poly)polygon or polyline; a Bézier figure is its start
  // point followed by groups of three (two controls and the end).
  // An ellipse has the four corners of its box, in the drawing's order.
  std::vector<std::vector<EmfPoint>> figures;
  bool pen = true;         // false: no outline
  uint32_t penColour = 0;  // 0x00BBGGRR
  double penWidth = 1;     // device pixels
  bool brush = false;      // false: not filled
  uint32_t brushColour = 0;
  bool winding = false;  // fill rule: winding, else alternate
  // A hatched brush's pattern (the system's hatch styles 0 to 5), -1 solid.
  int hatch = -1;
  // A dashed pen's pattern: lengths of dash and gap, in widths of the pen;
  // empty for a solid line.
  std::vector<double> dashes;
  // Where the background is opaque, the gaps of hatches and dashes are
  // painted in this colour.
  bool opaqueBack = false;
  uint32_t backColour = 0xFFFFFF;
  // Index into the picture's clips, -1 when the shape is not clipped.
  int clip = -1;
  // An image: index into the picture's images; figures[0] holds the four
  // corners its top-left, top-right, bottom-right and bottom-left pixels go
  // to (so a mirrored destination has them swapped).
  int image = -1;
  // Text: its reference point (figures[0][0]), the characters, the height
  // of the font in device pixels, its face and colour, and the alignment
  // flags (the system's text-align bits).
  std::u16string text;
  double fontHeight = 0;
  std::u16string fontFace;
  uint32_t textColour = 0;
  uint32_t textAlign = 0;
  bool bold = false, italic = false;
};

class CEmfPicture {
 public:
  // False when the bytes are no enhanced metafile (the header's type,
  // signature and version are tested). A drawing whose records end early or
  // break keeps what was read before the fault.
  bool Read(const uint8_t* data, size_t size);

  // The picture's frame in the reference device's pixels.
  double Left() const { return m_left; }
  double Top() const { return m_top; }
  double Width() const { return m_width; }
  double Height() const { return m_height; }
  const std::vector<EmfShape>& Shapes() const { return m_shapes; }
  const std::vector<EmfImage>& Images() const { return m_images; }
  const std::vector<EmfClip>& Clips() const { return m_clips; }
  // Whether the header alone says this is an enhanced metafile.
  static bool IsHeader(const uint8_t* data, size_t size);

 private:
  double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  std::vector<EmfShape> m_shapes;
  std::vector<EmfImage> m_images;
  std::vector<EmfClip> m_clips;
};
