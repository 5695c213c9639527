#include "viewers/wmfpicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "helpers/childwork.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/gd/gd.h>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;
// libwmf draws into a picture of width x height pixels in memory.
constexpr int kMaxSide = 8192;
// How long a drawing may take: a metafile of a hundred thousand records draws
// in well under a second.
constexpr int kDrawingMs = 4000;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int16_t LeI16(const uint8_t* p) { return int16_t(Le16(p)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }

// a * b / c rounded half away from zero, as the system's MulDiv.
int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  return int(std::lround(double(a) * b / c));
}

// libwmf hands the picture it drew over to us, but its library keeps the
// picture's destructor to itself: this frees what the picture holds the way
// that destructor does (a true-colour picture's rows point into one block).
void FreeGdPicture(gdImagePtr picture) {
  if (!picture) return;
  if (picture->pixels) {
    for (int y = 0; y < picture->sy; ++y) free(picture->pixels[y]);
    free(picture->pixels);
  }
  if (picture->tpixels) {
    if (!picture->_tpixels)
      for (int y = 0; y < picture->sy; ++y) free(picture->tpixels[y]);
    free(picture->tpixels);
  }
  free(picture->_tpixels);
  free(picture->polyInts);
  free(picture->style);
  free(picture);
}

}  // namespace

bool CWmfPicture::IsMetafileHeader(const uint8_t* data, size_t size) {
  if (size < kHeaderSize) return false;
  const uint16_t type = Le16(data), version = Le16(data + 4);
  return (type == 1 || type == 2) && (version == 0x0300 || version == 0x0100);
}

bool CWmfPicture::IsHeader(const uint8_t* data, size_t size) {
  if (IsMetafileHeader(data, size)) return true;
  return size >= kPlaceableSize + kHeaderSize && Le32(data) == kPlaceableKey &&
         IsMetafileHeader(data + kPlaceableSize, size - kPlaceableSize);
}

bool CWmfPicture::Read(const uint8_t* data, size_t size) {
  m_bytes.clear();
  m_play.clear();
  m_width = m_height = 0;
  m_placeable = m_hasOrigin = m_hasExtent = false;
  m_originX = m_originY = m_extentX = m_extentY = 0;
  if (size == 0) return false;
  if (IsMetafileHeader(data, size)) {
    m_width = m_height = 1000;
  } else {
    if (size < kPlaceableSize + kHeaderSize || Le32(data) != kPlaceableKey) return false;
    if (!IsMetafileHeader(data + kPlaceableSize, size - kPlaceableSize)) return false;
    const int x1 = LeI16(data + 6), y1 = LeI16(data + 8), x2 = LeI16(data + 10), y2 = LeI16(data + 12);
    m_box[0] = x1, m_box[1] = y1, m_box[2] = x2, m_box[3] = y2;
    const int unitsPerInch = Le16(data + 14);
    m_unitsPerInch = unitsPerInch;
    m_width = MulDiv(x2 - x1, 2540, unitsPerInch);
    m_height = MulDiv(y2 - y1, 2540, unitsPerInch);
    m_placeable = true;
  }
  m_bytes.assign(data, data + size);
  const size_t header = m_placeable ? kPlaceableSize : 0;
  m_play.assign(data, data + header + kHeaderSize);
  // The header's own length (in 16-bit words) is where the records start.
  const size_t start = header + size_t(Le16(data + header + 2)) * 2;
  uint32_t largest = 3;
  for (size_t at = std::max(start, header + kHeaderSize); at + 6 <= size;) {
    const uint32_t words = Le32(data + at);
    if (words < 3 || words > (size - at) / 2) break;
    if (Le16(data + at + 4) == 0) break;  // the end record
    // The first window the records set is the drawing's frame.
    const uint16_t function = Le16(data + at + 4);
    if (words >= 5 && (function == 0x020B || function == 0x020C)) {
      const int y = LeI16(data + at + 6), x = LeI16(data + at + 8);
      if (function == 0x020B && !m_hasOrigin) m_hasOrigin = true, m_originX = x, m_originY = y;
      if (function == 0x020C && !m_hasExtent && x != 0 && y != 0) m_hasExtent = true, m_extentX = x, m_extentY = y;
    }
    m_play.insert(m_play.end(), data + at, data + at + size_t(words) * 2);
    largest = std::max(largest, words);
    at += size_t(words) * 2;
  }
  if (!m_placeable && m_hasExtent) {
    // A plain metafile has no size of its own; drawn into a square it would
    // be stretched out of shape. Its window gives the shape.
    const int wide = std::abs(m_extentX), high = std::abs(m_extentY), longer = std::max(wide, high);
    m_width = std::max(1, MulDiv(1000, wide, longer));
    m_height = std::max(1, MulDiv(1000, high, longer));
  }
  static const uint8_t kEnd[] = {3, 0, 0, 0, 0, 0};
  m_play.insert(m_play.end(), kEnd, kEnd + sizeof kEnd);
  uint8_t* h = m_play.data() + header;
  auto put16 = [](uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); };
  auto put32 = [&](uint8_t* p, uint32_t v) { put16(p, uint16_t(v)), put16(p + 2, uint16_t(v >> 16)); };
  put16(h + 2, kHeaderSize / 2);
  put32(h + 6, uint32_t((m_play.size() - header) / 2));
  put32(h + 12, largest);
  // libwmf draws a thick line as that many thin ones: a pen many times wider
  // than the drawing (a few bytes of a hostile file) held the window for most
  // of a minute. No pen needs to be wider than the drawing's frame.
  int frame = 1000;
  if (m_hasExtent) {
    frame = std::max(std::abs(m_extentX), std::abs(m_extentY));
  } else if (m_placeable) {
    frame = std::max(std::abs(m_box[2] - m_box[0]), std::abs(m_box[3] - m_box[1]));
  }
  frame = std::max(frame, 1);
  for (size_t at = header + kHeaderSize; at + 6 <= m_play.size();) {
    const uint32_t words = Le32(m_play.data() + at);
    if (words < 3) break;
    if (Le16(m_play.data() + at + 4) == 0x02FA && words >= 5) {
      uint8_t* width = m_play.data() + at + 8;
      // libwmf reads the width unsigned: -4 is a pen of 65,532 units.
      if (int(Le16(width)) > frame) put16(width, uint16_t(frame));
    }
    at += size_t(words) * 2;
  }
  return true;
}

wxImage CWmfPicture::Render(int width, int height) const {
  if (m_play.empty() || width <= 0 || height <= 0) return wxImage();
  width = std::min(width, kMaxSide);
  height = std::min(height, kMaxSide);
  // libwmf's drawing time cannot be bounded from the records: a few bytes of
  // a hostile file (one ellipse or thick polyline reaching far beyond the
  // window) hold it for minutes, and the library has a history of memory
  // faults on bad files. It draws in a child process, given a few seconds.
  const size_t size = size_t(width) * size_t(height) * 3;
  std::string pixels;
  const bool drawn = RunInChild(
      [&](int fd) {
        const std::vector<uint8_t> rgb = Draw(width, height);
        if (rgb.size() == size) WriteWhole(fd, rgb.data(), rgb.size());
      },
      size, kDrawingMs, pixels);
  if (!drawn || pixels.size() != size) return wxImage();
  wxImage image(width, height, false);
  std::copy(pixels.begin(), pixels.end(), image.GetData());
  return image;
}

std::vector<uint8_t> CWmfPicture::Draw(int width, int height) const {
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf_gd_function;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return {};
  }
  std::vector<uint8_t> image;
  std::vector<uint8_t> bytes = m_play;  // libwmf reads through a non-const pointer
  // libwmf fits the box it is given into the picture on white. The window
  // the records set is what the drawing maps onto the picture, as the system
  // plays a metafile into a rectangle; the placeable header's box only gives
  // the drawing its size and frames it when the records set no window.
  // Framing by that box would draw a metafile whose box is larger than its
  // window small in a corner. A metafile that sets neither is framed by the
  // extent of what it draws.
  double frame[4] = {0, 0, 0, 0};
  bool framed = false;
  if (m_hasExtent) {
    frame[0] = m_originX, frame[1] = m_originY;
    frame[2] = double(m_originX) + m_extentX, frame[3] = double(m_originY) + m_extentY;
    framed = true;
  } else if (m_placeable && m_box[0] != m_box[2] && m_box[1] != m_box[3]) {
    std::copy(m_box, m_box + 4, frame);
    framed = true;
  }
  double scale = 1.0;
  if (m_placeable) {
    // libwmf measures a placeable metafile in points at the header's units
    // per inch and draws no line thinner than about a point. Claiming the
    // units per inch that make a point about a pixel of this picture keeps a
    // thin line thin at any scale (a box given in finer units than its
    // window would otherwise be outlined a tenth of the picture thick).
    const double unitsWide = framed ? std::abs(frame[2] - frame[0]) : 0.0;
    long inch = m_unitsPerInch > 0 ? m_unitsPerInch : 1440;
    if (unitsWide > 0) inch = std::clamp(std::lround(72.0 * unitsWide / width), 1L, 0xFFFFL);
    bytes[14] = uint8_t(inch), bytes[15] = uint8_t(inch >> 8);
    // The header's last word is the exclusive or of the ten before it.
    uint16_t sum = 0;
    for (size_t at = 0; at < 20; at += 2) sum ^= Le16(bytes.data() + at);
    bytes[20] = uint8_t(sum), bytes[21] = uint8_t(sum >> 8);
    scale = 72.0 / double(inch);
  }
  wmf_gd_t* device = WMF_GD_GetData(api);
  device->type = wmf_gd_image;
  wmfD_Rect box{};
  if (wmf_mem_open(api, bytes.data(), long(bytes.size())) == wmf_E_None && wmf_scan(api, 0, &box) == wmf_E_None &&
      box.BR.x > box.TL.x && box.BR.y > box.TL.y) {
    if (framed && frame[0] != frame[2] && frame[1] != frame[3]) {
      box.TL.x = float(std::min(frame[0], frame[2]) * scale), box.BR.x = float(std::max(frame[0], frame[2]) * scale);
      box.TL.y = float(std::min(frame[1], frame[3]) * scale), box.BR.y = float(std::max(frame[1], frame[3]) * scale);
    }
    device->width = unsigned(width);
    device->height = unsigned(height);
    device->bbox = box;
    wmf_play(api, 0, &box);
    std::unique_ptr<gdImage, void (*)(gdImagePtr)> owned(static_cast<gdImagePtr>(device->gd_image), FreeGdPicture);
    if (owned && owned->sx == width && owned->sy == height) {
      const int* pixels = wmf_gd_image_pixels(device->gd_image);
      if (pixels) {
        image.resize(size_t(width) * size_t(height) * 3);
        uint8_t* out = image.data();
        for (long i = 0, n = long(width) * height; i < n; ++i) {
          const int c = pixels[i];
          out[3 * i] = uint8_t((c >> 16) & 0xFF);
          out[3 * i + 1] = uint8_t((c >> 8) & 0xFF);
          out[3 * i + 2] = uint8_t(c & 0xFF);
        }
      }
    }
  }
  wmf_api_destroy(api);
  return image;
}
