// The small panels of the colour and font settings pages: a set of colours
// (built-in sets and the user's own) with an entry list showing swatches, a
// colour button and a preview; or font presets with a font button and a
// label showing the font. Their parent is a settings page, which they mark
// modified; subclasses fill the combo boxes and keep the user's values.
#pragma once

#include <wx/fontdata.h>
#include <wx/colour.h>

#include "helpers/dialogbase.h"

class wxBitmapComboBox;
class wxColourPickerButton;
class wxColourPickerEvent;
class wxComboBox;
class wxFontPickerButton;
class wxFontPickerEvent;

class CColorPanelBase : public wxTransferPanel {
 public:
  // Client data of the "combo0" item of the user's own set.
  enum { USER_SET = 4, ENTRY_COUNT = 8 };

  CColorPanelBase();

  void InitControls();

  virtual int GetSelectedSet();
  virtual int GetSelectedEntry();
  // The entry's colour in the selected set: the base answers for the
  // built-in sets 0 and 1 (entries 0, 2 and 3; black for any other entry)
  // and gives an unset colour for any other set.
  virtual wxColour GetColour(int entry);
  // The base redraws the entry's swatch; subclasses store the colour.
  virtual void SetColour(int entry, const wxColour& colour);
  virtual void UpdatePreview();

  wxColour GetCurrentColour() { return GetColour(GetSelectedEntry()); }
  // The index of the "combo1" item of the entry, -1 when none.
  int UpdateSwatch(int entry, const wxColour& colour);
  void RefreshSwatches();

  bool TransferData(bool fromWindow) override;

  wxComboBox* m_sets = nullptr;
  wxBitmapComboBox* m_entries = nullptr;
  wxColourPickerButton* m_browse = nullptr;
  int m_selectedSet = 0;
  // Text, first and second background of the built-in sets 0 and 1.
  wxColour m_builtIn[2][3];

 protected:
  void MarkParentModified();
  void OnSetSelected(wxCommandEvent& event);
  void OnUpdateEntries(wxUpdateUIEvent& event);
  void OnColourPicked(wxColourPickerEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

class CFontPanelBase : public wxTransferPanel {
 public:
  // Numbers of the font descriptions, the client data of the "combo" items.
  enum { FONT_DIALOG_BOLD = 0, FONT_SYSTEM = 1, FONT_PRESET = 2, FONT_USER = 3, FONT_COUNT = 4 };

  CFontPanelBase();

  void InitControls();
  void UpdateControls();
  bool TransferData(bool fromWindow) override;

  wxFontData m_fontData;
  wxComboBox* m_combo = nullptr;
  wxFontPickerButton* m_browse = nullptr;
  int m_selectedItem = 0;
  wxString m_descriptions[FONT_COUNT];

 protected:
  void MarkParentModified();
  void SelectStoredItem();
  void OnComboSelected(wxCommandEvent& event);
  void OnFontPicked(wxFontPickerEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};
