// The font and colour panels of the fonts and colours pages: a font choice
// per area, a two-colour panel per viewer, the pane colour schemes with a
// preview list, and the key bar's colours with a sample key.
#pragma once

#include <wx/window.h>

#include "core/options.h"
#include "helpers/colourfontpanels.h"

class wxPaintStaticEvent;

class CFontPanel : public CFontPanelBase {
 public:
  CFontPanel() = default;

 private:
  wxDECLARE_DYNAMIC_CLASS(CFontPanel);
};

// The six font panels, in the fonts page's order.
enum {
  FONTPANEL_PANE = 0,
  FONTPANEL_QUICK,
  FONTPANEL_EDITOR,
  FONTPANEL_HEX,
  FONTPANEL_DATABASE,
  FONTPANEL_KEYBAR,
  FONTPANEL_COUNT
};
// Fills the panel's choices and box label for its area.
void InitFontPanel(CFontPanel* panel, int area);

// The colour scheme choices of the two-colour and key-bar panels as stored:
// 0 Classic, 1 System colors, 2 Custom.
class CColorPanelImpl {
 public:
  virtual ~CColorPanelImpl() = default;
  void SetStoredScheme(int stored);
  int GetStoredScheme() const;

 protected:
  virtual int& SchemeSlot() = 0;
  virtual int SchemeValue() const = 0;
};

// A viewer's text and background colours.
class CColorPanel : public CColorPanelBase, public CColorPanelImpl {
 public:
  CColorPanel() = default;
  wxColour GetColour(int entry) override;
  void SetColour(int entry, const wxColour& colour) override;

  wxColour m_customText;
  wxColour m_customBack[2];

 protected:
  int& SchemeSlot() override { return m_selectedSet; }
  int SchemeValue() const override { return m_selectedSet; }

 private:
  wxDECLARE_DYNAMIC_CLASS(CColorPanel);
};

class CSchemePreview;

// The panes' colour schemes; the preview list shows the selected one.
class CColorPanel_Panel : public CColorPanelBase {
 public:
  CColorPanel_Panel() = default;
  wxColour GetColour(int entry) override;
  void SetColour(int entry, const wxColour& colour) override;
  void UpdatePreview() override;
  bool TransferData(bool fromWindow) override;

  int m_scheme = 0;
  ColorScheme m_schemes[COLOR_SCHEME_COUNT];
  CSchemePreview* m_preview = nullptr;
};

// The key bar's colours: text 1 on background 1 (the key's number), text 2
// on background 2 (its label).
class CColorPanel_Keybar : public CColorPanelBase, public CColorPanelImpl {
 public:
  CColorPanel_Keybar();
  wxColour GetColour(int entry) override;
  void SetColour(int entry, const wxColour& colour) override;
  void UpdatePreview() override;

  ColorQuad m_classic;
  ColorQuad m_custom;

 protected:
  int& SchemeSlot() override { return m_selectedSet; }
  int SchemeValue() const override { return m_selectedSet; }
  void OnDrawSample(wxPaintStaticEvent& event);
};

// The colour panels' areas, in the colours page's order.
enum {
  COLOURPANEL_PANE = 0,
  COLOURPANEL_QUICK,
  COLOURPANEL_EDITOR,
  COLOURPANEL_HEX,
  COLOURPANEL_DATABASE,
  COLOURPANEL_KEYBAR,
  COLOURPANEL_COUNT
};
void InitColorPanel(CColorPanelBase* panel, int area);

// Five rows drawn in a pane scheme's colours: "Normal 1", "Normal 2",
// "Focused", "Selected", "Focused and selected". A click on a row selects
// the colour entry of that row in the owner panel.
class CSchemePreview : public wxWindow {
 public:
  CSchemePreview(CColorPanel_Panel* owner, wxWindowID id);
  void SetScheme(const ColorScheme* scheme);
  // The entry a click on the row selects; -1 below the rows.
  static int EntryOfRow(int row);
  int RowAt(int y) const;
  wxSize DoGetBestSize() const override;

 protected:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);

 private:
  int RowHeight() const;
  CColorPanel_Panel* m_owner;
  const ColorScheme* m_scheme = nullptr;
};
