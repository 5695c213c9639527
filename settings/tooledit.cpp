/*
 * Edits a copy of one external tool's entry. Init ties the controls to member variables through
 * validators, SetTool fills those members, and the transfer to the window shows them.
 * TransferDataFromWindow writes accepted input back into m_entry, where GetTool hands it out, so
 * the owner must transfer before reading.
 */
#include "settings/tooledit.h"

#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/externalprogs.h"
#include "helpers/smallcontrols.h"
#include "settings/pathfield.h"

wxIMPLEMENT_DYNAMIC_CLASS(CToolEditPanel, wxTransferPanel);

// A default text of "a\nb" gives "a"; a null pointer gives an empty string.
wxString FirstParameterLine(const ToolEntry& entry) {
  const wxString text = entry.defaultParameters ? entry.defaultParameters : L"";
  return text.BeforeFirst('\n');
}

CToolEditPanel::CToolEditPanel() : m_picker(new CPathField(CPathField::FILE, false)) {}

CToolEditPanel::~CToolEditPanel() { delete m_picker; }

void CToolEditPanel::Init(const wxString& title) {
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  m_picker->Attach(this, "edit0", "browse0", &m_path);
  if (auto* box = dynamic_cast<wxStaticBox*>(FindWindow("title"))) box->SetLabel(title);
  if (wxWindow* check = FindWindow("check")) check->SetValidator(wxGenericValidator(&m_enabled));
  if (wxWindow* parameters = FindWindow("edit1"))
    parameters->SetValidator(wxGenericValidator(&m_parameters));
  Bind(wxEVT_BUTTON, &CToolEditPanel::OnDefault, this, wxID_DEFAULT);
  auto enabled = [this] {
    auto* check = dynamic_cast<wxCheckBox*>(FindWindow("check"));
    return check && check->GetValue();
  };
  // The fields follow the check box through UI updates, so no handler is needed for its clicks.
  for (const char* name : {"edit0", "edit1", "browse0"})
    Bind(
        wxEVT_UPDATE_UI, [enabled](wxUpdateUIEvent& e) { e.Enable(enabled()); }, XRCID(name));
  Bind(
      wxEVT_UPDATE_UI,
      [this, enabled](wxUpdateUIEvent& e) {
        e.Enable(enabled() && !FirstParameterLine(m_entry).empty());
      },
      wxID_DEFAULT);
}

void CToolEditPanel::SetTool(int index, const ToolEntry& entry) {
  m_index = index;
  m_entry = entry;
  m_enabled = entry.enable != 0;
  m_path = entry.path;
  m_parameters = entry.parameters;
  if (auto* download = dynamic_cast<CDownloadButton*>(FindWindow("download"))) {
    if (entry.downloadPattern) {
      wxString link = entry.downloadPattern;
      link.Replace("%s", GetVersionString(VERSION_WEBSITE));
      download->SetURL(link);
      download->SetToolTip(link);
      download->Enable();
    } else {
      download->SetURL(wxString());
      download->Disable();
    }
  }
}

bool CToolEditPanel::TransferDataFromWindow() {
  auto* check = dynamic_cast<wxCheckBox*>(FindWindow("check"));
  // A tool that is off keeps whatever path was typed, and so does a page the
  // user did not touch.
  auto* page = dynamic_cast<wxModifyClass*>(GetParent());
  // A parent that is not a wxModifyClass has no mark to ask, so the path is then checked whenever
  // the tool is on.
  m_picker->SetCheck(check && check->GetValue() && (!page || page->IsModified()));
  if (!wxTransferPanel::TransferDataFromWindow()) return false;
  m_entry.path = m_path;
  // Emptied parameters fall back to the default line. ChangeValue shows it without a text event,
  // so this does not look like typing.
  if (m_parameters.empty()) {
    m_parameters = FirstParameterLine(m_entry);
    if (auto* text = dynamic_cast<wxTextCtrl*>(FindWindow("edit1")))
      text->ChangeValue(m_parameters);
  }
  m_entry.parameters = m_parameters;
  m_entry.enable = m_enabled ? 1 : 0;
  return true;
}

// A path already typed is kept, while the parameters are always replaced. SetValue sends a text
// event, so the change is noticed like a user's edit.
void CToolEditPanel::OnDefault(wxCommandEvent&) {
  if (wxTextCtrl* path = m_picker->GetText()) {
    if (path->GetValue().empty()) {
      const wxString program = GetDefaultToolPath(m_index);
      if (!program.empty()) path->SetValue(program);
    }
  }
  if (auto* text = dynamic_cast<wxTextCtrl*>(FindWindow("edit1")))
    text->SetValue(FirstParameterLine(m_entry));
}
