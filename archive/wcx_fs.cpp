// The packer plug-in driver. The plug-in reads the archive itself from its
// disk path (an archive inside another file system is copied to the scratch
// folder first) and only forwards: its handle lists the members once, and
// is reopened for extraction whenever an earlier member than the last one
// read is asked for. Each opened member is extracted into a new file of its
// own in the scratch folder, deleted when the member is closed.
#include "archive/wcx_fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "archive/archive_ro.h"
#include "archive/plugin_load.h"
#include "archive/wcx_plugin.h"
#include "filesystem/vfs_archive.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_replace.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"

int g_wcxStreamUnpack = 0;
namespace {
// Called by the plug-in while it packs, with a name and a byte count; the
// answer goes back to the plug-in (0 asks it to stop). Null outside a pack.
typedef int (*wcx_progress_hook)(const wchar_t* name, int size, void* user);
wcx_progress_hook g_packProgressHook = nullptr;
void* g_packProgressUser = nullptr;
}  // namespace

struct wcx_archive {
  wcx_plugin* plugin;
  void* handle;
  uint32_t headers_read;  // since the handle was opened
  std::string path;       // host path of the archive
};

namespace {

// The file system: the shared read-only record (handle = the wcx_archive),
// and for packing the plug-in chosen.
struct wcx_fs {
  ro_fs ro;
  wcx_plugin* pack_plugin;
};

wcx_fs* as_wcx(vfs_fs* fs) { return reinterpret_cast<wcx_fs*>(fs); }
wcx_archive* archive_of(ro_fs* fs) { return static_cast<wcx_archive*>(fs->handle); }

int process_data_narrow(char* name, int size) {
  if (!g_packProgressHook) return 1;
  const std::wstring wide = name ? plugin_from_narrow(name, WCX_NAME_MAX) : std::wstring();
  return g_packProgressHook(wide.c_str(), size, g_packProgressUser);
}

int process_data_wide(char16_t* name, int size) {
  if (!g_packProgressHook) return 1;
  const std::wstring wide = name ? plugin_from_utf16(name, WCX_NAME_MAX) : std::wstring();
  return g_packProgressHook(wide.c_str(), size, g_packProgressUser);
}

// Opens the plug-in's handle on the archive; with `test` the plug-in is
// first asked whether it handles the file, when it can answer.
void* open_handle(wcx_plugin* p, const std::string& path, int mode, bool test) {
  const std::wstring wide_path = pvx_name_from_native(path.c_str());
  if (p->wide) {
    char16_t name[WCX_NAME_MAX];
    if (!plugin_to_utf16(wide_path.c_str(), name, WCX_NAME_MAX)) return nullptr;
    if (test && p->CanYouHandleThisFileW && !p->CanYouHandleThisFileW(name)) return nullptr;
    char16_t comment[WCX_NAME_MAX * 2] = {};
    wcx_open_data_w data{name, mode, 0, comment, WCX_NAME_MAX * 2, 0, 0};
    void* handle = p->OpenArchiveW(&data);
    if (handle && p->SetProcessDataProcW) p->SetProcessDataProcW(handle, process_data_wide);
    return handle;
  }
  if (path.size() >= WCX_NAME_MAX) return nullptr;
  std::vector<char> name(path.begin(), path.end());
  name.push_back(0);
  if (test && p->CanYouHandleThisFile && !p->CanYouHandleThisFile(name.data())) return nullptr;
  char comment[WCX_NAME_MAX] = {};
  wcx_open_data data{name.data(), mode, 0, comment, WCX_NAME_MAX, 0, 0};
  void* handle = p->OpenArchive(&data);
  if (handle && p->SetProcessDataProc) p->SetProcessDataProc(handle, process_data_narrow);
  return handle;
}

void close_handle(wcx_archive* a) {
  if (!a->handle) return;
  if (a->plugin->wide)
    a->plugin->CloseArchiveW(a->handle);
  else
    a->plugin->CloseArchive(a->handle);
  a->handle = nullptr;
}

// One header read: 0 with the entry made from it, 1 at the end of the
// archive (or any other answer of the plug-in), -1 when the plug-in's data
// cannot be taken (a name without its terminator in its field).
int read_header(wcx_archive* a, vfs_entry* entry) {
  *entry = vfs_entry{};
  std::wstring name;
  uint32_t attributes;
  if (a->plugin->wide) {
    wcx_header_w h{};
    if (a->plugin->ReadHeaderW(a->handle, &h) != 0) return 1;
    if (std::char_traits<char16_t>::find(h.file_name, WCX_NAME_MAX, 0) == nullptr) return -1;
    name = plugin_from_utf16(h.file_name, WCX_NAME_MAX);
    attributes = static_cast<uint32_t>(h.file_attr);
    entry->dos.size = h.unp_size;
    entry->dos.time_write = h.file_time;
  } else {
    wcx_header h{};
    if (a->plugin->ReadHeader(a->handle, &h) != 0) return 1;
    if (memchr(h.file_name, 0, WCX_NAME_MAX) == nullptr) return -1;
    name = plugin_from_narrow(h.file_name, WCX_NAME_MAX);
    attributes = static_cast<uint32_t>(h.file_attr);
    entry->dos.size = static_cast<uint32_t>(h.unp_size);
    entry->dos.time_write = vfs_dos_to_time(static_cast<uint32_t>(h.file_time));
  }
  entry->dos.attrib = attributes;
  if (attributes & VFS_ATTR_DIRECTORY) entry->dos.size = 0;
  entry->dos.time_create = entry->dos.time_access = entry->dos.time_write;
  if (vfs_copy_text(entry->name, VFS_MAX_NAME, name) < 0) return -1;
  return 0;
}

int process(wcx_archive* a, int operation, const std::string& target) {
  if (a->plugin->wide) {
    if (operation != WCX_EXTRACT)
      return a->plugin->ProcessFileW(a->handle, operation, nullptr, nullptr);
    char16_t name[WCX_NAME_MAX];
    if (!plugin_to_utf16(pvx_name_from_native(target.c_str()).c_str(), name, WCX_NAME_MAX))
      return -1;
    return a->plugin->ProcessFileW(a->handle, operation, nullptr, name);
  }
  if (operation != WCX_EXTRACT)
    return a->plugin->ProcessFile(a->handle, operation, nullptr, nullptr);
  if (target.size() >= WCX_NAME_MAX) return -1;
  std::vector<char> name(target.begin(), target.end());
  name.push_back(0);
  return a->plugin->ProcessFile(a->handle, operation, nullptr, name.data());
}

int wcx_load(ro_fs* fs) {
  wcx_archive* a = archive_of(fs);
  if (!a->handle) {
    a->handle = open_handle(a->plugin, a->path, WCX_OPEN_LIST, false);
    a->headers_read = 0;
    if (!a->handle) {
      vfs_fs_set_error(&fs->base, L"the plug-in cannot open the archive");
      return -1;
    }
  }
  int result = 0;
  for (uint32_t ordinal = 0;; ++ordinal) {
    vfs_entry entry;
    const int got = read_header(a, &entry);
    if (got > 0) break;
    if (got < 0) {
      vfs_fs_set_error(&fs->base, L"the plug-in gave a member name without its end");
      result = -1;
      break;
    }
    if (process(a, WCX_SKIP, std::string()) != 0) {
      vfs_fs_set_error(&fs->base, L"the plug-in cannot read past %ls", entry.name);
      result = -1;
      break;
    }
    // A name that could lead out of a folder is left out.
    if (ro_add_member(fs, &entry, true, ordinal) < 0 && errno != EINVAL) {
      result = -1;
      break;
    }
  }
  // The handle has read to the end: extraction opens it again.
  close_handle(a);
  return result;
}

// Reads member k's header with the handle, which must be before it:
// headers before k are skipped. 0 at member k (its header in *entry).
int seek_member(wcx_archive* a, uint32_t k, vfs_entry* entry) {
  while (a->headers_read < k) {
    if (read_header(a, entry) != 0 || process(a, WCX_SKIP, std::string()) != 0) return -1;
    ++a->headers_read;
  }
  return read_header(a, entry) == 0 ? 0 : -1;
}

int reopen_for(ro_fs* fs, uint32_t k) {
  wcx_archive* a = archive_of(fs);
  // The plug-in reads forward only.
  if (a->handle && a->headers_read > k) close_handle(a);
  if (!a->handle) {
    a->handle = open_handle(a->plugin, a->path, WCX_OPEN_EXTRACT, false);
    a->headers_read = 0;
  }
  return a->handle ? 0 : -1;
}

struct stream_job {
  ro_fs* fs;
  uint32_t index;
  uint64_t size;
};

// Streamed extraction: the member arrives in pieces straight into its copy.
int extract_streamed(void* user, ro_sink_fn sink, void* sink_user) {
  auto* job = static_cast<stream_job*>(user);
  wcx_archive* a = archive_of(job->fs);
  wcx_header_w header{};
  void* stream = a->plugin->UnpackOpenW(a->handle, static_cast<int>(job->index), &header, nullptr);
  if (!stream) return -1;
  int result = header.unp_size == job->size ? 0 : -1;
  std::vector<unsigned char> buffer(1 << 20);
  uint64_t left = job->size;
  while (result == 0 && left > 0) {
    const int64_t want = static_cast<int64_t>(left < buffer.size() ? left : buffer.size());
    const int64_t got = a->plugin->UnpackReadW(stream, buffer.data(), want);
    if (got <= 0 || got > want || !sink(sink_user, buffer.data(), static_cast<size_t>(got)))
      result = -1;
    else
      left -= static_cast<uint64_t>(got);
  }
  a->plugin->UnpackCloseW(&stream);
  return result;
}

// The scratch folder of the member copies, made on first need.
bool copy_folder(ro_fs* fs) {
  if (fs->copy_folder[0]) return true;
  if (vfs_make_temp_dir(&fs->base, fs->copy_folder, L"wcx") != 0 &&
      !vfs_host_is_dir(fs->copy_folder)) {
    fs->copy_folder[0] = 0;
    return false;
  }
  return true;
}

// A new, empty file of its own in the scratch folder for member `name`; its
// host path must fit the interface's field, or there is none.
std::string new_copy_path(ro_fs* fs, const wchar_t* name) {
  const std::string folder = pvx_name_to_native(fs->copy_folder);
  if (folder.empty()) return std::string();
  std::string base = pvx_name_to_native(name);
  const size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base.erase(0, slash + 1);
  // The member's own name is kept when it fits: plug-ins and viewers may go
  // by the extension. Otherwise a bare unique name.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string pattern = folder + "/XXXXXX";
    int suffix = 0;
    if (attempt == 0 && !base.empty()) {
      pattern += "-" + base;
      suffix = static_cast<int>(base.size() + 1);
    }
    if (pattern.size() >= WCX_NAME_MAX) continue;
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    const int fd = mkstemps(path.data(), suffix);
    if (fd < 0) continue;
    close(fd);
    return path.data();
  }
  return std::string();
}

vfs_file* wcx_open_member(ro_fs* fs, const wchar_t* path, int32_t node) {
  uint64_t ordinal;
  if (!ro_locator(fs, node, &ordinal) || ordinal > UINT32_MAX) return nullptr;
  const uint32_t k = static_cast<uint32_t>(ordinal);
  vfs_entry entry;
  vfs_tree_get_entry(fs->tree, node, &entry);
  vfs_copy_text(entry.name, VFS_MAX_NAME, path, std::wcslen(path));
  if (reopen_for(fs, k) != 0) {
    vfs_fs_set_error(&fs->base, L"the plug-in cannot open the archive again");
    return nullptr;
  }
  wcx_archive* a = archive_of(fs);
  if (a->plugin->wide && g_wcxStreamUnpack && a->plugin->UnpackOpenW && a->plugin->UnpackReadW &&
      a->plugin->UnpackCloseW) {
    stream_job job{fs, k, entry.dos.size};
    vfs_file* copy = ro_open_copy(fs, L"wcx", &entry, extract_streamed, &job);
    if (!copy) vfs_fs_set_error(&fs->base, L"the plug-in cannot unpack %ls", path);
    return copy;
  }
  if (!copy_folder(fs)) {
    vfs_fs_set_error(&fs->base, L"no scratch folder for copies of the members");
    return nullptr;
  }
  const std::string target = new_copy_path(fs, path);
  if (target.empty()) {
    vfs_fs_set_error(&fs->base, L"no copy of %ls can be made for the plug-in", path);
    return nullptr;
  }
  vfs_entry header;
  bool good = seek_member(a, k, &header) == 0;
  if (good) {
    ++a->headers_read;
    good = process(a, WCX_EXTRACT, target) == 0;
  }
  // A plug-in that failed is in no known place: the next member opens anew.
  if (!good) close_handle(a);
  struct stat st;
  good = good && stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  vfs_fs* root = fs->base.context->root;
  const std::wstring wide_target = pvx_name_from_native(target.c_str());
  vfs_file* disk =
      good ? root->type->open_file(root, wide_target.c_str(), VFS_MODE_READ_EXISTING, nullptr)
           : nullptr;
  vfs_file* copy = nullptr;
  if (disk) {
    entry.dos.size = static_cast<uint64_t>(st.st_size);
    copy = vfs_file_wrap_temp(&fs->base, disk, &entry);
    if (!copy) disk->ops->close(&disk);
  }
  if (!copy) {
    unlink(target.c_str());
    vfs_fs_set_error(&fs->base, L"the plug-in cannot extract %ls", path);
  }
  return copy;
}

void wcx_close_handle(ro_fs* fs) {
  wcx_archive* a = archive_of(fs);
  wcx_close_archive(&a);
  wcx_plugin*& packer = reinterpret_cast<wcx_fs*>(fs)->pack_plugin;
  if (packer) wcx_list_drop(packer->list);
  packer = nullptr;
}

const ro_driver g_wcxDriver = {wcx_load, wcx_open_member, wcx_close_handle, nullptr};

vfs_fs* wcx_open_on_file(vfs_file* container) {
  if (!container || !container->fs || !container->ops->get_name || !g_vfsPackerPlugins)
    return nullptr;
  std::string native;
  vfs_file* copy = nullptr;
  if (ro_local_path(container, L"wcx", &native, &copy) != 0) return nullptr;
  wcx_archive* a = wcx_find_plugin_for_archive(g_vfsPackerPlugins, native.c_str());
  ro_fs* fs = a ? ro_fs_new(sizeof(wcx_fs), &g_wcxFsType, &g_wcxDriver, container, VFS_LAYOUT_DOS)
                : nullptr;
  if (!fs) {
    wcx_close_archive(&a);
    if (copy) copy->ops->close(&copy);
    return nullptr;
  }
  fs->handle = a;
  fs->local_copy = copy;
  return &fs->base;
}

vfs_fs* wcx_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                 void* options) {
  if (mode & VFS_MODE_EXISTING) return ro_open_by_path(&g_wcxFsType, context, parent, path, mode);
  // A new archive: nothing exists until the plug-in packs it.
  auto* o = static_cast<const vfs_pack_options*>(options);
  auto* plugin = o ? reinterpret_cast<wcx_plugin*>(o->option) : nullptr;
  if (!plugin || !path) return nullptr;
  if (!parent) parent = context ? context->root : nullptr;
  auto* fs = static_cast<wcx_fs*>(calloc(1, sizeof(wcx_fs)));
  if (!fs) return nullptr;
  vfs_fs_init(&fs->ro.base, fs);
  fs->ro.base.type = &g_wcxFsType;
  fs->ro.base.stat_layout = VFS_LAYOUT_DOS;
  fs->ro.base.parent = parent;
  fs->ro.base.context = context;
  fs->ro.driver = &g_wcxDriver;
  if (vfs_fs_set_root_path(&fs->ro.base, path) != 0) {
    vfs_fs_free(&fs->ro.base);
    return nullptr;
  }
  fs->pack_plugin = plugin;
  wcx_list_hold(plugin->list);
  return &fs->ro.base;
}

// Packing.

struct pack_run {
  vfs_fs* fs;
  vfs_copy_job* job;
  std::wstring source_dir;  // with the host separator at its end
  std::wstring last_name;
  uint64_t file_total;
};

int pack_progress(const wchar_t* name, int size, void* user) {
  auto* run = static_cast<pack_run*>(user);
  vfs_copy_options& o = run->job->options;
  const uint64_t count = size > 0 ? static_cast<uint64_t>(size) : 0;
  if (vfs_path_compare(name, run->last_name.c_str(), 0) != 0) {
    run->last_name = name;
    run->file_total = count;
    const wchar_t* relative = name;
    if (run->last_name.compare(0, run->source_dir.size(), run->source_dir) == 0)
      relative = name + run->source_dir.size();
    if (o.before_copy) o.before_copy(nullptr, run->fs, name, relative, 0, o.user);
  } else {
    run->file_total += count;
  }
  return o.progress ? o.progress(count, run->file_total, 0, o.user) : 1;
}

// The selection's paths relative to the source folder, parents before
// their children; false when one does not fit the interface (it is never
// cut, or other files would be packed).
bool collect_paths(const vfs_tree* tree, int32_t node, const std::wstring& prefix,
                   std::vector<std::wstring>* out) {
  for (; node >= 0; node = tree->nodes[node].next_sibling) {
    const std::wstring path = prefix + vfs_tree_name(tree, node);
    if (plugin_to_utf16(path).size() > WCX_NAME_MAX - 6 ||
        pvx_name_to_native(path.c_str()).size() > WCX_NAME_MAX - 6)
      return false;
    out->push_back(path);
    if (!collect_paths(tree, tree->nodes[node].first_child, path + L"/", out)) return false;
  }
  return true;
}

int wcx_pack(vfs_fs* base, vfs_fs* source, const wchar_t* source_dir, const vfs_tree* tree,
             vfs_copy_job* job) {
  wcx_fs* fs = as_wcx(base);
  wcx_plugin* p = fs->pack_plugin;
  vfs_fs* root = base->context ? base->context->root : nullptr;
  if (!p || !root || !source || source->type != root->type ||
      (base->parent && base->parent->type != root->type)) {
    vfs_fs_set_error(base, L"a packer plug-in packs disk files into a disk archive only");
    return 0;
  }
  std::vector<std::wstring> names;
  if (!collect_paths(tree, vfs_tree_first(tree), std::wstring(), &names)) {
    vfs_fs_set_error(base, L"a path is too long for the plug-in");
    return 0;
  }
  if (names.empty()) return 0;
  std::wstring src = source_dir ? source_dir : L"";
  if (src.empty() || src.back() != L'/') src += L'/';
  // The plug-in writes the archive beside its name, under a temporary name
  // with the archive's extension (plug-ins may go by it); it takes the name
  // only when the plug-in reports success, so a failed or killed pack leaves
  // no half archive, and an old archive of the name stays until then. The
  // name is held by a locked placeholder while the plug-in works, so that
  // no sweep takes it.
  const std::string target = pvx_name_to_native(base->root_path);
  std::string placeholder;
  int hold = vfs_create_beside(AT_FDCWD, target.c_str(), O_WRONLY, 0600, &placeholder);
  if (hold < 0) {
    vfs_fs_set_error(base, L"cannot write beside %ls: %ls", base->root_path,
                     pvx_name_from_native(strerror(errno)).c_str());
    return 0;
  }
  const size_t slash = target.rfind('/');
  const size_t dot = target.rfind('.');
  const std::string extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)
          ? target.substr(dot)
          : std::string(".part");
  const std::string temp = placeholder + extension;
  unlink(temp.c_str());
  const std::wstring packed = pvx_name_from_native(temp.c_str());
  pack_run run{base, job, src, std::wstring(), 0};
  g_packProgressHook = pack_progress;
  g_packProgressUser = &run;
  int answer = -1;
  if (p->wide && p->PackFilesW) {
    std::u16string list;
    for (const std::wstring& n : names) {
      list += plugin_to_utf16(n);
      list.push_back(0);
    }
    list.push_back(0);
    char16_t packed16[WCX_NAME_MAX], src16[WCX_NAME_MAX];
    if (plugin_to_utf16(packed.c_str(), packed16, WCX_NAME_MAX) &&
        plugin_to_utf16(src.c_str(), src16, WCX_NAME_MAX)) {
      if (p->SetProcessDataProcW) p->SetProcessDataProcW(nullptr, process_data_wide);
      answer = p->PackFilesW(packed16, nullptr, src16, list.data(), WCX_PACK_SAVE_PATHS);
    } else {
      vfs_fs_set_error(base, L"a path is too long for the plug-in");
    }
  } else if (!p->wide && p->PackFiles) {
    std::string list;
    for (const std::wstring& n : names) {
      list += pvx_name_to_native(n.c_str());
      list.push_back(0);
    }
    list.push_back(0);
    char packed8[WCX_NAME_MAX], src8[WCX_NAME_MAX];
    if (plugin_to_narrow(packed.c_str(), packed8, WCX_NAME_MAX) &&
        plugin_to_narrow(src.c_str(), src8, WCX_NAME_MAX)) {
      if (p->SetProcessDataProc) p->SetProcessDataProc(nullptr, process_data_narrow);
      answer = p->PackFiles(packed8, nullptr, src8, list.data(), WCX_PACK_SAVE_PATHS);
    } else {
      vfs_fs_set_error(base, L"a path is too long for the plug-in");
    }
  } else {
    vfs_fs_set_error(base, L"the plug-in cannot pack");
  }
  g_packProgressHook = nullptr;
  g_packProgressUser = nullptr;
  struct stat st;
  if (answer == 0 && stat(temp.c_str(), &st) != 0) {
    vfs_fs_set_error(base, L"the plug-in reported success but wrote no archive");
    answer = -1;
  }
  if (answer == 0 && rename(temp.c_str(), target.c_str()) != 0) {
    vfs_fs_set_error(base, L"cannot put the archive in place: %ls",
                     pvx_name_from_native(strerror(errno)).c_str());
    answer = -1;
  }
  if (answer != 0) unlink(temp.c_str());
  close(hold);
  unlink(placeholder.c_str());
  if (answer != 0 && !*vfs_fs_error(base))
    vfs_fs_set_error(base, L"the plug-in failed to pack (%d)", answer);
  return answer == 0 ? 1 : 0;
}

int wcx_mkdir(vfs_fs*, const wchar_t*, vfs_time) { return 0; }

int wcx_type_name(vfs_fs* fs, wchar_t* buffer, size_t capacity);

constexpr vfs_fs_type make_wcx_type() {
  vfs_fs_type t = ro_default_type();
  t.caps = 0x15;
  t.name = L"wcx";
  t.get_type_name = wcx_type_name;
  t.extension = L"wcx";
  t.separator = L'\\';
  t.open = wcx_open;
  t.open_on_file = wcx_open_on_file;
  t.mkdir = wcx_mkdir;
  t.pack = wcx_pack;
  return t;
}

}  // namespace

const vfs_fs_type g_wcxFsType = make_wcx_type();

wcx_archive* wcx_find_plugin_for_archive(wcx_list* list, const char* native_path) {
  for (wcx_plugin* p = wcx_first_plugin(list); p; p = wcx_next_plugin(list, p)) {
    void* handle = open_handle(p, native_path, WCX_OPEN_LIST, true);
    if (!handle) continue;
    auto* a = new (std::nothrow) wcx_archive{p, handle, 0, native_path};
    if (!a) {
      wcx_archive tmp{p, handle, 0, std::string()};
      close_handle(&tmp);
      return nullptr;
    }
    wcx_list_hold(list);
    return a;
  }
  return nullptr;
}

void wcx_close_archive(wcx_archive** archive) {
  if (!archive || !*archive) return;
  wcx_archive* a = *archive;
  *archive = nullptr;
  close_handle(a);
  wcx_list* list = a->plugin->list;
  delete a;
  wcx_list_drop(list);
}

// The file system's display name is the plug-in's name.
namespace {
int wcx_type_name(vfs_fs* fs, wchar_t* buffer, size_t capacity) {
  const std::wstring name = wcx_plugin_name(fs);
  if (name.empty()) return vfs_fs_get_type_name(fs, buffer, capacity);
  if (!buffer || name.size() >= capacity) return -1;
  wmemcpy(buffer, name.c_str(), name.size() + 1);
  return static_cast<int>(name.size());
}
}  // namespace

std::wstring wcx_plugin_name(vfs_fs* fs) {
  if (!fs || fs->type != &g_wcxFsType) return std::wstring();
  wcx_fs* w = as_wcx(fs);
  wcx_archive* a = archive_of(&w->ro);
  const wcx_plugin* p = a ? a->plugin : w->pack_plugin;
  return p ? wcx_plugin_file_name(p, false) : std::wstring();
}
