// The insert-text dialog as the editor's insert-text command opens it: each mode over lines of
// accented and CJK text (columns counted in characters), the preview showing what OK then does
// to the document, the enabled texts per mode, the histories and the remembered mode, the
// character menu at the caret, and the keyboard: Tab order, Enter, Escape.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "editor_fixture.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/inserttextdialog.h"
#include "support/keyboard_walk.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

wxComboBox* Combo(wxWindow* dialog, int id) {
  return dynamic_cast<wxComboBox*>(dialog->FindWindow(id));
}
wxSourceEditorInsertTextDialog* AsInsert(wxDialog* dialog) {
  return dynamic_cast<wxSourceEditorInsertTextDialog*>(dialog);
}
void Check(wxWindow* dialog, int radio) {
  auto* button = dynamic_cast<wxRadioButton*>(dialog->FindWindow(radio));
  ASSERT_NE(button, nullptr);
  button->SetValue(true);
  wxCommandEvent event(wxEVT_RADIOBUTTON, radio);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}
wxString Preview(wxDialog* dialog) { return AsInsert(dialog)->GetTestEditor()->GetText(); }

class InsertTextDialogTest : public pvx_test::EditorDialogTest {
 protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    wxSourceEditorInsertTextDialog::ResetRemembered();
  }
};

// Each mode over the whole text: the preview shows what OK then does to the document.
TEST_F(InsertTextDialogTest, EachModeDoesToTheDocumentWhatItsPreviewShowed) {
  const char* const text = "ab\nçé\n漢字漢字漢字";
  struct Case {
    int radio;
    const char* prepend;
    const char* append;
    int column;
    const char* after;
  } const cases[] = {
      {10, "// ", "", 1, "// ab\n// çé\n// 漢字漢字漢字"},
      {11, "", ";", 1, "ab;\nçé;\n漢字漢字漢字;"},
      // Column 5: the short lines get blanks up to it, the long one the text before its fifth
      // character, counted in characters however many bytes they take.
      {12, "|", "", 5, "ab  |\nçé  |\n漢字漢字|漢字"},
      {13, "(", ")", 1, "(ab\nçé\n漢字漢字漢字)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    wxSourceEditor* editor = EditorWithText(text);
    editor->SelectAll();
    wxString preview;
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      Check(dialog, c.radio);
      dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(20056))->SetValue(c.column);
      Combo(dialog, 20058)->SetValue(wxString::FromUTF8(c.prepend));
      Combo(dialog, 20060)->SetValue(wxString::FromUTF8(c.append));
      preview = Preview(dialog);
      pvx_test::PressButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_INSERT_TEXT));
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(preview.utf8_string(), c.after);
    EXPECT_EQ(editor->GetText().utf8_string(), c.after);
    editor->Destroy();
    Pump();
  }
}

// The first use offers Prepend at column 1 with empty texts; each mode enables its texts and
// "At Column" calls the first one "Insert"; Cancel keeps nothing, OK the mode, the column and
// the texts, newest first, ten at most.
TEST_F(InsertTextDialogTest, ModesEnableTheirTextsAndOkIsRemembered) {
  wxSourceEditor* editor = EditorWithText("one\ntwo\n");
  editor->SetSelection(0, 5);
  struct Seen {
    int radio = -1;
    int column = 0;
    wxString prepend, append;
    wxArrayString prependItems;
  };
  auto seen = [](wxDialog* dialog) {
    Seen s;
    s.radio = AsInsert(dialog)->GetCheckedRadioId();
    s.column = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(20056))->GetValue();
    s.prepend = Combo(dialog, 20058)->GetValue();
    s.append = Combo(dialog, 20060)->GetValue();
    s.prependItems = Combo(dialog, 20058)->GetStrings();
    return s;
  };
  Seen first;
  struct States {
    bool prepend, append;
    wxString label;
  };
  std::vector<States> states;
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      first = seen(dialog);
      for (int radio : {11, 12, 13, 10}) {
        Check(dialog, radio);
        states.push_back({Combo(dialog, 20058)->IsEnabled(), Combo(dialog, 20060)->IsEnabled(),
                          dynamic_cast<wxStaticText*>(dialog->FindWindow(20057))->GetLabel()});
      }
      Check(dialog, 12);
      Combo(dialog, 20058)->SetValue("cancelled");
      pvx_test::PressButton(dialog, wxID_CANCEL);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_INSERT_TEXT));
  }
  EXPECT_EQ(first.radio, 10);
  EXPECT_EQ(first.column, 1);
  EXPECT_EQ(first.prepend, "");
  EXPECT_EQ(first.append, "");
  ASSERT_EQ(states.size(), 4u);
  EXPECT_FALSE(states[0].prepend);  // Append
  EXPECT_TRUE(states[0].append);
  EXPECT_TRUE(states[1].prepend);  // At Column
  EXPECT_FALSE(states[1].append);
  EXPECT_EQ(states[1].label, "Insert");
  EXPECT_TRUE(states[2].prepend);  // Surround selection
  EXPECT_TRUE(states[2].append);
  EXPECT_EQ(states[2].label, "Prepend");
  EXPECT_TRUE(states[3].prepend);  // Prepend
  EXPECT_FALSE(states[3].append);
  EXPECT_EQ(editor->GetText(), "one\ntwo\n");

  // Twelve OKs with distinct texts (the dialog's own OK, without its modal run): the newest
  // comes first and the two oldest have dropped out.
  for (int i = 0; i < 12; ++i) {
    wxSourceEditorInsertTextDialog dialog(editor);
    ASSERT_TRUE(dialog.IsCreated());
    dialog.SetText("x");
    Check(&dialog, 12);
    dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(20056))->SetValue(3);
    Combo(&dialog, 20058)->SetValue(wxString::Format("t%d", i));
    pvx_test::PressButton(&dialog, wxID_OK);
  }
  Seen later;
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      later = seen(dialog);
      dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_INSERT_TEXT));
  }
  EXPECT_EQ(later.radio, 12);
  EXPECT_EQ(later.column, 3);
  EXPECT_EQ(later.prepend, "t11");
  ASSERT_EQ(later.prependItems.size(), 10u);
  EXPECT_EQ(later.prependItems[0], "t11");
  EXPECT_EQ(later.prependItems[9], "t2");
}

// The character menu puts its character where the caret of the text was, or at its end; with
// no text to put it in it changes nothing.
TEST_F(InsertTextDialogTest, TheCharacterMenuInsertsAtTheCaret) {
  wxSourceEditorInsertTextDialog dialog(frame);
  ASSERT_TRUE(dialog.IsCreated());
  dialog.SetText("line");
  wxComboBox* prepend = Combo(&dialog, 20058);
  prepend->SetValue("abcd");
  const wxString before = Preview(&dialog);
  dialog.ChooseInsertMenuItem(nullptr, ID_SREDIT_INSERT_TAB);
  EXPECT_EQ(prepend->GetValue(), "abcd");
  EXPECT_EQ(Preview(&dialog), before);

  dialog.Show();
  ASSERT_TRUE(WaitUntilActive(&dialog));
  prepend->SetFocus();
  prepend->SetInsertionPoint(2);
  // The caret is read while the text has the focus, before the arrow button takes it.
  ASSERT_TRUE(pvx_test::PumpUntil([&] {
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == prepend || focus->GetParent() == prepend);
  }));
  pvx_test::PumpFor(50);
  dialog.FindWindow(20059)->SetFocus();
  dialog.ChooseInsertMenuItem(prepend, ID_SREDIT_INSERT_TAB);
  EXPECT_EQ(prepend->GetValue(), "ab\tcd");
  EXPECT_EQ(prepend->GetInsertionPoint(), 3);
  EXPECT_EQ(Preview(&dialog), "ab\tcdline");

  // A caret at the end appends.
  prepend->ChangeValue("xy");
  prepend->SetInsertionPointEnd();
  pvx_test::PumpFor(50);
  dialog.ChooseInsertMenuItem(prepend, ID_SREDIT_INSERT_LF);
  EXPECT_EQ(prepend->GetValue(), "xy\n");
  dialog.Hide();
}

// The keyboard alone: Tab reaches every control, Enter is OK, Escape leaves the document and
// what the dialog remembers as they were.
TEST_F(InsertTextDialogTest, TheKeyboardWalksTheDialogAndEscapeChangesNothing) {
  wxSourceEditor* editor = EditorWithText("één\n二つ");
  editor->SelectAll();
  pvx_test::KeyboardWalk walk;
  bool missed = false;
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      EXPECT_TRUE(WaitUntilActive(dialog));
      walk = pvx_test::WalkWithTab(dialog, "srcedit-inserttext.png");
      Combo(dialog, 20058)->SetValue("# ");
      pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_INSERT_TEXT));
  }
  EXPECT_FALSE(missed);
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_EQ(editor->GetText().utf8_string(), "één\n二つ");

  wxString offered = "(unset)";
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      offered = Combo(dialog, 20058)->GetValue();
      EXPECT_TRUE(WaitUntilActive(dialog));
      Combo(dialog, 20058)->SetFocus();
      Combo(dialog, 20058)->SetValue("> ");
      pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_INSERT_TEXT));
  }
  EXPECT_FALSE(missed);
  EXPECT_EQ(offered, "");
  EXPECT_EQ(editor->GetText().utf8_string(), "> één\n> 二つ");
}

}  // namespace
