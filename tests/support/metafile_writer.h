// Small Windows metafiles written record by record, for the tests of the
// vector drawing and the quick view: an enhanced metafile (EMF) and an
// old-style one (WMF), plain or behind the placeable header.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace pvx_test {

inline void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// 32-bit little-endian words, as records hold their fields.
inline std::string Words(std::initializer_list<int64_t> values) {
  std::string out;
  for (int64_t v : values) PutLe(out, uint32_t(v), 4);
  return out;
}

// Records of an enhanced metafile, in logical units; Bytes() puts the header
// in front (the frame in hundredths of a millimetre on a reference device
// of one pixel per millimetre) and the end record behind.
class EmfWriter {
 public:
  EmfWriter(int frameWidthPx, int frameHeightPx) : width_(frameWidthPx), height_(frameHeightPx) {}

  void Record(uint32_t type, std::initializer_list<uint32_t> values) {
    std::string r;
    PutLe(r, type, 4);
    PutLe(r, uint32_t(8 + 4 * values.size()), 4);
    for (uint32_t v : values) PutLe(r, v, 4);
    records_ += r;
    ++count_;
  }
  // A solid brush or pen of the colour (0x00BBGGRR) as object `index`.
  void Brush(uint32_t index, uint32_t colour) { Record(39, {index, 0, colour, 0}); }
  void Pen(uint32_t index, uint32_t colour, int width) {
    Record(38, {index, 0, uint32_t(width), 0, colour});
  }
  void Select(uint32_t index) { Record(37, {index}); }
  void Rectangle(int l, int t, int r, int b) {
    Record(43, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)});
  }
  void MoveTo(int x, int y) { Record(27, {uint32_t(x), uint32_t(y)}); }
  void LineTo(int x, int y) { Record(54, {uint32_t(x), uint32_t(y)}); }
  void MapMode(int mode) { Record(17, {uint32_t(mode)}); }
  void WindowExt(int x, int y) { Record(9, {uint32_t(x), uint32_t(y)}); }
  void ViewportExt(int x, int y) { Record(11, {uint32_t(x), uint32_t(y)}); }
  // A record of any fields: `payload` is what follows its type and length
  // (padded to whole words).
  void Raw(uint32_t type, std::string payload) {
    while (payload.size() % 4) payload.push_back('\0');
    PutLe(records_, type, 4);
    PutLe(records_, uint32_t(8 + payload.size()), 4);
    records_ += payload;
    ++count_;
  }
  // A record whose length says more than the file holds.
  void Broken() {
    PutLe(records_, 43, 4);
    PutLe(records_, 0x1000, 4);
  }

  std::string Bytes() const {
    std::string end;
    PutLe(end, 14, 4);
    PutLe(end, 20, 4);
    PutLe(end, 0, 4);
    PutLe(end, 16, 4);
    PutLe(end, 20, 4);
    const uint32_t headerSize = 100;
    std::string h;
    PutLe(h, 1, 4);
    PutLe(h, headerSize, 4);
    for (int v : {0, 0, width_ - 1, height_ - 1}) PutLe(h, uint32_t(v), 4);      // bounds
    for (int v : {0, 0, width_ * 100, height_ * 100}) PutLe(h, uint32_t(v), 4);  // frame
    PutLe(h, 0x464D4520, 4);                                                     // " EMF"
    PutLe(h, 0x10000, 4);                                                        // version
    PutLe(h, uint32_t(headerSize + records_.size() + end.size()), 4);
    PutLe(h, uint32_t(count_ + 2), 4);
    PutLe(h, 8, 2);  // handles
    PutLe(h, 0, 2);
    for (int v : {0, 0, 0, 100, 100, 100, 100, 0, 0, 0}) PutLe(h, uint32_t(v), 4);
    return h + records_ + end;
  }

 private:
  int width_, height_;
  std::string records_;
  int count_ = 0;
};

// Records of an old-style metafile (16-bit parameters, in the order the
// format stores them).
class WmfWriter {
 public:
  void Record(uint16_t function, std::initializer_list<int> words) {
    PutLe(records_, uint32_t(3 + words.size()), 4);
    PutLe(records_, function, 2);
    for (int w : words) PutLe(records_, uint32_t(w) & 0xFFFF, 2);
  }
  void WindowOrg(int x, int y) { Record(0x020B, {y, x}); }
  void WindowExt(int x, int y) { Record(0x020C, {y, x}); }
  void Brush(uint32_t colour) { Record(0x02FC, {0, int(colour & 0xFFFF), int(colour >> 16), 0}); }
  void Pen(uint32_t colour, int width) {
    Record(0x02FA, {0, width, 0, int(colour & 0xFFFF), int(colour >> 16)});
  }
  void Select(int index) { Record(0x012D, {index}); }
  void Rectangle(int l, int t, int r, int b) { Record(0x041B, {b, r, t, l}); }

  std::string Bytes() const {
    std::string body = records_;
    PutLe(body, 3, 4);
    PutLe(body, 0, 2);
    std::string h;
    PutLe(h, 1, 2);       // in memory
    PutLe(h, 9, 2);       // header words
    PutLe(h, 0x0300, 2);  // version 3.0
    PutLe(h, uint32_t((18 + body.size()) / 2), 4);
    PutLe(h, 4, 2);   // objects
    PutLe(h, 16, 4);  // largest record
    PutLe(h, 0, 2);
    return h + body;
  }
  // Behind the placeable header with this box in units of `unitsPerInch`.
  std::string Placeable(int l, int t, int r, int b, int unitsPerInch) const {
    std::string p;
    PutLe(p, 0x9AC6CDD7, 4);
    PutLe(p, 0, 2);
    for (int v : {l, t, r, b}) PutLe(p, uint32_t(v) & 0xFFFF, 2);
    PutLe(p, uint32_t(unitsPerInch), 2);
    PutLe(p, 0, 4);
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(p[i]) | uint8_t(p[i + 1]) << 8);
    PutLe(p, sum, 2);
    return p + Bytes();
  }

 private:
  std::string records_;
};

}  // namespace pvx_test
