// The window list of an editor window: one line per page of its notebook, from which the user
// brings one page to the front, or saves or closes several at once. The dialog runs inside its
// constructor and acts on the notebook directly.
#pragma once

#include <wx/dialog.h>

class wxBookCtrlBase;
class wxListBox;
class wxSourceEditor;

// What the window list needs of the notebook beyond a book control's pages: the editor a page
// shows, and closing a page as its close command does. The editor window's notebook implements
// it; a book without it is listed by its page texts, and nothing in it is saved or closed.
class CSourceEditorPages {
 public:
  virtual ~CSourceEditorPages() = default;
  // Null for a page that shows no editor.
  virtual wxSourceEditor* GetEditor(int page) = 0;
  // With askToSave a modified document asks first; false when the page stays.
  virtual bool ClosePage(int page, bool askToSave) = 0;
};

class wxSourceEditorWindowsDialog : public wxDialog {
 public:
  // Shows the dialog over the notebook and returns when the user is done; nothing for a null
  // notebook. The pages' editors come from pages, else from the notebook when it implements
  // CSourceEditorPages.
  wxSourceEditorWindowsDialog(wxBookCtrlBase* notebook, const wxString& title,
                              long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                              CSourceEditorPages* pages = nullptr);

  // One line per page: "%3d : " and the page editor's full path, else the page's text.
  void UpdateListBox();
  // The three page buttons work only with a selection.
  void UpdateButtons();

 private:
  void OnListBox(wxCommandEvent& event);
  void OnButton(wxCommandEvent& event);
  wxSourceEditor* PageEditor(int page) const;

  wxBookCtrlBase* m_notebook;
  CSourceEditorPages* m_pages = nullptr;
  wxListBox* m_listBox = nullptr;

  wxDECLARE_CLASS(wxSourceEditorWindowsDialog);
  wxDECLARE_EVENT_TABLE();
};

// The editor window's window-list command over its notebook.
void RunWindowListDialog(wxWindow* notebook);
