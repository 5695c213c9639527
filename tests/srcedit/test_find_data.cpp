// The shared find data: its flags kept in the configuration under "/FindFlags", the
// histories of the find and replace texts, and the find flags as the styled-text control's
// search flags.
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/stc/stc.h>

#include "filesystem/fs_test_util.h"
#include "helpers/wx_base_env.h"
#include "srcedit/findreplacedata.h"

PVX_WX_BASE_TEST_ENV();

namespace {

std::unique_ptr<wxFileConfig> ConfigAt(const std::string& path) {
  return std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, wxString::FromUTF8(path),
                                        wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

}  // namespace

// Flags saved under a path with or without its trailing "/" come back from the file; a
// configuration without the key leaves the application's start flags and says so.
TEST(FindDataTest, FlagsRoundTripThroughTheConfigurationFile) {
  pvx_test::TempDir dir;
  const std::string file = dir.file("editor.ini");
  {
    wxSourceEditorFindReplaceData data;
    auto config = ConfigAt(file);
    EXPECT_FALSE(data.IsLoaded());
    EXPECT_FALSE(data.LoadFlags(config.get(), "/wxSourceEditor"));
    EXPECT_TRUE(data.IsLoaded());
    EXPECT_EQ(data.GetFlags(), 0x0021u);
    data.SetFlags(SREDIT_FIND_MATCHCASE | SREDIT_FIND_REGEX | SREDIT_FIND_FROMCURSOR);
    ASSERT_TRUE(data.SaveFlags(config.get(), "/wxSourceEditor/"));
    ASSERT_TRUE(config->Flush());
  }
  EXPECT_NE(pvx_test::read_file(file).find("FindFlags=8260"), std::string::npos)
      << pvx_test::read_file(file);
  wxSourceEditorFindReplaceData data;
  auto config = ConfigAt(file);
  EXPECT_TRUE(data.LoadFlags(config.get(), "/wxSourceEditor"));
  EXPECT_EQ(data.GetFlags(), 0x2044u);
  EXPECT_EQ(wxSourceEditorFindReplaceData::FlagsKey("/a/b/"), "/a/b/FindFlags");
}

// A text goes to the front of its history, once; the history keeps the newest ten; an empty
// text is not remembered.
TEST(FindDataTest, HistoriesKeepTheNewestTextsFirstAndOnce) {
  wxSourceEditorFindReplaceData data;
  for (int i = 0; i < 12; ++i) data.AddFindHistory(wxString::Format("t%d", i));
  ASSERT_EQ(data.GetFindHistory().GetCount(), 10u);
  EXPECT_EQ(data.GetFindHistory()[0], "t11");
  EXPECT_EQ(data.GetFindHistory()[9], "t2");
  data.AddFindHistory("t5");
  EXPECT_EQ(data.GetFindHistory().GetCount(), 10u);
  EXPECT_EQ(data.GetFindHistory()[0], "t5");
  EXPECT_EQ(data.GetFindHistory().Index("t5"), 0);
  EXPECT_EQ(data.GetFindHistory().Index("t5", true, true), 0);
  data.AddFindHistory("");
  EXPECT_EQ(data.GetFindHistory()[0], "t5");
  data.AddReplaceHistory("r");
  EXPECT_EQ(data.GetReplaceHistory().GetCount(), 1u);

  wxArrayString unbounded;
  for (int i = 0; i < 30; ++i) PrependToStringHistory(wxString::Format("%d", i), unbounded, 0);
  EXPECT_EQ(unbounded.GetCount(), 30u);
}

TEST(FindDataTest, FindFlagsMapToTheControlsSearchFlags) {
  const struct {
    int find;
    int control;
  } cases[] = {
      {SREDIT_FIND_WHOLEWORD, wxSTC_FIND_WHOLEWORD},
      {SREDIT_FIND_MATCHCASE, wxSTC_FIND_MATCHCASE},
      {SREDIT_FIND_WORDSTART, wxSTC_FIND_WORDSTART},
      {SREDIT_FIND_REGEX, wxSTC_FIND_REGEXP},
      {SREDIT_FIND_POSIX, wxSTC_FIND_POSIX},
      // Direction, wrap, find all, bookmark all and scope are the editor's business.
      {SREDIT_FIND_DOWN | SREDIT_FIND_WRAP | SREDIT_FIND_ALL | SREDIT_FIND_BOOKMARKALL |
           SREDIT_FIND_SCOPE_MASK,
       0},
      {0x7FFF, wxSTC_FIND_WHOLEWORD | wxSTC_FIND_MATCHCASE | wxSTC_FIND_WORDSTART |
                   wxSTC_FIND_REGEXP | wxSTC_FIND_POSIX},
  };
  for (const auto& c : cases) EXPECT_EQ(ToScintillaSearchFlags(c.find), c.control) << c.find;
}
