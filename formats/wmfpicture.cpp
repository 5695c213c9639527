#include "formats/wmfpicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "filesystem/vfs_bytes.h"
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

// The next record at the cursor: its length in 16-bit words, its own six
// bytes included, then its function; `record` is all of it. False at the
// end, and at a record shorter than that or longer than what is left.
bool NextRecord(vfs_bytes& c, uint16_t& function, vfs_bytes& record) {
  const size_t at = c.pos;
  uint32_t words = 0;
  vfs_bytes_u32le(&c, &words);
  vfs_bytes_u16le(&c, &function);
  const unsigned char* bytes = nullptr;
  if (c.failed || words < 3) return false;
  if (vfs_bytes_seek(&c, at) != 0 || vfs_bytes_view(&c, size_t(words) * 2, &bytes) != 0)
    return false;
  record = vfs_bytes_over(bytes, size_t(words) * 2);
  vfs_bytes_skip(&record, 6);
  return true;
}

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
  uint16_t type = 0, version = 0;
  if (size < kHeaderSize || vfs_get_u16le(data, size, 0, &type) != 0 ||
      vfs_get_u16le(data, size, 4, &version) != 0)
    return false;
  return (type == 1 || type == 2) && (version == 0x0300 || version == 0x0100);
}

bool CWmfPicture::IsHeader(const uint8_t* data, size_t size) {
  if (IsMetafileHeader(data, size)) return true;
  uint32_t key = 0;
  return size >= kPlaceableSize + kHeaderSize && vfs_get_u32le(data, size, 0, &key) == 0 &&
         key == kPlaceableKey && IsMetafileHeader(data + kPlaceableSize, size - kPlaceableSize);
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
    if (!IsHeader(data, size)) return false;
    // The placeable header: its key, a handle, the box, the units per inch.
    vfs_bytes h = vfs_bytes_over(data, size);
    int16_t box[4] = {};
    uint16_t unitsPerInch = 0;
    vfs_bytes_skip(&h, 6);
    for (int16_t& v : box) vfs_bytes_i16le(&h, &v);
    if (vfs_bytes_u16le(&h, &unitsPerInch) != 0) return false;
    std::copy(box, box + 4, m_box);
    m_unitsPerInch = unitsPerInch;
    m_width = MulDiv(box[2] - box[0], 2540, unitsPerInch);
    m_height = MulDiv(box[3] - box[1], 2540, unitsPerInch);
    m_placeable = true;
  }
  m_bytes.assign(data, data + size);
  const size_t header = m_placeable ? kPlaceableSize : 0;
  m_play.assign(data, data + header + kHeaderSize);
  // The header's own length (in 16-bit words) is where the records start.
  uint16_t headerWords = 0;
  vfs_get_u16le(data, size, header + 2, &headerWords);
  vfs_bytes file = vfs_bytes_over(data, size);
  vfs_bytes_seek(&file, std::max(header + size_t(headerWords) * 2, header + kHeaderSize));
  uint32_t largest = 3;
  uint16_t function = 0;
  vfs_bytes record{};
  while (NextRecord(file, function, record) && function != 0) {  // 0: the end record
    // The first window the records set is the drawing's frame; the records
    // of its origin and its extent give y, then x.
    int16_t y = 0, x = 0;
    vfs_bytes_i16le(&record, &y);
    vfs_bytes_i16le(&record, &x);
    if (!record.failed && function == 0x020B && !m_hasOrigin)
      m_hasOrigin = true, m_originX = x, m_originY = y;
    if (!record.failed && function == 0x020C && !m_hasExtent && x != 0 && y != 0)
      m_hasExtent = true, m_extentX = x, m_extentY = y;
    m_play.insert(m_play.end(), record.data, record.data + record.size);
    largest = std::max(largest, uint32_t(record.size / 2));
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
  vfs_put_u16le(h + 2, kHeaderSize / 2);
  vfs_put_u32le(h + 6, uint32_t((m_play.size() - header) / 2));
  vfs_put_u32le(h + 12, largest);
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
  vfs_bytes play = vfs_bytes_over(m_play.data(), m_play.size());
  vfs_bytes_seek(&play, header + kHeaderSize);
  while (NextRecord(play, function, record)) {
    // A pen: its style, then its width. libwmf reads the width unsigned: -4
    // is a pen of 65,532 units.
    uint16_t width = 0;
    vfs_bytes_skip(&record, 2);
    if (function == 0x02FA && vfs_bytes_u16le(&record, &width) == 0 && int(width) > frame) {
      uint8_t* at = m_play.data() + (record.data - m_play.data());  // the same record, to write
      vfs_put_u16le(at + 8, uint16_t(frame));
    }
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
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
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
    vfs_put_u16le(bytes.data() + 14, uint16_t(inch));
    // The header's last word is the exclusive or of the ten before it.
    vfs_bytes words = vfs_bytes_over(bytes.data(), 20);
    uint16_t sum = 0, word = 0;
    while (vfs_bytes_u16le(&words, &word) == 0) sum ^= word;
    vfs_put_u16le(bytes.data() + 20, sum);
    scale = 72.0 / double(inch);
  }
  wmf_gd_t* device = WMF_GD_GetData(api);
  device->type = wmf_gd_image;
  wmfD_Rect box{};
  if (wmf_mem_open(api, bytes.data(), long(bytes.size())) == wmf_E_None &&
      wmf_scan(api, 0, &box) == wmf_E_None && box.BR.x > box.TL.x && box.BR.y > box.TL.y) {
    if (framed && frame[0] != frame[2] && frame[1] != frame[3]) {
      box.TL.x = float(std::min(frame[0], frame[2]) * scale),
      box.BR.x = float(std::max(frame[0], frame[2]) * scale);
      box.TL.y = float(std::min(frame[1], frame[3]) * scale),
      box.BR.y = float(std::max(frame[1], frame[3]) * scale);
    }
    device->width = unsigned(width);
    device->height = unsigned(height);
    device->bbox = box;
    wmf_play(api, 0, &box);
    std::unique_ptr<gdImage, void (*)(gdImagePtr)> owned(static_cast<gdImagePtr>(device->gd_image),
                                                         FreeGdPicture);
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
