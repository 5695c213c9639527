/*
 * Sends Edit commands to text controls through event handlers pushed in front of them. The fixture
 * gives each of two controls in one frame a handler with its own target, and the helpers feed
 * events in at the top of that handler chain. Results are read from the control's text and
 * selection or from the update event. A pushed handler has to be popped before its window is
 * destroyed.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "helpers/docview.h"
#include "helpers/editrouting.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

namespace {

// A target that owns something with a destructor: the handler must run it.
class CountingTarget : public wxTextEntryEditMenuTarget {
 public:
  CountingTarget(wxTextEntryBase* control, int* destroyed)
      : wxTextEntryEditMenuTarget(control), name("target"), destroyed(destroyed) {}
  ~CountingTarget() override { ++*destroyed; }
  wxString name;
  // Points to a counter in the test, which must live longer than the handler.
  int* destroyed;
};

class EditRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "edit");
    text = new wxTextCtrl(frame, wxID_ANY, wxString());
    other = new wxTextCtrl(frame, wxID_ANY, wxString(), wxPoint(0, 40));
    PushEditMenuHandler(text, new wxTextEntryEditMenuTarget(text));
    PushEditMenuHandler(other, new wxTextEntryEditMenuTarget(other));
    frame->Show();
  }
  void TearDown() override {
    // wxWidgets expects a window to have no pushed handlers left when it is destroyed. Passing
    // true deletes the handler, and with it the target.
    text->PopEventHandler(true);
    other->PopEventHandler(true);
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }
  static bool Enabled(wxWindow* window, int id) {
    wxUpdateUIEvent event(id);
    window->GetEventHandler()->ProcessEvent(event);
    // GetSetEnabled tells whether a handler decided at all, so an event nobody answered counts as
    // disabled.
    return event.GetSetEnabled() && event.GetEnabled();
  }
  static bool Run(wxWindow* window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    return window->GetEventHandler()->ProcessEvent(event);
  }
  // Pasting on GTK completes once the clipboard answered.
  static void WaitForValue(wxTextCtrl* control, const wxString& value) {
    // Gives up after 200 rounds, so a paste that never arrives fails in the caller's comparison
    // instead of hanging.
    for (int i = 0; i < 200 && control->GetValue() != value; ++i) wxTheApp->Yield(true);
  }

  wxFrame* frame = nullptr;
  wxTextCtrl* text = nullptr;
  wxTextCtrl* other = nullptr;
};

TEST_F(EditRouting, EnablesTheCommandsByTheControlState) {
  // Cut needs a selection and an editable control, copy just the selection. Paste needs an
  // editable control, clear also some text but no selection, and select all needs text in either
  // mode.
  struct Case {
    const char* name;
    const char* value;
    bool editable;
    long from, to;
    bool cut, copy, paste, clear, selectAll;
  } cases[] = {
      {"read-only with selection", "hello", false, 0, 3, false, true, false, false, true},
      {"empty editable", "", true, 0, 0, false, false, true, false, false},
      {"text without selection", "hello", true, 2, 2, false, false, true, true, true},
      {"editable with selection", "hello", true, 1, 4, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    // Text and selection are set while the control is editable, whatever the previous case left
    // behind; the mode under test comes last.
    text->SetEditable(true);
    text->ChangeValue(c.value);
    text->SetSelection(c.from, c.to);
    text->SetEditable(c.editable);
    EXPECT_EQ(Enabled(text, wxID_CUT), c.cut) << c.name;
    EXPECT_EQ(Enabled(text, wxID_COPY), c.copy) << c.name;
    EXPECT_EQ(Enabled(text, wxID_PASTE), c.paste) << c.name;
    EXPECT_EQ(Enabled(text, wxID_CLEAR), c.clear) << c.name;
    EXPECT_EQ(Enabled(text, wxID_SELECTALL), c.selectAll) << c.name;
  }
  text->SetEditable(true);
}

TEST_F(EditRouting, RunsTheCommandsOnTheControl) {
  text->ChangeValue("hello world");
  text->SetSelection(0, 5);
  EXPECT_TRUE(Run(text, wxID_CLEAR));
  EXPECT_EQ(text->GetValue(), " world") << "only the selection is deleted";

  EXPECT_TRUE(Run(text, wxID_SELECTALL));
  long from, to;
  text->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  // What is left, " world", has six characters with its leading space.
  EXPECT_EQ(to, 6);

  EXPECT_TRUE(Run(text, wxID_COPY));
  // Emptied first, so that the pasted text is the whole value.
  other->ChangeValue(wxString());
  EXPECT_TRUE(Run(other, wxID_PASTE));
  WaitForValue(other, " world");
  EXPECT_EQ(other->GetValue(), " world");

  text->SetSelection(0, 1);
  EXPECT_TRUE(Run(text, wxID_CUT));
  EXPECT_EQ(text->GetValue(), "world");

  // Ids that are not Edit commands go on.
  EXPECT_FALSE(Run(text, wxID_OPEN));
}

TEST_F(EditRouting, TheEditMenuOfAViewReachesItsControl) {
  wxViewEx* view = new wxViewEx;
  view->SetWindow(text);
  text->ChangeValue("abc");
  text->SetSelection(0, 3);
  wxUpdateUIEvent update(wxID_COPY);
  EXPECT_TRUE(view->ProcessEventLocally(update));
  EXPECT_TRUE(update.GetEnabled());
  wxCommandEvent clear(wxEVT_MENU, wxID_CLEAR);
  EXPECT_TRUE(view->ProcessEventLocally(clear));
  EXPECT_EQ(text->GetValue(), "");
  // The control belongs to the frame, not to the view, and TearDown still pops its handler.
  delete view;
}

TEST_F(EditRouting, TheHandlerDestroysItsTarget) {
  int destroyed = 0;
  wxTextCtrl* extra = new wxTextCtrl(frame, wxID_ANY, "x");
  PushEditMenuHandler(extra, new CountingTarget(extra, &destroyed));
  // TearDown pops the handlers of the fixture's two controls only, so this one is removed here,
  // and its target must be gone exactly once.
  extra->PopEventHandler(true);
  EXPECT_EQ(destroyed, 1);
  extra->Destroy();
}

}  // namespace
