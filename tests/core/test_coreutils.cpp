// The application core's small services. The list, focus, update-interface
// and icon helpers need the toolkit's windows (CI runs under xvfb-run).
#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <clocale>
#include <string>

#include "core/coreutils.h"
#include "helpers/drawtext.h"
#include "helpers/wx_test_app.h"

// Checks text-producing services under a fixed locale and window helpers on real controls.
// ServicesTest swaps the process-wide locale for the length of a test and then restores it. Frame
// gives each of its tests a new top-level window that owns the controls made in it, so destroying
// it removes them too. MountArt stands in for the art source during a single test and marks its
// bitmaps by size.
PVX_WX_TEST_APP();

namespace {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The toolkit took the environment's locale; the expected texts are C's.
    saved_ = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "C.UTF-8");
  }
  void TearDown() override { setlocale(LC_ALL, saved_.c_str()); }
  // A copy is needed because the string setlocale returns may be overwritten by the next call,
  // which SetUp makes at once.
  std::string saved_;
};

TEST_F(ServicesTest, TitlesAndVersion) {
  const wxString version = GetVersionString(VERSION_FILE_VERSION);
  EXPECT_EQ(version, FormatFileVersion(PVX_VERSION));
  EXPECT_FALSE(version.empty());
  // No flags and the name flag give the same title. The registry flag overrides the others: adding
  // name and version to it changes nothing.
  struct Case {
    int flags;
    wxString title;
  } cases[] = {
      {0, "Plenavox"},
      {APP_TITLE_NAME, "Plenavox"},
      {APP_TITLE_NAME | APP_TITLE_VERSION, "Plenavox " + version},
      {APP_TITLE_REGISTRY, "Plenavox\\K37.58.26"},
      {APP_TITLE_REGISTRY | APP_TITLE_VERSION | APP_TITLE_NAME, "Plenavox\\K37.58.26"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetAppTitle(c.flags), c.title) << c.flags;

  EXPECT_EQ(GetVersionString(VERSION_COMPANY), "Orvisk");
  EXPECT_EQ(GetVersionString(VERSION_PRODUCT), "Plenavox");
  EXPECT_EQ(GetVersionString(VERSION_WEBSITE), "");  // no address unless the build gives one
}

TEST_F(ServicesTest, FileVersionsLoseTrailingZeroGroups) {
  const char* cases[][2] = {
      {"1.10.0.0", "1.10"}, {"2.0.0.0", "2.0"}, {"1.10.0.5", "1.10.0.5"},
      {"0.1.0", "0.1"},     {"3", "3"},         {"4.0", "4.0"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatFileVersion(c[0]), c[1]) << c[0];
}

TEST_F(ServicesTest, TextFrontEnds) {
  // 1536 / 1024 is 1.5, shown with two decimals; 1023 is one short of a kilobyte and stays in
  // bytes.
  EXPECT_EQ(FormatSize(1536), "1.50 KB");
  EXPECT_EQ(FormatSize(1023, 4), "1,023 bytes");
  // The folder already ends in a slash, which is not doubled, and the dot before the extension is
  // supplied.
  EXPECT_EQ(MakePath("", "/tmp/dir/", "a", "txt", '/'), "/tmp/dir/a.txt");
  // The folder alone uses up the maximum length, so the result is empty instead of a shortened
  // path.
  EXPECT_EQ(MakePath("", wxString(VFS_MAX_PATH, 'd'), "a", "", '/'), "");
  // 2001-02-03 04:05:06 UTC
  EXPECT_EQ(FormatDateTime(981173106, false, true, false, true), "Sat Feb  3 04:05:06 2001");
  // Only the third argument differs from the call above; without it the seconds are left out.
  EXPECT_EQ(FormatDateTime(981173106, false, false, false, true), "Sat Feb  3 04:05 2001");

  wxString text;
  wxStringBuffer* buffer = NewStringBuffer(text, 16);
  wcscpy(*buffer, L"abc");
  // Deleting the buffer is what writes the characters back into text, so text may be read only
  // afterwards. Its length is then 3, up to the null, not the 16 asked for.
  DeleteStringBuffer(buffer);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(text.length(), 3u);
}

class Frame : public ::testing::Test {
 protected:
  void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "test"); }
  void TearDown() override { frame->Destroy(); }
  wxFrame* frame = nullptr;
};

TEST_F(Frame, ListSelectionFollowsTheListStyle) {
  wxListCtrl* report =
      new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  report->InsertColumn(0, "Name");
  for (const char* name : {"one", "two", "three"}) report->InsertItem(report->GetItemCount(), name);
  wxString text = "untouched";
  // With nothing selected the result is -1 and the caller's text is not written.
  EXPECT_EQ(GetListSelection(report, &text), -1);
  EXPECT_EQ(text, "untouched");
  // Focus and selection are put on different rows so that the result tells which was used: in
  // report style the selected row 1 wins over the focused row 2.
  report->SetItemState(2, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  report->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(GetListSelection(report, &text), 1);
  EXPECT_EQ(text, "two");

  wxListCtrl* icons = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_LIST);
  for (const char* name : {"one", "two", "three"}) icons->InsertItem(icons->GetItemCount(), name);
  // The reverse of the report case: in list style the focused item 2 wins over the selected item
  // 0.
  icons->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  icons->SetItemState(2, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  EXPECT_EQ(GetListSelection(icons, &text), 2);
  EXPECT_EQ(text, "three");
  EXPECT_EQ(GetListSelection(nullptr), -1);
}

TEST_F(Frame, UpdateInterfaceChecksShownWindows) {
  wxTextCtrl* text = new wxTextCtrl(frame, wxID_ANY);
  struct Case {
    wxWindow* window;
    bool show;
    bool checked;
  } cases[] = {{text, true, true}, {text, false, false}, {nullptr, false, false}};
  for (const Case& c : cases) {
    // The first two cases share one control, so its state is set anew for each.
    if (c.window) c.window->Show(c.show);
    wxUpdateUIEvent event(wxID_ANY);
    CheckUIIfShown(c.window, event);
    // The event must carry an explicit answer even for a hidden or null window; unchecked is not
    // the same as unanswered. The frame is never shown, so the check goes by the window's own
    // shown state and not by visibility on screen.
    EXPECT_TRUE(event.GetSetChecked());
    EXPECT_EQ(event.GetChecked(), c.checked);
  }
  EXPECT_FALSE(WindowHasFocus(nullptr));
  EXPECT_FALSE(WindowHasFocus(frame)) << "nothing was focused";
}

// Serves the ids of the mount list with bitmaps of distinct sizes.
class MountArt : public wxArtProvider {
 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize&) override {
    // A null bitmap passes the request on to the next provider, so requests from other clients are
    // unaffected.
    if (client != wxART_OTHER) return wxNullBitmap;
    if (id == "wxART_COMPUTER") return wxBitmap(5, 5);
    if (id == wxART_CDROM) return wxBitmap(7, 7);
    return wxNullBitmap;
  }
};

TEST_F(Frame, MountIconsComeFromTheArtProvider) {
  // The provider stack takes ownership, and Pop deletes the object. Pop comes before the
  // assertions because a failed ASSERT leaves the test at once and would keep the provider
  // installed.
  wxArtProvider::Push(new MountArt);
  wxIcon image = MakeMountIcon(0);
  wxIcon cd = MakeMountIcon(1);
  wxIcon none = MakeMountIcon(2);
  wxArtProvider::Pop();
  ASSERT_TRUE(image.IsOk());
  // Width 5 shows that number 0 asked for the computer bitmap, and width 7 below that number 1
  // asked for the CD one.
  EXPECT_EQ(image.GetWidth(), 5);
  ASSERT_TRUE(cd.IsOk());
  EXPECT_EQ(cd.GetWidth(), 7);
  EXPECT_FALSE(none.IsOk());
}

}  // namespace
