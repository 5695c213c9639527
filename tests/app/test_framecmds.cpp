// The frame's command handler in a single-window frame: the exit and open
// drop-downs of the icon tool bar, the system actions through a fake runner,
// minimising to the tray, the tray icon's menu, and the About box.
#include <dlfcn.h>

#include <wx/aui/auibar.h>

#include "app/framecmds.h"
#include "core/artprovider.h"
#include "core/popupmenus.h"
#include "app/toolbars.h"
#include "app/trayicon.h"
#include "frames_fixture.h"
#include "support/fake_tray.h"
#include "helpers/popup_driver.h"

PVX_WX_TEST_APP();

using namespace frames_test;

namespace {

// The list is a local static, so it outlives a single test; a test that reads it clears it first.
std::vector<int>& RanActions() {
  static std::vector<int> ran;
  return ran;
}

// Records the kind and reports success, so no real shutdown or logoff takes place.
bool FakeRun(int kind) {
  RanActions().push_back(kind);
  return true;
}

// Lock and hibernate are what a desktop may lack.
bool FakeAvailable(int kind) { return kind >= SYSTEM_ACTION_SCREEN_SAVER; }

// Builds by hand the event a click on a drop-down tool sends. With `arrow` false it stands for a
// click on the tool's body, with true for one on its arrow.
wxAuiToolBarEvent DropDown(wxWindow* bar, int id, bool arrow) {
  wxAuiToolBarEvent event(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, id);
  event.SetEventObject(bar);
  event.SetToolId(id);
  event.SetDropDownClicked(arrow);
  return event;
}

}  // namespace

class FrameCommandsTest : public FramesTest {
 protected:
  // The base set-up runs first, then both questions are turned off so that no dialog holds up a
  // test. A test that wants a question sets its word back to 1.
  void SetUp() override {
    FramesTest::SetUp();
    GetOptions()->words[OPT_CONFIRM_EXIT] = 0;
    GetOptions()->words[OPT_CONFIRM_TRAY] = 0;
  }
};

TEST_F(FrameCommandsTest, ExitToolBodyExitsAndItsArrowOnlyOpensTheStopMenu) {
  CSDIFrame* frame = MakeSdi();
  wxWindow* bar = frame->GetPanel()->GetIconToolbar();
  ASSERT_NE(bar, nullptr);
  TopWindowProbe exit(wxID_EXIT);

  wxAuiToolBarEvent body = DropDown(bar, wxID_EXIT, false);
  EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(body));
  Pump();
  EXPECT_EQ(exit.hits, 1);

  std::vector<int> items;
  // The driver hands the opened menu to the callback, and the returned id is the choice. wxID_NONE
  // chooses nothing, so the items are only read.
  pvx_test::PopupDriver driver(bar, [&](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) items.push_back(item->GetId());
    return wxID_NONE;
  });
  wxAuiToolBarEvent arrow = DropDown(bar, wxID_EXIT, true);
  EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(arrow));
  Pump();
  EXPECT_EQ(driver.opened, 1);
  // Still the one hit from the body click: opening the menu added none.
  EXPECT_EQ(exit.hits, 1);
  const std::vector<int> expected = {
      wxID_EXIT,          XRCID("stop_lock"),  XRCID("stop_logoff"), XRCID("stop_power"),
      XRCID("stop_boot"), XRCID("stop_saver"), XRCID("stop_standby")};
  EXPECT_EQ(items, expected);
}

TEST_F(FrameCommandsTest, OpenToolArrowShowsTheRecentFiles) {
  CSDIFrame* frame = MakeSdi();
  wxWindow* bar = frame->GetPanel()->GetIconToolbar();
  // Starts at a value the menu will not have, so a callback that never runs cannot pass for an
  // empty menu.
  size_t count = 99;
  pvx_test::PopupDriver driver(bar, [&](wxMenu* menu) {
    count = menu->GetMenuItemCount();
    return wxID_NONE;
  });
  wxAuiToolBarEvent arrow = DropDown(bar, wxID_OPEN, true);
  frame->GetEventHandler()->ProcessEvent(arrow);
  Pump();
  EXPECT_EQ(count, 0u);  // no recent files: an empty menu

  manager_->AddFileToHistory(wxString::FromUTF8(root_ + "/a.txt"));
  wxAuiToolBarEvent again = DropDown(bar, wxID_OPEN, true);
  frame->GetEventHandler()->ProcessEvent(again);
  Pump();
  EXPECT_EQ(count, 1u);
}

TEST_F(FrameCommandsTest, SystemActionsGoThroughTheRunner) {
  // The runner is shared by the whole program, so the previous one is kept and put back on the
  // last line. The checks in between are EXPECTs, which go on after a failure; an ASSERT there
  // would return early and leave the fake in place.
  const SystemActionRunner previous = SetSystemActionRunner({FakeRun, FakeAvailable});
  RanActions().clear();
  CSDIFrame* frame = MakeSdi();
  // The enabled column follows FakeAvailable: kinds 0 and 1 lie below SYSTEM_ACTION_SCREEN_SAVER
  // and are greyed, while 2 to 5 are enabled.
  const struct {
    const char* command;
    int kind;
    bool enabled;
  } rows[] = {
      {"stop_lock", 0, false}, {"stop_standby", 1, false}, {"stop_saver", 2, true},
      {"stop_boot", 3, true},  {"stop_power", 4, true},    {"stop_logoff", 5, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FindStopCommand(XRCID(row.command)), row.kind);
    wxUpdateUIEvent update(XRCID(row.command));
    frame->GetEventHandler()->ProcessEvent(update);
    EXPECT_EQ(update.GetEnabled(), row.enabled) << row.command;
  }
  EXPECT_EQ(FindStopCommand(wxID_EXIT), -1);
  wxCommandEvent power(wxEVT_MENU, XRCID("stop_power"));
  EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(power));
  // Comparing the whole list also shows that the update events above ran no action.
  EXPECT_EQ(RanActions(), std::vector<int>{SYSTEM_ACTION_POWER_OFF});
  SetSystemActionRunner(previous);
}

TEST_F(FrameCommandsTest, MinimiseAnsweredCancelKeepsTheFrameAndYesGoesToTheTray) {
  pvx_test::FakeTrayHost tray;
  ASSERT_TRUE(tray.ok()) << tray.why();
  CSDIFrame* frame = MakeSdi();
  // Undoes the 0 from SetUp, so that minimising asks.
  GetOptions()->words[OPT_CONFIRM_TRAY] = 1;
  {
    // Each answer lives in its own block, so the cancel is gone before the yes is set up.
    pvx_test::ModalAnswer cancel(wxID_CANCEL);
    EXPECT_FALSE(frame->GetMenuHandler().AskMinimize());
    // Shows that the refusal came from a question that was really asked.
    EXPECT_GE(cancel.count, 1);
    EXPECT_FALSE(module_->HasTaskBarIcon());
    EXPECT_TRUE(frame->IsShown());
  }
  {
    pvx_test::ModalAnswer yes(wxID_YES);
    wxCommandEvent minimise(wxEVT_MENU, wxID_ICONIZE_FRAME);
    EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(minimise));
    EXPECT_TRUE(module_->HasTaskBarIcon());
  }
  // The iconize event that follows hides the frame in the tray.
  wxIconizeEvent minimised(frame->GetId(), true);
  frame->GetEventHandler()->ProcessEvent(minimised);
  EXPECT_FALSE(frame->IsShown());
  // Removes the icon while the fake tray, a local of this test, still exists.
  module_->DestroyTaskBarIcon();
}

TEST_F(FrameCommandsTest, TrayMenuNamesTheProgram) {
  wxMenu* menu = BuildTrayMenu();
  ASSERT_NE(menu, nullptr);
  wxMenuItem* item = menu->FindItem(XRCID("window_vantrel_new"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->GetItemLabelText().Contains(wxTheApp->GetAppName()));
  EXPECT_NE(menu->FindItem(XRCID("tray_exit")), nullptr);
  EXPECT_NE(menu->FindItem(wxID_PREFERENCES), nullptr);
  delete menu;
}

// Help > About: the desktop's box shows the program's picture, not its
// "image missing" sign. The box is GTK's own, looked at through GTK.
TEST_F(FrameCommandsTest, AboutBoxShowsTheProgramsPicture) {
  // Has the field order of GLib's GList, since the test includes no GTK headers.
  struct List {
    void* data;
    List* next;
    List* prev;
  };
  // The functions are looked up by name in the running process. dlsym gives null for a missing
  // one, so all seven are checked before the first call.
  const auto toplevels =
      reinterpret_cast<List* (*)()>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
  const auto freeList = reinterpret_cast<void (*)(List*)>(dlsym(RTLD_DEFAULT, "g_list_free"));
  const auto aboutType =
      reinterpret_cast<size_t (*)()>(dlsym(RTLD_DEFAULT, "gtk_about_dialog_get_type"));
  const auto isA =
      reinterpret_cast<int (*)(void*, size_t)>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  const auto logo =
      reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_about_dialog_get_logo"));
  const auto width = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_width"));
  const auto respond =
      reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
  ASSERT_TRUE(toplevels && freeList && aboutType && isA && logo && width && respond);
  // Returns the first top-level window that is an About dialog, or null. Only the list is freed;
  // it does not own the windows, so `found` stays usable afterwards.
  const auto findBox = [&]() -> void* {
    void* found = nullptr;
    List* all = toplevels();
    for (List* at = all; at && !found; at = at->next)
      if (isA(at->data, aboutType())) found = at->data;
    freeList(all);
    return found;
  };

  PushOrviskArtProvider();  // as the start does
  CSDIFrame* frame = MakeSdi();
  wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
  EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(about));
  void* box = nullptr;
  // The box may appear only after the command has returned, so events are pumped until it is
  // found; the condition stores it in `box` as it tests.
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return (box = findBox()) != nullptr; }));
  ASSERT_NE(box, nullptr);
  void* picture = logo(box);
  ASSERT_NE(picture, nullptr) << "no picture of the program";
  EXPECT_GE(width(picture), 32);
  respond(box, -7);  // Close
  // Waits for the box to go, so that it is not left open when the test ends.
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return findBox() == nullptr; }));
}
