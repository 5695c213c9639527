// The find and replace data every editor of the program shares: the toolkit's find text,
// replace text and flags, plus the histories of both texts, the result lines of the last
// find-all search and the size the find dialog had while it showed those results. The flags
// are the toolkit's find-dialog flags widened with the editor's own; they are the one value
// the data keeps in the configuration.
#pragma once

#include <wx/arrstr.h>
#include <wx/fdrepdlg.h>
#include <wx/gdicmn.h>

class wxConfigBase;

// Find flags. The first three are the toolkit's (wxFR_DOWN, wxFR_WHOLEWORD, wxFR_MATCHCASE).
enum {
  SREDIT_FIND_DOWN = 0x0001,         // search forward; clear searches backwards
  SREDIT_FIND_WHOLEWORD = 0x0002,    // the match is a whole word
  SREDIT_FIND_MATCHCASE = 0x0004,    // case matters
  SREDIT_FIND_WORDSTART = 0x0010,    // the match starts a word
  SREDIT_FIND_WRAP = 0x0020,         // a search that ends without a match starts again at the end
  SREDIT_FIND_REGEX = 0x0040,        // the find text is a regular expression
  SREDIT_FIND_POSIX = 0x0080,        // ... with POSIX groups "(" ")" instead of "\(" "\)"
  SREDIT_FIND_ALL = 0x0100,          // list every match in the result list
  SREDIT_FIND_BOOKMARKALL = 0x0200,  // bookmark every matching line
  SREDIT_FIND_WHOLEDOC = 0x1000,     // scope: the whole document
  SREDIT_FIND_FROMCURSOR = 0x2000,   // scope: from the caret on
  SREDIT_FIND_ALLDOCS = 0x4000,      // scope: every open document (the notebook searches)
  SREDIT_FIND_SCOPE_MASK = SREDIT_FIND_WHOLEDOC | SREDIT_FIND_FROMCURSOR | SREDIT_FIND_ALLDOCS,
};

// The flags the application's find data starts with: forward, wrapping around.
constexpr int SREDIT_FIND_DEFAULT_FLAGS = SREDIT_FIND_DOWN | SREDIT_FIND_WRAP;

// The styled-text control's search flags for find flags; the bits that are not about
// matching are dropped.
int ToScintillaSearchFlags(int findFlags);

// Moves the text to the front of the history (inserting it when absent) and trims the
// history to the maximum when that is above 0.
void PrependToStringHistory(const wxString& text, wxArrayString& history, int maximum);

class wxSourceEditorFindReplaceData : public wxFindReplaceData {
 public:
  explicit wxSourceEditorFindReplaceData(wxUint32 flags = SREDIT_FIND_DEFAULT_FLAGS);

  int GetMaxHistory() const { return m_maxHistory; }
  void SetMaxHistory(int maximum) { m_maxHistory = maximum; }
  // Whether a load of the flags was attempted.
  bool IsLoaded() const { return m_loaded; }

  wxArrayString& GetFindHistory() { return m_findHistory; }
  wxArrayString& GetReplaceHistory() { return m_replaceHistory; }
  // One line per match of the last find-all search (the result string format of the editor).
  wxArrayString& GetResults() { return m_results; }
  const wxArrayString& GetResults() const { return m_results; }

  // The dialog's size while it showed the result list; wxDefaultSize until then.
  wxSize GetDialogSize() const { return m_dialogSize; }
  void SetDialogSize(const wxSize& size) { m_dialogSize = size; }

  // Puts a non-empty text at the front of its history (trimmed to the maximum).
  void AddFindHistory(const wxString& text);
  void AddReplaceHistory(const wxString& text);

  // Reads the flags stored under path + "/FindFlags" (a trailing "/" of the path dropped).
  // True when they were there; the flags are unchanged otherwise. Marks the data loaded.
  bool LoadFlags(wxConfigBase* config, const wxString& path);
  // Writes the flags under the same key; false when the configuration refused.
  bool SaveFlags(wxConfigBase* config, const wxString& path) const;

  // The key LoadFlags and SaveFlags use.
  static wxString FlagsKey(const wxString& path);

 private:
  int m_maxHistory = 10;
  bool m_loaded = false;
  wxArrayString m_findHistory;
  wxArrayString m_replaceHistory;
  wxArrayString m_results;
  wxSize m_dialogSize = wxDefaultSize;
};

// The application's one find data, made on first use with the default flags; the options of
// every editor refer to it.
wxSourceEditorFindReplaceData& GetAppFindReplaceData();
