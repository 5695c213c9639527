/*
 * Builds dialogs' button rows and layouts and moves data between controls and variables in a fixed
 * order. The init event drives CDialog: the first one adds the buttons to the existing sizer and
 * centres the dialog, then the toolkit's own handling follows. CPanelDialog transfers its own
 * controls before its panel, and wxTransferPanel runs its validators before its TransferData hook.
 * In both, the first failure stops the chain and is reported to the caller.
 */
#include "helpers/dialogbase.h"

#include <wx/button.h>
#include <wx/statbox.h>
#include <wx/statline.h>

#include "helpers/stocktext.h"

// Labels come as one text split at '|' in the order OK, Yes, No, Cancel, Close, Apply; the label
// field of a row is the index into it.
wxStdDialogButtonSizer* CreateStdButtonSizer(wxDialog* dialog, int flags, const wxString& labels) {
  auto* sizer = new wxStdDialogButtonSizer();
  wxString list = labels;
  if (list.empty()) {
    static const int ids[] = {wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL, wxID_CLOSE, wxID_APPLY};
    for (size_t i = 0; i < WXSIZEOF(ids); ++i) {
      if (i) list += '|';
      list += GetStockMenuLabel(ids[i], STOCK_LABEL_MNEMONIC);
    }
  }
  struct Row {
    int flag, id, label;
    bool makeDefault;
  };
  // Close carries wxID_CANCEL, so the toolkit's cancel handling, the Escape key included, applies
  // to it.
  static const Row rows[] = {
      {wxOK, wxID_OK, 0, true},          {wxYES, wxID_YES, 1, true},
      {wxNO, wxID_NO, 2, true},          {wxAPPLY, wxID_APPLY, 5, false},
      {wxCANCEL, wxID_CANCEL, 3, false}, {wxCLOSE, wxID_CANCEL, 4, true},
  };
  for (const Row& row : rows) {
    if (!(flags & row.flag)) continue;
    auto* button = new wxButton(dialog, row.id, GetStringToken(list, row.label), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");
    sizer->AddButton(button);
    if (row.makeDefault) button->SetDefault();
  }
  // Realize places the buttons in the platform's order, so it has to follow the last AddButton;
  // the order of the rows does not decide the layout.
  sizer->Realize();
  return sizer;
}

// The window owns the returned sizer; callers may add to it but must not delete it. A null child
// gives an empty sizer.
wxSizer* SetSizerWithChild(wxWindow* window, wxWindow* child, bool fit, int border) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  if (child) sizer->Add(child, 1, wxEXPAND | (border ? wxALL : 0), border);
  if (fit) {
    window->SetSizerAndFit(sizer);
  } else {
    window->SetSizer(sizer);
  }
  return sizer;
}

void SetSizerBoxLabel(wxWindow* window, const wxString& text) {
  auto* sizer = window ? dynamic_cast<wxStaticBoxSizer*>(window->GetSizer()) : nullptr;
  if (sizer) sizer->GetStaticBox()->SetLabel(text);
}

wxBEGIN_EVENT_TABLE(CDialog, wxDialog)
  EVT_INIT_DIALOG(CDialog::OnInitDialog)
  EVT_BUTTON(wxID_YES, CDialog::OnButton)
  EVT_BUTTON(wxID_NO, CDialog::OnButton)
wxEND_EVENT_TABLE()

CDialog::CDialog() = default;

bool CDialog::Show(bool show) {
  const bool wasShown = IsShown();
  const bool result = wxDialog::Show(show);
  // Focus is set just on the change from hidden to shown, so a repeated Show(true) does not pull
  // it away from the control in use.
  if (result && show && !wasShown && m_focusId != -1) {
    if (wxWindow* target = FindWindow(m_focusId)) target->SetFocus();
  }
  return result;
}

// The sizer is tested before the buttons are made, since they would otherwise be left in the
// dialog without a layout.
bool CDialog::CreateButtons() {
  if (!GetSizer()) return false;
  return AddButtonSizer(CreateStdButtonSizer(this, m_buttonFlags));
}

// Takes over the sizer in both outcomes, so the caller must not use it after a false result.
bool CDialog::AddButtonSizer(wxSizer* sizer) {
  wxSizer* top = GetSizer();
  if (!top) {
    // Nothing owns the sizer then; its buttons stay children of the dialog.
    delete sizer;
    return false;
  }
  const int border = ConvertDialogToPixels(wxSize(2, 0)).x;
  if (m_staticLine) {
    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                              "staticLine"),
             0, wxEXPAND | wxLEFT | wxRIGHT, border);
  }
  top->Add(sizer, 0, wxALIGN_RIGHT | wxTOP | wxBOTTOM, border);
  top->Fit(this);
  top->SetSizeHints(this);
  return true;
}

// The event can arrive again when the dialog is shown again; the flag prevents a second row of
// buttons. Centring follows CreateButtons because fitting the buttons changes the size. Skip lets
// the toolkit's handler go on to transfer the data to the window.
void CDialog::OnInitDialog(wxInitDialogEvent& event) {
  if (m_buttonFlags != 0 && !m_initialised) CreateButtons();
  if (!m_initialised) Centre(wxBOTH);
  m_initialised = true;
  event.Skip();
}

// A modal dialog returns the button's identifier from ShowModal; a modeless one is hidden but not
// destroyed.
void CDialog::OnButton(wxCommandEvent& event) {
  if (IsModal()) {
    EndModal(event.GetId());
  } else {
    Hide();
  }
}

// The toolkit's own transfer already recurses into every child, the panel
// included; the panel must come last and only after the dialog's own
// controls succeeded, so the dialog's part is done here without it.
bool CPanelDialog::TransferOwnControls(bool fromWindow) {
  wxWindow* panel = GetPanel();
  // Grandchildren are visited only under this style, as in the toolkit's own transfer.
  const bool recurse = HasExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
  for (wxWindow* child : GetChildren()) {
    if (child == panel || child->IsTopLevel()) continue;
    if (wxValidator* validator = child->GetValidator()) {
      if (!(fromWindow ? validator->TransferFromWindow() : validator->TransferToWindow()))
        return false;
    }
    if (recurse && !(fromWindow ? child->TransferDataFromWindow() : child->TransferDataToWindow()))
      return false;
  }
  return true;
}

bool CPanelDialog::TransferDataToWindow() {
  if (!TransferOwnControls(false)) return false;
  wxWindow* panel = GetPanel();
  return panel ? panel->TransferDataToWindow() : true;
}

bool CPanelDialog::TransferDataFromWindow() {
  if (!TransferOwnControls(true)) return false;
  wxWindow* panel = GetPanel();
  return panel ? panel->TransferDataFromWindow() : true;
}

// The panel takes the spare space and extra sits below it at its own size. The window is not
// fitted here, so it is centred at its present size.
void CPanelDialog::DoLayout(wxSizer* extra) {
  wxSizer* sizer = SetSizerWithChild(this, GetPanel(), false, 5);
  if (extra) sizer->Add(extra, 0, 0, 0);
  Centre(wxBOTH);
}

// The default moves nothing and reports success, so a subclass without data of its own need not
// override it.
bool wxTransferData::TransferData(bool) { return true; }

wxIMPLEMENT_DYNAMIC_CLASS(wxTransferPanel, wxPanel);

bool wxTransferPanel::TransferDataToWindow() {
  return wxPanel::TransferDataToWindow() && TransferData(false);
}

// Validators run first, so TransferData(true) finds values that have already been accepted.
bool wxTransferPanel::TransferDataFromWindow() {
  return wxPanel::TransferDataFromWindow() && TransferData(true);
}

// OnModified runs on every call, even when the flag does not change, and already sees the new
// value.
void wxModifyClassImpl::SetModified(bool modified) {
  m_modified = modified;
  OnModified();
}
