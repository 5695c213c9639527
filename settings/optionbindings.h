// The controls of a settings page bound to rows of the options table (by
// the row's entry): each binding keeps the row's value while the dialog
// runs. Load takes the values from the dialog's copy of the record, the
// page's data transfer shows them in the controls and reads them back, and
// Store writes them into the record. A page shows a new setting with one
// binding; what a page shows that is no single row stays its own code.
#pragma once

#include <deque>

#include <wx/string.h>

#include "core/options.h"

class CPathField;
class wxWindow;
struct OptionRow;

class COptionBindings {
 public:
  // The row of the entry (group child: the group that tells apart entries
  // that several groups share, as the tools' "Enable" and "Path").
  static const OptionRow* Row(int key, int child = -1);

  // A check box shows a switch.
  void Check(const char* box, const OptionRow* row);
  // An item of a check list shows a switch.
  void CheckItem(const char* list, int item, const OptionRow* row);
  // A read-only combo box's item is the number. A number outside the items
  // selects none, or the first item when asked; none selected reads as 0.
  void Choice(const char* combo, const OptionRow* row, bool outsideShowsFirst = false);
  // A combo box of two items shows a switch: the item it selects when on.
  void ChoiceSwitch(const char* combo, const OptionRow* row, int itemWhenOn);
  // A whole number field, checked against the range when the data is taken
  // (see AttachIntRange); the page must have its controls.
  void Number(wxWindow* page, const char* edit, const OptionRow* row, int minimum, int maximum);
  // A path field (its text field and browse button) edits a text.
  void Path(wxWindow* page, CPathField* field, const char* edit, const char* browse,
            const OptionRow* row);

  void Load(const COptions& options);
  void Store(COptions& options) const;
  // Shows the values in the page's controls, or reads them back; false
  // (with the range message) when a number field holds none.
  bool Transfer(wxWindow* page, bool fromWindow);

 private:
  enum Kind { CHECK, CHECK_ITEM, CHOICE, CHOICE_SWITCH, NUMBER, PATH };
  struct Binding {
    Kind kind = CHECK;
    const char* control = nullptr;
    const OptionRow* row = nullptr;
    int item = 0;  // the list item, the item of a switch when on, 1: first when outside
    int number = 0;
    wxString text;
  };
  Binding& Add(Kind kind, const char* control, const OptionRow* row);

  // A deque: a path field holds the address of its binding's text.
  std::deque<Binding> m_bindings;
};
