#include "formats/emfbitmap.h"

#include <algorithm>

#include "filesystem/vfs_bytes.h"

namespace {

enum : uint32_t { BI_RGB = 0, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

// A bit mask's lowest bit and width, to take a colour out of a pixel and
// widen it to eight bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!(m & 1)) m >>= 1, ++shift;
    while (m & 1) m >>= 1, ++bits;
  }
  uint8_t Of(uint32_t pixel) const {
    if (!bits) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    // Spread the value's bits over eight, so that all ones is 255.
    uint32_t wide = 0;
    for (int have = 0; have < 8; have += bits) wide = (wide << bits) | v;
    const int total = (8 + bits - 1) / bits * bits;
    return uint8_t(wide >> (total - 8));
  }
};

}  // namespace

bool DecodeEmfBitmap(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                     EmfSourceRect source, bool fromBottom, bool withAlpha, size_t maxPixels,
                     EmfImage& out) {
  vfs_bytes h = vfs_bytes_over(info, infoSize);
  uint32_t headerSize = 0, compression = 0, used = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, depth = 0;
  vfs_bytes_u32le(&h, &headerSize);
  vfs_bytes_i32le(&h, &width);
  vfs_bytes_i32le(&h, &height);
  vfs_bytes_u16le(&h, &planes);
  vfs_bytes_u16le(&h, &depth);
  vfs_bytes_u32le(&h, &compression);
  vfs_bytes_skip(&h, 12);  // the image's size and the resolutions
  vfs_bytes_u32le(&h, &used);
  // The header of 40 bytes or one of its longer successors, all of it given.
  if (h.failed || headerSize < 40 || headerSize > infoSize) return false;
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  const bool topDown = height < 0;
  const int64_t rows = topDown ? -int64_t(height) : height;
  if (uint64_t(width) * uint64_t(rows) > maxPixels) return false;

  // Colours: a table for up to eight bits a pixel; masks (behind a short
  // header, inside a longer one) or the fixed layouts above.
  Channel red, green, blue, alpha;
  std::vector<uint32_t> table;
  if (depth == 1 || depth == 4 || depth == 8) {
    if (compression != BI_RGB) return false;
    const size_t most = size_t(1) << depth;
    const size_t count = used == 0 ? most : std::min<size_t>(used, most);
    vfs_bytes t = vfs_bytes_over(info, infoSize);
    if (vfs_bytes_seek(&t, headerSize) != 0 || vfs_bytes_left(&t) / 4 < count) return false;
    table.resize(count);
    for (uint32_t& c : table) vfs_bytes_u32le(&t, &c);
  } else if (depth == 16 || depth == 24 || depth == 32) {
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
      if (depth == 24) return false;
      uint32_t masks[4] = {};
      vfs_bytes m = vfs_bytes_over(info, infoSize);
      vfs_bytes_seek(&m, 40);
      const int count = compression == BI_ALPHABITFIELDS || headerSize >= 56 ? 4 : 3;
      for (int i = 0; i < count; ++i) vfs_bytes_u32le(&m, &masks[i]);
      if (m.failed) return false;
      red = Channel(masks[0]), green = Channel(masks[1]), blue = Channel(masks[2]);
      alpha = Channel(masks[3]);
    } else if (compression == BI_RGB) {
      if (depth == 16)
        red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
      else
        red = Channel(0xFF0000), green = Channel(0xFF00), blue = Channel(0xFF);
      if (depth == 32) alpha = Channel(0xFF000000u);
    } else {
      return false;  // run-length, JPEG and PNG pictures are not decoded
    }
  } else {
    return false;
  }
  if (!withAlpha) alpha = Channel();

  const size_t stride = (size_t(width) * depth + 31) / 32 * 4;
  if (stride == 0 || size_t(rows) > bitsSize / stride) return false;

  // The part asked for, inside the bitmap.
  int64_t x0 = std::max<int64_t>(source.x, 0), y0 = source.y;
  int64_t x1 = std::min<int64_t>(source.x + std::max<int64_t>(source.width, 0), width);
  if (fromBottom) y0 = rows - (source.y + std::max<int64_t>(source.height, 0));
  int64_t y1 = y0 + std::max<int64_t>(source.height, 0);
  y0 = std::max<int64_t>(y0, 0);
  y1 = std::min<int64_t>(y1, rows);
  if (x1 <= x0 || y1 <= y0) return false;

  out.width = int(x1 - x0);
  out.height = int(y1 - y0);
  out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
  out.alpha = false;
  uint8_t* to = out.rgba.data();
  for (int64_t y = y0; y < y1; ++y) {
    const uint8_t* row = bits + size_t(topDown ? y : rows - 1 - y) * stride;
    for (int64_t x = x0; x < x1; ++x, to += 4) {
      uint8_t r = 0, g = 0, b = 0, a = 255;
      if (!table.empty()) {
        const size_t bit = size_t(x) * depth;
        const unsigned index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        const uint32_t c = index < table.size() ? table[index] : 0;
        b = c & 0xFF, g = (c >> 8) & 0xFF, r = (c >> 16) & 0xFF;
      } else if (depth == 24) {
        const uint8_t* p = row + size_t(x) * 3;
        b = p[0], g = p[1], r = p[2];
      } else {
        const uint8_t* p = row + size_t(x) * (depth / 8);
        const uint32_t pixel = depth == 16
                                   ? uint32_t(p[0] | p[1] << 8)
                                   : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        r = red.Of(pixel), g = green.Of(pixel), b = blue.Of(pixel);
        if (alpha.bits) {
          a = alpha.Of(pixel);
          // Premultiplied: colours back to their own strength.
          if (a == 0) {
            r = g = b = 0;
          } else if (a < 255) {
            r = uint8_t(std::min(255, r * 255 / a));
            g = uint8_t(std::min(255, g * 255 / a));
            b = uint8_t(std::min(255, b * 255 / a));
          }
        }
      }
      to[0] = r, to[1] = g, to[2] = b, to[3] = a;
      if (a != 255) out.alpha = true;
    }
  }
  (void)planes;
  return true;
}
