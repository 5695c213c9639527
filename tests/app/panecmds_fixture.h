// The pane's small file commands on a real single-window frame: the left
// pane shows a folder of the test, the right pane another; commands go in
// by key or through the frame as a menu would send them, and the dialogs
// they open are answered by the test.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "fileops_fixture.h"
#include "core/services.h"
#include "panes/panecaption.h"
#include "panes/panecommands.h"
#include "panes/register.h"

namespace panecmds_test {

using fileops_test::Tree;
using pvx_test::DialogDriver;
using pvx_test::PressButton;

// The text documents the commands open, as the viewer framework got them.
class RecordingViewers : public CViewerServices {
 public:
  wxDocument* OpenFileInViewer(CTwoPaneHost*, CFileSystemDir*, const wxString& path,
                               std::unique_ptr<wxInputStream>& stream, const wxArrayString&, bool,
                               int, int*) override {
    std::string text;
    char buffer[4096];
    while (stream) {
      const size_t n = stream->Read(buffer, sizeof buffer).LastRead();
      if (n == 0) break;
      text.append(buffer, n);
    }
    titles.push_back(path);
    texts.push_back(text);
    return nullptr;
  }
  std::vector<wxString> titles;
  std::vector<std::string> texts;
};

class PaneCmdsFixture : public fileops_test::FileOpsTest {
 protected:
  static void SetUpTestSuite() {
    RegisterPaneXmlHandlers();
    FileOpsTest::SetUpTestSuite();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/cmddialogs.xrc"));
    RegisterPanes();
  }

  // Whether the frame would show the command enabled now.
  bool Enabled(const char* name) { return Enabled(XRCID(name)); }
  bool Enabled(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
    return event.GetSetEnabled() && event.GetEnabled();
  }

  // The names of the marked rows of a pane.
  static std::vector<std::string> Marked(CPane* pane) {
    std::vector<long> rows;
    pane->GetMarkedRows(rows);
    std::vector<std::string> names;
    for (long row : rows) {
      wxString name;
      pane->GetItemName(row, name, false, false);
      names.push_back(name.ToStdString(wxConvUTF8));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static time_t MTime(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
  }
};

// Sets the dialog's text or combo field of that name, then presses OK.
inline DialogDriver::Action Fill(const char* field, const wxString& value) {
  return [field, value](wxDialog* dialog) {
    wxWindow* window = dialog->FindWindow(field);
    if (auto* combo = dynamic_cast<wxComboBox*>(window)) combo->SetValue(value);
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) text->SetValue(value);
    PressButton(dialog, wxID_OK);
  };
}

// The program's own message box (not the toolkit's): its text, or empty for
// another dialog.
inline wxString BoxText(wxDialog* dialog) {
  auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow("text"));
  return text && dialog->GetName() != "dialog" ? text->GetLabel() : wxString();
}

// Presses the button on every dialog shown, at most `count` of them; the
// texts of the message boxes among them go to texts.
inline void PressOnEach(DialogDriver& driver, std::vector<wxString>* texts, int id = wxID_OK,
                        int count = 8) {
  for (int i = 0; i < count; ++i) {
    driver.Then([texts, id](wxDialog* dialog) {
      const wxString text = BoxText(dialog);
      if (!text.empty() && texts) texts->push_back(text);
      if (!PressButton(dialog, id)) dialog->EndModal(wxID_CANCEL);
    });
  }
}

}  // namespace panecmds_test
