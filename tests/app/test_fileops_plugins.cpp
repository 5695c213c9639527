// An archive that a packer plug-in reads, the way a user meets it: the
// plug-in is loaded from the plug-in folder of the options, Enter goes into
// the archive in a pane, F5 copies a member out to the other pane.
#include <sys/stat.h>

#include <wx/uiaction.h>

#include "archive/wcx_plugin.h"
#include "archive/wdx_plugin.h"
#include "panes/listview.h"
#include "fileops_fixture.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

using namespace fileops_test;

namespace {

class FileOpsPluginsTest : public FileOpsTest {
 protected:
  static void SetUpTestSuite() {
    FileOpsTest::SetUpTestSuite();
    EnableDriver(g_vfsDrivers[VFS_ROW_WCX].type);
  }
  void TearDown() override {
    module_->LoadPlugins(false);
    FileOpsTest::TearDown();
  }
};

TEST_F(FileOpsPluginsTest, EnterAnArchiveOfAPackerPluginAndCopyAMemberOut) {
  const std::string plugins = dir_.file("plugins");
  mkdir(plugins.c_str(), 0755);
  const std::string built = pvx_test::built_file("PVX_TEST_PLUGIN_DIR") + "/tpk_wide.wcx";
  pvx_test::write_file(plugins + "/tpk_wide.wcx", pvx_test::read_file(built));
  chmod((plugins + "/tpk_wide.wcx").c_str(), 0755);
  module_->m_options->pluginFolder = wxString::FromUTF8(plugins);
  // The user's own default extension for the plug-in.
  config_->Write("/Plugin/tpk_wide.wcx", "box");
  ASSERT_EQ(module_->LoadPlugins(true), 1);
  ASSERT_NE(wcx_first_plugin(g_vfsPackerPlugins), nullptr);
  EXPECT_EQ(wcx_get_default_ext(wcx_first_plugin(g_vfsPackerPlugins)), L"box");

  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + 7);
  pvx_test::write_file(L("pack.tpk"), "TPK\nD docs\nF " + std::to_string(data.size()) +
                                          " docs/data.bin\n" + data + "F 5 other.txt\nhello");
  Open();
  Focus(pane_);
  ASSERT_TRUE(pane_->SelectItemByName("pack.tpk"));
  Key(WXK_RETURN);
  ASSERT_TRUE(
      pvx_test::PumpUntil([&] { return pane_->GetDirectoryPath().Contains("pack.tpk"); }, 5000));
  ASSERT_TRUE(pane_->SelectItemByName("docs"));
  const wxString before = pane_->GetDirectoryPath();
  Key(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pane_->GetDirectoryPath() != before; }, 5000));

  pane_->SetAllMarks(false);
  ASSERT_TRUE(pane_->SelectItemByName("data.bin"));
  DialogDriver driver;
  driver.Then(Confirm());
  Key(WXK_F5);
  pvx_test::PumpUntil([&] { return driver.shown == 1; }, 20000);
  Pump();
  EXPECT_EQ(driver.shown, 1);
  EXPECT_TRUE(pvx_test::read_file(R("data.bin")) == data);
  EXPECT_EQ(ReadTree(right_).size(), 1u);
}

// The item tip under a resting mouse: the item's description lines, then,
// for a disk file a content plug-in describes, a blank line, the plug-in's
// fields (a whole number, a floating-point number and a text) and the
// plug-in's own path. A file the plug-in does not describe, and a member of
// an archive (never asked), get the description alone.
TEST_F(FileOpsPluginsTest, ContentFieldsShowInTheItemTip) {
  const std::string plugins = dir_.file("plugins");
  mkdir(plugins.c_str(), 0755);
  const std::string installed = plugins + "/text_fields.wdx";
  pvx_test::write_file(installed, pvx_test::read_file(pvx_test::built_file("PVX_TEST_PLUGIN_DIR") +
                                                      "/text_fields.wdx"));
  chmod(installed.c_str(), 0755);
  module_->m_options->pluginFolder = wxString::FromUTF8(plugins);
  module_->m_options->words[OPT_WDX] = 1;
  module_->m_options->words[OPT_TOOLTIPS] = 1;
  ASSERT_EQ(module_->LoadPlugins(true), 1);
  ASSERT_EQ(wdx_plugin_count(module_->GetContentPlugins()), 1u);

  pvx_test::write_file(L("notes.txt"), "hello world\n");
  pvx_test::write_file(L("data.bin"), "hello world\n");
  ASSERT_EQ(RunTool("cd '" + left_ +
                    "' && cp notes.txt inner.txt && zip -q pack.zip inner.txt && rm inner.txt")
                .first,
            0);
  wxWindow* frame = Open()->GetParent();
  frame->Raise();
  CListViewImpl* list = pane_->GetListView();
  ASSERT_NE(list, nullptr);
  // The mouse rests on the item's row; the tip comes on a later tick.
  const auto tipOver = [&](const wxString& name) {
    EXPECT_TRUE(pane_->SelectItemByName(name)) << name;
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(pane_->GetCurrentRow(), rect));
    wxUIActionSimulator().MouseMove(
        list->ClientToScreen(rect.GetPosition() + wxPoint(8, rect.height / 2)));
    wxString tip;
    pvx_test::PumpUntil([&] {
      tip = list->GetToolTipText();
      return tip.StartsWith("Name: " + name);
    });
    return tip;
  };
  const wxString path = wxString::FromUTF8(installed);
  wxString tip = tipOver("notes.txt");
  EXPECT_NE(tip.Find("\n\nSize: 12\nLetters: 0.833333\nWord: hello\n\n" + path), wxNOT_FOUND)
      << tip;
  EXPECT_TRUE(tip.EndsWith(path)) << tip;
  tip = tipOver("data.bin");
  EXPECT_TRUE(tip.StartsWith("Name: data.bin")) << tip;
  EXPECT_EQ(tip.Find("\n\n"), wxNOT_FOUND) << tip;

  Focus(pane_);
  ASSERT_TRUE(pane_->SelectItemByName("pack.zip"));
  Key(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pane_->SelectItemByName("inner.txt"); }, 5000));
  tip = tipOver("inner.txt");
  EXPECT_TRUE(tip.StartsWith("Name: inner.txt")) << tip;
  EXPECT_EQ(tip.Find("\n\n"), wxNOT_FOUND) << tip;
}

}  // namespace
