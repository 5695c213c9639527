// The file properties dialog as the editor's properties command opens it: the file's facts as
// the panes show them (sizes, times, the MIME type of the desktop's database), the counts of
// the text, the encoding choice with its byte-order mark, and OK, Enter and Escape.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "editor_fixture.h"
#include "filesystem/fs_test_util.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/propertiesdialog.h"
#include "support/keyboard_walk.h"

PVX_WX_TEST_APP();

namespace {

using pvx_test::DialogDriver;

wxString Value(wxWindow* dialog, int id) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id))) return text->GetValue();
  auto* label = dynamic_cast<wxStaticText*>(dialog->FindWindow(id));
  return label ? label->GetLabel() : wxString("(missing)");
}

wxChoice* Encoding(wxWindow* dialog) { return dynamic_cast<wxChoice*>(dialog->FindWindow(20029)); }
wxCheckBox* Mark(wxWindow* dialog) { return dynamic_cast<wxCheckBox*>(dialog->FindWindow(20030)); }

// The controls' enabled states as the dialog's idle time sets them.
void UpdateStates(wxWindow* dialog) { dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE); }

class PropertiesDialogTest : public pvx_test::EditorDialogTest {
 protected:
  // The texts of the value controls 20021 to 20035 as the properties command shows them.
  std::vector<wxString> Shown(wxSourceEditor* editor, int buttonsOut[2] = nullptr) {
    std::vector<wxString> values;
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      for (int id = 20021; id <= 20035; ++id) values.push_back(Value(dialog, id));
      if (buttonsOut) {
        buttonsOut[0] = dialog->FindWindow(wxID_OK) != nullptr;
        buttonsOut[1] = dialog->FindWindow(wxID_CANCEL) != nullptr;
      }
      dialog->EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_PROPERTIES));
    EXPECT_EQ(driver.shown, 1);
    return values;
  }
  static wxString At(const std::vector<wxString>& values, int id) {
    return id - 20021 < static_cast<int>(values.size()) ? values[id - 20021] : wxString();
  }
};

TEST_F(PropertiesDialogTest, ANeverSavedDocumentShowsItsNameAndNoFileFacts) {
  wxSourceEditor* editor = EditorWithText("one two\tthree\r\nfour\r\nfïve\r\n六\n");
  editor->SetFileName(wxFileName("/nowhere/untitled.txt"), false);
  const std::vector<wxString> values = Shown(editor);
  EXPECT_EQ(At(values, 20021), "/nowhere/untitled.txt");
  EXPECT_EQ(At(values, 20022), "<Unknown>");
  EXPECT_EQ(At(values, 20023), "Not originally loaded from disk");
  for (int id : {20024, 20025, 20026}) EXPECT_EQ(At(values, id), "<Unknown>") << id;
  EXPECT_EQ(At(values, 20027), "text/plain");
  EXPECT_EQ(At(values, 20031), "5");
  // Characters, not bytes: "ï" and "六" take two and three bytes.
  EXPECT_EQ(At(values, 20032), "29");
  EXPECT_EQ(At(values, 20033), "6");
  EXPECT_EQ(At(values, 20034), "1");
  EXPECT_EQ(At(values, 20035), "CRLF (DOS/Win)=3, LF (Unix)=1");
}

// The line-end counts, a CR before an LF counted once, a CR at the very end alone.
TEST_F(PropertiesDialogTest, LineEndsAreCountedByKind) {
  struct Case {
    const char* text;
    const char* shown;
  } const cases[] = {
      {"no line end at all", "none"},
      {"a\r\nb\rc\nd\r", "CRLF (DOS/Win)=1, CR (Mac)=2, LF (Unix)=1"},
      {"\n\n\n", "LF (Unix)=3"},
      {"x\r", "CR (Mac)=1"},
  };
  for (const Case& c : cases) {
    wxSourceEditor* editor = EditorWithText(c.text);
    EXPECT_EQ(At(Shown(editor), 20035), c.shown) << c.text;
    editor->Destroy();
    Pump();
  }
}

// A file on disk: the sizes as the panes write them (the scaled size first from 1024 bytes
// on), the times of the file system, and the MIME type only for an extension the desktop knows.
TEST_F(PropertiesDialogTest, AFileOnDiskShowsItsSizeTimesAndType) {
  pvx_test::TempDir dir;
  pvx_test::write_file(dir.file("small.txt"), std::string(1023, 'a'));
  pvx_test::write_file(dir.file("large.c"), std::string(1024, 'b'));
  pvx_test::write_file(dir.file("README"), "plain\n");
  pvx_test::write_file(dir.file("data.zzqqx"), "unknown\n");
  struct Case {
    const char* name;
    const char* size;
    const char* type;
  } const cases[] = {
      {"small.txt", "1,023 bytes", "text/plain"},
      {"large.c", "1.00 KB (1,024 bytes)", "text/x-csrc"},
      {"README", "6 bytes", ""},
      {"data.zzqqx", "8 bytes", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxSourceEditor* editor = NewEditor();
    ASSERT_TRUE(
        editor->LoadFile(wxFileName(wxString::FromUTF8(dir.file(c.name))), wxEmptyString, false));
    const std::vector<wxString> values = Shown(editor);
    EXPECT_EQ(At(values, 20021), wxString::FromUTF8(dir.file(c.name)));
    EXPECT_EQ(At(values, 20022), c.size);
    EXPECT_EQ(At(values, 20027), c.type);
    for (int id : {20023, 20024, 20025, 20026}) {
      EXPECT_NE(At(values, id), "<Unknown>") << id;
      EXPECT_NE(At(values, id), "Not originally loaded from disk") << id;
      EXPECT_FALSE(At(values, id).empty()) << id;
    }
    editor->Destroy();
    Pump();
  }
}

// The mark goes with the encodings that have one; OK gives the choice to the editor, which
// then counts as modified; Escape and Cancel leave it as it was; OK without a change leaves it
// unmodified.
TEST_F(PropertiesDialogTest, TheEncodingAndItsMarkGoToTheEditorOnOk) {
  wxSourceEditor* editor = EditorWithText("text\n");
  editor->SetFileEncoding("UTF-8");
  editor->SetWritesBOM(true);
  ASSERT_FALSE(editor->IsModified());

  pvx_test::KeyboardWalk walk;
  std::vector<std::pair<bool, bool>> markStates;  // (enabled, checked) per encoding
  wxArrayString items;
  bool missed = false;
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      EXPECT_TRUE(WaitUntilActive(dialog));
      walk = pvx_test::WalkWithTab(dialog, "srcedit-properties.png");
      // Escape leaves the editor as it was.
      pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_PROPERTIES));
  }
  EXPECT_FALSE(missed);
  pvx_test::ExpectWalkedWhole(walk);
  EXPECT_EQ(editor->GetFileEncoding(), "UTF-8");
  EXPECT_TRUE(editor->GetWritesBOM());
  EXPECT_FALSE(editor->IsModified());

  // Each encoding with its mark, then Cancel: nothing changes.
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      items = Encoding(dialog)->GetStrings();
      for (int i = 0; i < 5; ++i) {
        Encoding(dialog)->SetSelection(i);
        UpdateStates(dialog);
        markStates.emplace_back(Mark(dialog)->IsEnabled(), Mark(dialog)->GetValue());
      }
      // Refused: "OEM" has no mark.
      Mark(dialog)->SetValue(true);
      UpdateStates(dialog);
      EXPECT_FALSE(Mark(dialog)->GetValue());
      pvx_test::PressButton(dialog, wxID_CANCEL);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_PROPERTIES));
  }
  EXPECT_EQ(wxJoin(items, '|'), "none|UTF-8|Unicode|ISO-8859-1|OEM");
  ASSERT_EQ(markStates.size(), 5u);
  EXPECT_EQ(markStates[0], std::make_pair(false, false));
  EXPECT_EQ(markStates[1], std::make_pair(true, false));
  EXPECT_EQ(markStates[2], std::make_pair(true, false));
  EXPECT_EQ(markStates[3], std::make_pair(false, false));
  EXPECT_EQ(markStates[4], std::make_pair(false, false));
  EXPECT_EQ(editor->GetFileEncoding(), "UTF-8");
  EXPECT_TRUE(editor->GetWritesBOM());
  EXPECT_FALSE(editor->IsModified());

  // Enter takes the choice as it stands: nothing changed, nothing to save.
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      EXPECT_TRUE(WaitUntilActive(dialog));
      // From the path: in the encoding choice Enter opens its list, as GTK's choices do.
      dialog->FindWindow(20021)->SetFocus();
      pvx_test::TypeClosingKey(dialog, WXK_RETURN, wxMOD_NONE, &missed);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_PROPERTIES));
  }
  EXPECT_FALSE(missed);
  EXPECT_EQ(editor->GetFileEncoding(), "UTF-8");
  EXPECT_FALSE(editor->IsModified());

  // "none" with OK: no encoding name, no mark, and the document is to be saved.
  {
    DialogDriver driver;
    driver.Then([&](wxDialog* dialog) {
      Encoding(dialog)->SetSelection(0);
      UpdateStates(dialog);
      pvx_test::PressButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(Command(editor, ID_SREDIT_PROPERTIES));
  }
  EXPECT_EQ(editor->GetFileEncoding(), "");
  EXPECT_FALSE(editor->GetWritesBOM());
  EXPECT_TRUE(editor->IsModified());
}

// A read-only document is only shown: one close button, nothing to change.
TEST_F(PropertiesDialogTest, AReadOnlyDocumentOffersCloseAlone) {
  wxSourceEditor* editor = EditorWithText("fixed\n");
  editor->SetFileEncoding("UTF-8");
  editor->SetEditable(false);
  wxString closeLabel;
  bool choiceEnabled = true, markEnabled = true, hasOk = true;
  DialogDriver driver;
  driver.Then([&](wxDialog* dialog) {
    UpdateStates(dialog);
    EXPECT_TRUE(WaitUntilActive(dialog));
    hasOk = dialog->FindWindow(wxID_OK) != nullptr;
    if (auto* close = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL)))
      closeLabel = wxControl::RemoveMnemonics(close->GetLabel());
    choiceEnabled = Encoding(dialog)->IsEnabled();
    markEnabled = Mark(dialog)->IsEnabled();
    pvx_test::ExpectWalkedWhole(pvx_test::WalkWithTab(dialog));
    dialog->EndModal(wxID_CANCEL);
  });
  EXPECT_TRUE(Command(editor, ID_SREDIT_PROPERTIES));
  EXPECT_FALSE(hasOk);
  EXPECT_EQ(closeLabel, "Close");
  EXPECT_FALSE(choiceEnabled);
  EXPECT_FALSE(markEnabled);
  EXPECT_EQ(editor->GetFileEncoding(), "UTF-8");
  EXPECT_FALSE(editor->IsModified());
}

}  // namespace
