/*
 * Runs a modal pick list whose selected row is the answer. ShowWindowSwitcher loads the dialog
 * from the XRC resources, Setup passes the entries to the list and sizes both, and the key
 * handlers move the selection until the dialog closes; the row is read after that. The list holds
 * no titles of its own but a pointer to the caller's array, which must stay alive and keep its
 * size while the dialog exists.
 */
#include "helpers/windowswitcher.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "helpers/listhelpers.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxSwitchWindowListCtrl, wxGreyListCtrl);

wxBEGIN_EVENT_TABLE(wxSwitchWindowListCtrl, wxGreyListCtrl)
  EVT_LEFT_DCLICK(wxSwitchWindowListCtrl::OnDoubleClick)
  EVT_KEY_UP(wxSwitchWindowListCtrl::OnKeyUp)
  EVT_KEY_DOWN(wxSwitchWindowListCtrl::OnKeyDown)
wxEND_EVENT_TABLE()

void wxSwitchWindowListCtrl::Fill() {
  InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT);
  const size_t count = m_entries ? m_entries->size() : 0;
  SetItemCount(static_cast<long>(count));
  int width = 100;
  {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    for (size_t i = 0; i < count; ++i)
      width = wxMax(width, dc.GetTextExtent((*m_entries)[i].title).x + 8);
  }
  SetColumnWidth(0, width);
  int height = 0;
  wxRect row;
  // Takes the first row's height for every row: 5 entries of 20 pixels give (20 + 1) * 5 = 105.
  if (count && GetItemRect(0, row)) height = (row.height + 1) * static_cast<int>(count);
  SetMinSize(wxSize(width + 4, height));
}

void wxSwitchWindowListCtrl::MoveSelection(bool forward) {
  const long count = GetItemCount();
  if (count == 0) return;
  const long current = GetFirstSelected();
  long next;
  if (current < 0) {
    next = forward ? 0 : count - 1;
  } else {
    // Adding count - 1 steps back without a negative operand: with 4 rows, row 0 goes to (0 + 3) %
    // 4 = 3.
    next = (current + (forward ? 1 : count - 1)) % count;
  }
  SelectListItem(this, next, true);
}

wxString wxSwitchWindowListCtrl::OnGetItemText(long item, long) const {
  if (!m_entries || item < 0 || item >= static_cast<long>(m_entries->size())) return wxString();
  return (*m_entries)[item].title;
}

wxItemAttr* wxSwitchWindowListCtrl::OnGetItemAttr(long item) const {
  if (!m_entries || item < 0 || item >= static_cast<long>(m_entries->size())) return nullptr;
  return (*m_entries)[item].shown ? nullptr : &m_greyAttr;
}

void wxSwitchWindowListCtrl::OnDoubleClick(wxMouseEvent& event) {
  int flags = 0;
  const long item = HitTest(event.GetPosition(), flags);
  // A double click below the last row hits no item; the selection then stays and the dialog still
  // closes.
  if (item >= 0) SelectListItem(this, item, true);
  if (wxWindow* dialog = wxGetTopLevelParent(this)) dialog->Close();
}

// On GTK a list that wants every key sees Ctrl+Tab as a key, not as a
// navigation event; both reach the same move.
void wxSwitchWindowListCtrl::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_TAB && event.ControlDown()) {
    MoveSelection(!event.ShiftDown());
    return;
  }
  event.Skip();
}

void wxSwitchWindowListCtrl::OnKeyUp(wxKeyEvent& event) {
  // Releasing Tab while Ctrl is held must not close the dialog. The release of Ctrl itself may
  // still report Ctrl as down, hence the test of the key code.
  if (event.ControlDown() && event.GetKeyCode() != WXK_CONTROL) {
    event.Skip();
    return;
  }
  if (wxWindow* dialog = wxGetTopLevelParent(this)) dialog->Close();
}

wxBEGIN_EVENT_TABLE(wxSwitchWindowDialog, wxDialog)
  EVT_NAVIGATION_KEY(wxSwitchWindowDialog::OnNavigationKey)
wxEND_EVENT_TABLE()

void wxSwitchWindowDialog::Setup(const SwitchWindowArray& entries) {
  m_list = XRCCTRL(*this, "list", wxSwitchWindowListCtrl);
  if (!m_list) return;
  m_list->SetEntries(&entries);
  m_list->Fill();
  // Needs the minimum size that Fill has just set on the list.
  if (wxSizer* sizer = GetSizer()) sizer->SetSizeHints(this);
  Centre(wxBOTH);
}

void wxSwitchWindowDialog::OnNavigationKey(wxNavigationKeyEvent& event) {
  if (event.IsWindowChange() && m_list) {
    m_list->MoveSelection(event.GetDirection());
    return;
  }
  event.Skip();
}

bool ShowWindowSwitcher(wxWindow* parent, int& index, const SwitchWindowArray& entries) {
  wxSwitchWindowDialog dialog;
  if (!wxXmlResource::Get()->LoadDialog(&dialog, parent, "switchwindow")) return false;
  dialog.Setup(entries);
  wxSwitchWindowListCtrl* list = dialog.GetList();
  if (!list) return false;
  if (index >= 0) SelectListItem(list, index, true);
  dialog.ShowModal();
  // With nothing selected or focused this is -1, which the caller then gets in index together with
  // true.
  const long row = list->HasFlag(wxLC_REPORT)
                       ? list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)
                       : list->GetFocusedItem();
  index = static_cast<int>(row);
  return true;
}
