// The command line below the two panes: a label with the active pane's
// folder, an editable combo box with the history of executed lines and an
// Enter button (the XRC panel "prompt"). A line is a built-in word (cd,
// mkdir, label, clrscr, exit), a folder or "alias:" path to go to, or a
// command that runs in the active pane's folder.
#pragma once

#include <wx/arrstr.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/string.h>

#include "core/services.h"

class wxAcceleratorTable;
class wxStaticText;

// What the prompt asks of its pane and of the program, reached through
// Service<CPromptServices>() (core/services.h). The bodies are the running
// program's: the pane's own folder changes, the external-program runner, the
// desktop's file manager, the favourites' aliases and the module's temporary
// folder. Tests install their own.
class CPromptServices {
 public:
  virtual ~CPromptServices() = default;
  // The pane goes to a full path (reports its own errors).
  virtual bool GoToDirectory(CFilePane* pane, const wxString& path);
  // The pane changes by a relative path ("..", a name, "/").
  virtual bool ChangeDirectory(CFilePane* pane, const wxString& path);
  // The disk folders of the pane and of its partner.
  virtual void CollectDiskPaths(CFilePane* pane, wxArrayString& folders);
  // The pane's window (gets the focus back).
  virtual wxWindow* GetPaneWindow(CFilePane* pane);
  // Runs a typed command line; folders as from CollectDiskPaths.
  virtual bool RunCommandLine(const wxString& line, const wxString& spawnBase,
                              const wxArrayString& folders);
  // Opens a folder with the desktop's file manager.
  virtual bool OpenWithShell(const wxString& folder);
  // The folder a typed "alias:rest" or path stands for; false when unknown.
  virtual bool ExpandPathAlias(wxString& path);
  // The program's temporary folder (the spawn base of commands).
  virtual wxString GetTempDir();
};

// One parsed prompt line.
struct PromptLine {
  int word = -1;      // SH_WORD_* of filesystem/sh_run.h, -1 for none
  wxString argument;  // of a built-in word: trimmed, one pair of quotes off
};
// Splits the built-in word off the line (the word ends before the first
// '\\', '/', blank or '.'; case is ignored).
PromptLine ParsePromptLine(const wxString& line);

class CPromptComboBox : public wxComboBox {
 public:
  CPromptComboBox();

  // Runs the current line; true when it was carried out.
  bool Execute();
  // The line goes to the top of the history; equal lines (ASCII case
  // ignored) below it go.
  void AddToHistory(const wxString& line);

  void SetPane(CFilePane* pane) { m_pane = pane; }
  CFilePane* GetPane() const { return m_pane; }
  // Gives the focus to the pane (when it has a window).
  void FocusPane();
  // The folder typed commands work in: the pane's disk folder (the other
  // pane's while this one shows none); empty when neither has one.
  wxString GetCommandFolder() const;
  // Makes that folder the process's working folder, which the status bar
  // shows and relative names start from.
  void FollowPaneFolder();

  // The caret position as it was when the box lost the focus (noted while
  // it has the focus).
  int m_caret = 0;

 protected:
  void OnChar(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnNavigationKey(wxNavigationKeyEvent& event);

 private:
  bool RunLine(const wxString& line, bool* reported, wxString* failedText);

  CFilePane* m_pane = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CPromptComboBox);
  wxDECLARE_EVENT_TABLE();
};

class CPrompt : public wxPanel, public CPanePrompt {
 public:
  CPrompt();

  // After the XRC contents are loaded: finds "dir" and "command", sets up
  // the combo box and the prompt's accelerator table. False when a control
  // is missing.
  bool Init();
  // Loads the XRC panel "prompt" into a new CPrompt and initialises it.
  static CPrompt* Load(wxWindow* parent);

  void SetPane(CFilePane* pane) override;
  CFilePane* GetPane() const;
  void SetDirText(const wxString& folder) override;
  // Inserts the text (a file name) at the saved caret, with blanks around
  // it where needed; nothing while the combo box is hidden.
  void InsertText(const wxString& text) override;

  CPromptComboBox* GetComboBox() const { return m_command; }
  wxStaticText* GetDirLabel() const { return m_dir; }

  // The prompt's keys: Enter (OK), Alt+F8 (history), F10 (exit); built once
  // and shared by every prompt.
  static const wxAcceleratorTable& GetPromptAccelerators();

  // While the combo box has the focus its handlers see every event first.
  bool ProcessEvent(wxEvent& event) override;

 protected:
  void OnOK(wxCommandEvent& event);
  void OnUpdateOK(wxUpdateUIEvent& event);
  void OnHistory(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);

 private:
  wxStaticText* m_dir = nullptr;
  CPromptComboBox* m_command = nullptr;

  wxDECLARE_DYNAMIC_CLASS(CPrompt);
  wxDECLARE_EVENT_TABLE();
};
