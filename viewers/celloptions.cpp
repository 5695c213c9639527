/*
 * Carries a font and a colour pair between the options and one cell window, in both directions.
 * ApplyCellOptions pushes the stored values to the window; ChooseCellFont runs the font dialog and
 * writes the result to both sides. Both go through LookOf, whose pointers lead straight into the
 * options, so a write through them changes the options at once.
 */
#include "viewers/celloptions.h"

#include "core/appdrawing.h"
#include "core/module.h"
#include "core/options.h"
#include "helpers/fontutil.h"

namespace {

struct CellLook {
  ColorPair* colours;
  int* mode;
};

CellLook LookOf(COptions* options, int fontIndex) {
  if (fontIndex == FONT_HEX) return {&options->hexColours, &options->hexDefaultColours};
  return {&options->editorColours, &options->editorDefaultColours};
}

}  // namespace

void ApplyCellOptions(CCellWindow* window, int fontIndex) {
  COptions* options = GetOptions();
  if (!window || !options || fontIndex < 0 || fontIndex >= FONT_COUNT) return;
  if (options->fonts[fontIndex].IsOk()) window->SetCellFont(options->fonts[fontIndex]);
  const CellLook look = LookOf(options, fontIndex);
  if (*look.mode == COLOUR_MODE_PAIR && look.colours->text.IsOk() && look.colours->back.IsOk())
    window->SetCellColours(look.colours->text, look.colours->back);
}

bool ChooseCellFont(CCellWindow* window, wxWindow* parent, int fontIndex) {
  if (!window) return false;
  wxFont font = window->GetCellFont();
  const wxColour before = window->GetCellTextColour();
  wxColour colour = before;
  if (!ChooseFont(parent, font, &colour, wxString())) return false;
  COptions* options = GetOptions();
  // The pair is stored only when the colour really changed, so picking just a font leaves the
  // colour mode alone. The current background goes in with it because ApplyCellOptions needs both
  // colours to be valid.
  if (colour != before) {
    const wxColour back = window->GetCellBackColour();
    window->SetCellColours(colour, back);
    if (options) {
      const CellLook look = LookOf(options, fontIndex);
      look.colours->text = colour;
      look.colours->back = back;
      *look.mode = COLOUR_MODE_PAIR;
    }
  }
  window->SetCellFont(font);
  if (options && fontIndex >= 0 && fontIndex < FONT_COUNT) options->fonts[fontIndex] = font;
  return true;
}
