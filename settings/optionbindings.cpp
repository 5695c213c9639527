/*
 * Moves settings between the options record, a copy in each binding and the controls of a page.
 * The page first adds its bindings; Load then fills the copies, Transfer shows them and later
 * reads them back, and Store writes them to the record. Nothing reaches the record before Store,
 * so a dialog that is given up leaves it unchanged. Controls are looked up by name at each
 * transfer, but a path field's validator writes straight into its binding's text.
 */
#include "settings/optionbindings.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "core/optionstable.h"
#include "settings/configpages.h"
#include "settings/pathfield.h"

namespace {

template <class Control>
Control* FindControl(wxWindow* page, const char* name) {
  return dynamic_cast<Control*>(page->FindWindow(name));
}

// The selection, 0 when none.
int ComboSelection(wxComboBox* combo) {
  const int index = combo ? combo->GetSelection() : wxNOT_FOUND;
  return index == wxNOT_FOUND ? 0 : index;
}

void SelectComboItem(wxComboBox* combo, int index, bool outsideShowsFirst) {
  if (!combo) return;
  const bool inside = index >= 0 && static_cast<unsigned>(index) < combo->GetCount();
  // In a combo box of three items, index 5 selects nothing, or item 0 with outsideShowsFirst; an
  // empty box never selects an item.
  combo->SetSelection(inside ? index : outsideShowsFirst && combo->GetCount() ? 0 : wxNOT_FOUND);
}

// An int row passes too, because a switch can be kept in one: Load takes any value but 0 as on.
bool IsSwitchRow(const OptionRow* row) {
  return row && (row->kind == OPTION_SWITCH || row->kind == OPTION_INT);
}

}  // namespace

const OptionRow* COptionBindings::Row(int key, int child) {
  const OptionRow* row = FindOptionRow(key, child);
  // A missing row stops a debug build only. Without asserts the binding is made with a null row,
  // and Load and Store pass it over.
  wxASSERT_MSG(row, "no options row for the entry");
  return row;
}

COptionBindings::Binding& COptionBindings::Add(Kind kind, const char* control,
                                               const OptionRow* row) {
  Binding& binding = m_bindings.emplace_back();
  binding.kind = kind;
  // Only the pointer is kept, so the name has to outlive the bindings, as a string literal does.
  binding.control = control;
  binding.row = row;
  return binding;
}

void COptionBindings::Check(const char* box, const OptionRow* row) {
  wxASSERT(IsSwitchRow(row));
  Add(CHECK, box, row);
}

void COptionBindings::CheckItem(const char* list, int item, const OptionRow* row) {
  wxASSERT(IsSwitchRow(row));
  Add(CHECK_ITEM, list, row).item = item;
}

void COptionBindings::Choice(const char* combo, const OptionRow* row, bool outsideShowsFirst) {
  wxASSERT(row && row->number);
  Add(CHOICE, combo, row).item = outsideShowsFirst ? 1 : 0;
}

void COptionBindings::ChoiceSwitch(const char* combo, const OptionRow* row, int itemWhenOn) {
  wxASSERT(IsSwitchRow(row));
  Add(CHOICE_SWITCH, combo, row).item = itemWhenOn;
}

void COptionBindings::Number(wxWindow* page, const char* edit, const OptionRow* row, int minimum,
                             int maximum) {
  wxASSERT(row && row->number);
  Add(NUMBER, edit, row);
  AttachIntRange(page, edit, nullptr, minimum, maximum);
}

void COptionBindings::Path(wxWindow* page, CPathField* field, const char* edit, const char* browse,
                           const OptionRow* row) {
  wxASSERT(row && row->text);
  Binding& binding = Add(PATH, edit, row);
  field->Attach(page, edit, browse, &binding.text);
}

void COptionBindings::Load(const COptions& options) {
  for (Binding& binding : m_bindings) {
    if (!binding.row) continue;
    switch (binding.kind) {
      case CHECK:
      case CHECK_ITEM:
      case CHOICE_SWITCH: binding.number = binding.row->Number(options) != 0; break;
      case CHOICE:
      case NUMBER: binding.number = binding.row->Number(options); break;
      case PATH: binding.text = binding.row->Text(options); break;
    }
  }
}

void COptionBindings::Store(COptions& options) const {
  for (const Binding& binding : m_bindings) {
    if (!binding.row) continue;
    if (binding.kind == PATH)
      *binding.row->text(options) = binding.text;
    else
      *binding.row->number(options) = binding.number;
  }
}

bool COptionBindings::Transfer(wxWindow* page, bool fromWindow) {
  // The numbers first: a refused one leaves the rest as they were.
  if (fromWindow) {
    for (Binding& binding : m_bindings)
      if (binding.kind == NUMBER &&
          !ReadIntRange(FindControl<wxTextCtrl>(page, binding.control), &binding.number))
        return false;
  }
  for (Binding& binding : m_bindings) {
    switch (binding.kind) {
      case CHECK:
        if (auto* box = FindControl<wxCheckBox>(page, binding.control)) {
          if (fromWindow)
            binding.number = box->GetValue();
          else
            box->SetValue(binding.number != 0);
        }
        break;
      case CHECK_ITEM: {
        auto* list = FindControl<wxCheckListBox>(page, binding.control);
        // An item number past the end of the list is skipped, and its value stays as loaded.
        if (!list || static_cast<unsigned>(binding.item) >= list->GetCount()) break;
        if (fromWindow)
          binding.number = list->IsChecked(binding.item);
        else
          list->Check(binding.item, binding.number != 0);
        break;
      }
      case CHOICE: {
        auto* combo = FindControl<wxComboBox>(page, binding.control);
        // No selection reads as 0, so a number outside the items that was shown as nothing becomes
        // 0 once the page is read back.
        if (fromWindow)
          binding.number = ComboSelection(combo);
        else
          SelectComboItem(combo, binding.number, binding.item != 0);
        break;
      }
      case CHOICE_SWITCH: {
        auto* combo = FindControl<wxComboBox>(page, binding.control);
        // With itemWhenOn 1, item 1 reads as on and item 0 as off; with itemWhenOn 0 it is the
        // other way round. When showing, 1 - item gives the other of the two items.
        if (fromWindow)
          binding.number = ComboSelection(combo) == binding.item;
        else
          SelectComboItem(combo, binding.number ? binding.item : 1 - binding.item, false);
        break;
      }
      case NUMBER:
        // Reading was done in the first loop, so only showing is left here.
        if (!fromWindow)
          ShowIntRange(FindControl<wxTextCtrl>(page, binding.control), binding.number);
        break;
      case PATH:  // the path field's validator moves the text
        break;
    }
  }
  return true;
}
