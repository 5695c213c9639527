/*
 * Tests the progress dialog on a clock that the tests advance themselves. The estimate rule and
 * the time format are checked as plain functions; whole dialogs are then taken through updates,
 * cancel, skip, closing, pulsing and the disabling of their parent. A test adds seconds to the
 * clock and then calls Update or Pulse, which brings the labels up to date. Clicks and close
 * requests are handled at once, and their effect shows in the dialog's state or in the result of
 * the next Update.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "helpers/paintedgauge.h"
#include "helpers/progressdlg.h"
#include "modal_answer.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::ModalAnswer;

namespace {

// A progress dialog on a clock the test turns by hand.
class ClockedDialog : public pvx::wxGenericProgressDialog {
 public:
  // In seconds, and returned by Now. The starting value does not matter, because the labels show
  // differences: 65 added to it reads as 0:01:05.
  unsigned long now = 1000;
  // Goes straight to the dialog with the dialog itself as the source, so the id alone says which
  // button is meant.
  void Click(int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
  }
  bool CloseBox() {
    wxCloseEvent event(wxEVT_CLOSE_WINDOW, GetId());
    // GetVeto reports a veto just when the event allows one, so this has to be set before the
    // event is processed.
    event.SetCanVeto(true);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
    return event.GetVeto();
  }

 protected:
  unsigned long Now() const override { return now; }
};

wxString Label(wxStaticText* text) { return text ? text->GetLabel() : wxString("<none>"); }

TEST(ProgressEstimate, ShowsANewEstimateOnlyWhenItHolds) {
  // One state runs through the whole table, so each row depends on those above it. The raw
  // estimate is elapsed * 100 / value, rounded down: 5 * 100 / 30 = 16, 7 * 100 / 40 = 17, 19 *
  // 100 / 60 = 31. The counter rises with each longer estimate and falls with a shorter one, and
  // it returns to 0 when a new estimate is displayed.
  ProgressEstimate s;
  struct Step {
    unsigned long value, elapsed, displayed;
    int counter;
  } steps[] = {
      {10, 1, 10, 0},                    // the first seconds show every estimate
      {20, 2, 10, 0},   {30, 5, 10, 1},  // 16 > 10: once
      {35, 6, 10, 2},                    // 17: twice
      {40, 7, 17, 0},                    // three times in a row: shown
      {41, 7, 17, 0},                    // no time has passed: nothing computed
      {50, 18, 36, 0},                   // the elapsed time passed the estimate
      {60, 19, 36, -1},                  // 31 < 36: once
      {100, 20, 20, 0},                  // the end shows the truth
  };
  for (const Step& step : steps) {
    UpdateProgressEstimate(s, step.value, 100, step.elapsed);
    EXPECT_EQ(s.displayed, step.displayed) << step.value;
    EXPECT_EQ(s.counter, step.counter) << step.value;
  }
}

TEST(ProgressTime, FormatsHoursMinutesSeconds) {
  // 3725 is 1 * 3600 + 2 * 60 + 5. Minutes and seconds are padded to two digits, hours are not.
  EXPECT_EQ(FormatProgressTime(3725), "1:02:05");
  EXPECT_EQ(FormatProgressTime(0), "0:00:00");
  // The largest unsigned long stands for a time that is not known.
  EXPECT_EQ(FormatProgressTime(static_cast<unsigned long>(-1)), "Unknown");
}

TEST(ProgressDialog, ALongOperationCancelledAtAChosenStep) {
  ClockedDialog dialog;
  ASSERT_TRUE(dialog.Create("Copy", "Copying", 100, nullptr,
                            PROGRESS_CAN_ABORT | PROGRESS_ELAPSED_TIME | PROGRESS_ESTIMATED_TIME |
                                PROGRESS_REMAINING_TIME | PROGRESS_AUTO_HIDE));
  dialog.Show();
  ASSERT_NE(dialog.GetAbortButton(), nullptr);
  EXPECT_EQ(dialog.GetState(), pvx::wxGenericProgressDialog::Continue);

  int reached = -1;
  for (int step = 1; step <= 100; ++step) {
    dialog.now += 2;  // two seconds a step
    // The click comes before Update(40), so that very call returns false and the loop ends with
    // reached still at 39.
    if (step == 40) dialog.Click(wxID_CANCEL);
    if (!dialog.Update(step, wxString::Format("file %d", step))) break;
    reached = step;
    // At step 10, 20 seconds have passed. The estimate is 20 * 100 / 10 = 200 seconds, or 0:03:20,
    // which leaves 180 seconds, or 0:03:00.
    if (step == 10) {
      EXPECT_EQ(dialog.GetGauge()->GetValue(), 10);
      EXPECT_EQ(dialog.GetMessage(), "file 10");
      EXPECT_EQ(Label(dialog.GetElapsedText()), "0:00:20");
      EXPECT_EQ(Label(dialog.GetEstimatedText()), "0:03:20");
      EXPECT_EQ(Label(dialog.GetRemainingText()), "0:03:00");
    }
  }
  EXPECT_EQ(reached, 39);
  EXPECT_EQ(dialog.GetState(), pvx::wxGenericProgressDialog::Canceled);
  EXPECT_FALSE(dialog.GetAbortButton()->IsEnabled());
  // Pulse reports the cancel just as Update does, and goes on doing so until Resume.
  EXPECT_FALSE(dialog.Pulse());

  // The user declined to cancel: on it goes, the question's time is paused.
  dialog.now += 30;
  dialog.Resume();
  EXPECT_TRUE(dialog.GetAbortButton()->IsEnabled());
  EXPECT_TRUE(dialog.Update(41));
  EXPECT_TRUE(dialog.Update(100));
  EXPECT_EQ(dialog.GetState(), pvx::wxGenericProgressDialog::Finished);
  EXPECT_FALSE(dialog.IsShown()) << "auto hide";
}

TEST(ProgressDialog, PendingEventsRunDuringUpdate) {
  ClockedDialog dialog;
  ASSERT_TRUE(dialog.Create("Work", "", 10, nullptr, PROGRESS_CAN_ABORT | PROGRESS_AUTO_HIDE));
  dialog.Show();
  bool ran = false;
  // Queued, not run. Nothing else in the test handles events before the check, so Update itself
  // must have emptied the queue.
  dialog.CallAfter([&] { ran = true; });
  EXPECT_TRUE(dialog.Update(1));
  EXPECT_TRUE(ran);
}

TEST(ProgressDialog, LargeMaximaAreScaledAndTheEndWaitsForTheUserOnce) {
  // Without PROGRESS_AUTO_HIDE, reaching the maximum shows the dialog modally. The answer must be
  // in place by then, or the test would wait for a user.
  ModalAnswer answer(wxID_CANCEL);
  ClockedDialog dialog;
  ASSERT_TRUE(dialog.Create("Pack", "", 200000, nullptr, PROGRESS_CAN_ABORT));
  // The gauge works on values divided by the factor: 200000 / 4 = 50000 for the range and 100000 /
  // 4 = 25000 at half way. Callers keep passing unscaled values.
  EXPECT_EQ(dialog.GetFactor(), 4);
  EXPECT_EQ(dialog.GetGauge()->GetRange(), 50000);
  dialog.Show();
  EXPECT_TRUE(dialog.Update(100000));
  EXPECT_EQ(dialog.GetGauge()->GetValue(), 25000);
  EXPECT_EQ(answer.count, 0);

  EXPECT_TRUE(dialog.Update(200000));
  EXPECT_EQ(answer.count, 1) << "shown modally until closed";
  EXPECT_EQ(dialog.GetMessage(), "Done.");
  EXPECT_EQ(dialog.GetAbortButton()->GetLabel(), "Close");
  EXPECT_TRUE(dialog.GetAbortButton()->IsEnabled());
  // Repeating the final value must not open the modal wait a second time, so the count stays at 1.
  EXPECT_TRUE(dialog.Update(200000));
  EXPECT_EQ(answer.count, 1);
}

TEST(ProgressDialog, SkipIsReportedOnce) {
  ClockedDialog dialog;
  ASSERT_TRUE(dialog.Create("Copy", "", 10, nullptr,
                            PROGRESS_CAN_ABORT | PROGRESS_CAN_SKIP | PROGRESS_AUTO_HIDE));
  ASSERT_NE(dialog.GetSkipButton(), nullptr);
  EXPECT_EQ(dialog.GetSkipButton()->GetId(), 32000);
  // The click is held until the next Update, which reports it through the flag and enables the
  // button again.
  dialog.Click(pvx::wxGenericProgressDialog::ID_SKIP);
  EXPECT_FALSE(dialog.GetSkipButton()->IsEnabled());
  bool skip = false;
  EXPECT_TRUE(dialog.Update(1, wxString(), &skip));
  EXPECT_TRUE(skip);
  EXPECT_TRUE(dialog.GetSkipButton()->IsEnabled());
  // Cleared by hand, so a true value after the next call could come from that call alone.
  skip = false;
  EXPECT_TRUE(dialog.Update(2, wxString(), &skip));
  EXPECT_FALSE(skip);
}

TEST(ProgressDialog, CloseBoxFollowsTheState) {
  ClockedDialog fixed;
  ASSERT_TRUE(fixed.Create("Fixed", "", 10, nullptr, PROGRESS_AUTO_HIDE));
  EXPECT_EQ(fixed.GetState(), pvx::wxGenericProgressDialog::Uncancelable);
  EXPECT_EQ(fixed.GetAbortButton(), nullptr);
  // Without PROGRESS_CAN_ABORT the close request is vetoed and the work goes on; with it, closing
  // counts as a cancel.
  EXPECT_TRUE(fixed.CloseBox());
  EXPECT_TRUE(fixed.Update(5));

  ClockedDialog abortable;
  ASSERT_TRUE(abortable.Create("Abort", "", 10, nullptr, PROGRESS_CAN_ABORT | PROGRESS_AUTO_HIDE));
  abortable.CloseBox();
  EXPECT_EQ(abortable.GetState(), pvx::wxGenericProgressDialog::Canceled);
  EXPECT_FALSE(abortable.Update(5));
}

TEST(ProgressDialog, PulseShowsElapsedTimeOnly) {
  ClockedDialog dialog;
  ASSERT_TRUE(dialog.Create("Scan", "", 10, nullptr,
                            PROGRESS_CAN_ABORT | PROGRESS_ELAPSED_TIME | PROGRESS_ESTIMATED_TIME));
  EXPECT_EQ(dialog.GetRemainingText(), nullptr);
  dialog.now += 65;
  EXPECT_TRUE(dialog.Pulse("scanning"));
  EXPECT_TRUE(dialog.GetGauge()->IsPulsing());
  EXPECT_EQ(dialog.GetMessage(), "scanning");
  EXPECT_EQ(Label(dialog.GetElapsedText()), "0:01:05");
  // A pulse carries no progress value, so there is nothing to work out an estimate from.
  EXPECT_EQ(Label(dialog.GetEstimatedText()), "Unknown");
}

TEST(ProgressDialog, DisablesItsParentWhileAsked) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main");
  {
    ClockedDialog dialog;
    ASSERT_TRUE(dialog.Create("Work", "", 10, frame, PROGRESS_CAN_ABORT));
    dialog.DisableOtherWindows();
    EXPECT_FALSE(frame->IsEnabled());
    dialog.Show();
    dialog.Hide();
    EXPECT_TRUE(frame->IsEnabled());
    // Disabled again so that leaving the scope covers the second way out: destroying the dialog
    // must enable the parent even without another Hide.
    dialog.DisableOtherWindows();
  }
  EXPECT_TRUE(frame->IsEnabled());
  frame->Destroy();
  wxTheApp->ProcessIdle();
}

}  // namespace
