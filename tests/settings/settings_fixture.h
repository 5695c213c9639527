// The options dialog in a test: the program's XRC resources, a module with
// an options record and a settings file of the test's own, and helpers that
// reach the dialog's pages and controls as a user's clicks would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/xrc/xmlres.h>

#include "core/module.h"
#include "core/options.h"
#include "core/optionsio.h"
#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/helpersinit.h"
#include "settings/register.h"
#include "settings/setupdialog.h"

namespace settings_test {

class SettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Opens the options dialog as the Preferences command does and runs the
  // actions on it in turn (each from the dialog's own event loop).
  void RunOptions(const std::function<void(COrviskSetupDialog*)>& action);
  // The settings file read afresh, as a restart would.
  wxFileConfig* Reload();
  std::string SettingsPath() const { return dir_.file("settings.ini"); }

  // The texts of the message boxes shown during the last RunOptions.
  std::vector<wxString> messages_;
  pvx_test::TempDir dir_;
  wxOrviskModule* module_ = nullptr;
  wxFileConfig* config_ = nullptr;
  wxFileConfig* reloaded_ = nullptr;
};

// Simulated user actions: they send the control's own event, so the page's
// handlers run as for a click.
void SelectCombo(wxWindow* page, const char* name, int index);
void ToggleCheckList(wxWindow* page, const char* name, int item, bool check);
void SetText(wxWindow* page, const char* name, const wxString& text);
void Click(wxWindow* window, const char* name);
void ClickId(wxWindow* window, int id);
void ClickCheckBox(wxWindow* page, const char* name, bool value);
bool IsEnabledNow(wxWindow* dialog, int id);
// Selects the page in the tree as a click on its entry does; the page.
wxWindow* ShowPage(COrviskSetupDialog* dialog, int index);

}  // namespace settings_test
