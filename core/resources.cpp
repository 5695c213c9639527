/*
 * Unpacks the data embedded in the executable and reads the command line. The XRC bundle goes to a
 * file on disk that Resource keeps open and removes at the end, while the resource archive stays
 * in memory. Opening the archive lists its members once; after that a lookup finds a name,
 * ReadEntry unpacks the whole member, and the stream, text and bitmap calls only convert those
 * bytes. The password has to be set before an encrypted member is read. The command line works in
 * two steps: GetCommandLineTable describes the options to the parser, and ReadCommandLine copies
 * the parsed result by the same row order.
 */
#include "core/resources.h"

#include <wx/bitmap.h>
#include <wx/config.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "archive/zip_archive.h"
#include "core/artprovider.h"
#include "core/module.h"
#include "filesystem/vfs_io.h"
#include "helpers/configfile.h"
#include "helpers/encoding.h"
#include "helpers/xrcutil.h"

#ifndef PVX_RESOURCE_PASSWORD_DEFAULT
#define PVX_RESOURCE_PASSWORD_DEFAULT "K37.58.26"
#endif

namespace {

// A memory stream that owns the bytes it reads: the toolkit's own copies
// through a memory output stream, which asserts on an empty member (a write
// from a null pointer, a stream made from an empty one).
struct OwnedBytes {
  std::vector<unsigned char> bytes;
};
// OwnedBytes has to stay the first base: bases are built in order, so the vector is filled before
// the stream takes its address, and it is destroyed after the stream. The stream itself does not
// copy the bytes.
class OwnedMemoryInputStream : private OwnedBytes, public wxMemoryInputStream {
 public:
  explicit OwnedMemoryInputStream(std::vector<unsigned char>&& data)
      : OwnedBytes{std::move(data)}, wxMemoryInputStream(Start(bytes), bytes.size()) {}

 private:
  static const void* Start(const std::vector<unsigned char>& data) {
    // Gives an empty member a non-null address. The length passed with it is 0, so this byte is
    // not read as content.
    static const unsigned char kNothing = 0;
    return data.empty() ? &kNothing : data.data();
  }
};

}  // namespace

Resource::~Resource() {
  if (m_file.IsOpened()) {
    const wxString name = m_file.GetName();
    m_file.Close();
    // Mutes the toolkit's message when the removal fails. The result is not checked either, so a
    // file that cannot be removed stays behind silently.
    wxLogNull quiet;
    wxRemoveFile(name);
  }
}

bool LoadXrcBundle(Resource& resource) {
  const wxString fileName = wxString("pvx") + "." + "xrs";
  // The art provider is told the file name only after the bundle has loaded; a failure leaves its
  // setting as it was.
  if (!LoadXrcFromResource(fileName, &resource.File())) return false;
  SetArtBundleFile(resource.GetFileName());
  return true;
}

// The archive's bytes and the zip reader over them. The reader has one
// current member, so the archive's readers take turns.
struct ResourceArchive::Source {
  std::vector<unsigned char> bytes;
  vfs_membuf buffer{};
  vfs_membuf_stream stream{};
  vfs_io_callbacks table{};
  zip_reader* reader = nullptr;
  std::mutex turn;

  // The members point at each other: buffer into bytes, stream at buffer. A copied Source would
  // still point into the old one, which is why copying is deleted and the archive holds it through
  // a pointer.
  Source(const void* data, size_t size)
      : bytes(static_cast<const unsigned char*>(data),
              static_cast<const unsigned char*>(data) + size) {
    buffer.size = bytes.size();
    buffer.data = bytes.data();
    stream.buffer = &buffer;
    vfs_membuf_fill_callbacks(&table);
    reader = zip_reader_open(&table, &stream);
  }
  ~Source() { zip_reader_close(&reader); }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
};

// Each early return leaves m_valid false. Find then refuses every name, which keeps ReadEntry from
// using a missing source or reader.
ResourceArchive::ResourceArchive(const void* data, size_t size) {
  if (!data || size == 0) return;
  m_source = std::make_unique<Source>(data, size);
  zip_reader* reader = m_source->reader;
  if (!reader) return;
  zip_member_info info;
  // 0 means info holds a member, a positive value is the normal end of the list and a negative one
  // is an error. An archive without members is therefore valid and has an empty list.
  int more = zip_reader_first(reader, &info);
  for (; more == 0; more = zip_reader_next(reader, &info)) {
    // A name the reader cannot use (empty, or holding a NUL byte) can be
    // asked for by no one.
    if (info.name_ok) m_entries.push_back(Entry{wxString(info.name), info.locator});
  }
  // A damaged directory makes the whole archive unreadable, not a part of it.
  if (more < 0) {
    m_entries.clear();
    return;
  }
  m_valid = true;
}

ResourceArchive::~ResourceArchive() = default;

// Compares in directory order, so the first of two members with the same name wins. The returned
// pointer stays good because the list is filled only in the constructor.
const ResourceArchive::Entry* ResourceArchive::Find(const wxString& name) const {
  if (!m_valid) return nullptr;
  for (const Entry& e : m_entries)
    if (e.name == name) return &e;
  return nullptr;
}

bool ResourceArchive::HasEntry(const wxString& name) const { return Find(name) != nullptr; }

wxArrayString ResourceArchive::ListEntries() const {
  wxArrayString names;
  for (const Entry& e : m_entries) names.Add(e.name);
  return names;
}

// The lock covers the whole run from goto to close, since another reader in between would move the
// current member. A member that fails while being read leaves out empty, so partial data never
// reach the caller.
bool ResourceArchive::ReadEntry(const Entry& entry, std::vector<unsigned char>& out) const {
  std::lock_guard<std::mutex> hold(m_source->turn);
  zip_reader* reader = m_source->reader;
  zip_member_info info;
  if (zip_reader_goto(reader, entry.locator, &info) != 0) return false;
  if (zip_member_open(reader, m_password.utf8_str()) != ZIP_OPEN_OK) return false;
  // The reader never delivers more than the member's announced size, but a
  // damaged archive may announce any size: the first block is bounded, and
  // the rest grows with what the data really unpack to.
  constexpr uint64_t kFirstBlock = 1 << 20;
  // For an announced size of 3,000,000 the first block is 1,048,576 bytes. Once it is full, a
  // probe byte arrives and the block grows to 2,097,153, then in the same way to 4,194,307, and
  // the final resize trims it to 3,000,000.
  out.assign(static_cast<size_t>(std::min<uint64_t>(info.size, kFirstBlock)), 0);
  size_t have = 0;
  int64_t got = 0;
  do {
    if (have == out.size()) {
      // Full: one byte more tells the end (where the CRC is checked) from more data.
      unsigned char next = 0;
      got = zip_member_read(reader, &next, 1);
      if (got > 0) {
        // The extra 1 matters for a member announced as empty that still delivers data: with have
        // at 0, doubling alone would leave no room for the byte just read.
        out.resize(have * 2 + 1);
        out[have++] = next;
      }
    } else {
      got = zip_member_read(reader, out.data() + have, out.size() - have);
      if (got > 0) have += static_cast<size_t>(got);
    }
  } while (got > 0);
  zip_member_close(reader);
  out.resize(got == 0 ? have : 0);
  return got == 0;
}

// The member is unpacked completely before the stream is made, so the stream needs neither the
// reader nor the lock and may outlive the archive. The caller deletes it.
wxInputStream* ResourceArchive::OpenFile(const wxString& name) const {
  const Entry* entry = Find(name);
  if (!entry) return nullptr;
  std::vector<unsigned char> bytes;
  if (!ReadEntry(*entry, bytes)) return nullptr;
  return new OwnedMemoryInputStream(std::move(bytes));
}

bool ResourceArchive::LoadText(const wxString& name, wxString& text) const {
  const Entry* entry = Find(name);
  std::vector<unsigned char> bytes;
  if (!entry || !ReadEntry(*entry, bytes)) return false;
  wxCSConv oem(GetOemCodePage());
  const char* chars = reinterpret_cast<const char*>(bytes.data());
  // Without a usable converter for the OEM code page each byte becomes the character of the same
  // value, so the text still loads but characters above 127 may differ.
  text =
      oem.IsOk() ? wxString(chars, oem, bytes.size()) : wxString::From8BitData(chars, bytes.size());
  return true;
}

// Works in three stages: the size from the #define lines, the bytes between the braces, then one
// pixel per bit. The bitmap is assigned only at the end, so rejected text leaves the caller's
// bitmap untouched.
bool ParseXbm(const char* text, size_t length, wxBitmap& bitmap) {
  const std::string source(text, length);
  // Finds the first #define line containing the suffix and reads the decimal number after it:
  // "#define font_width 128" gives 128 for "_width". No such line gives -1 and a missing number
  // gives 0, and the size check rejects both.
  auto defineValue = [&](const char* suffix) -> long {
    size_t at = 0;
    while ((at = source.find("#define", at)) != std::string::npos) {
      const size_t lineEnd = source.find('\n', at);
      const std::string line =
          source.substr(at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
      const size_t key = line.find(suffix);
      if (key != std::string::npos)
        return std::strtol(line.c_str() + key + std::strlen(suffix), nullptr, 10);
      // Steps over the 7 characters of "#define", or the search would find the same line again.
      at += 7;
    }
    return -1;
  };
  const long width = defineValue("_width");
  const long height = defineValue("_height");
  // The upper limit also bounds the memory: 8192 by 8192 pixels need 1024 * 8192 = 8,388,608 bytes
  // of bits.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
  const size_t open = source.find('{');
  if (open == std::string::npos) return false;
  // Rows are padded to whole bytes: a width of 10 gives (10 + 7) / 8 = 2.
  const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
  std::vector<unsigned char> bits;
  bits.reserve(rowBytes * height);
  const char* p = source.c_str() + open + 1;
  while (*p && *p != '}' && bits.size() < rowBytes * height) {
    char* next = nullptr;
    // Base 0 accepts both 0x3C and 60. Where no number starts, as at a comma, strtoul does not
    // advance and the loop skips one character. Values beyond the needed count are ignored.
    const unsigned long v = std::strtoul(p, &next, 0);
    if (next == p) {
      ++p;
      continue;
    }
    bits.push_back(static_cast<unsigned char>(v & 0xFF));
    p = next;
  }
  if (bits.size() < rowBytes * height) return false;
  wxImage image(static_cast<int>(width), static_cast<int>(height));
  for (long y = 0; y < height; ++y) {
    for (long x = 0; x < width; ++x) {
      // The lowest bit is the leftmost pixel. With 2 bytes per row, pixel x = 10 of row 1 is in
      // byte 1 * 2 + 10 / 8 = 3, bit 10 % 8 = 2.
      const bool set = (bits[y * rowBytes + x / 8] >> (x % 8)) & 1;
      const unsigned char v = set ? 0 : 255;
      image.SetRGB(static_cast<int>(x), static_cast<int>(y), v, v, v);
    }
  }
  image.SetMaskColour(0, 0, 0);
  bitmap = wxBitmap(image);
  return bitmap.IsOk();
}

bool ResourceArchive::LoadBitmapFont(wxBitmap& bitmap, const wxString& name) const {
  const Entry* entry = Find(name.empty() ? wxString("cpcfont.xbm") : name);
  std::vector<unsigned char> bytes;
  if (!entry || !ReadEntry(*entry, bytes)) return false;
  return ParseXbm(reinterpret_cast<const char*>(bytes.data()), bytes.size(), bitmap);
}

ResourceArchive* OpenResourceArchive() {
  std::vector<unsigned char> bytes;
  if (!LoadWin32Resource(bytes, "RESOURCE", "ZIP") || bytes.empty()) return nullptr;
  // The smart pointer frees the archive on the invalid path; release() hands it to the caller, who
  // gives it back through CloseResourceArchive.
  std::unique_ptr<ResourceArchive> archive(new ResourceArchive(bytes.data(), bytes.size()));
  if (!archive->IsValid()) return nullptr;
  archive->SetPassword(GetResourceArchivePassword(nullptr));
  return archive.release();
}

void CloseResourceArchive(ResourceArchive** holder) {
  if (!holder) return;
  delete *holder;
  *holder = nullptr;
}

wxString GetResourceArchivePassword(wxConfigBase* config) {
  const wxString fallback = wxString::FromUTF8(PVX_RESOURCE_PASSWORD_DEFAULT);
  // The leading slash makes the path absolute, so the group the configuration is currently in does
  // not matter.
  const wxString key = "/Resources/Password";
  if (!config || !config->HasEntry(key)) return fallback;
  wxString value;
  // Read with no default: a store that records defaults must not gain the
  // password as a side effect.
  if (!config->Read(key, &value)) return fallback;
  return value;
}

// The first ten rows must stay in the order of CommandLineRow, because ReadCommandLine uses one
// number for both the row and the flag. A new option goes before the file-name row and needs its
// enum value at the same place. The table is static, so the pointer stays good.
const wxCmdLineEntryDesc* GetCommandLineTable() {
  static const wxCmdLineEntryDesc table[] = {
      {wxCMD_LINE_SWITCH, "m", "mdi", "MDI", wxCMD_LINE_VAL_NONE, wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_SWITCH, "s", "sdi", "SDI", wxCMD_LINE_VAL_NONE, wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_SWITCH, "a", "aui", "AUI", wxCMD_LINE_VAL_NONE, wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_SWITCH, "tray", "tray", "To tray", wxCMD_LINE_VAL_NONE,
       wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_OPTION, "run", "run", "Run", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_SWITCH, "debug", "debug", "Debug", wxCMD_LINE_VAL_NONE,
       wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_OPTION, "l", "lang", "Specify language", wxCMD_LINE_VAL_STRING,
       wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_SWITCH, nullptr, "langdialog", "Language dialog", wxCMD_LINE_VAL_NONE,
       wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_OPTION, "x", "xlate", "Translate word", wxCMD_LINE_VAL_STRING,
       wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_OPTION, nullptr, "show", "Window state (3 maximized, 7 minimized)",
       wxCMD_LINE_VAL_NUMBER, wxCMD_LINE_PARAM_OPTIONAL},
      {wxCMD_LINE_PARAM, nullptr, nullptr, "Input filename(s)", wxCMD_LINE_VAL_STRING,
       wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
      {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
  };
  return table;
}

// Expects a parser that has already parsed. Only what was given is written, so the record keeps
// its earlier values for the rest.
void ReadCommandLine(const wxCmdLineParser& parser, CommandLineRecord& record) {
  const wxCmdLineEntryDesc* table = GetCommandLineTable();
  for (int row = 0; row < CMDLINE_ROW_COUNT; ++row)
    if (parser.Found(table[row].longName)) record.flags[row] = 1;
  wxString value;
  if (parser.Found("lang", &value) && !value.empty()) {
    int language = 0;
    // An unknown language leaves the code alone, but the CMDLINE_LANG flag is already set by the
    // loop above.
    if (FindLanguageByCatalogName(value, language)) record.language = language;
  }
  if (parser.Found("xlate", &value)) record.translate = value;
  if (parser.Found("run", &value)) record.run = value;
  long show = 0;
  if (parser.Found("show", &show)) record.show = static_cast<int>(show);
  // Names are taken from the folder the program was started in: once a pane
  // shows its folder, that one is the process's working folder.
  for (size_t i = 0; i < parser.GetParamCount(); ++i) {
    wxFileName name(parser.GetParam(i));
    name.MakeAbsolute();
    record.files.push_back(name);
  }
}
