/*
 * Fills the font and colour panels with their choices and keeps the edited colours. InitFontPanel
 * and InitColorPanel load the lists, tagging items with numbers as client data. The selected set
 * picks a colour table and the entry picks one colour in it, which each colour panel maps to its
 * own storage in GetColour and SetColour. For the pane panel, UpdatePreview hands the selected
 * scheme to CSchemePreview, and a click there selects an entry in the panel in return.
 */
#include "settings/colourpanels.h"

#include <wx/bmpcbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "core/module.h"
#include "helpers/menuutil.h"
#include "helpers/pickers.h"
#include "helpers/stocktext.h"

wxIMPLEMENT_DYNAMIC_CLASS(CFontPanel, CFontPanelBase);
wxIMPLEMENT_DYNAMIC_CLASS(CColorPanel, CColorPanelBase);

namespace {

void SetBoxLabel(wxWindow* panel, const wxString& label) {
  wxSizer* sizer = panel->GetSizer();
  if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer)) box->GetStaticBox()->SetLabel(label);
}

// Appends token n of the text with client data for each (n, data) pair.
void AppendTokens(wxItemContainer* container, const wxString& text,
                  std::initializer_list<std::pair<int, int>> items) {
  // The token picks the text shown and the data is the value kept, so a list can be ordered
  // freely: {2, 2} before {1, 1} shows Small above System with unchanged numbers.
  for (const auto& item : items)
    container->Append(GetStringToken(text, item.first), wxUIntToPtr(item.second));
}

}  // namespace

// ---------------------------------------------------------------------------
// Font panels

void InitFontPanel(CFontPanel* panel, int area) {
  struct Row {
    unsigned label;
    unsigned items;
    std::initializer_list<std::pair<int, int>> choices;
  };
  // Items: the token of the message and the choice kind (0 Default,
  // 1 System, 2 Small, 3 Custom).
  static const Row rows[FONTPANEL_COUNT] = {
      {7, 130, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {212, 129, {{0, 0}, {1, 1}, {3, 3}}},
      {199, 129, {{0, 0}, {2, 2}, {1, 1}, {3, 3}}},
      {206, 129, {{0, 0}, {1, 1}, {3, 3}}},
      {207, 129, {{0, 0}, {3, 3}}},
      {10, 129, {{0, 0}, {1, 1}, {3, 3}}},
  };
  // The area is used unchecked and must be below FONTPANEL_COUNT. For area 2 the box gets message
  // 199 and the choices carry the data 0, 2, 1, 3.
  const Row& row = rows[area];
  panel->InitControls();
  if (panel->m_combo) AppendTokens(panel->m_combo, GetMessageText(row.items, true), row.choices);
  SetBoxLabel(panel, GetMessageText(row.label, true));
}

// ---------------------------------------------------------------------------
// Colour panels

void CColorPanelImpl::SetStoredScheme(int stored) {
  // A stored value other than 0 and 1 becomes the custom set, so 2 and an unknown 7 both read back
  // as 2.
  SchemeSlot() = stored == 0 ? 0 : stored == 1 ? 1 : CColorPanelBase::USER_SET;
}

int CColorPanelImpl::GetStoredScheme() const {
  const int scheme = SchemeValue();
  return scheme == 1 ? 1 : scheme == CColorPanelBase::USER_SET ? 2 : 0;
}

// Sets 0 and 1 are answered by the base class; any other selection reads the custom colours. Entry
// 1 has no colour of its own there and gives black.
wxColour CColorPanel::GetColour(int entry) {
  const int set = GetSelectedSet();
  if (set == 0 || set == 1) return CColorPanelBase::GetColour(entry);
  switch (entry) {
    case 0: return m_customText;
    case 2: return m_customBack[0];
    case 3: return m_customBack[1];
    default: return *wxBLACK;
  }
}

// Writes the custom colours whichever set is selected; entries other than 0, 2 and 3 reach only
// the base class.
void CColorPanel::SetColour(int entry, const wxColour& colour) {
  CColorPanelBase::SetColour(entry, colour);
  if (entry == 0) m_customText = colour;
  if (entry == 2) m_customBack[0] = colour;
  if (entry == 3) m_customBack[1] = colour;
}

namespace {
// Getter and setter share this one mapping, so they cannot disagree about an entry's place. The
// numbers are also the client data that InitColorPanel gives the entry list and the values of
// CSchemePreview::EntryOfRow; change them together.
wxColour* SchemeEntry(ColorScheme& scheme, int entry) {
  switch (entry) {
    case 0: return &scheme.normal.text;
    case 1: return &scheme.focus.text;
    case 2: return &scheme.normal.back0;
    case 3: return &scheme.normal.back1;
    case 4: return &scheme.selected.text;
    case 5: return &scheme.focus.back0;
    case 6: return &scheme.selected.back0;
    case 7: return &scheme.selected.back1;
    default: return nullptr;
  }
}
}  // namespace

wxColour CColorPanel_Panel::GetColour(int entry) {
  const int set = GetSelectedSet();
  if (set < 0 || set >= COLOR_SCHEME_COUNT) return *wxBLACK;
  const wxColour* colour = SchemeEntry(m_schemes[set], entry);
  return colour ? *colour : *wxBLACK;
}

void CColorPanel_Panel::SetColour(int entry, const wxColour& colour) {
  CColorPanelBase::SetColour(entry, colour);
  const int set = GetSelectedSet();
  if (set < 0 || set >= COLOR_SCHEME_COUNT) return;
  if (wxColour* slot = SchemeEntry(m_schemes[set], entry)) *slot = colour;
}

void CColorPanel_Panel::UpdatePreview() {
  if (m_browse) m_browse->SetColour(GetCurrentColour(), true, false);
  if (!m_preview) return;
  const int set = GetSelectedSet();
  // The preview gets a pointer into m_schemes, not a copy. Passing it again after an edit is still
  // needed, because SetScheme is what repaints.
  m_preview->SetScheme(set >= 0 && set < COLOR_SCHEME_COUNT ? &m_schemes[set] : nullptr);
}

bool CColorPanel_Panel::TransferData(bool fromWindow) {
  if (!fromWindow) {
    // The selection is set before the base call on the way to the window and read after it on the
    // way back; an out-of-range selection leaves m_scheme as it was.
    m_selectedSet = m_scheme;
    return CColorPanelBase::TransferData(false);
  }
  CColorPanelBase::TransferData(true);
  if (m_selectedSet >= 0 && m_selectedSet < COLOR_SCHEME_COUNT) m_scheme = m_selectedSet;
  return true;
}

CColorPanel_Keybar::CColorPanel_Keybar() {
  m_classic.colour[0] = *wxWHITE;
  m_classic.colour[1] = *wxBLACK;
  m_classic.colour[2] = *wxBLACK;
  m_classic.colour[3] = wxColour(0, 128, 128);
  m_custom = m_classic;
  Bind(wxEVT_PAINT_STATIC, &CColorPanel_Keybar::OnDrawSample, this);
}

// The quad's order here: text 1, background 1, text 2, background 2; the
// entries: 0 text 1, 1 text 2, 2 background 1, 3 background 2.
static int QuadSlot(int entry) {
  // Entries 1 and 2 swap places: entry 2, background 1, lives in slot 1.
  switch (entry) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return -1;
  }
}

wxColour CColorPanel_Keybar::GetColour(int entry) {
  const int slot = QuadSlot(entry);
  if (slot < 0) return *wxBLACK;
  switch (GetSelectedSet()) {
    case 0: return m_classic.colour[slot];
    case 1:
      return wxSystemSettings::GetColour(entry < 2 ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_BTNFACE);
    default: return m_custom.colour[slot];
  }
}

void CColorPanel_Keybar::SetColour(int entry, const wxColour& colour) {
  CColorPanelBase::SetColour(entry, colour);
  const int slot = QuadSlot(entry);
  if (slot >= 0) m_custom.colour[slot] = colour;
}

void CColorPanel_Keybar::UpdatePreview() {
  // The custom colours always hold the colours last shown.
  wxColour shown[4];
  // With Classic selected, entry 3 gives (0, 128, 128), which lands in custom slot 3; switching to
  // Custom then starts from it. OnDrawSample relies on this copy, as it draws m_custom for every
  // set.
  for (int entry = 0; entry < 4; ++entry) shown[entry] = GetColour(entry);
  for (int entry = 0; entry < 4; ++entry) m_custom.colour[QuadSlot(entry)] = shown[entry];
  if (m_browse) m_browse->SetColour(GetCurrentColour(), true, false);
  if (wxWindow* text = FindWindow("text")) text->Refresh();
}

void CColorPanel_Keybar::OnDrawSample(wxPaintStaticEvent& event) {
  wxDC* dc = event.GetDC();
  if (!dc) return;
  const COptions* options = ::GetOptions();
  if (options && options->fonts[FONT_KEYBAR].IsOk()) dc->SetFont(options->fonts[FONT_KEYBAR]);
  const int charWidth = dc->GetTextExtent("0").x;
  const int height = dc->GetCharHeight() + 2;
  const wxString number = wxString::Format("%2d", 1);
  const wxString label = GetStringToken(GetMessageText(19), 0);
  // The number cell is two digits wide plus 1 and the label cell six digits. With a digit 8 wide
  // that is 17 + 48 = 65, so in a rectangle 165 wide the key starts 50 from the left.
  const int numberWidth = charWidth * 2 + 1, labelWidth = charWidth * 6;
  const wxRect rect = event.GetRect();
  const int x = rect.x + (rect.width - numberWidth - labelWidth) / 2;
  const int y = rect.y + (rect.height - height) / 2;
  const wxColour* colours = m_custom.colour;
  dc->SetPen(*wxTRANSPARENT_PEN);
  dc->SetBrush(wxBrush(colours[1]));
  dc->DrawRectangle(x, y, numberWidth, height);
  dc->SetTextForeground(colours[0]);
  dc->DrawText(number, x, y + 1);
  dc->SetBrush(wxBrush(colours[3]));
  dc->DrawRectangle(x + numberWidth, y, labelWidth, height);
  dc->SetTextForeground(colours[2]);
  dc->DrawText(label, x + numberWidth + 1, y + 1);
}

// The area must be below COLOURPANEL_COUNT, and for COLOURPANEL_PANE the panel must be a
// CColorPanel_Panel, because it is cast without a check.
void InitColorPanel(CColorPanelBase* panel, int area) {
  static const unsigned labels[COLOURPANEL_COUNT] = {7, 212, 199, 206, 207, 10};
  panel->InitControls();
  const wxString schemes = GetMessageText(128);
  if (panel->m_sets) {
    if (area == COLOURPANEL_PANE)
      AppendTokens(panel->m_sets, schemes, {{0, 0}, {1, 1}, {3, 3}, {2, 2}, {4, 4}});
    else
      AppendTokens(panel->m_sets, schemes, {{0, 0}, {1, 1}, {4, 4}});
  }
  if (panel->m_entries) {
    if (area == COLOURPANEL_PANE) {
      const wxString entries = GetMessageText(127);
      for (int i = 0; i < 8; ++i)
        panel->m_entries->Append(GetStringToken(entries, i), wxNullBitmap, wxUIntToPtr(i));
    } else if (area == COLOURPANEL_KEYBAR) {
      const wxString entries = GetMessageText(126);
      for (int i = 0; i < 4; ++i)
        panel->m_entries->Append(GetStringToken(entries, i), wxNullBitmap, wxUIntToPtr(i));
    } else {
      const wxString entries = GetMessageText(125);
      panel->m_entries->Append(GetStringToken(entries, 0), wxNullBitmap, wxUIntToPtr(0));
      panel->m_entries->Append(GetStringToken(entries, 2), wxNullBitmap, wxUIntToPtr(2));
    }
  }
  SetBoxLabel(panel, GetMessageText(labels[area], true));
  if (area == COLOURPANEL_PANE) {
    auto* pane = static_cast<CColorPanel_Panel*>(panel);
    wxWindow* text = panel->FindWindow("text");
    if (text) {
      // The preview takes the id and sizer place of the "text" control. Replace comes before
      // Destroy so the sizer never holds a destroyed window; the pane, as parent, owns the
      // preview.
      pane->m_preview = new CSchemePreview(pane, text->GetId());
      text->GetContainingSizer()->Replace(text, pane->m_preview);
      text->Destroy();
    }
  }
}

// ---------------------------------------------------------------------------
// The preview list

CSchemePreview::CSchemePreview(CColorPanel_Panel* owner, wxWindowID id)
    : wxWindow(owner, id, wxDefaultPosition, wxDefaultSize,
               wxBORDER_SUNKEN | wxFULL_REPAINT_ON_RESIZE, "listCtrl"),
      m_owner(owner) {
  // Tells wx that OnPaint draws the whole background, so it is not erased first; OnPaint therefore
  // fills the client area before the rows.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CSchemePreview::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CSchemePreview::OnLeftDown, this);
}

void CSchemePreview::SetScheme(const ColorScheme* scheme) {
  m_scheme = scheme;
  Refresh();
}

int CSchemePreview::EntryOfRow(int row) {
  // Each row maps to one of the colours OnPaint uses for it: row 3 is odd and selected, so entry
  // 7, selected.back1; row 4 gives entry 4, the selected text.
  static const int entries[5] = {2, 3, 5, 7, 4};
  return row >= 0 && row < 5 ? entries[row] : -1;
}

int CSchemePreview::RowHeight() const { return GetCharHeight() + 4; }

int CSchemePreview::RowAt(int y) const {
  const int row = y / RowHeight();
  // Division rounds toward zero, so y = -3 would give row 0 without the y test. With rows 20 high,
  // 99 is row 4 and 100 gives -1.
  return y >= 0 && row < 5 ? row : -1;
}

wxSize CSchemePreview::DoGetBestSize() const {
  return wxSize(GetCharWidth() * 24, RowHeight() * 5 + 4);
}

void CSchemePreview::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  const int height = RowHeight();
  const wxString names = GetMessageText(131);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(m_scheme ? m_scheme->normal.back0 : GetBackgroundColour()));
  dc.DrawRectangle(0, 0, size.x, size.y);
  if (!m_scheme) return;
  for (int row = 0; row < 5; ++row) {
    const bool focused = row == 2 || row == 4;
    const bool marked = row == 3 || row == 4;
    wxColour back = row % 2 == 0 ? m_scheme->normal.back0 : m_scheme->normal.back1;
    wxColour text = m_scheme->normal.text;
    if (marked) {
      back = row % 2 == 0 ? m_scheme->selected.back0 : m_scheme->selected.back1;
      text = m_scheme->selected.text;
    }
    // Focus is applied last and wins the background: row 4 first gets selected.back0, then
    // focus.back0, but keeps the selected text.
    if (focused) {
      back = m_scheme->focus.back0;
      text = marked ? m_scheme->selected.text : m_scheme->focus.text;
    }
    const wxRect rect(0, row * height, size.x, height);
    dc.SetBrush(wxBrush(back));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetTextForeground(text);
    dc.DrawText(GetStringToken(names, row), rect.x + 4, rect.y + 2);
  }
}

void CSchemePreview::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  const int row = RowAt(event.GetY());
  if (row < 0 || !m_owner || !m_owner->m_entries) return;
  // When the entry cannot be selected, the selection is cleared rather than left on another
  // colour.
  if (!SelectClientData(m_owner->m_entries, wxUIntToPtr(EntryOfRow(row))))
    m_owner->m_entries->SetSelection(wxNOT_FOUND);
  m_owner->UpdatePreview();
}
