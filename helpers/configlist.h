// How lists of texts and colour schemes are kept in the configuration store,
// so that every part of the program reads back what another wrote, and the
// history lists of editable combo boxes.
//
// A string list is stored in one of two layouts:
// - separator not 0: one value, the items joined by the separator. A list
//   that holds an empty item or an item containing the separator is written
//   escaped instead: the value starts with the separator, the items follow
//   joined by it, and a backslash escapes the next character (a slash when
//   the separator is the backslash). Every other list is stored exactly as a
//   plain join, so existing values keep their meaning.
// - separator 0: the key is a group holding "MRUList", one letter a, b, c,
//   ... per item, and one value per letter. Keys of earlier, longer lists
//   stay in the store but are not read.
#pragma once

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/dynarray.h>
#include <wx/string.h>

class wxComboBox;
class wxConfigBase;
class wxItemContainer;

// The one-value layout on its own, for a record of several fields kept in
// one item of a list: JoinStringList makes the text WriteStringList writes,
// SplitStringList reads it back (a plain join or the escaped form).
wxString JoinStringList(const wxArrayString& list, wxChar separator);
void SplitStringList(const wxString& value, wxChar separator, wxArrayString& list);

bool WriteStringList(wxConfigBase* config, const wxString& key, const wxArrayString& list,
                     wxChar separator);
// Replaces the list when the value (or "MRUList") is present; false and the
// list untouched when it is not.
bool ReadStringList(wxConfigBase* config, const wxString& key, wxArrayString& list,
                    wxChar separator);

// Up to three colours under prefix + "_Text", "_Back0", "_Back1" (or the
// bare names for an empty prefix). Invalid colours are skipped; the first
// failed write or missing key ends the work with false.
bool WriteColourScheme(wxConfigBase* config, const wxColour& text, const wxColour& back0,
                       const wxColour& back1, const wxString& prefix);
bool ReadColourScheme(wxConfigBase* config, wxColour* text, wxColour* back0, wxColour* back1,
                      const wxString& prefix);

// Saves the combo box's items (its text in front when new) or loads them,
// keeping the typed text. maximum -1 means no limit; otherwise at most
// maximum - 1 items are kept.
bool TransferComboHistory(wxConfigBase* config, const wxString& key, wxComboBox* combo,
                          wxChar separator, bool save, int maximum);

// Looks the text up (case-insensitively, or as a host path: exactly) and
// returns its index when found and duplicates are not allowed; otherwise
// appends it (position -1) or inserts it at position and returns its index.
int AddStringToList(wxItemContainer* container, const wxString& text, int position,
                    bool allowDuplicate, bool comparePaths);
// First item equal to the path (host paths: case matters); with
// unifySeparators every '\\' counts as '/'. -1 when none.
int FindPathInArray(const wxArrayString& list, const wxString& path, bool unifySeparators);
wxString JoinIntegers(const wxArrayInt& list, wxChar separator);
void RemoveEmptyStrings(wxArrayString& list);
void AppendStringList(wxArrayString& destination, const wxArrayString& source);
// count + 1 pointers to the items' characters, the last null; the caller
// frees the array with free() while the list still owns the texts.
const wchar_t** StringArrayToPointers(const wxArrayString& list);
