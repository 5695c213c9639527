// The style table, the style string and how styles reach the control.
#include "srcedit/styles.h"

#include <wx/confbase.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "srcedit/sourceeditor.h"

namespace {

// Keeps a table of numbered text, colour, indicator and marker styles, turns rows into text and
// back, and pushes them into a Scintilla-based editor control. Init fills one shared table of
// defaults, and has to run before Create, which copies that table into an object's own data. The
// getters and setters find a row by binary search and may take a value from style 0 instead,
// depending on the row's useDefault bits. LoadConfig feeds config entries through SetStyle,
// SaveConfig writes what GetStyleString gives, and ApplyToEditor sends the finished rows to the
// control.
struct StyleDefault {
  // Rows have to stay in ascending order of this number, because IndexIn does a binary search over
  // the copied numbers.
  int number;
  const char* name;
  // Colours are 0xRRGGBB. The attributes word holds font flags for text styles, but the drawing
  // symbol for markers and indicators. The last two are bit masks: which values follow style 0,
  // and which values the style has at all.
  int fore, back, size, attributes, useDefault, usage;
};

// Every row has the face "Courier New" (fontconfig gives the nearest
// monospace face where it is not installed).
// clang-format off
const StyleDefault kStyleDefaults[] = {
    {0, "Default text", 0x000000, 0xFFFFFF, 10, 0, 0, 31},
    {1, "Keyword 1", 0x0000FF, 0xFFFFFF, 10, 0, 28, 31},
    {2, "Keyword 2", 0x0000AA, 0xFFFFFF, 10, 0, 60, 31},
    {3, "Keyword 3", 0x42426F, 0xFFFFFF, 10, 0, 60, 31},
    {4, "Keyword 4", 0xAA00AA, 0xFFFFFF, 10, 0, 60, 31},
    {5, "Keyword 5", 0x2F2F2F, 0xFFFFFF, 10, 0, 60, 31},
    {6, "Keyword 6", 0x808080, 0xFFFFFF, 10, 0, 60, 31},
    {7, "Comment", 0x238E23, 0xFFFFFF, 10, 0, 60, 31},
    {8, "Comment doc", 0x238E23, 0xFFFFFF, 10, 0, 60, 31},
    {9, "Comment line", 0x238E23, 0xFFFFFF, 10, 0, 60, 31},
    {10, "Comment other", 0x238E23, 0xFFFFFF, 10, 0, 60, 31},
    {11, "Character", 0x9F9F9F, 0xFFFFFF, 10, 0, 60, 31},
    {12, "Character EOL", 0x9F9F9F, 0xFFFFFF, 10, 0, 60, 31},
    {13, "String", 0x2AA52A, 0xFFFFFF, 10, 0, 60, 31},
    {14, "String EOL", 0x2AA52A, 0xFFFFFF, 10, 0, 60, 31},
    {15, "Delimiter", 0xCC3232, 0xFFFFFF, 10, 0, 60, 31},
    {16, "Punctuation", 0xCC3232, 0xFFFFFF, 10, 0, 60, 31},
    {17, "Operator", 0x000000, 0xFFFFFF, 10, 0, 60, 31},
    {18, "Brace", 0x4F2F4F, 0xFFFFFF, 10, 0, 60, 31},
    {19, "Command", 0x0000FF, 0xFFFFFF, 10, 0, 60, 31},
    {20, "Identifier", 0x000000, 0xFFFFFF, 10, 0, 60, 31},
    {21, "Label", 0x4F2F4F, 0xFFFFFF, 10, 0, 60, 31},
    {22, "Number", 0x238E6B, 0xFFFFFF, 10, 0, 60, 31},
    {23, "Parameter", 0x4F2F4F, 0xFFFFFF, 10, 0, 60, 31},
    {24, "Regular expression", 0xDB70DB, 0xFFFFFF, 10, 0, 60, 31},
    {25, "UUID", 0xDB70DB, 0xFFFFFF, 10, 0, 60, 31},
    {26, "Value", 0xDB70DB, 0xFFFFFF, 10, 0, 60, 31},
    {27, "Preprocessor", 0x808080, 0xFFFFFF, 10, 0, 60, 31},
    {28, "Script", 0x2F2F2F, 0xFFFFFF, 10, 0, 60, 31},
    {29, "Error", 0xFF0000, 0xFFFFFF, 10, 0, 60, 31},
    {30, "Undefined", 0x32CC32, 0xFFFFFF, 10, 0, 60, 31},
    {10000, "Line numbers", 0x000000, 0xC0C0C0, 10, 0, 56, 31},
    {10001, "Brace hilight", 0x0000FF, 0xFFFFFF, 10, 0, 60, 31},
    {10002, "Brace mismatch", 0xFF0000, 0xFFFFFF, 10, 0, 60, 31},
    {10003, "Control character", 0x000000, 0xFFFFFF, 10, 0, 60, 31},
    {10004, "Indent guide", 0x808080, 0xFFFFFF, 10, 0, 60, 3},
    {20000, "Selection colour", 0xFFFFFF, 0xC0C0C0, 0, 0, 56, 3},
    {20001, "Whitespace colour", 0x000000, 0xFFFFFF, 0, 0, 62, 3},
    {20002, "Edge colour", 0xC0C0C0, 0xFFFFFF, 0, 0, 60, 1},
    {20003, "Caret colour", 0x000000, 0xF9F9F9, 0, 0, 56, 3},
    {20004, "Fold margin colour", 0xE0E0E0, 0xFFFFFF, 0, 0, 56, 3},
    {30000, "Indicator 0", 0x007F00, 0xFFFFFF, 0, 1, 28, 33},
    {30001, "Indicator 1", 0x0000FF, 0xFFFFFF, 0, 2, 28, 33},
    {30002, "Indicator 2", 0xFF0000, 0xFFFFFF, 0, 0, 28, 33},
    {40000, "Bookmark marker", 0x000000, 0x33AA55, 0, 1, 24, 35},
    {40025, "Folder End Marker", 0xFFFFFF, 0x808080, 0, 13, 24, 35},
    {40026, "Folder Open Mid Marker", 0xFFFFFF, 0x808080, 0, 15, 24, 35},
    {40027, "Folder Open Mid Tail Marker", 0xFFFFFF, 0x808080, 0, 11, 24, 35},
    {40028, "Folder Tail Marker", 0xFFFFFF, 0x808080, 0, 10, 24, 35},
    {40029, "Folder Sub Marker", 0xFFFFFF, 0x808080, 0, 9, 24, 35},
    {40030, "Folder Marker", 0xFFFFFF, 0x808080, 0, 12, 24, 35},
    {40031, "Folder Open Marker", 0xFFFFFF, 0x808080, 0, 14, 24, 35},
};
// clang-format on

const char kDefaultFace[] = "Courier New";

// Two parallel vectors: rows[i] belongs to numbers[i], so both must grow and be replaced together.
struct StyleTable {
  std::vector<int> numbers;
  std::vector<SteStyleRow> rows;
};

// Built on first use and empty until Init fills it. Later code only copies from it or hands out
// const pointers into it.
StyleTable& DefaultTable() {
  static StyleTable table;
  return table;
}

// Gives the position, not the style number, or -1. With the default numbers, 10001 gives 32, as 0
// to 30 and 10000 come before it; 40001 stops at 40025, which is not equal, so the result is -1.
int IndexIn(const std::vector<int>& numbers, int number) {
  auto it = std::lower_bound(numbers.begin(), numbers.end(), number);
  return it != numbers.end() && *it == number ? int(it - numbers.begin()) : -1;
}

// Both ends belong to the range. A number can lie in it without having a row.
bool IsIndicator(int number) {
  return number >= STE_STYLE_INDICATOR_FIRST && number <= STE_STYLE_INDICATOR_LAST;
}

// Tests the range alone, so it can be true for a marker number that the table does not hold.
bool IsMarker(int number) {
  return number >= STE_STYLE_MARKER_FIRST && number <= STE_STYLE_MARKER_LAST;
}

// A base-16 number with an optional "0x", the whole text; false otherwise.
bool ParseHex(const wxString& text, int* value) {
  // The output is written only on success, so a caller keeps its old value when the text is bad.
  wxString digits = text;
  if (digits.StartsWith("0x") || digits.StartsWith("0X")) digits = digits.Mid(2);
  unsigned long number = 0;
  // A bare "0x" leaves no digits and is refused. The upper limit matters where unsigned long has
  // 64 bits. Of an accepted number the low 24 bits are kept: "0xFF123456" becomes 0x123456.
  if (digits.empty() || !digits.ToULong(&number, 16) || number > 0xFFFFFFFFul) return false;
  *value = int(number & 0xFFFFFF);
  return true;
}

// The range test comes before the cast because long may be wider than int; a number that does not
// fit is refused rather than cut. As in ParseHex, a failure leaves the output alone.
bool ParseDecimal(const wxString& text, int* value) {
  long number = 0;
  if (!text.ToLong(&number) || number < INT_MIN || number > INT_MAX) return false;
  *value = int(number);
  return true;
}

// The fold-marker symbols of one look, in the order 40031 (open), 40030
// (folder), 40029 (sub), 40028 (tail), 40025 (end), 40026 (open mid), 40027
// (mid tail).
struct FoldLook {
  // Entry i belongs to the style number at position i of kFoldLookNumbers, so the two orders must
  // change together.
  int symbols[7];
  int fore, back;
};

// The position in this array is the kind given to SetFoldMarginStyle, which also comes from a
// preference. Moving a row changes what an existing preference value selects; a new look belongs
// at the end.
const FoldLook kFoldLooks[] = {
    {{wxSTC_MARK_ARROWDOWN, wxSTC_MARK_DOTDOTDOT, wxSTC_MARK_EMPTY, wxSTC_MARK_EMPTY,
      wxSTC_MARK_DOTDOTDOT, wxSTC_MARK_ARROWDOWN, wxSTC_MARK_EMPTY},
     0x000000,
     0x000000},
    {{wxSTC_MARK_CIRCLEMINUS, wxSTC_MARK_CIRCLEPLUS, wxSTC_MARK_VLINE, wxSTC_MARK_LCORNERCURVE,
      wxSTC_MARK_CIRCLEPLUSCONNECTED, wxSTC_MARK_CIRCLEMINUSCONNECTED, wxSTC_MARK_TCORNERCURVE},
     0xFFFFFF,
     0x404040},
    {{wxSTC_MARK_BOXMINUS, wxSTC_MARK_BOXPLUS, wxSTC_MARK_VLINE, wxSTC_MARK_LCORNER,
      wxSTC_MARK_BOXPLUSCONNECTED, wxSTC_MARK_BOXMINUSCONNECTED, wxSTC_MARK_TCORNER},
     0xFFFFFF,
     0x808080},
    {{wxSTC_MARK_MINUS, wxSTC_MARK_PLUS, wxSTC_MARK_EMPTY, wxSTC_MARK_EMPTY, wxSTC_MARK_EMPTY,
      wxSTC_MARK_EMPTY, wxSTC_MARK_EMPTY},
     0xFFFFFF,
     0x000000},
};
const int kFoldLookNumbers[7] = {40031, 40030, 40029, 40028, 40025, 40026, 40027};

}  // namespace

// --- the table ---

void wxSourceEditorStyles::Init() {
  StyleTable& table = DefaultTable();
  // A second call must do nothing: appending the rows again would leave the numbers out of order
  // and break the binary search.
  if (!table.numbers.empty()) return;
  for (const StyleDefault& d : kStyleDefaults) {
    SteStyleRow row;
    row.name = d.name;
    row.fore = d.fore;
    row.back = d.back;
    row.face = kDefaultFace;
    row.size = d.size;
    row.attributes = d.attributes;
    row.useDefault = d.useDefault;
    row.usage = d.usage;
    table.numbers.push_back(d.number);
    table.rows.push_back(row);
  }
}

// Usable without a prior Init, as it calls it itself. The pointer leads into the shared table,
// which does not change once filled; an unknown number gives null.
const SteStyleRow* wxSourceEditorStyles::GetDefaultRow(int number) {
  Init();
  const int index = IndexIn(DefaultTable().numbers, number);
  return index < 0 ? nullptr : &DefaultTable().rows[index];
}

bool wxSourceEditorStyles::Create() {
  // Lets go of this object's share of its former data, so other objects that refer to it keep
  // their values while this one starts afresh.
  UnRef();
  auto* data = new wxSourceEditorStyles_RefData;
  // Copies whatever the shared table holds at this moment; before Init that is nothing, and the
  // new object would have no rows.
  data->m_numbers = DefaultTable().numbers;
  data->m_styles = DefaultTable().rows;
  m_refData = data;
  return true;
}

// Copies values instead of sharing the data, so later changes on one side do not reach the other.
// A source that is not Ok leaves the target as it was.
void wxSourceEditorStyles::Copy(const wxSourceEditorStyles& other) {
  if (!other.IsOk()) return;
  if (!IsOk()) Create();
  // Both objects already refer to the same data, so there is nothing to copy.
  if (Data() == other.Data()) return;
  // Writes into the existing data object, so any other object that shares it sees the new values
  // too.
  Data()->m_numbers = other.Data()->m_numbers;
  Data()->m_styles = other.Data()->m_styles;
}

// Replaces the contents but keeps the data object, so objects that share it are reset as well.
// Style numbers go back to the default set along with the values.
void wxSourceEditorStyles::Reset() {
  if (!IsOk()) return;
  Data()->m_numbers = DefaultTable().numbers;
  Data()->m_styles = DefaultTable().rows;
}

// Compares contents, so separate copies can be equal. Two objects that are not Ok do not count as
// equal.
bool wxSourceEditorStyles::HasSameValues(const wxSourceEditorStyles& other) const {
  return IsOk() && other.IsOk() && Data()->m_numbers == other.Data()->m_numbers &&
         Data()->m_styles == other.Data()->m_styles;
}

std::vector<int> wxSourceEditorStyles::GetStyleNumbers(bool all) const {
  if (!IsOk()) return {};
  std::vector<int> numbers = Data()->m_numbers;
  // Relies on the ascending order: everything from the first number above 9999 is cut off. The
  // default table then leaves the 31 text styles 0 to 30.
  if (!all) numbers.erase(std::upper_bound(numbers.begin(), numbers.end(), 9999), numbers.end());
  return numbers;
}

int wxSourceEditorStyles::GetStyleIndex(int number) const {
  return IsOk() ? IndexIn(Data()->m_numbers, number) : -1;
}

// Returns the style number, not the position. The match is exact, including letter case, and the
// first hit wins.
int wxSourceEditorStyles::FindStyleByName(const wxString& name) const {
  if (!IsOk()) return -1;
  for (size_t i = 0; i < Data()->m_styles.size(); ++i)
    if (Data()->m_styles[i].name == name) return Data()->m_numbers[i];
  return -1;
}

// Although const, it returns a writable pointer into the data, which the setters use. Do not keep
// it over Copy, Reset or Create, which can replace the rows.
SteStyleRow* wxSourceEditorStyles::Row(int number) const {
  const int index = GetStyleIndex(number);
  return index < 0 ? nullptr : &Data()->m_styles[index];
}

const SteStyleRow* wxSourceEditorStyles::GetStyle(int number) const { return Row(number); }

// --- values ---

namespace {

// The record whose value counts: style 0's when the bit asks for it.
const SteStyleRow* Source(const SteStyleRow* row, const SteStyleRow* base, bool useDefault,
                          int bit) {
  // Goes one step only: style 0's own bits are not looked at. When there is no row 0, the style's
  // own value is used even if the bit is set.
  return useDefault && base && (row->useDefault & bit) ? base : row;
}

}  // namespace

// An unknown style gives black, and GetBackground gives white, so a caller still gets a readable
// pair.
int wxSourceEditorStyles::GetForeground(int number, bool useDefault) const {
  const SteStyleRow* row = Row(number);
  if (!row) return 0;
  return Source(row, Row(0), useDefault, STE_STYLE_USEDEFAULT_FORECOLOUR)->fore;
}

int wxSourceEditorStyles::GetBackground(int number, bool useDefault) const {
  const SteStyleRow* row = Row(number);
  if (!row) return 0xFFFFFF;
  return Source(row, Row(0), useDefault, STE_STYLE_USEDEFAULT_BACKCOLOUR)->back;
}

wxString wxSourceEditorStyles::GetFaceName(int number, bool useDefault) const {
  const SteStyleRow* row = Row(number);
  if (!row) return kDefaultFace;
  return Source(row, Row(0), useDefault, STE_STYLE_USEDEFAULT_FACENAME)->face;
}

int wxSourceEditorStyles::GetSize(int number, bool useDefault) const {
  const SteStyleRow* row = Row(number);
  if (!row) return 10;
  return Source(row, Row(0), useDefault, STE_STYLE_USEDEFAULT_FONTSIZE)->size;
}

int wxSourceEditorStyles::GetAttributeBits(int number, bool useDefault) const {
  const SteStyleRow* row = Row(number);
  if (!row) return 0;
  return Source(row, Row(0), useDefault, STE_STYLE_USEDEFAULT_FONTSTYLE)->attributes;
}

// Upper case wins if both bits are set. The results 0, 1 and 2 match the control's mixed, upper
// and lower case values, so ApplyStyleToEditor can pass them on directly.
int wxSourceEditorStyles::GetCase(int number, bool useDefault) const {
  const int bits = GetAttributeBits(number, useDefault);
  if (bits & STE_STYLE_UPPERCASE) return 1;
  return (bits & STE_STYLE_LOWERCASE) ? 2 : 0;
}

// A style without a row is reported as following style 0 in all respects.
int wxSourceEditorStyles::GetUseDefault(int number) const {
  const SteStyleRow* row = Row(number);
  return row ? row->useDefault : STE_STYLE_USEDEFAULT_ALL;
}

int wxSourceEditorStyles::GetStyleUsage(int number) const {
  const SteStyleRow* row = Row(number);
  return row ? row->usage : STE_STYLE_USES_ALL;
}

wxString wxSourceEditorStyles::GetStyleName(int number) const {
  const SteStyleRow* row = Row(number);
  return row ? row->name : wxString();
}

wxColour wxSourceEditorStyles::GetForegroundColour(int style, bool useDefault) const {
  return ColourFromRGB(GetForeground(style, useDefault));
}

wxColour wxSourceEditorStyles::GetBackgroundColour(int style, bool useDefault) const {
  return ColourFromRGB(GetBackground(style, useDefault));
}

// The mask keeps the value within six hex digits, which the "%06X" in GetStyleString counts on. An
// unknown number is ignored, as in the other setters.
void wxSourceEditorStyles::SetForeground(int number, int rgb) {
  if (SteStyleRow* row = Row(number)) row->fore = rgb & 0xFFFFFF;
}

void wxSourceEditorStyles::SetBackground(int number, int rgb) {
  if (SteStyleRow* row = Row(number)) row->back = rgb & 0xFFFFFF;
}

void wxSourceEditorStyles::SetFaceName(int number, const wxString& face) {
  if (SteStyleRow* row = Row(number)) row->face = face;
}

void wxSourceEditorStyles::SetSize(int number, int size) {
  if (SteStyleRow* row = Row(number)) row->size = size;
}

// Replaces the whole word instead of merging bits. For markers and indicators this sets the
// symbol.
void wxSourceEditorStyles::SetAttributeBits(int number, int attributes) {
  if (SteStyleRow* row = Row(number)) row->attributes = attributes;
}

void wxSourceEditorStyles::SetCase(int number, int caseMode) {
  SteStyleRow* row = Row(number);
  if (!row || caseMode < 0 || caseMode > 2) return;
  const int wanted = caseMode == 1 ? STE_STYLE_UPPERCASE : caseMode == 2 ? STE_STYLE_LOWERCASE : 0;
  if (wanted && (row->attributes & wanted)) return;
  // Clears both case bits before setting one, so going from lower to upper does not leave both on.
  // Mode 0 just clears them; the other font flags stay.
  row->attributes = (row->attributes & ~(STE_STYLE_UPPERCASE | STE_STYLE_LOWERCASE)) | wanted;
}

// Changes just the given bits. The row's own value stays stored while a bit is set and counts
// again once the bit is cleared.
void wxSourceEditorStyles::SetUseDefault(int number, int bits, bool set) {
  SteStyleRow* row = Row(number);
  if (!row) return;
  row->useDefault = set ? (row->useDefault | bits) : (row->useDefault & ~bits);
}

// Red goes in the high byte: red 0x12, green 0x34, blue 0x56 gives 0x123456. Alpha is lost, and an
// invalid colour becomes black.
int wxSourceEditorStyles::ColourToRGB(const wxColour& colour) {
  if (!colour.IsOk()) return 0;
  return (int(colour.Red()) << 16) | (int(colour.Green()) << 8) | int(colour.Blue());
}

// The reverse of ColourToRGB: 0xCC3232 gives red 204, green 50, blue 50. Bits above the low 24 are
// ignored.
wxColour wxSourceEditorStyles::ColourFromRGB(int rgb) {
  return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

wxFont wxSourceEditorStyles::GetFont(int number, bool useDefault) const {
  if (!IsOk()) return wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  const int attributes = GetAttributeBits(number, useDefault);
  // Rows such as the selection colour have size 0, so the size is raised to at least 1 to give a
  // valid point size.
  wxFont font(std::max(1, GetSize(number, useDefault)), wxFONTFAMILY_MODERN,
              (attributes & STE_STYLE_ITALIC) ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
              (attributes & STE_STYLE_BOLD) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL,
              (attributes & STE_STYLE_UNDERLINED) != 0, GetFaceName(number, useDefault));
  if (!font.IsOk()) return wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  return font;
}

void wxSourceEditorStyles::SetFont(int number, const wxFont& font) {
  SteStyleRow* row = Row(number);
  if (!row || !font.IsOk()) return;
  row->face = font.GetFaceName();
  row->size = font.GetPointSize();
  // The attribute word is rebuilt from the font alone, so hidden, end-of-line, hotspot and case
  // bits are dropped. A slanted font counts as italic. The useDefault bits are not touched, so a
  // value that follows style 0 still does.
  row->attributes = (font.GetWeight() >= wxFONTWEIGHT_BOLD ? STE_STYLE_BOLD : 0) |
                    (font.GetStyle() != wxFONTSTYLE_NORMAL ? STE_STYLE_ITALIC : 0) |
                    (font.GetUnderlined() ? STE_STYLE_UNDERLINED : 0);
}

wxColour wxSourceEditorStyles::GetIndicatorColour(int indicator) const {
  if (indicator < 0 || indicator > 2) return *wxBLACK;
  return GetForegroundColour(STE_STYLE_INDICATOR_FIRST + indicator);
}

// Takes the control's marker number, 0 to 31, not a style number; the offset to the style number
// is added here.
wxColour wxSourceEditorStyles::GetMarkerForeground(int marker) const {
  if (marker < 0 || marker > 31) return *wxWHITE;
  return GetForegroundColour(STE_STYLE_MARKER_FIRST + marker);
}

wxColour wxSourceEditorStyles::GetMarkerBackground(int marker) const {
  if (marker < 0 || marker > 31) return *wxBLACK;
  return GetBackgroundColour(STE_STYLE_MARKER_FIRST + marker);
}

// --- the style string ---

wxString wxSourceEditorStyles::GetStyleString(int number) const {
  const SteStyleRow* row = Row(number);
  if (!row) return wxString();
  const int usage = row->usage;
  const int useDefault = row->useDefault;
  // The star marks a value that follows style 0. SetStyle reads it back into the useDefault bit.
  auto star = [useDefault](int bit) { return (useDefault & bit) ? "*" : ""; };
  wxString text;
  // Padded to six digits: blue is written as "fore:0x0000FF,", or "fore:*0x0000FF," when it
  // follows style 0.
  if (usage & STE_STYLE_USES_FORECOLOUR)
    text += wxString::Format("fore:%s0x%06X,", star(STE_STYLE_USEDEFAULT_FORECOLOUR),
                             GetForeground(number));
  if (usage & STE_STYLE_USES_BACKCOLOUR)
    text += wxString::Format("back:%s0x%06X,", star(STE_STYLE_USEDEFAULT_BACKCOLOUR),
                             GetBackground(number));
  if (usage & STE_STYLE_USES_FACENAME)
    text += "face:" + wxString(star(STE_STYLE_USEDEFAULT_FACENAME)) + GetFaceName(number) + ",";
  if (usage & STE_STYLE_USES_FONTSIZE)
    text += wxString::Format("size:%s%d,", star(STE_STYLE_USEDEFAULT_FONTSIZE), GetSize(number));
  // The attribute word is written either as font flags or as a symbol number, never both, since
  // one field serves both purposes.
  if (usage & STE_STYLE_USES_FONTSTYLE) {
    const int bits = GetAttributeBits(number);
    // One useDefault bit covers the whole group of font flags, so each of them gets the same star.
    const char* s = star(STE_STYLE_USEDEFAULT_FONTSTYLE);
    static const struct {
      const char* key;
      int bit;
    } kFlags[] = {{"bold", STE_STYLE_BOLD},
                  {"italic", STE_STYLE_ITALIC},
                  {"underline", STE_STYLE_UNDERLINED},
                  {"eol", STE_STYLE_EOLFILLED},
                  {"hotspot", STE_STYLE_HOTSPOT}};
    for (const auto& flag : kFlags)
      text += wxString::Format("%s:%s%d,", flag.key, s, (bits & flag.bit) ? 1 : 0);
    text += wxString::Format("case:%d", GetCase(number));
  } else if (usage & STE_STYLE_USES_STYLE) {
    // Reads the row directly: a marker's or indicator's symbol must not be replaced by style 0's
    // font flags.
    text += wxString::Format("style:%d", row->attributes);
  }
  // Needed when the last part written was a colour, face or size, each of which ends in a comma.
  if (text.EndsWith(",")) text.RemoveLast();
  return text;
}

// Applies the options one by one and collects messages. A bad option is skipped, while those
// before and after it still take effect.
wxString wxSourceEditorStyles::SetStyle(const wxString& configName, const wxString& styleString) {
  wxString name = configName;
  // Undoes the replacement in SaveConfig: "Comment_doc" finds the style "Comment doc".
  name.Replace("_", " ");
  const int number = FindStyleByName(name);
  if (number < 0) return _("Unknown style name in '") + name + "'\n";
  SteStyleRow* row = Row(number);
  wxString errors;
  auto inStyle = [&name](const wxString& message) { return message + name + "'\n"; };
  wxStringTokenizer items(styleString, ",", wxTOKEN_RET_EMPTY_ALL);
  while (items.HasMoreTokens()) {
    const wxString item = items.GetNextToken();
    wxString key = item.BeforeFirst(':');
    // Splits at the first colon only, so a value may contain further colons. An item with no colon
    // has an empty value and is reported below.
    wxString value = item.Find(':') == wxNOT_FOUND ? wxString() : item.AfterFirst(':');
    key.Trim(true).Trim(false);
    value.Trim(true).Trim(false);
    if (value.empty()) {
      // An empty item (two commas, a comma at the end) is no option at all.
      if (!key.empty())
        errors += _("Empty style option '") + key + _("' in style '") + name + "'\n";
      continue;
    }
    bool star = false;
    // The star does not replace the value: "fore:*0x0000FF" sets the useDefault bit and also
    // stores blue, which counts when the bit is cleared later. No star clears the bit.
    if (value.StartsWith("*")) {
      star = true;
      value = value.AfterFirst('*');
      value.Trim(false);
    }
    // The attribute word of a marker or an indicator is its symbol: the
    // font attributes are no option of those styles.
    const bool hasAttributes = (row->usage & STE_STYLE_USES_FONTSTYLE) != 0;
    // Anything other than "0" switches the flag on. For a style without font attributes the option
    // is dropped silently, so that it cannot damage the symbol number.
    auto setFlag = [row, &value, hasAttributes](int bit) {
      if (!hasAttributes) return;
      if (value == "0")
        row->attributes &= ~bit;
      else
        row->attributes |= bit;
    };
    auto setUseDefault = [row, star](int bit) {
      row->useDefault = star ? (row->useDefault | bit) : (row->useDefault & ~bit);
    };
    int parsed = 0;
    if (key == "fore") {
      // Parsing comes before any change, so a bad number leaves both the stored value and its
      // useDefault bit as they were.
      if (ParseHex(value, &parsed)) {
        setUseDefault(STE_STYLE_USEDEFAULT_FORECOLOUR);
        row->fore = parsed;
      } else {
        errors += inStyle(_("Invalid foreground colour in style '"));
      }
    } else if (key == "back") {
      if (ParseHex(value, &parsed)) {
        setUseDefault(STE_STYLE_USEDEFAULT_BACKCOLOUR);
        row->back = parsed;
      } else {
        errors += inStyle(_("Invalid background colour in style '"));
      }
    } else if (key == "face") {
      setUseDefault(STE_STYLE_USEDEFAULT_FACENAME);
      row->face = value;
    } else if (key == "size") {
      if (ParseDecimal(value, &parsed)) {
        setUseDefault(STE_STYLE_USEDEFAULT_FONTSIZE);
        row->size = parsed;
      } else {
        errors += inStyle(_("Invalid font size in style '"));
      }
    } else if (key == "bold") {
      // Only "bold" carries the star for the whole group of font flags. A string without "bold"
      // therefore leaves that bit unchanged, and a star on "italic" or the others has no effect.
      if (hasAttributes) setUseDefault(STE_STYLE_USEDEFAULT_FONTSTYLE);
      setFlag(STE_STYLE_BOLD);
    } else if (key == "italic") {
      setFlag(STE_STYLE_ITALIC);
    } else if (key == "underline") {
      setFlag(STE_STYLE_UNDERLINED);
    } else if (key == "hidden") {
      setFlag(STE_STYLE_HIDDEN);
    } else if (key == "eol") {
      setFlag(STE_STYLE_EOLFILLED);
    } else if (key == "hotspot") {
      setFlag(STE_STYLE_HOTSPOT);
    } else if (key == "case") {
      if (ParseDecimal(value, &parsed) && parsed >= 0 && parsed <= 2) {
        // The number is checked for any style, but it is stored only where the attribute word
        // holds font flags.
        if (hasAttributes) SetCase(number, parsed);
      } else {
        errors += _("Invalid letter case for style '") + name + "'.\n";
      }
    } else if (key == "style") {
      if (IsIndicator(number)) {
        // Indicators accept symbols 0 to 6, while markers below accept any number from 0 up.
        if (ParseDecimal(value, &parsed) && parsed >= 0 && parsed <= 6)
          row->attributes = parsed;
        else
          errors += inStyle(_("Invalid indicator style in '"));
      } else if (IsMarker(number)) {
        if (ParseDecimal(value, &parsed) && parsed >= 0)
          row->attributes = parsed;
        else
          errors += inStyle(_("Invalid marker style in '"));
      } else {
        errors += inStyle(_("Style set for non indicator or marker in '"));
      }
    }
  }
  // A key that matches none of the branches is passed over without a message.
  return errors;
}

bool wxSourceEditorStyles::SetFoldMarginStyle(int kind) {
  // The limit follows the size of kFoldLooks, so an added look is accepted at once. A bad kind
  // returns false with no row changed.
  if (kind < 0 || kind >= int(sizeof(kFoldLooks) / sizeof(kFoldLooks[0]))) return false;
  const FoldLook& look = kFoldLooks[kind];
  for (int i = 0; i < 7; ++i) {
    const int number = kFoldLookNumbers[i];
    // Goes through the ordinary setters, which ignore numbers without a row, so a table lacking
    // some fold markers is still handled.
    SetAttributeBits(number, look.symbols[i]);
    SetForeground(number, look.fore);
    // The arrows draw the end and open-mid markers on white.
    const bool onWhite =
        kind == STE_FOLDMARGIN_STYLE_ARROWS && (number == 40025 || number == 40026);
    SetBackground(number, onWhite ? 0xFFFFFF : look.back);
  }
  return true;
}

// --- applying ---

void wxSourceEditorStyles::ApplyStyleToEditor(int controlStyle, int number, wxSourceEditor* editor,
                                              bool force) {
  const SteStyleRow* row = Row(number);
  if (!row || !editor) return;
  const int usage = row->usage;
  // Without force, a value that follows style 0 is not sent: the control is expected to have it
  // already from StyleClearAll. With force, each value the style uses is sent.
  auto wanted = [row, force](int bit) { return force || !(row->useDefault & bit); };
  if ((usage & STE_STYLE_USES_FORECOLOUR) && wanted(STE_STYLE_USEDEFAULT_FORECOLOUR))
    editor->StyleSetForeground(controlStyle, GetForegroundColour(number));
  if ((usage & STE_STYLE_USES_BACKCOLOUR) && wanted(STE_STYLE_USEDEFAULT_BACKCOLOUR))
    editor->StyleSetBackground(controlStyle, GetBackgroundColour(number));
  if ((usage & STE_STYLE_USES_FACENAME) && wanted(STE_STYLE_USEDEFAULT_FACENAME))
    editor->StyleSetFaceName(controlStyle, GetFaceName(number));
  if ((usage & STE_STYLE_USES_FONTSIZE) && wanted(STE_STYLE_USEDEFAULT_FONTSIZE))
    editor->StyleSetSize(controlStyle, GetSize(number));
  if ((usage & STE_STYLE_USES_FONTSTYLE) && wanted(STE_STYLE_USEDEFAULT_FONTSTYLE)) {
    const int bits = GetAttributeBits(number);
    editor->StyleSetBold(controlStyle, (bits & STE_STYLE_BOLD) != 0);
    editor->StyleSetUnderline(controlStyle, (bits & STE_STYLE_UNDERLINED) != 0);
    editor->StyleSetItalic(controlStyle, (bits & STE_STYLE_ITALIC) != 0);
    // The row stores "hidden" but the control asks for "visible", so the test is reversed.
    editor->StyleSetVisible(controlStyle, (bits & STE_STYLE_HIDDEN) == 0);
    editor->StyleSetEOLFilled(controlStyle, (bits & STE_STYLE_EOLFILLED) != 0);
    editor->StyleSetCase(controlStyle, GetCase(number));
  }
}

void wxSourceEditorStyles::ApplyToEditor(wxSourceEditor* editor) {
  if (!IsOk() || !editor) return;
  // Has to come first and be forced, because the next call spreads this style over the others.
  ApplyStyleToEditor(wxSTC_STYLE_DEFAULT, STE_STYLE_DEFAULT, editor, true);
  // Resets the control's styles to the default one. Anything styled before this call is lost, so
  // the particular styles have to follow it.
  editor->StyleClearAll();
  // The control's fixed styles: line numbers and indent guides forced, the
  // brace and control-character styles over the default.
  static const struct {
    // The first number finds the row in this table, the second is the slot in the control that
    // receives it.
    int number, controlStyle;
    bool force;
  } kFixed[] = {{STE_STYLE_LINENUMBER, wxSTC_STYLE_LINENUMBER, true},
                {STE_STYLE_BRACELIGHT, wxSTC_STYLE_BRACELIGHT, false},
                {STE_STYLE_BRACEBAD, wxSTC_STYLE_BRACEBAD, false},
                {STE_STYLE_CONTROLCHAR, wxSTC_STYLE_CONTROLCHAR, false},
                {STE_STYLE_INDENTGUIDE, wxSTC_STYLE_INDENTGUIDE, true}};
  for (const auto& fixed : kFixed)
    if (GetStyleIndex(fixed.number) >= 0)
      ApplyStyleToEditor(fixed.controlStyle, fixed.number, editor, fixed.force);

  auto fore = [this](int number) { return GetForegroundColour(number); };
  auto back = [this](int number) { return GetBackgroundColour(number); };
  // These tests keep the control's own colours when a row is absent; without them the getters'
  // black and white fallbacks would be sent.
  if (GetStyleIndex(STE_STYLE_SELECTION_COLOUR) >= 0) {
    editor->SetSelForeground(true, fore(STE_STYLE_SELECTION_COLOUR));
    editor->SetSelBackground(true, back(STE_STYLE_SELECTION_COLOUR));
  }
  if (GetStyleIndex(STE_STYLE_EDGE_COLOUR) >= 0) editor->SetEdgeColour(fore(STE_STYLE_EDGE_COLOUR));
  if (GetStyleIndex(STE_STYLE_CARET_COLOUR) >= 0) {
    // One row serves two settings: the foreground colours the caret, the background the line it
    // stands on.
    editor->SetCaretForeground(fore(STE_STYLE_CARET_COLOUR));
    editor->SetCaretLineBackground(back(STE_STYLE_CARET_COLOUR));
  }
  if (GetStyleIndex(STE_STYLE_FOLDMARGIN_COLOUR) >= 0) {
    editor->SetFoldMarginColour(true, fore(STE_STYLE_FOLDMARGIN_COLOUR));
    editor->SetFoldMarginHiColour(true, back(STE_STYLE_FOLDMARGIN_COLOUR));
  }
  if (GetStyleIndex(STE_STYLE_WHITESPACE_COLOUR) >= 0) {
    editor->SetWhitespaceForeground(true, fore(STE_STYLE_WHITESPACE_COLOUR));
    editor->SetWhitespaceBackground(true, back(STE_STYLE_WHITESPACE_COLOUR));
  }
  for (int n = 0; n <= 2; ++n)
    if (GetStyleIndex(STE_STYLE_INDICATOR_FIRST + n) >= 0) {
      // Asks for the row's own word, as with markers below, because style 0's word holds font
      // flags and not a symbol.
      editor->IndicatorSetStyle(n, GetAttributeBits(STE_STYLE_INDICATOR_FIRST + n, false));
      editor->IndicatorSetForeground(n, GetIndicatorColour(n));
    }
  const wxSourceEditorPrefs& prefs = editor->GetEditorPrefs();
  // Overwrites the seven fold-marker rows in this table, not just in the control, so it must come
  // before the loop that sends the markers. Fold colours set earlier, for instance by LoadConfig,
  // give way to the chosen look.
  if (prefs.IsOk()) SetFoldMarginStyle(prefs.GetIntValue(STE_PREF_FOLD_MARGIN_STYLE));
  for (int number : Data()->m_numbers)
    if (IsMarker(number)) {
      // Turns the style number into the control's marker number, counted from 0.
      const int marker = number - STE_STYLE_MARKER_FIRST;
      editor->MarkerDefine(marker, GetAttributeBits(number, false), GetMarkerForeground(marker),
                           GetMarkerBackground(marker));
    }
}

// --- configuration ---

wxString wxSourceEditorStyles::LoadConfig(wxConfigBase& config, const wxString& path,
                                          bool askToRepair) {
  if (!IsOk()) return wxString();
  wxString group = path;
  while (group.EndsWith("/")) group.RemoveLast();
  // The config's current path belongs to the caller, so it is put back once the entries are read
  // and applied.
  const wxString oldPath = config.GetPath();
  wxString errors;
  // A path of "/" has been trimmed to nothing, so the root is named explicitly here.
  config.SetPath(group.empty() ? wxString("/") : group);
  wxString entry;
  long cookie = 0;
  std::vector<std::pair<wxString, wxString>> entries;
  for (bool more = config.GetFirstEntry(entry, cookie); more;
       more = config.GetNextEntry(entry, cookie))
    entries.emplace_back(entry, config.Read(entry, wxString()));
  // Entries without a colon cannot be style strings and are skipped, so other simple values in the
  // group cause no errors.
  for (const auto& item : entries)
    if (item.second.Find(':') != wxNOT_FOUND) errors += SetStyle(item.first, item.second);
  config.SetPath(oldPath);
  if (!errors.empty() && askToRepair) {
    const int answer = wxMessageBox(
        _("Error loading editor config data, would you like to repair it?\n\n") + errors,
        _("Config load error"), wxYES_NO);
    if (answer == wxYES) {
      // Deleting the group also removes any entries in it that are not styles. The save then
      // writes each row in full, including options accepted before the question was asked.
      if (config.HasGroup(group)) config.DeleteGroup(group);
      SaveConfig(config, path, false);
    }
  }
  // The messages are returned even after a repair, so the caller can tell that the stored text had
  // errors.
  return errors;
}

void wxSourceEditorStyles::SaveConfig(wxConfigBase& config, const wxString& path,
                                      bool onlyChanged) {
  if (!IsOk()) return;
  // A fresh copy of the default table serves for comparison, independent of changes made to the
  // object from GetDefaultStyles.
  wxSourceEditorStyles defaults;
  defaults.Create();
  wxString base = path;
  while (base.EndsWith("/")) base.RemoveLast();
  for (int number : Data()->m_numbers) {
    // Spaces become underscores for the entry name, so "Keyword 1" under the path "/" is written
    // to "/Keyword_1".
    wxString key = GetStyleName(number);
    key.Replace(" ", "_");
    // Rows are compared as text, so a difference that the style string does not show does not
    // cause a write when onlyChanged is set.
    const wxString text = GetStyleString(number);
    if (!onlyChanged || text != defaults.GetStyleString(number))
      config.Write(base + "/" + key, text);
  }
}

// One object for the whole program, handed out by reference: a change made through it is seen by
// later callers. Init must have run before the first call, since the rows are copied then.
wxSourceEditorStyles& wxSourceEditorStyles::GetDefaultStyles() {
  static wxSourceEditorStyles styles;
  if (!styles.IsOk()) styles.Create();
  return styles;
}
