/*
 * Builds the lines of label and value that describe drives, archives, files and single entries.
 * Labels come from numbered messages whose '|'-separated parts are picked by position, and values
 * come from the sh_format functions. The sh_make_ functions return allocated arrays that end with
 * a null pointer, while the two Build functions collect into wxArrayString and free such arrays
 * after copying them. BuildFileInfoText chooses the reader by file kind and rewinds the one shared
 * file between the steps. The message source and the UTC flag are plain globals without locking,
 * so they should be set before lines are built.
 */
#include "filesystem/sh_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include <wx/tokenzr.h>

#include "filesystem/amsdos_info.h"
#include "filesystem/vfs_codepage.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/sh_format.h"
#include "filesystem/sh_sysfolders.h"
#include "filesystem/vfs_bytes.h"
#include "filesystem/vfs.h"
#include "filesystem/vfs_kind.h"

namespace {

// The position of each part is a contract with the callers that pick it by index, for example 5
// and 6 of message 120 for link time and version. A replacement source must keep the order.
// Unknown numbers give an empty text, and most lines with an empty label are left out.
wxString english_message(unsigned number) {
  switch (number) {
    case 9: return "Executable";
    case 33: return "Volume label";
    case 82:
      return "Drive type|Network path|Capacity|Free capacity|Volume label|Current dir|"
             "File system|Serial number|Folder count|File count|Type|Location|Name|System";
    case 84: return "Executable|Original name|Logical size|Size on disk";
    case 111: return "Compressed";
    case 120: return "Name|Size|Created|Modified|Attr|Link time|Version|Type";
    default: return wxString();
  }
}

sh_info_message_fn g_message = english_message;
// Used only for the link time of executables; the other functions get UTC through their flags or
// arguments.
int g_utc = 0;

// Token n of a '|'-separated text; empty when there is none.
std::wstring token(const wchar_t* labels, int n) {
  if (!labels) return std::wstring();
  const wchar_t* p = labels;
  // Skips n separators: for "A|B|C" and n = 2 the loop ends at "C", and n = 3 finds no further
  // separator and gives an empty text.
  for (; n > 0; --n) {
    p = std::wcschr(p, L'|');
    if (!p) return std::wstring();
    ++p;
  }
  const wchar_t* end = std::wcschr(p, L'|');
  return end ? std::wstring(p, end) : std::wstring(p);
}

// The message is a temporary that lives until the end of this expression; token() returns a copy,
// so nothing points into it afterwards.
std::wstring message_token(unsigned number, int n) { return token(g_message(number).wc_str(), n); }

std::wstring widen(const char* text) {
  // The first call only measures. The length leaves out the terminator, so the buffer has one
  // place more and is cut back after the second call.
  size_t n = vfs_narrow_to_wide(text, nullptr, 0);
  std::wstring out(n + 1, L'\0');
  vfs_narrow_to_wide(text, &out[0], n + 1);
  out.resize(n);
  return out;
}

std::wstring size_text(uint64_t value, int digits) {
  wchar_t text[128];
  sh_format_size(value, text, 128, digits, 1);
  return text;
}

// The count alone, all digits with the group separator.
std::wstring count_text(uint64_t value) {
  char text[64];
  sh_format_size_ex(value, text, sizeof text, -1, 1, nullptr);
  return widen(text);
}

// Empty when the time cannot be formatted, which makes Lines::add leave out the whole line.
std::wstring date_time_text(vfs_time time, unsigned flags) {
  wchar_t text[VFS_MAX_NAME];
  if (!sh_format_date_time(text, VFS_MAX_NAME, time, flags & SH_INFO_RELATIVE,
                           (flags & SH_INFO_UTC) ? 1 : 0, (flags & SH_INFO_SECONDS) ? 1 : 0,
                           (flags & SH_INFO_LONG_DATE) ? 1 : 0))
    return std::wstring();
  return text;
}

// The tab separates the label from the value, as in the catalogue header lines.
std::wstring line(const std::wstring& label, const std::wstring& value) {
  return label + L":\t" + value;
}

// Lines collected for the C builders.
struct Lines {
  std::vector<std::wstring> items;
  void add(const std::wstring& label, const std::wstring& value) {
    // A missing label or value drops the line, so callers can add fields without testing them
    // first. Code that pushes to items directly goes round this on purpose.
    if (!label.empty() && !value.empty()) items.push_back(line(label, value));
  }
  wchar_t** release() const {
    // The zeroed extra slot is the null pointer that ends the array. Because the unfilled slots
    // are zero too, a half-built array can be freed like a full one when a later allocation fails.
    // The caller owns the result and frees it with vfs_free_string_array; without lines it is an
    // array holding only the null pointer.
    auto** array = static_cast<wchar_t**>(std::calloc(items.size() + 1, sizeof(wchar_t*)));
    if (!array) return nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
      array[i] = static_cast<wchar_t*>(std::malloc((items[i].size() + 1) * sizeof(wchar_t)));
      if (!array[i]) {
        vfs_free_string_array(&array);
        return nullptr;
      }
      std::wmemcpy(array[i], items[i].c_str(), items[i].size() + 1);
    }
    return array;
  }
};

void append_lines(wxArrayString* out, const wxArrayString& lines) {
  if (out && !lines.IsEmpty()) WX_APPEND_ARRAY(*out, lines);
}

// Takes over the array: the lines are copied and then freed, so the caller must not use it again.
// Null, as release() gives when memory runs out, adds nothing.
void append_c_lines(wxArrayString& out, wchar_t** lines) {
  if (!lines) return;
  for (wchar_t** p = lines; *p; ++p) out.Add(*p);
  vfs_free_string_array(&lines);
}

// Does nothing for a null file or one that has no seek operation.
void rewind(vfs_file* file) {
  if (file && file->ops && file->ops->seek) file->ops->seek(file, 0, SEEK_SET);
}

size_t read_fully(vfs_file* file, void* buffer, size_t count) {
  if (!file->ops || !file->ops->read) return 0;
  size_t done = 0;
  while (done < count) {
    // A read may deliver less than asked for, so it is repeated until the count is reached or 0
    // comes back. Callers compare the result with the size they need.
    size_t n = file->ops->read(file, static_cast<unsigned char*>(buffer) + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

void executable_lines(wxArrayString& detail, vfs_file* file, const vfs_entry* entry,
                      vfs_fs* folder) {
  vfs_io_callbacks table;
  std::memset(&table, 0, sizeof table);
  vfs_fill_io_callbacks(&table, file->fs);
  int bits = vfs_exe_header_kind(file, &table, nullptr, nullptr, nullptr);
  if (bits == VFS_EXE_NONE) return;
  std::wstring kind;
  // With the two flag bits masked out only the format is left; a format that is not listed counts
  // as MSDOS. " Console" is added only when both flags are set.
  switch (bits & ~(VFS_EXE_OPTIONAL | VFS_EXE_CONSOLE)) {
    case VFS_EXE_PE64: kind = L"Win64"; break;
    case VFS_EXE_PE32: kind = L"Win32"; break;
    case VFS_EXE_NE: kind = L"Win16"; break;
    default: kind = L"MSDOS"; break;
  }
  if ((bits & VFS_EXE_OPTIONAL) && (bits & VFS_EXE_CONSOLE)) kind += L" Console";
  detail.Add(line(g_message(9).ToStdWstring(), kind));

  // The start value of -1 fails the test below, so no date appears if vfs_exe_info leaves it
  // alone.
  int64_t link_time = -1;
  vfs_exe_info(file, &table, &link_time, nullptr);
  // NE files carry no time stamp, and a zero stamp is none either.
  if (link_time > 0) {
    std::wstring when =
        date_time_text(link_time, SH_INFO_RELATIVE | SH_INFO_SECONDS | SH_INFO_LONG_DATE |
                                      (g_utc ? SH_INFO_UTC : 0));
    std::wstring label = message_token(120, 5);
    if (!label.empty() && !when.empty()) detail.Add(line(label, when));
  }

  wchar_t path[VFS_MAX_PATH], version[260];
  // The version is looked up by path and not through the open file, so it needs the folder. Each
  // step runs only if the one before succeeded, and version is read last.
  if (folder && vfs_fs_full_path(folder, path, VFS_MAX_PATH, L'/', entry->name) &&
      sh_get_file_version(path, version, 260) && version[0]) {
    std::wstring label = message_token(120, 6);
    if (!label.empty()) detail.Add(line(label, version));
  }
  rewind(file);
}

void catalogue_lines(wxArrayString& detail, vfs_file* file) {
  vfs_io_callbacks table;
  std::memset(&table, 0, sizeof table);
  vfs_fill_io_callbacks(&table, file->fs);
  vfs_mo_catalog* catalog = vfs_mo_catalog_open(file, &table);
  if (!catalog) return;
  if (const char* header = vfs_mo_catalog_header(catalog)) {
    size_t length = std::strlen(header) + 1;
    // The length includes the terminator, so the wide text ends with a zero as well. It is a copy
    // and does not depend on the catalogue, which is closed below.
    std::vector<wchar_t> wide(length);
    oem_to_wide(wide.data(), header, length);
    wxString text(wide.data());
    // Turns "Language: de" into the label, tab, value form of the other lines. Every ": " is
    // replaced, also one inside a value.
    text.Replace(": ", ":\t");
    // wxTOKEN_STRTOK passes over empty lines.
    wxStringTokenizer lines(text, "\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) detail.Add(lines.GetNextToken());
  }
  vfs_mo_catalog_close(&catalog);
}

}  // namespace

void sh_set_info_message_source(sh_info_message_fn fn) { g_message = fn ? fn : english_message; }

void sh_set_info_utc(int utc) { g_utc = utc; }

int sh_percent(uint64_t whole, uint64_t part) {
  // An empty or unreadable volume has no share to show.
  if (whole == 0) return 0;
  // Calculated in double because part * 100 could overflow 64 bits. Adding 0.5 before the cast
  // rounds to the nearest: 2 of 3 is 66.67 and gives 67.
  return static_cast<int>(static_cast<double>(part) * 100.0 / static_cast<double>(whole) + 0.5);
}

wchar_t** sh_make_drive_info_lines(const wchar_t* drive_type, const wchar_t* network_path,
                                   const wchar_t* volume_label, const wchar_t* current_folder,
                                   const wchar_t* location, const wchar_t* fs_name,
                                   const wchar_t* serial, int with_sizes, int remote,
                                   uint64_t capacity, uint64_t free_bytes, const wchar_t* labels) {
  // std::wstring must not be built from a null pointer; a null value becomes an empty one, and
  // Lines::add then drops its line.
  auto text = [](const wchar_t* value) { return value ? std::wstring(value) : std::wstring(); };
  Lines lines;
  // The indexes follow the order of message 82, while the order of these calls is the order on
  // display. Changing one does not require changing the other.
  lines.add(token(labels, 0), text(drive_type));
  lines.add(token(labels, 1), text(network_path));
  if (with_sizes) {
    lines.add(token(labels, 2), size_text(capacity, 3));
    std::wstring label = token(labels, 3);
    if (!label.empty()) {
      wchar_t share[32];
      // The doubled %% prints one percent sign: 250 free of 1000 gives " [25 %]".
      std::swprintf(share, 32, L" [%d %%]", sh_percent(capacity, free_bytes));
      lines.items.push_back(line(label, size_text(free_bytes, 3) + share));
    }
  }
  lines.add(token(labels, 4), text(volume_label));
  if (remote)
    lines.add(token(labels, 11), text(location));
  else
    lines.add(token(labels, 6), text(fs_name));
  lines.add(token(labels, 7), text(serial));
  lines.add(token(labels, 5), text(current_folder));
  return lines.release();
}

wchar_t** sh_make_time_info_lines(vfs_time created, vfs_time modified, vfs_time accessed,
                                  int is_directory, uint64_t size, unsigned flags,
                                  const wchar_t* labels, const wchar_t* same_label) {
  Lines lines;
  // Folders get no size line, and neither does a file when no size flag is set.
  if (!is_directory && (flags & (SH_INFO_SIZE_SCALED | SH_INFO_SIZE_EXACT))) {
    wchar_t text[256];
    sh_format_size_both(size, text, 256, (flags & SH_INFO_SIZE_EXACT) ? 1 : 0,
                        (flags & SH_INFO_SIZE_SCALED) ? 1 : 0);
    lines.add(token(labels, 0), text);
  }
  // Three equal times shrink to one line under same_label. If that label is null it becomes empty
  // and the line is left out.
  if (created == modified && modified == accessed) {
    lines.add(same_label ? same_label : L"", date_time_text(modified, flags));
  } else {
    // The order matches parts 1 to 3 of labels; part 0 is the size.
    const vfs_time times[3] = {created, modified, accessed};
    for (int i = 0; i < 3; ++i) lines.add(token(labels, i + 1), date_time_text(times[i], flags));
  }
  return lines.release();
}

wchar_t** sh_make_entry_info_lines(uint32_t stat_layout, const vfs_entry* entry, unsigned flags,
                                   const wchar_t* labels, const wchar_t* same_label) {
  // Without an entry the result is an empty array and not null, so the caller can walk through it
  // as usual.
  if (!entry) return Lines().release();
  bool stat = stat_layout == VFS_LAYOUT_STAT;
  return sh_make_time_info_lines(stat ? entry->st.ctime : entry->dos.time_create,
                                 stat ? entry->st.mtime : entry->dos.time_write,
                                 stat ? entry->st.atime : entry->dos.time_access,
                                 vfs_entry_is_dir(stat_layout, entry),
                                 vfs_entry_size(stat_layout, entry), flags, labels, same_label);
}

wchar_t** sh_make_amsdos_info_lines(const wchar_t* entry_name, uint64_t entry_size,
                                    const unsigned char header[128], uint64_t unit,
                                    const wchar_t* labels) {
  Lines lines;
  int type = vfs_amsdos_header_type(header);
  std::wstring executable = L"Amsdos";
  const char* type_name = GetAmsdosTypeName(type);
  // Type 2 and types without a name show plain "Amsdos".
  if (type != 2 && type_name) executable += L"/" + widen(type_name);
  lines.add(token(labels, 0), executable);

  char narrow[16];
  GetAmsdosName(header, narrow, sizeof narrow);
  std::wstring original = widen(narrow);
  // The name in the header is worth a line only if it differs from the entry's name in more than
  // case. A null entry_name counts as empty, so any name in the header is then shown.
  if (!original.empty() && wcscasecmp(original.c_str(), entry_name ? entry_name : L"") != 0) {
    // A first byte other than 0 goes in front as a number, so 3 gives "3:" and the name.
    if (header[0] != 0) original = std::to_wstring(header[0]) + L":" + original;
    lines.add(token(labels, 1), original);
  }

  // The length is 24 bits; the checksum follows it.
  uint32_t length = 0;
  vfs_get_u32le(header, 128, 64, &length);
  // The value was read as 32 bits in little-endian order, so the byte after the length lands on
  // top and is masked off: 0x7B004000 becomes 0x4000, which is 16384.
  const uint64_t logical = length & 0xFFFFFF;
  lines.add(token(labels, 2), count_text(logical));

  std::wstring on_disk = count_text(entry_size);
  char blocks[32];
  // Past 999K there is no block text; no empty parentheses are shown then.
  if (FormatBlocksK(entry_size, unit, blocks, sizeof blocks))
    on_disk += L" (" + widen(blocks) + L")";
  lines.add(token(labels, 3), on_disk);
  return lines.release();
}

wchar_t** sh_make_rom_info_lines(const unsigned char rom[16384]) {
  const size_t kSize = 16384;
  std::wstring name;
  uint16_t address = 0;
  vfs_get_u16le(rom, kSize, 4, &address);
  // The address counts from 0xC000, so 0xC010 means offset 16 in the buffer. The largest 16-bit
  // address gives 16383, the last byte; one below 0xC000 would make the offset negative and leaves
  // the name empty.
  if (address >= 0xC000) {
    for (size_t at = address - 0xC000; at < kSize && name.size() < 79; ++at) {
      // The name has no length or terminator: its last character carries the top bit. The bytes
      // 0x42 0x41 0xD3 give "BAS", where 0xD3 is 0x53 with that bit set. The limits at the
      // buffer's end and at 79 characters stop a name without such a mark.
      name.push_back(static_cast<wchar_t>(rom[at] & 0x7F));
      if (rom[at] & 0x80) break;
    }
  }
  wchar_t version[32];
  std::swprintf(version, 32, L"%d.%d", rom[1], rom[2]);
  Lines lines;
  // Pushed directly, so the line appears even when the name is empty.
  lines.items.push_back(line(L"ROM Name", name));
  lines.items.push_back(line(L"Version", version));
  return lines.release();
}

size_t sh_format_entry_tooltip(uint32_t stat_layout, const wchar_t* type_text,
                               const vfs_entry* entry, wchar_t* out, size_t capacity,
                               int folder_creation, int utc, int relative_days,
                               const wchar_t* labels) {
  if (!out || capacity == 0) return 0;
  out[0] = L'\0';
  if (!entry) return 0;
  bool is_dir = vfs_entry_is_dir(stat_layout, entry);
  vfs_time time = sh_entry_shown_time(stat_layout, entry, folder_creation);
  // A time of 0 or less is not formatted, since it would show up as a date around 1970; it ends as
  // "-" like a failed conversion.
  std::wstring when = time > 0 ? date_time_text(time, (relative_days ? SH_INFO_RELATIVE : 0) |
                                                          (utc ? SH_INFO_UTC : 0) |
                                                          SH_INFO_SECONDS | SH_INFO_LONG_DATE)
                               : std::wstring();
  if (when.empty()) when = L"-";
  // A folder without a birth time is dated by its last change: the label
  // names the time that is shown.
  const bool created = is_dir && folder_creation && time != vfs_entry_mtime(stat_layout, entry);
  // Parts of labels: 0 name, 1 type, 2 size, 3 created, 4 modified. The size comes last and only
  // for entries that are not folders.
  std::wstring text = token(labels, 0) + L": " + entry->name + L"\n" + token(labels, 1) + L": " +
                      (type_text ? type_text : L"") + L"\n" + token(labels, created ? 3 : 4) +
                      L": " + when;
  if (!is_dir)
    text += L"\n" + token(labels, 2) + L": " + size_text(vfs_entry_size(stat_layout, entry), 3);
  // The text is put together in full and then cut to the capacity, with one place kept for the
  // terminator.
  size_t n = text.size() < capacity ? text.size() : capacity - 1;
  std::wmemcpy(out, text.c_str(), n);
  out[n] = L'\0';
  return n;
}

int sh_split_name_location(const wchar_t* path, wchar_t* name, size_t name_capacity,
                           wchar_t* folder, size_t folder_capacity) {
  // Both outputs are emptied first, so they hold valid text on each way out with -1.
  if (name && name_capacity) name[0] = L'\0';
  if (folder && folder_capacity) folder[0] = L'\0';
  if (!path) return -1;
  std::vector<wchar_t> drive(VFS_MAX_PATH), dir(VFS_MAX_PATH), base(VFS_MAX_PATH),
      ext(VFS_MAX_PATH);
  // A host path separates with '/' alone: '\\' is part of its names there.
  const wchar_t sep = path[0] == L'/' ? L'/' : 0;
  if (vfs_path_split(path, drive.data(), dir.data(), base.data(), ext.data(), sep) != 0) return -1;
  std::wstring file_name = std::wstring(base.data()) + ext.data();
  std::wstring location = std::wstring(drive.data()) + dir.data();
  // The separators are trimmed in place, which needs a writable copy with its own terminator.
  std::vector<wchar_t> trimmed(location.begin(), location.end());
  trimmed.push_back(L'\0');
  vfs_path_trim_separators(trimmed.data(), sep);
  location = trimmed.data();
  // Both lengths are tested before either is copied, so a failure leaves both outputs empty and
  // not one of them filled. >= counts the terminator. A null output is neither tested nor written.
  if ((name && file_name.size() >= name_capacity) || (folder && location.size() >= folder_capacity))
    return -1;
  if (name) std::wmemcpy(name, file_name.c_str(), file_name.size() + 1);
  if (folder) std::wmemcpy(folder, location.c_str(), location.size() + 1);
  return 0;
}

wchar_t** sh_make_name_location_lines(const wchar_t* path, const wchar_t* labels) {
  std::vector<wchar_t> name(VFS_MAX_PATH), folder(VFS_MAX_PATH);
  Lines lines;
  // If the path cannot be split the result is an empty list. A path without a folder part gives
  // the name line alone.
  if (sh_split_name_location(path, name.data(), VFS_MAX_PATH, folder.data(), VFS_MAX_PATH) == 0) {
    lines.add(token(labels, 0), name.data());
    lines.add(token(labels, 1), folder.data());
  }
  return lines.release();
}

int BuildFsInfoText(wxArrayString* lines, wxArrayString* driver_lines, vfs_fs* fs,
                    const vfs_entry* container, uint32_t container_layout) {
  if (!fs || !fs->type) return 0;
  // Keeps the text alive, because l points into it for the rest of the function.
  const wxString labels = g_message(82);
  const wchar_t* l = labels.wc_str();
  std::wstring capacity, compressed, system, files, folders, type;

  uint64_t total = 0, free_bytes = 0, dirs = 0, count = 0;
  // When the driver has no such slot or it fails, the strings stay empty and the lines for sizes,
  // counts and system are left out below. The type does not depend on it.
  if (fs->type->get_disk_space &&
      fs->type->get_disk_space(fs, &total, &free_bytes, &dirs, &count) == 0) {
    system = fs->stat_layout == VFS_LAYOUT_STAT ? L"Unix" : L"DOS";
    capacity = size_text(total, 3);
    files = std::to_wstring(count);
    folders = std::to_wstring(dirs);
    if (container) {
      uint64_t packed = vfs_entry_size(container_layout, container);
      compressed = size_text(packed, 3);
      // Guards the division. 3000 bytes packed into 1000 give " (3.0:1)"; the 1 after the colon is
      // fixed.
      if (packed != 0) {
        wchar_t ratio[64];
        std::swprintf(ratio, 64, L" (%0.1f:%d)",
                      static_cast<double>(total) / static_cast<double>(packed), 1);
        compressed += ratio;
      }
    }
  }
  wchar_t name[260] = L"";
  // The slot returns the length or 0 on success, -1 on failure.
  int named = fs->type->get_type_name ? fs->type->get_type_name(fs, name, 260)
                                      : vfs_fs_get_type_name(fs, name, 260);
  if (named >= 0) type = name;

  // first takes the general facts, second what the driver itself reports, so the caller can show
  // them apart.
  wxArrayString first, second;
  auto add = [](wxArrayString& list, const std::wstring& label, const std::wstring& value) {
    if (!label.empty() && !value.empty()) list.Add(line(label, value));
  };
  add(first, token(l, 10), type);
  add(first, token(l, 2), capacity);
  add(first, g_message(111).ToStdWstring(), compressed);
  add(first, token(l, 13), system);
  add(first, token(l, 9), files);
  add(first, token(l, 8), folders);

  wchar_t label[260] = L"";
  if (fs->type->get_volume_label && fs->type->get_volume_label(fs, label, 260) != 0 && label[0])
    add(second, g_message(33).ToStdWstring(), label);
  if (fs->type->get_info_text) {
    wchar_t** info = fs->type->get_info_text(fs);
    if (info) {
      // The strings are copied into second before the driver's array is freed.
      for (wchar_t** p = info; *p; ++p) second.Add(*p);
      vfs_free_string_array(&info);
    }
  }
  append_lines(lines, first);
  append_lines(driver_lines, second);
  // Counts the lines found, also when an output list is null and its lines go nowhere.
  return static_cast<int>(first.GetCount() + second.GetCount());
}

int BuildFileInfoText(wxArrayString* lines, wxArrayString* detail_lines, int file_kind,
                      const vfs_entry* entry, vfs_fs* folder, vfs_file* file) {
  wxArrayString first, second;
  rewind(file);
  if (file && entry) {
    uint32_t layout = folder ? folder->stat_layout : VFS_LAYOUT_DOS;
    // Stands outside the chain below, so a file of the probed ZIP kind can show both its program
    // details and its archive contents.
    if (file_kind == VFS_KIND_ZIP_PROBED || file_kind == VFS_KIND_EXECUTABLE)
      executable_lines(second, file, entry, folder);

    // Only kinds from 0 up to the first Amsdos kind are looked up, so the numeric order of the
    // VFS_KIND_ values matters here.
    const vfs_fs_type* driver = file_kind >= 0 && file_kind < VFS_KIND_AMSDOS_BINARY
                                    ? GetDriverForArchiveType(file_kind)
                                    : nullptr;
    if (driver && driver->open_on_file) {
      // The executable reader may have moved the position, and the driver is to start at the
      // beginning.
      rewind(file);
      vfs_fs* archive = driver->open_on_file(file);
      if (archive) {
        // The file's own entry serves as the container, so its size becomes the packed size in the
        // compression ratio.
        BuildFsInfoText(&first, &second, archive, entry, layout);
        // The open file stays the caller's: detach hands it back.
        if (archive->type && archive->type->detach) archive->type->detach(&archive);
      }
    } else if (file_kind == VFS_KIND_AMSDOS_BINARY || file_kind == VFS_KIND_AMSDOS_BASIC) {
      unsigned char header[128];
      // A file shorter than the header adds no lines. The same holds for a ROM image of less than
      // 16384 bytes.
      if (read_fully(file, header, sizeof header) == sizeof header) {
        const wxString labels = g_message(84);
        append_c_lines(second, sh_make_amsdos_info_lines(
                                   entry->name, vfs_entry_size(layout, entry), header,
                                   folder && folder->unit ? folder->unit : 1, labels.wc_str()));
      }
    } else if (file_kind == VFS_KIND_CPC_ROM) {
      // Taken from the heap to keep 16 KB off the stack.
      std::vector<unsigned char> rom(16384);
      if (read_fully(file, rom.data(), rom.size()) == rom.size())
        append_c_lines(second, sh_make_rom_info_lines(rom.data()));
    } else if (file_kind == VFS_KIND_GETTEXT) {
      catalogue_lines(second, file);
    }
    // Puts the position back to the start for the caller, whichever branch has read from the file.
    rewind(file);
  }
  append_lines(lines, first);
  append_lines(detail_lines, second);
  return static_cast<int>(first.GetCount() + second.GetCount());
}
