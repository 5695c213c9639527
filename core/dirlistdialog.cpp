// The folder listing dialog: which output, the listing's switches and the
// command line.
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/smalldialogs.h"
#include "helpers/dialogbase.h"
#include "helpers/imageutil.h"
#include "helpers/stocktext.h"

namespace {

// The command's switch for "Recursive".
const wxString kRecursive = " -R";

// The caller fills m_options before the dialog is shown and takes it back after OK. Create has to
// succeed first, because the transfer methods and handlers use the controls without a null check.
class CDirListDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent) {
    if (!wxDialog::Create(parent, wxID_ANY, GetMessageText(249), wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
      return false;
    // Unmasked: the toolkit leaks the mask of an icon made from a bitmap.
    wxIcon icon = MakeUnmaskedIcon(wxArtProvider::GetIcon("wxART_PREFERENCES", "wxART_OTHER_C"));
    if (icon.IsOk()) SetIcon(icon);
    m_panel = wxXmlResource::Get()->LoadPanel(this, "panel_dir");
    if (!m_panel) return false;
    m_command = dynamic_cast<wxTextCtrl*>(m_panel->FindWindow("edit"));
    m_check = dynamic_cast<wxCheckListBox*>(m_panel->FindWindow("check"));
    for (int i = 0; i < 3; ++i) {
      m_radio[i] = dynamic_cast<wxRadioButton*>(m_panel->FindWindow(wxString::Format("radio%d", i)));
      // Message 115 carries the captions as a token list: token 0 labels radio0, token 2 labels
      // radio2.
      if (m_radio[i]) m_radio[i]->SetLabel(GetStringToken(GetMessageText(115, true), i));
    }
    if (!m_command || !m_check || !m_radio[0] || !m_radio[1] || !m_radio[2]) return false;
    m_command->SetMinSize(wxSize(200, -1));
    // A toggled box rewrites the command at once; Skip lets further handlers see the event too.
    m_check->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
      SyncSwitches();
      event.Skip();
    });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
      // With the first output selected, OK needs a command that is not empty; the other two
      // outputs ignore the text.
      const bool command = m_radio[0]->GetValue();
      m_command->Enable(command);
      event.Enable(!command || !m_command->GetValue().empty());
    }, wxID_OK);
    m_focusId = m_command->GetId();
    DoLayout();
    return true;
  }
  wxWindow* GetPanel() override { return m_panel; }

  bool TransferDataToWindow() override {
    if (!CPanelDialog::TransferDataToWindow()) return false;
    // A stored kind outside 0 to 2 falls back to the first button.
    m_radio[m_options.kind >= 0 && m_options.kind < 3 ? m_options.kind : 0]->SetValue(true);
    // Box i shows bit i: flags 5 checks boxes 0 and 2 and clears box 1.
    for (unsigned i = 0; i < 3; ++i) m_check->Check(i, (m_options.flags & (1 << i)) != 0);
    m_command->ChangeValue(m_options.command);
    SyncSwitches();
    return true;
  }

  bool TransferDataFromWindow() override {
    if (!CPanelDialog::TransferDataFromWindow()) return false;
    m_options.command = m_command->GetValue();
    for (int i = 0; i < 3; ++i)
      if (m_radio[i]->GetValue()) m_options.kind = i;
    // Rebuilt from zero, so bits above the three boxes are not carried over.
    m_options.flags = 0;
    for (unsigned i = 0; i < 3; ++i)
      if (m_check->IsChecked(i)) m_options.flags |= 1 << i;
    return true;
  }

  // The command's "Recursive" switch at its end follows its check box;
  // everything else of the text stays as typed (a folder's name may hold
  // the same letters).
  void SyncSwitches() {
    wxString text = m_command->GetValue();
    text.Trim();
    // Taking the switch off before adding it again keeps it from doubling: "ls -R" becomes "ls",
    // then "ls -R" again if the box is checked. The blank is part of the match, so "ls -lR" does
    // not count as ending in the switch.
    if (text.EndsWith(kRecursive)) text.RemoveLast(kRecursive.length());
    text.Trim();
    if (m_check->IsChecked(0)) text += kRecursive;
    m_command->ChangeValue(text);
  }

  FolderListingOptions m_options;

 private:
  wxWindow* m_panel = nullptr;
  wxTextCtrl* m_command = nullptr;
  wxCheckListBox* m_check = nullptr;
  wxRadioButton* m_radio[3] = {nullptr, nullptr, nullptr};
};

}  // namespace

bool ShowDirListDialog(wxWindow* window, FolderListingOptions& options) {
  CDirListDialog dialog;
  dialog.m_options = options;
  if (!dialog.Create(window)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  // Reached only after OK, so a cancelled dialog leaves the caller's options as they were.
  options = dialog.m_options;
  return true;
}
