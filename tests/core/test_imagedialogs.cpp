// The image viewer's questions: the new size by fields or percentage with
// OK held back until a change, the slide show's limits, how an image is
// added, and the colour depth proposed for a palette.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "helpers/closing_key.h"
#include "support/keyboard_walk.h"
#include "support/window_picture.h"
#include "core/imagedialogs.h"
#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

// Drives the modal image dialogs from inside: a test queues handlers on a DialogDriver, then calls
// the Show function, which blocks while a handler fills in controls and presses buttons. Values
// noted by the handler are checked after the dialog returns. The dialogs come from an XRC file
// loaded once for the suite, so controls are found by their names there. Two pure functions, for
// scaling a size and for choosing colour depths, are tested without a dialog.
PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;
using pvx_test::PressButton;

class ImageDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(
        wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/imagedialogs.xrc")));
  }
  void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "images"); }
  void TearDown() override { frame->Destroy(); }
  wxFrame* frame = nullptr;
};

// Gives null when the name is missing or belongs to another kind of control. Callers use the
// result directly, so the names must match the XRC file.
wxTextCtrl* Text(wxDialog* dialog, const char* name) {
  return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(name));
}

// Button states are normally refreshed in idle time, so the refresh is forced here; otherwise the
// answer could be from before the last change.
bool OkEnabled(wxDialog* dialog) {
  dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  return dialog->FindWindow(wxID_OK)->IsEnabled();
}

// 50 per cent of 801 x 600 shows 400 x 300; OK is held back until then
// when asked; a huge percentage neither overflows nor goes below one pixel.
TEST_F(ImageDialogs, SizeFollowsThePercentageAndOkWaitsForAChange) {
  DialogDriver driver;
  // Both start at the opposite of what is expected, so the test fails if the handler never runs.
  bool okBefore = true, okAfter = false;
  driver.Then([&](wxDialog* dialog) {
    pvx_test::SaveWindowPicture(dialog, "image-size.png");
    okBefore = OkEnabled(dialog);
    dynamic_cast<wxComboBox*>(dialog->FindWindow("edit2"))->SetValue("50");
    okAfter = OkEnabled(dialog);
    PressButton(dialog, wxID_OK);
  });
  wxSize size(801, 600);
  ASSERT_TRUE(ShowSizeDialog(frame, "Resize", size, true));
  EXPECT_FALSE(okBefore);
  EXPECT_TRUE(okAfter);
  // Half of 801 is 400.5, and the fraction is dropped.
  EXPECT_EQ(size, wxSize(400, 300));

  // 60000 at 5000000 per cent would be 3000000000, more than a signed 32-bit number holds, and 3
  // would become 150000; both sides stop at 100000. In the next line a tenth of a pixel is raised
  // to 1.
  EXPECT_EQ(ScaleSizeByPercent(wxSize(60000, 3), 5000000), wxSize(100000, 100000));
  EXPECT_EQ(ScaleSizeByPercent(wxSize(10, 10), 1), wxSize(1, 1));

  // Typed sides are taken as typed; a side that is no number keeps the
  // dialog open; Escape changes nothing.
  DialogDriver typed;
  bool stayedOpen = false;
  typed.Then([&](wxDialog* dialog) {
    Text(dialog, "edit0")->SetValue("wide");
    PressButton(dialog, wxID_OK);
    // Read straight after pressing OK: a dialog that accepted "wide" would have ended its modal
    // loop by now.
    stayedOpen = dialog->IsModal();
    Text(dialog, "edit0")->SetValue("640");
    Text(dialog, "edit1")->SetValue("480");
    PressButton(dialog, wxID_OK);
  });
  typed.Then([](wxDialog*) { wxUIActionSimulator().Char(WXK_ESCAPE); });
  size = wxSize(10, 10);
  ASSERT_TRUE(ShowSizeDialog(frame, "Resize", size, false));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(typed.messages.size(), 1u);
  EXPECT_EQ(size, wxSize(640, 480));
  EXPECT_FALSE(ShowSizeDialog(frame, "Resize", size, false));
  // The size is still that of the accepted dialog, so cancelling wrote nothing back.
  EXPECT_EQ(size, wxSize(640, 480));
}

TEST_F(ImageDialogs, SlideShowSpeedStaysWithinOneToThreeThousandSixHundred) {
  // The two values just outside the range. Each must keep the dialog open after OK, and cancelling
  // then leaves the caller's 5 seconds alone.
  for (const char* refused : {"0", "3601"}) {
    DialogDriver driver;
    bool stayedOpen = false;
    driver.Then([&](wxDialog* dialog) {
      pvx_test::SaveWindowPicture(dialog, "slide-show.png");
      Text(dialog, "edit")->SetValue(refused);
      PressButton(dialog, wxID_OK);
      stayedOpen = dialog->IsModal();
      PressButton(dialog, wxID_CANCEL);
    });
    driver.Then([](wxDialog* box) { PressButton(box, wxID_OK); });
    int seconds = 5;
    EXPECT_FALSE(ShowImageSetupDialog(frame, seconds));
    EXPECT_TRUE(stayedOpen) << refused;
    EXPECT_EQ(seconds, 5);
  }
  DialogDriver driver;
  driver.Then([](wxDialog* dialog) {
    Text(dialog, "edit")->SetValue("3600");
    PressButton(dialog, wxID_OK);
  });
  int seconds = 5;
  // The upper limit itself is accepted.
  ASSERT_TRUE(ShowImageSetupDialog(frame, seconds));
  EXPECT_EQ(seconds, 3600);
}

// The placement list works only while "Add to current image" is chosen; a
// double click on a placement then closes the dialog with it.
TEST_F(ImageDialogs, AddImageTakesThePlacementOnlyWhenAdding) {
  DialogDriver driver;
  bool listEnabledAtReplace = true;
  int shownPlacements = 0;
  driver.Then([&](wxDialog* dialog) {
    pvx_test::SaveWindowPicture(dialog, "add-image.png");
    // All four placements show without scrolling.
    auto* placements = dynamic_cast<wxListBox*>(dialog->FindWindow("list"));
    // Counts the rows that fit in the visible list, so a layout that is too small fails the check
    // for four.
    shownPlacements = placements->GetCountPerPage();
    // Refreshes the enabled states before the first radio button is touched, so the list is seen
    // as it is in the default choice.
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    listEnabledAtReplace = dialog->FindWindow("list")->IsEnabled();
    dynamic_cast<wxRadioButton*>(dialog->FindWindow("radio1"))->SetValue(true);
    auto* list = dynamic_cast<wxListBox*>(dialog->FindWindow("list"));
    list->SetSelection(3);
    // SetSelection sends no event, so the double click is built by hand with the list as its
    // source and the row in its integer. No OK is pressed: the event itself has to close the
    // dialog.
    wxCommandEvent click(wxEVT_LISTBOX_DCLICK, list->GetId());
    click.SetEventObject(list);
    click.SetInt(3);
    list->GetEventHandler()->ProcessEvent(click);
  });
  AddImageChoice choice;
  ASSERT_TRUE(ShowAddImageDialog(frame, choice));
  EXPECT_GE(shownPlacements, 4);
  EXPECT_FALSE(listEnabledAtReplace);
  EXPECT_EQ(choice.mode, 1);
  EXPECT_EQ(choice.placement, 3);

  // choice still holds mode 1 and placement 3 from the first dialog. Selecting row 0 under the
  // third radio button must not replace that 3, because a placement is taken only when adding.
  DialogDriver frameDriver;
  frameDriver.Then([](wxDialog* dialog) {
    dynamic_cast<wxRadioButton*>(dialog->FindWindow("radio2"))->SetValue(true);
    dynamic_cast<wxListBox*>(dialog->FindWindow("list"))->SetSelection(0);
    PressButton(dialog, wxID_OK);
  });
  ASSERT_TRUE(ShowAddImageDialog(frame, choice));
  EXPECT_EQ(choice.mode, 2);
  EXPECT_EQ(choice.placement, 3);
}

// The smallest depth that holds the palette is proposed: 16 colours need 4 bits, 200 need 8. A
// palette of 0 gets 24 bits, or 8 when 24 is left out; 1000 colours also fall back to 8 then.
TEST_F(ImageDialogs, ColourDepthProposedForThePalette) {
  const struct {
    int palette;
    bool leaveOut24;
    int proposedDepth;
    size_t count;
  } cases[] = {
      {16, false, 4, 4}, {0, false, 24, 4}, {200, false, 8, 4},
      {2, true, 1, 3},   {0, true, 8, 3},   {1000, true, 8, 3},
  };
  for (const auto& c : cases) {
    std::vector<int> depths;
    wxArrayString texts;
    int proposed = -1;
    ColourDepthChoices(c.palette, c.leaveOut24, depths, texts, proposed);
    ASSERT_EQ(depths.size(), c.count);
    // proposed is an index into the list and not a depth, so it is looked up before comparing.
    EXPECT_EQ(depths[static_cast<size_t>(proposed)], c.proposedDepth) << c.palette;
  }
  std::vector<int> depths;
  wxArrayString texts;
  int proposed = 0;
  ColourDepthChoices(0, false, depths, texts, proposed);
  EXPECT_EQ(texts[0], "16M colors (24 bit)");
  EXPECT_EQ(texts[3], "2 colors (1 bit)");
}

// Each question with the keyboard alone: Tab reaches every control, Escape
// answers no and leaves the caller's values, Enter answers yes with the
// values as shown.
TEST_F(ImageDialogs, EachQuestionWorksWithTheKeyboardAlone) {
  wxSize size(801, 600);
  int seconds = 7;
  AddImageChoice choice;
  // Mode 1 keeps the placement list enabled, so that Tab can reach it too.
  choice.mode = 1;
  choice.placement = 2;
  int depth = 0;
  const wxImage image(8, 8);
  // The lambdas capture the variables above by reference, so each check sees what the dialog has
  // just written.
  const struct {
    const char* name;
    std::function<bool()> ask;
    std::function<bool()> unchanged;  // after Escape
    std::function<bool()> asShown;    // after Enter
  } cases[] = {
      {"size", [&] { return ShowSizeDialog(frame, "Resize", size, false); },
       [&] { return size == wxSize(801, 600); }, [&] { return size == wxSize(801, 600); }},
      {"slide show", [&] { return ShowImageSetupDialog(frame, seconds); },
       [&] { return seconds == 7; }, [&] { return seconds == 7; }},
      {"add image", [&] { return ShowAddImageDialog(frame, choice); },
       [&] { return choice.mode == 1 && choice.placement == 2; },
       [&] { return choice.mode == 1 && choice.placement == 2; }},
      {"colour depth", [&] { return ChooseColourDepth(frame, image, depth, false); },
       [&] { return depth == 0; }, [&] { return depth == 24; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool missed = false;
    pvx_test::KeyboardWalk walk;
    {
      // This driver ends with the block, before the second one takes over for the Enter round.
      DialogDriver driver;
      driver.Then([&](wxDialog* dialog) {
        walk = pvx_test::WalkWithTab(dialog);
        pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
      });
      EXPECT_FALSE(c.ask());
      EXPECT_EQ(driver.shown, 1);
    }
    pvx_test::ExpectWalkedWhole(walk);
    EXPECT_FALSE(missed) << "Escape did not end it";
    // Has to be checked before the Enter round, which changes the depth from 0 to 24.
    EXPECT_TRUE(c.unchanged());
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
    });
    EXPECT_TRUE(c.ask());
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(missed) << "Enter did not end it";
    EXPECT_TRUE(c.asShown());
  }
}

}  // namespace
