// The editor's styles: the default look applied to the control. The style
// table and its configuration grow in place here.
#include "srcedit/styles.h"

#include "srcedit/sourceeditor.h"

bool wxSourceEditorStyles::Create() {
  UnRef();
  m_refData = new wxSourceEditorStyles_RefData;
  return true;
}

namespace {

wxColour FromRGB(int rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

wxColour wxSourceEditorStyles::GetForegroundColour(int, bool) const {
  return IsOk() ? FromRGB(Data()->m_fore) : wxColour();
}

wxColour wxSourceEditorStyles::GetBackgroundColour(int, bool) const {
  return IsOk() ? FromRGB(Data()->m_back) : wxColour();
}

void wxSourceEditorStyles::ApplyToEditor(wxSourceEditor* editor) {
  if (!IsOk() || !editor) return;
  const wxColour fore = FromRGB(Data()->m_fore);
  const wxColour back = FromRGB(Data()->m_back);
  if (editor->StyleGetForeground(wxSTC_STYLE_DEFAULT) != fore ||
      editor->StyleGetBackground(wxSTC_STYLE_DEFAULT) != back ||
      editor->StyleGetSize(wxSTC_STYLE_DEFAULT) != Data()->m_size) {
    editor->StyleSetForeground(wxSTC_STYLE_DEFAULT, fore);
    editor->StyleSetBackground(wxSTC_STYLE_DEFAULT, back);
    editor->StyleSetSize(wxSTC_STYLE_DEFAULT, Data()->m_size);
    editor->StyleClearAll();
  }
}

wxSourceEditorStyles& wxSourceEditorStyles::GetDefaultStyles() {
  static wxSourceEditorStyles styles;
  if (!styles.IsOk()) styles.Create();
  return styles;
}
