// A ring of a few large chunks between the decoding thread and the reader:
// the decoder fills the next free chunk while the reader empties the oldest
// full one, and each waits only when the ring is full or empty.
#include "archive/archive_readahead.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "archive/archive_filter.h"

archive_readahead::archive_readahead(archive_filter* stream) : stream_(stream) {
  for (chunk& c : chunks_) {
    c.bytes.reset(new (std::nothrow) unsigned char[kChunk]);
    if (!c.bytes) {
      failed_ = 1;
      error_text_ = L"out of memory";
      ended_ = true;
      return;
    }
  }
  try {
    decoder_ = std::thread(&archive_readahead::decode, this);
  } catch (const std::system_error&) {
    failed_ = 1;
    error_text_ = L"cannot start the decoder";
    ended_ = true;
  }
}

archive_readahead::~archive_readahead() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  if (decoder_.joinable()) decoder_.join();
}

void archive_readahead::decode() {
  for (;;) {
    int at;
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [&] { return stop_ || filled_ < kChunks; });
      if (stop_) return;
      at = produce_at_;
    }
    // The chunk is the decoder's alone until it is counted as filled.
    chunk& c = chunks_[at];
    size_t length = 0;
    int64_t got = 1;
    while (length < kChunk && (got = stream_->read(c.bytes.get() + length, kChunk - length)) > 0)
      length += static_cast<size_t>(got);
    {
      std::lock_guard<std::mutex> hold(lock_);
      c.length = length;
      if (length) {
        ++filled_;
        produce_at_ = (produce_at_ + 1) % kChunks;
      }
      if (got <= 0) {
        ended_ = true;
        if (got < 0) {
          failed_ = stream_->error() ? stream_->error() : 1;
          error_text_ = stream_->error_text();
        }
      }
    }
    changed_.notify_all();
    if (got <= 0) return;
  }
}

size_t archive_readahead::read(void* buffer, size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  std::unique_lock<std::mutex> hold(lock_);
  while (done < count) {
    changed_.wait(hold, [&] { return filled_ > 0 || ended_; });
    if (filled_ == 0) break;  // ended, everything read out
    chunk& c = chunks_[consume_at_];
    // The reader's chunk stays the reader's while it is counted as filled,
    // so the copy needs no lock.
    hold.unlock();
    const size_t take = std::min(count - done, c.length - consumed_);
    std::memcpy(out + done, c.bytes.get() + consumed_, take);
    done += take;
    consumed_ += take;
    hold.lock();
    if (consumed_ == c.length) {
      consumed_ = 0;
      --filled_;
      consume_at_ = (consume_at_ + 1) % kChunks;
      changed_.notify_all();
    }
  }
  return done;
}

size_t archive_readahead::borrow(const unsigned char** data) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return filled_ > 0 || ended_; });
  if (filled_ == 0) return 0;  // ended, everything read out
  // The reader's chunk stays the reader's while it is counted as filled.
  const chunk& c = chunks_[consume_at_];
  *data = c.bytes.get() + consumed_;
  return c.length - consumed_;
}

void archive_readahead::release(size_t count) {
  std::lock_guard<std::mutex> hold(lock_);
  consumed_ += std::min(count, chunks_[consume_at_].length - consumed_);
  if (consumed_ == chunks_[consume_at_].length) {
    consumed_ = 0;
    --filled_;
    consume_at_ = (consume_at_ + 1) % kChunks;
    changed_.notify_all();
  }
}

namespace {

size_t io_read(void*, void* stream, void* buffer, size_t count) {
  return static_cast<archive_readahead*>(stream)->read(buffer, count);
}

int io_error(void*, void* stream) { return static_cast<archive_readahead*>(stream)->error(); }

}  // namespace

void archive_readahead::fill_io_callbacks(vfs_io_callbacks* table) {
  std::memset(table, 0, sizeof *table);
  table->read = io_read;
  table->error = io_error;
}
