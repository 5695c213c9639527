/*
 * Shows a table model in two virtual lists: the records, one row each, and the fields of one
 * record, one row per model column. Neither list stores or owns the model; they ask it for texts
 * as rows are painted, so the model must stay alive until SetModel gives them another or null. The
 * records list reads the model directly until a sort or the deleted-rows switch puts a
 * DatabaseListModel between them. From then on its row numbers are display rows, which that model
 * maps back.
 */
#include <wx/settings.h>
#include <wx/utils.h>

#include "helpers/listctrlhelpers.h"
#include "helpers/listtreecmds.h"
#include "tables/tableviewer.h"

namespace {

const int kColumnWidth = 150;

}  // namespace

CDatabaseList::CDatabaseList(wxWindow* parent, wxWindowID id)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_NONE, wxDefaultValidator,
                 "listCtrl"),
      wxSortListCtrl(this) {
  AttachImageList(true);
  m_deletedAttr.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  m_copy = new wxCopyListCtrlHandler(this);
  // The handler has to be popped before the window is destroyed; the destructor does that and, by
  // passing true, deletes it as well.
  PushEventHandler(m_copy);
}

CDatabaseList::~CDatabaseList() { PopEventHandler(true); }

void CDatabaseList::SetModel(wxDataModelBase* model) {
  // The sorted rows belong to the model they were made over: a new model
  // starts over, unsorted and showing every row.
  m_sorted.reset();
  m_model = model;
  ClearAll();
  const unsigned columns = model ? model->GetColumnCount() : 0;
  for (unsigned c = 0; c < columns; ++c) {
    DataColumnInfo info;
    model->GetColumnInfo(c, info);
    const bool numeric = info.type == "long" || info.type == "double";
    InsertColumn(static_cast<long>(c), info.name,
                 numeric ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, kColumnWidth);
  }
  // A virtual list keeps no rows of its own: this count is what makes it call OnGetItemText for
  // the rows in sight.
  SetItemCount(model ? static_cast<long>(model->GetRowCount()) : 0);
  Refresh();
}

wxDataModelBase* CDatabaseList::GetShownModel() const {
  return m_sorted ? static_cast<wxDataModelBase*>(m_sorted.get()) : m_model;
}

void CDatabaseList::MakeSortedModel() {
  if (!m_sorted && m_model) m_sorted.reset(new DatabaseListModel(m_model));
}

void CDatabaseList::SortByColumn(int column) {
  if (!m_model || column < 0) return;
  wxBusyCursor busy;
  const bool existed = m_sorted != nullptr;
  MakeSortedModel();
  // A new column starts ascending and the same column again reverses. On a fresh model, clicks on
  // columns 2, 2, 2 and 1 give ascending, descending, ascending, ascending.
  const bool ascending =
      !existed || column != m_sorted->GetSortColumn() || !m_sorted->IsAscending();
  m_sorted->SetSortColumn(column);
  m_sorted->SetAscending(ascending);
  for (int c = 0; c < GetColumnCount(); ++c)
    SetListColumnSortImage(this, c,
                           c == column ? (ascending ? SORT_IMAGE_UP : SORT_IMAGE_DOWN) : -1);
  m_sorted->Resort();
  // The count has to follow the sort at once, as deleted rows may be hidden and the list would
  // otherwise ask for rows beyond the end.
  SetItemCount(static_cast<long>(m_sorted->GetRowCount()));
  SelectRow(0);
  Refresh();
}

void CDatabaseList::ToggleDeleted() {
  if (!m_model) return;
  MakeSortedModel();
  m_sorted->SetShowDeleted(!m_sorted->GetShowDeleted());
  m_sorted->Resort();
  SetItemCount(static_cast<long>(m_sorted->GetRowCount()));
  SelectRow(GetItemCount() > 0 ? 0 : -1);
  Refresh();
}

void CDatabaseList::SelectRow(long row) {
  if (row < 0 || row >= GetItemCount()) return;
  // The row selected before, found without walking a million rows for it:
  // as a rule the focused one, and none at all when nothing is selected.
  long old = -1;
  if (GetSelectedItemCount() > 0) {
    const long focused = GetFocusedItem();
    old = focused >= 0 && IsSelected(focused) ? focused : GetFirstSelected();
  }
  if (old >= 0 && old != row) Select(old, false);
  Select(row);
  Focus(row);
  EnsureVisible(row);
}

wxString CDatabaseList::OnGetItemText(long item, long column) const {
  wxDataModelBase* model = GetShownModel();
  wxString text;
  if (model && item >= 0 && column >= 0)
    model->GetValueAsString(text, static_cast<unsigned>(item), static_cast<unsigned>(column));
  return text;
}

wxListItemAttr* CDatabaseList::OnGetItemAttr(long item) const {
  wxDataModelBase* model = GetShownModel();
  // The attribute is a member because the list gets a bare pointer to it; a local one would be
  // gone before the row is drawn. Null means the default look.
  if (model && item >= 0 && model->IsDeleted(static_cast<unsigned>(item)))
    return const_cast<wxListItemAttr*>(&m_deletedAttr);
  return nullptr;
}

CDatabaseRecordList::CDatabaseRecordList(wxWindow* parent, wxWindowID id)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE,
                 wxDefaultValidator, "listCtrl") {
  InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, kColumnWidth);
  InsertColumn(1, wxString(), wxLIST_FORMAT_LEFT, kColumnWidth);
  m_copy = new wxCopyListCtrlHandler(this);
  PushEventHandler(m_copy);
  Bind(wxEVT_SIZE, &CDatabaseRecordList::OnSize, this);
}

CDatabaseRecordList::~CDatabaseRecordList() { PopEventHandler(true); }

void CDatabaseRecordList::SetModel(wxDataModelBase* model) {
  m_model = model;
  // The old record's texts go first, so that they do not appear beside the new model's field
  // names. Until SetTexts is called the value column stays blank.
  m_texts.clear();
  SetItemCount(model ? static_cast<long>(model->GetColumnCount()) : 0);
  // The first field stands ready for the keys, as the first record does.
  if (GetItemCount() > 0) {
    Select(0);
    Focus(0);
  }
  Refresh();
}

void CDatabaseRecordList::SetTexts(const wxArrayString& texts) {
  m_texts = texts;
  Refresh();
}

wxString CDatabaseRecordList::OnGetItemText(long item, long column) const {
  if (column == 0) {
    DataColumnInfo info;
    if (m_model && item >= 0 && m_model->GetColumnInfo(static_cast<unsigned>(item), info))
      return info.name + ":";
    return wxString();
  }
  return item >= 0 && static_cast<size_t>(item) < m_texts.size() ? m_texts[item] : wxString();
}

void CDatabaseRecordList::OnSize(wxSizeEvent& event) {
  // The value column takes what the name column and a scroll bar leave, but at least 150. With a
  // client width of 500, a name column of 150 and a scroll bar of 16 it gets 330; at 300 the sum
  // gives 130, so 150 is used. m_sizing stops the width change from entering here again. The
  // metric can be -1 where it is unknown, hence the lower bound of 0.
  event.Skip();
  if (m_sizing) return;
  m_sizing = true;
  const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  const int width = GetClientSize().x - GetColumnWidth(0) - std::max(scrollBar, 0) - 4;
  SetColumnWidth(1, std::max(width, kColumnWidth));
  m_sizing = false;
}
