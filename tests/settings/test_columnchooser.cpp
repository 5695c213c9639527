// The column chooser: the name field heads the chosen fields after every
// transfer, whatever the user did, and its dialog applies the choice on OK
// and Apply only.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/listbox.h>

#include <vector>

#include "helpers/wx_test_app.h"
#include "settings/columnchooser.h"
#include "settings_fixture.h"

PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

class ColumnChooser : public SettingsTest {};

wxArrayInt Ids(std::vector<int> ids) {
  wxArrayInt result;
  for (int id : ids) result.Add(id);
  return result;
}

std::vector<int> Vec(const wxArrayInt& ids) { return std::vector<int>(ids.begin(), ids.end()); }

std::vector<wxString> Rows(wxWindow* panel, const char* name) {
  auto* list = dynamic_cast<wxListBox*>(panel->FindWindow(name));
  std::vector<wxString> rows;
  if (list)
    for (unsigned i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(i));
  return rows;
}

ColumnChoice Fields(const std::vector<int>& chosen) {
  ColumnChoice choice;
  for (const char* name : {"Name", "Size", "Created", "Modified", "Attr", "Type"})
    choice.names.Add(name);
  choice.chosen = Ids(chosen);
  choice.defaults = Ids({0, 1, 3});
  return choice;
}

TEST_F(ColumnChooser, TheFirstFieldHeadsTheChoiceAfterATransfer) {
  struct Case {
    std::vector<int> chosen, expected;
  } cases[] = {{{3, 0, 5}, {0, 3, 5}}, {{3, 5}, {0, 3, 5}}, {{0, 3}, {0, 3}}, {{}, {0}}};
  auto* frame = new wxFrame(nullptr, wxID_ANY, "columns");
  for (const Case& c : cases) {
    ColumnChoice choice = Fields(c.chosen);
    auto* panel = new CAddRemovePanelImpl(frame);
    ASSERT_TRUE(panel->GetSizer() != nullptr) << "panel_addremove did not load";
    panel->Fill(choice.names, choice.chosen, &choice.defaults);
    ASSERT_TRUE(panel->TransferDataFromWindow());
    EXPECT_EQ(Vec(panel->GetChosen()), c.expected);
    panel->Destroy();
  }
  frame->Destroy();
}

// Through the dialog as the panes' "Column Setup..." opens it: Remove All
// then OK leaves the name alone; Apply applies at once and Cancel afterwards
// keeps it; Cancel alone applies nothing.
TEST_F(ColumnChooser, DialogAppliesOnOkAndApplyOnly) {
  std::vector<std::vector<int>> applied;
  auto run = [&](std::vector<int> chosen, const std::function<void(wxDialog*)>& action) {
    ColumnChoice choice = Fields(chosen);
    choice.apply = [&](const wxArrayInt& ids) { applied.push_back(Vec(ids)); };
    pvx_test::DialogDriver driver;
    driver.Then(action);
    ShowColumnsDialog(nullptr, choice);
    EXPECT_EQ(driver.shown, 1);
  };

  run({3, 1}, [](wxDialog* dialog) {
    auto* columns = dynamic_cast<CAddRemoveDialog*>(dialog);
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Columns");
    EXPECT_FALSE(columns->GetChooser()->FindWindow("title")->IsShown());
    EXPECT_EQ(Rows(dialog, "list1"), (std::vector<wxString>{"Modified", "Size"}));
    ClickId(dialog, wxID_NOTOALL);
    EXPECT_TRUE(Rows(dialog, "list1").empty());
    ClickId(dialog, wxID_OK);
  });
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], (std::vector<int>{0}));

  applied.clear();
  run({0, 4}, [&](wxDialog* dialog) {
    ClickId(dialog, wxID_DEFAULT);
    ClickId(dialog, wxID_APPLY);
    EXPECT_TRUE(dialog->IsModal());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], (std::vector<int>{0, 1, 3}));
    // The lists show what was applied, the name first.
    EXPECT_EQ(Rows(dialog, "list1"), (std::vector<wxString>{"Name", "Size", "Modified"}));
    ClickId(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(applied.size(), 1u);

  applied.clear();
  run({0, 4}, [](wxDialog* dialog) {
    ClickId(dialog, wxID_YESTOALL);
    ClickId(dialog, wxID_CANCEL);
  });
  EXPECT_TRUE(applied.empty());
}

// The chosen field moved up and down, with the name put back in front.
TEST_F(ColumnChooser, OrderChangesSurviveAndTheNameReturnsToTheFront) {
  std::vector<int> applied;
  ColumnChoice choice = Fields({1, 0, 3});
  choice.apply = [&](const wxArrayInt& ids) { applied = Vec(ids); };
  pvx_test::DialogDriver driver;
  driver.Then([](wxDialog* dialog) {
    auto* chosen = dynamic_cast<wxListBox*>(dialog->FindWindow("list1"));
    ASSERT_NE(chosen, nullptr);
    chosen->SetSelection(2);  // "Modified"
    ClickId(dialog, wxID_UP);
    ClickId(dialog, wxID_UP);
    EXPECT_EQ(Rows(dialog, "list1"), (std::vector<wxString>{"Modified", "Size", "Name"}));
    ClickId(dialog, wxID_OK);
  });
  ShowColumnsDialog(nullptr, choice);
  EXPECT_EQ(applied, (std::vector<int>{0, 3, 1}));
}

}  // namespace
