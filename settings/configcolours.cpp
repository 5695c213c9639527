// The fonts page and the colours page.
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "core/appdrawing.h"
#include "core/module.h"
#include "helpers/fontutil.h"
#include "settings/colourpanels.h"
#include "settings/configpages.h"

namespace {

// Gives an empty description when no valid font could be made, instead of asking an invalid font
// for one.
wxString FixedFontDescription(int kind) {
  wxFont font;
  CreateFixedFont(font, kind);
  return font.IsOk() ? font.GetNativeFontInfoDesc() : wxString();
}

wxString AnsiFixedDescription() {
  return wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT).GetNativeFontInfoDesc();
}

// The record's font and font colour of each font panel.
struct FontSlot {
  int font;
  // Returns the address of the colour inside the record passed in, so Load reads and Store writes
  // through the same function.
  wxColour* (*colour)(COptions&);
};
// Indexed by panel number, like m_panels and the presets in Create. All three must keep one order,
// or a panel would edit another area's font.
const FontSlot kFontSlots[FONTPANEL_COUNT] = {
    {FONT_PANE, [](COptions& o) { return &o.schemes[COLOR_SCHEME_CUSTOM].normal.text; }},
    {FONT_QUICK, [](COptions& o) { return &o.viewerColours.text; }},
    {FONT_EDITOR, [](COptions& o) { return &o.editorColours.text; }},
    {FONT_HEX, [](COptions& o) { return &o.hexColours.text; }},
    {FONT_DATABASE, [](COptions& o) { return &o.databaseColours.text; }},
    {FONT_KEYBAR, [](COptions& o) { return &o.keybarColours.colour[2]; }},
};

}  // namespace

CConfig_Font::CConfig_Font() = default;

bool CConfig_Font::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, "config_font")) return false;
  for (int i = 0; i < FONTPANEL_COUNT; ++i) {
    // A panel that fails to load is no error for the page; the later loops pass over its empty
    // slot.
    m_panels[i] = dynamic_cast<CFontPanel*>(wxXmlResource::Get()->LoadPanel(this, "panel_font"));
    if (m_panels[i]) GetSizer()->Add(m_panels[i], 0, wxEXPAND | wxBOTTOM, 5);
  }
  // The presets: "Default", "System", "Small" of each area.
  const wxString small = FixedFontDescription(2);
  const wxString ansi = AnsiFixedDescription();
  wxOrviskModule* module = GetModule();
  // Without a module the key bar takes kind 3, the same as with an English one.
  const int keybarKind = module && !module->IsEnglish() ? 4 : 3;
  // One row per panel; the columns go to FONT_DIALOG_BOLD, FONT_SYSTEM and FONT_PRESET below. The
  // pane and the key bar get no description for the system font.
  const wxString presets[FONTPANEL_COUNT][3] = {
      {MakeGuiFont(true, false).GetNativeFontInfoDesc(), wxString(), small},
      {small, ansi, small},
      {FixedFontDescription(1), ansi, small},
      {small, ansi, small},
      {FixedFontDescription(0), ansi, small},
      {FixedFontDescription(keybarKind), wxString(), small},
  };
  for (int i = 0; i < FONTPANEL_COUNT; ++i) {
    if (!m_panels[i]) continue;
    m_panels[i]->m_descriptions[CFontPanelBase::FONT_DIALOG_BOLD] = presets[i][0];
    m_panels[i]->m_descriptions[CFontPanelBase::FONT_SYSTEM] = presets[i][1];
    m_panels[i]->m_descriptions[CFontPanelBase::FONT_PRESET] = presets[i][2];
    InitFontPanel(m_panels[i], i);
  }
  RouteChanges(false, false, false, false);
  return true;
}

void CConfig_Font::Load(const COptions& options) {
  // The colour functions take a record they may change, since Store shares them; here they are
  // only read through, so the options stay as they were.
  COptions& o = const_cast<COptions&>(options);
  for (int i = 0; i < FONTPANEL_COUNT; ++i) {
    if (!m_panels[i]) continue;
    m_panels[i]->m_fontData.SetInitialFont(o.fonts[kFontSlots[i].font]);
    // The chosen font is set along with the initial one because Store reads the chosen one: a
    // panel the user never touches then gives back the font it was loaded with.
    m_panels[i]->m_fontData.SetChosenFont(o.fonts[kFontSlots[i].font]);
    m_panels[i]->m_fontData.SetColour(*kFontSlots[i].colour(o));
  }
}

// Writes fonts and colours to o. A live record, if given, gets the fonts but not the colours.
void CConfig_Font::Store(COptions& o, COptions* live) const {
  for (int i = 0; i < FONTPANEL_COUNT; ++i) {
    if (!m_panels[i]) continue;
    const wxFont font = m_panels[i]->m_fontData.GetChosenFont();
    // An invalid font leaves the fonts in both records alone, while the colour below is written in
    // either case.
    if (font.IsOk()) {
      o.fonts[kFontSlots[i].font] = font;
      if (live) live->fonts[kFontSlots[i].font] = font;
    }
    *kFontSlots[i].colour(o) = m_panels[i]->m_fontData.GetColour();
  }
}

CConfig_Color::CConfig_Color() = default;

bool CConfig_Color::Create(wxWindow* parent) {
  if (!LoadPanel(this, parent, "config_color")) return false;
  wxXmlResource* xrc = wxXmlResource::Get();
  // The pane and key bar panels have classes of their own, so the resource is loaded into
  // ready-made objects; if that fails they are created without it, and the pointers are never
  // null.
  m_pane = new CColorPanel_Panel;
  if (!xrc->LoadPanel(m_pane, this, "panel_color")) m_pane->Create(this);
  m_keybar = new CColorPanel_Keybar;
  if (!xrc->LoadPanel(m_keybar, this, "panel_color")) m_keybar->Create(this);
  m_quick = dynamic_cast<CColorPanel*>(xrc->LoadPanel(this, "panel_color"));
  m_hex = dynamic_cast<CColorPanel*>(xrc->LoadPanel(this, "panel_color"));
  m_editor = dynamic_cast<CColorPanel*>(xrc->LoadPanel(this, "panel_color"));
  m_database = dynamic_cast<CColorPanel*>(xrc->LoadPanel(this, "panel_color"));
  // Load and Store use the panels without testing them, so the page must not come into being
  // without all of them.
  if (!m_quick || !m_hex || !m_editor || !m_database) return false;
  // The order on the page is set here and differs from the order of creation above.
  for (wxWindow* panel :
       std::initializer_list<wxWindow*>{m_pane, m_quick, m_editor, m_hex, m_database, m_keybar})
    GetSizer()->Add(panel, 0, wxEXPAND | wxBOTTOM, 5);
  // Classic colours: white on blue for the editor and the database viewer,
  // cyan on navy for the hex viewer (its and the quick view's are then taken
  // from the Classic scheme).
  const wxColour blue(0, 0, 128), white(255, 255, 255), cyan(0, 255, 255);
  // Fills built-in scheme 0: index 0 is the text, 1 and 2 are the two backgrounds. Both get the
  // same colour here.
  auto classic = [](CColorPanel* panel, const wxColour& text, const wxColour& back) {
    panel->m_builtIn[0][0] = text;
    panel->m_builtIn[0][1] = back;
    panel->m_builtIn[0][2] = back;
  };
  classic(m_editor, white, blue);
  classic(m_hex, cyan, blue);
  classic(m_database, white, blue);
  InitColorPanel(m_pane, COLOURPANEL_PANE);
  InitColorPanel(m_quick, COLOURPANEL_QUICK);
  InitColorPanel(m_hex, COLOURPANEL_HEX);
  InitColorPanel(m_editor, COLOURPANEL_EDITOR);
  InitColorPanel(m_database, COLOURPANEL_DATABASE);
  InitColorPanel(m_keybar, COLOURPANEL_KEYBAR);
  RouteChanges(false, false, false, false);
  Layout();
  return true;
}

// Copies the schemes into the pane's panel, so edits reach the options only through Store. Needs a
// successful Create, as it uses every panel.
void CConfig_Color::Load(const COptions& o) {
  m_pane->m_scheme = o.schemeIndex;
  for (int i = 0; i < COLOR_SCHEME_COUNT; ++i) m_pane->m_schemes[i] = o.schemes[i];
  m_quick->SetStoredScheme(o.viewerDefaultColours);
  m_editor->SetStoredScheme(o.editorDefaultColours);
  m_hex->SetStoredScheme(o.hexDefaultColours);
  m_database->SetStoredScheme(o.databaseDefaultColours);
  m_keybar->SetStoredScheme(o.keybarDefaultColours);
  // These viewers keep a single background, so it goes into both of the panel's places; Store
  // reads back only the first.
  auto custom = [](CColorPanel* panel, const ColorPair& pair) {
    panel->m_customText = pair.text;
    panel->m_customBack[0] = pair.back;
    panel->m_customBack[1] = pair.back;
  };
  custom(m_editor, o.editorColours);
  custom(m_hex, o.hexColours);
  custom(m_database, o.databaseColours);
  // The quick view keeps two backgrounds and is therefore copied field by field.
  m_quick->m_customText = o.viewerColours.text;
  m_quick->m_customBack[0] = o.viewerColours.back0;
  m_quick->m_customBack[1] = o.viewerColours.back1;
  m_keybar->m_custom = o.keybarColours;
  // Replaces the scheme 0 colours of these two panels, including those Create gave the hex viewer,
  // with the ones in the loaded options.
  const ColorTriple& classic = o.schemes[0].normal;
  for (CColorPanel* panel : {m_quick, m_hex}) {
    panel->m_builtIn[0][0] = classic.text;
    panel->m_builtIn[0][1] = classic.back0;
    panel->m_builtIn[0][2] = classic.back1;
  }
}

void CConfig_Color::Store(COptions& o) const {
  o.schemeIndex = m_pane->m_scheme;
  for (int i = 0; i < COLOR_SCHEME_COUNT; ++i) o.schemes[i] = m_pane->m_schemes[i];
  // Choosing scheme 1 switches the focus display on; another scheme leaves that option as it
  // stands in o and does not switch it off.
  if (o.schemeIndex == 1) o.words[OPT_SHOW_FOCUS] = 1;
  o.viewerDefaultColours = m_quick->GetStoredScheme();
  o.editorDefaultColours = m_editor->GetStoredScheme();
  o.hexDefaultColours = m_hex->GetStoredScheme();
  o.databaseDefaultColours = m_database->GetStoredScheme();
  o.keybarDefaultColours = m_keybar->GetStoredScheme();
  // The counterpart of the custom lambda in Load: background 0 stands for both.
  auto pair = [](const CColorPanel* panel, ColorPair& to) {
    to.text = panel->m_customText;
    to.back = panel->m_customBack[0];
  };
  pair(m_editor, o.editorColours);
  pair(m_hex, o.hexColours);
  pair(m_database, o.databaseColours);
  o.viewerColours.text = m_quick->m_customText;
  o.viewerColours.back0 = m_quick->m_customBack[0];
  o.viewerColours.back1 = m_quick->m_customBack[1];
  o.keybarColours = m_keybar->m_custom;
}
