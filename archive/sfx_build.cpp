// The self-extractor builder.
#include "archive/sfx_build.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/sfx_block.h"
#include "filesystem/vfs_replace.h"

// Builds a self-extracting program from command-line switches by writing a ready extractor
// program, a settings block and the zip one after the other into a new file. BuildSelfExtractor
// gathers the switches in a Builder through take_switch, checks them while counting errors, and
// calls write_self_extractor only when the count is zero. The output goes through vfs_replace,
// which is told at the end whether the writing succeeded. The extractor program is the one
// g_sfxStubPath names, or when that is empty, the one sfx_stub_path looks for beside the running
// program.
std::string g_sfxStubPath;

namespace {

// Each argument is taken up to this many characters.
const size_t kArgumentLimit = 2047;
const size_t kMaxShortcuts = 16;
// The icon the switch names must have this size; a Linux program carries no
// icon, so it is checked and then left out.
const off_t kIconSize = 2238;
// The zip is copied through a buffer of this size and so need not fit into memory; the extractor
// program is read whole.
const size_t kPiece = 0xFFFF;

// Errors and warnings begin with the OEM character 0xAF, shown here as the
// same glyph in UTF-8.
const char kMark[] = "\xC2\xBB ";

// Texts hold the switch values as given, quotes included, except sfx, which take_switch stores
// ready for use as a path. The zip and icon paths must pass through without_quotes before use.
struct Builder {
  std::string title, exec, website, intro, default_path, zip, sfx, icon;
  bool has_icon = false;
  std::vector<std::string> shortcuts;
  bool auto_extract = false, open_folder = false, overwrite = false, delete_files = false;
  bool debug = false, no_gui = false, help = false;
  int errors = 0, warnings = 0;
};

bool equals_nocase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A match of the beginning is enough, so "/titles=x" is taken as /title too.
bool starts_nocase(const std::string& a, const char* prefix) {
  return strncasecmp(a.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The path a quoted switch value names: its first two double quotes removed.
std::string without_quotes(const std::string& value) {
  std::string path = value;
  // The quotes may stand anywhere, not only at the ends: "/a b"/c.zip becomes /a b/c.zip.
  for (int i = 0; i < 2; ++i) {
    const size_t q = path.find('"');
    if (q == std::string::npos) break;
    path.erase(q, 1);
  }
  return path;
}

// Prints at once and only counts, so that the checks go on and one run can report several
// problems. The text must bring its own line feed.
void error(Builder& b, const char* text) {
  std::printf("%sERROR: %s", kMark, text);
  ++b.errors;
}

void warning(Builder& b, const char* text) {
  std::printf("%sWARNING: %s", kMark, text);
  ++b.warnings;
}

// Without "=", the argument must equal a flag as a whole; with one, the part in front picks the
// switch by its beginning. Whatever matches nothing is ignored without a message.
void take_switch(Builder& b, const std::string& arg) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos) {
    if (equals_nocase(arg, "/autoextract"))
      b.auto_extract = true;
    else if (equals_nocase(arg, "/openexplorerwindow"))
      b.open_folder = true;
    else if (equals_nocase(arg, "/overwrite"))
      b.overwrite = true;
    else if (equals_nocase(arg, "/delete"))
      b.delete_files = true;
    else if (equals_nocase(arg, "/debug"))
      b.debug = true;
    else if (equals_nocase(arg, "/nogui")) {
      // Running without a window implies extracting at once. The title set here appears in the
      // "Compiling" line; BuildSelfExtractor clears it before the block is written.
      b.no_gui = true;
      b.auto_extract = true;
      b.title = "[GUI-less archive]";
    } else if (equals_nocase(arg, "/?") || arg == "-?" || arg == "/help" || arg == "-help") {
      b.help = true;
    }
    return;
  }
  const std::string value = arg.substr(eq + 1);
  struct Text {
    const char* name;
    std::string* value;
  } const texts[] = {{"/title", &b.title},
                     {"/exec", &b.exec},
                     {"/website", &b.website},
                     {"/intro", &b.intro},
                     {"/defaultpath", &b.default_path},
                     {"/zip", &b.zip}};
  // No switch name here or below is the beginning of another, so the order of the tests does not
  // matter. A new name has to keep to that, or the longer one must be tested first.
  for (const Text& t : texts) {
    if (starts_nocase(arg, t.name)) {
      *t.value = value;
      return;
    }
  }
  if (starts_nocase(arg, "/icon")) {
    // The flag is kept apart from the text so that "/icon=" with an empty value is still checked,
    // and reported as not found.
    b.icon = value;
    b.has_icon = true;
  } else if (starts_nocase(arg, "/sfx")) {
    // A value that starts with a quote loses its first and last characters. A lone quote gives an
    // empty path, which later counts as no output name.
    b.sfx = !value.empty() && value[0] == '"'
                ? value.substr(1, value.size() >= 2 ? value.size() - 2 : 0)
                : value;
  } else if (starts_nocase(arg, "/shortcut")) {
    // Further shortcuts are dropped without a message. As arguments are taken from the last to the
    // first, the dropped ones are those nearest the start of the command line.
    if (b.shortcuts.size() >= kMaxShortcuts) return;
    std::string target = value;
    // Only the text between the first two quotes is kept: for "ab" the closing quote is at 3, so
    // two characters are taken. Without a closing quote the rest of the value is used.
    if (!value.empty() && value[0] == '"') {
      const size_t close = value.find('"', 1);
      target = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    // The number is the count so far, so the lines run from Shortcut0 to Shortcut15, and the last
    // shortcut on the command line gets 0.
    b.shortcuts.push_back("Shortcut" + std::to_string(b.shortcuts.size()) + "=" + target + "|\n");
  }
}

void print_usage() {
  std::printf(
      "Builds a self-extracting program from a zip file.\n\n"
      "  /zip=\"file.zip\"          the zip to pack (smaller than 2 GiB)\n"
      "  /sfx=\"program\"           the self-extracting program to write\n"
      "  /title=\"text\"            the title the extractor shows\n"
      "  /website=\"address\"       a web address shown by the extractor\n"
      "  /intro=\"text\"            a text shown before extraction (\\n for line breaks)\n"
      "  /defaultpath=\"folder\"    the folder offered for extraction\n"
      "  /exec=\"command\"          a command the user may run after extraction\n"
      "  /icon=\"file.ico\"         accepted for compatibility; a Linux program has no icon\n"
      "  /shortcut=\"text\"         kept in the settings (16 at most)\n"
      "  /autoextract             start extracting at once\n"
      "  /openexplorerwindow      open the folder after extraction\n"
      "  /delete                  kept in the settings\n"
      "  /nogui                   extract without a window into the default folder\n"
      "  /overwrite               replace an existing program\n"
      "  /debug                   mark the title as a debug build\n"
      "  /?                       this text\n");
}

bool one_line(const std::string& text) { return text.find('\n') == std::string::npos; }

// A write may take fewer bytes than offered, so the loop goes on with the rest. A call interrupted
// by a signal is repeated.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a short write is an error, never an end
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// *out changes only when the whole file was read. The error state has to be asked before fclose,
// which ends the stream.
bool read_file(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string data;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (ok) *out = std::move(data);
  return ok;
}

// Writes stub, block and zip; false with a message when anything fails, and
// then nothing new is left at the output path.
bool write_self_extractor(Builder& b, int64_t zip_size) {
  std::printf("Reading source ZIP file...\n");
  const std::string zip_path = without_quotes(b.zip);
  FILE* zip = std::fopen(zip_path.c_str(), "rb");
  if (!zip) {
    std::printf("%sERROR: The source zip file could not be read: %s\n", kMark,
                std::strerror(errno));
    return false;
  }
  std::string stub;
  const std::string stub_path = sfx_stub_path();
  if (!read_file(stub_path, &stub) || stub.empty()) {
    std::printf("%sERROR: The extractor program %s could not be read.\n", kMark, stub_path.c_str());
    std::fclose(zip);
    return false;
  }
  vfs_replace out;
  // The zip is open and the extractor program read by now, so a source that cannot be opened never
  // touches the output path.
  if (vfs_replace_begin(&out, b.sfx.c_str(), 0755) != 0) {
    std::printf("%sERROR: %s could not be created: %s\n", kMark, b.sfx.c_str(),
                std::strerror(errno));
    std::fclose(zip);
    return false;
  }
  // sfx_read_layout looks for the block exactly where the ELF image ends. Nothing may be written
  // between the two, and an extractor program with extra bytes behind its image would hide the
  // block.
  bool ok = write_all(out.fd, stub.data(), stub.size());

  std::printf("Saving archive settings...\n");
  sfx_block_values v;
  v.name = b.title;
  v.zip_size = zip_size;
  v.exec = b.exec;
  v.default_path = b.default_path;
  v.intro = b.intro;
  v.url = b.website;
  v.auto_extract = b.auto_extract;
  v.open_folder = b.open_folder;
  v.delete_files = b.delete_files;
  v.no_gui = b.no_gui;
  v.shortcuts = b.shortcuts;
  const std::string block = sfx_format_block(v);
  ok = ok && write_all(out.fd, block.data(), block.size());

  // The zip goes over unchanged. A read error, or a zip that is no longer
  // the size the block states, fails the build.
  std::vector<char> piece(kPiece);
  int64_t copied = 0;
  while (ok) {
    const size_t n = std::fread(piece.data(), 1, piece.size(), zip);
    // fread gives 0 both at the end and on an error; ferror below tells them apart.
    if (n == 0) break;
    ok = write_all(out.fd, piece.data(), n);
    copied += static_cast<int64_t>(n);
  }
  if (std::ferror(zip) || copied != zip_size) ok = false;
  std::fclose(zip);

  std::printf("Finishing up ...\n");
  // For a file created with mode 0640, the read bits 0440 shifted right by two are 0110, which
  // makes 0750; others, who may not read it, gain nothing.
  struct stat st;
  // The result is a program: whoever may read it may run it.
  if (ok && fstat(out.fd, &st) == 0 && S_ISREG(st.st_mode))
    ok = fchmod(out.fd, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) == 0;
  // errno is saved here because finishing the replacement may change it.
  const int saved = errno;
  // Every path after a successful vfs_replace_begin reaches this call, also the failed ones, with
  // ok false. An early return added above would skip it.
  if (vfs_replace_finish(&out, ok) != 0) {
    // If the writing went well, the finish itself failed and errno is its own; otherwise the saved
    // value is reported, or EIO when that was 0.
    std::printf("%sERROR: Writing %s failed: %s\n", kMark, b.sfx.c_str(),
                std::strerror(ok      ? errno
                              : saved ? saved
                                      : EIO));
    return false;
  }
  return true;
}

}  // namespace

std::string sfx_stub_path() {
  if (!g_sfxStubPath.empty()) return g_sfxStubPath;
  char self[PATH_MAX];
  // readlink writes no terminating 0, so n is the only record of the path's length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "pvx-sfx";
  std::string path(self, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  // Keeps the folder with its slash: /opt/x/tool gives /opt/x/pvx-sfx. Without a slash, npos + 1
  // is 0 and the bare name remains.
  return path.substr(0, slash + 1) + "pvx-sfx";
}

// Gives 0 after a build or the help text, and 1 when a check or the writing failed. argv[0] is
// taken as a switch like the rest.
int BuildSelfExtractor(int argc, char** argv) {
  Builder b;
  // Later calls overwrite earlier ones, so going backwards lets the first of a repeated switch
  // win: /title=A /title=B gives A.
  for (int i = argc - 1; i >= 0; --i) {
    if (!argv[i] || !argv[i][0]) continue;
    std::string arg(argv[i]);
    if (arg.size() > kArgumentLimit) arg.resize(kArgumentLimit);
    take_switch(b, arg);
  }
  if (b.help) {
    print_usage();
    return 0;
  }
  if (b.title.empty() && !b.no_gui) b.title = "Unnamed Archive";
  if (b.debug) {
    std::printf("----------------Compiling: %s (Debug) ----------------\n", b.title.c_str());
    b.title += " (DEBUG)";
  } else {
    std::printf("--------------------Compiling: %s---------------------\n", b.title.c_str());
  }

  struct stat zip_st, st;
  // True only when zip_st was filled in for a regular file; the comparison with the output file
  // below depends on it.
  bool zip_found = false;
  if (b.zip.empty()) {
    error(b, "The source zip file name not specified.\n");
  } else if (stat(without_quotes(b.zip).c_str(), &zip_st) != 0 || !S_ISREG(zip_st.st_mode)) {
    error(b, "The source zip file could not be found.\n");
  } else {
    zip_found = true;
    // Its size goes into the block as a signed 32-bit number.
    if (zip_st.st_size > INT32_MAX) error(b, "The source zip file must be smaller than 2 GiB.\n");
  }
  if (b.sfx.empty()) {
    error(b, "The output self-extractor file name was not specified.\n");
  } else if (lstat(b.sfx.c_str(), &st) == 0) {
    // lstat succeeds even for a link whose target is gone, so such a name counts as taken. The
    // stat below follows links, so that device and inode reveal the zip under another name.
    if (!b.overwrite)
      error(b, "The output EXE already exists. Use the /overwrite option to overwrite.\n");
    else if (zip_found && stat(b.sfx.c_str(), &st) == 0 && st.st_dev == zip_st.st_dev &&
             st.st_ino == zip_st.st_ino)
      error(b, "The output file is the source zip file itself.\n");
  }
  if (b.has_icon) {
    const std::string icon = without_quotes(b.icon);
    if (stat(icon.c_str(), &st) != 0)
      error(b, "The specified icon could not be found.\n");
    else if (st.st_size != kIconSize)
      error(b,
            "The specified icon is in an unsupported size or format. It must be a 2,238 byte, "
            "32x32x256 color icon.\n");
  }
  // The block keeps one setting per line: a line break inside any text but
  // the intro (whose breaks travel as \n) would end the setting early.
  for (const std::string* text : {&b.title, &b.exec, &b.website, &b.default_path})
    if (!one_line(*text)) {
      error(b, "A title, command, web address or folder holds a line break.\n");
      break;
    }

  if (equals_nocase(b.title, "Unnamed Archive") && !b.no_gui && b.errors == 0)
    warning(b, "Self-extractor title not specified. Using 'Unnamed Archive'.\n");
  if (b.no_gui) {
    if (b.default_path.empty())
      warning(b,
              "GUI-less option specified without specifying default extraction path. Using temp "
              "directory.\n");
    warning(b, "GUI-less SFX specified. /title, /website, and /intro variables ignored. \n");
    // Empty texts still give their Name, URL and Intro lines, so ZipSize stays on the block's
    // third line.
    b.title.clear();
    b.website.clear();
    b.intro.clear();
  }
  if (b.has_icon && b.errors == 0) warning(b, "A Linux program carries no icon: /icon ignored.\n");

  if (b.errors > 0) {
    std::printf("\n%s - %i error(s), %i warning(s) - ", b.title.c_str(), b.errors, b.warnings);
    std::printf("Run the builder with \"/?\" for help.\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  // No errors up to here means the zip was found, so zip_st is filled in and its size is within
  // the limit that parse_size accepts on reading back.
  if (!write_self_extractor(b, zip_st.st_size)) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("\n\n%s - %i error(s), %i warning(s)\n\n", b.title.c_str(), b.errors, b.warnings);
  // The rate counts the whole finished program, not just the zip, and stays 0 when its size cannot
  // be read.
  double megabytes = 0;
  if (stat(b.sfx.c_str(), &st) == 0) megabytes = static_cast<double>(st.st_size) / 1048576.0;
  std::printf("Build time: %1.2f seconds (%.2f MB/S)\n", seconds,
              seconds > 0 ? megabytes / seconds : 0.0);
  std::fflush(stdout);
  return 0;
}
