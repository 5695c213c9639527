/*
 * Each list row stands for the notebook page of the same index, and every action here relies on
 * that. The constructor fills the list, preselects the current page and then runs the modal loop,
 * during which the event handlers do all the work. They reach editors through PageEditor, which
 * copes with a book that offers none. Activating a page ends the dialog, while saving and closing
 * leave it open for further commands.
 */
#include "srcedit/windowsdialog.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/listbox.h>

#include "srcedit/dialogutil.h"
#include "srcedit/editornotebook.h"
#include "srcedit/sourceeditor.h"

namespace {
enum {
  ID_WIN_LIST = 20096,
  ID_WIN_ACTIVATE = 20097,
  ID_WIN_SAVE = 20098,
  ID_WIN_CLOSE_PAGES = 20099,
};
}  // namespace

wxIMPLEMENT_CLASS(wxSourceEditorWindowsDialog, wxDialog);

wxBEGIN_EVENT_TABLE(wxSourceEditorWindowsDialog, wxDialog)
  EVT_LISTBOX(ID_WIN_LIST, wxSourceEditorWindowsDialog::OnListBox)
  EVT_LISTBOX_DCLICK(ID_WIN_LIST, wxSourceEditorWindowsDialog::OnListBox)
  EVT_BUTTON(ID_WIN_ACTIVATE, wxSourceEditorWindowsDialog::OnButton)
  EVT_BUTTON(ID_WIN_SAVE, wxSourceEditorWindowsDialog::OnButton)
  EVT_BUTTON(ID_WIN_CLOSE_PAGES, wxSourceEditorWindowsDialog::OnButton)
wxEND_EVENT_TABLE()

wxSourceEditorWindowsDialog::wxSourceEditorWindowsDialog(wxBookCtrlBase* notebook,
                                                         const wxString& title, long style,
                                                         CSourceEditorPages* pages)
    : m_notebook(notebook), m_pages(pages ? pages : dynamic_cast<CSourceEditorPages*>(notebook)) {
  // Leaving early skips ShowModal, so nothing appears on screen.
  if (!m_notebook || !LoadSourceEditorDialog(this, m_notebook, "srcedit_windows")) return;
  SetTitle(title);
  SetIcons(GetDialogIconBundle());
  SetWindowStyleFlag(style);
  m_listBox = FindDialogChild<wxListBox>(this, ID_WIN_LIST);
  if (!m_listBox) return;
  UpdateListBox();
  const int current = m_notebook->GetSelection();
  // Selecting from code sends no list box event, so the buttons have to be updated by hand
  // afterwards.
  if (current != wxNOT_FOUND) m_listBox->SetSelection(current);
  UpdateButtons();
  GetSizer()->SetSizeHints(this);
  Fit();
  Layout();
  CentreOnScreen(wxBOTH);
  ShowModal();
}

wxSourceEditor* wxSourceEditorWindowsDialog::PageEditor(int page) const {
  return m_pages ? m_pages->GetEditor(page) : nullptr;
}

void wxSourceEditorWindowsDialog::UpdateListBox() {
  if (!m_listBox) return;
  m_listBox->Clear();
  const int count = static_cast<int>(m_notebook->GetPageCount());
  for (int i = 0; i < count; ++i) {
    wxSourceEditor* editor = PageEditor(i);
    const wxString what = editor ? editor->GetFileName().GetFullPath() : m_notebook->GetPageText(i);
    // The name is appended after formatting, so a percent sign in a path is not taken for a format
    // directive. Page 0 is shown as "  1 : ".
    m_listBox->Append(wxString::Format("%3d : ", i + 1) + what);
  }
}

void wxSourceEditorWindowsDialog::UpdateButtons() {
  wxArrayInt selected;
  const bool any = m_listBox && m_listBox->GetSelections(selected) > 0;
  for (int id : {ID_WIN_ACTIVATE, ID_WIN_SAVE, ID_WIN_CLOSE_PAGES})
    if (wxWindow* button = FindWindow(id)) button->Enable(any);
}

void wxSourceEditorWindowsDialog::OnListBox(wxCommandEvent& event) {
  if (event.GetEventType() == wxEVT_LISTBOX_DCLICK) {
    const int page = event.GetSelection();
    if (page != wxNOT_FOUND) {
      m_notebook->SetSelection(page);
      EndModal(wxID_OK);
    }
    // The dialog is already ending here, so the buttons need no update.
    return;
  }
  UpdateButtons();
  event.Skip();
}

void wxSourceEditorWindowsDialog::OnButton(wxCommandEvent& event) {
  wxArrayInt selected;
  // Closing pages refills the list and drops its selection without updating the buttons. A press
  // after that ends here and disables them.
  if (!m_listBox || m_listBox->GetSelections(selected) == 0) {
    UpdateButtons();
    return;
  }
  // The toolkit gives the selection in ascending order.
  switch (event.GetId()) {
    case ID_WIN_ACTIVATE:
      // With several rows selected the lowest one wins: rows 2 and 4 bring page 2 to the front.
      m_notebook->SetSelection(selected[0]);
      EndModal(wxID_OK);
      break;
    case ID_WIN_SAVE:
      for (int page : selected)
        if (wxSourceEditor* editor = PageEditor(page)) editor->SaveFile(false);
      break;
    // With pages 1 and 3 selected, 3 closes first; closing 1 first would turn page 3 into page 2.
    // Pages without an editor are skipped, and that test also covers a null m_pages. The user may
    // keep a page, so the list is refilled from the notebook instead of removing the selected
    // rows.
    case ID_WIN_CLOSE_PAGES:
      // From the last, so that the pages still to close keep their numbers.
      for (size_t i = selected.size(); i-- > 0;)
        if (PageEditor(selected[i])) m_pages->ClosePage(selected[i], true);
      UpdateListBox();
      break;
    default: break;
  }
}

namespace {
// The editor window's notebook as the window list asks for its pages.
class NotebookPages : public CSourceEditorPages {
 public:
  explicit NotebookPages(wxSourceEditorNotebook* notebook) : m_notebook(notebook) {}
  wxSourceEditor* GetEditor(int page) override { return m_notebook->GetEditor(page); }
  bool ClosePage(int page, bool askToSave) override {
    return m_notebook->ClosePage(page, askToSave);
  }

 private:
  // Not owned; the notebook must outlive this adapter.
  wxSourceEditorNotebook* m_notebook;
};
}  // namespace

void RunWindowListDialog(wxWindow* notebook) {
  auto* book = dynamic_cast<wxSourceEditorNotebook*>(notebook);
  if (!book) return;
  // Declared before the dialog because the dialog keeps a pointer to it throughout its modal run.
  NotebookPages pages(book);
  wxSourceEditorWindowsDialog dialog(book, _("Windows"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                                     &pages);
}
