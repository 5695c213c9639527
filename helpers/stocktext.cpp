/*
 * Provides the program's translated standard texts, menu labels, art names and relative dates from
 * fixed tables. A text is looked up by number or id, translated with its context mark still in
 * place, and only then freed of that mark and, if wanted, of menu codes. Some entries hold several
 * parts separated by '|', which GetStringToken takes apart. The tables are constant; the day names
 * are the only result kept between calls.
 */
#include "helpers/stocktext.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/menuitem.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include "helpers/drawtext.h"
#include "helpers/winutil.h"

namespace {

// GetStockText numbers these from 1 by position, so inserting or moving an entry changes the
// numbers of those after it. The wording, including any {context}, is also the translation key: an
// edited text no longer finds its old translation.
const char* const kStockTexts[] = {
    "&List mode",
    "&Always show this dialog",
    "Percent",
    "Ready",
    "&Zoom",
    "&Font",
    "&Color",
    "Status",
    "&Website",
    "unnamed",
    "{confirm}Close %s first?",
    "n/a",
    "Administrator",
    "Select a file",
    "Select a directory",
    "Choose colour",
    "Choose font",
    "Input Text",
    "No more occurances of \"%s\"",
    "Launching %s",
    "Software Update",
    "{softwareupdate}Platform|Version|Release|Date||Download",
    "{softwareupdate}Stable|Beta|Preview|Beta/preview",
    "Newer|Older|Same",
    "Failed",
    "Bad path:\n\n%s\n",
    "Bad file format",
    "File not found",
    "{error}There was a problem with printing.",
    "{error}There was a problem with previewing.",
    "{filter}%s Files",
    "{filter}All Files",
    "{filter}Image Files",
};

struct LabelRow {
  int id;
  const char* label;
};
const LabelRow kMenuLabels[] = {
    {wxID_OPEN, "&Open..."},
    {wxID_REVERT, "Re&vert..."},
    {wxID_EXIT, "E&xit"},
    {wxID_PRINT, "&Print..."},
    {wxID_FIND, "&Find..."},
    {wxID_SELECTALL, "Select &All"},
    {wxID_REPLACE, "Rep&lace..."},
    {wxID_PROPERTIES, "Proper&ties..."},
    {wxID_VIEW_DETAILS, "&Details mode"},
    {wxID_VIEW_LARGEICONS, "&Large icons mode"},
    {wxID_VIEW_SMALLICONS, "&Small icons mode"},
    {wxID_VIEW_LIST, "&List mode"},
    {wxID_VIEW_SORTDATE, "&Sort by date"},
    {wxID_VIEW_SORTNAME, "&Sort by name"},
    {wxID_VIEW_SORTSIZE, "&Sort by size"},
    {wxID_VIEW_SORTTYPE, "&Sort by type"},
    {wxID_SETUP, "&Setup..."},
    {wxID_ICONIZE_FRAME, "&Minimize"},
};

struct ArtRow {
  int id;
  const char* art;
};
const ArtRow kArtIds[] = {
    {wxID_CLEAR, "wxART_DELETE"},
    {wxID_UP, "wxART_GO_UP"},
    {wxID_DOWN, "wxART_GO_DOWN"},
    {wxID_BACKWARD, "wxART_GO_BACK"},
    {wxID_FORWARD, "wxART_GO_FORWARD"},
    {wxID_EXIT, "wxART_QUIT"},
    {wxID_CLOSE, "wxART_QUIT"},
    {wxID_HELP, "wxART_HELP"},
    {wxID_COPY, "wxART_COPY"},
    {wxID_CUT, "wxART_CUT"},
    {wxID_PASTE, "wxART_PASTE"},
    {wxID_DELETE, "wxART_DELETE"},
    {wxID_NEW, "wxART_NEW"},
    {wxID_UNDO, "wxART_UNDO"},
    {wxID_REDO, "wxART_REDO"},
    {wxID_FIND, "wxART_FIND"},
    {wxID_REPLACE, "wxART_FIND_AND_REPLACE"},
    {wxID_REPLACE_ALL, "wxART_FIND_AND_REPLACE"},
    {wxID_OPEN, "wxART_FILE_OPEN"},
    {wxID_SAVE, "wxART_FILE_SAVE"},
    {wxID_SAVEAS, "wxART_FILE_SAVE_AS"},
    {wxID_HOME, "wxART_GO_HOME"},
    {wxID_REMOVE, "wxART_DEL_BOOKMARK"},
    {wxID_PRINT, "wxART_PRINT"},
    {wxID_PREVIEW, "wxART_PREVIEW"},
    {wxID_PREFERENCES, "wxART_PREFERENCES"},
    {wxID_SETUP, "wxART_SETUP"},
    {wxID_VIEW_DETAILS, "wxART_REPORT_VIEW"},
    {wxID_VIEW_LIST, "wxART_LIST_VIEW"},
    {wxID_ZOOM_IN, "wxART_ZOOM_IN"},
    {wxID_ZOOM_OUT, "wxART_ZOOM_OUT"},
    {wxID_ZOOM_100, "wxART_ZOOM_100"},
    {wxID_ADD, "wxART_ADD"},
    {wxID_ABOUT, "wxART_APP"},
    {wxID_PROPERTIES, "wxART_PROPERTIES"},
};

constexpr size_t kDayNameLimit = 79;

wxString Translate(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

// The own label of an id, untranslated; null when the table has none. The
// XRC ids are looked up at each call, after the fixed rows.
const char* OwnMenuLabel(int id) {
  for (const LabelRow& row : kMenuLabels)
    if (row.id == id) return row.label;
  // XRC ids are assigned while the program runs, so they cannot stand in the constant table above.
  if (id == wxXmlResource::GetXRCID("goto")) return "&Goto...";
  if (id == wxXmlResource::GetXRCID("run")) return "&Run";
  return nullptr;
}

}  // namespace

wxString GetStringToken(const wxString& text, int n, wxChar separator) {
  if (n < 0) return wxString();
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    // Counts from 0 and skips one separator per round. In "Date||Download" part 1 is empty and
    // part 2 is "Download". A part that does not exist is empty too, so callers cannot tell the
    // two apart.
    size_t next = text.find(separator, start);
    if (next == wxString::npos) return wxString();
    start = next + 1;
  }
  if (start >= text.length()) return wxString();
  size_t end = text.find(separator, start);
  return text.substr(start, end == wxString::npos ? wxString::npos : end - start);
}

void StripTranslationContext(wxString& text) {
  for (;;) {
    size_t open = text.find('{');
    size_t close = text.find('}');
    if (open == wxString::npos || close == wxString::npos) return;
    // A '}' ahead of the first '{' makes everything from the '{' on go: "a}b{c" becomes "a}b".
    // Each round shortens the text, so the loop ends.
    if (close < open) {
      text.erase(open);
    } else {
      text.erase(open, close - open + 1);
    }
  }
}

wxString GetStockText(int n, bool keepMenuCodes) {
  if (n < 1 || n > static_cast<int>(WXSIZEOF(kStockTexts))) return wxString();
  wxString text = Translate(kStockTexts[n - 1]);
  // Follows the translation because the mark is part of the key. It also happens before callers
  // fill in %s, so braces in an inserted file name survive.
  StripTranslationContext(text);
  if (!keepMenuCodes) text = wxStripMenuCodes(text, wxStrip_Mnemonics | wxStrip_Accel);
  return text;
}

bool ShowStockStatusText(int n, wxWindow* window) {
  return PushFrameStatusText(GetStockText(n, true), window);
}

wxString GetStockMenuLabel(int id, int flags) {
  wxString label;
  // The program's own wording wins over the toolkit's, which is asked only when there is none or
  // its translation is empty.
  if (const char* own = OwnMenuLabel(id)) label = Translate(own);
  if (label.empty()) {
    // The toolkit asserts on ids it has no label for.
    if (!wxIsStockID(id)) return wxString();
    label = wxGetStockLabel(
        id, flags & (STOCK_LABEL_MNEMONIC | STOCK_LABEL_ACCELERATOR | STOCK_LABEL_NO_ELLIPSIS));
  } else if (!(flags & STOCK_LABEL_MNEMONIC)) {
    label = wxStripMenuCodes(label, wxStrip_Mnemonics | wxStrip_Accel);
  }
  // Own labels carry their dots in the text, so they are cut here: "&Open..." becomes "&Open".
  if ((flags & STOCK_LABEL_NO_ELLIPSIS) && label.EndsWith("...")) label.RemoveLast(3);
  return label;
}

wxString GetStockArtId(int id) {
  for (const ArtRow& row : kArtIds)
    if (row.id == id) return row.art;
  return wxString();
}

wxString GetRelativeDayName(int n) {
  // Filled once per process, in the language of the first call.
  static const wxArrayString names = [] {
    wxArrayString list;
    const wxString all = Translate("Yesterday|Today|Tomorrow");
    // A translation with fewer than three parts gives empty names for the rest, so the list still
    // has three entries.
    for (int i = 0; i < 3; ++i) list.Add(GetStringToken(all, i).Left(kDayNameLimit));
    return list;
  }();
  if (n < 0 || n >= static_cast<int>(names.size())) return wxString();
  return names[n];
}

void AppendThreeDayDates(long timeZoneBias, wxArrayString& list, bool withDayNames) {
  const wxDateTime today = wxDateTime::Now();
  // Steps by calendar day rather than by 24 hours, so a change to or from summer time cannot skip
  // or repeat a date.
  const wxDateTime days[] = {today - wxDateSpan::Day(), today, today + wxDateSpan::Day()};
  for (int i = 0; i < 3; ++i) {
    wxString line = FormatDayDate(i, days[i], i == 1, withDayNames);
    // Only today's line carries the offset from GMT.
    if (i == 1) line += " (" + FormatGmtOffset(timeZoneBias) + ")";
    list.Add(line);
  }
}

wxString GetThreeDayDatesText(long timeZoneBias) {
  wxArrayString lines;
  AppendThreeDayDates(timeZoneBias, lines, true);
  // The 0 turns off wxJoin's escape character, which would otherwise be put before a line break
  // inside an entry.
  return wxJoin(lines, '\n', 0);
}

wxString MakeMruMenuLabel(int n, const wxString& text) {
  // Only one digit can serve as the access key: 3 with "a.txt" gives "&3 a.txt", while 10 gives
  // plain "a.txt".
  if (n < 10) return wxString::Format("&%d %s", n, text);
  return text;
}
