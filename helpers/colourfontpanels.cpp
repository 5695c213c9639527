/*
 * Drives two settings panels: one picks a colour set and shows its entries as swatches with a
 * preview, the other picks a preset font or the user's own. Both keep numbers, not addresses, in
 * the client data of their combo items and use them to get from a list position to a set, entry or
 * font number. InitControls has to find the XRC controls first; TransferData then fills them from
 * the members, and the handlers of the user's choices refresh the view and mark the parent page
 * modified.
 */
#include "helpers/colourfontpanels.h"

#include <wx/bmpcbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/fontpicker.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "helpers/fontutil.h"
#include "helpers/menuutil.h"
#include "helpers/pickers.h"

namespace {

// The built-in colours are kept for the entries 0 (text), 2 and 3 (the two
// backgrounds); -1 for the others.
int BuiltInSlot(int entry) {
  switch (entry) {
    case 0: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return -1;
  }
}

// Turns a list position into the number kept as the item's client data; -1 when nothing is
// selected or the position is past the end.
int ClientNumber(wxItemContainer* container, int item) {
  if (item < 0 || item >= static_cast<int>(container->GetCount())) return -1;
  return static_cast<int>(wxPtrToUInt(container->GetClientData(item)));
}

void MarkModified(wxWindow* parent) {
  // A parent that is null or not a wxModifyClass makes the cast null, and nothing is marked.
  if (auto* page = dynamic_cast<wxModifyClass*>(parent)) page->SetModified(true);
}

}  // namespace

wxBEGIN_EVENT_TABLE(CColorPanelBase, wxTransferPanel)
  EVT_COMBOBOX(XRCID("combo0"), CColorPanelBase::OnSetSelected)
  EVT_UPDATE_UI(XRCID("combo1"), CColorPanelBase::OnUpdateEntries)
  EVT_COLOURPICKER_CHANGED(XRCID("browse"), CColorPanelBase::OnColourPicked)
wxEND_EVENT_TABLE()

CColorPanelBase::CColorPanelBase() {
  for (auto& set : m_builtIn) GetDefaultColours(&set[0], &set[1], &set[2]);
}

void CColorPanelBase::InitControls() {
  m_sets = XRCCTRL(*this, "combo0", wxComboBox);
  m_entries = XRCCTRL(*this, "combo1", wxBitmapComboBox);
  m_browse = XRCCTRL(*this, "browse", wxColourPickerButton);
  if (m_browse) InitBrowseButton(m_browse, m_entries);
}

int CColorPanelBase::GetSelectedSet() {
  return m_sets ? static_cast<int>(wxPtrToUInt(GetSelectedClientData(m_sets))) : m_selectedSet;
}

int CColorPanelBase::GetSelectedEntry() {
  return m_entries ? static_cast<int>(wxPtrToUInt(GetSelectedClientData(m_entries))) : 0;
}

wxColour CColorPanelBase::GetColour(int entry) {
  const int set = GetSelectedSet();
  // Sets 0 and 1 are built in: entry 3 of set 1 gives m_builtIn[1][2], while entry 1 has no slot
  // and gives black. Other sets give an unset colour here, for which UpdateSwatch keeps the old
  // picture.
  if (set != 0 && set != 1) return wxColour();
  const int slot = BuiltInSlot(entry);
  return slot < 0 ? *wxBLACK : m_builtIn[set][slot];
}

void CColorPanelBase::SetColour(int entry, const wxColour& colour) { UpdateSwatch(entry, colour); }

void CColorPanelBase::UpdatePreview() {
  if (auto* text = dynamic_cast<wxOwnerDrawnStaticText*>(FindWindow("text"))) {
    text->SetForegroundColour(GetColour(0));
    text->SetBackgroundColour(GetColour(2));
    text->Refresh();
  }
  if (m_browse) m_browse->SetColour(GetCurrentColour(), true, false);
}

int CColorPanelBase::UpdateSwatch(int entry, const wxColour& colour) {
  if (!m_entries) return -1;
  // Items are found by entry number, not by position, so the list may hold them in another order
  // or leave some out.
  const int index = FindClientData(m_entries, wxUIntToPtr(entry));
  if (index < 0) return -1;
  wxBitmap swatch;
  // An unset colour has no swatch to show; the item keeps its old one.
  if (colour.IsOk() && MakeColourSwatch(swatch, colour, wxDefaultSize, false))
    m_entries->SetItemBitmap(index, swatch);
  return index;
}

void CColorPanelBase::RefreshSwatches() {
  if (!m_entries) return;
  for (unsigned i = 0; i < m_entries->GetCount(); ++i) {
    const int entry = ClientNumber(m_entries, static_cast<int>(i));
    UpdateSwatch(entry, GetColour(entry));
  }
}

bool CColorPanelBase::TransferData(bool fromWindow) {
  if (fromWindow) {
    m_selectedSet = GetSelectedSet();
    return true;
  }
  // The set is selected first because RefreshSwatches and UpdatePreview get their colours through
  // GetSelectedSet, which reads this combo.
  if (m_sets) SelectClientData(m_sets, wxUIntToPtr(m_selectedSet));
  RefreshSwatches();
  Layout();
  if (m_entries && m_entries->GetCount() > 0) m_entries->SetSelection(0);
  UpdatePreview();
  return true;
}

void CColorPanelBase::MarkParentModified() { MarkModified(GetParent()); }

void CColorPanelBase::OnSetSelected(wxCommandEvent&) {
  MarkParentModified();
  UpdatePreview();
  RefreshSwatches();
}

// Runs on the update event of combo1, so the button's colour, tooltip and title follow the
// selected entry without a handler for the selection itself.
void CColorPanelBase::OnUpdateEntries(wxUpdateUIEvent&) {
  if (!m_browse || !m_entries) return;
  const wxColour colour = GetCurrentColour();
  m_browse->SetToolTip(FormatColourText(colour));
  m_browse->SetColour(colour, true, false);
  m_browse->m_title = m_entries->GetStringSelection();
}

void CColorPanelBase::OnColourPicked(wxColourPickerEvent& event) {
  if (GetSelectedSet() != USER_SET) {
    // The user's set starts as a copy of the set that was shown.
    wxColour colours[ENTRY_COUNT];
    // All colours are read before the switch, as GetColour answers for the selected set and would
    // afterwards no longer give those shown.
    for (int entry = 0; entry < ENTRY_COUNT; ++entry) colours[entry] = GetColour(entry);
    if (m_sets) SelectClientData(m_sets, wxUIntToPtr(USER_SET));
    for (int entry = 0; entry < ENTRY_COUNT; ++entry) SetColour(entry, colours[entry]);
  }
  // Comes after the copy, so that the picked colour replaces the copied one for this entry.
  SetColour(GetSelectedEntry(), event.GetColour());
  MarkParentModified();
  UpdatePreview();
}

wxBEGIN_EVENT_TABLE(CFontPanelBase, wxTransferPanel)
  EVT_COMBOBOX(XRCID("combo"), CFontPanelBase::OnComboSelected)
  EVT_FONTPICKER_CHANGED(XRCID("browse"), CFontPanelBase::OnFontPicked)
wxEND_EVENT_TABLE()

CFontPanelBase::CFontPanelBase() {
  m_descriptions[FONT_DIALOG_BOLD] = MakeGuiFont(true, true).GetNativeFontInfoDesc();
  m_descriptions[FONT_SYSTEM] = MakeGuiFont(false, false).GetNativeFontInfoDesc();
  m_descriptions[FONT_USER] = m_descriptions[FONT_DIALOG_BOLD];
}

void CFontPanelBase::InitControls() {
  m_browse = XRCCTRL(*this, "browse", wxFontPickerButton);
  m_combo = XRCCTRL(*this, "combo", wxComboBox);
  SelectStoredItem();
  if (m_browse) InitBrowseButton(m_browse, m_combo);
}

void CFontPanelBase::SelectStoredItem() {
  if (m_combo && m_selectedItem < static_cast<int>(m_combo->GetCount()))
    m_combo->SetSelection(m_selectedItem);
}

void CFontPanelBase::UpdateControls() {
  wxFont font = m_fontData.GetChosenFont();
  // The chosen font is invalid after OnComboSelected met an item with no stored description; the
  // initial font then stands in. With neither, the controls stay as they are.
  if (!font.IsOk()) font = m_fontData.GetInitialFont();
  if (!font.IsOk()) return;
  if (auto* label = dynamic_cast<wxStaticText*>(FindWindow("font"))) {
    label->SetLabel(wxString::Format("%s %dpt", font.GetFaceName(), font.GetPointSize()));
    label->SetFont(font);
  }
  if (m_browse) m_browse->SetFontData(m_fontData);
  Layout();
  SelectStoredItem();
  // The label is drawn in the font it names, so its size can change and the parent has to be laid
  // out again too.
  if (GetParent()) GetParent()->Layout();
}

bool CFontPanelBase::TransferData(bool fromWindow) {
  // Nothing to collect: the handlers put each choice into m_fontData as it is made.
  if (fromWindow) return true;
  wxFont font = m_fontData.GetChosenFont();
  if (!font.IsOk()) font = m_fontData.GetInitialFont();
  // Stays FONT_USER unless a preset has exactly the same description. The first match wins, so a
  // font equal to the bold dialog font is shown as that preset, not as the user's.
  int number = FONT_USER;
  if (font.IsOk()) {
    const wxString description = font.GetNativeFontInfoDesc();
    m_descriptions[FONT_USER] = description;
    // The empty third preset matches nothing.
    for (int preset : {FONT_DIALOG_BOLD, FONT_PRESET, FONT_SYSTEM}) {
      if (!m_descriptions[preset].empty() && m_descriptions[preset] == description) {
        number = preset;
        break;
      }
    }
  }
  if (m_combo) m_selectedItem = FindClientData(m_combo, wxUIntToPtr(number));
  UpdateControls();
  return true;
}

void CFontPanelBase::MarkParentModified() { MarkModified(GetParent()); }

void CFontPanelBase::OnComboSelected(wxCommandEvent&) {
  if (!m_combo) return;
  const int item = m_combo->GetSelection();
  const int number = ClientNumber(m_combo, item);
  wxFont font;
  if (number >= 0 && number < FONT_COUNT && !m_descriptions[number].empty())
    font.SetNativeFontInfo(m_descriptions[number]);
  m_fontData.SetChosenFont(font);
  m_selectedItem = item;
  MarkParentModified();
  UpdateControls();
}

void CFontPanelBase::OnFontPicked(wxFontPickerEvent&) {
  if (!m_combo) return;
  const int item = FindClientData(m_combo, wxUIntToPtr(FONT_USER));
  if (item < 0) return;
  m_combo->SetSelection(item);
  m_selectedItem = item;
  // Copied before UpdateControls, which hands m_fontData back to the button and would otherwise
  // overwrite the font just picked.
  if (m_browse) m_fontData = m_browse->GetFontData();
  MarkParentModified();
  UpdateControls();
}
