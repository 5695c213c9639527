// The folder trees on a real single-window frame: the pane's own tree
// shown by "mode_tree", the shared tree of the window, following the pane,
// opening folders in it, renaming in place and browsing the network.
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/coreutils.h"
#include "core/options.h"
#include "fileops_fixture.h"
#include "panes/foldertree.h"
#include "panes/panecaption.h"
#include "panes/register.h"

PVX_WX_TEST_APP();

using fileops_test::Confirm;
using fileops_test::Press;
using fileops_test::ReadTree;
using fileops_test::Tree;
using frames_test::Pump;
using pvx_test::DialogDriver;

namespace {

class FolderTreeTest : public fileops_test::FileOpsTest {
 protected:
  static void SetUpTestSuite() {
    RegisterPaneXmlHandlers();
    FileOpsTest::SetUpTestSuite();
    RegisterPanes();
    UseOneColourIcons();
  }

  // The desktop's theme in one colour per icon, so that a test can tell
  // which icon an item shows: the plain folder blue, its open form green,
  // the home folder red. In front of the toolkit's from the first test on,
  // as the program keeps every icon it made.
  class OneColourIcons : public wxArtProvider {
   protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize& size) override {
      const std::pair<const char*, wxColour> colours[] = {{"inode-directory", *wxBLUE},
                                                          {"folder", *wxBLUE},
                                                          {"folder-open", *wxGREEN},
                                                          {"user-home", *wxRED}};
      for (const auto& [name, colour] : colours) {
        if (id != name) continue;
        const int side = size.IsFullySpecified() ? size.x : 16;
        wxImage image(side, side);
        image.SetRGB(wxRect(0, 0, side, side), colour.Red(), colour.Green(), colour.Blue());
        image.InitAlpha();
        return wxBitmap(image);
      }
      return wxNullBitmap;
    }
  };
  static void UseOneColourIcons() { wxArtProvider::Push(new OneColourIcons); }

  void TearDown() override {
    SetNetworkLister(nullptr);
    FileOpsTest::TearDown();
  }

  COrviskTree* ShowTree() {
    EXPECT_FALSE(pane_->IsFolderTreeShown());
    Command("mode_tree");
    COrviskTree* tree = pane_->GetFolderTree();
    EXPECT_NE(tree, nullptr);
    if (!tree) return nullptr;
    EXPECT_TRUE(pane_->IsFolderTreeShown());
    EXPECT_TRUE(tree->IsShown());
    return tree;
  }

  // The frame opened with the pane's tree shown, the tree's control and the
  // icon list that loads its folders' icons; nulls (and a failure) when one
  // is missing.
  struct ShownTree {
    COrviskTree* tree = nullptr;
    COrviskTreeCtrl* ctrl = nullptr;
    TreeImageList* icons = nullptr;
  };
  ShownTree OpenWithTreeIcons() {
    Open();
    ShownTree shown;
    shown.tree = ShowTree();
    if (shown.tree) shown.ctrl = dynamic_cast<COrviskTreeCtrl*>(shown.tree->GetTreeCtrl());
    if (shown.ctrl) shown.icons = shown.ctrl->GetIconList();
    EXPECT_NE(shown.icons, nullptr) << "tree " << shown.tree << ", control " << shown.ctrl;
    return shown;
  }

  static wxString Selected(COrviskTree* tree) {
    return tree->GetItemPath(tree->GetTreeCtrl()->GetSelection());
  }

  static wxTreeItemId Child(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie))
      if (tree->GetItemText(child) == text) return child;
    return wxTreeItemId();
  }

  // The colour and opacity at the centre of the item's image.
  static wxString ItemIcon(wxTreeCtrl* tree, const wxTreeItemId& item,
                           wxTreeItemIcon which = wxTreeItemIcon_Normal) {
    const int index = tree->GetItemImage(item, which);
    if (index < 0 || !tree->GetImageList() || index >= tree->GetImageList()->GetImageCount())
      return "none";
    wxImage image = tree->GetImageList()->GetBitmap(index).ConvertToImage();
    const int alpha = image.HasAlpha() ? image.GetAlpha(8, 8) : 255;
    const char* colour = image.GetRed(8, 8) > 200 && image.GetGreen(8, 8) < 50   ? "red"
                         : image.GetGreen(8, 8) > 100 && image.GetRed(8, 8) < 50 ? "green"
                         : image.GetBlue(8, 8) > 200 && image.GetRed(8, 8) < 50  ? "blue"
                                                                                 : nullptr;
    if (!colour)
      return wxString::Format("other %d,%d,%d", image.GetRed(8, 8), image.GetGreen(8, 8),
                              image.GetBlue(8, 8)) +
             (alpha < 200 ? " faded" : "");
    return wxString(colour) + (alpha < 200 ? " faded" : "");
  }

  static std::vector<wxString> Texts(wxTreeCtrl* tree, const wxTreeItemId& parent) {
    std::vector<wxString> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie))
      texts.push_back(tree->GetItemText(child));
    return texts;
  }
};

// The sections come in their order with the computer opened on its volumes;
// the tree selects the pane's folder, reading only the branches on the way;
// arrow keys in the tree open folders in the pane, and a folder the pane
// opens is selected in the tree. "mode_tree" hides the tree again.
TEST_F(FolderTreeTest, TreeFollowsThePaneAndOpensFoldersInIt) {
  for (const char* name : {"a", "a/deep", "b"}) mkdir(L(name).c_str(), 0755);
  Open();
  COrviskTree* tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  wxTreeCtrl* ctrl = tree->GetTreeCtrl();

  EXPECT_EQ(Texts(ctrl, ctrl->GetRootItem()),
            (std::vector<wxString>{"Desktop", "My Documents", "My Computer", "Network Computers"}));
  EXPECT_TRUE(ctrl->IsExpanded(tree->GetComputerItem()));
  EXPECT_GT(ctrl->GetChildrenCount(tree->GetComputerItem(), false), 0u);
  EXPECT_EQ(Selected(tree).utf8_string(), left_);

  // The folder's children are listed; theirs are not read yet.
  wxTreeItemId selected = ctrl->GetSelection();
  EXPECT_EQ(Texts(ctrl, selected), (std::vector<wxString>{"a", "b"}));
  wxTreeItemId a = Child(ctrl, selected, "a");
  EXPECT_EQ(ctrl->GetChildrenCount(a, false), 0u);
  EXPECT_TRUE(ctrl->ItemHasChildren(a));

  // Down in the tree: "a" opens in the pane.
  const unsigned reads = pane_->GetReadCount();
  ctrl->SetFocus();
  Pump();
  pvx_test::PressKey(WXK_DOWN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    return pane_->GetDirectoryPath() == wxString::FromUTF8(L("a"));
  })) << pane_->GetDirectoryPath();
  EXPECT_EQ(pane_->GetReadCount(), reads + 1);

  // Choosing the folder the pane already shows does not read it again.
  EXPECT_TRUE(tree->OpenInPane(wxString::FromUTF8(L("a"))));
  EXPECT_EQ(pane_->GetReadCount(), reads + 1);

  // The pane moves on: the tree follows.
  bool showErrors = false;
  ASSERT_TRUE(pane_->SetDirectoryPath(wxString::FromUTF8(L("b")), &showErrors));
  EXPECT_EQ(Selected(tree).utf8_string(), L("b"));
  EXPECT_EQ(pane_->GetDirectoryPath().utf8_string(), L("b"));

  // Choosing the computer or the network section leaves the pane where it is.
  EXPECT_FALSE(tree->OnItemChosen(tree->GetComputerItem()));
  EXPECT_FALSE(tree->OnItemChosen(tree->GetNetworkItem()));
  EXPECT_EQ(pane_->GetDirectoryPath().utf8_string(), L("b"));

  Command("mode_tree");
  EXPECT_FALSE(pane_->IsFolderTreeShown());
  EXPECT_FALSE(tree->IsShown());
}

// The pane's own tree is made the first time the user shows it (the first
// tree control loads the desktop's whole table of file types, a tenth of
// the start): a pane starts without one and its tree command is on; a pane
// whose settings show the tree makes it at start, beside the list and on
// the pane's folder.
TEST_F(FolderTreeTest, PaneTreeIsMadeWhenShownOrWhenTheSettingsShowIt) {
  Open();
  EXPECT_EQ(pane_->GetFolderTree(), nullptr);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pane_->IsShownOnScreen(); }));
  wxUpdateUIEvent toggle(XRCID("mode_tree"));
  pane_->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_TRUE(toggle.GetEnabled());
  EXPECT_FALSE(toggle.GetChecked());
  COrviskTree* tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Selected(tree).utf8_string(), left_);
  frame_->Destroy();
  frames_.clear();
  Pump();

  config_->Write("/Left/Tree", 180L);
  Open();
  tree = pane_->GetFolderTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(pane_->IsFolderTreeShown());
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return Selected(tree).utf8_string() == left_; }))
      << Selected(tree);
}

// Sections, volumes and network computers cannot be renamed; a folder can,
// in place: the new name reaches the disk and the pane showing the folder
// follows it. A name that is taken is refused with a message and nothing
// changes.
TEST_F(FolderTreeTest, RenamingInPlaceOnlyWhereItIsAFolder) {
  for (const char* name : {"old", "taken"}) mkdir(L(name).c_str(), 0755);
  pvx_test::write_file(L("old/f.txt"), "f");
  SetNetworkLister([](const wxString& place) {
    return place.empty() ? std::vector<NetworkPlace>{{"host", "smb://host/"}}
                         : std::vector<NetworkPlace>{};
  });
  Open();
  COrviskTree* tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  wxTreeCtrl* ctrl = tree->GetTreeCtrl();
  ctrl->Expand(tree->GetNetworkItem());
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return tree->GetPendingNetworkListings() == 0; }));
  wxTreeItemIdValue cookie;
  const wxTreeItemId volume = ctrl->GetFirstChild(tree->GetComputerItem(), cookie);
  const wxTreeItemId computer = ctrl->GetFirstChild(tree->GetNetworkItem(), cookie);
  ASSERT_TRUE(computer.IsOk());
  for (const wxTreeItemId& item :
       {tree->GetDesktopItem(), tree->GetDocumentsItem(), tree->GetComputerItem(),
        tree->GetNetworkItem(), volume, computer})
    EXPECT_FALSE(tree->IsItemRenameable(item)) << ctrl->GetItemText(item);

  bool showErrors = false;
  ASSERT_TRUE(pane_->SetDirectoryPath(wxString::FromUTF8(L("old")), &showErrors));
  const wxTreeItemId folder = ctrl->GetSelection();
  EXPECT_TRUE(tree->IsItemRenameable(folder));

  // A taken name: the box, and both folders stay.
  {
    DialogDriver driver;
    driver.Then([](wxDialog* dialog) { dialog->EndModal(wxID_OK); });
    EXPECT_FALSE(tree->RenameSelected("taken"));
    EXPECT_EQ(driver.shown, 1);
  }
  EXPECT_TRUE(pvx_test::exists(L("old/f.txt")));

  // F2 edits the label; Enter applies it.
  ctrl->SetFocus();
  Pump();
  pvx_test::PressKey(WXK_F2);
  wxTextCtrl* edit = ctrl->GetEditControl();
  ASSERT_NE(edit, nullptr);
  edit->SetValue("new");
  pvx_test::PressKey(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pvx_test::exists(L("new/f.txt")); }));
  EXPECT_FALSE(pvx_test::exists(L("old")));
  EXPECT_EQ(Selected(tree).utf8_string(), L("new"));
  EXPECT_EQ(pane_->GetDirectoryPath().utf8_string(), L("new"));
}

// Delete typed in the tree deletes the tree's folder, never the files marked
// in the list; the pane that showed the folder goes to its parent, which the
// tree selects. With Ctrl or Alt held, or on a section or a volume, the key
// deletes nothing and asks nothing.
TEST_F(FolderTreeTest, DeleteKeyDeletesTheTreesFolder) {
  module_->m_options->fileOperationWord = DELETE_TO_TRASH;
  mkdir(L("doomed").c_str(), 0755);
  pvx_test::write_file(L("doomed/inside.txt"), "in");
  pvx_test::write_file(L("doomed/marked.txt"), "marked");
  Open();
  COrviskTree* tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  wxTreeCtrl* ctrl = tree->GetTreeCtrl();
  bool showErrors = false;
  ASSERT_TRUE(pane_->SetDirectoryPath(wxString::FromUTF8(L("doomed")), &showErrors));
  Mark({"marked.txt"});
  ASSERT_EQ(Selected(tree).utf8_string(), L("doomed"));
  ctrl->SetFocus();
  Pump();

  for (int modifiers : {wxMOD_CONTROL, wxMOD_ALT}) {
    DialogDriver driver;
    pvx_test::PressKey(WXK_DELETE, modifiers);
    Pump();
    EXPECT_EQ(driver.shown, 0) << modifiers;
  }
  EXPECT_TRUE(pvx_test::exists(L("doomed/marked.txt")));

  {
    DialogDriver driver;
    driver.Then(Confirm());
    // "Are you sure you want to delete ...?" for the folder and all it holds.
    driver.Then(Press(wxID_YESTOALL));
    pvx_test::PressKey(WXK_DELETE);
    ASSERT_TRUE(pvx_test::PumpUntil([&] { return !pvx_test::exists(L("doomed")); }));
    EXPECT_EQ(driver.shown, 2);
  }
  // The pane and the tree learn of the folder's end through the change
  // monitor, on a loaded machine some time after it went.
  EXPECT_TRUE(pvx_test::PumpUntil([&] {
    return Selected(tree).utf8_string() == left_ &&
           pane_->GetDirectoryPath().utf8_string() == left_ &&
           !Child(ctrl, ctrl->GetSelection(), "doomed").IsOk();
  }));
  EXPECT_EQ(ReadTree(left_), Tree{});
  EXPECT_EQ(Selected(tree).utf8_string(), left_);
  EXPECT_EQ(pane_->GetDirectoryPath().utf8_string(), left_);
  EXPECT_FALSE(Child(ctrl, ctrl->GetSelection(), "doomed").IsOk());

  // A section and a volume are no folders to delete.
  for (const wxTreeItemId& item : {tree->GetComputerItem(), tree->GetDesktopItem()}) {
    ctrl->SelectItem(item);
    ctrl->SetFocus();
    Pump();
    DialogDriver driver;
    pvx_test::PressKey(WXK_DELETE);
    Pump();
    EXPECT_EQ(driver.shown, 0) << ctrl->GetItemText(item);
  }
}

// While the tree has the keyboard, the pane's status line describes the
// tree's folder (what the keys act on there), and Space marks nothing in
// the list behind it; back in the list, the line is the list's again.
TEST_F(FolderTreeTest, TheStatusLineDescribesTheTreesFolderWhileTheTreeHasTheKeys) {
  mkdir(L("inner").c_str(), 0755);
  pvx_test::write_file(L("file.txt"), "some text");
  Open();
  COrviskTree* tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  auto* status = dynamic_cast<wxStaticText*>(pane_->FindWindow(XRCID("status")));
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(pane_->SelectItemByName("file.txt"));
  pane_->SetSelectionChanged();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return status->GetLabel().Contains("file.txt"); }))
      << status->GetLabel();
  tree->GetTreeCtrl()->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pane_->TreeHasFocus(nullptr); }));
  const wxString folder = wxString::FromUTF8(left_).AfterLast('/');
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return status->GetLabel().Contains(folder); }))
      << status->GetLabel();
  EXPECT_FALSE(status->GetLabel().Contains("file.txt")) << status->GetLabel();
  Command("selection_toggle");
  Command(wxID_UNDERLINE);
  std::vector<long> rows;
  pane_->GetMarkedRows(rows);
  EXPECT_TRUE(rows.empty());

  Focus(pane_);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return status->GetLabel().Contains("file.txt"); }))
      << status->GetLabel();
}

// The network is listed by a worker: opening the section leaves the window
// working while the listing runs, then the computers arrive sorted, and a
// computer's shares are listed below it the same way.
TEST_F(FolderTreeTest, NetworkIsListedWithoutFreezingTheWindow) {
  std::mutex lock;
  std::condition_variable released;
  bool go = false;
  std::atomic<int> calls{0};
  SetNetworkLister([&](const wxString& place) {
    ++calls;
    std::unique_lock<std::mutex> hold(lock);
    released.wait(hold, [&] { return go; });
    if (place.empty())
      return std::vector<NetworkPlace>{{"zeta", "smb://zeta/"}, {"alpha", "smb://alpha/"}};
    return std::vector<NetworkPlace>{{"music", place + "music"}};
  });
  Open();
  COrviskTree* tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  wxTreeCtrl* ctrl = tree->GetTreeCtrl();
  ctrl->Expand(tree->GetNetworkItem());
  // The listing waits for the test, and the window still answers.
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return calls == 1; }));
  EXPECT_EQ(tree->GetPendingNetworkListings(), 1);
  bool answered = false;
  tree->CallAfter([&] { answered = true; });
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return answered; }));
  {
    std::lock_guard<std::mutex> hold(lock);
    go = true;
  }
  released.notify_all();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return tree->GetPendingNetworkListings() == 0; }));
  EXPECT_EQ(Texts(ctrl, tree->GetNetworkItem()), (std::vector<wxString>{"alpha", "zeta"}));

  const wxTreeItemId alpha = Child(ctrl, tree->GetNetworkItem(), "alpha");
  ctrl->Expand(alpha);
  ASSERT_TRUE(
      pvx_test::PumpUntil([&] { return tree->GetPendingNetworkListings() == 0 && calls == 2; }));
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return ctrl->GetChildrenCount(alpha, false) == 1; }));
  EXPECT_EQ(Texts(ctrl, alpha), (std::vector<wxString>{"music"}));
  EXPECT_EQ(tree->GetItemPath(Child(ctrl, alpha, "music")), "smb://alpha/music");
}

// A share in the network section opens in the pane at the folder its
// connection gives, when the user asks for it (Enter): the selection passing
// over a share that is not connected connects nothing, and the computer
// above it is browsed, not connected. (The connection itself, a GIO mount,
// is the file operations' part; a stand-in names the folder here, as the
// desktop's FUSE folder of a share is a kernel mount tests do not make.)
TEST_F(FolderTreeTest, ShareChosenInTheTreeOpensInThePane) {
  mkdir(L("share").c_str(), 0755);
  pvx_test::write_file(L("share/song.txt"), "s");
  struct StandIn : CFileOpServices {
    std::vector<wxString> asked;
    wxString folder;
    bool OpenNetworkPlace(wxWindow*, const wxString& address, wxString& out) override {
      asked.push_back(address);
      out = folder;
      return true;
    }
  } standIn;
  standIn.folder = wxString::FromUTF8(L("share"));
  ScopedService<CFileOpServices> installed(&standIn);
  SetNetworkLister([](const wxString& place) {
    return place.empty() ? std::vector<NetworkPlace>{{"server", "sftp://server/"}}
                         : std::vector<NetworkPlace>{{"music", "sftp://server/music"}};
  });
  Open();
  COrviskTree* tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  wxTreeCtrl* ctrl = tree->GetTreeCtrl();
  const wxString before = pane_->GetDirectoryPath();
  ctrl->Expand(tree->GetNetworkItem());
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return tree->GetPendingNetworkListings() == 0; }));
  const wxTreeItemId server = Child(ctrl, tree->GetNetworkItem(), "server");
  ASSERT_TRUE(server.IsOk());
  ctrl->Expand(server);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return ctrl->GetChildrenCount(server, false) == 1; }));
  const wxTreeItemId music = Child(ctrl, server, "music");
  ASSERT_TRUE(music.IsOk());

  ctrl->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return wxWindow::FindFocus() == ctrl; }));
  ctrl->SelectItem(server);
  ctrl->SelectItem(music);
  Pump();
  EXPECT_TRUE(standIn.asked.empty());
  EXPECT_EQ(pane_->GetDirectoryPath(), before);

  // Activating the computer (Enter or a double click) browses it; the
  // share connects and opens.
  auto activate = [&](const wxTreeItemId& item) {
    ctrl->SelectItem(item);
    wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, ctrl, item);
    ctrl->GetEventHandler()->ProcessEvent(event);
    Pump();
  };
  activate(server);
  EXPECT_TRUE(standIn.asked.empty());
  activate(music);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return !standIn.asked.empty(); }));
  EXPECT_EQ(standIn.asked, (std::vector<wxString>{"sftp://server/music"}));
  ASSERT_TRUE(pvx_test::PumpUntil(
      [&] { return pane_->GetDirectoryPath() == wxString::FromUTF8(L("share")); }));
}

// The window's shared tree works for the active pane: shown, it selects the
// active pane's folder, and after the other pane becomes active it follows
// that one; a folder chosen in it opens in the active pane.
TEST_F(FolderTreeTest, SharedTreeFollowsTheActivePane) {
  mkdir(R("sub").c_str(), 0755);
  Open();
  // Hidden at the start, it is made when first shown.
  EXPECT_EQ(FindSharedTree(pane_), nullptr);
  Command("tree");
  CSharedTree* shared = FindSharedTree(pane_);
  ASSERT_NE(shared, nullptr);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return shared->IsShownOnScreen(); }));
  pane_->Activate(true, true);
  EXPECT_TRUE(pane_->IsActivePane());
  EXPECT_TRUE(shared->IsShown());
  EXPECT_EQ(shared->GetPane(), pane_);
  EXPECT_EQ(Selected(shared).utf8_string(), left_);

  // Tab takes the user to the other pane's list.
  CPane* right = pane_->GetOtherPane();
  pane_->GetListView()->SetFocus();
  Pump();
  pvx_test::PressKey(WXK_TAB);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return right->IsActivePane(); }));
  EXPECT_EQ(shared->GetPane(), right);
  EXPECT_EQ(Selected(shared).utf8_string(), right_);

  wxTreeCtrl* ctrl = shared->GetTreeCtrl();
  ctrl->SelectItem(Child(ctrl, ctrl->GetSelection(), "sub"));
  EXPECT_EQ(right->GetDirectoryPath().utf8_string(), R("sub"));
  EXPECT_EQ(pane_->GetDirectoryPath().utf8_string(), left_);
}

// The shared tree is made when first wanted. A window whose saved layout
// shows it makes it at once, shown; one whose layout hides it makes none,
// and its saved layout keeps the tree's place and size for a later
// session; there the toggle is on offer and makes it.
TEST_F(FolderTreeTest, SharedTreeIsMadeWhenTheLayoutOrTheUserAsksForIt) {
  auto treePart = [&] {
    wxString perspective;
    EXPECT_TRUE(config_->Read("/WndPos/WndPos1", &perspective));
    for (const wxString& part : wxSplit(perspective, '|', '\0'))
      if (part.StartsWith("name=tree;")) return part;
    return wxString();
  };
  auto closeSavingLayout = [&] {
    frame_->SaveLayout();
    frame_->Destroy();
    frames_.clear();
    Pump();
  };

  Open();
  Command("tree");
  ASSERT_NE(FindSharedTree(pane_), nullptr);
  closeSavingLayout();
  const wxString shownPart = treePart();
  EXPECT_FALSE(shownPart.empty());

  Open();
  CSharedTree* shared = FindSharedTree(pane_);
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(frame_->GetPanel()->GetManager().GetPane("tree").IsShown());
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return shared->IsShownOnScreen(); }));
  EXPECT_EQ(shared->GetPane(), pane_);
  Command("tree");
  EXPECT_FALSE(frame_->GetPanel()->GetManager().GetPane("tree").IsShown());
  closeSavingLayout();
  const wxString hiddenPart = treePart();
  EXPECT_FALSE(hiddenPart.empty());
  EXPECT_NE(hiddenPart, shownPart);

  Open();
  EXPECT_EQ(FindSharedTree(pane_), nullptr);
  closeSavingLayout();
  EXPECT_EQ(treePart(), hiddenPart);

  Open();
  wxUpdateUIEvent toggle(XRCID("tree"));
  frame_->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_TRUE(toggle.GetEnabled());
  EXPECT_FALSE(toggle.GetChecked());
  Command("tree");
  ASSERT_NE(FindSharedTree(pane_), nullptr);
  EXPECT_TRUE(frame_->GetPanel()->GetManager().GetPane("tree").IsShown());
}

// Each folder shows its own icon as it arrives from the worker: the home
// folder the desktop's home icon, a plain folder the folder icon (the open
// one when expanded), a hidden folder the faded folder icon. The network
// section keeps the computer image. Hiding the tree pauses the loading.
TEST_F(FolderTreeTest, FoldersShowTheirOwnIcons) {
  module_->m_options->words[OPT_HIDDEN_SYSTEM] = 1;
  module_->m_options->words[OPT_HOST_ICONS] = 1;
  for (const char* name : {"plain", "plain/inner", ".hidden"}) mkdir(L(name).c_str(), 0755);
  const wxString home = wxString::FromUTF8(getenv("HOME"));
  const ShownTree shown = OpenWithTreeIcons();
  ASSERT_NE(shown.icons, nullptr);
  COrviskTree* tree = shown.tree;
  wxTreeCtrl* ctrl = shown.ctrl;
  TreeImageList* icons = shown.icons;
  EXPECT_TRUE(icons->IsThreadRunning());

  const wxTreeItemId folder = ctrl->GetSelection();
  const wxTreeItemId plain = Child(ctrl, folder, "plain");
  const wxTreeItemId hidden = Child(ctrl, folder, ".hidden");
  ASSERT_TRUE(plain.IsOk());
  ASSERT_TRUE(hidden.IsOk());
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    return icons->GetPendingItems() == 0 && ItemIcon(ctrl, plain) == "blue" &&
           ItemIcon(ctrl, hidden) == "blue faded";
  })) << ItemIcon(ctrl, plain)
      << " / " << ItemIcon(ctrl, hidden);
  EXPECT_EQ(ItemIcon(ctrl, plain, wxTreeItemIcon_Expanded), "green");
  EXPECT_EQ(ItemIcon(ctrl, folder, wxTreeItemIcon_Expanded), "green");
  // The network section asks for nothing.
  EXPECT_NE(ItemIcon(ctrl, tree->GetNetworkItem()), "blue");
  EXPECT_EQ(ctrl->GetItemImage(tree->GetNetworkItem()), 2);

  // The pane opens the home folder: its item shows the home icon.
  bool showErrors = false;
  ASSERT_TRUE(pane_->SetDirectoryPath(home, &showErrors));
  ASSERT_EQ(Selected(tree), home);
  const wxTreeItemId homeItem = ctrl->GetSelection();
  EXPECT_TRUE(pvx_test::PumpUntil([&] {
    return icons->GetPendingItems() == 0 && ItemIcon(ctrl, homeItem) == "red";
  })) << ItemIcon(ctrl, homeItem);

  // Hidden, the tree loads nothing; shown again, it goes on.
  Command("mode_tree");
  EXPECT_FALSE(tree->IsShown());
  EXPECT_FALSE(icons->IsThreadRunning());
  Command("mode_tree");
  EXPECT_TRUE(tree->IsShown());
  EXPECT_TRUE(icons->IsThreadRunning());
}

// A branch deleted while its folders' icons are still queued takes their
// requests with it: nothing is loaded for it and no late result reaches a
// deleted item (the sanitizers watch), while the others still arrive.
TEST_F(FolderTreeTest, DeletedBranchDropsItsIconRequests) {
  mkdir(L("many").c_str(), 0755);
  for (int i = 0; i < 40; ++i) mkdir(L("many/" + std::to_string(i)).c_str(), 0755);
  for (const char* name : {"other", "other/sub"}) mkdir(L(name).c_str(), 0755);
  module_->m_options->words[OPT_HOST_ICONS] = 1;
  const ShownTree shown = OpenWithTreeIcons();
  ASSERT_NE(shown.icons, nullptr);
  COrviskTree* tree = shown.tree;
  wxTreeCtrl* ctrl = shown.ctrl;
  TreeImageList* icons = shown.icons;
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return icons->GetPendingItems() == 0; }));

  // Paused, the requests of the opened branch wait in the queue.
  tree->SetIconLoading(false);
  const wxTreeItemId folder = ctrl->GetSelection();
  const wxTreeItemId many = Child(ctrl, folder, "many");
  const wxTreeItemId other = Child(ctrl, folder, "other");
  ASSERT_TRUE(many.IsOk());
  ASSERT_TRUE(other.IsOk());
  ctrl->Expand(many);
  ctrl->Expand(other);
  ASSERT_EQ(ctrl->GetChildrenCount(many, false), 40u);
  const size_t queued = icons->GetPendingItems();
  EXPECT_GE(queued, 40u);
  EXPECT_EQ(icons->GetQueueLength(), queued);

  // The worker starts on the queue and the branch is deleted under it:
  // results already on their way are dropped when they arrive.
  tree->SetIconLoading(true);
  ctrl->Delete(many);
  EXPECT_LE(icons->GetPendingItems(), queued - 40);
  EXPECT_GT(icons->GetPendingItems(), 0u);
  tree->SetIconLoading(true);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return icons->GetPendingItems() == 0; }));
  EXPECT_EQ(ItemIcon(ctrl, other, wxTreeItemIcon_Expanded), "green");
  EXPECT_FALSE(Child(ctrl, folder, "many").IsOk());
}

// The rows are drawn in the panes' colour scheme: a folder's label on the
// scheme's background in its text colour, the selected one in the selected
// colours, and while the tree has the keys in the focus colours framed by
// the dotted focus frame, which the "show focus" option can leave out.
TEST_F(FolderTreeTest, RowsAreDrawnInTheColourSchemeWithTheFocusFrame) {
  for (const char* name : {"a", "b"}) mkdir(L(name).c_str(), 0755);
  COptions& options = *module_->m_options;
  ColorScheme& scheme = options.CurrentScheme();
  scheme.normal.text = wxColour(10, 10, 10);
  scheme.normal.back0 = wxColour(200, 230, 255);
  scheme.selected.text = wxColour(255, 255, 0);
  scheme.selected.back0 = wxColour(0, 128, 0);
  scheme.focus.text = wxColour(250, 250, 250);
  scheme.focus.back0 = wxColour(128, 0, 128);
  Open();
  COrviskTree* tree = ShowTree();
  ASSERT_NE(tree, nullptr);
  tree->ApplyLook();
  auto* ctrl = dynamic_cast<COrviskTreeCtrl*>(tree->GetTreeCtrl());
  ASSERT_NE(ctrl, nullptr);
  const wxTreeItemId selected = ctrl->GetSelection();
  const wxTreeItemId other = Child(ctrl, selected, "b");
  ASSERT_TRUE(other.IsOk());
  ctrl->EnsureVisible(other);
  Pump();

  // The labels of a deep folder reach past the narrow tree's edge: the
  // picture holds them whole.
  wxRect reach;
  for (const wxTreeItemId& item : {selected, other}) {
    wxRect rect;
    ASSERT_TRUE(ctrl->GetBoundingRect(item, rect, true));
    reach.Union(rect);
  }
  const wxSize size(std::max(ctrl->GetClientSize().x, reach.GetRight() + 20),
                    std::max(ctrl->GetClientSize().y, reach.GetBottom() + 20));
  // The control drawn as its paint handler draws it.
  const auto draw = [&] {
    wxBitmap bitmap(size);
    {
      wxMemoryDC dc(bitmap);
      ctrl->DrawRows(dc);
    }
    return bitmap.ConvertToImage();
  };
  const auto colour = [](const wxImage& image, const wxPoint& at) {
    return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y))
        .GetAsString(wxC2S_HTML_SYNTAX);
  };
  const auto html = [](const wxColour& c) { return c.GetAsString(wxC2S_HTML_SYNTAX); };
  // The colours at the middle of the highlight's left edge (past the frame)
  // and where its frame is drawn, the top left corner.
  const auto label = [&](const wxTreeItemId& item) {
    wxRect rect;
    EXPECT_TRUE(ctrl->GetBoundingRect(item, rect, true));
    return rect;
  };
  const wxRect selectedLabel = label(selected), otherLabel = label(other);
  // Past the end of the text, inside the frame.
  const int textWidth = ctrl->GetTextExtent(ctrl->GetItemText(selected)).x;
  const wxPoint inside(selectedLabel.x + textWidth, selectedLabel.y + selectedLabel.height / 2);
  const wxPoint corner(selectedLabel.x - 1, selectedLabel.y + 1);
  const wxColour frame(245, 219, 149);

  // Without the keys: the selected colours, no frame.
  options.words[OPT_SHOW_FOCUS] = 1;
  if (wxWindow* view = pane_->GetViewWindow()) view->SetFocus();
  Pump();
  ASSERT_FALSE(WindowHasFocus(ctrl));
  wxImage image = draw();
  EXPECT_EQ(colour(image, inside), html(scheme.selected.back0));
  EXPECT_EQ(colour(image, corner), html(scheme.selected.back0));
  EXPECT_EQ(colour(image, wxPoint(otherLabel.GetRight() + 1, otherLabel.y + otherLabel.height / 2)),
            html(scheme.normal.back0));
  // The other label's text is in the scheme's (near black) text colour.
  bool text = false;
  for (int x = otherLabel.x; x < otherLabel.GetRight() && !text; ++x)
    for (int y = otherLabel.y; y < otherLabel.GetBottom() && !text; ++y)
      text = image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
  EXPECT_TRUE(text);

  // With the keys: the focus background and the frame around it.
  ctrl->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return WindowHasFocus(ctrl); }));
  image = draw();
  EXPECT_EQ(colour(image, inside), html(scheme.focus.back0));
  EXPECT_EQ(colour(image, corner), html(frame));
  // The option off: no frame.
  options.words[OPT_SHOW_FOCUS] = 0;
  image = draw();
  EXPECT_EQ(colour(image, corner), html(scheme.focus.back0));
}

}  // namespace
