// The operations of the gzip and bzip2 drivers.
#include "archive/single_fs.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "archive/archive_pack.h"
#include "archive/archive_readahead.h"
#include "archive/archive_util.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_temp_copy.h"
#include "platform/fsname.h"

namespace {

struct single_state {
  const single_codec* codec = nullptr;
  vfs_file* container = nullptr;
  vfs_io_callbacks io{};
  archive_filter* stream = nullptr;
  bool writer = false;
  vfs_time container_time = 0;
  bool prepared = false;  // the entry is made and extraction was tried
  vfs_entry entry{};
  vfs_tree* tree = nullptr;  // the one node, for enumeration
  vfs_file* copy = nullptr;  // the extracted member (reader)
  vfs_file* writing = nullptr;
  std::wstring failure;    // why extraction failed, said again at each open
  bool failed = false;     // a writer's member could not be written whole
  bool abandoned = false;  // the pack was given up
};

single_state* state_of(vfs_fs* fs) { return static_cast<single_state*>(fs->driver_data); }

// The extraction of a member of unknown size reports its progress against
// the codec's estimate, so that a long one shows how far it is; the last
// report ends at the estimate whatever came out, which closes the progress.
struct estimated_progress {
  vfs_stream_progress report;
  void* user;
  uint64_t estimate;
  bool begun = false;

  // The copy reports (0, 0, 0) first and, with an unknown size, (0, 0, 0)
  // again at its end.
  static int relay(uint64_t chunk, uint64_t done, uint64_t total, const wchar_t* source,
                   const wchar_t* target, void* data) {
    auto* p = static_cast<estimated_progress*>(data);
    if (total == 0) {
      const bool last = p->begun && chunk == 0;
      p->begun = true;
      total = p->estimate;
      if (last)
        done = total;
      else if (done >= total)
        done = total - 1;
    }
    return p->report(chunk, done, total, source, target, p->user);
  }
};

// Puts the estimate between the extraction and the context's progress for
// one extraction, and takes it away after.
class estimated_progress_scope {
 public:
  estimated_progress_scope(vfs_context* context, uint64_t estimate)
      : m_context(context),
        m_relay{context->extract_progress, context->extract_progress_user, estimate, false} {
    if (!m_relay.report || estimate == 0) return;
    context->extract_progress = &estimated_progress::relay;
    context->extract_progress_user = &m_relay;
    m_active = true;
  }
  ~estimated_progress_scope() {
    if (!m_active) return;
    m_context->extract_progress = m_relay.report;
    m_context->extract_progress_user = m_relay.user;
  }
  estimated_progress_scope(const estimated_progress_scope&) = delete;
  estimated_progress_scope& operator=(const estimated_progress_scope&) = delete;

 private:
  vfs_context* m_context;
  estimated_progress m_relay;
  bool m_active = false;
};

// The decoded member written into its copy straight from the decoder's
// chunks (no copy of its own between the two), with the extraction's
// progress.
struct ahead_source {
  archive_readahead* ahead;
  vfs_context* context;
};

int64_t write_ahead(void* user, const vfs_temp_target* t) {
  auto* source = static_cast<ahead_source*>(user);
  const vfs_stream_progress progress = source->context->extract_progress;
  void* const progress_user = source->context->extract_progress_user;
  auto tell = [&](uint64_t got, uint64_t count) {
    return !progress ||
           progress(got, count, t->size, t->member_path, t->target_path, progress_user) != 0;
  };
  bool ok = tell(0, 0);
  uint64_t count = 0;
  while (ok) {
    const unsigned char* data = nullptr;
    const size_t got = source->ahead->borrow(&data);
    if (got == 0) break;
    ok = t->table->write(t->table->opaque, t->file, data, got) == got;
    source->ahead->release(got);
    count += got;
    ok = ok && tell(got, count);
  }
  tell(0, t->size);
  // A decoder that ended in an error is no end of the data.
  if (!ok || source->ahead->error()) return -1;
  return static_cast<int64_t>(count);
}

// Makes the member's entry and extracts it into the scratch folder, once.
// A failed extraction leaves no copy and its words in the error text; stat
// still answers from the entry.
void prepare(vfs_fs* fs) {
  single_state* s = state_of(fs);
  if (s->writer || s->prepared || !s->stream) return;
  s->prepared = true;
  std::memset(&s->entry, 0, sizeof(vfs_entry_fields));
  std::wstring name = s->codec->member_name(s->stream, fs->root_path);
  vfs_copy_name(s->entry.name, VFS_MAX_NAME, name.c_str());
  vfs_time time = s->codec->member_time ? s->codec->member_time(s->stream) : 0;
  if (time == 0) time = s->container_time;
  s->entry.dos.time_create = s->entry.dos.time_access = s->entry.dos.time_write = time;
  if (!s->entry.name[0]) return;
  s->tree = vfs_tree_new(VFS_LAYOUT_DOS);
  wchar_t folder[VFS_MAX_PATH];
  // The folder is shared by every archive of the kind: it may be there.
  if (vfs_make_temp_dir(fs, folder, s->codec->temp_name) != 0 &&
      (!folder[0] || !vfs_fs_is_dir(fs->context->root, folder))) {
    s->failure = std::wstring(L"no scratch folder for ") + s->entry.name;
    vfs_fs_set_error(fs, L"%ls", s->failure.c_str());
  } else {
    vfs_io_callbacks table;
    std::wstring why;
    const uint64_t estimate = s->codec->size_hint ? s->codec->size_hint(s->container) : 0;
    estimated_progress_scope progress(fs->context, estimate);
    // A member of a disk file is decoded on a second thread while the copy
    // is written. A container inside another archive is read through that
    // archive's driver, which is the main thread's alone.
    if (s->container->fs->type == fs->context->root->type) {
      archive_readahead ahead(s->stream);
      ahead_source source{&ahead, fs->context};
      s->copy = vfs_write_to_temp(fs, &s->entry, folder, write_ahead, &source, nullptr, 0);
      if (ahead.error()) why = ahead.error_text();
    } else {
      archive_filter::fill_io_callbacks(&table);
      s->copy = vfs_extract_to_temp(fs, &s->entry, folder, s->stream, &table, nullptr, 0);
    }
    if (why.empty() && s->stream->error()) why = s->stream->error_text();
    if (!s->copy) {
      s->failure = (why.empty() ? std::wstring(L"cannot extract the member") : why) + L" in " +
                   s->entry.name;
      vfs_fs_set_error(fs, L"%ls", s->failure.c_str());
    }
  }
  if (s->tree) vfs_tree_add_entry(s->tree, &s->entry, -1);
}

// A member being written: its bytes go straight into the compressed stream.
struct single_new_file : vfs_file {
  vfs_fs* owner;
  uint64_t size;
  int failed;
};

size_t new_write(vfs_file* f, const void* buffer, size_t count) {
  auto* n = static_cast<single_new_file*>(f);
  archive_filter* stream = state_of(n->owner)->stream;
  if (n->failed || stream->write(buffer, count) < 0) {
    if (!n->failed) vfs_fs_set_error(n->owner, L"%ls", stream->error_text().c_str());
    n->failed = 1;
    return 0;
  }
  n->size += count;
  return count;
}

int new_seek(vfs_file* f, int64_t offset, int origin) {
  auto* n = static_cast<single_new_file*>(f);
  return state_of(n->owner)->stream->seek(offset, origin);
}

int new_tell(vfs_file* f, uint64_t* position) {
  *position = static_cast<single_new_file*>(f)->size;
  return 0;
}

int64_t new_close(vfs_file** file) {
  int64_t left;
  vfs_file* f = vfs_file_release_ref(file, &left);
  if (!f) return left;
  auto* n = static_cast<single_new_file*>(f);
  state_of(n->owner)->writing = nullptr;
  int result = n->failed ? -1 : 0;
  if (n->failed) state_of(n->owner)->failed = true;
  vfs_file_free(f);
  return result;
}

uint64_t new_size(vfs_file* f) { return static_cast<single_new_file*>(f)->size; }
int new_error(vfs_file* f) { return static_cast<single_new_file*>(f)->failed; }
int new_stat(vfs_file* f, vfs_entry* out) {
  *out = state_of(static_cast<single_new_file*>(f)->owner)->entry;
  return 0;
}

constexpr vfs_file_ops make_write_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.close = new_close;
  o.read = stub_return_zero<size_t, vfs_file*, void*, size_t>;
  o.write = new_write;
  o.seek = new_seek;
  o.tell = new_tell;
  o.get_size = new_size;
  o.error = new_error;
  o.stat = new_stat;
  return o;
}
const vfs_file_ops g_singleWriteOps = make_write_ops();

}  // namespace

vfs_fs* single_open_on_file(const vfs_fs_type* type, const single_codec* codec, vfs_file* file) {
  auto s = std::make_unique<single_state>();
  s->codec = codec;
  vfs_fill_io_callbacks(&s->io, file->fs);
  s->stream = codec->open_stream(file, &s->io, VFS_MODE_READ_EXISTING);
  if (!s->stream) return nullptr;
  vfs_entry own;
  if (file->ops->stat && file->ops->stat(file, &own) == 0)
    s->container_time = vfs_entry_mtime(file->fs->stat_layout, &own);
  vfs_fs* fs = archive_fs_alloc(sizeof(vfs_fs), type, file->fs->context, file->fs, file->name,
                                VFS_LAYOUT_DOS, s.get());
  if (!fs) {
    delete s->stream;
    return nullptr;
  }
  s->container = file;
  s.release();
  return fs;
}

vfs_fs* single_open(const vfs_fs_type* type, const single_codec* codec, vfs_context* context,
                    vfs_fs* parent, const wchar_t* path, uint32_t mode) {
  if (!parent) parent = context->root;
  if (!path || !*path) return nullptr;
  const bool write = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  vfs_file* container =
      parent->type->open_file(parent, path, write ? VFS_MODE_NEW : VFS_MODE_READ_EXISTING, nullptr);
  if (!container) return nullptr;
  if (!write) {
    vfs_fs* fs = single_open_on_file(type, codec, container);
    if (!fs) container->ops->close(&container);
    return fs;
  }
  auto s = std::make_unique<single_state>();
  s->codec = codec;
  s->writer = true;
  vfs_fill_io_callbacks(&s->io, parent);
  s->stream = codec->open_stream(container, &s->io, VFS_MODE_NEW);
  vfs_fs* fs = s->stream ? archive_fs_alloc(sizeof(vfs_fs), type, context, parent, path,
                                            VFS_LAYOUT_DOS, s.get())
                         : nullptr;
  if (!fs) {
    delete s->stream;
    container->ops->close(&container);
    return nullptr;
  }
  s->container = container;
  s.release();
  return fs;
}

vfs_file* single_detach(vfs_fs** fs_pointer) {
  vfs_fs* fs = *fs_pointer;
  *fs_pointer = nullptr;
  if (!fs) return nullptr;
  std::unique_ptr<single_state> s(state_of(fs));
  bool complete = !s->failed && !s->abandoned;
  if (s->stream) {
    std::wstring words = s->stream->error_text();
    if (archive_filter_close(&s->stream) != 0 && s->writer) {
      vfs_fs_set_error(fs, L"%ls",
                       words.empty() ? L"cannot finish the compressed file" : words.c_str());
      complete = false;
    }
  }
  if (s->copy) s->copy->ops->close(&s->copy);
  vfs_tree_free(&s->tree);
  vfs_file* container = s->container;
  if (s->writer) container = archive_writer_container(fs, container, complete);
  vfs_fs_free(fs);
  return container;
}

// A member written into a new archive cannot be taken out of the stream
// again: asked to remove one (the copy engine does so with a target it could
// not fill), the writer gives the whole archive up instead, so that no
// archive with a short member is ever kept. Readers remove nothing.
int single_remove(vfs_fs* fs, const wchar_t*) {
  single_state* s = state_of(fs);
  if (s->writer) s->failed = true;
  errno = ENOTSUP;
  return -1;
}

int single_abandon(vfs_fs* fs) {
  if (!state_of(fs)->writer) return -1;
  state_of(fs)->abandoned = true;
  return 0;
}

int single_is_read_only(vfs_fs* fs) { return state_of(fs)->writer ? 0 : 1; }

int single_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  if (!path || !*path) return vfs_fs_stat_root(fs, out);
  single_state* s = state_of(fs);
  prepare(fs);
  if (!s->entry.name[0] || vfs_path_compare(path, s->entry.name, 0) != 0) return -1;
  if (out) *out = s->entry;
  return 0;
}

vfs_finder* single_find_first(vfs_fs* fs, const wchar_t* path) {
  single_state* s = state_of(fs);
  if (s->writer) return nullptr;
  prepare(fs);
  if (!s->tree) return nullptr;
  return vfs_tree_find_first(fs, s->tree, path);
}

int single_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                      uint64_t* files) {
  single_state* s = state_of(fs);
  prepare(fs);
  if (total) *total = s->entry.dos.size;
  if (free_bytes) *free_bytes = 0;
  if (dirs) *dirs = 0;
  if (files) *files = 1;
  return 0;
}

vfs_file* single_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry* entry) {
  single_state* s = state_of(fs);
  if (!path || !*path) return nullptr;
  const bool write = (mode & (VFS_MODE_WRITE | VFS_MODE_CREATE)) != 0;
  if (!write) {
    prepare(fs);
    if (vfs_path_compare(path, s->entry.name, 0) != 0) return nullptr;
    if (!s->copy) {
      // The engines clear the words before each entry: they are said again.
      if (!s->failure.empty()) vfs_fs_set_error(fs, L"%ls", s->failure.c_str());
      errno = EIO;
      return nullptr;
    }
    s->copy->ref_count++;
    s->copy->ops->seek(s->copy, 0, 0);
    return s->copy;
  }
  if (!s->writer || s->writing) return nullptr;
  const vfs_time now = static_cast<vfs_time>(std::time(nullptr));
  if (entry) {
    s->entry = *entry;
  } else {
    std::memset(&s->entry, 0, sizeof(vfs_entry_fields));
    s->entry.dos.time_create = s->entry.dos.time_access = s->entry.dos.time_write = now;
    vfs_copy_name(s->entry.name, VFS_MAX_NAME, path);
  }
  // The header names the file by its last component.
  std::wstring name = entry ? entry->name : path;
  size_t cut = name.find_last_of(L"/\\");
  if (cut != std::wstring::npos) name.erase(0, cut + 1);
  if (s->codec->begin_member &&
      s->codec->begin_member(s->stream, name.c_str(), entry ? entry->dos.time_write : now) != 0) {
    vfs_fs_set_error(fs, L"%ls", s->stream->error_text().c_str());
    return nullptr;
  }
  vfs_file* f = vfs_file_alloc(sizeof(single_new_file), fs, &g_singleWriteOps, path);
  if (!f) return nullptr;
  static_cast<single_new_file*>(f)->owner = fs;
  fs->modified = 1;
  s->writing = f;
  return f;
}
