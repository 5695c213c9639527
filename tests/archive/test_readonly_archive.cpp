// The shared operations of the read-only archive drivers, through a small
// driver of their kind: its "container" is a text file of lines
// "path=content", listed once and read from memory.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <map>
#include <string>

#include "archive/readonly_archive.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_tree.h"
#include "platform/fsname.h"

using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

struct line_archive {
  std::map<std::wstring, std::string> members;
  int loads = 0;
};

struct member_stream {
  std::string data;
  size_t at = 0;
};

line_archive* handle_of(ro_archive* a) { return static_cast<line_archive*>(a->handle); }

int load_listing(ro_archive* a) {
  line_archive* h = handle_of(a);
  ++h->loads;
  int32_t previous = -1;
  uint64_t ordinal = 0;
  for (const auto& [path, data] : h->members) {
    vfs_entry e{};
    e.dos.attrib = path.back() == L'/' ? VFS_ATTR_DIRECTORY : VFS_ATTR_ARCHIVE;
    e.dos.size = data.size();
    wcscpy(e.name, path.c_str());
    int32_t node = vfs_tree_add_path(a->tree, &e);
    if (node < 0) continue;
    EXPECT_NE(previous, node);
    previous = node;
    if (!(e.dos.attrib & VFS_ATTR_DIRECTORY)) a->total_size += data.size();
    if (ro_archive_set_locator(a, node, ++ordinal) != 0) return -1;
  }
  return 0;
}

void* member_open(void* opaque, const wchar_t* path, uint32_t) {
  auto* h = static_cast<line_archive*>(opaque);
  auto it = h->members.find(path);
  if (it == h->members.end()) return nullptr;
  return new member_stream{it->second, 0};
}
size_t member_read(void*, void* stream, void* buffer, size_t count) {
  auto* s = static_cast<member_stream*>(stream);
  size_t n = std::min(count, s->data.size() - s->at);
  memcpy(buffer, s->data.data() + s->at, n);
  s->at += n;
  return n;
}
int64_t member_tell(void*, void* stream) {
  return static_cast<int64_t>(static_cast<member_stream*>(stream)->at);
}
int member_seek(void*, void* stream, int64_t offset, int origin) {
  auto* s = static_cast<member_stream*>(stream);
  int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(s->at)
                                               : static_cast<int64_t>(s->data.size());
  if (base + offset < 0) return -1;
  s->at = std::min(static_cast<size_t>(base + offset), s->data.size());
  return 0;
}
int member_close(void*, void* stream) {
  delete static_cast<member_stream*>(stream);
  return 0;
}

void member_table(ro_archive* a, vfs_io_callbacks* out) {
  *out = vfs_io_callbacks{member_open, member_read, nullptr, member_tell, member_seek,
                          member_close, nullptr, a->handle};
}

void close_handle(ro_archive* a) { delete handle_of(a); }

uint64_t member_size(vfs_file* f) { return static_cast<member_stream*>(f->stream)->data.size(); }

constexpr vfs_file_ops make_member_ops() {
  vfs_file_ops o = ro_member_file_ops();
  o.get_size = member_size;
  return o;
}
const vfs_file_ops g_memberOps = make_member_ops();
const ro_archive_ops g_lineOps = {load_listing, member_table, nullptr, close_handle, &g_memberOps};

extern const vfs_fs_type g_lineFsType;

// Reads the container whole and keeps its lines; a container without '='
// is not of this kind.
vfs_fs* line_open_on_file(vfs_file* file) {
  std::string text(4096, '\0');
  text.resize(file->ops->read(file, text.data(), text.size()));
  if (text.find('=') == std::string::npos) return nullptr;
  ro_archive* a = ro_archive_new(sizeof(ro_archive), file, &g_lineFsType, &g_lineOps,
                                 VFS_LAYOUT_DOS);
  if (!a) return nullptr;
  auto* h = new line_archive;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    size_t eq = line.find('=');
    if (eq != std::string::npos)
      h->members[pvx_name_from_native(line.substr(0, eq).c_str())] = line.substr(eq + 1);
    at = end + 1;
  }
  a->handle = h;
  return a;
}

vfs_fs* line_open(vfs_context* context, vfs_fs* parent, const wchar_t* path, uint32_t mode,
                  void*) {
  return ro_archive_open_path(context, parent, path, mode, line_open_on_file);
}

constexpr vfs_fs_type make_line_type() {
  vfs_fs_type t = ro_archive_type();
  t.name = L"lines";
  t.open = line_open;
  t.open_on_file = line_open_on_file;
  return t;
}
const vfs_fs_type g_lineFsType = make_line_type();

int print(vfs_file* f, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = f->ops->vprintf(f, format, args);
  va_end(args);
  return n;
}

class ReadOnlyArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.file("a.lines"), "docs/readme.txt=hello\ndocs/sub/=\ntop.bin=0123456789\n");
    context_ = vfs_context_create(nullptr);
    ASSERT_NE(context_, nullptr);
    fs_ = g_lineFsType.open(context_, nullptr, dir_.wfile("a.lines").c_str(),
                            VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(fs_, nullptr);
  }
  void TearDown() override {
    if (fs_) fs_->type->release(&fs_);
    vfs_context_destroy(&context_);
  }
  int loads() { return handle_of(static_cast<ro_archive*>(fs_))->loads; }

  TempDir dir_;
  vfs_context* context_ = nullptr;
  vfs_fs* fs_ = nullptr;
};

TEST_F(ReadOnlyArchive, EmptyPathIsTheContainerAsAFolder) {
  vfs_entry e{};
  ASSERT_EQ(0, fs_->type->stat(fs_, L"", &e));
  EXPECT_TRUE(e.dos.attrib & VFS_ATTR_DIRECTORY);
  ASSERT_EQ(0, fs_->type->stat(fs_, nullptr, nullptr));
  EXPECT_EQ(0, loads()) << "the container's own entry needs no listing";
}

// Whichever of stat, find-first, disk space or open_file comes first loads
// the listing; none reads the container again.
TEST_F(ReadOnlyArchive, ListingIsLoadedOnceByWhicheverCallComesFirst) {
  using call = void (*)(vfs_fs*);
  const std::pair<const char*, call> firsts[] = {
      {"stat", [](vfs_fs* fs) { fs->type->stat(fs, L"top.bin", nullptr); }},
      {"find_first",
       [](vfs_fs* fs) {
         vfs_finder* f = fs->type->find_first(fs, L"");
         if (f) f->close(&f);
       }},
      {"disk space", [](vfs_fs* fs) { fs->type->get_disk_space(fs, nullptr, nullptr, nullptr, nullptr); }},
      {"open_file",
       [](vfs_fs* fs) {
         vfs_file* f = fs->type->open_file(fs, L"top.bin", VFS_MODE_READ_EXISTING, nullptr);
         if (f) f->ops->close(&f);
       }},
  };
  for (const auto& [name, first] : firsts) {
    SCOPED_TRACE(name);
    fs_->type->release(&fs_);
    fs_ = g_lineFsType.open(context_, nullptr, dir_.wfile("a.lines").c_str(),
                            VFS_MODE_READ_EXISTING, nullptr);
    ASSERT_NE(fs_, nullptr);
    first(fs_);
    EXPECT_EQ(1, loads());
    for (const auto& [other, again] : firsts) again(fs_);
    EXPECT_EQ(1, loads());
  }
}

TEST_F(ReadOnlyArchive, StatListAndTotalsFromTheTree) {
  vfs_entry e{};
  ASSERT_EQ(0, fs_->type->stat(fs_, L"docs\\readme.txt", &e));
  EXPECT_EQ(5u, e.dos.size);
  ASSERT_EQ(0, fs_->type->stat(fs_, L"DOCS", &e)) << "the DOS layout ignores case";
  EXPECT_TRUE(e.dos.attrib & VFS_ATTR_DIRECTORY);
  EXPECT_EQ(-1, fs_->type->stat(fs_, L"nothing", &e));

  vfs_finder* f = fs_->type->find_first(fs_, L"docs");
  ASSERT_NE(f, nullptr);
  std::map<std::wstring, uint64_t> seen;
  while (f->next(f, &e) == 0) seen[e.name] = e.dos.size;
  f->close(&f);
  EXPECT_EQ((std::map<std::wstring, uint64_t>{{L"readme.txt", 5}, {L"sub", 0}}), seen);
  EXPECT_EQ(nullptr, fs_->type->find_first(fs_, L"nothing"));

  uint64_t total = 0, free_bytes = 1, dirs = 0, files = 0;
  EXPECT_EQ(0, fs_->type->get_disk_space(fs_, &total, &free_bytes, &dirs, &files));
  EXPECT_EQ(15u, total);
  EXPECT_EQ(0u, free_bytes);
  EXPECT_EQ(2u, dirs);
  EXPECT_EQ(2u, files);

  auto* a = static_cast<ro_archive*>(fs_);
  int32_t top = vfs_tree_find(a->tree, L"top.bin");
  EXPECT_EQ(3u, ro_archive_locator(a, top));
  EXPECT_EQ(0u, ro_archive_locator(a, 100000));
}

TEST_F(ReadOnlyArchive, MembersAreReadOnly) {
  vfs_file* f = fs_->type->open_file(fs_, L"top.bin", VFS_MODE_READ_EXISTING, nullptr);
  ASSERT_NE(f, nullptr);
  char data[32] = {};
  EXPECT_EQ(10u, f->ops->read(f, data, sizeof data));
  EXPECT_STREQ("0123456789", data);
  EXPECT_EQ(0, f->ops->seek(f, 4, 0));
  uint64_t at = 0;
  f->ops->tell(f, &at);
  EXPECT_EQ(4u, at);
  EXPECT_EQ(nullptr, f->ops->write);
  EXPECT_EQ(-1, print(f, L"%d", 5));
  EXPECT_EQ(-1, f->ops->set_time(f, 0));
  wchar_t name[32];
  f->ops->get_name(f, name, 32);
  EXPECT_STREQ(L"top.bin", name);
  f->ops->close(&f);

  for (uint32_t mode : {VFS_MODE_UPDATE, VFS_MODE_NEW, VFS_MODE_WRITE})
    EXPECT_EQ(nullptr, fs_->type->open_file(fs_, L"top.bin", mode, nullptr)) << mode;
  EXPECT_EQ(nullptr, fs_->type->open_file(fs_, L"missing", VFS_MODE_READ_EXISTING, nullptr));
  EXPECT_EQ(nullptr, fs_->type->open_file(fs_, L"docs", VFS_MODE_READ_EXISTING, nullptr));
  EXPECT_EQ(-1, fs_->type->mkdir(fs_, L"new", 0));
  EXPECT_EQ(-1, fs_->type->remove(fs_, L"top.bin"));
  EXPECT_EQ(-1, fs_->type->rename(fs_, L"top.bin", L"x"));
  EXPECT_EQ(-1, fs_->type->set_mtime(fs_, L"top.bin", 0));
  EXPECT_EQ(1, fs_->type->is_read_only(fs_));
  EXPECT_EQ(1, fs_->type->check_integrity(fs_));
}

TEST_F(ReadOnlyArchive, OpenByPathNeedsAnExistingContainerOfItsKind) {
  EXPECT_EQ(nullptr, g_lineFsType.open(context_, nullptr, dir_.wfile("a.lines").c_str(),
                                       VFS_MODE_NEW, nullptr))
      << "these drivers never create a container";
  EXPECT_EQ(nullptr, g_lineFsType.open(context_, nullptr, dir_.wfile("none").c_str(),
                                       VFS_MODE_READ_EXISTING, nullptr));
  // Not of this kind: the container is opened, refused and closed again
  // (the sanitizer build would report it left open).
  write_file(dir_.file("other.txt"), "no members here");
  EXPECT_EQ(nullptr, g_lineFsType.open(context_, nullptr, dir_.wfile("other.txt").c_str(),
                                       VFS_MODE_READ_EXISTING, nullptr));
}

TEST_F(ReadOnlyArchive, WithoutAHandleNothingIsDelivered) {
  auto* a = static_cast<ro_archive*>(fs_);
  delete handle_of(a);
  a->handle = nullptr;
  EXPECT_EQ(-1, fs_->type->stat(fs_, L"top.bin", nullptr));
  EXPECT_EQ(nullptr, fs_->type->find_first(fs_, L""));
  EXPECT_EQ(nullptr, fs_->type->open_file(fs_, L"top.bin", VFS_MODE_READ_EXISTING, nullptr));
  uint64_t total = 1;
  EXPECT_EQ(0, fs_->type->get_disk_space(fs_, &total, nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, total);
}

}  // namespace
