// The icon tool bar, the key-bar layouts and the drive tool bar, and the
// right-click menus of the bars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/drives.h"
#include "core/messages.h"
#include "app/toolbars.h"
#include "helpers/imageutil.h"
#include "helpers/xrcutil.h"
#include "helpers/popup_driver.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

// Builds each bar as a child of a real frame, fills it through the application's own fill
// functions, and compares the resulting ids, kinds, labels and tips with fixed expectations.
// Drives, menus and tips come from replaceable handlers, so no real volume is read and a right
// click is recorded instead of opening the toolbars menu. Those handlers outlive a single test, so
// they have to be put back afterwards, partly in the fixture's teardown and partly in the tests
// themselves. Mouse input is simulated by handing events straight to a bar's event handler, which
// makes the outcome checkable on the next line.
PVX_WX_TEST_APP();

namespace {

// GetXRCID hands out a new id for a name it has not met, so a misspelled name shows up as a failed
// comparison, not as an error here.
int Xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

// Slot and list position agree. FixtureDrives(3) gives "/" labelled root, then "/media/disk1" as a
// local drive and "/media/disk2" as an optical one; a count of 0 gives an empty list.
std::vector<DriveInfo> FixtureDrives(int count) {
  std::vector<DriveInfo> drives;
  for (int i = 0; i < count; ++i) {
    DriveInfo drive;
    drive.slot = i;
    drive.root = i == 0 ? wxString("/") : wxString::Format("/media/disk%d", i);
    drive.label = i == 0 ? wxString("root") : wxString::Format("disk%d", i);
    drive.flags = DRIVE_PRESENT | DRIVE_READY | (i == 2 ? DRIVE_OPTICAL : DRIVE_LOCAL);
    drives.push_back(drive);
  }
  return drives;
}

class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    wxXmlResource::Get()->InitAllHandlers();
    // Static, so the menu resources are loaded once per process; later tests reuse the stored
    // result, and a failed load fails each of them.
    static bool loaded =
        wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/menus.xrc"));
    ASSERT_TRUE(loaded);
    frame_ = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(0, 0), wxSize(900, 300));
    frame_->Show();
    wxYield();
    // The shortcuts shown in tips, such as "(F2)", come from this table, so it must be filled
    // before a bar is.
    BuildMainAccelerators(keys_, true, nullptr);
    // Records the window that asked for the menu. The lambda holds the fixture's this pointer, so
    // TearDown has to remove it before the fixture is gone.
    SetToolbarsMenuHandler([this](wxWindow* window) { toolbarMenus_.push_back(window); });
  }
  void TearDown() override {
    SetToolbarsMenuHandler(nullptr);
    SetDriveListSource(nullptr);
    SetDriveContextMenuHandler(nullptr);
    SetDriveToolbarDebug(false);
    // The bars are children of the frame and go with it, which is why most tests never delete the
    // bars they create.
    frame_->Destroy();
  }

  // Lists the tools in bar order. A separator is written as -2 whatever id it carries, so groups
  // can be compared along with the buttons.
  std::vector<int> ToolIds(wxAuiToolBar* bar) {
    std::vector<int> ids;
    for (size_t i = 0; i < bar->GetToolCount(); ++i) {
      wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
      ids.push_back(item->GetKind() == wxITEM_SEPARATOR ? -2 : item->GetId());
    }
    return ids;
  }

  // The click point is the same for every call, so only toolId says what was hit; wxID_ANY stands
  // for the empty part of the bar.
  void RightClick(wxAuiToolBar* bar, int toolId) {
    wxAuiToolBarEvent event(wxEVT_AUITOOLBAR_RIGHT_CLICK, toolId);
    event.SetEventObject(bar);
    event.SetClickPoint(wxPoint(5, 5));
    bar->GetEventHandler()->ProcessEvent(event);
  }

  wxFrame* frame_ = nullptr;
  wxAcceleratorArray keys_;
  // One entry for each time a bar asked for the toolbars menu, in order; tests check the running
  // count.
  std::vector<wxWindow*> toolbarMenus_;
};

}  // namespace

TEST_F(Bars, IconToolBarFollowsItsTable) {
  auto* bar = new wxAuiToolBarEx(frame_, Xrc("toolbar"));
  wxBitmapMap map;
  // Only Open gets a bitmap from the map; filling must still succeed for the tools the map does
  // not cover.
  map.SetBitmap(wxID_OPEN, wxBitmap(16, 16));
  ASSERT_TRUE(FillIconToolbar(bar, &map, keys_));
  std::vector<int> expected = {Xrc("mkfile_text"),
                               wxID_OPEN,
                               -2,
                               Xrc("left_drive"),
                               Xrc("left_tree"),
                               Xrc("right_tree"),
                               Xrc("right_drive"),
                               -2,
                               Xrc("selection_inv"),
                               -2,
                               wxID_UP,
                               wxID_DOWN,
                               -2,
                               wxID_BACKWARD,
                               wxID_FORWARD,
                               -2,
                               wxID_HOME,
                               Xrc("folder"),
                               Xrc("mkdir"),
                               -2,
                               Xrc("file_compress"),
                               Xrc("cmd_find"),
                               Xrc("ftp"),
                               -2,
                               Xrc("disk_mount"),
                               Xrc("disk_eject"),
                               -2,
                               wxID_COPY,
                               wxID_PASTE,
                               wxID_CLEAR,
                               -2,
                               Xrc("listview"),
                               -2,
                               Xrc("view_fullscreen"),
                               -2,
                               wxID_PRINT,
                               wxID_PREVIEW,
                               -2,
                               Xrc("explorer"),
                               Xrc("dir_cmd"),
                               -2,
                               wxID_PREFERENCES,
                               wxID_HELP};
  // An elevated process is not offered elevation: Help is followed by Exit.
  if (geteuid() != 0) expected.push_back(Xrc("runadmin"));
  expected.push_back(wxID_EXIT);
  EXPECT_EQ(expected, ToolIds(bar));

  for (int id : {wxID_OPEN, wxID_BACKWARD, wxID_EXIT}) EXPECT_TRUE(bar->GetToolDropDown(id)) << id;
  EXPECT_FALSE(bar->GetToolDropDown(Xrc("folder")));
  EXPECT_EQ(wxITEM_CHECK, bar->FindTool(Xrc("left_tree"))->GetKind());
  EXPECT_EQ(wxITEM_CHECK, bar->FindTool(Xrc("ftp"))->GetKind());
  EXPECT_EQ(wxITEM_NORMAL, bar->FindTool(Xrc("listview"))->GetKind());
  // Both shortcuts of the command appear in one pair of brackets, separated by three spaces.
  EXPECT_EQ(GetMessageText(56) + " (Shift+F4   Ctrl+N)", bar->GetToolShortHelp(Xrc("mkfile_text")));
  // The FTP button shows the keys of the connect command.
  EXPECT_EQ(GetMessageText(51) + " (Ctrl+F)", bar->GetToolShortHelp(Xrc("ftp")));
}

TEST_F(Bars, KeyBarLayouts) {
  // The key is a zero-based position, so key 1 is F2 and key 10 is F11. An empty tip is compared
  // as such, while a null tip means the tip is not checked.
  struct Case {
    int layout;
    int key;
    int id;
    const char* tip;
    wxItemKind kind;
  } cases[] = {
      {0, 1, Xrc("rename"), "Rename (F2)", wxITEM_NORMAL},
      {0, 4, Xrc("file_copy"), "Copy (F5)", wxITEM_NORMAL},
      {0, 10, Xrc("view_fullscreen"), "Toggle fullscreen mode (F11)", wxITEM_CHECK},
      {1, 0, Xrc("left_toggle"), "Show or hide left panel (Ctrl+F1)", wxITEM_CHECK},
      {1, 2, wxID_VIEW_SORTNAME, "Sort by name (Ctrl+F3)", wxITEM_CHECK},
      {1, 7, Xrc("disable0"), "", wxITEM_NORMAL},
      {2, 2, Xrc("int_view"), "Internal viewer (Alt+F3)", wxITEM_NORMAL},
      {2, 10, wxID_ICONIZE_FRAME, nullptr, wxITEM_NORMAL},
      {3, 11, Xrc("disable11"), "", wxITEM_NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " key " << c.key);
    auto* bar = new wxAuiToolBar(frame_, wxID_ANY);
    ASSERT_TRUE(FillKeyBar(bar, 0, c.layout, keys_));
    ASSERT_EQ(12u, bar->GetToolCount());
    wxAuiToolBarItem* item = bar->FindToolByIndex(c.key);
    EXPECT_EQ(c.id, item->GetId());
    EXPECT_EQ(c.kind, item->GetKind());
    if (c.tip) {
      EXPECT_EQ(c.tip, bar->GetToolShortHelp(c.id));
    }
    // Holds for the "disable" entries too: a key without a tip still needs a valid bitmap.
    EXPECT_TRUE(item->GetBitmapBundle().IsOk());
    bar->Destroy();
  }
  auto* bar = new wxAuiToolBar(frame_, wxID_ANY);
  FillKeyBar(bar, 0, 0, keys_);
  EXPECT_EQ("Help", bar->FindToolByIndex(0)->GetLabel());
  EXPECT_EQ("Menu", bar->FindToolByIndex(11)->GetLabel());
  // Filling again (a layout switch) replaces the keys.
  FillKeyBar(bar, 0, 1, keys_);
  EXPECT_EQ(12u, bar->GetToolCount());
  EXPECT_EQ(Xrc("left_toggle"), bar->FindToolByIndex(0)->GetId());
  // Layouts 0 to 3 are accepted above; 4 is past the end and is refused.
  EXPECT_FALSE(FillKeyBar(bar, 0, 4, keys_));
}

TEST_F(Bars, KeyBarRelayoutInsideTheLayoutManager) {
  wxAuiManager manager(frame_);
  auto* bar = new wxAuiToolBar(frame_, wxID_ANY);
  FillKeyBar(bar, 0, 3, keys_);
  manager.AddPane(bar, wxAuiPaneInfo().ToolbarPane().Top());
  manager.Update();
  // The manager keeps its own copy of the bar's best size. Update is not called again after this
  // refill, so the comparison below depends on FillKeyBar bringing that copy up to date.
  FillKeyBar(bar, 1, 0, keys_);
  EXPECT_EQ(bar->GetBestSize(), manager.GetPane(bar).best_size);
  // wxAuiManager hooks itself into the frame's event handling, so it must be detached before it
  // goes out of scope and the frame is destroyed.
  manager.UnInit();
}

TEST_F(Bars, DriveBarFromFixtureDrives) {
  SetDriveListSource([] { return FixtureDrives(3); });
  auto* bar = new CDriveToolbar(frame_, Xrc("toolbar_drive"));
  wxArrayString roots;
  // roots is filled in step with the tools: roots[i] is the path of the tool at index i. The
  // button's label is that path too, not the volume's label.
  ASSERT_TRUE(FillDriveToolbar(bar, "drive", roots));
  ASSERT_EQ(3u, bar->GetToolCount());
  EXPECT_EQ((std::vector<int>{Xrc("drive0"), Xrc("drive1"), Xrc("drive2")}), ToolIds(bar));
  EXPECT_EQ("/", roots[0]);
  EXPECT_EQ("/media/disk2", roots[2]);
  EXPECT_EQ("/media/disk1", bar->FindToolByIndex(1)->GetLabel());
  EXPECT_EQ(wxITEM_CHECK, bar->FindToolByIndex(1)->GetKind());

  // The debug switch shows the first drive a second time, with the next id.
  SetDriveToolbarDebug(true);
  // The refill replaces the old tools: three drives and the repeated one make 4, not 7.
  ASSERT_TRUE(FillDriveToolbar(bar, "drive", roots));
  ASSERT_EQ(4u, bar->GetToolCount());
  EXPECT_EQ(Xrc("drive3"), bar->FindToolByIndex(3)->GetId());
  EXPECT_EQ("/", bar->FindToolByIndex(3)->GetLabel());
  EXPECT_EQ(4u, roots.size());

  SetDriveListSource([] { return std::vector<DriveInfo>(); });
  // With no drives the fill reports false, and it also empties roots, which still held four paths
  // from the call before.
  EXPECT_FALSE(FillDriveToolbar(bar, "drive", roots));
  EXPECT_TRUE(roots.empty());
}

// Only "drive0" to "drive31" are reserved; more volumes are not shown.
TEST_F(Bars, DriveBarStopsAtTheReservedIds) {
  SetDriveListSource([] { return FixtureDrives(40); });
  auto* bar = new CDriveToolbar(frame_, wxID_ANY);
  wxArrayString roots;
  ASSERT_TRUE(FillDriveToolbar(bar, "drive", roots));
  // Of the 40 drives the first 32 get a button, with ids up to "drive31"; roots is cut at the same
  // point, so indexes still match.
  EXPECT_EQ(32u, bar->GetToolCount());
  EXPECT_EQ(32u, roots.size());
  EXPECT_EQ(Xrc("drive31"), bar->FindToolByIndex(31)->GetId());
}

TEST_F(Bars, RightClicksShowTheToolbarsMenu) {
  auto* icons = new wxAuiToolBarEx(frame_, wxID_ANY);
  FillIconToolbar(icons, nullptr, keys_);
  RightClick(icons, wxID_OPEN);
  ASSERT_EQ(1u, toolbarMenus_.size());
  EXPECT_EQ(icons, toolbarMenus_[0]);

  SetDriveListSource([] { return FixtureDrives(2); });
  auto* drives = new CDriveToolbar(frame_, wxID_ANY);
  wxArrayString roots;
  FillDriveToolbar(drives, "drive", roots);
  // No drive is under this click, so the count goes from 1 to 2 through the toolbars menu.
  RightClick(drives, wxID_ANY);  // the empty part of the bar
  EXPECT_EQ(2u, toolbarMenus_.size());
  // When no menu of the drive can be shown the bar keeps to its own menu.
  SetDriveContextMenuHandler([](wxWindow*, const wxString&, const wxPoint&) { return false; });
  // The handler returns false, so the bar falls back to the toolbars menu and the count becomes 3.
  // The clicked drive's path is remembered all the same.
  RightClick(drives, Xrc("drive1"));
  EXPECT_EQ(3u, toolbarMenus_.size());
  EXPECT_EQ("/media/disk1", drives->GetContextPath());

  wxString shown;
  SetDriveContextMenuHandler([&shown](wxWindow*, const wxString& root, const wxPoint&) {
    shown = root;
    return true;
  });
  // This handler returns true, which ends the matter: the count below stays at 3.
  RightClick(drives, Xrc("drive0"));
  EXPECT_EQ("/", shown);
  EXPECT_EQ(3u, toolbarMenus_.size());

  // A command of that menu reaches the handler by its offset in the range.
  int offset = -1;
  SetDriveContextCommandHandler([&offset](int n, const wxString&) {
    offset = n;
    return true;
  });
  // The range has to be reserved before an id is taken from it; "expctx5" must then arrive at the
  // handler as offset 5.
  ReserveXrcRange("expctx%d", 0, 999);
  wxCommandEvent command(wxEVT_MENU, XrcIdFromPattern("expctx%d", 5));
  drives->GetEventHandler()->ProcessEvent(command);
  EXPECT_EQ(5, offset);
  // TearDown does not clear this handler, and it refers to the local offset, so it must be removed
  // before the test returns.
  SetDriveContextCommandHandler(nullptr);
}

TEST_F(Bars, DriveTipFollowsTheToolUnderTheMouse) {
  SetDriveListSource([] { return FixtureDrives(2); });
  SetDriveToolTipHandler([](const wxString& root) { return "tip " + root; });
  auto* bar = new CDriveToolbar(frame_, wxID_ANY);
  wxArrayString roots;
  FillDriveToolbar(bar, "drive", roots);
  // No sizer or manager lays out this bar, so it is sized by hand; the tool rectangles used for
  // the mouse position depend on it.
  bar->SetSize(bar->GetBestSize());
  const wxRect rect = bar->GetToolRect(Xrc("drive1"));
  ASSERT_FALSE(rect.IsEmpty());
  wxMouseEvent move(wxEVT_MOTION);
  move.SetPosition(rect.GetPosition() + wxPoint(2, 2));
  move.SetEventObject(bar);
  // The tip is read only after this motion event, with a point two pixels inside the button of
  // drive1.
  bar->GetEventHandler()->ProcessEvent(move);
  EXPECT_EQ("tip /media/disk1", bar->GetToolShortHelp(Xrc("drive1")));

  // By default: the folder last used on the drive (no module here: its
  // root), then the volume's name.
  SetDriveToolTipHandler(nullptr);
  // Moves on to drive0, whose fixture root is "/" and label "root", hence the expected start
  // "/\nroot". Only the start is compared, as more text may follow.
  const wxRect first = bar->GetToolRect(Xrc("drive0"));
  move.SetPosition(first.GetPosition() + wxPoint(2, 2));
  bar->GetEventHandler()->ProcessEvent(move);
  EXPECT_TRUE(bar->GetToolShortHelp(Xrc("drive0")).StartsWith("/\nroot"))
      << bar->GetToolShortHelp(Xrc("drive0"));
}

// Without the module's menu the bars show "popup_toolbars" themselves.
TEST_F(Bars, DefaultToolbarsMenuIsTheXrcMenu) {
  // Takes out the recorder installed by SetUp, so that the bar has to open a menu of its own.
  SetToolbarsMenuHandler(nullptr);
  auto* bar = new wxAuiToolBarEx(frame_, wxID_ANY);
  FillIconToolbar(bar, nullptr, keys_);
  std::vector<int> ids;
  // Collects the ids of the opened menu's top-level items, then answers wxID_NONE instead of the
  // id of an item.
  pvx_test::PopupDriver driver(bar, [&ids](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) ids.push_back(item->GetId());
    return wxID_NONE;
  });
  bar->SetSize(bar->GetBestSize());
  wxYield();
  RightClick(bar, wxID_ANY);
  EXPECT_EQ(1, driver.opened);
  // Stops the test before ids[0] is read from an empty list.
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(Xrc("toolbar"), ids[0]);
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), Xrc("toolbar_f")));
}
