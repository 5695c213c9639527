// The ISO 9660 driver: glue between the image library and the file-system
// library. Existing images are listed and read; new ones are written once
// by the pack runner. An image is never changed in place.
#include "archive/iso_fs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <string>

#include "archive/archive_pack.h"
#include "archive/archive_util.h"
#include "archive/iso_image.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_archive.h"

namespace {

struct iso_fs : vfs_fs {
  iso_image* image;  // read from the container, or the writer's result after a pack
  vfs_file* container;
  const vfs_pack_options* options;
  int packed;       // image is the writer's result, not a readable image
  vfs_tree* tree;   // the listing, node i = the reader's entry i; built on first use
  int tree_failed;  // the listing could not be built: not tried again
  int pack_failed;  // the container holds a partial image: discarded at detach
};

iso_fs* as_iso(vfs_fs* fs) { return static_cast<iso_fs*>(fs); }

// The fixed part of an entry in the layout of the listing: the DOS layout
// for plain and Joliet images, the stat layout (modes, owners, three times)
// for Rock Ridge ones. Entries without Rock Ridge (the boot folder) get the
// modes of a read-only image.
vfs_entry_fields entry_fields(uint32_t layout, const iso_entry& e) {
  vfs_entry_fields fields{};
  if (layout == VFS_LAYOUT_DOS) {
    fields.dos.attrib = e.attrib;
    fields.dos.time_create = fields.dos.time_access = fields.dos.time_write = e.time;
    fields.dos.size = e.size;
    return fields;
  }
  const bool dir = e.attrib & VFS_ATTR_DIRECTORY;
  fields.st.mode = e.mode ? e.mode : dir ? (VFS_MODE_DIR | 0555) : (VFS_MODE_REG | 0444);
  fields.st.nlink = e.nlink ? e.nlink : 1;
  fields.st.uid = e.uid;
  fields.st.gid = e.gid;
  fields.st.size = e.size;
  fields.st.mtime = e.time;
  fields.st.atime = e.mode ? e.atime : e.time;
  fields.st.ctime = e.mode ? e.ctime : e.time;
  return fields;
}

// Copies the reader's entries into a listing tree. Entries come parents
// first, each folder's children in order, so adding them by index keeps
// node and entry numbers equal; anything else is refused.
vfs_tree* tree_from_entries(const iso_image* image, uint32_t layout) {
  size_t count = 0;
  const iso_entry* entries = iso_entries(image, &count);
  vfs_tree* tree = vfs_tree_new(layout);
  if (tree && vfs_tree_reserve(tree, count, iso_name_chars(image)) != 0) vfs_tree_free(&tree);
  if (!tree) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    const iso_entry& e = entries[i];
    vfs_entry_fields fields = entry_fields(layout, e);
    if (e.parent >= int32_t(i) ||
        vfs_tree_add(tree, &fields, iso_entry_name(image, &e), e.parent) != int32_t(i)) {
      vfs_tree_free(&tree);
      return nullptr;
    }
  }
  return tree;
}

// The listing, built on first use with the boot folder; null (and the
// error text set) when the image has none.
const vfs_tree* listing(vfs_fs* fs) {
  iso_fs* f = as_iso(fs);
  if (f->tree) return f->tree;
  if (!f->image || f->packed || f->tree_failed) {
    errno = ENOENT;
    return nullptr;
  }
  if (!iso_load_listing(f->image, 1)) {
    f->tree_failed = 1;
    vfs_fs_set_error(fs, L"no session of the image could be listed");
    errno = EIO;
    return nullptr;
  }
  if (const char* problem = iso_listing_problem(f->image)) vfs_fs_set_error(fs, L"%s", problem);
  f->tree = tree_from_entries(f->image, fs->stat_layout);
  if (!f->tree) {
    f->tree_failed = 1;
    errno = ENOMEM;
  }
  return f->tree;
}

// A path as the listing takes it. The driver's paths separate with '\\'
// (and '/'); a stat-layout listing (Rock Ridge) splits at '/' only, and its
// names never hold '\\' (such names are not listed), so every one is a
// separator.
std::wstring listing_path(const vfs_fs* fs, const wchar_t* path) {
  std::wstring out(path ? path : L"");
  if (fs->stat_layout == VFS_LAYOUT_STAT)
    for (wchar_t& c : out)
      if (c == L'\\') c = L'/';
  return out;
}

iso_fs* new_record(vfs_context* context, vfs_fs* parent) {
  iso_fs* f = static_cast<iso_fs*>(calloc(1, sizeof(iso_fs)));
  if (!f) return nullptr;
  vfs_fs_init(f, nullptr);
  f->context = context;
  f->parent = parent;
  f->type = &g_isoFsType;
  f->stat_layout = VFS_LAYOUT_DOS;
  f->unit = 2048;
  return f;
}

void free_record(iso_fs* f) {
  if (f->image) iso_image_close(&f->image);
  vfs_tree_free(&f->tree);
  vfs_fs_free(f);
}

iso_image* read_image(vfs_fs* fs, vfs_file* file) {
  vfs_io_callbacks io;
  vfs_fill_io_callbacks(&io, file->fs);
  const char* why = nullptr;
  iso_image* image = iso_image_open(file, &io, g_isoPreferJoliet, &why);
  if (!image && why) vfs_fs_set_error(fs, L"%s", why);
  // Rock Ridge names are exact, and its modes, owners and links want the
  // stat layout.
  if (image && iso_image_rock_ridge(image)) fs->stat_layout = VFS_LAYOUT_STAT;
  return image;
}

// ---- member files ------------------------------------------------------------

struct iso_member : vfs_file {
  vfs_entry_fields entry;
  const char* link;  // a symbolic link's target (in the image's listing), or null
};

int member_stat(vfs_file* file, vfs_entry* out) {
  iso_member* m = static_cast<iso_member*>(file);
  static_cast<vfs_entry_fields&>(*out) = m->entry;
  vfs_copy_name(out->name, VFS_MAX_NAME, file->name);
  return 0;
}

uint64_t member_size(vfs_file* file) {
  return vfs_entry_size(file->fs->stat_layout, &static_cast<iso_member*>(file)->entry);
}

// A symbolic link of a Rock Ridge image: its target, so that a copy into a
// disk folder makes the link again.
long member_link_target(vfs_file* file, char* out, size_t capacity) {
  iso_member* m = static_cast<iso_member*>(file);
  if (!m->link) return -1;
  const size_t n = strlen(m->link);
  if (n + 1 > capacity) return -1;
  memcpy(out, m->link, n + 1);
  return long(n);
}

constexpr vfs_file_ops make_member_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.stat = member_stat;
  o.get_size = member_size;
  o.link_target = member_link_target;
  return o;
}
const vfs_file_ops kMemberOps = make_member_ops();

// ---- packing -----------------------------------------------------------------

struct pack_run {
  iso_fs* fs;
  vfs_fs* source;
  vfs_copy_job* job;
};

int before_file(const wchar_t* source_path, const wchar_t* target_path, uint64_t size, void* user) {
  pack_run* run = static_cast<pack_run*>(user);
  vfs_copy_options& o = run->job->options;
  if (!o.before_copy) return 1;
  return o.before_copy(run->source, run->fs, source_path, target_path, size, o.user);
}

int progress(uint64_t chunk, uint64_t done, uint64_t total, const wchar_t*, const wchar_t*,
             void* user) {
  pack_run* run = static_cast<pack_run*>(user);
  vfs_copy_options& o = run->job->options;
  return o.progress ? o.progress(chunk, done, total, o.user) : 1;
}

// An ISO 9660 image holds no symbolic links: a link to a file is stored as
// that file, announced by the file's size (not its text's length); a link
// to a folder or to nothing cannot be stored, and the pack fails naming it.
bool announce_links(vfs_fs* fs, vfs_fs* source, const wchar_t* source_dir, const vfs_tree* tree,
                    iso_source_node* nodes) {
  if (tree->layout != VFS_LAYOUT_STAT) return true;
  const wchar_t sep = vfs_fs_separator(source);
  auto entry = std::make_unique<vfs_entry>();
  for (size_t i = 0; i < tree->count; ++i) {
    if ((tree->nodes[i].st.mode & VFS_MODE_TYPE_MASK) != VFS_MODE_LINK) continue;
    std::wstring path;
    if (!vfs_path_join(&path, source_dir ? source_dir : L"",
                       vfs_tree_path(tree, static_cast<int32_t>(i), sep).c_str(), sep)) {
      vfs_fs_set_error(fs, L"The path of %ls is too long", vfs_tree_name(tree, int32_t(i)));
      return false;
    }
    // The file system's stat follows the link; one that leads nowhere is
    // reported as the link itself.
    if (source->type->stat(source, path.c_str(), entry.get()) != 0 ||
        (source->stat_layout == VFS_LAYOUT_STAT &&
         (entry->st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_LINK)) {
      vfs_fs_set_error(fs, L"the link %ls leads nowhere", path.c_str());
      return false;
    }
    if (vfs_entry_is_dir(source->stat_layout, entry.get())) {
      vfs_fs_set_error(fs, L"the link %ls leads to a folder, and an ISO image holds no links",
                       path.c_str());
      return false;
    }
    nodes[i].size = vfs_entry_size(source->stat_layout, entry.get());
  }
  return true;
}

void failure(int kind, const wchar_t* source_path, void* user) {
  pack_run* run = static_cast<pack_run*>(user);
  const vfs_pack_options* options = run->fs->options;
  if (options && options->error) options->error(kind, source_path, 0, options->user);
}

// The volume identifier of an image written to `path` without a label: its
// name up to the first dot ("setup.cd.iso" gives "setup").
std::wstring default_volume_id(const wchar_t* path, wchar_t separator) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (vfs_is_separator(*p, separator)) name = p + 1;
  const wchar_t* dot = wcschr(name, L'.');
  return dot ? std::wstring(name, dot) : std::wstring(name);
}

// A failed pack leaves no image: the container is discarded at detach
// (a file written beside its target is dropped, the target stays as it was).
void abandon_image(iso_fs* f) { f->pack_failed = 1; }

}  // namespace

vfs_fs* iso_fs_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                    void* options) {
  if (!parent) parent = context->root;
  vfs_file* container = parent->type->open_file(parent, path, mode, nullptr);
  if (!container) return nullptr;
  iso_fs* f = new_record(context, parent);
  if (!f || vfs_fs_set_root_path(f, path) != 0) {
    if (f) vfs_fs_free(f);
    vfs_file_close_value(container);
    errno = ENOMEM;
    return nullptr;
  }
  if (mode & VFS_MODE_EXISTING) {
    f->image = read_image(f, container);
    if (!f->image) {
      vfs_fs_free(f);
      vfs_file_close_value(container);
      errno = EINVAL;
      return nullptr;
    }
  }
  f->container = container;
  f->options = static_cast<const vfs_pack_options*>(options);
  return f;
}

int iso_fs_abandon(vfs_fs* fs) {
  iso_fs* f = as_iso(fs);
  if (f->image && !f->packed) return -1;
  abandon_image(f);
  return 0;
}

vfs_fs* iso_fs_open_on_file(vfs_file* file) {
  iso_fs* f = new_record(file->fs->context, file->fs);
  if (!f) return nullptr;
  f->image = read_image(f, file);
  if (!f->image || vfs_fs_set_root_path(f, file->name) != 0) {
    free_record(f);
    return nullptr;
  }
  f->container = file;
  f->total_size = iso_image_size(f->image);
  return f;
}

namespace {

vfs_file* iso_fs_detach(vfs_fs** fs) {
  iso_fs* f = as_iso(*fs);
  vfs_file* container = archive_writer_container(f, f->container, !f->pack_failed);
  free_record(f);
  *fs = nullptr;
  return container;
}

int iso_fs_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  if (!path || !*path) return vfs_fs_stat_root(fs, out);
  return vfs_tree_stat(listing(fs), listing_path(fs, path).c_str(), out);
}

vfs_finder* iso_fs_find_first(vfs_fs* fs, const wchar_t* path) {
  const vfs_tree* tree = listing(fs);
  return tree ? vfs_tree_find_first(fs, tree, path ? listing_path(fs, path).c_str() : nullptr)
              : nullptr;
}

int iso_fs_volume_label(vfs_fs* fs, wchar_t* buffer, size_t capacity) {
  iso_fs* f = as_iso(fs);
  vfs_copy_name(buffer, capacity, f->image && !f->packed ? iso_volume_label(f->image) : L"");
  return 1;
}

int iso_fs_disk_space(vfs_fs* fs, uint64_t* total, uint64_t* free_bytes, uint64_t* dirs,
                      uint64_t* files) {
  if (total) *total = fs->total_size;
  if (free_bytes) *free_bytes = 0;
  if (dirs || files) {
    vfs_tree_totals totals{};
    if (const vfs_tree* tree = listing(fs)) vfs_tree_compute_totals(tree, &totals);
    if (dirs) *dirs = totals.directories;
    if (files) *files = totals.files;
  }
  return 0;
}

wchar_t** iso_fs_info_text(vfs_fs* fs) {
  iso_fs* f = as_iso(fs);
  if (!listing(fs)) return nullptr;
  return iso_image_info_text(f->image);
}

vfs_file* iso_fs_open_file(vfs_fs* fs, const wchar_t* path, uint32_t, const vfs_entry*) {
  iso_fs* f = as_iso(fs);
  const vfs_tree* tree = listing(fs);
  int32_t index = tree && path ? vfs_tree_find(tree, listing_path(fs, path).c_str()) : -1;
  const char* why = nullptr;
  iso_file_state* state = index >= 0 ? iso_file_open_entry(f->image, index, &why) : nullptr;
  if (!state) {
    errno = index < 0                                                ? ENOENT
            : vfs_entry_is_dir(fs->stat_layout, &tree->nodes[index]) ? EISDIR
                                                                     : ENOTSUP;
    if (index >= 0 && why) vfs_fs_set_error(fs, L"%ls: %s", path, why);
    return nullptr;
  }
  // The name as given, with '\\' for every separator.
  std::wstring name(path);
  for (wchar_t& c : name)
    if (c == L'/') c = L'\\';
  iso_member* m =
      static_cast<iso_member*>(vfs_file_alloc(sizeof(iso_member), fs, &kMemberOps, name.c_str()));
  if (!m) {
    vfs_io_callbacks table;
    iso_file_callbacks_init(f->image, &table);
    table.close(table.opaque, state);
    errno = ENOMEM;
    return nullptr;
  }
  iso_file_callbacks_init(f->image, m->io);
  m->io->open = nullptr;
  m->stream = state;
  m->entry = tree->nodes[index];
  size_t count = 0;
  m->link = iso_entry_link(f->image, iso_entries(f->image, &count) + index);
  return m;
}

}  // namespace

int iso_fs_pack(vfs_fs* fs, vfs_fs* source, const wchar_t* source_dir, const vfs_tree* tree,
                vfs_copy_job* job) {
  iso_fs* f = as_iso(fs);
  if (f->image || f->packed || f->pack_failed || !f->container) {
    vfs_fs_set_error(fs, L"an image is written only into a new file");
    return 0;
  }
  iso_source_node* nodes = iso_source_from_tree(tree);
  if (!nodes) {
    vfs_fs_set_error(fs, L"nothing to write");
    abandon_image(f);
    return 0;
  }
  if (!announce_links(fs, source, source_dir, tree, nodes)) {
    free(nodes);
    abandon_image(f);
    return 0;
  }
  uint64_t total_bytes = 0;
  for (size_t i = 0; i < tree->count; ++i) total_bytes += nodes[i].size;
  // The image holds at least the files' bytes: asking for the room first
  // fails a full disk before anything is written.
  if (f->container->ops->set_size && f->container->ops->set_size(f->container, total_bytes)) {
    vfs_fs_set_error(fs, L"no room for %llu bytes", (unsigned long long)total_bytes);
    free(nodes);
    abandon_image(f);
    return 0;
  }
  const vfs_pack_options* o = f->options;
  pack_run run{f, source, job};
  std::wstring volume =
      o && o->label ? std::wstring(o->label)
                    : default_volume_id(f->root_path, f->parent ? vfs_fs_separator(f->parent) : 0);
  char* comment = o && o->comment ? wide_to_narrow_dup(o->comment) : nullptr;
  iso_write_params p{};
  p.volume_id = volume.c_str();
  p.application_id = o && o->application ? o->application : L"vemrol";
  p.preparer_id = o && o->creator ? o->creator : nullptr;
  p.created = p.modified = time(nullptr);
  p.source_root = source_dir && *source_dir ? source_dir : nullptr;
  p.source_separator = vfs_fs_separator(source);
  p.tree = nodes;
  p.node_count = tree->count;
  p.comment = comment;
  p.block_size = 2048;
  p.iso = 1;
  p.joliet = o && o->option ? 0 : 1;
  p.before_file = before_file;
  p.progress = progress;
  p.failure = failure;
  p.user = &run;
  iso_sort_tree(nodes, tree->count);
  vfs_io_callbacks output, input;
  vfs_fill_io_callbacks(&output, f->container->fs);
  vfs_fill_io_callbacks(&input, source);
  iso_image* result = iso_write_image(f->container, &output, &input, &p);
  free(comment);
  free(nodes);
  if (!result) {
    vfs_fs_set_error(fs, L"%ls", p.error);
    abandon_image(f);
    return 0;
  }
  f->image = result;
  f->packed = 1;
  return 1;
}

namespace {

constexpr vfs_fs_type make_iso_type() {
  vfs_fs_type t = vfs_default_type();
  t.caps = 0x71;
  t.name = L"iso";
  t.extension = L"iso";
  t.separator = L'\\';
  t.separator_flag = 0;
  t.open = iso_fs_open;
  t.open_on_file = iso_fs_open_on_file;
  t.detach = iso_fs_detach;
  t.stat = iso_fs_stat;
  t.get_info_text = iso_fs_info_text;
  t.find_first = iso_fs_find_first;
  t.get_volume_label = iso_fs_volume_label;
  t.get_disk_space = iso_fs_disk_space;
  t.pack = iso_fs_pack;
  t.open_file = iso_fs_open_file;
  return t;
}

}  // namespace

const vfs_fs_type g_isoFsType = make_iso_type();
