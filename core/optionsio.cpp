/*
 * Moves the options between the record, the module's shared state and the settings store, driven
 * by one table of rows. A row names its group, its key, how to reach its member and its default;
 * rows with a rule of their own carry a load or save function that replaces the plain handling.
 * LoadOptions and SaveOptions walk the table in order and set the store's path before each row, so
 * the row functions use names relative to the current group. Loading is not read-only: it also
 * writes the session time and the first-run mark, and moves clear-text passwords out of the store.
 * Passwords go through a PasswordKeeper and are not written to the settings.
 */
#include "core/optionsio.h"

#include <wx/config.h>
#include <wx/tokenzr.h>

#include "core/coreutils.h"
#include "core/configkeys.h"
#include "core/drives.h"
#include "core/optionstable.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/sh_sysfolders.h"
#include "helpers/configlist.h"
#include "helpers/stdpaths.h"
#include "platform/secret_store.h"

namespace {

// Paths hold the host's limit; the passwords keep their short fields.
constexpr size_t kPathLimit = 4096;
// The limit counts a closing null, so a password keeps at most 79 characters.
constexpr size_t kPasswordLimit = 80;

const wchar_t kNewMediaTypes[] = L"mp3,gif,mpeg,avi,wma,wmv,wav,mid,mp4,mpg";
// LoadMediaTypes compares against these as whole lists. When kNewMediaTypes changes, its former
// text has to be added here, or stores that hold the former default will be taken for a user's own
// choice and stay on it.
const wchar_t* const kOldMediaTypes[] = {L"mp3,gif,mpeg,avi", L"mp3,gif,mpeg,avi,wma,wmv,wav",
                                         L"mp3,gif,mpeg,avi,wma,wmv,wav,mid"};

wxString K(int key) { return ConfigKeyName(key); }

// Reads with the current value as the default (recorded back when the store
// records defaults); the value stays when the entry is missing.
void ReadInt(wxConfigBase* config, int key, int& value) {
  long read = value;
  if (config->Read(K(key), &read, static_cast<long>(value))) value = static_cast<int>(read);
}

// Text of limit characters or more is cut to limit - 1: with 4096, at most 4095 characters remain.
// A limit of 0 switches the cut off. An entry that exists but is empty does replace the value,
// which is why several loaders below test for empty text afterwards.
void ReadText(wxConfigBase* config, int key, wxString& value, size_t limit = kPathLimit) {
  wxString read;
  if (config->Read(K(key), &read, value)) {
    if (limit && read.length() >= limit) read.Truncate(limit - 1);
    value = read;
  }
}

void WriteInt(wxConfigBase* config, int key, int value) {
  config->Write(K(key), static_cast<long>(value));
}

// Switches are written through a helper of their own but read back with ReadInt, so both kinds
// share one load path.
void WriteSwitch(wxConfigBase* config, int key, int value) {
  WriteConfigSwitch(config, K(key), value);
}

// The empty prefix means that the names carry nothing to tell one pair from another; the pairs
// stay apart only because each row has its own group, which must be the current path here.
bool ReadPair(wxConfigBase* config, ColorPair& pair) {
  return ReadColourScheme(config, &pair.text, &pair.back, nullptr, wxString());
}
bool WritePair(wxConfigBase* config, const ColorPair& pair) {
  return WriteColourScheme(config, pair.text, pair.back, wxNullColour, wxString());
}

// The value is resolved on every load: missing or empty text goes through SetFolderOrDefault, so
// the record ends up with the standard folder's path instead of an empty string.
void ReadFolder(wxConfigBase* config, int key, wxString& value, int kind) {
  wxString text = value;
  ReadText(config, key, text);
  wxFileName folder = text.empty() ? wxFileName() : MakeFolderFileName(text);
  SetFolderOrDefault(folder, kind);
  value = GetFolderPath(folder);
}

// The length is passed on explicitly, so the result does not depend on a closing null.
std::string Utf8(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return std::string(bytes.data(), bytes.length());
}

// The account name is built from the key name alone, without the group. Renaming the key or this
// prefix would leave passwords already kept under the old name out of reach.
wxString PasswordAccount(int key) { return "settings/" + K(key); }

// A favourite ("folder|alias") and a drive's working folder ("drive|folder")
// keep two fields in one list item. A name may hold '|': such an item is
// written in the escaped form of the string lists (it starts with '|'); every
// other item keeps the plain form earlier runs wrote, so those files and
// these read alike.
wxString JoinFields(const wxString& first, const wxString& second) {
  // "/data" and "Work" become "/data|Work"; an empty second field gives "/data|", which splits
  // back correctly. An empty first field must take the escaped form, because a plain "|Work" would
  // be mistaken for an escaped item when read.
  if (!first.empty() && first.Find('|') == wxNOT_FOUND && second.Find('|') == wxNOT_FOUND)
    return first + "|" + second;
  wxArrayString fields;
  fields.Add(first);
  fields.Add(second);
  return JoinStringList(fields, '|');
}

// Which '|' of a plain item with more than one separates the fields. Earlier
// runs wrote such items unescaped: a favourite's folder is likelier to hold
// '|' than its typed alias, a drive's mount point less likely than the
// folder below it.
enum PlainSplit { kFoldersHoldBars, kDrivesHoldNoBars };

// False for an empty item or one without a first field.
bool SplitFields(const wxString& item, wxString& first, wxString& second, PlainSplit plain) {
  // Both outputs are cleared first, so a caller never sees fields left over from an earlier item.
  first.clear();
  second.clear();
  if (item.StartsWith("|")) {
    wxArrayString fields;
    SplitStringList(item, '|', fields);
    if (!fields.empty()) first = fields[0];
    if (fields.size() > 1) second = fields[1];
  } else {
    // The second argument of Find asks for the last bar. The plain item "a|b|c" gives "a|b" and
    // "c" for a favourite, but "a" and "b|c" for a drive. Without a bar the whole item is the
    // first field and the second stays empty.
    const int bar = item.Find('|', plain == kFoldersHoldBars);
    first = bar == wxNOT_FOUND ? item : item.Left(bar);
    if (bar != wxNOT_FOUND) second = item.Mid(bar + 1);
  }
  return !first.empty();
}

// An empty password is one the user cleared: it leaves the keeper.
void KeepPassword(const PasswordKeeper& keeper, int key, const wxString& value) {
  // A keeper may lack any of its functions; the matching step is then skipped. Because empty text
  // removes the kept password, a record whose passwords have not been read yet must not be saved
  // through a working keeper.
  if (value.empty()) {
    if (keeper.remove) keeper.remove(PasswordAccount(key));
  } else if (keeper.store) {
    keeper.store(PasswordAccount(key), value);
  }
}

void ReadKeptPassword(const PasswordKeeper& keeper, int key, wxString& value) {
  // The value changes only when the lookup succeeds, so a missing or locked keeper leaves the
  // current text. The cut to 79 characters matches the one for passwords found in the store.
  wxString kept;
  if (keeper.lookup && keeper.lookup(PasswordAccount(key), kept))
    value = kept.Left(kPasswordLimit - 1);
}

// ---------------------------------------------------------------------------
// The named exceptions: rows whose stored form is not one entry of their
// kind, or whose reading has a rule of its own.

void LoadNothing(const OptionRow&, wxConfigBase*, COptions&, OptionsModuleState&) {}
// For rows that are read but must not be written by the save. A null save function would not do
// this: SaveOptionRow would then fall back to the plain handling of the row's kind.
void SaveNothing(const OptionRow&, wxConfigBase*, const COptions&, const OptionsModuleState&) {}

// The day's first start: kept while the stored moment is of the same day.
// Written at once, never by the save.
void LoadSessionToday(const OptionRow& row, wxConfigBase* config, COptions&,
                      OptionsModuleState& state) {
  // The state starts with this session's own start in firstSessionToday. With a start at 14:05 and
  // a stored 09:10 of the same day, 09:10 is kept and written back; with a stored moment from
  // yesterday, 14:05 stays and replaces it.
  wxDateTime stored = state.firstSessionToday;
  if (ReadConfigMoment(config, row.Name(), stored) && stored.IsValid() &&
      state.firstSessionToday.IsValid() && stored.IsSameDate(state.firstSessionToday))
    state.firstSessionToday = stored;
  WriteConfigMoment(config, row.Name(), state.firstSessionToday);
}

void LoadTimeServer(const OptionRow& row, wxConfigBase* config, COptions&,
                    OptionsModuleState& state) {
  // The time server lives in the module's state, not in COptions, so the row has no member
  // accessor and needs this pair of functions.
  ReadText(config, row.key, state.timeServer);
}
void SaveTimeServer(const OptionRow& row, wxConfigBase* config, const COptions&,
                    const OptionsModuleState& state) {
  config->Write(row.Name(), state.timeServer);
}

void LoadHotKey(const OptionRow& row, wxConfigBase* config, COptions&, OptionsModuleState& state) {
  // Modifiers and key code share one entry as a pair of numbers. The save writes just those two;
  // registered is passed to the read alone.
  ReadConfigPoint(config, row.Name(), state.hotKey.modifiers, state.hotKey.keyCode,
                  &state.hotKey.registered);
}
void SaveHotKey(const OptionRow& row, wxConfigBase* config, const COptions&,
                const OptionsModuleState& state) {
  WriteConfigPoint(config, row.Name(), state.hotKey.modifiers, state.hotKey.keyCode);
}

// An empty list, or one an older version offered as its default, becomes
// today's default.
void LoadMediaTypes(const OptionRow& row, wxConfigBase* config, COptions& options,
                    OptionsModuleState&) {
  wxString media = options.mediaTypes;
  ReadText(config, row.key, media);
  // The comparison covers the complete text and ignores case: "MP3,GIF,MPEG,AVI" is replaced,
  // while "mp3,gif" counts as the user's own list and stays. An empty list therefore cannot be
  // kept as a setting.
  bool old = media.empty();
  for (const wchar_t* list : kOldMediaTypes) old = old || media.CmpNoCase(list) == 0;
  options.mediaTypes = old ? wxString(kNewMediaTypes) : media;
}

void LoadHtmlTypes(const OptionRow& row, wxConfigBase* config, COptions& options,
                   OptionsModuleState&) {
  // The table's default for this row is empty text, so a fresh store also arrives at the fallback
  // below.
  ReadText(config, row.key, options.htmlTypes);
  if (options.htmlTypes.empty()) options.htmlTypes = "htm,html,pdf";
}

// The standard folder kind is a template argument so that the function still has the plain
// signature the table stores; LoadFolder<STD_FOLDER_LOCALE> and LoadFolder<STD_FOLDER_PLUGINS> are
// the two in use.
template <int kind>
void LoadFolder(const OptionRow& row, wxConfigBase* config, COptions& options,
                OptionsModuleState&) {
  ReadFolder(config, row.key, *row.text(options), kind);
}

// An empty downloads folder is the desktop's.
void LoadDownloads(const OptionRow& row, wxConfigBase* config, COptions& options,
                   OptionsModuleState&) {
  wxString downloads = options.downloadsFolder;
  ReadText(config, row.key, downloads);
  if (downloads.empty()) {
    const wxFileName special = GetSpecialFolder(SH_FOLDER_DOWNLOADS);
    // A special folder without any directory part is treated as not found, and the setting then
    // stays empty.
    downloads = special.IsOk() && special.GetDirCount() ? GetFolderPath(special) : wxString();
  } else {
    downloads = GetFolderPath(MakeFolderFileName(downloads));
  }
  options.downloadsFolder = downloads;
}

// The separator is stored as a one-character text.
void LoadSeparator(const OptionRow& row, wxConfigBase* config, COptions& options,
                   OptionsModuleState&) {
  wxString slash(options.separator);
  // Only the first character of the stored text counts, and an empty entry leaves the current
  // separator in place, so the record never ends up without one.
  ReadText(config, row.key, slash);
  if (!slash.empty()) options.separator = slash[0];
}
void SaveSeparator(const OptionRow& row, wxConfigBase* config, const COptions& options,
                   const OptionsModuleState&) {
  config->Write(row.Name(), wxString(options.separator));
}

void LoadStream7z(const OptionRow& row, wxConfigBase* config, COptions&,
                  OptionsModuleState& state) {
  // This number also belongs to the module's state, so it is reached through the row's own
  // functions and gets no default from the table.
  ReadInt(config, row.key, state.packer7zStream);
}
void SaveStream7z(const OptionRow& row, wxConfigBase* config, const COptions&,
                  const OptionsModuleState& state) {
  WriteInt(config, row.key, state.packer7zStream);
}

// Each packer plug-in's default extension, by its module's name.
void SavePackerExtensions(const OptionRow&, wxConfigBase* config, const COptions&,
                          const OptionsModuleState& state) {
  // The entries are named after the modules, not after a fixed key, so the table's key is -1 and
  // there is nothing to load by name here. A packer missing its module or its extension is
  // skipped, which leaves an entry already in the store as it is.
  for (const PackerExtension& packer : state.packerExtensions)
    if (!packer.module.empty() && !packer.extension.empty())
      config->Write(packer.module, packer.extension);
}

// Whether this is the first run on this store: the mark is read, then set
// for the runs after it.
void LoadFirstRun(const OptionRow&, wxConfigBase* config, COptions&, OptionsModuleState& state) {
  // On a new store the read fails, first stays 1 and firstRun becomes true; the 0 written next
  // makes the following load read 0 and set firstRun to false. The mark changes during the load,
  // so a second load in the same run no longer reports a first run.
  int first = 1;
  long read = 1;
  if (config->Read("0", &read, 1L)) first = static_cast<int>(read);
  config->Write("0", false);
  state.firstRun = first != 0;
}

// A debug password. A value an older run left in the store in clear is
// moved to the keeper and removed from the store.
void LoadPassword(const OptionRow& row, wxConfigBase* config, COptions& options,
                  OptionsModuleState& state) {
  wxString& value = *row.text(options);
  wxString clear;
  // The read without a default keeps a store that records defaults from creating a password entry.
  // A value found here wins over the kept one, and an empty one removes the kept password.
  if (config->Read(row.Name(), &clear)) {
    // The false keeps the group even when this was its last entry.
    config->DeleteEntry(row.Name(), false);
    if (clear.length() >= kPasswordLimit) clear.Truncate(kPasswordLimit - 1);
    value = clear;
    KeepPassword(state.passwords, row.key, clear);
    return;
  }
  // With no lookup function the value stays as it is; ReadKeptPasswords can fetch both passwords
  // later.
  if (state.passwords.lookup) ReadKeptPassword(state.passwords, row.key, value);
}
void SavePassword(const OptionRow& row, wxConfigBase*, const COptions& options,
                  const OptionsModuleState& state) {
  // The settings store is not touched: its parameter is unnamed on purpose. With a keeper that has
  // no functions, the save leaves the kept passwords alone.
  KeepPassword(state.passwords, row.key, row.Text(options));
}

// The log file; none set is pvx.log in the user's data folder.
void LoadLogPath(const OptionRow& row, wxConfigBase* config, COptions& options,
                 OptionsModuleState&) {
  // The default path is worked out before the read, so it is what ReadText offers as the default.
  // A path already in the record takes its place.
  wxString log = options.logPath;
  if (log.empty()) {
    const wxFileName folder = GetStandardFolder(STD_FOLDER_USER_DATA, true);
    log = wxFileName(folder.GetPath(), "pvx.log").GetFullPath();
  }
  ReadText(config, row.key, log);
  options.logPath = log;
}

// Favourites and the working folder of each drive: lists at the root.
void LoadFavorites(const OptionRow&, wxConfigBase* config, COptions&, OptionsModuleState& state) {
  wxArrayString items;
  // The list is cleared only after a successful read; when there is no list, the favourites
  // already in the state survive. Items without a folder are dropped, while an item without an
  // alias is kept.
  if (!ReadStringList(config, ConfigGroupPath(CFG_GROUP_FAVORITES), items, 0)) return;
  state.favorites.clear();
  for (const wxString& item : items) {
    StoredFavorite favorite;
    if (SplitFields(item, favorite.folder, favorite.alias, kFoldersHoldBars))
      state.favorites.push_back(favorite);
  }
}
void SaveFavorites(const OptionRow&, wxConfigBase* config, const COptions&,
                   const OptionsModuleState& state) {
  wxArrayString items;
  for (const StoredFavorite& favorite : state.favorites)
    items.Add(JoinFields(favorite.folder, favorite.alias));
  // The whole list is written from the state, so favourites that were not loaded first would be
  // replaced by what the state holds. The path is relative, which works because the row's group is
  // the root.
  WriteStringList(config, ConfigGroupPath(CFG_GROUP_FAVORITES), items, 0);
}

void LoadWorkDirs(const OptionRow&, wxConfigBase* config, COptions&, OptionsModuleState& state) {
  wxArrayString items;
  if (!ReadStringList(config, ConfigGroupPath(CFG_GROUP_WORKDIR), items, 0)) return;
  // Unlike the favourites, the map is not cleared: stored folders are laid over those already
  // there. An item without a folder is ignored, since it would give the drive nowhere to go.
  for (const wxString& item : items) {
    wxString drive;
    wxString folder;
    if (SplitFields(item, drive, folder, kDrivesHoldNoBars) && !folder.empty())
      state.workDirs[drive] = folder;
  }
}
void SaveWorkDirs(const OptionRow&, wxConfigBase* config, const COptions&,
                  const OptionsModuleState& state) {
  wxArrayString items;
  for (const auto& entry : state.workDirs.entries())
    items.Add(JoinFields(entry.first, entry.second));
  WriteStringList(config, ConfigGroupPath(CFG_GROUP_WORKDIR), items, 0);
}

void LoadSchemeIndex(const OptionRow& row, wxConfigBase* config, COptions& options,
                     OptionsModuleState&) {
  ReadInt(config, row.key, options.schemeIndex);
  // Resetting the number here means that a stored 7 is shown as scheme 0 and later saved as 0, in
  // line with the fallback in CurrentScheme.
  if (options.schemeIndex < 0 || options.schemeIndex >= COLOR_SCHEME_COUNT) options.schemeIndex = 0;
}

// The switch is mirrored for the art lookup.
void LoadHostIcons(const OptionRow& row, wxConfigBase* config, COptions& options,
                   OptionsModuleState& state) {
  // The row has no save function of its own, so the word is saved as an ordinary switch;
  // state.hostIcons is derived from it and not stored.
  ReadInt(config, row.key, options.words[OPT_HOST_ICONS]);
  state.hostIcons = options.words[OPT_HOST_ICONS] != 0;
}

// A font's group holds its description; the pane font's holds the custom
// scheme's colour sets beside it, the key bar font's the key bar colours.
template <int font>
void LoadFont(const OptionRow&, wxConfigBase* config, COptions& options, OptionsModuleState&) {
  // The row's group is the font's own child group, and the colours read below land in the same
  // group. Only the custom scheme is read; the other four keep the presets from
  // SetColourSchemePresets.
  ReadConfigFont(config, options.fonts[font]);
  if (font == FONT_PANE) ReadSchemeColourSets(config, options.schemes[COLOR_SCHEME_CUSTOM]);
  if (font == FONT_KEYBAR) {
    ColorQuad& quad = options.keybarColours;
    // The "Text" pair is read only when reading the "Key" pair succeeded, so after a failure the
    // second pair keeps its present colours. SaveFont chains its writes the same way.
    if (ReadColourScheme(config, &quad.colour[0], &quad.colour[1], nullptr, "Key"))
      ReadColourScheme(config, &quad.colour[2], &quad.colour[3], nullptr, "Text");
  }
}
template <int font>
void SaveFont(const OptionRow&, wxConfigBase* config, const COptions& options,
              const OptionsModuleState&) {
  WriteConfigFont(config, options.fonts[font]);
  if (font == FONT_PANE) WriteSchemeColourSets(config, options.schemes[COLOR_SCHEME_CUSTOM]);
  if (font == FONT_KEYBAR) {
    const ColorQuad& quad = options.keybarColours;
    if (WriteColourScheme(config, quad.colour[0], quad.colour[1], wxNullColour, "Key"))
      WriteColourScheme(config, quad.colour[2], quad.colour[3], wxNullColour, "Text");
  }
}

// A viewer's text and background colours.
template <ColorPair COptions::*pair>
void LoadPair(const OptionRow&, wxConfigBase* config, COptions& options, OptionsModuleState&) {
  // The member pointer in the template argument picks the viewer's pair. One function thus serves
  // the editor, hex, archive and database rows, while the row's group supplies the place.
  ReadPair(config, options.*pair);
}
template <ColorPair COptions::*pair>
void SavePair(const OptionRow&, wxConfigBase* config, const COptions& options,
              const OptionsModuleState&) {
  WritePair(config, options.*pair);
}

void LoadViewerColours(const OptionRow&, wxConfigBase* config, COptions& options,
                       OptionsModuleState&) {
  ColorTriple& colours = options.viewerColours;
  // These colours sit directly in the viewers' parent group with no prefix, and have a second
  // background that the single viewers' pairs lack.
  ReadColourScheme(config, &colours.text, &colours.back0, &colours.back1, wxString());
}
void SaveViewerColours(const OptionRow&, wxConfigBase* config, const COptions& options,
                       const OptionsModuleState&) {
  const ColorTriple& colours = options.viewerColours;
  WriteColourScheme(config, colours.text, colours.back0, colours.back1, wxString());
}

// The viewers' tool bar is read but always written as shown.
void SaveToolBarOn(const OptionRow& row, wxConfigBase* config, const COptions&,
                   const OptionsModuleState&) {
  // A stored 0 hides the bar for the run that loads it; the next save writes 1, so the load after
  // that shows it again.
  WriteSwitch(config, row.key, 1);
}

// A tool without a path gets the program found for its kind.
template <int tool>
void LoadToolPath(const OptionRow& row, wxConfigBase* config, COptions& options,
                  OptionsModuleState&) {
  // Each tool's rows stand in the order enable, parameters, path. This function may change the
  // first two, so its row has to stay last, or the later reads would undo the change.
  ToolEntry& entry = options.tools[tool];
  wxString path = entry.path;
  ReadText(config, row.key, path);
  // A copy of the search tool in the "locate" folder below the program folder comes before the
  // general lookup, and finding it also switches the tool on, even if the store had it off.
  if (path.empty() && tool == TOOL_SEARCH) {
    const wxFileName program = GetStandardFolder(STD_FOLDER_PROGRAM, false);
    const wxFileName locate(program.GetPath() + "/locate", "locate32.exe");
    if (program.IsOk() && locate.FileExists()) {
      path = locate.GetFullPath();
      entry.enable = 1;
    }
  }
  // This runs for every tool still without a path. When nothing is found, the path stays empty and
  // the lookup is tried again at the next load.
  if (path.empty()) {
    wchar_t found[kPathLimit];
    if (sh_get_default_tool(tool, found, kPathLimit) && found[0]) {
      path = found;
      if (tool == TOOL_TEXT_EDITOR) {
        const wxArrayString lines =
            wxStringTokenize(entry.defaultParameters, "\n", wxTOKEN_RET_EMPTY_ALL);
        entry.parameters = lines.size() > 1 ? lines[1] : wxString();
      }
    }
  }
  entry.path = path;
}

// Each file-system driver's switch, by the driver's name. A driver switched
// on is enabled; rows whose driver is not part of this build keep the switch
// as read.
void LoadDrivers(const OptionRow&, wxConfigBase* config, COptions&, OptionsModuleState& state) {
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row) {
    const vfs_driver_row& driver = g_vfsDrivers[row];
    // The host driver is left out because CreateOptions enables it unconditionally, so the user
    // has no switch for it. Rows without a stored name cannot be read or written.
    if (row == VFS_ROW_HOST || !driver.registry_name) continue;
    long on = state.driverSwitches[row];
    if (config->Read(driver.registry_name, &on, on)) state.driverSwitches[row] = on != 0;
    // Drivers are only switched on here, never off. The result matches the store because
    // CreateOptions has reset the list beforehand; loading into a running program would leave an
    // enabled driver enabled despite a stored 0.
    if (state.driverSwitches[row] && driver.type) EnableDriver(driver.type);
  }
}
void SaveDrivers(const OptionRow&, wxConfigBase* config, const COptions&,
                 const OptionsModuleState& state) {
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row) {
    const vfs_driver_row& driver = g_vfsDrivers[row];
    if (row == VFS_ROW_HOST || !driver.registry_name) continue;
    // A driver that is part of this build is saved by whether it is enabled now, so a change made
    // during the run is kept. One that is not part of it is saved as it was read, so running this
    // build does not lose the user's choice.
    const bool on =
        driver.type ? IndexOfEnabledDriver(driver.type) >= 0 : state.driverSwitches[row] != 0;
    config->Write(driver.registry_name, on);
  }
}

// ---------------------------------------------------------------------------
// The table

#define PVX_OPTION(member) [](COptions& o) { return &o.member; }

// The PVX_OPTION lambdas capture nothing and so convert to the plain function pointers these
// builders take. Because they return the member's address, one accessor serves defaults, loading
// and saving.
OptionRow Int(OptionGroup group, int key, int* (*number)(COptions&), int value,
              OptionLoadFunction load = nullptr, OptionSaveFunction save = nullptr) {
  // The fields are filled by position, in the order group, key, kind, number, text, number
  // default, text default, load, save. A change in the order of OptionRow's members has to be
  // repeated in all four builders.
  return {group, key, OPTION_INT, number, nullptr, value, nullptr, load, save};
}
OptionRow Switch(OptionGroup group, int key, int* (*number)(COptions&), int value,
                 OptionLoadFunction load = nullptr, OptionSaveFunction save = nullptr) {
  // It differs from Int only in the kind, which decides how the value is written; the member is an
  // int in both cases.
  return {group, key, OPTION_SWITCH, number, nullptr, value, nullptr, load, save};
}
// A null default: the record's own code sets it.
OptionRow Text(OptionGroup group, int key, wxString* (*text)(COptions&), const wchar_t* value,
               OptionLoadFunction load = nullptr, OptionSaveFunction save = nullptr) {
  return {group, key, OPTION_TEXT, nullptr, text, 0, value, load, save};
}
// Such a row has no accessor and no default, so ApplyOptionDefaults and FindOptionRow pass over
// it. Without a load or save function it would do nothing in that direction.
OptionRow Special(OptionGroup group, int key, OptionLoadFunction load, OptionSaveFunction save) {
  return {group, key, OPTION_SPECIAL, nullptr, nullptr, 0, nullptr, load, save};
}

// These groups are copied into the rows while the table is being built, so they must stay defined
// above it.
const OptionGroup kRoot{};
const OptionGroup kSettings{CFG_GROUP_SETTINGS};
const OptionGroup kMainWnd{CFG_GROUP_MAINWND};
const OptionGroup kTest{CFG_GROUP_TEST};
const OptionGroup kPlugin{CFG_GROUP_PLUGIN};
const OptionGroup kRunOnce{CFG_GROUP_RUNONCE};
const OptionGroup kDebug{CFG_GROUP_DEBUG};
const OptionGroup kVisual{CFG_GROUP_VISUALSTATE};
const OptionGroup kKeybar{CFG_GROUP_KEYBAR};
const OptionGroup kViewers{CFG_GROUP_VIEWERS};
const OptionGroup kConfirm{CFG_GROUP_CONFIRM};
const OptionGroup kMount{CFG_GROUP_MOUNT};
const OptionGroup kDrivers{CFG_GROUP_DRIVERS};
// The second number is the child group, which lets the same key occur in several places, as the
// tool keys do.
OptionGroup Font(int key) { return {CFG_GROUP_VISUALSTATE, key}; }
OptionGroup Viewer(int group) { return {CFG_GROUP_VIEWERS, group}; }
OptionGroup Tool(int group) { return {CFG_GROUP_TOOLS, group}; }

// The order is the order of the entries in a new settings file; it is the
// order in which earlier versions first wrote them.
const OptionRow kOptionRows[] = {
    Special(kSettings, CFG_KEY_SESSIONTODAY, LoadSessionToday, SaveNothing),
    Int(kSettings, CFG_KEY_ENABLESEARCHMOD, PVX_OPTION(searchMode), 1),
    Switch(kSettings, CFG_KEY_ENABLEFADEOUT, PVX_OPTION(words[OPT_FADEOUT]), 0),
    Switch(kSettings, CFG_KEY_ENABLEFOLDER_UPCASE, PVX_OPTION(words[OPT_FOLDER_UPCASE]), 0),
    Switch(kSettings, CFG_KEY_ENABLEFOLDER_BRACKETS, PVX_OPTION(words[OPT_FOLDER_BRACKETS]), 0),
    Switch(kSettings, CFG_KEY_ENABLEFOLDER_BOLD, PVX_OPTION(words[OPT_FOLDER_BOLD]), 1),
    Switch(kSettings, CFG_KEY_ENABLEHIDDENSYSTEM, PVX_OPTION(words[OPT_HIDDEN_SYSTEM]), 0),
    Switch(kSettings, CFG_KEY_ENABLEFOLDER_SELECT, PVX_OPTION(words[OPT_FOLDER_SELECT]), 1),
    Switch(kSettings, CFG_KEY_ENABLEDEVCHGCD, PVX_OPTION(words[OPT_DEVCHG_CD]), 1),
    Switch(kSettings, CFG_KEY_ENABLEDEVCHGUSB, PVX_OPTION(words[OPT_DEVCHG_USB]), 1),
    Switch(kSettings, CFG_KEY_ENABLEDEVCHGNETWORKMAP, PVX_OPTION(words[OPT_DEVCHG_NETWORK]), 1),
    Switch(kSettings, CFG_KEY_BACKUPUSB_ENABLE, PVX_OPTION(words[OPT_BACKUP_USB]), 0),
    Switch(kSettings, CFG_KEY_ENABLESCRSAVER, PVX_OPTION(words[OPT_SCREEN_SAVER]), 1),
    Switch(kSettings, CFG_KEY_ENABLETOOLTIPS, PVX_OPTION(words[OPT_TOOLTIPS]), 1),
    Switch(kSettings, CFG_KEY_ENABLESHOWKNOWNEXT, PVX_OPTION(words[OPT_SHOW_KNOWN_EXT]), 1),
    Switch(kSettings, CFG_KEY_ENABLETIME_FOLDERCREATE, PVX_OPTION(words[OPT_TIME_FOLDER_CREATE]),
           1),
    Switch(kSettings, CFG_KEY_ENABLETIME_UTC, PVX_OPTION(words[OPT_TIME_UTC]), 0),
    Switch(kSettings, CFG_KEY_ENABLETIME_TODAYYESTERDAY,
           PVX_OPTION(words[OPT_TIME_TODAY_YESTERDAY]), 1),
    Int(kSettings, CFG_KEY_FULLSCREENSTYLE, PVX_OPTION(fullScreenStyle), 0),
    Int(kSettings, CFG_KEY_COPYBUFFER, PVX_OPTION(copyBuffer), 512),
    Switch(kSettings, CFG_KEY_ENABLETRAYONMINIMIZE, PVX_OPTION(words[OPT_TRAY_ON_MINIMIZE]), 0),
    Switch(kSettings, CFG_KEY_ENABLETRAYONEXIT, PVX_OPTION(words[OPT_TRAY_ON_EXIT]), 0),
    Special(kSettings, CFG_KEY_SNTP, LoadTimeServer, SaveTimeServer),
    Int(kSettings, CFG_KEY_MOUSELEFT, PVX_OPTION(mouseLeft), 0),
    Int(kSettings, CFG_KEY_MOUSERIGHT, PVX_OPTION(mouseRight), 1),
    Int(kSettings, CFG_KEY_MOUSERIGHTCTRL, PVX_OPTION(mouseRightCtrl), 0),
    Special(kSettings, CFG_KEY_HOTKEY, LoadHotKey, SaveHotKey),
    Text(kSettings, CFG_KEY_MEDIATYPES, PVX_OPTION(mediaTypes), L"", LoadMediaTypes),
    Text(kSettings, CFG_KEY_HTMLTYPES, PVX_OPTION(htmlTypes), L"", LoadHtmlTypes),
    Text(kSettings, CFG_KEY_FOLDER_LANGUAGE, PVX_OPTION(languageFolder), L"",
         LoadFolder<STD_FOLDER_LOCALE>),
    Text(kSettings, CFG_KEY_FOLDER_DOWNLOADS, PVX_OPTION(downloadsFolder), L"", LoadDownloads),
    Text(kSettings, CFG_KEY_BACKUPUSB_PATH, PVX_OPTION(backupCommand), L""),
    Special(kSettings, CFG_KEY_SLASH, LoadSeparator, SaveSeparator),

    Switch(kMainWnd, CFG_KEY_ENABLEALWAYSONTOP, PVX_OPTION(words[OPT_ALWAYS_ON_TOP]), 0),
    Switch(kMainWnd, CFG_KEY_ENABLEESCCLOSES, PVX_OPTION(words[OPT_ESC_CLOSES]), 0),
    Switch(kMainWnd, CFG_KEY_ENABLEFOCUSLOSTMINIMIZE, PVX_OPTION(words[OPT_FOCUS_LOST_MINIMIZE]),
           0),

    Switch(kTest, CFG_KEY_UPTODRIVE, PVX_OPTION(words[OPT_UP_TO_DRIVE]), 0),
    Switch(kTest, CFG_KEY_TIMING, PVX_OPTION(words[OPT_TIMING]), 0),
    Switch(kTest, CFG_KEY_BETTERSORT, PVX_OPTION(words[OPT_BETTER_SORT]), 1),
    Switch(kTest, CFG_KEY_TREE_TAB, PVX_OPTION(words[OPT_TREE_TAB]), 0),
    Switch(kTest, CFG_KEY_TREE_FOLLOW, PVX_OPTION(words[OPT_TREE_FOLLOW]), 1),
    Switch(kTest, CFG_KEY_RENAMEMARKUP, PVX_OPTION(words[OPT_RENAME_MARKUP]), 1),
    Switch(kTest, CFG_KEY_INTDIFF, PVX_OPTION(words[OPT_INT_DIFF]), 1),
    Switch(kTest, CFG_KEY_QUICKDIR, PVX_OPTION(words[OPT_QUICK_DIR]), 1),
    Switch(kTest, CFG_KEY_ICONTHREAD, PVX_OPTION(words[OPT_ICON_THREAD]), 1),
    Switch(kTest, CFG_KEY_LISTDIVIDERS, PVX_OPTION(words[OPT_LIST_DIVIDERS]), 0),
    Switch(kTest, CFG_KEY_LOGEXIT, PVX_OPTION(words[OPT_LOG_EXIT]), 0),
    Special(kTest, CFG_KEY_7ZSTREAM, LoadStream7z, SaveStream7z),

    Switch(kPlugin, CFG_KEY_ENABLEWDX, PVX_OPTION(words[OPT_WDX]), 1),
    Text(kPlugin, CFG_KEY_PLUGIN_FOLDER, PVX_OPTION(pluginFolder), L"",
         LoadFolder<STD_FOLDER_PLUGINS>),
    Special(kPlugin, -1, LoadNothing, SavePackerExtensions),

    Special(kRunOnce, -1, LoadFirstRun, SaveNothing),

    Text(kDebug, CFG_KEY_PASSWORD_DEBUG, PVX_OPTION(passwordDebug), L"", LoadPassword,
         SavePassword),
    Text(kDebug, CFG_KEY_PASSWORD_ZIP, PVX_OPTION(passwordZip), L"", LoadPassword, SavePassword),
    Text(kDebug, CFG_KEY_LOGPATH, PVX_OPTION(logPath), L"", LoadLogPath),

    Special(kRoot, CFG_GROUP_FAVORITES, LoadFavorites, SaveFavorites),
    Special(kRoot, CFG_GROUP_WORKDIR, LoadWorkDirs, SaveWorkDirs),

    Int(kVisual, CFG_KEY_COLOR_SCHEME, PVX_OPTION(schemeIndex), 0, LoadSchemeIndex),
    // Read, never written: the switch of an older interface.
    Int(kVisual, CFG_KEY_ENABLEDOSUI, PVX_OPTION(words[OPT_DOS_UI]), 1, nullptr, SaveNothing),
    Switch(kVisual, CFG_KEY_ENABLESHOWICONS, PVX_OPTION(words[OPT_SHOW_ICONS]), 1),
    Switch(kVisual, CFG_KEY_ENABLESHOWFOCUS, PVX_OPTION(words[OPT_SHOW_FOCUS]), 0),
    Switch(kVisual, CFG_KEY_CENTERCAPTION, PVX_OPTION(words[OPT_CENTER_CAPTION]), 1),
    Switch(kVisual, CFG_KEY_ENABLEHOSTICONS, PVX_OPTION(words[OPT_HOST_ICONS]), 1, LoadHostIcons),
    Special(Font(CFG_KEY_FONT_PANE), -1, LoadFont<FONT_PANE>, SaveFont<FONT_PANE>),
    Special(Font(CFG_KEY_FONT_EDITOR), -1, LoadFont<FONT_EDITOR>, SaveFont<FONT_EDITOR>),
    Special(Font(CFG_KEY_FONT_QUICK), -1, LoadFont<FONT_QUICK>, SaveFont<FONT_QUICK>),
    Special(Font(CFG_KEY_FONT_HEX), -1, LoadFont<FONT_HEX>, SaveFont<FONT_HEX>),
    Special(Font(CFG_KEY_FONT_KEYBAR), -1, LoadFont<FONT_KEYBAR>, SaveFont<FONT_KEYBAR>),
    Special(Font(CFG_KEY_FONT_DATABASE), -1, LoadFont<FONT_DATABASE>, SaveFont<FONT_DATABASE>),

    Int(kKeybar, CFG_KEY_KEYBAR_DEFAULTCOLOR, PVX_OPTION(keybarDefaultColours), 0),

    Int(Viewer(CFG_GROUP_VIEWER_EDITOR), CFG_KEY_EDITOR_ENABLE,
        PVX_OPTION(viewerEnable[VIEWER_EDITOR]), 1),
    Int(Viewer(CFG_GROUP_VIEWER_EDITOR), CFG_KEY_EDITOR_ENABLEWORDWRAP, PVX_OPTION(editorWordWrap),
        1),
    Int(Viewer(CFG_GROUP_VIEWER_EDITOR), CFG_KEY_EDITOR_TABWIDTH, PVX_OPTION(editorTabWidth), 4),
    Int(Viewer(CFG_GROUP_VIEWER_EDITOR), CFG_KEY_EDITOR_DEFAULTCOLOR,
        PVX_OPTION(editorDefaultColours), 0),
    Special(Viewer(CFG_GROUP_VIEWER_EDITOR), -1, LoadPair<&COptions::editorColours>,
            SavePair<&COptions::editorColours>),
    Int(Viewer(CFG_GROUP_VIEWER_EDITOR), CFG_KEY_EDITOR_INTERNAL, PVX_OPTION(editorInternal), 1),

    Int(Viewer(CFG_GROUP_VIEWER_HEX), CFG_KEY_HEX_ENABLE, PVX_OPTION(viewerEnable[VIEWER_HEX]), 1),
    Int(Viewer(CFG_GROUP_VIEWER_HEX), CFG_KEY_HEX_DEFAULTCOLOR, PVX_OPTION(hexDefaultColours), 0),
    Special(Viewer(CFG_GROUP_VIEWER_HEX), -1, LoadPair<&COptions::hexColours>,
            SavePair<&COptions::hexColours>),

    Int(Viewer(CFG_GROUP_VIEWER_ARCHIVE), CFG_KEY_ARCHIVE_ENABLE,
        PVX_OPTION(viewerEnable[VIEWER_ARCHIVE]), 1),
    Int(Viewer(CFG_GROUP_VIEWER_ARCHIVE), CFG_KEY_ARCHIVE_DEFAULTCOLOR,
        PVX_OPTION(archiveDefaultColours), 0),
    Special(Viewer(CFG_GROUP_VIEWER_ARCHIVE), -1, LoadPair<&COptions::archiveColours>,
            SavePair<&COptions::archiveColours>),

    Int(Viewer(CFG_GROUP_VIEWER_DATABASE), CFG_KEY_ENABLEDBF, PVX_OPTION(viewerEnable[VIEWER_DBF]),
        1),
    Int(Viewer(CFG_GROUP_VIEWER_DATABASE), CFG_KEY_ENABLECSV, PVX_OPTION(viewerEnable[VIEWER_CSV]),
        1),
    Int(Viewer(CFG_GROUP_VIEWER_DATABASE), CFG_KEY_ENABLEMDB, PVX_OPTION(viewerEnable[VIEWER_MDB]),
        1),
    Int(Viewer(CFG_GROUP_VIEWER_DATABASE), CFG_KEY_DATABASE_DEFAULTCOLOR,
        PVX_OPTION(databaseDefaultColours), 0),
    Special(Viewer(CFG_GROUP_VIEWER_DATABASE), -1, LoadPair<&COptions::databaseColours>,
            SavePair<&COptions::databaseColours>),

    Int(Viewer(CFG_GROUP_VIEWER_IMAGE), CFG_KEY_IMAGE_ENABLE,
        PVX_OPTION(viewerEnable[VIEWER_IMAGE]), 1),
    Int(Viewer(CFG_GROUP_VIEWER_IMAGE), CFG_KEY_SLIDESHOWSPEED, PVX_OPTION(slideShowSpeed), 4),
    Int(Viewer(CFG_GROUP_VIEWER_IMAGE), CFG_KEY_UNDOMEGABYTES, PVX_OPTION(imageUndoMegabytes), 256),
    Int(Viewer(CFG_GROUP_VIEWER_VECTOR), CFG_KEY_VECTOR_ENABLE,
        PVX_OPTION(viewerEnable[VIEWER_VECTOR]), 1),
    Int(Viewer(CFG_GROUP_VIEWER_MEDIA), CFG_KEY_MEDIA_ENABLE,
        PVX_OPTION(viewerEnable[VIEWER_MEDIA]), 1),
    Int(Viewer(CFG_GROUP_VIEWER_XRC), CFG_KEY_XRC_ENABLE, PVX_OPTION(viewerEnable[VIEWER_XRC]), 1),
    Int(Viewer(CFG_GROUP_VIEWER_XML), CFG_KEY_XML_ENABLE, PVX_OPTION(viewerEnable[VIEWER_XML]), 1),
    Int(Viewer(CFG_GROUP_VIEWER_HTML), CFG_KEY_HTML_ENABLE, PVX_OPTION(viewerEnable[VIEWER_HTML]),
        1),
    Int(Viewer(CFG_GROUP_VIEWER_WLX), CFG_KEY_WLX_ENABLE, PVX_OPTION(viewerEnable[VIEWER_WLX]), 1),

    Int(kViewers, CFG_KEY_VIEWERS_DEFAULTCOLOR, PVX_OPTION(viewerDefaultColours), 0),
    Int(kViewers, CFG_KEY_VIEWERS_ENABLETOOLBAR, PVX_OPTION(viewerToolBar), 1, nullptr,
        SaveToolBarOn),
    Special(kViewers, -1, LoadViewerColours, SaveViewerColours),

#define PVX_TOOL_ROWS(index, group)                                                       \
  Switch(Tool(group), CFG_KEY_TOOL_ENABLE, PVX_OPTION(tools[index].enable), 0),           \
      Text(Tool(group), CFG_KEY_TOOL_PARM, PVX_OPTION(tools[index].parameters), nullptr), \
      Text(Tool(group), CFG_KEY_TOOL_PATH, PVX_OPTION(tools[index].path), L"",            \
           LoadToolPath<index>)
    PVX_TOOL_ROWS(TOOL_SEARCH, CFG_GROUP_TOOL_SEARCH),
    PVX_TOOL_ROWS(TOOL_TEXT_EDITOR, CFG_GROUP_TOOL_TEXT_EDITOR),
    PVX_TOOL_ROWS(TOOL_HEX_EDITOR, CFG_GROUP_TOOL_HEX_EDITOR),
    PVX_TOOL_ROWS(TOOL_FILE_COMPARE, CFG_GROUP_TOOL_FILE_COMPARE),
    PVX_TOOL_ROWS(TOOL_IMAGE_VIEWER, CFG_GROUP_TOOL_IMAGE_VIEWER),
#undef PVX_TOOL_ROWS

    Int(kConfirm, CFG_KEY_CONFIRM_EXIT, PVX_OPTION(words[OPT_CONFIRM_EXIT]), 1),
    Int(kConfirm, CFG_KEY_CONFIRM_ARCHIVE, PVX_OPTION(words[OPT_CONFIRM_ARCHIVE]), 1),
    Int(kConfirm, CFG_KEY_CONFIRM_TRAY, PVX_OPTION(words[OPT_CONFIRM_TRAY]), 1),
    Int(kConfirm, CFG_KEY_CONFIRM_PASTE, PVX_OPTION(words[OPT_CONFIRM_PASTE]), 1),
    Int(kConfirm, CFG_KEY_CONFIRM_DELETE, PVX_OPTION(words[OPT_CONFIRM_DELETE]), 1),

    Int(kMount, CFG_KEY_ENABLEAUTOMOUNT, PVX_OPTION(autoMount), 1),

    Special(kDrivers, -1, LoadDrivers, SaveDrivers),
};

#undef PVX_OPTION

}  // namespace

wxString OptionGroup::Path() const {
  // A negative parent means the root and a negative child means the parent group itself. The
  // result is absolute in each case, so LoadOptions and SaveOptions can move from row to row
  // without returning to the root in between.
  if (parent < 0) return "/";
  if (child < 0) return "/" + ConfigGroupPath(parent);
  return ConfigAbsoluteChildPath(parent, child);
}

wxString OptionRow::Name() const { return K(key); }

// The record's accessors give a member to write; reading a const record
// through them writes nothing.
int OptionRow::Number(const COptions& options) const {
  // Rows without a number accessor give 0, so callers need not check the kind first.
  return number ? *number(const_cast<COptions&>(options)) : 0;
}

const wxString& OptionRow::Text(const COptions& options) const {
  // The function returns a reference, so the empty result for rows without text must outlive the
  // call.
  static const wxString none;
  return text ? *text(const_cast<COptions&>(options)) : none;
}

const OptionRow* OptionRows(size_t* count) {
  *count = sizeof(kOptionRows) / sizeof(kOptionRows[0]);
  // The array belongs to this code and lasts as long as the program; callers must not free it.
  return kOptionRows;
}

// A key alone can be ambiguous: CFG_KEY_TOOL_PATH occurs once per tool, and without a child the
// first match, the search tool's row, is returned. Passing CFG_GROUP_TOOL_HEX_EDITOR as the child
// selects the hex editor's row. Special rows are never found, even by their key, and the result is
// then null.
const OptionRow* FindOptionRow(int key, int child) {
  for (const OptionRow& row : kOptionRows)
    if (row.key == key && row.kind != OPTION_SPECIAL && (child < 0 || row.group.child == child))
      return &row;
  return nullptr;
}

// The table is filled by function calls at start-up, so a COptions object with static storage in
// another source file could be constructed before the rows exist and miss its defaults. Create
// records once the program is running.
void ApplyOptionDefaults(COptions& options) {
  for (const OptionRow& row : kOptionRows) {
    if (row.number) *row.number(options) = row.numberDefault;
    // A null default and an empty one differ: L"" clears the member, while null leaves it alone.
    // The tools' parameters use null because COptions::ApplyDefaults fills them in after this
    // walk.
    if (row.text && row.textDefault) *row.text(options) = row.textDefault;
  }
}

void LoadOptionRow(const OptionRow& row, wxConfigBase* config, COptions& options,
                   OptionsModuleState& state) {
  // A load function replaces the plain handling completely. The caller must already have set the
  // store's path to the row's group, because the names are relative.
  if (row.load) {
    row.load(row, config, options, state);
    return;
  }
  switch (row.kind) {
    case OPTION_INT:
    // Switches are read as plain integers, so a stored 2 stays 2 in the record and is not reduced
    // to 0 or 1.
    case OPTION_SWITCH: ReadInt(config, row.key, *row.number(options)); break;
    case OPTION_TEXT: ReadText(config, row.key, *row.text(options)); break;
    case OPTION_SPECIAL: break;
  }
}

void SaveOptionRow(const OptionRow& row, wxConfigBase* config, const COptions& options,
                   const OptionsModuleState& state) {
  // Load and save functions are independent of each other: a row may have just one, as the media
  // types do, whose special load is paired with the ordinary text write.
  if (row.save) {
    row.save(row, config, options, state);
    return;
  }
  switch (row.kind) {
    case OPTION_INT: WriteInt(config, row.key, row.Number(options)); break;
    case OPTION_SWITCH: WriteSwitch(config, row.key, row.Number(options)); break;
    case OPTION_TEXT: config->Write(row.Name(), row.Text(options)); break;
    case OPTION_SPECIAL: break;
  }
}

// For fetching the passwords apart from LoadOptions, when the first load ran with a keeper that
// had no lookup. A password the keeper does not hold leaves the record's text unchanged.
void ReadKeptPasswords(COptions& options, const PasswordKeeper& keeper) {
  ReadKeptPassword(keeper, CFG_KEY_PASSWORD_DEBUG, options.passwordDebug);
  ReadKeptPassword(keeper, CFG_KEY_PASSWORD_ZIP, options.passwordZip);
}

// The functions capture nothing, so the keeper may be copied freely and may outlive this call.
// Names and values cross to the secret store as UTF-8.
PasswordKeeper SecretStorePasswordKeeper() {
  PasswordKeeper keeper;
  keeper.lookup = [](const wxString& name, wxString& value) {
    std::string secret;
    // Every result but success is reported as not found, and value is left untouched then.
    if (pvx_secret_lookup(Utf8(name), &secret) != PVX_SECRET_OK) return false;
    value = wxString::FromUTF8(secret.data(), secret.size());
    return true;
  };
  keeper.store = [](const wxString& name, const wxString& value) {
    // The middle argument is a label made of the program's name and the account; the lookup goes
    // by the account name alone.
    return pvx_secret_store(Utf8(name), Utf8(GetAppName() + " " + name), Utf8(value)) ==
           PVX_SECRET_OK;
  };
  keeper.remove = [](const wxString& name) {
    const int result = pvx_secret_clear(Utf8(name));
    // Removing a password that was not there counts as success, since the wanted state is reached
    // either way.
    return result == PVX_SECRET_OK || result == PVX_SECRET_NOT_FOUND;
  };
  return keeper;
}

// Both times start equal, and LoadSessionToday may then move firstSessionToday back to an earlier
// start of the same day. The driver switches begin with the build's defaults, which serve as the
// read defaults in LoadDrivers.
OptionsModuleState::OptionsModuleState() {
  sessionStart = wxDateTime::Now();
  firstSessionToday = sessionStart;
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row)
    driverSwitches[row] = g_vfsDrivers[row].enabled_by_default ? 1 : 0;
}

// Reading stops at the first set that fails. If "Focus" fails, the normal set already holds its
// new colours, while the focus set may be incomplete and the selected one is not read. LoadFont
// ignores the result and goes on with what the scheme holds then.
bool ReadSchemeColourSets(wxConfigBase* config, ColorScheme& scheme) {
  // The sets and the prefixes below are matched by position. WriteSchemeColourSets has the same
  // two lists, and the order and the names must agree in both, or saved colours would return to
  // the wrong set.
  ColorTriple* sets[] = {&scheme.normal, &scheme.focus, &scheme.selected};
  const char* prefixes[] = {"Normal", "Focus", "Selected"};
  for (int i = 0; i < 3; ++i)
    if (!ReadColourScheme(config, &sets[i]->text, &sets[i]->back0, &sets[i]->back1, prefixes[i]))
      return false;
  return true;
}

bool WriteSchemeColourSets(wxConfigBase* config, const ColorScheme& scheme) {
  const ColorTriple* sets[] = {&scheme.normal, &scheme.focus, &scheme.selected};
  const char* prefixes[] = {"Normal", "Focus", "Selected"};
  for (int i = 0; i < 3; ++i)
    if (!WriteColourScheme(config, sets[i]->text, sets[i]->back0, sets[i]->back1, prefixes[i]))
      return false;
  return true;
}

void SetFolderOrDefault(wxFileName& folder, int kind) {
  // Only a name with nothing in it counts as empty. The root "/" has no directories and no name
  // but is absolute, so a user's choice of it is respected. A folder that is set but does not
  // exist is also kept.
  const bool empty = folder.GetVolume().empty() && folder.GetDirCount() == 0 &&
                     folder.GetName().empty() && folder.GetExt().empty() && !folder.IsAbsolute();
  if (!empty) return;
  folder = GetStandardFolder(kind, true);
  // When the standard folder cannot be determined or is not there, the program's own folder takes
  // its place.
  if (!folder.IsOk() || !folder.DirExists()) folder = GetStandardFolder(STD_FOLDER_PROGRAM, false);
}

bool LoadOptions(wxConfigBase* config, COptions& options, OptionsModuleState& state) {
  // Running without a store is not an error: the record keeps its defaults, and the state keeps
  // what its constructor gave it.
  if (!config) return true;
  // The walk follows the table, so a row can rely on those before it having been loaded, as the
  // tools' path rows do.
  for (const OptionRow& row : kOptionRows) {
    // A row's own functions may leave the group (the lists at the root).
    config->SetPath(row.group.Path());
    LoadOptionRow(row, config, options, state);
  }
  // Callers find the store at its root.
  config->SetPath("/");
  return true;
}

void SaveOptions(wxConfigBase* config, const COptions* options, const OptionsModuleState& state) {
  // Unlike loading, saving reports nothing: without a store or a record it just returns. The store
  // is not flushed here, so when the data reaches the disk is up to the caller and the store.
  if (!config || !options) return;
  for (const OptionRow& row : kOptionRows) {
    // Set anew for each row, because a row's own function may have moved the store to another
    // group.
    config->SetPath(row.group.Path());
    SaveOptionRow(row, config, *options, state);
  }
  config->SetPath("/");
}
