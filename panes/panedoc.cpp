// The pane document's sort word and its rules.
#include "panes/panedoc.h"

#include <wx/defs.h>
#include <wx/xrc/xmlres.h>

// Maps sort commands and column kinds to key bits, and keeps the one word that holds the
// document's sort key and direction. SetSortOrder stores a changed word and then calls
// OnSortChanged, while GetSortColumn and IsSortedBy only read it. Both lookups return 0 for no
// match, which is distinct from PANE_SORT_NONE (0x01), a real key.
int32_t SortKeyFromCommand(int id) {
  switch (id) {
    case wxID_VIEW_SORTNAME: return PANE_SORT_NAME;
    case wxID_VIEW_SORTTYPE: return PANE_SORT_EXTENSION;
    case wxID_VIEW_SORTSIZE: return PANE_SORT_SIZE;
    case wxID_VIEW_SORTDATE: return PANE_SORT_MODIFIED;
    default: break;
  }
  // XRCID values are looked up at run time, so they cannot be case labels above.
  if (id == XRCID("sort_none")) return PANE_SORT_NONE;
  if (id == XRCID("sort_create")) return PANE_SORT_CREATED;
  if (id == XRCID("sort_type")) return PANE_SORT_TYPE;
  return 0;
}

int32_t SortKeyFromColumn(int kind) {
  switch (kind) {
    case PANE_COLUMN_NAME: return PANE_SORT_EXTENSION;
    case PANE_COLUMN_SIZE: return PANE_SORT_SIZE;
    case PANE_COLUMN_CREATED: return PANE_SORT_CREATED;
    case PANE_COLUMN_MODIFIED: return PANE_SORT_MODIFIED;
    default: return 0;
  }
}

PaneSortWord NormalizeSortWord(PaneSortWord word) {
  // Sorting reads the ascending bit alone, the header arrow the whole
  // direction byte; a word carrying both bits would show the opposite of
  // what it sorts.
  if ((word & PANE_SORT_ASCENDING) && (word & PANE_SORT_DIRECTION_MASK) != PANE_SORT_ASCENDING)
    return (word & PANE_SORT_KEY_MASK) | PANE_SORT_ASCENDING;
  return word;
}

COVDoc::~COVDoc() { m_list.Clear(); }

bool COVDoc::SetSortOrder(int32_t value) {
  if (value & PANE_SORT_DIRECTION_MASK) {
    value = NormalizeSortWord(value);
    // Compared after normalizing, so 0x304 counts as equal to a current 0x104 and triggers no
    // re-sort.
    if (value == m_sortWord) return (m_sortWord & PANE_SORT_ASCENDING) != 0;
    m_sortWord = value;
  } else {
    int32_t key = value & PANE_SORT_KEY_MASK;
    bool same = key == (m_sortWord & PANE_SORT_KEY_MASK);
    // With 0x104 current, a bare 0x04 gives 0x204, and a second one gives 0x104 again.
    if (same && (m_sortWord & PANE_SORT_ASCENDING))
      m_sortWord = key | PANE_SORT_DESCENDING;
    else
      m_sortWord = key | PANE_SORT_ASCENDING;
  }
  OnSortChanged(true);
  return (m_sortWord & PANE_SORT_ASCENDING) != 0;
}

void COVDoc::GetSortColumn(int* kind, bool* ascending) const {
  int column = PANE_COLUMN_NONE;
  switch (m_sortWord & PANE_SORT_KEY_MASK) {
    // Both keys share the Name column, so the column alone does not tell which one is active.
    case PANE_SORT_NAME:
    case PANE_SORT_EXTENSION: column = PANE_COLUMN_NAME; break;
    case PANE_SORT_SIZE: column = PANE_COLUMN_SIZE; break;
    case PANE_SORT_CREATED: column = PANE_COLUMN_CREATED; break;
    case PANE_SORT_MODIFIED: column = PANE_COLUMN_MODIFIED; break;
    case PANE_SORT_TYPE: column = PANE_COLUMN_TYPE; break;
    default: break;
  }
  if (kind) *kind = column;
  if (ascending) *ascending = ((m_sortWord >> 8) & 0xFF) == 1;
}

bool COVDoc::IsSortedBy(int id) const {
  int32_t key = SortKeyFromCommand(id);
  // Keys are single bits, so the AND matches in either direction.
  return key != 0 && (m_sortWord & key) != 0;
}
