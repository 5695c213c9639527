/*
 * Runs the options dialog for tests and works its controls as a user would. The suite registers
 * the handlers and loads the dialog resources once; each test then gets a new module with a config
 * on the settings file. RunOptions opens the dialog and hands it to the test's action, which uses
 * the free helpers to change controls and send their events. Reload then shows what has reached
 * the file.
 */
#include "settings_fixture.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "core/services.h"
#include "support/program_xrc.h"
#include "support/source_tree.h"

namespace settings_test {

void SettingsTest::SetUpTestSuite() {
  // Static, so it is made once, before the registrations, and lasts until the program ends.
  static pvx_test::PrivateHome home;
  RegisterHelperClasses();
  RegisterSettings();
  wxXmlResource::Get()->InitAllHandlers();
  Service<CSettingsServices>().RegisterXmlHandlers();
  ASSERT_EQ("", pvx_test::LoadProgramXrc({"panels", "dialogs", "settings"}));
}

void SettingsTest::SetUp() {
  g_lastSetupPage = 0;
  module_ = new wxOrviskModule;
  module_->m_options = new COptions;
  config_ =
      new wxFileConfig(wxString(), wxString(), SettingsPath(), wxString(), wxCONFIG_USE_LOCAL_FILE);
  module_->SetConfig(CONFIG_STORE_INI, config_);
}

void SettingsTest::TearDown() {
  // The fixture made this config in Reload and so deletes it itself.
  delete reloaded_;
  reloaded_ = nullptr;
  module_->SetConfig(CONFIG_STORE_INI, nullptr);
  config_ = nullptr;
  delete module_;
}

void SettingsTest::RunOptions(const std::function<void(COrviskSetupDialog*)>& action) {
  pvx_test::DialogDriver driver;
  // Shows that the action was reached; without it a dialog that never opened would skip the
  // action's checks unnoticed.
  bool ran = false;
  driver.Then([&](wxDialog* dialog) {
    auto* setup = dynamic_cast<COrviskSetupDialog*>(dialog);
    ASSERT_NE(setup, nullptr);
    ran = true;
    action(setup);
    // The action may have closed the dialog already, for example with its OK button, so it is
    // ended only if still modal.
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  });
  OpenOptionsDialog(nullptr, nullptr);
  EXPECT_TRUE(ran);
  messages_ = driver.messages;
}

// Reads the file afresh, so changes that config_ has not flushed are not seen. Each call deletes
// the config returned by the one before.
wxFileConfig* SettingsTest::Reload() {
  delete reloaded_;
  reloaded_ =
      new wxFileConfig(wxString(), wxString(), SettingsPath(), wxString(), wxCONFIG_USE_LOCAL_FILE);
  return reloaded_;
}

void SelectCombo(wxWindow* page, const char* name, int index) {
  auto* combo = dynamic_cast<wxComboBox*>(page->FindWindow(name));
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_NE(combo, nullptr) << name;
  combo->SetSelection(index);
  // SetSelection sends no event by itself, so the page's handlers would not hear of the change
  // without this one.
  wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
  event.SetEventObject(combo);
  event.SetInt(index);
  combo->GetEventHandler()->ProcessEvent(event);
}

void ToggleCheckList(wxWindow* page, const char* name, int item, bool check) {
  auto* list = dynamic_cast<wxCheckListBox*>(page->FindWindow(name));
  ASSERT_NE(list, nullptr) << name;
  list->Check(item, check);
  wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
  event.SetEventObject(list);
  event.SetInt(item);
  list->GetEventHandler()->ProcessEvent(event);
}

void SetText(wxWindow* page, const char* name, const wxString& text) {
  auto* field = dynamic_cast<wxTextCtrl*>(page->FindWindow(name));
  ASSERT_NE(field, nullptr) << name;
  field->SetValue(text);  // sends the text event as typing does
}

void Click(wxWindow* window, const char* name) {
  wxWindow* button = window->FindWindow(name);
  ASSERT_NE(button, nullptr) << name;
  // The search starts again by id, so the id must be unique under window or another control may be
  // found.
  ClickId(window, button->GetId());
}

void ClickId(wxWindow* window, int id) {
  auto* button = dynamic_cast<wxButton*>(window->FindWindow(id));
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

void ClickCheckBox(wxWindow* page, const char* name, bool value) {
  auto* box = dynamic_cast<wxCheckBox*>(page->FindWindow(name));
  ASSERT_NE(box, nullptr) << name;
  box->SetValue(value);
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(value);
  box->GetEventHandler()->ProcessEvent(event);
}

bool IsEnabledNow(wxWindow* dialog, int id) {
  wxWindow* window = dialog->FindWindow(id);
  if (!window) return false;
  // Runs the update handlers now instead of at the next idle time, so the answer reflects the
  // latest changes.
  window->UpdateWindowUI();
  return window->IsEnabled();
}

wxWindow* ShowPage(COrviskSetupDialog* dialog, int index) {
  CTreebook* book = dialog->GetTreebook();
  book->SetSelection(index);
  return book->GetPage(index);
}

}  // namespace settings_test
