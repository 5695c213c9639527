// The editor window's small parts: the file tree's helpers, the stored frame rectangle, the
// options record and its settings, and the art.
#include <gtest/gtest.h>

#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/frame.h>
#include <wx/sstream.h>

#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"
#include "srcedit/editorart.h"
#include "srcedit/editorframe.h"
#include "srcedit/menumanager.h"

// Drives the helpers behind the editor window directly, without opening that window. The tree
// tests grow a small tree from text paths, then look items up, delete and sort them, with the item
// ids as the only link between steps. The settings tests write one options record into a
// configuration held in memory and read it back through a second record, so a value can only
// arrive by way of the configuration. The menu and menu manager checks are about ownership: what a
// setter detaches, keeps or leaves to the caller. The picture tests install the art provider and
// compare sizes and transparent pixels.
PVX_WX_TEST_APP();

namespace {

// A path runs from a top node down to the item itself. The hidden root is not part of it, and
// GetTreeItemPath gives back the same form.
wxArrayString Path(std::initializer_list<const char*> parts) {
  wxArrayString path;
  for (const char* part : parts) path.Add(part);
  return path;
}

// The tree starts without even a root item, so the first successful insertion has to create one.
// With the root hidden, nodes such as "Opened" and "Others" are the top level a user would see.
class TreeHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "tree");
    tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
  }
  // The frame is the tree's parent and destroys it too, so the tree must not be deleted
  // separately.
  void TearDown() override { frame->Destroy(); }
  wxFrame* frame = nullptr;
  wxTreeCtrl* tree = nullptr;
};

TEST_F(TreeHelpersTest, FindOrInsertByMode) {
  EXPECT_FALSE(FindOrInsertTreeItem(tree, Path({"a"}), STE_TREE_FIND).IsOk());
  // An empty path names no item and a null tree has nowhere to put one; both give an invalid id
  // even in a mode that may insert.
  EXPECT_FALSE(FindOrInsertTreeItem(tree, wxArrayString(), STE_TREE_FIND_OR_INSERT).IsOk());
  EXPECT_FALSE(FindOrInsertTreeItem(nullptr, Path({"a"}), STE_TREE_FIND_OR_INSERT).IsOk());
  // Mode 3 creates whatever is missing on the way, here all three levels, and returns the last
  // one.
  const wxTreeItemId file = FindOrInsertTreeItem(tree, Path({"Opened", "/d", "f"}), 3);
  ASSERT_TRUE(file.IsOk());
  EXPECT_EQ(Path({"Opened", "/d", "f"}), GetTreeItemPath(tree, file));
  EXPECT_EQ(file, FindOrInsertTreeItem(tree, Path({"Opened", "/d", "f"}), STE_TREE_FIND));
  // This has to come before the twin is added: while there is only one "f", getting the same id
  // back proves that mode 3 reused it.
  EXPECT_EQ(file, FindOrInsertTreeItem(tree, Path({"Opened", "/d", "f"}), 3));
  // Mode 2 always adds the last element: two pages of one name get two items.
  const wxTreeItemId twin = FindOrInsertTreeItem(tree, Path({"Opened", "/d", "f"}), 2);
  EXPECT_NE(file, twin);
  EXPECT_EQ(tree->GetItemParent(file), tree->GetItemParent(twin));
  EXPECT_FALSE(FindOrInsertTreeItem(tree, Path({"Opened", "/e", "f"}), STE_TREE_FIND).IsOk());
}

TEST_F(TreeHelpersTest, DeletingAnItemTakesItsEmptyFoldersButNeverATopNode) {
  const wxTreeItemId a = FindOrInsertTreeItem(tree, Path({"Opened", "/d", "sub", "a"}), 3);
  const wxTreeItemId b = FindOrInsertTreeItem(tree, Path({"Opened", "/d", "b"}), 3);
  const wxTreeItemId other = FindOrInsertTreeItem(tree, Path({"Others", "x"}), 3);
  // The tree owns item data and deletes it with the item. Only a and b get any, so the collection
  // limited to items with data finds 2, leaving out the folders and x.
  tree->SetItemData(a, new wxSRETreeItemData);
  tree->SetItemData(b, new wxSRETreeItemData);
  std::vector<wxTreeItemId> items;
  CollectTreeItems(tree, tree->GetRootItem(), items, STE_TREE_WITH_DATA);
  EXPECT_EQ(2u, items.size());
  items.clear();
  CollectTreeItems(tree, tree->GetRootItem(), items, STE_TREE_ALL);
  // Seven items are Opened, /d, sub, a, b, Others and x; the hidden root is not counted.
  EXPECT_EQ(7u, items.size());
  // Bounded to two levels: "sub" goes with a, "/d" still holds b.
  DeleteTreeItem(tree, a, true, 2);
  // Mode 1 only looks. A check in mode 3 would put the deleted folder back and hide a failure.
  EXPECT_FALSE(FindOrInsertTreeItem(tree, Path({"Opened", "/d", "sub"}), 1).IsOk());
  EXPECT_TRUE(FindOrInsertTreeItem(tree, Path({"Opened", "/d"}), 1).IsOk());
  // With -1 the climb has no level bound: b goes, then "/d", which is now empty, and it stops
  // below "Opened" because that is a top node.
  DeleteTreeItem(tree, b, true, -1);
  EXPECT_FALSE(FindOrInsertTreeItem(tree, Path({"Opened", "/d"}), 1).IsOk());
  EXPECT_TRUE(FindOrInsertTreeItem(tree, Path({"Opened"}), 1).IsOk());
  DeleteTreeItem(tree, other, true, -1);
  EXPECT_TRUE(FindOrInsertTreeItem(tree, Path({"Others"}), 1).IsOk());
  // Sorting orders every level below the top.
  FindOrInsertTreeItem(tree, Path({"Opened", "/z", "b"}), 3);
  FindOrInsertTreeItem(tree, Path({"Opened", "/z", "a"}), 3);
  FindOrInsertTreeItem(tree, Path({"Opened", "/c", "q"}), 3);
  SortTreeChildren(tree, tree->GetRootItem());
  const wxTreeItemId opened = FindOrInsertTreeItem(tree, Path({"Opened"}), 1);
  wxTreeItemIdValue cookie;
  EXPECT_EQ("/c", tree->GetItemText(tree->GetFirstChild(opened, cookie)));
  const wxTreeItemId z = FindOrInsertTreeItem(tree, Path({"Opened", "/z"}), 1);
  EXPECT_EQ("a", tree->GetItemText(tree->GetFirstChild(z, cookie)));
}

TEST(FrameSizeTest, StoredRectanglesAreCheckedAgainstTheDisplay) {
  // A stored rectangle is cut to this display before its size is judged. For 1000,900,800,600
  // there remain 1280 - 1000 = 280 by 1000 - 900 = 100, which is accepted; starting at 1200 leaves
  // only 80 of width, which is refused. A negative corner moves to 0 and the size shrinks by as
  // much, 400 - 50 = 350.
  const wxRect display(0, 0, 1280, 1000);
  const wxRect current(10, 10, 640, 480);
  struct Case {
    const char* text;
    wxRect expected;  // empty: ignored
  } cases[] = {
      {"20,30,800,600", wxRect(20, 30, 800, 600)},
      {" 20, 30 ,800,600", wxRect(20, 30, 800, 600)},
      {"20,30,800", wxRect()},
      {"20,30,800,600,5", wxRect()},
      {"", wxRect()},
      {"a,b,c,d", wxRect()},
      {"10,10,640,480", wxRect()},                        // where it is already
      {"1000,900,800,600", wxRect(1000, 900, 280, 100)},  // clipped to the display
      {"1200,900,800,600", wxRect()},                     // clipped under 100 wide
      {"-50,-50,400,300", wxRect(0, 0, 350, 250)},
      {"20,30,99,600", wxRect()},
      {"20,30,-800,600", wxRect()},
      {"99999999999,0,100,100", wxRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, ParseFrameSizeText(c.text, current, display));
  }
}

TEST(EditorOptionsTest, FreshAndHostRecords) {
  wxSourceEditorOptions fresh;
  EXPECT_EQ("/wxSourceEditor/Frame", fresh.GetConfigPath(STE_OPTION_CFG_FRAME));
  // With both parts empty the path still comes out as the root "/", not as an empty string.
  fresh.SetOption(STE_OPTION_CFG_BASE, "");
  fresh.SetOption(STE_OPTION_CFG_PREFS, "");
  EXPECT_EQ("/", fresh.GetConfigPath(STE_OPTION_CFG_PREFS));
  fresh.SetOption(STE_OPTION_CFG_BASE, "/base/");
  // A path that starts with "/" stands by itself and ignores the base, while Styles below is still
  // joined to it, with a single slash between them.
  fresh.SetOption(STE_OPTION_CFG_PREFS, "/abs/prefs");
  EXPECT_EQ("/abs/prefs", fresh.GetConfigPath(STE_OPTION_CFG_PREFS));
  EXPECT_EQ("/base/Styles", fresh.GetConfigPath(STE_OPTION_CFG_STYLES));
  EXPECT_EQ("/", wxSourceEditorOptions::AdjustTrailingSlash("", true));
  EXPECT_EQ("", wxSourceEditorOptions::AdjustTrailingSlash("", false));
  EXPECT_EQ("/a", wxSourceEditorOptions::AdjustTrailingSlash("/a/", false));

  // Leading digits count and trailing text is ignored, so all three read as 3, which has bits 1
  // and 2 but not 4.
  for (const char* text : {"3abc", "3", "03"}) {
    fresh.SetOption(STE_OPTION_FRAME, text);
    EXPECT_TRUE(fresh.HasFrameOption(1) && fresh.HasFrameOption(2)) << text;
    EXPECT_FALSE(fresh.HasFrameOption(4)) << text;
  }
  // Text without a number gives no bits. Neither does -1, which as a plain mask would have
  // switched on every one of them.
  for (const char* text : {"abc", "", "-1"}) {
    fresh.SetOption(STE_OPTION_FRAME, text);
    EXPECT_FALSE(fresh.HasFrameOption(0xFF)) << text;
  }

  wxSourceEditorOptions host(3, 5, 13, 0xF6, 0x7E, "untitled.txt", "/tmp", "All files (*)|*");
  // Options are kept as decimal text: 0xF6 is 246.
  EXPECT_EQ("246", host.GetOption(STE_OPTION_FRAME));
  EXPECT_EQ("0", host.GetOption(STE_OPTION_FINDREPLACE));
  ASSERT_TRUE(host.GetMenuManager());
  EXPECT_EQ(127, host.GetMenuManager()->GetMenuItemMask(STE_MENU_FILE));
  EXPECT_EQ(47, host.GetMenuManager()->GetMenuItemMask(STE_MENU_VIEW));
  EXPECT_TRUE(host.GetEditorPrefs().IsOk());
  // Copies share one record.
  wxSourceEditorOptions copy = host;
  copy.SetOption(STE_OPTION_DEFAULT_FILEPATH, "/elsewhere");
  EXPECT_EQ("/elsewhere", host.GetDefaultFilePath());
  // Handing over the manager already held keeps it.
  host.SetMenuManager(host.GetMenuManager());
  // Reading the mask again shows the manager is still alive; a setter that deleted the old one
  // before storing the new would leave a dangling pointer here.
  EXPECT_EQ(127, host.GetMenuManager()->GetMenuItemMask(STE_MENU_FILE));
}

TEST(EditorOptionsTest, PreferencesAreReadAndWrittenOnlyWithTheirBit) {
  // Read from an empty stream, the configuration has no file behind it, so the test leaves nothing
  // on disk.
  wxStringInputStream empty("");
  wxFileConfig config(empty);
  // Without preferences there is nothing to write and nothing is flushed.
  wxSourceEditorOptions fresh;
  EXPECT_FALSE(fresh.SaveConfig(config));
  EXPECT_FALSE(config.HasGroup("/wxSourceEditor/Preferences"));
  wxSourceEditorOptions host(3, 5, 13, 0xF6, 0x0E, "untitled.txt", "/", "*");
  host.SaveConfig(config);
  EXPECT_FALSE(config.HasGroup("/wxSourceEditor/Preferences"));
  // 126 is 0x7E, which adds the bits 0x70 to the 0x0E given above; only then are the preferences
  // written.
  host.SetOption(STE_OPTION_CONFIG, "126");
  EXPECT_TRUE(host.SaveConfig(config));
  EXPECT_EQ("4", config.Read("/wxSourceEditor/Preferences/Tab_Width"));
  config.Write("/wxSourceEditor/Preferences/Tab_Width", "8");
  wxSourceEditorOptions reader(3, 5, 13, 0xF6, 0x7E, "untitled.txt", "/", "*");
  wxSourceEditorPrefs own;
  own.Create();
  // The reader shares this preferences record instead of copying it, which is why the loaded width
  // of 8 can be read from own.
  reader.SetEditorPrefs(own);
  reader.LoadConfig(config);
  EXPECT_EQ(8, own.GetIntValue(STE_PREF_TAB_WIDTH));
}

TEST(EditorOptionsTest, RecentFilesAndLastFolderGoThroughTheConfiguration) {
  pvx_test::TempDir dir;
  wxStringInputStream empty("");
  wxFileConfig config(empty);
  wxSourceEditorOptions options(3, 5, 13, 0xF6, 0x7E, "untitled.txt", dir.path(), "*");
  options.SaveFileConfig(config);
  // The record does have a default folder, but without a file history no last folder is stored.
  EXPECT_FALSE(config.Exists("/wxSourceEditor/RecentFiles/LastDir"));

  auto* history = new wxFileHistory(9, wxID_FILE1);
  options.SetFileHistory(history);
  history->AddFileToHistory(wxString::FromUTF8(dir.file("one.txt")));
  options.SaveFileConfig(config);
  EXPECT_EQ(wxString::FromUTF8(dir.path()), config.Read("/wxSourceEditor/RecentFiles/LastDir"));
  EXPECT_EQ(wxString::FromUTF8(dir.file("one.txt")),
            config.Read("/wxSourceEditor/RecentFiles/file1"));
  // Saving must restore the configuration's current path, or later relative keys would land in the
  // wrong group.
  EXPECT_EQ("", config.GetPath());  // back at the top

  // It starts with "/" as its folder, so finding the temporary folder there afterwards proves that
  // it came from the configuration. That folder must still exist at this point, as the last case
  // shows.
  wxSourceEditorOptions other(3, 5, 13, 0xF6, 0x7E, "untitled.txt", "/", "*");
  other.SetFileHistory(new wxFileHistory(9, wxID_FILE1));
  other.LoadFileConfig(config);
  EXPECT_EQ(wxString::FromUTF8(dir.path()), other.GetDefaultFilePath());
  EXPECT_EQ(1u, other.GetFileHistory()->GetCount());
  // A folder that is gone leaves the last folder as it was.
  config.Write("/wxSourceEditor/RecentFiles/LastDir", "/no/such/folder");
  // The earlier load changed this folder; resetting it makes "left as it was" distinguishable from
  // a stale value.
  other.SetOption(STE_OPTION_DEFAULT_FILEPATH, "/");
  other.LoadFileConfig(config);
  EXPECT_EQ("/", other.GetDefaultFilePath());
}

TEST(EditorOptionsTest, ReplacedMenusLeaveTheRecentFileList) {
  wxSourceEditorOptions options(3, 5, 13, 0xF6, 0x7E, "untitled.txt", "/", "*");
  auto* history = new wxFileHistory(9, wxID_FILE1);
  options.SetFileHistory(history);
  auto* popup = new wxMenu;
  // The history keeps a bare pointer to each menu it fills. A menu that is replaced must be taken
  // off that list, or the next update would write into a deleted menu.
  history->UseMenu(popup);
  options.SetEditorPopupMenu(popup);
  options.SetEditorPopupMenu(new wxMenu);
  EXPECT_EQ(0u, history->GetMenus().size());
  // A menu the options do not own stays with its owner.
  wxMenu kept;
  options.SetSplitterPopupMenu(&kept, false);
  options.SetSplitterPopupMenu(nullptr, false);
  EXPECT_EQ(0u, kept.GetMenuItemCount());
  wxMenuBar bar;
  auto* file = new wxMenu;
  bar.Append(file, "&File");
  history->UseMenu(file);
  options.SetMenuBar(&bar);
  // Setting the same bar again must not detach its File menu from the history, nor list it twice,
  // hence the count of 1.
  options.SetMenuBar(&bar);
  EXPECT_EQ(1u, history->GetMenus().size());
  // The bar is destroyed before the options at the end of the test, so its menu has to leave the
  // history first.
  options.SetMenuBar(nullptr);
  EXPECT_EQ(0u, history->GetMenus().size());
}

TEST(EditorArtTest, PicturesAreFittedToTheRequestedSize) {
  wxSourceEditorArtProvider::Install();
  const wxBitmap app16 = wxArtProvider::GetBitmap("wxART_SREDIT_APP", wxART_OTHER, wxSize(16, 16));
  ASSERT_TRUE(app16.IsOk());
  EXPECT_EQ(wxSize(16, 16), app16.GetSize());
  const wxBitmap app22 = wxArtProvider::GetBitmap("wxART_SREDIT_APP", wxART_OTHER, wxSize(22, 22));
  EXPECT_EQ(wxSize(22, 22), app22.GetSize());
  // 21 is still the small picture, with a transparent border.
  wxImage app21 =
      wxArtProvider::GetBitmap("wxART_SREDIT_APP", wxART_OTHER, wxSize(21, 21)).ConvertToImage();
  EXPECT_EQ(wxSize(21, 21), app21.GetSize());
  // The 16 x 16 picture cannot reach pixel 20 of a 21 x 21 bitmap from a centred position, so this
  // corner belongs to the border.
  EXPECT_TRUE(app21.IsTransparent(20, 20));
  // The 16 x 15 picture gets one transparent row at the bottom.
  wxImage saveAll = wxArtProvider::GetBitmap("wxART_SREDIT_SAVEALL", wxART_OTHER, wxSize(16, 16))
                        .ConvertToImage();
  EXPECT_EQ(wxSize(16, 16), saveAll.GetSize());
  EXPECT_EQ(wxSize(16, 15), GetSourceEditorBuiltInBitmap("wxART_SREDIT_SAVEALL").GetSize());
  for (int x = 0; x < 16; ++x) EXPECT_TRUE(saveAll.IsTransparent(x, 15)) << x;
  // Half of the one spare row rounds down to 0, so the picture starts at the top edge and the
  // padding falls below it.
  EXPECT_FALSE(saveAll.IsTransparent(0, 0));
  // The 12 x 10 cross lies at (2, 3).
  wxImage cross =
      wxArtProvider::GetBitmap("wxART_SREDIT_CLOSE", wxART_OTHER, wxSize(16, 16)).ConvertToImage();
  const wxImage raw = GetSourceEditorBuiltInBitmap("wxART_SREDIT_CLOSE").ConvertToImage();
  ASSERT_EQ(wxSize(12, 10), raw.GetSize());
  // The offset is half the spare room: (16 - 12) / 2 = 2 across and (16 - 10) / 2 = 3 down.
  // Comparing transparency pixel by pixel shows the cross was moved, not scaled.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(raw.IsTransparent(x, y), cross.IsTransparent(x + 2, y + 3)) << x << "," << y;
  // Ids of others are left to the next provider; the stock rows come from it.
  wxSourceEditorArtProvider provider;
  EXPECT_FALSE(GetSourceEditorBuiltInBitmap("wxART_COPY").IsOk());
  EXPECT_TRUE(wxArtProvider::GetBitmap("wxART_SREDIT_COPY", wxART_MENU).IsOk());
  const wxIconBundle icons = GetEditorIconBundle();
  EXPECT_EQ(2u, icons.GetIconCount());
}

}  // namespace
