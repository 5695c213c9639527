// The enhanced metafile reader on hostile files: whatever the header and the
// records claim, reads stay inside the file, the shapes it gives are whole
// (every figure it draws has points, every Bézier figure a start and whole
// groups of three, every image its pixels, every clip and image index a
// place) and the amount of shape data stays bounded.
#include <cmath>
#include <cstdint>

#include "fuzz_check.h"
#include "formats/emfpicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CEmfPicture picture;
  if (!picture.Read(data, size)) {
    FUZZ_CHECK(picture.Shapes().empty());
    return 0;
  }
  FUZZ_CHECK(std::isfinite(picture.Width()) && std::isfinite(picture.Height()));
  FUZZ_CHECK(picture.Width() >= 0 && picture.Height() >= 0);
  size_t points = 0;
  for (const EmfShape& shape : picture.Shapes()) {
    FUZZ_CHECK(!shape.figures.empty());
    if (shape.kind == EmfShape::ELLIPSE) FUZZ_CHECK(shape.figures[0].size() == 4);
    if (shape.kind == EmfShape::TEXT) FUZZ_CHECK(shape.figures[0].size() == 1);
    if (shape.kind == EmfShape::BEZIER) FUZZ_CHECK(shape.figures[0].size() % 3 == 1);
    if (shape.kind == EmfShape::IMAGE) {
      FUZZ_CHECK(shape.figures[0].size() == 4);
      FUZZ_CHECK(shape.image >= 0 && size_t(shape.image) < picture.Images().size());
      const EmfImage& image = picture.Images()[size_t(shape.image)];
      FUZZ_CHECK(image.width > 0 && image.height > 0);
      FUZZ_CHECK(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4);
    }
    FUZZ_CHECK(shape.clip >= -1 && shape.clip < int(picture.Clips().size()));
    for (double d : shape.dashes) FUZZ_CHECK(std::isfinite(d) && d >= 0);
    for (const auto& figure : shape.figures) points += figure.size();
  }
  FUZZ_CHECK(points <= (size_t(8) << 20));
  return 0;
}
