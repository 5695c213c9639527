// The path field of a dialog with its "..." button and its known-folders
// menu button: an event handler (not a window) that the owning panel or
// dialog pushes onto its handler chain. It gives the field the path
// validator (the path is opened the way the panes open it, into archives),
// runs the program's own file or folder chooser for the browse button,
// writes a known folder chosen from the menu into the field, and keeps the
// result: the text, and after validation the opened folder and name.
//
// Order of use: construct (or SetOwner), set the value, the options and the
// ids, push onto the owner's chain, Attach; at confirmation the toolkit
// validates and transfers; before the owner goes, remove it from the chain.
#pragma once

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "core/fsclasses.h"
#include "core/fsvalidator.h"

class CBrowserMenu;
class wxComboBox;
class wxTextCtrl;
class wxWindow;

class CFileFolderPicker : public wxEvtHandler {
 public:
  enum { MODE_FILE = 0, MODE_FOLDER = 1, MODE_ANY = 2 };

  explicit CFileFolderPicker(wxWindow* owner = nullptr);
  ~CFileFolderPicker() override;
  CFileFolderPicker(const CFileFolderPicker&) = delete;
  CFileFolderPicker& operator=(const CFileFolderPicker&) = delete;

  void SetOwner(wxWindow* owner) { m_owner = owner; }
  wxWindow* GetOwner() const { return m_owner; }
  // Binds the picker to the owner's controls by the ids below.
  void Attach();
  // The folder's item (when validation opened one) or the value into the
  // field.
  virtual bool TransferDataToWindow();
  // The checking is the field's validator's.
  virtual bool TransferDataFromWindow() { return true; }
  bool ProcessEvent(wxEvent& event) override;
  // The chooser of the mode over the owner, starting at the field's text;
  // on OK a picker-changed event goes to the owner.
  void OnBrowse();

  wxComboBox* GetCombo() const { return m_combo; }
  wxTextCtrl* GetText() const { return m_text; }
  COVFileSystem& GetFolder() { return m_folder; }

  wxString m_prompt;  // the folder chooser's message
  wxString m_value;   // the typed text; the validator writes it
  wxString m_filter;  // the file chooser's filter
  wxFileName m_fileName;
  // The validator's options (allow_empty, no_check, mode, disk_only,
  // for_saving as "new file"), set before Attach.
  COVFileSystemValidator m_validator;
  int m_fieldId, m_browseId, m_menuId;

 private:
  wxWindow* m_owner;
  CBrowserMenu* m_menu = nullptr;
  COVFileSystem m_folder;
  wxComboBox* m_combo = nullptr;
  wxTextCtrl* m_text = nullptr;
};
