// The drive chooser from the pane's key (Alt+F1): the volumes of the drive
// list, a typed folder that the pane then shows, the kept history, and the
// refusals and exits a user meets.
#include <sys/stat.h>

#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include "support/window_picture.h"
#include "fileops/drivedialog.h"
#include "core/descriptions.h"
#include "core/drivefolders.h"
#include "core/messages.h"
#include "core/options.h"
#include "helpers/closing_key.h"
#include "helpers/configlist.h"
#include "helpers/stocktext.h"
#include "panecmds_fixture.h"
#include "support/keyboard_walk.h"

PVX_WX_TEST_APP();

using namespace panecmds_test;

namespace {

class DriveDialogTest : public PaneCmdsFixture {
 protected:
  static void SetUpTestSuite() {
    PaneCmdsFixture::SetUpTestSuite();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/infodialogs.xrc")));
  }

  void AltF1() {
    Focus(pane_);
    pvx_test::PressKey(WXK_F1, wxMOD_ALT);
    frames_test::Pump();
  }
};

wxComboBox* PathField(wxDialog* dialog) {
  return dynamic_cast<wxComboBox*>(dialog->FindWindow("combobox"));
}

wxListCtrl* DriveList(wxDialog* dialog) {
  return dynamic_cast<wxListCtrl*>(dialog->FindWindow("list"));
}

// The dialog lists the root volume with its name and kind, shows the
// pane's folder in the path field, and a folder typed there is where the
// pane goes on OK; the typed folder is kept first in the history.
TEST_F(DriveDialogTest, AltF1GoesToATypedFolderAndKeepsIt) {
  Open();
  wxString title, shownPath, rootRow;
  bool fieldEnabled = false, fitsWidth = false;
  DialogDriver driver;
  std::vector<wxString> boxes;
  driver.Then([&](wxDialog* dialog) {
    title = dialog->GetTitle();
    shownPath = PathField(dialog)->GetValue();
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    fieldEnabled = PathField(dialog)->IsEnabled();
    // Nothing is cut: the list's columns fit inside it.
    wxListCtrl* columns = DriveList(dialog);
    int sum = 0;
    for (int i = 0; i < columns->GetColumnCount(); ++i) sum += columns->GetColumnWidth(i);
    fitsWidth = sum <= columns->GetClientSize().x;
    wxListCtrl* list = DriveList(dialog);
    for (long row = 0; row < list->GetItemCount(); ++row)
      if (list->GetItemText(row, 0) == "/") rootRow = list->GetItemText(row, 2);
    pvx_test::SaveWindowPicture(dialog, "drive-chooser.png");
    PathField(dialog)->SetValue(wxString::FromUTF8(right_) + "/");
    PressButton(dialog, wxID_OK);
  });
  PressOnEach(driver, &boxes);
  AltF1();
  EXPECT_EQ(title, "Select Drive");
  EXPECT_EQ(shownPath, wxString::FromUTF8(left_));
  EXPECT_TRUE(fieldEnabled);
  EXPECT_TRUE(fitsWidth);
  EXPECT_FALSE(rootRow.empty()) << "the root volume is listed with its kind";
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(right_));
  wxArrayString history;
  config_->SetPath("/Settings");
  ReadStringList(config_, "UncHistory", history, 0);
  config_->SetPath("/");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0], wxString::FromUTF8(right_) + "/");
}

// Choosing a volume writes its mount point into the field; Cancel leaves
// the pane where it was (Escape: the pick-drive test, same list); a path that is no folder is
// refused with a message and the dialog stays open.
TEST_F(DriveDialogTest, SelectionCancelAndRefusedPaths) {
  pvx_test::write_file(L("file.txt"), "f");
  Open();
  wxString afterSelect;
  bool stayedOpen = false;
  DialogDriver driver;
  std::vector<wxString> boxes;
  driver.Then([&](wxDialog* dialog) {
    wxListCtrl* list = DriveList(dialog);
    PathField(dialog)->SetValue("typed over");
    const long last = list->GetItemCount() - 1;
    list->SetItemState(last, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    afterSelect = PathField(dialog)->GetValue() + "|" + list->GetItemText(last, 0);
    PressButton(dialog, wxID_CANCEL);
  });
  driver.Then([&](wxDialog* dialog) {
    PathField(dialog)->SetValue(wxString::FromUTF8(L("file.txt")));
    PressButton(dialog, wxID_OK);
    stayedOpen = dialog->IsModal();
    PressButton(dialog, wxID_CANCEL);
  });
  PressOnEach(driver, &boxes);
  AltF1();
  AltF1();
  EXPECT_EQ(afterSelect.BeforeFirst('|'), afterSelect.AfterFirst('|'));
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].StartsWith("Bad path")) << boxes[0];
  EXPECT_EQ(pane_->GetDirectoryPath(), wxString::FromUTF8(left_));
  // Neither the refused path nor the cancelled text reaches the history.
  wxArrayString history;
  config_->SetPath("/Settings");
  ReadStringList(config_, "UncHistory", history, 0);
  config_->SetPath("/");
  EXPECT_EQ(FindPathInArray(history, wxString::FromUTF8(L("file.txt")), false), wxNOT_FOUND);
  EXPECT_EQ(history.Index("typed over"), wxNOT_FOUND);
}

// A path inside a zip file is a folder: the picker's check enters the
// archive, and the pane goes to that folder inside it.
TEST_F(DriveDialogTest, AFolderInsideAZipIsTaken) {
  ASSERT_EQ(mkdir(L("inner").c_str(), 0755), 0);
  pvx_test::write_file(L("inner/a.txt"), "a");
  const auto made = fileops_test::RunTool("cd '" + left_ + "' && zip -qr pack.zip inner");
  ASSERT_EQ(made.first, 0) << made.second;
  Open();
  const wxString inside = wxString::FromUTF8(L("pack.zip")) + "/inner";
  DialogDriver driver;
  std::vector<wxString> boxes;
  driver.Then([&](wxDialog* dialog) {
    PathField(dialog)->SetValue(inside);
    PressButton(dialog, wxID_OK);
  });
  PressOnEach(driver, &boxes);
  AltF1();
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  const wxString now = pane_->GetDirectoryPath();
  EXPECT_TRUE(now.Contains("pack.zip")) << now;
  EXPECT_TRUE(now.EndsWith("inner")) << now;
}

// A second with the mouse over a volume shows its tool tip: the folder last
// used there and the volume's facts. With the timing option on, the window
// that opened the chooser says how long reading the volumes took.
TEST_F(DriveDialogTest, AVolumesTipNamesItsLastFolderAndTheReadingIsTimed) {
  const std::string kept = L("kept folder");
  mkdir(kept.c_str(), 0755);
  module_->m_options->words[OPT_TIMING] = 1;
  Open();
  RememberWorkDir(module_->GetWorkDirs(), wxString::FromUTF8(kept));
  frame_->SetStatusText(wxString(), 0);
  wxString tip, status;
  DialogDriver driver;
  driver.Then([&](wxDialog* dialog) {
    status = frame_->GetStatusBar() ? frame_->GetStatusBar()->GetStatusText(0) : "no status bar";
    auto* list = dynamic_cast<CDriveListCtrl*>(DriveList(dialog));
    ASSERT_NE(list, nullptr);
    const long row = list->FindDriveForPath(wxString::FromUTF8(kept));
    ASSERT_GE(row, 0);
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(row, rect));
    wxUIActionSimulator().MouseMove(
        list->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 4, rect.height / 2)));
    pvx_test::PumpUntil([&] { return !list->GetToolTipText().empty(); });
    tip = list->GetToolTipText();
    PressButton(dialog, wxID_CANCEL);
  });
  AltF1();
  module_->m_options->words[OPT_TIMING] = 0;
  EXPECT_EQ(driver.shown, 1);
  EXPECT_TRUE(status.StartsWith("Reading drives operation took")) << status;
  const wxArrayString lines = wxSplit(tip, '\n', 0);
  ASSERT_EQ(lines.size(), 4u) << tip;
  EXPECT_TRUE(lines[3].EndsWith(wxString::FromUTF8(kept))) << tip;
  EXPECT_TRUE(lines[1].StartsWith(GetStringToken(GetMessageText(82), 2))) << tip;  // capacity
}

// The history keeps typed folders, newest first, at most 25; mount points
// (reached from the list) are never kept.
TEST_F(DriveDialogTest, HistoryKeepsTwentyFiveTypedFolders) {
  Open();
  wxArrayString stored;
  for (int i = 0; i < 25; ++i) stored.Add(wxString::Format("/old/%02d", i));
  config_->SetPath("/Settings");
  WriteStringList(config_, "UncHistory", stored, 0);
  config_->SetPath("/");
  std::vector<DriveInfo> drives(1);
  drives[0].root = "/media/stick/";
  drives[0].label = "stick";
  auto* combo = new wxComboBox(frame_, wxID_ANY);
  ASSERT_TRUE(TransferUncHistory(config_, combo, false, 26, drives));
  EXPECT_EQ(combo->GetCount(), 25u);
  combo->Insert("/media/stick", 3);
  combo->SetValue("/new/place");
  ASSERT_TRUE(TransferUncHistory(config_, combo, true, 26, drives));
  wxArrayString saved;
  config_->SetPath("/Settings");
  ReadStringList(config_, "UncHistory", saved, 0);
  config_->SetPath("/");
  ASSERT_EQ(saved.size(), 25u);
  EXPECT_EQ(saved[0], "/new/place");
  EXPECT_EQ(saved[1], "/old/00");
  EXPECT_EQ(saved.Index("/media/stick"), wxNOT_FOUND);
  EXPECT_EQ(saved.Index("/old/24"), wxNOT_FOUND);
  combo->Destroy();
}

// The program's own image slots show as images beside the volumes.
TEST_F(DriveDialogTest, ImageSlotsAreListedAsImages) {
  DriveInfo image;
  image.root = "/";
  image.label = "disk.iso";
  image.flags = DRIVE_PRESENT | DRIVE_IMAGE;
  const wxString row = FormatDriveRow(image);
  EXPECT_EQ(row.BeforeFirst('\t'), "/");
  wxArrayString cells = wxSplit(row, '\t', 0);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[1], "disk.iso");
  EXPECT_EQ(cells[2], "Image");
  EXPECT_FALSE(cells[3].empty());
}

// The pick-drive dialog lists only the filter's volumes, proposes the one
// holding the given path (else the first), and a volume's first letter
// typed into the list chooses it and ends the dialog.
TEST_F(DriveDialogTest, PickDriveFiltersProposesAndTakesATypedLetter) {
  Open();
  std::vector<DriveInfo> drives(3);
  const char* roots[] = {"/", "/media/alpha", "/media/beta"};
  const char* names[] = {"root", "alpha", "beta"};
  for (int i = 0; i < 3; ++i) {
    drives[i].root = roots[i];
    drives[i].label = names[i];
    drives[i].flags = DRIVE_PRESENT | DRIVE_USB;
  }
  wxArrayString filter;
  filter.Add("/media/alpha");
  filter.Add("/media/beta");
  const struct {
    const char* start;
    bool typeLetter;
    const char* expected;
  } cases[] = {
      {"/media/beta/photos", false, "/media/beta"},
      {"/elsewhere", false, "/media/alpha"},
      {"/media/alpha", true, "/media/beta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    DialogDriver driver;
    int rows = 0;
    driver.Then([&](wxDialog* dialog) {
      rows = DriveList(dialog)->GetItemCount();
      if (c.typeLetter) {
        DriveList(dialog)->SetFocus();
        wxUIActionSimulator().Char('b');
      } else {
        DriveList(dialog)->SetFocus();
        wxUIActionSimulator().Char(WXK_RETURN);
      }
    });
    wxString root = c.start;
    EXPECT_TRUE(ShowPickDriveDialog(frame_, "Eject", filter, root, wxIcon(), &drives));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(root, c.expected);
  }
  // Tab reaches the list and the buttons from where the dialog starts;
  // Escape chooses nothing.
  DialogDriver driver;
  pvx_test::KeyboardWalk walk;
  bool missed = false;
  driver.Then([&](wxDialog* dialog) {
    walk = pvx_test::WalkWithTab(dialog);
    pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
  });
  wxString root = "/media/alpha";
  EXPECT_FALSE(ShowPickDriveDialog(frame_, "Eject", filter, root, wxIcon(), &drives));
  EXPECT_EQ(root, "/media/alpha");
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_FALSE(missed) << "Escape did not end it";
}

}  // namespace
