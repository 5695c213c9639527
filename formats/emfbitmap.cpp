#include "formats/emfbitmap.h"

#include <algorithm>
#include <cstring>

#include <wx/image.h>
#include <wx/mstream.h>

#include "filesystem/vfs_bytes.h"
#include "formats/imagehandlers.h"
#include "formats/pnghandler.h"

namespace {

enum : uint32_t {
  BI_RGB = 0,
  BI_RLE8 = 1,
  BI_RLE4 = 2,
  BI_BITFIELDS = 3,
  BI_JPEG = 4,
  BI_PNG = 5,
  BI_ALPHABITFIELDS = 6
};

// The part of a bitmap asked for, in rows counted from its top: columns
// x0 to x1 and rows y0 to y1 (each end excluded), inside the bitmap.
struct Part {
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
bool PartOf(EmfSourceRect source, bool fromBottom, int64_t width, int64_t rows, Part& p) {
  p.x0 = std::max<int64_t>(source.x, 0);
  p.x1 = std::min<int64_t>(source.x + std::max<int64_t>(source.width, 0), width);
  p.y0 = source.y;
  if (fromBottom) p.y0 = rows - (source.y + std::max<int64_t>(source.height, 0));
  p.y1 = p.y0 + std::max<int64_t>(source.height, 0);
  p.y0 = std::max<int64_t>(p.y0, 0);
  p.y1 = std::min<int64_t>(p.y1, rows);
  return p.x1 > p.x0 && p.y1 > p.y0;
}

// The part of a whole picture of four bytes a pixel, top row first.
void CropWhole(const std::vector<uint8_t>& whole, int64_t width, const Part& p, EmfImage& out) {
  out.width = int(p.x1 - p.x0);
  out.height = int(p.y1 - p.y0);
  out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
  out.alpha = false;
  uint8_t* to = out.rgba.data();
  const size_t rowBytes = size_t(out.width) * 4;
  for (int64_t y = p.y0; y < p.y1; ++y, to += rowBytes)
    std::memcpy(to, whole.data() + (size_t(y) * size_t(width) + size_t(p.x0)) * 4, rowBytes);
  for (size_t i = 3; i < out.rgba.size(); i += 4)
    if (out.rgba[i] != 255) out.alpha = true;
}

// Run-length rows of 8 or 4 bits a pixel, the bottom row first, into the
// colour indices of the whole bitmap (top row first); -1 is a pixel the
// runs pass over (a delta, a line or the bitmap ended early), which leaves
// what lies below it. A run past its row or past the bitmap stops there;
// data that ends before its end of bitmap keeps the pixels given.
void DecodeRunLength(const uint8_t* bits, size_t size, int depth, int64_t width, int64_t rows,
                     std::vector<int16_t>& pixels) {
  pixels.assign(size_t(width) * size_t(rows), -1);
  int64_t x = 0, y = 0;  // y from the bottom
  const auto put = [&](unsigned index) {
    pixels[size_t(rows - 1 - y) * size_t(width) + size_t(x)] = int16_t(index);
    ++x;
  };
  size_t at = 0;
  while (size - at >= 2 && y < rows) {
    const unsigned count = bits[at], value = bits[at + 1];
    at += 2;
    if (count > 0) {
      // An encoded run: the one index, or the byte's two by turns.
      for (unsigned k = 0; k < count && x < width; ++k)
        put(depth == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta: right and up
      if (size - at < 2) return;
      x += bits[at];
      y += bits[at + 1];
      at += 2;
    } else {
      // An absolute run of `value` indices, padded to a 16-bit boundary.
      const size_t bytes = depth == 8 ? value : (size_t(value) + 1) / 2;
      const size_t given = std::min(bytes, size - at);
      for (unsigned k = 0; k < value && x < width; ++k) {
        const size_t byte = depth == 8 ? k : k / 2;
        if (byte >= given) break;
        const unsigned b = bits[at + byte];
        put(depth == 8 ? b : (k % 2 == 0 ? b >> 4 : b & 0x0F));
      }
      if (given < bytes) return;
      at += std::min(size - at, (bytes + 1) & ~size_t(1));
    }
  }
}

// A JPEG or PNG file as a bitmap's rows: decoded by the program's readers
// once its own header says it is the bitmap's size (so that no lying file
// makes a larger picture than the bitmap's bound), into the whole picture.
bool DecodeEmbedded(uint32_t compression, const uint8_t* bits, size_t size, int64_t width,
                    int64_t rows, std::vector<uint8_t>& whole) {
  wxMemoryInputStream stream(bits, size);
  int64_t w = 0, h = 0;
  if (compression == BI_JPEG) {
    ImageHeaderSize header;
    if (!ReadImageHeaderSize(stream, wxBITMAP_TYPE_JPEG, header)) return false;
    w = header.width, h = header.height;
  } else {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 24 || std::memcmp(bits, signature, 8) != 0 || std::memcmp(bits + 12, "IHDR", 4) != 0)
      return false;
    uint32_t pngWidth = 0, pngHeight = 0;
    vfs_get_u32be(bits, size, 16, &pngWidth);
    vfs_get_u32be(bits, size, 20, &pngHeight);
    w = pngWidth, h = pngHeight;
  }
  if (w != width || h != rows) return false;
  wxImage image;
  const bool read = compression == BI_JPEG ? ReadJpegImage(stream, image)
                                           : LoadPngImage(stream, image, nullptr, false);
  if (!read || !image.IsOk() || image.GetWidth() != width || image.GetHeight() != rows)
    return false;
  const size_t pixels = size_t(width) * size_t(rows);
  whole.resize(pixels * 4);
  const uint8_t* rgb = image.GetData();
  const uint8_t* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  const bool masked = image.HasMask();
  const uint8_t mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
    whole[i * 4] = r, whole[i * 4 + 1] = g, whole[i * 4 + 2] = b;
    whole[i * 4 + 3] = alpha ? alpha[i] : masked && r == mr && g == mg && b == mb ? 0 : 255;
  }
  return true;
}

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
                     EmfImage& out, const std::vector<uint32_t>* palette) {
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

  if (compression == BI_JPEG || compression == BI_PNG) {
    // A whole file of its own, its rows from the top whatever the sign.
    Part part;
    std::vector<uint8_t> whole;
    if (!PartOf(source, fromBottom, width, rows, part) ||
        !DecodeEmbedded(compression, bits, bitsSize, width, rows, whole))
      return false;
    CropWhole(whole, width, part, out);
    return true;
  }

  // Colours: a table for up to eight bits a pixel (of colours, or with a
  // palette of indices into it); masks (behind a short header, inside a
  // longer one) or the fixed layouts above.
  Channel red, green, blue, alpha;
  std::vector<uint32_t> table;
  const bool runLength = compression == BI_RLE8 || compression == BI_RLE4;
  if (depth == 1 || depth == 4 || depth == 8) {
    if (compression != BI_RGB && !(compression == BI_RLE8 && depth == 8) &&
        !(compression == BI_RLE4 && depth == 4))
      return false;
    // Run-length rows lie from the bottom up only.
    if (runLength && topDown) return false;
    const size_t most = size_t(1) << depth;
    const size_t count = used == 0 ? most : std::min<size_t>(used, most);
    const size_t each = palette ? 2 : 4;
    vfs_bytes t = vfs_bytes_over(info, infoSize);
    if (vfs_bytes_seek(&t, headerSize) != 0 || vfs_bytes_left(&t) / each < count) return false;
    table.resize(count);
    for (uint32_t& c : table) {
      if (!palette) {
        vfs_bytes_u32le(&t, &c);
        continue;
      }
      uint16_t index = 0;
      vfs_bytes_u16le(&t, &index);
      c = index < palette->size() ? (*palette)[index] : 0;
    }
    if (runLength) {
      Part part;
      if (!PartOf(source, fromBottom, width, rows, part)) return false;
      std::vector<int16_t> indices;
      DecodeRunLength(bits, bitsSize, depth, width, rows, indices);
      std::vector<uint8_t> whole(indices.size() * 4, 0);
      for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0) continue;  // clear: what lies below shows
        const uint32_t c = size_t(indices[i]) < table.size() ? table[size_t(indices[i])] : 0;
        whole[i * 4] = (c >> 16) & 0xFF, whole[i * 4 + 1] = (c >> 8) & 0xFF;
        whole[i * 4 + 2] = c & 0xFF, whole[i * 4 + 3] = 255;
      }
      CropWhole(whole, width, part, out);
      return true;
    }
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
      return false;
    }
  } else {
    return false;
  }
  if (!withAlpha) alpha = Channel();

  const size_t stride = (size_t(width) * depth + 31) / 32 * 4;
  if (stride == 0 || size_t(rows) > bitsSize / stride) return false;

  // The part asked for, inside the bitmap.
  Part part;
  if (!PartOf(source, fromBottom, width, rows, part)) return false;
  const int64_t x0 = part.x0, x1 = part.x1, y0 = part.y0, y1 = part.y1;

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
