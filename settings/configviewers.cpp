// The viewers page and the text editor page.
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "core/configkeys.h"
#include "core/coreutils.h"
#include "core/externalprogs.h"
#include "core/messages.h"
#include "helpers/listhelpers.h"
#include "helpers/menuutil.h"
#include "helpers/numvalidators.h"
#include "helpers/smallcontrols.h"
#include "helpers/smallwin.h"
#include "helpers/validators.h"
#include "settings/configpages.h"
#include "settings/pathfield.h"
#include "settings/setupdialog.h"

namespace {

// The viewers of the "check" list, in item order: their switches' entries
// and their labels.
struct ViewerItem {
  int key;
  const char* label;
};
// The index of an entry is the index of its list item: Create appends the labels in this order and
// binds each switch by the same number, so "XML" at index 2 is item 2 of "check". Entries can
// change places freely, but a change in their count must also reach the loop in Create that runs
// to 6.
const ViewerItem kViewerItems[6] = {
    {CFG_KEY_VECTOR_ENABLE, "Vector"},   {CFG_KEY_MEDIA_ENABLE, "Media"},
    {CFG_KEY_XML_ENABLE, "XML"},         {CFG_KEY_HTML_ENABLE, "HTML"},
    {CFG_KEY_ARCHIVE_ENABLE, "Archive"}, {CFG_KEY_XRC_ENABLE, "XRC"}};
// Works as the table above does, for the items of "check7"; its count is repeated as 3 in Create.
const ViewerItem kDatabaseItems[3] = {
    {CFG_KEY_ENABLEDBF, "dbf"}, {CFG_KEY_ENABLECSV, "csv"}, {CFG_KEY_ENABLEMDB, "mdb"}};

// Gives null when the control is absent or of another class, so callers test the result before
// they use it.
wxCheckBox* CheckBox(wxWindow* page, const char* name) {
  return dynamic_cast<wxCheckBox*>(page->FindWindow(name));
}

// A missing box counts as unchecked, which leaves the controls that depend on it disabled.
bool IsChecked(wxWindow* page, const char* name) {
  wxCheckBox* box = CheckBox(page, name);
  return box && box->GetValue();
}

}  // namespace

// Returns null when the page has no such text field. ShowIntRange and ReadIntRange both accept
// that null, so a caller can keep the result untested. The spin button is optional.
wxTextCtrl* AttachIntRange(wxWindow* page, const char* edit, const char* spin, int minimum,
                           int maximum) {
  auto* text = dynamic_cast<wxTextCtrl*>(page->FindWindow(edit));
  if (!text) return nullptr;
  AttachRangeValidator(minimum, minimum, maximum, text,
                       spin ? dynamic_cast<wxSpinButton*>(page->FindWindow(spin)) : nullptr);
  return text;
}

// ChangeValue sends no text event, so showing a number does not look like an edit and does not
// mark the page modified.
void ShowIntRange(wxTextCtrl* text, int value) {
  if (text) text->ChangeValue(wxString::Format("%d", value));
}

// A null field counts as success and leaves the value untouched, as does a refused text. The
// limits are not compared here; that is the range validator's part.
bool ReadIntRange(wxTextCtrl* text, int* value) {
  if (!text) return true;
  long number = 0;
  // ToLong succeeds only when the whole text is a number: "12" is taken, while "12x" and an empty
  // field go on to the message.
  if (text->GetValue().ToLong(&number)) {
    *value = static_cast<int>(number);
    return true;
  }
  // The range check reads numbers as the toolkit does ("1e3", "2.5"); a
  // whole-number field refuses them with the same message.
  double minimum = 0, maximum = 0;
  // The limits in the message are taken from the field's own validator, so callers need not pass
  // them again.
  if (auto* range = dynamic_cast<wxRangeNumberValidator*>(text->GetValidator())) {
    minimum = range->m_minimum;
    maximum = range->m_maximum;
  }
  wxMessageBox(wxString::Format(_("Please enter a number between %g and %g"), minimum, maximum),
               GetAppName(), wxOK | wxCENTRE, text->GetParent());
  text->SetFocus();
  return false;
}

// ---------------------------------------------------------------------------
// The viewers page

CConfig2::CConfig2() : m_picker(new CPathField(CPathField::FILE, false)) {}

// The page owns the picker that it also hands to m_bindings. The bindings belong to the base class
// and are destroyed after this body, so they must not use the picker while they are being
// destroyed.
CConfig2::~CConfig2() { delete m_picker; }

bool CConfig2::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, "config2")) return false;
  using B = COptionBindings;
  m_bindings.Path(this, m_picker, "edit1", "browse",
                  B::Row(CFG_KEY_TOOL_PATH, CFG_GROUP_TOOL_IMAGE_VIEWER));
  // The list gets its items before the bindings below refer to them by index.
  if (wxCheckListBox* list = CheckList("check")) {
    for (const ViewerItem& item : kViewerItems) list->Append(item.label);
    FitListBoxToItems(list);
  }
  if (wxCheckListBox* list = CheckList("check7")) {
    for (const ViewerItem& item : kDatabaseItems) list->Append(item.label);
    FitListBoxToItems(list);
  }
  for (int i = 0; i < 6; ++i) m_bindings.CheckItem("check", i, B::Row(kViewerItems[i].key));
  for (int i = 0; i < 3; ++i) m_bindings.CheckItem("check7", i, B::Row(kDatabaseItems[i].key));
  m_bindings.Check("check0", B::Row(CFG_KEY_IMAGE_ENABLE));
  m_bindings.Check("check1", B::Row(CFG_KEY_EDITOR_ENABLE));
  m_bindings.Check("check3", B::Row(CFG_KEY_WLX_ENABLE));
  m_bindings.Check("check4", B::Row(CFG_KEY_TOOL_ENABLE, CFG_GROUP_TOOL_IMAGE_VIEWER));
  if (auto* download = dynamic_cast<CDownloadButton*>(FindWindow("download")))
    download->SetURL(wxString::Format("%s/plugins", GetVersionString(VERSION_WEBSITE)));
  if (wxCheckBox* box = CheckBox(this, "check0")) box->SetLabel(GetMessageText(197));
  if (wxCheckBox* box = CheckBox(this, "check4")) box->SetLabel(GetMessageText(197));
  if (wxCheckBox* box = CheckBox(this, "check1")) box->SetLabel(GetMessageText(198));
  m_bindings.Number(this, "edit", B::Row(CFG_KEY_SLIDESHOWSPEED), 1, 3600);
  RouteChanges(true, true, true, true);
  // Update events come again and again while the program is idle, so the enabled state follows the
  // box without a click handler. This also covers CheckAll, whose SetValue calls send no check box
  // event.
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(IsChecked(this, "check0")); },
      XRCID("panel_image_setup"));
  for (const char* name : {"edit1", "browse"})
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(IsChecked(this, "check4")); },
        XRCID(name));
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(IsChecked(this, "check1")); },
      XRCID("combo0"));
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(true); }, wxID_SELECTALL);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(false); }, wxID_CLEAR);
  return true;
}

// The editor style is no row of the options table and travels beside the record. Only members
// change here; the controls are filled later by TransferDataToWindow.
void CConfig2::Load(const COptions& o, int editorStyle) {
  m_editorStyle = editorStyle;
  m_bindings.Load(o);
}

void CConfig2::Store(COptions& o, int& editorStyle) const {
  editorStyle = m_editorStyle;
  m_bindings.Store(o);
}

// The base call comes first because it shows the stored path; only if the field is still empty is
// the default viewer's path offered. ChangeValue keeps that offer from marking the page modified.
bool CConfig2::TransferDataToWindow() {
  CConfigBase::TransferDataToWindow();
  if (wxTextCtrl* text = m_picker->GetText()) {
    if (text->GetValue().empty()) text->ChangeValue(GetDefaultToolPath(TOOL_IMAGE_VIEWER));
  }
  AppendKeyToTitle("view");
  // "combo0" has no binding, so its selection is set here and read back in TransferDataFromWindow
  // by hand.
  SetComboIndex("combo0", m_editorStyle);
  return true;
}

bool CConfig2::TransferDataFromWindow() {
  // Must be set before the base call, which takes the path. The check is asked for only when the
  // page was changed and the viewer is switched on, so an unused path does not hold the user up.
  m_picker->SetCheck(IsModified() && IsChecked(this, "check4"));
  if (!CConfigBase::TransferDataFromWindow()) return false;
  // Reached only when the base transfer succeeded; after a refusal the old style is kept.
  m_editorStyle = ComboIndex("combo0");
  return true;
}

void CConfig2::CheckAll(bool check) {
  for (const char* name : {"check0", "check1", "check3", "check4"})
    if (wxCheckBox* box = CheckBox(this, name)) box->SetValue(check);
  for (const char* name : {"check", "check7"})
    if (wxCheckListBox* list = CheckList(name)) CheckAllItems(list, check);
  // Setting the boxes from code sends no change events, so the page is marked modified by hand.
  SetModified(true);
}

// ---------------------------------------------------------------------------
// The text editor page

namespace {
// A name's index is the value of m_editorChoice: 0 for the internal editor, 1 for the external
// one.
const wxString kEditorRadios[2] = {"radio0", "radio1"};

// The "%s" of a static box's label filled with the text.
void FormatBoxLabel(wxWindow* page, const char* box, const wxString& text) {
  if (auto* staticBox = dynamic_cast<wxStaticBox*>(page->FindWindow(box))) {
    wxString label = staticBox->GetLabel();
    label.Replace("%s", text, false);
    staticBox->SetLabel(label);
  }
}
}  // namespace

CConfig3::CConfig3() : m_picker(new CPathField(CPathField::FILE, false)) {}

CConfig3::~CConfig3() { delete m_picker; }

bool CConfig3::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, "config3")) return false;
  using B = COptionBindings;
  m_bindings.Path(this, m_picker, "edit", "browse",
                  B::Row(CFG_KEY_TOOL_PATH, CFG_GROUP_TOOL_TEXT_EDITOR));
  m_bindings.Choice("combo0", B::Row(CFG_KEY_EDITOR_INTERNAL));
  m_bindings.CheckItem("check0", 0, B::Row(CFG_KEY_EDITOR_ENABLEWORDWRAP));
  if (CTreebook* book = dynamic_cast<CTreebook*>(parent)) {
    const wxString edit = book->GetKeyText("edit");
    if (!edit.empty()) FormatBoxLabel(this, "box_default", edit);
    const wxString internal = book->GetKeyText("int_edit");
    if (!internal.empty()) {
      if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow("radio0"))) {
        wxString label = radio->GetLabel();
        label.Replace("%s", internal, false);
        radio->SetLabel(label);
      }
      FormatBoxLabel(this, "box_internal", internal);
    }
  }
  // The tab width is checked: a width the editor cannot use is refused.
  m_bindings.Number(this, "edit1", B::Row(CFG_KEY_EDITOR_TABWIDTH), 1, 16);
  // One validator on the first button serves the pair. It is given the address of m_editorChoice,
  // so that member has to live as long as the page.
  if (wxWindow* radio = FindWindow("radio0"))
    radio->SetValidator(wxGenericValidatorEx(&m_editorChoice, kEditorRadios, 2));
  // The check box switch is off because "check0" on this page is a check list, bound through
  // CheckItem.
  RouteChanges(true, false, true, true);
  for (const char* name : {"edit", "browse"})
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e) {
          auto* radio = dynamic_cast<wxRadioButton*>(FindWindow("radio1"));
          e.Enable(radio && radio->GetValue());
        },
        XRCID(name));
  return true;
}

void CConfig3::Load(const COptions& o) {
  // The tool's enable flag is shown as a pair of radio buttons, so it is converted here and in
  // Store instead of being bound as a row.
  m_editorChoice = o.tools[TOOL_TEXT_EDITOR].enable ? 1 : 0;
  m_bindings.Load(o);
}

void CConfig3::Store(COptions& o) const {
  o.tools[TOOL_TEXT_EDITOR].enable = m_editorChoice == 1;
  m_bindings.Store(o);
}

bool CConfig3::TransferDataToWindow() {
  CConfigBase::TransferDataToWindow();
  AppendKeyToTitle("edit");
  return true;
}

bool CConfig3::TransferDataFromWindow() {
  // The button itself is asked, since m_editorChoice still holds the old choice until the base
  // call below has read the controls.
  auto* external = dynamic_cast<wxRadioButton*>(FindWindow("radio1"));
  m_picker->SetCheck(IsModified() && external && external->GetValue());
  return CConfigBase::TransferDataFromWindow();
}
