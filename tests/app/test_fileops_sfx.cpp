// Packing from the pane into a self-extracting program and through a packer
// plug-in, the way a user does it: the pack command, the format choice, the
// self-extractor's settings dialog with its refusals, and the question asked
// of a file that turns out to be a self-extracting archive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include <wx/radiobox.h>
#include <wx/timer.h>

#include "archive/sfx_block.h"
#include "archive/sfx_build.h"
#include "archive/wcx_plugin.h"
#include "core/browserbuttons.h"
#include "core/filefolderpicker.h"
#include "core/filters.h"
#include "core/messages.h"
#include "fileops/packing.h"
#include "fileops/sfxdialogs.h"
#include "fileops_fixture.h"
#include "support/dialog_texts.h"
#include "support/keyboard_walk.h"
#include "support/source_tree.h"
#include "support/window_picture.h"
#include "helpers/closing_key.h"

PVX_WX_TEST_APP();

using namespace fileops_test;

namespace {

// Answers one of the program's message boxes with OK, keeping its texts.
DialogDriver::Action Answer(wxString* texts) {
  return [texts](wxDialog* dialog) {
    *texts += pvx_test::LabelsOf(dialog);
    PressButton(dialog, wxID_OK);
  };
}

wxTextCtrl* Text(wxWindow* dialog, const char* name) {
  return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(name));
}

wxComboBox* Combo(wxWindow* dialog, const char* name) {
  return dynamic_cast<wxComboBox*>(dialog->FindWindow(name));
}

class FileOpsSfxTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    g_sfxStubPath = pvx_test::built_file("PVX_SFX_STUB");
    // Without the extractor every pack ends in a message no test answers.
    ASSERT_TRUE(!g_sfxStubPath.empty() && pvx_test::exists(g_sfxStubPath))
        << "PVX_SFX_STUB names no self-extractor; run this test through ctest, or set it to the "
           "pvx-sfx program the build made";
    mkdir(L("docs").c_str(), 0755);
    pvx_test::write_file(L("docs/readme.txt"), "read me\n");
    pvx_test::write_file(L("notes.txt"), std::string(100000, 'n'));
    pvx_test::write_file(dir_.file("intro.txt"), "Welcome\r\nto the docs\r\n");
  }

  sfx_layout Layout(const std::string& program) {
    sfx_layout layout;
    const int fd = open(program.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(0, sfx_read_layout(fd, &layout)) << program;
    if (fd >= 0) close(fd);
    return layout;
  }
};

TEST_F(FileOpsSfxTest, PackIntoASelfExtractingProgram) {
  Open();
  Mark({"docs", "notes.txt"});
  DialogDriver driver;
  driver.Then(Pack(ARCHIVE_ZIP_EXE, wxString::FromUTF8(R("docs.zip.exe"))));
  bool checked = false;
  driver.Then([&](wxDialog* dialog) {
    ASSERT_NE(Text(dialog, "edit0"), nullptr);
    ASSERT_NE(Combo(dialog, "combo0"), nullptr);
    pvx_test::SaveWindowPicture(dialog, "self-extractor.png");
    // The title starts empty; OK without one keeps the dialog open.
    EXPECT_TRUE(Text(dialog, "edit0")->GetValue().empty());
    PressButton(dialog, wxID_OK);
    EXPECT_TRUE(dialog->IsShown());
    // So does an intro file that does not exist.
    Text(dialog, "edit0")->SetValue("Docs");
    Combo(dialog, "combo0")->SetValue(wxString::FromUTF8(dir_.file("missing.txt")));
    PressButton(dialog, wxID_OK);
    EXPECT_TRUE(dialog->IsShown());
    Combo(dialog, "combo0")->SetValue(wxString::FromUTF8(dir_.file("intro.txt")));
    Text(dialog, "edit1")->SetValue("~/docs");
    Text(dialog, "edit2")->SetValue("https://example.invalid/docs");
    checked = true;
    PressButton(dialog, wxID_OK);
  });
  wxString refused, badPath;
  driver.Then(Answer(&refused));
  driver.Then(Answer(&badPath));
  Command("file_compress");
  ASSERT_TRUE(checked);
  EXPECT_EQ(driver.shown, 4);
  EXPECT_TRUE(refused.Contains(GetMessageText(161))) << refused;
  // The intro file that does not exist is refused with a message naming it.
  EXPECT_TRUE(badPath.Contains("Bad path")) << badPath;
  EXPECT_TRUE(badPath.Contains("missing.txt")) << badPath;
  EXPECT_TRUE(driver.messages.empty());

  const std::string program = R("docs.zip.exe");
  ASSERT_TRUE(pvx_test::exists(program));
  const sfx_layout layout = Layout(program);
  EXPECT_EQ(layout.settings.name, "Docs");
  EXPECT_EQ(layout.settings.default_path, "~/docs");
  EXPECT_EQ(layout.settings.url, "https://example.invalid/docs");
  EXPECT_EQ(layout.settings.intro, "Welcome\nto the docs\n");
  auto [status, output] = RunTool("unzip -t " + program);
  EXPECT_LE(status, 1) << output;
  EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;
  EXPECT_NE(output.find("docs/readme.txt"), std::string::npos) << output;
  EXPECT_NE(output.find("notes.txt"), std::string::npos) << output;

  // Info-ZIP unpacks the same tree from behind the extractor.
  const std::string out = dir_.file("unpacked");
  auto [ran, text] = RunTool("unzip -q " + program + " -d " + out);
  EXPECT_LE(ran, 1) << text;
  EXPECT_EQ(ReadTree(out), ReadTree(left_));
}

TEST_F(FileOpsSfxTest, TheSettingsStartWithoutIntroAndIcon) {
  Open();
  // A first program with an intro file chosen.
  Mark({"docs", "notes.txt"});
  {
    DialogDriver driver;
    driver.Then(Pack(ARCHIVE_ZIP_EXE, wxString::FromUTF8(R("first.zip.exe"))));
    driver.Then([&](wxDialog* dialog) {
      Text(dialog, "edit0")->SetValue("First");
      Combo(dialog, "combo0")->SetValue(wxString::FromUTF8(dir_.file("intro.txt")));
      PressButton(dialog, wxID_OK);
    });
    Command("file_compress");
    EXPECT_EQ(driver.shown, 2);
  }
  ASSERT_TRUE(pvx_test::exists(R("first.zip.exe")));
  // The next one opens with both file fields and the title empty.
  Reread();
  Mark({"docs", "notes.txt"});
  DialogDriver driver;
  driver.Then(Pack(ARCHIVE_ZIP_EXE, wxString::FromUTF8(R("second.zip.exe"))));
  bool empty = false;
  driver.Then([&](wxDialog* dialog) {
    empty = Combo(dialog, "combo0")->GetValue().empty() &&
            Combo(dialog, "combo1")->GetValue().empty() &&
            Text(dialog, "edit0")->GetValue().empty();
    Text(dialog, "edit0")->SetValue("Second");
    PressButton(dialog, wxID_OK);
  });
  Command("file_compress");
  EXPECT_EQ(driver.shown, 2);
  EXPECT_TRUE(empty);
  EXPECT_EQ(Layout(R("second.zip.exe")).settings.intro, "");
}

// The settings with the keyboard alone, reached by Alt+F5: Tab reaches each
// field, Escape goes back to the pack dialog, which stays open as after any
// run that did not happen, and Escape closes that with nothing written.
// Enter in the title packs.
TEST_F(FileOpsSfxTest, TheSettingsWorkWithTheKeyboardAlone) {
  Open();
  Mark({"docs", "notes.txt"});
  const Tree before = ReadTree(right_);
  const wxString target = wxString::FromUTF8(R("keys.zip.exe"));
  // The pack dialog: the type and the target chosen, then Enter.
  auto packWithEnter = [&](wxDialog** pack) {
    return [pack, target](wxDialog* dialog) {
      *pack = dialog;
      ChooseType(dialog, ARCHIVE_ZIP_EXE);
      Combo(dialog, "combobox")->SetValue(target);
      Combo(dialog, "combobox")->SetFocus();
      wxUIActionSimulator().Char(WXK_RETURN);
    };
  };
  wxDialog* pack = nullptr;
  pvx_test::KeyboardWalk walk;
  bool missed = false, missedPack = false, reopened = false;
  wxTimer watch;
  {
    DialogDriver driver;
    driver.Then(packWithEnter(&pack));
    driver.Then([&](wxDialog* dialog) {
      walk = pvx_test::WalkWithTab(dialog);
      pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
      // Once the settings are gone, the pack dialog is back in its option
      // view: Escape there. Should the pack dialog go instead, the watch
      // goes with it.
      watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* ok = pack->FindWindow(wxID_OK);
        if (wxGetTopLevelParent(wxWindow::FindFocus()) != pack || !ok || !ok->IsEnabled()) return;
        watch.Stop();
        reopened = pack->IsShown();
        pvx_test::TypeClosingKey(pack, WXK_ESCAPE, wxMOD_NONE, &missedPack);
      });
      pack->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        watch.Stop();
        event.Skip();
      });
      watch.Start(20);
    });
    Focus(pane_);
    pvx_test::PressKey(WXK_F5, wxMOD_ALT);
    Pump();
    EXPECT_EQ(driver.shown, 2);
  }
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_FALSE(missed) << "Escape did not end the settings";
  EXPECT_TRUE(reopened);
  EXPECT_FALSE(missedPack) << "Escape did not end the pack dialog";
  EXPECT_EQ(ReadTree(right_), before);

  // Enter in the title packs.
  {
    DialogDriver driver;
    driver.Then(packWithEnter(&pack));
    driver.Then([&](wxDialog* dialog) {
      Text(dialog, "edit0")->SetValue("Keys");
      Text(dialog, "edit0")->SetFocus();
      pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
    });
    Focus(pane_);
    pvx_test::PressKey(WXK_F5, wxMOD_ALT);
    Pump();
    EXPECT_EQ(driver.shown, 2);
  }
  EXPECT_FALSE(missed) << "Enter did not end the settings";
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pvx_test::exists(R("keys.zip.exe")); }));
  EXPECT_EQ(Layout(R("keys.zip.exe")).settings.name, "Keys");
}

// The chooser of each file field offers the field's own type first, then
// every file (the field's picker holds the filter it hands the chooser; the
// desktop's chooser itself needs the system's type database, which the
// tests' private home leaves out); a button beside it drops down the known
// folders.
TEST_F(FileOpsSfxTest, TheFileFieldsOfferTheirOwnTypes) {
  Open();
  Mark({"docs", "notes.txt"});
  DialogDriver driver;
  driver.Then(Pack(ARCHIVE_ZIP_EXE, wxString::FromUTF8(R("typed.zip.exe"))));
  std::map<wxString, wxString> offered;
  bool menus = false;
  driver.Then([&](wxDialog* dialog) {
    wxWindow* panel = dialog->FindWindow("combo0")->GetParent();
    for (wxEvtHandler* handler = panel->GetEventHandler(); handler && handler != panel;
         handler = handler->GetNextHandler())
      if (auto* picker = dynamic_cast<CFileFolderPicker*>(handler))
        offered[picker->GetCombo() ? picker->GetCombo()->GetName() : wxString()] = picker->m_filter;
    menus = dynamic_cast<CBrowserButton*>(dialog->FindWindow("button0")) &&
            dynamic_cast<CBrowserButton*>(dialog->FindWindow("button1"));
    Text(dialog, "edit0")->SetValue("Typed");
    PressButton(dialog, wxID_OK);
  });
  Command("file_compress");
  EXPECT_EQ(driver.shown, 2);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered["combo0"], GetFileFilter(3) + "|" + GetFileFilter(0));
  EXPECT_TRUE(offered["combo0"].StartsWith("Text Files")) << offered["combo0"];
  EXPECT_EQ(offered["combo1"], GetFileFilter(7) + "|" + GetFileFilter(0));
  EXPECT_TRUE(offered["combo1"].Contains("|*.ico|")) << offered["combo1"];
  EXPECT_TRUE(menus);
  EXPECT_TRUE(pvx_test::exists(R("typed.zip.exe")));
}

// Open (run the program), Explore (open it as an archive) and Cancel.
TEST_F(FileOpsSfxTest, RunOrOpenAsksWhatToDoWithTheProgram) {
  wxWindow* frame = Open()->GetParent();
  struct Case {
    int item;  // -1: Cancel
    bool answered;
    bool run;
  } cases[] = {{0, true, true}, {1, true, false}, {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    DialogDriver driver;
    wxString label;
    driver.Then([&](wxDialog* dialog) {
      if (auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow("static")))
        label = text->GetLabel();
      auto* radio = dynamic_cast<wxRadioBox*>(dialog->FindWindow("radio"));
      ASSERT_NE(radio, nullptr);
      EXPECT_EQ(radio->GetSelection(), 0);
      if (c.item < 0) {
        PressButton(dialog, wxID_CANCEL);
        return;
      }
      radio->SetSelection(c.item);
      PressButton(dialog, wxID_OK);
    });
    bool run = !c.run;
    EXPECT_EQ(AskRunOrOpenArchive(frame, "setup.bin", run), c.answered);
    if (c.answered) {
      EXPECT_EQ(run, c.run);
    }
    EXPECT_EQ(driver.shown, 1);
    EXPECT_TRUE(label.StartsWith("setup.bin")) << label;
    EXPECT_TRUE(label.Contains("appears to be a self-extracting archive.")) << label;
  }
}

// Enter on a file that holds a zip behind a program asks first: Escape does
// nothing, "Explore" (its mnemonic, Alt+E) enters the archive, "Open"
// (Enter alone) runs the program from its file, with no terminal between.
// Ctrl+PgDn enters without asking. The self-extractor this program writes
// is asked about too.
TEST_F(FileOpsSfxTest, EnterOnASelfExtractingFileAsksToRunOrOpen) {
  // A program that leaves a mark beside itself, with a zip behind it.
  const std::string zip = dir_.file("docs.zip");
  auto [zipped, zipText] = RunTool("cd " + left_ + " && zip -q -r " + zip + " docs");
  ASSERT_EQ(zipped, 0) << zipText;
  const std::string program = L("setup.run");
  pvx_test::write_file(program, "#!/bin/sh\ntouch \"$0.ran\"\nexit 0\n" + pvx_test::read_file(zip));
  auto [adjusted, adjustText] = RunTool("zip -q -A " + program);
  ASSERT_EQ(adjusted, 0) << adjustText;
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  // And a self-extractor as the pack command writes it.
  SfxSettings settings;
  settings.title = L"Docs";
  ASSERT_TRUE(BuildSelfExtractorFromZip(settings, wxString::FromUTF8(zip).ToStdWstring(),
                                        wxString::FromUTF8(L("docs.bin")).ToStdWstring()));

  const wxString top = wxString::FromUTF8(left_);
  Open();
  auto enterOn = [&](const char* name, std::function<void(wxDialog*)> answer) {
    DialogDriver driver;
    driver.Then(answer);
    Reread();
    EXPECT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(name))) << name;
    Focus(pane_);
    Key(WXK_RETURN);
    return driver.shown;
  };
  bool missed = false;
  // Keys typed into the dialog: the mnemonic of "&Explore" (Alt+E), or none,
  // then the key that ends it.
  auto typing = [&](bool explore, int closing) {
    return [&missed, explore, closing](wxDialog* dialog) {
      if (explore) wxUIActionSimulator().Char('e', wxMOD_ALT);
      pvx_test::TypeClosingKey(dialog, closing, wxMOD_NONE, &missed);
    };
  };

  // Escape: nothing happens.
  wxString label;
  EXPECT_EQ(enterOn("setup.run",
                    [&](wxDialog* dialog) {
                      if (auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow("static")))
                        label = text->GetLabel();
                      pvx_test::SaveWindowPicture(dialog, "run-or-open.png");
                      typing(false, WXK_ESCAPE)(dialog);
                    }),
            1);
  EXPECT_FALSE(missed);
  EXPECT_TRUE(label.StartsWith("setup.run")) << label;
  EXPECT_EQ(pane_->GetFolder()->GetPath('/'), top);
  EXPECT_FALSE(pvx_test::exists(program + ".ran"));

  // Alt+E for "Explore", Enter: the pane is inside the archive.
  EXPECT_EQ(enterOn("setup.run", typing(true, WXK_RETURN)), 1);
  EXPECT_FALSE(missed);
  EXPECT_TRUE(pane_->GetFolder()->GetPath('/').Contains("setup.run"))
      << pane_->GetFolder()->GetPath('/');
  EXPECT_TRUE(pane_->SelectItemByName("docs"));
  EXPECT_FALSE(pvx_test::exists(program + ".ran"));
  ASSERT_TRUE(pane_->ChangeDirectory(".."));

  // The self-extractor of the pack command is asked about, and entered.
  EXPECT_EQ(enterOn("docs.bin", typing(true, WXK_RETURN)), 1);
  EXPECT_TRUE(pane_->GetFolder()->GetPath('/').Contains("docs.bin"))
      << pane_->GetFolder()->GetPath('/');
  EXPECT_TRUE(pane_->SelectItemByName("docs"));
  ASSERT_TRUE(pane_->ChangeDirectory(".."));

  // Enter alone answers "Open": the program runs.
  EXPECT_EQ(enterOn("setup.run", typing(false, WXK_RETURN)), 1);
  EXPECT_FALSE(missed);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return pvx_test::exists(program + ".ran"); }));
  EXPECT_EQ(pane_->GetFolder()->GetPath('/'), top);

  // Ctrl+PgDn enters without a question.
  {
    DialogDriver driver;
    ASSERT_TRUE(pane_->SelectItemByName("setup.run"));
    Focus(pane_);
    pvx_test::PressKey(WXK_PAGEDOWN, wxMOD_CONTROL);
    Pump();
    EXPECT_EQ(driver.shown, 0);
    EXPECT_TRUE(pane_->GetFolder()->GetPath('/').Contains("setup.run"));
  }
}

// The pack dialog lists the loaded packer plug-ins that create archives,
// takes the chosen one's extension into the target and refuses an empty
// one; the plug-in then writes the archive.
TEST_F(FileOpsSfxTest, PackThroughAPackerPlugin) {
  EnableDriver(g_vfsDrivers[VFS_ROW_WCX].type);
  const std::string plugins = dir_.file("plugins");
  mkdir(plugins.c_str(), 0755);
  const std::string built = pvx_test::built_file("PVX_TEST_PLUGIN_DIR") + "/tpk_wide.wcx";
  ASSERT_TRUE(pvx_test::exists(built))
      << "PVX_TEST_PLUGIN_DIR holds no tpk_wide.wcx; run this test "
         "through ctest, or set it to the folder the build made it in";
  pvx_test::write_file(plugins + "/tpk_wide.wcx", pvx_test::read_file(built));
  chmod((plugins + "/tpk_wide.wcx").c_str(), 0755);
  module_->m_options->pluginFolder = wxString::FromUTF8(plugins);
  ASSERT_EQ(module_->LoadPlugins(true), 1);

  Open();
  Mark({"docs", "notes.txt"});
  DialogDriver driver;
  wxString shownTarget;
  driver.Then([&](wxDialog* dialog) {
    auto* radio = dynamic_cast<wxRadioBox*>(dialog->FindWindow("radio"));
    ASSERT_NE(radio, nullptr);
    radio->SetSelection(ARCHIVE_PLUGIN);
    wxCommandEvent event(wxEVT_RADIOBOX, radio->GetId());
    event.SetInt(ARCHIVE_PLUGIN);
    event.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(event);
    auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow("combo"));
    ASSERT_NE(choice, nullptr);
    auto* extension = Text(choice->GetParent(), "edit");
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(choice->GetCount(), 1u);
    EXPECT_EQ(choice->GetStringSelection(), "tpk_wide.wcx");
    EXPECT_EQ(extension->GetValue(), "tpkw");
    shownTarget = Combo(dialog, "combobox")->GetValue();
    // An empty extension is refused and keeps the dialog open.
    extension->ChangeValue("");
    PressButton(dialog, wxID_OK);
    EXPECT_TRUE(dialog->IsShown());
    extension->SetValue("box");
    Combo(dialog, "combobox")->SetValue(wxString::FromUTF8(R("packed.box")));
    PressButton(dialog, wxID_OK);
  });
  wxString refused;
  driver.Then(Answer(&refused));
  Command("file_compress");
  EXPECT_EQ(driver.shown, 2);
  EXPECT_TRUE(shownTarget.EndsWith(".tpkw")) << shownTarget;
  EXPECT_TRUE(refused.Contains("Please choose extension")) << refused;
  // The extension typed became the plug-in's own.
  EXPECT_EQ(wcx_get_default_ext(wcx_first_plugin(g_vfsPackerPlugins)), L"box");
  const std::string archive = pvx_test::read_file(R("packed.box"));
  EXPECT_EQ(archive.rfind("TPK\n", 0), 0u) << archive.substr(0, 40);
  EXPECT_NE(archive.find("F 8 docs/readme.txt\nread me\n"), std::string::npos)
      << archive.substr(0, 200);
  EXPECT_NE(archive.find("F 100000 notes.txt\n"), std::string::npos);
  module_->LoadPlugins(false);
}

}  // namespace
