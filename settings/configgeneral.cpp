// The page base of the option pages, and the general and display pages.
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/configkeys.h"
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

// Gives null when the page's parent is not a CTreebook; callers test for it and then do nothing.
CTreebook* CConfigBase::GetTreebook() { return dynamic_cast<CTreebook*>(GetParent()); }

// An index out of range, such as -1, leaves the current page selected.
void CConfigBase::SelectPage(int index) {
  if (CTreebook* book = GetTreebook()) {
    if (index >= 0 && static_cast<size_t>(index) < book->GetPageCount()) book->SetSelection(index);
  }
}

void CConfigBase::SelectPageOf(wxWindow* page) {
  if (CTreebook* book = GetTreebook()) SelectBookPage(book, page);
}

// Moves the bound options only. Pages with values outside the bindings override this or the
// transfer methods around it, handle those values and call the base as well.
bool CConfigBase::TransferData(bool fromWindow) { return m_bindings.Transfer(this, fromWindow); }

// Binds the change handler on the page itself: command events travel up from the controls, so one
// binding per kind covers them all. Each page names the kinds that count as a change.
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
  // Calling this again with the same key adds nothing: a title "View" with key "F3" becomes "View
  // (F3)" and stays so.
  if (!label.EndsWith(suffix)) m_title->SetLabel(label + suffix);
}

wxCheckListBox* CConfigBase::CheckList(const char* name) {
  return dynamic_cast<wxCheckListBox*>(FindWindow(name));
}

wxComboBox* CConfigBase::Combo(const char* name) {
  return dynamic_cast<wxComboBox*>(FindWindow(name));
}

// No selection, or no combo, reads as 0, so the result can always be used as an index.
int CConfigBase::ComboIndex(const char* name) {
  wxComboBox* combo = Combo(name);
  const int index = combo ? combo->GetSelection() : wxNOT_FOUND;
  return index == wxNOT_FOUND ? 0 : index;
}

// An index outside the list clears the selection. Setting 5 in a combo of three items shows
// nothing, and ComboIndex then reads 0.
void CConfigBase::SetComboIndex(const char* name, int index) {
  if (wxComboBox* combo = Combo(name))
    combo->SetSelection(
        index >= 0 && static_cast<unsigned>(index) < combo->GetCount() ? index : wxNOT_FOUND);
}

// Replaces only the first "%s", so a text with two of them takes two calls, in the order of the
// text. An item that does not exist is ignored.
void FormatCheckListItem(wxCheckListBox* list, int item, const wxString& argument) {
  if (!list || item < 0 || static_cast<unsigned>(item) >= list->GetCount()) return;
  // The tick is kept and set again below, so that replacing the text cannot lose it.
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
    // Items that hold a window or a spacer have no sizer to search.
    if (!child) continue;
    auto* group = dynamic_cast<wxStaticBoxSizer*>(child);
    if (group && group->GetStaticBox() == box) {
      // Hidden through its direct parent, because Hide without its recursive flag looks only among
      // the sizer's own items.
      sizer->Hide(child);
      return true;
    }
    if (HideBoxGroupIn(child, box)) return true;
  }
  return false;
}

}  // namespace

// Does nothing when the box is not found, so a page whose resource lacks it still loads.
void HideBoxGroup(wxWindow* window, wxWindow* box) {
  if (window && box && window->GetSizer()) HideBoxGroupIn(window->GetSizer(), box);
}

// The result is the index of the startup choice in "combo0", with 0 for no shortcut. The arguments
// are tested before the show command and without regard to case: "--TRAY" with command 3 gives 1,
// while command 3 alone gives 4 and an unknown command gives 3.
int StartupModeOfShortcut(bool exists, const wxString& arguments, int showCommand) {
  if (!exists) return 0;
  if (arguments.Lower().Contains("--tray")) return 1;
  switch (showCommand) {
    case 2:
    case 7:
    case 11: return 2;
    case 3: return 4;
    default: return 3;
  }
}

int ReadStartupMode() {
  wxString arguments;
  // If the shortcut yields no show command, -1 remains and falls to the default case, mode 3.
  int showCommand = -1;
  const bool exists = ReadShortcut(GetStartupShortcutPath().GetFullPath(), nullptr, &arguments,
                                   nullptr, &showCommand);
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
  using B = COptionBindings;
  m_bindings.Path(this, m_picker, "edit", "browse", B::Row(CFG_KEY_BACKUPUSB_PATH));
  m_bindings.Check("backup", B::Row(CFG_KEY_BACKUPUSB_ENABLE));
  m_bindings.Choice("combo2", B::Row(CFG_KEY_ENABLESEARCHMOD), true);
  m_bindings.ChoiceSwitch("combo_select", B::Row(CFG_KEY_ENABLEFOLDER_SELECT), 1);
  // In this array and the next, an entry's position is the item's position in the check list, so
  // both must change together.
  const int autoOpen[] = {CFG_KEY_ENABLEDEVCHGCD, CFG_KEY_ENABLEDEVCHGUSB,
                          CFG_KEY_ENABLEDEVCHGNETWORKMAP};
  for (int item = 0; item < 3; ++item) m_bindings.CheckItem("check0", item, B::Row(autoOpen[item]));
  const int confirm[] = {CFG_KEY_CONFIRM_EXIT, CFG_KEY_CONFIRM_TRAY, CFG_KEY_CONFIRM_ARCHIVE,
                         CFG_KEY_CONFIRM_PASTE, CFG_KEY_CONFIRM_DELETE};
  for (int item = 0; item < 5; ++item) m_bindings.CheckItem("check1", item, B::Row(confirm[item]));
  m_bindings.ChoiceSwitch("combo_utc", B::Row(CFG_KEY_ENABLETIME_UTC), 1);
  m_bindings.ChoiceSwitch("combo_folder", B::Row(CFG_KEY_ENABLETIME_FOLDERCREATE), 0);
  m_bindings.ChoiceSwitch("combo_date", B::Row(CFG_KEY_ENABLETIME_TODAYYESTERDAY), 0);
  m_bindings.Choice("combo4", B::Row(CFG_KEY_MOUSELEFT));
  m_bindings.Choice("combo1", B::Row(CFG_KEY_MOUSERIGHT));
  m_bindings.Choice("combo3", B::Row(CFG_KEY_MOUSERIGHTCTRL));
  RouteChanges(true, true, true, true);
  for (const char* name : {"edit", "browse", "folder"})
    Bind(wxEVT_UPDATE_UI, &CConfig0::OnUpdateBackupFolder, this, XRCID(name));
  return true;
}

// The startup mode comes from the shortcut itself and the separator from the caller; only the rest
// is in the options record. Store likewise writes just the bound options, leaving those two in
// their members.
void CConfig0::Load(const COptions& o, wxChar separator) {
  m_startupMode = ReadStartupMode();
  m_separator = separator;
  m_bindings.Load(o);
}

void CConfig0::Store(COptions& o) const { m_bindings.Store(o); }

// Handles the two values that have no option row, then lets the base move the bound ones.
bool CConfig0::TransferData(bool fromWindow) {
  if (fromWindow) {
    m_startupMode = ComboIndex("combo0");
    // Index 0 is the slash, anything else the backslash; the other branch uses the same mapping.
    m_separator = ComboIndex("combo_slash") == 0 ? '/' : '\\';
  } else {
    SetComboIndex("combo0", m_startupMode);
    SetComboIndex("combo_slash", m_separator == '/' ? 0 : 1);
  }
  return CConfigBase::TransferData(fromWindow);
}

bool CConfig0::TransferDataFromWindow() {
  auto* backup = dynamic_cast<wxCheckBox*>(FindWindow("backup"));
  // The folder is checked only if the page was changed and the backup is ticked, so an unused
  // folder cannot hold up the dialog. Set before the base transfer, which works on the bound path
  // field.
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
  // A tick means that the bit is clear. Style 5 (1 | 4) gives {false, true, false, true}, and
  // ChecksToFullScreenStyle turns that back into 5. Bit 8 has no item and is dropped: 8 gives four
  // ticks and comes back as 0.
  checks = {(style & 1) == 0, (style & 2) == 0, (style & 4) == 0, (style & 16) == 0};
}

int ChecksToFullScreenStyle(const std::vector<bool>& checks) {
  int style = 0;
  // Fewer than four checks give 0, the same style as when everything is ticked.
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
  using B = COptionBindings;
  const int options[] = {CFG_KEY_ENABLEHIDDENSYSTEM, CFG_KEY_ENABLESHOWKNOWNEXT,
                         CFG_KEY_ENABLESHOWICONS,    CFG_KEY_ENABLETOOLTIPS,
                         CFG_KEY_ENABLESHOWFOCUS,    CFG_KEY_ENABLEHOSTICONS,
                         CFG_KEY_CENTERCAPTION};
  // The position in the array is the item's position in the list; the next two loops follow the
  // same rule.
  for (int item = 0; item < 7; ++item) m_bindings.CheckItem("check0", item, B::Row(options[item]));
  const int folder[] = {CFG_KEY_ENABLEFOLDER_UPCASE, CFG_KEY_ENABLEFOLDER_BRACKETS,
                        CFG_KEY_ENABLEFOLDER_BOLD};
  for (int item = 0; item < 3; ++item) m_bindings.CheckItem("check2", item, B::Row(folder[item]));
  const int mainWindow[] = {CFG_KEY_ENABLEALWAYSONTOP, CFG_KEY_ENABLEESCCLOSES,
                            CFG_KEY_ENABLEFOCUSLOSTMINIMIZE};
  for (int item = 0; item < 3; ++item)
    m_bindings.CheckItem("check5", item, B::Row(mainWindow[item]));
  // The target page is read at the click, so m_fontsPage, like m_coloursPage below, can be set
  // once all pages exist.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SelectPageOf(m_fontsPage); }, XRCID("font"));
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SelectPageOf(m_coloursPage); }, XRCID("color"));
  RouteChanges(false, false, true, true);
  return true;
}

void CConfig1::Load(const COptions& o) {
  m_bindings.Load(o);
  FullScreenStyleToChecks(o.fullScreenStyle, m_fullScreen);
  // Any date style but 0 shows as ticked, and Store writes 3 for a tick, so only 0 and 3 leave
  // this page.
  m_sizeColumn = {o.dateStyle != 0};
}

void CConfig1::Store(COptions& o) const {
  m_bindings.Store(o);
  // The style keeps only the bits the page shows.
  o.fullScreenStyle = ChecksToFullScreenStyle(m_fullScreen);
  o.dateStyle = m_sizeColumn[0] ? 3 : 0;
}

// The two lists here stand for parts of one number each, not for option rows, so they go through
// vectors that Load and Store convert.
bool CConfig1::TransferData(bool fromWindow) {
  TransferCheckListBox(CheckList("check1"), m_fullScreen, fromWindow);
  TransferCheckListBox(CheckList("check4"), m_sizeColumn, fromWindow);
  return CConfigBase::TransferData(fromWindow);
}
