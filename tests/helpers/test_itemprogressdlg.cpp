/*
 * Tests a painted progress gauge and the two-level progress dialog built from such gauges. The
 * gauge is drawn into a bitmap and judged by its pixels. The dialog is first created from a
 * parameter set, then checked for its layout, its updates and its optional rows through the
 * controls it exposes. Cancelling is tested twice, once as a button event inside the dialog and
 * once as a question answered by a ModalAnswer.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "filesystem/sh_format.h"
#include "helpers/itemprogressdlg.h"
#include "helpers/paintedgauge.h"
#include "modal_answer.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::ModalAnswer;

namespace {

ProgressDialogParams Params(int maximum) {
  ProgressDialogParams params;
  params.title = "Copy";
  params.message = "Copying";
  params.maximum = maximum;
  params.style = PROGRESS_CAN_ABORT | PROGRESS_ELAPSED_TIME | PROGRESS_AUTO_HIDE;
  return params;
}

// Draws the gauge off screen, so no visible window is needed. The client size is set first because
// it fixes the area to be painted.
wxImage Paint(CPaintedGauge* gauge, int width, int height) {
  wxBitmap bitmap(width, height, 24);
  {
    // The inner block ends the DC's life, which releases the bitmap before it is converted to an
    // image.
    wxMemoryDC dc(bitmap);
    gauge->SetClientSize(width, height);
    gauge->PaintTo(dc);
  }
  return bitmap.ConvertToImage();
}

bool IsColour(const wxImage& image, int x, int y, const wxColour& colour) {
  return image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
         image.GetBlue(x, y) == colour.Blue();
}

TEST(PaintedGauge, PaintsTheDonePartAndThePercentage) {
  EXPECT_EQ(FormatGaugePercent(0, 100), "0 %");
  EXPECT_EQ(FormatGaugePercent(50, 200), "25 %");
  // A range of 0 must give 0 % and not divide by it.
  EXPECT_EQ(FormatGaugePercent(5, 0), "0 %");

  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "gauge");
  CPaintedGauge* gauge = new CPaintedGauge(frame, wxID_ANY, 100);
  gauge->SetValue(150);
  EXPECT_EQ(gauge->GetValue(), 100) << "kept within the range";
  gauge->SetValue(50);
  wxColour bar = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  wxImage plain = Paint(gauge, 200, 20);
  // Half of a 200 pixel width is done, so the edge lies near x = 100. The samples at 10 and 190
  // stay well clear of it on either side.
  EXPECT_TRUE(IsColour(plain, 10, 10, bar));
  EXPECT_TRUE(IsColour(plain, 190, 10, back));
  // The percentage is drawn across the middle in both colours.
  gauge->SetPercentText(true);
  wxImage withText = Paint(gauge, 200, 20);
  int changed = 0;
  // Glyph shapes depend on the font, so the test only asks that the text changed some pixels
  // compared with the plain picture.
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 20; ++y)
      if (!IsColour(withText, x, y,
                    wxColour(plain.GetRed(x, y), plain.GetGreen(x, y), plain.GetBlue(x, y))))
        ++changed;
  EXPECT_GT(changed, 0);
  // Destroying the frame takes the gauge with it, as its child.
  frame->Destroy();
}

TEST(ItemProgressDialog, BuildsTheTwoLevelLayout) {
  CProgressDialog dialog;
  // Construction and creation are separate steps, and the controls queried below are there once
  // Create has succeeded.
  ASSERT_TRUE(dialog.Create(nullptr, Params(100)));
  ASSERT_NE(dialog.GetItemGauge(), nullptr);
  ASSERT_NE(dialog.GetGauge(), nullptr);
  for (CPaintedGauge* gauge : {dialog.GetItemGauge(), dialog.GetGauge()}) {
    EXPECT_TRUE(gauge->HasPercentText());
    EXPECT_EQ(FormatGaugePercent(gauge->GetValue(), gauge->GetRange()), "0 %");
    EXPECT_EQ(gauge->GetName(), "gauge");
  }
  EXPECT_EQ(dialog.GetCaption()->GetName(), "staticText");
  EXPECT_EQ(dialog.GetSpeedLabel()->GetLabel(), "Speed:");
  EXPECT_EQ(dialog.GetSpeedValue()->GetLabel(), "unknown");
  // The line is looked up by its window name. The cast gives null if that name belongs to another
  // kind of control.
  wxStaticLine* line = wxDynamicCast(dialog.FindWindow("staticLine"), wxStaticLine);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetId(), wxID_STATIC);
  EXPECT_GT(GetDialogSpacing(&dialog), 0);

  // From the top: path grid, caption, item gauge, message, total gauge.
  wxSizer* area = dialog.GetItemGauge()->GetContainingSizer();
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->GetItemCount(), 5u);
  // A bare 0 could also be read as a null window or sizer pointer, so the cast selects the
  // overload that takes an index.
  EXPECT_NE(area->GetItem(static_cast<size_t>(0))->GetSizer(), nullptr);
  EXPECT_EQ(area->GetItem(1)->GetWindow(), dialog.GetCaption());
  EXPECT_EQ(area->GetItem(2)->GetWindow(), dialog.GetItemGauge());
  EXPECT_EQ(area->GetItem(3)->GetWindow(), dialog.GetMessageText());
  EXPECT_EQ(area->GetItem(4)->GetWindow(), dialog.GetGauge());
}

TEST(ItemProgressDialog, UpdatesItemTotalAndPath) {
  CProgressDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr, Params(100)));
  dialog.Show();
  // The first number goes to the item gauge, where 250 is cut to 100, and the second to the total
  // gauge. A true result tells the caller to carry on.
  EXPECT_TRUE(dialog.UpdateItemAndTotal(250, 30, "file.txt", "/target/folder"));
  EXPECT_EQ(dialog.GetItemGauge()->GetValue(), 100) << "clamped to the range";
  EXPECT_EQ(dialog.GetGauge()->GetValue(), 30);
  EXPECT_EQ(dialog.GetPathValue()->GetLabel(), "/target/folder");
  EXPECT_TRUE(dialog.UpdateItemAndTotal(10, 40, wxString(), wxString()));
  EXPECT_EQ(dialog.GetPathValue()->GetLabel(), "/target/folder") << "an empty path keeps it";
  wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
  // Sending the event directly does the work of a click on Cancel. From then on updates return
  // false, which is how the working loop learns that it must stop.
  dialog.ProcessWindowEvent(cancel);
  EXPECT_FALSE(dialog.UpdateItemAndTotal(20, 50, wxString(), wxString()));
}

TEST(ItemProgressDialog, RowsAndSpeed) {
  CProgressDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr, Params(100)));
  // The third argument governs the item gauge and the fourth the path row, as the two calls with
  // swapped values show. The speed row is hidden after both.
  dialog.ShowProgressRows("To:", "Current file", true, false);
  EXPECT_EQ(dialog.GetPathLabel()->GetLabel(), "To:");
  EXPECT_EQ(dialog.GetCaption()->GetLabel(), "Current file");
  EXPECT_FALSE(dialog.GetSpeedLabel()->IsShown());
  EXPECT_FALSE(dialog.GetSpeedValue()->IsShown());
  EXPECT_FALSE(dialog.GetPathValue()->IsShown());
  EXPECT_TRUE(dialog.GetItemGauge()->IsShown());

  dialog.ShowProgressRows("To:", "Current file", false, true);
  EXPECT_FALSE(dialog.GetSpeedValue()->IsShown()) << "stays hidden";
  EXPECT_TRUE(dialog.GetPathValue()->IsShown());
  EXPECT_FALSE(dialog.GetItemGauge()->IsShown());
  EXPECT_EQ(dialog.GetSpeedValue()->GetLabel(), "-");

  ShowTransferSpeed(2048, dialog.GetSpeedValue());
  wchar_t size[80];
  // The expected text comes from the same size formatter, so the test does not fix its number
  // format.
  sh_format_size(2048, size, 80, 5, 1);
  EXPECT_EQ(dialog.GetSpeedValue()->GetLabel(), wxString(size) + "/sec");
  // No speed is shown as a dash, and the call after this one accepts a null label.
  ShowTransferSpeed(0, dialog.GetSpeedValue());
  EXPECT_EQ(dialog.GetSpeedValue()->GetLabel(), "-");
  ShowTransferSpeed(5, nullptr);
}

TEST(ItemProgressDialog, ConfirmCancelGoesOnWhenTheAnswerIsNo) {
  ModalAnswer answer(wxID_NO);
  // True means carry on, so the answer No, which declines to cancel, gives true.
  EXPECT_TRUE(ConfirmCancel(nullptr, "Copy"));
  EXPECT_EQ(answer.lastMessage, "Do you really want to cancel ?");
  // The same object serves the second question, and changing its field changes the reply.
  answer.answer = wxID_YES;
  EXPECT_FALSE(ConfirmCancel(nullptr, "Copy"));
}

}  // namespace
