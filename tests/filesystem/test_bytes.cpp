// The bounded endian reader: values in both byte orders, and no read past
// the end, whatever the offset (overflowing ones included).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "filesystem/vfs_bytes.h"

namespace {

const unsigned char kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF};

}  // namespace

TEST(Bytes, ValuesInBothOrders) {
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  EXPECT_EQ(vfs_get_u8(kBytes, sizeof kBytes, 8, &u8), 0);
  EXPECT_EQ(u8, 0xFF);
  EXPECT_EQ(vfs_get_u16le(kBytes, sizeof kBytes, 0, &u16), 0);
  EXPECT_EQ(u16, 0x0201);
  EXPECT_EQ(vfs_get_u16be(kBytes, sizeof kBytes, 0, &u16), 0);
  EXPECT_EQ(u16, 0x0102);
  EXPECT_EQ(vfs_get_u32le(kBytes, sizeof kBytes, 1, &u32), 0);
  EXPECT_EQ(u32, 0x05040302u);
  EXPECT_EQ(vfs_get_u32be(kBytes, sizeof kBytes, 1, &u32), 0);
  EXPECT_EQ(u32, 0x02030405u);
  EXPECT_EQ(vfs_get_u64le(kBytes, sizeof kBytes, 1, &u64), 0);
  EXPECT_EQ(u64, 0xFF08070605040302ull);
  EXPECT_EQ(vfs_get_u64be(kBytes, sizeof kBytes, 0, &u64), 0);
  EXPECT_EQ(u64, 0x0102030405060708ull);
}

TEST(Bytes, ReadsPastTheEndFailAndLeaveTheValue) {
  // The sanitizers would report any byte read outside the copy.
  std::vector<unsigned char> data(kBytes, kBytes + 5);
  const size_t huge = std::numeric_limits<size_t>::max();
  struct Case {
    size_t size;
    size_t offset;
  } cases[] = {{5, 2}, {5, 4}, {5, 5}, {5, huge}, {5, huge - 1}, {0, 0}, {3, 0}};
  for (const Case& c : cases) {
    uint32_t u32 = 77;
    EXPECT_EQ(vfs_get_u32le(data.data(), c.size, c.offset, &u32), -1) << c.offset;
    EXPECT_EQ(u32, 77u);
  }
  uint32_t u32 = 0;
  EXPECT_EQ(vfs_get_u32le(data.data(), 5, 1, &u32), 0);  // the last field that fits
  uint8_t u8 = 9;
  EXPECT_EQ(vfs_get_u8(nullptr, 10, 0, &u8), -1);
  EXPECT_EQ(u8, 9);
}

TEST(Bytes, CursorMovesOnAndAFailureSticks) {
  vfs_bytes c = vfs_bytes_over(kBytes, sizeof kBytes);
  uint16_t a = 0;
  uint32_t b = 0;
  uint8_t rest[3] = {};
  EXPECT_EQ(vfs_bytes_u16be(&c, &a), 0);
  EXPECT_EQ(vfs_bytes_u32le(&c, &b), 0);
  EXPECT_EQ(a, 0x0102);
  EXPECT_EQ(b, 0x06050403u);
  EXPECT_EQ(vfs_bytes_left(&c), 3u);
  const unsigned char* view = nullptr;
  EXPECT_EQ(vfs_bytes_view(&c, 2, &view), 0);
  EXPECT_EQ(view, kBytes + 6);
  // Three bytes asked, one there: nothing is read and the position stays.
  EXPECT_EQ(vfs_bytes_copy(&c, rest, 3), -1);
  EXPECT_EQ(c.pos, 8u);
  EXPECT_TRUE(c.failed);
  // Every later read fails too, even one that would fit.
  uint8_t last = 0;
  EXPECT_EQ(vfs_bytes_u8(&c, &last), -1);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(vfs_bytes_left(&c), 0u);

  vfs_bytes s = vfs_bytes_over(kBytes, sizeof kBytes);
  EXPECT_EQ(vfs_bytes_seek(&s, sizeof kBytes), 0);  // the end itself is a position
  EXPECT_EQ(vfs_bytes_skip(&s, 0), 0);
  EXPECT_EQ(vfs_bytes_skip(&s, 1), -1);
  vfs_bytes t = vfs_bytes_over(kBytes, sizeof kBytes);
  EXPECT_EQ(vfs_bytes_skip(&t, std::numeric_limits<size_t>::max()), -1);
  EXPECT_EQ(t.pos, 0u);
  vfs_bytes u = vfs_bytes_over(kBytes, sizeof kBytes);
  EXPECT_EQ(vfs_bytes_seek(&u, sizeof kBytes + 1), -1);
  uint64_t v = 0;
  vfs_bytes none = vfs_bytes_over(nullptr, 100);
  EXPECT_EQ(vfs_bytes_u64le(&none, &v), -1);
}

TEST(Bytes, SignedAndFloatFieldsKeepTheirBits) {
  const unsigned char data[] = {
      0xFE, 0xFF, 0x00, 0x80, 0xFF, 0x7F,              // 16 bits: -2, the smallest, the largest
      0x00, 0x00, 0x00, 0x80, 0xFE, 0xFF, 0xFF, 0xFF,  // 32 bits: the smallest, -2
      0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0xFF,  // floats: 1.5, minus infinity
      0x01, 0x00, 0xC0, 0x7F,                          // a NaN with a payload
      0x01, 0x02, 0x03,                                // three bytes: no field of four
  };
  vfs_bytes c = vfs_bytes_over(data, sizeof data);
  int16_t s16[3] = {};
  for (int16_t& v : s16) EXPECT_EQ(vfs_bytes_i16le(&c, &v), 0);
  EXPECT_EQ(s16[0], -2);
  EXPECT_EQ(s16[1], std::numeric_limits<int16_t>::min());
  EXPECT_EQ(s16[2], std::numeric_limits<int16_t>::max());
  int32_t s32[2] = {};
  for (int32_t& v : s32) EXPECT_EQ(vfs_bytes_i32le(&c, &v), 0);
  EXPECT_EQ(s32[0], std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s32[1], -2);
  float f[3] = {};
  for (float& v : f) EXPECT_EQ(vfs_bytes_f32le(&c, &v), 0);
  EXPECT_EQ(f[0], 1.5f);
  EXPECT_EQ(f[1], -std::numeric_limits<float>::infinity());
  uint32_t bits = 0;
  std::memcpy(&bits, &f[2], sizeof bits);
  EXPECT_EQ(bits, 0x7FC00001u);  // not made a quiet NaN of its own
  // A field past the end reads nothing and fails the cursor.
  int32_t s = 5;
  float g = 5;
  EXPECT_EQ(vfs_bytes_i32le(&c, &s), -1);
  EXPECT_EQ(s, 5);
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.pos, sizeof data - 3);
  EXPECT_EQ(vfs_bytes_f32le(&c, &g), -1);
  EXPECT_EQ(g, 5);
  int16_t h = 5;
  vfs_bytes one = vfs_bytes_over(data, 1);
  EXPECT_EQ(vfs_bytes_i16le(&one, &h), -1);
  EXPECT_EQ(h, 5);
}

TEST(Bytes, VariableLengthNumbers) {
  struct Case {
    std::vector<unsigned char> bytes;
    int result;
    uint64_t value;
    size_t pos;
  } cases[] = {
      {{0x00}, 0, 0, 1},
      {{0x7F, 0xFF}, 0, 0x7F, 1},
      {{0x80, 0x01}, 0, 0x80, 2},
      {{0xE5, 0x8E, 0x26}, 0, 624485, 3},
      // the largest value: nine full groups and the top bit in the tenth byte
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 0, UINT64_MAX, 10},
      // a tenth byte with more than the top bit overflows 64 bits
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, -1, 9, 0},
      // an eleventh byte is never read
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, -1, 9, 0},
      // runs past the end
      {{0x80, 0x80}, -1, 9, 0},
      {{}, -1, 9, 0},
  };
  for (const Case& k : cases) {
    vfs_bytes c = vfs_bytes_over(k.bytes.data(), k.bytes.size());
    uint64_t v = 9;
    EXPECT_EQ(vfs_bytes_varint(&c, &v), k.result) << k.bytes.size();
    EXPECT_EQ(v, k.value) << k.bytes.size();
    EXPECT_EQ(c.pos, k.pos);
    EXPECT_EQ(c.failed, k.result != 0);
  }
}

TEST(Bytes, StoresReadBackInTheirOrder) {
  unsigned char b[8] = {};
  vfs_put_u32both(b, 0x01020304u);
  const unsigned char both32[8] = {4, 3, 2, 1, 1, 2, 3, 4};
  EXPECT_EQ(memcmp(b, both32, 8), 0);
  vfs_put_u16both(b, 0xA1B2);
  const unsigned char both16[4] = {0xB2, 0xA1, 0xA1, 0xB2};
  EXPECT_EQ(memcmp(b, both16, 4), 0);
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  vfs_put_u16le(b, 0xBEEF);
  EXPECT_EQ(vfs_get_u16le(b, sizeof b, 0, &u16), 0);
  EXPECT_EQ(u16, 0xBEEF);
  vfs_put_u32be(b + 4, 0xCAFEF00Du);
  EXPECT_EQ(vfs_get_u32be(b, sizeof b, 4, &u32), 0);
  EXPECT_EQ(u32, 0xCAFEF00Du);
}
