// "Column Setup..." of a pane's header menu: the column chooser opens over
// the pane with the full list's columns, and what OK or Apply chose becomes
// the list's columns (the name always first); Cancel changes nothing.
#include <wx/listbox.h>

#include "core/services.h"
#include "frames_fixture.h"
#include "helpers/dialog_driver.h"
#include "settings/columnchooser.h"
#include "settings/register.h"

PVX_WX_TEST_APP();

using namespace frames_test;

namespace {

class ColumnSetupTest : public FramesTest {
 protected:
  static void SetUpTestSuite() {
    FramesTest::SetUpTestSuite();
    RegisterSettings();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/settings.xrc"));
  }

  // The header menu's item reaches the list it popped up over.
  static void ChooseColumnSetup(CPane* pane) {
    wxCommandEvent command(wxEVT_MENU, XRCID("col_setup"));
    command.SetEventObject(pane->GetFullList());
    pane->GetFullList()->GetEventHandler()->ProcessEvent(command);
  }

  static std::vector<wxString> Headers(CPane* pane) {
    std::vector<wxString> titles;
    CListViewImpl* list = pane->GetFullList();
    for (int i = 0; i < list->GetColumnCount(); ++i) titles.push_back(list->GetColumnTitle(i));
    return titles;
  }
};

TEST_F(ColumnSetupTest, TheHeaderMenuChoosesThePaneColumns) {
  CSDIFrame* frame = MakeSdi();
  CPane* pane = ActivateLeft(frame);
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetFullList(), nullptr);
  const std::vector<int> before = pane->GetFullList()->GetColumnKinds();
  ASSERT_GT(before.size(), 1u);

  // Cancel: nothing changes.
  {
    pvx_test::DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      ASSERT_NE(dynamic_cast<CAddRemoveDialog*>(dialog), nullptr);
      auto* chosen = dynamic_cast<wxListBox*>(dialog->FindWindow("list1"));
      ASSERT_NE(chosen, nullptr);
      EXPECT_EQ(chosen->GetCount(), before.size());
      EXPECT_EQ(chosen->GetString(0), Headers(pane)[0]);
      pvx_test::PressButton(dialog, wxID_NOTOALL);
      pvx_test::PressButton(dialog, wxID_CANCEL);
    });
    ChooseColumnSetup(pane);
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(pane->GetFullList()->GetColumnKinds(), before);
  }

  // Remove All and OK: the name column alone.
  {
    pvx_test::DialogDriver driver;
    driver.Then([](wxDialog* dialog) {
      pvx_test::PressButton(dialog, wxID_NOTOALL);
      pvx_test::PressButton(dialog, wxID_OK);
    });
    ChooseColumnSetup(pane);
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(pane->GetFullList()->GetColumnKinds(), std::vector<int>{COLUMN_NAME});
    EXPECT_EQ(pane->GetFullList()->GetColumnCount(), 1);
  }

  // Add the size and Apply: the list follows while the dialog is open, and
  // Cancel afterwards keeps it.
  {
    pvx_test::DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* available = dynamic_cast<wxListBox*>(dialog->FindWindow("list0"));
      ASSERT_NE(available, nullptr);
      const int size = available->FindString(pane->GetFullList()->GetKindTitle(COLUMN_SIZE));
      ASSERT_NE(size, wxNOT_FOUND);
      available->SetSelection(size);
      pvx_test::PressButton(dialog, wxID_ADD);
      pvx_test::PressButton(dialog, wxID_APPLY);
      EXPECT_EQ(pane->GetFullList()->GetColumnKinds(),
                (std::vector<int>{COLUMN_NAME, COLUMN_SIZE}));
      EXPECT_EQ(Headers(pane).size(), 2u);
      pvx_test::PressButton(dialog, wxID_CANCEL);
    });
    ChooseColumnSetup(pane);
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(pane->GetFullList()->GetColumnKinds(), (std::vector<int>{COLUMN_NAME, COLUMN_SIZE}));
  }
}

}  // namespace
