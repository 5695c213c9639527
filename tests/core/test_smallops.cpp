// The small application operations: the compare test, the pane font dialog
// (answered without showing it) with its notification, the quick view's
// look, theme and file icons.
#include <gtest/gtest.h>

#include <wx/fontdlg.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/stattext.h>

#include "core/options.h"
#include "core/smallops.h"
#include "filesystem/fs_test_util.h"
#include "helpers/native_dialog_answer.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

TEST(CanCompareFiles, SelectionCounts) {
  struct Case {
    int here;
    int there;
    bool can;
  } cases[] = {{1, 0, false}, {2, 0, true}, {3, 1, false}, {1, 1, true},
               {1, 2, false}, {2, 5, true}, {0, 1, false}, {0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CanCompareFiles(c.here, c.there), c.can) << c.here << "," << c.there;
}

TEST(ChoosePaneFont, OkChangesTheFontAndNotifiesCancelDoesNot) {
  std::unique_ptr<COptions> options(CreateOptions());
  options->schemeIndex = 4;  // the custom scheme keeps a changed colour
  int notified = 0;
  const wxFont chosen(wxFontInfo(17).Family(wxFONTFAMILY_TELETYPE).Bold());
  {
    pvx_test::DialogAnswer answer(wxID_CANCEL);
    EXPECT_FALSE(ChoosePaneFontFor(nullptr, options.get(), [&] { ++notified; }));
    EXPECT_EQ(answer.count, 1);
  }
  EXPECT_EQ(notified, 0);
  {
    pvx_test::DialogAnswer answer(wxID_OK, [&](wxDialog* dialog) {
      wxFontDialog* fonts = dynamic_cast<wxFontDialog*>(dialog);
      ASSERT_NE(fonts, nullptr);
      fonts->GetFontData().SetChosenFont(chosen);
      fonts->GetFontData().SetColour(*wxRED);
    });
    EXPECT_TRUE(ChoosePaneFontFor(nullptr, options.get(), [&] { ++notified; }));
  }
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(options->fonts[FONT_PANE].GetPointSize(), 17);
  EXPECT_EQ(options->CurrentScheme().normal.text, *wxRED);
  EXPECT_FALSE(ChoosePaneFontFor(nullptr, nullptr, [&] { ++notified; }));
}

TEST(ApplyQuickViewStyle, FontAndColoursReachTheChildren) {
  std::unique_ptr<COptions> options(CreateOptions());
  options->fonts[FONT_QUICK] = wxFont(wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE));
  options->viewerColours.text = wxColour(1, 2, 3);
  options->viewerColours.back0 = wxColour(200, 201, 202);
  options->viewerDefaultColours = 2;  // the colours of the options
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "quick");
  wxStaticText* child = new wxStaticText(frame, wxID_ANY, "x");
  ApplyQuickViewStyle(frame, options.get());
  EXPECT_EQ(frame->GetFont().GetPointSize(), 13);
  EXPECT_EQ(frame->GetBackgroundColour(), wxColour(200, 201, 202));
  EXPECT_EQ(child->GetForegroundColour(), wxColour(1, 2, 3));
  EXPECT_EQ(child->GetFont().GetPointSize(), 13);
  ApplyQuickViewStyle(frame, nullptr);  // no options: left as it is
  EXPECT_EQ(frame->GetFont().GetPointSize(), 13);
  frame->Destroy();
}

TEST(Icons, ThemeAndFileIcons) {
  wxIcon icon;
  EXPECT_FALSE(SetShellIcon(icon, 1000, true));
  EXPECT_FALSE(icon.IsOk());
  // The test display may have no icon theme: an answer must agree with the
  // icon it leaves.
  if (SetShellIcon(icon, 3, true)) {
    EXPECT_EQ(icon.GetWidth(), 16);
  }
  pvx_test::TempDir dir;
  wxIcon folder;
  const bool found = SetFileIcon(folder, wxString::FromUTF8(dir.path()), 1, false);
  EXPECT_EQ(found, folder.IsOk());
  EXPECT_FALSE(RightJustifyLastMenu(nullptr));
}

}  // namespace
