// The shared Edit menu: a handler pushed onto a control's handler chain runs
// the seven Edit commands and answers their update-interface requests by
// asking an edit target. The view base offers menu events to its working
// window first, so a frame's Edit menu reaches the control of its view.
#pragma once

#include <wx/event.h>

class wxTextEntryBase;

class wxEditMenuTarget {
 public:
  // Targets are deleted by their handler; a derived target may hold
  // anything that needs destruction.
  virtual ~wxEditMenuTarget() {}
  virtual void Copy() = 0;
  virtual void Cut() = 0;
  virtual void Paste() = 0;
  virtual bool CanCopy() = 0;
  virtual bool CanCut() = 0;
  virtual bool CanPaste() = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual bool CanUndo() = 0;
  virtual bool CanRedo() = 0;
  // Deletes the selection.
  virtual void Clear() = 0;
  virtual void SelectAll() = 0;
  // True when there is no content at all.
  virtual bool IsEmpty() = 0;
  virtual bool IsEditable() = 0;
};

class wxEditMenuEvtHandler : public wxEvtHandler {
 public:
  // Takes ownership of the target.
  explicit wxEditMenuEvtHandler(wxEditMenuTarget* target) : m_target(target) {}
  ~wxEditMenuEvtHandler() override;
  wxEditMenuTarget* GetTarget() const { return m_target; }

 private:
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);

  wxEditMenuTarget* m_target;

  wxDECLARE_EVENT_TABLE();
  wxDECLARE_NO_COPY_CLASS(wxEditMenuEvtHandler);
};

// A target over any text entry: text controls, combo boxes and the styled
// text control of the editor, whose commands these are.
class wxTextEntryEditMenuTarget : public wxEditMenuTarget {
 public:
  explicit wxTextEntryEditMenuTarget(wxTextEntryBase* control) : m_control(control) {}
  void Copy() override;
  void Cut() override;
  void Paste() override;
  // A selection exists.
  bool CanCopy() override;
  bool CanCut() override;
  bool CanPaste() override;
  void Undo() override;
  void Redo() override;
  bool CanUndo() override;
  bool CanRedo() override;
  void Clear() override;
  void SelectAll() override;
  bool IsEmpty() override;
  bool IsEditable() override;

 protected:
  wxTextEntryBase* m_control;  // not owned
};

// The styled text control's target. Its constructor takes the control as a
// text entry (a wxStyledTextCtrl converts at the caller), so this library
// needs no link with the styled text component.
class wxStcEditMenuTarget : public wxTextEntryEditMenuTarget {
 public:
  explicit wxStcEditMenuTarget(wxTextEntryBase* control) : wxTextEntryEditMenuTarget(control) {}
};

// Pushes a handler over the target onto the window's handler chain and
// returns it; the window's owner pops it (deleting it) before the window
// is destroyed.
wxEditMenuEvtHandler* PushEditMenuHandler(wxWindow* window, wxEditMenuTarget* target);
