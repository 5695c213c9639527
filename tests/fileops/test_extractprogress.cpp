// The progress of an extraction to a temporary copy: nothing for a short
// one, a dialog with one gauge for a long one, gone at the end; its Cancel
// stops the extraction; a busy cursor makes way for the dialog and comes
// back; the library's report reaches it only from the main thread.
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <thread>

#include "core/fsclasses.h"
#include "core/fsprompts.h"
#include "core/services.h"
#include "fileops/filedialog.h"
#include "filesystem/fs_test_util.h"
#include "filesystem/vfs_fs.h"
#include "helpers/event_pump.h"
#include "helpers/paintedgauge.h"
#include "helpers/wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

constexpr uint64_t kTotal = 1000;

// A slot whose extraction began long enough ago for the dialog.
ExtractProgressSlot Started() {
  ExtractProgressSlot slot;
  slot.start = time(nullptr) - 5;
  return slot;
}

class ExtractProgressTest : public ::testing::Test {
 protected:
  // The dialog handles events as the program's running event loop would.
  void SetUp() override {
    active_ = std::make_unique<wxEventLoopActivator>(&loop_);
    frame_ = new wxFrame(nullptr, wxID_ANY, "top");
    frame_->Show();
    wxTheApp->SetTopWindow(frame_);
  }
  void TearDown() override {
    wxTheApp->SetTopWindow(nullptr);
    frame_->Destroy();
    pvx_test::PumpFor(50);
    active_.reset();
  }
  wxEventLoop loop_;
  std::unique_ptr<wxEventLoopActivator> active_;
  wxFrame* frame_ = nullptr;
};

TEST_F(ExtractProgressTest, AShortExtractionShowsNothing) {
  ExtractProgressSlot slot;
  EXPECT_TRUE(UpdateExtractProgress(slot, 0, 0, "a.gz", "a"));
  EXPECT_EQ(slot.start, 0) << "nothing to extract starts nothing";
  EXPECT_TRUE(UpdateExtractProgress(slot, 100, kTotal, "a.gz", "a"));
  EXPECT_NE(slot.start, 0);
  EXPECT_EQ(slot.dialog, nullptr);
  EXPECT_TRUE(UpdateExtractProgress(slot, kTotal, kTotal, "a.gz", "a"));
  EXPECT_EQ(slot.start, 0) << "the next extraction counts its own time";
  EXPECT_EQ(slot.dialog, nullptr);
}

TEST_F(ExtractProgressTest, ALongExtractionShowsOneGaugeUntilItEnds) {
  ExtractProgressSlot slot = Started();
  ASSERT_TRUE(UpdateExtractProgress(slot, 250, kTotal, "/data/big.tar.gz", "/tmp/x/big.tar"));
  ASSERT_NE(slot.dialog, nullptr);
  CFileProgressDialog* dialog = slot.dialog;
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->GetParent(), frame_);
  EXPECT_EQ(dialog->GetTitle(), "Progress");
  EXPECT_EQ(dialog->GetSourceValue()->GetLabel(), "/data/big.tar.gz");
  EXPECT_EQ(dialog->GetGauge()->GetValue(), 25);
  EXPECT_FALSE(dialog->GetItemGauge() && dialog->GetItemGauge()->IsShown()) << "one gauge";
  ASSERT_TRUE(UpdateExtractProgress(slot, 500, kTotal, "/data/big.tar.gz", "/tmp/x/big.tar"));
  EXPECT_EQ(slot.dialog, dialog) << "one dialog for the whole extraction";
  EXPECT_EQ(dialog->GetGauge()->GetValue(), 50);

  EXPECT_TRUE(UpdateExtractProgress(slot, kTotal, kTotal, "/data/big.tar.gz", "/tmp/x/big.tar"));
  EXPECT_EQ(slot.dialog, nullptr);
  EXPECT_EQ(slot.start, 0);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return wxTopLevelWindows.GetCount() == 1; }));
}

// A path longer than its row is cut in its folders: the file's name stays
// whole and in sight, and the text fits the row in the row's own font; a
// short path is shown as it is. Both rows of a copy's dialog, and the row
// of an extraction's.
TEST_F(ExtractProgressTest, ALongPathKeepsItsFileNameInSight) {
  const wxString folders = "/home/somebody/" + wxString('f', 120) + "/deeper/" + wxString('g', 80);
  const wxString source = folders + "/the-file-to-find.txt";
  const wxString target = folders + "/copies/the-copy-to-find.txt";
  auto fits = [](wxStaticText* row, const wxString& name) {
    const wxString shown = row->GetLabelText();
    wxClientDC dc(row);
    dc.SetFont(row->GetFont());
    EXPECT_TRUE(shown.EndsWith("/" + name)) << shown;
    EXPECT_NE(shown.Find("..."), wxNOT_FOUND) << shown;
    EXPECT_LE(dc.GetTextExtent(shown).x, row->GetClientSize().x) << shown;
  };
  CFileProgressDialog copy;
  ASSERT_TRUE(copy.Create(frame_, "Progress", PROGRESS_CAN_ABORT | PROGRESS_APP_MODAL));
  copy.SetupLayout("Copying", true, true, wxString());
  copy.SetFileTexts(source, target, 10);
  ASSERT_NE(copy.GetSourceValue(), nullptr);
  ASSERT_NE(copy.GetPathValue(), nullptr);
  fits(copy.GetSourceValue(), "the-file-to-find.txt");
  fits(copy.GetPathValue(), "the-copy-to-find.txt");
  copy.SetFileTexts("/short/a&b.txt", "/short/b.txt", 10);
  EXPECT_EQ(copy.GetSourceValue()->GetLabelText(), "/short/a&b.txt");
  EXPECT_EQ(copy.GetPathValue()->GetLabel(), "/short/b.txt");

  ExtractProgressSlot slot = Started();
  ASSERT_TRUE(UpdateExtractProgress(slot, 250, kTotal, source, "/tmp/x/big.tar"));
  ASSERT_NE(slot.dialog, nullptr);
  fits(slot.dialog->GetSourceValue(), "the-file-to-find.txt");
  EXPECT_TRUE(UpdateExtractProgress(slot, kTotal, kTotal, source, "/tmp/x/big.tar"));
}

TEST_F(ExtractProgressTest, CancelStopsTheExtraction) {
  ExtractProgressSlot slot = Started();
  ASSERT_TRUE(UpdateExtractProgress(slot, 10, kTotal, "big.gz", "big"));
  ASSERT_NE(slot.dialog, nullptr);
  wxButton* cancel = slot.dialog->GetAbortButton();
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(cancel->IsEnabled());
  wxCommandEvent click(wxEVT_BUTTON, cancel->GetId());
  click.SetEventObject(cancel);
  cancel->GetEventHandler()->ProcessEvent(click);
  EXPECT_FALSE(UpdateExtractProgress(slot, 20, kTotal, "big.gz", "big"));
  EXPECT_EQ(slot.dialog, nullptr);
  EXPECT_EQ(slot.start, 0);
}

TEST_F(ExtractProgressTest, ABusyCursorMakesWayForTheDialogAndComesBack) {
  wxBeginBusyCursor();
  ExtractProgressSlot slot = Started();
  ASSERT_TRUE(UpdateExtractProgress(slot, 10, kTotal, "big.gz", "big"));
  EXPECT_FALSE(wxIsBusy()) << "the dialog's Cancel can be reached";
  EXPECT_TRUE(UpdateExtractProgress(slot, kTotal, kTotal, "big.gz", "big"));
  EXPECT_TRUE(wxIsBusy());
  wxEndBusyCursor();
  EXPECT_FALSE(wxIsBusy());
}

// The library's report, as installed at start-up: the main thread's goes to
// the file operations, a worker's never touches a window.
TEST_F(ExtractProgressTest, TheLibrarysReportReachesTheDialogFromTheMainThreadOnly) {
  struct Recorder : CFileOpServices {
    int calls = 0;
    bool answer = false;
    bool UpdateExtractProgress(uint64_t, uint64_t, const wxString&, const wxString&) override {
      ++calls;
      return answer;
    }
  } recorder;
  ScopedService<CFileOpServices> installed(&recorder);
  pvx_test::TempDir scratch;
  vfs_context* context = vfs_context_create(scratch.wpath().c_str());
  ASSERT_NE(context, nullptr);
  SetFileSystemContext(context);
  InstallFileSystemPrompts();
  EXPECT_EQ(context->extract_progress, &ReportExtractProgress);
  EXPECT_EQ(context->extract_progress(1, 1, 10, L"a.gz", L"a", context->extract_progress_user), 0)
      << "a cancel on the main thread stops the extraction";
  EXPECT_EQ(recorder.calls, 1);
  int fromWorker = -1;
  std::thread([&] {
    fromWorker = context->extract_progress(1, 1, 10, L"a.gz", L"a", nullptr);
  }).join();
  EXPECT_EQ(fromWorker, 1);
  EXPECT_EQ(recorder.calls, 1);
  SetFileSystemContext(nullptr);
  vfs_context_destroy(&context);
}

}  // namespace
