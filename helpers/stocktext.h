// Fixed interface words taken from small translated tables: stock texts by
// number, labels of standard commands, art ids by command id and the
// relative day names. A text may start with a translation context, a word
// in braces ("{filter}All Files"): it is part of the catalogue key, so it
// selects the translation, and is removed before the text is shown.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

// Token n (from 0) of the text cut at every separator; empty tokens between
// two separators count, an empty token after a final separator does not.
// Empty when there is no token n.
wxString GetStringToken(const wxString& text, int n, wxChar separator = '|');
// Removes every "{...}" run in place; a "}" before the first "{" removes
// everything from that "{" on.
void StripTranslationContext(wxString& text);

// Stock texts 1 to 33 (empty for any other n), translated, context removed;
// unless keepMenuCodes is set, mnemonics and accelerators are removed too.
wxString GetStockText(int n, bool keepMenuCodes = true);
// Pushes stock text n onto the status bar of the frame holding the window;
// false when there is no such frame or it has no status bar.
bool ShowStockStatusText(int n, wxWindow* window);

// Flags of GetStockMenuLabel.
enum {
  STOCK_LABEL_MNEMONIC = 1,     // keep "&" markers (and accelerators)
  STOCK_LABEL_ACCELERATOR = 2,  // the toolkit's labels with their accelerator
  STOCK_LABEL_NO_ELLIPSIS = 4,  // without a trailing "..."
};
wxString GetStockMenuLabel(int id, int flags);
// The art-provider id of a command id ("wxART_COPY"), or empty.
wxString GetStockArtId(int id);
// 0 yesterday, 1 today, 2 tomorrow, in the language of the first call;
// empty for any other n.
wxString GetRelativeDayName(int n);
// The date lines of yesterday, today and tomorrow, optionally starting with
// the relative day name; today's line has its time and, in parentheses, the
// GMT offset of the bias (seconds west of UTC).
void AppendThreeDayDates(long timeZoneBias, wxArrayString& list, bool withDayNames);
// The three lines with day names joined with "\n".
wxString GetThreeDayDatesText(long timeZoneBias);
// "&9 name" for n below 10, else the text unchanged.
wxString MakeMruMenuLabel(int n, const wxString& text);
