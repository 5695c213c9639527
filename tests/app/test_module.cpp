// The central module: its pane lists, the choice of the settings store, the
// first start-up steps and the last exit step run in-process (private
// temporary folder, resource archive, options loaded and saved, the exit
// trace), and the tray question's decisions that need no dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>

#include "app/captionglyphs.h"
#include "app/configstore.h"
#include "app/module.h"
#include "app/options.h"
#include "app/resources.h"
#include "app/startup.h"
#include "filesystem/fs_test_util.h"
#include "helpers/stdpaths.h"
#include "helpers/wx_test_app.h"
#include "resources/embedded.h"

namespace {

// GLib keeps the first answer for HOME and the XDG folders: one private home
// for the whole run, made before anything asks.
pvx_test::PrivateHome& Home() {
  static pvx_test::PrivateHome home;
  return home;
}
const bool g_homeReady = (Home(), true);

}  // namespace

PVX_WX_TEST_APP();

namespace {

TEST(PaneListTest, VisitsInOrderAndSkipsPanesThatLeaveMeanwhile) {
  // The list only keeps addresses; these stand for panes.
  int slots[4];
  CPane* panes[4];
  for (int i = 0; i < 4; ++i) panes[i] = reinterpret_cast<CPane*>(&slots[i]);
  CPaneList list;
  for (CPane* pane : panes) list.Append(pane);
  list.Append(panes[1]);  // already there: kept once
  EXPECT_EQ(list.GetCount(), 4u);

  std::vector<CPane*> seen;
  list.ForEach(true, [&](CPane* pane) { seen.push_back(pane); });
  EXPECT_EQ(seen, std::vector<CPane*>({panes[0], panes[1], panes[2], panes[3]}));
  seen.clear();
  list.ForEach(false, [&](CPane* pane) { seen.push_back(pane); });
  EXPECT_EQ(seen, std::vector<CPane*>({panes[3], panes[2], panes[1], panes[0]}));

  // A pane that closes its partner while it is told something: the partner
  // is not visited any more.
  seen.clear();
  list.ForEach(true, [&](CPane* pane) {
    seen.push_back(pane);
    if (pane == panes[0]) list.DeleteObject(panes[2]);
  });
  EXPECT_EQ(seen, std::vector<CPane*>({panes[0], panes[1], panes[3]}));
  EXPECT_FALSE(list.DeleteObject(panes[2]));
  EXPECT_FALSE(list.Contains(panes[2]));
  EXPECT_TRUE(list.Remove(panes[0]));
  EXPECT_EQ(list.GetCount(), 2u);

  int pairSlots[2];
  CTwoPanes* pairs[2] = {reinterpret_cast<CTwoPanes*>(&pairSlots[0]),
                         reinterpret_cast<CTwoPanes*>(&pairSlots[1])};
  CTwoPaneList pairList;
  pairList.Add(pairs[0]);
  pairList.Add(pairs[1]);
  std::vector<CTwoPanes*> seenPairs;
  pairList.ForEach([&](CTwoPanes* pair) {
    seenPairs.push_back(pair);
    pairList.DeleteObject(pairs[1]);
  });
  EXPECT_EQ(seenPairs, std::vector<CTwoPanes*>({pairs[0]}));
}

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_homeReady);
    std::remove(SettingsFile().c_str());
    std::remove((home_.root.path() + "/trace.log").c_str());
    RegisterProgramResources();
    module_.reset(new wxOrviskModule);
  }
  void TearDown() override {
    module_.reset();
    RemoveProgramTempFolder();
  }
  std::string SettingsFile() const { return home_.root.path() + "/config/plenavox/plenavox.ini"; }
  void WriteSettings(const std::string& text) {
    mkdir((home_.root.path() + "/config/plenavox").c_str(), 0700);
    pvx_test::write_file(SettingsFile(), text);
  }
  // The steps up to the loaded options.
  void StartUpToOptions() {
    ASSERT_TRUE(module_->OnInit_C());
    ASSERT_TRUE(module_->OnInit_wx());
    ASSERT_TRUE(module_->OnInit_Temp());
    ASSERT_TRUE(module_->OnInit_Setup());
    ASSERT_TRUE(module_->OnInit_Profile());
    ASSERT_TRUE(module_->OnInit_CmdLine());
    ASSERT_TRUE(module_->OnInit_LoadOptions());
  }

  pvx_test::PrivateHome& home_ = Home();
  std::unique_ptr<wxOrviskModule> module_;
};

TEST_F(ModuleTest, TheModuleIsTheProgramsOne) {
  EXPECT_EQ(GetModule(), module_.get());
  EXPECT_EQ(GetOptions(), nullptr);  // no record before start-up makes it
  EXPECT_EQ(module_->GetActiveTwoPanes(), nullptr);
  EXPECT_EQ(module_->GetActivePaneFolder(), "");
  EXPECT_TRUE(module_->IsEnglish());
  EXPECT_TRUE(module_->GetCommandLine().Given(0));  // "mdi" is the default
  EXPECT_FALSE(module_->GetCommandLine().Given(1));
  module_.reset();
  EXPECT_EQ(GetModule(), nullptr);
}

TEST_F(ModuleTest, StoreChoiceFollowsTheUsersSettingsFile) {
  EXPECT_TRUE(module_->OnInit_Profile());
  EXPECT_EQ(module_->GetStoreMode(), CONFIG_STORE_REGISTRY);
  EXPECT_EQ(wxConfigBase::Get(false), module_->GetConfig());
  module_.reset(new wxOrviskModule);
  WriteSettings("[Settings]\n");
  EXPECT_TRUE(module_->OnInit_Profile());
  EXPECT_EQ(module_->GetStoreMode(), CONFIG_STORE_INI);
}

TEST_F(ModuleTest, StartUpStepsMakeAPrivateFolderAndExitRemovesOnlyIt) {
  const std::string trace = home_.root.path() + "/trace.log";
  WriteSettings("[Test]\nLogExit=1\n[Debug]\nLogPath=" + trace + "\n");
  StartUpToOptions();
  ASSERT_TRUE(GetOptions());
  EXPECT_EQ(GetOptions()->fullScreenStyle, 24);
  EXPECT_TRUE(GetOptions()->Word(OPT_LOG_EXIT));
  EXPECT_EQ(GetOptions()->logPath, trace);
  ASSERT_TRUE(module_->GetContext());
  ASSERT_TRUE(module_->GetResourceArchive());
  EXPECT_TRUE(module_->GetResourceArchive()->HasEntry("pvx.ini"));

  // The temporary folder: "pvx" inside this process's own 0700 folder.
  const wxString temp = module_->GetTempDir().GetPath();
  const wxString base = GetProgramTempFolder();
  EXPECT_EQ(temp, base + "/pvx");
  struct stat info;
  ASSERT_EQ(stat(base.utf8_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(wxDirExists(temp + "/fs"));
  // Something of the user's beside it is never touched.
  const std::string mine = home_.root.path() + "/runtime/keep.txt";
  pvx_test::write_file(mine, "mine");

  // The trace file holds only the last mark.
  WriteExitTrace("one");
  WriteExitTrace("two");
  EXPECT_EQ(pvx_test::read_file(trace), "two");

  EXPECT_TRUE(module_->OnExit_Stop());
  EXPECT_EQ(pvx_test::read_file(trace), "exit1");
  EXPECT_TRUE(module_->OnExit_DLL());
  EXPECT_TRUE(module_->OnExit_Done());
  EXPECT_EQ(pvx_test::read_file(trace), "exit5");
  EXPECT_FALSE(wxDirExists(base));
  EXPECT_EQ(pvx_test::read_file(mine), "mine");
  EXPECT_EQ(module_->GetContext(), nullptr);
  EXPECT_EQ(module_->GetResourceArchive(), nullptr);
  // The options went back into the store.
  const std::string saved = pvx_test::read_file(SettingsFile());
  EXPECT_NE(saved.find("SessionToday"), std::string::npos);
  EXPECT_NE(saved.find("LogExit=1"), std::string::npos);
}

TEST_F(ModuleTest, NoTraceWithoutLogExit) {
  const std::string trace = home_.root.path() + "/trace.log";
  WriteSettings("[Test]\nLogExit=0\n[Debug]\nLogPath=" + trace + "\n");
  StartUpToOptions();
  WriteExitTrace("exit1");
  EXPECT_FALSE(pvx_test::exists(trace));
  module_->OnExit_Done();
  EXPECT_FALSE(pvx_test::exists(trace));
}

TEST_F(ModuleTest, TrayQuestionWithoutAskingAndTheExitQuestion) {
  StartUpToOptions();
  COptions* options = GetOptions();
  options->words[OPT_CONFIRM_EXIT] = 0;  // the question is switched off

  // Tray on exit off: the answer is No and no icon appears.
  options->words[OPT_TRAY_ON_EXIT] = 0;
  EXPECT_EQ(module_->AskTrayQuestion(nullptr, 242, 2, OPT_TRAY_ON_EXIT, 0), wxNO);
  EXPECT_FALSE(module_->HasTaskBarIcon());
  EXPECT_TRUE(module_->QueryExit(nullptr));  // nothing keeps the program

  // Tray on exit on: the icon is made and the program goes on in the tray.
  options->words[OPT_TRAY_ON_EXIT] = 1;
  EXPECT_FALSE(module_->QueryExit(nullptr));
  EXPECT_TRUE(module_->HasTaskBarIcon());
  // With the icon there the answer is immediate.
  EXPECT_EQ(module_->AskTrayQuestion(nullptr, 242, 2, OPT_TRAY_ON_EXIT, 0), wxOK);
  // At the end of the session (or "exitnow") nothing is asked.
  module_->SetEnding(true);
  EXPECT_TRUE(module_->QueryExit(nullptr));
  module_->DestroyTaskBarIcon();
  EXPECT_FALSE(module_->HasTaskBarIcon());
  module_->OnExit_Done();
}

TEST(CaptionGlyphTest, FiveGlyphsInBothColoursWhileTheyExist) {
  CreateCaptionButtonBitmaps();
  for (int index = 0; index < CAPTION_GLYPH_COUNT; ++index) {
    for (bool active : {false, true}) {
      const wxBitmap glyph = GetCaptionButtonBitmap(index, active);
      ASSERT_TRUE(glyph.IsOk()) << index;
      EXPECT_EQ(glyph.GetWidth(), 16);
      EXPECT_EQ(glyph.GetHeight(), index == CAPTION_GLYPH_DROPDOWN ? 15 : 16);
    }
  }
  EXPECT_FALSE(GetCaptionButtonBitmap(5, true).IsOk());
  EXPECT_FALSE(GetCaptionButtonBitmap(-1, false).IsOk());
  DeleteCaptionButtonBitmaps();
  EXPECT_FALSE(GetCaptionButtonBitmap(0, true).IsOk());
}

TEST_F(ModuleTest, DriveMaskFollowsTheMountedVolumes) {
  // With nothing stored every present volume counts as new; a second look
  // changes nothing. A removal of a volume that is still mounted, and an
  // event for a slot out of range, leave the mask as it is.
  module_->OnDeviceChange(0, nullptr, 1);
  const uint32_t now = GetDriveMaskNow();
  EXPECT_EQ(module_->GetDriveMask(), now);
  EXPECT_NE(now, 0u);  // at least the root volume
  module_->OnDeviceChange(0, nullptr, 0);
  EXPECT_EQ(module_->GetDriveMask(), now);
  VolumeChangeEvent removal;
  removal.slot = __builtin_ctz(now);  // a volume that is mounted
  module_->OnDeviceChange(VOLUME_REMOVAL, &removal, 0);
  EXPECT_EQ(module_->GetDriveMask(), now);
  VolumeChangeEvent bogus;
  bogus.slot = 40;
  module_->OnDeviceChange(VOLUME_ARRIVAL, &bogus, 0);
  EXPECT_EQ(module_->GetDriveMask(), now);
  EXPECT_EQ(DriveLetterOfSlot(0), 'A');
  EXPECT_EQ(DriveLetterOfSlot(32), 0);
}

}  // namespace
