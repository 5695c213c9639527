// The source pane of the markup viewers: the toolkit's styled text control
// with folding, line numbers, a fixed-width font and XML or HTML colouring,
// registered as a view of its text controller. Its change handler turns the
// control's modifications into two notifications: the toolkit's text-updated
// event at once, on every change, and wxEVT_DELAYED_STC_CHANGE once the text
// has been quiet for a second; the delayed one hands the text to the model.
#pragma once

#include <wx/stc/stc.h>
#include <wx/timer.h>

#include "markup/mvc.h"

class wxEditMenuEvtHandler;

// The delayed notification: a command event whose id is the control's and
// whose event object is the control.
wxDECLARE_EVENT(wxEVT_DELAYED_STC_CHANGE, wxCommandEvent);

// Watches one styled text control. Each modification records its time and
// at once sends wxEVT_TEXT through the control's handler chain; when a
// second has passed since the last one, wxEVT_DELAYED_STC_CHANGE goes to the
// sink. A one-shot timer brings that moment: idle events alone would not,
// since the toolkit sends them only after other events.
class wxDelayStcChangeHandler : public wxEvtHandler {
 public:
  static constexpr int kDelayMs = 1000;

  // Starts with the control's modification events suspended (the first
  // idle event resumes them), so that setting up its text raises nothing.
  wxDelayStcChangeHandler(wxStyledTextCtrl* control, wxEvtHandler* sink);
  ~wxDelayStcChangeHandler() override;

  // The control raises no modification events while suspended.
  void Suspend();
  void Resume();
  void Connect(bool connect);
  bool IsPending() const { return m_lastChange >= 0; }
  // Sends the pending delayed notification now (a save wants the model to
  // have the text); nothing when none is pending.
  void Flush();

 private:
  void OnModified(wxStyledTextEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnTimer(wxTimerEvent& event);
  void SendDelayed();

  wxStyledTextCtrl* m_control;   // not owned
  wxEvtHandler* m_sink;          // not owned
  wxLongLong m_lastChange = -1;  // ms of the last change; -1 when none pending
  wxTimer m_timer;
  bool m_connected = false;
};

class TextEditor : public wxStyledTextCtrl, public ViewBase {
 public:
  explicit TextEditor(ControllerBase* controller);
  ~TextEditor() override;

  // Creates the control and sets it up (folding, margins, markers, the
  // change handler, the Edit menu).
  virtual bool Create(wxWindow* parent, wxWindowID id);
  // Empties the undo history and marks the text as saved.
  virtual void ResetUndo();
  bool IsModified() const override { return GetModify(); }
  // The view answers alike.
  bool IsModified() override { return GetModify(); }
  // Read-only exactly when the flag is false.
  void SetEditable(bool editable) override { SetReadOnly(!editable); }

  // The font goes to the default style and every style below it, then to
  // the window: the whole text is set in it.
  bool SetFont(const wxFont& font) override;

  // The view: the editor itself; a notification it sent itself is ignored,
  // any other replaces the text quietly with the model's.
  wxWindow* GetWindow() override { return this; }
  void UpdateFromModel(bool ok, ViewBase* sender) override;

  // Replaces the whole text without raising either notification; the undo
  // history is emptied and the text counts as saved. A read-only editor
  // takes the text too.
  void SetTextQuietly(const wxString& text);
  // After a document was loaded: the editor takes the focus with the caret
  // at the start.
  void FocusAtStart();

  wxDelayStcChangeHandler* GetChangeHandler() const { return m_change; }

 protected:
  // The colours of the XML family (the XML lexer) or of HTML (the HTML
  // lexer), and the fixed-width font.
  void ApplyMarkupStyles(int lexer);
  void SetFoldProperties();

 private:
  void OnTextUpdated(wxCommandEvent& event);
  void OnDelayedChange(wxCommandEvent& event);
  void OnFocus(wxFocusEvent& event);
  void OnMarginClick(wxStyledTextEvent& event);

  wxDelayStcChangeHandler* m_change = nullptr;  // owned
  wxEditMenuEvtHandler* m_editMenu = nullptr;   // owned, pushed onto the control
};

// The source editors of the XRC and XML viewers: XML colouring.
class XmlEditor : public TextEditor {
 public:
  explicit XmlEditor(ControllerBase* controller) : TextEditor(controller) {}
  bool Create(wxWindow* parent, wxWindowID id) override;
};
class XrcEditor : public TextEditor {
 public:
  explicit XrcEditor(ControllerBase* controller) : TextEditor(controller) {}
  bool Create(wxWindow* parent, wxWindowID id) override;
};
