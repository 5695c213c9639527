// The page base of the option pages, and the general and display pages.
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/drives.h"
#include "core/shortcuts.h"
#include "helpers/keys.h"
#include "helpers/listhelpers.h"
#include "helpers/menuutil.h"
#include "settings/configpages.h"
#include "settings/pathfield.h"
#include "settings/setupdialog.h"

// ---------------------------------------------------------------------------
// CConfigBase

CConfigBase::CConfigBase() = default;

CTreebook* CConfigBase::GetTreebook() { return dynamic_cast<CTreebook*>(GetParent()); }

void CConfigBase::SelectPage(int index) {
  if (CTreebook* book = GetTreebook()) {
    if (index >= 0 && static_cast<size_t>(index) < book->GetPageCount()) book->SetSelection(index);
  }
}

void CConfigBase::SelectPageOf(wxWindow* page) {
  if (CTreebook* book = GetTreebook()) SelectBookPage(book, page);
}

void CConfigBase::RouteChanges(bool text, bool checkBox, bool radio, bool checkList) {
  // Read-only combo boxes report a new selection as a text change too.
  if (text) {
    Bind(wxEVT_TEXT, &CConfigPanel::OnChange, this);
    Bind(wxEVT_COMBOBOX, &CConfigPanel::OnChange, this);
  }
  if (checkBox) Bind(wxEVT_CHECKBOX, &CConfigPanel::OnChange, this);
  if (radio) {
    Bind(wxEVT_RADIOBOX, &CConfigPanel::OnChange, this);
    Bind(wxEVT_RADIOBUTTON, &CConfigPanel::OnChange, this);
  }
  if (checkList) Bind(wxEVT_CHECKLISTBOX, &CConfigPanel::OnChange, this);
  // Validation and data transfer reach the controls inside static boxes.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
}

void CConfigBase::AppendKeyToTitle(const wxString& command) {
  CTreebook* book = GetTreebook();
  if (!book || !m_title) return;
  const wxString key = book->GetKeyText(command);
  if (key.empty()) return;
  const wxString suffix = " (" + key + ")";
  const wxString label = m_title->GetLabel();
  if (!label.EndsWith(suffix)) m_title->SetLabel(label + suffix);
}

wxCheckListBox* CConfigBase::CheckList(const char* name) {
  return dynamic_cast<wxCheckListBox*>(FindWindow(name));
}

wxComboBox* CConfigBase::Combo(const char* name) {
  return dynamic_cast<wxComboBox*>(FindWindow(name));
}

int CConfigBase::ComboIndex(const char* name) {
  wxComboBox* combo = Combo(name);
  const int index = combo ? combo->GetSelection() : wxNOT_FOUND;
  return index == wxNOT_FOUND ? 0 : index;
}

void CConfigBase::SetComboIndex(const char* name, int index) {
  if (wxComboBox* combo = Combo(name))
    combo->SetSelection(index >= 0 && static_cast<unsigned>(index) < combo->GetCount()
                            ? index
                            : wxNOT_FOUND);
}

void FormatCheckListItem(wxCheckListBox* list, int item, const wxString& argument) {
  if (!list || item < 0 || static_cast<unsigned>(item) >= list->GetCount()) return;
  const bool checked = list->IsChecked(item);
  wxString text = list->GetString(item);
  text.Replace("%s", argument, false);
  list->SetString(item, text);
  list->Check(item, checked);
}

// ---------------------------------------------------------------------------
// The general page

namespace {

// Hides the static box sizer of the box, with every item, wherever it sits
// in the window's sizers.
bool HideBoxGroupIn(wxSizer* sizer, wxWindow* box) {
  for (wxSizerItem* item : sizer->GetChildren()) {
    wxSizer* child = item->GetSizer();
    if (!child) continue;
    auto* group = dynamic_cast<wxStaticBoxSizer*>(child);
    if (group && group->GetStaticBox() == box) {
      sizer->Hide(child);
      return true;
    }
    if (HideBoxGroupIn(child, box)) return true;
  }
  return false;
}

}  // namespace

void HideBoxGroup(wxWindow* window, wxWindow* box) {
  if (window && box && window->GetSizer()) HideBoxGroupIn(window->GetSizer(), box);
}

int StartupModeOfShortcut(bool exists, const wxString& arguments, int showCommand) {
  if (!exists) return 0;
  if (arguments.Lower().Contains("--tray")) return 1;
  switch (showCommand) {
    case 2:
    case 7:
    case 11:
      return 2;
    case 3:
      return 4;
    default:
      return 3;
  }
}

int ReadStartupMode() {
  wxString arguments;
  int showCommand = -1;
  const bool exists =
      ReadShortcut(GetStartupShortcutPath().GetFullPath(), nullptr, &arguments, nullptr, &showCommand);
  return StartupModeOfShortcut(exists, arguments, showCommand);
}

CConfig0::CConfig0() : m_picker(new CPathField(CPathField::FOLDER, false)) {}

CConfig0::~CConfig0() { delete m_picker; }

bool CConfig0::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, "config0")) return false;
  FitListBoxToItems(CheckList("check0"));
  FitListBoxToItems(CheckList("check1"));
  // The USB backup is not offered on this system: the group is hidden and
  // its folder keeps the value it was loaded with.
  HideBoxGroup(this, FindWindow("backup_box"));
  m_picker->Attach(this, "edit", "browse", &m_backupFolder);
  RouteChanges(true, true, true, true);
  for (const char* name : {"edit", "browse", "folder"})
    Bind(wxEVT_UPDATE_UI, &CConfig0::OnUpdateBackupFolder, this, XRCID(name));
  return true;
}

void CConfig0::Load(const COptions& o, wxChar separator) {
  m_startupMode = ReadStartupMode();
  m_searchMode = o.searchMode >= 0 && o.searchMode <= 3 ? o.searchMode : 0;
  m_backup = o.Word(OPT_BACKUP_USB) != 0;
  m_backupFolder = o.backupCommand;
  m_autoOpen = {o.Word(OPT_DEVCHG_CD) != 0, o.Word(OPT_DEVCHG_USB) != 0,
                o.Word(OPT_DEVCHG_NETWORK) != 0};
  m_todayYesterday = o.Word(OPT_TIME_TODAY_YESTERDAY) != 0;
  m_selectFolders = o.Word(OPT_FOLDER_SELECT) != 0;
  m_folderCreate = o.Word(OPT_TIME_FOLDER_CREATE) != 0;
  m_utc = o.Word(OPT_TIME_UTC) != 0;
  m_confirm = {o.Word(OPT_CONFIRM_EXIT) != 0, o.Word(OPT_CONFIRM_TRAY) != 0,
               o.Word(OPT_CONFIRM_ARCHIVE) != 0, o.Word(OPT_CONFIRM_PASTE) != 0,
               o.Word(OPT_CONFIRM_DELETE) != 0};
  m_separator = separator;
  m_mouseLeft = o.mouseLeft;
  m_mouseRight = o.mouseRight;
  m_mouseRightCtrl = o.mouseRightCtrl;
}

void CConfig0::Store(COptions& o) const {
  o.words[OPT_BACKUP_USB] = m_backup;
  o.backupCommand = m_backupFolder;
  o.words[OPT_DEVCHG_CD] = m_autoOpen[0];
  o.words[OPT_DEVCHG_USB] = m_autoOpen[1];
  o.words[OPT_DEVCHG_NETWORK] = m_autoOpen[2];
  o.words[OPT_TIME_TODAY_YESTERDAY] = m_todayYesterday;
  o.words[OPT_TIME_FOLDER_CREATE] = m_folderCreate;
  o.words[OPT_TIME_UTC] = m_utc;
  o.words[OPT_CONFIRM_EXIT] = m_confirm[0];
  o.words[OPT_CONFIRM_TRAY] = m_confirm[1];
  o.words[OPT_CONFIRM_ARCHIVE] = m_confirm[2];
  o.words[OPT_CONFIRM_PASTE] = m_confirm[3];
  o.words[OPT_CONFIRM_DELETE] = m_confirm[4];
  o.mouseLeft = m_mouseLeft;
  o.mouseRight = m_mouseRight;
  o.mouseRightCtrl = m_mouseRightCtrl;
  o.searchMode = m_searchMode;
  o.words[OPT_FOLDER_SELECT] = m_selectFolders;
}

bool CConfig0::TransferData(bool fromWindow) {
  auto* backup = dynamic_cast<wxCheckBox*>(FindWindow("backup"));
  if (fromWindow) {
    m_startupMode = ComboIndex("combo0");
    m_searchMode = ComboIndex("combo2");
    m_separator = ComboIndex("combo_slash") == 0 ? '/' : '\\';
    m_selectFolders = ComboIndex("combo_select") != 0;
    TransferCheckListBox(CheckList("check0"), m_autoOpen, true);
    TransferCheckListBox(CheckList("check1"), m_confirm, true);
    m_utc = ComboIndex("combo_utc") != 0;
    m_folderCreate = ComboIndex("combo_folder") == 0;
    m_todayYesterday = ComboIndex("combo_date") == 0;
    m_mouseLeft = ComboIndex("combo4");
    m_mouseRight = ComboIndex("combo1");
    m_mouseRightCtrl = ComboIndex("combo3");
    if (backup) m_backup = backup->GetValue();
  } else {
    SetComboIndex("combo0", m_startupMode);
    SetComboIndex("combo2", m_searchMode);
    SetComboIndex("combo_slash", m_separator == '/' ? 0 : 1);
    SetComboIndex("combo_select", m_selectFolders ? 1 : 0);
    TransferCheckListBox(CheckList("check0"), m_autoOpen, false);
    TransferCheckListBox(CheckList("check1"), m_confirm, false);
    SetComboIndex("combo_utc", m_utc ? 1 : 0);
    SetComboIndex("combo_folder", m_folderCreate ? 0 : 1);
    SetComboIndex("combo_date", m_todayYesterday ? 0 : 1);
    SetComboIndex("combo4", m_mouseLeft);
    SetComboIndex("combo1", m_mouseRight);
    SetComboIndex("combo3", m_mouseRightCtrl);
    if (backup) backup->SetValue(m_backup);
  }
  return true;
}

bool CConfig0::TransferDataFromWindow() {
  auto* backup = dynamic_cast<wxCheckBox*>(FindWindow("backup"));
  m_picker->SetCheck(IsModified() && backup && backup->GetValue());
  return CConfigBase::TransferDataFromWindow();
}

void CConfig0::OnUpdateBackupFolder(wxUpdateUIEvent& event) {
  auto* backup = dynamic_cast<wxCheckBox*>(FindWindow("backup"));
  event.Enable(backup && backup->GetValue());
}

// ---------------------------------------------------------------------------
// The display page

void FullScreenStyleToChecks(int style, std::vector<bool>& checks) {
  checks = {(style & 1) == 0, (style & 2) == 0, (style & 4) == 0, (style & 16) == 0};
}

int ChecksToFullScreenStyle(const std::vector<bool>& checks) {
  int style = 0;
  if (checks.size() < 4) return style;
  if (!checks[0]) style |= 1;
  if (!checks[1]) style |= 2;
  if (!checks[2]) style |= 4;
  if (!checks[3]) style |= 16;
  return style;
}

CConfig1::CConfig1() = default;

bool CConfig1::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, "config1")) return false;
  for (const char* name : {"check0", "check1", "check2", "check4", "check5"})
    FitListBoxToItems(CheckList(name));
  FormatCheckListItem(CheckList("check5"), 1, FormatKeyText(0, WXK_ESCAPE));
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectPageOf(m_fontsPage); },
       XRCID("font"));
  Bind(wxEVT_BUTTON,
       [this](wxCommandEvent&) { SelectPageOf(m_coloursPage); },
       XRCID("color"));
  RouteChanges(false, false, true, true);
  return true;
}

void CConfig1::Load(const COptions& o) {
  m_options = {o.Word(OPT_HIDDEN_SYSTEM) != 0, o.Word(OPT_SHOW_KNOWN_EXT) != 0,
               o.Word(OPT_SHOW_ICONS) != 0,    o.Word(OPT_TOOLTIPS) != 0,
               o.Word(OPT_SHOW_FOCUS) != 0,    o.Word(OPT_HOST_ICONS) != 0,
               o.Word(OPT_CENTER_CAPTION) != 0};
  FullScreenStyleToChecks(o.fullScreenStyle, m_fullScreen);
  m_folder = {o.Word(OPT_FOLDER_UPCASE) != 0, o.Word(OPT_FOLDER_BRACKETS) != 0,
              o.Word(OPT_FOLDER_BOLD) != 0};
  m_mainWindow = {o.Word(OPT_ALWAYS_ON_TOP) != 0, o.Word(OPT_ESC_CLOSES) != 0,
                  o.Word(OPT_FOCUS_LOST_MINIMIZE) != 0};
  m_sizeColumn = {o.dateStyle != 0};
}

void CConfig1::Store(COptions& o) const {
  const int optionWords[] = {OPT_HIDDEN_SYSTEM, OPT_SHOW_KNOWN_EXT, OPT_SHOW_ICONS,
                             OPT_TOOLTIPS,      OPT_SHOW_FOCUS,     OPT_HOST_ICONS,
                             OPT_CENTER_CAPTION};
  for (size_t i = 0; i < 7; ++i) o.words[optionWords[i]] = m_options[i];
  o.words[OPT_FOLDER_UPCASE] = m_folder[0];
  o.words[OPT_FOLDER_BRACKETS] = m_folder[1];
  o.words[OPT_FOLDER_BOLD] = m_folder[2];
  o.words[OPT_ALWAYS_ON_TOP] = m_mainWindow[0];
  o.words[OPT_ESC_CLOSES] = m_mainWindow[1];
  o.words[OPT_FOCUS_LOST_MINIMIZE] = m_mainWindow[2];
  o.fullScreenStyle = ChecksToFullScreenStyle(m_fullScreen);
  o.dateStyle = m_sizeColumn[0] ? 3 : 0;
}

bool CConfig1::TransferData(bool fromWindow) {
  TransferCheckListBox(CheckList("check0"), m_options, fromWindow);
  TransferCheckListBox(CheckList("check1"), m_fullScreen, fromWindow);
  TransferCheckListBox(CheckList("check2"), m_folder, fromWindow);
  TransferCheckListBox(CheckList("check4"), m_sizeColumn, fromWindow);
  TransferCheckListBox(CheckList("check5"), m_mainWindow, fromWindow);
  return true;
}
