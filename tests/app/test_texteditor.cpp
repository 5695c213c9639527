// The text viewer as an editor, the way a user reaches it in the main
// window: F3 opens the file read-only, Read Only switches editing on, keys
// type, delete, undo and redo, F4 opens Replace and Replace All changes the
// text in one undo step, Ctrl+S saves, and closing a changed document asks.
#include <sys/stat.h>

#include <wx/fdrepdlg.h>

#include "core/messages.h"
#include "helpers/dialog_driver.h"
#include "viewers/textwindow.h"
#include "viewers_fixture.h"

PVX_WX_TEST_APP();

using namespace frames_test;
using pvx_test::DialogDriver;

namespace {

class TextEditorTest : public viewers_test::ViewersFixture {
 protected:
  // F3 on the file in the left pane of a new main window; the text viewer
  // that shows it, its keys focused.
  TextWindow* View(const std::string& name) {
    frame_ = Open();
    PressOn(wxString::FromUTF8(name), WXK_F3);
    auto* viewer = ViewersFixture::Shown<TextWindow>(frame_);
    if (viewer) EXPECT_TRUE(PumpUntil([&] { return viewer->GetCanvas()->HasFocus(); }));
    return viewer;
  }

  void Menu(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame_->GetEventHandler()->ProcessEvent(event);
    Pump();
  }

  static std::string TextOf(TextWindow* viewer) {
    CTextSource* source = viewer->GetSource();
    std::wstring text;
    source->Decode(source->GetTextStart(), source->GetSize(), text, nullptr);
    return wxString(text).ToStdString(wxConvUTF8);
  }

  static wxFindReplaceDialog* ShownReplaceDialog() {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxFindReplaceDialog*>(window);
      if (dialog && dialog->IsShown() && (dialog->GetWindowStyle() & wxFR_REPLACEDIALOG))
        return dialog;
    }
    return nullptr;
  }

  CSDIFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(TextEditorTest, KeysEditUndoRedoReplaceAndSave) {
  const std::string path = root_ + "/edit.txt";
  pvx_test::write_file(path, "alpha beta\nalpha gamma\n");
  TextWindow* viewer = View("edit.txt");
  ASSERT_NE(viewer, nullptr);
  wxDocument* document = viewer->GetDocument();
  ASSERT_NE(document, nullptr);

  // Opened to view: keys do not change the text, the status line says so,
  // and Replace is not offered.
  EXPECT_FALSE(viewer->IsEditable());
  EXPECT_TRUE(viewer->GetStatusText().Contains("Read"));
  EXPECT_TRUE(frame_->GetTitle().Contains(GetMessageText(185))) << frame_->GetTitle();
  pvx_test::PressKey('x');
  EXPECT_EQ(TextOf(viewer), "alpha beta\nalpha gamma\n");
  pvx_test::PressKey(WXK_F4);
  EXPECT_EQ(ShownReplaceDialog(), nullptr);

  // Read Only off: typing goes in at the caret, one step per run of typing.
  Menu(XRCID("readonly"));
  ASSERT_TRUE(viewer->IsEditable());
  EXPECT_FALSE(viewer->GetStatusText().Contains("Read"));
  EXPECT_FALSE(frame_->GetTitle().Contains(GetMessageText(185))) << frame_->GetTitle();
  EXPECT_TRUE(viewer->GetStatusText().Contains("Ln 1, Col 1")) << viewer->GetStatusText();
  pvx_test::PressKey('x');
  pvx_test::PressKey('y');
  EXPECT_EQ(TextOf(viewer), "xyalpha beta\nalpha gamma\n");
  EXPECT_TRUE(document->IsModified());
  EXPECT_TRUE(viewer->GetStatusText().Contains("Ln 1, Col 3")) << viewer->GetStatusText();
  pvx_test::PressKey(WXK_DOWN);
  pvx_test::PressKey(WXK_END);
  pvx_test::PressKey(WXK_RETURN);
  pvx_test::PressKey('z');
  EXPECT_EQ(TextOf(viewer), "xyalpha beta\nalpha gamma\nz\n");
  // Backspace and Delete take one character each.
  pvx_test::PressKey(WXK_HOME, wxMOD_CONTROL);
  pvx_test::PressKey(WXK_DELETE);
  pvx_test::PressKey(WXK_RIGHT);
  pvx_test::PressKey(WXK_BACK);
  EXPECT_EQ(TextOf(viewer), "alpha beta\nalpha gamma\nz\n");

  // Ctrl+Z takes back one step at a time, Ctrl+Y makes it again.
  pvx_test::PressKey('Z', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "yalpha beta\nalpha gamma\nz\n");
  pvx_test::PressKey('Z', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "xyalpha beta\nalpha gamma\nz\n");
  pvx_test::PressKey('Y', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "yalpha beta\nalpha gamma\nz\n");
  pvx_test::PressKey('Y', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "alpha beta\nalpha gamma\nz\n");

  // F4 opens Replace; Replace All with the dialog's texts changes every
  // match, reports the count, and is one undo step.
  pvx_test::PressKey(WXK_F4);
  wxFindReplaceDialog* dialog = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (dialog = ShownReplaceDialog()) != nullptr; }));
  DialogDriver driver;
  wxFindDialogEvent all(wxEVT_FIND_REPLACE_ALL, dialog->GetId());
  all.SetEventObject(dialog);
  all.SetFindString("alpha");
  all.SetReplaceString("omega");
  all.SetFlags(wxFR_DOWN | wxFR_MATCHCASE | wxFR_WHOLEWORD);
  dialog->Send(all);
  EXPECT_EQ(TextOf(viewer), "omega beta\nomega gamma\nz\n");
  ASSERT_EQ(driver.messages.size(), 1u);
  EXPECT_EQ(driver.messages[0], "2 occurrences have been replaced");
  viewer->GetCanvas()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return viewer->GetCanvas()->HasFocus(); }));
  pvx_test::PressKey('Z', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "alpha beta\nalpha gamma\nz\n");
  pvx_test::PressKey('Y', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "omega beta\nomega gamma\nz\n");
  // Replace changes the next match after the caret and selects what it put
  // in; the dialog stays.
  pvx_test::PressKey(WXK_HOME, wxMOD_CONTROL);
  wxFindDialogEvent one(wxEVT_FIND_REPLACE, dialog->GetId());
  one.SetEventObject(dialog);
  one.SetFindString("omega");
  one.SetReplaceString("psi");
  one.SetFlags(wxFR_DOWN);
  dialog->Send(one);
  EXPECT_EQ(TextOf(viewer), "psi beta\nomega gamma\nz\n");
  EXPECT_EQ(viewer->GetCanvas()->GetSelectionStart(), 0);
  EXPECT_EQ(viewer->GetCanvas()->GetSelectionEnd(), 3);
  EXPECT_EQ(ShownReplaceDialog(), dialog);
  viewer->GetCanvas()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return viewer->GetCanvas()->HasFocus(); }));
  pvx_test::PressKey('Z', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "omega beta\nomega gamma\nz\n");

  // Ctrl+S writes the file; the document is no longer modified.
  pvx_test::PressKey('S', wxMOD_CONTROL);
  EXPECT_TRUE(PumpUntil([&] { return !document->IsModified(); }));
  EXPECT_EQ(pvx_test::read_file(path), "omega beta\nomega gamma\nz\n");
  EXPECT_TRUE(driver.messages.size() == 1u);

  // A save that fails says so and keeps the edit and the modified state;
  // closing then asks, Cancel keeps the viewer, No closes it and the file
  // keeps what was saved.
  pvx_test::PressKey('!', wxMOD_SHIFT);
  ASSERT_TRUE(document->IsModified());
  EXPECT_FALSE(viewer->SaveAsPath(wxString::FromUTF8(root_ + "/no-such-folder/x.txt")));
  ASSERT_EQ(driver.messages.size(), 2u);
  EXPECT_TRUE(driver.messages[1].Contains("Cannot save")) << driver.messages[1];
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(document->GetFilename(), wxString::FromUTF8(path));
  driver.messageAnswer = wxID_CANCEL;
  pvx_test::PressKey(WXK_ESCAPE);
  ASSERT_EQ(driver.messages.size(), 3u);
  EXPECT_TRUE(driver.messages[2].Contains("save changes")) << driver.messages[2];
  EXPECT_TRUE(frame_->HasViewer());
  driver.messageAnswer = wxID_NO;
  viewer->GetCanvas()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return viewer->GetCanvas()->HasFocus(); }));
  pvx_test::PressKey(WXK_ESCAPE);
  EXPECT_TRUE(PumpUntil([&] { return !frame_->HasViewer(); }));
  EXPECT_EQ(pvx_test::read_file(path), "omega beta\nomega gamma\nz\n");
}

// Save As through the window's path-taking entry (the file dialog ends
// there): a UTF-16 file with its mark is written in UTF-16 with the mark,
// "txt" is added to a name without an extension, and the document takes
// the new name.
TEST_F(TextEditorTest, SaveAsWritesTheEncodingAndRenamesTheDocument) {
  const std::string path = root_ + "/wide.txt";
  pvx_test::write_file(path, std::string("\xFF\xFE"
                                         "a\0\n\0",
                                         6));
  TextWindow* viewer = View("wide.txt");
  ASSERT_NE(viewer, nullptr);
  Menu(XRCID("readonly"));
  pvx_test::PressKey(WXK_END, wxMOD_CONTROL);
  pvx_test::PressKey('b');
  // Shift+Left selects what was typed, Ctrl+X cuts it, Ctrl+V puts it back
  // twice.
  pvx_test::PressKey(WXK_LEFT, wxMOD_SHIFT);
  pvx_test::PressKey('X', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "a\n");
  pvx_test::PressKey('V', wxMOD_CONTROL);
  pvx_test::PressKey('V', wxMOD_CONTROL);
  EXPECT_EQ(TextOf(viewer), "a\nbb");
  ASSERT_TRUE(viewer->SaveAsPath(wxString::FromUTF8(root_ + "/copy")));
  EXPECT_EQ(pvx_test::read_file(root_ + "/copy.txt"), std::string("\xFF\xFE"
                                                                  "a\0\n\0b\0b\0",
                                                                  10));
  EXPECT_EQ(pvx_test::read_file(path), std::string("\xFF\xFE"
                                                   "a\0\n\0",
                                                   6));
  EXPECT_EQ(viewer->GetDocument()->GetFilename(), wxString::FromUTF8(root_ + "/copy.txt"));
  EXPECT_FALSE(viewer->GetDocument()->IsModified());
  // Date And Time puts the current time in at the caret.
  Menu(XRCID("datetime"));
  EXPECT_GT(TextOf(viewer).size(), std::string("a\nbb").size() + 4);
  EXPECT_TRUE(viewer->GetDocument()->IsModified());
  // Taken back, the document is the saved one again (and closing the
  // window at the end asks nothing).
  Menu(wxID_UNDO);
  EXPECT_FALSE(viewer->GetDocument()->IsModified());

  // F7 opens the find dialog over the viewer shown in the main window.
  pvx_test::PressKey(WXK_F7);
  EXPECT_TRUE(PumpUntil([&] {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxFindReplaceDialog*>(window);
      if (dialog && dialog->IsShown() && !(dialog->GetWindowStyle() & wxFR_REPLACEDIALOG))
        return true;
    }
    return false;
  }));
}
