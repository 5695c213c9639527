// The prompt working for a real pane: typed "cd" lines and folder paths move
// the pane, a line naming no folder goes to the program runner, and the
// runner's script hands the line whole to the user's shell in the pane's
// folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "core/module.h"
#include "core/options.h"
#include "app/prompt.h"
#include "core/spawn.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs.h"
#include "helpers/event_pump.h"
#include "helpers/modal_answer.h"
#include "helpers/wx_test_app.h"
#include "panes/listview.h"
#include "panes/pane.h"
#include "panes/paneview.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::TempDir;

pvx_test::PrivateHome& Home() {
  static pvx_test::PrivateHome home;
  return home;
}

class PromptPaneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Home();
    xrcDir = new TempDir;
    const std::string source = pvx_test::source_path("");
    pvx_test::write_file(xrcDir->file("prompt.xrc"),
                         pvx_test::read_file(source + "/resources/xrc/prompt.xrc"));
    wxXmlResource::Get()->InitAllHandlers();
    RegisterListViewXmlHandler();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/pane.xrc")));
    ASSERT_TRUE(wxXmlResource::Get()->Load(wxString::FromUTF8(xrcDir->file("prompt.xrc"))));
  }
  static void TearDownTestSuite() { delete xrcDir; }

  void SetUp() override {
    context = vfs_context_create(dir.wfile("scratch").c_str());
    SetFileSystemContext(context);
    module = new wxOrviskModule;
    module->m_options = new COptions;
    config = new wxFileConfig(wxString(), wxString(), dir.file("settings.ini"), wxString(),
                              wxCONFIG_USE_LOCAL_FILE);
    delete wxConfigBase::Set(config);
    root = dir.file("root");
    mkdir(root.c_str(), 0755);
    mkdir((root + "/sub dir").c_str(), 0755);
    mkdir((root + "/sub dir/deeper").c_str(), 0755);
    mkdir((root + "/other").c_str(), 0755);
    config->Write("/Left/dir", wxString::FromUTF8(root) + "|");

    frame = new wxFrame(nullptr, wxID_ANY, "prompt", wxDefaultPosition, wxSize(700, 500));
    pane = CreatePaneFromXrc(frame);
    ASSERT_NE(pane, nullptr);
    prompt = CPrompt::Load(frame);
    ASSERT_NE(prompt, nullptr);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pane, 1, wxEXPAND);
    sizer->Add(prompt, 0, wxEXPAND);
    frame->SetSizer(sizer);
    doc = new PaneDoc;
    view = new PaneView;
    view->SetDocument(doc);
    ASSERT_TRUE(pane->Init(nullptr, "Left", view));
    view->Activate(true);
    frame->Show();
    pvx_test::PumpUntil([this] { return pane->HasHadFirstIdle(); });
    prompt->SetPane(pane);
  }

  void TearDown() override {
    SetScriptRunner(nullptr);
    frame->Destroy();
    for (int i = 0; i < 5; ++i) {
      wxTheApp->ProcessPendingEvents();
      wxTheApp->ProcessIdle();
    }
    delete view;
    delete wxConfigBase::Set(nullptr);
    delete module;
    SetFileSystemContext(nullptr);
    vfs_context_destroy(&context);
  }

  bool Run(const std::string& line) {
    prompt->GetComboBox()->ChangeValue(wxString::FromUTF8(line));
    return prompt->GetComboBox()->Execute();
  }

  std::string Folder() const { return std::string(pane->GetDirectoryPath().utf8_str()); }

  static TempDir* xrcDir;
  // Every modal dialog is answered, so that no test can wait on one.
  pvx_test::ModalAnswer answers{wxID_CANCEL};
  TempDir dir;
  vfs_context* context = nullptr;
  wxOrviskModule* module = nullptr;
  wxFileConfig* config = nullptr;
  std::string root;
  wxFrame* frame = nullptr;
  CPane* pane = nullptr;
  CPrompt* prompt = nullptr;
  PaneDoc* doc = nullptr;
  PaneView* view = nullptr;
};

TempDir* PromptPaneTest::xrcDir = nullptr;

TEST_F(PromptPaneTest, CdMovesThePane) {
  ASSERT_EQ(Folder(), root);
  EXPECT_TRUE(Run("cd sub dir"));
  EXPECT_EQ(Folder(), root + "/sub dir");
  EXPECT_TRUE(Run("cd \"deeper\""));
  EXPECT_EQ(Folder(), root + "/sub dir/deeper");
  EXPECT_TRUE(Run("cd.."));
  EXPECT_EQ(Folder(), root + "/sub dir");
  EXPECT_TRUE(Run("cd .."));
  EXPECT_EQ(Folder(), root);
  // A typed folder path is gone to.
  EXPECT_TRUE(Run(root + "/other"));
  EXPECT_EQ(Folder(), root + "/other");
  EXPECT_EQ(prompt->GetComboBox()->GetString(0), wxString::FromUTF8(root + "/other"));
}

TEST_F(PromptPaneTest, AFailedCdLeavesThePane) {
  EXPECT_FALSE(Run("cd no such folder"));
  // Somebody said so, once.
  EXPECT_EQ(answers.count, 1);
  // A full path the pane cannot open: the pane says so, the prompt does not.
  EXPECT_FALSE(Run("cd ~/no-such-folder-here"));
  EXPECT_EQ(answers.count, 2);
  EXPECT_TRUE(answers.lastMessage.Contains("no-such-folder-here")) << answers.lastMessage;
  EXPECT_FALSE(answers.lastMessage.StartsWith("Failed to run")) << answers.lastMessage;
  EXPECT_EQ(Folder(), root);
  EXPECT_EQ(prompt->GetComboBox()->GetCount(), 0u);
}

TEST_F(PromptPaneTest, CommandsRunInThePanesFolder) {
  // The runner's script is run here by sh without a terminal (no input: the
  // closing "press Enter" ends at once); its output is what the user would
  // have seen.
  std::string script, output;
  wxString scriptFolder;
  SetScriptRunner([&](const wxString& file, const wxString& folder) {
    script = pvx_test::read_file(std::string(file.utf8_str()));
    scriptFolder = folder;
    const std::string command = "sh '" + std::string(file.utf8_str()) + "' </dev/null";
    output += pvx_test::command_output(command);
    return true;
  });
  EXPECT_TRUE(Run("cd sub dir"));
  // The user's shell reads the line as typed: quotes, a variable, a pipe.
  EXPECT_TRUE(Run("printf '%s|' \"two words\" $HOME | tr '|' ';'; pwd"));
  EXPECT_EQ(answers.count, 0) << answers.lastMessage;
  ASSERT_FALSE(script.empty());
  EXPECT_EQ(scriptFolder, wxString::FromUTF8(root + "/sub dir"));
  const std::string expected =
      "two words;" + std::string(getenv("HOME")) + ";" + root + "/sub dir\n";
  EXPECT_EQ(output.compare(0, expected.size(), expected), 0) << output << "\n" << script;
}

}  // namespace
