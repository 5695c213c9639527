// A line console: a frame holding one multi-line text control that is
// read-only for the toolkit, into which every key is typed by the handlers
// here, so that only the input at the end can be edited and Enter hands it
// to ExecuteLine. Up and Down bring back earlier input; '"' and '(' come in
// pairs, '?' at the start of a line is print(). A subclass gives the frame
// its control and runs the lines (tools/luaconsole.h).
#pragma once

#include <wx/frame.h>
#include <wx/textctrl.h>

class TerminalTextCtrl;

class TerminalFrame : public wxFrame {
 public:
  TerminalFrame();
  // The frame (no parent: the console is a window of its own), its control
  // from CreateTextCtrl, 500 x 400 pixels at least, centred, Ctrl+Q closing
  // it; false when the frame or the control could not be made.
  bool Create(const wxString& title);
  TerminalTextCtrl* GetTextCtrl() const { return m_text; }
  // A console is a window beside the program's main window, not one the
  // program lives for: when the main window goes, the toolkit closes the
  // console with it and the program ends, as after every other way out.
  bool ShouldPreventAppExit() const override { return false; }

 protected:
  // The console's control, made with this frame as its parent; none here,
  // so that only a subclass can be created.
  virtual TerminalTextCtrl* CreateTextCtrl() { return nullptr; }

 private:
  void OnExit(wxCommandEvent& event);
  void OnClear(wxCommandEvent& event);

  TerminalTextCtrl* m_text = nullptr;
};

class TerminalTextCtrl : public wxTextCtrl {
 public:
  TerminalTextCtrl();
  // An empty control with the style (multi-line and read-only), named "text".
  bool Create(wxWindow* parent, wxWindowID id, long style);

  void AppendNewLine();
  // Replaces the text of the last line (not the line break before it).
  void ReplaceLastLine(const wxString& text);
  // Whether the caret (the start of the selection) stands in the input.
  bool IsOnLastLine() const;
  // Types the text: into the input at the caret, over the selection, when
  // the caret is there; else at the end of the whole text. Line breaks of any
  // kind become "\n". Answers where the text went in.
  long InsertText(const wxString& text);
  // Empties the control; the input starts again at the top.
  void ClearAll();

  // The input entered so far, oldest first, and where Up and Down stand.
  const wxArrayString& GetHistory() const { return m_history; }
  int GetHistoryPosition() const { return m_historyPosition; }
  // Where the input starts: the start of the last line, or of the first of
  // the lines a paste brought that Enter has not run yet. Up and Down
  // replace the input from here; Enter takes it whole.
  long GetInputStart() const { return m_inputStart; }

 protected:
  // Runs the input that Enter took (its line break is already there).
  virtual void ExecuteLine(const wxString& line) = 0;
  // The input starts again at the empty last line (after output).
  void StartInputAtEnd();

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnCut(wxCommandEvent& event);
  void OnEnter();
  // A character key: the smart keys, else a printable ASCII character.
  void TypeCharacter(int code);
  bool SmartKey(int code);
  void DeleteChar(bool forward);
  bool AtStartOfLine(long position) const;
  long LastLineStart() const;
  // Every change of the text goes through here, so that the input's start
  // follows the text before it.
  void Edit(long from, long to, const wxString& text);

  wxArrayString m_history;
  int m_historyPosition = 0;
  bool m_smartKeys = true;
  long m_inputStart = 0;
};
