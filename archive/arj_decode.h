// Decoders of the ARJ compression methods: methods 1 to 3 (LZ77 over a
// 26,624-byte window with Huffman codes sent anew for every block) and
// method 4 (the same window with fixed prefix codes). Both are resumable:
// each call fills the window and hands it back whole, or gives the last,
// partial window at the member's end.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint32_t {
  ARJ_WINDOW_SIZE = 26624,
  ARJ_NC = 510,  // literal bytes and match lengths 3 to 256
  ARJ_NP = 17,   // position bit counts 0 to 16
  ARJ_NT = 19,   // code-length alphabet
  ARJ_NODES = 2 * ARJ_NC - 1,
};

// Gives at most `capacity` further compressed bytes; 0 at the end of them.
typedef size_t (*arj_fill_fn)(void* user, unsigned char* buffer, size_t capacity);

struct arj_decoder {
  // Input: compressed bytes arrive in chunks; past their end the bit reader
  // reads zero bytes.
  arj_fill_fn fill;
  void* fill_user;
  unsigned char in[8192];
  size_t in_pos;
  size_t in_len;
  uint16_t bitbuf;
  uint8_t subbitbuf;
  int bitcount;

  // Methods 1 to 3.
  uint8_t c_len[ARJ_NC];
  uint8_t pt_len[ARJ_NT];
  uint16_t c_table[4096];
  uint16_t pt_table[256];
  uint16_t left[ARJ_NODES];
  uint16_t right[ARJ_NODES];
  uint16_t blocksize;

  // Method 4.
  uint16_t getbuf;
  int getlen;

  // Output.
  unsigned char* window;  // ARJ_WINDOW_SIZE bytes, owned by the caller
  int method;
  uint64_t size;       // uncompressed size of the member
  uint64_t decoded;    // bytes decoded so far
  uint32_t r;          // next write index in the window
  uint32_t copy_from;  // source index of a match cut by the window's end
  uint32_t copy_left;  // its bytes still to copy
  // Set when the data contradict the format ("Bad file data"); decoding of
  // the member then stops and every later call gives 0.
  int bad;
};

// Resets the decoder for a member of the given method (1 to 4) and size and
// fills the bit reader. The window must be set; it is cleared.
void arj_decode_start(arj_decoder* d, int method, uint64_t size, arj_fill_fn fill, void* user);
// Decodes the next window: ARJ_WINDOW_SIZE bytes, fewer only at the member's
// end (0 once everything was delivered, or after bad data).
size_t arj_decode_window(arj_decoder* d);
