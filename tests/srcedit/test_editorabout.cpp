// The editor component's about box: its welcome text names this build's
// engine and toolkit, and the box shows and ends.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/stc/stc.h>

#include "helpers/wx_test_app.h"
#include "srcedit/editorabout.h"

// Checks the welcome text as a plain string, then shows the real box and ends it through a modal
// hook. The engine and toolkit versions are asked from the libraries at run time, while the
// editor's own version is a fixed string.
PVX_WX_TEST_APP();

namespace {

TEST(EditorAbout, TheWelcomeTextNamesTheVersionTheEngineAndTheToolkitOfThisBuild) {
  const wxString text = SteAboutWelcomeText();
  EXPECT_TRUE(text.StartsWith("Welcome to SrcEdit 1.0.14\n\nUsing ")) << text;
  EXPECT_NE(wxNOT_FOUND, text.Find(wxStyledTextCtrl::GetLibraryVersionInfo().GetVersionString()))
      << text;
  EXPECT_NE(wxNOT_FOUND, text.Find(wxGetLibraryVersionInfo().GetVersionString())) << text;
  EXPECT_NE(wxNOT_FOUND, text.Find(wxString("Compiled on ") + __DATE__ + " (Unicode).")) << text;
  EXPECT_EQ(wxNOT_FOUND, text.Find("1.70")) << text;
}

class RecordAndEnd : public wxModalDialogHook {
 public:
  RecordAndEnd() { Register(); }
  ~RecordAndEnd() override { Unregister(); }
  wxString title;

 protected:
  int Enter(wxDialog* dialog) override {
    title = dialog->GetTitle();
    // Enter() runs before the modal loop starts, so the end is queued for that loop to pick up.
    wxTheApp->CallAfter([dialog] { dialog->EndModal(wxID_OK); });
    // wxID_NONE lets the dialog show; another value would be taken as its answer.
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

TEST(EditorAbout, TheBoxShowsAndEnds) {
  RecordAndEnd hook;
  ShowEditorAboutBox(nullptr);
  EXPECT_NE(wxNOT_FOUND, hook.title.Find("SrcEdit")) << hook.title;
}

}  // namespace
