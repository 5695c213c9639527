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

// Indexes of the option strings.
enum SteOptionIndex {
  STE_OPTION_EDITOR = 0,  // editor option bits (SteEditorOption)
  STE_OPTION_CONFIG = 4,  // configuration bits (SteConfigOption)
  STE_OPTION_DEFAULT_FILENAME = 6,
  STE_OPTION_DEFAULT_FILEPATH = 7,  // the last used folder
  STE_OPTION_FILE_FILTERS = 8,
  STE_OPTION_CFG_BASE = 9,
  STE_OPTION_CFG_PREFS = 10,
  STE_OPTION_CFG_STYLES = 11,
  STE_OPTION_CFG_LANGS = 12,
  STE_OPTION__COUNT = 16
};

enum SteEditorOption {
  STE_EDITOR_POPUPMENU = 1,   // build a pop-up menu
  STE_EDITOR_QUERY_SAVE = 2,  // ask to save before replacing a modified document
  STE_EDITOR_ACCELTABLE = 4,  // build accelerators
};

enum SteConfigOption {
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
  bool HasEditorOption(int bits) const;
  bool HasConfigOption(int bits) const;
  // The configuration path of option 10, 11 or 12: the option itself when it
  // starts with "/", else the base path with one "/" and the option.
  wxString GetConfigPath(int index) const;

  // The find/replace data (not owned; it lives as long as the application).
  wxFindReplaceData* GetFindReplaceData() const;
  void SetFindReplaceData(wxFindReplaceData* data);
  // The data that new options records start with (the application's one).
  static void SetDefaultFindReplaceData(wxFindReplaceData* data);

  wxSourceEditorMenuManager* GetMenuManager() const;
  void SetMenuManager(wxSourceEditorMenuManager* manager);  // owned once handed over
  wxMenu* GetEditorPopupMenu() const;
  void SetEditorPopupMenu(wxMenu* menu);  // owned once handed over
  wxMenuBar* GetMenuBar() const;
  void SetMenuBar(wxMenuBar* menuBar);  // not owned
  wxToolBar* GetToolBar() const;
  void SetToolBar(wxToolBar* toolBar);  // not owned
  wxMenu* GetSplitterPopupMenu() const;
  void SetSplitterPopupMenu(wxMenu* menu);  // not owned
  wxMenu* GetNotebookPopupMenu() const;
  void SetNotebookPopupMenu(wxMenu* menu);  // not owned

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
