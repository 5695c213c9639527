// The bzip2 codec over the shared compressed-stream buffering.
#include "archive/bz_stream.h"

#include <bzlib.h>

#include <cstring>

namespace {

// Drives the bzip2 library in one direction per object, fixed at construction, with a single
// bz_stream for either. Reading takes bytes from the base class's input buffer through decode, and
// restart goes back to the first stream; writing passes data through encode and end_encoding to
// compress_out, which hands the result to put. start_reading or start_writing must succeed before
// any of these run.
class bz_filter : public archive_filter {
 public:
  bz_filter(const vfs_io_callbacks* table, void* container, bool writing)
      : archive_filter(table, container, writing) {}
  ~bz_filter() override { end_library(); }

  bool start_reading() {
    if (error()) return false;
    // Taken before any look-ahead, so restart returns to the first signature even after later
    // joined streams were read.
    start_ = input_offset();
    // The signature first: anything else is no bzip2 file.
    if (!ensure_input(3) || std::memcmp(in_.get() + in_at_, "BZh", 3) != 0) return false;
    return begin_decompressing();
  }

  bool start_writing() {
    if (error() || BZ2_bzCompressInit(&s_, 9, 0, 30) != BZ_OK) return false;
    ready_ = true;
    return true;
  }

 protected:
  int decode(unsigned char* out, size_t count, size_t* produced, bool* done) override {
    *produced = 0;
    while (*produced < count) {
      if (s_.avail_in == 0) {
        // The library has not reported the stream's end yet, so running out of input here means a
        // truncated file.
        if (in_at_ == in_length_ && !refill()) {
          if (error()) return -1;
          return fail(ARCHIVE_FILTER_DATA_ERROR, L"the compressed data ends early");
        }
        s_.next_in = reinterpret_cast<char*>(in_.get() + in_at_);
        s_.avail_in = static_cast<unsigned>(in_length_ - in_at_);
      }
      size_t want = count - *produced;
      if (want > (1u << 30)) want = 1u << 30;
      s_.next_out = reinterpret_cast<char*>(out + *produced);
      s_.avail_out = static_cast<unsigned>(want);
      int status = BZ2_bzDecompress(&s_);
      // The library eats from the front and avail_in reaches to the buffer's end: with 100 bytes
      // buffered and 30 left over, in_at_ becomes 70.
      in_at_ = in_length_ - s_.avail_in;
      *produced += want - s_.avail_out;
      if (status == BZ_STREAM_END) {
        s_.avail_in = 0;
        // Another stream may follow (files joined by cat); anything else
        // after the end is not data, as for bzip2 itself.
        if (!ensure_input(3) || std::memcmp(in_.get() + in_at_, "BZh", 3) != 0) {
          if (error()) return -1;
          *done = true;
          return 0;
        }
        // The finished state must be freed before begin_decompressing clears s_, or its memory
        // would be lost.
        end_library();
        if (!begin_decompressing())
          return fail(ARCHIVE_FILTER_DATA_ERROR, L"damaged compressed data");
        continue;
      }
      if (status != BZ_OK) return fail(ARCHIVE_FILTER_DATA_ERROR, L"damaged compressed data");
    }
    return 0;
  }

  int restart() override {
    end_library();
    if (!rewind_input(start_)) return -1;
    if (!begin_decompressing()) return fail(ARCHIVE_FILTER_DATA_ERROR, L"damaged compressed data");
    return 0;
  }

  int encode(const unsigned char* data, size_t count) override {
    while (count > 0) {
      // avail_in is only an unsigned int, so larger input goes in pieces of 1 GiB: 2.5 GiB takes
      // three.
      unsigned piece = count > (1u << 30) ? (1u << 30) : static_cast<unsigned>(count);
      s_.next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(data));
      s_.avail_in = piece;
      if (compress_out(BZ_RUN) != 0) return -1;
      data += piece;
      count -= piece;
    }
    return 0;
  }

  int end_encoding() override { return compress_out(BZ_FINISH); }

 private:
  bool begin_decompressing() {
    s_ = bz_stream{};
    if (BZ2_bzDecompressInit(&s_, 0, 0) != BZ_OK) return false;
    ready_ = true;
    return true;
  }

  void end_library() {
    if (!ready_) return;
    writing() ? BZ2_bzCompressEnd(&s_) : BZ2_bzDecompressEnd(&s_);
    ready_ = false;
  }

  int compress_out(int action) {
    char buffer[16384];
    for (;;) {
      s_.next_out = buffer;
      s_.avail_out = sizeof buffer;
      int status = BZ2_bzCompress(&s_, action);
      if (status < 0) return fail(ARCHIVE_FILTER_DATA_ERROR, L"compression failed");
      size_t made = sizeof buffer - s_.avail_out;
      if (made && put(reinterpret_cast<unsigned char*>(buffer), made) != 0) return -1;
      // BZ_RUN is done once all input is taken, though the library may still hold output back;
      // BZ_FINISH must repeat until the end of the stream is written.
      if (action == BZ_FINISH ? status == BZ_STREAM_END : s_.avail_in == 0) return 0;
    }
  }

  bz_stream s_{};
  bool ready_ = false;
  uint64_t start_ = 0;
};

}  // namespace

archive_filter* bz_open_stream(void* container, const vfs_io_callbacks* table, uint32_t mode) {
  const bool writing = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  std::unique_ptr<bz_filter> f(new (std::nothrow) bz_filter(table, container, writing));
  if (!f) return nullptr;
  // On failure the unique_ptr destroys the filter; on success release hands it to the caller.
  if (writing ? !f->start_writing() : !f->start_reading()) return nullptr;
  return f.release();
}

std::wstring bz_member_name(const std::wstring& container_name) {
  return archive_filter_member_name(container_name, {L".tbz", L".tbz2"});
}
