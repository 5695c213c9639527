// Context menus with desktop actions under the test's display: the actions of
// a provider of the test's own appear under the reserved ids and a chosen one
// is carried out for the path; the merged form; the desktop's provider on a
// private desktop whose recorder application writes down what it opens.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>

#include "core/contextmenus.h"
#include "core/externalprogs.h"
#include "core/services.h"
#include "filesystem/desktop_env.h"
#include "helpers/popup_driver.h"
#include "helpers/wx_test_app.h"
#include "helpers/xrcutil.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::TempDir;
using pvx_test::write_file;

PVX_TEST_FIXTURE(pvx_test::DesktopEnv, g_desktop);

struct Invocation {
  wxString verb;
  wxArrayString paths;
};

class FakeProvider : public CShellMenuProvider {
 public:
  explicit FakeProvider(std::vector<Invocation>* log) : log_(log) {}
  std::vector<ShellMenuItem> GetItems(const wxArrayString&) override {
    std::vector<ShellMenuItem> items(5);
    items[0].label = "First";
    items[0].verb = "first";
    items[1].separator = true;
    items[2].label = "Off";
    items[2].verb = "off";
    items[2].enabled = false;
    items[3].label = "Act";
    items[3].verb = "act";
    items[4].separator = true;  // a trailing separator is not shown
    return items;
  }
  bool Invoke(const ShellMenuItem& item, const wxArrayString& paths, wxWindow*) override {
    log_->push_back({item.verb, paths});
    return true;
  }

 private:
  std::vector<Invocation>* log_;
};

std::vector<Invocation> g_log;

class ContextMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    ReserveCommandRanges();
    g_log.clear();
    SetShellMenuProviderFactory(
        [] { return std::unique_ptr<CShellMenuProvider>(new FakeProvider(&g_log)); });
    frame_ = new wxFrame(nullptr, wxID_ANY, "menus", wxDefaultPosition, wxSize(300, 200));
    frame_->Show();
  }
  void TearDown() override {
    SetShellMenuProviderFactory(ShellMenuProviderFactory());
    frame_->Destroy();
  }
  wxFrame* frame_ = nullptr;
};

TEST_F(ContextMenus, ExplorerMenuShowsTheActionsAndCarriesOutTheChosenOne) {
  int frameCommands = 0;
  frame_->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++frameCommands; });
  std::vector<wxString> labels;
  pvx_test::PopupDriver driver(frame_, [&](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems())
      labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    EXPECT_FALSE(menu->IsEnabled(XrcIdFromPattern("expctx%d", 2)));
    return XrcIdFromPattern("expctx%d", 3);
  });
  CExplorerContextMenu menu;
  menu.m_path = "/media/me/STICK";
  EXPECT_TRUE(menu.m_ownMenu);
  EXPECT_EQ(menu.m_firstId, XrcIdFromPattern("expctx%d", 0));
  EXPECT_EQ(menu.m_lastId, XrcIdFromPattern("expctx%d", 999));
  menu.ShowMenu(frame_, wxPoint(10, 10));
  EXPECT_EQ(driver.opened, 1);
  EXPECT_EQ(labels, (std::vector<wxString>{"First", "-", "Off", "Act"}));
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].verb, "act");
  ASSERT_EQ(g_log[0].paths.size(), 1u);
  EXPECT_EQ(g_log[0].paths[0], "/media/me/STICK");
  EXPECT_EQ(frameCommands, 0);  // handled by the menu, not passed on

  // A window that receives a command itself hands it back by its offset;
  // separators, disabled actions and ids out of range do nothing.
  EXPECT_TRUE(menu.InvokeShellCommand(0, frame_));
  EXPECT_EQ(g_log.back().verb, "first");
  EXPECT_FALSE(menu.InvokeShellCommand(1, frame_));
  EXPECT_FALSE(menu.InvokeShellCommand(2, frame_));
  EXPECT_FALSE(menu.InvokeShellCommand(5, frame_));
  EXPECT_FALSE(menu.InvokeShellCommand(-1, frame_));
  EXPECT_EQ(g_log.size(), 2u);
}

class ProgramMenu : public COrviskContextMenu {
 public:
  ProgramMenu() {
    m_firstId = XrcIdFromPattern("expctx%d", 0);
    m_lastId = XrcIdFromPattern("expctx%d", 999);
  }
  wxMenu* GetMenu(wxWindow*, const wxPoint&, const wxArrayString&) override {
    wxMenu* menu = new wxMenu;
    for (const char* label : {"a", "b", "c", "d"}) menu->Append(wxID_ANY, label);
    return menu;
  }
};

TEST_F(ContextMenus, MergedIntoTheProgramMenuThreeFromTheEnd) {
  std::vector<wxString> labels;
  bool submenuAtOne = false;
  pvx_test::PopupDriver driver(frame_, [&](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) labels.push_back(item->GetItemLabelText());
    wxMenuItem* sub = menu->FindItemByPosition(1);
    submenuAtOne = sub->IsSubMenu();
    if (sub->IsSubMenu()) sub->GetSubMenu()->SendEvent(XrcIdFromPattern("expctx%d", 0));
    return wxID_NONE;
  });
  ProgramMenu menu;
  wxArrayString paths;
  paths.Add("/a");
  paths.Add("/b");
  menu.PopupWithShellMenu(frame_, wxPoint(5, 5), paths, true);
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_TRUE(submenuAtOne);
  EXPECT_EQ(labels[0], "a");
  EXPECT_EQ(labels[2], "b");
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].verb, "first");
  EXPECT_EQ(g_log[0].paths.size(), 2u);

  // Without the desktop's actions only the program menu is shown.
  labels.clear();
  menu.PopupWithShellMenu(frame_, wxPoint(5, 5), paths, false);
  EXPECT_EQ(labels.size(), 4u);
  EXPECT_FALSE(submenuAtOne);
}

ShellMenuItem Find(const std::vector<ShellMenuItem>& items, const wxString& verb) {
  for (const ShellMenuItem& item : items)
    if (item.verb == verb) return item;
  return ShellMenuItem();
}

TEST(DesktopShellMenu, OpenWithApplicationsShowAndProperties) {
  TempDir dir;
  const std::string doc = dir.file("notes $x;.txt");
  write_file(doc, "text");
  wxArrayString paths;
  paths.Add(wxString::FromUTF8(doc));
  std::unique_ptr<CShellMenuProvider> provider = CreateDesktopShellMenuProvider();
  std::vector<ShellMenuItem> items = provider->GetItems(paths);
  const ShellMenuItem openWith = Find(items, "openwith");
  EXPECT_EQ(openWith.label, "Open with Recorder");
  EXPECT_EQ(openWith.argument, "pvx-recorder.desktop");
  // A plain folder is no volume: no unmount or eject.
  EXPECT_TRUE(Find(items, "unmount").verb.empty());
  EXPECT_TRUE(Find(items, "eject").verb.empty());
  EXPECT_FALSE(Find(items, "properties").enabled);

  ASSERT_TRUE(provider->Invoke(openWith, paths, nullptr));
  EXPECT_EQ(g_desktop->take_record(), doc + "\n");
  ASSERT_TRUE(provider->Invoke(Find(items, "open"), paths, nullptr));
  EXPECT_EQ(g_desktop->take_record(), doc + "\n");
  // No session bus in the test: the file manager cannot be asked.
  EXPECT_FALSE(provider->Invoke(Find(items, "show"), paths, nullptr));

  // The properties dialog belongs to the file operations: the entry works
  // once that library is there.
  struct Properties : CFileOpServices {
    wxString shown;
    bool ShowProperties(wxWindow*, const wxString& name) override {
      shown = name;
      return true;
    }
  } fileOps;
  {
    ScopedService<CFileOpServices> installed(&fileOps);
    items = provider->GetItems(paths);
    EXPECT_TRUE(Find(items, "properties").enabled);
    EXPECT_TRUE(provider->Invoke(Find(items, "properties"), paths, nullptr));
    EXPECT_EQ(fileOps.shown, paths[0]);
  }
  items = provider->GetItems(paths);
  EXPECT_FALSE(Find(items, "properties").enabled);
}

}  // namespace
