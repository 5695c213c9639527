// Comparing two files, listing a folder, a terminal and the search tool in
// the pane's folder, and the settings export. Folders whose names a shell
// would take for commands are listed, compared and opened as they are, and
// nothing in their names runs: the programs started are recording scripts
// of the test, which write down the folder and the argument vector they
// were given.
#include <stdlib.h>
#include <sys/stat.h>

#include <wx/checklst.h>
#include <wx/fileconf.h>
#include <wx/fontdlg.h>
#include <wx/radiobut.h>

#include "core/coreutils.h"
#include "panecmds_fixture.h"
#include "helpers/closing_key.h"
#include "helpers/native_dialog_answer.h"
#include "helpers/clipboard.h"
#include "formats/htmldiff.h"
#include "helpers/stdpaths.h"
#include "support/window_picture.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

// The names a shell would act on.
const char* const kHostileNames[] = {"$(touch made-by-dollar)", ";touch made-by-semicolon;",
                                     "`touch made-by-backquote`", "it's \"quoted\" -R",
                                     "a b&c|d>e"};

class PaneCompareTest : public PaneCmdsFixture {
 protected:
  void SetUp() override {
    PaneCmdsFixture::SetUp();
    installed_ = std::make_unique<ScopedService<CViewerServices>>(&viewers_);
    // The recording program, under every name the commands start.
    bin_ = dir_.file("bin");
    mkdir(bin_.c_str(), 0755);
    log_ = dir_.file("record.log");
    const std::string script =
        "#!/bin/sh\n{ printf 'cwd=%s\\n' \"$(pwd -P)\"; for a in \"$@\"; do printf 'arg=%s\\n' "
        "\"$a\"; done; printf 'end\\n'; } >> \"$RECORD_LOG\"\n";
    for (const char* name : {"record", "x-terminal-emulator"}) {
      pvx_test::write_file(bin_ + "/" + name, script);
      chmod((bin_ + "/" + name).c_str(), 0755);
    }
    oldPath_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
    setenv("RECORD_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("RECORD_LOG");
    installed_.reset();
    PaneCmdsFixture::TearDown();
  }

  // The records written so far, each ended by "end", once `count` are there.
  std::vector<std::string> Records(size_t count) {
    std::vector<std::string> records;
    pvx_test::PumpUntil(
        [&] {
          records.clear();
          const std::string text = pvx_test::exists(log_) ? pvx_test::read_file(log_) : "";
          size_t start = 0, end;
          while ((end = text.find("end\n", start)) != std::string::npos) {
            records.push_back(text.substr(start, end - start));
            start = end + 4;
          }
          return records.size() >= count;
        },
        10000);
    return records;
  }

  // No file made by a name anywhere below the test's folder or the home.
  void ExpectNothingRan() {
    for (const std::string& root : {dir_.path(), frames_test::Home().root.path()}) {
      auto [status, out] =
          fileops_test::RunTool("find " + pvx_test::shell_quote(root) + " -name 'made-by-*'");
      EXPECT_EQ(out, "") << root;
    }
  }

  // The pane opened on a new folder of that name that holds "top.txt"
  // (empty) and "sub dir/deep.txt" (three bytes): what the listing lists.
  void OpenFolderToList(const std::string& folder) {
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/sub dir").c_str(), 0755);
    pvx_test::write_file(folder + "/sub dir/deep.txt", "abc");
    pvx_test::write_file(folder + "/top.txt", "");
    Open();
    ASSERT_TRUE(pane_->GoToDirectory(wxString::FromUTF8(folder), nullptr));
    Reread();
  }

  RecordingViewers viewers_;
  std::unique_ptr<ScopedService<CViewerServices>> installed_;
  std::string bin_, log_, oldPath_;
};

// For each hostile folder name: the listing shows the folder's files, the
// terminal starts in that folder, the search tool gets the folder as its
// one argument, and the compare tool gets the two files' paths whole.
TEST_F(PaneCompareTest, HostileFolderNamesAreListedComparedAndOpenedAndNothingRuns) {
  COptions* options = module_->m_options;
  options->words[OPT_INT_DIFF] = 0;
  options->tools[TOOL_SEARCH].enable = 1;
  options->tools[TOOL_SEARCH].path = wxString::FromUTF8(bin_ + "/record");
  options->tools[TOOL_SEARCH].parameters = "%1";
  options->tools[TOOL_FILE_COMPARE].enable = 1;
  options->tools[TOOL_FILE_COMPARE].path = wxString::FromUTF8(bin_ + "/record");
  options->tools[TOOL_FILE_COMPARE].parameters = "--left \"%1\" --right %2";
  for (const char* name : kHostileNames) {
    const std::string folder = L(name);
    mkdir(folder.c_str(), 0755);
    pvx_test::write_file(folder + "/inside one.txt", "one\n");
    pvx_test::write_file(folder + "/inside two.txt", "two\n");
  }
  Open();
  size_t records = 0;
  for (const char* name : kHostileNames) {
    SCOPED_TRACE(name);
    const std::string folder = L(name);
    ASSERT_TRUE(pane_->GoToDirectory(wxString::FromUTF8(folder), nullptr));
    Reread();

    // The listing proposes the folder as one quoted word and lists it.
    viewers_.texts.clear();
    wxString proposed;
    {
      DialogDriver driver;
      driver.Then([&](wxDialog* dialog) {
        proposed = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->GetValue();
        PressButton(dialog, wxID_OK);
      });
      ASSERT_TRUE(Enabled("dir"));
      Command("dir");
      ASSERT_EQ(driver.shown, 1);
    }
    EXPECT_TRUE(proposed.StartsWith("find ")) << proposed;
    ASSERT_EQ(viewers_.texts.size(), 1u);
    EXPECT_NE(viewers_.texts[0].find("inside one.txt"), std::string::npos) << viewers_.texts[0];
    EXPECT_NE(viewers_.texts[0].find("inside two.txt"), std::string::npos);

    Command("dir_cmd");
    std::vector<std::string> got = Records(++records);
    ASSERT_EQ(got.size(), records);
    EXPECT_EQ(got.back().substr(0, got.back().find('\n')), "cwd=" + folder);

    Command("cmd_find");
    got = Records(++records);
    ASSERT_EQ(got.size(), records);
    EXPECT_NE(got.back().find("\narg=" + folder + "\n"), std::string::npos) << got.back();
    EXPECT_EQ(std::count(got.back().begin(), got.back().end(), '\n'), 2);  // cwd and one argument

    Mark({"inside one.txt", "inside two.txt"});
    ASSERT_TRUE(Enabled("cmp_file"));
    {
      DialogDriver driver;
      driver.Then(fileops_test::Press(wxID_OK));
      Command("cmp_file");
      EXPECT_EQ(driver.shown, 1);
    }
    got = Records(++records);
    ASSERT_EQ(got.size(), records);
    const std::string args = got.back().substr(got.back().find('\n') + 1);
    EXPECT_EQ(args, "arg=--left\narg=" + folder + "/inside one.txt\narg=--right\narg=" + folder +
                        "/inside two.txt\n");
  }
  ExpectNothingRan();
}

// The compare command takes two files here, or one here and one in the
// other pane; identical texts give "No differences found" with the internal
// comparison on; with different files and no compare tool the options open
// at the tools page.
TEST_F(PaneCompareTest, CompareFilesChoosesItsSidesAndItsTool) {
  pvx_test::write_file(L("same1.txt"), "same text\n");
  pvx_test::write_file(L("same2.txt"), "same text\n");
  pvx_test::write_file(L("other.txt"), "other text\n");
  pvx_test::write_file(R("right.txt"), "right text\n");
  mkdir(L("dir").c_str(), 0755);
  COptions* options = module_->m_options;
  options->words[OPT_INT_DIFF] = 1;
  options->tools[TOOL_FILE_COMPARE].enable = 0;
  Open();
  CPane* right = pane_->GetOtherPane();

  Mark({"same1.txt", "same2.txt"});
  wxString first, second;
  {
    DialogDriver driver;
    std::vector<wxString> boxes;
    driver.Then([&](wxDialog* dialog) {
      first = dynamic_cast<wxComboBox*>(dialog->FindWindow("combo0"))->GetValue();
      second = dynamic_cast<wxComboBox*>(dialog->FindWindow("combo1"))->GetValue();
      PressButton(dialog, wxID_OK);
    });
    PressOnEach(driver, &boxes);
    Command("cmp_file");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No differences found");
  }
  EXPECT_EQ(first, wxString::FromUTF8(L("same1.txt")));
  EXPECT_EQ(second, wxString::FromUTF8(L("same2.txt")));

  // One here and one marked in the other pane: those two. Texts that
  // differ make the compare page, which opens in the browser.
  Mark({"other.txt"});
  right->SetAllMarks(false);
  ASSERT_TRUE(right->SelectItemByName("right.txt"));
  {
    std::vector<wxString> pages;
    SetComparePageOpener([&pages](const wxString& page) {
      pages.push_back(page);
      return true;
    });
    DialogDriver driver;
    std::vector<wxString> boxes;
    driver.Then([&](wxDialog* dialog) { PressButton(dialog, wxID_OK); });
    PressOnEach(driver, &boxes);
    Command("cmp_file");
    SetComparePageOpener(PageOpener());
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].EndsWith("/diff.html")) << pages[0];
    const std::string html = pvx_test::read_file(pages[0].utf8_string());
    for (const std::string& text :
         {L("other.txt"), R("right.txt"), std::string("other text"), std::string("right text")})
      EXPECT_NE(html.find(text), std::string::npos) << text;
  }
  // Without the built-in comparison and without a compare tool the options
  // open at the tools page.
  options->words[OPT_INT_DIFF] = 0;
  {
    frames_test::TopWindowProbe probe(wxID_PREFERENCES);
    DialogDriver driver;
    std::vector<wxString> boxes;
    driver.Then([&](wxDialog* dialog) {
      first = dynamic_cast<wxComboBox*>(dialog->FindWindow("combo0"))->GetValue();
      second = dynamic_cast<wxComboBox*>(dialog->FindWindow("combo1"))->GetValue();
      PressButton(dialog, wxID_OK);
    });
    PressOnEach(driver, &boxes);
    ASSERT_TRUE(Enabled("cmp_file"));
    Command("cmp_file");
    EXPECT_TRUE(boxes.empty());
    pvx_test::PumpUntil([&] { return probe.hits > 0; }, 5000);
    EXPECT_EQ(probe.hits, 1);
  }
  EXPECT_EQ(first, wxString::FromUTF8(L("other.txt")));
  EXPECT_EQ(second, wxString::FromUTF8(R("right.txt")));

  // Three files, or a folder, is no pair.
  Mark({"same1.txt", "same2.txt", "other.txt"});
  EXPECT_FALSE(Enabled("cmp_file"));
  right->SetAllMarks(false);
  Mark({"dir"});
  EXPECT_FALSE(Enabled("cmp_file"));
}

// A file larger than the comparison page takes goes to the compare tool
// when there is one; without one the user is told which file and why, and
// the last page stays as it was.
TEST_F(PaneCompareTest, FilesTooLargeForThePageGoToTheToolOrAreRefusedWithTheReason) {
  std::string large(kComparePageLimit + 1, 'x');
  for (size_t i = 79; i < large.size(); i += 80) large[i] = '\n';
  pvx_test::write_file(L("large.txt"), large);
  pvx_test::write_file(L("small.txt"), "x\n");
  const wxString page =
      MakeFilePath(GetStandardFolder(STD_FOLDER_USER_DATA, true).GetPath(), "diff", "html");
  pvx_test::write_file(page.utf8_string(), "earlier page");
  COptions* options = module_->m_options;
  options->words[OPT_INT_DIFF] = 1;
  options->tools[TOOL_FILE_COMPARE].enable = 0;
  Open();
  Mark({"large.txt", "small.txt"});
  {
    DialogDriver driver;
    std::vector<wxString> boxes;
    driver.Then(fileops_test::Press(wxID_OK));
    PressOnEach(driver, &boxes);
    Command("cmp_file");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Find("16 MiB"), wxNOT_FOUND) << boxes[0];
    EXPECT_NE(boxes[0].Find(wxString::FromUTF8(L("large.txt"))), wxNOT_FOUND) << boxes[0];
    EXPECT_EQ(boxes[0].Find(wxString::FromUTF8(L("small.txt"))), wxNOT_FOUND) << boxes[0];
  }
  EXPECT_EQ(pvx_test::read_file(page.utf8_string()), "earlier page");

  options->tools[TOOL_FILE_COMPARE].enable = 1;
  options->tools[TOOL_FILE_COMPARE].path = wxString::FromUTF8(bin_ + "/record");
  options->tools[TOOL_FILE_COMPARE].parameters = "%1 %2";
  {
    DialogDriver driver;
    std::vector<wxString> boxes;
    driver.Then(fileops_test::Press(wxID_OK));
    PressOnEach(driver, &boxes);
    Command("cmp_file");
    EXPECT_TRUE(boxes.empty());
  }
  const std::vector<std::string> got = Records(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("arg=" + L("large.txt") + "\narg=" + L("small.txt") + "\n"),
            std::string::npos)
      << got[0];
}

// In the compare dialog each side is a path field: a file inside a zip
// compares with one on the disk; a path to nothing is refused with a message
// and the dialog stays open; Escape compares nothing. The dialog's picture
// is kept.
TEST_F(PaneCompareTest, CompareDialogTakesAMemberOfAnArchiveAndRefusesNothing) {
  ASSERT_TRUE(pvx_test::have_tool("zip"));
  pvx_test::write_file(L("same1.txt"), "same text\n");
  pvx_test::write_file(L("same2.txt"), "same text\n");
  ASSERT_EQ(0, pvx_test::run_in(left_,
                                "mkdir -p pack && cp same2.txt pack/inner.txt && "
                                "zip -q -r pack.zip pack")
                   .status);
  COptions* options = module_->m_options;
  options->words[OPT_INT_DIFF] = 1;
  options->tools[TOOL_FILE_COMPARE].enable = 0;
  Open();
  Mark({"same1.txt", "same2.txt"});
  const wxString member = wxString::FromUTF8(L("pack.zip")) + "/pack/inner.txt";

  std::vector<wxString> boxes;
  bool refusedStayedOpen = false, escapeMissed = false;
  {
    // Done with before the next command: a driver left behind would answer
    // the next dialog too.
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* second = dynamic_cast<wxComboBox*>(dialog->FindWindow("combo1"));
      pvx_test::SaveWindowPicture(dialog, "compare.png");
      second->SetValue(wxString::FromUTF8(L("gone.txt")));
      PressButton(dialog, wxID_OK);
      refusedStayedOpen = dialog->IsModal();
      second->SetValue(member);
      PressButton(dialog, wxID_OK);
    });
    PressOnEach(driver, &boxes);
    Command("cmp_file");
  }
  EXPECT_TRUE(refusedStayedOpen);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[0].StartsWith("Bad path")) << boxes[0];
  EXPECT_EQ(boxes[1], "No differences found");

  DialogDriver escape;
  escape.Then([&](wxDialog* dialog) {
    dialog->FindWindow("combo0")->SetFocus();
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &escapeMissed);
  });
  // Any other dialog is a fault: it is named and closed.
  wxString unexpected;
  escape.Then([&](wxDialog* dialog) {
    unexpected = wxString(dialog->GetClassInfo()->GetClassName()) + " " + dialog->GetTitle() + " " +
                 BoxText(dialog);
    dialog->EndModal(wxID_CANCEL);
  });
  Command("cmp_file");
  EXPECT_EQ(unexpected, "");
  EXPECT_EQ(escape.shown, 1);
  EXPECT_FALSE(escapeMissed);
}

// The settings export proposes the application's name and today's date in
// the pane's folder and writes the settings there as a profile file. (The
// toolkit's file dialog between the two cannot be shown on the test
// display: GTK aborts when it cannot load its icons there.)
TEST_F(PaneCompareTest, SettingsExportWritesAProfileFile) {
  Open();
  ASSERT_TRUE(Enabled("save_config"));
  const wxString proposed = ProposedSettingsFile(pane_);
  EXPECT_EQ(proposed, wxString::FromUTF8(left_) + "/" + GetAppName() + "-" +
                          wxDateTime::Today().Format("%Y-%m-%d"));
  module_->m_options->copyBuffer = 1234;
  const std::string written = L("exported.ini");
  ASSERT_TRUE(WriteSettingsFile(wxString::FromUTF8(written)));
  wxFileConfig saved(wxString(), wxString(), wxString::FromUTF8(written), wxString(),
                     wxCONFIG_USE_LOCAL_FILE);
  EXPECT_GT(saved.GetNumberOfGroups(), 0u);
  EXPECT_NE(pvx_test::read_file(written).find("1234"), std::string::npos);
  // A folder that cannot be written is a failure, not a silent success.
  EXPECT_FALSE(WriteSettingsFile(wxString::FromUTF8(L("missing/folder/exported.ini"))));
}

// "Save Clipboard As" proposes Clipboard.txt (a picture: Clipboard
// image.png) in the pane's folder, writes the text or the picture whole and
// in place of an older file, refuses a folder that is not there without
// leaving anything behind, and says "Failed" when the clipboard holds
// nothing. (The file dialog between them cannot be shown here, see above.)
TEST_F(PaneCompareTest, ClipboardSaveWritesTextOrPictureOrSaysFailed) {
  Open();
  EXPECT_EQ(ProposedClipboardFile(pane_, false), wxString::FromUTF8(L("Clipboard.txt")));
  EXPECT_EQ(ProposedClipboardFile(pane_, true), wxString::FromUTF8(L("Clipboard image.png")));

  const wxString text = wxString::FromUTF8("first line\nzweite Zeile \xc3\xbc\n");
  pvx_test::write_file(L("clip.txt"), "an older and longer text that goes\n");
  ASSERT_TRUE(WriteClipboardText(text, wxString::FromUTF8(L("clip.txt"))));
  EXPECT_EQ(pvx_test::read_file(L("clip.txt")), "first line\nzweite Zeile \xc3\xbc\n");
  EXPECT_FALSE(WriteClipboardText(text, wxString::FromUTF8(L("missing/clip.txt"))));
  EXPECT_FALSE(pvx_test::exists(L("missing")));

  wxImage picture(3, 2);
  picture.SetRGB(wxRect(0, 0, 3, 2), 200, 10, 10);
  ASSERT_TRUE(WriteClipboardImage(picture, wxString::FromUTF8(L("pic.png"))));
  EXPECT_EQ(pvx_test::read_file(L("pic.png")).substr(0, 4), "\x89PNG");
  ASSERT_TRUE(WriteClipboardImage(picture, wxString::FromUTF8(L("pic.bmp"))));
  EXPECT_EQ(pvx_test::read_file(L("pic.bmp")).substr(0, 2), "BM");
  wxImage back(wxString::FromUTF8(L("pic.png")));
  ASSERT_TRUE(back.IsOk());
  EXPECT_EQ(back.GetWidth(), 3);
  EXPECT_EQ(back.GetRed(1, 1), 200);

  ASSERT_TRUE(ClearClipboard());
  DialogDriver driver;
  std::vector<wxString> boxes;
  PressOnEach(driver, &boxes);
  Command(wxID_SAVEAS);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Failed");
}

// The listing's own text tree and XML form need no program: the chosen kind
// and switches are kept for the next run, the tree holds the sub-folder's
// files, and a hostile folder name is only a name in either form.
TEST_F(PaneCompareTest, FolderListingAsTextTreeOrXml) {
  const std::string folder = L(kHostileNames[0]);
  ASSERT_NO_FATAL_FAILURE(OpenFolderToList(folder));
  auto run = [&](const char* radio) {
    viewers_.texts.clear();
    viewers_.titles.clear();
    DialogDriver driver;
    driver.Then([radio](wxDialog* dialog) {
      if (radio) {
        auto* button = dynamic_cast<wxRadioButton*>(dialog->FindWindow(radio));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsEnabled());
        button->SetValue(true);
        // Recursive and files, without the times.
        auto* check = dynamic_cast<wxCheckListBox*>(dialog->FindWindow("check"));
        ASSERT_NE(check, nullptr);
        for (unsigned i = 0; i < 3; ++i) check->Check(i, i != 2);
      }
      PressButton(dialog, wxID_OK);
    });
    Command("dir");
    EXPECT_EQ(driver.shown, 1);
  };
  run("radio1");
  ASSERT_EQ(viewers_.texts.size(), 1u);
  EXPECT_EQ(viewers_.titles[0], "dir.txt");
  EXPECT_EQ(viewers_.texts[0], folder + "\n  sub dir/\n    deep.txt  3\n  top.txt  0\n");
  // The kind is remembered: the next run lists the same way.
  run(nullptr);
  ASSERT_EQ(viewers_.texts.size(), 1u);
  EXPECT_EQ(viewers_.titles[0], "dir.txt");
  EXPECT_NE(viewers_.texts[0].find("deep.txt"), std::string::npos);
  run("radio2");
  ASSERT_EQ(viewers_.texts.size(), 1u);
  EXPECT_EQ(viewers_.titles[0], "dir.xml");
  EXPECT_NE(viewers_.texts[0].find("<folder name=\"sub dir\""), std::string::npos)
      << viewers_.texts[0];
  EXPECT_NE(viewers_.texts[0].find("path=\"" + folder + "\""), std::string::npos);
  run("radio0");
  ExpectNothingRan();
}

// The listing command follows the "Recursive" and "Show files" boxes as the
// user ticks them with the keyboard, and what it lists changes with them;
// a folder whose name reads like those switches is only a name.
TEST_F(PaneCompareTest, TheListingCommandFollowsTheBoxes) {
  const std::string folder = L("x -type d -maxdepth 1 -ls");
  ASSERT_NO_FATAL_FAILURE(OpenFolderToList(folder));
  const wxString start = "find " + QuoteWord(wxString::FromUTF8(folder));
  const struct {
    bool recursive, files;
    const char* switches;
    bool top, sub, deep;
  } cases[] = {
      {true, true, "", true, true, true},
      {true, false, " -type d", false, true, false},
      {false, true, " -maxdepth 1", true, true, false},
      {false, false, " -maxdepth 1 -type d", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.switches));
    viewers_.texts.clear();
    wxString command;
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* radio = dynamic_cast<wxRadioButton*>(dialog->FindWindow("radio0"));
      auto* check = dynamic_cast<wxCheckListBox*>(dialog->FindWindow("check"));
      ASSERT_TRUE(radio && check);
      radio->SetValue(true);
      // Space on an item of the list ticks or clears it, as a user does.
      const bool wanted[2] = {c.recursive, c.files};
      check->SetFocus();
      for (unsigned i = 0; i < 2; ++i) {
        if (check->IsChecked(i) == wanted[i]) continue;
        // The list's cursor goes to the item with Home and Down.
        pvx_test::PressKey(WXK_HOME);
        for (unsigned down = 0; down < i; ++down) pvx_test::PressKey(WXK_DOWN);
        pvx_test::PressKey(WXK_SPACE);
        pvx_test::PumpUntil([&] { return check->IsChecked(i) == wanted[i]; });
      }
      command = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"))->GetValue();
      PressButton(dialog, wxID_OK);
    });
    Command("dir");
    ASSERT_EQ(driver.shown, 1);
    EXPECT_EQ(command, start + c.switches + " -exec ls -ld {} +");
    ASSERT_EQ(viewers_.texts.size(), 1u);
    const std::string& listed = viewers_.texts[0];
    EXPECT_EQ(listed.find("/top.txt") != std::string::npos, c.top) << listed;
    EXPECT_EQ(listed.find("/sub dir") != std::string::npos, c.sub) << listed;
    EXPECT_EQ(listed.find("/deep.txt") != std::string::npos, c.deep) << listed;
  }
}

// With the command output an emptied command holds OK back and cannot be
// run; a tree output needs no command, so OK comes back; the command field
// is for the command output alone. Escape then runs nothing.
TEST_F(PaneCompareTest, AnEmptyListingCommandHoldsOkBack) {
  Open();
  struct State {
    bool ok, field;
  };
  std::vector<State> seen;
  bool missed = false;
  DialogDriver driver;
  driver.Then([&](wxDialog* dialog) {
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("edit"));
    ASSERT_NE(field, nullptr);
    auto look = [&] {
      dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
      seen.push_back({dialog->FindWindow(wxID_OK)->IsEnabled(), field->IsEnabled()});
    };
    dynamic_cast<wxRadioButton*>(dialog->FindWindow("radio0"))->SetValue(true);
    look();
    field->SetFocus();
    field->SelectAll();
    pvx_test::PressKey(WXK_DELETE);
    pvx_test::PumpUntil([&] { return field->GetValue().empty(); });
    look();
    // As a click on it would, the tree output takes the focus too.
    auto* tree = dynamic_cast<wxRadioButton*>(dialog->FindWindow("radio1"));
    tree->SetFocus();
    tree->SetValue(true);
    look();
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
  });
  viewers_.texts.clear();
  Command("dir");
  ASSERT_EQ(driver.shown, 1);
  EXPECT_FALSE(missed) << "Escape did not end it";
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].ok && seen[0].field) << "a command as proposed";
  EXPECT_FALSE(seen[1].ok) << "an empty command";
  EXPECT_TRUE(seen[1].field);
  EXPECT_TRUE(seen[2].ok) << "a tree output";
  EXPECT_FALSE(seen[2].field);
  EXPECT_TRUE(viewers_.texts.empty());
}

// "Open With..." is offered for a file under the cursor only, never for a
// folder or ".."; "Font" sets the panes' font from the font dialog.
TEST_F(PaneCompareTest, OpenWithIsForFilesAndFontSetsThePanesFont) {
  pvx_test::write_file(L("plain.txt"), "x\n");
  mkdir(L("folder").c_str(), 0755);
  Open();
  struct Case {
    const char* name;
    bool enabled;
  } cases[] = {{"plain.txt", true}, {"folder", false}, {"..", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(pane_->SelectItemByName(c.name)) << c.name;
    EXPECT_EQ(Enabled("file_associate"), c.enabled) << c.name;
  }

  ASSERT_TRUE(Enabled("font"));
  const wxFont chosen(wxFontInfo(17).Family(wxFONTFAMILY_TELETYPE).Bold());
  {
    pvx_test::DialogAnswer answer(wxID_OK, [&](wxDialog* dialog) {
      auto* fonts = dynamic_cast<wxFontDialog*>(dialog);
      ASSERT_NE(fonts, nullptr);
      fonts->GetFontData().SetChosenFont(chosen);
    });
    Command("font");
    EXPECT_EQ(answer.count, 1);
  }
  EXPECT_EQ(module_->m_options->fonts[FONT_PANE].GetPointSize(), 17);
  EXPECT_EQ(module_->m_options->fonts[FONT_PANE].GetWeight(), wxFONTWEIGHT_BOLD);
}

}  // namespace
