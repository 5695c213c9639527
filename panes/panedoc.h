// The document half of a file pane: the file list and the sort word that
// says how it is shown. The sort commands, the column headers, the pane's
// settings and the list's Sort share the word: bits 0-7 hold one key, bit
// 0x100 ascending, 0x200 descending (a word without 0x100 sorts descending).
#pragma once

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>

#include "panes/filelist.h"

class wxWindow;

typedef int32_t PaneSortWord;

enum : int32_t {
  PANE_SORT_NONE = 0x01,
  PANE_SORT_NAME = 0x02,
  PANE_SORT_EXTENSION = 0x04,
  PANE_SORT_SIZE = 0x10,
  PANE_SORT_CREATED = 0x20,
  PANE_SORT_MODIFIED = 0x40,
  PANE_SORT_TYPE = 0x80,
  PANE_SORT_ASCENDING = 0x100,
  PANE_SORT_DESCENDING = 0x200,
  PANE_SORT_KEY_MASK = 0xFF,
  PANE_SORT_DIRECTION_MASK = 0xFF00,
  PANE_SORT_DEFAULT = 0x104,
};

// The column kinds of the pane's list views.
enum {
  PANE_COLUMN_NONE = -1,
  PANE_COLUMN_NAME = 0,
  PANE_COLUMN_SIZE = 1,
  PANE_COLUMN_CREATED = 2,
  PANE_COLUMN_MODIFIED = 3,
  PANE_COLUMN_ATTR = 4,
  PANE_COLUMN_LINK_TIME = 5,
  PANE_COLUMN_VERSION = 6,
  PANE_COLUMN_TYPE = 7,
};

// The key a sort command selects; 0 for any other id.
int32_t SortKeyFromCommand(int id);
// The key the header menu's "sort_a"/"sort_d" sort by for a column kind:
// Name by extension, Size, Created, Modified; 0 for the other kinds.
int32_t SortKeyFromColumn(int kind);
// A stored word with exactly one direction bit: a word that carries both
// sorts ascending, so it is read as ascending.
PaneSortWord NormalizeSortWord(PaneSortWord word);

class COVDoc {
 public:
  COVDoc() = default;
  virtual ~COVDoc();

  // Applies the toggling rule: a full word replaces the current one unless it
  // equals it (then nothing is re-sorted); a bare key flips the direction of
  // the current key, another key starts ascending. Calls OnSortChanged(true)
  // after a change. Returns whether the resulting order is ascending.
  bool SetSortOrder(int32_t value);
  // The column kind shown as sorted and whether ascending.
  void GetSortColumn(int* kind, bool* ascending) const;
  bool IsSortedBy(int id) const;
  PaneSortWord GetSortWord() const { return m_sortWord; }
  // Sets the word without re-sorting (settings).
  void SetSortWord(PaneSortWord word) { m_sortWord = NormalizeSortWord(word); }
  CxFileArray& GetFileList() { return m_list; }
  const CxFileArray& GetFileList() const { return m_list; }

  virtual void OnSortChanged(bool reselect) = 0;
  // A file operation of the kind on the named files into the pane's folder.
  virtual int DropFiles(const wxArrayString& names, int kind, bool internal) = 0;
  // The folder that a drop at the point of one of the document's views goes
  // into: the folder item under the point, else the document's own folder;
  // empty when nothing may be dropped there.
  virtual wxString GetDropFolder(wxWindow* /*view*/, const wxPoint& /*point*/) {
    return wxString();
  }
  // A file operation of the kind on the named files into that folder.
  virtual int DropFilesInto(const wxArrayString& /*names*/, int /*kind*/,
                            const wxString& /*folder*/) {
    return 0;
  }

 protected:
  CxFileArray m_list;
  PaneSortWord m_sortWord = PANE_SORT_DEFAULT;
};
