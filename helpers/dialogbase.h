// The program's dialog base: standard buttons built from a word of button
// flags (wxOK, wxYES, wxNO, wxAPPLY, wxCANCEL, wxCLOSE) in the platform's
// order, a separator above them, centring and the initial focus; dialogs
// hosting one panel; and the data-transfer and modified-state mix-ins of
// panels and settings pages.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>

// Builds a button sizer for the flags. labels, when not empty, holds the
// labels of OK, Yes, No, Cancel, Close and Apply joined with '|'; otherwise
// the stock labels are used. The last of OK, Yes, No and Close that is made
// becomes the default button. wxCLOSE gives a Close button with the id
// wxID_CANCEL, so that it and Escape end the dialog alike.
wxStdDialogButtonSizer* CreateStdButtonSizer(wxDialog* dialog, int flags,
                                             const wxString& labels = wxString());

// A vertical box sizer for the window, holding child (when given) with
// proportion 1, wxEXPAND and, when border is not 0, wxALL with that border.
wxSizer* SetSizerWithChild(wxWindow* window, wxWindow* child, bool fit, int border);
// Labels the static box of the window's top sizer, which must be a
// wxStaticBoxSizer.
void SetSizerBoxLabel(wxWindow* window, const wxString& text);

class CDialog : public wxDialog {
 public:
  CDialog();

  bool Show(bool show = true) override;
  bool CreateButtons();
  // Appends the separator line (when asked for) and the sizer to the top
  // sizer and fits the dialog; false when the dialog has no top sizer.
  bool AddButtonSizer(wxSizer* sizer);

  int m_buttonFlags = wxOK | wxCANCEL;
  int m_focusId = -1;
  bool m_initialised = false;
  bool m_staticLine = true;

 protected:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnButton(wxCommandEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

class CPanelDialog;

class CPanelDialogBase {
 public:
  virtual ~CPanelDialogBase() = default;
  virtual CPanelDialog* GetDialog() = 0;
  virtual wxWindow* GetPanel() = 0;
};

// A dialog whose content is one panel; data transfer goes to the dialog's
// own validators first, then to the panel.
class CPanelDialog : public CDialog, public CPanelDialogBase {
 public:
  CPanelDialog* GetDialog() override { return this; }
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  // The panel fills the dialog with a 5-pixel border; extra (usually the
  // buttons) is appended below it.
  void DoLayout(wxSizer* extra = nullptr);

 private:
  bool TransferOwnControls(bool fromWindow);
};

class wxTransferData {
 public:
  virtual ~wxTransferData() = default;
  // fromWindow true: controls to record; false: record to controls.
  virtual bool TransferData(bool fromWindow);
};

class wxTransferPanel : public wxPanel, public wxTransferData {
 public:
  wxTransferPanel() = default;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxTransferPanel);
};

class wxModifyClass {
 public:
  virtual ~wxModifyClass() = default;
  virtual void SetModified(bool modified) = 0;
  virtual bool IsModified() = 0;
};

class wxModifyClassImpl : public wxModifyClass {
 public:
  void SetModified(bool modified) override;
  bool IsModified() override { return m_modified; }
  // Called after every SetModified.
  virtual void OnModified() {}

 protected:
  bool m_modified = false;
};
