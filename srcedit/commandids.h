// The fixed command, submenu-entry and window ids of the editor component. Menus, tools and
// keys send these numbers; the editor, its splitter, notebook and frame act on them. None is
// looked up by name, so a number here never changes once a stored accelerator or menu uses it.
#pragma once

#include <wx/defs.h>

enum wxSourceEditorCommandId {
  // Preference switches: 100 + the preference's index in the preference table. The editor
  // sets any of them without an own command to 1 (ticked) or 0 through its preferences.
  ID_SREDIT_PREF_FIRST = 100,
  ID_SREDIT_HIGHLIGHT_SYNTAX = 100,     // "Highlight Syntax" (0)
  ID_SREDIT_WRAP_MODE = 105,            // "Wrap Mode" (5)
  ID_SREDIT_ZOOM = 109,                 // "Zoom" (9), asks for the scale
  ID_SREDIT_VIEW_EOL = 110,             // "View EOL" (10)
  ID_SREDIT_VIEW_WHITESPACE = 111,      // "View Whitespace" (11)
  ID_SREDIT_INDENT_GUIDES = 112,        // "Indent Guides" (12)
  ID_SREDIT_EDGE_MODE = 113,            // "Edge Mode" (13)
  ID_SREDIT_EDGE_COLUMN = 114,          // "Edge Column" (14), asks for the column
  ID_SREDIT_VIEW_LINE_MARGIN = 115,     // "View Line Margin" (15)
  ID_SREDIT_VIEW_MARKER_MARGIN = 116,   // "View Marker Margin" (16)
  ID_SREDIT_VIEW_FOLD_MARGIN = 117,     // "View Fold Margin" (17)
  ID_SREDIT_USE_TABS = 118,             // "Use Tabs" (18)
  ID_SREDIT_TAB_INDENTS = 119,          // "Tab Indents" (19)
  ID_SREDIT_TAB_WIDTH = 120,            // "Tab Width" (20), asks for the width
  ID_SREDIT_INDENT_WIDTH = 121,         // "Indent Width" (21), asks for the width
  ID_SREDIT_BACKSPACE_UNINDENTS = 122,  // "BackSpace Unindents" (22)
  ID_SREDIT_AUTO_INDENT = 123,          // "Auto Indent" (23)
  ID_SREDIT_EOL_MODE = 133,             // "EOL Mode" (33), asks for the mode
  ID_SREDIT_SELECTION_MODE = 134,       // "Selection mode" (34), rectangular selection switch
  ID_SREDIT_PREF_LAST = 171,

  // The component's commands.
  ID_SREDIT_EXPORT = 172,
  ID_SREDIT_PROPERTIES = 173,
  ID_SREDIT_PAGE_SETUP = 174,
  ID_SREDIT_PRINT_OPTIONS = 175,
  ID_SREDIT_COPY_HTML = 176,
  ID_SREDIT_COPY_PRIMARY = 177,  // the selection to the clipboard and the primary selection
  ID_SREDIT_PASTE_NEW = 178,     // handled by the notebook
  ID_SREDIT_PASTE_RECT = 179,
  ID_SREDIT_READONLY = 180,
  ID_SREDIT_COMPLETEWORD = 181,
  ID_SREDIT_COPYPATH = 182,
  ID_SREDIT_LINE_CUT = 183,
  ID_SREDIT_LINE_COPY = 184,
  ID_SREDIT_LINE_DELETE = 185,
  ID_SREDIT_LINE_TRANSPOSE = 186,
  ID_SREDIT_LINE_DUPLICATE = 187,
  ID_SREDIT_FIND_NEXT = 188,
  ID_SREDIT_FIND_PREV = 189,
  ID_SREDIT_FIND_DOWN = 190,
  ID_SREDIT_GOTO_LINE = 191,
  ID_SREDIT_UPPERCASE = 192,
  ID_SREDIT_LOWERCASE = 193,
  ID_SREDIT_INCREASE_INDENT = 194,
  ID_SREDIT_DECREASE_INDENT = 195,
  ID_SREDIT_LINES_JOIN = 196,
  ID_SREDIT_LINES_SPLIT = 197,
  ID_SREDIT_TABS_TO_SPACES = 198,
  ID_SREDIT_SPACES_TO_TABS = 199,
  ID_SREDIT_CONVERT_EOL = 200,
  ID_SREDIT_TRAILING_WHITESPACE = 201,
  ID_SREDIT_REMOVE_CHARSAROUND = 202,
  ID_SREDIT_COLUMNIZE = 203,
  ID_SREDIT_INSERT_TEXT = 204,
  ID_SREDIT_INSERT_DATETIME = 205,
  ID_SREDIT_VIEW_NONPRINT = 206,
  ID_SREDIT_FOLDS_TOGGLE_CURRENT = 207,
  ID_SREDIT_FOLDS_COLLAPSE_LEVEL = 208,
  ID_SREDIT_FOLDS_EXPAND_LEVEL = 209,
  ID_SREDIT_FOLDS_COLLAPSE_ALL = 210,
  ID_SREDIT_FOLDS_EXPAND_ALL = 211,
  ID_SREDIT_FULLSCREEN = 212,  // handled by the frame
  ID_SREDIT_BOOKMARKS = 213,
  ID_SREDIT_BOOKMARK_TOGGLE = 214,
  ID_SREDIT_BOOKMARK_FIRST = 215,
  ID_SREDIT_BOOKMARK_PREVIOUS = 216,
  ID_SREDIT_BOOKMARK_NEXT = 217,
  ID_SREDIT_BOOKMARK_LAST = 218,
  ID_SREDIT_BOOKMARK_CLEAR = 219,
  ID_SREDIT_SCALE_UP = 220,
  ID_SREDIT_SCALE_DOWN = 221,
  ID_SREDIT_SHOW_PREF_DIALOG = 222,
  ID_SREDIT_SAVE_PREFERENCES = 223,
  ID_SREDIT_UNSPLIT = 224,           // handled by the splitter
  ID_SREDIT_SPLIT_HORIZONTAL = 225,  // handled by the splitter
  ID_SREDIT_SPLIT_VERTICAL = 226,    // handled by the splitter
  ID_SREDIT_SAVE_ALL = 227,          // handled by the notebook
  ID_SREDIT_CLOSE_PAGE = 228,        // handled by the notebook
  ID_SREDIT_CLOSE_ALL = 229,         // handled by the notebook
  ID_SREDIT_WINDOWS = 230,           // handled by the notebook
  ID_SREDIT_PREVIOUS_PAGE = 231,     // handled by the notebook
  ID_SREDIT_NEXT_PAGE = 232,         // handled by the notebook
  ID_SREDIT_SHOW_SIDEBAR = 2233,     // handled by the frame

  // Window ids of the frame's own controls.
  ID_SREDIT_SIDEBAR_SPLITTER = 2234,
  ID_SREDIT_SIDE_NOTEBOOK = 2235,
  ID_SREDIT_MAIN_SPLITTER = 2236,

  // Entries of the insert-character and regular-expression menus of the find/replace panel.
  ID_SREDIT_INSERT_TAB = 2237,
  ID_SREDIT_INSERT_CR = 2238,
  ID_SREDIT_INSERT_LF = 2239,
  ID_SREDIT_REGEXP_ANY_CHAR = 2240,
  ID_SREDIT_REGEXP_CHAR_IN_RANGE = 2241,
  ID_SREDIT_REGEXP_CHAR_NOT_IN_RANGE = 2242,
  ID_SREDIT_REGEXP_LINE_START = 2243,
  ID_SREDIT_REGEXP_LINE_END = 2244,
  ID_SREDIT_REGEXP_TAGGED = 2245,
  ID_SREDIT_REGEXP_ZERO_OR_MORE = 2246,
  ID_SREDIT_REGEXP_ONE_OR_MORE = 2247,
  ID_SREDIT_REGEXP_ZERO_OR_ONE = 2248,
  ID_SREDIT_REGEXP_ALNUM = 2250,
  ID_SREDIT_REGEXP_ALPHA = 2251,
  ID_SREDIT_REGEXP_NUMERIC = 2252,
  ID_SREDIT_REGEXP_TABS = 2253,

  // The editor splitter's own scroll bars and split buttons: the button that
  // splits into left and right views stands at the end of the horizontal bar,
  // the one for upper and lower views above the vertical bar.
  ID_SREDIT_SPLITTER_SCROLL_V = 2254,
  ID_SREDIT_SPLITTER_SCROLL_H = 2255,
  ID_SREDIT_SPLIT_BUTTON_VERTICAL = 2256,
  ID_SREDIT_SPLIT_BUTTON_HORIZONTAL = 2257,
  ID_SREDIT_TOOLBAR_COMBO = 2258,
  ID_SREDIT_PREF_LISTBOOK = 2259,

  // Submenus of the editor pop-up and of the menu bar.
  ID_SREDIT_MENU_FILE = 2260,
  ID_SREDIT_MENU_EDIT = 2261,
  ID_SREDIT_MENU_SEARCH = 2262,
  ID_SREDIT_MENU_TOOLS = 2263,
  ID_SREDIT_MENU_INSERT = 2264,
  ID_SREDIT_MENU_VIEW = 2265,
  ID_SREDIT_MENU_BOOKMARKS = 2266,
  ID_SREDIT_MENU_PREFS = 2267,
  ID_SREDIT_MENU_WINDOW = 2268,
  ID_SREDIT_MENU_HELP = 2269,
  ID_SREDIT_MENU_LINE_EDITING = 2270,
  ID_SREDIT_MENU_GUIDES = 2271,
  ID_SREDIT_MENU_MARGINS = 2272,
  ID_SREDIT_MENU_FOLDING = 2273,
  ID_SREDIT_MENU_GOTO_PAGE = 2274,
  ID_SREDIT_MENU_CLOSE_PAGE = 2275,
  ID_SREDIT_MENU_REGEXP = 2276,

  ID_SREDIT_FIND_REPLACE_DIALOG = 2277,
  ID_SREDIT_SIDEBAR_FILE_TREE = 2278,
  ID_SREDIT_STYLES_EDITOR_1 = 2279,  // the two editors of the styles page; 2280 is
  ID_SREDIT_STYLES_EDITOR_2 = 2280,  // also a command of the host's frame, never in one window
  ID_SREDIT_HOST_COMMAND_1 = 2280,
  ID_SREDIT_HOST_COMMAND_2 = 2281,

  ID_SREDIT_FIRST = 100,
  ID_SREDIT_LAST = 2281
};

// Whether an id is one of the preference switches (100 + a preference's index).
inline bool IsPreferenceCommandId(int id) {
  return id >= ID_SREDIT_PREF_FIRST && id <= ID_SREDIT_PREF_LAST;
}
