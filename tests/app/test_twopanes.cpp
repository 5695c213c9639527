// An internal viewer shown in place of the panes of a single-window frame:
// the menu-bar swap (the frame's own bar comes back with its recent-file list
// attached), Esc inside the viewer, the switch to the hex viewer on the same
// data, and what the two-pane part does while a viewer is shown.
#include <wx/filehistory.h>
#include <wx/mstream.h>

#include "app/keybar.h"
#include "app/panel.h"
#include "helpers/shortcutmenu.h"
#include "panes/pane.h"
#include "frames_fixture.h"

PVX_WX_TEST_APP();

using namespace frames_test;

namespace {

bool HoldsMenu(wxMenu* menu, wxObject* wanted) {
  if (menu == wanted) return true;
  for (wxMenuItem* item : menu->GetMenuItems())
    if (item->GetSubMenu() && HoldsMenu(item->GetSubMenu(), wanted)) return true;
  return false;
}

}  // namespace

using TwoPanesTest = FramesTest;

TEST_F(TwoPanesTest, ViewerTakesTheMenuBarAndGivesTheFramesOwnBack) {
  // The bar's menus get their items (and the recent-file list) when first
  // needed: before the viewer comes, or only after it went.
  for (const bool filledFirst : {true, false}) {
    SCOPED_TRACE(filledFirst ? "menus made before the viewer" : "menus made after it");
    CSDIFrame* frame = MakeSdi();
    wxMenuBar* own = frame->GetMenuBar();
    ASSERT_NE(own, nullptr);
    wxFileHistory* history = manager_->GetFileHistory();
    ASSERT_NE(history, nullptr);
    auto usesOwnBar = [&] {
      for (wxObject* menu : history->GetMenus())
        for (size_t i = 0; i < own->GetMenuCount(); ++i)
          if (HoldsMenu(own->GetMenu(i), menu)) return true;
      return false;
    };
    if (filledFirst) {
      FillMenuBar(own);
      EXPECT_TRUE(usesOwnBar());
    }

    auto* viewer = new FakeViewer(frame->GetViewerPanel());
    ASSERT_EQ(frame->ShowViewer(2, viewer, 0), 1);
    ASSERT_NE(frame->GetMenuBar(), own);
    EXPECT_EQ(frame->GetMenuBar(), viewer->GetMenuBarCopy());
    EXPECT_EQ(frame->GetMenuBar()->FindMenu("Viewer"), 0);
    EXPECT_TRUE(frame->GetViewerPanel()->IsShown());
    EXPECT_FALSE(frame->GetPanel()->IsShown());

    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    close.SetCanVeto(true);
    EXPECT_TRUE(frame->GetViewerPanel()->CloseViewer(close));
    EXPECT_EQ(frame->GetMenuBar(), own);
    FillMenuBar(own);
    EXPECT_TRUE(usesOwnBar());
    EXPECT_NE(own->FindItem(XRCID("fav_add")), nullptr);
    EXPECT_TRUE(frame->GetPanel()->IsShown());
    delete viewer;
  }
}

TEST_F(TwoPanesTest, ViewerThatIsNotReadyIsNotShown) {
  CSDIFrame* frame = MakeSdi();
  auto* viewer = new FakeViewer(frame->GetViewerPanel());
  viewer->keyBarResult = 7;
  EXPECT_EQ(frame->ShowViewer(2, viewer, 0), 7);
  EXPECT_FALSE(frame->HasViewer());
  EXPECT_TRUE(frame->GetPanel()->IsShown());
  delete viewer->view;  // takes the document along
  delete viewer;
}

TEST_F(TwoPanesTest, EscapeInsideTheViewerClosesItAndThePanesComeBack) {
  CSDIFrame* frame = MakeSdi();
  auto* viewer = new FakeViewer(frame->GetViewerPanel());
  ASSERT_EQ(frame->ShowViewer(2, viewer, 0), 1);
  wxKeyEvent escape(wxEVT_CHAR_HOOK);
  escape.m_keyCode = WXK_ESCAPE;
  escape.SetEventObject(viewer->window);
  viewer->window->GetEventHandler()->ProcessEvent(escape);
  Pump();
  EXPECT_FALSE(frame->HasViewer());
  EXPECT_NE(wxTopLevelWindows.IndexOf(frame), wxNOT_FOUND);
  EXPECT_TRUE(frame->GetPanel()->IsShown());
  delete viewer;
}

TEST_F(TwoPanesTest, HexViewIsOfferedOnlyWithDataAndGetsTheSameStream) {
  CSDIFrame* frame = MakeSdi();
  auto* viewer = new FakeViewer(frame->GetViewerPanel());
  ASSERT_EQ(frame->ShowViewer(2, viewer, 0), 1);
  auto enabled = [&] {
    wxUpdateUIEvent update(XRCID("hexview"));
    frame->GetEventHandler()->ProcessEvent(update);
    return update.GetSetEnabled() && update.GetEnabled();
  };
  EXPECT_FALSE(enabled());

  static const char bytes[] = "0123456789";
  auto* stream = new wxMemoryInputStream(bytes, sizeof bytes - 1);
  viewer->data = stream;
  EXPECT_TRUE(enabled());
  // The hex viewer belongs to the viewers: it gets the pair and the data.
  struct Viewers : CViewerServices {
    CTwoPaneHost* owner = nullptr;
    wxInputStream* handed = nullptr;
    std::unique_ptr<wxInputStream> taken;
    bool OpenHexViewer(CTwoPaneHost* pair, const wxString&, std::unique_ptr<wxInputStream>& s,
                       const ViewerFileInfo*) override {
      owner = pair;
      handed = s.get();
      taken.reset(s.release());
      return true;
    }
  } viewers;
  ScopedService<CViewerServices> installed(&viewers);
  wxCommandEvent hex(wxEVT_MENU, XRCID("hexview"));
  EXPECT_TRUE(frame->GetEventHandler()->ProcessEvent(hex));
  EXPECT_EQ(viewers.owner, static_cast<CTwoPaneHost*>(frame));
  EXPECT_EQ(viewers.handed, stream);
  EXPECT_FALSE(frame->HasViewer());
  delete viewer;
}

TEST_F(TwoPanesTest, KeyBarStaysWhileAViewerIsShown) {
  bool ctrl = false;
  SetKeyStateSource([&](wxKeyCode key) { return key == WXK_CONTROL && ctrl; });
  CSDIFrame* frame = MakeSdi();
  auto* viewer = new FakeViewer(frame->GetViewerPanel());
  ASSERT_EQ(frame->ShowViewer(2, viewer, 0), 1);
  ctrl = true;
  frame->GetPanel()->OnModifiersChanged();
  EXPECT_EQ(frame->GetPanel()->GetActiveKeyBar(), 0);
  wxCloseEvent close(wxEVT_CLOSE_WINDOW);
  frame->GetViewerPanel()->CloseViewer(close);
  frame->GetPanel()->OnModifiersChanged();
  EXPECT_EQ(frame->GetPanel()->GetActiveKeyBar(), 1);
  SetKeyStateSource(nullptr);
  delete viewer;
}

// While a viewer is shown in place of the panes, a pane whose list takes the
// focus does not become the active one; once the viewer is closed it does.
TEST_F(TwoPanesTest, APaneBecomesActiveOnlyWhileNoViewerIsShown) {
  CSDIFrame* frame = MakeSdi();
  CPane* left = frame->GetPanel()->GetPane(0);
  CPane* right = frame->GetPanel()->GetPane(1);
  ASSERT_TRUE(left && right);
  left->Activate(true, false);
  ASSERT_FALSE(right->IsActivePane());
  auto* viewer = new FakeViewer(frame->GetViewerPanel());
  ASSERT_EQ(frame->ShowViewer(2, viewer, 0), 1);
  right->OnViewFocused(right->GetViewWindow());
  EXPECT_FALSE(right->IsActivePane());
  wxCloseEvent close(wxEVT_CLOSE_WINDOW);
  frame->GetViewerPanel()->CloseViewer(close);
  ASSERT_FALSE(frame->HasViewer());
  right->OnViewFocused(right->GetViewWindow());
  EXPECT_TRUE(right->IsActivePane());
  delete viewer;
}
