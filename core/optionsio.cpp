#include "core/optionsio.h"

#include <wx/config.h>
#include <wx/tokenzr.h>

#include "core/coreutils.h"
#include "core/configkeys.h"
#include "core/drives.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/sh_sysfolders.h"
#include "helpers/configlist.h"
#include "helpers/stdpaths.h"
#include "platform/secret_store.h"

namespace {

// Paths hold the host's limit; the passwords keep their short fields.
constexpr size_t kPathLimit = 4096;
constexpr size_t kPasswordLimit = 80;

const wchar_t kNewMediaTypes[] = L"mp3,gif,mpeg,avi,wma,wmv,wav,mid,mp4,mpg";
const wchar_t* const kOldMediaTypes[] = {L"mp3,gif,mpeg,avi", L"mp3,gif,mpeg,avi,wma,wmv,wav",
                                         L"mp3,gif,mpeg,avi,wma,wmv,wav,mid"};

wxString K(int key) { return ConfigKeyName(key); }

// Reads with the current value as the default (recorded back when the store
// records defaults); the value stays when the entry is missing.
void ReadInt(wxConfigBase* config, int key, int& value) {
  long read = value;
  if (config->Read(K(key), &read, static_cast<long>(value))) value = static_cast<int>(read);
}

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

void WriteSwitch(wxConfigBase* config, int key, int value) {
  WriteConfigSwitch(config, K(key), value);
}

void EnterRoot(wxConfigBase* config) { config->SetPath("/"); }
void Enter(wxConfigBase* config, int group) {
  EnterRoot(config);
  config->SetPath(ConfigGroupPath(group));
}
void EnterChild(wxConfigBase* config, int parent, int child) {
  EnterRoot(config);
  config->SetPath(ConfigChildPath(parent, child));
}

const int kSettingsWords[][2] = {
    {CFG_KEY_ENABLEFADEOUT, OPT_FADEOUT},
    {CFG_KEY_ENABLEFOLDER_UPCASE, OPT_FOLDER_UPCASE},
    {CFG_KEY_ENABLEFOLDER_BRACKETS, OPT_FOLDER_BRACKETS},
    {CFG_KEY_ENABLEFOLDER_BOLD, OPT_FOLDER_BOLD},
    {CFG_KEY_ENABLEHIDDENSYSTEM, OPT_HIDDEN_SYSTEM},
    {CFG_KEY_ENABLEFOLDER_SELECT, OPT_FOLDER_SELECT},
    {CFG_KEY_ENABLEDEVCHGCD, OPT_DEVCHG_CD},
    {CFG_KEY_ENABLEDEVCHGUSB, OPT_DEVCHG_USB},
    {CFG_KEY_ENABLEDEVCHGNETWORKMAP, OPT_DEVCHG_NETWORK},
    {CFG_KEY_BACKUPUSB_ENABLE, OPT_BACKUP_USB},
    {CFG_KEY_ENABLESCRSAVER, OPT_SCREEN_SAVER},
    {CFG_KEY_ENABLETOOLTIPS, OPT_TOOLTIPS},
    {CFG_KEY_ENABLESHOWKNOWNEXT, OPT_SHOW_KNOWN_EXT},
    {CFG_KEY_ENABLETIME_FOLDERCREATE, OPT_TIME_FOLDER_CREATE},
    {CFG_KEY_ENABLETIME_UTC, OPT_TIME_UTC},
    {CFG_KEY_ENABLETIME_TODAYYESTERDAY, OPT_TIME_TODAY_YESTERDAY},
};
const int kMainWndWords[][2] = {
    {CFG_KEY_ENABLEALWAYSONTOP, OPT_ALWAYS_ON_TOP},
    {CFG_KEY_ENABLEESCCLOSES, OPT_ESC_CLOSES},
    {CFG_KEY_ENABLEFOCUSLOSTMINIMIZE, OPT_FOCUS_LOST_MINIMIZE},
};
const int kTestWords[][2] = {
    {CFG_KEY_UPTODRIVE, OPT_UP_TO_DRIVE},   {CFG_KEY_TIMING, OPT_TIMING},
    {CFG_KEY_BETTERSORT, OPT_BETTER_SORT},  {CFG_KEY_TREE_TAB, OPT_TREE_TAB},
    {CFG_KEY_TREE_FOLLOW, OPT_TREE_FOLLOW}, {CFG_KEY_RENAMEMARKUP, OPT_RENAME_MARKUP},
    {CFG_KEY_INTDIFF, OPT_INT_DIFF},        {CFG_KEY_QUICKDIR, OPT_QUICK_DIR},
    {CFG_KEY_ICONTHREAD, OPT_ICON_THREAD},  {CFG_KEY_LISTDIVIDERS, OPT_LIST_DIVIDERS},
    {CFG_KEY_LOGEXIT, OPT_LOG_EXIT},
};
const int kConfirmWords[][2] = {
    {CFG_KEY_CONFIRM_EXIT, OPT_CONFIRM_EXIT},       {CFG_KEY_CONFIRM_ARCHIVE, OPT_CONFIRM_ARCHIVE},
    {CFG_KEY_CONFIRM_TRAY, OPT_CONFIRM_TRAY},       {CFG_KEY_CONFIRM_PASTE, OPT_CONFIRM_PASTE},
    {CFG_KEY_CONFIRM_DELETE, OPT_CONFIRM_DELETE},
};
const int kVisualWords[][2] = {
    {CFG_KEY_ENABLESHOWICONS, OPT_SHOW_ICONS},
    {CFG_KEY_ENABLESHOWFOCUS, OPT_SHOW_FOCUS},
    {CFG_KEY_CENTERCAPTION, OPT_CENTER_CAPTION},
    {CFG_KEY_ENABLEHOSTICONS, OPT_HOST_ICONS},
};
const int kFontKeys[FONT_COUNT] = {CFG_KEY_FONT_PANE, CFG_KEY_FONT_EDITOR, CFG_KEY_FONT_QUICK,
                                   CFG_KEY_FONT_HEX,  CFG_KEY_FONT_KEYBAR,     CFG_KEY_FONT_DATABASE};
const int kToolGroups[TOOL_COUNT] = {CFG_GROUP_TOOL_SEARCH, CFG_GROUP_TOOL_TEXT_EDITOR,
                                     CFG_GROUP_TOOL_HEX_EDITOR, CFG_GROUP_TOOL_FILE_COMPARE,
                                     CFG_GROUP_TOOL_IMAGE_VIEWER};

// Viewers with only an "Enable" entry: group, key, enable word.
const int kSimpleViewers[][3] = {
    {CFG_GROUP_VIEWER_VECTOR, CFG_KEY_VECTOR_ENABLE, VIEWER_VECTOR},
    {CFG_GROUP_VIEWER_MEDIA, CFG_KEY_MEDIA_ENABLE, VIEWER_MEDIA},
    {CFG_GROUP_VIEWER_XRC, CFG_KEY_XRC_ENABLE, VIEWER_XRC},
    {CFG_GROUP_VIEWER_XML, CFG_KEY_XML_ENABLE, VIEWER_XML},
    {CFG_GROUP_VIEWER_HTML, CFG_KEY_HTML_ENABLE, VIEWER_HTML},
    {CFG_GROUP_VIEWER_WLX, CFG_KEY_WLX_ENABLE, VIEWER_WLX},
};

template <size_t N>
void ReadWords(wxConfigBase* config, const int (&table)[N][2], COptions& options) {
  for (const auto& row : table) ReadInt(config, row[0], options.words[row[1]]);
}
template <size_t N>
void WriteWords(wxConfigBase* config, const int (&table)[N][2], const COptions& options) {
  for (const auto& row : table) WriteSwitch(config, row[0], options.words[row[1]]);
}

bool ReadPair(wxConfigBase* config, ColorPair& pair) {
  return ReadColourScheme(config, &pair.text, &pair.back, nullptr, wxString());
}
bool WritePair(wxConfigBase* config, const ColorPair& pair) {
  return WriteColourScheme(config, pair.text, pair.back, wxNullColour, wxString());
}

void ReadFolder(wxConfigBase* config, int key, wxString& value, int kind) {
  wxString text = value;
  ReadText(config, key, text);
  wxFileName folder = text.empty() ? wxFileName() : MakeFolderFileName(text);
  SetFolderOrDefault(folder, kind);
  value = GetFolderPath(folder);
}

std::string Utf8(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return std::string(bytes.data(), bytes.length());
}

wxString PasswordAccount(int key) { return "settings/" + K(key); }

// A favourite ("folder|alias") and a drive's working folder ("drive|folder")
// keep two fields in one list item. A name may hold '|': such an item is
// written in the escaped form of the string lists (it starts with '|'); every
// other item keeps the plain form earlier runs wrote, so those files and
// these read alike.
wxString JoinFields(const wxString& first, const wxString& second) {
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
  first.clear();
  second.clear();
  if (item.StartsWith("|")) {
    wxArrayString fields;
    SplitStringList(item, '|', fields);
    if (!fields.empty()) first = fields[0];
    if (fields.size() > 1) second = fields[1];
  } else {
    const int bar = item.Find('|', plain == kFoldersHoldBars);
    first = bar == wxNOT_FOUND ? item : item.Left(bar);
    if (bar != wxNOT_FOUND) second = item.Mid(bar + 1);
  }
  return !first.empty();
}

// An empty password is one the user cleared: it leaves the keeper.
void KeepPassword(const PasswordKeeper& keeper, int key, const wxString& value) {
  if (value.empty()) {
    if (keeper.remove) keeper.remove(PasswordAccount(key));
  } else if (keeper.store) {
    keeper.store(PasswordAccount(key), value);
  }
}

void ReadKeptPassword(const PasswordKeeper& keeper, int key, wxString& value) {
  wxString kept;
  if (keeper.lookup && keeper.lookup(PasswordAccount(key), kept))
    value = kept.Left(kPasswordLimit - 1);
}

// The two debug passwords. A value an older run left in the store in clear
// is moved to the keeper and removed from the store.
void LoadPasswords(wxConfigBase* config, COptions& options, const OptionsModuleState& state) {
  const struct {
    int key;
    wxString* value;
  } rows[] = {{CFG_KEY_PASSWORD_DEBUG, &options.passwordDebug},
              {CFG_KEY_PASSWORD_ZIP, &options.passwordZip}};
  for (const auto& row : rows) {
    wxString clear;
    if (config->Read(K(row.key), &clear)) {
      config->DeleteEntry(K(row.key), false);
      if (clear.length() >= kPasswordLimit) clear.Truncate(kPasswordLimit - 1);
      *row.value = clear;
      KeepPassword(state.passwords, row.key, clear);
      continue;
    }
    if (state.passwords.lookup) ReadKeptPassword(state.passwords, row.key, *row.value);
  }
}

}  // namespace

void ReadKeptPasswords(COptions& options, const PasswordKeeper& keeper) {
  ReadKeptPassword(keeper, CFG_KEY_PASSWORD_DEBUG, options.passwordDebug);
  ReadKeptPassword(keeper, CFG_KEY_PASSWORD_ZIP, options.passwordZip);
}

PasswordKeeper SecretStorePasswordKeeper() {
  PasswordKeeper keeper;
  keeper.lookup = [](const wxString& name, wxString& value) {
    std::string secret;
    if (pvx_secret_lookup(Utf8(name), &secret) != PVX_SECRET_OK) return false;
    value = wxString::FromUTF8(secret.data(), secret.size());
    return true;
  };
  keeper.store = [](const wxString& name, const wxString& value) {
    return pvx_secret_store(Utf8(name), Utf8(GetAppName() + " " + name), Utf8(value)) ==
           PVX_SECRET_OK;
  };
  keeper.remove = [](const wxString& name) {
    const int result = pvx_secret_clear(Utf8(name));
    return result == PVX_SECRET_OK || result == PVX_SECRET_NOT_FOUND;
  };
  return keeper;
}

OptionsModuleState::OptionsModuleState() {
  sessionStart = wxDateTime::Now();
  firstSessionToday = sessionStart;
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row)
    driverSwitches[row] = g_vfsDrivers[row].enabled_by_default ? 1 : 0;
}

bool ReadSchemeColourSets(wxConfigBase* config, ColorScheme& scheme) {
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
  const bool empty = folder.GetVolume().empty() && folder.GetDirCount() == 0 &&
                     folder.GetName().empty() && folder.GetExt().empty() && !folder.IsAbsolute();
  if (!empty) return;
  folder = GetStandardFolder(kind, true);
  if (!folder.IsOk() || !folder.DirExists()) folder = GetStandardFolder(STD_FOLDER_PROGRAM, false);
}

bool LoadOptions(wxConfigBase* config, COptions& options, OptionsModuleState& state) {
  if (!config) return true;

  // General settings: the day of the first session, search mode, display
  // switches, tray, mouse buttons, hot key, media and web types, folders,
  // backup command and path separator.
  Enter(config, CFG_GROUP_SETTINGS);
  {
    wxDateTime stored = state.firstSessionToday;
    if (ReadConfigMoment(config, K(CFG_KEY_SESSIONTODAY), stored) && stored.IsValid() &&
        state.firstSessionToday.IsValid() &&
        stored.IsSameDate(state.firstSessionToday))
      state.firstSessionToday = stored;
    WriteConfigMoment(config, K(CFG_KEY_SESSIONTODAY), state.firstSessionToday);
  }
  ReadInt(config, CFG_KEY_ENABLESEARCHMOD, options.searchMode);
  ReadWords(config, kSettingsWords, options);
  {
    long style = options.fullScreenStyle;
    if (config->Read(K(CFG_KEY_FULLSCREENSTYLE), &style, style))
      options.fullScreenStyle = static_cast<int>(style);
  }
  ReadInt(config, CFG_KEY_COPYBUFFER, options.copyBuffer);
  ReadInt(config, CFG_KEY_ENABLETRAYONMINIMIZE, options.words[OPT_TRAY_ON_MINIMIZE]);
  ReadInt(config, CFG_KEY_ENABLETRAYONEXIT, options.words[OPT_TRAY_ON_EXIT]);
  ReadText(config, CFG_KEY_SNTP, state.timeServer);
  ReadInt(config, CFG_KEY_MOUSELEFT, options.mouseLeft);
  ReadInt(config, CFG_KEY_MOUSERIGHT, options.mouseRight);
  ReadInt(config, CFG_KEY_MOUSERIGHTCTRL, options.mouseRightCtrl);
  ReadConfigPoint(config, K(CFG_KEY_HOTKEY), state.hotKey.modifiers, state.hotKey.keyCode,
                  &state.hotKey.registered);

  wxString media = options.mediaTypes;
  ReadText(config, CFG_KEY_MEDIATYPES, media);
  bool old = media.empty();
  for (const wchar_t* list : kOldMediaTypes) old = old || media.CmpNoCase(list) == 0;
  options.mediaTypes = old ? wxString(kNewMediaTypes) : media;
  ReadText(config, CFG_KEY_HTMLTYPES, options.htmlTypes);
  if (options.htmlTypes.empty()) options.htmlTypes = "htm,html,pdf";

  ReadFolder(config, CFG_KEY_FOLDER_LANGUAGE, options.languageFolder, STD_FOLDER_LOCALE);
  {
    wxString downloads = options.downloadsFolder;
    ReadText(config, CFG_KEY_FOLDER_DOWNLOADS, downloads);
    if (downloads.empty()) {
      const wxFileName special = GetSpecialFolder(SH_FOLDER_DOWNLOADS);
      downloads = special.IsOk() && special.GetDirCount() ? GetFolderPath(special) : wxString();
    } else {
      downloads = GetFolderPath(MakeFolderFileName(downloads));
    }
    options.downloadsFolder = downloads;
  }
  ReadText(config, CFG_KEY_BACKUPUSB_PATH, options.backupCommand);
  {
    wxString slash(options.separator);
    ReadText(config, CFG_KEY_SLASH, slash);
    if (!slash.empty()) options.separator = slash[0];
  }

  // Main-window switches, the switches of features on trial and the 7-Zip
  // stream choice.
  Enter(config, CFG_GROUP_MAINWND);
  ReadWords(config, kMainWndWords, options);
  Enter(config, CFG_GROUP_TEST);
  ReadWords(config, kTestWords, options);
  ReadInt(config, CFG_KEY_7ZSTREAM, state.packer7zStream);

  // Plug-ins: the content plug-ins' switch and their folder.
  Enter(config, CFG_GROUP_PLUGIN);
  ReadInt(config, CFG_KEY_ENABLEWDX, options.words[OPT_WDX]);
  ReadFolder(config, CFG_KEY_PLUGIN_FOLDER, options.pluginFolder, STD_FOLDER_PLUGINS);

  // Whether this is the first run on this store: the mark is read, then set
  // for the runs after it.
  Enter(config, CFG_GROUP_RUNONCE);
  {
    int first = 1;
    long read = 1;
    if (config->Read("0", &read, 1L)) first = static_cast<int>(read);
    config->Write("0", false);
    state.firstRun = first != 0;
  }

  // Debugging: the two passwords (kept outside the settings) and the log
  // file.
  Enter(config, CFG_GROUP_DEBUG);
  LoadPasswords(config, options, state);
  {
    wxString log = options.logPath;
    if (log.empty()) {
      const wxFileName folder = GetStandardFolder(STD_FOLDER_USER_DATA, true);
      log = wxFileName(folder.GetPath(), "pvx.log").GetFullPath();
    }
    ReadText(config, CFG_KEY_LOGPATH, log);
    options.logPath = log;
  }

  // Favourites and the working folder of each drive: lists at the root.
  EnterRoot(config);
  {
    wxArrayString items;
    if (ReadStringList(config, ConfigGroupPath(CFG_GROUP_FAVORITES), items, 0)) {
      state.favorites.clear();
      for (const wxString& item : items) {
        StoredFavorite favorite;
        if (SplitFields(item, favorite.folder, favorite.alias, kFoldersHoldBars))
          state.favorites.push_back(favorite);
      }
    }
    items.clear();
    EnterRoot(config);
    if (ReadStringList(config, ConfigGroupPath(CFG_GROUP_WORKDIR), items, 0)) {
      for (const wxString& item : items) {
        wxString drive;
        wxString folder;
        if (SplitFields(item, drive, folder, kDrivesHoldNoBars) && !folder.empty())
          state.workDirs[drive] = folder;
      }
    }
  }

  // Colour scheme, display switches, and each font with the colours kept
  // beside it.
  Enter(config, CFG_GROUP_VISUALSTATE);
  ReadInt(config, CFG_KEY_COLOR_SCHEME, options.schemeIndex);
  if (options.schemeIndex < 0 || options.schemeIndex >= COLOR_SCHEME_COUNT) options.schemeIndex = 0;
  ReadInt(config, CFG_KEY_ENABLEDOSUI, options.words[OPT_DOS_UI]);
  ReadWords(config, kVisualWords, options);
  state.hostIcons = options.words[OPT_HOST_ICONS] != 0;
  for (int i = 0; i < FONT_COUNT; ++i) {
    config->SetPath(ConfigAbsoluteChildPath(CFG_GROUP_VISUALSTATE, kFontKeys[i]));
    ReadConfigFont(config, options.fonts[i]);
    if (i == FONT_PANE) ReadSchemeColourSets(config, options.schemes[COLOR_SCHEME_CUSTOM]);
    if (i == FONT_KEYBAR) {
      ColorQuad& quad = options.keybarColours;
      if (ReadColourScheme(config, &quad.colour[0], &quad.colour[1], nullptr, "Key"))
        ReadColourScheme(config, &quad.colour[2], &quad.colour[3], nullptr, "Text");
    }
  }

  // Key bar colours, then each viewer's switches and colours.
  Enter(config, CFG_GROUP_KEYBAR);
  ReadInt(config, CFG_KEY_KEYBAR_DEFAULTCOLOR, options.keybarDefaultColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_EDITOR);
  ReadInt(config, CFG_KEY_EDITOR_ENABLE, options.viewerEnable[VIEWER_EDITOR]);
  ReadInt(config, CFG_KEY_EDITOR_ENABLEWORDWRAP, options.editorWordWrap);
  ReadInt(config, CFG_KEY_EDITOR_TABWIDTH, options.editorTabWidth);
  ReadInt(config, CFG_KEY_EDITOR_DEFAULTCOLOR, options.editorDefaultColours);
  ReadPair(config, options.editorColours);
  ReadInt(config, CFG_KEY_EDITOR_INTERNAL, options.editorInternal);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_HEX);
  ReadInt(config, CFG_KEY_HEX_ENABLE, options.viewerEnable[VIEWER_HEX]);
  ReadInt(config, CFG_KEY_HEX_DEFAULTCOLOR, options.hexDefaultColours);
  ReadPair(config, options.hexColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_ARCHIVE);
  ReadInt(config, CFG_KEY_ARCHIVE_ENABLE, options.viewerEnable[VIEWER_ARCHIVE]);
  ReadInt(config, CFG_KEY_ARCHIVE_DEFAULTCOLOR, options.archiveDefaultColours);
  ReadPair(config, options.archiveColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_DATABASE);
  ReadInt(config, CFG_KEY_ENABLEDBF, options.viewerEnable[VIEWER_DBF]);
  ReadInt(config, CFG_KEY_ENABLECSV, options.viewerEnable[VIEWER_CSV]);
  ReadInt(config, CFG_KEY_ENABLEMDB, options.viewerEnable[VIEWER_MDB]);
  ReadInt(config, CFG_KEY_DATABASE_DEFAULTCOLOR, options.databaseDefaultColours);
  ReadPair(config, options.databaseColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_IMAGE);
  ReadInt(config, CFG_KEY_IMAGE_ENABLE, options.viewerEnable[VIEWER_IMAGE]);
  ReadInt(config, CFG_KEY_SLIDESHOWSPEED, options.slideShowSpeed);
  for (const auto& row : kSimpleViewers) {
    EnterChild(config, CFG_GROUP_VIEWERS, row[0]);
    ReadInt(config, row[1], options.viewerEnable[row[2]]);
  }
  Enter(config, CFG_GROUP_VIEWERS);
  ReadInt(config, CFG_KEY_VIEWERS_DEFAULTCOLOR, options.viewerDefaultColours);
  ReadInt(config, CFG_KEY_VIEWERS_ENABLETOOLBAR, options.viewerToolBar);
  ReadColourScheme(config, &options.viewerColours.text, &options.viewerColours.back0,
                   &options.viewerColours.back1, wxString());

  // External tools: a tool without a path gets the program found for its
  // kind.
  for (int t = 0; t < TOOL_COUNT; ++t) {
    ToolEntry& tool = options.tools[t];
    EnterChild(config, CFG_GROUP_TOOLS, kToolGroups[t]);
    ReadInt(config, CFG_KEY_TOOL_ENABLE, tool.enable);
    ReadText(config, CFG_KEY_TOOL_PARM, tool.parameters);
    wxString path = tool.path;
    ReadText(config, CFG_KEY_TOOL_PATH, path);
    if (path.empty() && t == TOOL_SEARCH) {
      const wxFileName program = GetStandardFolder(STD_FOLDER_PROGRAM, false);
      const wxFileName locate(program.GetPath() + "/locate", "locate32.exe");
      if (program.IsOk() && locate.FileExists()) {
        path = locate.GetFullPath();
        tool.enable = 1;
      }
    }
    if (path.empty()) {
      wchar_t found[kPathLimit];
      if (sh_get_default_tool(t, found, kPathLimit) && found[0]) {
        path = found;
        if (t == TOOL_TEXT_EDITOR) {
          const wxArrayString lines =
              wxStringTokenize(tool.defaultParameters, "\n", wxTOKEN_RET_EMPTY_ALL);
          tool.parameters = lines.size() > 1 ? lines[1] : wxString();
        }
      }
    }
    tool.path = path;
  }

  // Confirmations, automatic mounting and each file-system driver's switch.
  Enter(config, CFG_GROUP_CONFIRM);
  ReadWords(config, kConfirmWords, options);
  Enter(config, CFG_GROUP_MOUNT);
  ReadInt(config, CFG_KEY_ENABLEAUTOMOUNT, options.autoMount);
  Enter(config, CFG_GROUP_DRIVERS);
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row) {
    const vfs_driver_row& driver = g_vfsDrivers[row];
    if (row == VFS_ROW_HOST || !driver.registry_name) continue;
    long on = state.driverSwitches[row];
    if (config->Read(driver.registry_name, &on, on)) state.driverSwitches[row] = on != 0;
    if (state.driverSwitches[row] && driver.type) EnableDriver(driver.type);
  }

  // Callers find the store at its root.
  EnterRoot(config);
  return true;
}

void SaveOptions(wxConfigBase* config, const COptions* options, const OptionsModuleState& state) {
  if (!config || !options) return;
  const COptions& o = *options;

  Enter(config, CFG_GROUP_SETTINGS);
  WriteInt(config, CFG_KEY_ENABLESEARCHMOD, o.searchMode);
  WriteWords(config, kSettingsWords, o);
  config->Write(K(CFG_KEY_FULLSCREENSTYLE), static_cast<long>(o.fullScreenStyle));
  WriteInt(config, CFG_KEY_COPYBUFFER, o.copyBuffer);
  config->Write(K(CFG_KEY_BACKUPUSB_PATH), o.backupCommand);
  WriteSwitch(config, CFG_KEY_ENABLETRAYONMINIMIZE, o.words[OPT_TRAY_ON_MINIMIZE]);
  WriteSwitch(config, CFG_KEY_ENABLETRAYONEXIT, o.words[OPT_TRAY_ON_EXIT]);
  config->Write(K(CFG_KEY_SNTP), state.timeServer);
  WriteInt(config, CFG_KEY_MOUSELEFT, o.mouseLeft);
  WriteInt(config, CFG_KEY_MOUSERIGHT, o.mouseRight);
  WriteInt(config, CFG_KEY_MOUSERIGHTCTRL, o.mouseRightCtrl);
  WriteConfigPoint(config, K(CFG_KEY_HOTKEY), state.hotKey.modifiers, state.hotKey.keyCode);
  config->Write(K(CFG_KEY_FOLDER_LANGUAGE), o.languageFolder);
  config->Write(K(CFG_KEY_FOLDER_DOWNLOADS), o.downloadsFolder);
  config->Write(K(CFG_KEY_MEDIATYPES), o.mediaTypes);
  config->Write(K(CFG_KEY_HTMLTYPES), o.htmlTypes);
  config->Write(K(CFG_KEY_SLASH), wxString(o.separator));

  Enter(config, CFG_GROUP_MAINWND);
  WriteWords(config, kMainWndWords, o);
  Enter(config, CFG_GROUP_TEST);
  WriteWords(config, kTestWords, o);
  WriteInt(config, CFG_KEY_7ZSTREAM, state.packer7zStream);
  Enter(config, CFG_GROUP_DEBUG);
  config->Write(K(CFG_KEY_LOGPATH), o.logPath);
  KeepPassword(state.passwords, CFG_KEY_PASSWORD_DEBUG, o.passwordDebug);
  KeepPassword(state.passwords, CFG_KEY_PASSWORD_ZIP, o.passwordZip);

  EnterRoot(config);
  {
    wxArrayString items;
    for (const StoredFavorite& favorite : state.favorites)
      items.Add(JoinFields(favorite.folder, favorite.alias));
    WriteStringList(config, ConfigGroupPath(CFG_GROUP_FAVORITES), items, 0);
    EnterRoot(config);
    items.clear();
    for (const auto& entry : state.workDirs.entries())
      items.Add(JoinFields(entry.first, entry.second));
    WriteStringList(config, ConfigGroupPath(CFG_GROUP_WORKDIR), items, 0);
  }

  Enter(config, CFG_GROUP_PLUGIN);
  config->Write(K(CFG_KEY_PLUGIN_FOLDER), o.pluginFolder);
  WriteSwitch(config, CFG_KEY_ENABLEWDX, o.words[OPT_WDX]);
  for (const PackerExtension& packer : state.packerExtensions)
    if (!packer.module.empty() && !packer.extension.empty())
      config->Write(packer.module, packer.extension);

  Enter(config, CFG_GROUP_VISUALSTATE);
  WriteInt(config, CFG_KEY_COLOR_SCHEME, o.schemeIndex);
  WriteWords(config, kVisualWords, o);
  for (int i = 0; i < FONT_COUNT; ++i) {
    EnterRoot(config);
    config->SetPath(ConfigAbsoluteChildPath(CFG_GROUP_VISUALSTATE, kFontKeys[i]));
    WriteConfigFont(config, o.fonts[i]);
    if (i == FONT_PANE) WriteSchemeColourSets(config, o.schemes[COLOR_SCHEME_CUSTOM]);
    if (i == FONT_KEYBAR) {
      const ColorQuad& quad = o.keybarColours;
      if (WriteColourScheme(config, quad.colour[0], quad.colour[1], wxNullColour, "Key"))
        WriteColourScheme(config, quad.colour[2], quad.colour[3], wxNullColour, "Text");
    }
  }

  Enter(config, CFG_GROUP_KEYBAR);
  WriteInt(config, CFG_KEY_KEYBAR_DEFAULTCOLOR, o.keybarDefaultColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_EDITOR);
  WriteInt(config, CFG_KEY_EDITOR_ENABLE, o.viewerEnable[VIEWER_EDITOR]);
  WriteInt(config, CFG_KEY_EDITOR_INTERNAL, o.editorInternal);
  WriteInt(config, CFG_KEY_EDITOR_DEFAULTCOLOR, o.editorDefaultColours);
  WriteInt(config, CFG_KEY_EDITOR_ENABLEWORDWRAP, o.editorWordWrap);
  WriteInt(config, CFG_KEY_EDITOR_TABWIDTH, o.editorTabWidth);
  WritePair(config, o.editorColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_HEX);
  WriteInt(config, CFG_KEY_HEX_ENABLE, o.viewerEnable[VIEWER_HEX]);
  WriteInt(config, CFG_KEY_HEX_DEFAULTCOLOR, o.hexDefaultColours);
  WritePair(config, o.hexColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_ARCHIVE);
  WriteInt(config, CFG_KEY_ARCHIVE_ENABLE, o.viewerEnable[VIEWER_ARCHIVE]);
  WriteInt(config, CFG_KEY_ARCHIVE_DEFAULTCOLOR, o.archiveDefaultColours);
  WritePair(config, o.archiveColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_DATABASE);
  WriteInt(config, CFG_KEY_ENABLEDBF, o.viewerEnable[VIEWER_DBF]);
  WriteInt(config, CFG_KEY_ENABLECSV, o.viewerEnable[VIEWER_CSV]);
  WriteInt(config, CFG_KEY_ENABLEMDB, o.viewerEnable[VIEWER_MDB]);
  WriteInt(config, CFG_KEY_DATABASE_DEFAULTCOLOR, o.databaseDefaultColours);
  WritePair(config, o.databaseColours);
  EnterChild(config, CFG_GROUP_VIEWERS, CFG_GROUP_VIEWER_IMAGE);
  WriteInt(config, CFG_KEY_IMAGE_ENABLE, o.viewerEnable[VIEWER_IMAGE]);
  WriteInt(config, CFG_KEY_SLIDESHOWSPEED, o.slideShowSpeed);
  for (const auto& row : kSimpleViewers) {
    EnterChild(config, CFG_GROUP_VIEWERS, row[0]);
    WriteInt(config, row[1], o.viewerEnable[row[2]]);
  }
  Enter(config, CFG_GROUP_VIEWERS);
  WriteInt(config, CFG_KEY_VIEWERS_DEFAULTCOLOR, o.viewerDefaultColours);
  WriteSwitch(config, CFG_KEY_VIEWERS_ENABLETOOLBAR, 1);
  WriteColourScheme(config, o.viewerColours.text, o.viewerColours.back0, o.viewerColours.back1,
                    wxString());

  for (int t = 0; t < TOOL_COUNT; ++t) {
    EnterChild(config, CFG_GROUP_TOOLS, kToolGroups[t]);
    WriteSwitch(config, CFG_KEY_TOOL_ENABLE, o.tools[t].enable);
    config->Write(K(CFG_KEY_TOOL_PATH), o.tools[t].path);
    config->Write(K(CFG_KEY_TOOL_PARM), o.tools[t].parameters);
  }

  Enter(config, CFG_GROUP_MOUNT);
  WriteInt(config, CFG_KEY_ENABLEAUTOMOUNT, o.autoMount);
  Enter(config, CFG_GROUP_CONFIRM);
  for (const auto& row : kConfirmWords) WriteInt(config, row[0], o.words[row[1]]);
  Enter(config, CFG_GROUP_DRIVERS);
  for (int row = 0; row < VFS_DRIVER_COUNT; ++row) {
    const vfs_driver_row& driver = g_vfsDrivers[row];
    if (row == VFS_ROW_HOST || !driver.registry_name) continue;
    const bool on =
        driver.type ? IndexOfEnabledDriver(driver.type) >= 0 : state.driverSwitches[row] != 0;
    config->Write(driver.registry_name, on);
  }
  EnterRoot(config);
}
