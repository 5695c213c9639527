// The file-system context and the common part of every file system:
// creation, references, release, the path through the parents, the change
// hook and the process-wide time services.
#include "filesystem/vfs_fs.h"

#include <time.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

namespace {

// The trace file writes to the standard error stream: at most 255
// characters a call, as UTF-8.
int debug_vprintf(vfs_file*, const wchar_t* format, va_list args) {
  wchar_t text[256];
  int n = vswprintf(text, 256, format, args);
  if (n < 0) {
    // vswprintf fails when the text is longer than the buffer; what fit is
    // still there, cut at 255 characters.
    text[255] = 0;
    n = static_cast<int>(wcslen(text));
  }
  std::string bytes = pvx_name_to_native(text);
  fputs(bytes.c_str(), stderr);
  return n;
}

// The trace file has one operation.
constexpr vfs_file_ops make_debug_ops() {
  vfs_file_ops o{};
  o.vprintf = debug_vprintf;
  return o;
}

const vfs_file_ops g_debugOps = make_debug_ops();

wchar_t* copy_string(const wchar_t* text) {
  size_t n = wcslen(text) + 1;
  wchar_t* copy = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
  if (copy) wmemcpy(copy, text, n);
  return copy;
}

void close_file(vfs_file** file) {
  if (*file && (*file)->ops && (*file)->ops->close) (*file)->ops->close(file);
  *file = nullptr;
}

int default_clock_setter(const struct timespec* when) {
  return clock_settime(CLOCK_REALTIME, when);
}

vfs_clock_setter g_clockSetter = default_clock_setter;

}  // namespace

vfs_context* vfs_context_create(const wchar_t* scratch_folder) {
  vfs_context* context = static_cast<vfs_context*>(calloc(1, sizeof(vfs_context)));
  if (!context) return nullptr;
  context->separator = L'/';
  context->chunk_limit = 0x100000;
  context->root = g_hostFsType.open(context, nullptr, nullptr, 0, nullptr);
  if (!context->root) {
    free(context);
    return nullptr;
  }
  vfs_fs* root = context->root;
  if (scratch_folder) {
    if (!vfs_fs_is_dir(root, scratch_folder) &&
        root->type->mkdir(root, scratch_folder, time(nullptr)) != 0) {
      root->type->release(&context->root);
      free(context);
      return nullptr;
    }
    context->temp_dir = copy_string(scratch_folder);
    if (!context->temp_dir) {
      root->type->release(&context->root);
      free(context);
      return nullptr;
    }
  }
  vfs_console_open(context);
  context->debug_out = vfs_file_alloc(sizeof(vfs_file), nullptr, &g_debugOps, L"");
  return context;
}

void vfs_context_destroy(vfs_context** context) {
  vfs_context* c = *context;
  *context = nullptr;
  if (!c) return;
  close_file(&c->console_in);
  close_file(&c->console_out);
  if (c->root) c->root->type->release(&c->root);
  if (c->debug_out) vfs_file_free(c->debug_out);
  free(c->temp_dir);
  free(c);
}

void vfs_console_open(vfs_context* context) {
  close_file(&context->console_in);
  close_file(&context->console_out);
  vfs_fs* root = context->root;
  context->console_in = root->type->open_file(root, L"$CONIN", VFS_MODE_READ, nullptr);
  context->console_out = root->type->open_file(root, L"$CONOUT", VFS_MODE_WRITE, nullptr);
}

int vfs_make_temp_dir(vfs_fs* fs, wchar_t path_out[VFS_MAX_PATH], const wchar_t* name) {
  vfs_context* context = fs->context;
  path_out[0] = 0;
  if (!context || !context->temp_dir || !context->root) return -1;
  // The scratch folder is a disk folder: it is joined with the disk's
  // separator whatever the asking file system uses inside.
  if (vfs_path_make(path_out, nullptr, context->temp_dir, name, nullptr, context->separator) < 0)
    return -1;
  vfs_fs* root = context->root;
  return root->type->mkdir(root, path_out, time(nullptr));
}

namespace {

// The root path of a file system without one; never freed.
const wchar_t kNoPath[] = L"";

}  // namespace

void vfs_fs_init(vfs_fs* fs, void* driver_data) {
  fs->driver_data = driver_data;
  fs->error_text = nullptr;
  fs->ref_count = 1;
  fs->accessible = 1;
  fs->unit = 1;
  fs->total_size = 0;
  fs->notify = nullptr;
  fs->notify_user = nullptr;
  fs->parent = nullptr;
  fs->modified = 0;
  fs->root_path = kNoPath;
}

int vfs_fs_set_root_path(vfs_fs* fs, const wchar_t* path) {
  if (!path || !*path) {
    if (fs->root_path != kNoPath) free(const_cast<wchar_t*>(fs->root_path));
    fs->root_path = kNoPath;
    return 0;
  }
  wchar_t* copy = vfs_path_dup(path);
  if (!copy) return -1;
  if (fs->root_path && fs->root_path != kNoPath) free(const_cast<wchar_t*>(fs->root_path));
  fs->root_path = copy;
  return 0;
}

void vfs_fs_free(vfs_fs* fs) {
  if (!fs) return;
  if (fs->root_path && fs->root_path != kNoPath) free(const_cast<wchar_t*>(fs->root_path));
  free(fs->error_text);
  free(fs);
}

namespace {

// A file system may be asked by the window (whether its folder may be
// written, at an idle moment) while an operation's worker reports on it:
// the old text is taken out under a lock, so that two writers never free
// the same one, and a reader copies the text under the same lock, so that
// it never reads one that a writer frees meanwhile.
std::mutex g_errorLock;

wchar_t* swap_error(vfs_fs* fs, wchar_t* text) {
  std::lock_guard<std::mutex> hold(g_errorLock);
  wchar_t* old = fs->error_text;
  fs->error_text = text;
  return old;
}

}  // namespace

void vfs_fs_set_error(vfs_fs* fs, const wchar_t* format, ...) {
  if (!fs || !format) return;
  // The caller's errno survives: the text adds to the code, it does not
  // replace it.
  int saved = errno;
  std::vector<wchar_t> text(256);
  for (;;) {
    va_list args;
    va_start(args, format);
    int n = vswprintf(text.data(), text.size(), format, args);
    va_end(args);
    if (n >= 0) break;
    // vswprintf says only "did not fit" (or a bad format): grow up to a
    // bound, then keep what fit.
    if (text.size() >= 16384) {
      text[text.size() - 1] = 0;
      break;
    }
    text.resize(text.size() * 4);
  }
  size_t n = wcslen(text.data());
  wchar_t* copy = static_cast<wchar_t*>(malloc((n + 1) * sizeof(wchar_t)));
  if (copy) wmemcpy(copy, text.data(), n + 1);
  free(swap_error(fs, copy));
  errno = saved;
}

void vfs_fs_clear_error(vfs_fs* fs) {
  if (!fs) return;
  free(swap_error(fs, nullptr));
}

const wchar_t* vfs_fs_error(const vfs_fs* fs) {
  // The reader's own copy, one per thread: what it points to changes only
  // when the same thread asks again.
  thread_local std::wstring copy;
  copy.clear();
  if (fs) {
    std::lock_guard<std::mutex> hold(g_errorLock);
    if (fs->error_text) copy = fs->error_text;
  }
  return copy.c_str();
}

vfs_fs* vfs_fs_new_bare() {
  vfs_fs* fs = static_cast<vfs_fs*>(calloc(1, sizeof(vfs_fs)));
  if (fs) vfs_fs_init(fs, nullptr);
  return fs;
}

int64_t vfs_fs_add_ref(vfs_fs* fs) { return ++fs->ref_count; }

vfs_fs* vfs_fs_release_ref(vfs_fs** fs, int64_t* left) {
  vfs_fs* f = fs ? *fs : nullptr;
  if (fs) *fs = nullptr;
  *left = 0;
  if (!f) return nullptr;
  if (--f->ref_count > 0) {
    *left = f->ref_count;
    return nullptr;
  }
  return f;
}

int64_t vfs_fs_release(vfs_fs** fs) {
  int64_t left;
  vfs_fs* f = vfs_fs_release_ref(fs, &left);
  if (!f) return left;
  vfs_file* container = f->type->detach(&f);
  close_file(&container);
  return 0;
}

long vfs_fs_path(vfs_fs* fs, wchar_t* out, size_t capacity, wchar_t sep) {
  if (!out || capacity == 0) return -1;
  out[0] = 0;
  if (sep == 0) sep = L'!';
  std::vector<vfs_fs*> chain;
  for (vfs_fs* f = fs; f; f = f->parent) chain.push_back(f);
  size_t length = 0;
  for (size_t i = chain.size(); i-- > 0;) {
    vfs_fs* f = chain[i];
    // A root path is written with the separator rules of the file system it
    // lives in: its parent's, or its own when it has none.
    wchar_t own = static_cast<wchar_t>((f->parent ? f->parent : f)->type->separator);
    const wchar_t* part = f->root_path;
    size_t n = wcslen(part);
    bool join = length > 0 && out[length - 1] != sep && out[length - 1] != L'/' &&
                out[length - 1] != L'\\' && n > 0;
    if (length + (join ? 1 : 0) + n >= capacity) {
      out[0] = 0;
      return -1;
    }
    if (join) out[length++] = sep;
    for (size_t k = 0; k < n; ++k) out[length++] = vfs_is_separator(part[k], own) ? sep : part[k];
    out[length] = 0;
  }
  return static_cast<long>(length);
}

wchar_t* vfs_fs_full_path(vfs_fs* fs, wchar_t* out, size_t capacity, wchar_t sep,
                          const wchar_t* name) {
  if (vfs_fs_path(fs, out, capacity, sep) < 0) return nullptr;
  if (!name || !*name) return out;
  std::vector<wchar_t> dir(out, out + wcslen(out) + 1);
  if (vfs_path_make_ex(out, capacity, nullptr, dir.data(), name, nullptr, sep ? sep : L'!') < 0)
    return nullptr;
  return out;
}

int vfs_fs_stat_root(vfs_fs* fs, vfs_entry* out) {
  // A container opened straight from the disk has no parent: its container
  // lies on the context's root.
  vfs_fs* host = fs->parent ? fs->parent : (fs->context ? fs->context->root : nullptr);
  if (!host || host == fs) return 0;
  if (host->type->stat(host, fs->root_path, out) != 0) return 0;
  if (out) {
    if (host->stat_layout == VFS_LAYOUT_STAT)
      out->st.mode = VFS_MODE_DIR;
    else
      out->dos.attrib = VFS_ATTR_DIRECTORY;
    vfs_entry_convert(out, host->stat_layout, fs->stat_layout);
  }
  return 1;
}

int vfs_fs_is_dir(vfs_fs* fs, const wchar_t* path) {
  vfs_entry entry;
  if (fs->type->stat(fs, path, &entry) != 0) return 0;
  return vfs_entry_is_dir(fs->stat_layout, &entry) ? 1 : 0;
}

void vfs_fs_notify(vfs_fs* fs, const wchar_t* path) {
  if (fs && fs->notify) fs->notify(fs, path, fs->notify_user);
}

wchar_t vfs_fs_separator(const vfs_fs* fs) { return static_cast<wchar_t>(fs->type->separator); }

int vfs_fs_get_type_name(vfs_fs* fs, wchar_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return -1;
  const wchar_t* name = fs->type->name ? fs->type->name : L"";
  size_t n = wcslen(name);
  if (n >= capacity) {
    buffer[0] = 0;
    return -1;
  }
  wmemcpy(buffer, name, n + 1);
  return static_cast<int>(n);
}

int64_t g_vfsUtcOffset = 0;

int64_t vfs_init_utc_offset() {
  tzset();
  time_t now = time(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local)) return g_vfsUtcOffset = 0;
  // Reading the local calendar fields as if they were UTC gives local time
  // in seconds; timegm works on the full 64-bit range, past 2038 too.
  errno = 0;
  time_t as_utc = timegm(&local);
  if (as_utc == static_cast<time_t>(-1) && errno != 0) return g_vfsUtcOffset = 0;
  g_vfsUtcOffset = static_cast<int64_t>(now) - static_cast<int64_t>(as_utc);
  return g_vfsUtcOffset;
}

int vfs_set_system_time(vfs_time time, unsigned milliseconds) {
  if (milliseconds >= 1000) return -1;
  time_t t = static_cast<time_t>(time);
  struct tm utc;
  if (time < 0 || !gmtime_r(&t, &utc)) return -1;
  struct timespec when;
  when.tv_sec = t;
  when.tv_nsec = static_cast<long>(milliseconds) * 1000000L;
  return g_clockSetter(&when) == 0 ? 0 : -1;
}

void vfs_set_system_clock(vfs_clock_setter setter) {
  g_clockSetter = setter ? setter : default_clock_setter;
}
