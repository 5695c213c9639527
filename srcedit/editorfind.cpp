// Find and replace in the editor: the shared find text and flags, the search primitives as the
// editor's commands use them, the toolkit's find events from the find dialog (or the window
// holding the editor), the find-next commands and the opening of the find dialog.
#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>
#include <wx/utils.h>

#include "srcedit/commandids.h"
#include "srcedit/editortextops.h"
#include "srcedit/finddialog.h"
#include "srcedit/findengine.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/sourceeditor.h"

namespace {

// What any editor announced last: an editor tells its listeners about a new find text or new
// flags only when they differ from these, so that several views do not all announce one change.
wxString g_lastFindText;
int g_lastFindFlags = 0;

bool SelectedEqualsFind(const wxString& a, const wxString& b, bool matchCase) {
  return matchCase ? a == b : a.CmpNoCase(b) == 0;
}

// The start and end of a find-all result for the editor with the serial; false when the text
// is not a result line or names another editor.
bool ParseFindResult(const wxString& result, long serial, int* start, int* end) {
  const wxString head = result.BeforeFirst('|');
  if (head.length() == result.length()) return false;
  long editor = 0, from = 0, to = 0;
  if (!head.BeforeFirst('@').ToLong(&editor) || editor != serial) return false;
  const wxString range = head.AfterFirst('@');
  if (!range.BeforeFirst(',').ToLong(&from) || !range.AfterFirst(',').ToLong(&to)) return false;
  *start = static_cast<int>(from);
  *end = static_cast<int>(to);
  return true;
}

}  // namespace

long wxSourceEditor::NewFindSerial() {
  static long serial = 0;
  return ++serial;
}

wxSourceEditorFindReplaceData* wxSourceEditor::GetFindReplaceData() const {
  return dynamic_cast<wxSourceEditorFindReplaceData*>(GetOptions().GetFindReplaceData());
}

wxString wxSourceEditor::GetFindString() const {
  wxSourceEditorFindReplaceData* data = GetFindReplaceData();
  return data ? data->GetFindString() : wxString();
}

int wxSourceEditor::GetFindFlags() const {
  wxSourceEditorFindReplaceData* data = GetFindReplaceData();
  return data ? static_cast<int>(data->GetFlags()) : 0;
}

void wxSourceEditor::SetFindTextState(bool present) {
  if (present)
    m_stateBits |= STE_CANFIND;
  else
    m_stateBits &= ~unsigned(STE_CANFIND);
}

void wxSourceEditor::SetFindString(const wxString& text, bool notify) {
  wxSourceEditorFindReplaceData* data = GetFindReplaceData();
  if (!data) return;
  data->SetFindString(text);
  data->AddFindHistory(text);
  if (notify && text != g_lastFindText) {
    SetFindTextState(!text.empty());
    g_lastFindText = text;
    FireComponentEvent(wxEVT_SREDIT_STATE, STE_CANFIND, long(m_stateBits),
                       GetFileName().GetFullPath());
  }
}

void wxSourceEditor::SetFindFlags(int flags, bool notify) {
  wxSourceEditorFindReplaceData* data = GetFindReplaceData();
  if (!data) return;
  data->SetFlags(static_cast<wxUint32>(flags));
  if (notify && flags != g_lastFindFlags) {
    g_lastFindFlags = flags;
    FireComponentEvent(wxEVT_SREDIT_STATE, STE_CANFIND, long(m_stateBits),
                       GetFileName().GetFullPath());
  }
}

int wxSourceEditor::FindString(const wxString& text, int start, int end, int flags, int action,
                               int* matchStart, int* matchEnd) {
  if (text.empty()) return -1;
  SetFindString(text, true);
  if (flags == -1) flags = GetFindFlags();
  int from = -1, to = -1;
  const int found = FindInControl(*this, text, start, end, flags, &from, &to);
  if (found < 0) return -1;
  if (action & 2) {
    // A match inside a folded block is shown, not selected out of sight.
    EnsureVisible(LineFromPosition(from));
    GotoPos(from);
  }
  if (action & 1) SetSelection(from, to);
  if (matchStart) *matchStart = from;
  if (matchEnd) *matchEnd = to;
  return found;
}

bool wxSourceEditor::SelectionMatchesFind(const wxString& text, int flags) {
  const int start = GetSelectionStart();
  const int end = GetSelectionEnd();
  if (text.empty() || start == end) return false;
  if (flags == -1) flags = GetFindFlags();
  // A query: it leaves the find text and its history alone (the find dialog asks on every
  // key typed into its text).
  int matchEnd = -1;
  const int found = SearchControlRange(*this, text, start, end,
                                       (flags | SREDIT_FIND_DOWN) & ~SREDIT_FIND_WRAP, &matchEnd);
  return found == start && matchEnd == end;
}

int wxSourceEditor::ReplaceAllOccurrences(const wxString& find, const wxString& replace,
                                          int flags) {
  if (find.empty() || replace == find) return 0;
  if (flags == -1) flags = GetFindFlags();
  // A line keeps its bookmark and fold only while no view has it folded away.
  const std::vector<wxSourceEditor*> views = GetDocumentEditors();
  const int count = ReplaceAllInControl(
      *this, find, replace, (flags | SREDIT_FIND_DOWN) & ~SREDIT_FIND_WRAP, [&views](int line) {
        for (wxSourceEditor* view : views) {
          if (!IsPlainLine(*view, line)) return false;
        }
        return true;
      });
  SetFindTextState(false);
  if (count > 0) RecomputeStateBits(true);
  return count;
}

int wxSourceEditor::FindAllOccurrences(const wxString& text, int flags, std::vector<int>* starts,
                                       std::vector<int>* ends) {
  if (flags == -1) flags = GetFindFlags();
  return FindAllInControl(*this, text, (flags | SREDIT_FIND_DOWN) & ~SREDIT_FIND_WRAP, starts,
                          ends);
}

bool wxSourceEditor::MarkAllOccurrences(const wxString& text, int flags, int indicatorBits) {
  const wxString what = text.empty() ? GetFindString() : text;
  std::vector<int> starts, ends;
  if (FindAllOccurrences(what, flags, &starts, &ends) == 0) return false;
  for (size_t i = 0; i < starts.size(); ++i)
    textops::SetIndicator(*this, starts[i], ends[i] - starts[i], indicatorBits);
  return true;
}

wxString wxSourceEditor::FormatFindResult(int start, int end) const {
  const int line = LineFromPosition(start);
  wxString text = GetLineText(line);
  // Every result is one line of the result list, also the last line of a file without a
  // line end: the list's line n is result n.
  if (text.empty() || (text.Last() != '\n' && text.Last() != '\r')) text += '\n';
  return wxString::Format("%ld@%d,%d|%s (%4d) ", m_findSerial, start, end,
                          GetFileName().GetFullName(), line + 1) +
         text;
}

bool wxSourceEditor::GoToFindResult(const wxString& result) {
  int start = 0, end = 0;
  if (!ParseFindResult(result, m_findSerial, &start, &end)) return false;
  // The text may have changed since the search: a range that no longer lies in it, or that
  // cuts a character, changes nothing.
  const int length = GetLength();
  if (start < 0 || end < start || end > length) return false;
  if (PositionBefore(PositionAfter(start)) != start || PositionBefore(PositionAfter(end)) != end)
    return false;
  EnsureVisible(LineFromPosition(start));
  GotoPos(start);
  SetSelection(start, end);
  return true;
}

int wxSourceEditor::FindNextFrom(const wxString& text, int start, int flags) {
  int from = -1, to = -1;
  int found = FindString(text, start, -1, flags, 0, &from, &to);
  // An empty match of a regular expression at the caret is where the last search ended: the
  // next one starts a character on, or find-next would stay on it.
  if (found >= 0 && from == to && from == start) {
    const bool forward = (flags & SREDIT_FIND_DOWN) != 0;
    const int step = forward ? PositionAfter(start) : PositionBefore(start);
    if (step != start) found = FindString(text, step, -1, flags, 0, &from, &to);
  }
  if (found < 0) return -1;
  EnsureVisible(LineFromPosition(from));
  GotoPos(from);
  SetSelection(from, to);
  return found;
}

void wxSourceEditor::HandleFindEvent(wxFindDialogEvent& event) {
  wxSourceEditorFindReplaceData* data = GetFindReplaceData();
  if (!data) return;
  const wxEventType type = event.GetEventType();
  const wxString text = event.GetFindString();
  const int flags = event.GetFlags();
  SetFindTextState(!text.empty());
  SetFindString(text, true);
  SetFindFlags(flags, true);

  int start = GetCurrentPos();
  if (type == wxEVT_FIND_NEXT && !(flags & SREDIT_FIND_DOWN)) {
    // The selected match is where the last search stopped: searching backwards from its start
    // finds the one before it (a backward search finds matches that end by its start).
    const wxString selected = GetSelectedText();
    const bool isMatch =
        (flags & SREDIT_FIND_REGEX)
            ? SelectionMatchesFind(text, flags)
            : selected.length() == text.length() &&
                  SelectedEqualsFind(selected, text, flags & SREDIT_FIND_MATCHCASE);
    if (isMatch) start = GetSelectionStart();
  }

  if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT) {
    const long chosen = event.GetExtraLong();
    if ((flags & SREDIT_FIND_ALL) && chosen >= 0) {
      if (chosen < static_cast<long>(data->GetResults().GetCount()))
        GoToFindResult(data->GetResults()[chosen]);
    } else if (flags & (SREDIT_FIND_ALL | SREDIT_FIND_BOOKMARKALL)) {
      std::vector<int> starts, ends;
      FindAllOccurrences(text, flags, &starts, &ends);
      int lastLine = -1;
      for (size_t i = 0; i < starts.size(); ++i) {
        const int line = LineFromPosition(starts[i]);
        if ((flags & SREDIT_FIND_BOOKMARKALL) && line != lastLine && !(MarkerGet(line) & 1))
          MarkerAdd(line, 0);
        lastLine = line;
        if (flags & SREDIT_FIND_ALL) data->GetResults().Add(FormatFindResult(starts[i], ends[i]));
      }
      if (starts.empty()) OnFindNotFound(text);
    } else if (FindNextFrom(text, start, flags) < 0) {
      OnFindNotFound(text);
      SetFindTextState(false);
    }
  } else if (type == wxEVT_FIND_REPLACE) {
    if (!SelectionMatchesFind(text, flags)) {
      wxBell();
      return;
    }
    const int selStart = GetSelectionStart();
    const int selEnd = GetSelectionEnd();
    const wxString replace = event.GetReplaceString();
    int written = 0;
    if (flags & SREDIT_FIND_REGEX) {
      // The tagged parts come from a search of the selection that the replacement follows.
      SetTargetRange(selStart, selEnd);
      SetSearchFlags(ToScintillaSearchFlags(flags));
      if (SearchInTarget(text) < 0) return;
      written = ReplaceTargetRE(replace);
    } else {
      SetTargetRange(selStart, selEnd);
      written = ReplaceTarget(replace);
    }
    // The replacement is selected with the caret on the side the search goes on, so that
    // "Replace & Find" does not find inside what it just wrote.
    if (flags & SREDIT_FIND_DOWN) {
      SetSelection(selStart, selStart + written);
    } else {
      SetAnchor(selStart + written);
      SetCurrentPos(selStart);
    }
  } else if (type == wxEVT_FIND_REPLACE_ALL) {
    const wxString replace = event.GetReplaceString();
    if (text == replace) return;
    int count = 0;
    {
      wxBusyCursor busy;
      count = ReplaceAllOccurrences(text, replace, flags);
    }
    wxWindow* sender = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxMessageBox(
        wxString::Format(_("Replaced %d occurances of\n'%s' with '%s'."), count, text, replace),
        _("Finished replacing"), wxOK | wxICON_INFORMATION, sender ? sender : this);
    SetFindTextState(false);
  }
}

void wxSourceEditor::OnFindNotFound(const wxString&) { wxBell(); }

bool wxSourceEditor::HandleFindCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id == ID_SREDIT_FIND_NEXT || id == ID_SREDIT_FIND_PREV) {
    const int stored = GetFindFlags();
    int flags = stored & ~(SREDIT_FIND_ALL | SREDIT_FIND_BOOKMARKALL);
    if (id == ID_SREDIT_FIND_PREV) flags ^= SREDIT_FIND_DOWN;
    const wxString text = GetFindString();
    wxFindDialogEvent find(wxEVT_FIND_NEXT, GetId());
    find.SetEventObject(this);
    find.SetFindString(text);
    find.SetFlags(flags);
    find.SetExtraLong(-1);
    // The splitter, notebook or frame may search themselves (every open document, say).
    wxWindow* parent = GetParent();
    const bool handled = parent && parent->GetEventHandler()->ProcessEvent(find);
    if (!handled && !text.empty()) {
      int start = GetCurrentPos();
      if (!(flags & SREDIT_FIND_DOWN) && SelectionMatchesFind(text, flags))
        start = GetSelectionStart();
      if (FindNextFrom(text, start, flags) < 0) OnFindNotFound(text);
    }
    SetFindFlags(stored, true);
    return true;
  }
  if (id == ID_SREDIT_FIND_DOWN) {
    const int flags = GetFindFlags();
    SetFindFlags(event.IsChecked() ? (flags | SREDIT_FIND_DOWN) : (flags & ~SREDIT_FIND_DOWN),
                 true);
    RefreshAllCommandStates();
    return true;
  }
  if (id == wxID_FIND || id == wxID_REPLACE) {
    OpenFindReplaceDialog(id == wxID_REPLACE);
    return true;
  }
  return false;
}

void wxSourceEditor::OpenFindReplaceDialog(bool forReplace) {
  if (!GetFindReplaceData()) return;
  for (wxWindow* window : wxTopLevelWindows) {
    auto* open = dynamic_cast<wxSourceEditorFindReplaceDialog*>(window);
    if (!open || open->GetName() != wxSourceEditorFindReplaceDialogNameStr ||
        wxTheApp->IsScheduledForDestruction(open))
      continue;
    if (((open->GetFindStyle() & SREDIT_FINDPANEL_REPLACE) != 0) == forReplace) {
      open->Raise();
      return;
    }
    open->Destroy();
    break;
  }

  // The notebook searches every open document; a splitter or the editor alone only this one.
  wxWindow* parent = nullptr;
  for (wxWindow* up = GetParent(); up && !parent; up = up->GetParent()) {
    auto* holder = dynamic_cast<CSourceEditorHolder*>(up);
    if (holder && holder->SearchesAllDocuments()) parent = up;
  }
  long style = forReplace ? SREDIT_FINDPANEL_REPLACE : 0;
  if (!parent) {
    parent = dynamic_cast<CSourceEditorHolder*>(GetParent()) ? GetParent() : this;
    style |= SREDIT_FINDPANEL_NO_ALLDOCUMENTS;
  }

  SetFindTextState(!GetFindString().empty());
  const wxString selected = GetSelectedText();
  if (!selected.empty() && selected.length() < 100) SetFindString(selected, true);

  wxString title = wxGetStockLabel(forReplace ? wxID_REPLACE : wxID_FIND, wxSTOCK_NOFLAGS);
  while (title.EndsWith(".")) title.RemoveLast();
  auto* dialog = new wxSourceEditorFindReplaceDialog(parent, GetFindReplaceData(), title, style,
                                                     wxSourceEditorFindReplaceDialogNameStr);
  if (!dialog->GetPanel()) {
    dialog->Destroy();
    return;
  }
  dialog->Show();
}
