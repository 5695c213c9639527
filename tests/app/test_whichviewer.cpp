// The question which viewer shows a file, as the user meets it: F3 on a text
// file while an external editor and the internal viewer both take text. It
// works with the keyboard alone: Tab reaches the list and the buttons,
// Escape opens nothing, the arrow keys choose and Enter opens the choice.
// A viewer kind another library adds to the table is offered for the files
// it takes, and opens the file when chosen.
#include <sys/stat.h>

#include "helpers/closing_key.h"
#include "core/services.h"
#include "helpers/dialog_driver.h"
#include "support/keyboard_walk.h"
#include "viewers/textwindow.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();

using namespace viewers_test;

namespace {

class WhichViewerTest : public ViewersFixture {
 protected:
  void SetUp() override {
    ViewersFixture::SetUp();
    record_ = dir_.file("record.txt");
    const std::string program = dir_.file("editor.sh");
    pvx_test::write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record_ + "'\n");
    chmod(program.c_str(), 0755);
    COptions* options = GetOptions();
    options->tools[TOOL_TEXT_EDITOR].enable = 1;
    options->tools[TOOL_TEXT_EDITOR].path = wxString::FromUTF8(program);
    options->tools[TOOL_TEXT_EDITOR].parameters = "%1";
    pvx_test::write_file(root_ + "/note.txt", "a note\n");
  }

  // F3 on the note; the question is answered by the keys typed into it.
  // How many questions came.
  int AskWith(const std::function<void(wxDialog*)>& keys) {
    pvx_test::DialogDriver driver;
    driver.Then(keys);
    ForgetViewerChoices();
    PressOn("note.txt", WXK_F3);
    Pump();
    return driver.shown;
  }

  std::string record_;
};

TEST_F(WhichViewerTest, TheQuestionWorksWithTheKeyboardAlone) {
  CSDIFrame* frame = Open();
  bool missed = false;
  pvx_test::KeyboardWalk walk;
  wxArrayString offered;
  // Escape: nothing opens.
  EXPECT_EQ(AskWith([&](wxDialog* dialog) {
              if (auto* list = dynamic_cast<wxListBox*>(dialog->FindWindow("choices")))
                offered = list->GetStrings();
              walk = pvx_test::WalkWithTab(dialog, "which-viewer.png");
              pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
            }),
            1);
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_FALSE(missed);
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_TRUE(offered[0].StartsWith("editor.sh")) << offered[0];
  EXPECT_FALSE(frame->HasViewer());
  EXPECT_FALSE(pvx_test::exists(record_));

  // Down, then Enter: the second choice, the internal text viewer.
  EXPECT_EQ(AskWith([&](wxDialog* dialog) {
              dialog->FindWindow("choices")->SetFocus();
              pvx_test::PressKey(WXK_DOWN);
              pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
            }),
            1);
  EXPECT_FALSE(missed);
  ASSERT_NE(Shown<TextWindow>(frame), nullptr);
  EXPECT_FALSE(pvx_test::exists(record_));
  wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
  EXPECT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
  pvx_test::PressKey(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));

  // Enter alone: the first choice, the external editor.
  EXPECT_EQ(AskWith([&](wxDialog* dialog) {
              pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
            }),
            1);
  EXPECT_FALSE(missed);
  EXPECT_TRUE(PumpUntil([&] { return pvx_test::exists(record_); }));
  EXPECT_EQ(pvx_test::read_file(record_), root_ + "/note.txt\n");
}

// A kind of the table that takes "*.page" files and shows them through the
// text viewer, recording what it was asked.
class PageKind : public CViewerKind {
 public:
  wxString GetName() const override { return "Pages"; }
  bool CanShow(const wxString& path, wxInputStream& stream, int) override {
    ++asked;
    // Asked with the file at its start.
    EXPECT_EQ(stream.TellI(), 0);
    return !opening && path.EndsWith(".page");
  }
  wxDocument* Open(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                   std::unique_ptr<wxInputStream>& stream, int mode, int* result) override {
    opened.Add(path);
    opening = true;
    wxDocument* document = Service<CViewerServices>().OpenFileInViewer(
        panes, folder, path, stream, wxArrayString(), true, mode, result);
    opening = false;
    return document;
  }
  int asked = 0;
  bool opening = false;
  wxArrayString opened;
};

TEST_F(WhichViewerTest, AKindOfTheTableIsOfferedForWhatItTakesAndOpensTheChoice) {
  GetOptions()->tools[TOOL_TEXT_EDITOR].enable = 0;
  pvx_test::write_file(root_ + "/home.page", "<page>home</page>\n");
  PageKind kind;
  AddViewerKind(&kind);
  struct Removal {
    PageKind* kind;
    ~Removal() { RemoveViewerKind(kind); }
  } removal{&kind};
  CSDIFrame* frame = Open();
  {
    bool missed = false;
    wxArrayString offered;
    pvx_test::DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      if (auto* list = dynamic_cast<wxListBox*>(dialog->FindWindow("choices")))
        offered = list->GetStrings();
      pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
    });
    PressOn("home.page", WXK_F3);
    Pump();
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(missed);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0], "Pages");
  }
  ASSERT_EQ(kind.opened.size(), 1u);
  EXPECT_EQ(kind.opened[0], root_ + "/home.page");
  ASSERT_NE(Shown<TextWindow>(frame), nullptr);
  wxViewerWindow* viewer = frame->GetViewerPanel()->GetViewer();
  EXPECT_TRUE(PumpUntil([&] { return ViewerHasFocus(viewer); }));
  pvx_test::PressKey(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !frame->HasViewer(); }));

  // A file it does not take: asked, not offered; the text viewer alone
  // opens without a question.
  const int asked = kind.asked;
  pvx_test::DialogDriver none;
  PressOn("note.txt", WXK_F3);
  EXPECT_NE(Shown<TextWindow>(frame), nullptr);
  EXPECT_EQ(none.shown, 0);
  EXPECT_GT(kind.asked, asked);
  EXPECT_EQ(kind.opened.size(), 1u);
}

}  // namespace
