// The pane status line texts and the splitter's Tab to the other pane.
#include <cstring>
#include <cwchar>

#include <wx/frame.h>
#include <wx/panel.h>

#include "core/options.h"
#include "helpers/wx_test_app.h"
#include "panes/listview_fixture.h"
#include "panes/panestatus.h"

PVX_WX_TEST_APP();

using namespace pvx_test;

namespace {

vfs_entry Entry(const wchar_t* name, bool folder, uint64_t size) {
  vfs_entry entry;
  std::memset(&entry, 0, sizeof entry);
  wcsncpy(entry.name, name, VFS_MAX_NAME - 1);
  entry.st.mode = folder ? 0040755 : 0100644;
  entry.st.size = size;
  entry.st.mtime = entry.st.ctime = 1700000000;
  return entry;
}

}  // namespace

TEST(PaneStatus, Texts) {
  std::unique_ptr<COptions> options(CreateOptions());
  const vfs_entry parent = Entry(L"..", true, 0);
  const vfs_entry amp = Entry(L"Tom & Jerry.txt", false, 1234);
  const vfs_entry dir1 = Entry(L"one", true, 0), dir2 = Entry(L"two", true, 0);
  const vfs_entry file = Entry(L"a.bin", false, 1310720);

  // The ".." entry gives an empty summary: one blank.
  EXPECT_EQ(MakePaneStatusText(true, nullptr, 0, &parent, *options), " ");
  // An ampersand is doubled so the label shows it.
  const wxString text = MakePaneStatusText(true, nullptr, 0, &amp, *options);
  EXPECT_TRUE(text.StartsWith(" Tom && Jerry.txt\t")) << text;
  // Only folders marked: no bytes in no files, then the folders.
  const vfs_entry* folders[] = {&dir1, &dir2};
  EXPECT_EQ(MakePaneStatusText(true, folders, 2, &amp, *options),
            " 0 bytes in 0 files and 2 directories");
  // Files alone end after the count of files (no stray character).
  const vfs_entry* files[] = {&file};
  const wxString one = MakePaneStatusText(true, files, 1, &amp, *options);
  EXPECT_EQ(one, " 1.25 MB in 1 file");
  EXPECT_EQ(one.find(wxUniChar(0)), wxString::npos);

  // The label shows it.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "s");
  auto* status = new CPaneStatus;
  status->Create(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
  SetPaneStatusText(status, true, nullptr, 0, &amp, *options);
  EXPECT_TRUE(status->GetLabelText().StartsWith(" Tom & Jerry.txt")) << status->GetLabelText();
  frame->Destroy();
  pump_a_while(10);
}

namespace {
struct FakeSplitPane : CSplitterOwner {
  bool FocusOtherPaneFromSplitter() override {
    ++asked;
    return otherShown;
  }
  int asked = 0;
  bool otherShown = true;
};
}  // namespace

TEST(PaneSplitter, ForwardTabGoesToTheOtherPane) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "s");
  auto* splitter = new COrviskSplitterWindow;
  splitter->Create(frame, wxID_ANY);
  FakeSplitPane pane;
  splitter->SetPane(&pane);
  int passedOn = 0;
  frame->Bind(wxEVT_NAVIGATION_KEY, [&](wxNavigationKeyEvent&) { ++passedOn; });
  auto send = [&](bool forward, bool fromTab) {
    wxNavigationKeyEvent event;
    event.SetDirection(forward);
    event.SetFromTab(fromTab);
    event.SetEventObject(splitter);
    splitter->GetEventHandler()->ProcessEvent(event);
  };
  send(true, true);
  EXPECT_EQ(pane.asked, 1);
  // Shift+Tab and other navigation keep the toolkit's way.
  send(false, true);
  send(true, false);
  EXPECT_EQ(pane.asked, 1);
  // With the other pane hidden the toolkit's navigation goes on.
  pane.otherShown = false;
  send(true, true);
  EXPECT_EQ(pane.asked, 2);
  frame->Destroy();
  pump_a_while(10);
  (void)passedOn;
}
