// The test frame of the editor control's tests.
#include "editor_fixture.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/xrc/xmlres.h>

#include "helpers/event_pump.h"
#include "srcedit/editorcommands.h"
#include "support/program_xrc.h"

namespace pvx_test {

namespace {

// Read when used: the event types are made as the program starts.
std::vector<wxEventType> Recorded() {
  return {wxEVT_SREDIT_STATE, wxEVT_SREDIT_FOCUS, wxEVT_SREDIT_EDITOR_READY,
          wxEVT_SREDIT_CONTEXT_MENU};
}

}  // namespace

std::string LoadEditorDialogLayouts() {
  static const std::string failed = [] {
    wxXmlResource::Get()->InitAllHandlers();
    return LoadProgramXrc({"srcedit_dialogs", "srcedit_prefs"});
  }();
  return failed;
}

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

void EditorDialogTest::TearDown() {
  ResetSourceEditorCommandHooks();
  EditorFrameTest::TearDown();
}

bool EditorDialogTest::WaitUntilActive(wxDialog* dialog) {
  // Without a window manager the display gives the keyboard to the window that asks for it,
  // as raising it does.
  dialog->Raise();
  return pvx_test::PumpUntil([dialog] {
    wxWindow* focus = wxWindow::FindFocus();
    return dialog->IsShownOnScreen() && focus && wxGetTopLevelParent(focus) == dialog;
  });
}

bool EditorDialogTest::Command(wxSourceEditor* editor, int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(editor);
  return editor->GetEventHandler()->ProcessEvent(event);
}

wxSourceEditor* EditorDialogTest::EditorWithText(const char* utf8) {
  wxSourceEditor* editor = NewEditor();
  editor->SetEOLMode(wxSTC_EOL_LF);
  editor->SetText(wxString::FromUTF8(utf8));
  editor->EmptyUndoBuffer();
  editor->SetSavePoint();
  return editor;
}

}  // namespace pvx_test
