// Buffering, positions and seeking shared by the gzip and bzip2 streams.
#include "archive/archive_filter.h"

#include <cstring>
#include <cwctype>

// The container need not stand at its start: its current position becomes the base for
// input_offset(). Only the buffer for the chosen direction is allocated. A failed allocation
// becomes the sticky error, which makes read and write refuse before they touch a null buffer.
archive_filter::archive_filter(const vfs_io_callbacks* table, void* container, bool writing)
    : table_(table), container_(container), writing_(writing) {
  int64_t at = table_->tell ? table_->tell(table_->opaque, container_) : -1;
  container_offset_ = at > 0 ? static_cast<uint64_t>(at) : 0;
  if (writing_)
    out_.reset(new (std::nothrow) unsigned char[kBufferSize]);
  else
    in_.reset(new (std::nothrow) unsigned char[kBufferSize]);
  if (!in_ && !out_) fail(ARCHIVE_FILTER_IO_ERROR, L"out of memory");
}

archive_filter::~archive_filter() = default;

// The first failure is kept, so later ones that follow from it cannot hide the cause. The constant
// -1 lets a caller write "return fail(...)".
int archive_filter::fail(int code, const std::wstring& what) {
  if (!error_) {
    error_ = code;
    error_text_ = what;
  }
  return -1;
}

// Overwrites the whole buffer, so the bytes in it must have been consumed already; ensure_input is
// the way to keep unread ones. False without an error set means that the container simply ended,
// and the codec has to decide whether that was too early.
bool archive_filter::refill() {
  if (error_) return false;
  size_t n = table_->read(table_->opaque, container_, in_.get(), kBufferSize);
  if (n == 0) {
    if (table_->error && table_->error(table_->opaque, container_))
      fail(ARCHIVE_FILTER_IO_ERROR, L"read error");
    return false;
  }
  container_offset_ += n;
  in_length_ = n;
  in_at_ = 0;
  return true;
}

// The buffer holds unsigned bytes, so 0xFF comes back as 255 and cannot be mistaken for the -1 of
// the end.
int archive_filter::next_byte() {
  if (in_at_ == in_length_ && !refill()) return -1;
  return in_[in_at_++];
}

// Only the container side moves here; the uncompressed position is reset by seek once restart has
// succeeded.
bool archive_filter::rewind_input(uint64_t offset) {
  if (table_->seek(table_->opaque, container_, static_cast<int64_t>(offset), 0) != 0) {
    fail(ARCHIVE_FILTER_IO_ERROR, L"the container cannot seek");
    return false;
  }
  container_offset_ = offset;
  in_length_ = in_at_ = 0;
  return true;
}

// With 6 unread bytes at the end of the buffer and a count of 10, the 6 move to the front and the
// read fills the space behind them. The count must not exceed kBufferSize, as no more can ever
// wait at once.
bool archive_filter::ensure_input(size_t count) {
  while (in_length_ - in_at_ < count) {
    if (error_) return false;
    size_t left = in_length_ - in_at_;
    // The unread bytes may overlap their new place, hence memmove.
    std::memmove(in_.get(), in_.get() + in_at_, left);
    in_length_ = left;
    in_at_ = 0;
    size_t n = table_->read(table_->opaque, container_, in_.get() + left, kBufferSize - left);
    if (n == 0) {
      if (table_->error && table_->error(table_->opaque, container_))
        fail(ARCHIVE_FILTER_IO_ERROR, L"read error");
      return false;
    }
    in_length_ += n;
    container_offset_ += n;
  }
  return true;
}

// All or nothing: when too few bytes are left, in_at_ stays put and the waiting bytes can still be
// read.
bool archive_filter::take_input(unsigned char* into, size_t count) {
  if (!ensure_input(count)) return false;
  std::memcpy(into, in_.get() + in_at_, count);
  in_at_ += count;
  return true;
}

int archive_filter::flush_output() {
  if (out_length_ == 0) return 0;
  size_t n = table_->write(table_->opaque, container_, out_.get(), out_length_);
  // A short write is an error, not something to resume; being sticky, it stops further writes
  // through write().
  if (n != out_length_) return fail(ARCHIVE_FILTER_IO_ERROR, L"write error");
  container_offset_ += n;
  out_length_ = 0;
  return 0;
}

// A full buffer is sent only when another byte arrives, so up to kBufferSize bytes can wait here
// until finish flushes them.
int archive_filter::put(const unsigned char* bytes, size_t count) {
  while (count > 0) {
    if (out_length_ == kBufferSize && flush_output() != 0) return -1;
    size_t n = kBufferSize - out_length_;
    if (n > count) n = count;
    std::memcpy(out_.get() + out_length_, bytes, n);
    out_length_ += n;
    bytes += n;
    count -= n;
  }
  return 0;
}

// Calls decode until the request is filled, the data ends or a step yields nothing. An error in a
// later step makes the whole call return -1, and position_ does not count the bytes decoded before
// it.
int64_t archive_filter::read(void* buffer, size_t count) {
  if (writing_ || error_) return -1;
  if (ended_ || count == 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  size_t total = 0;
  while (total < count && !ended_) {
    size_t produced = 0;
    bool done = false;
    if (decode(out + total, count - total, &produced, &done) != 0) return -1;
    total += produced;
    if (done) ended_ = true;
    if (produced == 0 && !done) break;  // the codec wants to be asked again
  }
  position_ += total;
  return static_cast<int64_t>(total);
}

int64_t archive_filter::write(const void* buffer, size_t count) {
  if (!writing_ || error_ || finished_) return -1;
  if (count && encode(static_cast<const unsigned char*>(buffer), count) != 0) return -1;
  position_ += count;
  return static_cast<int64_t>(count);
}

int archive_filter::seek(int64_t offset, int origin) {
  if (error_ || origin == 2) return -1;
  // The sum is formed in 128 bits so that a large offset cannot wrap before the range test below.
  // Position 100 with offset -30 and origin 1 gives 70.
  __int128 target = origin == 1 ? static_cast<__int128>(position_) + offset : offset;
  if (origin != 0 && origin != 1) return -1;
  if (target < 0 || target > INT64_MAX) return -1;
  uint64_t to = static_cast<uint64_t>(target);
  if (writing_) {
    if (to < position_) return -1;
    static const unsigned char zeros[4096] = {};
    // Each write advances position_ itself, which ends the loop: a gap of 10000 goes out as 4096,
    // 4096 and 1808 zeros.
    while (position_ < to) {
      uint64_t left = to - position_;
      if (write(zeros, left < sizeof zeros ? static_cast<size_t>(left) : sizeof zeros) < 0)
        return -1;
    }
    return 0;
  }
  if (to < position_) {
    if (restart() != 0) return -1;
    position_ = 0;
    // Without clearing this, read would return 0 at once after a rewind from the end.
    ended_ = false;
  }
  // Skipped data has to be decoded somewhere; the buffer is made at the first seek of a reader and
  // kept for later ones.
  if (!scratch_) scratch_.reset(new (std::nothrow) unsigned char[kBufferSize]);
  if (!scratch_) return -1;
  while (position_ < to) {
    uint64_t left = to - position_;
    int64_t got =
        read(scratch_.get(), left < kBufferSize ? static_cast<size_t>(left) : kBufferSize);
    if (got < 0) return -1;
    if (got == 0) break;  // past the end: the position stays at the end
  }
  return 0;
}

int archive_filter::finish() {
  if (!writing_ || finished_) return error_ ? -1 : 0;
  // Set before the ending is written, so that a second call cannot write it twice and write()
  // refuses data from here on.
  finished_ = true;
  if (error_ || end_encoding() != 0) return -1;
  return flush_output();
}

int archive_filter_close(archive_filter** filter) {
  if (!filter || !*filter) return -1;
  // Ownership is taken before finishing, so the filter is freed and the caller's pointer cleared
  // even when finish fails.
  std::unique_ptr<archive_filter> f(*filter);
  *filter = nullptr;
  int finished = f->finish();
  return (finished != 0 || f->error()) ? -1 : 0;
}

std::wstring archive_filter_member_name(const std::wstring& container_name,
                                        std::initializer_list<const wchar_t*> tar_extensions) {
  std::wstring name = container_name;
  size_t cut = name.find_last_of(L'/');
  if (cut != std::wstring::npos) name.erase(0, cut + 1);
  size_t dot = name.rfind(L'.');
  // A leading dot is no extension, so ".gz" stays whole. With ".tgz" in the list "dir/Backup.TGZ"
  // becomes "Backup.tar", while "notes.txt.gz" becomes "notes.txt".
  if (dot == std::wstring::npos || dot == 0) return name;
  std::wstring extension = name.substr(dot);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  name.erase(dot);
  for (const wchar_t* tar : tar_extensions)
    if (extension == tar) return name + L".tar";
  return name;
}

// ---------------------------------------------------------------------------
// The byte-I/O adapter.

namespace {

// The void pointer must have been made from an archive_filter pointer, since the cast back adjusts
// nothing.
archive_filter* filter_of(void* stream) { return static_cast<archive_filter*>(stream); }

// An unsigned count cannot carry -1, so a failure looks like the end of the data; the caller has
// to ask io_error to tell them apart.
size_t io_read(void*, void* stream, void* buffer, size_t count) {
  int64_t got = filter_of(stream)->read(buffer, count);
  return got < 0 ? 0 : static_cast<size_t>(got);
}

size_t io_write(void*, void* stream, const void* buffer, size_t count) {
  int64_t put = filter_of(stream)->write(buffer, count);
  return put < 0 ? 0 : static_cast<size_t>(put);
}

int64_t io_tell(void*, void* stream) { return static_cast<int64_t>(filter_of(stream)->tell()); }

int io_seek(void*, void* stream, int64_t offset, int origin) {
  return filter_of(stream)->seek(offset, origin);
}

int io_error(void*, void* stream) { return filter_of(stream)->error(); }

}  // namespace

void archive_filter::fill_io_callbacks(vfs_io_callbacks* table) {
  table->open = nullptr;
  table->read = io_read;
  table->write = io_write;
  table->tell = io_tell;
  table->seek = io_seek;
  table->close = nullptr;
  table->error = io_error;
  table->opaque = nullptr;
}
