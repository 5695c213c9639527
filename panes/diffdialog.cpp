// The compare dialog: the two files, each in a path field with its file
// chooser and known-folders menu. Each must be an existing file, which may
// lie inside an archive.
#include <memory>

#include <wx/xrc/xmlres.h>

#include "core/filefolderpicker.h"
#include "core/messages.h"
#include "core/smalldialogs.h"
#include "panes/commanddialogs.h"
#include "helpers/dialogbase.h"
#include "helpers/imageutil.h"

namespace {

class CDiffDialog : public CPanelDialog {
 public:
  // The panel's handler chain holds plain pointers to the pickers. They must come off here,
  // because the members are destroyed before the base class takes down the panel. The null checks
  // cover a Create that stopped halfway.
  ~CDiffDialog() override {
    for (auto& picker : m_pickers)
      if (m_panel && picker) m_panel->RemoveEventHandler(picker.get());
  }

  bool Create(wxWindow* parent) {
    if (!wxDialog::Create(parent, wxID_ANY, GetMessageText(268), wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
      return false;
    SetAppIcon(this);
    m_panel = wxXmlResource::Get()->LoadPanel(this, "panel_diff");
    if (!m_panel) return false;
    for (int i = 0; i < 2; ++i) {
      m_pickers[i].reset(new CFileFolderPicker(m_panel));
      CFileFolderPicker& picker = *m_pickers[i];
      picker.m_validator.mode = CFileFolderPicker::MODE_FILE;
      // The control names carry the index: the first picker takes combo0, browse0 and button0, the
      // second combo1, browse1 and button1.
      picker.m_fieldId = XRCID(wxString::Format("combo%d", i));
      picker.m_browseId = XRCID(wxString::Format("browse%d", i));
      picker.m_menuId = XRCID(wxString::Format("button%d", i));
      // The paths are copied here, so m_paths must be filled before Create is called.
      picker.m_value = m_paths[i];
      m_panel->PushEventHandler(&picker);
      picker.Attach();
      if (!picker.GetCombo()) return false;
    }
    m_focusId = m_pickers[0]->GetCombo()->GetId();
    DoLayout();
    return true;
  }
  wxWindow* GetPanel() override { return m_panel; }

  bool TransferDataToWindow() override {
    if (!CPanelDialog::TransferDataToWindow()) return false;
    for (auto& picker : m_pickers)
      if (!picker->TransferDataToWindow()) return false;
    return true;
  }
  // A failure in the second picker leaves m_paths[0] already updated. That does not reach the
  // caller, who gets the paths only after OK.
  bool TransferDataFromWindow() override {
    if (!CPanelDialog::TransferDataFromWindow()) return false;
    for (int i = 0; i < 2; ++i) {
      if (!m_pickers[i]->TransferDataFromWindow()) return false;
      m_paths[i] = m_pickers[i]->m_value;
    }
    return true;
  }

  CFileFolderPicker& GetPicker(int i) { return *m_pickers[i]; }

  wxString m_paths[2];

 private:
  wxWindow* m_panel = nullptr;
  std::unique_ptr<CFileFolderPicker> m_pickers[2];
};

}  // namespace

bool ShowCompareDialog(wxWindow* window, wxString& first, wxString& second, COVFileSystem* folders,
                       wxString* names) {
  CDiffDialog dialog;
  dialog.m_paths[0] = first;
  dialog.m_paths[1] = second;
  if (!dialog.Create(window)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  first = dialog.m_paths[0];
  second = dialog.m_paths[1];
  // The pickers are still alive after the modal loop, so their folders and names can be taken
  // here. When given, folders and names must each point at two elements, in the order of the
  // files.
  for (int i = 0; i < 2; ++i) {
    if (folders) folders[i].MoveFrom(dialog.GetPicker(i).GetFolder());
    if (names) names[i] = dialog.GetPicker(i).m_fileName.GetFullName();
  }
  return true;
}
