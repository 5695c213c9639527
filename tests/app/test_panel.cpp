// The two-pane panel's docking layout in a single-window frame: the built-in
// arrangement, the saved perspective and visibility switches, Reset Layout,
// captions in the current language, toggles, swapping panes, the key bar
// following the modifier keys and the drive bar rebuilt on drive changes.
#include "app/keybar.h"
#include "core/messages.h"
#include "app/toolbars.h"
#include "core/drives.h"
#include "frames_fixture.h"
#include "helpers/stocktext.h"
#include "helpers/xrcutil.h"

PVX_WX_TEST_APP();

using namespace frames_test;

namespace {

bool Send(wxWindow* frame, const char* name) {
  wxCommandEvent event(wxEVT_MENU, XRCID(name));
  event.SetEventObject(frame);
  return frame->GetEventHandler()->ProcessEvent(event);
}

bool Checked(wxWindow* frame, const char* name) {
  wxUpdateUIEvent event(XRCID(name));
  frame->GetEventHandler()->ProcessEvent(event);
  return event.GetSetChecked() && event.GetChecked();
}

struct PaneFacts {
  const char* name;
  int direction;
  int layer;
  int row;
  bool shown;
};

}  // namespace

class PanelTest : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    // As the program does at start-up: the favourites', drives' and known
    // folders' ids each form one run, and no other command (Reset Layout
    // among them) falls inside one and goes to the active pane's folders.
    ReserveCommandRanges();
  }
};

TEST_F(PanelTest, FirstStartHasTheBuiltInArrangement) {
  CSDIFrame* frame = MakeSdi();
  wxAuiManager& manager = frame->GetPanel()->GetManager();
  const PaneFacts expected[] = {
      {"tb0", wxAUI_DOCK_TOP, 10, 0, true},       {"tb1", wxAUI_DOCK_TOP, 10, 1, true},
      {"keybar", wxAUI_DOCK_BOTTOM, 10, 0, true}, {"prompt", wxAUI_DOCK_BOTTOM, 10, 1, true},
      {"pane0", wxAUI_DOCK_CENTER, 0, 0, true},   {"pane1", wxAUI_DOCK_CENTER, 1, 0, true},
  };
  for (const PaneFacts& facts : expected) {
    const wxAuiPaneInfo& pane = manager.GetPane(facts.name);
    ASSERT_TRUE(pane.IsOk()) << facts.name;
    EXPECT_EQ(pane.dock_direction, facts.direction) << facts.name;
    EXPECT_EQ(pane.dock_layer, facts.layer) << facts.name;
    EXPECT_EQ(pane.dock_row, facts.row) << facts.name;
    EXPECT_EQ(pane.IsShown(), facts.shown) << facts.name;
  }
  EXPECT_FALSE(manager.GetPane("tb0").IsLeftDockable());
  EXPECT_FALSE(manager.GetPane("pane0").HasCaption());
  EXPECT_FALSE(manager.GetPane("pane0").IsFloatable());
  // No folder tree is made without its code: no "tree" pane and its toggle
  // is disabled.
  EXPECT_FALSE(manager.GetPane("tree").IsOk());
  wxUpdateUIEvent tree(XRCID("tree"));
  frame->GetEventHandler()->ProcessEvent(tree);
  EXPECT_TRUE(tree.GetSetEnabled() && !tree.GetEnabled());
  EXPECT_EQ(manager.GetPane("tb0").caption, GetMessageText(11));
  EXPECT_EQ(manager.GetPane("prompt").caption, GetStringToken(GetMessageText(132), 5));
}

TEST_F(PanelTest, LayoutIsSavedRestoredAndResetToTheBuiltInOne) {
  {
    CSDIFrame* frame = MakeSdi();
    wxAuiManager& manager = frame->GetPanel()->GetManager();
    manager.GetPane("tb0").Bottom().Row(2);
    manager.GetPane("prompt").Hide();
    manager.Update();
    frame->SaveLayout();
    frame->Destroy();
    frames_.clear();
    Pump();
  }
  bool prompt = true;
  ASSERT_TRUE(config_->Read("/WndPos/EnablePrompt", &prompt));
  EXPECT_FALSE(prompt);
  // A perspective saved in another language keeps today's captions.
  wxString perspective;
  ASSERT_TRUE(config_->Read("/WndPos/WndPos1", &perspective));
  perspective.Replace("caption=" + GetMessageText(11), "caption=Werkzeugleiste");
  config_->Write("/WndPos/WndPos1", perspective);

  CSDIFrame* frame = MakeSdi();
  wxAuiManager& manager = frame->GetPanel()->GetManager();
  EXPECT_EQ(manager.GetPane("tb0").dock_direction, wxAUI_DOCK_BOTTOM);
  EXPECT_FALSE(manager.GetPane("prompt").IsShown());
  EXPECT_EQ(manager.GetPane("tb0").caption, GetMessageText(11));

  // Reset Layout returns to the built-in arrangement, not the saved one.
  EXPECT_TRUE(Send(frame, "view_resetlayout"));
  EXPECT_EQ(manager.GetPane("tb0").dock_direction, wxAUI_DOCK_TOP);
  EXPECT_TRUE(manager.GetPane("prompt").IsShown());
}

// A saved layout moves the drive bar and holds the last session's size,
// and caption; the bar keeps the place but takes its own size and
// today's caption, and its buttons are drawn once.
TEST_F(PanelTest, ASavedLayoutPlacesTheDriveBarWithoutDrawingItAgain) {
  {
    CSDIFrame* frame = MakeSdi();
    frame->GetPanel()->GetManager().GetPane("tb1").Bottom().Row(3);
    frame->GetPanel()->GetManager().Update();
    frame->SaveLayout();
    frame->Destroy();
    frames_.clear();
    Pump();
  }
  wxString perspective;
  ASSERT_TRUE(config_->Read("/WndPos/WndPos1", &perspective));
  // The last session: another language, more drives.
  const int at = perspective.Find("name=tb1;");
  ASSERT_NE(at, wxNOT_FOUND);
  wxString drivePart = perspective.Mid(at).BeforeFirst('|');
  wxString stale = drivePart;
  stale.Replace("caption=" + GetMessageText(12), "caption=Laufwerke");
  const wxString bestSize =
      stale.AfterFirst(';').Mid(stale.AfterFirst(';').Find("bestw=")).BeforeFirst(';');
  ASSERT_FALSE(bestSize.empty());
  stale.Replace(bestSize, "bestw=777");
  perspective.Replace(drivePart, stale);
  config_->Write("/WndPos/WndPos1", perspective);

  int drawn = 0;
  SetDriveListSource([&drawn] {
    ++drawn;
    DriveInfo drive;
    drive.root = "/";
    drive.label = "root";
    drive.flags = DRIVE_PRESENT | DRIVE_READY | DRIVE_LOCAL;
    return std::vector<DriveInfo>{drive};
  });
  CSDIFrame* frame = MakeSdi();
  SetDriveListSource(nullptr);
  CPanel* panel = frame->GetPanel();
  const wxAuiPaneInfo& pane = panel->GetManager().GetPane("tb1");
  EXPECT_EQ(drawn, 1);
  ASSERT_EQ(pane.window, panel->GetDriveToolbar());
  EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_BOTTOM);
  EXPECT_EQ(pane.dock_row, 3);
  EXPECT_EQ(pane.caption, GetMessageText(12));
  // The bar draws its own gripper in place of the layout's.
  EXPECT_TRUE(panel->GetDriveToolbar()->GetGripperVisible());
  EXPECT_EQ(pane.best_size, panel->GetDriveToolbar()->GetBestSize());
  EXPECT_EQ(panel->GetDriveToolbar()->GetToolCount(), 1);
}

TEST_F(PanelTest, ToggleCommandsShowAndHideTheirPanes) {
  CSDIFrame* frame = MakeSdi();
  wxAuiManager& manager = frame->GetPanel()->GetManager();
  const struct {
    const char* command;
    const char* pane;
  } toggles[] = {{"toolbar", "tb0"},
                 {"toolbar_drive", "tb1"},
                 {"toolbar_f", "keybar"},
                 {"view_prompt", "prompt"}};
  for (const auto& toggle : toggles) {
    EXPECT_TRUE(Checked(frame, toggle.command)) << toggle.command;
    EXPECT_TRUE(Send(frame, toggle.command));
    EXPECT_FALSE(manager.GetPane(toggle.pane).IsShown()) << toggle.command;
    EXPECT_FALSE(Checked(frame, toggle.command)) << toggle.command;
    EXPECT_TRUE(Send(frame, toggle.command));
    EXPECT_TRUE(manager.GetPane(toggle.pane).IsShown()) << toggle.command;
  }
}

TEST_F(PanelTest, SwapExchangesThePanesAndTheirPlaces) {
  CSDIFrame* frame = MakeSdi();
  CPanel* panel = frame->GetPanel();
  CPane* left = panel->GetPane(0);
  CPane* right = panel->GetPane(1);
  panel->SwapPanes();
  EXPECT_EQ(panel->GetPane(0), right);
  EXPECT_EQ(panel->GetPane(1), left);
  EXPECT_EQ(panel->IndexOfPane(right), 0);
  EXPECT_EQ(panel->GetManager().GetPane("pane0").window, right);
  EXPECT_EQ(panel->GetManager().GetPane("pane1").window, left);
}

TEST_F(PanelTest, KeyBarFollowsCtrlOrAltButNeverShift) {
  bool ctrl = false, alt = false, shift = false;
  SetKeyStateSource([&](wxKeyCode key) {
    return (key == WXK_CONTROL && ctrl) || (key == WXK_ALT && alt) || (key == WXK_SHIFT && shift);
  });
  CSDIFrame* frame = MakeSdi();
  CPanel* panel = frame->GetPanel();
  wxAuiManager& manager = panel->GetManager();
  const struct {
    bool ctrl, alt, shift;
    int bar;
  } cases[] = {
      {true, false, false, 1}, {false, true, false, 2},  {true, true, false, 0},
      {false, false, true, 0}, {false, false, false, 0},
  };
  for (const auto& c : cases) {
    ctrl = c.ctrl;
    alt = c.alt;
    shift = c.shift;
    panel->OnModifiersChanged();
    EXPECT_EQ(panel->GetActiveKeyBar(), c.bar);
    EXPECT_EQ(manager.GetPane("keybar").window, panel->GetKeyBar(c.bar));
    EXPECT_TRUE(panel->GetKeyBar(c.bar)->IsShown());
  }
  // With the key-bar pane hidden nothing changes.
  EXPECT_TRUE(Send(frame, "toolbar_f"));
  ctrl = true;
  panel->OnModifiersChanged();
  EXPECT_EQ(panel->GetActiveKeyBar(), 0);
  SetKeyStateSource(nullptr);
}

TEST_F(PanelTest, DriveChangesRebuildTheDriveBarButAMediumChangeDoesNot) {
  CSDIFrame* frame = MakeSdi();
  CPanel* panel = frame->GetPanel();
  wxAuiManager& manager = panel->GetManager();
  manager.GetPane("tb1").Bottom();
  wxWindow* before = panel->GetDriveToolbar();
  frame->Notify(NOTIFY_MEDIUM_CHANGED, 0, 0);
  EXPECT_EQ(panel->GetDriveToolbar(), before);
  for (int code : {NOTIFY_DRIVE_ARRIVED, NOTIFY_DRIVE_REMOVED}) {
    wxWindow* old = panel->GetDriveToolbar();
    frame->Notify(code, 0, 0);
    Pump();
    ASSERT_NE(panel->GetDriveToolbar(), nullptr);
    EXPECT_NE(panel->GetDriveToolbar(), old) << code;
    // The new bar keeps the place of the old one.
    EXPECT_EQ(manager.GetPane("tb1").window, panel->GetDriveToolbar());
    EXPECT_EQ(manager.GetPane("tb1").dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(manager.GetPane("tb1").caption, GetMessageText(12));
  }
}

TEST_F(PanelTest, SwitcherTargetOfAHiddenPaneShowsItFirst) {
  CSDIFrame* frame = MakeSdi();
  CPanel* panel = frame->GetPanel();
  CPane* left = panel->GetPane(0);
  // The pane's own "toggle" shows and hides it; the panel sends it.
  int toggles = 0;
  left->Bind(
      wxEVT_MENU,
      [&](wxCommandEvent& event) {
        ++toggles;
        left->Show(!left->IsShown());
        event.Skip(false);
      },
      XRCID("toggle"));
  left->Hide();
  panel->ActivateSwitchTarget(2);  // "Left panel"
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(left->IsShown());
  // The prompt hidden: choosing it shows it again.
  Send(frame, "view_prompt");
  ASSERT_FALSE(panel->GetManager().GetPane("prompt").IsShown());
  panel->ActivateSwitchTarget(5);
  EXPECT_TRUE(panel->GetManager().GetPane("prompt").IsShown());
  // "left_toggle" goes to the left pane's own command.
  EXPECT_TRUE(Send(frame, "left_toggle"));
  EXPECT_EQ(toggles, 2);
}
