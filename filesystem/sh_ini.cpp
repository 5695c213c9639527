// INI files and autorun.
#include "filesystem/sh_ini.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "filesystem/sh_run.h"
#include "filesystem/vfs_replace.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_io.h"
#include "filesystem/vfs_path.h"
#include "platform/fsname.h"

namespace {

// Reads and rewrites INI files through a table of I/O callbacks, and starts the program an
// autorun.inf names. ini_open returns an object whose function pointers lead to the functions
// below; it holds the path, the section and the callbacks but no file contents. A read loads the
// lines, finds the section header and scans for the key, while a write rebuilds the text from the
// same lines and hands it to vfs_replace_file. The autorun part opens such an object, splits the
// command it finds and starts it once the caller's confirm function agrees.
struct Lines {
  std::vector<std::string> lines;
  std::string line_end = "\r\n";  // the file's own style, kept on a rewrite
};

// Folds ASCII letters alone, so bytes of a multibyte character are compared exactly and the result
// does not depend on the locale.
int fold(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool equal_ignore_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The '=' must follow the key directly: for the key "name", "Name=5" matches but "name =5" does
// not. The size test comes first so that line[key.size()] is a character of the line.
bool starts_with_key(const std::string& line, const std::string& key) {
  if (line.size() <= key.size() || line[key.size()] != '=') return false;
  return equal_ignore_case(line.substr(0, key.size()), key);
}

std::string narrow(const wchar_t* text) {
  if (!text) return std::string();
  size_t n = vfs_wide_to_narrow(text, nullptr, 0);
  std::string out(n, '\0');
  // The first call gave the length without the terminator; n + 1 lets the terminator fall on the
  // string's own closing null.
  vfs_wide_to_narrow(text, &out[0], n + 1);
  return out;
}

// Reads the whole file into lines. A line ends at CR, LF or CR LF; a byte
// 0xFF ends the file like its real end. False when the file does not open or
// a read fails.
bool read_lines(ini_file* f, Lines* out) {
  void* stream = f->io.open ? f->io.open(f->io.opaque, f->path, VFS_MODE_READ_EXISTING) : nullptr;
  if (!stream) return false;
  std::string data;
  char buf[4096];
  size_t n;
  while ((n = f->io.read(f->io.opaque, stream, buf, sizeof buf)) > 0) data.append(buf, n);
  // A read count of 0 means either the end or a failure, so the error state is asked for, and this
  // must happen while the stream is still open.
  bool failed = f->io.error && f->io.error(f->io.opaque, stream);
  if (f->io.close) f->io.close(f->io.opaque, stream);
  if (failed) return false;
  size_t end = data.find('\xFF');
  if (end != std::string::npos) data.resize(end);
  bool style_known = false;
  std::string line;
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    bool crlf = c == '\r' && i + 1 < data.size() && data[i + 1] == '\n';
    if (!style_known) {
      // The first line end decides the style for the whole rewrite. A lone CR counts as "\r\n", so
      // such a file changes its line ends when it is written.
      out->line_end = c == '\n' ? "\n" : "\r\n";
      style_known = true;
    }
    if (crlf) ++i;
    out->lines.push_back(line);
    line.clear();
  }
  // A last line without a line end still counts, while a file that ends in a line end gets no
  // extra empty line.
  if (!line.empty()) out->lines.push_back(line);
  return true;
}

// Index of the line after the section's header, or -1.
long find_section(const Lines& file, const std::string& section) {
  std::string header = "[" + section + "]";
  for (size_t i = 0; i < file.lines.size(); ++i)
    if (equal_ignore_case(file.lines[i], header)) return static_cast<long>(i + 1);
  return -1;
}

// Loads the file anew for each lookup, so a value just written is seen. The first matching key in
// the section wins, and the next line starting with '[' ends the search.
bool find_value(ini_file* f, const std::string& key, std::string* value) {
  Lines file;
  if (!read_lines(f, &file)) return false;
  long i = find_section(file, narrow(f->section));
  if (i < 0) return false;
  for (size_t k = static_cast<size_t>(i); k < file.lines.size(); ++k) {
    const std::string& line = file.lines[k];
    if (!line.empty() && line[0] == '[') break;
    if (starts_with_key(line, key)) {
      *value = line.substr(key.size() + 1);
      return true;
    }
  }
  return false;
}

bool replace_file(const std::string& target, const std::string& text) {
  return vfs_replace_file(target.c_str(), text.data(), text.size(), 0);
}

bool line_safe(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

bool ini_write_string(ini_file* f, const wchar_t* key_w, const wchar_t* value_w) {
  if (!f || !f->on_disk || !key_w || !*key_w || !f->section[0]) return false;
  std::string key = narrow(key_w), value = narrow(value_w ? value_w : L"");
  std::string section = narrow(f->section);
  // A line break would turn one entry into several lines, and a ']' in the section name would end
  // the header early.
  if (!line_safe(key) || !line_safe(value) || !line_safe(section) ||
      key.find('=') != std::string::npos || key[0] == '[' || section.find(']') != std::string::npos)
    return false;
  std::string native = pvx_name_to_native(f->path);
  if (native.empty()) return false;
  std::string header = "[" + section + "]";
  std::string entry = key + "=" + value;

  Lines file;
  std::string out;
  if (!read_lines(f, &file)) {
    out = header + file.line_end + entry + file.line_end;
    return replace_file(native, out);
  }
  const std::string& eol = file.line_end;
  long start = find_section(file, section);
  bool done = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const std::string& line = file.lines[i];
    // Turns false once the entry is written, so the remaining lines, later duplicates of the key
    // included, are copied unchanged.
    bool inside = start >= 0 && i >= static_cast<size_t>(start) && !done;
    // Inserting before the blank line keeps the gap between sections: adding y=2 to "[a]", "x=1",
    // "", "[b]" gives "[a]", "x=1", "y=2", "", "[b]".
    if (inside && (line.empty() || line[0] == '[')) {
      out += entry + eol;  // the section ended before the key was seen
      done = true;
    } else if (inside && starts_with_key(line, key)) {
      out += entry + eol;
      done = true;
      continue;
    }
    out += line + eol;
  }
  // Either the section runs to the end of the file, and the entry is simply appended, or there is
  // no such section and it is added after a blank line.
  if (!done) {
    if (start < 0) out += eol + header + eol;
    out += entry + eol;
  }
  return replace_file(native, out);
}

// INI values are cut to the caller's buffer, as the profile reader of the
// system they come from does (every other copy of the library refuses).
size_t copy_cut(const wchar_t* text, wchar_t* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  size_t n = std::wcslen(text);
  if (n >= capacity) n = capacity - 1;
  std::wmemcpy(out, text, n);
  out[n] = 0;
  return n;
}

size_t ini_read_string(ini_file* f, const wchar_t* key, wchar_t* out, size_t capacity,
                       const wchar_t* default_value) {
  // Cleared first, so out is a valid empty string on every later return that stores nothing.
  if (out && capacity) out[0] = 0;
  if (!f || !key) return 0;
  std::string value;
  if (find_value(f, narrow(key), &value) && !value.empty()) {
    std::vector<wchar_t> wide(vfs_narrow_to_wide(value.c_str(), nullptr, 0) + 1);
    vfs_narrow_to_wide(value.c_str(), wide.data(), wide.size());
    return copy_cut(wide.data(), out, capacity);
  }
  if (!default_value) return 0;
  // The result of the write is ignored: the caller gets the default even when it could not be
  // stored.
  if (f->create && *default_value) ini_write_string(f, key, default_value);
  return copy_cut(default_value, out, capacity);
}

// The name is cut to INI_MAX_NAME characters. A null name gives an empty section, with which
// ini_write_string refuses to write.
bool ini_set_section(ini_file* f, const wchar_t* name) {
  if (!f) return false;
  copy_cut(name ? name : L"", f->section, INI_MAX_NAME + 1);
  return true;
}

// Takes the address of the caller's pointer so that it can be set to null. No stream needs
// closing, since each operation closes the one it opened.
void ini_close(ini_file** f) {
  if (!f) return;
  std::free(*f);
  *f = nullptr;
}

// The default travels as text through ini_read_string, so it is also written to the file under
// create. Text that is present but not numeric gives 0 rather than the default, and "12abc" gives
// 12.
long ini_read_int(ini_file* f, const wchar_t* key, long default_value) {
  wchar_t fallback[32], text[64];
  swprintf(fallback, 32, L"%ld", default_value);
  ini_read_string(f, key, text, 64, fallback);
  return std::wcstol(text, nullptr, 10);
}

bool ini_write_int(ini_file* f, const wchar_t* key, long value) {
  wchar_t text[32];
  swprintf(text, 32, L"%ld", value);
  return ini_write_string(f, key, text);
}

}  // namespace

ini_file* ini_open(const wchar_t* path, const wchar_t* section, const vfs_io_callbacks* table,
                   int create) {
  // Strictly shorter than VFS_MAX_PATH, which leaves room for the terminator that wcscpy adds
  // below.
  if (!path || std::wcslen(path) >= VFS_MAX_PATH) return nullptr;
  ini_file* f = static_cast<ini_file*>(std::calloc(1, sizeof(ini_file)));
  if (!f) return nullptr;
  f->set_section = ini_set_section;
  f->close = ini_close;
  f->read_string = ini_read_string;
  f->write_string = ini_write_string;
  f->read_int = ini_read_int;
  f->write_int = ini_write_int;
  if (table) {
    // The table is copied, but its opaque pointer is shared and must stay valid as long as the
    // object is used. on_disk stays 0 from calloc, which makes writes fail.
    f->io = *table;
  } else {
    vfs_host_fill_io_callbacks(&f->io);
    f->on_disk = 1;
  }
  std::wcscpy(f->path, path);
  ini_set_section(f, section);
  f->create = create;
  // Opens the file once just to prove that it can be read. With create, a missing file is accepted
  // and comes into being at the first write.
  if (!create) {
    void* stream = f->io.open ? f->io.open(f->io.opaque, f->path, VFS_MODE_READ_EXISTING) : nullptr;
    if (!stream) {
      ini_close(&f);
      return nullptr;
    }
    if (f->io.close) f->io.close(f->io.opaque, stream);
  }
  return f;
}

bool sh_read_autorun(const wchar_t* path, wchar_t* program, size_t program_capacity,
                     wchar_t* arguments, size_t arguments_capacity) {
  if (program && program_capacity) program[0] = 0;
  if (arguments && arguments_capacity) arguments[0] = 0;
  if (!path) return false;
  const wchar_t* name = std::wcsrchr(path, L'/');
  name = name ? name + 1 : path;
  const wchar_t* const expected[] = {L"autorun.inf"};
  // The list has one name, so index 0 is the match.
  if (vfs_string_index(name, expected, 1, 0) != 0) return false;
  ini_file* f = ini_open(path, L"autorun", nullptr, 0);
  if (!f) return false;
  std::vector<wchar_t> value(VFS_MAX_PATH);
  size_t n = f->read_string(f, L"open", value.data(), value.size(), nullptr);
  if (n == 0) n = f->read_string(f, L"shellexecute", value.data(), value.size(), nullptr);
  f->close(&f);
  if (n == 0) return false;
  // "setup.exe /s /q" becomes the program "setup.exe" and the arguments "/s /q". Without a blank
  // the arguments stay empty as set above.
  wchar_t* blank = std::wcschr(value.data(), L' ');
  if (blank) {
    *blank = 0;
    copy_cut(blank + 1, arguments, arguments_capacity);
  }
  copy_cut(value.data(), program, program_capacity);
  return true;
}

bool sh_run_autorun(const wchar_t* path, sh_autorun_confirm confirm, void* user) {
  if (!confirm) return false;
  std::vector<wchar_t> program(VFS_MAX_PATH), arguments(VFS_MAX_PATH);
  // This also turns away a null path, so it must come before the wstring is built from it.
  if (!sh_read_autorun(path, program.data(), program.size(), arguments.data(), arguments.size()))
    return false;
  std::wstring folder(path);
  size_t slash = folder.rfind(L'/');
  // "/media/cd/autorun.inf" gives "/media/cd", "/autorun.inf" keeps its one slash and gives "/",
  // and a bare name gives ".".
  folder = slash == std::wstring::npos ? L"." : folder.substr(0, slash ? slash : 1);
  std::wstring resolved = program.data();
  // Resolved before the confirmation, so that the caller agrees to the very path that is started.
  // In the root no second slash is added.
  if (resolved[0] != L'/') resolved = folder + (folder == L"/" ? L"" : L"/") + resolved;
  if (!confirm(resolved.c_str(), arguments.data(), user)) return false;
  return sh_run_program(nullptr, resolved.c_str(), arguments.data(), folder.c_str(), 0);
}
