// The optional companion library: a shared object that adds numbered tools
// (name, identifier, version texts, icon) to the program. The program lists
// them in its version list after itself and the editor, runs them from the
// "dlltool%d" commands or the "run" option, and tells the library when the
// program ends. Only the binary interface below is fixed; what the tools do
// is the library's business.
//
// The library is "pvx64.so" in the program's own folder (beside the
// executable), loaded by absolute path only: a library found through the
// search path or the current folder is never used.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/dynlib.h>
#include <wx/string.h>

struct wxVersionInfoEx;

extern "C" {

// One version-list entry, both ways: the program fills one per entry for
// pvx_open, pvx_getinfo fills one per tool. Texts are UTF-16, null-ended.
struct pvx_info_record {
  uint64_t size;           // sizeof(pvx_info_record), 848
  const char* identifier;  // e.g. "editor"
  char16_t name[100];
  char16_t version[100];  // the version text to show
  char16_t description[100];
  char16_t legal[100];
  const char* web_address;
  const char* const* xpm;  // image data, or null
  int32_t major;
  int32_t minor;
  int32_t micro;
  int32_t reserved;
};

typedef void (*pvx_command_callback)(int position);

struct pvx_open_block {
  int32_t interface_number;  // 1000
  int32_t reserved;
  pvx_info_record* records;  // one per version-list entry
  int32_t record_count;      // 2: the program and the editor
  int32_t language;          // the toolkit language code of the program's locale
  const char16_t* language_folder;
  pvx_command_callback command;  // posts "dlltool%d" for a version-list position
  void* reserved2;
};

typedef int (*pvx_open_fn)(pvx_open_block* block);
typedef void (*pvx_close_fn)();
typedef void* (*pvx_run_fn)(int tool, int reserved, unsigned char from_command_line);
typedef void (*pvx_prepareexit_fn)();
typedef int (*pvx_getinfo_fn)(int tool, pvx_info_record* record);

}  // extern "C"

static_assert(sizeof(pvx_info_record) == 848, "the information record is 848 bytes");
static_assert(sizeof(pvx_open_block) == 48, "the open block is 48 bytes");

enum { COMPANION_INTERFACE_NUMBER = 1000 };

// Copies text into a fixed UTF-16 field, cut so that the terminating null
// fits; and reads such a field back (up to its null or its end).
void CopyToField(char16_t* field, size_t capacity, const wxString& text);
wxString ReadField(const char16_t* field, size_t capacity);

class CompanionLibrary {
 public:
  CompanionLibrary() = default;
  ~CompanionLibrary();
  CompanionLibrary(const CompanionLibrary&) = delete;
  CompanionLibrary& operator=(const CompanionLibrary&) = delete;

  // Loads the library at the absolute path and looks up its five entry
  // points (logging suppressed). A relative path, a library that does not
  // load or one that lacks any entry point gives false and nothing stays
  // loaded.
  bool Load(const wxString& path);
  // Hands the library the version list and the program's language, then
  // appends one entry per tool the library describes. False when the library
  // refuses (its open answers 0).
  bool Open(int language, const wxString& languageFolder, std::vector<wxVersionInfoEx>& versions);
  // Runs tool n (counted from 0); the tool's top-level window or null.
  void* Run(int tool, bool fromCommandLine);
  void PrepareExit();
  // Calls the library's close entry (once) and unloads it.
  void Close();
  // Unloads without calling the close entry (a library that refused to open).
  void Unload();

  bool IsLoaded() const { return m_library.IsLoaded(); }
  const wxString& GetPath() const { return m_path; }

 private:
  wxDynamicLibrary m_library;
  wxString m_path;
  pvx_open_fn m_open = nullptr;
  pvx_close_fn m_close = nullptr;
  pvx_run_fn m_run = nullptr;
  pvx_prepareexit_fn m_prepareExit = nullptr;
  pvx_getinfo_fn m_getInfo = nullptr;
  bool m_opened = false;
};

// Where the program looks for its companion library: "pvx64.so" in the
// executable's folder.
wxString GetCompanionLibraryPath();

// Creates the record, loads and opens the library at path; the record when
// both worked, otherwise null (nothing stays loaded).
CompanionLibrary* LoadCompanionLibrary(const wxString& path, int language,
                                       const wxString& languageFolder,
                                       std::vector<wxVersionInfoEx>& versions);

// The version-list position (2 and above) of the first tool whose identifier
// equals name without regard to case; -1 when there is none. The program's
// and the editor's entries (0 and 1) never match.
int FindToolPosition(const std::vector<wxVersionInfoEx>& versions, const wxString& name);

// Posts the command "dlltool%d" for the position to the application object
// (the library's command callback; safe from any thread).
void PostToolCommand(int position);
