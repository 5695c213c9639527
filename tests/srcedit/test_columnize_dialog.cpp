// The columnize dialog as the editor's columnize command opens it: the sets of a first use,
// a table of texts (accented and CJK ones among them, widths counted in characters) lined up
// in its preview and handed to the document on OK, "Update", "Format" and "Original", the
// histories, and the keyboard: Tab order, Enter, Escape.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>

#include "editor_fixture.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/columnizedialog.h"
#include "srcedit/commandids.h"
#include "support/keyboard_walk.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

enum { SPLIT_BEFORE = 20100, SPLIT_AFTER = 20102, PRESERVE = 20104, IGNORE_AFTER = 20106 };

wxComboBox* Combo(wxWindow* dialog, int id) {
  return dynamic_cast<wxComboBox*>(dialog->FindWindow(id));
}
wxString Preview(wxDialog* dialog) {
  return dynamic_cast<wxSourceEditorColumnizeDialog*>(dialog)->GetFormattedText();
}
void Tick(wxWindow* dialog, bool on) {
  auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(20105));
  box->SetValue(on);
}

class ColumnizeDialogTest : public pvx_test::EditorDialogTest {
 protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    wxSourceEditorColumnizeDialog::ResetRemembered();
  }
};

TEST_F(ColumnizeDialogTest, TheSelectedLinesAreLinedUpAsThePreviewShowsThem) {
  struct Case {
    const char* text;
    const char* before;
    const char* after;
    const char* preserve;
    const char* ignore;
    const char* result;
  } const cases[] = {
      {"a = 1\nlong = 22", "", "", "", "", "a    = 1\nlong = 22"},
      // Widths in characters: one accented letter, three CJK ones.
      {"é = 1\n漢字漢 = 22", "", "", "", "", "é   = 1\n漢字漢 = 22"},
      {"f(a,b);\nlonger(c,dd);", "){}", "(,;", "", "", "f(      a, b  );\nlonger( c, dd );"},
      {"say \"a b\" x\nsaid \"c\" yy", "", "", "\"\"", "", "say  \"a b\" x\nsaid \"c\"   yy"},
      {"a b # c d\nccc d", "", "", "", "#", "a   b # c d\nccc d"},
      // The deepest indentation of the lines leads every line.
      {"  a b\n    cc d", "", "", "", "", "    a  b\n    cc d"},
      // One line is left as it is.
      {"a    b", "", "", "", "", "a    b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    wxSourceEditor* editor = EditorWithText(c.text);
    editor->SelectAll();
    wxString preview;
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      Combo(dialog, SPLIT_BEFORE)->SetValue(wxString::FromUTF8(c.before));
      Combo(dialog, SPLIT_AFTER)->SetValue(wxString::FromUTF8(c.after));
      Combo(dialog, PRESERVE)->SetValue(wxString::FromUTF8(c.preserve));
      Combo(dialog, IGNORE_AFTER)->SetValue(wxString::FromUTF8(c.ignore));
      preview = Preview(dialog);
      pvx_test::PressButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_COLUMNIZE));
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(preview.utf8_string(), c.result);
    EXPECT_EQ(editor->GetText().utf8_string(), c.result);
    editor->Destroy();
    Pump();
  }
}

// A first use offers the examples with "Update" ticked and the preview already lined up;
// without "Update" a change waits for "Format"; "Original" shows the text as it was, and OK
// then hands that back. Every set of an OK is remembered, an empty one too.
TEST_F(ColumnizeDialogTest, UpdateFormatAndOriginalDecideWhatOkHandsBack) {
  wxSourceEditor* editor = EditorWithText("x = f(a,b);\nlonger = g(c);");
  editor->SelectAll();
  wxString sets[4], firstPreview, afterChange, afterFormat;
  bool updateTicked = false;
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      int i = 0;
      for (int id : {SPLIT_BEFORE, SPLIT_AFTER, PRESERVE, IGNORE_AFTER})
        sets[i++] = Combo(dialog, id)->GetValue();
      updateTicked = dynamic_cast<wxCheckBox*>(dialog->FindWindow(20105))->GetValue();
      firstPreview = Preview(dialog);
      Tick(dialog, false);
      Combo(dialog, SPLIT_AFTER)->SetValue("");
      afterChange = Preview(dialog);
      pvx_test::PressButton(dialog, 20101);  // Format
      afterFormat = Preview(dialog);
      pvx_test::PressButton(dialog, 20103);  // Original
      pvx_test::PressButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_COLUMNIZE));
  }
  EXPECT_EQ(sets[0], "){}");
  EXPECT_EQ(sets[1], "(,;");
  EXPECT_EQ(sets[2], "\"\"");
  EXPECT_EQ(sets[3], "");
  EXPECT_TRUE(updateTicked);
  EXPECT_EQ(firstPreview, "x      = f( a, b  );\nlonger = g( c  );");
  EXPECT_EQ(afterChange, firstPreview);
  EXPECT_EQ(afterFormat, "x      = f(a,b );\nlonger = g(c   );");
  EXPECT_EQ(editor->GetText(), "x = f(a,b);\nlonger = g(c);");

  wxArrayString afterItems;
  wxString afterShown;
  editor->SelectAll();
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      afterItems = Combo(dialog, SPLIT_AFTER)->GetStrings();
      afterShown = Combo(dialog, SPLIT_AFTER)->GetValue();
      dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_COLUMNIZE));
  }
  // The empty set of the last OK comes first, the example after it.
  ASSERT_EQ(afterItems.size(), 2u);
  EXPECT_EQ(afterItems[0], "");
  EXPECT_EQ(afterItems[1], "(,;");
  EXPECT_EQ(afterShown, "");
}

// The keyboard alone: Tab reaches every control, Escape changes nothing, Enter is OK.
TEST_F(ColumnizeDialogTest, TheKeyboardWalksTheDialogAndEscapeChangesNothing) {
  wxSourceEditor* editor = EditorWithText("a = 1\nlong = 22");
  editor->SelectAll();
  pvx_test::KeyboardWalk walk;
  bool missed = false;
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      EXPECT_TRUE(WaitUntilActive(dialog));
      walk = pvx_test::WalkWithTab(dialog, "srcedit-columnize.png");
      pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_COLUMNIZE));
  }
  EXPECT_FALSE(missed);
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_EQ(editor->GetText(), "a = 1\nlong = 22");
  EXPECT_EQ(editor->GetSelectedText(), "a = 1\nlong = 22");
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      EXPECT_TRUE(WaitUntilActive(dialog));
      Combo(dialog, SPLIT_BEFORE)->SetFocus();
      pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_COLUMNIZE));
  }
  EXPECT_FALSE(missed);
  EXPECT_EQ(editor->GetText(), "a    = 1\nlong = 22");
}

}  // namespace
