// The information list dialog: tab-separated lines in two columns split 30
// to 70, a virtual list asking its dialog for the cells, copying a row
// without its empty cells, Close and Escape; and the name of the running
// system, taken from the system itself.
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "core/infolist.h"
#include "filesystem/fs_test_util.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/helpersinit.h"
#include "helpers/wx_test_app.h"
#include "support/keyboard_walk.h"
#include "support/program_xrc.h"
#include "support/source_tree.h"

// Checks the information dialog through real windows, and the naming of the running system from
// given text. The fixture prepares the helper classes and XRC resources once, because each dialog
// test builds a CInfoDialog from them. Create fills the dialog from the lines; the tests then read
// the list behind GetInfoPanel. Where a dialog is shown modally, the closing action is queued in a
// DialogDriver first, since ShowModal does not return until the dialog ends.
PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

class InfoListTest : public ::testing::Test {
 protected:
  // The home is a function static, so it outlasts the suite. An empty string from LoadProgramXrc
  // means success; any other text is printed by the assertion.
  static void SetUpTestSuite() {
    static pvx_test::PrivateHome home;
    RegisterHelperClasses();
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ("", pvx_test::LoadProgramXrc({"listmenus", "infodialogs"}));
  }
};

// Builds each cell from its own indices, so a wrong row or column shows in the text.
class CountingDialog : public CInfoDialog {
 public:
  wxString GetItemText(long item, long column) const override {
    return wxString::Format("r%ldc%ld", item, column);
  }
};

TEST_F(InfoListTest, LinesBecomeTwoColumnsAndARowCopiesWithoutEmptyCells) {
  wxArrayString lines;
  lines.Add("Name\tvalue");
  lines.Add("Empty middle\t\tlast");
  lines.Add("Alone");
  CInfoDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr, lines, 500, 2));
  wxListView* list = dialog.GetInfoPanel()->GetList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(dialog.FindWindow("list_virtual"), nullptr);
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItemText(0, 1), "value");
  // A line without a tab fills the first column only; the second reads as empty.
  EXPECT_EQ(list->GetItemText(2, 1), "");
  const int first = list->GetColumnWidth(0), second = list->GetColumnWidth(1);
  // 30 to 70 within three pixels: a first column of 150 calls for a second of 350.
  EXPECT_NEAR(first * 70.0 / 30.0, second, 3.0) << first << " " << second;
  EXPECT_FALSE(dialog.GetTitle().empty());
  EXPECT_GE(dialog.GetMinSize().x, 500);

  // With three columns the empty middle cell keeps its place in a copied row.
  CInfoDialog three;
  ASSERT_TRUE(three.Create(nullptr, lines, -1, 3));
  wxListView* rows = three.GetInfoPanel()->GetList();
  rows->Select(1);
  EXPECT_EQ(three.GetSelectedRow(nullptr), 1);
  wxString firstCell;
  three.GetSelectedRow(&firstCell);
  EXPECT_EQ(firstCell, "Empty middle");
  wxCommandEvent copy(wxEVT_MENU, XRCID("copy_row"));
  // The command goes straight to the list's handler, so no context menu has to open.
  rows->GetEventHandler()->ProcessEvent(copy);
  wxString copied;
  // If the clipboard cannot be opened, copied stays empty and the comparison below fails.
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) copied = data.GetText();
    wxTheClipboard->Close();
  }
  EXPECT_EQ(copied, "Empty middle;;last");
}

TEST_F(InfoListTest, VirtualListAsksItsDialogAndCloseOrEscapeEndIt) {
  wxArrayString lines;
  // Only the number of lines matters here: the cell texts come from the GetItemText override.
  for (int i = 0; i < 1000; ++i) lines.Add(wxString());
  for (int way = 0; way < 2; ++way) {
    CountingDialog dialog;
    // Set before Create, which makes the list that is checked for wxLC_VIRTUAL below.
    dialog.m_virtual = true;
    ASSERT_TRUE(dialog.Create(nullptr, lines, -1, 3));
    wxListView* list = dialog.GetInfoPanel()->GetList();
    EXPECT_TRUE(list->HasFlag(wxLC_VIRTUAL));
    EXPECT_EQ(list->GetItemCount(), 1000);
    EXPECT_EQ(list->GetItemText(999, 2), "r999c2");
    EXPECT_EQ(dialog.FindWindow(wxID_OK), nullptr);
    DialogDriver driver;
    driver.Then([way](wxDialog* shown) {
      if (way == 0) {
        pvx_test::PressButton(shown, wxID_CANCEL);
      } else {
        // The simulated key goes to the focused window, so focus is first put inside the dialog.
        shown->FindWindow(wxID_CANCEL)->SetFocus();
        wxUIActionSimulator().Char(WXK_ESCAPE);
      }
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  }
}

// Over a main window, with the keyboard alone: Tab reaches the list and
// Close from where the dialog starts, and Escape ends it.
TEST_F(InfoListTest, TheDialogWorksWithTheKeyboardAlone) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
  wxArrayString lines;
  lines.Add("System\tLinux");
  lines.Add("Kernel\t6.1");
  CInfoDialog dialog;
  ASSERT_TRUE(dialog.Create(frame, lines, -1, 2));
  DialogDriver driver;
  pvx_test::KeyboardWalk walk;
  bool missed = false;
  // The walk comes before Escape, which ends the dialog. Both results are captured by reference
  // and checked after ShowModal returns.
  driver.Then([&](wxDialog* shown) {
    walk = pvx_test::WalkWithTab(shown, "info-list.png");
    pvx_test::TypeClosingKey(shown, WXK_ESCAPE, wxMOD_NONE, &missed);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(driver.shown, 1);
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_FALSE(missed) << "Escape did not end it";
  // Destroy only queues a top-level window for deletion, so the dialog on the stack, a child of
  // this frame, is destroyed first.
  frame->Destroy();
}

TEST_F(InfoListTest, RunningSystemIsNamedFromOsReleaseAndTheKernel) {
  // PRETTY_NAME wins over NAME; without it NAME and VERSION are joined by a space. Double and
  // single quotes are dropped, and with none of these keys the brackets are left out too.
  const struct {
    const char* osRelease;
    const char* expected;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
       "Linux 6.1.0-13-amd64 (Debian GNU/Linux 12 (bookworm))"},
      {"NAME=Fedora\nVERSION='39 (Workstation)'\n",
       "Linux 6.1.0-13-amd64 (Fedora 39 (Workstation))"},
      {"ID=unknown\n", "Linux 6.1.0-13-amd64"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DescribeRunningSystem(c.osRelease, "6.1.0-13-amd64"), c.expected) << c.osRelease;
  // The machine's own description names Linux and its kernel.
  EXPECT_TRUE(DescribeRunningSystem().StartsWith("Linux "));
}

}  // namespace
