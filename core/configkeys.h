// The names of every configuration group and entry the options code uses,
// in one constant ordered table, and the value forms that all settings share
// (colours, colour sets, points, moments, fonts). Code never spells a setting
// name itself: it takes it from the table by position.
#pragma once

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/font.h>
#include <wx/string.h>

// A forward declaration is enough because the functions below take the store by pointer only; a
// caller that creates or configures a store includes wx/config.h itself. The store stays the
// caller's: the functions neither keep nor delete it. A null store is accepted and makes the read
// and write functions return false, so code can run without one. A read that returns false has not
// touched its output, so a caller can put the default into the variable first and ignore the
// result.
class wxConfigBase;

// Positions in the key table. Entry names that several groups share have one
// slot per group; all those slots hold the same text.
#define PVX_CONFIG_KEYS(X)                                      \
  X(GROUP_VISUALSTATE, "VisualState")                           \
  X(KEY_COLOR_SCHEME, "color_scheme")                           \
  X(KEY_ENABLEDOSUI, "EnableDosUI")                             \
  X(KEY_FONT_PANE, "font_pane")                                 \
  X(KEY_FONT_EDITOR, "font_editor")                             \
  X(KEY_FONT_QUICK, "font_quick")                               \
  X(KEY_FONT_HEX, "font_hex")                                   \
  X(KEY_FONT_KEYBAR, "font_keybar")                             \
  X(KEY_FONT_DATABASE, "font_database")                         \
  X(KEY_CAPTIONCLOCK, "CaptionClock")                           \
  X(KEY_ENABLESHOWICONS, "EnableShowIcons")                     \
  X(KEY_ENABLESHOWFOCUS, "EnableShowFocus")                     \
  X(KEY_CENTERCAPTION, "CenterCaption")                         \
  X(KEY_ENABLEHOSTICONS, "EnableHostIcons")                     \
  X(GROUP_MAINWND, "MainWnd")                                   \
  X(KEY_ENABLEALWAYSONTOP, "EnableAlwaysOnTop")                 \
  X(KEY_ENABLEESCCLOSES, "EnableEscCloses")                     \
  X(KEY_ENABLEFOCUSLOSTMINIMIZE, "EnableFocusLostMinimize")     \
  X(GROUP_LEFT, "Left")                                         \
  X(GROUP_RIGHT, "Right")                                       \
  X(KEY_PANE_DIR, "dir")                                        \
  X(KEY_PANE_SORT, "sort")                                      \
  X(KEY_PANE_VIEW, "view")                                      \
  X(KEY_PANE_COLUMNS, "Columns")                                \
  X(KEY_PANE_COLUMNWIDTH, "ColumnWidth")                        \
  X(KEY_PANE_SIZEDIGITS, "SizeDigits")                          \
  X(KEY_PANE_TREE, "Tree")                                      \
  X(GROUP_SETTINGS, "Settings")                                 \
  X(KEY_ENABLEEXTVIEWER, "EnableExtViewer")                     \
  X(KEY_ENABLELANDSCAPE, "EnableLandscape")                     \
  X(KEY_ENABLESEARCHMOD, "EnableSearchMod")                     \
  X(KEY_ENABLEFADEOUT, "EnableFadeout")                         \
  X(KEY_SLASH, "Slash")                                         \
  X(KEY_ENABLEFOLDER_UPCASE, "EnableFolder_UpCase")             \
  X(KEY_ENABLEFOLDER_BRACKETS, "EnableFolder_Brackets")         \
  X(KEY_ENABLEFOLDER_BOLD, "EnableFolder_Bold")                 \
  X(KEY_ENABLEFOLDER_SELECT, "EnableFolder_Select")             \
  X(KEY_ENABLEHIDDENSYSTEM, "EnableHiddenSystem")               \
  X(KEY_SNTP, "SNTP")                                           \
  X(KEY_UNCHISTORY, "UncHistory")                               \
  X(KEY_ENABLEDEVCHGCD, "EnableDevChgCD")                       \
  X(KEY_ENABLEDEVCHGUSB, "EnableDevChgUSB")                     \
  X(KEY_ENABLEDEVCHGNETWORKMAP, "EnableDevChgNetworkMap")       \
  X(KEY_BACKUPUSB_ENABLE, "BackupUSB_Enable")                   \
  X(KEY_BACKUPUSB_PATH, "BackupUSB_Path")                       \
  X(KEY_ENABLESCRSAVER, "EnableScrSaver")                       \
  X(KEY_ENABLETOOLTIPS, "EnableToolTips")                       \
  X(KEY_ENABLESHOWKNOWNEXT, "EnableShowKnownExt")               \
  X(KEY_FULLSCREENSTYLE, "FullScreenStyle")                     \
  X(KEY_COPYBUFFER, "CopyBuffer")                               \
  X(KEY_ENABLETIME_FOLDERCREATE, "EnableTime_FolderCreate")     \
  X(KEY_ENABLETIME_UTC, "EnableTime_UTC")                       \
  X(KEY_ENABLETIME_TODAYYESTERDAY, "EnableTime_TodayYesterday") \
  X(KEY_FILTERHISTORY, "FilterHistory")                         \
  X(KEY_FIND, "Find")                                           \
  X(KEY_REPLACE, "Replace")                                     \
  X(KEY_ENABLETRAYONMINIMIZE, "EnableTrayOnMinimize")           \
  X(KEY_ENABLETRAYONEXIT, "EnableTrayOnExit")                   \
  X(KEY_HOTKEY, "Hotkey")                                       \
  X(KEY_MOUSELEFT, "MouseLeft")                                 \
  X(KEY_MOUSERIGHT, "MouseRight")                               \
  X(KEY_MOUSERIGHTCTRL, "MouseRightCtrl")                       \
  X(KEY_MEDIATYPES, "MediaTypes")                               \
  X(KEY_HTMLTYPES, "HtmlTypes")                                 \
  X(KEY_SESSIONTODAY, "SessionToday")                           \
  X(KEY_FOLDER_LANGUAGE, "Folder_Language")                     \
  X(KEY_FOLDER_DOWNLOADS, "Folder_Downloads")                   \
  X(GROUP_TEST, "Test")                                         \
  X(KEY_UPTODRIVE, "UpToDrive")                                 \
  X(KEY_TIMING, "Timing")                                       \
  X(KEY_BETTERSORT, "BetterSort")                               \
  X(KEY_TREE_TAB, "Tree_Tab")                                   \
  X(KEY_TREE_FOLLOW, "Tree_Follow")                             \
  X(KEY_RENAMEMARKUP, "RenameMarkup")                           \
  X(KEY_INTDIFF, "IntDiff")                                     \
  X(KEY_QUICKDIR, "QuickDir")                                   \
  X(KEY_ICONTHREAD, "IconThread")                               \
  X(KEY_7ZSTREAM, "7zStream")                                   \
  X(KEY_LISTDIVIDERS, "ListDividers")                           \
  X(KEY_LOGEXIT, "LogExit")                                     \
  X(GROUP_RUNONCE, "RunOnce")                                   \
  X(GROUP_PLUGIN, "Plugin")                                     \
  X(KEY_PLUGIN_FOLDER, "Folder")                                \
  X(KEY_ENABLEWDX, "EnableWDX")                                 \
  X(GROUP_DEBUG, "Debug")                                       \
  X(KEY_PASSWORD_DEBUG, "Password_debug")                       \
  X(KEY_PASSWORD_ZIP, "Password_zip")                           \
  X(KEY_LOGPATH, "LogPath")                                     \
  X(GROUP_DRIVERS, "Drivers")                                   \
  X(GROUP_USERMENU, "Usermenu")                                 \
  X(KEY_USERMENU_INDEX, "Index")                                \
  X(GROUP_FTP, "FTP")                                           \
  X(KEY_FTP_EMPTY1, "")                                         \
  X(KEY_FTP_PASSWORD1, "Password")                              \
  X(KEY_FTP_INDEX, "Index")                                     \
  X(KEY_FTP_MRULIST, "MRUList")                                 \
  X(KEY_FTP_EMPTY2, "")                                         \
  X(KEY_FTP_PASSWORD2, "Password")                              \
  X(KEY_FTP_ENABLEPASSIVE, "EnablePassive")                     \
  X(GROUP_MOUNT, "Mount")                                       \
  X(KEY_MOUNT_INDEX, "Index")                                   \
  X(KEY_ENABLEAUTOMOUNT, "EnableAutoMount")                     \
  X(KEY_MOUNT_MRULIST, "MRUList")                               \
  X(GROUP_CONFIRM, "Confirm")                                   \
  X(KEY_CONFIRM_EXIT, "EnableExit")                             \
  X(KEY_CONFIRM_ARCHIVE, "EnableArchive")                       \
  X(KEY_CONFIRM_TRAY, "EnableTray")                             \
  X(KEY_CONFIRM_PASTE, "EnablePaste")                           \
  X(KEY_CONFIRM_DELETE, "EnableDelete")                         \
  X(GROUP_VIEWERS, "Viewers")                                   \
  X(KEY_VIEWERS_DEFAULTCOLOR, "DefaultColor")                   \
  X(KEY_VIEWERS_ENABLETOOLBAR, "EnableToolBar")                 \
  X(GROUP_VIEWER_VECTOR, "Vector")                              \
  X(KEY_VECTOR_ENABLE, "Enable")                                \
  X(GROUP_VIEWER_MEDIA, "Media")                                \
  X(KEY_MEDIA_ENABLE, "Enable")                                 \
  X(GROUP_VIEWER_XRC, "XRC")                                    \
  X(KEY_XRC_ENABLE, "Enable")                                   \
  X(GROUP_VIEWER_XML, "XML")                                    \
  X(KEY_XML_ENABLE, "Enable")                                   \
  X(GROUP_VIEWER_HTML, "HTML")                                  \
  X(KEY_HTML_ENABLE, "Enable")                                  \
  X(GROUP_VIEWER_WLX, "WLX")                                    \
  X(KEY_WLX_ENABLE, "Enable")                                   \
  X(GROUP_VIEWER_IMAGE, "Image")                                \
  X(KEY_IMAGE_ENABLE, "Enable")                                 \
  X(KEY_SLIDESHOWSPEED, "SlideshowSpeed")                       \
  X(KEY_UNDOMEGABYTES, "UndoMegabytes")                         \
  X(GROUP_VIEWER_EDITOR, "Editor")                              \
  X(KEY_EDITOR_ENABLE, "Enable")                                \
  X(KEY_EDITOR_DEFAULTCOLOR, "DefaultColor")                    \
  X(KEY_EDITOR_INTERNAL, "Internal")                            \
  X(KEY_EDITOR_ENABLEWORDWRAP, "EnableWordWrap")                \
  X(KEY_EDITOR_TABWIDTH, "TabWidth")                            \
  X(GROUP_VIEWER_HEX, "Hex")                                    \
  X(KEY_HEX_ENABLE, "Enable")                                   \
  X(KEY_HEX_DEFAULTCOLOR, "DefaultColor")                       \
  X(GROUP_VIEWER_ARCHIVE, "Archive")                            \
  X(KEY_ARCHIVE_ENABLE, "Enable")                               \
  X(KEY_ARCHIVE_DEFAULTCOLOR, "DefaultColor")                   \
  X(GROUP_VIEWER_DATABASE, "Database")                          \
  X(KEY_ENABLEDBF, "Enabledbf")                                 \
  X(KEY_ENABLECSV, "Enablecsv")                                 \
  X(KEY_ENABLEMDB, "Enablemdb")                                 \
  X(KEY_DATABASE_DEFAULTCOLOR, "DefaultColor")                  \
  X(GROUP_KEYBAR, "Keybar")                                     \
  X(KEY_KEYBAR_DEFAULTCOLOR, "DefaultColor")                    \
  X(GROUP_TOOLS, "Tools")                                       \
  X(GROUP_TOOL_SEARCH, "Search")                                \
  X(GROUP_TOOL_TEXT_EDITOR, "Text editor")                      \
  X(GROUP_TOOL_HEX_EDITOR, "Hex editor")                        \
  X(GROUP_TOOL_FILE_COMPARE, "File compare")                    \
  X(GROUP_TOOL_IMAGE_VIEWER, "Image viewer")                    \
  X(KEY_TOOL_ENABLE, "Enable")                                  \
  X(KEY_TOOL_PATH, "Path")                                      \
  X(KEY_TOOL_PARM, "Parm")                                      \
  X(GROUP_FAVORITES, "Favorites")                               \
  X(KEY_FAVORITES_MRULIST, "MRUList")                           \
  X(GROUP_WORKDIR, "WorkDir")                                   \
  X(KEY_WORKDIR_LIST, "List")                                   \
  X(GROUP_WNDPOS, "WndPos")                                     \
  X(KEY_ENABLETOOLBAR, "EnableToolbar")                         \
  X(KEY_ENABLEPROMPT, "EnablePrompt")                           \
  X(KEY_ENABLESTATUSBAR, "EnableStatusbar")                     \
  X(KEY_ENABLEICONTOOLBAR, "EnableIconToolbar")                 \
  X(KEY_DIRTREE, "DirTree")                                     \
  X(KEY_WNDPOS_NONE, "")                                        \
  X(GROUP_CALC, "Calc")                                         \
  X(KEY_CALC_DIGITS, "Digits")                                  \
  X(GROUP_ORGANIZER, "Organizer")                               \
  X(KEY_ORGANIZER_LASTRUN, "LastRun")                           \
  X(KEY_ORGANIZER_INTERVAL, "Interval")                         \
  X(KEY_ORGANIZER_NOTIFY, "Notify")                             \
  X(KEY_ORGANIZER_ANNIVERSARY, "Anniversary")                   \
  X(KEY_ORGANIZER_COLUMNWIDTH, "ColumnWidth")                   \
  X(KEY_ORGANIZER_FILE, "File")                                 \
  X(GROUP_ADDRESSBOOK, "AddressBook")                           \
  X(KEY_ADDRESSBOOK_COLUMNWIDTH, "ColumnWidth")                 \
  X(KEY_ADDRESSBOOK_FILE, "File")

// The numbers come from the order of the rows in PVX_CONFIG_KEYS, starting at 0:
// CFG_GROUP_VISUALSTATE is 0, CFG_KEY_COLOR_SCHEME 1, CFG_KEY_ENABLEDOSUI 2. The name table is
// expanded from the same list, so number and text cannot drift apart, and a new setting needs one
// new row and nothing else. Inserting a row shifts the numbers behind it, which does no harm to
// existing stores, because these are addressed by text and not by number. Changing a row's text
// does matter: values saved under the old name are no longer found.
enum ConfigKey {
// This expansion uses only the id and drops the text; the table's expansion in the source file
// uses the text. The paste puts CFG_ in front, so the row X(KEY_SNTP, "SNTP") becomes the
// enumerator CFG_KEY_SNTP. The macro ends with its own comma because the list puts no separators
// between its rows. It is undefined again right after use, so that it does not leak into files
// that include this header.
#define PVX_KEY_ENUM(id, text) CFG_##id,
  // No row sets an explicit value, so the enumerators run without gaps and CFG_KEY_COUNT, placed
  // behind the last row, equals the number of rows. It is the array size of g_configKeys and the
  // upper bound that ConfigKeyName() checks against. The ids must be unique or the enum does not
  // compile, while texts may repeat: CFG_KEY_FTP_PASSWORD1 and CFG_KEY_FTP_PASSWORD2 are two
  // positions that both give "Password". A position therefore leads to one text, but a text does
  // not lead back to one position.
  PVX_CONFIG_KEYS(PVX_KEY_ENUM)
#undef PVX_KEY_ENUM
      CFG_KEY_COUNT
};

// The table: CFG_KEY_COUNT pointers, one slot (KEY_WNDPOS_NONE) null.
extern const wchar_t* const g_configKeys[CFG_KEY_COUNT];
// The name at a position; the null slot and positions outside the table
// give the empty name.
wxString ConfigKeyName(int key);

// Store paths: "group" relative to the root, "parent/child", and the
// absolute "/parent/child" of the font groups.
wxString ConfigGroupPath(int group);
// The result has no leading slash, so the store resolves it from its current group:
// CFG_GROUP_MAINWND with CFG_KEY_ENABLEESCCLOSES gives "MainWnd/EnableEscCloses", which names the
// intended entry only while the current group is the one that holds "MainWnd". Nothing checks that
// the child belongs to the parent. Since shared names have equal texts, CFG_GROUP_VIEWER_HEX gives
// "Hex/Enable" with CFG_KEY_HEX_ENABLE and with CFG_KEY_XML_ENABLE alike; the parent alone tells
// such entries apart. A position without a name leaves its side empty but keeps the slash, as in
// "MainWnd/".
wxString ConfigChildPath(int parent, int child);
// The leading slash makes the store start at its root whatever the current group is:
// CFG_GROUP_VISUALSTATE with CFG_KEY_FONT_PANE gives "/VisualState/font_pane". For fonts this path
// names a group and not an entry, because WriteConfigFont() and ReadConfigFont() take no key and
// work on "Value" in the current group. The caller therefore has to make this path the store's
// current group before calling them, and put the former path back if later code uses relative
// paths such as those of ConfigChildPath().
wxString ConfigAbsoluteChildPath(int parent, int child);

// A moment: the decimal text of the millisecond count since 1970 UTC.
bool WriteConfigMoment(wxConfigBase* config, const wxString& key, const wxDateTime& moment);
// False (moment untouched) when the entry is missing or not a number.
bool ReadConfigMoment(wxConfigBase* config, const wxString& key, wxDateTime& moment);

// A point: "%d,%d". The read accepts the text only when both numbers are
// there; it clears *registered (the hot key's registered flag) when given.
bool WriteConfigPoint(wxConfigBase* config, const wxString& key, int x, int y);
// Reads what WriteConfigPoint() wrote: "120,45" sets x to 120 and y to 45, and negative numbers
// are accepted too. "120" or "120;45" yields only one number, so the call returns false. In that
// case x, y and *registered all keep their values; the flag is cleared only together with a
// successful read, since the pair just loaded has not been registered yet. Text behind the second
// number is ignored. Callers that read a plain point leave the last argument out, and the null
// default skips the flag.
bool ReadConfigPoint(wxConfigBase* config, const wxString& key, int& x, int& y,
                     bool* registered = nullptr);

// A font: the entry "Value" of the current group holds its native
// description. A description that does not parse gives the GUI font.
bool WriteConfigFont(wxConfigBase* config, const wxFont& font);
// False (font untouched) when there is no "Value" entry.
bool ReadConfigFont(wxConfigBase* config, wxFont& font);

// A switch is written as 1 or 0 and read back as an integer (non-zero on).
bool WriteConfigSwitch(wxConfigBase* config, const wxString& key, int value);
// Reads an integer into value, leaving it unchanged when the entry is missing
// or not a number.
bool ReadConfigInt(wxConfigBase* config, const wxString& key, int& value);
// Reads a text into value, cut to at most limit - 1 characters (0: no cut);
// unchanged when missing.
bool ReadConfigText(wxConfigBase* config, const wxString& key, wxString& value, size_t limit = 0);
