// Directory handles and nesting, checked with a small container format of the
// test's own: a "box" file lists its members one a line after a first line
// "BOX" (or "ROBOX" for the read-only variant); a member ending in '/' is a
// folder, and "name<TAB>text" is a file whose content is the text with '|'
// read as a line break, so boxes can hold boxes. The driver counts every
// release and destruction, so that the references a handle holds along its
// chain can be checked exactly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_file.h"
#include "filesystem/vfs_fs.h"
#include "platform/fsname.h"

namespace {

// One entry of a box, stored in a map under its normalized path, such as "dir/y.txt". The name is
// only in the key, so box_stat has to cut it out of the path again.
struct Member {
  bool dir;
  std::string content;
};

// Derives from vfs_fs, so the callbacks cast the vfs_fs pointer they receive straight back to a
// BoxFs. `id` is the box's index in g_stats, `container` is the open file the box was read from,
// and `members` is a heap map. The box holds both until box_detach, which deletes the map and
// hands the container back.
struct BoxFs : vfs_fs {
  int id;
  vfs_file* container;
  std::map<std::wstring, Member>* members;
};

// Kept apart from the BoxFs because the tests read these values after the box itself has been
// deleted.
struct BoxStats {
  int releases = 0;
  bool destroyed = false;
};
// Indexed by BoxFs::id. Nothing here empties it between tests, so ids stay unique for the whole
// process, and a loop over it also covers the boxes that earlier tests opened.
std::vector<BoxStats> g_stats;
// Ids in the order box_detach ran. A test that compares the order clears it first, since
// destructions from earlier tests would otherwise still be listed.
std::vector<int> g_destroyOrder;

// A member file: its content in a heap buffer.
struct BoxFile : vfs_file {
  // Allocated with malloc by box_open_file as a copy of the member's content, and freed in
  // box_file_close.
  char* data;
  size_t size;
  // Never larger than `size`: reads clamp to what is left and seeks beyond the end are refused.
  size_t position;
};

// Clears the caller's pointer and frees the content before the file object, which holds the only
// pointer to it.
int64_t box_file_close(vfs_file** file) {
  auto* f = static_cast<BoxFile*>(*file);
  *file = nullptr;
  free(f->data);
  vfs_file_free(f);
  return 0;
}

size_t box_file_read(vfs_file* file, void* buffer, size_t count) {
  auto* f = static_cast<BoxFile*>(file);
  // At the end of the content this is 0, which stops the read loop in open_on_file_as. A 300-byte
  // member read in chunks of 256 gives 256, then 44, then 0.
  size_t n = std::min(count, f->size - f->position);
  memcpy(buffer, f->data + f->position, n);
  f->position += n;
  return n;
}

int box_file_seek(vfs_file* file, int64_t offset, int origin) {
  auto* f = static_cast<BoxFile*>(file);
  // Only absolute offsets are taken. An offset equal to the size is valid and makes the next read
  // return 0; anything larger would let `size - position` in box_file_read wrap around to a huge
  // count.
  if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > f->size) return -1;
  f->position = static_cast<size_t>(offset);
  return 0;
}

// Operations not set here stay null through the value initialization; a member file can be read,
// positioned and closed.
vfs_file_ops make_file_ops() {
  vfs_file_ops ops{};
  ops.close = box_file_close;
  ops.read = box_file_read;
  ops.seek = box_file_seek;
  return ops;
}
const vfs_file_ops kBoxFileOps = make_file_ops();

// Gives the form used as map key: '/' as separator and none at either end, so "\dir\sub\" becomes
// "dir/sub". Null, "" and "/" all become the empty string, which stands for the box's root.
// Doubled separators inside a path are kept.
std::wstring normalize(const wchar_t* path) {
  std::wstring p = path ? path : L"";
  for (auto& c : p)
    if (c == L'\\') c = L'/';
  while (!p.empty() && p.front() == L'/') p.erase(0, 1);
  while (!p.empty() && p.back() == L'/') p.pop_back();
  return p;
}

vfs_fs* box_open_on_file(vfs_file* file);
// Declared ahead because the open functions need the addresses of these tables, while the tables
// are built from functions defined further down.
extern const vfs_fs_type kBoxType;
extern const vfs_fs_type kReadOnlyBoxType;

// Reads the whole file, checks the first line and builds the member map. On success the new box
// keeps `file` as its container. On null the file is still open and still the caller's, so the
// caller has to close it.
vfs_fs* open_on_file_as(vfs_file* file, const vfs_fs_type* type) {
  std::string bytes;
  char chunk[256];
  size_t n;
  while ((n = file->ops->read(file, chunk, sizeof chunk)) > 0) bytes.append(chunk, n);
  // The line break is part of the match, so a first line such as "BOXES" is refused. Neither
  // variant accepts the other's files, as "ROBOX\n" does not begin with "BOX\n".
  std::string magic = type == &kBoxType ? "BOX\n" : "ROBOX\n";
  if (bytes.compare(0, magic.size(), magic) != 0) return nullptr;

  auto* members = new std::map<std::wstring, Member>;
  size_t at = magic.size();
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    // A last line without a line break runs to the end of the data; `at` then lands one past the
    // size and ends the loop.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    std::string content;
    size_t tab = line.find('\t');
    // Splits name from content at the first tab: "inner.box<TAB>BOX|z/|deep.txt" becomes the name
    // "inner.box" and the three lines "BOX", "z/" and "deep.txt", which is itself a valid box.
    if (tab != std::string::npos) {
      content = line.substr(tab + 1);
      for (auto& c : content)
        if (c == '|') c = '\n';
      line.resize(tab);
    }
    // Must be read before normalize, which strips the trailing '/' that marks a folder.
    bool dir = line.back() == '/';
    std::wstring name = normalize(pvx_name_from_native(line.c_str()).c_str());
    (*members)[name] = Member{dir, content};
    // Adds the folders above the member, so a box need not list them: "a/b/c" adds "a/b" and then
    // "a". The test for `cut > 0` keeps `cut - 1` from wrapping around.
    for (size_t cut = name.rfind(L'/'); cut != std::wstring::npos && cut > 0;
         cut = name.rfind(L'/', cut - 1)) {
      (*members)[name.substr(0, cut)] = Member{true, ""};
    }
  }

  auto* fs = new BoxFs{};
  vfs_fs_init(fs, nullptr);
  fs->context = file->fs->context;
  fs->parent = file->fs;
  fs->type = type;
  // Matches box_stat, which fills the `dos` part of the entry.
  fs->stat_layout = VFS_LAYOUT_DOS;
  // The container's name becomes the root path. For a nested box this is the path given to
  // box_open_file, hence "inner.box" in the reference test.
  vfs_fs_set_root_path(fs, file->name);
  // Taken before the slot is added, so the id is the index of the new slot: the first box gets 0
  // and then g_stats grows to 1.
  fs->id = static_cast<int>(g_stats.size());
  g_stats.emplace_back();
  fs->container = file;
  fs->members = members;
  return fs;
}

// The open_on_file callback has no parameter for the type, so each variant needs a function of its
// own that supplies it.
vfs_fs* box_open_on_file(vfs_file* file) { return open_on_file_as(file, &kBoxType); }
vfs_fs* ro_box_open_on_file(vfs_file* file) { return open_on_file_as(file, &kReadOnlyBoxType); }

// Opens the container through the parent's own driver, which is how a box inside a box works: the
// parent may be the disk or another box.
vfs_fs* open_as(vfs_fs* parent, const wchar_t* path, const vfs_fs_type* type) {
  if (!parent) return nullptr;
  vfs_file* file = parent->type->open_file(parent, path, VFS_MODE_READ_EXISTING, nullptr);
  if (!file) return nullptr;
  vfs_fs* fs = open_on_file_as(file, type);
  // The file was not a box of this type, so it was not taken over and has to be closed here.
  if (!fs) file->ops->close(&file);
  return fs;
}
// The context argument is not used; the new box takes its context from the file system of the
// container file.
vfs_fs* box_open(vfs_context*, vfs_fs* parent, const wchar_t* path, uint32_t, void*) {
  return open_as(parent, path, &kBoxType);
}
vfs_fs* ro_box_open(vfs_context*, vfs_fs* parent, const wchar_t* path, uint32_t, void*) {
  return open_as(parent, path, &kReadOnlyBoxType);
}

int64_t box_release(vfs_fs** fs) {
  // Counted first: the last release ends in box_detach, which deletes the box, and its id could no
  // longer be read afterwards.
  g_stats[static_cast<BoxFs*>(*fs)->id].releases++;
  return vfs_fs_release(fs);
}

// Deletes the box but returns its container file still open, leaving the caller to deal with it.
// The statistics are recorded while the id is still readable.
vfs_file* box_detach(vfs_fs** fs) {
  auto* box = static_cast<BoxFs*>(*fs);
  *fs = nullptr;
  g_stats[box->id].destroyed = true;
  g_destroyOrder.push_back(box->id);
  vfs_file* container = box->container;
  delete box->members;
  vfs_fs_set_root_path(box, nullptr);  // the common part's own strings
  vfs_fs_clear_error(box);
  delete box;
  return container;
}

// Returns 0 for a known path and -1 for an unknown one. The empty path is the root, which has no
// map entry and is reported as a folder. `out` may be null when only existence matters.
int box_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out) {
  auto* box = static_cast<BoxFs*>(fs);
  std::wstring p = normalize(path);
  Member member{true, ""};
  if (!p.empty()) {
    auto it = box->members->find(p);
    if (it == box->members->end()) return -1;
    member = it->second;
  }
  if (out) {
    memset(out, 0, sizeof *out);
    out->dos.attrib = member.dir ? VFS_ATTR_DIRECTORY : VFS_ATTR_ARCHIVE;
    out->dos.size = member.content.size();
    // The part after the last '/': "dir/y.txt" gives "y.txt", a top-level name stays whole, and
    // the root gives an empty name.
    std::wstring name = p.substr(p.rfind(L'/') == std::wstring::npos ? 0 : p.rfind(L'/') + 1);
    wcscpy(out->name, name.c_str());
  }
  return 0;
}

vfs_file* box_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry*) {
  auto* box = static_cast<BoxFs*>(fs);
  auto it = box->members->find(normalize(path));
  // Refuses writing or creating, unknown names and folders. The end check has to come before
  // `it->second` is read.
  if (mode != VFS_MODE_READ_EXISTING || it == box->members->end() || it->second.dir) return nullptr;
  auto* f = static_cast<BoxFile*>(vfs_file_alloc(sizeof(BoxFile), fs, &kBoxFileOps, path));
  f->size = it->second.content.size();
  // The extra byte keeps the request above zero for an empty member, since malloc(0) may return
  // null.
  f->data = static_cast<char*>(malloc(f->size + 1));
  memcpy(f->data, it->second.content.data(), f->size);
  f->position = 0;
  return f;
}

// The variants share all their callbacks except the open functions, which choose the expected
// first line, and is_read_only, which answers 1 or 0.
vfs_fs_type make_box_type(bool read_only) {
  vfs_fs_type t{};
  t.name = read_only ? L"robox" : L"box";
  t.extension = L"box";
  t.separator = L'\\';
  t.open = read_only ? ro_box_open : box_open;
  t.release = box_release;
  t.open_on_file = read_only ? ro_box_open_on_file : box_open_on_file;
  t.detach = box_detach;
  t.is_read_only = read_only ? stub_return_one<int, vfs_fs*> : stub_return_zero<int, vfs_fs*>;
  t.stat = box_stat;
  t.open_file = box_open_file;
  return t;
}
const vfs_fs_type kBoxType = make_box_type(false);
const vfs_fs_type kReadOnlyBoxType = make_box_type(true);

// Ends with null, so `kDrivers + 3` is an empty driver list; ChangeEntersArchivesByDriver relies
// on that. Adding a driver means adjusting that offset.
const vfs_fs_type* const kDrivers[] = {&g_hostFsType, &kBoxType, &kReadOnlyBoxType, nullptr};

// Valid for boxes only, since the cast is unchecked. Call it before an action that may destroy the
// box, then use the id with g_stats.
int id_of(vfs_fs* fs) { return static_cast<BoxFs*>(fs)->id; }

class DirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"data", "data/sub", "other"})
      ASSERT_EQ(mkdir(tmp.file(folder).c_str(), 0700), 0);
    // a.box holds a folder, a file in it, and a second box whose lines are written with '|'. That
    // gives a chain of three file systems: inner.box, a.box, disk.
    pvx_test::write_file(tmp.file("data/a.box"),
                         "BOX\ndir/\ndir/y.txt\tY\ninner.box\tBOX|z/|deep.txt\n");
    pvx_test::write_file(tmp.file("data/ro.box"), "ROBOX\nin/\n");
    pvx_test::write_file(tmp.file("data/plain.txt"), "just text\n");
    pvx_test::write_file(tmp.file("data/sub/keep"), "");
    pvx_test::write_file(tmp.file("other/keep"), "");
    context = vfs_context_create(nullptr);
    ASSERT_NE(context, nullptr);
    // The baseline that TearDown compares with, so a handle leaking or dropping a reference on the
    // root fails whichever test did it.
    root_refs = context->root->ref_count;
  }
  void TearDown() override {
    // Handles never add to nor take from the root's count.
    EXPECT_EQ(context->root->ref_count, root_refs);
    vfs_context_destroy(&context);
  }

  std::wstring at(const std::string& relative) const { return tmp.wfile(relative); }

  // Opens a path below the temporary folder with all drivers. `name` receives the part left over
  // when the path ends in a file, and is left alone when opening fails.
  vfs_dir* open(const std::string& relative, std::wstring* name = nullptr) {
    wchar_t buffer[VFS_MAX_NAME];
    vfs_dir* dir = vfs_dir_open_path(context, at(relative).c_str(), kDrivers, buffer, VFS_MAX_NAME);
    if (dir && name) *name = buffer;
    return dir;
  }

  static std::wstring full(const vfs_dir* dir) {
    wchar_t out[VFS_MAX_PATH];
    return vfs_dir_full_path(dir, out, VFS_MAX_PATH, L'/') ? out : L"<none>";
  }

  pvx_test::TempDir tmp;
  vfs_context* context = nullptr;
  int64_t root_refs = 0;
};

TEST_F(DirTest, EntersAnArchiveAndLeavesItWithDotDot) {
  std::wstring name;
  vfs_dir* dir = open("data/a.box/dir", &name);
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->fs->type, &kBoxType);
  EXPECT_STREQ(dir->path, L"dir");
  EXPECT_EQ(name, L"");
  EXPECT_EQ(dir->fs->parent, context->root);
  EXPECT_EQ(dir->fs->ref_count, 1);
  EXPECT_EQ(full(dir), at("data/a.box/dir"));
  // Read now because the second ".." below destroys the box.
  int box = id_of(dir->fs);

  wchar_t left[VFS_MAX_NAME];
  ASSERT_EQ(vfs_dir_change(dir, L"..", left, VFS_MAX_NAME, kDrivers), 1);
  EXPECT_STREQ(dir->path, L"");
  EXPECT_STREQ(left, L"dir");
  // The handle is now at the box's root but still inside it, so the box has to stay alive.
  EXPECT_FALSE(g_stats[box].destroyed);

  // At the archive's root ".." goes back to the disk, onto the archive file.
  ASSERT_EQ(vfs_dir_change(dir, L"..", left, VFS_MAX_NAME, kDrivers), 1);
  EXPECT_EQ(dir->fs, context->root);
  EXPECT_EQ(std::wstring(dir->path), at("data"));
  EXPECT_STREQ(left, L"a.box");
  EXPECT_TRUE(g_stats[box].destroyed);

  ASSERT_EQ(vfs_dir_change(dir, L"..", left, VFS_MAX_NAME, kDrivers), 1);
  EXPECT_EQ(std::wstring(dir->path), tmp.wpath());
  EXPECT_STREQ(left, L"data");
  vfs_dir_close(&dir);
  EXPECT_EQ(dir, nullptr);
}

TEST_F(DirTest, HandlesHoldOneReferenceOnEachFileSystemOfTheChain) {
  vfs_dir* dir = open("data/a.box/inner.box/z");
  ASSERT_NE(dir, nullptr);
  vfs_fs* inner = dir->fs;
  vfs_fs* outer = inner->parent;
  ASSERT_EQ(outer->type, &kBoxType);
  EXPECT_EQ(outer->parent, context->root);
  EXPECT_EQ(std::wstring(inner->root_path), L"inner.box");
  EXPECT_EQ(full(dir), at("data/a.box/inner.box/z"));
  // Kept as numbers because both boxes are gone when the final counts are checked.
  int i = id_of(inner), o = id_of(outer);
  EXPECT_EQ(inner->ref_count, 1);
  EXPECT_EQ(outer->ref_count, 1);

  vfs_dir* copy = vfs_dir_clone(dir);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->fs, inner);
  EXPECT_STREQ(copy->path, L"z");
  // A clone takes a reference on the outer box too, not just on the one it points into; otherwise
  // closing one handle could remove the parent under the other.
  EXPECT_EQ(inner->ref_count, 2);
  EXPECT_EQ(outer->ref_count, 2);

  vfs_dir_close(&copy);
  EXPECT_EQ(g_stats[i].releases, 1);
  EXPECT_EQ(g_stats[o].releases, 1);
  EXPECT_EQ(inner->ref_count, 1);
  EXPECT_EQ(outer->ref_count, 1);

  g_destroyOrder.clear();
  vfs_dir_close(&dir);
  // One release from the copy and one from the original handle, on both levels.
  EXPECT_EQ(g_stats[i].releases, 2);
  EXPECT_EQ(g_stats[o].releases, 2);
  EXPECT_EQ(g_destroyOrder, (std::vector<int>{i, o}));  // innermost first
}

TEST_F(DirTest, OpeningAPathEndingInAPlainFileGivesTheFolderAndTheName) {
  struct Case {
    const char* path;
    bool nested;
    const wchar_t* folder;  // relative to the temporary folder, or inside the box
    const wchar_t* name;
  } cases[] = {
      {"data/plain.txt", false, L"data", L"plain.txt"},
      {"data/a.box/dir/y.txt", true, L"dir", L"y.txt"},
      {"data/sub/", false, L"data/sub", L""},
      {"data//sub", false, L"data/sub", L""},
      {"data/a.box/../sub", false, L"data/sub", L""},
  };
  // The nested case compares the path inside the box; the others compare a full disk path.
  // "data/a.box/../sub" enters the box and leaves it again, so it also ends on the disk.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::wstring name;
    vfs_dir* dir = open(c.path, &name);
    ASSERT_NE(dir, nullptr);
    if (c.nested) {
      EXPECT_EQ(dir->fs->type, &kBoxType);
      EXPECT_EQ(std::wstring(dir->path), c.folder);
    } else {
      EXPECT_EQ(dir->fs, context->root);
      EXPECT_EQ(std::wstring(dir->path), tmp.wpath() + L"/" + c.folder);
    }
    EXPECT_EQ(name, c.name);
    vfs_dir_close(&dir);
  }
  // Every box opened on the way was released again.
  for (const BoxStats& s : g_stats) EXPECT_TRUE(s.destroyed);
}

TEST_F(DirTest, BadPathsOpenNothingAndLeaveNothingOpen) {
  // The name alone fills VFS_MAX_PATH, so the whole path exceeds it wherever the temporary folder
  // is.
  std::wstring too_long = tmp.wpath() + L"/" + std::wstring(VFS_MAX_PATH, L'x');
  const std::wstring bad[] = {
      at("missing/x"),
      at("data/a.box/missing"),
      at("data/a.box/inner.box/nothing/deeper"),
      at("data/plain.txt/more"),  // a file that no driver opened must be last
      too_long,
      L"relative/path",
      L"",
  };
  for (const std::wstring& path : bad) {
    // Only a label for failure messages, cut to 80 characters because of the overlong path.
    SCOPED_TRACE(std::string(path.begin(), path.begin() + std::min<size_t>(path.size(), 80)));
    wchar_t name[VFS_MAX_NAME];
    EXPECT_EQ(vfs_dir_open_path(context, path.c_str(), kDrivers, name, VFS_MAX_NAME), nullptr);
  }
  for (const BoxStats& s : g_stats) EXPECT_TRUE(s.destroyed);
  EXPECT_EQ(vfs_open_path(nullptr, at("data").c_str(), kDrivers, nullptr, nullptr), nullptr);
}

TEST_F(DirTest, ChangeEntersArchivesByDriverAndAbsolutePathsLeaveThem) {
  vfs_dir* dir = vfs_dir_dup(context->root, at("data").c_str());
  ASSERT_NE(dir, nullptr);
  wchar_t name[VFS_MAX_NAME];

  // Without drivers an archive is no folder; a failed change moves nothing.
  EXPECT_EQ(vfs_dir_change(dir, L"a.box", name, VFS_MAX_NAME, kDrivers + 3), 0);
  EXPECT_EQ(vfs_dir_change(dir, L"sub/missing", name, VFS_MAX_NAME, kDrivers), 0);
  EXPECT_EQ(dir->fs, context->root);
  EXPECT_EQ(std::wstring(dir->path), at("data"));

  // Crosses two boxes in one change and mixes both separators.
  ASSERT_EQ(vfs_dir_change(dir, L"a.box/inner.box\\z", name, VFS_MAX_NAME, kDrivers), 1);
  EXPECT_EQ(full(dir), at("data/a.box/inner.box/z"));
  // Taken before the absolute path below moves the handle out and destroys both boxes.
  int inner = id_of(dir->fs), outer = id_of(dir->fs->parent);

  ASSERT_EQ(vfs_dir_change(dir, at("data/sub").c_str(), name, VFS_MAX_NAME, kDrivers), 1);
  EXPECT_EQ(dir->fs, context->root);
  EXPECT_EQ(std::wstring(dir->path), at("data/sub"));
  EXPECT_TRUE(g_stats[inner].destroyed);
  EXPECT_TRUE(g_stats[outer].destroyed);

  ASSERT_EQ(vfs_dir_change(dir, L"/", name, VFS_MAX_NAME, kDrivers), 1);
  EXPECT_STREQ(dir->path, L"/");
  EXPECT_EQ(vfs_dir_change(dir, L"..", name, VFS_MAX_NAME, kDrivers), 0);  // nothing above "/"
  vfs_dir_close(&dir);
}

TEST_F(DirTest, OpenRelativeReusesTheFileSystemsOfTheChain) {
  vfs_dir* dir = open("data/a.box/inner.box/z");
  ASSERT_NE(dir, nullptr);
  vfs_fs* outer = dir->fs->parent;
  wchar_t name[VFS_MAX_NAME];
  vfs_dir* other =
      vfs_dir_open_relative(dir, at("data/a.box/dir").c_str(), name, VFS_MAX_NAME, kDrivers);
  ASSERT_NE(other, nullptr);
  // The same object, not a second box opened on the same file.
  EXPECT_EQ(other->fs, outer);
  EXPECT_STREQ(other->path, L"dir");
  // One reference from `dir`, whose chain passes through the outer box, and one from `other`.
  EXPECT_EQ(outer->ref_count, 2);
  EXPECT_EQ(vfs_dir_open_relative(dir, at("data/a.box/none").c_str(), name, VFS_MAX_NAME, kDrivers),
            nullptr);
  // The failed attempt gave back whatever it had taken on the shared box.
  EXPECT_EQ(outer->ref_count, 2);
  vfs_dir_close(&other);
  vfs_dir_close(&dir);
}

TEST_F(DirTest, ResolvesTheTypedTargetOfAFileOperation) {
  struct Case {
    std::wstring typed;
    int folder_required;
    int ok;
    std::wstring target;  // full path of the target handle on success
    std::wstring name;
    int error;  // on failure
  };
  std::wstring data = at("data");
  const Case cases[] = {
      {L"newname", 0, 1, data, L"newname", -1},
      {L"sub", 0, 1, at("data/sub"), L"", -1},
      {L"a.box", 0, 1, data, L"a.box", -1},  // a plain name never enters an archive
      {L"..", 0, 1, tmp.wpath(), L"", -1},   // the folder left is no target name
      {L"sub/new.txt", 0, 1, at("data/sub"), L"new.txt", -1},
      {L"../other", 0, 1, at("other"), L"", -1},
      {at("data/sub/new.txt"), 0, 1, at("data/sub"), L"new.txt", -1},
      {at("data/plain.txt"), 0, 1, data, L"plain.txt", -1},
      {at("data/plain.txt"), 1, 0, L"", L"", VFS_TARGET_FILE_NAME},
      {at("data/a.box/dir"), 0, 1, at("data/a.box/dir"), L"", -1},
      {at("data/ro.box/in"), 0, 0, L"", L"", VFS_TARGET_READ_ONLY},
      {at("missing/x"), 0, 0, L"", L"", VFS_TARGET_BAD_PATH},
      {at("data/plain.txt/x"), 0, 0, L"", L"", VFS_TARGET_BAD_PATH},
      {tmp.wpath() + L"/" + std::wstring(VFS_MAX_PATH, L'n'), 0, 0, L"", L"", VFS_TARGET_BAD_PATH},
  };
  // Relative input is resolved from this folder and not from the old target: "newname" ends in
  // "data" although the target starts at "other".
  vfs_dir* source = vfs_dir_dup(context->root, data.c_str());
  ASSERT_NE(source, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(
        std::string(c.typed.begin(), c.typed.begin() + std::min<size_t>(c.typed.size(), 80)));
    // Starts somewhere else than the source, so the checks below can tell a replaced target from
    // one that was kept.
    vfs_dir* target = vfs_dir_dup(context->root, at("other").c_str());
    // Prefilled so that a success with an empty name proves the buffer was really written.
    wchar_t name[VFS_MAX_NAME] = L"stale";
    int error = -1;
    int ok = vfs_dir_resolve_user_path(c.typed.c_str(), &target, source, name, VFS_MAX_NAME,
                                       c.folder_required, &error, kDrivers);
    EXPECT_EQ(ok, c.ok);
    ASSERT_NE(target, nullptr);
    if (ok) {
      EXPECT_EQ(full(target), c.target);
      EXPECT_EQ(std::wstring(name), c.name);
    } else {
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(full(target), at("other"));  // a failure keeps the old target
    }
    vfs_dir_close(&target);
  }
  vfs_dir_close(&source);
  for (const BoxStats& s : g_stats) EXPECT_TRUE(s.destroyed);
}

}  // namespace
