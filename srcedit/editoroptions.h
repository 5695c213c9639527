// The options shared by the editors of one frame: the option strings, the
// find/replace data, the menus the editors keep in step, and the default
// preferences, styles and languages. Copies share one record.
#pragma once

#include <wx/object.h>
#include <wx/string.h>

#include "srcedit/langs.h"
#include "srcedit/prefs.h"
#include "srcedit/styles.h"

class wxFindReplaceData;
class wxMenu;
class wxMenuBar;
class wxToolBar;
class wxConfigBase;
class wxSourceEditorMenuManager;
class wxFileHistory;
class wxStatusBar;

// Indexes of the option strings. The first six are bit words written as decimal numbers.
enum SteOptionIndex {
  STE_OPTION_EDITOR = 0,    // editor option bits (SteEditorOption)
  STE_OPTION_SPLITTER = 1,  // splitter option bits (SteSplitterOption)
  STE_OPTION_NOTEBOOK = 2,  // notebook option bits (SteNotebookOption)
  STE_OPTION_FRAME = 3,     // frame option bits (SteFrameOption)
  STE_OPTION_CONFIG = 4,    // configuration bits (SteConfigOption)
  STE_OPTION_FINDREPLACE = 5,
  STE_OPTION_DEFAULT_FILENAME = 6,
  STE_OPTION_DEFAULT_FILEPATH = 7,  // the last used folder
  STE_OPTION_FILE_FILTERS = 8,
  STE_OPTION_CFG_BASE = 9,
  STE_OPTION_CFG_PREFS = 10,
  STE_OPTION_CFG_STYLES = 11,
  STE_OPTION_CFG_LANGS = 12,
  STE_OPTION_CFG_FRAME = 13,
  STE_OPTION_CFG_FILEHISTORY = 14,
  STE_OPTION_CFG_FINDREPLACE = 15,
  STE_OPTION__COUNT = 16
};

enum SteEditorOption {
  STE_EDITOR_POPUPMENU = 1,   // build a pop-up menu
  STE_EDITOR_QUERY_SAVE = 2,  // ask to save before replacing a modified document
  STE_EDITOR_ACCELTABLE = 4,  // build accelerators
};

enum SteSplitterOption {
  STE_SPLITTER_POPUPMENU = 1,   // build the splitter's pop-up menu
  STE_SPLITTER_NO_EDITOR = 2,   // the caller gives the splitter its first editor
  STE_SPLITTER_SCROLLBARS = 4,  // the splitter's own scroll bars with split buttons
};

enum SteNotebookOption {
  STE_NOTEBOOK_POPUPMENU = 1,    // build the notebook's pop-up menu
  STE_NOTEBOOK_SORTED = 2,       // pages in the order of their tab texts
  STE_NOTEBOOK_TABNAMES = 4,     // tab texts follow the modified mark and the file name
  STE_NOTEBOOK_ALLOW_EMPTY = 8,  // closing the last page leaves no page
};

enum SteFrameOption {
  STE_FRAME_SINGLE = 1,    // one splitter, no notebook (unless STE_FRAME_NOTEBOOK)
  STE_FRAME_NOTEBOOK = 2,  // a notebook of pages
  STE_FRAME_SIDEBAR = 4,   // the side bar with the tree of open files
  STE_FRAME_TOOLBAR = 16,
  STE_FRAME_MENUBAR = 32,
  STE_FRAME_STATUSBAR = 64,
  STE_FRAME_FILEHISTORY = 128,  // "Open Recent" in the File menu
};

enum SteConfigOption {
  STE_CONFIG_FILEHISTORY = 4,  // last folder and recent files saved when a frame goes
  STE_CONFIG_FINDREPLACE = 8,  // find settings read when a frame is made, saved when it goes
  STE_CONFIG_PREFS = 16,
  STE_CONFIG_STYLES = 32,
  STE_CONFIG_LANGS = 64,
};

// The path formats used wherever a path is shown.
enum StePathFormat { STE_PATH_NATIVE = 0, STE_PATH_UNIX = 1, STE_PATH_DOS = 2 };

class wxSourceEditorOptionsRefData;

class wxSourceEditorOptions : public wxObject {
 public:
  // An options record with its defaults.
  wxSourceEditorOptions();
  // A record for a host: the five bit words, the name of new documents, the
  // start folder and the filter of the file dialogs; the default preferences,
  // styles and languages; a menu manager with every menu (owned).
  wxSourceEditorOptions(int editorBits, int splitterBits, int notebookBits, int frameBits,
                        int configBits, const wxString& defaultFileName,
                        const wxString& defaultFilePath, const wxString& defaultFileExtensions);
  wxSourceEditorOptions(const wxSourceEditorOptions& other) : wxObject() { Ref(other); }
  wxSourceEditorOptions& operator=(const wxSourceEditorOptions& other) {
    if (this != &other) Ref(other);
    return *this;
  }
  ~wxSourceEditorOptions() override;

  bool IsOk() const { return m_refData != nullptr; }
  bool IsSameAs(const wxSourceEditorOptions& other) const { return m_refData == other.m_refData; }

  wxString GetOption(int index) const;
  void SetOption(int index, const wxString& value);
  // Whether any of the bits is set in the option's leading decimal number.
  bool HasEditorOption(int bits) const;
  bool HasSplitterOption(int bits) const;
  bool HasNotebookOption(int bits) const;
  bool HasFrameOption(int bits) const;
  bool HasConfigOption(int bits) const;
  wxString GetDefaultFileName() const { return GetOption(STE_OPTION_DEFAULT_FILENAME); }
  wxString GetDefaultFilePath() const { return GetOption(STE_OPTION_DEFAULT_FILEPATH); }
  wxString GetDefaultFileExtensions() const { return GetOption(STE_OPTION_FILE_FILTERS); }
  // The configuration path of options 10 to 15: the option itself when it
  // starts with "/", else the base path with one "/" and the option.
  wxString GetConfigPath(int index) const;
  // With add, a path ending in one "/" (an empty path becomes "/"); without,
  // the path with one trailing "/" removed.
  static wxString AdjustTrailingSlash(const wxString& path, bool add);

  // The preferences (and, once they are stored, the styles and languages),
  // each under its path and only with its configuration bit. Save flushes the
  // configuration and returns what the flush did.
  void LoadConfig(wxConfigBase& config);
  bool SaveConfig(wxConfigBase& config);
  // The last folder and the recent files, when there is a recent-file list.
  void LoadFileConfig(wxConfigBase& config);
  void SaveFileConfig(wxConfigBase& config);

  // The find/replace data (not owned; it lives as long as the application).
  wxFindReplaceData* GetFindReplaceData() const;
  void SetFindReplaceData(wxFindReplaceData* data);
  // The data that new options records start with (the application's one).
  static void SetDefaultFindReplaceData(wxFindReplaceData* data);

  wxSourceEditorMenuManager* GetMenuManager() const;
  void SetMenuManager(wxSourceEditorMenuManager* manager);  // owned once handed over
  // The pop-up menus as built so far (null until then): a state refresh
  // skips a menu nobody has opened yet.
  wxMenu* GetEditorPopupMenu() const;
  void SetEditorPopupMenu(wxMenu* menu);  // owned once handed over
  wxMenuBar* GetMenuBar() const;
  // Not owned; the recent-file list forgets the menus of a bar it replaces.
  void SetMenuBar(wxMenuBar* menuBar);
  wxToolBar* GetToolBar() const;
  void SetToolBar(wxToolBar* toolBar);  // not owned
  wxMenu* GetSplitterPopupMenu() const;
  void SetSplitterPopupMenu(wxMenu* menu, bool owned = false);
  wxMenu* GetNotebookPopupMenu() const;
  void SetNotebookPopupMenu(wxMenu* menu, bool owned = false);
  // The pop-up menu about to be shown: built by the menu manager on its first
  // use when the option asks for it (with the keys' texts, once the manager
  // has its keys), so that a window need not build menus before its first
  // paint that the user may never open. Null when there is none to show.
  wxMenu* EnsureEditorPopupMenu() const;
  wxMenu* EnsureSplitterPopupMenu() const;
  wxMenu* EnsureNotebookPopupMenu() const;
  wxStatusBar* GetStatusBar() const;
  void SetStatusBar(wxStatusBar* statusBar);  // not owned
  // The recent-file list; the options own it once handed over. Replacing a
  // menu or the menu bar first takes it out of the list's menus.
  wxFileHistory* GetFileHistory() const;
  void SetFileHistory(wxFileHistory* history, bool owned = true);

  int GetPathFormat() const;
  void SetPathFormat(int format);
  // The full path in the options' path format.
  wxString FormatPath(const wxString& fullPath) const;

  wxSourceEditorPrefs& GetEditorPrefs() const;
  wxSourceEditorStyles& GetEditorStyles() const;
  wxSourceEditorLangs& GetEditorLangs() const;
  void SetEditorPrefs(const wxSourceEditorPrefs& prefs);
  void SetEditorStyles(const wxSourceEditorStyles& styles);
  void SetEditorLangs(const wxSourceEditorLangs& langs);

 private:
  wxSourceEditorOptionsRefData* Data() const;
};
