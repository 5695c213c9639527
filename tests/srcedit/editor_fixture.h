// The test frame of the editor control's tests: a shown frame under the
// headless display that holds the editors a test makes, and a recorder of the
// component's events. The editor window comes later; these tests stand the
// control in a plain frame as that window will.
#pragma once

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include <vector>

#include "srcedit/sourceeditor.h"

namespace pvx_test {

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

}  // namespace pvx_test
