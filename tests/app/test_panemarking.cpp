// Marking by pattern with keypad + and keypad -, and the selection's names
// on the clipboard by the pane's cut and copy.
#include <wx/clipbrd.h>

#include "core/commonutils.h"
#include "panecmds_fixture.h"
#include "panes/panedragdrop.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

class PaneMarkingTest : public PaneCmdsFixture {};

// The pattern matches names case-insensitively; a folder matching it stays
// unmarked while folders are not selectable; the pattern typed in one pane
// is offered again by keypad - and in the other pane; Cancel changes
// nothing.
TEST_F(PaneMarkingTest, KeypadPlusAndMinusMarkByPattern) {
  for (const char* name : {"a.txt", "b.Txt", "c.doc", "README"})
    pvx_test::write_file(L(name), name);
  mkdir(L("x.txt").c_str(), 0755);
  for (const char* name : {"r.TXT", "s.bin"}) pvx_test::write_file(R(name), name);
  module_->m_options->words[OPT_FOLDER_SELECT] = 0;
  Open();
  Focus(pane_);
  {
    DialogDriver driver;
    wxString offered;
    driver.Then([&](wxDialog* dialog) {
      offered = dynamic_cast<wxComboBox*>(dialog->FindWindow("comboBox"))->GetValue();
      Fill("comboBox", "*.TXT")(dialog);
    });
    Key(WXK_NUMPAD_ADD);
    ASSERT_EQ(driver.shown, 1);
    EXPECT_EQ(offered, "*.*");
  }
  EXPECT_EQ(Marked(pane_), (std::vector<std::string>{"a.txt", "b.Txt"}));

  // Keypad - offers the same pattern; "a*" unmarks a.txt only.
  {
    DialogDriver driver;
    wxString offered;
    driver.Then([&](wxDialog* dialog) {
      offered = dynamic_cast<wxComboBox*>(dialog->FindWindow("comboBox"))->GetValue();
      Fill("comboBox", "a*")(dialog);
    });
    Key(WXK_NUMPAD_SUBTRACT);
    ASSERT_EQ(driver.shown, 1);
    EXPECT_EQ(offered, "*.TXT");
  }
  EXPECT_EQ(Marked(pane_), (std::vector<std::string>{"b.Txt"}));

  // With folders selectable, "*" marks the folder and the name without a
  // dot too; Cancel afterwards leaves the marks as they are.
  module_->m_options->words[OPT_FOLDER_SELECT] = 1;
  {
    DialogDriver driver;
    driver.Then(Fill("comboBox", "*"));
    driver.Then([](wxDialog* dialog) { PressButton(dialog, wxID_CANCEL); });
    Key(WXK_NUMPAD_ADD);
    EXPECT_EQ(Marked(pane_),
              (std::vector<std::string>{"README", "a.txt", "b.Txt", "c.doc", "x.txt"}));
    Key(WXK_NUMPAD_SUBTRACT);
    ASSERT_EQ(driver.shown, 2);
  }
  EXPECT_EQ(Marked(pane_).size(), 5u);

  // The other pane offers the last pattern too.
  CPane* right = pane_->GetOtherPane();
  Focus(right);
  {
    DialogDriver driver;
    wxString offered;
    driver.Then([&](wxDialog* dialog) {
      offered = dynamic_cast<wxComboBox*>(dialog->FindWindow("comboBox"))->GetValue();
      Fill("comboBox", "*.txt")(dialog);
    });
    Key(WXK_NUMPAD_ADD);
    ASSERT_EQ(driver.shown, 1);
    EXPECT_EQ(offered, "*");
  }
  EXPECT_EQ(Marked(right), (std::vector<std::string>{"r.TXT"}));
  // The history keeps the pattern typed last first.
  EXPECT_EQ(config_->Read("/Settings/FilterHistory/a", wxString()), "*.txt");
}

// In the thumbnails keypad + and keypad - mark and unmark there as in the
// lists; "*.*" takes names without a dot too.
TEST_F(PaneMarkingTest, KeypadPlusMarksByPatternInTheThumbnails) {
  for (const char* name : {"a.txt", "b.png", "README"}) pvx_test::write_file(L(name), name);
  module_->m_options->words[OPT_FOLDER_SELECT] = 0;
  Open();
  Focus(pane_);
  Command("mode_thumb");
  ASSERT_EQ(pane_->GetViewMode(), PANE_MODE_THUMBNAILS);
  wxWindow* thumbs = pane_->GetViewWindow();
  ASSERT_NE(thumbs, nullptr);
  thumbs->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil([thumbs] { return wxWindow::FindFocus() == thumbs; }));
  {
    DialogDriver driver;
    driver.Then(Fill("comboBox", "*.*"));
    Key(WXK_NUMPAD_ADD);
    ASSERT_EQ(driver.shown, 1);
  }
  EXPECT_EQ(Marked(pane_), (std::vector<std::string>{"README", "a.txt", "b.png"}));
  {
    DialogDriver driver;
    driver.Then(Fill("comboBox", "*.TXT"));
    Key(WXK_NUMPAD_SUBTRACT);
    ASSERT_EQ(driver.shown, 1);
  }
  EXPECT_EQ(Marked(pane_), (std::vector<std::string>{"README", "b.png"}));
}

// Copy and cut put the selection's full paths on the clipboard as a file
// list; a cut remembers those paths, a copy forgets them. Both are off on
// a pane without a selection.
TEST_F(PaneMarkingTest, CutAndCopyPutFullPathsOnTheClipboard) {
  for (const char* name : {"one.txt", "two words.txt", "three.txt"})
    pvx_test::write_file(L(name), "x");
  Open();
  Focus(pane_);
  Mark({"one.txt", "two words.txt"});
  wxArrayString expected;
  expected.Add(wxString::FromUTF8(L("one.txt")));
  expected.Add(wxString::FromUTF8(L("two words.txt")));

  // The file list as other file managers read it: the URI list.
  auto clipboard = [] {
    wxArrayString paths;
    if (!wxTheClipboard->Open()) return paths;
    wxCustomDataObject uris(wxDataFormat("text/uri-list"));
    if (wxTheClipboard->GetData(uris)) {
      const std::string text(static_cast<const char*>(uris.GetData()), uris.GetSize());
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty())
          paths.Add(wxFileName::URLToFileName(wxString::FromUTF8(line)).GetFullPath());
        start = end + 2;
      }
    }
    wxTheClipboard->Close();
    paths.Sort();
    return paths;
  };
  ASSERT_TRUE(Enabled(wxID_COPY));
  EXPECT_TRUE(Command(wxID_CUT));
  EXPECT_EQ(clipboard(), expected);
  EXPECT_TRUE(IsSamePathSet(GetCutPaths(), expected));

  Mark({"three.txt"});
  EXPECT_TRUE(Command(wxID_COPY));
  wxArrayString three;
  three.Add(wxString::FromUTF8(L("three.txt")));
  EXPECT_EQ(clipboard(), three);
  EXPECT_TRUE(GetCutPaths().empty());

  // Only ".." under the cursor and nothing marked: nothing to copy.
  pane_->SetAllMarks(false);
  ASSERT_TRUE(pane_->SelectItemByName(".."));
  EXPECT_FALSE(Enabled(wxID_COPY));
  EXPECT_FALSE(Enabled(wxID_CUT));
}

}  // namespace
