// The window switcher and the small controls it builds on.
#include "helpers/windowswitcher.h"

#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "helpers/dialog_driver.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

// Sends the event for switching windows, not the one for tabbing between controls. ProcessEvent
// returns after the handlers have run, so consecutive calls move one step each.
void Navigate(wxDialog* d, bool forward) {
  wxNavigationKeyEvent event;
  event.SetWindowChange(true);
  event.SetDirection(forward);
  event.SetEventObject(d);
  d->GetEventHandler()->ProcessEvent(event);
}

TEST(WindowSwitcher, MovesWithWrapAndGreysHidden) {
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc")));
  SwitchWindowArray entries;
  // Windows 1 and 4 get false in the last field, which accounts for the two greyed rows counted
  // below.
  for (int i = 0; i < 6; ++i)
    entries.push_back({wxString::Format("Window %d", i), nullptr, i != 1 && i != 4});
  struct Case {
    int start;
    std::vector<bool> moves;  // true forward
    int result;
  };
  // Two steps back from 2 end at 0, so greyed row 1 is a stop and is not skipped. The last two
  // rows wrap: 5 forward to 0, and 0 back to 5.
  const Case cases[] = {{2, {true}, 3}, {2, {false, false}, 0}, {5, {true}, 0}, {0, {false}, 5}};
  for (const Case& c : cases) {
    pvx_test::DialogDriver driver;
    int greys = 0, rows = 0;
    // Capturing by reference works because the callback runs inside ShowWindowSwitcher, while
    // these locals still exist.
    driver.Then([&](wxDialog* d) {
      auto* list = XRCCTRL(*d, "list", wxSwitchWindowListCtrl);
      rows = list->GetItemCount();
      for (int i = 0; i < rows; ++i) greys += list->OnGetItemAttr(i) != nullptr;
      for (bool forward : c.moves) Navigate(d, forward);
      // Closing counts as accepting: the call returns true and index holds the row reached.
      d->Close();
    });
    int index = c.start;
    ASSERT_TRUE(ShowWindowSwitcher(nullptr, index, entries));
    EXPECT_EQ(index, c.result) << c.start;
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(greys, 2);
  }
}

TEST(WindowSwitcher, EmptyListSize) {
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc")));
  SwitchWindowArray entries;
  pvx_test::DialogDriver driver;
  wxSize size;
  driver.Then([&](wxDialog* d) {
    // Measured while the dialog is open, since the list is not available after the call returns.
    size = XRCCTRL(*d, "list", wxSwitchWindowListCtrl)->GetMinSize();
    d->Close();
  });
  int index = -1;
  ASSERT_TRUE(ShowWindowSwitcher(nullptr, index, entries));
  EXPECT_EQ(size, wxSize(104, 0));
  EXPECT_EQ(index, -1);
}

TEST(SmallControls, BytesUnits) {
  wxFrame frame(nullptr, wxID_ANY, "f");
  auto* combo = new CBytesComboBox;
  combo->Create(&frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
  combo->FillUnits();
  struct Case {
    double value;
    int unit;
    double shown;
  };
  const double K = 1024;
  const Case cases[] = {
      {1536, 1, 1.5}, {1023, 0, 1023}, {3 * K * K * K, 3, 3}, {2048 * K * K * K * K, 4, 2048}};
  for (const Case& c : cases) {
    // SelectUnit rewrites its argument to the number shown, so it works on a copy: 1536 becomes
    // 1.5 in unit 1, while 1023 stays in unit 0. The last row stays at 2048 in unit 4 instead of
    // moving to a larger unit.
    double value = c.value;
    EXPECT_TRUE(combo->SelectUnit(false, value));
    EXPECT_EQ(combo->GetSelection(), c.unit) << c.value;
    EXPECT_DOUBLE_EQ(value, c.shown) << c.value;
  }
  combo->SetSelection(2);
  // The unit index is the power of 1024: 2 * 1024 * 1024 = 2097152.
  EXPECT_DOUBLE_EQ(combo->ToBytes(2), 2097152);
}

// The range ends just before the extension, so "report.txt" gives 0 to 6. In the second path the
// dot belongs to a folder and is ignored: the name starts after the last slash at 5 and runs to
// the end, 5 + 8 = 13.
TEST(SmallControls, BaseNameRange) {
  long from = 0, to = 0;
  GetBaseNameRange("report.txt", &from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 6);
  GetBaseNameRange("/a.b/Makefile", &from, &to);
  EXPECT_EQ(from, 5);
  EXPECT_EQ(to, 13);
}

}  // namespace
