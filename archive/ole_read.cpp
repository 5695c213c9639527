// libgsf's compound-file reader underneath. Times are read exactly: a
// modification time of the file is a moment in UTC, not a local DOS time.
#include "archive/ole_read.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// Lists and reads compound files through counted libgsf references. An ole_file owns the root,
// from which walk lists everything, all_open tests that everything opens, and ole_stream_open goes
// down by name to one stream. An ole_stream owns the input it found, with a position of its own.
// Throughout, an element counts as a storage only if it is an infile whose number of children is
// not negative.
struct ole_file {
  GsfInfile* root;
};

// Size and time are taken once, at opening; the position is not kept here but asked of the input,
// so reads and seeks cannot leave a stale copy.
struct ole_stream {
  GsfInput* input;
  uint64_t size;
  vfs_time modified;
};

namespace {

// The time object belongs to the input and is not released here.
vfs_time modtime_of(GsfInput* input) {
  GDateTime* t = gsf_input_get_modtime(input);
  return t ? static_cast<vfs_time>(g_date_time_to_unix(t)) : -1;
}

// Each level adds its name and a '\\' to the prefix: stream "B" in storage "A" is given as "A\B".
// The result counts the elements of the levels below too.
long walk(GsfInfile* storage, const std::string& prefix, ole_item_fn each, void* user) {
  long given = 0;
  const int count = gsf_infile_num_children(storage);
  for (int i = 0; i < count; ++i) {
    GsfInput* child = gsf_infile_child_by_index(storage, i);
    // A child that does not open is passed over and not counted, where all_open would refuse the
    // file.
    if (!child) continue;
    const char* name = gsf_input_name(child);
    const std::string path = prefix + (name ? name : "");
    // A storage is an infile; libgsf gives streams as plain inputs.
    const bool is_storage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
    ole_item item{path.c_str(), is_storage ? 1 : 0,
                  is_storage ? 0u : static_cast<uint64_t>(gsf_input_size(child)),
                  modtime_of(child)};
    // The item's path points into a local string, so the callback must copy what it wants to keep.
    each(user, &item);
    ++given;
    if (is_storage) given += walk(GSF_INFILE(child), path + "\\", each, user);
    g_object_unref(child);
  }
  return given;
}

bool all_open(GsfInfile* storage, int depth) {
  // Bounds the recursion on deeply nested files. The root is depth 0, so storages nested 64 deep
  // are still looked into and one at 65 fails the file.
  if (depth > 64) return false;
  const int count = gsf_infile_num_children(storage);
  for (int i = 0; i < count; ++i) {
    GsfInput* child = gsf_infile_child_by_index(storage, i);
    if (!child) return false;
    const bool ok = !GSF_IS_INFILE(child) || gsf_infile_num_children(GSF_INFILE(child)) < 0 ||
                    all_open(GSF_INFILE(child), depth + 1);
    g_object_unref(child);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int ole_elements_open(const char* native_path) {
  ole_file* f = ole_open_path(native_path);
  if (!f) return 0;
  const bool ok = all_open(f->root, 0);
  ole_close(&f);
  return ok ? 1 : 0;
}

ole_file* ole_open_path(const char* native_path) {
  if (!native_path) return nullptr;
  gsf_init();
  GError* error = nullptr;
  GsfInput* input = gsf_input_stdio_new(native_path, &error);
  // Clearing also sets the pointer back to null, as GLib requires before it is passed to the next
  // call.
  if (error) g_clear_error(&error);
  if (!input) return nullptr;
  GsfInfile* root = gsf_infile_msole_new(input, &error);
  // The infile keeps its own hold on the source, so this reference goes whether or not the open
  // succeeded.
  g_object_unref(input);
  if (error) g_clear_error(&error);
  if (!root) return nullptr;
  auto* f = new (std::nothrow) ole_file{root};
  if (!f) g_object_unref(root);
  return f;
}

void ole_close(ole_file** file) {
  if (!file || !*file) return;
  g_object_unref((*file)->root);
  delete *file;
  *file = nullptr;
}

long ole_for_each(ole_file* file, ole_item_fn each, void* user) {
  if (!file) return -1;
  return walk(file->root, std::string(), each, user);
}

// `storage` is where the next name is looked up and `found` the element last reached. For "A\B"
// the first round finds A; the second makes A the storage and finds B in it.
ole_stream* ole_stream_open(ole_file* file, const char* path) {
  if (!file || !path) return nullptr;
  // The extra reference lets the loop release every storage alike without taking the root from the
  // file.
  GsfInfile* storage = GSF_INFILE(g_object_ref(file->root));
  GsfInput* found = nullptr;
  const char* p = path;
  for (;;) {
    while (*p == '\\' || *p == '/') ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && *end != '\\' && *end != '/') ++end;
    const std::string name(p, static_cast<size_t>(end - p));
    if (found) {
      // The previous component was no storage.
      if (!GSF_IS_INFILE(found) || gsf_infile_num_children(GSF_INFILE(found)) < 0) {
        g_object_unref(found);
        found = nullptr;
        break;
      }
      // The reference held in `found` moves to `storage`, so it is not released twice.
      g_object_unref(storage);
      storage = GSF_INFILE(found);
    }
    found = gsf_infile_child_by_name(storage, name.c_str());
    if (!found) break;
    p = end;
  }
  g_object_unref(storage);
  if (!found) return nullptr;
  if (GSF_IS_INFILE(found) && gsf_infile_num_children(GSF_INFILE(found)) >= 0) {
    g_object_unref(found);
    return nullptr;
  }
  auto* s = new (std::nothrow)
      ole_stream{found, static_cast<uint64_t>(gsf_input_size(found)), modtime_of(found)};
  if (!s) g_object_unref(found);
  return s;
}

uint64_t ole_stream_size(const ole_stream* stream) { return stream ? stream->size : 0; }
uint64_t ole_stream_tell(const ole_stream* stream) {
  return stream ? static_cast<uint64_t>(gsf_input_tell(stream->input)) : 0;
}
vfs_time ole_stream_modified(const ole_stream* stream) { return stream ? stream->modified : -1; }

long ole_stream_read(ole_stream* stream, void* buffer, size_t count) {
  if (!stream) return -1;
  const uint64_t here = static_cast<uint64_t>(gsf_input_tell(stream->input));
  if (here >= stream->size) return 0;
  // gsf_input_read gives all the bytes asked for or fails, so the request is cut to what is left:
  // at 90 of 100, a read of 64 becomes one of 10.
  if (count > stream->size - here) count = static_cast<size_t>(stream->size - here);
  if (count == 0) return 0;
  if (!gsf_input_read(stream->input, count, static_cast<guint8*>(buffer))) return -1;
  return static_cast<long>(count);
}

int ole_stream_seek(ole_stream* stream, int64_t offset, int origin) {
  if (!stream) return -1;
  GSeekType type;
  switch (origin) {
    case SEEK_SET: type = G_SEEK_SET; break;
    case SEEK_CUR: type = G_SEEK_CUR; break;
    case SEEK_END: type = G_SEEK_END; break;
    default: return -1;
  }
  // libgsf answers TRUE when the seek failed.
  return gsf_input_seek(stream->input, static_cast<gsf_off_t>(offset), type) ? -1 : 0;
}

void ole_stream_close(ole_stream** stream) {
  if (!stream || !*stream) return;
  g_object_unref((*stream)->input);
  delete *stream;
  *stream = nullptr;
}
