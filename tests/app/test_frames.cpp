// The main frames made from the program's XRC resources with real panes: the
// order in which a command is offered to the frame's parts, Escape, closing
// (viewer first, the tray, documents that refuse), the frame's keys and the
// empty client area of the multiple-document frame.
#include <algorithm>
#include <functional>
#include <memory>

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/mstream.h>

#include "app/frame.h"
#include "app/prompt.h"
#include "app/statusbar.h"
#include "frames_fixture.h"
#include "viewers/docmanager.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

using namespace frames_test;

namespace {

const int kProbe = XRCID("test_route_probe");

// Records which part of the frame saw a command, in order; a part named in
// `takes` handles the command instead of passing it on.
struct RouteRecorder {
  std::vector<std::string> seen;
  std::string takes;

  void Watch(wxEvtHandler* handler, const std::string& name, int id = kProbe) {
    handler->Bind(
        wxEVT_MENU,
        [this, name](wxCommandEvent& event) {
          if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
          if (name != takes) event.Skip();
        },
        id);
  }
  bool Saw(const std::string& name) const {
    return std::find(seen.begin(), seen.end(), name) != seen.end();
  }
  int Position(const std::string& name) const {
    auto at = std::find(seen.begin(), seen.end(), name);
    return at == seen.end() ? -1 : static_cast<int>(at - seen.begin());
  }
};

bool IsAlive(wxWindow* frame) { return wxTopLevelWindows.IndexOf(frame) != wxNOT_FOUND; }

// The command a key turns into through the window's key table; -1 for none.
int CommandOf(wxWindow* window, int key) {
  wxKeyEvent event(wxEVT_KEY_DOWN);
  event.m_keyCode = key;
  const wxAcceleratorTable* table = window->GetAcceleratorTable();
  return table && table->IsOk() ? table->GetCommand(event) : -1;
}

bool SendCommand(wxWindow* frame, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame);
  return frame->GetEventHandler()->ProcessEvent(event);
}

wxKeyEvent CharHook(int key, bool ctrl = false, wxChar unicode = 0) {
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = key;
  event.m_uniChar = unicode ? unicode : static_cast<wxChar>(key);
  event.SetControlDown(ctrl);
  return event;
}

class RefusingDocument : public wxDocument {
 public:
  bool refuse = true;
  bool OnSaveModified() override { return !refuse; }
};

}  // namespace

class FramesTestCase : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    // No exit or tray questions unless a test asks for them.
    GetOptions()->words[OPT_CONFIRM_EXIT] = 0;
    GetOptions()->words[OPT_CONFIRM_TRAY] = 0;
  }
};

TEST_F(FramesTestCase, SingleWindowFrameHostsRealPanesFromTheResources) {
  CSDIFrame* frame = MakeSdi();
  CPanel* panel = frame->GetPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(frame->GetViewerPanel(), nullptr);
  EXPECT_FALSE(frame->GetViewerPanel()->IsShown());
  for (int i = 0; i < 2; ++i) {
    CPane* pane = panel->GetPane(i);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetTwoPanes(), frame);
    EXPECT_EQ(pane->GetPrompt(), panel->GetPrompt());
    EXPECT_EQ(panel->IndexOfPane(pane), i);
    EXPECT_EQ(pane->GetDirectoryPath(), wxString::FromUTF8(root_));
  }
  EXPECT_EQ(panel->GetPane(0)->GetOtherPane(), panel->GetPane(1));
  EXPECT_EQ(panel->GetPane(1)->GetOtherPane(), panel->GetPane(0));
  ASSERT_NE(panel->GetPaneDocument(), nullptr);
  EXPECT_EQ(panel->GetPaneDocument()->GetViews().GetCount(), 2u);
  EXPECT_TRUE(module_->GetTwoPanesList().Contains(frame));
  ASSERT_NE(frame->GetMenuBar(), nullptr);
  EXPECT_NE(frame->GetMenuBar()->FindItem(wxID_EXIT), nullptr);
  // No saved settings: the status bar is shown and the frame takes 90 % of
  // the work area.
  ASSERT_NE(frame->GetStatusBar(), nullptr);
  EXPECT_TRUE(frame->GetStatusBar()->IsShown());
  const wxRect area = wxDisplay(wxDisplay::GetFromWindow(frame) == wxNOT_FOUND
                                    ? 0u
                                    : static_cast<unsigned>(wxDisplay::GetFromWindow(frame)))
                          .GetClientArea();
  EXPECT_NEAR(frame->GetSize().x, area.width * 9 / 10, area.width / 20);
  EXPECT_NEAR(frame->GetSize().y, area.height * 9 / 10, area.height / 20);
  frame->SetTitle("/data");
  EXPECT_EQ(frame->wxDocParentFrame::GetTitle(), "/data - Plenavox");
}

TEST_F(FramesTestCase, SavedStatusBarStateIsRestored) {
  config_->Write("/WndPos/EnableStatusbar", false);
  CSDIFrame* frame = MakeSdi();
  EXPECT_FALSE(frame->GetStatusBar()->IsShown());
  frame->GetStatusBar()->Show();
  frame->SaveState();
  bool shown = false;
  EXPECT_TRUE(config_->Read("/WndPos/EnableStatusbar", &shown));
  EXPECT_TRUE(shown);
}

TEST_F(FramesTestCase, MissingFrameResourceFailsCreation) {
  const wxString frames = pvx_test::source_path("resources/xrc/frames.xrc");
  ASSERT_TRUE(wxXmlResource::Get()->Unload(frames));
  auto* frame = new CSDIFrame;
  EXPECT_FALSE(frame->Create(manager_, "Plenavox"));
  delete frame;
  ASSERT_TRUE(wxXmlResource::Get()->Load(frames));
}

// A command goes first to the frame's command handler, then the prompt, the
// active pane and the panel, and only then to the document manager, the
// frame's own table and the application.
TEST_F(FramesTestCase, CommandsReachThePartsInOrder) {
  CSDIFrame* frame = MakeSdi();
  CPanel* panel = frame->GetPanel();
  CPane* pane = ActivateLeft(frame);
  ASSERT_EQ(frame->GetActivePane(), pane);

  RouteRecorder route;
  route.Watch(&frame->GetMenuHandler(), "handler");
  route.Watch(panel->GetPrompt(), "prompt");
  route.Watch(pane, "pane");
  route.Watch(panel, "panel");
  route.Watch(manager_, "docmanager");
  route.Watch(frame, "frame");
  EXPECT_FALSE(SendCommand(frame, kProbe));
  const std::vector<std::string> expected = {"handler", "prompt",     "pane",
                                             "panel",   "docmanager", "frame"};
  EXPECT_EQ(route.seen, expected);

  // The active pane takes it: neither the panel nor the document manager
  // see it.
  route.seen.clear();
  route.takes = "pane";
  EXPECT_TRUE(SendCommand(frame, kProbe));
  const std::vector<std::string> taken = {"handler", "prompt", "pane"};
  EXPECT_EQ(route.seen, taken);
}

TEST_F(FramesTestCase, ShownViewerSeesCommandsBeforeEverythingAndHidesThePanes) {
  CSDIFrame* frame = MakeSdi();
  CPane* pane = ActivateLeft(frame);
  auto* viewer = new FakeViewer(frame->GetViewerPanel());
  ASSERT_EQ(frame->ShowViewer(2, viewer, 0), 1);

  RouteRecorder route;
  route.Watch(viewer->window, "viewer");
  route.Watch(&frame->GetMenuHandler(), "handler");
  route.Watch(pane, "pane");
  route.Watch(frame->GetPanel(), "panel");
  route.Watch(manager_, "docmanager");
  SendCommand(frame, kProbe);
  ASSERT_TRUE(route.Saw("viewer"));
  EXPECT_EQ(route.Position("viewer"), 0);
  EXPECT_EQ(route.Position("handler"), 1);
  // The panel is skipped; a pane sees it at most through the document
  // manager's current view, after the viewer and the handler.
  EXPECT_FALSE(route.Saw("panel"));
  EXPECT_NE(route.Position("pane"), 0);
  EXPECT_TRUE(route.Saw("docmanager"));
  wxCloseEvent close(wxEVT_CLOSE_WINDOW);
  EXPECT_TRUE(frame->GetViewerPanel()->CloseViewer(close));
  delete viewer;
}

// (The quick-view branch needs a pane with a quick view, which the panes do
// not have yet.)
TEST_F(FramesTestCase, EscapeInAPaneExitsWithTheOptionElseFocusesThePrompt) {
  CSDIFrame* frame = MakeSdi();
  CPane* pane = ActivateLeft(frame);
  CPrompt* prompt = frame->GetPanel()->GetPrompt();
  ASSERT_NE(prompt, nullptr);
  ASSERT_NE(pane->GetViewWindow(), nullptr);
  pane->GetViewWindow()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == pane->GetViewWindow(); }));
  wxKeyEvent escape = CharHook(WXK_ESCAPE);
  {
    // With the exit option, Escape posts Exit to the top window and goes on.
    TopWindowProbe exit(wxID_EXIT);
    GetOptions()->words[OPT_ESC_CLOSES] = 1;
    EXPECT_FALSE(frame->CTwoPanes::OnCharHook(escape));
    Pump();
    EXPECT_EQ(exit.hits, 1);
    GetOptions()->words[OPT_ESC_CLOSES] = 0;
  }
  // Without it, the prompt takes the focus.
  EXPECT_TRUE(frame->CTwoPanes::OnCharHook(escape));
  EXPECT_TRUE(PumpUntil([&] {
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == prompt || prompt->IsDescendant(focus));
  }));
  // Focus outside the pane's views: Escape is left alone; other keys too.
  EXPECT_FALSE(frame->CTwoPanes::OnCharHook(escape));
  pane->GetViewWindow()->SetFocus();
  PumpUntil([&] { return wxWindow::FindFocus() == pane->GetViewWindow(); });
  wxKeyEvent other = CharHook(WXK_F5);
  EXPECT_FALSE(frame->CTwoPanes::OnCharHook(other));
  // With the prompt hidden nothing takes Escape.
  wxCommandEvent hide(wxEVT_MENU, XRCID("view_prompt"));
  frame->GetEventHandler()->ProcessEvent(hide);
  EXPECT_FALSE(frame->CTwoPanes::OnCharHook(escape));
}

TEST_F(FramesTestCase, CtrlHotKeysFollowTheTypedCharacter) {
  CSDIFrame* frame = MakeSdi();
  int home = 0, clone = 0;
  frame->GetMenuHandler().Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++home; }, wxID_HOME);
  frame->GetMenuHandler().Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++clone; }, XRCID("panel_clone"));
  struct Case {
    int key;
    wxChar character;
    bool ctrl;
    bool taken;
  } cases[] = {
      {'\\', '\\', true, true},
      {'=', '=', true, true},
      {'\\', '\\', false, false},  // Ctrl must be held
      {'A', 'A', true, false},
  };
  for (const Case& c : cases) {
    wxKeyEvent key = CharHook(c.key, c.ctrl, c.character);
    EXPECT_EQ(frame->TranslateHotKeys(key), c.taken) << c.key;
  }
  Pump();
  EXPECT_EQ(home, 1);
  EXPECT_EQ(clone, 1);
}

// The Delete key always reaches the focused control; while a name is edited
// in place the frame translates no keys at all.
TEST_F(FramesTestCase, DeleteIsNeverAKeyOfTheFrameAndRenameTurnsKeysOff) {
  wxAcceleratorArray keys;
  keys.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_DELETE, wxID_CLEAR));
  keys.Add(wxAcceleratorEntry(wxACCEL_SHIFT, WXK_DELETE, wxID_DELETE));
  keys.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F10, wxID_EXIT));
  EXPECT_EQ(WithoutDeleteKey(keys).GetCount(), 1u);

  CSDIFrame* frame = MakeSdi();
  EXPECT_EQ(CommandOf(frame, WXK_DELETE), -1);
  EXPECT_EQ(CommandOf(frame, WXK_F10), wxID_EXIT);

  frame->GetPanel()->EnableAccelerators(false);
  EXPECT_EQ(CommandOf(frame, WXK_F10), -1);
  frame->GetPanel()->EnableAccelerators(true);
  EXPECT_EQ(CommandOf(frame, WXK_F10), wxID_EXIT);
}

TEST_F(FramesTestCase, CloseWhileAViewerIsShownClosesOnlyTheViewer) {
  CSDIFrame* frame = MakeSdi();
  wxMenuBar* own = frame->GetMenuBar();
  auto* viewer = new FakeViewer(frame->GetViewerPanel());
  ASSERT_EQ(frame->ShowViewer(2, viewer, 0), 1);
  EXPECT_NE(frame->GetMenuBar(), own);
  EXPECT_FALSE(frame->GetPanel()->IsShown());

  // A view that refuses keeps the viewer.
  viewer->view->refuse = true;
  EXPECT_FALSE(frame->Close());
  EXPECT_TRUE(frame->HasViewer());

  viewer->view->refuse = false;
  EXPECT_FALSE(frame->Close());  // the frame stays
  EXPECT_FALSE(frame->HasViewer());
  EXPECT_EQ(frame->GetMenuBar(), own);
  EXPECT_TRUE(frame->GetPanel()->IsShown());
  EXPECT_FALSE(frame->GetViewerPanel()->IsShown());
  EXPECT_TRUE(IsAlive(frame));
  delete viewer;

  // Without a viewer the frame closes and saves its layout.
  EXPECT_TRUE(frame->Close());
  Pump();
  EXPECT_TRUE(config_->HasEntry("/WndPos/WndPos1"));
}

TEST_F(FramesTestCase, MultipleDocumentFrameMakesTwoPaneChildren) {
  CMDIFrame* frame = MakeMdi();
  CMDIChild* child = frame->GetActiveTwoPaneChild();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->GetPanel(), nullptr);
  EXPECT_NE(child->GetPanel()->GetPane(0), nullptr);
  EXPECT_NE(child->GetPanel()->GetPane(1), nullptr);
  EXPECT_EQ(child->GetFramePart(), frame);
  ASSERT_NE(child->GetMenuBar(), nullptr);
  EXPECT_TRUE(module_->GetTwoPanesList().Contains(child));

  // The frame's bar names each key of an item once.
  std::unique_ptr<wxMenuBar> bar(frame->CreateMenuBar());
  ASSERT_NE(bar, nullptr);
  std::function<void(wxMenu*)> check = [&](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->GetSubMenu()) check(item->GetSubMenu());
      const wxString keys = item->GetItemLabel().AfterFirst('\t');
      wxArrayString texts = wxSplit(keys, ' ', 0);
      texts.Sort();
      for (size_t i = 1; i < texts.size(); ++i) {
        if (!texts[i].empty()) {
          EXPECT_NE(texts[i], texts[i - 1]) << item->GetItemLabel();
        }
      }
    }
  };
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) check(bar->GetMenu(i));

  CMDIChild* second = frame->NewChild();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(frame->GetActiveTwoPaneChild(), second);
  // The child closes through its two-pane part and leaves the list.
  EXPECT_TRUE(second->Close());
  Pump();
  EXPECT_FALSE(module_->GetTwoPanesList().Contains(second));
}

// The frame's own bar shows only when no child's bar does: it is not made
// while the first child's bar covers it, appears (with New) when the last
// child closes, and goes aside again for a new child. Children's bars come
// and go (a viewer's bar in between, switching children) without the frame
// keeping one of them after its child is gone.
TEST_F(FramesTestCase, FramesOwnBarShowsWhenNoChildIsOpen) {
  CMDIFrame* frame = MakeMdi();
  CMDIChild* first = frame->GetActiveTwoPaneChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(frame->GetMenuBar(), first->GetMenuBar());
  EXPECT_EQ(frame->GetOwnMenuBar(), nullptr);

  // A viewer in the child shows its bar and gives the child's back.
  wxMenuBar* childBar = first->GetMenuBar();
  auto* viewer = new FakeViewer(first->GetViewerPanel());
  ASSERT_EQ(first->ShowViewer(2, viewer, 0), 1);
  EXPECT_EQ(frame->GetMenuBar(), viewer->GetMenuBarCopy());
  wxCloseEvent close(wxEVT_CLOSE_WINDOW);
  close.SetCanVeto(true);
  EXPECT_TRUE(first->GetViewerPanel()->CloseViewer(close));
  delete viewer;
  EXPECT_EQ(frame->GetMenuBar(), childBar);
  EXPECT_EQ(frame->GetOwnMenuBar(), nullptr);

  CMDIChild* second = frame->NewChild();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(frame->GetMenuBar(), second->GetMenuBar());
  frame->GetClientWindow()->SetSelection(0);
  Pump();
  ASSERT_EQ(frame->GetActiveChild(), first);
  EXPECT_EQ(frame->GetMenuBar(), first->GetMenuBar());

  // The children close one after the other with Close on each.
  for (CMDIChild* child : {first, second}) {
    EXPECT_TRUE(SendCommand(child, wxID_CLOSE));
    Pump();
  }
  ASSERT_EQ(frame->GetActiveChild(), nullptr);
  ASSERT_NE(frame->GetOwnMenuBar(), nullptr);
  EXPECT_EQ(frame->GetMenuBar(), frame->GetOwnMenuBar());
  EXPECT_NE(frame->GetMenuBar()->FindItem(wxID_NEW), nullptr);
  EXPECT_NE(frame->GetMenuBar()->FindItem(wxID_EXIT), nullptr);

  // A new child covers the own bar again; the frame then closes with it.
  CMDIChild* third = frame->NewChild();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(frame->GetMenuBar(), third->GetMenuBar());
  EXPECT_TRUE(frame->Close());
  Pump();
  EXPECT_FALSE(IsAlive(frame));
}

// With a child open, New asks between a new window and a new program; the
// first choice makes a child, cancelling makes nothing. (The second choice
// starts another process, which a test does not do.)
// The status bar's clipboard field follows the clipboard at idle moments,
// with nobody asking the bar for an update.
TEST_F(FramesTestCase, ClipboardFieldFollowsTheClipboardAtIdleMoments) {
  CMDIFrame* frame = MakeMdi();
  auto* bar = dynamic_cast<CStatusBar*>(frame->GetStatusBar());
  ASSERT_TRUE(bar);
  for (const char* text : {"first text", "second text"}) {
    {
      wxClipboardLocker lock;
      ASSERT_TRUE(!!lock);
      wxTheClipboard->SetData(new wxTextDataObject(text));
    }
    const wxString shown = wxString("\"") + text + "\"";
    EXPECT_TRUE(PumpUntil([&] { return bar->GetStatusText(CStatusBar::FIELD_CLIPBOARD) == shown; }))
        << bar->GetStatusText(CStatusBar::FIELD_CLIPBOARD);
  }
}

// The clock's timer wakes the program once a second or a minute; the folder
// field follows the working folder (the active pane's disk folder) at the
// next idle moment instead, with no timer event in between.
TEST_F(FramesTestCase, FolderFieldFollowsTheWorkingFolderAtIdleMoments) {
  CMDIFrame* frame = MakeMdi();
  auto* bar = dynamic_cast<CStatusBar*>(frame->GetStatusBar());
  ASSERT_TRUE(bar);
  const wxString before = wxGetCwd();
  pvx_test::TempDir dir;
  ASSERT_TRUE(wxSetWorkingDirectory(dir.path()));
  const wxString now = wxGetCwd();
  wxTheApp->ProcessIdle();
  EXPECT_EQ(bar->GetStatusText(CStatusBar::FIELD_FOLDER), now);
  wxSetWorkingDirectory(before);
  wxTheApp->ProcessIdle();
  EXPECT_EQ(bar->GetStatusText(CStatusBar::FIELD_FOLDER), before);
}

TEST_F(FramesTestCase, NewWindowAsksFirstWhenAChildIsOpen) {
  CMDIFrame* frame = MakeMdi();
  auto children = [&] {
    size_t count = 0;
    for (wxWindow* window : frame->GetClientWindow()->GetChildren())
      if (dynamic_cast<CMDIChild*>(window)) ++count;
    return count;
  };
  ASSERT_EQ(children(), 1u);
  {
    pvx_test::ModalAnswer cancel(wxID_CANCEL);
    frame->NewWindow();
    EXPECT_EQ(cancel.count, 1);
  }
  EXPECT_EQ(children(), 1u);
  {
    pvx_test::ModalAnswer ok(wxID_OK);
    frame->NewWindow();
    EXPECT_EQ(ok.count, 1);
  }
  EXPECT_EQ(children(), 2u);
}

// File > New of the main window's menu reaches the same question: the
// document manager hands it to the main window, never makes a document.
TEST_F(FramesTestCase, FileNewFromTheMenuAsksForTheKindOfWindow) {
  // The program's own document manager, as the program runs.
  delete manager_;
  manager_ = new DocManager;
  CreatePaneDocTemplate(manager_);
  CMDIFrame* frame = MakeMdi();
  module_->SetMainWindow(frame);
  ASSERT_NE(frame->GetMenuBar(), nullptr);
  ASSERT_NE(frame->GetMenuBar()->FindItem(wxID_NEW), nullptr);
  pvx_test::ModalAnswer cancel(wxID_CANCEL);
  EXPECT_TRUE(frame->ProcessCommand(wxID_NEW));
  EXPECT_EQ(cancel.count, 1);
  module_->SetMainWindow(nullptr);
}

TEST_F(FramesTestCase, DocumentThatRefusesToCloseKeepsTheFrameOpen) {
  CMDIFrame* frame = MakeMdi();
  // A viewer child is the active one: the documents are asked all the same.
  auto* viewerChild = new ViewerMDIChildFrame;
  ASSERT_TRUE(viewerChild->Create(frame));
  viewerChild->SetMenuBar(new wxMenuBar);
  auto* document = new RefusingDocument;
  manager_->AddDocument(document);
  auto* view = new FakeViewerView;
  view->SetDocument(document);
  view->SetFrame(viewerChild);
  Pump();

  EXPECT_FALSE(frame->Close());
  Pump();
  EXPECT_TRUE(IsAlive(frame));
  EXPECT_NE(manager_->GetDocuments().IndexOf(document), wxNOT_FOUND);

  document->refuse = false;
  EXPECT_TRUE(frame->Close());
  Pump();
  EXPECT_FALSE(IsAlive(frame));
  EXPECT_EQ(manager_->GetDocuments().IndexOf(document), wxNOT_FOUND);
}

TEST_F(FramesTestCase, ExitWithAViewerShownBypassesTheDocumentManager) {
  CMDIFrame* frame = MakeMdi();
  CMDIChild* child = frame->GetActiveTwoPaneChild();
  ASSERT_NE(child, nullptr);
  int managerSaw = 0, frameSaw = 0;
  manager_->Bind(
      wxEVT_UPDATE_UI,
      [&](wxUpdateUIEvent& e) {
        ++managerSaw;
        e.Skip();
      },
      wxID_EXIT);
  frame->Bind(
      wxEVT_UPDATE_UI,
      [&](wxUpdateUIEvent& e) {
        ++frameSaw;
        e.Skip();
      },
      wxID_EXIT);
  auto update = [&] {
    wxUpdateUIEvent event(wxID_EXIT);
    frame->GetEventHandler()->ProcessEvent(event);
  };
  update();
  EXPECT_EQ(managerSaw, 1);
  EXPECT_EQ(frameSaw, 1);

  auto* viewer = new FakeViewer(child->GetViewerPanel());
  ASSERT_EQ(child->ShowViewer(2, viewer, 0), 1);
  update();
  EXPECT_EQ(managerSaw, 1);
  EXPECT_EQ(frameSaw, 2);
  wxCloseEvent close(wxEVT_CLOSE_WINDOW);
  close.SetCanVeto(true);
  EXPECT_TRUE(child->GetViewerPanel()->CloseViewer(close));
  delete viewer;
}

TEST(MdiFace, PaintsAGradientAndTheNameNearTheBottom) {
  wxBitmap bitmap(400, 200, 24);
  {
    wxMemoryDC dc(bitmap);
    DrawMdiFace(dc, bitmap.GetSize(), "Plenavox");
  }
  const wxImage image = bitmap.ConvertToImage();
  // Black on the west, blue on the east, at the top where no text is.
  EXPECT_LT(image.GetBlue(1, 2), 40);
  EXPECT_GT(image.GetBlue(398, 2), 200);
  EXPECT_LT(image.GetRed(398, 2), 40);
  // Yellow text in the lower part, starting a twentieth in.
  int yellow = 0;
  for (int y = 100; y < 200; ++y)
    for (int x = 0; x < 400; ++x)
      if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) < 80)
        ++yellow;
  EXPECT_GT(yellow, 20);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 18; ++x)
      ASSERT_FALSE(image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200) << x << "," << y;
}

// The name is drawn whenever any of it can be seen, and left out only when
// the region left open by the children misses it (a border around them).
TEST(MdiFace, NameDrawnWhereverItCanBeSeen) {
  auto yellowPixels = [](const wxRegion* visible) {
    wxBitmap bitmap(400, 200, 24);
    {
      wxMemoryDC dc(bitmap);
      DrawMdiFace(dc, bitmap.GetSize(), "Plenavox", visible);
    }
    const wxImage image = bitmap.ConvertToImage();
    int yellow = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 400; ++x)
        if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) < 80)
          ++yellow;
    return yellow;
  };
  wxRegion border(wxRect(0, 0, 400, 200));
  border.Subtract(wxRect(1, 1, 398, 198));
  wxRegion lowerLeft(wxRect(0, 150, 60, 50));  // the name's first letters
  const wxRegion all(wxRect(0, 0, 400, 200));
  const struct {
    const char* name;
    const wxRegion* visible;
    bool drawn;
  } cases[] = {
      {"no region", nullptr, true},
      {"all open", &all, true},
      {"a corner with its start", &lowerLeft, true},
      {"a one-pixel border", &border, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.drawn)
      EXPECT_GT(yellowPixels(c.visible), 20);
    else
      EXPECT_EQ(yellowPixels(c.visible), 0);
  }
}

// What the children leave open of the client area: shown children count,
// hidden ones do not.
TEST(MdiFace, OpenRegionIsWhatShownChildrenLeave) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "face", wxPoint(0, 0), wxSize(300, 200));
  wxWindow* client = new wxWindow(frame, wxID_ANY);
  client->SetSize(0, 0, 200, 100);
  wxMdiFace face(client, "Plenavox");
  wxWindow* tabs = new wxWindow(client, wxID_ANY, wxPoint(1, 1), wxSize(198, 20));
  wxWindow* page = new wxWindow(client, wxID_ANY, wxPoint(1, 21), wxSize(198, 78));
  const wxRegion open = face.GetOpenRegion();
  EXPECT_EQ(open.GetBox(), wxRect(0, 0, 200, 100));
  EXPECT_EQ(open.Contains(wxPoint(0, 50)), wxInRegion);
  EXPECT_EQ(open.Contains(wxPoint(199, 99)), wxInRegion);
  EXPECT_EQ(open.Contains(wxRect(1, 1, 198, 98)), wxOutRegion);

  page->Hide();
  EXPECT_EQ(face.GetOpenRegion().Contains(wxPoint(100, 60)), wxInRegion);
  tabs->SetSize(0, 0, 200, 100);
  EXPECT_TRUE(face.GetOpenRegion().IsEmpty());
  frame->Destroy();
}
