// ARJ methods 1 to 4. Damaged data never reach outside the decoder's tables
// or window: every count, code length, tree node and match source read from
// the archive is checked, and the first contradiction stops the member.
#include "archive/arj_decode.h"

#include <cstring>

namespace {

constexpr int kThreshold = 3;
constexpr int kCharBits = 9;  // bits of the character/length symbol count
constexpr int kPtBits = 5;    // bits of the code-length and position counts
constexpr int kCBits = 12;    // look-up bits of the character/length table
constexpr int kPBits = 8;     // look-up bits of the other table

unsigned char next_byte(arj_decoder* d) {
  if (d->in_pos == d->in_len) {
    d->in_pos = 0;
    d->in_len = d->fill ? d->fill(d->fill_user, d->in, sizeof d->in) : 0;
    // Past the member's compressed bytes the bit reader reads zeros.
    if (d->in_len == 0) {
      d->fill = nullptr;
      return 0;
    }
  }
  return d->in[d->in_pos++];
}

void fill_bits(arj_decoder* d, int n) {
  d->bitbuf = static_cast<uint16_t>(d->bitbuf << n);
  while (n > d->bitcount) {
    n -= d->bitcount;
    d->bitbuf = static_cast<uint16_t>(d->bitbuf | (d->subbitbuf << n));
    d->subbitbuf = next_byte(d);
    d->bitcount = 8;
  }
  d->bitcount -= n;
  d->bitbuf = static_cast<uint16_t>(d->bitbuf | (d->subbitbuf >> d->bitcount));
}

unsigned get_bits(arj_decoder* d, int n) {
  unsigned x = static_cast<unsigned>(d->bitbuf) >> (16 - n);
  fill_bits(d, n);
  return x;
}

void init_bits(arj_decoder* d) {
  d->bitbuf = 0;
  d->subbitbuf = 0;
  d->bitcount = 0;
  fill_bits(d, 16);
}

// Builds a look-up table of `bits` bits (and tree nodes for longer codes)
// from code lengths. False when the lengths do not form a complete prefix
// code or need more nodes than there are.
bool make_table(arj_decoder* d, int nchar, const uint8_t* bitlen, int bits, uint16_t* table,
                uint32_t table_size) {
  uint32_t count[17] = {};
  uint32_t weight[17];
  uint32_t start[18];
  for (int i = 0; i < nchar; ++i) {
    if (bitlen[i] > 16) return false;
    count[bitlen[i]]++;
  }
  start[1] = 0;
  for (int l = 1; l <= 16; ++l) start[l + 1] = start[l] + (count[l] << (16 - l));
  if (start[17] != 0x10000) return false;

  const int jut = 16 - bits;
  for (int l = 1; l <= bits; ++l) {
    start[l] >>= jut;
    weight[l] = 1u << (bits - l);
  }
  for (int l = bits + 1; l <= 16; ++l) weight[l] = 1u << (16 - l);

  uint32_t i = start[bits + 1] >> jut;
  if (i != 0) {
    const uint32_t k = 1u << bits;
    while (i < k) table[i++] = 0;
  }

  uint32_t avail = static_cast<uint32_t>(nchar);
  const uint32_t mask = 1u << (15 - bits);
  for (int ch = 0; ch < nchar; ++ch) {
    const int len = bitlen[ch];
    if (len == 0) continue;
    uint32_t k = start[len];
    const uint32_t next = k + weight[len];
    if (len <= bits) {
      if (next > table_size) return false;
      for (uint32_t j = k; j < next; ++j) table[j] = static_cast<uint16_t>(ch);
    } else {
      uint16_t* p = &table[k >> jut];
      for (int n = len - bits; n > 0; --n) {
        if (*p == 0) {
          if (avail >= ARJ_NODES) return false;
          d->right[avail] = d->left[avail] = 0;
          *p = static_cast<uint16_t>(avail++);
        }
        p = (k & mask) ? &d->right[*p] : &d->left[*p];
        k <<= 1;
      }
      *p = static_cast<uint16_t>(ch);
    }
    start[len] = next;
  }
  return true;
}

// Walks the tree below a table entry for codes longer than the look-up bits.
// Node numbers always grow from parent to child, so the walk ends.
uint32_t walk_tree(const arj_decoder* d, uint32_t j, uint32_t limit, unsigned mask) {
  while (j >= limit) {
    j = (d->bitbuf & mask) ? d->right[j] : d->left[j];
    mask >>= 1;
  }
  return j;
}

bool read_pt_len(arj_decoder* d, int nn, int nbit, int special) {
  const unsigned n = get_bits(d, nbit);
  if (n == 0) {
    const unsigned c = get_bits(d, nbit);
    if (c >= static_cast<unsigned>(nn)) return false;
    std::memset(d->pt_len, 0, static_cast<size_t>(nn));
    for (uint16_t& e : d->pt_table) e = static_cast<uint16_t>(c);
    return true;
  }
  if (n > static_cast<unsigned>(nn)) return false;
  unsigned i = 0;
  while (i < n) {
    unsigned c = d->bitbuf >> 13;
    if (c == 7) {
      unsigned mask = 1u << 12;
      while (mask & d->bitbuf) {
        mask >>= 1;
        ++c;
      }
    }
    if (c > 16) return false;
    fill_bits(d, c < 7 ? 3 : static_cast<int>(c) - 3);
    d->pt_len[i++] = static_cast<uint8_t>(c);
    if (static_cast<int>(i) == special) {
      unsigned zeros = get_bits(d, 2);
      if (i + zeros > static_cast<unsigned>(nn)) return false;
      while (zeros-- > 0) d->pt_len[i++] = 0;
    }
  }
  while (i < static_cast<unsigned>(nn)) d->pt_len[i++] = 0;
  return make_table(d, nn, d->pt_len, kPBits, d->pt_table, 256);
}

bool read_c_len(arj_decoder* d) {
  const unsigned n = get_bits(d, kCharBits);
  if (n == 0) {
    const unsigned c = get_bits(d, kCharBits);
    if (c >= ARJ_NC) return false;
    std::memset(d->c_len, 0, sizeof d->c_len);
    for (uint16_t& e : d->c_table) e = static_cast<uint16_t>(c);
    return true;
  }
  if (n > ARJ_NC) return false;
  unsigned i = 0;
  while (i < n) {
    uint32_t c = walk_tree(d, d->pt_table[d->bitbuf >> 8], ARJ_NT, 1u << 7);
    fill_bits(d, d->pt_len[c]);
    if (c <= 2) {
      unsigned zeros = c == 0 ? 1 : c == 1 ? get_bits(d, 4) + 3 : get_bits(d, kCharBits) + 20;
      if (i + zeros > ARJ_NC) return false;
      while (zeros-- > 0) d->c_len[i++] = 0;
    } else {
      d->c_len[i++] = static_cast<uint8_t>(c - 2);
    }
  }
  while (i < ARJ_NC) d->c_len[i++] = 0;
  return make_table(d, ARJ_NC, d->c_len, kCBits, d->c_table, 4096);
}

// A character/length symbol, or -1 when a block's tables are damaged.
int decode_c(arj_decoder* d) {
  if (d->blocksize == 0) {
    d->blocksize = static_cast<uint16_t>(get_bits(d, 16));
    if (!read_pt_len(d, ARJ_NT, kPtBits, 3) || !read_c_len(d) ||
        !read_pt_len(d, ARJ_NP, kPtBits, -1))
      return -1;
  }
  d->blocksize--;
  const uint32_t j = walk_tree(d, d->c_table[d->bitbuf >> 4], ARJ_NC, 1u << 3);
  fill_bits(d, d->c_len[j]);
  return static_cast<int>(j);
}

uint32_t decode_p(arj_decoder* d) {
  uint32_t j = walk_tree(d, d->pt_table[d->bitbuf >> 8], ARJ_NP, 1u << 7);
  fill_bits(d, d->pt_len[j]);
  if (j != 0) {
    --j;
    j = (1u << j) + get_bits(d, static_cast<int>(j));
  }
  return j;
}

// Method 4's own bit store over the bit reader.
void refill_store(arj_decoder* d) {
  d->getbuf = static_cast<uint16_t>(d->getbuf | (d->bitbuf >> d->getlen));
  fill_bits(d, 16 - d->getlen);
  d->getlen = 16;
}

unsigned get_bit_f(arj_decoder* d) {
  if (d->getlen <= 0) refill_store(d);
  const unsigned bit = (d->getbuf & 0x8000) != 0;
  d->getbuf = static_cast<uint16_t>(d->getbuf << 1);
  d->getlen--;
  return bit;
}

unsigned get_bits_f(arj_decoder* d, int n) {
  if (d->getlen < n) refill_store(d);
  const unsigned value = static_cast<unsigned>(d->getbuf) >> (16 - n);
  d->getbuf = static_cast<uint16_t>(d->getbuf << n);
  d->getlen -= n;
  return value;
}

unsigned decode_len_f(arj_decoder* d) {
  int n = 0;
  while (n < 7 && get_bit_f(d)) ++n;
  return n ? (1u << n) - 1 + get_bits_f(d, n) : 0;
}

unsigned decode_ptr_f(arj_decoder* d) {
  int n = 0;
  while (n < 4 && get_bit_f(d)) ++n;
  return 512u * ((1u << n) - 1) + get_bits_f(d, 9 + n);
}

// Copies a match one byte after the other (a match may repeat what it has
// just written). Returns true when the window filled up; the rest of the
// match then waits for the next call.
bool copy_match(arj_decoder* d, uint32_t& r, uint32_t i, uint32_t j) {
  unsigned char* w = d->window;
  if (i < r && r + j < ARJ_WINDOW_SIZE) {
    while (j-- > 0) w[r++] = w[i++];
    return false;
  }
  while (j-- > 0) {
    w[r] = w[i];
    if (++i == ARJ_WINDOW_SIZE) i = 0;
    if (++r == ARJ_WINDOW_SIZE) {
      d->copy_from = i;
      d->copy_left = j;
      return true;
    }
  }
  return false;
}

}  // namespace

void arj_decode_start(arj_decoder* d, int method, uint64_t size, arj_fill_fn fill, void* user) {
  d->fill = fill;
  d->fill_user = user;
  d->in_pos = d->in_len = 0;
  d->method = method;
  d->size = size;
  d->decoded = 0;
  d->r = 0;
  d->copy_from = d->copy_left = 0;
  d->bad = 0;
  d->blocksize = 0;
  d->getbuf = 0;
  d->getlen = 0;
  // A damaged member may refer to bytes before its start: they read as
  // zeros, never as the previous member's data.
  if (d->window) std::memset(d->window, 0, ARJ_WINDOW_SIZE);
  init_bits(d);
}

size_t arj_decode_window(arj_decoder* d) {
  if (d->bad || !d->window || d->method < 1 || d->method > 4) return 0;
  unsigned char* w = d->window;
  uint32_t r = 0;
  if (d->copy_left) {
    const uint32_t left = d->copy_left;
    d->copy_left = 0;
    if (copy_match(d, r, d->copy_from, left)) return ARJ_WINDOW_SIZE;
  }
  const bool fixed = d->method == 4;
  while (d->decoded < d->size) {
    uint32_t length;
    uint32_t position;
    if (fixed) {
      const unsigned c = decode_len_f(d);
      if (c == 0) {
        w[r] = static_cast<unsigned char>(get_bits_f(d, 8));
        d->decoded++;
        if (++r == ARJ_WINDOW_SIZE) return ARJ_WINDOW_SIZE;
        continue;
      }
      length = c + 2;
      position = decode_ptr_f(d);
    } else {
      const int c = decode_c(d);
      if (c < 0) {
        d->bad = 1;
        return r;
      }
      if (c <= 255) {
        w[r] = static_cast<unsigned char>(c);
        d->decoded++;
        if (++r == ARJ_WINDOW_SIZE) return ARJ_WINDOW_SIZE;
        continue;
      }
      length = static_cast<uint32_t>(c) - (256 - kThreshold);
      position = decode_p(d);
    }
    if (position >= ARJ_WINDOW_SIZE) {
      d->bad = 1;
      return r;
    }
    // A match never runs past the member's end, whatever the data say.
    if (length > d->size - d->decoded) length = static_cast<uint32_t>(d->size - d->decoded);
    d->decoded += length;
    const uint32_t i = r > position ? r - position - 1 : r + ARJ_WINDOW_SIZE - position - 1;
    if (copy_match(d, r, i, length)) return ARJ_WINDOW_SIZE;
  }
  return r;
}
