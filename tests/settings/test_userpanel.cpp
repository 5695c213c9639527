// The user menu's list: the options dialog's page shows and edits the
// settings' own menu (every text, "|" included, survives OK and a restart),
// the entry editor's checks, title and placeholders, and the user-menu dialog
// over a file (a missing file starts empty and OK creates it; a double click
// runs the entry, closes the dialog and keeps the new selection).
#include <gtest/gtest.h>

#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "core/services.h"
#include "core/usermenu.h"
#include "helpers/wx_test_app.h"
#include "settings/userpanel.h"
#include "settings_fixture.h"

// Plays the user with a DialogDriver: steps are queued before the call that opens a dialog, and
// each step is handed the next dialog to appear. The opening call returns once the dialog has
// closed, and the tests then load the menu again from the config or the file to see what was kept.
// The entry editor is instead created without being shown and is fed values and events directly.
// For running an entry, a recording CToolServices takes the place of the real one.
PVX_WX_TEST_APP();

namespace {

using namespace settings_test;

class UserPanel : public SettingsTest {
 protected:
  // The program has to exist on disk, because the entry editor refuses a file that is not there.
  void SetUp() override {
    SettingsTest::SetUp();
    program_ = dir_.file("tool.sh");
    pvx_test::write_file(program_, "#!/bin/sh\n");
  }
  std::string program_;
};

// Gives null if no child has the name or it is not a text control. In the entry editor edit0 is
// the file, edit1 the folder, edit2 the parameters and edit3 the title.
wxTextCtrl* Field(wxWindow* window, const char* name) {
  return dynamic_cast<wxTextCtrl*>(window->FindWindow(name));
}

UserMenuItem Entry(const wxString& name, const wxString& file, const wxString& parm) {
  UserMenuItem item;
  item.name = name;
  item.file = file;
  item.parm = parm;
  return item;
}

TEST_F(UserPanel, OptionsPageEditsTheSettingsMenu) {
  ASSERT_TRUE(SaveUserMenu(config_, {Entry("Grep", "/usr/bin/grep", "-E \"a|b\"")}, 0));
  pvx_test::DialogDriver driver;
  driver.Then([&](wxDialog* dialog) {
    auto* setup = dynamic_cast<COrviskSetupDialog*>(dialog);
    ASSERT_NE(setup, nullptr);
    auto* page = dynamic_cast<CUserPanel*>(ShowPage(setup, SETUP_PAGE_USER_MENU));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(setup->GetTreebook()->GetPageText(SETUP_PAGE_USER_MENU), "User menu");
    ASSERT_EQ(page->GetRowCount(), 1);
    EXPECT_EQ(page->GetList()->GetItemText(0), "Grep");
    // Adding opens the entry editor inside this click, so the second queued step runs before the
    // click returns; only then can the row count be 2.
    ClickId(page, wxID_ADD);
    ASSERT_EQ(page->GetRowCount(), 2);
    // No title: the entry is listed under its file.
    EXPECT_EQ(page->GetList()->GetItemText(1), wxString::FromUTF8(program_));
    ClickId(dialog, wxID_OK);
  });
  driver.Then([&](wxDialog* edit) {
    Field(edit, "edit0")->SetValue(wxString::FromUTF8(program_));
    Field(edit, "edit2")->SetValue("x | y");
    pvx_test::PressButton(edit, wxID_OK);
  });
  OpenOptionsDialog(nullptr, nullptr);
  // Counts the options dialog and the entry editor, so a step that never ran would show here.
  EXPECT_EQ(driver.shown, 2);

  UserMenuArray read;
  ASSERT_TRUE(LoadUserMenu(Reload(), read, nullptr));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].parm, "-E \"a|b\"");
  EXPECT_EQ(read[1].name, "");
  EXPECT_EQ(read[1].file, wxString::FromUTF8(program_));
  EXPECT_EQ(read[1].parm, "x | y");
}

TEST_F(UserPanel, EntryEditorChecksFillsTheTitleAndInsertsPlaceholders) {
  CUserItemDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  CUserEditPanel* panel = dialog.GetEditPanel();
  // The file is required and must exist; the folder may be empty, but one that is given must exist
  // too.
  struct Case {
    std::string file, folder;
    bool ok;
  } cases[] = {{"", "", false},
               {dir_.file("missing"), "", false},
               {program_, dir_.file("no-folder"), false},
               {program_, "", true},
               {program_, dir_.path(), true}};
  for (const Case& c : cases) {
    // A new driver for each case keeps its messages apart, so a refusal must bring its own message
    // and an accepted entry none.
    pvx_test::DialogDriver messages;
    Field(panel, "edit0")->SetValue(wxString::FromUTF8(c.file));
    Field(panel, "edit1")->SetValue(wxString::FromUTF8(c.folder));
    EXPECT_EQ(dialog.TransferDataFromWindow(), c.ok) << c.file << " " << c.folder;
    EXPECT_EQ(messages.messages.empty(), c.ok) << c.file << " " << c.folder;
  }

  // A picked program names an empty title; a typed title stays.
  auto pick = [&](const std::string& path) {
    wxWindow* button = panel->FindWindow("pick0");
    // The event is built by hand and carries the path itself, so no file chooser has to open.
    wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, button, button->GetId(),
                               wxString::FromUTF8(path));
    button->GetEventHandler()->ProcessEvent(event);
  };
  Field(panel, "edit3")->SetValue("");
  // This file is never created: the title comes from the path's text alone, and only the last
  // extension is cut off.
  pick(dir_.file("report.tool.sh"));
  EXPECT_EQ(Field(panel, "edit3")->GetValue(), "report.tool");
  Field(panel, "edit3")->SetValue("Mine");
  pick(program_);
  EXPECT_EQ(Field(panel, "edit3")->GetValue(), "Mine");

  // The placeholder menu's choices go in at the caret.
  wxTextCtrl* parm = Field(panel, "edit2");
  parm->SetValue("-a  -b");
  // Position 3 lies between the two blanks. The first choice must leave the caret behind its own
  // text, or the second would not land after <folder>.
  parm->SetInsertionPoint(3);
  for (int which : {0, 1}) {
    wxCommandEvent chosen(wxEVT_MENU, which);
    panel->GetEventHandler()->ProcessEvent(chosen);
  }
  EXPECT_EQ(parm->GetValue(), "-a <folder><selection> -b");
  dialog.Destroy();
}

TEST_F(UserPanel, DialogOverAMissingFileCreatesItAndRunClosesIt) {
  const std::string file = dir_.file("usermenu.xml");
  // Records what the dialog hands over and reports success without starting anything.
  struct Tools : CToolServices {
    wxArrayString ran;
    wxString folder, selection;
    bool RunUserMenuEntry(wxWindow*, const wxArrayString& fields,
                          const UserMenuContext& context) override {
      ran = fields;
      folder = context.folder;
      selection = context.selection;
      return true;
    }
  } tools;
  // Declared after tools, so the registration ends before the object it points to is destroyed.
  ScopedService<CToolServices> installed(&tools);

  {
    pvx_test::DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* user = dynamic_cast<CUserDialog*>(dialog);
      ASSERT_NE(user, nullptr);
      EXPECT_EQ(user->GetUserPage()->GetRowCount(), 0);
      // The title holds characters that XML must escape, and has to read back unchanged below.
      user->GetUserPage()->AddProgram(wxString::FromUTF8(program_), "A & \"B\" <c>");
      user->GetUserPage()->AddProgram("/bin/true");
      ClickId(dialog, wxID_OK);
    });
    EXPECT_TRUE(Service<CSettingsServices>().ShowUserMenu(nullptr, wxString::FromUTF8(file),
                                                          UserMenuContext{"/srv", "x.txt"}));
  }
  const std::string text = pvx_test::read_file(file);
  // The selection counts from 0, and the entry added last is the selected one, hence 1. An empty
  // folder is left out of the file rather than written as an empty attribute.
  EXPECT_NE(text.find("<usermenu version=\"1.0\" selection=\"1\">"), std::string::npos) << text;
  EXPECT_EQ(text.find("folder=\"\""), std::string::npos) << text;
  UserMenuArray read;
  ASSERT_TRUE(LoadUserMenuFile(file, read, nullptr));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "A & \"B\" <c>");

  // A double click on the first entry runs it and saves the selection.
  {
    pvx_test::DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      auto* user = dynamic_cast<CUserDialog*>(dialog);
      ASSERT_NE(user, nullptr);
      ASSERT_EQ(user->GetUserPage()->GetRowCount(), 2);
      CListPanelCtrl* list = user->GetUserPage()->GetList();
      // Moves away from the saved row 1, so that the 0 read at the end proves the new selection
      // was written.
      user->GetUserPage()->SelectRow(0);
      wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
      activated.SetEventObject(list);
      // No button is pressed in this step; running the entry has to close the dialog by itself.
      list->GetEventHandler()->ProcessEvent(activated);
    });
    EXPECT_TRUE(Service<CSettingsServices>().ShowUserMenu(nullptr, wxString::FromUTF8(file),
                                                          UserMenuContext{"/srv", "x.txt"}));
  }
  ASSERT_EQ(tools.ran.size(), 4u);
  EXPECT_EQ(tools.ran[1], wxString::FromUTF8(program_));
  // The entry runs for the pane the dialog was opened from.
  EXPECT_EQ(tools.folder, "/srv");
  EXPECT_EQ(tools.selection, "x.txt");
  // Starts at a value that is no row, so the final check passes only if the loader sets it.
  int selection = -1;
  read.clear();
  ASSERT_TRUE(LoadUserMenuFile(file, read, &selection));
  EXPECT_EQ(selection, 0);
}

}  // namespace
