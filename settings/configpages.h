// The settings pages of the options dialog that are not lists: general,
// display, fonts, colours, viewers, text editor, advanced and external
// tools. A page binds its controls to rows of the options table
// (optionbindings.h) and keeps what is no single row in members of its own;
// Load fills both from the dialog's options copy before the dialog is shown,
// and Store writes them back in the dialog's apply step.
#pragma once

#include <vector>

#include <wx/string.h>

#include "core/module.h"
#include "core/options.h"
#include "helpers/settingspage.h"
#include "settings/optionbindings.h"

class CTreebook;
class CConfig_Font;
class CConfig_Color;
class CToolEditPanel;
class CPathField;
class wxCheckListBox;
class wxComboBox;
class wxSpinButton;
class wxTextCtrl;

// The base of every option page that is not a list page.
class CConfigBase : public CConfigPanel {
 public:
  CConfigBase();

  // The tree book the page is in, or null.
  CTreebook* GetTreebook();
  void SelectPage(int index);
  void SelectPageOf(wxWindow* page);

  // Shows the bound values in the controls or reads them back.
  bool TransferData(bool fromWindow) override;

 protected:
  // Routes the change events of the page's controls to the change handler,
  // which marks the page modified while it is shown.
  void RouteChanges(bool text, bool checkBox, bool radio, bool checkList);
  // Appends " (key)" to the title label when the command has a key.
  void AppendKeyToTitle(const wxString& command);
  wxCheckListBox* CheckList(const char* name);
  wxComboBox* Combo(const char* name);
  // The selection of a read-only combo box, 0 when none.
  int ComboIndex(const char* name);
  void SetComboIndex(const char* name, int index);

  COptionBindings m_bindings;
};

// Hides a static box with everything its sizer holds.
void HideBoxGroup(wxWindow* window, wxWindow* box);
// The item's text used as a format with one string argument.
void FormatCheckListItem(wxCheckListBox* list, int item, const wxString& argument);

// An integer field of the page checked against the range when the page's
// data is taken (the toolkit's range message, the field focused); with a spin
// button beside it. The page shows and reads the number itself.
wxTextCtrl* AttachIntRange(wxWindow* page, const char* edit, const char* spin, int minimum,
                           int maximum);
void ShowIntRange(wxTextCtrl* text, int value);
// Reads the field's whole number; false (with the range message) when the
// text is none.
bool ReadIntRange(wxTextCtrl* text, int* value);

// The general page ("Settings").
class CConfig0 : public CConfigBase {
 public:
  CConfig0();
  ~CConfig0() override;
  bool Create(wxWindow* parent);
  void Load(const COptions& options, wxChar separator);
  void Store(COptions& options) const;

  bool TransferData(bool fromWindow) override;
  bool TransferDataFromWindow() override;

  // Not options of the record: the autostart entry and the separator.
  int m_startupMode = 0;
  wxChar m_separator = '/';

 private:
  void OnUpdateBackupFolder(wxUpdateUIEvent& event);
  CPathField* m_picker = nullptr;
};

// The startup mode shown for an autostart entry: 0 none, 1 tray, 2
// minimised, 3 normal, 4 maximised.
int StartupModeOfShortcut(bool exists, const wxString& arguments, int showCommand);
// The startup mode of the autostart entry that is installed now.
int ReadStartupMode();

// The display page ("Display").
class CConfig1 : public CConfigBase {
 public:
  CConfig1();
  bool Create(wxWindow* parent);
  void Load(const COptions& options);
  void Store(COptions& options) const;
  bool TransferData(bool fromWindow) override;

  // The full-screen style's bits and the date column's style.
  std::vector<bool> m_fullScreen = std::vector<bool>(4, true);
  std::vector<bool> m_sizeColumn = std::vector<bool>(1, true);
  CConfig_Font* m_fontsPage = nullptr;
  CConfig_Color* m_coloursPage = nullptr;
};

// The full-screen style bits (1 no menu, 2 no tool bar, 4 no status bar,
// 16 no caption) and the four "Show" switches.
void FullScreenStyleToChecks(int style, std::vector<bool>& checks);
int ChecksToFullScreenStyle(const std::vector<bool>& checks);

// The viewers page ("Viewers").
class CConfig2 : public CConfigBase {
 public:
  CConfig2();
  ~CConfig2() override;
  bool Create(wxWindow* parent);
  void Load(const COptions& options, int editorStyle);
  void Store(COptions& options, int& editorStyle) const;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  void CheckAll(bool check);

  int m_editorStyle = 1;

 private:
  CPathField* m_picker = nullptr;
};

// The text editor page ("Text editor").
class CConfig3 : public CConfigBase {
 public:
  CConfig3();
  ~CConfig3() override;
  bool Create(wxWindow* parent);
  void Load(const COptions& options);
  void Store(COptions& options) const;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  // The radio buttons of the internal (0) and external (1) editor.
  int m_editorChoice = 0;

 private:
  CPathField* m_picker = nullptr;
};

// The advanced page ("Advanced").
class CConfig4 : public CConfigBase {
 public:
  enum { DRIVER_ITEMS = 11 };
  CConfig4();
  ~CConfig4() override;
  bool Create(wxWindow* parent);
  // Reads the enabled drivers, the test switches and the store kind of the
  // running program besides the record.
  void Load(const COptions& options, const HotKeyRecord& hotKey, int storeKind, int packer7zStream);
  void Store(COptions& options, int& packer7zStream) const;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  void ShowConfigLocation(int kind);

  std::vector<bool> m_drivers = std::vector<bool>(DRIVER_ITEMS, false);
  bool m_packerPlugins = false;  // the first plug-in kind: a driver
  bool m_isoJoliet = false;      // two "Test" items that are process switches
  bool m_stream7z = false;
  HotKeyRecord m_hotKey;
  int m_storeKind = 1;
  int m_toolsPage = -1;

 private:
  void OnPersistenceSelected(wxCommandEvent& event);
  void OnUpdateEditConfigFile(wxUpdateUIEvent& event);
  void OnEditConfigFile(wxCommandEvent& event);
  int SelectedStoreKind();
  CPathField* m_pickers[3] = {nullptr, nullptr, nullptr};
};

// The registry rows of the driver items of the advanced page, in list
// order, and the order in which ticked drivers are enabled.
extern const int kDriverItemRows[CConfig4::DRIVER_ITEMS];
// Rebuilds the enabled drivers: disk and FTP, the ticked drivers in the
// order zip, iso, tar, dsk, arj, gz, bz2, cab, msi, winss, rar, then the
// packer plug-in driver when asked.
void RebuildEnabledDrivers(const std::vector<bool>& ticked, bool packerPlugins);

// The hot key's modifiers list (Ctrl, Alt, Shift) and key choice.
void TransferHotKeyControls(wxCheckListBox* modifiers, wxComboBox* key, HotKeyRecord& record,
                            bool fromWindow);

// The external tools page ("External tools").
class CConfig5 : public CConfigBase {
 public:
  CConfig5();
  bool Create(wxWindow* parent);
  void Load(const COptions& options);
  void Store(COptions& options) const;

  CToolEditPanel* m_panels[TOOL_COUNT] = {};
};

class CFontPanel;
class CColorPanel;
class CColorPanel_Panel;
class CColorPanel_Keybar;

// The fonts page ("Fonts"): one font panel for each of the record's fonts.
class CConfig_Font : public CConfigBase {
 public:
  CConfig_Font();
  bool Create(wxWindow* parent);
  void Load(const COptions& options);
  // Assigns the chosen fonts to both records (the live record sees a new font
  // at once) and writes the font colours into the copy.
  void Store(COptions& options, COptions* live) const;

  CFontPanel* m_panels[6] = {};
};

// The colours page ("Colors").
class CConfig_Color : public CConfigBase {
 public:
  CConfig_Color();
  bool Create(wxWindow* parent);
  void Load(const COptions& options);
  void Store(COptions& options) const;

  CColorPanel_Panel* m_pane = nullptr;
  CColorPanel* m_quick = nullptr;
  CColorPanel* m_editor = nullptr;
  CColorPanel* m_hex = nullptr;
  CColorPanel* m_database = nullptr;
  CColorPanel_Keybar* m_keybar = nullptr;
};
