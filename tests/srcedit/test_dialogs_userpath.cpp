// The editor's dialogs as the user reaches them in the editor window: each menu item is on,
// and the command it sends opens its dialog over the current page; the keyboard walks it and
// Escape closes it leaving the document, its encoding, its language and the preferences as
// they were. A picture of each is kept.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>

#include <functional>

#include "editor_fixture.h"
#include "filesystem/fs_test_util.h"
#include "helpers/closing_key.h"
#include "helpers/dialog_driver.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/editorframe.h"
#include "srcedit/editornotebook.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"
#include "support/keyboard_walk.h"

// Loads one small file into a real editor frame and opens five dialogs over it in turn. The
// fixture builds the frame, its options and the page; the test registers a callback with a driver,
// then sends the command. The callback runs while the dialog is up and fills locals of the test,
// which are checked once the command returns. All rounds share one editor, so a change left by one
// dialog also fails the rounds after it.
PVX_WX_TEST_APP();

namespace {

using pvx_test::PumpUntil;

class EditorDialogsUserPathTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(pvx_test::LoadEditorDialogLayouts(), ""); }
  void SetUp() override {
    options =
        wxSourceEditorOptions(3, 5, 13, 0xF6, 0x7E, "untitled.txt", dir.path(), "All files (*)|*");
    options.GetMenuManager()->PresetForNotebookFrame();
    frame = new wxSourceEditorFrame(nullptr, wxID_ANY, "Editor", wxPoint(20, 20), wxSize(900, 640));
    frame->AdoptOptions(options);
    frame->Show();
    notebook = frame->GetEditorNotebook();
    ASSERT_TRUE(notebook);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    const std::string path = dir.file("notes.c");
    pvx_test::write_file(path, "int a = 1;\nlong bb = 22;\nçà 漢字\n");
    ASSERT_TRUE(notebook->LoadFile(wxFileName(wxString::FromUTF8(path))));
    editor = notebook->GetEditor();
    ASSERT_TRUE(editor);
  }
  void TearDown() override {
    if (frame) {
      frame->SetSendEvents(false);
      frame->Destroy();
    }
    // Destroy() only schedules the deletion. Pumping until no top-level window is left makes the
    // frame go before the fixture's options and folder do.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
    wxTheApp->ProcessPendingEvents();
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
  }
  // The command as the menu item sends it to the window.
  void Choose(int id) {
    // ProcessEvent() runs the handler before it returns, so a modal dialog is already closed when
    // this method ends.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
  }
  bool MenuItemEnabled(int id) {
    // A missing menu bar or item counts as disabled, so the test fails there instead of crashing.
    wxMenuItem* item = frame->GetMenuBar() ? frame->GetMenuBar()->FindItem(id) : nullptr;
    return item && item->IsEnabled();
  }

  pvx_test::TempDir dir;
  wxSourceEditorOptions options;
  wxSourceEditorFrame* frame = nullptr;
  wxSourceEditorNotebook* notebook = nullptr;
  wxSourceEditor* editor = nullptr;
};

TEST_F(EditorDialogsUserPathTest, EachDialogOpensFromItsMenuItemAndEscapeChangesNothing) {
  struct Case {
    int id;
    const char* picture;
  } const cases[] = {
      {ID_SREDIT_PROPERTIES, "userpath-properties.png"},
      {ID_SREDIT_INSERT_TEXT, "userpath-inserttext.png"},
      {ID_SREDIT_COLUMNIZE, "userpath-columnize.png"},
      {ID_SREDIT_WINDOWS, "userpath-windows.png"},
      {ID_SREDIT_SHOW_PREF_DIALOG, "userpath-preferences.png"},
  };
  // Taken once before the loop, not per round, so changes cannot pass unseen from one dialog to
  // the next.
  const wxString text = editor->GetText();
  const wxString encoding = editor->GetFileEncoding();
  const int language = editor->GetLanguageIndex();
  const int zoom = editor->GetZoom();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The menus follow the editor's state in idle time.
    editor->SetSelection(0, editor->GetLineEndPosition(1));
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(MenuItemEnabled(c.id));
    pvx_test::DialogDriver driver;
    pvx_test::KeyboardWalk walk;
    bool missed = false;
    wxString title;
    // Has to be registered before Choose(), which does not return while the dialog is open.
    driver.Then([&](wxDialog* dialog) {
      dialog->Raise();
      // Waits until the focus is inside this dialog, as the Tab walk and Escape need it there.
      PumpUntil([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return dialog->IsShownOnScreen() && focus && wxGetTopLevelParent(focus) == dialog;
      });
      title = dialog->GetTitle();
      walk = pvx_test::WalkWithTab(dialog, c.picture);
      pvx_test::TypeClosingKey(dialog, WXK_ESCAPE, wxMOD_NONE, &missed);
    });
    Choose(c.id);
    // Exactly one: a second dialog, such as a question on closing, fails too.
    EXPECT_EQ(driver.shown, 1);
    EXPECT_FALSE(missed);
    EXPECT_FALSE(title.empty());
    pvx_test::ExpectWalkedWhole(walk);
    EXPECT_EQ(editor->GetText(), text);
    EXPECT_EQ(editor->GetFileEncoding(), encoding);
    EXPECT_EQ(editor->GetLanguageIndex(), language);
    EXPECT_EQ(editor->GetZoom(), zoom);
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(notebook->GetPageCount(), 1u);
  }
}

}  // namespace
