// The password dialog: five wrong answers end it, four and the right one
// pass; a mismatch of the two fields is no wrong answer; without an expected
// password any text passes; the title falls back to "Enter password"; the
// switch shows both fields.
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "fileops/password.h"
#include "filesystem/fs_test_util.h"
#include "helpers/dialog_driver.h"
#include "helpers/menuutil.h"
#include "helpers/wx_test_app.h"
#include "support/source_tree.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

class PasswordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static pvx_test::PrivateHome home;
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/dialogs.xrc"));
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/fileops.xrc")));
  }
};

wxTextCtrl* Field(wxDialog* dialog, const char* name) {
  return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(name));
}

// Types the texts and presses OK, as often as asked; the error boxes of the
// refusals are answered by the driver (they are the program's own message
// boxes, so each takes one action: OK).
struct Typing {
  wxString first, second;
};

void Drive(DialogDriver& driver, std::vector<Typing> rounds, std::vector<wxString>* seen) {
  driver.Then([rounds, seen](wxDialog* dialog) {
    if (seen) seen->push_back(dialog->GetTitle());
    for (const Typing& t : rounds) {
      if (!dialog->IsModal()) return;
      Field(dialog, "edit0")->ChangeValue(t.first);
      if (wxTextCtrl* second = Field(dialog, "edit1")) second->ChangeValue(t.second);
      pvx_test::PressButton(dialog, wxID_OK);
    }
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  });
}

TEST_F(PasswordTest, FifthWrongAnswerEndsTheDialogFourThenTheRightOnePass) {
  struct Case {
    const char* what;
    int wrong;
    bool right;
    bool accepted;
  } cases[] = {{"four wrong, then right", 4, true, true}, {"five wrong", 5, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogDriver driver;
    std::vector<Typing> rounds(static_cast<size_t>(c.wrong), Typing{"nope", ""});
    if (c.right) rounds.push_back({"open sesame", ""});
    Drive(driver, rounds, nullptr);
    // Each refusal shows "Bad password" in a message box of its own.
    for (int i = 0; i < c.wrong; ++i) driver.Then([](wxDialog* box) { box->EndModal(wxID_OK); });
    wxString password;
    bool ok = PromptPassword(nullptr, password, false, "Archive", "open sesame", nullptr, nullptr);
    EXPECT_EQ(ok, c.accepted);
    EXPECT_EQ(password, c.accepted ? "open sesame" : "");
  }
}

TEST_F(PasswordTest, MismatchIsNoWrongAnswerAndAnyTextPassesWithoutExpectation) {
  DialogDriver driver;
  std::vector<wxString> titles;
  // Five mismatches, then two equal texts: accepted, since the mismatches
  // are not counted and nothing is expected.
  std::vector<Typing> rounds(5, Typing{"one", "two"});
  rounds.push_back({"same", "same"});
  Drive(driver, rounds, &titles);
  for (int i = 0; i < 5; ++i) driver.Then([](wxDialog* box) { box->EndModal(wxID_OK); });
  wxString password;
  EXPECT_TRUE(PromptPassword(nullptr, password, true, wxString(), wxString(), nullptr, nullptr));
  EXPECT_EQ(password, "same");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Enter password");
}

TEST_F(PasswordTest, ShowPasswordUnmasksBothFields) {
  DialogDriver driver;
  bool shown0 = false, shown1 = false;
  driver.Then([&](wxDialog* dialog) {
    auto* check = dynamic_cast<wxCheckBox*>(dialog->FindWindow("password_check"));
    ASSERT_NE(check, nullptr);
    check->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetInt(1);
    event.SetEventObject(check);
    check->GetEventHandler()->ProcessEvent(event);
    shown0 = IsTextVisible(Field(dialog, "edit0"));
    shown1 = IsTextVisible(Field(dialog, "edit1"));
    dialog->EndModal(wxID_CANCEL);
  });
  wxString password;
  EXPECT_FALSE(PromptPassword(nullptr, password, true, "t", wxString(), nullptr, nullptr));
  EXPECT_TRUE(shown0);
  EXPECT_TRUE(shown1);
}

}  // namespace
