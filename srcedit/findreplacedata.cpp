// The shared find and replace data: histories, the flags' stored form and the mapping of the
// flags to the styled-text control's search flags.
#include "srcedit/findreplacedata.h"

#include <wx/config.h>
#include <wx/stc/stc.h>

// Each bit is tested by itself because the control's constants do not all share the values of the
// find flags. Forward, wrap and regex together (0x0061) come out as wxSTC_FIND_REGEXP alone.
int ToScintillaSearchFlags(int findFlags) {
  int flags = 0;
  if (findFlags & SREDIT_FIND_WHOLEWORD) flags |= wxSTC_FIND_WHOLEWORD;
  if (findFlags & SREDIT_FIND_MATCHCASE) flags |= wxSTC_FIND_MATCHCASE;
  if (findFlags & SREDIT_FIND_WORDSTART) flags |= wxSTC_FIND_WORDSTART;
  if (findFlags & SREDIT_FIND_REGEX) flags |= wxSTC_FIND_REGEXP;
  if (findFlags & SREDIT_FIND_POSIX) flags |= wxSTC_FIND_POSIX;
  return flags;
}

// Removing the old entry before the insert keeps the text in the list once: with a maximum of 3,
// adding "c" to a, b, c gives c, a, b, and adding "d" then gives d, c, a. The text must not be a
// reference into the history itself, as RemoveAt shifts the entries under it.
void PrependToStringHistory(const wxString& text, wxArrayString& history, int maximum) {
  const int at = history.Index(text);
  if (at != wxNOT_FOUND) history.RemoveAt(at);
  history.Insert(text, 0);
  if (maximum > 0 && static_cast<int>(history.GetCount()) > maximum)
    history.RemoveAt(maximum, history.GetCount() - maximum);
}

wxSourceEditorFindReplaceData::wxSourceEditorFindReplaceData(wxUint32 flags)
    : wxFindReplaceData(flags) {}

void wxSourceEditorFindReplaceData::AddFindHistory(const wxString& text) {
  if (!text.empty()) PrependToStringHistory(text, m_findHistory, m_maxHistory);
}

void wxSourceEditorFindReplaceData::AddReplaceHistory(const wxString& text) {
  if (!text.empty()) PrependToStringHistory(text, m_replaceHistory, m_maxHistory);
}

wxString wxSourceEditorFindReplaceData::FlagsKey(const wxString& path) {
  wxString key = path;
  if (key.EndsWith("/")) key.RemoveLast();
  return key + "/FindFlags";
}

bool wxSourceEditorFindReplaceData::LoadFlags(wxConfigBase* config, const wxString& path) {
  // Set ahead of the read, so a null config or an absent key counts as an attempt too.
  m_loaded = true;
  long flags = 0;
  if (!config || !config->Read(FlagsKey(path), &flags)) return false;
  SetFlags(static_cast<wxUint32>(flags));
  return true;
}

bool wxSourceEditorFindReplaceData::SaveFlags(wxConfigBase* config, const wxString& path) const {
  // A null config gives false without a write.
  return config && config->Write(FlagsKey(path), static_cast<long>(GetFlags()));
}

wxSourceEditorFindReplaceData& GetAppFindReplaceData() {
  static wxSourceEditorFindReplaceData data(SREDIT_FIND_DEFAULT_FLAGS);
  return data;
}
