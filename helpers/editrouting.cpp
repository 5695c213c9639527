/*
 * Carries out Edit menu commands on whatever control an edit target wraps. PushEditMenuHandler
 * puts a handler in front of the window's own event handling; the event table then leads commands
 * to OnCommand and update requests to OnUpdate, and both ask the target. The text entry target
 * passes these calls on to its control, which has to outlive the handler because the target keeps
 * a bare pointer to it.
 */
#include "helpers/editrouting.h"

#include <wx/textentry.h>
#include <wx/window.h>

// The same seven ids appear in both halves of the table and in both switches below, so a new
// command has to be added in all four places.
wxBEGIN_EVENT_TABLE(wxEditMenuEvtHandler, wxEvtHandler)
  EVT_MENU(wxID_CUT, wxEditMenuEvtHandler::OnCommand)
  EVT_MENU(wxID_COPY, wxEditMenuEvtHandler::OnCommand)
  EVT_MENU(wxID_PASTE, wxEditMenuEvtHandler::OnCommand)
  EVT_MENU(wxID_UNDO, wxEditMenuEvtHandler::OnCommand)
  EVT_MENU(wxID_REDO, wxEditMenuEvtHandler::OnCommand)
  EVT_MENU(wxID_CLEAR, wxEditMenuEvtHandler::OnCommand)
  EVT_MENU(wxID_SELECTALL, wxEditMenuEvtHandler::OnCommand)
  EVT_UPDATE_UI(wxID_CUT, wxEditMenuEvtHandler::OnUpdate)
  EVT_UPDATE_UI(wxID_COPY, wxEditMenuEvtHandler::OnUpdate)
  EVT_UPDATE_UI(wxID_PASTE, wxEditMenuEvtHandler::OnUpdate)
  EVT_UPDATE_UI(wxID_UNDO, wxEditMenuEvtHandler::OnUpdate)
  EVT_UPDATE_UI(wxID_REDO, wxEditMenuEvtHandler::OnUpdate)
  EVT_UPDATE_UI(wxID_CLEAR, wxEditMenuEvtHandler::OnUpdate)
  EVT_UPDATE_UI(wxID_SELECTALL, wxEditMenuEvtHandler::OnUpdate)
wxEND_EVENT_TABLE()

wxEditMenuEvtHandler::~wxEditMenuEvtHandler() { delete m_target; }

void wxEditMenuEvtHandler::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case wxID_CUT: m_target->Cut(); break;
    case wxID_COPY: m_target->Copy(); break;
    case wxID_PASTE: m_target->Paste(); break;
    case wxID_UNDO: m_target->Undo(); break;
    case wxID_REDO: m_target->Redo(); break;
    case wxID_CLEAR: m_target->Clear(); break;
    case wxID_SELECTALL: m_target->SelectAll(); break;
    // An event that is not skipped counts as handled and goes no further along the handler chain.
    default: event.Skip(); break;
  }
}

void wxEditMenuEvtHandler::OnUpdate(wxUpdateUIEvent& event) {
  switch (event.GetId()) {
    case wxID_CUT: event.Enable(m_target->CanCut()); break;
    case wxID_COPY: event.Enable(m_target->CanCopy()); break;
    case wxID_PASTE: event.Enable(m_target->CanPaste()); break;
    case wxID_UNDO: event.Enable(m_target->CanUndo()); break;
    case wxID_REDO: event.Enable(m_target->CanRedo()); break;
    case wxID_CLEAR: event.Enable(m_target->IsEditable() && !m_target->IsEmpty()); break;
    case wxID_SELECTALL: event.Enable(!m_target->IsEmpty()); break;
    default: event.Skip(); break;
  }
}

void wxTextEntryEditMenuTarget::Copy() { m_control->Copy(); }
void wxTextEntryEditMenuTarget::Cut() { m_control->Cut(); }
void wxTextEntryEditMenuTarget::Paste() { m_control->Paste(); }

// Without a selection both ends are equal, which is how an empty selection is told from a real
// one.
bool wxTextEntryEditMenuTarget::CanCopy() {
  long from = 0, to = 0;
  m_control->GetSelection(&from, &to);
  return from != to;
}

bool wxTextEntryEditMenuTarget::CanCut() { return CanCopy() && m_control->IsEditable(); }
// Looks only at whether the control can be edited, not at what the clipboard holds.
bool wxTextEntryEditMenuTarget::CanPaste() { return m_control->IsEditable(); }
void wxTextEntryEditMenuTarget::Undo() { m_control->Undo(); }
void wxTextEntryEditMenuTarget::Redo() { m_control->Redo(); }
bool wxTextEntryEditMenuTarget::CanUndo() { return m_control->CanUndo(); }
bool wxTextEntryEditMenuTarget::CanRedo() { return m_control->CanRedo(); }
// The selection only: a text entry's own Clear empties everything.
void wxTextEntryEditMenuTarget::Clear() { m_control->RemoveSelection(); }
void wxTextEntryEditMenuTarget::SelectAll() { m_control->SelectAll(); }
bool wxTextEntryEditMenuTarget::IsEmpty() { return m_control->GetLastPosition() <= 0; }
bool wxTextEntryEditMenuTarget::IsEditable() { return m_control->IsEditable(); }

wxEditMenuEvtHandler* PushEditMenuHandler(wxWindow* window, wxEditMenuTarget* target) {
  wxEditMenuEvtHandler* handler = new wxEditMenuEvtHandler(target);
  // The pushed handler sees events before the window does. The window does not delete it, so it
  // has to be popped again.
  window->PushEventHandler(handler);
  return handler;
}
