// The device-independent bitmaps enhanced metafile records carry: a bitmap
// header with its colour table or masks, and the rows of pixels, each part
// where the record says. The bytes come from anywhere: every size is checked
// against the parts given, and the pixels a bitmap may have are bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/emfpicture.h"

// The part of a bitmap to take, in its pixels from its top-left corner.
struct EmfSourceRect {
  int64_t x = 0, y = 0, width = 0, height = 0;
};

// Decodes the bitmap of the header `info` and the rows `bits` (uncompressed,
// or described by bit masks; 1, 4, 8, 16, 24 or 32 bits a pixel; run-length
// rows of 8 or 4 bits; a whole JPEG or PNG file of the header's size) into
// the part `source` of it, clamped to the bitmap. With `fromBottom` the
// source's vertical position counts from the bitmap's bottom row (as the
// records of device-independent bitmaps give it). `withAlpha` takes the
// fourth byte of 32-bit pixels as their premultiplied opacity. With a
// `palette` (colours 0x00RRGGBB) the colour table holds 16-bit indices into
// it instead of colours. Pixels that run-length rows pass over are clear.
// False for what is no such bitmap, rows missing from `bits`, more than
// `maxPixels` pixels, an embedded file of another size or that does not
// decode, or an empty part.
bool DecodeEmfBitmap(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                     EmfSourceRect source, bool fromBottom, bool withAlpha, size_t maxPixels,
                     EmfImage& out, const std::vector<uint32_t>* palette = nullptr);
