// A compressed stream over a byte-I/O container (gzip and bzip2 files): the
// buffering, positions, seeking, error state and the byte-I/O adapter that
// both codecs share. Each codec supplies its steps (gz_stream.cpp,
// bz_stream.cpp). A reader never takes an error for an end: a data error, a
// failed check or input that ends early are errors with words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "filesystem/vfs_types.h"

enum { ARCHIVE_FILTER_IO_ERROR = -1, ARCHIVE_FILTER_DATA_ERROR = -3 };

class archive_filter {
 public:
  virtual ~archive_filter();
  archive_filter(const archive_filter&) = delete;
  archive_filter& operator=(const archive_filter&) = delete;

  // Bytes delivered, 0 at the end of the data, -1 on an error (sticky).
  int64_t read(void* buffer, size_t count);
  // count, or -1 when the container refused bytes (sticky).
  int64_t write(const void* buffer, size_t count);
  // Reader: forward by decoding, backward by starting over (origin 2 is
  // refused: the size is not known). Writer: forward only, the gap written
  // as zeros. 0 or -1.
  int seek(int64_t offset, int origin);
  uint64_t tell() const { return position_; }
  bool at_end() const { return ended_; }
  bool writing() const { return writing_; }
  // Ends a writer's stream and writes out what is buffered; 0 or -1. A reader
  // has nothing to finish. The container stays open either way.
  int finish();
  // 0, ARCHIVE_FILTER_IO_ERROR or ARCHIVE_FILTER_DATA_ERROR.
  int error() const { return error_; }
  const std::wstring& error_text() const { return error_text_; }
  // A byte-I/O table whose stream is this filter (opaque unused): read,
  // write, tell, seek and error; open and close are absent.
  static void fill_io_callbacks(vfs_io_callbacks* table);

 protected:
  archive_filter(const vfs_io_callbacks* table, void* container, bool writing);

  // Codec steps. decode fills out with up to count bytes from the input
  // buffer (refilling it as needed), sets *produced and sets *done at the end
  // of the data; 0, or the result of fail(). restart goes back to the first
  // data byte. encode takes bytes (put() receives the output); end_encoding
  // ends the stream.
  virtual int decode(unsigned char* out, size_t count, size_t* produced, bool* done) = 0;
  virtual int restart() = 0;
  virtual int encode(const unsigned char* data, size_t count) = 0;
  virtual int end_encoding() = 0;

  int fail(int code, const std::wstring& what);
  // More container bytes into the input buffer; false at the container's end
  // or on an error (then failed).
  bool refill();
  // The next input byte, or -1 at the end of the container.
  int next_byte();
  // Moves the container back to an offset and empties the input buffer.
  bool rewind_input(uint64_t offset);
  // Container offset of the next input byte.
  uint64_t input_offset() const { return container_offset_ - (in_length_ - in_at_); }
  // Makes at least count bytes wait in the input buffer (unread bytes move to
  // its start); false when the container ends first or fails.
  bool ensure_input(size_t count);
  // Copies the next count input bytes (count <= kBufferSize) out; false when
  // the container ends or fails first.
  bool take_input(unsigned char* into, size_t count);
  // Bytes of a writer's output; sent to the container when the buffer fills.
  int put(const unsigned char* bytes, size_t count);

  static constexpr size_t kBufferSize = 64 * 1024;
  const vfs_io_callbacks* table_;
  void* container_;
  std::unique_ptr<unsigned char[]> in_;
  size_t in_length_ = 0;
  size_t in_at_ = 0;

 private:
  int flush_output();

  bool writing_;
  bool ended_ = false;
  bool finished_ = false;
  int error_ = 0;
  std::wstring error_text_;
  uint64_t position_ = 0;          // uncompressed bytes delivered or taken
  uint64_t container_offset_ = 0;  // container offset after the buffered input
  std::unique_ptr<unsigned char[]> out_;
  size_t out_length_ = 0;
  std::unique_ptr<unsigned char[]> scratch_;
};

// A compressed file's one member is named after the file: its name less the
// last extension, where an extension of tar_extensions (compared without
// regard to case) becomes ".tar".
std::wstring archive_filter_member_name(const std::wstring& container_name,
                                        std::initializer_list<const wchar_t*> tar_extensions);

// Finishes (writers) and frees; 0, or -1 when the stream had failed or its
// end could not be written.
int archive_filter_close(archive_filter** filter);
