/*
 * Runs the dialog that edits a ColumnChoice. Create fills the panel's lists from the caller's
 * struct; on OK or Apply, TransferDataFromWindow lets the panel read them, writes the chosen ids
 * back and passes them to the apply callback. The struct is held by pointer, so it must outlive
 * the dialog, which ShowColumnsDialog ensures by running a local dialog modally.
 */
#include "settings/columnchooser.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/xrc/xmlres.h>

#include "helpers/stocktext.h"

wxIMPLEMENT_DYNAMIC_CLASS(CAddRemovePanelImpl, wxPanel);

// Works in place: {3, 0, 5} and {3, 5} both become {0, 3, 5}, and an empty array becomes {0}. Only
// the first 0 found is removed, so the ids must hold no duplicates.
void PutFirstFieldFirst(wxArrayInt& chosen) {
  if (!chosen.empty() && chosen[0] == 0) return;
  const int at = chosen.Index(0);
  if (at != wxNOT_FOUND) chosen.RemoveAt(static_cast<size_t>(at));
  chosen.Insert(0, 0);
}

CAddRemovePanelImpl::CAddRemovePanelImpl() { LoadArrowBitmaps(); }

CAddRemovePanelImpl::CAddRemovePanelImpl(wxWindow* parent) {
  LoadArrowBitmaps();
  Create(parent);
}

bool CAddRemovePanelImpl::Create(wxWindow* parent) {
  if (!wxXmlResource::Get()->LoadPanel(this, parent, "panel_addremove")) return false;
  InitControls();
  return true;
}

void CAddRemovePanelImpl::LoadArrowBitmaps() {
  // The program's art provider is pushed first, so its arrows win.
  m_upBitmap = wxArtProvider::GetBitmap("elup", "wxART_OTHER_C");
  m_downBitmap = wxArtProvider::GetBitmap("eldown", "wxART_OTHER_C");
}

bool CAddRemovePanelImpl::TransferDataFromWindow() {
  if (!CConfigPanel::TransferDataFromWindow()) return false;
  // Reordering comes after the base transfer, so whatever that leaves in m_chosen ends up with 0
  // in front.
  PutFirstFieldFirst(m_chosen);
  return true;
}

// ---------------------------------------------------------------------------

bool CAddRemoveDialog::Create(wxWindow* parent, const wxString& title, ColumnChoice* choice) {
  m_choice = choice;
  m_buttonFlags = wxOK | wxCANCEL | wxAPPLY;
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog"))
    return false;
  m_panel = new CAddRemovePanelImpl;
  if (!m_panel->Create(this)) {
    m_panel->Destroy();
    // Cleared so that GetPanel does not hand out a destroyed window.
    m_panel = nullptr;
    return false;
  }
  // The dialog carries the panel's title; the panel's own label goes.
  if (title.empty()) SetTitle(m_panel->GetTitle());
  if (wxWindow* label = m_panel->FindWindow("title")) label->Hide();
  // Set before Fit, which takes the dialog's size from its sizer.
  m_panel->SetMinSize(wxSize(m_panel->GetBestSize().x, 200));
  m_panel->Fill(choice->names, choice->chosen, &choice->defaults);
  SetSizerWithChild(this, m_panel, false, 5);
  CreateButtons();
  m_initialised = true;
  Fit();
  Centre(wxBOTH);
  Bind(wxEVT_BUTTON, &CAddRemoveDialog::OnApply, this, wxID_APPLY);
  return true;
}

bool CAddRemoveDialog::TransferDataToWindow() {
  const bool result = CPanelDialog::TransferDataToWindow();
  // Filling the lists is no change of the user's.
  m_panel->SetModified(false);
  return result;
}

bool CAddRemoveDialog::TransferDataFromWindow() {
  if (!CPanelDialog::TransferDataFromWindow()) return false;
  // Back into the lists, so that they show the rule's order.
  m_panel->TransferDataToWindow();
  m_choice->chosen = m_panel->GetChosen();
  // The struct is updated before the callback runs, so both hold the same list; an empty callback
  // is skipped.
  if (m_choice->apply) m_choice->apply(m_choice->chosen);
  m_panel->SetModified(false);
  return true;
}

void CAddRemoveDialog::OnApply(wxCommandEvent&) {
  // Nothing here ends the dialog, so Apply can be used repeatedly; a failed validation leaves the
  // caller's columns as they were.
  if (Validate()) TransferDataFromWindow();
}

void ShowColumnsDialog(wxWindow* parent, ColumnChoice& choice) {
  CAddRemoveDialog dialog;
  if (!dialog.Create(parent, wxString(), &choice)) return;
  // The answer does not matter: OK and Apply have applied the columns.
  dialog.ShowModal();
}
