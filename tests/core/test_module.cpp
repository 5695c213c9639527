// The central module: its pane lists, the choice of the settings store, the
// first start-up steps and the last exit step run in-process (private
// temporary folder, resource archive, options loaded and saved, the exit
// trace), and the tray question's decisions that need no dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "core/captionglyphs.h"
#include "core/services.h"
#include "core/configstore.h"
#include "core/module.h"
#include "core/options.h"
#include "core/resources.h"
#include "core/startup.h"
#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/docmanager.h"
#include "helpers/stdpaths.h"
#include "helpers/wx_test_app.h"
#include "resources/embedded.h"
#include "support/source_tree.h"

namespace {

// GLib keeps the first answer for HOME and the XDG folders: one private home
// for the whole run, made before anything asks.
PVX_TEST_FIXTURE(pvx_test::PrivateHome, g_home);

}  // namespace

PVX_WX_TEST_APP();

namespace {

// A pane as the module sees it: it counts what it was told.
struct FakePane : CFilePane {
  std::vector<int> told;
  wxString folder;
  void Notify(int code, long, long) override { told.push_back(code); }
  wxWindow* GetPaneWindow() override { return nullptr; }
  wxString GetDirectoryPath() const override { return folder; }
  bool GoToDirectory(const wxString&, bool*) override { return false; }
  bool ChangeDirectory(const wxString&) override { return false; }
  void CollectDiskPaths(wxArrayString&) const override {}
};

// A two-pane part as the module sees it.
struct FakePair : CTwoPaneHost {
  std::vector<int> told;
  CFilePane* active = nullptr;
  void Notify(int code, long, long) override { told.push_back(code); }
  wxFrame* GetMenuOwner() const override { return nullptr; }
  bool HasViewer() const override { return false; }
  int IndexOfPane(const wxWindow*) const override { return -1; }
  void EnableAccelerators(bool) override {}
  const wxArrayString& GetDriveRoots() const override { return roots; }
  void SetPaneTitle(const wxString&) override {}
  CFilePane* GetActiveFilePane() const override { return active; }
  wxDocument* GetActivePaneDocument() const override { return nullptr; }
  int ShowViewer(int, wxViewerWindow*, int) override { return 0; }
  wxWindow* GetViewerParent() const override { return nullptr; }
  wxArrayString roots;
};

// The main window as the module sees it: the tray icon is a flag, and the
// active pair is whatever the test says.
struct FakeMainWindow : CMainWindowServices {
  bool tray = false;
  int optionsChanged = 0;
  CTwoPaneHost* active = nullptr;
  CTwoPaneHost* GetActiveTwoPanes() override { return active; }
  void CreateTaskBarIcon() override { tray = true; }
  void DestroyTaskBarIcon() override { tray = false; }
  bool HasTaskBarIcon() const override { return tray; }
  void OnOptionsChanged() override { ++optionsChanged; }
};

TEST(PaneListTest, VisitsInOrderAndSkipsPanesThatLeaveMeanwhile) {
  FakePane slots[4];
  CFilePane* panes[4];
  for (int i = 0; i < 4; ++i) panes[i] = &slots[i];
  CPaneList list;
  for (CFilePane* pane : panes) list.Append(pane);
  list.Append(panes[1]);  // already there: kept once
  EXPECT_EQ(list.GetCount(), 4u);

  std::vector<CFilePane*> seen;
  list.ForEach(true, [&](CFilePane* pane) { seen.push_back(pane); });
  EXPECT_EQ(seen, std::vector<CFilePane*>({panes[0], panes[1], panes[2], panes[3]}));
  seen.clear();
  list.ForEach(false, [&](CFilePane* pane) { seen.push_back(pane); });
  EXPECT_EQ(seen, std::vector<CFilePane*>({panes[3], panes[2], panes[1], panes[0]}));

  // A pane that closes its partner while it is told something: the partner
  // is not visited any more.
  seen.clear();
  list.ForEach(true, [&](CFilePane* pane) {
    seen.push_back(pane);
    if (pane == panes[0]) list.DeleteObject(panes[2]);
  });
  EXPECT_EQ(seen, std::vector<CFilePane*>({panes[0], panes[1], panes[3]}));
  EXPECT_FALSE(list.DeleteObject(panes[2]));
  EXPECT_FALSE(list.Contains(panes[2]));
  list.Broadcast(MODULE_NOTIFY_OPTIONS_CHANGED, 0, 0);
  EXPECT_EQ(slots[1].told, std::vector<int>({MODULE_NOTIFY_OPTIONS_CHANGED}));
  EXPECT_TRUE(slots[2].told.empty());
  EXPECT_TRUE(list.Remove(panes[0]));
  EXPECT_EQ(list.GetCount(), 2u);

  FakePair pairs[2];
  CTwoPaneList pairList;
  pairList.Add(&pairs[0]);
  pairList.Add(&pairs[1]);
  std::vector<CTwoPaneHost*> seenPairs;
  pairList.ForEach([&](CTwoPaneHost* pair) {
    seenPairs.push_back(pair);
    pairList.DeleteObject(&pairs[1]);
  });
  EXPECT_EQ(seenPairs, std::vector<CTwoPaneHost*>({&pairs[0]}));
}

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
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

  pvx_test::PrivateHome& home_ = *g_home;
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

  FakeMainWindow mainWindow;
  ScopedService<CMainWindowServices> installed(&mainWindow);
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

// The question itself: every button and the box's switch carry an access
// key of their own, so that the keyboard answers it as the mouse does.
TEST_F(ModuleTest, TrayQuestionButtonsHaveAccessKeys) {
  StartUpToOptions();
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc")));
  COptions* options = GetOptions();
  options->words[OPT_CONFIRM_EXIT] = 1;
  options->words[OPT_TRAY_ON_EXIT] = 0;
  FakeMainWindow mainWindow;
  ScopedService<CMainWindowServices> installed(&mainWindow);
  std::vector<wxString> labels;
  pvx_test::DialogDriver driver;
  driver.Then([&labels](wxDialog* dialog) {
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* button = dynamic_cast<wxButton*>(child)) labels.push_back(button->GetLabel());
      if (auto* check = dynamic_cast<wxCheckBox*>(child)) labels.push_back(check->GetLabel());
    }
    dialog->EndModal(wxID_CANCEL);
  });
  EXPECT_EQ(module_->AskTrayQuestion(nullptr, 242, 2, OPT_TRAY_ON_EXIT, 0), wxCANCEL);
  EXPECT_EQ(driver.shown, 1);
  ASSERT_EQ(labels.size(), 4u);  // Yes, No, Cancel and the switch
  std::vector<wxChar> keys;
  for (const wxString& label : labels) {
    SCOPED_TRACE(label.utf8_string());
    const size_t amp = label.find('&');
    ASSERT_NE(amp, wxString::npos);
    ASSERT_LT(amp + 1, label.length());
    const wxChar key = wxToupper(label[amp + 1]);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0);
    keys.push_back(key);
  }
  module_->OnExit_Done();
}

TEST_F(ModuleTest, WithoutTheMainWindowThereIsNoTrayAndNoActivePair) {
  // Only the core is linked here: the base of the main window's services
  // makes no icon, so "to the tray on exit" cannot keep a hidden program
  // running that nothing could bring back: it ends.
  StartUpToOptions();
  GetOptions()->words[OPT_CONFIRM_EXIT] = 0;
  GetOptions()->words[OPT_TRAY_ON_EXIT] = 1;
  EXPECT_FALSE(HasService<CMainWindowServices>());
  EXPECT_EQ(module_->AskTrayQuestion(nullptr, 242, 2, OPT_TRAY_ON_EXIT, 0), wxNO);
  EXPECT_FALSE(module_->HasTaskBarIcon());
  EXPECT_TRUE(module_->QueryExit(nullptr));
  EXPECT_EQ(module_->GetActiveTwoPanes(), nullptr);
  module_->OnExit_Done();
}

TEST_F(ModuleTest, TheActivePairIsOnlyOneTheModuleKnows) {
  FakeMainWindow mainWindow;
  ScopedService<CMainWindowServices> installed(&mainWindow);
  FakePair pair;
  FakePane pane;
  pane.folder = "/work";
  pair.active = &pane;
  mainWindow.active = &pair;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main");
  // No main frame: nothing is active, and the frame is not told of options.
  EXPECT_EQ(module_->GetActiveTwoPanes(), nullptr);
  module_->NotifyOptionsChanged();
  EXPECT_EQ(mainWindow.optionsChanged, 0);
  module_->SetMainWindow(frame);
  // A pair the module's list does not hold (already gone) does not count.
  EXPECT_EQ(module_->GetActiveTwoPanes(), nullptr);
  EXPECT_EQ(module_->GetActivePaneFolder(), "");
  module_->GetTwoPanesList().Add(&pair);
  EXPECT_EQ(module_->GetActiveTwoPanes(), &pair);
  EXPECT_EQ(module_->GetActivePaneFolder(), "/work");
  module_->GetPanes().Add(&pane);
  module_->NotifyOptionsChanged();
  EXPECT_EQ(pane.told, std::vector<int>({MODULE_NOTIFY_OPTIONS_CHANGED}));
  EXPECT_EQ(mainWindow.optionsChanged, 1);
  // The main frame going away takes the tray icon with it.
  module_->CreateTaskBarIcon();
  module_->SetMainWindow(nullptr);
  EXPECT_FALSE(mainWindow.tray);
  frame->Destroy();
}

// Each installed subsystem gets its start-up moments: its XML handlers before
// any resource is loaded, its document templates once the manager exists.
TEST_F(ModuleTest, StartUpCallsEverySubsystemsHooks) {
  struct Viewers : CViewerServices {
    std::vector<std::string> calls;
    wxDocManager* manager = nullptr;
    void RegisterXmlHandlers() override { calls.push_back("xml"); }
    void AddDocTemplates(wxDocManager* m) override {
      calls.push_back("templates");
      manager = m;
    }
  } viewers;
  ScopedService<CViewerServices> installed(&viewers);
  StartUpToOptions();
  EXPECT_EQ(viewers.calls, std::vector<std::string>({"xml"}));
  ASSERT_TRUE(module_->OnInit_AddDocTemplates());
  EXPECT_EQ(viewers.calls, std::vector<std::string>({"xml", "templates"}));
  EXPECT_EQ(viewers.manager, static_cast<wxDocManager*>(module_->GetDocManager()));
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
