// The size a picture declares in its header, read before any decoder
// allocates its pixels: JPEG (the frame header after any number of
// segments), GIF (the screen and every frame), BMP, PCX, PNM, TGA and TIFF
// (the first directory). Every read is checked against the bytes there.
#include <algorithm>
#include <cstring>

#include <wx/stream.h>

#include "formats/imagehandlers.h"

namespace {

// Reads exactly n bytes at the stream's position.
bool ReadExact(wxInputStream& stream, void* buffer, size_t n) {
  return n == 0 || (stream.Read(buffer, n).LastRead() == n);
}

// Reads the bytes away instead of seeking, so a declared length that runs past the end of the
// stream is noticed here: 10000 bytes go as 4096, 4096 and 1808.
bool Skip(wxInputStream& stream, size_t n) {
  uint8_t scratch[4096];
  while (n > 0) {
    const size_t chunk = n < sizeof scratch ? n : sizeof scratch;
    if (!ReadExact(stream, scratch, chunk)) return false;
    n -= chunk;
  }
  return true;
}

// Built byte by byte, so the host's byte order and alignment do not matter: 01 02 gives 258 here
// and 513 in Le16.
unsigned Be16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }
unsigned Le16(const uint8_t* p) { return unsigned(p[1]) << 8 | p[0]; }
uint32_t Be32(const uint8_t* p) { return uint32_t(Be16(p)) << 16 | Be16(p + 2); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p + 2)) << 16 | Le16(p); }

bool JpegSize(wxInputStream& stream, ImageHeaderSize& size) {
  uint8_t head[2];
  if (!ReadExact(stream, head, 2) || head[0] != 0xFF || head[1] != 0xD8) return false;
  // Segments up to the frame header; markers may be padded with 0xFF.
  for (int segments = 0; segments < 100000; ++segments) {
    uint8_t byte = 0;
    if (!ReadExact(stream, &byte, 1)) return false;
    if (byte != 0xFF) return false;
    uint8_t marker = 0xFF;
    while (marker == 0xFF)
      if (!ReadExact(stream, &marker, 1)) return false;
    // These markers stand alone, with no length after them; reading one would take the next marker
    // for a length.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the data
    uint8_t length[2];
    // The length counts its own two bytes. Anything below 2 would wrap the unsigned subtraction
    // below into a huge body.
    if (!ReadExact(stream, length, 2) || Be16(length) < 2) return false;
    const size_t body = Be16(length) - 2;
    // The range C0 to CF holds the frame headers, except C4 (Huffman tables), C8 (reserved) and CC
    // (arithmetic coding conditioning).
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // One byte of sample precision, then height before width: 08 01 E0 02 80 is 480 high and 640
      // wide.
      uint8_t sof[5];
      if (body < 5 || !ReadExact(stream, sof, 5)) return false;
      size.height = Be16(sof + 1);
      size.width = Be16(sof + 3);
      size.frames = 1;
      return true;
    }
    if (!Skip(stream, body)) return false;
  }
  return false;
}

bool SkipGifSubBlocks(wxInputStream& stream) {
  for (;;) {
    uint8_t length = 0;
    if (!ReadExact(stream, &length, 1)) return false;
    if (length == 0) return true;
    if (!Skip(stream, length)) return false;
  }
}

bool GifSize(wxInputStream& stream, ImageHeaderSize& size) {
  uint8_t head[13];
  if (!ReadExact(stream, head, 13) || memcmp(head, "GIF8", 4) != 0) return false;
  size.width = Le16(head + 6);
  size.height = Le16(head + 8);
  // The low three bits give the colour table's size, 3 bytes times 2^(n+1) entries: n = 7 skips
  // 768 bytes, n = 0 skips 6.
  if ((head[10] & 0x80) && !Skip(stream, 3u << ((head[10] & 7) + 1))) return false;
  // Every frame is decoded at its own size: the largest counts, and so do
  // all of them together.
  size.frames = 0;
  for (;;) {
    uint8_t block = 0;
    if (!ReadExact(stream, &block, 1)) break;  // a cut file: what was seen
    if (block == 0x3B) break;
    if (block == 0x21) {
      uint8_t label = 0;
      if (!ReadExact(stream, &label, 1) || !SkipGifSubBlocks(stream)) break;
    } else if (block == 0x2C) {
      uint8_t descriptor[9];
      if (!ReadExact(stream, descriptor, 9)) break;
      const int64_t w = Le16(descriptor + 4), h = Le16(descriptor + 6);
      size.width = std::max(size.width, w);
      size.height = std::max(size.height, h);
      // Saturates: a file cannot hold enough frames to pass 2^62 pixels by
      // much, but a sum is kept from wrapping all the same.
      size.totalPixels = std::min(size.totalPixels + w * h, int64_t(1) << 62);
      ++size.frames;
      if ((descriptor[8] & 0x80) && !Skip(stream, 3u << ((descriptor[8] & 7) + 1))) break;
      uint8_t codeSize = 0;
      if (!ReadExact(stream, &codeSize, 1) || !SkipGifSubBlocks(stream)) break;
    } else {
      break;
    }
  }
  // Also true when the walk stopped early or met no frame: the screen size was read, and frames
  // and total hold what was counted.
  return true;
}

bool BmpSize(wxInputStream& stream, ImageHeaderSize& size) {
  uint8_t head[26];
  if (!ReadExact(stream, head, 26) || head[0] != 'B' || head[1] != 'M') return false;
  const uint32_t infoSize = Le32(head + 14);
  // A 12-byte info header holds 16-bit sizes, and the other kinds are read as signed 32-bit ones.
  // The 26 bytes read above reach the end of both.
  if (infoSize == 12) {
    size.width = Le16(head + 18);
    size.height = Le16(head + 20);
  } else {
    size.width = int32_t(Le32(head + 18));
    size.height = int32_t(Le32(head + 22));
  }
  if (size.width < 0) size.width = -size.width;
  // A negative height marks rows stored top down; the size is its magnitude. The field is 64 bits
  // wide, so even -2^31 negates without overflow.
  if (size.height < 0) size.height = -size.height;
  size.frames = 1;
  return true;
}

bool PcxSize(wxInputStream& stream, ImageHeaderSize& size) {
  uint8_t head[12];
  if (!ReadExact(stream, head, 12) || head[0] != 0x0A) return false;
  const int64_t x0 = Le16(head + 4), y0 = Le16(head + 6), x1 = Le16(head + 8), y1 = Le16(head + 10);
  // Both corners belong to the picture: 0 to 639 is 640 wide. Corners in reverse order give 0
  // instead of a negative width.
  size.width = x1 >= x0 ? x1 - x0 + 1 : 0;
  size.height = y1 >= y0 ? y1 - y0 + 1 : 0;
  size.frames = 1;
  return true;
}

// "P1" to "P7" with the width and height after comments and blanks.
bool PnmSize(wxInputStream& stream, ImageHeaderSize& size) {
  uint8_t magic[2];
  if (!ReadExact(stream, magic, 2) || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6')
    return false;
  int64_t numbers[2] = {0, 0};
  for (int64_t& number : numbers) {
    uint8_t c = ' ';
    // Blanks and comments before the number.
    for (int guard = 0; guard < 1 << 20; ++guard) {
      if (!ReadExact(stream, &c, 1)) return false;
      if (c == '#') {
        while (c != '\n' && c != '\r')
          if (!ReadExact(stream, &c, 1)) return false;
      } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        break;
      }
    }
    if (c < '0' || c > '9') return false;
    for (int digits = 0; c >= '0' && c <= '9'; ++digits) {
      // Thirteen digits at most, so the number stays below 10^13 and cannot overflow 64 bits;
      // leading zeros count as digits too.
      if (digits > 12) return false;
      number = number * 10 + (c - '0');
      if (!ReadExact(stream, &c, 1)) break;
    }
  }
  size.width = numbers[0];
  size.height = numbers[1];
  size.frames = 1;
  return true;
}

bool TgaSize(wxInputStream& stream, ImageHeaderSize& size) {
  uint8_t head[18];
  if (!ReadExact(stream, head, 18)) return false;
  const uint8_t kind = head[2];
  // The format has no signature at its start, so the image type byte is the only check made here.
  // 1 to 3 are uncompressed kinds and 9 to 11 their run-length versions.
  if (kind != 1 && kind != 2 && kind != 3 && kind != 9 && kind != 10 && kind != 11) return false;
  size.width = Le16(head + 12);
  size.height = Le16(head + 14);
  size.frames = 1;
  return true;
}

bool TiffSize(wxInputStream& stream, ImageHeaderSize& size) {
  uint8_t head[8];
  if (!ReadExact(stream, head, 8)) return false;
  const bool little = head[0] == 'I' && head[1] == 'I';
  if (!little && !(head[0] == 'M' && head[1] == 'M')) return false;
  const auto u16 = [little](const uint8_t* p) { return little ? Le16(p) : Be16(p); };
  const auto u32 = [little](const uint8_t* p) { return little ? Le32(p) : Be32(p); };
  if (u16(head + 2) != 42) return false;
  const uint32_t offset = u32(head + 4);
  // The offset counts from the start of the file and 8 bytes are already read, so offset 8 skips
  // nothing. A smaller one would point back into the header and wrap the subtraction.
  if (offset < 8 || !Skip(stream, offset - 8)) return false;
  uint8_t count[2];
  if (!ReadExact(stream, count, 2)) return false;
  bool width = false, height = false;
  for (unsigned i = 0; i < u16(count); ++i) {
    uint8_t entry[12];
    if (!ReadExact(stream, entry, 12)) return false;
    const unsigned tag = u16(entry), type = u16(entry + 2);
    // A 16-bit value sits in the first two bytes of the four-byte field, so big-endian 02 80 00 00
    // is 640; read as 32 bits it would be 41943040.
    const int64_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
    if (tag == 256) size.width = value, width = true;
    if (tag == 257) size.height = value, height = true;
  }
  size.frames = 1;
  return width && height;
}

}  // namespace

bool ReadImageHeaderSize(wxInputStream& stream, wxBitmapType type, ImageHeaderSize& size) {
  // Clears what the caller had. After a false answer the fields may still hold part of a header,
  // so they mean something only when the result is true.
  size = ImageHeaderSize();
  if (!stream.IsSeekable()) return false;
  const wxFileOffset start = stream.TellI();
  bool known = false;
  switch (type) {
    case wxBITMAP_TYPE_JPEG: known = JpegSize(stream, size); break;
    case wxBITMAP_TYPE_GIF: known = GifSize(stream, size); break;
    case wxBITMAP_TYPE_BMP: known = BmpSize(stream, size); break;
    case wxBITMAP_TYPE_PCX: known = PcxSize(stream, size); break;
    case wxBITMAP_TYPE_PNM: known = PnmSize(stream, size); break;
    case wxBITMAP_TYPE_TGA: known = TgaSize(stream, size); break;
    case wxBITMAP_TYPE_TIFF: known = TiffSize(stream, size); break;
    default: break;
  }
  // Reset clears an end-of-stream state first, since GifSize can read to the end. The decoder then
  // finds the stream where it began.
  stream.Reset();
  stream.SeekI(start);
  // Text formats may say any number: beyond 2^31 every size is refused the
  // same, and the product stays within 64 bits.
  const int64_t most = int64_t(1) << 31;
  size.width = std::min(size.width, most);
  size.height = std::min(size.height, most);
  size.totalPixels = std::min(size.totalPixels, most * most);
  // The product of two sides capped at 2^31 is at most 2^62. A total summed from GIF frames is
  // kept.
  if (known && size.totalPixels == 0) size.totalPixels = size.width * size.height;
  return known;
}

bool IsImageHeaderSizeAllowed(const ImageHeaderSize& size) {
  if (size.width <= 0 || size.height <= 0) return true;
  // The total is tested apart from the sides, because many frames that each fit can add up to too
  // many pixels.
  return IsImageSizeAllowed(size.width, size.height) && size.totalPixels <= kMaxImagePixels;
}

// Answers false only for a declared size over the limit. A stream that cannot seek, a format no
// handler knows and a header that cannot be read all pass, and the decoder is left to judge them.
bool CheckImageStreamSize(wxInputStream& stream) {
  if (!stream.IsSeekable()) return true;
  const wxFileOffset start = stream.TellI();
  wxBitmapType type = wxBITMAP_TYPE_INVALID;
  for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node;
       node = node->GetNext()) {
    auto* handler = static_cast<wxImageHandler*>(node->GetData());
    // The handler's own test leaves the stream where it was.
    if (handler->CanRead(stream)) {
      type = handler->GetType();
      break;
    }
  }
  stream.Reset();
  stream.SeekI(start);
  ImageHeaderSize size;
  if (type == wxBITMAP_TYPE_INVALID || !ReadImageHeaderSize(stream, type, size) ||
      IsImageHeaderSizeAllowed(size))
    return true;
  SetLastImageLoadError(ImageTooLargeText(size.width, size.height));
  return false;
}
