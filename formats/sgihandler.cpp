#include <cstring>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stream.h>

#include "filesystem/vfs_bytes.h"
#include "formats/imagehandlers.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSgiRgbHandler, wxImageHandler);

namespace {

const size_t kSgiHeaderSize = 512;
const uint16_t kMagic = 474;

void Fail(wxString* error, const wxString& text) {
  if (error) *error = text;
}

// Expands one run-length scan line into `row` (width bytes). Packets that
// would write past the row, or read past the run, fail the line; a line
// that ends before the row is full leaves the rest as it was.
bool ExpandRun(const uint8_t* run, size_t length, uint8_t* row, size_t width) {
  size_t in = 0, out = 0;
  while (in < length) {
    const uint8_t b = run[in++];
    const size_t count = b & 0x7F;
    if (count == 0) return true;
    if (count > width - out) return false;
    if (b & 0x80) {
      if (count > length - in) return false;
      memcpy(row + out, run + in, count);
      in += count;
    } else {
      if (in >= length) return false;
      memset(row + out, run[in++], count);
    }
    out += count;
  }
  return true;
}

}  // namespace

bool ReadSgiImage(const uint8_t* data, size_t size, wxImage& image, wxString* error) {
  uint16_t magic = 0, storage = 0, xsize = 0, ysize = 0, zsize = 0;
  if (size < kSgiHeaderSize || vfs_get_u16be(data, size, 0, &magic) || magic != kMagic ||
      vfs_get_u16be(data, size, 2, &storage) || vfs_get_u16be(data, size, 6, &xsize) ||
      vfs_get_u16be(data, size, 8, &ysize) || vfs_get_u16be(data, size, 10, &zsize)) {
    Fail(error, _("Not an SGI image, or its header is cut short."));
    return false;
  }
  const bool rle = (storage >> 8) == 1;
  if ((storage >> 8) > 1 || (storage & 0xFF) != 1) {
    Fail(error, _("SGI images of more than one byte per channel are not supported."));
    return false;
  }
  if (xsize == 0 || ysize == 0 || zsize == 0) {
    Fail(error, _("The SGI image has no pixels."));
    return false;
  }
  if (!IsImageSizeAllowed(xsize, ysize)) {
    Fail(error, ImageTooLargeText(xsize, ysize));
    return false;
  }
  const size_t width = xsize, height = ysize, channelsInFile = zsize;
  // 1 grey, 2 grey and alpha, 3 RGB, 4 and more RGBA (the rest ignored).
  const size_t used = channelsInFile >= 4 ? 4 : channelsInFile;
  const bool alpha = used == 2 || used == 4;
  const uint8_t* starts = nullptr;
  const uint8_t* lengths = nullptr;
  if (rle) {
    const size_t entries = height * channelsInFile;
    if ((size - kSgiHeaderSize) / 8 < entries) {
      Fail(error, _("The SGI image's run-length tables are cut short."));
      return false;
    }
    starts = data + kSgiHeaderSize;
    lengths = starts + entries * 4;
  } else if ((size - kSgiHeaderSize) / width / height < used) {
    Fail(error, _("The SGI image is cut short."));
    return false;
  }
  // Every run is checked against the file before the picture is made, so a
  // broken file takes no memory.
  if (rle)
    for (size_t i = 0; i < height * used; ++i) {
      const uint32_t start = uint32_t(starts[i * 4]) << 24 | uint32_t(starts[i * 4 + 1]) << 16 |
                             uint32_t(starts[i * 4 + 2]) << 8 | starts[i * 4 + 3];
      const uint32_t length = uint32_t(lengths[i * 4]) << 24 | uint32_t(lengths[i * 4 + 1]) << 16 |
                              uint32_t(lengths[i * 4 + 2]) << 8 | lengths[i * 4 + 3];
      if (start > size || length > size - start) {
        Fail(error, _("A scan line of the SGI image lies past the end of the file."));
        return false;
      }
    }
  wxImage result(int(width), int(height), false);
  if (!result.IsOk()) {
    Fail(error, _("RGB: Out of memory."));
    return false;
  }
  if (alpha) result.SetAlpha();
  // A row the file leaves short keeps what the previous row had there,
  // never what the memory held.
  std::vector<uint8_t> rows(width * 4, 0);
  unsigned char* rgb = result.GetData();
  unsigned char* alphaPlane = alpha ? result.GetAlpha() : nullptr;
  for (size_t y = 0; y < height; ++y) {
    for (size_t z = 0; z < used; ++z) {
      uint8_t* row = &rows[z * width];
      const size_t index = y + z * height;
      if (rle) {
        const uint8_t* s = starts + index * 4;
        const uint8_t* l = lengths + index * 4;
        const size_t start = size_t(s[0]) << 24 | size_t(s[1]) << 16 | size_t(s[2]) << 8 | s[3];
        const size_t length = size_t(l[0]) << 24 | size_t(l[1]) << 16 | size_t(l[2]) << 8 | l[3];
        if (!ExpandRun(data + start, length, row, width)) {
          Fail(error, _("A scan line of the SGI image is longer than the picture."));
          return false;
        }
      } else {
        memcpy(row, data + kSgiHeaderSize + index * width, width);
      }
    }
    // Scan line 0 is the bottom row.
    unsigned char* out = rgb + (height - 1 - y) * width * 3;
    unsigned char* outAlpha = alphaPlane ? alphaPlane + (height - 1 - y) * width : nullptr;
    for (size_t x = 0; x < width; ++x) {
      if (used >= 3) {
        out[x * 3] = rows[x];
        out[x * 3 + 1] = rows[width + x];
        out[x * 3 + 2] = rows[2 * width + x];
      } else {
        out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = rows[x];
      }
      if (outAlpha) outAlpha[x] = used == 2 ? rows[width + x] : rows[3 * width + x];
    }
  }
  image = result;
  return true;
}

CSgiRgbHandler::CSgiRgbHandler() {
  m_name = "RGB file";
  m_extension = "rgb";
  m_type = wxBitmapType(kSgiBitmapType);
  m_mime = "image/rgb";
}

bool CSgiRgbHandler::DoCanRead(wxInputStream& stream) {
  unsigned char head[2];
  return stream.Read(head, 2).LastRead() == 2 && head[0] == 0x01 && head[1] == 0xDA;
}

bool CSgiRgbHandler::LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int) {
  SetLastImageLoadError(wxString());
  // The largest file that can hold an allowed picture: four channels of
  // pixels, and run-length tables of at most 65535 x 65535 entries besides.
  std::vector<uint8_t> bytes;
  if (!image || !ReadWholeStream(stream, bytes, size_t(1) << 32 >> 1)) return false;
  wxString error;
  wxImage decoded;
  if (!ReadSgiImage(bytes.data(), bytes.size(), decoded, &error)) {
    SetLastImageLoadError(error);
    if (verbose && !error.empty()) wxLogError("%s", error);
    return false;
  }
  *image = decoded;
  return true;
}
