// Paths of the file-system library: building, splitting, walking, changing
// directory, comparing, wildcard matching and root tests.
//
// Every builder refuses a result that does not fit its buffer: a cut path can
// name another existing file, and the copy and delete engines act on what we
// build here.

#include "filesystem/vfs_path.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "filesystem/vfs_bounded.h"
#include "filesystem/vfs_driver.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_host.h"
#include "platform/fsname.h"

namespace {

// Character helpers shared by the wide and narrow twins.
inline wchar_t fold(wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); }
// toupper is defined only for unsigned char values and EOF; a plain char above 0x7F may be
// negative, hence the inner cast.
inline char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// '/' separates under all rules, '\\' only when sep is not '/', because a host name may contain a
// backslash. So "a\b" is one component for sep '/' and two for any other sep, 0 included.
template <class C>
inline bool is_sep(C c, C sep) {
  return c == C('/') || (sep != C('/') && c == C('\\'));
}

// Null counts as empty, which lets callers of the builders leave pieces out.
template <class C>
size_t length_of(const C* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

// Appends to a fixed buffer; remembers when something did not fit.
template <class C>
struct Appender : vfs_bounded_writer<C> {
  Appender(C* out, size_t capacity) : vfs_bounded_writer<C>{out, capacity} {}
  using vfs_bounded_writer<C>::put;
  // Copies text with every separator (under the rules of sep) made sep.
  void put_path(const C* text, size_t n, C sep) {
    for (size_t i = 0; i < n; ++i) put(is_sep(text[i], sep) ? sep : text[i]);
  }
};

// Writes the pieces in order, adding a separator or dot only where one is lacking, and returns the
// length or -1. "C:", "\a", "b" and "txt" give "C:\a\b.txt", 10 characters: the separator after
// the drive is added and the one that opens the folder is skipped.
template <class C>
int make_path(C* out, size_t capacity, const C* drive, const C* dir, const C* name, const C* ext,
              C sep) {
  if (!out || capacity == 0) return -1;
  if (sep == 0) sep = C('\\');
  Appender<C> a{out, capacity};

  size_t drive_len = length_of(drive);
  size_t dir_len = length_of(dir);
  size_t name_len = length_of(name);
  size_t ext_len = length_of(ext);

  a.put_path(drive, drive_len, sep);
  // Added even when nothing follows, so a drive "C:" alone becomes its root "C:\".
  if (drive_len && !is_sep(drive[drive_len - 1], sep)) a.put(sep);

  // An empty piece counts as absent, so split pieces build the path back.
  if (drive_len && dir_len && is_sep(dir[0], sep)) {
    ++dir;
    --dir_len;
  }
  a.put_path(dir, dir_len, sep);
  // A folder given alone stays without a closing separator: "a" remains "a".
  if (dir_len && !is_sep(dir[dir_len - 1], sep) && (name_len || ext_len)) a.put(sep);

  a.put_path(name, name_len, sep);

  if (ext_len && ext[0] != C('.')) a.put(C('.'));
  a.put_path(ext, ext_len, sep);

  // One test at the end is enough, as the appender remembers a piece that did not fit. The output
  // is emptied so that a caller ignoring -1 holds no cut path.
  if (a.overflow) {
    out[0] = 0;
    return -1;
  }
  out[a.length] = 0;
  return static_cast<int>(a.length);
}

// Copies text[from, to) into out (VFS_MAX_PATH characters) when given.
template <class C>
bool put_piece(C* out, const C* text, size_t from, size_t to) {
  if (!out) return true;
  // The terminator needs a place too, so the longest piece is VFS_MAX_PATH - 1 characters.
  if (to - from >= VFS_MAX_PATH) {
    out[0] = 0;
    return false;
  }
  for (size_t i = from; i < to; ++i) out[i - from] = text[i];
  out[to - from] = 0;
  return true;
}

// Cuts at the first separator, the last separator and the last dot, so the four pieces put end to
// end are the path again. "C:\a\b.txt" has them at 2, 4 and 6 and gives "C:", "\a\", "b" and
// ".txt". A name whose only dot comes first, as ".profile", is all extension.
template <class C>
int split_path(const C* path, C* drive, C* dir, C* name, C* ext, C sep) {
  size_t n = length_of(path);
  const size_t none = static_cast<size_t>(-1);
  size_t first = none, last = none, dot = none;
  for (size_t i = 0; i < n; ++i) {
    if (is_sep(path[i], sep)) {
      if (first == none) first = i;
      last = i;
    } else if (path[i] == C('.')) {
      dot = i;
    }
  }
  // A dot inside a folder name starts no extension: in "a.b\c" the dot at 1 lies before the
  // separator at 3 and is dropped.
  if (dot != none && last != none && dot < last) dot = none;

  // Under the host's rules there are no drives: the folder runs from the start.
  if (sep == C('/') && first != none) first = 0;

  size_t name_from = last == none ? 0 : last + 1;
  size_t name_to = dot == none ? n : dot;
  bool ok = true;
  ok &= put_piece(drive, path, 0, first == none ? 0 : first);
  ok &= put_piece(dir, path, first == none ? 0 : first, last == none ? 0 : last + 1);
  ok &= put_piece(name, path, name_from, name_to);
  ok &= put_piece(ext, path, name_to, n);
  if (!ok) {
    // One piece too long empties all of those asked for, so no partial split is left to use.
    for (C* p : {drive, dir, name, ext})
      if (p) p[0] = 0;
    return -1;
  }
  return 0;
}

// Index of the last separator: under the host's rules the last '/'; otherwise
// the last '\\', or the last '/' when there is no '\\'. -1 when none.
long last_separator(const wchar_t* path, wchar_t sep) {
  const wchar_t* p = nullptr;
  if (sep != L'/') p = std::wcsrchr(path, L'\\');
  if (!p) p = std::wcsrchr(path, L'/');
  return p ? static_cast<long>(p - path) : -1;
}

// An explicit sep wins over the file system's own. 0 means neither is known, and is_sep then
// splits at both characters.
wchar_t fs_separator_rules(vfs_fs* fs, wchar_t sep) {
  if (sep) return sep;
  if (fs && fs->type) return vfs_fs_separator(fs);
  return 0;
}

// stat_layout tells which half of the entry the driver filled; only that half may be read.
bool entry_is_dir(const vfs_fs* fs, const vfs_entry& e) {
  if (fs->stat_layout == VFS_LAYOUT_STAT) return (e.st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_DIR;
  return (e.dos.attrib & VFS_ATTR_DIRECTORY) != 0;
}

int fs_stat(vfs_fs* fs, const std::wstring& path, vfs_entry* out) {
  if (!fs->type || !fs->type->stat) return -1;
  // Clearing first means a name the driver does not fill in reads as empty, which change_dir_step
  // relies on.
  std::memset(out, 0, sizeof *out);
  return fs->type->stat(fs, path.c_str(), out);
}

// Whether a walked component is "..", with or without its separator.
bool is_parent_component(const wchar_t* c, size_t n, wchar_t sep) {
  if (n < 2 || c[0] != L'.' || c[1] != L'.') return false;
  for (size_t i = 2; i < n; ++i)
    if (!is_sep(c[i], sep)) return false;
  return true;
}

// Returns the shortened length without touching the text. 0 means there was nothing but
// separators, which the callers take as the root.
size_t strip_trailing_separators(const wchar_t* c, size_t n, wchar_t sep) {
  while (n && is_sep(c[n - 1], sep)) --n;
  return n;
}

// The steps change work, a copy of the current folder; vfs_change_dir writes it back only after
// the whole path was applied.
struct ChangeDirState {
  vfs_fs* fs;
  wchar_t rules;  // how the path to apply splits
  wchar_t join;   // what joins components in the result
  std::wstring work;
};

// Applies one component to work and returns 1, or 0 to stop the walk. ".." is resolved on the text
// alone, every other name is looked up when there is a file system.
int change_dir_step(vfs_fs* fs, const wchar_t* component, void* data, size_t length) {
  auto* s = static_cast<ChangeDirState*>(data);
  if (is_parent_component(component, length, s->rules)) {
    // There is no parent above the root, so ".." fails there instead of staying put.
    if (s->work.empty()) return 0;
    long cut = last_separator(s->work.c_str(), s->fs ? s->join : s->rules);
    // "a\b" is cut at 1 and leaves "a"; "a" has no separator and leaves the empty root.
    s->work.resize(cut < 0 ? 0 : static_cast<size_t>(cut));
    return 1;
  }
  size_t n = strip_trailing_separators(component, length, s->rules);
  if (n == 0) {  // a lone separator: back to the root
    s->work.clear();
    return 1;
  }
  std::wstring candidate = s->work;
  // A work path that already ends with its separator (the host root "/")
  // takes the component without a second one.
  if (!candidate.empty() && !vfs_is_separator(candidate.back(), s->join)) candidate += s->join;
  // With no file system there is nothing to look the name up in, so it is taken as given.
  if (!fs) {
    candidate.append(component, n);
  } else {
    std::wstring probe = candidate;
    probe.append(component, n);
    vfs_entry e;
    // The length is tested before the lookup, so the driver is never asked about a path that is
    // too long. A file in the middle of the path stops the walk here.
    if (probe.size() >= VFS_MAX_PATH || fs_stat(fs, probe, &e) != 0 || !entry_is_dir(fs, e))
      return 0;
    // The file system's own spelling of the name is kept.
    if (e.name[0])
      candidate += e.name;
    else
      candidate.append(component, n);
  }
  // Tested again because the file system's spelling can be longer than the one that was looked up.
  if (candidate.size() >= VFS_MAX_PATH) return 0;
  s->work.swap(candidate);
  return 1;
}

struct MkdirState {
  wchar_t rules;
  vfs_time time;
  // The path as given up to the current component, separators included.
  std::wstring grown;
};

// Makes one level for each component: "a\b\c" asks for "a", then "a\b", then "a\b\c".
int mkdir_step(vfs_fs* fs, const wchar_t* component, void* data, size_t length) {
  auto* s = static_cast<MkdirState*>(data);
  s->grown.append(component, length);
  if (s->grown.size() >= VFS_MAX_PATH) return 0;
  // A component of separators alone adds to the path but names no folder to make.
  if (strip_trailing_separators(component, length, s->rules) == 0) return 1;
  // A root ("/", "C:\", "\\server\share\") is passed with its separator.
  std::wstring target = s->grown;
  // Closing separators go only when the target reaches past its root: "C:\a\" has a root of 3 of
  // its 5 characters and becomes "C:\a", while "C:\" is all root and keeps its own.
  if (vfs_path_root_part(target.c_str(), nullptr, 0, s->rules) < target.size())
    target.resize(strip_trailing_separators(target.c_str(), target.size(), s->rules));
  if (!fs->type || !fs->type->mkdir) return 0;
  int r = fs->type->mkdir(fs, target.c_str(), s->time);
  if (r == 0) return 1;
  vfs_entry e;
  // An upper level that already exists makes mkdir fail with -1; finding it by stat lets the walk
  // go on.
  if (r == -1 && fs_stat(fs, target, &e) == 0) return 1;
  return 0;
}

template <class C>
inline C compare_fold(C c, bool ignore_case) {
  return ignore_case ? fold(c) : c;
}

// A negative count compares up to the terminators. Two separators are equal whichever characters
// they are, and a difference in case counts only when ignore_case is false.
template <class C>
int ncompare(const C* a, const C* b, long count, C sep, bool ignore_case) {
  for (long i = 0; count < 0 || i < count; ++i) {
    C ca = a[i], cb = b[i];
    if (!ca || !cb) {
      if (!ca && !cb) return 0;
      return ca ? -1 : 1;
    }
    if (is_sep(ca, sep) && is_sep(cb, sep)) continue;
    ca = compare_fold(ca, ignore_case);
    cb = compare_fold(cb, ignore_case);
    if (ca != cb) return cb < ca ? 1 : -1;
  }
  return 0;
}

bool is_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Both characters count here whatever the rules of the path, unlike is_sep.
bool win_sep(wchar_t c) { return c == L'\\' || c == L'/'; }

// Parses a bracket class at p (just after '['). Returns 1 when c is in the
// class, 0 when not, -1 when the class is malformed; p moves past ']'.
int match_class(const wchar_t*& p, wchar_t c, bool ignore_case) {
  bool negate = false;
  if (*p == L'!' || *p == L'^') {
    negate = true;
    ++p;
  }
  // An empty class, "[]" or "[!]", is malformed.
  if (*p == L']') return -1;
  c = compare_fold(c, ignore_case);
  bool hit = false;
  while (*p != L']') {
    if (!*p) return -1;
    wchar_t lo = *p++;
    // Either slash escapes the character after it, so "[\]]" is a class holding only ']'.
    if (win_sep(lo)) {
      if (!*p) return -1;
      lo = *p++;
    }
    wchar_t hi = lo;
    if (*p == L'-') {
      ++p;
      // A '-' with no upper end, as in "[a-]", makes the class malformed.
      if (!*p || *p == L']') return -1;
      hi = *p++;
      if (win_sep(hi)) {
        if (!*p) return -1;
        hi = *p++;
      }
    }
    lo = compare_fold(lo, ignore_case);
    hi = compare_fold(hi, ignore_case);
    // Swapped after folding, since folding can turn a range round: "[Z-a]" without case becomes Z
    // to A, and so A to Z.
    if (hi < lo) std::swap(lo, hi);
    // The loop runs on after a hit, because p has to get past the ']' and the rest of the class
    // must still be well formed.
    if (c >= lo && c <= hi) hit = true;
  }
  ++p;
  return hit != negate ? 1 : 0;
}

// Matches one pattern element at p against c. Returns 1 on a match, 0 on a
// mismatch, -1 when the pattern is malformed; p moves past the element.
int match_one(const wchar_t*& p, wchar_t c, bool ignore_case) {
  wchar_t pc = *p++;
  if (pc == L'?') return 1;
  if (pc == L'[') return match_class(p, c, ignore_case);
  // An escaped character stands for itself, so "\*" matches a star; a pattern that ends in the
  // escape is malformed.
  if (win_sep(pc)) {
    if (!*p) return -1;
    pc = *p++;
  }
  return compare_fold(pc, ignore_case) == compare_fold(c, ignore_case) ? 1 : 0;
}

}  // namespace

int vfs_path_make_ex(wchar_t* out, size_t capacity, const wchar_t* drive, const wchar_t* dir,
                     const wchar_t* name, const wchar_t* ext, wchar_t sep) {
  return make_path(out, capacity, drive, dir, name, ext, sep);
}

int vfs_path_make(wchar_t out[VFS_MAX_PATH], const wchar_t* drive, const wchar_t* dir,
                  const wchar_t* name, const wchar_t* ext, wchar_t sep) {
  return make_path(out, VFS_MAX_PATH, drive, dir, name, ext, sep);
}

int vfs_path_make_a(char* out, size_t capacity, const char* drive, const char* dir,
                    const char* name, const char* ext, char sep) {
  return make_path(out, capacity, drive, dir, name, ext, sep);
}

namespace {

// Copies all or nothing. The text needs no terminator, since only length characters are read, and
// a length equal to the capacity is refused to keep room for the one added.
template <class C>
long copy_text(C* out, size_t capacity, const C* text, size_t length) {
  if (!out || capacity == 0) return -1;
  if (length >= capacity) {
    out[0] = 0;
    return -1;
  }
  for (size_t i = 0; i < length; ++i) out[i] = text[i];
  out[length] = 0;
  return static_cast<long>(length);
}

}  // namespace

long vfs_copy_text(wchar_t* out, size_t capacity, const wchar_t* text, size_t length) {
  return copy_text(out, capacity, text, length);
}

long vfs_copy_text(char* out, size_t capacity, const char* text, size_t length) {
  return copy_text(out, capacity, text, length);
}

// Null gives an empty string, not null. The result is to be released with free, and errno tells a
// path too long from a lack of memory.
wchar_t* vfs_path_dup(const wchar_t* path) {
  const size_t n = length_of(path);
  if (n >= VFS_MAX_PATH) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  auto* copy = static_cast<wchar_t*>(std::malloc((n + 1) * sizeof(wchar_t)));
  if (!copy) {
    errno = ENOMEM;
    return nullptr;
  }
  for (size_t i = 0; i < n; ++i) copy[i] = path[i];
  copy[n] = 0;
  return copy;
}

bool vfs_path_join(std::wstring* out, const wchar_t* dir, const wchar_t* name, wchar_t sep) {
  // Cleared before the pieces are read, so neither dir nor name may point into *out. After a
  // failure it stays empty.
  out->clear();
  if (sep == 0) sep = L'\\';
  const size_t dir_len = length_of(dir), name_len = length_of(name);
  const bool between = dir_len && name_len && !is_sep(dir[dir_len - 1], sep);
  if (dir_len + name_len + (between ? 1 : 0) >= VFS_MAX_PATH) {
    errno = ENAMETOOLONG;
    return false;
  }
  out->reserve(dir_len + name_len + 1);
  for (size_t i = 0; i < dir_len; ++i) out->push_back(is_sep(dir[i], sep) ? sep : dir[i]);
  if (between) out->push_back(sep);
  for (size_t i = 0; i < name_len; ++i) out->push_back(is_sep(name[i], sep) ? sep : name[i]);
  return true;
}

int vfs_path_split_ex(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* name,
                      wchar_t* ext, wchar_t sep) {
  return split_path(path, drive, dir, name, ext, sep);
}

int vfs_path_split(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* name, wchar_t* ext,
                   wchar_t sep) {
  return split_path(path, drive, dir, name, ext, sep);
}

int vfs_path_split_a(const char* path, char* drive, char* dir, char* name, char* ext, char sep) {
  return split_path(path, drive, dir, name, ext, sep);
}

// Works in place and never changes the length. With sep '/' the path stays as it is, since a
// backslash is then no separator.
void vfs_path_set_separators(wchar_t* path, wchar_t sep) {
  if (!path) return;
  if (sep == 0) sep = L'\\';
  for (; *path; ++path)
    if (is_sep(*path, sep)) *path = sep;
}

void vfs_path_trim_separators(wchar_t* path, wchar_t sep) {
  if (!path || !*path) return;
  size_t n = std::wcslen(path);
  if (sep == L'/') {
    // A trailing blank is part of a host name; only the root keeps its '/'.
    while (n > 1 && path[n - 1] == L'/') --n;
    path[n] = 0;
    return;
  }
  // "C:\" without its separator would no longer name the root.
  if (vfs_path_is_drive_root(path)) return;
  while (n && (win_sep(path[n - 1]) || path[n - 1] == L' ')) --n;
  path[n] = 0;
  // A share root gets one separator back, so "\\srv\sh" comes out as "\\srv\sh\" whether or not it
  // had one. The path can thus grow by a character, and its buffer must have room for it.
  if (sep && vfs_path_is_share_root(path) && n + 1 < VFS_MAX_PATH) {
    path[n] = sep;
    path[n + 1] = 0;
  }
}

int vfs_path_walk(vfs_fs* fs, const wchar_t* path, vfs_path_walk_fn callback, void* state,
                  wchar_t sep) {
  // An empty path gives 0, the same answer as a walk its callback stopped.
  if (!path || !*path || !callback) return 0;
  sep = fs_separator_rules(fs, sep);
  size_t n = std::wcslen(path);
  std::wstring component;
  component.reserve(n);
  size_t start = 0;
  int result = 0;

  // The loop takes four separators: two in front, one after the server and one after the share.
  // "\\srv\share\dir" gives "\\srv\share\" as its first component, so no callback sees the server
  // alone.
  if (sep != L'/' && n >= 2 && is_sep(path[0], sep) && is_sep(path[1], sep)) {
    // A network root runs through the separator after the share name.
    size_t seen = 0, i = 0;
    while (i < n && seen < 4) {
      if (is_sep(path[i], sep)) ++seen;
      ++i;
    }
    component.assign(path, i);
    result = callback(fs, component.c_str(), state, i);
    if (!result) return 0;
    start = i;
  }
  while (start < n) {
    size_t end = start;
    while (end < n && !is_sep(path[end], sep)) ++end;
    if (end < n) ++end;  // the separator belongs to its component
    // A copy, so the callback gets a terminated string though the component lies inside a longer
    // path. "\a\b" is handed over as "\", "a\" and "b".
    component.assign(path + start, end - start);
    result = callback(fs, component.c_str(), state, end - start);
    if (!result) return 0;
    start = end;
  }
  return result;
}

// Returns 1 and updates current, or returns 0 and leaves it untouched, however far the walk came.
int vfs_change_dir(vfs_fs* fs, wchar_t current[VFS_MAX_PATH], const wchar_t* path) {
  if (!current) return 0;
  ChangeDirState s;
  s.fs = fs;
  s.rules = fs_separator_rules(fs, 0);
  s.join = fs ? (s.rules ? s.rules : L'\\') : L'/';
  s.work = current;
  if (vfs_path_walk(fs, path, change_dir_step, &s, s.rules) == 0) return 0;
  // ".." steps only cut text, so the folder they end in is looked up here. The empty root is not
  // looked up.
  if (fs && !s.work.empty()) {
    vfs_entry e;
    if (fs_stat(fs, s.work, &e) != 0 || !entry_is_dir(fs, e)) return 0;
  }
  if (s.work.size() >= VFS_MAX_PATH) return 0;
  std::wmemcpy(current, s.work.c_str(), s.work.size() + 1);
  return 1;
}

// A host path has two limits: its full form in wide characters and the converted native name in
// bytes.
int vfs_fs_path_fits(vfs_fs* fs, const wchar_t* path) {
  if (!fs || !path) return 0;
  if (fs->type == &g_hostFsType) {
    wchar_t full[VFS_MAX_PATH];
    char native[PVX_NATIVE_MAX];
    return vfs_host_full_path(fs, full, path) == 0 &&
           pvx_name_to_native(full, native, sizeof native) >= 0;
  }
  return std::wcslen(path) < VFS_MAX_PATH;
}

int vfs_mkdir_path(vfs_fs* fs, const wchar_t* path, vfs_time time) {
  if (!fs) return 0;
  // Tested before the walk, so a path that is too long makes none of its upper folders.
  if (!vfs_fs_path_fits(fs, path)) {
    errno = ENAMETOOLONG;
    return 0;
  }
  MkdirState s;
  s.rules = fs_separator_rules(fs, 0);
  s.time = time;
  return vfs_path_walk(fs, path, mkdir_step, &s, s.rules);
}

// Cuts the path in place to its parent and returns 1, or returns 0 with the path unchanged.
// "C:\a\b" becomes "C:\a", then "C:\", and after that the answer is 0.
int vfs_path_parent(wchar_t* path, wchar_t sep) {
  if (!path || !*path) return 0;
  long cut = last_separator(path, sep);
  if (cut < 0) return 0;
  size_t root = vfs_path_root_part(path, nullptr, 0, sep);
  size_t at = static_cast<size_t>(cut);
  // The last separator lies inside the root, as in "\\srv\share", where cutting would leave only
  // the server.
  if (at + 1 < root) return 0;
  if (at + 1 == root) {
    if (path[root] == 0) return 0;  // already the root
    path[root] = 0;
    return 1;
  }
  path[at] = 0;
  return 1;
}

// Negative, 0 or positive as a sorts before, with or after b. Without case_sensitive, letters are
// folded to upper case first.
int vfs_path_compare(const wchar_t* a, const wchar_t* b, int case_sensitive, wchar_t sep) {
  size_t i = 0;
  for (;; ++i) {
    wchar_t ca = a[i], cb = b[i];
    if (!ca || !cb) {
      if (!ca && !cb) return 0;
      const wchar_t* rest = ca ? a + i : b + i;
      // One string may have a lone "." left over and still be equal: "file." equals "file", but
      // "file.c" does not.
      if (rest[0] == L'.' && rest[1] == 0) return 0;
      return ca ? 1 : -1;
    }
    bool sa = is_sep(ca, sep), sb = is_sep(cb, sep);
    if (sa && sb) continue;
    if (!sa && !sb && !case_sensitive) {
      ca = fold(ca);
      cb = fold(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

int vfs_path_ncompare(const wchar_t* a, const wchar_t* b, long count, wchar_t sep) {
  // Host names are case-sensitive; other rules ignore case.
  return ncompare(a, b, count, sep, sep != L'/');
}

int vfs_path_ncompare_a(const char* a, const char* b, long count) {
  return ncompare(a, b, count, '\\', true);
}

// Below means strictly inside: the folder is not below itself.
int vfs_path_is_below(const wchar_t* dir, const wchar_t* path, wchar_t sep) {
  if (!dir || !path || !*dir) return 0;
  size_t n = std::wcslen(dir);
  if (vfs_path_ncompare(dir, path, static_cast<long>(n), sep) != 0) return 0;
  // A root ("/", "C:\") ends with its separator already.
  if (is_sep(dir[n - 1], sep)) return path[n] != 0;
  // The prefix alone is not enough: "a\bc" starts with "a\b", but 'c' follows where a separator
  // must. Reading path[n] stays within the string, since n characters have matched.
  return is_sep(path[n], sep) ? 1 : 0;
}

// Returns 0 on a match, like a comparison, and 1 for a mismatch, a null argument or a malformed
// pattern.
int vfs_wildcard_match(const wchar_t* pattern, const wchar_t* name, int flags) {
  if (!pattern || !name) return 1;
  bool ignore_case = (flags & VFS_MATCH_IGNORE_CASE) != 0;
  // A name without '.' matches as if it ended with one, so "*.*" takes it.
  std::wstring subject(name);
  bool added_dot = subject.find(L'.') == std::wstring::npos;
  if (added_dot) subject += L'.';
  const wchar_t* s = subject.c_str();
  const wchar_t* p = pattern;
  // Only the last star is ever retried, so no recursion is needed: "*.txt" against "a.b.txt" fails
  // with the star's run ending at 0, 1 and 2 and matches once it ends at 3.
  const wchar_t* star_p = nullptr;  // pattern after the last star
  const wchar_t* star_s = nullptr;  // where that star's run would end next

  for (;;) {
    if (*p == L'*') {
      // A mixed run counts as one star, with each '?' in it taking one character at once; their
      // order makes no difference.
      while (*p == L'*' || *p == L'?') {
        if (*p == L'?') {
          if (!*s) return 1;
          ++s;
        }
        ++p;
      }
      if (!*p) return 0;  // a trailing star takes the rest
      star_p = p;
      star_s = s;
      continue;
    }
    if (!*s) {
      if (!*p) return 0;
    } else if (!*p) {
      // The added '.' is no part of the name: "Makefile" matches itself.
      if (added_dot && s[1] == 0) return 0;
    } else {
      // A copy, so that a mismatch leaves p where it was.
      const wchar_t* q = p;
      int r = match_one(q, *s, ignore_case);
      if (r < 0) return 1;
      if (r > 0) {
        p = q;
        ++s;
        continue;
      }
    }
    // Mismatch: let the last star take one more character.
    if (!star_p || !*star_s) return 1;
    p = star_p;
    s = ++star_s;
  }
}

int vfs_path_is_drive_root(const wchar_t* path) {
  return path && path[0] && path[1] == L':' && win_sep(path[2]) && path[3] == 0;
}

// Strict accepts just a letter and a colon. Otherwise a path that goes on after "C:\" passes too,
// and its first character need not be a letter.
int vfs_path_is_drive(const wchar_t* path, int strict) {
  if (!path || !path[0] || path[1] != L':') return 0;
  if (is_letter(path[0]) && path[2] == 0) return 1;
  return !strict && win_sep(path[2]);
}

// Strict accepts only the root itself, "C:\", and refuses "C:\a".
int vfs_path_is_drive_absolute(const wchar_t* path, int strict) {
  if (!path || !is_letter(path[0]) || path[1] != L':' || !win_sep(path[2])) return 0;
  return !strict || path[3] == 0;
}

int vfs_path_is_absolute(const wchar_t* path) {
  if (!path) return 0;
  if (path[0] == L'/') return 1;
  if (vfs_path_is_drive(path, 0)) return 1;
  // A single leading backslash does not make a path absolute; it takes two.
  return path[0] == L'\\' && path[1] == L'\\';
}

int vfs_path_is_share_root(const wchar_t* path) {
  if (!path || !win_sep(path[0]) || !win_sep(path[1])) return 0;
  size_t i = 2;
  size_t server = i;
  while (path[i] && !win_sep(path[i])) ++i;
  // The server needs a name and a separator after it, so "\\srv" alone is no share root.
  if (i == server || !path[i]) return 0;
  size_t share = ++i;
  while (path[i] && !win_sep(path[i])) ++i;
  if (i == share) return 0;
  if (path[i] && path[i + 1]) return 0;  // more than one separator after the share
  // The shortest form, "\\s\h", ends at 5.
  return i >= 5;
}

// Returns the root's length, even when out is too small and is left empty. "/x" under host rules
// gives 1, "C:\x" gives 3, "\\srv\share\x" gives 12 and a relative path gives 0.
size_t vfs_path_root_part(const wchar_t* path, wchar_t* out, size_t capacity, wchar_t sep) {
  size_t n = 0;
  if (!path) {
  } else if (sep == L'/') {
    n = path[0] == L'/' ? 1 : 0;
  } else if (path[0] && path[1] == L':' && win_sep(path[2])) {
    n = 3;
  } else if (win_sep(path[0]) && win_sep(path[1])) {
    size_t i = 2;
    if (path[i]) {
      int seps = 0;
      while (path[i] && seps < 2) {
        if (win_sep(path[i])) ++seps;
        ++i;
      }
    }
    n = i;
  }
  if (out && capacity) {
    if (n < capacity) {
      std::wmemcpy(out, path, n);
      out[n] = 0;
    } else {
      out[0] = 0;
    }
  }
  return n;
}

namespace {

// Uses stat, which follows symbolic links: a link to a folder counts as a folder, and one whose
// target is gone as missing.
bool host_stat(const wchar_t* path, struct stat* st) {
  if (!path || !*path) return false;
  std::string native = pvx_name_to_native(path);
  if (native.empty()) return false;
  return ::stat(native.c_str(), st) == 0;
}

}  // namespace

int vfs_host_exists(const wchar_t* path) {
  struct stat st;
  return host_stat(path, &st) ? 1 : 0;
}

int vfs_host_is_dir(const wchar_t* path) {
  struct stat st;
  return host_stat(path, &st) && S_ISDIR(st.st_mode) ? 1 : 0;
}

// True for whatever exists and is no folder, so devices, pipes and sockets count as files here.
int vfs_host_is_file(const wchar_t* path) {
  struct stat st;
  return host_stat(path, &st) && !S_ISDIR(st.st_mode) ? 1 : 0;
}

// Refuses ".", "..", either slash whatever the path rules, and characters below 0x20. Only length
// characters are read, so the name may be a piece of a longer string. The unsigned cast keeps a
// negative wchar_t from passing for a control character.
int vfs_component_is_safe(const wchar_t* name, size_t length) {
  if (!name || length == 0) return 0;
  if (name[0] == L'.' && (length == 1 || (length == 2 && name[1] == L'.'))) return 0;
  bool bad = false;  // no early exit, so the loop vectorises over long listings
  for (size_t i = 0; i < length; ++i)
    bad |= (name[i] == L'/') | (name[i] == L'\\') | (static_cast<uint32_t>(name[i]) < 0x20);
  return bad ? 0 : 1;
}
