// The options record: every user setting of the program in memory, with its
// defaults. One record exists; the central module owns it and hands it out.
// Reading and writing it is optionsio.h, walking the table of
// optionstable.h.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

struct ColorPair {
  wxColour text;
  wxColour back;
};

// Stored as "Text", "Back0", "Back1".
struct ColorTriple {
  wxColour text;
  wxColour back0;
  wxColour back1;
};

// Two pairs: the key bar's "Key" colours, then its "Text" colours.
struct ColorQuad {
  wxColour colour[4];
};

struct ColorScheme {
  ColorTriple normal;
  ColorTriple focus;
  ColorTriple selected;
  int word = 0;
  wxColour further[5];
};

enum { COLOR_SCHEME_COUNT = 5, COLOR_SCHEME_CUSTOM = 4 };

// An external tool. The default parameters may hold a second line (an
// alternative form); the parameters start as the first line only.
struct ToolEntry {
  int enable = 0;
  wxString path;
  wxString parameters;
  const wchar_t* defaultParameters = L"";
  const wchar_t* downloadPattern = nullptr;  // "%s" = the program's website
};

enum {
  TOOL_SEARCH = 0,
  TOOL_TEXT_EDITOR,
  TOOL_HEX_EDITOR,
  TOOL_FILE_COMPARE,
  TOOL_IMAGE_VIEWER,
  TOOL_COUNT
};

enum { FONT_PANE = 0, FONT_EDITOR, FONT_QUICK, FONT_HEX, FONT_KEYBAR, FONT_DATABASE, FONT_COUNT };

// The option words by index.
enum {
  OPT_DOS_UI = 0,
  OPT_SCREEN_SAVER,
  OPT_FADEOUT,
  OPT_FOLDER_UPCASE,
  OPT_FOLDER_BRACKETS,
  OPT_FOLDER_BOLD,
  OPT_FOLDER_SELECT,
  OPT_HIDDEN_SYSTEM,
  OPT_DEVCHG_CD,
  OPT_DEVCHG_USB,
  OPT_DEVCHG_NETWORK,
  OPT_BACKUP_USB,
  OPT_SHOW_ICONS,
  OPT_HOST_ICONS,
  OPT_TOOLTIPS,
  OPT_TIME_FOLDER_CREATE,
  OPT_TIME_UTC,
  OPT_TIME_TODAY_YESTERDAY,
  OPT_SHOW_KNOWN_EXT,
  OPT_SHOW_FOCUS,
  OPT_CENTER_CAPTION,
  OPT_WDX,
  OPT_TRAY_ON_MINIMIZE,
  OPT_TRAY_ON_EXIT,
  OPT_CONFIRM_EXIT,
  OPT_CONFIRM_ARCHIVE,
  OPT_CONFIRM_TRAY,
  OPT_CONFIRM_PASTE,
  OPT_CONFIRM_DELETE,
  OPT_ALWAYS_ON_TOP,
  OPT_ESC_CLOSES,
  OPT_FOCUS_LOST_MINIMIZE,
  OPT_UP_TO_DRIVE,
  OPT_TIMING,
  OPT_BETTER_SORT,
  OPT_TREE_TAB,
  OPT_TREE_FOLLOW,
  OPT_RENAME_MARKUP,
  OPT_INT_DIFF,
  OPT_QUICK_DIR,
  OPT_ICON_THREAD,
  OPT_LIST_DIVIDERS,
  OPT_LOG_EXIT,
  OPT_WORD_COUNT
};

// The internal viewers, in the order of their enable words.
enum {
  VIEWER_IMAGE = 0,
  VIEWER_EDITOR,
  VIEWER_HEX,
  VIEWER_ARCHIVE,
  VIEWER_DBF,
  VIEWER_CSV,
  VIEWER_MDB,
  VIEWER_VECTOR,
  VIEWER_MEDIA,
  VIEWER_HTML,
  VIEWER_XRC,
  VIEWER_WLX,
  VIEWER_XML,
  VIEWER_COUNT
};

class COptions {
 public:
  COptions();
  // The values of a fresh record: defaults, colour presets, tool entries.
  // Fonts are left as they are (see CreateOptionFonts). A stored setting
  // that is one entry takes the default of its row in the options table
  // (optionstable.h), whatever its initialiser below says.
  void ApplyDefaults();

  int schemeIndex = 0;
  ColorScheme schemes[COLOR_SCHEME_COUNT];
  int fullScreenStyle = 0;
  int copyBuffer = 512;  // KiB
  int searchMode = 1;
  int fileOperationWord = 0;  // kept by the file-operation dialogs for the run; not stored
  wxFont fonts[FONT_COUNT];
  int autoMount = 1;
  int words[OPT_WORD_COUNT];
  wxChar separator = '/';  // separator of displayed paths ("Slash")
  wxString pluginFolder;
  wxString languageFolder;
  wxString downloadsFolder;
  wxString mediaTypes;
  wxString htmlTypes;
  int mouseLeft = 0;
  int mouseRight = 1;
  int mouseRightCtrl = 0;
  int dateStyle = 3;  // not stored
  ColorPair editorColours;
  int editorDefaultColours = 0;
  int editorInternal = 1;
  int editorWordWrap = 1;
  int editorTabWidth = 4;
  ColorPair hexColours;
  int hexDefaultColours = 0;
  ColorPair databaseColours;
  int databaseDefaultColours = 0;
  ColorPair archiveColours;
  int archiveDefaultColours = 0;
  ColorQuad keybarColours;
  int keybarDefaultColours = 0;
  int viewerEnable[VIEWER_COUNT];
  ColorTriple viewerColours;
  int viewerDefaultColours = 0;
  int viewerToolBar = 1;
  int slideShowSpeed = 4;
  // The memory the image editor's undo states of one picture may take.
  int imageUndoMegabytes = 256;
  ToolEntry tools[TOOL_COUNT];
  wxString backupCommand;
  // Initial texts of the FTP master-password and archive-password prompts.
  // They are never written to the settings store (see optionsio.h).
  wxString passwordDebug;
  wxString passwordZip;
  wxString logPath;

  int Word(int index) const { return index >= 0 && index < OPT_WORD_COUNT ? words[index] : 0; }
  const ColorScheme& CurrentScheme() const;
  ColorScheme& CurrentScheme();
};

// The colour presets of the five schemes: 0 "Classic", 1 "System colors",
// 2 "B/W", 3 "White", 4 "Custom" (a copy of "Classic").
void SetColourSchemePresets(ColorScheme schemes[COLOR_SCHEME_COUNT]);
// The scheme names, from the message table.
wxString GetColourSchemeName(int index);

// A new record with its defaults and its six fonts; the file-system driver
// list is reset to the disk driver alone. The full-screen style starts as 24
// (no border, no caption) as start-up sets it. The caller owns the record.
COptions* CreateOptions();
// The six fonts of a record: pane 0, editor 1, quick view 2, hex 2, key bar
// 3, database 0 (kinds of CreateFixedFont).
void CreateOptionFonts(COptions& options);
