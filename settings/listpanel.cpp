/*
 * Provides the common part of settings pages that show a list, and a dialog that hosts one such
 * page. The list control stores no rows: it asks its owning CListPanel for each cell's text and
 * image. Button and menu commands arrive at CListPanel, which finds the selected row, leaves the
 * data change to the virtual AddItem, EditItem, MoveItem and RemoveItem, then updates the view and
 * marks the page modified. Showing the page for the first time ties panel and control together, so
 * until then the row methods find no list and do nothing or report an empty one.
 */
#include "settings/listpanel.h"

#include <wx/button.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include "helpers/listhelpers.h"
#include "helpers/stocktext.h"
#include "helpers/validators.h"
#include "helpers/winplacement.h"

// Gives "abc" for 3; beyond MAX_STORED_ROWS no letters are added.
wxString MakeListLetters(size_t count) {
  wxString letters;
  for (size_t i = 0; i < count && i < CListPanel::MAX_STORED_ROWS; ++i)
    letters += static_cast<wxChar>('a' + i);
  return letters;
}

// ---------------------------------------------------------------------------
// CListPanelCtrl

wxIMPLEMENT_DYNAMIC_CLASS(CListPanelCtrl, wxListCtrl);

wxBEGIN_EVENT_TABLE(CListPanelCtrl, wxListCtrl)
  EVT_LIST_ITEM_ACTIVATED(wxID_ANY, CListPanelCtrl::OnItemActivated)
wxEND_EVENT_TABLE()

wxString CListPanelCtrl::OnGetItemText(long item, long column) const {
  // The owner is set by CListPanel::InitList; a paint before that gets empty text.
  return m_owner ? m_owner->GetCellText(item, column) : wxString();
}

int CListPanelCtrl::OnGetItemImage(long item) const {
  return m_owner ? m_owner->GetItemImage(item) : -1;
}

// The last column takes what is left, so rounding leaves no gap: 333 pixels at 65 and 35 percent
// give 216 and 117, not 116.
void CListPanelCtrl::SetColumnWidthsPercent(const int* percent, int count) {
  int width = GetClientSize().x;
  // The client area may have no size before the first layout.
  if (width <= 0) width = GetSize().x;
  // Room for the vertical scroll bar is set aside even when none shows, so its appearance does not
  // push the columns out of view.
  width -= wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  if (width < count * 10) width = count * 10;
  int used = 0;
  for (int i = 0; i < count && i < GetColumnCount(); ++i) {
    const int w = i + 1 == count ? width - used : width * percent[i] / 100;
    SetColumnWidth(i, w);
    used += w;
  }
}

// Double-click or Enter on a row goes to the parent as a menu command, which by default is "edit"
// and so ends in CListPanel::OnEdit. An m_editCommand of 0 turns this off.
void CListPanelCtrl::OnItemActivated(wxListEvent& event) {
  if (m_owner && m_owner->m_editCommand != 0)
    PostCommandEvent(GetParent(), wxEVT_MENU, m_owner->m_editCommand);
  event.Skip();
}

// ---------------------------------------------------------------------------
// CListPanel

wxBEGIN_EVENT_TABLE(CListPanel, CConfigPanel)
  EVT_BUTTON(wxID_ADD, CListPanel::OnAdd)
  EVT_BUTTON(wxID_REMOVE, CListPanel::OnRemove)
  EVT_BUTTON(wxID_CLEAR, CListPanel::OnClear)
  EVT_BUTTON(wxID_UP, CListPanel::OnMove)
  EVT_BUTTON(wxID_DOWN, CListPanel::OnMove)
  EVT_BUTTON(XRCID("edit"), CListPanel::OnEdit)
  EVT_MENU(XRCID("edit"), CListPanel::OnEdit)
  EVT_UPDATE_UI(wxID_ADD, CListPanel::OnUpdateAdd)
  EVT_UPDATE_UI(wxID_REMOVE, CListPanel::OnUpdateRowCommand)
  EVT_UPDATE_UI(XRCID("edit"), CListPanel::OnUpdateRowCommand)
  EVT_UPDATE_UI(wxID_CLEAR, CListPanel::OnUpdateClear)
  EVT_UPDATE_UI(wxID_UP, CListPanel::OnUpdateUp)
  EVT_UPDATE_UI(wxID_DOWN, CListPanel::OnUpdateDown)
wxEND_EVENT_TABLE()

CListPanel::CListPanel() : m_editCommand(XRCID("edit")) {}

// Setup waits for the first showing, when the child controls exist. Each showing then has the
// validator carry m_selection to the list.
bool CListPanel::Show(bool show) {
  const bool result = CConfigPanel::Show(show);
  if (show) {
    if (!m_list) InitList();
    if (m_list && m_list->GetValidator()) m_list->GetValidator()->TransferToWindow();
  }
  return result;
}

void CListPanel::InitList() {
  m_list = dynamic_cast<CListPanelCtrl*>(FindWindow("list"));
  if (!m_list) return;
  m_list->m_owner = this;
  // The validator keeps a pointer to m_selection, linking the member with the control's selected
  // row.
  m_list->SetValidator(MyGenericValidator(&m_selection));
}

// The base class has no storage of its own; a page that can load and save overrides both methods.
bool CListPanel::LoadList(wxConfigBase*) { return false; }

bool CListPanel::SaveList(wxConfigBase*) { return false; }

int CListPanel::GetItemImage(long) { return -1; }

// Gives -1 both without a selection and before the list is set up, so callers need only one test.
long CListPanel::GetSelectedRow() const {
  return m_list ? m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
}

long CListPanel::GetRowCount() const { return m_list ? m_list->GetItemCount() : 0; }

void CListPanel::SelectRow(long row) {
  if (!m_list || row < 0 || row >= m_list->GetItemCount()) return;
  SelectListItem(m_list, row, true);
  m_list->EnsureVisible(row);
}

// The count is all the control knows of its rows. The repaint is needed because the contents may
// differ while the count stays the same.
void CListPanel::SetRowCount(long count) {
  if (!m_list) return;
  m_list->SetItemCount(count);
  m_list->Refresh();
}

// Takes headers separated by "|": "Name|User" makes two columns, and the first empty token after
// them ends the loop. The width of 10 is only a start value; SetColumnWidthsPercent can spread the
// columns.
void CListPanel::AddColumns(const wxString& headers) {
  if (!m_list) return;
  for (int i = 0;; ++i) {
    const wxString header = GetStringToken(headers, i);
    if (header.empty() && i > 0) break;
    m_list->AppendColumn(header, wxLIST_FORMAT_LEFT, 10);
    if (headers.Find('|') == wxNOT_FOUND) break;
  }
}

void CListPanel::OnAdd(wxCommandEvent&) {
  if (!AddItem()) return;
  // The new entry is expected in the last row, already counted by the control when AddItem
  // returns.
  SelectRow(GetRowCount() - 1);
  SetModified(true);
}

void CListPanel::OnRemove(wxCommandEvent&) {
  const long row = GetSelectedRow();
  if (row < 0) return;
  RemoveItem(row);
  // The count is lowered here, so RemoveItem must change only the data. The selection stays at the
  // same position: with five rows, removing row 1 selects the one that moved up to 1, and removing
  // row 4 selects row 3.
  const long count = GetRowCount() - 1;
  SetRowCount(count);
  if (count > 0) SelectRow(row < count ? row : count - 1);
  SetModified(true);
}

void CListPanel::OnClear(wxCommandEvent&) {
  // A row of -1 stands for all rows.
  RemoveItem(-1);
  SetRowCount(0);
  SetModified(true);
}

void CListPanel::OnMove(wxCommandEvent& event) {
  const long row = GetSelectedRow();
  if (row < 0) return;
  const int delta = event.GetId() == wxID_UP ? -1 : 1;
  // The first row cannot go up, nor the last one down.
  if (row + delta < 0 || row + delta >= GetRowCount()) return;
  if (!MoveItem(row, delta)) return;
  m_list->Refresh();
  SetModified(true);
  // The selection belongs to a position, so it has to follow the moved entry by hand.
  SelectRow(row + delta);
}

void CListPanel::OnEdit(wxCommandEvent&) {
  const long row = GetSelectedRow();
  if (row < 0) return;
  if (EditItem(row)) {
    m_list->Refresh();
    SetModified(true);
  }
}

void CListPanel::OnUpdateAdd(wxUpdateUIEvent& event) {
  // A negative m_maxRows means no limit.
  event.Enable(!m_readonly && (m_maxRows < 0 || GetRowCount() < m_maxRows));
}

void CListPanel::OnUpdateRowCommand(wxUpdateUIEvent& event) {
  event.Enable(!m_readonly && GetSelectedRow() >= 0);
}

void CListPanel::OnUpdateClear(wxUpdateUIEvent& event) {
  event.Enable(!m_readonly && GetRowCount() > 0);
}

// A missing selection is -1, so this one test covers it together with the first row.
void CListPanel::OnUpdateUp(wxUpdateUIEvent& event) { event.Enable(GetSelectedRow() > 0); }

void CListPanel::OnUpdateDown(wxUpdateUIEvent& event) {
  const long row = GetSelectedRow();
  event.Enable(row >= 0 && row + 1 < GetRowCount());
}

// ---------------------------------------------------------------------------
// CListDialog

wxBEGIN_EVENT_TABLE(CListDialog, CPanelDialog)
  EVT_BUTTON(wxID_APPLY, CListDialog::OnApply)
  EVT_MENU(wxID_APPLY, CListDialog::OnApply)
  EVT_UPDATE_UI(wxID_APPLY, CListDialog::OnUpdateApply)
  EVT_UPDATE_UI(wxID_OK, CListDialog::OnUpdateOk)
wxEND_EVENT_TABLE()

CListDialog::CListDialog(const wxString& actionLabel) {
  // The order of the labels must match the ids in CreateButtons. An empty action label leaves the
  // first token empty, and that button is left out.
  m_labels = actionLabel + "|" + GetStockMenuLabel(wxID_OK, STOCK_LABEL_MNEMONIC) + "|" +
             GetStockMenuLabel(wxID_CANCEL, STOCK_LABEL_MNEMONIC);
}

bool CListDialog::Create(wxWindow* parent, const wxString& title, const wxString& panelName) {
  m_buttonFlags = 0;
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER,
                        "dialog"))
    return false;
  wxObject* object = wxXmlResource::Get()->LoadObject(this, panelName, "wxPanel");
  m_page = dynamic_cast<CListPanel*>(object);
  if (!m_page) {
    // The resource gave an object of another class; as a child window it would otherwise stay in
    // the dialog.
    if (auto* window = dynamic_cast<wxWindow*>(object)) window->Destroy();
    return false;
  }
  m_page->InitTitle();
  SetSizerWithChild(this, m_page, false, 5);
  CreateButtons();
  Layout();
  return true;
}

void CListDialog::CreateButtons() {
  auto* row = new wxStdDialogButtonSizer;
  const int ids[] = {wxID_APPLY, wxID_OK, wxID_CANCEL};
  for (int i = 0; i < 3; ++i) {
    const wxString label = GetStringToken(m_labels, i);
    // Only the action button is optional.
    if (i == 0 && label.empty()) continue;
    auto* button = new wxButton(this, ids[i], label, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    row->Add(button, 0, wxALL, 2);
  }
  AddButtonSizer(row);
}

bool CListDialog::Show(bool show) {
  const bool result = CPanelDialog::Show(show);
  // Showing a dialog does not call Show on its children, yet the page sets up its list and
  // selection there.
  if (result && show && m_page) m_page->Show(true);
  return result;
}

void CListDialog::OnApply(wxCommandEvent&) { Apply(); }

void CListDialog::OnUpdateApply(wxUpdateUIEvent& event) {
  // The action works on the selected site or entry, so it needs one.
  event.Enable(m_page && m_page->GetSelectedRow() >= 0);
}

void CListDialog::OnUpdateOk(wxUpdateUIEvent& event) {
  // OK stays disabled until something in the list was changed.
  event.Enable(m_page && m_page->IsModified());
}
