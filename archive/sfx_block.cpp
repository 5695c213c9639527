// The settings block of self-extracting programs, and finding it behind the
// extractor's ELF image.
#include "archive/sfx_block.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Formats the settings text that stands between an extractor program and its zip, and finds and
// reads it back from a finished file. sfx_read_layout takes the end of the program from
// sfx_elf_end, reads up to SFX_BLOCK_MAX bytes from there, and works out the block's length from
// its ZipSize value before sfx_parse_block sees it. The block states no length of its own, so
// ZipSize must stay on the third line, where sfx_format_block puts it. File contents are read at
// absolute offsets, so the descriptor's position is neither used nor moved.
bool read_at(int fd, void* out, size_t size, uint64_t offset) {
  auto* p = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
    if (n <= 0) return false;  // a read error or an early end alike
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// Grows end to offset + size when that lies within the file; false when it
// does not (a header that points past the file is not one we wrote).
bool cover(uint64_t offset, uint64_t size, uint64_t file_size, uint64_t* end) {
  // The size is compared with what is left behind offset, because offset + size could wrap around
  // for values from a damaged header. With a file of 100 bytes, offset 90 and size 20 fail, as 20
  // > 10.
  if (offset > file_size || size > file_size - offset) return false;
  if (offset + size > *end) *end = offset + size;
  return true;
}

// Header fields are used as they lie in the file, without byte swapping, so callers must have
// checked class and byte order first, as sfx_elf_end does.
template <typename Ehdr, typename Phdr, typename Shdr>
int64_t elf_end(int fd, uint64_t file_size) {
  Ehdr eh;
  if (!read_at(fd, &eh, sizeof eh, 0)) return -1;
  uint64_t end = sizeof eh;
  if (eh.e_phnum > 0) {
    // Any other entry size would put every entry after the first at the wrong place in the vector.
    if (eh.e_phentsize != sizeof(Phdr)) return -1;
    const uint64_t table = static_cast<uint64_t>(eh.e_phnum) * sizeof(Phdr);
    if (!cover(eh.e_phoff, table, file_size, &end)) return -1;
    std::vector<Phdr> ph(eh.e_phnum);
    if (!read_at(fd, ph.data(), table, eh.e_phoff)) return -1;
    // The file size of a segment counts, not its memory size: memory that is only zeroed at load
    // takes no room in the file.
    for (const Phdr& p : ph)
      if (!cover(p.p_offset, p.p_filesz, file_size, &end)) return -1;
  }
  // The section table counts as well as the sections, since linkers commonly place it behind all
  // section data, where it decides the end.
  if (eh.e_shoff != 0) {
    // A count of 0 with a table means the count lives elsewhere (more than
    // 65,279 sections): no extractor of ours looks like that.
    if (eh.e_shnum == 0 || eh.e_shentsize != sizeof(Shdr)) return -1;
    const uint64_t table = static_cast<uint64_t>(eh.e_shnum) * sizeof(Shdr);
    if (!cover(eh.e_shoff, table, file_size, &end)) return -1;
    std::vector<Shdr> sh(eh.e_shnum);
    if (!read_at(fd, sh.data(), table, eh.e_shoff)) return -1;
    // A SHT_NOBITS section such as .bss states a size but holds no file bytes; counting it could
    // push the end past the block.
    for (const Shdr& s : sh)
      if (s.sh_type != SHT_NOBITS && s.sh_type != SHT_NULL &&
          !cover(s.sh_offset, s.sh_size, file_size, &end))
        return -1;
  }
  return static_cast<int64_t>(end);
}

// Each end is tested alone, so a text with only one of its quotes still loses that one. A lone
// quote gives an empty text, because begin has reached end by the second test.
std::string unquoted(const std::string& value) {
  size_t begin = 0, end = value.size();
  if (begin < end && value[begin] == '"') ++begin;
  if (end > begin && value[end - 1] == '"') --end;
  return value.substr(begin, end - begin);
}

std::string intro_text(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      text += '\n';
      ++i;
    } else {
      text += value[i];
    }
  }
  return text;
}

// The limit of ten digits keeps n at 9,999,999,999 at most, so the range test can wait until after
// the loop. 2147483647 passes, 2147483648 fails, and *out is written only on success.
bool parse_size(const std::string& value, int64_t* out) {
  if (value.empty() || value.size() > 10) return false;
  int64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > INT32_MAX) return false;
  *out = n;
  return true;
}

}  // namespace

// Name, command, folder and address go in unchecked, so the caller must keep line feeds out of
// them. Each shortcut line must bring its own line feed.
std::string sfx_format_block(const sfx_block_values& v) {
  // Windows line ends of the intro travel as the two characters \n, so the
  // block stays one line per setting.
  std::string intro;
  for (size_t i = 0; i < v.intro.size(); ++i) {
    if (v.intro[i] == '\r' && i + 1 < v.intro.size() && v.intro[i + 1] == '\n') {
      intro += "\\n";
      ++i;
    } else {
      intro += v.intro[i];
    }
  }
  std::string block = "[FE]\nName=" + v.name + "\nZipSize=" + std::to_string(v.zip_size) +
                      "\nExec=" + v.exec + "\nDefaultPath=" + v.default_path + "\nIntro=" + intro +
                      "\nURL=" + v.url + "\nAuthor=\n";
  // A switch that is off leaves no line; the parser then keeps its default of false.
  if (v.auto_extract) block += "AutoExtract=1\n";
  if (v.open_folder) block += "OpenFolder=1\n";
  if (v.delete_files) block += "Delete=1\n";
  if (v.no_gui) block += "NoGUI=1\n";
  for (const std::string& line : v.shortcuts) block += line;
  return block;
}

// Fills a local record and copies it out at the end, so *out is untouched on failure. Unknown keys
// are skipped and a repeated key takes its last value, but a second ZipSize fails the block.
int sfx_parse_block(const char* text, size_t size, sfx_settings* out) {
  static const char kHead[] = "[FE]\n";
  if (!text || size < sizeof kHead - 1 || std::memcmp(text, kHead, sizeof kHead - 1) != 0)
    return -1;
  // With a line feed as last byte, memchr finds one for every line below, so nl is never null.
  if (text[size - 1] != '\n') return -1;
  sfx_settings s;
  bool sized = false;
  size_t pos = sizeof kHead - 1;
  while (pos < size) {
    const char* line = text + pos;
    const char* nl = static_cast<const char*>(std::memchr(line, '\n', size - pos));
    const size_t length = static_cast<size_t>(nl - line);
    pos += length + 1;
    // Only the first "=" splits the line, so a value may hold more of them: Exec=a=b gives "a=b".
    const char* eq = static_cast<const char*>(std::memchr(line, '=', length));
    if (!eq) return -1;
    const std::string key(line, eq);
    const std::string value(eq + 1, nl);
    if (key == "Name") {
      s.name = unquoted(value);
    } else if (key == "ZipSize") {
      if (sized || !parse_size(value, &s.zip_size)) return -1;
      sized = true;
    } else if (key == "Exec") {
      s.exec = unquoted(value);
    } else if (key == "DefaultPath") {
      s.default_path = unquoted(value);
    } else if (key == "Intro") {
      s.intro = intro_text(unquoted(value));
    } else if (key == "URL") {
      s.url = unquoted(value);
    } else if (key == "AutoExtract") {
      s.auto_extract = value == "1";
    } else if (key == "OpenFolder") {
      s.open_folder = value == "1";
    } else if (key == "Delete") {
      s.delete_files = value == "1";
    } else if (key == "NoGUI") {
      s.no_gui = value == "1";
    }
    // Author and the shortcut lines mean nothing to the extractor here.
  }
  if (!sized) return -1;
  *out = s;
  return 0;
}

int64_t sfx_elf_end(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  unsigned char ident[EI_NIDENT];
  if (!read_at(fd, ident, sizeof ident, 0)) return -1;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return -1;
  if (ident[EI_CLASS] == ELFCLASS64) return elf_end<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(fd, size);
  if (ident[EI_CLASS] == ELFCLASS32) return elf_end<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(fd, size);
  return -1;
}

// For a file of 10,000 bytes whose program ends at 7,000, ZipSize=2900 leaves a block of 100 bytes
// and a zip at 7,100. *out is written only on success.
int sfx_read_layout(int fd, sfx_layout* out) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  const int64_t file_size = st.st_size;
  const int64_t start = sfx_elf_end(fd);
  // Equal sizes mean that nothing follows the program, as with an extractor that was never built
  // upon.
  if (start < 0 || start >= file_size) return -1;
  const size_t available = static_cast<size_t>(
      std::min<int64_t>(file_size - start, static_cast<int64_t>(SFX_BLOCK_MAX)));
  std::string head(available, '\0');
  if (!read_at(fd, &head[0], available, static_cast<uint64_t>(start))) return -1;
  // The zip size stands on the block's third line: it tells where the
  // block ends, before the rest of the block can be read.
  const size_t name_line = head.find('\n');
  // The order of the two tests matters: compare throws when its start lies beyond the text, and
  // the first match proves that position 5 exists.
  if (head.compare(0, 5, "[FE]\n") != 0 || head.compare(5, 5, "Name=") != 0) return -1;
  // name_line is the feed behind "[FE]", so this finds the end of the Name line. If there is none,
  // npos + 1 wraps to 0, which the next line catches.
  const size_t size_line = head.find('\n', name_line + 1) + 1;
  if (size_line == 0 || head.compare(size_line, 8, "ZipSize=") != 0) return -1;
  const size_t size_end = head.find('\n', size_line);
  if (size_end == std::string::npos) return -1;
  int64_t zip_size = 0;
  if (!parse_size(head.substr(size_line + 8, size_end - size_line - 8), &zip_size)) return -1;
  const int64_t block_size = file_size - start - zip_size;
  // The block must include the feed of its ZipSize line and lie within the bytes read. A ZipSize
  // larger than the rest of the file makes block_size negative and fails here too.
  if (block_size <= static_cast<int64_t>(size_end) || block_size > static_cast<int64_t>(available))
    return -1;
  sfx_layout layout;
  if (sfx_parse_block(head.data(), static_cast<size_t>(block_size), &layout.settings) != 0)
    return -1;
  if (layout.settings.zip_size != zip_size) return -1;
  layout.block_offset = start;
  layout.zip_offset = start + block_size;
  layout.zip_size = zip_size;
  *out = layout;
  return 0;
}
