// The options dialog as the Preferences command opens it: its tree of
// pages, Apply that takes only changed pages and disables itself, Cancel
// after Apply, OK without changes, the remembered page, and the general and
// display pages' values through a restart.
#include <gtest/gtest.h>

#include <wx/checklst.h>
#include <wx/treectrl.h>

#include "core/shortcuts.h"
#include "helpers/wx_test_app.h"
#include "settings/configpages.h"
#include "settings_fixture.h"

// Opens the options dialog through RunOptions, whose callback plays the user while the dialog is
// modal, and checks the outcome once it has closed. Outcomes are looked for in up to three places:
// the live record module_->m_options, a fresh record loaded from the reloaded settings, and the
// presence of the settings file. A test that expects nothing to be saved therefore must not save
// anything itself first. The startup mode and full screen conversions are also called directly
// with tables or bit values.
PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

class SetupDialog : public SettingsTest {};

// Fills a new record from the given config and drops the module state, so the live record can
// neither supply nor hide a value. Callers pass Reload() to see what was really stored.
COptions LoadedAfterRestart(wxConfigBase* config) {
  COptions loaded;
  OptionsModuleState state;
  LoadOptions(config, loaded, state);
  return loaded;
}

TEST_F(SetupDialog, ApplyTakesTheChangedPageSavesAndDisablesItself) {
  // Both start values are the opposite of what the callback chooses; otherwise the pages would not
  // count as changed and Cancel would have nothing to drop.
  module_->m_options->words[OPT_TIME_TODAY_YESTERDAY] = 1;
  module_->m_options->words[OPT_FOLDER_BOLD] = 0;
  RunOptions([&](COrviskSetupDialog* dialog) {
    CTreebook* book = dialog->GetTreebook();
    ASSERT_GE(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPageText(SETUP_PAGE_GENERAL), "Settings");
    EXPECT_EQ(book->GetPageText(SETUP_PAGE_DISPLAY), "Display");
    EXPECT_FALSE(IsEnabledNow(dialog, wxID_APPLY));

    wxWindow* general = ShowPage(dialog, SETUP_PAGE_GENERAL);
    // Row and stored word run opposite ways here: row 1 ends up as 0 in OPT_TIME_TODAY_YESTERDAY.
    SelectCombo(general, "combo_date", 1);  // "Date"
    EXPECT_EQ(book->GetPageText(SETUP_PAGE_GENERAL), "Settings [*]");
    EXPECT_TRUE(IsEnabledNow(dialog, wxID_APPLY));
    // Before Apply the live record is untouched.
    EXPECT_EQ(module_->m_options->Word(OPT_TIME_TODAY_YESTERDAY), 1);

    ClickId(dialog, wxID_APPLY);
    // Apply must leave the dialog running, since the steps below go on using it.
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_EQ(module_->m_options->Word(OPT_TIME_TODAY_YESTERDAY), 0);
    EXPECT_EQ(book->GetPageText(SETUP_PAGE_GENERAL), "Settings");
    EXPECT_FALSE(IsEnabledNow(dialog, wxID_APPLY));
    // Saved at once: a restart reads the new value.
    EXPECT_EQ(LoadedAfterRestart(Reload()).Word(OPT_TIME_TODAY_YESTERDAY), 0);

    // A later change of another page, then Cancel: the applied value stays,
    // the unapplied one is dropped.
    ToggleCheckList(ShowPage(dialog, SETUP_PAGE_DISPLAY), "check2", 2, true);  // bold folders
    EXPECT_EQ(book->GetPageText(SETUP_PAGE_DISPLAY), "Display [*]");
    ClickId(dialog, wxID_CANCEL);
  });
  // Checked after the dialog is gone: the date word keeps the applied 0, and the bold word is
  // still 0 both live and in the store.
  EXPECT_EQ(module_->m_options->Word(OPT_TIME_TODAY_YESTERDAY), 0);
  EXPECT_EQ(module_->m_options->Word(OPT_FOLDER_BOLD), 0);
  EXPECT_EQ(LoadedAfterRestart(Reload()).Word(OPT_FOLDER_BOLD), 0);
}

TEST_F(SetupDialog, OkWithoutChangesWritesNothing) {
  RunOptions([&](COrviskSetupDialog* dialog) { ClickId(dialog, wxID_OK); });
  EXPECT_FALSE(pvx_test::exists(SettingsPath()));
}

TEST_F(SetupDialog, OkAppliesAndTheDialogOpensOnTheLastPage) {
  RunOptions([&](COrviskSetupDialog* dialog) {
    ToggleCheckList(ShowPage(dialog, SETUP_PAGE_DISPLAY), "check2", 0, true);  // upper case
    ClickId(dialog, wxID_OK);
  });
  EXPECT_EQ(module_->m_options->Word(OPT_FOLDER_UPCASE), 1);
  EXPECT_EQ(LoadedAfterRestart(Reload()).Word(OPT_FOLDER_UPCASE), 1);
  // The page index is kept in a global that outlives the dialog, which is how the second
  // RunOptions can start on it.
  EXPECT_EQ(g_lastSetupPage, SETUP_PAGE_DISPLAY);
  RunOptions([&](COrviskSetupDialog* dialog) {
    EXPECT_EQ(dialog->GetTreebook()->GetSelection(), SETUP_PAGE_DISPLAY);
  });
}

TEST_F(SetupDialog, EscapeKeyAndCloseBoxDiscard) {
  // Pass 0 sends Escape, pass 1 closes the window; the failure text carries the pass number. Both
  // must end the modal loop before the callback returns.
  for (int way = 0; way < 2; ++way) {
    RunOptions([&](COrviskSetupDialog* dialog) {
      ToggleCheckList(ShowPage(dialog, SETUP_PAGE_DISPLAY), "check2", 1, true);
      if (way == 0) {
        pvx_test::SendCharHook(dialog, WXK_ESCAPE);
      } else {
        dialog->Close();
      }
      EXPECT_FALSE(dialog->IsModal()) << way;
    });
    EXPECT_EQ(module_->m_options->Word(OPT_FOLDER_BRACKETS), 0) << way;
  }
  EXPECT_FALSE(pvx_test::exists(SettingsPath()));
}

// Most rows are stored under their own number, but combo_folder is reversed: row 1 becomes
// OPT_TIME_FOLDER_CREATE 0. Only the reloaded record is examined, so a value that merely reached
// the live record would fail.
TEST_F(SetupDialog, GeneralPageValuesSurviveARestart) {
  RunOptions([&](COrviskSetupDialog* dialog) {
    wxWindow* general = ShowPage(dialog, SETUP_PAGE_GENERAL);
    SelectCombo(general, "combo2", 3);             // search: Ctrl+Alt
    SelectCombo(general, "combo_select", 0);       // files only
    ToggleCheckList(general, "check0", 1, true);   // USB inserted
    ToggleCheckList(general, "check1", 4, false);  // confirm delete
    SelectCombo(general, "combo_utc", 1);
    SelectCombo(general, "combo_folder", 1);
    SelectCombo(general, "combo1", 2);  // right: select
    ClickId(dialog, wxID_OK);
  });
  const COptions after = LoadedAfterRestart(Reload());
  EXPECT_EQ(after.searchMode, 3);
  EXPECT_EQ(after.Word(OPT_FOLDER_SELECT), 0);
  EXPECT_EQ(after.Word(OPT_DEVCHG_USB), 1);
  EXPECT_EQ(after.Word(OPT_CONFIRM_DELETE), 0);
  EXPECT_EQ(after.Word(OPT_TIME_UTC), 1);
  EXPECT_EQ(after.Word(OPT_TIME_FOLDER_CREATE), 0);
  EXPECT_EQ(after.mouseRight, 2);
}

TEST_F(SetupDialog, DisplayPageFullScreenAndSizeColumn) {
  module_->m_options->fullScreenStyle = 8;  // no border: shown as all four on
  // The test never touches the date setting, yet OK turns 5 into 3, because the page can show 5
  // only as "Formatted".
  module_->m_options->dateStyle = 5;
  RunOptions([&](COrviskSetupDialog* dialog) {
    wxWindow* display = ShowPage(dialog, SETUP_PAGE_DISPLAY);
    auto* full = dynamic_cast<wxCheckListBox*>(display->FindWindow("check1"));
    for (unsigned i = 0; i < 4; ++i) EXPECT_TRUE(full->IsChecked(i)) << i;
    auto* main = dynamic_cast<wxCheckListBox*>(display->FindWindow("check5"));
    EXPECT_EQ(main->GetString(1), "Escape closes");
    // With all four boxes ticked, clearing box 2 leaves just the bit 4, and the initial 8 is gone.
    ToggleCheckList(display, "check1", 2, false);  // no status bar
    ClickId(dialog, wxID_OK);
  });
  EXPECT_EQ(module_->m_options->fullScreenStyle, 4);
  EXPECT_EQ(module_->m_options->dateStyle, 3);  // "Formatted" groups by 3
}

// A missing entry is mode 0 whatever the rest says. The --TRAY argument outranks the show value: 7
// gives 1 with it and 2 without it. Otherwise 2, 7 and 11 give 2, 3 gives 4, and other values such
// as 5 or -1 give 3.
TEST_F(SetupDialog, StartupModeOfTheAutostartEntry) {
  struct Case {
    bool exists;
    const char* arguments;
    int show;
    int mode;
  } cases[] = {
      {false, "", 5, 0}, {true, "--TRAY", 7, 1}, {true, "", 3, 4},  {true, "", 7, 2},
      {true, "", 2, 2},  {true, "", 11, 2},      {true, "x", 5, 3}, {true, "", -1, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartupModeOfShortcut(c.exists, c.arguments, c.show), c.mode)
        << c.arguments << c.show;

  // Choosing "Run maximized" and applying writes the autostart entry.
  RunOptions([&](COrviskSetupDialog* dialog) {
    SelectCombo(ShowPage(dialog, SETUP_PAGE_GENERAL), "combo0", 4);
    ClickId(dialog, wxID_APPLY);
  });
  EXPECT_EQ(ReadStartupMode(), 4);
  // A second dialog has to find row 4 from the stored entry; choosing row 0 then brings the mode
  // back to that of a missing entry.
  RunOptions([&](COrviskSetupDialog* dialog) {
    wxWindow* general = ShowPage(dialog, SETUP_PAGE_GENERAL);
    EXPECT_EQ(dynamic_cast<wxComboBox*>(general->FindWindow("combo0"))->GetSelection(), 4);
    SelectCombo(general, "combo0", 0);
    ClickId(dialog, wxID_OK);
  });
  EXPECT_EQ(ReadStartupMode(), 0);
}

TEST(FullScreenStyle, ChecksRoundTrip) {
  std::vector<bool> checks;
  // A set bit means an unticked box: 1 clears box 0 and 16 clears box 3, and the way back adds up
  // to 17.
  FullScreenStyleToChecks(1 | 16, checks);
  EXPECT_EQ(checks, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(ChecksToFullScreenStyle(checks), 17);
  // No box stands for 8, so all four are ticked and the way back yields 0; the round trip is not
  // exact for that bit.
  FullScreenStyleToChecks(8, checks);
  EXPECT_EQ(ChecksToFullScreenStyle(checks), 0);
}

}  // namespace
