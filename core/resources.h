// The two resources the executable carries besides its pictures: the XRC
// bundle (a zip of every XRC file and the pictures they name, extracted into
// the program's private temporary folder and handed to the toolkit's XRC
// loader) and the resource archive (a zip whose entries are encrypted with
// the archive password: the about pages, an INI file and a bitmap font).
// Also the static tables start-up reads: the command line and the step names.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <wx/cmdline.h>
#include <wx/ffile.h>
#include <wx/string.h>

#include <cstdint>

class wxBitmap;
class wxConfigBase;
class wxInputStream;
class wxOrviskModule;
struct CommandLineRecord;

// The file record of the extracted XRC bundle. The module owns one from start
// to exit; destroying it closes and deletes the file.
class Resource {
 public:
  Resource() = default;
  virtual ~Resource();
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  wxFFile& File() { return m_file; }
  wxString GetFileName() const { return m_file.GetName(); }

 private:
  wxFFile m_file;
};

// Writes the embedded bundle "pvx.xrs" into the private temporary folder
// (kept when it already holds exactly those bytes), keeps it open in the
// record and loads it into the toolkit's XRC resources. On success the art
// provider reads its pictures from that file. False when there is no bundle or
// it does not load.
bool LoadXrcBundle(Resource& resource);

// The embedded resource archive, read from memory through the program's zip
// reader. Entries are looked up by name (case-sensitive, as stored);
// encrypted entries are deciphered with the archive password. Stored and
// deflated entries are read, and each is checked against its CRC.
class ResourceArchive {
 public:
  // Takes a copy of the archive's bytes; IsValid() tells whether they hold a
  // readable zip directory.
  ResourceArchive(const void* data, size_t size);
  ~ResourceArchive();
  ResourceArchive(const ResourceArchive&) = delete;
  ResourceArchive& operator=(const ResourceArchive&) = delete;
  bool IsValid() const { return m_valid; }

  // The password applies to this archive only; no other archive the program
  // opens sees it.
  void SetPassword(const wxString& password) { m_password = password; }
  const wxString& GetPassword() const { return m_password; }

  bool HasEntry(const wxString& name) const;
  wxArrayString ListEntries() const;
  // A new stream over the entry's content; null when the entry is missing,
  // the password does not fit or the data are damaged.
  wxInputStream* OpenFile(const wxString& name) const;
  // The whole entry as text, read in the OEM code page.
  bool LoadText(const wxString& name, wxString& text) const;
  // The entry ("cpcfont.xbm" when none is named) read as an XBM picture:
  // set bits black, clear bits white, black marked as the transparent colour.
  bool LoadBitmapFont(wxBitmap& bitmap, const wxString& name = wxString()) const;

 private:
  struct Entry {
    wxString name;
    uint64_t locator = 0;  // where the zip reader finds the member again
  };
  struct Source;  // the bytes and the zip reader over them
  const Entry* Find(const wxString& name) const;
  bool ReadEntry(const Entry& entry, std::vector<unsigned char>& out) const;

  std::unique_ptr<Source> m_source;
  std::vector<Entry> m_entries;
  wxString m_password;
  bool m_valid = false;
};

// Opens the executable's resource "RESOURCE" of type "ZIP"; null when it is
// missing or no zip. The password is the store's setting (see below) once the
// options are loaded, its default until then.
ResourceArchive* OpenResourceArchive();
// Releases the archive and clears the holder.
void CloseResourceArchive(ResourceArchive** holder);
// The archive password: the value "Password" of the settings group
// "Resources" when the store holds one, else the build's default. Reading it
// writes nothing into the store.
wxString GetResourceArchivePassword(wxConfigBase* config);

// Bitmap of an XBM text ("#define x_width ...", "static char x_bits[] = {...}").
bool ParseXbm(const char* text, size_t length, wxBitmap& bitmap);

// The command line: switches mdi, sdi, aui, tray, debug, langdialog; options
// run, lang, xlate, show (the start-up entry's window state); then the file
// names. Ends with a wxCMD_LINE_NONE row.
const wxCmdLineEntryDesc* GetCommandLineTable();
// Row indices of the table (0-9) in the order of the given-flags.
enum CommandLineRow {
  CMDLINE_MDI = 0,
  CMDLINE_SDI,
  CMDLINE_AUI,
  CMDLINE_TRAY,
  CMDLINE_RUN,
  CMDLINE_DEBUG,
  CMDLINE_LANG,
  CMDLINE_LANGDIALOG,
  CMDLINE_XLATE,
  CMDLINE_SHOW,
  CMDLINE_ROW_COUNT
};

// Fills the record from a parsed command line (rows of GetCommandLineTable):
// the given-flags, "lang" as a language code (an unknown or empty name leaves
// 0), "xlate", "run", "show" and the file names in command-line order.
void ReadCommandLine(const wxCmdLineParser& parser, CommandLineRecord& record);

// The start-up and exit steps: a member of the module, the adjustment of the
// object it runs on (always 0), its name and an empty description.
struct ModuleStep {
  bool (wxOrviskModule::*step)();
  int adjust;
  const char* name;
  const char* description;
};
enum { STARTUP_STEP_COUNT = 16, EXIT_STEP_COUNT = 3 };
const ModuleStep* GetStartupSteps();
const ModuleStep* GetExitSteps();
