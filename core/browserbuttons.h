// The small buttons beside a dialog's path field that open a menu of
// well-known folders or programs; choosing an entry writes its path into the
// field. The buttons are made by the XRC loader as subclasses of
// wxBitmapButton ("CBrowserButton", "CAppButton"); the menus' commands are
// handled by a CBrowserMenu (folders) or CAppMenu (programs) pushed onto the
// button.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "core/module.h"

class COptions;
class wxControl;
class wxMenu;

class CBrowserButton : public wxBitmapButton {
 public:
  // With a name, the XRC menu of that name; without, the known-folders menu
  // "popup_drive".
  explicit CBrowserButton(const wxString& menuName = wxString());
  ~CBrowserButton() override;

  // Pops the menu up at the top right corner of the button; the chosen
  // command goes to the button's handlers.
  void ShowMenu();
  // Renews the washed-out look from the current bitmap.
  void UpdateBitmap();
  wxMenu* GetMenu() const { return m_menu; }

 protected:
  void OnClick(wxCommandEvent& event);
  wxMenu* m_menu = nullptr;

 private:
  wxDECLARE_DYNAMIC_CLASS(CBrowserButton);
  wxDECLARE_EVENT_TABLE();
};

// The button with the programs menu "ov_apps"; its last entry names the
// program itself.
class CAppButton : public CBrowserButton {
 public:
  CAppButton();

 private:
  wxDECLARE_DYNAMIC_CLASS(CAppButton);
};

// Whether the known folder of the menu index can be chosen: "Network" (0)
// and "Downloads" (19) always; any other when it resolves to an existing
// folder. The plug-in and downloads folders are the options'.
bool IsKnownFolderAvailable(int index, const COptions* options = GetOptions());

// The known-folders menu's commands ("menu0" to "menu19"). Only events from
// the source window are handled when one is given.
class CBrowserMenu : public wxEvtHandler {
 public:
  CBrowserMenu(wxWindow* owner, wxControl* target, wxWindow* source,
               const COptions* options = GetOptions());

  bool ProcessEvent(wxEvent& event) override;
  // Writes the chosen folder into the field (in the configured separator's
  // form) and gives the field the focus.
  virtual void OnFolderChosen(const wxFileName& fileName);

  bool OnMenuCommand(wxCommandEvent& event);
  void OnUpdateMenu(wxUpdateUIEvent& event);
  bool ResolveFolder(int index, wxFileName& fileName);

  wxWindow* m_owner;
  wxControl* m_target;
  wxWindow* m_source;
  wxChar m_separator;

 protected:
  const COptions* m_options;
};

// The programs menu's commands: 0 the web browser, 1 the registry editor,
// 2 the word processor, 3 this program, 4 the program that opens a file type
// the user chooses.
class CAppMenu : public CBrowserMenu {
 public:
  CAppMenu(wxWindow* owner, wxControl* target, wxWindow* source,
           const COptions* options = GetOptions());

  bool ProcessEvent(wxEvent& event) override;
  bool OnAppCommand(wxCommandEvent& event);
  // False when no program was found (or the choice was cancelled): the field
  // keeps its text.
  bool ResolveProgram(int index, wxFileName& fileName);
};
