/*
 * Builds the in-memory options record and fills it with its starting values. CreateOptions is the
 * usual way in: the COptions constructor runs ApplyDefaults, which takes single-entry settings
 * from the options table, then sets what the table has no default for, such as colours and tool
 * entries. Fonts and the list of enabled file-system drivers are set up afterwards, so
 * ApplyDefaults alone restores neither. Nothing here touches the settings store; loading later
 * overwrites these values.
 */
#include "core/options.h"

#include <wx/settings.h>

#include "core/appdrawing.h"
#include "core/messages.h"
#include "core/optionstable.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/vfs_fs.h"
#include "helpers/stocktext.h"

namespace {

// Rows of kToolDefaults are matched to the TOOL_ constants by position alone, so reordering either
// one gives tools each other's parameters. A null download means that the tool has no download
// pattern.
struct ToolDefaults {
  const wchar_t* parameters;
  const wchar_t* download;
};
const ToolDefaults kToolDefaults[TOOL_COUNT] = {
    {L"-P %1", L"%s/links/1/search"},
    {L"%1", nullptr},
    {L"%1", L"%s/links/1/hexeditor"},
    {L"%1 %2", L"%s/links/1/diff"},
    {L"%1 /convert=%2 /silent\n%1", L"%s/links/1/imageviewer"},
};

wxColour Sys(wxSystemColour index) { return wxSystemSettings::GetColour(index); }

void SetTriple(ColorTriple& triple, const wxColour& text, const wxColour& back0,
               const wxColour& back1) {
  triple.text = text;
  triple.back0 = back0;
  triple.back1 = back1;
}

void SetFurther(ColorScheme& scheme, const wxColour& a, const wxColour& b, const wxColour& c,
                const wxColour& d, const wxColour& e) {
  scheme.further[0] = a;
  scheme.further[1] = b;
  scheme.further[2] = c;
  scheme.further[3] = d;
  scheme.further[4] = e;
}

}  // namespace

COptions::COptions() {
  // The words array has no initialiser in the class, so it is cleared before the table is applied;
  // a word without a table row then reads 0 instead of garbage.
  for (int& word : words) word = 0;
  for (int& enable : viewerEnable) enable = 1;
  ApplyDefaults();
}

void COptions::ApplyDefaults() {
  // The stored settings that are one entry each take their table's defaults.
  ApplyOptionDefaults(*this);
  fileOperationWord = 0;
  separator = '/';
  dateStyle = 3;
  const wxColour white(255, 255, 255), blue(0, 0, 255), cyan(0, 255, 255), navy(0, 0, 128),
      black(0, 0, 0), teal(0, 128, 128);
  editorColours = {white, blue};
  hexColours = {cyan, navy};
  databaseColours = {white, blue};
  // The archive viewer had no preset of its own; it starts like its siblings.
  archiveColours = {white, blue};
  keybarColours.colour[0] = white;
  keybarColours.colour[1] = black;
  keybarColours.colour[2] = black;
  keybarColours.colour[3] = teal;
  SetColourSchemePresets(schemes);
  // This copy must follow SetColourSchemePresets, which fills the scheme it is taken from. It is a
  // separate value: later edits of the scheme do not reach the viewers.
  viewerColours = schemes[0].normal;
  for (int t = 0; t < TOOL_COUNT; ++t) {
    ToolEntry& tool = tools[t];
    tool.defaultParameters = kToolDefaults[t].parameters;
    tool.downloadPattern = kToolDefaults[t].download;
    // "%1 /convert=%2 /silent\n%1" gives "%1 /convert=%2 /silent"; a default without a line break
    // is taken whole.
    tool.parameters = wxString(tool.defaultParameters).BeforeFirst('\n');
  }
}

const ColorScheme& COptions::CurrentScheme() const {
  return schemes[schemeIndex >= 0 && schemeIndex < COLOR_SCHEME_COUNT ? schemeIndex : 0];
}

ColorScheme& COptions::CurrentScheme() {
  return schemes[schemeIndex >= 0 && schemeIndex < COLOR_SCHEME_COUNT ? schemeIndex : 0];
}

void SetColourSchemePresets(ColorScheme schemes[COLOR_SCHEME_COUNT]) {
  const wxColour black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128), silver(192, 192, 192),
      teal(0, 128, 128), navy(0, 0, 128), cyan(0, 255, 255), yellow(255, 255, 0),
      darkNavy(0, 0, 112);

  ColorScheme& classic = schemes[0];
  SetTriple(classic.normal, cyan, navy, darkNavy);
  SetTriple(classic.focus, navy, teal, teal);
  SetTriple(classic.selected, yellow, navy, darkNavy);
  classic.word = 0;
  SetFurther(classic, black, white, silver, teal, black);

  ColorScheme& system = schemes[1];
  // The desktop's colours are sampled once, at this call. A later change of the desktop theme does
  // not alter the record until the presets are set again.
  const wxColour windowText = Sys(wxSYS_COLOUR_WINDOWTEXT), window = Sys(wxSYS_COLOUR_WINDOW),
                 highlight = Sys(wxSYS_COLOUR_HIGHLIGHT),
                 highlightText = Sys(wxSYS_COLOUR_HIGHLIGHTTEXT),
                 buttonFace = Sys(wxSYS_COLOUR_BTNFACE);
  SetTriple(system.normal, windowText, window, window);
  SetTriple(system.focus, highlightText, highlight, highlight);
  SetTriple(system.selected, highlightText, highlight, highlight);
  system.word = 0;
  SetFurther(system, windowText, highlightText, highlightText, teal, highlight);

  ColorScheme& bw = schemes[2];
  SetTriple(bw.normal, grey, black, black);
  SetTriple(bw.focus, black, grey, grey);
  SetTriple(bw.selected, white, black, black);
  bw.word = 0;
  SetFurther(bw, black, silver, grey, buttonFace, black);

  ColorScheme& whiteScheme = schemes[3];
  SetTriple(whiteScheme.normal, black, white, wxColour(216, 216, 216));
  SetTriple(whiteScheme.focus, black, grey, grey);
  SetTriple(whiteScheme.selected, black, wxColour(168, 168, 168), wxColour(168, 168, 168));
  whiteScheme.word = 0;
  SetFurther(whiteScheme, black, silver, grey, buttonFace, black);

  // Copied last, once the classic scheme is complete; it is the one scheme whose colours are kept
  // in the settings store.
  schemes[COLOR_SCHEME_CUSTOM] = classic;
}

wxString GetColourSchemeName(int index) {
  return GetStringToken(GetMessageText(128, false), index);
}

void CreateOptionFonts(COptions& options) {
  static const int kKinds[FONT_COUNT] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < FONT_COUNT; ++i) CreateFixedFont(options.fonts[i], kKinds[i]);
}

COptions* CreateOptions() {
  COptions* options = new COptions;
  // Set after construction because the options table's default is 0. The loader offers the
  // record's current value as its default, so 24 stands when the store has no entry; a later
  // ApplyDefaults goes back to 0.
  options->fullScreenStyle = 24;
  CreateOptionFonts(*options);
  ResetEnabledDrivers();
  EnableDriver(&g_hostFsType);
  return options;
}
