/*
 * Checks list and tree helpers on live controls: sort arrows in column headers, moving the
 * selection, ending a label edit, sizing a list to its rows, the column header menu and reloading
 * a folder in a directory control. The list tests share a fixture with an empty report list, to
 * which each test adds the columns and rows it needs. Tests that depend on layout, an open editor
 * or a popup show the frame and run pending events first.
 */
#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include "../filesystem/fs_test_util.h"
#include "helpers/contextmenu.h"
#include "helpers/listhelpers.h"
#include "helpers/sortheader.h"
#include "popup_driver.h"
#include "wx_test_app.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

struct SortHeaderFixture : ::testing::Test {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(400, 300));
  // Report style is what gives the list columns, and wxLC_EDIT_LABELS is what lets EditLabel open
  // an editor in a row.
  wxListCtrl* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300),
                                    wxLC_REPORT | wxLC_EDIT_LABELS);
  ~SortHeaderFixture() override { frame->Destroy(); }
  // The column is added just once, so the helper can be called again after DeleteAllItems, which
  // removes rows but keeps columns. Rows are inserted from index 0, so the list should be empty
  // for row numbers and names to agree.
  void AddRows(int count) {
    if (list->GetColumnCount() == 0) list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 100);
    for (int i = 0; i < count; ++i) list->InsertItem(i, wxString::Format("row%d", i));
  }
  // Starting at -1 makes the search include row 0. The result is the first selected row, or -1
  // when there is none.
  long Selected() const { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
};

}  // namespace

TEST_F(SortHeaderFixture, SortImagesAreTwoMaskedArrows) {
  wxSortListCtrl sort(list);
  ASSERT_EQ(sort.GetImageList()->GetImageCount(), 2);
  int width = 0, height = 0;
  sort.GetImageList()->GetSize(0, width, height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  // The up arrow's tip is at the top of the triangle, its base at the
  // bottom; the down arrow the other way round.
  const wxImage up = sort.GetImageList()->GetBitmap(0).ConvertToImage();
  const wxImage down = sort.GetImageList()->GetBitmap(1).ConvertToImage();
  // A converted bitmap may carry its transparency as a mask colour or as an alpha channel, so a
  // pixel is opaque only if neither marks it as clear.
  auto opaque = [](const wxImage& image, int x, int y) {
    return !(image.HasMask() && image.GetRed(x, y) == image.GetMaskRed() &&
             image.GetGreen(x, y) == image.GetMaskGreen() &&
             image.GetBlue(x, y) == image.GetMaskBlue()) &&
           !(image.HasAlpha() && image.GetAlpha(x, y) == 0);
  };
  // Column 3 lies off the centre. In the up arrow it is clear at row 5, near the tip, and filled
  // at row 9, near the base; in the down arrow it is the reverse.
  EXPECT_TRUE(opaque(up, 7, 5));
  EXPECT_FALSE(opaque(up, 3, 5));
  EXPECT_TRUE(opaque(up, 3, 9));
  EXPECT_TRUE(opaque(down, 3, 5));
  EXPECT_FALSE(opaque(down, 3, 9));
  EXPECT_FALSE(opaque(up, 0, 0));

  sort.AttachImageList(true);
  EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL), sort.GetImageList());
}

TEST_F(SortHeaderFixture, SortImageSetThenClearedKeepsTheFormat) {
  wxSortListCtrl sort(list);
  // A column image is an index into the attached list, so the list is attached before an arrow is
  // set.
  sort.AttachImageList(true);
  list->AppendColumn("Size", wxLIST_FORMAT_RIGHT, 80);
  ASSERT_TRUE(SetListColumnSortImage(list, 0, wxSortListCtrl::SORT_IMAGE_DOWN));
  // An image index of -1 takes the arrow away. The column was right-aligned before, and must still
  // be so after both changes.
  ASSERT_TRUE(SetListColumnSortImage(list, 0, -1));
  wxListItem item;
  item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_FORMAT);
  list->GetColumn(0, item);
  EXPECT_EQ(item.GetImage(), -1);
  EXPECT_EQ(item.GetAlign(), wxLIST_FORMAT_RIGHT);
}

TEST_F(SortHeaderFixture, SelectRelativeRowWrapsOrClamps) {
  // From row 2 of 3, a step of 1 gives row 0 with wrapping and stays at 2 without. With no
  // selection (-1), a step of 1 gives row 0. A step of 5 from row 1 stops at row 2.
  struct Case {
    int rows;
    long current;
    long delta;
    bool wrap;
    long expected;  // -1: nothing selected
  } cases[] = {
      {3, 2, 1, true, 0},   {3, 2, 1, false, 2}, {3, 0, -1, true, 2},   {3, 0, -1, false, 0},
      {3, -1, 1, false, 0}, {3, 1, 5, false, 2}, {0, -1, 1, false, -1},
  };
  for (const Case& c : cases) {
    list->DeleteAllItems();
    AddRows(c.rows);
    if (c.current >= 0) SelectListItem(list, c.current, true);
    // True is expected in each case, even for an empty list or a selection that stays put, so the
    // result does not tell whether the selection moved.
    EXPECT_TRUE(SelectRelativeRow(list, c.delta, c.wrap));
    EXPECT_EQ(Selected(), c.expected)
        << c.rows << " rows, from " << c.current << " by " << c.delta << " wrap " << c.wrap;
  }
}

TEST_F(SortHeaderFixture, EndLabelEdit) {
  AddRows(2);
  frame->Show();
  wxYield();
  // No editor is open yet, so there is nothing to end.
  EXPECT_FALSE(EndListLabelEdit(list, true));
  list->EditLabel(1);
  ASSERT_NE(list->GetEditControl(), nullptr);
  list->GetEditControl()->SetValue("renamed");
  // Passing true discards the typed "renamed", so the row keeps "row1". Pending events run before
  // the check that the editor is gone.
  EXPECT_TRUE(EndListLabelEdit(list, true));  // cancelled
  wxYield();
  EXPECT_EQ(list->GetEditControl(), nullptr);
  EXPECT_EQ(list->GetItemText(1), "row1");
  EXPECT_FALSE(EndListLabelEdit(list, false));
}

TEST_F(SortHeaderFixture, BestSizeFitsTheRows) {
  AddRows(3);
  frame->Show();
  wxYield();
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(0, row));
  const wxSize size = GetListCtrlBestSize(list, true, true);
  // The height is the top of the first row, which leaves room for the header, plus three rows and
  // 4 pixels. A top of 30 and rows of 20 would give 94.
  EXPECT_EQ(size.y, row.y + row.height * 3 + 4);
  EXPECT_EQ(size.x, list->GetColumnWidth(0) + 2);
  FitListCtrlToContents(list, false, true);
  EXPECT_EQ(list->GetMinSize().y, size.y);
}

TEST_F(SortHeaderFixture, ColumnHeaderMenuShowsNoSortDirection) {
  // The first radio item of the real menu starts chosen; the hidden one
  // must clear it.
  const std::string file = pvx_test::source_path("resources/xrc/listmenus.xrc");
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load(file));
  list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 100);
  frame->Show();
  wxYield();

  // All three start as true, so the checks below fail if the menu handler does not run.
  bool hasSort = true, ascending = true, descending = true;
  pvx_test::PopupDriver driver(list, [&](wxMenu* menu) {
    hasSort = menu->FindItem(XRCID("sort")) != nullptr;
    ascending = menu->IsChecked(XRCID("sort_a"));
    descending = menu->IsChecked(XRCID("sort_d"));
    return wxID_NONE;
  });
  CContextMenu context;
  // The event is built by hand, so the position and the source window that a real click would
  // carry are set here.
  wxMouseEvent event(wxEVT_RIGHT_UP);
  event.SetPosition(wxPoint(10, 5));
  event.SetEventObject(list);
  // 99 lies outside the range accepted below, so the call must write the column for the test to
  // pass.
  int column = 99;
  ShowColumnHeaderMenu(list, event, &context, &column);
  EXPECT_EQ(driver.opened, 1);
  EXPECT_FALSE(hasSort);
  EXPECT_FALSE(ascending);
  EXPECT_FALSE(descending);
  EXPECT_GE(column, -1);
  EXPECT_LE(column, 0);
  // The resource object is shared by the whole process, so the file is unloaded to keep its menus
  // out of later tests.
  wxXmlResource::Get()->Unload(file);
}

TEST(TreeHelpers, SelectedItemAndExpansion) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  auto* tree = new wxTreeCtrl(frame, wxID_ANY);
  const wxTreeItemId root = tree->AddRoot("root");
  const wxTreeItemId parent = tree->AppendItem(root, "parent");
  const wxTreeItemId leaf = tree->AppendItem(parent, "leaf");
  tree->SelectItem(leaf);
  EXPECT_FALSE(SelectedItemHasChildren(tree));
  EXPECT_FALSE(ExpandSelectedItem(tree));
  tree->SelectItem(parent);
  // Collapsed first, so that the expanded state checked below can only come from the helper.
  tree->Collapse(parent);
  EXPECT_TRUE(ExpandSelectedItem(tree));
  EXPECT_TRUE(tree->IsExpanded(parent));
  frame->Destroy();
}

TEST(TreeHelpers, DirCtrlReloadReadsTheFolderAgain) {
  pvx_test::TempDir dir;
  wxFileName::Mkdir(wxString::FromUTF8(dir.file("sub")));
  auto* frame = new wxFrame(nullptr, wxID_ANY, "t");
  auto* dirs = new wxGenericDirCtrl(frame, wxID_ANY, wxString::FromUTF8(dir.path()),
                                    wxDefaultPosition, wxDefaultSize, wxDIRCTRL_DIR_ONLY);
  // ExpandPath also selects the folder's node, and the next line relies on that selection.
  ASSERT_TRUE(dirs->ExpandPath(wxString::FromUTF8(dir.path())));
  const wxTreeItemId item = dirs->GetTreeCtrl()->GetSelection();
  ASSERT_TRUE(item.IsOk());
  EXPECT_EQ(GetDirCtrlItemPath(dirs, item), wxString::FromUTF8(dir.path()));
  EXPECT_EQ(dirs->GetTreeCtrl()->GetChildrenCount(item, false), 1u);

  // The new folder exists only on disk until the reload, which raises the child count from 1 to 2
  // and leaves the node open.
  wxFileName::Mkdir(wxString::FromUTF8(dir.file("second")));
  EXPECT_TRUE(ReloadDirCtrlItem(dirs, item));
  EXPECT_EQ(dirs->GetTreeCtrl()->GetChildrenCount(item, false), 2u);
  EXPECT_TRUE(dirs->GetTreeCtrl()->IsExpanded(item));
  // An invalid item is refused: the reload gives false and the path is empty.
  EXPECT_FALSE(ReloadDirCtrlItem(dirs, wxTreeItemId()));
  EXPECT_EQ(GetDirCtrlItemPath(dirs, wxTreeItemId()), "");
  frame->Destroy();
}
