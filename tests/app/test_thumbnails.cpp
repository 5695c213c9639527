// The pane's thumbnail view on a real single-window frame: a generated
// folder of pictures shown as a grid in the pane's order, the item under a
// point, keys that move the cursor and mark, pictures scaled down to fit,
// a bounded cache while the whole folder scrolls by, and back to the list.
#include <sys/stat.h>

#include <fstream>

#include <wx/image.h>

#include "fileops_fixture.h"
#include "panes/panecaption.h"
#include "panes/register.h"
#include "panes/thumbnails.h"

PVX_WX_TEST_APP();

using frames_test::Pump;
using pvx_test::DialogDriver;

namespace {

class ThumbnailsTest : public fileops_test::FileOpsTest {
 protected:
  static void SetUpTestSuite() {
    RegisterPaneXmlHandlers();
    FileOpsTest::SetUpTestSuite();
    RegisterPanes();
  }

  void SavePicture(const std::string& path, int width, int height) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 10, 120, 200);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
  }

  // Until every item in sight has its thumbnail.
  bool WaitForPictures(COrviskThumbnailCtrl* thumbs) {
    return pvx_test::PumpUntil(
        [&] {
          thumbs->Update();
          long first = -1, last = -1;
          thumbs->GetPaintedRange(&first, &last);
          if (first < 0) return false;
          for (long i = first; i <= last; ++i)
            if (!thumbs->HasThumbnail(i)) return false;
          return true;
        },
        // Decoding runs on workers of a sanitized build, slow on a busy machine.
        120000);
  }
};

TEST(FitThumbnail, ScalesDownOnlyAndKeepsProportions) {
  struct Case {
    wxSize picture, box, shown;
  } cases[] = {
      {{1000, 500}, {100, 100}, {100, 50}}, {{300, 900}, {100, 100}, {33, 100}},
      {{50, 40}, {100, 100}, {50, 40}},     {{100, 100}, {100, 100}, {100, 100}},
      {{0, 10}, {100, 100}, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitThumbnail(c.picture, c.box), c.shown) << c.picture.x << "x" << c.picture.y;
}

// The grid holds the pane's entries in its order without "..", each item
// found under its own rectangle's centre; pictures come scaled down, a
// file that is no picture gets an icon; arrow keys move the cursor, Insert
// marks and moves on, Enter on a folder opens it; details view brings the
// ".." entry back.
TEST_F(ThumbnailsTest, GridOfAGeneratedFolder) {
  SavePicture(L("wide.png"), 1000, 500);
  for (int i = 0; i < 12; ++i) SavePicture(L("p" + std::to_string(10 + i) + ".png"), 40, 30);
  pvx_test::write_file(L("notes.txt"), "no picture");
  mkdir(L("album").c_str(), 0755);
  Open();
  Focus(pane_);
  const long listRows = pane_->GetRowCount();
  Command("mode_thumb");
  ASSERT_EQ(pane_->GetViewMode(), PANE_MODE_THUMBNAILS);
  COrviskThumbnailCtrl* thumbs = pane_->GetThumbnailView();
  ASSERT_NE(thumbs, nullptr);
  ASSERT_TRUE(thumbs->IsShown());
  EXPECT_FALSE(pane_->GetFullList()->IsShown());

  // Every entry but "..", in the pane's order: the folder first.
  ASSERT_EQ(static_cast<long>(thumbs->GetItemCount()), listRows - 1);
  ASSERT_EQ(pane_->GetRowCount(), listRows - 1);
  for (long row = 0; row < pane_->GetRowCount(); ++row) {
    wxString name;
    pane_->GetItemName(row, name, false, false);
    EXPECT_EQ(thumbs->GetItem(row).label, name) << row;
  }
  EXPECT_EQ(thumbs->GetItem(0).label, "album");

  for (long i : {0L, 3L, static_cast<long>(thumbs->GetItemCount()) - 1}) {
    thumbs->EnsureVisible(i);
    const wxRect rect = thumbs->GetItemRect(i);
    EXPECT_EQ(thumbs->HitTest(rect.GetPosition() + rect.GetSize() / 2), i);
  }
  thumbs->EnsureVisible(0);
  EXPECT_EQ(thumbs->HitTest(wxPoint(-5, -5)), -1);

  ASSERT_TRUE(WaitForPictures(thumbs));
  long wide = -1;
  for (size_t i = 0; i < thumbs->GetItemCount(); ++i)
    if (thumbs->GetItem(i).label == "wide.png") wide = static_cast<long>(i);
  ASSERT_GE(wide, 0);
  EXPECT_EQ(thumbs->GetThumbnailBitmapSize(wide),
            FitThumbnail(wxSize(1000, 500), thumbs->GetThumbnailSize()));
  for (size_t i = 0; i < thumbs->GetItemCount(); ++i) {
    if (thumbs->GetItem(i).label != "notes.txt") continue;
    const wxSize icon = thumbs->GetThumbnailBitmapSize(static_cast<long>(i));
    EXPECT_GT(icon.x, 0);
    EXPECT_LE(icon.x, 64);
  }

  // The cursor: arrow keys move it, Insert marks and moves on.
  thumbs->SetFocus();
  Pump();
  pane_->SetCurrentRow(0);
  ASSERT_EQ(wxWindow::FindFocus(), thumbs)
      << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("none"));
  pvx_test::PressKey(WXK_RIGHT);
  EXPECT_EQ(pane_->GetCurrentRow(), 1);
  pvx_test::PressKey(WXK_DOWN);
  EXPECT_EQ(pane_->GetCurrentRow(), 1 + thumbs->GetColumnCount());
  const long marked = pane_->GetCurrentRow();
  pvx_test::PressKey(WXK_INSERT);
  EXPECT_EQ(pane_->GetCurrentRow(), marked + 1);
  std::vector<long> rows;
  pane_->GetMarkedRows(rows);
  EXPECT_EQ(rows, std::vector<long>{marked});

  // Enter on the folder opens it.
  pvx_test::PressKey(WXK_HOME);
  EXPECT_EQ(pane_->GetCurrentRow(), 0);
  pvx_test::PressKey(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil(
      [&] { return pane_->GetDirectoryPath() == wxString::FromUTF8(L("album")); }));
  EXPECT_EQ(thumbs->GetItemCount(), 0u);

  bool showErrors = false;
  ASSERT_TRUE(pane_->SetDirectoryPath(wxString::FromUTF8(left_), &showErrors));
  Command(wxID_VIEW_DETAILS);
  EXPECT_EQ(pane_->GetViewMode(), PANE_MODE_FULL);
  EXPECT_EQ(pane_->GetRowCount(), listRows);
  EXPECT_TRUE(pane_->GetFullList()->IsShown());
  EXPECT_FALSE(thumbs->IsShown());
}

// F2 on a thumbnail opens an edit box on the item's bottom edge with its
// name: Enter renames the file and the cursor follows the new name; Escape,
// or a click elsewhere, keeps the old name; a name with "/" is refused.
TEST_F(ThumbnailsTest, F2RenamesTheItemInPlace) {
  SavePicture(L("a.png"), 40, 30);
  pvx_test::write_file(L("b.txt"), "b");
  Open();
  Focus(pane_);
  Command("mode_thumb");
  COrviskThumbnailCtrl* thumbs = pane_->GetThumbnailView();
  ASSERT_NE(thumbs, nullptr);
  thumbs->SetFocus();
  Pump();
  ASSERT_TRUE(pane_->SelectItemByName("b.txt"));
  const long row = pane_->GetCurrentRow();

  pvx_test::PressKey(WXK_F2);
  wxTextCtrl* edit = thumbs->GetEditControl();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetValue(), "b.txt");
  EXPECT_EQ(wxWindow::FindFocus(), edit);
  const wxRect item = thumbs->GetItemRect(row);
  EXPECT_EQ(edit->GetRect().GetBottom(), item.GetBottom());
  EXPECT_EQ(edit->GetRect().width, item.width);
  edit->SetValue("c.txt");
  pvx_test::PressKey(WXK_RETURN);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return pvx_test::exists(L("c.txt")); }));
  EXPECT_FALSE(pvx_test::exists(L("b.txt")));
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    wxString name;
    return pane_->GetItemName(pane_->GetCurrentRow(), name, false, false) && name == "c.txt";
  }));
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return thumbs->GetEditControl() == nullptr; }));
  EXPECT_EQ(wxWindow::FindFocus(), thumbs);

  // Escape: nothing changes.
  pvx_test::PressKey(WXK_F2);
  edit = thumbs->GetEditControl();
  ASSERT_NE(edit, nullptr);
  edit->SetValue("d.txt");
  pvx_test::PressKey(WXK_ESCAPE);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return thumbs->GetEditControl() == nullptr; }));
  EXPECT_TRUE(pvx_test::exists(L("c.txt")));
  EXPECT_FALSE(pvx_test::exists(L("d.txt")));

  // Leaving the box for the grid: nothing changes either.
  pvx_test::PressKey(WXK_F2);
  edit = thumbs->GetEditControl();
  ASSERT_NE(edit, nullptr);
  edit->SetValue("e.txt");
  thumbs->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return thumbs->GetEditControl() == nullptr; }));
  EXPECT_TRUE(pvx_test::exists(L("c.txt")));
  EXPECT_FALSE(pvx_test::exists(L("e.txt")));

  // A path is no name: the box, and the file stays.
  pvx_test::PressKey(WXK_F2);
  edit = thumbs->GetEditControl();
  ASSERT_NE(edit, nullptr);
  edit->SetValue("../f.txt");
  {
    DialogDriver driver;
    driver.Then([](wxDialog* dialog) { dialog->EndModal(wxID_OK); });
    pvx_test::PressKey(WXK_RETURN);
    EXPECT_TRUE(pvx_test::PumpUntil([&] { return driver.shown == 1; }));
  }
  EXPECT_TRUE(pvx_test::exists(L("c.txt")));
}

// A folder of more pictures than the cache holds scrolls from top to
// bottom: every picture that came into sight was decoded, and the cache
// never held more than its limit.
TEST_F(ThumbnailsTest, CacheStaysBoundedWhileTheFolderScrollsBy) {
  const size_t count = CThumbnailGrid::kCacheLimit + 150;
  SavePicture(L("first.png"), 8, 8);
  std::ifstream in(L("first.png"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  for (size_t i = 1; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "pic%04zu.png", i);
    pvx_test::write_file(L(name), bytes);
  }
  Open();
  Focus(pane_);
  Command("mode_thumb");
  COrviskThumbnailCtrl* thumbs = pane_->GetThumbnailView();
  ASSERT_NE(thumbs, nullptr);
  ASSERT_EQ(thumbs->GetItemCount(), count);
  thumbs->SetFocus();
  size_t most = 0;
  long first = -1, last = -1;
  int pages = 0;
  do {
    ASSERT_LT(++pages, 200);
    ASSERT_TRUE(WaitForPictures(thumbs));
    most = std::max(most, thumbs->GetCachedCount());
    thumbs->GetPaintedRange(&first, &last);
    pvx_test::PressKey(WXK_PAGEDOWN);
  } while (last < static_cast<long>(count) - 1);
  EXPECT_LE(most, CThumbnailGrid::kCacheLimit);
  EXPECT_GE(thumbs->GetDecodedCount(), count);
  EXPECT_EQ(pane_->GetCurrentRow(), static_cast<long>(count) - 1);
}

}  // namespace
