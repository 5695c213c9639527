#include "core/resources.h"

#include <wx/bitmap.h>
#include <wx/config.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/artprovider.h"
#include "core/module.h"
#include "filesystem/sh_password.h"
#include "helpers/configfile.h"
#include "helpers/encoding.h"
#include "helpers/xrcutil.h"

#ifndef PVX_RESOURCE_PASSWORD_DEFAULT
#define PVX_RESOURCE_PASSWORD_DEFAULT "K37.58.26"
#endif

namespace {

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

const uint32_t kEndSignature = 0x06054b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kLocalSignature = 0x04034b50;
const size_t kEndSize = 22;
const size_t kCentralSize = 46;
const size_t kLocalSize = 30;
const size_t kCryptHeaderSize = 12;

// The declared size comes from the archive: the output grows with what the
// data really unpack to and stops before it would pass that size, so a damaged
// entry never makes us allocate what it claims.
bool Inflate(const unsigned char* in, size_t inSize, std::vector<unsigned char>& out,
             size_t expected) {
  out.clear();
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(in);
  z.avail_in = static_cast<uInt>(inSize);
  unsigned char chunk[16384];
  int rc;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const size_t produced = sizeof chunk - z.avail_out;
    if (produced > expected - out.size()) {
      rc = Z_DATA_ERROR;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
  } while (rc != Z_STREAM_END);
  inflateEnd(&z);
  return rc == Z_STREAM_END && out.size() == expected;
}

// A memory stream that owns the bytes it reads: the toolkit's own copies
// through a memory output stream, which asserts on an empty member (a write
// from a null pointer, a stream made from an empty one).
struct OwnedBytes {
  std::vector<unsigned char> bytes;
};
class OwnedMemoryInputStream : private OwnedBytes, public wxMemoryInputStream {
 public:
  explicit OwnedMemoryInputStream(std::vector<unsigned char>&& data)
      : OwnedBytes{std::move(data)}, wxMemoryInputStream(Start(bytes), bytes.size()) {}

 private:
  static const void* Start(const std::vector<unsigned char>& data) {
    static const unsigned char kNothing = 0;
    return data.empty() ? &kNothing : data.data();
  }
};

}  // namespace

Resource::~Resource() {
  if (m_file.IsOpened()) {
    const wxString name = m_file.GetName();
    m_file.Close();
    wxLogNull quiet;
    wxRemoveFile(name);
  }
}

bool LoadXrcBundle(Resource& resource) {
  const wxString fileName = wxString("pvx") + "." + "xrs";
  if (!LoadXrcFromResource(fileName, &resource.File())) return false;
  SetArtBundleFile(resource.GetFileName());
  return true;
}

ResourceArchive::ResourceArchive(const void* data, size_t size) {
  if (!data || size < kEndSize) return;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  m_data.assign(bytes, bytes + size);
  const unsigned char* base = m_data.data();
  // The end record lies within the last 64 KiB + its own size (comment).
  size_t end = size - kEndSize + 1;
  const size_t lowest = size > 0xFFFF + kEndSize ? size - 0xFFFF - kEndSize : 0;
  bool found = false;
  while (end-- > lowest) {
    if (Get32(base + end) == kEndSignature) {
      found = true;
      break;
    }
  }
  if (!found) return;
  const size_t count = Get16(base + end + 10);
  const size_t dirSize = Get32(base + end + 12);
  size_t pos = Get32(base + end + 16);
  if (pos > end || dirSize > end - pos) return;
  for (size_t i = 0; i < count; ++i) {
    if (pos + kCentralSize > end || Get32(base + pos) != kCentralSignature) return;
    const unsigned char* h = base + pos;
    Entry e;
    e.flags = Get16(h + 8);
    e.method = Get16(h + 10);
    e.dosTime = Get16(h + 12);
    e.crc = Get32(h + 16);
    e.compressedSize = Get32(h + 20);
    e.size = Get32(h + 24);
    const size_t nameLen = Get16(h + 28);
    const size_t extraLen = Get16(h + 30);
    const size_t commentLen = Get16(h + 32);
    e.headerOffset = Get32(h + 42);
    if (pos + kCentralSize + nameLen > end) return;
    const char* name = reinterpret_cast<const char*>(h + kCentralSize);
    e.name = wxString::FromUTF8(name, nameLen);
    if (e.name.empty() && nameLen) e.name = wxString::From8BitData(name, nameLen);
    m_entries.push_back(e);
    pos += kCentralSize + nameLen + extraLen + commentLen;
  }
  m_valid = true;
}

const ResourceArchive::Entry* ResourceArchive::Find(const wxString& name) const {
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

bool ResourceArchive::ReadEntry(const Entry& entry, std::vector<unsigned char>& out) const {
  const size_t size = m_data.size();
  const unsigned char* base = m_data.data();
  if (entry.headerOffset > size || size - entry.headerOffset < kLocalSize) return false;
  const unsigned char* h = base + entry.headerOffset;
  if (Get32(h) != kLocalSignature) return false;
  const size_t dataStart = entry.headerOffset + kLocalSize + Get16(h + 26) + Get16(h + 28);
  if (dataStart > size || size - dataStart < entry.compressedSize) return false;
  std::vector<unsigned char> raw(base + dataStart, base + dataStart + entry.compressedSize);
  if (entry.flags & 1) {
    if (raw.size() < kCryptHeaderSize) return false;
    sh_zip_keys keys;
    const wxScopedCharBuffer password = m_password.utf8_str();
    sh_zip_keys_init(&keys, password.data());
    sh_zip_decrypt(&keys, raw.data(), raw.size());
    // The last header byte repeats the high byte of the CRC (or of the time
    // when the sizes follow the data): a wrong password shows here.
    const unsigned check = (entry.flags & 8) ? ((entry.dosTime >> 8) & 0xFF) : (entry.crc >> 24);
    if (raw[kCryptHeaderSize - 1] != check) return false;
    raw.erase(raw.begin(), raw.begin() + kCryptHeaderSize);
  }
  if (entry.method == 0) {
    if (raw.size() != entry.size) return false;
    out.swap(raw);
  } else if (entry.method == 8) {
    if (!Inflate(raw.data(), raw.size(), out, entry.size)) return false;
  } else {
    return false;
  }
  const uLong crc = crc32(0L, out.data(), static_cast<uInt>(out.size()));
  return crc == entry.crc;
}

wxInputStream* ResourceArchive::OpenFile(const wxString& name) const {
  const Entry* entry = m_valid ? Find(name) : nullptr;
  if (!entry) return nullptr;
  std::vector<unsigned char> bytes;
  if (!ReadEntry(*entry, bytes)) return nullptr;
  return new OwnedMemoryInputStream(std::move(bytes));
}

bool ResourceArchive::LoadText(const wxString& name, wxString& text) const {
  const Entry* entry = m_valid ? Find(name) : nullptr;
  std::vector<unsigned char> bytes;
  if (!entry || !ReadEntry(*entry, bytes)) return false;
  wxCSConv oem(GetOemCodePage());
  const char* chars = reinterpret_cast<const char*>(bytes.data());
  text =
      oem.IsOk() ? wxString(chars, oem, bytes.size()) : wxString::From8BitData(chars, bytes.size());
  return true;
}

bool ParseXbm(const char* text, size_t length, wxBitmap& bitmap) {
  const std::string source(text, length);
  auto defineValue = [&](const char* suffix) -> long {
    size_t at = 0;
    while ((at = source.find("#define", at)) != std::string::npos) {
      const size_t lineEnd = source.find('\n', at);
      const std::string line =
          source.substr(at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
      const size_t key = line.find(suffix);
      if (key != std::string::npos)
        return std::strtol(line.c_str() + key + std::strlen(suffix), nullptr, 10);
      at += 7;
    }
    return -1;
  };
  const long width = defineValue("_width");
  const long height = defineValue("_height");
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
  const size_t open = source.find('{');
  if (open == std::string::npos) return false;
  const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
  std::vector<unsigned char> bits;
  bits.reserve(rowBytes * height);
  const char* p = source.c_str() + open + 1;
  while (*p && *p != '}' && bits.size() < rowBytes * height) {
    char* next = nullptr;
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
  const Entry* entry = m_valid ? Find(name.empty() ? wxString("cpcfont.xbm") : name) : nullptr;
  std::vector<unsigned char> bytes;
  if (!entry || !ReadEntry(*entry, bytes)) return false;
  return ParseXbm(reinterpret_cast<const char*>(bytes.data()), bytes.size(), bitmap);
}

ResourceArchive* OpenResourceArchive() {
  std::vector<unsigned char> bytes;
  if (!LoadWin32Resource(bytes, "RESOURCE", "ZIP") || bytes.empty()) return nullptr;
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
  const wxString key = "/Resources/Password";
  if (!config || !config->HasEntry(key)) return fallback;
  wxString value;
  // Read with no default: a store that records defaults must not gain the
  // password as a side effect.
  if (!config->Read(key, &value)) return fallback;
  return value;
}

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

void ReadCommandLine(const wxCmdLineParser& parser, CommandLineRecord& record) {
  const wxCmdLineEntryDesc* table = GetCommandLineTable();
  for (int row = 0; row < CMDLINE_ROW_COUNT; ++row)
    if (parser.Found(table[row].longName)) record.flags[row] = 1;
  wxString value;
  if (parser.Found("lang", &value) && !value.empty()) {
    int language = 0;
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
