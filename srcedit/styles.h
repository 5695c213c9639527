// The editor's styles: the component's style records (colours, font,
// attributes) that are applied to the styled-text control. This holds the
// least the editor control needs so far: a record that can be shared, a
// default look, and applying it to an editor; the style table and the style
// string grow here.
#pragma once

#include <wx/colour.h>

#include "srcedit/prefs.h"

class wxSourceEditorStyles_RefData : public wxSourceEditorPrefBase_RefData {
 public:
  int m_fore = 0x000000;  // default style foreground, 0xRRGGBB
  int m_back = 0xFFFFFF;  // default style background, 0xRRGGBB
  int m_size = 10;        // default font size in points
};

class wxSourceEditorStyles : public wxSourceEditorPrefBase {
 public:
  wxSourceEditorStyles() = default;
  wxSourceEditorStyles(const wxSourceEditorStyles& other) = default;
  wxSourceEditorStyles& operator=(const wxSourceEditorStyles& other) = default;

  // Drops the shared data and makes new data holding the defaults.
  bool Create();
  using wxSourceEditorPrefBase::Create;

  // A style's 0xRRGGBB value as a toolkit colour (the default style's when
  // the style has none and withDefault is set).
  wxColour GetForegroundColour(int style, bool withDefault = true) const;
  wxColour GetBackgroundColour(int style, bool withDefault = true) const;

  void ApplyToEditor(wxSourceEditor* editor) override;

  static wxSourceEditorStyles& GetDefaultStyles();

 private:
  wxSourceEditorStyles_RefData* Data() const {
    return static_cast<wxSourceEditorStyles_RefData*>(m_refData);
  }
};
