// A text provider over the lines of a text control, as the text views print.
#pragma once

#include <wx/textctrl.h>

#include "helpers/textdocview.h"

namespace pvx_test {

class LinesProvider : public wxTextProvider {
 public:
  explicit LinesProvider(wxTextCtrl* text) : text(text) {}
  int GetLineCount() override { return text->GetNumberOfLines(); }
  wxString GetLine(int line) override { return text->GetLineText(line); }
  wxTextCtrl* text;
};

}  // namespace pvx_test
