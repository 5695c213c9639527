// The test frame of the editor control's tests: a shown frame under the
// headless display that holds the editors a test makes, and a recorder of the
// component's events. The editor window comes later; these tests stand the
// control in a plain frame as that window will.
#pragma once

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "srcedit/sourceeditor.h"

namespace pvx_test {

// Loads the editor's dialog layouts from the checkout's XRC file, once a process; an empty
// text, else what failed.
std::string LoadEditorDialogLayouts();

// One component event as a handler saw it.
struct RecordedEditorEvent {
  wxEventType type;
  wxObject* object;
  int integer;
  long extraLong;
  wxString text;
};

// Records the component's events that reach the frame (they travel up from
// the editor as command events do).
class EditorEventRecorder : public wxEvtHandler {
 public:
  explicit EditorEventRecorder(wxWindow* window);
  ~EditorEventRecorder() override;

  std::vector<RecordedEditorEvent> events;
  // How many events of one type, and their changed masks (state events).
  int Count(wxEventType type) const;
  std::vector<int> Masks(wxEventType type) const;
  void Clear() { events.clear(); }

 private:
  void OnEvent(wxCommandEvent& event);
  wxWindow* m_window;
};

class EditorFrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new editor in the frame, laid out beside the others.
  wxSourceEditor* NewEditor(const wxString& name = wxT("wxSourceEditor"));
  // Runs the toolkit's pending events (posted events, idle handlers).
  void Pump();

  wxFrame* frame = nullptr;
  wxBoxSizer* sizer = nullptr;
};

// The tests of the editor's dialogs: the layouts loaded, each dialog opened by the editor's
// command as its menu item sends it, the command hooks back to their defaults after each test.
class EditorDialogTest : public EditorFrameTest {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(LoadEditorDialogLayouts(), ""); }
  void TearDown() override;

  // Sends the command as a menu item does; whether the editor took it.
  static bool Command(wxSourceEditor* editor, int id);
  // Waits until the dialog shows and holds the keyboard focus, as the user finds it.
  static bool WaitUntilActive(wxDialog* dialog);
  // A new editor in the frame holding the text (UTF-8), line ends LF, nothing to undo.
  wxSourceEditor* EditorWithText(const char* utf8);
};

}  // namespace pvx_test
