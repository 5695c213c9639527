// File operations from the panes of a real single-window frame: the left
// pane shows one folder of the test, the right pane another; the pane's
// commands and keys open the operation dialog, which a test confirms as a
// user would, and the questions of the run are answered by pressing their
// buttons.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "archive/archive_drivers.h"
#include "fileops/filedialog.h"
#include "fileops/packing.h"
#include "fileops/register.h"
#include "filesystem/enabled_drivers.h"
#include "frames_fixture.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "support/source_tree.h"

namespace fileops_test {

using frames_test::Pump;
using pvx_test::DialogDriver;
using pvx_test::PressButton;

using Tree = std::map<std::string, std::string>;

// Every file below the folder by relative path, with its bytes; folders as
// "name/" with no bytes.
inline Tree ReadTree(const std::string& root) {
  const auto files = pvx_test::read_tree(root);
  return Tree(files.begin(), files.end());
}

// Runs a peer tool's command line on absolute paths; its exit status and
// everything it printed.
inline std::pair<int, std::string> RunTool(const std::string& command) {
  pvx_test::RunResult result = pvx_test::run_in("/", command);
  return {result.status, result.out + result.err};
}

// The operation dialog is confirmed with its target as shown (or the given
// text).
inline DialogDriver::Action Confirm(const wxString& target = wxString()) {
  return [target](wxDialog* dialog) {
    if (!target.empty()) {
      auto* combo = dynamic_cast<wxComboBox*>(dialog->FindWindow("combobox"));
      if (combo) combo->SetValue(target);
    }
    PressButton(dialog, wxID_OK);
  };
}

inline DialogDriver::Action Press(int id) {
  return [id](wxDialog* dialog) {
    if (!PressButton(dialog, id)) dialog->EndModal(wxID_CANCEL);
  };
}

// Chooses the archive type on the pack page as a click on the format
// choice does.
inline void ChooseType(wxDialog* dialog, int type) {
  auto* radio = dynamic_cast<wxRadioBox*>(dialog->FindWindow("radio"));
  ASSERT_NE(radio, nullptr);
  radio->SetSelection(type);
  wxCommandEvent event(wxEVT_RADIOBOX, radio->GetId());
  event.SetInt(type);
  event.SetEventObject(radio);
  radio->GetEventHandler()->ProcessEvent(event);
}

// Chooses the archive type on the pack page, types the password when one
// is given and the target, then confirms; the target's extension has
// followed the type.
inline DialogDriver::Action Pack(int type, const wxString& target,
                                 const wxString& password = wxString()) {
  return [=](wxDialog* dialog) {
    ChooseType(dialog, type);
    if (!password.empty()) {
      auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit0"));
      ASSERT_NE(field, nullptr);
      field->SetValue(password);
    }
    auto* combo = dynamic_cast<wxComboBox*>(dialog->FindWindow("combobox"));
    ASSERT_NE(combo, nullptr);
    // The type's extension follows the choice.
    EXPECT_TRUE(combo->GetValue().EndsWith(wxString(".") + GetArchiveTypeExtension(type)))
        << combo->GetValue();
    combo->SetValue(target);
    PressButton(dialog, wxID_OK);
  };
}

// Once a failed run has put the operation dialog back into its option view
// (its OK button enabled again), closes it with Cancel.
inline void CloseOptionViewLater(wxWindow* dialog) {
  auto* timer = new wxTimer;
  timer->Bind(wxEVT_TIMER, [dialog, timer](wxTimerEvent&) {
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    auto* file = dynamic_cast<CFileDialog*>(dialog);
    if (ok && ok->IsEnabled() && file && !file->GetRun()) {
      timer->Stop();
      wxTheApp->CallAfter([timer] { delete timer; });
      PressButton(dialog, wxID_CANCEL);
    }
  });
  timer->Start(20);
}

// Presses the button of a question, and then closes the operation dialog
// (the question's parent) once the run has failed.
inline DialogDriver::Action PressThenClose(int id) {
  return [id](wxDialog* dialog) {
    wxWindow* owner = dialog->GetParent();
    PressButton(dialog, id);
    if (owner) CloseOptionViewLater(owner);
  };
}

// While it lives the process writes files of at most `bytes` (SIGXFSZ
// ignored): a longer write fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, handler_);
  }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  void (*handler_)(int) = nullptr;
  bool ok_ = false;
};

class FileOpsTest : public frames_test::FramesTest {
 protected:
  static void SetUpTestSuite() {
    FramesTest::SetUpTestSuite();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/fileops.xrc"));
    RegisterFileOps();
    archive_register_drivers();
    for (int row : {VFS_ROW_ZIP, VFS_ROW_TAR, VFS_ROW_GZIP, VFS_ROW_BZIP})
      EnableDriver(g_vfsDrivers[row].type);
  }

  void SetUp() override {
    FramesTest::SetUp();
    left_ = dir_.file("left");
    right_ = dir_.file("right");
    mkdir(left_.c_str(), 0755);
    mkdir(right_.c_str(), 0755);
    config_->Write("/Left/dir", wxString::FromUTF8(left_) + "|");
    config_->Write("/Right/dir", wxString::FromUTF8(right_) + "|");
    module_->m_options->words[OPT_CONFIRM_DELETE] = 1;
  }

  // The frame with the left pane active, both panes read anew.
  CPane* Open() {
    frame_ = MakeSdi();
    pane_ = ActivateLeft(frame_);
    EXPECT_NE(pane_, nullptr);
    pvx_test::PumpUntil([this] { return pane_->HasHadFirstIdle(); });
    Reread();
    return pane_;
  }

  void Reread() {
    pane_->Reread(true);
    if (pane_->GetOtherPane()) pane_->GetOtherPane()->Reread(true);
  }

  // Marks the entries of the active pane by name (none: the cursor's).
  void Mark(const std::vector<std::string>& names) {
    pane_->SetAllMarks(false);
    CListViewImpl* list = pane_->GetListView();
    ASSERT_NE(list, nullptr);
    for (const std::string& name : names) {
      ASSERT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(name))) << name;
      list->SetMark(pane_->GetCurrentRow(), true);
    }
  }

  bool Command(const char* name) { return Command(XRCID(name)); }
  bool Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame_);
    bool handled = frame_->GetEventHandler()->ProcessEvent(event);
    Pump();
    return handled;
  }

  // A key typed into the window that has the focus, as the user types it;
  // returns once what it started has run.
  void Key(int code) {
    pvx_test::PressKey(code);
    Pump();
  }

  // Makes the pane the active one with the keyboard focus in its list.
  void Focus(CPane* pane) {
    if (pane->GetView()) pane->GetView()->Activate(true);
    pane_ = pane;
    pane->GetListView()->SetFocus();
    // The display hands the focus over in its own time; a key pressed before
    // it arrives goes to whatever had it.
    pvx_test::PumpUntil([pane] { return wxWindow::FindFocus() == pane->GetListView(); });
    Pump();
  }

  std::string L(const std::string& name) const { return left_ + "/" + name; }
  std::string R(const std::string& name) const { return right_ + "/" + name; }

  std::string left_, right_;
  CSDIFrame* frame_ = nullptr;
  CPane* pane_ = nullptr;
};

}  // namespace fileops_test
