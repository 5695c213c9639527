// The pane's context menu reached as a user reaches it: a right click on a
// row of the list and the keyboard's menu key. The desktop's actions come
// from a provider of the test that records what it is asked and what it
// carries out.
#include <algorithm>

#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "core/contextmenus.h"
#include <dlfcn.h>
#include "helpers/clipboard.h"
#include "helpers/xrcutil.h"
#include "panes/foldertree.h"
#include "panecmds_fixture.h"
#include "panes/panecontextmenu.h"
#include "panes/thumbnails.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;
using frames_test::Pump;

namespace {

struct Log {
  std::vector<wxArrayString> asked;
  std::vector<std::pair<wxString, wxArrayString>> done;
};
Log g_log;

class RecordingProvider : public CShellMenuProvider {
 public:
  std::vector<ShellMenuItem> GetItems(const wxArrayString& paths) override {
    g_log.asked.push_back(paths);
    std::vector<ShellMenuItem> items(2);
    items[0].label = "Open with Stub";
    items[0].verb = "openwith";
    items[1].label = "Show in file manager";
    items[1].verb = "show";
    items[1].help = "Shows it in the stub";
    return items;
  }
  bool Invoke(const ShellMenuItem& item, const wxArrayString& paths, wxWindow*) override {
    g_log.done.emplace_back(item.verb, paths);
    return true;
  }
};

// Stretches the display's double-click time and distance for its life, so
// that a second click is one with the first however slowly a loaded machine
// shows and closes the menu between them.
class DoubleClicksAlways {
 public:
  DoubleClicksAlways() : settings_(gtk_settings_get_default()) {
    g_object_get(settings_, "gtk-double-click-time", &time_, "gtk-double-click-distance",
                 &distance_, nullptr);
    g_object_set(settings_, "gtk-double-click-time", 600000, "gtk-double-click-distance", 1000,
                 nullptr);
  }
  ~DoubleClicksAlways() {
    g_object_set(settings_, "gtk-double-click-time", time_, "gtk-double-click-distance", distance_,
                 nullptr);
  }

 private:
  GtkSettings* settings_;
  int time_ = 0;
  int distance_ = 0;
};

// What one opened menu held.
struct Seen {
  std::vector<wxString> labels;  // top level, "-" for separators
  bool hasDesktop = false;
  bool desktopEnabled = false;
  std::vector<wxString> desktop;    // the desktop submenu's labels
  wxString statusWhileHighlighted;  // the status bar's text with the last desktop item highlighted
};

class PaneContextMenuTest : public PaneCmdsFixture {
 protected:
  void SetUp() override {
    PaneCmdsFixture::SetUp();
    // As the program does at start-up: the action ids form one run.
    ReserveCommandRanges();
    g_log = Log();
    SetShellMenuProviderFactory(
        [] { return std::unique_ptr<CShellMenuProvider>(new RecordingProvider); });
  }
  void TearDown() override {
    SetShellMenuProviderFactory(ShellMenuProviderFactory());
    PaneCmdsFixture::TearDown();
  }

  // Opens the pane, with the keys, under the right-click setting (0: the
  // program's menu with the desktop's in a submenu; 1: the desktop's alone).
  void OpenWithRightClick(int setting) {
    module_->m_options->mouseRight = setting;
    Open();
    Focus(pane_);
  }

  // Opens the menu by a right click on the row of the name, records it, and
  // chooses the desktop action of that offset (-1: none).
  Seen Menu(const std::string& name, int choose) {
    CListViewImpl* list = pane_->GetListView();
    EXPECT_TRUE(pane_->SelectItemByName(wxString::FromUTF8(name)));
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(pane_->GetCurrentRow(), rect));
    return MenuAt(list, wxPoint(rect.x + 20, rect.y + rect.height / 2),
                  choose >= 0 ? XrcIdFromPattern("expctx%d", choose) : 0);
  }

  // Opens the menu by a right click at the point of the window, records it,
  // and chooses the command (0: none).
  Seen MenuAt(wxWindow* window, const wxPoint& point, int command) {
    Seen seen;
    // The menu is looked at once it is open, and closed (choosing the
    // command) once the toolkit has shown it.
    int opened = 0;
    auto onOpen = [&](wxMenuEvent& event) {
      wxMenu* menu = event.GetMenu();
      if (!menu || menu->GetParent() || opened) return;
      ++opened;
      for (wxMenuItem* item : menu->GetMenuItems()) {
        seen.labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        if (item->IsSubMenu() && item->GetItemLabelText() == "Desktop") {
          seen.hasDesktop = true;
          seen.desktopEnabled = item->IsEnabled();
          for (wxMenuItem* sub : item->GetSubMenu()->GetMenuItems())
            seen.desktop.push_back(sub->GetItemLabelText());
          // Highlighted as the mouse over it does, through the toolkit.
          const wxMenuItemList& subItems = item->GetSubMenu()->GetMenuItems();
          if (wxMenuItem* last = subItems.empty() ? nullptr : subItems.back()) {
            gtk_menu_item_select(GTK_MENU_ITEM(last->GetMenuItem()));
            if (wxStatusBar* bar = frame_->GetStatusBar())
              seen.statusWhileHighlighted = bar->GetStatusText(frame_->GetStatusBarPane());
            gtk_menu_item_deselect(GTK_MENU_ITEM(last->GetMenuItem()));
          }
        }
      }
      window->CallAfter([menu, command] {
        if (command) menu->SendEvent(command);
        static auto popdown =
            reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
        if (popdown) popdown(menu->m_menu);
      });
    };
    // The next click is made only once the menu has let the mouse go.
    int closed = 0;
    auto onClose = [&](wxMenuEvent& event) {
      if (event.GetMenu() && !event.GetMenu()->GetParent()) ++closed;
      event.Skip();
    };
    window->Bind(wxEVT_MENU_OPEN, onOpen);
    window->Bind(wxEVT_MENU_CLOSE, onClose);
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(point));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(pvx_test::PumpUntil([&] { return opened > 0 && closed > 0; }, 10000));
    Pump();
    window->Unbind(wxEVT_MENU_OPEN, onOpen);
    window->Unbind(wxEVT_MENU_CLOSE, onClose);
    return seen;
  }
};

// A right click on a file shows the program's menu with the desktop's
// actions for that file in its submenu; the chosen action is carried out for
// the file. On a folder the actions are the folder's; with nothing marked and
// the click on ".." they are the pane's folder's. A highlighted action's
// help text shows in the status bar, and the bar's own text comes back once
// the menu has closed.
TEST_F(PaneContextMenuTest, ProgramMenuCarriesTheDesktopActionsOfTheSelection) {
  pvx_test::write_file(L("file.txt"), "x");
  mkdir(L("sub").c_str(), 0755);
  OpenWithRightClick(0);
  struct Case {
    std::string click;
    std::string path;
  } cases[] = {
      {"file.txt", L("file.txt")},
      {"sub", L("sub")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    g_log = Log();
    Seen seen = Menu(c.click, 1);
    EXPECT_NE(std::find(seen.labels.begin(), seen.labels.end(), "Copy to Other Panel..."),
              seen.labels.end());
    EXPECT_TRUE(seen.hasDesktop);
    EXPECT_TRUE(seen.desktopEnabled);
    EXPECT_EQ(seen.desktop, (std::vector<wxString>{"Open with Stub", "Show in file manager"}));
    EXPECT_EQ(seen.statusWhileHighlighted, "Shows it in the stub");
    ASSERT_EQ(g_log.asked.size(), 1u);
    ASSERT_EQ(g_log.asked[0].size(), 1u);
    EXPECT_EQ(g_log.asked[0][0], wxString::FromUTF8(c.path));
    ASSERT_EQ(g_log.done.size(), 1u);
    EXPECT_EQ(g_log.done[0].first, "show");
    EXPECT_EQ(g_log.done[0].second, g_log.asked[0]);
  }

  g_log = Log();
  pane_->SetAllMarks(false);
  wxStatusBar* bar = frame_->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  const wxString before = bar->GetStatusText(frame_->GetStatusBarPane());
  Seen seen = Menu("..", -1);
  EXPECT_EQ(bar->GetStatusText(frame_->GetStatusBarPane()), before);
  EXPECT_TRUE(seen.hasDesktop);
  ASSERT_EQ(g_log.asked.size(), 1u);
  ASSERT_EQ(g_log.asked[0].size(), 1u);
  EXPECT_EQ(g_log.asked[0][0], wxString::FromUTF8(left_));
  EXPECT_TRUE(g_log.done.empty());
}

// With the right-click setting "Explorer menu" (1) the desktop's actions form
// the menu alone.
TEST_F(PaneContextMenuTest, SettingOneShowsTheDesktopActionsAlone) {
  pvx_test::write_file(L("file.txt"), "x");
  OpenWithRightClick(1);
  Seen seen = Menu("file.txt", 0);
  EXPECT_EQ(seen.labels, (std::vector<wxString>{"Open with Stub", "Show in file manager"}));
  ASSERT_EQ(g_log.done.size(), 1u);
  EXPECT_EQ(g_log.done[0].first, "openwith");
  EXPECT_TRUE(pane_->GetContextMenu()->WasDirect());
}

// Inside an archive the program's menu comes with the desktop submenu
// disabled, and the desktop is never asked.
TEST_F(PaneContextMenuTest, InsideAnArchiveTheDesktopSubmenuIsDisabled) {
  pvx_test::write_file(dir_.file("member.txt"), "m");
  auto [status, out] =
      fileops_test::RunTool("cd " + pvx_test::shell_quote(dir_.path()) + " && zip -q " +
                            pvx_test::shell_quote(L("a.zip")) + " member.txt");
  ASSERT_EQ(status, 0) << out;
  OpenWithRightClick(1);
  ASSERT_TRUE(pane_->SelectItemByName("a.zip"));
  Key(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return !pane_->IsDisk() && pane_->HasFolder(); }));
  pane_->Reread(true);
  Seen seen = Menu("member.txt", -1);
  EXPECT_TRUE(seen.hasDesktop);
  EXPECT_FALSE(seen.desktopEnabled);
  EXPECT_TRUE(seen.desktop.empty());
  EXPECT_TRUE(g_log.asked.empty());
}

// A right click on a folder of the folder tree shows the menu of that folder:
// the desktop's actions are asked and carried out for the tree's folder, not
// for the files marked in the list, and the menu's Copy puts that folder on
// the clipboard. A second right click at once on the same row brings the
// menu back.
TEST_F(PaneContextMenuTest, TreeMenuCarriesTheTreesFolder) {
  pvx_test::write_file(L("marked.txt"), "m");
  mkdir(L("sub").c_str(), 0755);
  OpenWithRightClick(0);
  Mark({"marked.txt"});
  Command("mode_tree");
  COrviskTree* tree = pane_->GetFolderTree();
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(pane_->IsFolderTreeShown());
  wxTreeCtrl* ctrl = tree->GetTreeCtrl();
  const wxString left = wxString::FromUTF8(left_);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return tree->GetItemPath(ctrl->GetSelection()) == left; }));
  auto rowPoint = [&](const wxTreeItemId& item) {
    ctrl->EnsureVisible(item);
    // The row of a deep folder reaches past the tree's narrow width. Its
    // right end is no place to click: the toolkit's overlay scroll bar lies
    // over the tree's right edge there (inside the client area) and takes
    // the click whenever it is shown, as it is after a scroll or a move of
    // the mouse. A click anywhere on the row's height is a click on the row,
    // so it goes to the label's middle or, when that lies further right, to
    // the middle of the tree.
    wxPoint point;
    EXPECT_TRUE(pvx_test::PumpUntil(
        [&] {
          wxRect rect;
          if (!ctrl->GetBoundingRect(item, rect, true)) return false;
          point = wxPoint(std::min(rect.x + rect.width / 2, ctrl->GetClientSize().x / 2),
                          rect.y + rect.height / 2);
          int flags = 0;
          return ctrl->HitTest(point, flags) == item;
        },
        10000));
    Pump();
    return point;
  };
  const wxTreeItemId folder = ctrl->GetSelection();

  Seen seen = MenuAt(ctrl, rowPoint(folder), XrcIdFromPattern("expctx%d", 1));
  EXPECT_TRUE(seen.hasDesktop);
  EXPECT_TRUE(seen.desktopEnabled);
  ASSERT_EQ(g_log.asked.size(), 1u);
  EXPECT_EQ(g_log.asked[0], wxArrayString(1, &left));
  ASSERT_EQ(g_log.done.size(), 1u);
  EXPECT_EQ(g_log.done[0].second, wxArrayString(1, &left));

  // A second right click on the row soon after the first is reported as a
  // right double click; it must bring the menu back all the same.
  {
    DoubleClicksAlways always;
    ASSERT_TRUE(SetClipboardText("before", CLIPBOARD_TARGET_CLIPBOARD));
    MenuAt(ctrl, rowPoint(folder), wxID_COPY);
  }
  wxArrayFileName names;
  ASSERT_TRUE(ReadClipboardFileNames(names));
  ASSERT_EQ(names.size(), 1u);
  wxString copied = names[0].GetFullPath();
  if (copied.size() > 1 && copied.EndsWith("/")) copied.RemoveLast();
  EXPECT_EQ(copied.utf8_string(), left_);
}

// Copy Cell from a row's menu copies the cell the menu was opened over;
// from the Edit menu, with no menu's point, the name under the cursor.
TEST_F(PaneContextMenuTest, CopyCellCopiesTheCellUnderTheMenu) {
  pvx_test::write_file(L("a.txt"), "12345");
  pvx_test::write_file(L("b.txt"), "1");
  OpenWithRightClick(0);
  CListViewImpl* list = pane_->GetListView();
  ASSERT_TRUE(pane_->SelectItemByName("a.txt"));
  const long row = pane_->GetCurrentRow();
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(row, rect));
  // The first cell after the name that holds a text (the size, at least).
  int column = 1, left = list->GetColumnWidth(0);
  while (column < list->GetColumnCount() && list->OnGetItemText(row, column).empty())
    left += list->GetColumnWidth(column++);
  ASSERT_LT(column, list->GetColumnCount());
  const wxString cell = list->OnGetItemText(row, column);
  ASSERT_TRUE(SetClipboardText("before", CLIPBOARD_TARGET_CLIPBOARD));
  MenuAt(list, wxPoint(left + list->GetColumnWidth(column) / 2, rect.y + rect.height / 2),
         XRCID("copy_cell"));
  wxString copied;
  ASSERT_TRUE(GetClipboardText(&copied, CLIPBOARD_TARGET_CLIPBOARD));
  EXPECT_EQ(copied, cell);

  pane_->SetContextPoint(wxDefaultPosition);
  ASSERT_TRUE(pane_->SelectItemByName("b.txt"));
  Command("copy_cell");
  ASSERT_TRUE(GetClipboardText(&copied, CLIPBOARD_TARGET_CLIPBOARD));
  EXPECT_EQ(copied, "b.txt");
}

// In the thumbnail view a right click on a picture shows the menu with the
// desktop's actions for that file, and a second right click at once (a
// right double click to the display) shows it again.
TEST_F(PaneContextMenuTest, ThumbnailMenuComesBackOnASecondRightClick) {
  pvx_test::write_file(L("a.txt"), "a");
  pvx_test::write_file(L("b.txt"), "b");
  OpenWithRightClick(0);
  Command("mode_thumb");
  COrviskThumbnailCtrl* thumbs = pane_->GetThumbnailView();
  ASSERT_NE(thumbs, nullptr);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return thumbs->GetItemCount() == 2; }));
  long index = -1;
  for (size_t i = 0; i < thumbs->GetItemCount(); ++i)
    if (thumbs->GetItem(i).label == "b.txt") index = static_cast<long>(i);
  ASSERT_GE(index, 0);
  thumbs->EnsureVisible(index);
  const wxRect rect = thumbs->GetItemRect(index);
  const wxPoint point = rect.GetPosition() + rect.GetSize() / 2;
  ASSERT_EQ(thumbs->HitTest(point), index);
  const wxString file = wxString::FromUTF8(L("b.txt"));
  DoubleClicksAlways always;
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    g_log = Log();
    Seen seen = MenuAt(thumbs, point, XrcIdFromPattern("expctx%d", 0));
    EXPECT_TRUE(seen.hasDesktop);
    ASSERT_EQ(g_log.done.size(), 1u);
    EXPECT_EQ(g_log.done[0].second, wxArrayString(1, &file));
  }
}

// Where the right button marks, it marks in the thumbnails as in the list:
// a click toggles the item's mark, a drag marks every item it passes, and
// no menu opens.
TEST_F(PaneContextMenuTest, ThumbnailsRightButtonMarksWhereItIsSetTo) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) pvx_test::write_file(L(name), name);
  module_->m_options->mouseRight = 2;
  Open();
  Focus(pane_);
  Command("mode_thumb");
  COrviskThumbnailCtrl* thumbs = pane_->GetThumbnailView();
  ASSERT_NE(thumbs, nullptr);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return thumbs->GetItemCount() == 3; }));
  auto indexOf = [&](const wxString& label) {
    for (size_t i = 0; i < thumbs->GetItemCount(); ++i)
      if (thumbs->GetItem(i).label == label) return static_cast<long>(i);
    return -1L;
  };
  auto centre = [&](long index, int dx) {
    thumbs->EnsureVisible(index);
    const wxRect rect = thumbs->GetItemRect(index);
    return thumbs->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2 + wxSize(dx, 0));
  };
  int menus = 0, ups = 0, moves = 0;
  auto onMenu = [&](wxMenuEvent& event) {
    // A menu would hold the mouse: it is closed again at once.
    ++menus;
    wxMenu* menu = event.GetMenu();
    if (!menu || menu->GetParent()) return;
    thumbs->CallAfter([menu] {
      static auto popdown =
          reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
      if (popdown) popdown(menu->m_menu);
    });
  };
  thumbs->Bind(wxEVT_MENU_OPEN, onMenu);
  auto onUp = [&](wxMouseEvent& event) {
    ++ups;
    event.Skip();
  };
  thumbs->Bind(wxEVT_RIGHT_UP, onUp);
  auto onMove = [&](wxMouseEvent& event) {
    ++moves;
    event.Skip();
  };
  thumbs->Bind(wxEVT_MOTION, onMove);
  wxUIActionSimulator sim;
  auto moveTo = [&](const wxPoint& point) {
    const int before = moves;
    sim.MouseMove(point);
    return pvx_test::PumpUntil([&] { return moves > before; }, 5000);
  };
  auto release = [&] {
    const int before = ups;
    sim.MouseUp(wxMOUSE_BTN_RIGHT);
    return pvx_test::PumpUntil([&] { return ups > before; }, 5000);
  };
  const long a = indexOf("a.txt"), b = indexOf("b.txt"), c = indexOf("c.txt");
  ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0);

  // A click toggles; a second click (which the toolkit may take for a
  // double click) toggles back.
  for (bool marked : {true, false}) {
    ASSERT_TRUE(moveTo(centre(b, marked ? 0 : 1)));
    sim.MouseDown(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(release());
    Pump();
    EXPECT_EQ(thumbs->IsMarked(b), marked);
    EXPECT_EQ(thumbs->GetFocusItem(), b);
  }
  EXPECT_FALSE(thumbs->IsMarked(a));

  // A drag from the first to the last marks all three.
  ASSERT_TRUE(moveTo(centre(a, 0)));
  sim.MouseDown(wxMOUSE_BTN_RIGHT);
  for (long index : {a, b, c}) {
    ASSERT_TRUE(moveTo(centre(index, -2)));
    ASSERT_TRUE(moveTo(centre(index, 2)));
  }
  ASSERT_TRUE(release());
  Pump();
  for (long index : {a, b, c}) EXPECT_TRUE(thumbs->IsMarked(index)) << index;
  EXPECT_EQ(thumbs->GetFocusItem(), c);
  EXPECT_EQ(menus, 0);
  thumbs->Unbind(wxEVT_MENU_OPEN, onMenu);
  thumbs->Unbind(wxEVT_RIGHT_UP, onUp);
  thumbs->Unbind(wxEVT_MOTION, onMove);
}

TEST(PaneContextMenuRoots, VolumeRootsAreKnown) {
  EXPECT_TRUE(IsVolumeRoot("/"));
  EXPECT_FALSE(IsVolumeRoot("/definitely/not/a/mount/point"));
}

}  // namespace
