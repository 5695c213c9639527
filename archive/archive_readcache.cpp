// Read cache over a byte-I/O table.
#include "archive/archive_readcache.h"

#include <cstring>

archive_readcache::archive_readcache(const vfs_io_callbacks* table, void* stream, size_t window)
    : table_(table), stream_(stream), capacity_(window) {
  // The container may stand anywhere when it is handed over; its own
  // position is where reading starts.
  int64_t at = table_->tell ? table_->tell(table_->opaque, stream_) : -1;
  // A position the container reports counts as known, which lets place() skip the seek before the
  // first read there.
  if (at >= 0) {
    position_ = container_at_ = static_cast<uint64_t>(at);
    container_known_ = true;
  }
}

// Sequential access issues no seeks, because the container already stands where it is wanted.
// After a failed seek its position is taken as unknown, so the next call seeks again.
bool archive_readcache::place(uint64_t offset) {
  if (container_known_ && container_at_ == offset) return true;
  if (offset > static_cast<uint64_t>(INT64_MAX) ||
      table_->seek(table_->opaque, stream_, static_cast<int64_t>(offset), 0) != 0) {
    container_known_ = false;
    return false;
  }
  container_at_ = offset;
  container_known_ = true;
  return true;
}

archive_readcache::slot* archive_readcache::fill(uint64_t offset) {
  // The window with the smallest clock stamp, the one used longest ago, is given up. Its memory is
  // allocated at its first use.
  slot* w = &windows_[0];
  for (slot& candidate : windows_)
    if (candidate.used < w->used) w = &candidate;
  if (!w->data) w->data.reset(new unsigned char[capacity_]);
  // Emptied before the seek: a window of length 0 matches no position, so a failure cannot leave
  // old bytes under the new start.
  w->length = 0;
  w->start = offset;
  if (!place(offset)) return nullptr;
  size_t got = 0;
  // A container may deliver less than asked before its end (a pipe, a
  // member stream); the window is filled until it is full or the data ends.
  while (got < capacity_) {
    size_t n = table_->read(table_->opaque, stream_, w->data.get() + got, capacity_ - got);
    if (n == 0) break;
    got += n;
  }
  container_at_ = offset + got;
  if (got < capacity_ && table_->error && table_->error(table_->opaque, stream_)) error_ = -1;
  w->length = got;
  w->used = ++clock_;
  return got ? w : nullptr;
}

// Each pass copies from a window, reads straight into the caller's buffer, or fills a window for
// the next pass to find. With a window size of 100 and 10 bytes left in the matching window, a
// read of 250 copies 10 and then asks the container for 240 directly.
size_t archive_readcache::read(void* buffer, size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < count && !error_) {
    slot* hit = nullptr;
    for (slot& w : windows_)
      if (position_ >= w.start && position_ < w.start + w.length) hit = &w;
    if (hit) {
      size_t offset = static_cast<size_t>(position_ - hit->start);
      size_t n = hit->length - offset;
      if (n > count - done) n = count - done;
      std::memcpy(out + done, hit->data.get() + offset, n);
      hit->used = ++clock_;
      done += n;
      position_ += n;
      continue;
    }
    size_t want = count - done;
    if (want >= capacity_) {
      // Large reads bypass the windows.
      if (!place(position_)) {
        error_ = -1;
        break;
      }
      size_t n = table_->read(table_->opaque, stream_, out + done, want);
      container_at_ += n;
      if (n == 0) {
        if (table_->error && table_->error(table_->opaque, stream_)) error_ = -1;
        break;
      }
      done += n;
      position_ += n;
      continue;
    }
    if (!fill(position_)) break;
  }
  return done;
}

// Moves the shared position, which afterwards stands behind the bytes actually read, even when
// they were too few.
bool archive_readcache::read_at(uint64_t offset, void* buffer, size_t count) {
  position_ = offset;
  return read(buffer, count) == count;
}

// Writes go straight through to the container at the logical position, which may differ from where
// window filling left it; place() brings the two together first.
size_t archive_readcache::write(const void* buffer, size_t count) {
  if (error_ || !table_->write) return 0;
  if (!place(position_)) {
    error_ = -1;
    return 0;
  }
  size_t n = table_->write(table_->opaque, stream_, buffer, count);
  // What the windows held of the bytes just written is stale now.
  for (slot& w : windows_)
    if (position_ < w.start + w.length && position_ + count > w.start) w.length = 0;
  container_at_ += n;
  position_ += n;
  // A known size grows with the data; a negative one stays as it is, so size() can still find out.
  if (size_ >= 0 && position_ > static_cast<uint64_t>(size_))
    size_ = static_cast<int64_t>(position_);
  if (n != count) error_ = -1;
  return n;
}

int64_t archive_readcache::size() {
  // -2 means not asked yet and -1 that the container could not tell. Either answer is kept, so the
  // end is sought once at most.
  if (size_ != -2) return size_;
  size_ = -1;
  if (table_->seek(table_->opaque, stream_, 0, 2) == 0) {
    int64_t end = table_->tell(table_->opaque, stream_);
    if (end >= 0) size_ = end;
  }
  container_known_ = false;  // the container stands at its end now
  return size_;
}

// Moves only the logical position; the container follows at the next read or write that needs it.
// A target past the end is accepted. With a size of 1000, offset -22 from origin 2 gives 978.
int archive_readcache::seek(int64_t offset, int origin) {
  __int128 base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: {
      int64_t end = size();
      if (end < 0) return -1;
      base = end;
      break;
    }
    default: return -1;
  }
  __int128 target = base + offset;
  if (target < 0 || target > INT64_MAX) return -1;
  position_ = static_cast<uint64_t>(target);
  return 0;
}
