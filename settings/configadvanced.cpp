// The advanced page, the external tools page and its tool panels.
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "archive/iso_image.h"
#include "core/configkeys.h"
#include "core/configstore.h"
#include "core/coreutils.h"
#include "core/externalprogs.h"
#include "core/messages.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs_fs.h"
#include "helpers/keys.h"
#include "helpers/listhelpers.h"
#include "helpers/menuutil.h"
#include "helpers/smallcontrols.h"
#include "helpers/tooltips.h"
#include "settings/configpages.h"
#include "settings/pathfield.h"
#include "settings/setupdialog.h"
#include "settings/tooledit.h"

// Item i of the "check0" list and m_drivers[i] both stand for row kDriverItemRows[i] of
// g_vfsDrivers. Create, Load and RebuildEnabledDrivers all translate through this table, so a new
// driver needs an entry here and in kEnableOrder, where its place may differ.
const int kDriverItemRows[CConfig4::DRIVER_ITEMS] = {
    VFS_ROW_ZIP, VFS_ROW_ISO, VFS_ROW_ARJ,   VFS_ROW_TAR, VFS_ROW_GZIP, VFS_ROW_BZIP,
    VFS_ROW_CAB, VFS_ROW_MSI, VFS_ROW_WINSS, VFS_ROW_DSK, VFS_ROW_RAR};

namespace {

// The order in which ticked drivers are enabled (and later offered a file).
const int kEnableOrder[CConfig4::DRIVER_ITEMS] = {
    VFS_ROW_ZIP,  VFS_ROW_ISO, VFS_ROW_TAR, VFS_ROW_DSK,   VFS_ROW_ARJ, VFS_ROW_GZIP,
    VFS_ROW_BZIP, VFS_ROW_CAB, VFS_ROW_MSI, VFS_ROW_WINSS, VFS_ROW_RAR};

// The entries of the "Test" items; -1 for the two process-wide switches
// (the ISO reader's Joliet choice at 4, the 7z stream at 10).
const int kTestKeys[] = {CFG_KEY_TREE_TAB,
                         CFG_KEY_TREE_FOLLOW,
                         CFG_KEY_UPTODRIVE,
                         CFG_KEY_TIMING,
                         -1,
                         CFG_KEY_BETTERSORT,
                         CFG_KEY_RENAMEMARKUP,
                         CFG_KEY_INTDIFF,
                         CFG_KEY_QUICKDIR,
                         CFG_KEY_ICONTHREAD,
                         -1,
                         CFG_KEY_LISTDIVIDERS};
// The positions of the two -1 entries above. They have no option row to bind, so
// TransferSwitchItem moves them by these numbers; inserting an entry before them means changing
// both.
enum { TEST_ISO_JOLIET = 4, TEST_7Z_STREAM = 10 };

// The inverse of kDriverItemRows: VFS_ROW_TAR gives 3, although it comes third in kEnableOrder. A
// row that has no item gives -1.
int ItemOfRow(int row) {
  for (int i = 0; i < CConfig4::DRIVER_ITEMS; ++i)
    if (kDriverItemRows[i] == row) return i;
  return -1;
}

// Copies one tick between the list and the value. A missing list or a list too short for the item
// leaves both alone, so the loaded value survives the round trip.
void TransferSwitchItem(wxCheckListBox* list, unsigned item, bool& value, bool fromWindow) {
  if (!list || item >= list->GetCount()) return;
  if (fromWindow)
    value = list->IsChecked(item);
  else
    list->Check(item, value);
}

wxString KeyNameString(int code) {
  wxString name;
  GetKeyName(code, name);
  return name;
}

}  // namespace

// Builds the enabled list from nothing: the host driver first, then FTP, the ticked drivers in
// kEnableOrder, and the packer plug-ins last. With ticked = {true, false, true, true}, items ZIP,
// ARJ and TAR are on, and they are enabled as ZIP, TAR, ARJ, because the table's order counts and
// not the list's.
void RebuildEnabledDrivers(const std::vector<bool>& ticked, bool packerPlugins) {
  ResetEnabledDrivers();
  EnableDriver(g_vfsDrivers[VFS_ROW_HOST].type);
  if (g_vfsDrivers[VFS_ROW_FTP].type) EnableDriver(g_vfsDrivers[VFS_ROW_FTP].type);
  for (int row : kEnableOrder) {
    const int item = ItemOfRow(row);
    // Items past the end of a short vector count as not ticked, and a row without a driver type is
    // passed over.
    if (item >= 0 && static_cast<size_t>(item) < ticked.size() && ticked[item] &&
        g_vfsDrivers[row].type)
      EnableDriver(g_vfsDrivers[row].type);
  }
  if (packerPlugins && g_vfsDrivers[VFS_ROW_WCX].type) EnableDriver(g_vfsDrivers[VFS_ROW_WCX].type);
}

// Moves the hot key between its record and the controls. The modifier list is read by position,
// Ctrl, Alt, Shift as Create appends them, while the record keeps bits 2, 1 and 4; Ctrl and Shift
// ticked give 2 | 4 = 6.
void TransferHotKeyControls(wxCheckListBox* modifiers, wxComboBox* key, HotKeyRecord& record,
                            bool fromWindow) {
  // Without all three modifier items the record stays as it is, so half a hot key is never
  // written.
  if (!modifiers || !key || modifiers->GetCount() < 3) return;
  if (fromWindow) {
    record.modifiers = (modifiers->IsChecked(0) ? 2 : 0) | (modifiers->IsChecked(1) ? 1 : 0) |
                       (modifiers->IsChecked(2) ? 4 : 0);
    record.keyCode = static_cast<int>(wxPtrToUInt(GetSelectedClientData(key)));
    record.reserved = 0;
  } else {
    if (record.modifiers & 2) modifiers->Check(0);
    if (record.modifiers & 1) modifiers->Check(1);
    if (record.modifiers & 4) modifiers->Check(2);
    const int code = record.keyCode == 13 ? WXK_RETURN : record.keyCode;
    // A key the combo does not offer shows as no selection instead of leaving another key
    // selected.
    if (!SelectClientData(key, wxUIntToPtr(code))) key->SetSelection(wxNOT_FOUND);
  }
}

// ---------------------------------------------------------------------------
// The advanced page

CConfig4::CConfig4() {
  // An empty folder is the default one, which loading the options chooses.
  m_pickers[0] = new CPathField(CPathField::FOLDER, true);  // plug-ins
  m_pickers[1] = new CPathField(CPathField::FOLDER, true);  // downloads
  m_pickers[2] = new CPathField(CPathField::FOLDER, true);  // translations
}

// The page owns the path fields; the bindings made in Create are handed only the pointers, so the
// fields live as long as the page.
CConfig4::~CConfig4() {
  for (CPathField* picker : m_pickers) delete picker;
}

bool CConfig4::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, "config4")) return false;
  // FormatCheckListItem fills one "%s" per call, the first it finds, so the key text must go in
  // before the command name.
  FormatCheckListItem(CheckList("check1"), 2, FormatKeyText(wxACCEL_CTRL, WXK_PAGEUP));
  FormatCheckListItem(CheckList("check1"), 2, "Select Drive");
  if (wxCheckListBox* list = CheckList("check3")) {
    list->Clear();
    // TransferHotKeyControls relies on this order of the three items.
    for (int code : {WXK_CONTROL, WXK_ALT, WXK_SHIFT}) list->Append(KeyNameString(code));
  }
  if (wxComboBox* combo = Combo("combo0"))
    FillKeyChoices(combo,
                   KEY_CHOICE_LETTERS | KEY_CHOICE_DIGITS | KEY_CHOICE_FUNCTION | KEY_CHOICE_NAMED);
  if (wxCheckListBox* list = CheckList("check0"))
    for (int row : kDriverItemRows) list->Append(g_vfsDrivers[row].registry_name);
  using B = COptionBindings;
  m_bindings.Path(this, m_pickers[0], "edit0", "browse0", B::Row(CFG_KEY_PLUGIN_FOLDER));
  m_bindings.Path(this, m_pickers[1], "edit3", "browse3", B::Row(CFG_KEY_FOLDER_DOWNLOADS));
  m_bindings.Path(this, m_pickers[2], "edit1", "browse1", B::Row(CFG_KEY_FOLDER_LANGUAGE));
  // Entries of -1 get no binding; the page moves those two items itself in its transfer methods.
  for (int item = 0; item < static_cast<int>(WXSIZEOF(kTestKeys)); ++item)
    if (kTestKeys[item] >= 0) m_bindings.CheckItem("check1", item, B::Row(kTestKeys[item]));
  // Item 0 of this list, the packer plug-ins, is left out here because it follows the
  // enabled-driver list and not an option row.
  m_bindings.CheckItem("check2", 1, B::Row(CFG_KEY_WLX_ENABLE));
  m_bindings.CheckItem("check2", 2, B::Row(CFG_KEY_ENABLEWDX));
  const std::pair<const char*, unsigned> tips[] = {{"edit0", 229}, {"edit3", 227}, {"edit1", 228}};
  for (const auto& tip : tips)
    if (wxWindow* window = FindWindow(tip.first)) window->SetToolTip(GetMessageText(tip.second));
  m_bindings.Number(this, "edit2", B::Row(CFG_KEY_COPYBUFFER), 1, 131072);
  const wxString site = GetVersionString(VERSION_WEBSITE);
  if (auto* button = dynamic_cast<CDownloadButton*>(FindWindow("download1")))
    button->SetURL(wxString::Format("%s/language", site));
  if (auto* button = dynamic_cast<CDownloadButton*>(FindWindow("download0")))
    button->SetURL(wxString::Format("%s/plugins", site));
  // A starting value until Load passes the real kind.
  m_storeKind = CONFIG_STORE_REGISTRY;
  if (wxComboBox* combo = Combo("combo1")) {
    if (combo->GetCount() >= 2) {
      // The kind travels as client data, so the code that reads the selection does not depend on
      // the order of the items.
      combo->SetClientData(0, wxUIntToPtr(CONFIG_STORE_REGISTRY));
      combo->SetClientData(1, wxUIntToPtr(CONFIG_STORE_INI));
    }
    combo->Bind(wxEVT_COMBOBOX, &CConfig4::OnPersistenceSelected, this);
  }
  Bind(wxEVT_UPDATE_UI, &CConfig4::OnUpdateEditConfigFile, this, wxID_EDIT);
  Bind(wxEVT_BUTTON, &CConfig4::OnEditConfigFile, this, wxID_EDIT);
  // The lambda reads m_toolsPage when the button is pressed, so the page index may be set after
  // Create.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SelectPage(m_toolsPage); }, XRCID("tools"));
  // Fitted only now, when the names and key texts are in the lists and count towards their size.
  for (const char* name : {"check0", "check1", "check2", "check3"})
    FitListBoxToItems(CheckList(name));
  RouteChanges(true, false, true, true);
  return true;
}

// Fills the members only; TransferDataToWindow shows them. The driver ticks come from the live
// enabled-driver list and the Joliet choice from its global, not from the options record, so the
// page shows what is in force.
void CConfig4::Load(const COptions& o, const HotKeyRecord& hotKey, int storeKind,
                    int packer7zStream) {
  for (int i = 0; i < DRIVER_ITEMS; ++i) {
    const vfs_fs_type* type = g_vfsDrivers[kDriverItemRows[i]].type;
    // A driver without a type shows as not ticked.
    m_drivers[i] = type && IndexOfEnabledDriver(type) != -1;
  }
  m_packerPlugins = GetEnabledDriver(VFS_ROW_WCX) != nullptr;
  m_isoJoliet = g_isoPreferJoliet != 0;
  m_stream7z = packer7zStream != 0;
  m_storeKind = storeKind;
  m_hotKey = hotKey;
  m_bindings.Load(o);
}

// Changes process-wide state as well as the record: the enabled-driver list is rebuilt and the
// Joliet global set at once. The hot key and the store kind are not written here; they stay in
// m_hotKey and m_storeKind.
void CConfig4::Store(COptions& o, int& packer7zStream) const {
  m_bindings.Store(o);
  RebuildEnabledDrivers(m_drivers, m_packerPlugins);
  g_isoPreferJoliet = m_isoJoliet ? 1 : 0;
  packer7zStream = m_stream7z ? 1 : 0;
}

bool CConfig4::TransferDataToWindow() {
  CConfigBase::TransferDataToWindow();
  if (wxComboBox* combo = Combo("combo1")) SelectClientData(combo, wxUIntToPtr(m_storeKind));
  ShowConfigLocation(m_storeKind);
  TransferCheckListBox(CheckList("check0"), m_drivers, false);
  TransferSwitchItem(CheckList("check1"), TEST_ISO_JOLIET, m_isoJoliet, false);
  TransferSwitchItem(CheckList("check1"), TEST_7Z_STREAM, m_stream7z, false);
  TransferSwitchItem(CheckList("check2"), 0, m_packerPlugins, false);
  TransferHotKeyControls(CheckList("check3"), Combo("combo0"), m_hotKey, false);
  return true;
}

bool CConfig4::TransferDataFromWindow() {
  // Folders the user did not touch are taken as they are.
  for (CPathField* picker : m_pickers) picker->SetCheck(IsModified());
  // The page's own members are read only after this succeeds, so a refused transfer leaves them at
  // their earlier values.
  if (!CConfigBase::TransferDataFromWindow()) return false;
  m_storeKind = SelectedStoreKind();
  TransferCheckListBox(CheckList("check0"), m_drivers, true);
  TransferSwitchItem(CheckList("check1"), TEST_ISO_JOLIET, m_isoJoliet, true);
  TransferSwitchItem(CheckList("check1"), TEST_7Z_STREAM, m_stream7z, true);
  TransferSwitchItem(CheckList("check2"), 0, m_packerPlugins, true);
  TransferHotKeyControls(CheckList("check3"), Combo("combo0"), m_hotKey, true);
  return true;
}

// Falls back to the last known kind when the combo is missing or has no selection, so a caller
// gets a usable kind either way.
int CConfig4::SelectedStoreKind() {
  wxComboBox* combo = Combo("combo1");
  if (!combo || combo->GetSelection() == wxNOT_FOUND) return m_storeKind;
  return static_cast<int>(wxPtrToUInt(GetSelectedClientData(combo)));
}

// Shows the location as a tooltip on one control and clears the other's. A store file that exists
// is named on the edit button; the registry, or a file not yet there, is named on the combo.
void CConfig4::ShowConfigLocation(int kind) {
  const wxString text = GetConfigLocationText(kind);
  wxWindow* edit = FindWindow(wxID_EDIT);
  wxWindow* combo = Combo("combo1");
  const bool file = kind != CONFIG_STORE_REGISTRY && wxFileName::FileExists(text);
  if (edit) edit->SetToolTip(file ? text : wxString());
  if (combo) combo->SetToolTip(file ? wxString() : text);
}

void CConfig4::OnPersistenceSelected(wxCommandEvent& event) {
  ShowConfigLocation(SelectedStoreKind());
  // Lets the event travel on from the combo to the page, where RouteChanges has bound the handler
  // that notes a change.
  event.Skip();
}

void CConfig4::OnUpdateEditConfigFile(wxUpdateUIEvent& event) {
  // Asked again with each update event, so the button follows the combo and the file's existence
  // without being told.
  event.Enable(SelectedStoreKind() == CONFIG_STORE_INI &&
               wxFileName::FileExists(GetConfigLocationText(CONFIG_STORE_INI)));
}

void CConfig4::OnEditConfigFile(wxCommandEvent&) {
  const wxString name = GetConfigLocationText(SelectedStoreKind());
  // Checked again, because the file can vanish between the last update event and the click.
  if (!wxFileName::FileExists(name)) return;
  if (wxOrviskModule* module = GetModule())
    module->OpenInEditor(name, nullptr, 0, 0, 0, 0, false, 0);
}

// ---------------------------------------------------------------------------
// The external tools page

CConfig5::CConfig5() = default;

// Builds one panel per tool. The index in labels is also the index in m_panels and o.tools, so the
// three must keep the same order. Shortcut keys appear in the titles only if the parent is a
// CTreebook that can name them.
bool CConfig5::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, "config5")) return false;
  auto* book = dynamic_cast<CTreebook*>(parent);
  struct Label {
    unsigned message;
    const char* command;
  } const labels[TOOL_COUNT] = {
      {201, "cmd_find"}, {198, "edit"}, {206, "view"}, {211, nullptr}, {197, "view"}};
  for (int i = 0; i < TOOL_COUNT; ++i) {
    auto* panel =
        dynamic_cast<CToolEditPanel*>(wxXmlResource::Get()->LoadPanel(this, "panel_tooledit"));
    // A panel that does not load is left out, and Load and Store skip its slot, so that tool's
    // setting stays unchanged.
    if (!panel) continue;
    m_panels[i] = panel;
    wxString title = GetMessageText(labels[i].message, true);
    const wxString key =
        book && labels[i].command ? book->GetKeyText(labels[i].command) : wxString();
    // Commands without a key, and the label without a command, keep the plain title.
    if (!key.empty()) title += " (" + key + ")";
    panel->Init(title);
    GetSizer()->Add(panel, 1, wxEXPAND, 0);
  }
  // A change anywhere on the page marks it; the tool panels' boxes too.
  RouteChanges(true, true, false, false);
  return true;
}

void CConfig5::Load(const COptions& o) {
  for (int i = 0; i < TOOL_COUNT; ++i)
    if (m_panels[i]) m_panels[i]->SetTool(i, o.tools[i]);
}

void CConfig5::Store(COptions& o) const {
  for (int i = 0; i < TOOL_COUNT; ++i)
    if (m_panels[i]) o.tools[i] = m_panels[i]->GetTool();
}
