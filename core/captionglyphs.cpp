/*
 * Turns character drawings into tinted bitmaps for caption buttons. CreateCaptionButtonBitmaps
 * reads the system's two caption text colours and fills the shared array g_glyphs,
 * GetCaptionButtonBitmap hands out its entries and DeleteCaptionButtonBitmaps empties it. The
 * colours are read only at creation, so a change of desktop colours shows only after creating the
 * set again. The drawings are static and can be read at any time.
 */
#include "core/captionglyphs.h"

#include <wx/image.h>
#include <wx/settings.h>

namespace {

// Each row must hold 16 characters, because DrawGlyph reads columns 0 to 15 without checking the
// length.
const char* const kClose[16] = {
    "................", "................", "................", "................",
    "....##....##....", ".....##..##.....", "......####......", ".......##.......",
    "......####......", ".....##..##.....", "....##....##....", "................",
    "................", "................", "................", "................"};
const char* const kMaximize[16] = {
    "................", "................", "................", "....#########...",
    "....#########...", "....#.......#...", "....#.......#...", "....#.......#...",
    "....#.......#...", "....#.......#...", "....#.......#...", "....#########...",
    "................", "................", "................", "................"};
const char* const kRestore[16] = {
    "................", "................", "................", "......######....",
    "......######....", "......#....#....", "....######.#....", "....######.#....",
    "....#....###....", "....#....#......", "....#....#......", "....######......",
    "................", "................", "................", "................"};
const char* const kPin[16] = {
    "................", "................", "................", ".....#####......",
    ".....#...##.....", ".....#...##.....", ".....#...##.....", ".....#...##.....",
    "....#########...", ".......#........", ".......#........", ".......#........",
    ".......#........", "................", "................", "................"};
// One row shorter than the other drawings, hence the count of 15 in kShapes.
const char* const kDropDown[15] = {"................", "................", "................",
                                   "................", "................", "...#########....",
                                   "....#######.....", ".....#####......", "......###.......",
                                   ".......#........", "................", "................",
                                   "................", "................", "................"};

// The count travels with the rows because a pointer to the first row no longer tells how many
// there are.
struct Shape {
  const char* const* rows;
  int count;
};
// The order must follow the CAPTION_GLYPH values, which index this table directly: 4 gives
// kDropDown with 15 rows.
const Shape kShapes[CAPTION_GLYPH_COUNT] = {
    {kClose, 16}, {kMaximize, 16}, {kRestore, 16}, {kPin, 16}, {kDropDown, 15}};

// The first index is 0 for inactive and 1 for active captions.
wxBitmap g_glyphs[2][CAPTION_GLYPH_COUNT];

wxBitmap DrawGlyph(const Shape& shape, const wxColour& colour) {
  wxImage image(16, shape.count);
  // A new wxImage has no alpha channel, and SetAlpha needs one.
  image.InitAlpha();
  for (int y = 0; y < shape.count; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool on = shape.rows[y][x] == '#';
      // Clear pixels get the colour too and differ only in alpha, so smoothing at an edge has no
      // foreign colour to blend in.
      image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
      image.SetAlpha(x, y, on ? 255 : 0);
    }
  }
  return wxBitmap(image);
}

}  // namespace

// Calling this again is allowed; each slot is overwritten and its former bitmap released.
void CreateCaptionButtonBitmaps() {
  const wxColour inactive = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTIONTEXT);
  const wxColour active = wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT);
  for (int i = 0; i < CAPTION_GLYPH_COUNT; ++i) {
    g_glyphs[0][i] = DrawGlyph(kShapes[i], inactive);
    g_glyphs[1][i] = DrawGlyph(kShapes[i], active);
  }
}

void DeleteCaptionButtonBitmaps() {
  for (auto& set : g_glyphs)
    for (wxBitmap& bitmap : set) bitmap = wxNullBitmap;
}

wxBitmap GetCaptionButtonBitmap(int index, bool active) {
  if (index < 0 || index >= CAPTION_GLYPH_COUNT) return wxBitmap();
  // Bitmaps are reference counted, so the returned copy stays usable after
  // DeleteCaptionButtonBitmaps.
  return g_glyphs[active ? 1 : 0][index];
}

// The rows pointer may be null when the count is not wanted; for an index out of range it is not
// written to.
const char* const* GetCaptionGlyphShape(int index, int* rows) {
  if (index < 0 || index >= CAPTION_GLYPH_COUNT) return nullptr;
  if (rows) *rows = kShapes[index].count;
  return kShapes[index].rows;
}
