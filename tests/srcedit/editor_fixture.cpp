// The test frame of the editor control's tests.
#include "editor_fixture.h"

#include <wx/app.h>
#include <wx/clipbrd.h>

namespace pvx_test {

namespace {

// Read when used: the event types are made as the program starts.
std::vector<wxEventType> Recorded() {
  return {wxEVT_SREDIT_STATE, wxEVT_SREDIT_FOCUS, wxEVT_SREDIT_EDITOR_READY,
          wxEVT_SREDIT_CONTEXT_MENU};
}

}  // namespace

EditorEventRecorder::EditorEventRecorder(wxWindow* window) : m_window(window) {
  for (wxEventType type : Recorded())
    m_window->Connect(type, wxCommandEventHandler(EditorEventRecorder::OnEvent), nullptr, this);
}

EditorEventRecorder::~EditorEventRecorder() {
  for (wxEventType type : Recorded())
    m_window->Disconnect(type, wxCommandEventHandler(EditorEventRecorder::OnEvent), nullptr, this);
}

void EditorEventRecorder::OnEvent(wxCommandEvent& event) {
  events.push_back({event.GetEventType(), event.GetEventObject(), event.GetInt(),
                    event.GetExtraLong(), event.GetString()});
  event.Skip();
}

int EditorEventRecorder::Count(wxEventType type) const {
  int count = 0;
  for (const auto& event : events) count += event.type == type;
  return count;
}

std::vector<int> EditorEventRecorder::Masks(wxEventType type) const {
  std::vector<int> masks;
  for (const auto& event : events)
    if (event.type == type) masks.push_back(event.integer);
  return masks;
}

void EditorFrameTest::SetUp() {
  frame = new wxFrame(nullptr, wxID_ANY, "editor test", wxDefaultPosition, wxSize(640, 480));
  sizer = new wxBoxSizer(wxVERTICAL);
  frame->SetSizer(sizer);
  frame->Show();
}

void EditorFrameTest::TearDown() {
  frame->Destroy();
  Pump();
  // A selection made in an editor is offered as the X primary selection; the
  // toolkit keeps that offer past its own exit unless it is taken back.
  wxTheClipboard->UsePrimarySelection(true);
  wxTheClipboard->Clear();
  wxTheClipboard->UsePrimarySelection(false);
}

wxSourceEditor* EditorFrameTest::NewEditor(const wxString& name) {
  auto* editor = new wxSourceEditor(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name);
  sizer->Add(editor, 1, wxEXPAND);
  frame->Layout();
  return editor;
}

void EditorFrameTest::Pump() {
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

}  // namespace pvx_test
