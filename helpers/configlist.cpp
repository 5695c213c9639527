/*
 * Turns string lists and colour schemes into configuration entries and back, and applies the same
 * storage to combo box histories. WriteStringList and ReadStringList choose the layout by the
 * separator: one value made by JoinStringList and parsed by SplitStringList, or a group with one
 * entry per item. Writer and reader share the escape rule and the key names, so a change to one
 * side has to be made on the other too. The remaining functions are helpers that search, extend or
 * convert arrays and item containers.
 */
#include "helpers/configlist.h"

#include <cstdlib>

#include <wx/combobox.h>
#include <wx/confbase.h>
#include <wx/ctrlsub.h>

#include "filesystem/vfs_path.h"
#include "helpers/colourconfig.h"
#include "helpers/stocktext.h"

namespace {

// The escape character must differ from the separator, or SplitStringList could not tell the two
// apart.
wxChar EscapeFor(wxChar separator) { return separator == '\\' ? '/' : '\\'; }

// An empty item forces the escaped form because the plain reader stops at the first empty token
// and would lose everything after it.
bool NeedsEscaping(const wxArrayString& list, wxChar separator) {
  for (const wxString& item : list)
    if (item.empty() || item.find(separator) != wxString::npos) return true;
  return false;
}

}  // namespace

// With ';' the items "a;b" and "c" become ";a\;b;c", while "a" and "c" stay "a;c". A single empty
// item gives just ";", which reads back as one empty item; an empty list gives an empty text.
wxString JoinStringList(const wxArrayString& list, wxChar separator) {
  wxString value;
  const bool escaped = NeedsEscaping(list, separator);
  const wxChar escape = EscapeFor(separator);
  if (escaped) value += separator;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) value += separator;
    if (!escaped) {
      value += list[i];
      continue;
    }
    for (wxUniChar c : list[i]) {
      if (c == separator || c == escape) value += escape;
      value += c;
    }
  }
  return value;
}

// A leading separator marks the escaped form. JoinStringList cannot produce one in a plain join,
// because a first item that is empty or starts with the separator already causes escaping.
void SplitStringList(const wxString& value, wxChar separator, wxArrayString& list) {
  list.clear();
  if (!value.empty() && value[0] == separator) {
    const wxChar escape = EscapeFor(separator);
    wxString item;
    for (size_t i = 1; i < value.length(); ++i) {
      wxUniChar c = value[i];
      // An escape at the very end has nothing to protect and is kept as an ordinary character.
      if (c == escape && i + 1 < value.length()) {
        item += value[++i];
      } else if (c == separator) {
        list.Add(item);
        item.clear();
      } else {
        item += c;
      }
    }
    // The last item has no separator after it, so it is added here, even when it is empty.
    list.Add(item);
    return;
  }
  // A plain join: an empty token ends the list.
  for (int n = 0;; ++n) {
    wxString token = GetStringToken(value, n, separator);
    if (token.empty()) break;
    list.Add(token);
  }
}

namespace {

wxString ColourKey(const wxString& prefix, const char* name) {
  return prefix.empty() ? wxString(name) : prefix + "_" + name;
}

// Drops items from the end until fewer than maximum remain.
void TrimHistory(wxArrayString& list, int maximum) {
  // Maximum 5 leaves four items at most; 0 and 1 both leave none.
  if (maximum < 0) return;
  while (!list.empty() && list.size() >= static_cast<size_t>(maximum))
    list.RemoveAt(list.size() - 1);
}

}  // namespace

// In the group layout the items "x" and "y" are stored as MRUList "ab", a = "x" and b = "y". The
// first failed write ends the loop, but the configuration's path is restored either way.
bool WriteStringList(wxConfigBase* config, const wxString& key, const wxArrayString& list,
                     wxChar separator) {
  if (!config) return false;
  if (separator) return config->Write(key, JoinStringList(list, separator));

  // The path goes back to where it was, whatever depth the key has.
  const wxString oldPath = config->GetPath();
  config->SetPath(key);
  wxString letters;
  for (size_t i = 0; i < list.size(); ++i) letters += wxUniChar(static_cast<unsigned>('a' + i));
  bool ok = config->Write("MRUList", letters);
  for (size_t i = 0; ok && i < list.size(); ++i) ok = config->Write(wxString(letters[i]), list[i]);
  config->SetPath(oldPath);
  return ok;
}

bool ReadStringList(wxConfigBase* config, const wxString& key, wxArrayString& list,
                    wxChar separator) {
  if (!config) return false;
  if (separator) {
    wxString value;
    if (!config->Read(key, &value)) return false;
    SplitStringList(value, separator, list);
    return true;
  }
  const wxString oldPath = config->GetPath();
  config->SetPath(key);
  wxString letters;
  const bool ok = config->Read("MRUList", &letters);
  // The order of the letters decides the order of the items, so "ba" puts the value of b first.
  // Clearing waits until MRUList has been found, which leaves the caller's list alone on failure.
  if (ok) {
    list.clear();
    for (wxUniChar letter : letters) {
      // A missing letter entry is an empty item; the list was still read.
      wxString item;
      list.Add(config->Read(wxString(letter), &item) ? item : wxString());
    }
  }
  config->SetPath(oldPath);
  return ok;
}

// Colours written before a failure stay in the store; there is no rollback.
bool WriteColourScheme(wxConfigBase* config, const wxColour& text, const wxColour& back0,
                       const wxColour& back1, const wxString& prefix) {
  const struct {
    const wxColour& colour;
    const char* name;
  } colours[] = {{text, "Text"}, {back0, "Back0"}, {back1, "Back1"}};
  for (const auto& c : colours) {
    if (!c.colour.IsOk()) continue;
    if (!WriteColourValue(config, ColourKey(prefix, c.name), c.colour)) return false;
  }
  return true;
}

// A null pointer means the caller does not want that colour, and its key is not looked up. Colours
// read before a missing key keep their new values although the result is false.
bool ReadColourScheme(wxConfigBase* config, wxColour* text, wxColour* back0, wxColour* back1,
                      const wxString& prefix) {
  const struct {
    wxColour* colour;
    const char* name;
  } colours[] = {{text, "Text"}, {back0, "Back0"}, {back1, "Back1"}};
  for (const auto& c : colours) {
    if (!c.colour) continue;
    if (!ReadColourValue(config, ColourKey(prefix, c.name), *c.colour)) return false;
  }
  return true;
}

// Unlike TransferComboRecentList, saving does not reorder: a text already in the list keeps its
// place, and the control's own items are not changed. The lookup ignores case, so "ABC" is not
// added beside "abc".
bool TransferComboHistory(wxConfigBase* config, const wxString& key, wxComboBox* combo,
                          wxChar separator, bool save, int maximum) {
  if (!combo) return false;
  if (save) {
    wxArrayString list = combo->GetStrings();
    const wxString text = combo->GetValue();
    if (!text.empty() && combo->FindString(text) == wxNOT_FOUND) list.Insert(text, 0);
    TrimHistory(list, maximum);
    return WriteStringList(config, key, list, separator);
  }
  // Taken before Set, which replaces the items and may clear the edit field.
  const wxString text = combo->GetValue();
  wxArrayString list;
  if (!ReadStringList(config, key, list, separator)) return false;
  TrimHistory(list, maximum);
  combo->Set(list);
  if (!text.empty()) {
    // The typed text is inserted after trimming, so the control can hold one item more than was
    // loaded: with maximum 5, four loaded items and the text.
    if (combo->FindString(text) == wxNOT_FOUND) combo->Insert(text, 0);
    combo->SetValue(text);
  }
  return true;
}

int AddStringToList(wxItemContainer* container, const wxString& text, int position,
                    bool allowDuplicate, bool comparePaths) {
  if (!container) return wxNOT_FOUND;
  int found = wxNOT_FOUND;
  if (comparePaths) {
    for (unsigned i = 0; i < container->GetCount(); ++i) {
      if (vfs_path_ncompare(container->GetString(i).wc_str(), text.wc_str(), -1, L'/') == 0) {
        found = static_cast<int>(i);
        break;
      }
    }
  } else {
    found = container->FindString(text, false);
  }
  if (found != wxNOT_FOUND && !allowDuplicate) return found;
  // A position past the end is treated like -1 and appends; a position equal to the count is still
  // valid for Insert.
  if (position < 0 || static_cast<unsigned>(position) > container->GetCount())
    return container->Append(text);
  return container->Insert(text, static_cast<unsigned>(position));
}

// Separators are unified on copies, so the list itself is not altered.
int FindPathInArray(const wxArrayString& list, const wxString& path, bool unifySeparators) {
  wxString wanted = path;
  if (unifySeparators) wanted.Replace("\\", "/");
  for (size_t i = 0; i < list.size(); ++i) {
    wxString item = list[i];
    if (unifySeparators) item.Replace("\\", "/");
    if (item == wanted) return static_cast<int>(i);
  }
  return wxNOT_FOUND;
}

wxString JoinIntegers(const wxArrayInt& list, wxChar separator) {
  wxString text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) text += separator;
    text += wxString::Format("%d", list[i]);
  }
  return text;
}

void RemoveEmptyStrings(wxArrayString& list) {
  // Walking backwards keeps the indexes still to be visited valid after a removal. The decrement
  // inside the condition lets the unsigned counter reach 0 and stop there.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i].empty()) list.RemoveAt(i);
}

void AppendStringList(wxArrayString& destination, const wxArrayString& source) {
  // A copy first, so that appending a list to itself is safe.
  const wxArrayString items = source;
  for (const wxString& item : items) destination.Add(item);
}

// The pointers refer to the list's own strings, so changing the list or an item can invalidate
// them. An empty list yields an array holding just the null; a failed allocation yields null.
const wchar_t** StringArrayToPointers(const wxArrayString& list) {
  const wchar_t** pointers =
      static_cast<const wchar_t**>(malloc((list.size() + 1) * sizeof(const wchar_t*)));
  if (!pointers) return nullptr;
  for (size_t i = 0; i < list.size(); ++i) pointers[i] = list[i].wc_str();
  pointers[list.size()] = nullptr;
  return pointers;
}
