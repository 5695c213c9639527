// The key bar's variant follows Ctrl and Alt (never Shift); its right-click
// menus; and the hidden variants stay idle.
#include <gtest/gtest.h>

#include <set>

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "app/keybar.h"
#include "app/toolbars.h"
#include "core/services.h"
#include "core/usermenu.h"
#include "helpers/popup_driver.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

// A key bar is built in a shown frame, and a replaceable key-state source answers for the
// keyboard, so a test presses modifiers by assigning held_ and then asks for the variant or polls
// a watcher. Right clicks are sent as toolbar events straight to the bar; a popup driver, created
// before the click, answers the menu that opens. The sources and handlers installed here outlive a
// single test, so TearDown has to clear them before the fixture they capture is gone.
PVX_WX_TEST_APP();

namespace {

int Xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

class KeyBar : public ::testing::Test {
 protected:
  void SetUp() override {
    wxXmlResource::Get()->InitAllHandlers();
    // Loaded once per process: later tests reuse the result, so a failed first load fails each
    // later SetUp as well.
    static bool loaded =
        wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/menus.xrc"));
    ASSERT_TRUE(loaded);
    // Reads held_ at the time of each question, so a test changes the keys without installing a
    // new source.
    SetKeyStateSource([this](wxKeyCode key) { return held_.count(key) > 0; });
    SetToolbarsMenuHandler([this](wxWindow*) { ++toolbarMenus_; });
    frame_ = new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(0, 0), wxSize(900, 200));
    bar_ = new CKeyBar(nullptr, frame_, Xrc("toolbar_f"));
    wxAcceleratorArray keys;
    BuildMainAccelerators(keys, true, nullptr);
    FillKeyBar(bar_, 0, KEYBAR_PLAIN, keys);
    bar_->SetSize(bar_->GetBestSize());
    frame_->Show();
    wxYield();
  }
  void TearDown() override {
    SetKeyStateSource(nullptr);
    SetToolbarsMenuHandler(nullptr);
    // SetUp installs no user menu; the tests that do rely on this line to keep their entries out
    // of the next test.
    SetUserMenuSource(nullptr);
    // The bar is the frame's child and goes with it, so bar_ is not deleted separately.
    frame_->Destroy();
  }

  // ProcessEvent returns only after the handlers ran, so the counters can be checked right after
  // the call.
  void RightClick(int toolId) {
    wxAuiToolBarEvent event(wxEVT_AUITOOLBAR_RIGHT_CLICK, toolId);
    event.SetEventObject(bar_);
    bar_->GetEventHandler()->ProcessEvent(event);
  }

  std::set<int> held_;
  int toolbarMenus_ = 0;
  wxFrame* frame_ = nullptr;
  CKeyBar* bar_ = nullptr;
};

}  // namespace

TEST_F(KeyBar, VariantFollowsCtrlAndAltButNeverShift) {
  struct Case {
    std::set<int> keys;
    // Ctrl and Alt together cancel out to the plain variant, while adding Shift to Ctrl leaves the
    // Ctrl variant.
    int index;
  } cases[] = {
      {{}, KEYBAR_PLAIN},          {{WXK_CONTROL}, KEYBAR_CTRL},
      {{WXK_ALT}, KEYBAR_ALT},     {{WXK_CONTROL, WXK_ALT}, KEYBAR_PLAIN},
      {{WXK_SHIFT}, KEYBAR_PLAIN}, {{WXK_CONTROL, WXK_SHIFT}, KEYBAR_CTRL},
  };
  for (const Case& c : cases) {
    held_ = c.keys;
    EXPECT_EQ(c.index, GetKeyBarModifierIndex()) << c.keys.size();
  }
  held_ = {WXK_SHIFT};
  // Shift is left out of the variant choice only: asked about directly it is reported as down, and
  // it has a bar name of its own.
  EXPECT_TRUE(IsKeyBarModifierDown(KEYBAR_SHIFT));
  EXPECT_FALSE(IsKeyBarModifierDown(KEYBAR_PLAIN));
  EXPECT_FALSE(IsKeyBarModifierDown(4));
  EXPECT_STREQ("toolbar_f_c", GetKeyBarName(KEYBAR_CTRL));
  EXPECT_STREQ("toolbar_f_s", GetKeyBarName(KEYBAR_SHIFT));
}

TEST_F(KeyBar, WatcherCallsBackOnlyOnChange) {
  std::vector<int> seen;
  CKeyBarWatcher watcher([&seen](int index) { seen.push_back(index); }, 0);
  // The constructor already reports the current variant, so the callback has run once before the
  // first poll.
  EXPECT_EQ(std::vector<int>{KEYBAR_PLAIN}, seen);
  EXPECT_FALSE(watcher.Poll());
  held_ = {WXK_CONTROL};
  EXPECT_TRUE(watcher.Poll());
  EXPECT_FALSE(watcher.Poll());
  held_ = {WXK_CONTROL, WXK_ALT};
  // Adding Alt to Ctrl is a change back to plain, and dropping Ctrl then gives Alt: three changes
  // after the initial report make four entries.
  EXPECT_TRUE(watcher.Poll());
  held_ = {WXK_ALT};
  watcher.Poll();
  EXPECT_EQ((std::vector<int>{KEYBAR_PLAIN, KEYBAR_CTRL, KEYBAR_PLAIN, KEYBAR_ALT}), seen);
}

// A quick Ctrl+Q is released before the program reads its press: the
// first question about Ctrl sees it down, every later one up. The watcher
// shows the Ctrl variant from that reading and must go on polling until it
// sees the release, as no other key event may come (the window that had
// the keys closed).
TEST_F(KeyBar, WatcherPollsOnWhenTheReleaseComesBetweenTwoQuestions) {
  std::vector<int> seen;
  CKeyBarWatcher watcher([&seen](int index) { seen.push_back(index); }, 50);
  int questions = 0;
  // The count moves only when Ctrl is asked about, since && stops at other keys; a question about
  // Alt cannot use up the single "down" answer.
  SetKeyStateSource([&](wxKeyCode key) { return key == WXK_CONTROL && questions++ == 0; });
  wxKeyEvent press(wxEVT_KEY_DOWN);
  press.m_keyCode = WXK_CONTROL;
  watcher.FilterEvent(press);
  ASSERT_EQ((std::vector<int>{KEYBAR_PLAIN, KEYBAR_CTRL}), seen);
  EXPECT_TRUE(watcher.IsRunning());
  // The timer's tick is called by hand, so the test needs no waiting; this reading finds Ctrl up,
  // reports plain and ends the polling.
  watcher.Notify();
  EXPECT_EQ((std::vector<int>{KEYBAR_PLAIN, KEYBAR_CTRL, KEYBAR_PLAIN}), seen);
  EXPECT_FALSE(watcher.IsRunning());
  // Held while the timer polls, the release between two questions of one
  // poll: the timer goes on.
  held_ = {WXK_CONTROL};
  SetKeyStateSource([this](wxKeyCode key) { return held_.count(key) > 0; });
  watcher.FilterEvent(press);
  ASSERT_TRUE(watcher.IsRunning());
  // Without the reset the count is already past zero, the first question would find Ctrl up, and
  // the poll would stop the timer instead of meeting a release halfway.
  questions = 0;
  SetKeyStateSource([&](wxKeyCode key) { return key == WXK_CONTROL && questions++ == 0; });
  watcher.Notify();
  EXPECT_TRUE(watcher.IsRunning());
  watcher.Notify();
  EXPECT_EQ(KEYBAR_PLAIN, watcher.GetIndex());
  EXPECT_FALSE(watcher.IsRunning());
}

// The real keyboard state, pressed through the display server.
TEST_F(KeyBar, RealModifierKeys) {
  // With no source installed the real keyboard is read; each wxYield lets the simulated key arrive
  // before the state is asked for.
  SetKeyStateSource(nullptr);
  frame_->Raise();
  wxUIActionSimulator sim;
  sim.KeyDown(WXK_CONTROL);
  wxYield();
  EXPECT_EQ(KEYBAR_CTRL, GetKeyBarModifierIndex());
  sim.KeyDown(WXK_ALT);
  wxYield();
  EXPECT_EQ(KEYBAR_PLAIN, GetKeyBarModifierIndex());
  // Both keys must be released here, or they would stay down in the display server after the test.
  sim.KeyUp(WXK_ALT);
  sim.KeyUp(WXK_CONTROL);
  wxYield();
  EXPECT_EQ(KEYBAR_PLAIN, GetKeyBarModifierIndex());
}

TEST_F(KeyBar, EmptyUserMenuShowsNothing) {
  SetUserMenuSource([] { return wxArrayString(); });
  pvx_test::PopupDriver driver(bar_, [](wxMenu*) { return wxID_NONE; });
  RightClick(Xrc("usermenu"));
  // An empty list opens no popup, and the click does not fall back to the toolbars menu either.
  EXPECT_EQ(0, driver.opened);
  EXPECT_EQ(0, toolbarMenus_);
}

TEST_F(KeyBar, UserMenuRunsTheChosenEntry) {
  SetUserMenuSource([] {
    wxArrayString entries;
    entries.Add("Notes|/usr/bin/editor|/tmp|-n");
    // Splits at the bars into four fields, "", "/usr/bin/calc", "" and "": empty ones are kept, so
    // the program stays at index 1.
    entries.Add("|/usr/bin/calc||");
    return entries;
  });
  struct Tools : CToolServices {
    wxArrayString ran;
    wxString folder, selection;
    bool RunUserMenuEntry(wxWindow*, const wxArrayString& fields,
                          const UserMenuContext& context) override {
      ran = fields;
      folder = context.folder;
      selection = context.selection;
      return true;
    }
  } tools;
  // Declared after tools, so it is destroyed first and the service is never left pointing at a
  // dead object.
  ScopedService<CToolServices> installed(&tools);
  const wxArrayString& ran = tools.ran;
  wxArrayString labels;
  pvx_test::PopupDriver driver(bar_, [&labels](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) labels.Add(item->GetItemLabelText());
    // Picks the second item, the one without a name, to show that the entry run matches the
    // position chosen.
    return menu->FindItemByPosition(1)->GetId();
  });
  RightClick(Xrc("usermenu"));
  EXPECT_EQ(1, driver.opened);
  ASSERT_EQ(2u, labels.size());
  EXPECT_EQ("Notes", labels[0]);
  EXPECT_EQ("/usr/bin/calc", labels[1]);  // no name: the program
  ASSERT_EQ(4u, ran.size());
  EXPECT_EQ("/usr/bin/calc", ran[1]);
}

TEST_F(KeyBar, DeleteKeyOffersTheTrashAndOtherKeysTheToolbarsMenu) {
  std::vector<int> ids;
  pvx_test::PopupDriver driver(bar_, [&ids](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) ids.push_back(item->GetId());
    // Answers that nothing was chosen, so the test sees the menu's items without running a
    // command.
    return wxID_NONE;
  });
  RightClick(wxID_CLEAR);
  EXPECT_EQ(std::vector<int>{wxID_UNDO}, ids);
  EXPECT_EQ(0, toolbarMenus_);
  RightClick(Xrc("file_copy"));
  EXPECT_EQ(1, toolbarMenus_);
}

TEST_F(KeyBar, OnlyTheShownVariantUpdatesItsKeys) {
  int updates = 0;
  // Update events travel up from the bar to its parent, so the frame can count them; Skip lets
  // other handlers still see them.
  frame_->Bind(wxEVT_UPDATE_UI, [&updates](wxUpdateUIEvent& event) {
    ++updates;
    event.Skip();
  });
  bar_->Hide();
  wxIdleEvent idle;
  bar_->GetEventHandler()->ProcessEvent(idle);
  EXPECT_EQ(0, updates);
  bar_->Show();
  wxIdleEvent again;
  bar_->GetEventHandler()->ProcessEvent(again);
  // Checks only that updates came, as their number depends on the keys in the bar.
  EXPECT_GT(updates, 0);
}
