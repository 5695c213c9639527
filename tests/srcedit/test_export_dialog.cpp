// The export dialog as the export command opens it, driven with the keyboard: the document's
// name is proposed with the format's extension, changing the format changes the extension
// (unless the user turned that off), Enter exports, Escape leaves everything as it was, and the
// names exported to are offered again, ten at most.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "editor_fixture.h"
#include "filesystem/fs_test_util.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/editorcommands.h"
#include "srcedit/exportdialog.h"
#include "srcedit/exportwriter.h"
#include "support/keyboard_walk.h"
#include "support/program_xrc.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::PressKey;
using pvx_test::PumpUntil;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

class ExportDialogTest : public pvx_test::EditorFrameTest {
 protected:
  void SetUp() override {
    EditorFrameTest::SetUp();
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ(pvx_test::LoadProgramXrc({"srcedit_export"}), "");
    ResetSourceEditorCommandHooks();
    char dirTemplate[] = "/tmp/pvx-exportdlg-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir = dirTemplate;
    editor = NewEditor();
    editor->SetText("int x = 1; // caf\xC3\xA9\n");
    editor->SetFileName(wxFileName(dir + "/notes.txt"), false);
    wxSourceEditorExportDialog::History().clear();
    wxSourceEditorExportDialog::LastFormat() = STE_EXPORT_HTML;
  }
  void TearDown() override {
    pvx_test::system_bounded("rm -rf " + pvx_test::shell_quote(dir), 60);
    EditorFrameTest::TearDown();
  }

  // The export command, as its menu item sends it.
  void RunExportCommand() {
    wxCommandEvent event(wxEVT_MENU, ID_SREDIT_EXPORT);
    EXPECT_TRUE(editor->HandleMenuCommand(event));
  }

  static wxChoice* Format(wxDialog* dialog) { return XRCCTRL(*dialog, "format", wxChoice); }
  static wxComboBox* Name(wxDialog* dialog) { return XRCCTRL(*dialog, "filename", wxComboBox); }
  static wxCheckBox* AutoExtension(wxDialog* dialog) {
    return XRCCTRL(*dialog, "autoext", wxCheckBox);
  }

  // Waits until the dialog is on the screen with the keyboard's focus in its name box, where
  // it opens.
  static bool ReadyForKeys(wxDialog* dialog) {
    dialog->Raise();
    return PumpUntil([&] {
      if (!dialog->IsShownOnScreen()) return false;
      wxWindow* focus = wxWindow::FindFocus();
      if (focus && (focus == Name(dialog) || Name(dialog)->IsDescendant(focus))) return true;
      // Without a window manager the display may give the new window the keyboard late.
      Name(dialog)->SetFocus();
      return false;
    });
  }

  // Tab until the control has the focus.
  static bool FocusWithTab(wxWindow* control) {
    for (int presses = 0; presses < 12; ++presses) {
      wxWindow* focus = wxWindow::FindFocus();
      if (focus && (focus == control || control->IsDescendant(focus))) return true;
      PressKey(WXK_TAB);
    }
    return false;
  }

  // Runs the steps in the dialog's loop, then types the key that ends it; a step that fails
  // ends the dialog at once (a wait nested in the dialog's loop could not end it).
  static void Drive(wxDialog* dialog, const std::function<bool()>& steps, int closingKey,
                    bool* missed) {
    if (!steps()) {
      ADD_FAILURE() << "a step in the dialog failed";
      dialog->EndModal(wxID_CANCEL);
      return;
    }
    pvx_test::TypeClosingKey(dialog, closingKey, wxMOD_NONE, missed);
  }

  std::string dir;
  wxSourceEditor* editor = nullptr;
};

// Tab reaches every control; the arrow keys on the format change it and the name's extension;
// Enter exports to the name shown.
TEST_F(ExportDialogTest, TheKeyboardChoosesTheFormatAndEnterExports) {
  pvx_test::DialogDriver driver;
  pvx_test::KeyboardWalk walk;
  wxString proposed, afterFormat;
  bool checkedAtFirst = false, missed = false;
  driver.Then([&](wxDialog* dialog) {
    Drive(
        dialog,
        [&] {
          if (!ReadyForKeys(dialog)) return false;
          proposed = Name(dialog)->GetValue();
          checkedAtFirst = AutoExtension(dialog)->GetValue();
          walk = pvx_test::WalkWithTab(dialog, "export-dialog.png");
          // The toolkit hears nothing when the format's drop-down button takes the focus, so
          // the walk cannot see it there; Shift+Tab from the name box goes to it, and the arrow
          // key three times moves the format on.
          walk.unreached.erase(std::remove(walk.unreached.begin(), walk.unreached.end(),
                                           wxString("wxChoice \"format\"")),
                               walk.unreached.end());
          if (!ReadyForKeys(dialog)) return false;
          PressKey(WXK_TAB, wxMOD_SHIFT);
          for (int step = 0; step < 3; ++step) PressKey(WXK_DOWN);
          if (!PumpUntil([&] { return Format(dialog)->GetSelection() == STE_EXPORT_RTF; }))
            return false;
          afterFormat = Name(dialog)->GetValue();
          return ReadyForKeys(dialog);
        },
        WXK_RETURN, &missed);
  });
  RunExportCommand();
  EXPECT_EQ(driver.shown, 1);
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_FALSE(missed) << "Enter did not end the dialog";
  EXPECT_EQ(proposed, dir + "/notes.html");
  EXPECT_TRUE(checkedAtFirst);
  EXPECT_EQ(afterFormat, dir + "/notes.rtf");
  EXPECT_EQ(ReadFile(dir + "/notes.rtf").rfind("{\\rtf1", 0), 0u);
  ASSERT_FALSE(wxSourceEditorExportDialog::History().empty());
  EXPECT_EQ(wxSourceEditorExportDialog::History()[0], dir + "/notes.rtf");
  EXPECT_EQ(wxSourceEditorExportDialog::LastFormat(), STE_EXPORT_RTF);
}

// Escape ends the dialog: nothing is written, and neither the history nor the format changes.
TEST_F(ExportDialogTest, EscapeLeavesEverythingAsItWas) {
  pvx_test::DialogDriver driver;
  bool missed = false;
  driver.Then([&](wxDialog* dialog) {
    Drive(
        dialog,
        [&] {
          Format(dialog)->SetSelection(STE_EXPORT_PDF);
          return ReadyForKeys(dialog);
        },
        WXK_ESCAPE, &missed);
  });
  RunExportCommand();
  EXPECT_FALSE(missed);
  EXPECT_TRUE(wxSourceEditorExportDialog::History().empty());
  EXPECT_EQ(wxSourceEditorExportDialog::LastFormat(), STE_EXPORT_HTML);
  EXPECT_FALSE(wxFileExists(dir + "/notes.html"));
  EXPECT_FALSE(wxFileExists(dir + "/notes.pdf"));
}

// With the check box turned off by Space, a change of format keeps the name.
TEST_F(ExportDialogTest, AutomaticExtensionOffKeepsTheName) {
  pvx_test::DialogDriver driver;
  wxString afterFormat;
  bool missed = false;
  driver.Then([&](wxDialog* dialog) {
    Drive(
        dialog,
        [&] {
          if (!ReadyForKeys(dialog) || !FocusWithTab(AutoExtension(dialog))) return false;
          PressKey(WXK_SPACE);
          if (!PumpUntil([&] { return !AutoExtension(dialog)->GetValue(); })) return false;
          if (!ReadyForKeys(dialog)) return false;
          PressKey(WXK_TAB, wxMOD_SHIFT);
          PressKey(WXK_DOWN);
          if (!PumpUntil([&] { return Format(dialog)->GetSelection() == STE_EXPORT_HTMLCSS; }))
            return false;
          afterFormat = Name(dialog)->GetValue();
          return true;
        },
        WXK_ESCAPE, &missed);
  });
  RunExportCommand();
  EXPECT_FALSE(missed);
  EXPECT_EQ(afterFormat, dir + "/notes.html");
}

// The eleventh distinct name pushes the oldest out; a name used again moves to the top.
TEST_F(ExportDialogTest, TheHistoryKeepsTheTenLatestNames) {
  for (int i = 0; i < 11; ++i) {
    wxSourceEditorExportDialog dialog(editor);
    ASSERT_TRUE(dialog.IsOk());
    pvx_test::DialogDriver driver;
    driver.Then([&](wxDialog* shown) {
      static_cast<wxSourceEditorExportDialog*>(shown)->SetChosenFileName(
          wxString::Format("%s/n%d.html", dir, i));
      pvx_test::PressButton(shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  }
  const wxArrayString& history = wxSourceEditorExportDialog::History();
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(history[0], dir + "/n10.html");
  EXPECT_EQ(history[9], dir + "/n1.html");
  // A new dialog offers them, the latest first.
  wxSourceEditorExportDialog dialog(editor);
  EXPECT_EQ(Name(&dialog)->GetCount(), 10u);
  EXPECT_EQ(dialog.GetChosenFileName(), dir + "/n10.html");
  dialog.SetChosenFileName(dir + "/n5.html");
  EXPECT_EQ(Name(&dialog)->GetString(0), dir + "/n5.html");
  EXPECT_EQ(Name(&dialog)->GetCount(), 10u);
}

TEST(ExportDialogNames, TheFormatsExtensionReplacesTheNames) {
  struct Case {
    const char* name;
    int format;
    const char* result;
  } cases[] = {
      {"/a/notes.html", STE_EXPORT_RTF, "/a/notes.rtf"},
      {"/a/notes", STE_EXPORT_PDF, "/a/notes.pdf"},
      {"/a/notes.txt", STE_EXPORT_HTMLCSS, "/a/notes.html"},
      {"/a/notes.txt", STE_EXPORT_LATEX, "/a/notes.tex"},
      {"/a/notes.txt", 6, "/a/notes"},
      {"", STE_EXPORT_XML, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wxSourceEditorExportDialog::ApplyFormatExtension(c.name, c.format), c.result)
        << c.name;
}

}  // namespace
