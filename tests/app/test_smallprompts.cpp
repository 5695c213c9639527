// The small questions as a user meets them: "Not an archive" with its
// "Always show this dialog" box (switched off, it is not shown again), and
// "Search the Program Path..." finding a program along PATH, saying when a
// name is not there, and ending on Cancel; the volume label's prompt; the
// known folders' commands.
#include <stdlib.h>

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "core/drives.h"
#include "core/eject.h"
#include "core/options.h"
#include "helpers/xrcutil.h"
#include "helpers/native_dialog_answer.h"
#include "panecmds_fixture.h"
#include "viewers/viewerchoice.h"
#include "support/dialog_texts.h"
#include "support/window_picture.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

class SmallPromptsTest : public PaneCmdsFixture {
 protected:
  // The numbered commands ("menu0" ...) in their ranges, as the program
  // makes them at start.
  static void SetUpTestSuite() {
    ReserveCommandRanges();
    PaneCmdsFixture::SetUpTestSuite();
  }
};

// Ctrl+PageDown on a file that is no archive says so in a box the user can
// switch off; the choice is the "EnableArchive" confirmation.
TEST_F(SmallPromptsTest, NotAnArchiveCanBeSwitchedOff) {
  pvx_test::write_file(L("plain.txt"), "not an archive\n");
  pvx_test::write_file(L("other.txt"), "not one either\n");
  COptions* options = module_->m_options;
  options->words[OPT_CONFIRM_ARCHIVE] = 1;
  Open();
  // A file is asked about once: once known not to be an archive, the key
  // is off for it.
  auto ctrlPageDown = [&](const char* name) {
    ASSERT_TRUE(pane_->SelectItemByName(name));
    Focus(pane_);
    pvx_test::PressKey(WXK_PAGEDOWN, wxMOD_CONTROL);
    frames_test::Pump();
  };

  DialogDriver driver;
  wxString text, checkLabel;
  bool checked = false;
  driver.Then([&](wxDialog* box) {
    text = BoxText(box);
    auto* check = dynamic_cast<wxCheckBox*>(box->FindWindow("check"));
    ASSERT_NE(check, nullptr);
    checkLabel = check->GetLabel();
    checked = check->GetValue();
    pvx_test::SaveWindowPicture(box, "not-an-archive.png");
    check->SetValue(false);
    PressButton(box, wxID_OK);
  });
  ctrlPageDown("plain.txt");
  EXPECT_EQ(driver.shown, 1);
  EXPECT_EQ(text, "Not an archive");
  EXPECT_EQ(checkLabel, "&Always show this dialog");
  EXPECT_TRUE(checked);
  EXPECT_EQ(options->words[OPT_CONFIRM_ARCHIVE], 0);
  // Switched off: nothing is shown, and the pane stays where it is.
  const wxString folder = pane_->GetDirectoryPath();
  ctrlPageDown("other.txt");
  EXPECT_EQ(driver.shown, 1);
  EXPECT_EQ(pane_->GetDirectoryPath(), folder);
}

// The search finds a program of PATH and shows its full path under "File
// found:"; a name that is nowhere is said, OK asks again and Cancel ends.
TEST_F(SmallPromptsTest, SearchProgramPathFindsAndSaysNotFound) {
  const std::string bin = dir_.file("bin");
  mkdir(bin.c_str(), 0755);
  pvx_test::write_file(bin + "/pvx-probe-tool", "#!/bin/sh\n");
  chmod((bin + "/pvx-probe-tool").c_str(), 0755);
  // A file without the execute bit is no program.
  pvx_test::write_file(bin + "/pvx-probe-data", "data\n");
  const char* oldPath = getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", ("/nonexistent:" + bin).c_str(), 1);
  Open();

  DialogDriver driver;
  std::vector<wxString> prompts, values;
  auto ask = [&](const char* typed, int button) {
    driver.Then([&, typed, button](wxDialog* dialog) {
      auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
      ASSERT_NE(entry, nullptr);
      prompts.push_back(pvx_test::LabelsOf(dialog).Trim());
      values.push_back(entry->GetValue());
      if (typed) entry->SetValue(typed);
      PressButton(dialog, button);
    });
  };
  std::vector<wxString> boxes;
  ask("pvx-probe-tool", wxID_OK);
  ask("pvx-probe-data", wxID_OK);
  driver.Then([&](wxDialog* box) {
    boxes.push_back(BoxText(box));
    PressButton(box, wxID_OK);
  });
  ask(nullptr, wxID_CANCEL);
  Command("cmd_find_path");
  setenv("PATH", savedPath.c_str(), 1);

  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[0], "Search path for file:");
  EXPECT_EQ(prompts[1], "File found:");
  EXPECT_EQ(values[1], wxString::FromUTF8(bin + "/pvx-probe-tool"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "pvx-probe-data not found");
  // After a miss the first prompt comes back with the name to mend.
  EXPECT_EQ(prompts[2], "Search path for file:");
  EXPECT_EQ(values[2], "pvx-probe-data");
}

struct LabelRequest {
  wxString root, label;
};
std::vector<LabelRequest>& LabelRequests() {
  static std::vector<LabelRequest> requests;
  return requests;
}
// The desktop's disk service stands in here: no test relabels a disk of
// the machine.
bool RecordLabel(const wxString& root, const wxString& label, wxString* error) {
  LabelRequests().push_back({root, label});
  if (label == "REFUSED") {
    *error = "not authorized";
    return false;
  }
  return true;
}

// The volume label's command asks for the new label under "New label:";
// Cancel changes nothing, OK hands the label to the disk service for the
// volume holding the pane's folder, and a refusal is said with its reason.
TEST_F(SmallPromptsTest, VolumeLabelAsksAndSaysARefusal) {
  SetVolumeLabelSetter(RecordLabel);
  LabelRequests().clear();
  Open();
  // The volume the pane's folder lies on.
  wxString root;
  for (const DriveInfo& drive : GetDrives()) {
    const wxString& r = drive.root;
    const wxString path = wxString::FromUTF8(left_);
    if ((r == "/" || path.StartsWith(r + "/")) && r.length() > root.length() &&
        !(drive.flags & DRIVE_IMAGE))
      root = r;
  }
  ASSERT_FALSE(root.empty());
  ASSERT_TRUE(Enabled("disk_label"));

  DialogDriver driver;
  std::vector<wxString> prompts, boxes;
  auto answer = [&](const char* typed, int button) {
    driver.Then([&, typed, button](wxDialog* dialog) {
      auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
      ASSERT_NE(entry, nullptr);
      prompts.push_back(pvx_test::LabelsOf(dialog).Trim());
      if (typed) entry->SetValue(typed);
      PressButton(dialog, button);
    });
  };
  answer("IGNORED", wxID_CANCEL);
  answer("BACKUP", wxID_OK);
  answer("REFUSED", wxID_OK);
  driver.Then([&](wxDialog* box) {
    boxes.push_back(BoxText(box));
    PressButton(box, wxID_OK);
  });
  for (int i = 0; i < 3; ++i) Command("disk_label");
  SetVolumeLabelSetter(nullptr);
  EXPECT_EQ(driver.shown, 4);
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[0], "New label:");
  ASSERT_EQ(LabelRequests().size(), 2u);
  EXPECT_EQ(LabelRequests()[0].root, root);
  EXPECT_EQ(LabelRequests()[0].label, "BACKUP");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Failed to change label:\nnot authorized");
}

// Inside an archive there is no volume of its own to label: the command is
// off there, and nothing asks for a label.
TEST_F(SmallPromptsTest, VolumeLabelIsOffInsideAnArchive) {
  ASSERT_TRUE(pvx_test::have_tool("zip"));
  pvx_test::write_file(L("member.txt"), "in the archive\n");
  ASSERT_EQ(
      fileops_test::RunTool("cd " + pvx_test::shell_quote(left_) + " && zip -q box.zip member.txt")
          .first,
      0);
  Open();
  EXPECT_TRUE(Enabled("disk_label"));
  ASSERT_TRUE(pane_->SelectItemByName("box.zip"));
  Focus(pane_);
  pvx_test::PressKey(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return !pane_->IsDisk() && pane_->GetRowCount() > 1; }));
  EXPECT_FALSE(Enabled("disk_label"));
  pvx_test::DialogAnswer nothing(wxID_CANCEL);
  Command("disk_label");
  EXPECT_EQ(nothing.count, 0);
}

// A known folder this system does not have (the plug-in folder, not set)
// is off rather than a command that does nothing; once it is set, it opens.
// "Downloads" stays on while no download folder is set (it asks for one,
// see the user's-path tests: the toolkit's folder chooser cannot be shown
// in this fixture) and, once one is set, opens it without asking.
TEST_F(SmallPromptsTest, KnownFoldersTheSystemLacksAreOff) {
  COptions* options = module_->m_options;
  options->downloadsFolder.clear();
  options->pluginFolder.clear();
  mkdir(L("web").c_str(), 0755);
  mkdir(L("other").c_str(), 0755);
  Open();
  const int downloads = XrcIdFromPattern("menu%d", 19);
  const int plugins = XrcIdFromPattern("menu%d", 14);
  EXPECT_TRUE(Enabled(downloads));
  EXPECT_FALSE(Enabled(plugins));
  options->pluginFolder = wxString::FromUTF8(L("other"));
  EXPECT_TRUE(Enabled(plugins));
  Command(plugins);
  EXPECT_TRUE(pvx_test::PumpUntil(
      [&] { return pane_->GetDirectoryPath() == wxString::FromUTF8(L("other")); }));

  options->downloadsFolder = wxString::FromUTF8(L("web"));
  pvx_test::DialogAnswer none(wxID_CANCEL);
  Command(downloads);
  EXPECT_EQ(none.count, 0);
  EXPECT_TRUE(pvx_test::PumpUntil(
      [&] { return pane_->GetDirectoryPath() == wxString::FromUTF8(L("web")); }));
}

// With nothing to choose from, the viewer choice asks nothing and answers
// as a cancel (a question over an empty list would answer "the first").
TEST_F(SmallPromptsTest, TheViewerChoiceAsksNothingOverAnEmptyList) {
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/viewers.xrc")));
  Open();
  pvx_test::DialogAnswer answer(wxID_OK);
  EXPECT_EQ(AskWhichViewer(frame_, wxArrayString(), VIEWER_MODE_VIEW, 0), -1);
  EXPECT_EQ(answer.count, 0);
}

}  // namespace
