/*
 * Edits a wxImage in memory: pixel filters, light, geometry, transparent fill and colour
 * reduction. The filters read the old pixels, write a separate buffer and hand it to Install,
 * which builds a new picture and carries mask, alpha and palette over. Rotation, resizing, joining
 * and quantizing build a result first and assign it to the caller's image only once it is valid,
 * so a failure leaves that image untouched. Palettes are handled as flat r, g, b triples. Both the
 * colour reduction and the plain palette builder run through Reduce, where the colour count picks
 * the path.
 */
#include "formats/imageops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <wx/stream.h>

namespace {

// One 3 x 3 convolution. The weights are row by row with the pixel itself at index 4; a channel
// becomes the weighted sum / divisor + offset, clamped to 0..255.
struct Kernel {
  int weights[9];
  int divisor;
  int offset;
};

// The order must follow the filter kinds from soften to blur, because ApplyImageFilter indexes
// with kind - IMAGE_FILTER_SOFTEN. For soften, sharpen and blur the divisor equals the sum of the
// weights, so a flat area keeps its colour. Edges and emboss sum to 0, so a flat area shows just
// the offset: white for edges, 127 for emboss.
const Kernel kKernels[] = {
    {{1, 1, 1, 1, 8, 1, 1, 1, 1}, 16, 0},            // soften
    {{-1, -1, -1, -1, 15, -1, -1, -1, -1}, 7, 0},    // sharpen
    {{-1, -1, -1, -1, 8, -1, -1, -1, -1}, -1, 255},  // edges
    {{0, 0, -1, 0, 0, 0, 1, 0, 0}, 1, 127},          // emboss (divisor 0 taken as 1)
    {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0},             // blur
};

unsigned char Clamp(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

// Whether the filters leave the pixel as it is: the mask colour, or an
// alpha below 128.
struct KeepRule {
  bool mask = false;
  unsigned char r = 0, g = 0, b = 0;
  // Borrowed from the picture the rule was made from, and null without an alpha plane. It holds
  // only until that picture's data is replaced, so Install must come after the last use.
  const unsigned char* alpha = nullptr;
  // p points at the pixel's three bytes, i is its number in the picture, counted in pixels and not
  // in bytes, as the alpha plane has one byte per pixel.
  bool Keeps(const unsigned char* p, size_t i) const {
    return (mask && p[0] == r && p[1] == g && p[2] == b) || (alpha && alpha[i] < 128);
  }
};

KeepRule KeepRuleOf(const wxImage& image) {
  KeepRule rule;
  rule.mask = image.HasMask();
  if (rule.mask)
    rule.r = image.GetMaskRed(), rule.g = image.GetMaskGreen(), rule.b = image.GetMaskBlue();
  rule.alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  return rule;
}

// The palette's entries as triples.
std::vector<unsigned char> PaletteTriples(const wxImage& image) {
  std::vector<unsigned char> triples;
  if (!image.HasPalette()) return triples;
  const wxPalette& palette = image.GetPalette();
  for (int i = 0; i < palette.GetColoursCount(); ++i) {
    unsigned char r, g, b;
    // The list ends at the first entry the palette will not give, so it can be shorter than the
    // palette's count but never holds a half-filled triple.
    if (!palette.GetRGB(i, &r, &g, &b)) break;
    triples.insert(triples.end(), {r, g, b});
  }
  return triples;
}

wxPalette PaletteFromTriples(const std::vector<unsigned char>& triples) {
  const size_t n = triples.size() / 3;
  std::vector<unsigned char> r(n), g(n), b(n);
  for (size_t i = 0; i < n; ++i)
    r[i] = triples[i * 3], g[i] = triples[i * 3 + 1], b[i] = triples[i * 3 + 2];
  return wxPalette(int(n), r.data(), g.data(), b.data());
}

// A new picture of the old one's size from `pixels`, with its extras, the
// alpha plane given and the palette of the triples (none when empty).
void Install(wxImage& image, std::vector<unsigned char>& pixels, std::vector<unsigned char>* alpha,
             const std::vector<unsigned char>* palette) {
  const int w = image.GetWidth(), h = image.GetHeight();
  // The picture takes over this block and frees it with free(), so it has to come from malloc and
  // not from new. The same goes for the alpha plane below. The buffer must hold exactly w * h * 3
  // bytes.
  unsigned char* data = static_cast<unsigned char*>(malloc(pixels.size()));
  memcpy(data, pixels.data(), pixels.size());
  wxImage result(w, h, data, false);
  // This goes first because it also copies the old palette and the old alpha plane; the steps
  // after it replace those with the caller's, or remove the palette. The mask colour is what stays
  // from it.
  CopyImageExtras(result, image);
  if (alpha) {
    unsigned char* plane = static_cast<unsigned char*>(malloc(alpha->size()));
    memcpy(plane, alpha->data(), alpha->size());
    result.SetAlpha(plane, false);
  }
  if (palette && !palette->empty())
    result.SetPalette(PaletteFromTriples(*palette));
  else
    result.SetPalette(wxNullPalette);
  // The old picture is given up only here, since its size and extras are read above.
  image = result;
}

bool Mirror(wxImage& image, bool rows) {
  const size_t w = size_t(image.GetWidth()), h = size_t(image.GetHeight());
  const unsigned char* src = image.GetData();
  const unsigned char* srcAlpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  std::vector<unsigned char> out(w * h * 3);
  std::vector<unsigned char> alpha(srcAlpha ? w * h : 0);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      // Works out where the target pixel comes from. In a picture 4 wide and 3 high, target (0, 0)
      // reads (3, 0) for a left-right mirror and (0, 2) for a flip of rows.
      const size_t from = rows ? (h - 1 - y) * w + x : y * w + (w - 1 - x);
      const size_t to = y * w + x;
      memcpy(&out[to * 3], src + from * 3, 3);
      if (srcAlpha) alpha[to] = srcAlpha[from];
    }
  // Moving pixels changes no colour, so the palette is still right and goes along.
  const std::vector<unsigned char> palette = PaletteTriples(image);
  Install(image, out, srcAlpha ? &alpha : nullptr, &palette);
  return true;
}

// Results go to a separate buffer, because each pixel needs its neighbours' unfiltered values.
// Kept pixels are copied unchanged, yet they still count as neighbours of the others.
bool Convolve(wxImage& image, const Kernel& k) {
  const int w = image.GetWidth(), h = image.GetHeight();
  const unsigned char* src = image.GetData();
  const KeepRule keep = KeepRuleOf(image);
  std::vector<unsigned char> out(size_t(w) * size_t(h) * 3);
  std::vector<unsigned char> alpha;
  if (keep.alpha) alpha.assign(keep.alpha, keep.alpha + size_t(w) * size_t(h));
  const int divisor = k.divisor == 0 ? 1 : k.divisor;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      const unsigned char* p = src + i * 3;
      if (keep.Keeps(p, i)) {
        memcpy(&out[i * 3], p, 3);
        continue;
      }
      int sum[3] = {0, 0, 0};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          const int weight = k.weights[r * 3 + c];
          if (!weight) continue;
          const int nx = x + c - 1, ny = y + r - 1;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
            // White is 255 in each channel, so an outside neighbour adds weight * 255. With this
            // the divisor fits at the border too, and a white picture stays white up to its edge
            // when softened.
            for (int ch = 0; ch < 3; ++ch) sum[ch] += weight * 255;
          } else {
            const unsigned char* n = src + (size_t(ny) * size_t(w) + size_t(nx)) * 3;
            for (int ch = 0; ch < 3; ++ch) sum[ch] += weight * n[ch];
          }
        }
      // The division truncates toward zero before the offset is added. A black pixel among white
      // ones softens to 8 * 255 / 16 = 127. With edges, a white pixel among black ones gives 2040
      // / -1 + 255, clamped to 0.
      for (int ch = 0; ch < 3; ++ch) out[i * 3 + size_t(ch)] = Clamp(sum[ch] / divisor + k.offset);
    }
  // No palette is passed: the weighted sums make colours the old one does not list.
  Install(image, out, keep.alpha ? &alpha : nullptr, nullptr);
  return true;
}

// Grey, negative and light: pixel by pixel and then the palette, where the
// mask colour's entry stays.
template <class Map>
bool MapPixels(wxImage& image, Map map) {
  const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
  const unsigned char* src = image.GetData();
  const KeepRule keep = KeepRuleOf(image);
  // Starting from a copy means that kept pixels need no work; the map then changes the others in
  // place, three bytes at a time.
  std::vector<unsigned char> out(src, src + count * 3);
  std::vector<unsigned char> alpha;
  if (keep.alpha) alpha.assign(keep.alpha, keep.alpha + count);
  for (size_t i = 0; i < count; ++i)
    if (!keep.Keeps(src + i * 3, i)) map(&out[i * 3]);
  std::vector<unsigned char> palette = PaletteTriples(image);
  // The palette gets the same map so that its entries follow the changed pixels. The test is
  // written i + 2 < size because size - 2 would wrap to a huge number for an empty palette.
  for (size_t i = 0; i + 2 < palette.size(); i += 3) {
    unsigned char* e = &palette[i];
    if (keep.mask && e[0] == keep.r && e[1] == keep.g && e[2] == keep.b) continue;
    map(e);
  }
  Install(image, out, keep.alpha ? &alpha : nullptr, &palette);
  return true;
}

}  // namespace

bool ApplyImageFilter(wxImage& image, int kind) {
  if (!image.IsOk() || !image.GetData()) return false;
  switch (kind) {
    case IMAGE_FILTER_MIRROR: return Mirror(image, false);
    case IMAGE_FILTER_FLIP: return Mirror(image, true);
    case IMAGE_FILTER_SOFTEN:
    case IMAGE_FILTER_SHARPEN:
    case IMAGE_FILTER_EDGES:
    case IMAGE_FILTER_EMBOSS:
    case IMAGE_FILTER_BLUR: return Convolve(image, kKernels[kind - IMAGE_FILTER_SOFTEN]);
    case IMAGE_FILTER_GREY:
      return MapPixels(image, [](unsigned char* p) {
        // The weights add up to 1024, so the shift by 10 divides by their sum and white stays 255.
        // Pure red gives 306 * 255 / 1024 = 76.
        const unsigned char v =
            static_cast<unsigned char>((306 * p[0] + 601 * p[1] + 117 * p[2]) >> 10);
        p[0] = p[1] = p[2] = v;
      });
    case IMAGE_FILTER_NEGATIVE:
      return MapPixels(image, [](unsigned char* p) {
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(255 - p[c]);
      });
    default: return true;
  }
}

bool AdjustImageLight(wxImage& image, int brightness, int contrast) {
  if (!image.IsOk() || !image.GetData()) return false;
  if (brightness == 0 && contrast == 0) return true;
  const float f = float(contrast + 100) / 100.0f;
  const float add = float(brightness + 128);
  unsigned char table[256];
  // The result depends on the channel value alone, so 256 entries serve the whole picture. With
  // contrast 50 and brightness 10, 200 becomes 72 * 1.5 + 138 = 246, and 0 becomes -54, clamped to
  // 0. At contrast -100 every value ends at brightness + 128.
  for (int v = 0; v < 256; ++v) table[v] = Clamp(int((float(v) - 128.0f) * f + add));
  return MapPixels(image, [&](unsigned char* p) {
    for (int c = 0; c < 3; ++c) p[c] = table[p[c]];
  });
}

bool RotateImageDegrees(wxImage& image, double degrees) {
  if (!image.IsOk()) return false;
  const long rounded = std::lround(degrees);
  // The rounded angle only chooses the path: 89.6 makes one exact quarter turn, while 45.4 goes to
  // the free rotation unrounded. Negative angles, -90 among them, take the free rotation as well.
  if (rounded == 0 || rounded == 360) return true;
  wxImage result;
  if (rounded == 90 || rounded == 180 || rounded == 270) {
    result = image;
    for (long turns = rounded / 90; turns > 0; --turns) result = result.Rotate90(true);
  } else {
    // The toolkit counts positive angles counter-clockwise; the minus makes this turn clockwise
    // like the quarter turns above.
    result = image.Rotate(-degrees * M_PI / 180.0,
                          wxPoint(image.GetWidth() / 2, image.GetHeight() / 2), true);
  }
  if (!result.IsOk()) return false;
  CopyImageExtras(result, image);
  image = result;
  return true;
}

bool ResizeImage(wxImage& image, int width, int height) {
  if (!image.IsOk() || width <= 0 || height <= 0) return false;
  // Normal quality picks existing pixels and does not blend them, so no in-between colours appear
  // along the border of the mask colour.
  wxImage result = image.Scale(width, height, wxIMAGE_QUALITY_NORMAL);
  if (!result.IsOk()) return false;
  image = result;
  return true;
}

bool ClearImageRect(wxImage& image, const wxRect& rect) {
  if (!image.IsOk()) return false;
  // A rectangle partly outside is cut to the picture. One wholly outside becomes empty, the loops
  // do not run and the call still returns true.
  const wxRect r = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
  const bool alpha = image.HasAlpha();
  const unsigned char red = image.HasMask() ? image.GetMaskRed() : 0;
  const unsigned char green = image.HasMask() ? image.GetMaskGreen() : 0;
  const unsigned char blue = image.HasMask() ? image.GetMaskBlue() : 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (alpha)
        image.SetAlpha(x, y, 0);
      else
        image.SetRGB(x, y, red, green, blue);
    }
  return true;
}

// The flags are tested in the order above, below, left, so the first one set wins. The canvas is
// as long as both pictures together and as wide as the wider one. Joining 80 x 30 above 100 x 50
// gives 100 x 80, with this picture at (0, 30).
bool CombineImages(wxImage& image, const wxImage& other, int placement) {
  if (!image.IsOk() || !other.IsOk()) return false;
  const int w1 = image.GetWidth(), h1 = image.GetHeight();
  const int w2 = other.GetWidth(), h2 = other.GetHeight();
  wxSize size;
  wxPoint mine, theirs;
  if (placement & IMAGE_JOIN_ABOVE) {
    size = wxSize(std::max(w1, w2), h1 + h2), mine = wxPoint(0, h2), theirs = wxPoint(0, 0);
  } else if (placement & IMAGE_JOIN_BELOW) {
    size = wxSize(std::max(w1, w2), h1 + h2), mine = wxPoint(0, 0), theirs = wxPoint(0, h1);
  } else if (placement & IMAGE_JOIN_LEFT) {
    size = wxSize(w1 + w2, std::max(h1, h2)), mine = wxPoint(w2, 0), theirs = wxPoint(0, 0);
  } else {
    size = wxSize(w1 + w2, std::max(h1, h2)), mine = wxPoint(0, 0), theirs = wxPoint(w1, 0);
  }
  // No fill colour: the area neither covers gets the mask colour.
  wxImage result = image.Size(size, mine);
  if (!result.IsOk()) return false;
  result.Paste(other, theirs.x, theirs.y);
  image = result;
  return true;
}

bool FillImageTransparent(wxImage& image, const wxPoint& point) {
  if (!image.IsOk()) return false;
  const int w = image.GetWidth(), h = image.GetHeight();
  if (point.x < 0 || point.y < 0 || point.x >= w || point.y >= h) return false;
  // The mask colour, or one the picture does not use (the call says
  // false for a picture without a mask, and has chosen one all the same).
  unsigned char mr = 0, mg = 0, mb = 0;
  image.GetOrFindMaskColour(&mr, &mg, &mb);
  // A deep copy, since the fill writes through the raw pixel pointer and would otherwise change
  // other images that share the data.
  wxImage result = image.Copy();
  unsigned char* rgb = result.GetData();
  const unsigned char* seed = rgb + (size_t(point.y) * size_t(w) + size_t(point.x)) * 3;
  const unsigned char sr = seed[0], sg = seed[1], sb = seed[2];
  // A pixel of the mask colour already is transparent: nothing to fill.
  if (!(sr == mr && sg == mg && sb == mb)) {
    auto same = [&](int x, int y) {
      const unsigned char* p = rgb + (size_t(y) * size_t(w) + size_t(x)) * 3;
      return p[0] == sr && p[1] == sg && p[2] == sb;
    };
    auto paint = [&](int x, int y) {
      unsigned char* p = rgb + (size_t(y) * size_t(w) + size_t(x)) * 3;
      p[0] = mr, p[1] = mg, p[2] = mb;
    };
    // Scan-line fill: each span of the seed colour is painted whole and
    // the rows above and below it are looked at once.
    std::vector<wxPoint> stack{point};
    while (!stack.empty()) {
      const wxPoint at = stack.back();
      stack.pop_back();
      // The same run can be stacked from more than one neighbouring span and may have been painted
      // since.
      if (!same(at.x, at.y)) continue;
      int left = at.x, right = at.x;
      while (left > 0 && same(left - 1, at.y)) --left;
      while (right + 1 < w && same(right + 1, at.y)) ++right;
      for (int x = left; x <= right; ++x) paint(x, at.y);
      for (int dy : {-1, 1}) {
        const int y = at.y + dy;
        if (y < 0 || y >= h) continue;
        bool inSpan = false;
        for (int x = left; x <= right; ++x) {
          const bool s = same(x, y);
          // Only the first pixel of each run is stacked, as the run is widened both ways when
          // taken off. For a span from 2 to 8 with seed colour at 2..4 and 7 in the next row, 2
          // and 7 are stacked. Looking no further than left..right keeps diagonal neighbours out.
          if (s && !inSpan) stack.push_back(wxPoint(x, y));
          inSpan = s;
        }
      }
    }
  }
  if (!result.HasMask()) result.SetMaskColour(mr, mg, mb);
  image = result;
  return true;
}

namespace {

// Every pixel that had exactly the mask colour in the source gets it back.
void RestoreMaskPixels(wxImage& result, const wxImage& source) {
  if (!source.HasMask()) return;
  const unsigned char r = source.GetMaskRed(), g = source.GetMaskGreen(), b = source.GetMaskBlue();
  const size_t count = size_t(source.GetWidth()) * size_t(source.GetHeight());
  const unsigned char* s = source.GetData();
  unsigned char* d = result.GetData();
  for (size_t i = 0; i < count; ++i)
    if (s[i * 3] == r && s[i * 3 + 1] == g && s[i * 3 + 2] == b)
      d[i * 3] = r, d[i * 3 + 1] = g, d[i * 3 + 2] = b;
}

}  // namespace

namespace {

// Takes one of three paths: more than n colours are quantized; otherwise up to 256 colours get an
// exact palette with the pixels unchanged; beyond that nothing is done. `known` must be the true
// count or 0, because it alone selects the path.
bool Reduce(wxImage& image, int n, std::vector<uint8_t>* indices, unsigned long known,
            bool blackAndWhite) {
  if (!image.IsOk() || n < 1) return false;
  const unsigned long count = known ? known : image.CountColours();
  const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
  if (static_cast<unsigned long>(n) < count) {
    wxImage result;
    unsigned char* eight = nullptr;
    const int flags =
        wxQUANTIZE_FILL_DESTINATION_IMAGE | (indices ? wxQUANTIZE_RETURN_8BIT_DATA : 0);
    if (!wxQuantize::Quantize(image, result, n, indices ? &eight : nullptr, flags)) return false;
    if (!result.IsOk()) {
      // The quantizer allocates the index array with new[] and leaves it to the caller, so each
      // way out after success has to delete it.
      delete[] eight;
      return false;
    }
    CopyImageExtras(result, image);
    if (result.HasPalette() && result.GetPalette().GetColoursCount() > n) {
      std::vector<unsigned char> triples = PaletteTriples(result);
      // Entries past n are dropped so that the colour depth read from the palette fits the
      // request: with n = 16 at most 16 distinct entries remain, which GetImageColourDepth reports
      // as 4 bits or less.
      triples.resize(size_t(n) * 3);
      result.SetPalette(PaletteFromTriples(triples));
    }
    // Has to follow the quantizing, which rewrites the pixels, and needs the source picture, which
    // is replaced further down.
    RestoreMaskPixels(result, image);
    if (indices) {
      indices->assign(eight, eight + pixels);
      delete[] eight;
    }
    image = result;
  } else if (count <= 256) {
    std::unordered_map<uint32_t, int> seen;
    std::vector<unsigned char> triples;
    if (indices) indices->resize(pixels);
    const unsigned char* p = image.GetData();
    for (size_t i = 0; i < pixels; ++i, p += 3) {
      const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      auto found = seen.find(key);
      int index;
      if (found == seen.end()) {
        // A new colour gets the next free number, the same as its place in the triples: red, blue,
        // red gives the palette red, blue and the indices 0, 1, 0. With at most 256 colours the
        // number fits the byte it is stored in.
        index = int(seen.size());
        seen.emplace(key, index);
        triples.insert(triples.end(), {p[0], p[1], p[2]});
      } else {
        index = found->second;
      }
      if (indices) (*indices)[i] = uint8_t(index);
    }
    image.SetPalette(PaletteFromTriples(triples));
  } else {
    // More than 256 colours, yet not more than n: no palette of byte indices can hold them. The
    // call succeeds and leaves both the picture and *indices as they came.
    return true;
  }
  if (blackAndWhite && n == 2 && image.HasPalette()) {
    // The darker entry by channel sum becomes black, the other white (on
    // equal sums the first is the dark one); a single colour goes to the
    // nearer of the two.
    const std::vector<unsigned char> t = PaletteTriples(image);
    if (!t.empty()) {
      const int sum1 = t[0] + t[1] + t[2];
      // For a single colour the second sum is invented to decide the case. Below 384, about half
      // of 765, the partner counts as white and the colour turns black. Otherwise -1 makes the
      // missing second entry the dark one, no pixel matches it, and all turn white: (200, 200,
      // 200) sums to 600 and becomes white.
      const int sum2 = t.size() >= 6 ? t[3] + t[4] + t[5] : (sum1 < 384 ? 765 : -1);
      const size_t dark = sum1 <= sum2 ? 0 : 3;
      unsigned char* p = image.GetData();
      for (size_t i = 0; i < pixels; ++i, p += 3) {
        const bool isDark =
            t.size() >= dark + 3 && p[0] == t[dark] && p[1] == t[dark + 1] && p[2] == t[dark + 2];
        p[0] = p[1] = p[2] = isDark ? 0 : 255;
      }
      image.SetOption("PngBitDepth", 1);
      image.SetPalette(PaletteFromTriples({0, 0, 0, 255, 255, 255}));
    }
  }
  return true;
}

}  // namespace

bool ReduceImageColours(wxImage& image, int n, std::vector<uint8_t>* indices, unsigned long known) {
  return Reduce(image, n, indices, known, true);
}

bool MakeImageTwoColour(wxImage& image) { return ReduceImageColours(image, 2); }

bool AddImagePalette(wxImage& image) {
  if (!image.IsOk()) return false;
  // Counting stops soon after 256, so a picture with many colours is turned down without a full
  // count.
  const unsigned long count = image.CountColours(256);
  if (count > 256) return false;
  // Only the palette: a picture of two colours keeps them (the reduction to
  // two would make them black and white).
  return Reduce(image, int(count), nullptr, count, false);
}

// Repeated entries count once, so a palette padded with black to 256 entries does not look fuller
// than it is. Without a palette the result is 0.
int CountDistinctPaletteColours(const wxImage& image) {
  const std::vector<unsigned char> t = PaletteTriples(image);
  std::unordered_map<uint32_t, int> seen;
  for (size_t i = 0; i + 2 < t.size(); i += 3)
    seen.emplace(uint32_t(t[i]) << 16 | uint32_t(t[i + 1]) << 8 | t[i + 2], 0);
  return int(seen.size());
}

int GetImageColourDepth(const wxImage& image) {
  const int n = image.HasPalette() ? CountDistinctPaletteColours(image) : 0;
  if (n == 0) return 24;
  if (n <= 2) return 1;
  if (n <= 16) return 4;
  if (n <= 256) return 8;
  return 24;
}

unsigned long CountImageColours(const wxImage& image) {
  if (!image.IsOk()) return 0;
  unsigned long count = image.CountColours();
  if (image.HasMask() && image.HasPalette()) {
    const std::vector<unsigned char> t = PaletteTriples(image);
    bool found = false;
    for (size_t i = 0; i + 2 < t.size() && !found; i += 3)
      found = t[i] == image.GetMaskRed() && t[i + 1] == image.GetMaskGreen() &&
              t[i + 2] == image.GetMaskBlue();
    // The mask colour needs an entry of its own when the palette lacks it: 16 colours with such a
    // mask count as 17, which no longer fits 4 bits. Without a palette nothing is added.
    if (!found) ++count;
  }
  return count;
}

// What the source lacks is left as it is in the target, so a palette or mask the target already
// has survives.
void CopyImageExtras(wxImage& target, const wxImage& source) {
  if (!target.IsOk() || !source.IsOk()) return;
  if (source.HasPalette()) target.SetPalette(source.GetPalette());
  if (source.HasMask())
    target.SetMaskColour(source.GetMaskRed(), source.GetMaskGreen(), source.GetMaskBlue());
  // A plane the target already has may have been turned with its pixels. After a rotation by 180
  // degrees the sizes still match, and the source's plane would be the wrong way round.
  if (source.HasAlpha() && !target.HasAlpha() && source.GetWidth() == target.GetWidth() &&
      source.GetHeight() == target.GetHeight()) {
    const size_t count = size_t(source.GetWidth()) * size_t(source.GetHeight());
    unsigned char* plane = static_cast<unsigned char*>(malloc(count));
    memcpy(plane, source.GetAlpha(), count);
    target.SetAlpha(plane, false);
  }
}

void AssignImageWithExtras(wxImage& target, const wxImage& source) {
  // The assignment shares the pixel data by reference count and copies no pixels.
  target = source;
  CopyImageExtras(target, source);
}

void ReplaceImageColour(wxImage& image, const wxColour& from, const wxColour& to) {
  if (!image.IsOk()) return;
  // Only pixels of exactly the first colour change; the alpha parts of both colours are not used.
  image.Replace(from.Red(), from.Green(), from.Blue(), to.Red(), to.Green(), to.Blue());
}
