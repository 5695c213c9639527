// The small glyphs of the pane captions' buttons (close, maximise, restore,
// pin, drop-down), drawn once at start-up in the desktop's caption text
// colours: one set for inactive and one for active captions.
#pragma once

#include <wx/bitmap.h>

enum {
  CAPTION_GLYPH_CLOSE = 0,
  CAPTION_GLYPH_MAXIMIZE = 1,
  CAPTION_GLYPH_RESTORE = 2,
  CAPTION_GLYPH_PIN = 3,
  CAPTION_GLYPH_DROPDOWN = 4,
  CAPTION_GLYPH_COUNT = 5
};

void CreateCaptionButtonBitmaps();
void DeleteCaptionButtonBitmaps();
// A copy of glyph index (0-4) of the active or inactive set; an invalid
// bitmap for other indices or before the glyphs were made.
wxBitmap GetCaptionButtonBitmap(int index, bool active);
// The glyph's shape: rows of '#' (drawn) and '.' (clear), 16 wide; 16 rows
// (15 for the drop-down arrow).
const char* const* GetCaptionGlyphShape(int index, int* rows);
