// Lister plug-ins as the user meets them: F3 on a file in a pane offers every
// loaded plug-in that shows it beside the internal viewers; the chosen one's
// window (a GTK widget the plug-in made) is moved into the viewer and closed
// with it. A member of an archive is shown from a copy that lives exactly as
// long as the plug-in's window.
#include <stdlib.h>
#include <sys/stat.h>

#include <wx/aui/auibar.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include "filesystem/fs_test_util.h"
#include "archive/archive_drivers.h"
#include "archive/plugin_test_util.h"
#include "archive/wlx_plugin.h"
#include "filesystem/enabled_drivers.h"
#include "helpers/dialog_driver.h"
#include "platform/lister_host.h"
#include "support/window_picture.h"
#include "viewers/hexwindow.h"
#include "viewers/listerwindow.h"
#include "viewers/textwindow.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();

using namespace viewers_test;
using pvx_test::DialogDriver;
using pvx_test::PressButton;

namespace {

class ListerTest : public ViewersFixture {
 protected:
  static void SetUpTestSuite() {
    ViewersFixture::SetUpTestSuite();
    archive_register_drivers();
    EnableDriver(g_vfsDrivers[VFS_ROW_ZIP].type);
  }

  void SetUp() override {
    ViewersFixture::SetUp();
    log_ = dir_.file("lister.log");
    setenv("PVX_TEST_LISTER_LOG", log_.c_str(), 1);
    const std::string plugins = dir_.file("plugins");
    plugin_test::install(plugins, "label_lister.wlx");
    module_->m_options->pluginFolder = wxString::FromUTF8(plugins);
    module_->m_options->viewerEnable[VIEWER_WLX] = 1;
    ASSERT_EQ(module_->LoadPlugins(true), 1);
    ASSERT_EQ(wlx_plugin_count(module_->GetListerPlugins()), 1u);
  }

  void TearDown() override {
    module_->LoadPlugins(false);
    unsetenv("PVX_TEST_LISTER_LOG");
    ViewersFixture::TearDown();
  }

  // F3 on the name; the choice dialog's names are noted and the entry
  // `pick` is taken with OK.
  void ViewChoosing(const wxString& name, int pick) {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* list = dynamic_cast<wxListBox*>(dialog->FindWindow("choices"));
      ASSERT_NE(list, nullptr);
      choices_ = list->GetStrings();
      list->SetSelection(pick);
      PressButton(dialog, wxID_OK);
    });
    PressOn(name, WXK_F3);
    ASSERT_TRUE(PumpUntil([&] { return driver.shown == 1 && !choices_.empty(); }));
  }

  // The viewer closed with Esc, as a user closes it.
  void CloseWithEscape(CSDIFrame* frame) {
    wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
    EXPECT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
    pvx_test::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
    EXPECT_TRUE(PumpUntil([&] { return pane_->IsFocusedView(); }));
  }

  std::string Log() const {
    return pvx_test::exists(log_) ? pvx_test::read_file(log_) : std::string();
  }

  std::string log_;
  wxArrayString choices_;
};

// The plug-in that shows the file stands first among the viewers offered;
// chosen, its widget sits in the viewer at the viewer's size, the title
// names the plug-in, and Esc closes the plug-in's window (its close is
// called once, while the file is still there). A file the plug-in refuses
// goes the usual way, and the window it did not make is not closed.
TEST_F(ListerTest, F3OffersThePluginAndEscClosesItsWindow) {
  pvx_test::write_file(root_ + "/shown.txt", "show this line\n");
  pvx_test::write_file(root_ + "/other.txt", "plain text\n");
  CSDIFrame* frame = Open();

  ViewChoosing("shown.txt", 0);
  ASSERT_EQ(choices_.size(), 3u);
  EXPECT_EQ(choices_[0], "label_lister.wlx");
  EXPECT_EQ(choices_[1], "Text");
  EXPECT_EQ(choices_[2], "Hex");
  auto* viewer = Shown<ListerWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  wlx_window* lister = viewer->GetLister();
  ASSERT_NE(lister, nullptr);
  EXPECT_EQ(wlx_window_file(lister), wxString::FromUTF8(root_ + "/shown.txt").ToStdWstring());
  EXPECT_EQ(lister_widget_parent(lister->window), viewer->GetContainerWidget());
  EXPECT_FALSE(lister->in_host);
  // Laid out at the viewer's size.
  const wxSize size = viewer->GetClientSize();
  EXPECT_TRUE(PumpUntil([&] {
    int width = 0, height = 0;
    lister_widget_size(lister->window, &width, &height);
    return size.x > 50 && width == size.x && height == size.y;
  }));
  EXPECT_NE(frame->GetTitle().Find("label_lister.wlx - External"), wxNOT_FOUND)
      << frame->GetTitle();
  pvx_test::SaveWindowPicture(frame, "lister-viewer.png");
  EXPECT_EQ(Log(), "");
  CloseWithEscape(frame);
  EXPECT_EQ(Log(), "close file-present\n");

  // The same choice again, and then the choice cancelled: the window the
  // plug-in made for the question is closed as well.
  ViewChoosing("shown.txt", 0);
  ASSERT_NE(Shown<ListerWindow>(frame), nullptr);
  CloseWithEscape(frame);
  {
    DialogDriver driver;
    driver.Then([](wxDialog* dialog) { PressButton(dialog, wxID_CANCEL); });
    PressOn("shown.txt", WXK_F3);
    ASSERT_TRUE(PumpUntil([&] { return driver.shown == 1 && Log().size() > 40; }));
  }
  EXPECT_FALSE(frame->HasViewer());
  EXPECT_EQ(Log(), "close file-present\nclose file-present\nclose file-present\n");

  // Refused by the plug-in: Text alone, opened without a question.
  PressOn("other.txt", WXK_F3);
  ASSERT_NE(Shown<TextWindow>(frame), nullptr);
  CloseWithEscape(frame);
  EXPECT_EQ(Log(), "close file-present\nclose file-present\nclose file-present\n");
}

// With the lister plug-ins switched off in the viewers' options, a loaded
// plug-in is not asked: the text opens at once, no plug-in window is made.
TEST_F(ListerTest, SwitchedOffPluginsAreNotAsked) {
  pvx_test::write_file(root_ + "/shown.txt", "show this line\n");
  module_->m_options->viewerEnable[VIEWER_WLX] = 0;
  CSDIFrame* frame = Open();
  PressOn("shown.txt", WXK_F3);
  ASSERT_NE(Shown<TextWindow>(frame), nullptr);
  CloseWithEscape(frame);
  EXPECT_EQ(Log(), "");
}

// A member of a zip: the plug-in gets a copy on the disk in the scratch
// folder's "wlx" folder; the copy is there until the viewer closes and gone
// after. Choosing Hex instead closes the plug-in's window and drops its copy
// at once.
TEST_F(ListerTest, AMemberOfAnArchiveIsShownFromACopyThatLivesWithTheWindow) {
  pvx_test::write_file(root_ + "/inner.txt", "show packed line\n");
  const std::string zip = "cd '" + root_ + "' && zip -q pack.zip inner.txt && rm inner.txt";
  ASSERT_EQ(pvx_test::system_bounded(zip.c_str()), 0);
  CSDIFrame* frame = Open();
  PressOn("pack.zip", WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return pane_->SelectItemByName("inner.txt"); }));

  ViewChoosing("inner.txt", 0);
  auto* viewer = Shown<ListerWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  const std::string copy = wxString(wlx_window_file(viewer->GetLister())).ToStdString();
  EXPECT_NE(copy.find("/wlx/"), std::string::npos) << copy;
  EXPECT_EQ(pvx_test::read_file(copy), "show packed line\n");
  // Still there while the window is open, long after ListLoad returned.
  pvx_test::PumpFor(200);
  EXPECT_TRUE(pvx_test::exists(copy));
  CloseWithEscape(frame);
  EXPECT_EQ(Log(), "close file-present\n");
  EXPECT_FALSE(pvx_test::exists(copy));

  ViewChoosing("inner.txt", 2);
  EXPECT_EQ(choices_[2], "Hex");
  ASSERT_NE(Shown<HexWindow>(frame), nullptr);
  EXPECT_EQ(Log(), "close file-present\nclose file-present\n");
  const std::string wlx = copy.substr(0, copy.find("/wlx/") + 4);
  EXPECT_TRUE(pvx_test::read_tree(wlx).empty());
  CloseWithEscape(frame);
}

// The viewer has the key bar of F1 to F12 under the plug-in's window, the
// text viewer's colours around it, and the switch of View > Toolbar; the
// plug-in's window always fills what the bar leaves. F10 on the bar, the
// F10 key and Ctrl+F4 each close the viewer and the plug-in's window once.
TEST_F(ListerTest, KeyBarColoursAndEveryCloseRoute) {
  pvx_test::write_file(root_ + "/shown.txt", "show this line\n");
  module_->m_options->editorColours = {wxColour(255, 255, 0), wxColour(0, 64, 0)};
  module_->m_options->editorDefaultColours = 2;  // the colour pair
  CSDIFrame* frame = Open();
  ViewChoosing("shown.txt", 0);
  auto* viewer = Shown<ListerWindow>(frame);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetBackgroundColour(), wxColour(0, 64, 0));
  EXPECT_EQ(viewer->GetForegroundColour(), wxColour(255, 255, 0));
  auto* bar = dynamic_cast<wxAuiToolBar*>(viewer->GetToolBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return bar->IsShownOnScreen(); }));
  EXPECT_EQ(bar->GetToolCount(), 12u);
  EXPECT_EQ(bar->FindTool(wxID_CLOSE)->GetLabel(), "Exit");
  EXPECT_EQ(bar->FindTool(wxID_FIND)->GetLabel(), "Find");
  EXPECT_EQ(bar->FindTool(XRCID("view_fullscreen"))->GetLabel(), "Full");
  // Nothing searches the plug-in's window: its find keys are off.
  bar->UpdateWindowUI();
  EXPECT_FALSE(bar->GetToolEnabled(wxID_FIND));
  EXPECT_FALSE(bar->GetToolEnabled(XRCID("goto")));
  EXPECT_TRUE(bar->GetToolEnabled(wxID_CLOSE));
  wlx_window* lister = viewer->GetLister();
  // The plug-in's widget as large as the viewer's, as GTK lays them out.
  auto listerFills = [&] {
    int width = 0, height = 0, outerWidth = 0, outerHeight = 0;
    lister_widget_size(lister->window, &width, &height);
    lister_widget_size(viewer->GetHandle(), &outerWidth, &outerHeight);
    return width > 50 && width == outerWidth && height == outerHeight;
  };
  EXPECT_TRUE(PumpUntil(listerFills));
  const int withBar = viewer->GetClientSize().y;
  pvx_test::SaveWindowPicture(frame, "lister-viewer-keybar.png");

  // View > Toolbar hides the bar (shown unchecked) and the plug-in's window
  // takes the room; again, and the bar is back.
  wxMenuItem* toggle = frame->GetMenuBar()->FindItem(XRCID("toolbar"));
  ASSERT_NE(toggle, nullptr);
  wxCommandEvent command(wxEVT_MENU, XRCID("toolbar"));
  frame->GetEventHandler()->ProcessEvent(command);
  EXPECT_FALSE(bar->IsShown());
  EXPECT_TRUE(PumpUntil([&] { return viewer->GetClientSize().y > withBar; }));
  EXPECT_TRUE(PumpUntil(listerFills));
  frame->UpdateWindowUI();
  EXPECT_FALSE(toggle->IsChecked());
  frame->GetEventHandler()->ProcessEvent(command);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_TRUE(PumpUntil([&] { return viewer->GetClientSize().y == withBar; }));
  EXPECT_TRUE(PumpUntil(listerFills));
  frame->UpdateWindowUI();
  EXPECT_TRUE(toggle->IsChecked());

  // F10 on the bar, clicked.
  const wxRect rect = bar->GetToolRect(wxID_CLOSE);
  ASSERT_FALSE(rect.IsEmpty());
  wxUIActionSimulator sim;
  sim.MouseMove(bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
  Pump();
  sim.MouseClick();
  EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
  EXPECT_TRUE(PumpUntil([&] { return pane_->IsFocusedView(); }));
  EXPECT_EQ(Log(), "close file-present\n");

  // The keys.
  for (const auto& [key, modifiers] :
       {std::pair{int(WXK_F10), int(wxMOD_NONE)}, std::pair{int(WXK_F4), int(wxMOD_CONTROL)}}) {
    SCOPED_TRACE(key);
    const size_t closed = Log().size();
    ViewChoosing("shown.txt", 0);
    wxViewerWindow* shown = Shown<ListerWindow>(frame);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return ViewerHasFocus(shown); }));
    pvx_test::PressKey(key, modifiers);
    EXPECT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));
    EXPECT_TRUE(PumpUntil([&] { return pane_->IsFocusedView(); }));
    EXPECT_EQ(Log().substr(closed), "close file-present\n");
  }
}

}  // namespace
