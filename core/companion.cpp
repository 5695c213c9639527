/*
 * Wraps the optional shared object in a class that owns its handle and entry points, and converts
 * between the program's version list and the fixed-size records of the binary interface.
 * LoadCompanionLibrary() drives the start: Load() resolves the symbols, then Open() hands over the
 * existing entries and appends one per tool. Memory the library may go on reading sits in
 * g_openData until Unload(). Commands come back through PostToolCommand(), which turns a list
 * position into a queued menu event. Close() runs the library's close entry before unloading,
 * while a library that refused Open() goes through Unload() alone.
 */
#include "core/companion.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/xrc/xmlres.h>

#include "core/icons.h"

// The capacity counts UTF-16 units, not bytes, and includes the null. With capacity 100 and a text
// of 120 units, count is 99; if field[98] then holds a high surrogate, end drops to 98 and the
// null overwrites it. Units behind the null keep their old content.
void CopyToField(char16_t* field, size_t capacity, const wxString& text) {
  if (!field || capacity == 0) return;
  // Encode through the toolkit's UTF-16 conversion (host byte order).
  const wxScopedCharBuffer bytes = text.mb_str(wxMBConvUTF16());
  const size_t units = bytes.length() / 2;
  const size_t count = units < capacity - 1 ? units : capacity - 1;
  std::memcpy(field, bytes.data(), count * sizeof(char16_t));
  // A cut that would split a surrogate pair drops the lone high half.
  size_t end = count;
  if (end > 0 && end < units && field[end - 1] >= 0xD800 && field[end - 1] <= 0xDBFF) --end;
  field[end] = 0;
}

wxString ReadField(const char16_t* field, size_t capacity) {
  if (!field) return wxString();
  size_t n = 0;
  while (n < capacity && field[n]) ++n;
  if (n == 0) return wxString();
  // The copy gets a null that the field itself may lack. The length given to the conversion is in
  // bytes, two per unit, and leaves that null out.
  std::vector<char16_t> copy(field, field + n);
  copy.push_back(0);
  return wxString(reinterpret_cast<const char*>(copy.data()), wxMBConvUTF16(),
                  n * sizeof(char16_t));
}

CompanionLibrary::~CompanionLibrary() { Close(); }

bool CompanionLibrary::Load(const wxString& path) {
  // A wxDynamicLibrary holds one library at a time, so the old one goes first. This comes before
  // the path check, so a Load() that fails still leaves the previous library closed.
  Close();
  if (path.empty() || !wxFileName(path).IsAbsolute()) return false;
  wxLogNull quiet;
  // wxDL_NOW resolves the library's references while loading, so an unresolved one fails here and
  // not in the middle of a later tool run.
  if (!m_library.Load(path, wxDL_NOW | wxDL_QUIET)) return false;
  m_open = reinterpret_cast<pvx_open_fn>(m_library.GetSymbol("pvx_open"));
  m_close = reinterpret_cast<pvx_close_fn>(m_library.GetSymbol("pvx_close"));
  m_run = reinterpret_cast<pvx_run_fn>(m_library.GetSymbol("pvx_run"));
  m_prepareExit = reinterpret_cast<pvx_prepareexit_fn>(m_library.GetSymbol("pvx_prepareexit"));
  m_getInfo = reinterpret_cast<pvx_getinfo_fn>(m_library.GetSymbol("pvx_getinfo"));
  if (!m_open || !m_close || !m_run || !m_prepareExit || !m_getInfo) {
    m_library.Unload();
    m_open = nullptr;
    m_close = nullptr;
    m_run = nullptr;
    m_prepareExit = nullptr;
    m_getInfo = nullptr;
    return false;
  }
  m_path = path;
  return true;
}

namespace {

// The narrow texts and records handed to the library stay alive while it
// may read them (from open until it is closed).
struct OpenData {
  // The records keep raw pointers into these strings, so neither vector may grow or change once
  // the records are filled.
  std::vector<std::string> identifiers;
  std::vector<std::string> webAddresses;
  std::vector<pvx_info_record> records;
  std::u16string languageFolder;
};

// The record keeps only the c_str() pointers of id and web, so both must outlive it; the four
// other texts are copied. The 100 is the array length in pvx_info_record. An entry without a
// version text gets one from its numbers: 2, 5 and 1 give "2.5.1".
void FillRecord(pvx_info_record& record, const wxVersionInfoEx& entry, const std::string& id,
                const std::string& web) {
  std::memset(&record, 0, sizeof record);
  record.size = sizeof record;
  record.identifier = id.c_str();
  CopyToField(record.name, 100, entry.name);
  CopyToField(record.version, 100,
              entry.versionText.empty()
                  ? wxString::Format("%d.%d.%d", entry.major, entry.minor, entry.micro)
                  : entry.versionText);
  CopyToField(record.description, 100, entry.description);
  CopyToField(record.legal, 100, entry.copyright);
  record.web_address = web.c_str();
  // The image lines stay where the entry keeps them.
  record.xpm = nullptr;
  record.major = entry.major;
  record.minor = entry.minor;
  record.micro = entry.micro;
}

// The XPM lines: the header's row count tells how many follow (colours and
// rows); a header that does not parse gives none.
std::vector<std::string> CopyXpm(const char* const* xpm) {
  std::vector<std::string> lines;
  if (!xpm || !xpm[0]) return lines;
  int width = 0, height = 0, colours = 0, chars = 0;
  if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &chars) != 4 || width <= 0 ||
      height <= 0 || colours <= 0 || height > 4096 || colours > 65536)
    return lines;
  // A header of "16 16 3 1" gives 1 + 3 + 16 = 20 lines. The caps on height and colours bound the
  // loop, and a null line before the end discards the whole result. The lines are copied, so they
  // outlast the library's own memory.
  const int count = 1 + colours + height;
  for (int i = 0; i < count; ++i) {
    if (!xpm[i]) return std::vector<std::string>();
    lines.push_back(xpm[i]);
  }
  return lines;
}

wxBitmap BitmapFromXpm(const char* const* xpm) {
  if (!xpm || !xpm[0]) return wxBitmap();
  wxLogNull quiet;
  wxImage image(xpm);
  if (!image.IsOk()) return wxBitmap();
  return wxBitmap(image);
}

// One slot for the whole program, filled when Open() succeeds and emptied by Unload(), so it
// serves one opened library at a time.
std::unique_ptr<OpenData> g_openData;

}  // namespace

bool CompanionLibrary::Open(int language, const wxString& languageFolder,
                            std::vector<wxVersionInfoEx>& versions) {
  if (!IsLoaded() || !m_open) return false;
  std::unique_ptr<OpenData> data(new OpenData);
  data->identifiers.reserve(versions.size());
  data->webAddresses.reserve(versions.size());
  for (const wxVersionInfoEx& entry : versions) {
    data->identifiers.push_back(std::string(entry.identifier.utf8_str()));
    data->webAddresses.push_back(std::string(entry.webAddress.utf8_str()));
  }
  data->records.resize(versions.size());
  // Both string vectors are complete by now, so the pointers taken here stay valid. Moving the
  // unique_ptr into g_openData later does not move the OpenData object itself.
  for (size_t i = 0; i < versions.size(); ++i)
    FillRecord(data->records[i], versions[i], data->identifiers[i], data->webAddresses[i]);
  const wxScopedCharBuffer folder = languageFolder.mb_str(wxMBConvUTF16());
  data->languageFolder.assign(reinterpret_cast<const char16_t*>(folder.data()),
                              folder.length() / 2);

  // The block lives only for the duration of the call; what it points to belongs to data, which is
  // kept only if the library accepts.
  pvx_open_block block;
  std::memset(&block, 0, sizeof block);
  block.interface_number = COMPANION_INTERFACE_NUMBER;
  block.records = data->records.data();
  block.record_count = static_cast<int32_t>(data->records.size());
  block.language = language;
  block.language_folder = data->languageFolder.c_str();
  block.command = &PostToolCommand;
  if (!m_open(&block)) return false;
  g_openData = std::move(data);
  m_opened = true;

  // A library that never answers 0 must not hang the start-up.
  for (int tool = 0; tool < 1000; ++tool) {
    // Starting from a zeroed record, a field the library leaves alone reads as empty, and nothing
    // carries over from the tool before.
    pvx_info_record record;
    std::memset(&record, 0, sizeof record);
    record.size = sizeof record;
    if (!m_getInfo(tool, &record)) break;
    wxVersionInfoEx entry;
    entry.name = ReadField(record.name, 100);
    entry.displayName = entry.name;
    entry.description = ReadField(record.description, 100);
    entry.copyright = ReadField(record.legal, 100);
    entry.major = record.major;
    entry.minor = record.minor;
    entry.micro = record.micro;
    entry.versionText = ReadField(record.version, 100);
    if (record.identifier) entry.identifier = wxString::FromUTF8(record.identifier);
    if (record.web_address) entry.webAddress = wxString::FromUTF8(record.web_address);
    entry.imageData = CopyXpm(record.xpm);
    entry.bitmap = BitmapFromXpm(record.xpm);
    if (entry.bitmap.IsOk()) {
      wxImage small = entry.bitmap.ConvertToImage();
      if (small.GetWidth() != 16 || small.GetHeight() != 16)
        small.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
      entry.smallPicture = wxBitmap(small);
    }
    // Appending keeps the tool order: with two entries before the call, tool 0 lands at position 2
    // and tool 3 at position 5. Growing the list here does not disturb the library's records,
    // which point at copies.
    versions.push_back(entry);
  }
  return true;
}

// The number is the library's own count, not a version-list position.
void* CompanionLibrary::Run(int tool, bool fromCommandLine) {
  if (!IsLoaded() || !m_run || tool < 0) return nullptr;
  return m_run(tool, 0, fromCommandLine ? 1 : 0);
}

void CompanionLibrary::PrepareExit() {
  if (IsLoaded() && m_prepareExit) m_prepareExit();
}

void CompanionLibrary::Close() {
  if (!IsLoaded()) return;
  // The close entry is code inside the library, so it has to run before the unload. Afterwards
  // IsLoaded() is false, so a second Close(), such as the destructor's, does nothing.
  if (m_close) m_close();
  Unload();
}

void CompanionLibrary::Unload() {
  if (!IsLoaded()) return;
  m_library.Unload();
  m_open = nullptr;
  m_close = nullptr;
  m_run = nullptr;
  m_prepareExit = nullptr;
  m_getInfo = nullptr;
  // Freed only after the library is gone, since its code may read the records until then.
  if (m_opened) g_openData.reset();
  m_opened = false;
  m_path.clear();
}

wxString GetCompanionLibraryPath() {
  const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
  // The empty path makes Load() return false, so an unknown program folder simply means no
  // library.
  if (!exe.IsOk() || exe.GetPath().empty()) return wxString();
  return wxFileName(exe.GetPath(), "pvx64.so").GetFullPath();
}

CompanionLibrary* LoadCompanionLibrary(const wxString& path, int language,
                                       const wxString& languageFolder,
                                       std::vector<wxVersionInfoEx>& versions) {
  std::unique_ptr<CompanionLibrary> library(new CompanionLibrary);
  if (!library->Load(path)) return nullptr;
  if (!library->Open(language, languageFolder, versions)) {
    // A library that refused was never opened: unload without closing.
    library->Unload();
    // The destructor that runs here finds nothing loaded, so its Close() does not reach the close
    // entry either.
    return nullptr;
  }
  return library.release();
}

int FindToolPosition(const std::vector<wxVersionInfoEx>& versions, const wxString& name) {
  // An empty name would otherwise match the first tool that gave no identifier.
  if (name.empty()) return -1;
  for (size_t i = 2; i < versions.size(); ++i)
    if (versions[i].identifier.IsSameAs(name, false)) return static_cast<int>(i);
  return -1;
}

void PostToolCommand(int position) {
  if (position < 0 || position > 10 || !wxTheApp) return;
  const int id = wxXmlResource::GetXRCID(wxString::Format("dlltool%d", position));
  wxCommandEvent event(wxEVT_MENU, id);
  // wxQueueEvent() takes ownership of a heap object and the event is handled later, so it gets a
  // clone and not the local variable.
  wxQueueEvent(wxTheApp, event.Clone());
}
