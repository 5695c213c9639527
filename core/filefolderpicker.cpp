#include "core/filefolderpicker.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/xrc/xmlres.h>

#include "core/browserbuttons.h"
#include "core/filters.h"
#include "core/smalldialogs.h"
#include "helpers/pickers.h"

CFileFolderPicker::CFileFolderPicker(wxWindow* owner)
    : m_validator(&m_value),
      m_fieldId(XRCID("combobox")),
      m_browseId(XRCID("browse")),
      m_menuId(XRCID("button")),
      m_owner(owner) {
  m_validator.mode = MODE_FOLDER;
  m_validator.folder = &m_folder;
  m_validator.file_name = &m_fileName;
  // On this system programs carry no extension, so every file is offered.
  m_filter = "*";
}

CFileFolderPicker::~CFileFolderPicker() { delete m_menu; }

void CFileFolderPicker::Attach() {
  if (!m_owner) return;
  wxWindow* menuButton = m_menuId ? m_owner->FindWindow(m_menuId) : nullptr;
  wxWindow* field = m_owner->FindWindow(m_fieldId);
  m_combo = dynamic_cast<wxComboBox*>(field);
  m_text = m_combo ? nullptr : dynamic_cast<wxTextCtrl*>(field);
  wxControl* control = m_combo ? static_cast<wxControl*>(m_combo) : m_text;
  if (control) {
    // The validator points into this picker, which outlives the field's
    // copy only while it is attached; the copy is what the toolkit runs.
    control->SetValidator(m_validator);
  }
  if (menuButton && control) {
    delete m_menu;
    m_menu = new CBrowserMenu(m_owner, control, menuButton);
  }
  if (auto* browse = dynamic_cast<wxButton*>(m_owner->FindWindow(m_browseId))) {
    if (auto* dirButton = dynamic_cast<wxDirPickerButton*>(browse))
      dirButton->InitBrowseButton(control);
    else if (auto* fileButton = dynamic_cast<wxFilePickerButton*>(browse))
      fileButton->InitBrowseButton(control);
    else
      InitBrowseButton(browse, control);
    if (browse->GetLabel().empty()) browse->SetLabel("...");
    // The picker buttons' own choosers never run: the handler bound last is
    // the first the button asks, and it runs the program's chooser instead.
    // A plain button's click goes up to the owner, where ProcessEvent takes it.
    if (dynamic_cast<wxDirPickerButton*>(browse) || dynamic_cast<wxFilePickerButton*>(browse))
      browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    if (menuButton)
      menuButton->SetInitialSize(wxSize(menuButton->GetSize().x, browse->GetSize().y));
  }
}

bool CFileFolderPicker::TransferDataToWindow() {
  wxString text = m_value;
  if (m_folder.GetHandle())
    text = m_folder.MakeItemPath(m_fileName.GetFullName().wc_str(), true, 0);
  if (m_combo) m_combo->SetValue(text);
  if (m_text) m_text->ChangeValue(text);
  return true;
}

bool CFileFolderPicker::ProcessEvent(wxEvent& event) {
  // Only the menu's own commands and their update events go to the menu
  // handler: it stands outside any chain, so anything else it passed on
  // would reach the application instead of the owner.
  const bool fromMenu = dynamic_cast<wxMenu*>(event.GetEventObject()) != nullptr ||
                        (m_menu && event.GetEventObject() == m_menu->m_source);
  if (m_menu && fromMenu &&
      (event.GetEventType() == wxEVT_MENU || event.GetEventType() == wxEVT_UPDATE_UI) &&
      m_menu->ProcessEvent(event))
    return true;
  if (event.GetEventType() == wxEVT_BUTTON && event.GetId() == m_browseId) {
    OnBrowse();
    return true;
  }
  return wxEvtHandler::ProcessEvent(event);
}

void CFileFolderPicker::OnBrowse() {
  wxControl* control = m_combo ? static_cast<wxControl*>(m_combo) : m_text;
  if (!control) return;
  wxString prompt = m_prompt;
  if (prompt.empty() && control->GetToolTip()) prompt = control->GetToolTip()->GetTip();
  bool chosen;
  if (m_validator.mode == MODE_FOLDER) {
    chosen = BrowseFolderIntoControl(m_owner, control, prompt);
  } else {
    const long style = m_validator.for_saving ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT)
                                              : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    chosen = BrowseFileIntoControl(m_owner, control, m_filter, style);
  }
  if (!chosen || !m_owner) return;
  const wxString path = m_combo ? m_combo->GetValue() : m_text->GetValue();
  if (m_validator.mode == MODE_FOLDER) {
    wxFileDirPickerEvent changed(wxEVT_DIRPICKER_CHANGED, this, m_browseId, path);
    m_owner->GetEventHandler()->ProcessEvent(changed);
  } else {
    wxFileDirPickerEvent changed(wxEVT_FILEPICKER_CHANGED, this, m_browseId, path);
    m_owner->GetEventHandler()->ProcessEvent(changed);
  }
}
