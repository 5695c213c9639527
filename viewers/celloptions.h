// The options' font and colours for the viewers' cell windows: the window
// takes what it is given, and the viewer that owns it reads and writes the
// options.
#pragma once

#include "widgets/cellwindow.h"

class wxWindow;

// The font and colours the options give a viewer: font FONT_EDITOR with the
// editor's colours (the text viewer) or FONT_HEX with the hex colours; the
// colours only when the options chose their own pair.
void ApplyCellOptions(CCellWindow* window, int fontIndex);
// The font dialog over the window's font and text colour; the choice goes
// to the window and to the options (a new colour makes the viewer use its
// own pair). True on OK.
bool ChooseCellFont(CCellWindow* window, wxWindow* parent, int fontIndex);
