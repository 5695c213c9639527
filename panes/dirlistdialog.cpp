// The folder listing dialog: which output, the listing's switches and the
// command line.
#include <vector>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/smalldialogs.h"
#include "panes/commanddialogs.h"
#include "helpers/dialogbase.h"
#include "helpers/imageutil.h"
#include "helpers/stocktext.h"

namespace {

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
      m_radio[i] =
          dynamic_cast<wxRadioButton*>(m_panel->FindWindow(wxString::Format("radio%d", i)));
      if (m_radio[i]) m_radio[i]->SetLabel(GetStringToken(GetMessageText(115, true), i));
    }
    if (!m_command || !m_check || !m_radio[0] || !m_radio[1] || !m_radio[2]) return false;
    m_command->SetMinSize(wxSize(200, -1));
    m_check->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
      SyncSwitches();
      event.Skip();
    });
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
          const bool command = m_radio[0]->GetValue();
          m_command->Enable(command);
          event.Enable(!command || !m_command->GetValue().empty());
        },
        wxID_OK);
    m_focusId = m_command->GetId();
    DoLayout();
    return true;
  }
  wxWindow* GetPanel() override { return m_panel; }

  bool TransferDataToWindow() override {
    if (!CPanelDialog::TransferDataToWindow()) return false;
    m_radio[m_options.kind >= 0 && m_options.kind < 3 ? m_options.kind : 0]->SetValue(true);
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
    m_options.flags = 0;
    for (unsigned i = 0; i < 3; ++i)
      if (m_check->IsChecked(i)) m_options.flags |= 1 << i;
    return true;
  }

  void SyncSwitches() {
    m_command->ChangeValue(
        SyncListingSwitches(m_command->GetValue(), m_check->IsChecked(0), m_check->IsChecked(1)));
  }

  FolderListingOptions m_options;

 private:
  wxWindow* m_panel = nullptr;
  wxTextCtrl* m_command = nullptr;
  wxCheckListBox* m_check = nullptr;
  wxRadioButton* m_radio[3] = {nullptr, nullptr, nullptr};
};

}  // namespace

namespace {

struct Word {
  size_t start, end;  // the word as typed, quotes included
  wxString value;     // what the command receives
};

// The words of a command line as the listing command splits it (quotes and
// backslashes as a shell takes them, nothing expanded), each with its place
// in the text, so that a quoted name is never taken for a switch.
std::vector<Word> SplitWords(const wxString& text) {
  std::vector<Word> words;
  size_t i = 0;
  const size_t n = text.length();
  while (i < n) {
    while (i < n && wxIsspace(text[i])) ++i;
    if (i >= n) break;
    Word word{i, i, wxString()};
    while (i < n && !wxIsspace(text[i])) {
      const wxUniChar c = text[i];
      if (c == '\'') {
        for (++i; i < n && text[i] != '\''; ++i) word.value += text[i];
        if (i < n) ++i;
      } else if (c == '"') {
        for (++i; i < n && text[i] != '"'; ++i) {
          if (text[i] == '\\' && i + 1 < n && wxString("\"\\$`").Find(text[i + 1]) != wxNOT_FOUND)
            ++i;
          word.value += text[i];
        }
        if (i < n) ++i;
      } else if (c == '\\' && i + 1 < n) {
        word.value += text[i + 1];
        i += 2;
      } else {
        word.value += c;
        ++i;
      }
    }
    word.end = i;
    words.push_back(word);
  }
  return words;
}

}  // namespace

wxString SyncListingSwitches(const wxString& command, bool recursive, bool showFiles) {
  const std::vector<Word> words = SplitWords(command);
  std::vector<bool> dropped(words.size(), false);
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    const bool depth = words[i].value == "-maxdepth" && words[i + 1].value == "1";
    const bool folders = words[i].value == "-type" && words[i + 1].value == "d";
    if ((depth || folders) && !dropped[i]) dropped[i] = dropped[i + 1] = true;
  }
  // The switches go right after the folders to list, before any test or
  // action the user wrote: an action in front of them would list every
  // entry before the test that leaves out the files.
  size_t place = words.size();
  for (size_t i = 1; i < words.size(); ++i) {
    const wxString& value = words[i].value;
    if (value.StartsWith("-") || value == "(" || value == "!") {
      place = i;
      break;
    }
  }
  wxString switches;
  if (!recursive) switches += " -maxdepth 1";
  if (!showFiles) switches += " -type d";
  wxString text;
  for (size_t i = 0; i <= words.size(); ++i) {
    if (i == place) text += switches;
    if (i == words.size()) break;
    if (dropped[i]) continue;
    if (!text.empty()) text += ' ';
    text += command.Mid(words[i].start, words[i].end - words[i].start);
  }
  return text;
}

bool ShowDirListDialog(wxWindow* window, FolderListingOptions& options) {
  CDirListDialog dialog;
  dialog.m_options = options;
  if (!dialog.Create(window)) return false;
  if (dialog.ShowModal() != wxID_OK) return false;
  options = dialog.m_options;
  return true;
}
