/*
 * Backs settings pages with a title that shows their modified state, and adds a page that picks
 * items by moving them between two list boxes. On the picking page an entry's identity is its
 * index in the names given to Fill, kept as client data, so rows can move without losing track of
 * it. The buttons change only the list boxes; m_chosen is read back from them when TransferData
 * runs from the window. InitControls has to come before Fill, which uses the list pointers
 * unchecked.
 */
#include "helpers/settingspage.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/xrc/xmlres.h>

#include "helpers/drawtext.h"
#include "helpers/fontutil.h"

namespace {

// Searches by the stored index, not by the row, which shifts with each move; -1 when the entry is
// in the other list.
int IndexOf(wxListBox* list, int index) {
  for (unsigned i = 0; i < list->GetCount(); ++i)
    if (static_cast<int>(wxPtrToUInt(list->GetClientData(i))) == index) return static_cast<int>(i);
  return -1;
}

// The row must exist; callers first check the selection or that the list is not empty.
int DataAt(wxListBox* list, int row) {
  return static_cast<int>(wxPtrToUInt(list->GetClientData(row)));
}

// Moves the entry with the index from one list to the other, appended
// (position -1) or inserted; the entry's new position, or -1 when absent.
int MoveEntry(int index, wxListBox* from, wxListBox* to, int position) {
  const int row = IndexOf(from, index);
  if (row < 0) return -1;
  // Text and data are read while the row still exists. The copy goes in before the original is
  // deleted, so the two lists must be different ones or the row could shift.
  const wxString text = from->GetString(row);
  void* data = from->GetClientData(row);
  int at;
  if (position < 0) {
    at = to->Append(text, data);
  } else {
    at = to->Insert(text, position, data);
  }
  from->Delete(row);
  return at;
}

}  // namespace

// The title can be looked up only once the resource has created the child windows.
bool CConfigPanel::LoadPanel(CConfigPanel* page, wxWindow* parent, const wxString& name) {
  if (!wxXmlResource::Get()->LoadPanel(page, parent, name)) return false;
  page->InitTitle();
  return true;
}

void CConfigPanel::InitTitle() {
  m_title = FindWindow("title");
  if (m_title) StyleAsCaption(m_title, &m_titleFont);
}

void CConfigPanel::SetTitle(const wxString& text) {
  if (m_title) m_title->SetLabel(text);
}

// A page without a "title" child uses its own window label.
wxString CConfigPanel::GetTitle() { return m_title ? m_title->GetLabel() : GetLabel(); }

void CConfigPanel::OnModified() {
  // Hosted alone by a dialog the page's title is the dialog's; as a page of
  // a book it is the page's entry there. Either way the label inside the
  // page would only repeat it.
  auto* dialog = dynamic_cast<wxDialog*>(GetParent());
  // A page created with the book as parent but not yet added to it is not found, so its own title
  // label stays visible.
  auto* book = dynamic_cast<wxBookCtrlBase*>(GetParent());
  const int page = book ? book->FindPage(this) : wxNOT_FOUND;
  if (!dialog && page == wxNOT_FOUND) return;
  // Runs only while the label is visible; the new layout closes the gap it leaves.
  if (m_title && m_title->IsShown()) {
    m_title->Hide();
    if (wxSizer* sizer = m_title->GetContainingSizer()) sizer->Layout();
  }
  SetEntryText(GetEntryText(IsModified()));
}

// An unmodified page titled "Colours" gives "Colours", a modified one "Colours [*]".
wxString CConfigPanel::GetEntryText(bool modified) {
  wxString title = GetTitle();
  if (modified) title += QuoteString("*", '[', " ");
  return title;
}

void CConfigPanel::SetEntryText(const wxString& text) {
  if (auto* dialog = dynamic_cast<wxDialog*>(GetParent())) {
    dialog->SetTitle(text);
  } else if (auto* book = dynamic_cast<wxBookCtrlBase*>(GetParent())) {
    const int page = book->FindPage(this);
    // The label is compared first, so that repeated changes do not set the same text again.
    if (page != wxNOT_FOUND && book->GetPageText(page) != text) book->SetPageText(page, text);
  }
}

// On failure the book turns to this page, so the user sees where the input was refused; the result
// stays false.
bool CConfigPanel::TransferDataFromWindow() {
  if (wxTransferPanel::TransferDataFromWindow()) return true;
  if (auto* book = dynamic_cast<wxBookCtrlBase*>(GetParent())) {
    const int page = book->FindPage(this);
    if (page != wxNOT_FOUND) book->SetSelection(page);
  }
  return false;
}

// Changes that arrive while the page is hidden do not count as the user's edits. Skip lets other
// handlers see the event too.
void CConfigPanel::OnChange(wxCommandEvent& event) {
  if (IsShown()) SetModified(true);
  event.Skip();
}

// A double click can share the button's handler because both read the list's selection and ignore
// the event. The stock ids YESTOALL and NOTOALL serve here as "add all" and "remove all".
wxBEGIN_EVENT_TABLE(CAddRemovePanel, CConfigPanel)
  EVT_LISTBOX_DCLICK(XRCID("list0"), CAddRemovePanel::OnAdd)
  EVT_BUTTON(wxID_ADD, CAddRemovePanel::OnAdd)
  EVT_LISTBOX_DCLICK(XRCID("list1"), CAddRemovePanel::OnRemove)
  EVT_BUTTON(wxID_REMOVE, CAddRemovePanel::OnRemove)
  EVT_BUTTON(wxID_YESTOALL, CAddRemovePanel::OnAddAll)
  EVT_BUTTON(wxID_NOTOALL, CAddRemovePanel::OnRemoveAll)
  EVT_BUTTON(wxID_DEFAULT, CAddRemovePanel::OnDefaults)
  EVT_BUTTON(wxID_UP, CAddRemovePanel::OnUp)
  EVT_BUTTON(wxID_DOWN, CAddRemovePanel::OnDown)
  EVT_UPDATE_UI(wxID_ADD, CAddRemovePanel::OnUpdateButton)
  EVT_UPDATE_UI(wxID_REMOVE, CAddRemovePanel::OnUpdateButton)
  EVT_UPDATE_UI(wxID_YESTOALL, CAddRemovePanel::OnUpdateButton)
  EVT_UPDATE_UI(wxID_NOTOALL, CAddRemovePanel::OnUpdateButton)
  EVT_UPDATE_UI(wxID_DEFAULT, CAddRemovePanel::OnUpdateButton)
  EVT_UPDATE_UI(wxID_UP, CAddRemovePanel::OnUpdateButton)
  EVT_UPDATE_UI(wxID_DOWN, CAddRemovePanel::OnUpdateButton)
wxEND_EVENT_TABLE()

CAddRemovePanel::CAddRemovePanel() = default;

// The arrow bitmaps must be set before this call; without them, or without the buttons, the layout
// stays as loaded.
void CAddRemovePanel::InitControls() {
  InitTitle();
  m_available = XRCCTRL(*this, "list0", wxListBox);
  m_chosenList = XRCCTRL(*this, "list1", wxListBox);
  if (m_upBitmap.IsOk()) {
    if (auto* up = dynamic_cast<wxButton*>(FindWindow(wxID_UP))) up->SetBitmap(m_upBitmap);
  }
  if (m_downBitmap.IsOk()) {
    if (auto* down = dynamic_cast<wxButton*>(FindWindow(wxID_DOWN))) down->SetBitmap(m_downBitmap);
  }
}

// Appends to the available list without clearing it, so it expects to start empty. Null defaults
// leave m_defaults as it was.
void CAddRemovePanel::Fill(const wxArrayString& names, const wxArrayInt& chosen,
                           const wxArrayInt* defaults) {
  if (defaults) m_defaults = *defaults;
  m_chosen = chosen;
  for (size_t i = 0; i < names.size(); ++i) m_available->Append(names[i], wxUIntToPtr(i));
  TransferDataToWindow();
  SelectFirstEntries();
  // Comes last, because filling the chosen list through Add marks the page modified.
  SetModified(false);
}

// To the window, all entries first go back, then m_chosen is added in its order: names A, B, C
// with chosen 2, 0 leave B available and show C, A as chosen. From the window, the row order
// becomes the order of m_chosen.
bool CAddRemovePanel::TransferData(bool fromWindow) {
  if (fromWindow) {
    m_chosen.clear();
    for (unsigned i = 0; i < m_chosenList->GetCount(); ++i)
      m_chosen.push_back(DataAt(m_chosenList, i));
  } else {
    RemoveAll();
    for (int index : m_chosen) Add(index);
    SelectFirstEntries();
  }
  return true;
}

// An index that is already chosen, or unknown, is not found in the available list and moves
// nothing.
void CAddRemovePanel::Add(int index) {
  SetModified(true);
  MoveEntry(index, m_available, m_chosenList, -1);
}

// The entry lands at the end of the available list; RemoveAll and OnRemove sort afterwards.
void CAddRemovePanel::Remove(int index) {
  SetModified(true);
  MoveEntry(index, m_chosenList, m_available, -1);
}

void CAddRemovePanel::SelectFirstEntries() {
  if (!m_available->IsEmpty()) m_available->SetSelection(0);
  if (!m_chosenList->IsEmpty()) m_chosenList->SetSelection(0);
}

// Bubble sort by stored index, which restores the order of Fill. Indexes 0, 3, 1 become 0, 1, 3 in
// the first pass; the second swaps nothing and ends the loop. Text and client data must be swapped
// together.
void CAddRemovePanel::SortAvailable() {
  const int count = static_cast<int>(m_available->GetCount());
  for (int pass = 0; pass < count; ++pass) {
    bool swapped = false;
    for (int i = 0; i + 1 < count - pass; ++i) {
      if (DataAt(m_available, i) > DataAt(m_available, i + 1)) {
        const wxString text = m_available->GetString(i);
        void* data = m_available->GetClientData(i);
        m_available->SetString(i, m_available->GetString(i + 1));
        m_available->SetClientData(i, m_available->GetClientData(i + 1));
        m_available->SetString(i + 1, text);
        m_available->SetClientData(i + 1, data);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

// Row 0 is taken until none is left, and one sort at the end serves all the moves.
void CAddRemovePanel::RemoveAll() {
  while (!m_chosenList->IsEmpty()) Remove(DataAt(m_chosenList, 0));
  SortAvailable();
}

// After a move the source list keeps a selection at the old position, or on
// its last entry, or none when it became empty.
static void SelectNear(wxListBox* list, int row) {
  const int count = static_cast<int>(list->GetCount());
  if (count == 0) return;
  // With three entries left, old row 1 selects row 1 and old row 3 selects row 2.
  list->SetSelection(row < count ? row : count - 1);
}

void CAddRemovePanel::OnAdd(wxCommandEvent&) {
  const int row = m_available->GetSelection();
  if (row == wxNOT_FOUND) return;
  Add(DataAt(m_available, row));
  // Add appends, so the new entry is the last row.
  m_chosenList->SetSelection(static_cast<int>(m_chosenList->GetCount()) - 1);
  SelectNear(m_available, row);
}

void CAddRemovePanel::OnRemove(wxCommandEvent&) {
  const int row = m_chosenList->GetSelection();
  if (row == wxNOT_FOUND) return;
  const int index = DataAt(m_chosenList, row);
  Remove(index);
  SortAvailable();
  // Sorting may have put the entry anywhere, so it is found again by its index.
  const int back = IndexOf(m_available, index);
  if (back >= 0) m_available->SetSelection(back);
  SelectNear(m_chosenList, row);
}

void CAddRemovePanel::OnAddAll(wxCommandEvent&) {
  while (!m_available->IsEmpty()) Add(DataAt(m_available, 0));
  SelectFirstEntries();
}

void CAddRemovePanel::OnRemoveAll(wxCommandEvent&) {
  RemoveAll();
  SelectFirstEntries();
}

// Starting from an empty chosen list gives exactly the defaults in their order; m_chosen changes
// only with the next transfer.
void CAddRemovePanel::OnDefaults(wxCommandEvent&) {
  RemoveAll();
  for (int index : m_defaults) Add(index);
  SelectFirstEntries();
}

void CAddRemovePanel::Swap(int a, int b) {
  const wxString text = m_chosenList->GetString(a);
  void* data = m_chosenList->GetClientData(a);
  m_chosenList->SetString(a, m_chosenList->GetString(b));
  m_chosenList->SetClientData(a, m_chosenList->GetClientData(b));
  m_chosenList->SetString(b, text);
  m_chosenList->SetClientData(b, data);
  // The selection follows the moved entry, so repeated clicks carry it further.
  m_chosenList->SetSelection(b);
  SetModified(true);
}

void CAddRemovePanel::OnUp(wxCommandEvent&) {
  const int row = m_chosenList->GetSelection();
  // Also rules out no selection, which is -1.
  if (row > 0) Swap(row, row - 1);
}

void CAddRemovePanel::OnDown(wxCommandEvent&) {
  const int row = m_chosenList->GetSelection();
  // The explicit test is needed: without a selection row + 1 is 0, which would pass the count
  // check.
  if (row != wxNOT_FOUND && row + 1 < static_cast<int>(m_chosenList->GetCount()))
    Swap(row, row + 1);
}

void CAddRemovePanel::OnUpdateButton(wxUpdateUIEvent& event) {
  // Update events can arrive before InitControls has bound the lists.
  if (!m_available || !m_chosenList) return;
  const int chosen = m_chosenList->GetSelection();
  const int chosenCount = static_cast<int>(m_chosenList->GetCount());
  bool enable = false;
  switch (event.GetId()) {
    case wxID_ADD: enable = m_available->GetSelection() != wxNOT_FOUND; break;
    case wxID_REMOVE: enable = chosen != wxNOT_FOUND; break;
    case wxID_YESTOALL: enable = !m_available->IsEmpty(); break;
    case wxID_NOTOALL: enable = chosenCount > 0; break;
    case wxID_DEFAULT: enable = !m_defaults.empty(); break;
    case wxID_UP: enable = chosen != wxNOT_FOUND && chosen > 0; break;
    case wxID_DOWN: enable = chosen != wxNOT_FOUND && chosen + 1 < chosenCount; break;
    default: return;
  }
  event.Enable(enable);
}
