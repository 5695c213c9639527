// The column chooser: two lists, the fields a list can show and the ones it
// shows, in order, with the buttons that move fields between and within
// them; and the dialog of the panes' "Column Setup..." command around it.
#pragma once

#include <functional>
#include <vector>

#include "helpers/dialogbase.h"
#include "helpers/settingspage.h"

// The field with id 0 (a pane's name column) is always chosen and always
// first: every transfer from the window puts it at the front.
class CAddRemovePanelImpl : public CAddRemovePanel {
 public:
  CAddRemovePanelImpl();
  explicit CAddRemovePanelImpl(wxWindow* parent);
  bool Create(wxWindow* parent);
  void LoadArrowBitmaps();
  bool TransferDataFromWindow() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CAddRemovePanelImpl);
};

// Puts id 0 at the front of the chosen ids, removing it from further back.
void PutFirstFieldFirst(wxArrayInt& chosen);

// What the columns dialog edits: the names of the available fields (index
// = field id), the chosen ids, the default ids, and what applies a choice.
struct ColumnChoice {
  wxArrayString names;
  wxArrayInt chosen;
  wxArrayInt defaults;
  std::function<void(const wxArrayInt&)> apply;
};

// OK, Cancel and Apply around a column chooser; OK and Apply apply the
// chosen fields at once.
class CAddRemoveDialog : public CPanelDialog {
 public:
  bool Create(wxWindow* parent, const wxString& title, ColumnChoice* choice);
  wxWindow* GetPanel() override { return m_panel; }
  CAddRemovePanelImpl* GetChooser() const { return m_panel; }
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  void OnApply(wxCommandEvent& event);

  CAddRemovePanelImpl* m_panel = nullptr;
  ColumnChoice* m_choice = nullptr;
};

// The panes' column setup: runs the dialog; the columns are applied by OK or
// Apply through choice.apply.
void ShowColumnsDialog(wxWindow* parent, ColumnChoice& choice);
