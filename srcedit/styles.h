// The editor's styles: the component's numbered style records (colours,
// font, attributes, or a marker's or indicator's symbol), independent of the
// styled-text control's own style numbers. Languages map each lexer style to
// one of the generic styles 0-30; the other ranges stand for the control's
// fixed styles (10000-10004 are control styles 33-37), its single colours
// (20000-20004), indicators 0-2 (30000-30002) and markers (40000 + n).
//
// One style is stored in the configuration as one line, the style string
// ("fore:0x0000FF,back:*0xFFFFFF,face:*Courier New,size:*10,bold:0,..."),
// written by GetStyleString and read by SetStyle; a broken string leaves the
// fields it cannot read as they were and reports each bad item.
//
// The records live in one sorted array; ApplyToEditor walks it once.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

#include <vector>

#include "srcedit/prefs.h"

// Attribute bits of a style (for markers and indicators the whole word is
// the symbol or indicator style instead).
enum SteStyleAttributes {
  STE_STYLE_BOLD = 0x0001,
  STE_STYLE_ITALIC = 0x0002,
  STE_STYLE_UNDERLINED = 0x0004,
  STE_STYLE_HIDDEN = 0x0008,
  STE_STYLE_EOLFILLED = 0x0010,
  STE_STYLE_HOTSPOT = 0x0020,
  STE_STYLE_UPPERCASE = 0x0080,
  STE_STYLE_LOWERCASE = 0x0100,
};

// Use-default bits: a set bit takes the value from style 0.
enum SteStyleUseDefault {
  STE_STYLE_USEDEFAULT_FORECOLOUR = 0x0002,
  STE_STYLE_USEDEFAULT_BACKCOLOUR = 0x0004,
  STE_STYLE_USEDEFAULT_FACENAME = 0x0008,
  STE_STYLE_USEDEFAULT_FONTSIZE = 0x0010,
  STE_STYLE_USEDEFAULT_FONTSTYLE = 0x0020,
  STE_STYLE_USEDEFAULT_ALL = 0x003E,
};

// Usage bits: which values a style has at all.
enum SteStyleUsage {
  STE_STYLE_USES_FORECOLOUR = 0x0001,
  STE_STYLE_USES_BACKCOLOUR = 0x0002,
  STE_STYLE_USES_FACENAME = 0x0004,
  STE_STYLE_USES_FONTSIZE = 0x0008,
  STE_STYLE_USES_FONTSTYLE = 0x0010,
  STE_STYLE_USES_STYLE = 0x0020,  // a marker symbol or indicator style
  STE_STYLE_USES_ALL = 0x001F,
};

// Style numbers of the ranges.
enum SteStyleNumbers {
  STE_STYLE_DEFAULT = 0,
  STE_STYLE_GENERIC_LAST = 30,
  STE_STYLE_LINENUMBER = 10000,
  STE_STYLE_BRACELIGHT = 10001,
  STE_STYLE_BRACEBAD = 10002,
  STE_STYLE_CONTROLCHAR = 10003,
  STE_STYLE_INDENTGUIDE = 10004,
  STE_STYLE_SELECTION_COLOUR = 20000,
  STE_STYLE_WHITESPACE_COLOUR = 20001,
  STE_STYLE_EDGE_COLOUR = 20002,
  STE_STYLE_CARET_COLOUR = 20003,
  STE_STYLE_FOLDMARGIN_COLOUR = 20004,
  STE_STYLE_INDICATOR_FIRST = 30000,
  STE_STYLE_INDICATOR_LAST = 30002,
  STE_STYLE_MARKER_FIRST = 40000,
  STE_STYLE_MARKER_LAST = 40031,
};

// The fold-marker looks of SetFoldMarginStyle ("Fold Margin Style").
enum SteFoldMarginStyle {
  STE_FOLDMARGIN_STYLE_ARROWS = 0,
  STE_FOLDMARGIN_STYLE_CIRCLES,
  STE_FOLDMARGIN_STYLE_SQUARES,
  STE_FOLDMARGIN_STYLE_PLUSMINUS,
};

// One style record.
struct SteStyleRow {
  wxString name;        // shown, and (blanks as "_") the configuration key
  int fore = 0;         // 0xRRGGBB
  int back = 0xFFFFFF;  // 0xRRGGBB
  wxString face;
  int size = 10;
  int attributes = 0;  // SteStyleAttributes, or a symbol for markers and indicators
  int useDefault = 0;  // SteStyleUseDefault
  int usage = 0;       // SteStyleUsage

  bool operator==(const SteStyleRow& o) const {
    return name == o.name && fore == o.fore && back == o.back && face == o.face && size == o.size &&
           attributes == o.attributes && useDefault == o.useDefault && usage == o.usage;
  }
  bool operator!=(const SteStyleRow& o) const { return !(*this == o); }
};

class wxSourceEditorStyles_RefData : public wxSourceEditorPrefBase_RefData {
 public:
  std::vector<int> m_numbers;         // ascending
  std::vector<SteStyleRow> m_styles;  // in the order of m_numbers
};

class wxSourceEditorStyles : public wxSourceEditorPrefBase {
 public:
  wxSourceEditorStyles() { Init(); }
  wxSourceEditorStyles(const wxSourceEditorStyles& other) : wxSourceEditorPrefBase(other) {
    Init();
  }
  wxSourceEditorStyles& operator=(const wxSourceEditorStyles& other) {
    wxSourceEditorPrefBase::operator=(other);
    return *this;
  }

  // The static default table (filled once; no object data needed).
  static void Init();
  // The default record of a number; null when the number has none.
  static const SteStyleRow* GetDefaultRow(int number);

  // Drops the shared data and makes new data holding the defaults.
  bool Create();
  using wxSourceEditorPrefBase::Create;
  void Copy(const wxSourceEditorStyles& other);
  // Back to the defaults (only when the object has data).
  void Reset();
  bool HasSameValues(const wxSourceEditorStyles& other) const;

  // The numbers in ascending order; without all, only the generic styles
  // (those below 10000).
  std::vector<int> GetStyleNumbers(bool all = true) const;
  int GetStyleIndex(int number) const;
  int FindStyleByName(const wxString& name) const;
  // The record itself; null when absent.
  const SteStyleRow* GetStyle(int number) const;

  // Values; with useDefault and the matching use-default bit, style 0's.
  int GetForeground(int number, bool useDefault = true) const;
  int GetBackground(int number, bool useDefault = true) const;
  wxString GetFaceName(int number, bool useDefault = true) const;
  int GetSize(int number, bool useDefault = true) const;
  int GetAttributeBits(int number, bool useDefault = true) const;
  // 0 mixed, 1 upper, 2 lower.
  int GetCase(int number, bool useDefault = true) const;
  int GetUseDefault(int number) const;
  int GetStyleUsage(int number) const;
  wxString GetStyleName(int number) const;
  // A style's 0xRRGGBB value as a toolkit colour.
  wxColour GetForegroundColour(int style, bool useDefault = true) const;
  wxColour GetBackgroundColour(int style, bool useDefault = true) const;

  void SetForeground(int number, int rgb);
  void SetBackground(int number, int rgb);
  void SetFaceName(int number, const wxString& face);
  void SetSize(int number, int size);
  void SetAttributeBits(int number, int attributes);
  void SetCase(int number, int caseMode);
  void SetUseDefault(int number, int bits, bool set);

  static int ColourToRGB(const wxColour& colour);
  static wxColour ColourFromRGB(int rgb);

  wxFont GetFont(int number, bool useDefault = true) const;
  void SetFont(int number, const wxFont& font);

  wxColour GetIndicatorColour(int indicator) const;
  wxColour GetMarkerForeground(int marker) const;
  wxColour GetMarkerBackground(int marker) const;

  // The style string of a style (empty for an empty object or an absent
  // number); SetStyle reads one for the style of that configuration name
  // and returns the errors, one line each (empty when all went well).
  wxString GetStyleString(int number) const;
  wxString SetStyle(const wxString& name, const wxString& styleString);

  // False, and nothing changes, for an unknown kind.
  bool SetFoldMarginStyle(int kind);

  // One component style into one control style (not forced: values that
  // come from style 0 are left to the control, which copied the default
  // style into every style).
  void ApplyStyleToEditor(int controlStyle, int number, wxSourceEditor* editor, bool force = false);
  void ApplyToEditor(wxSourceEditor* editor) override;

  // Loading offers to repair a broken configuration (askToRepair) and
  // returns the errors; saving writes the style strings (with onlyChanged,
  // only those that differ from the defaults).
  wxString LoadConfig(wxConfigBase& config, const wxString& path, bool askToRepair = true);
  void SaveConfig(wxConfigBase& config, const wxString& path, bool onlyChanged = true);

  static wxSourceEditorStyles& GetDefaultStyles();

 private:
  SteStyleRow* Row(int number) const;
  wxSourceEditorStyles_RefData* Data() const {
    return static_cast<wxSourceEditorStyles_RefData*>(m_refData);
  }
};
