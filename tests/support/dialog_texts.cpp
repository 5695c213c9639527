/*
 * Gathers text from live controls by walking child windows or list cells; each entry ends with a
 * newline, so no matches give an empty string.
 */
#include "support/dialog_texts.h"

#include <wx/listctrl.h>
#include <wx/stattext.h>

namespace pvx_test {

wxString LabelsOf(wxWindow* window) {
  wxString text;
  for (wxWindow* child : window->GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child)) text += label->GetLabel() + "\n";
    text += LabelsOf(child);
  }
  return text;
}

wxString ListText(wxWindow* dialog, const char* name) {
  auto* list = dynamic_cast<wxListCtrl*>(dialog->FindWindow(name));
  wxString text;
  // The cast gives null for a control of another kind as well as for a missing one.
  if (!list || !list->IsShown()) return text;
  for (long row = 0; row < list->GetItemCount(); ++row) {
    for (int column = 0; column < list->GetColumnCount(); ++column)
      text += list->GetItemText(row, column) + (column + 1 < list->GetColumnCount() ? "\t" : "");
    text += "\n";
  }
  return text;
}

}  // namespace pvx_test
