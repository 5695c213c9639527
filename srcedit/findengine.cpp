// The editor's search primitives over the styled-text control's target search.
#include "srcedit/findengine.h"

#include <algorithm>
#include <string>

#include <wx/stc/stc.h>

#include "srcedit/findreplacedata.h"

namespace {

// The control's messages for searching and replacing with UTF-8 bytes the caller converted
// once (the toolkit's wxString forms convert on every call, and replace-all calls them once
// a match).
constexpr int kSearchInTarget = 2197;
constexpr int kReplaceTarget = 2194;
constexpr int kReplaceTargetRE = 2195;

// Keeps the control's target and search flags across a search: the control's own users
// (the editor's commands) set the target and expect to find it unchanged.
class CTargetKeeper {
 public:
  explicit CTargetKeeper(wxStyledTextCtrl& control)
      : control_(control),
        start_(control.GetTargetStart()),
        end_(control.GetTargetEnd()),
        flags_(control.GetSearchFlags()) {}
  ~CTargetKeeper() {
    control_.SetTargetRange(start_, end_);
    control_.SetSearchFlags(flags_);
  }
  CTargetKeeper(const CTargetKeeper&) = delete;
  CTargetKeeper& operator=(const CTargetKeeper&) = delete;

 private:
  wxStyledTextCtrl& control_;
  int start_, end_, flags_;
};

int SearchTarget(wxStyledTextCtrl& control, const wxScopedCharBuffer& text, int start, int end,
                 int* matchEnd) {
  control.SetTargetRange(start, end);
  const int found = static_cast<int>(
      control.SendMsg(kSearchInTarget, text.length(), reinterpret_cast<wxIntPtr>(text.data())));
  if (found >= 0 && matchEnd) *matchEnd = control.GetTargetEnd();
  return found;
}

// The position one character after pos; past the end when pos is the end.
int StepOn(wxStyledTextCtrl& control, int pos) {
  const int after = control.PositionAfter(pos);
  return after > pos ? after : pos + 1;
}

}  // namespace

// Whether a stretch of text over the line may be deleted and written again: a line that
// carries a marker (a bookmark), is hidden in a fold or heads a folded block keeps that only
// while it is not deleted.
bool IsPlainLine(wxStyledTextCtrl& control, int line) {
  if (control.MarkerGet(line) != 0 || !control.GetLineVisible(line)) return false;
  return !(control.GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG) || control.GetFoldExpanded(line);
}

int SearchControlRange(wxStyledTextCtrl& control, const wxString& text, int start, int end,
                       int findFlags, int* matchEnd) {
  if (text.empty()) return -1;
  CTargetKeeper keep(control);
  control.SetSearchFlags(ToScintillaSearchFlags(findFlags));
  return SearchTarget(control, text.utf8_str(), start, end, matchEnd);
}

int FindInControl(wxStyledTextCtrl& control, const wxString& text, int start, int end,
                  int findFlags, int* matchStart, int* matchEnd) {
  if (text.empty()) return -1;
  const int length = control.GetLength();
  const bool forward = (findFlags & SREDIT_FIND_DOWN) != 0;
  if (start == -1) start = control.GetCurrentPos();
  if (end == -1) end = forward ? length : 0;
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  int from = forward ? std::min(start, end) : std::max(start, end);
  int to = forward ? std::max(start, end) : std::min(start, end);

  CTargetKeeper keep(control);
  control.SetSearchFlags(ToScintillaSearchFlags(findFlags));
  const wxScopedCharBuffer bytes = text.utf8_str();
  int foundEnd = -1;
  int found = SearchTarget(control, bytes, from, to, &foundEnd);
  if (found < 0 && (findFlags & SREDIT_FIND_WRAP)) {
    from = forward ? 0 : length;
    to = forward ? length : 0;
    found = SearchTarget(control, bytes, from, to, &foundEnd);
  }
  if (found < 0) return -1;
  if (matchStart) *matchStart = found;
  if (matchEnd) *matchEnd = foundEnd;
  return found;
}

int FindAllInControl(wxStyledTextCtrl& control, const wxString& text, int findFlags,
                     std::vector<int>* starts, std::vector<int>* ends) {
  if (text.empty()) return 0;
  CTargetKeeper keep(control);
  control.SetSearchFlags(ToScintillaSearchFlags(findFlags));
  const wxScopedCharBuffer bytes = text.utf8_str();
  const int length = control.GetLength();
  int count = 0;
  int pos = 0;
  int lastEnd = -1;
  while (pos <= length) {
    int end = -1;
    const int found = SearchTarget(control, bytes, pos, length, &end);
    if (found < 0) break;
    if (found == end) {
      // An empty match moves the walk one character on; one right at the end of the
      // previous match is that match's tail, not a match of its own.
      pos = StepOn(control, found);
      if (found == lastEnd) continue;
    } else {
      pos = end;
    }
    lastEnd = end;
    if (starts) starts->push_back(found);
    if (ends) ends->push_back(end);
    ++count;
  }
  return count;
}

namespace {

// Replace-all of a plain text without line ends. The matches are found in the text as it is;
// runs of them become one replacement each, built in memory, applied from the last run back
// so that the earlier positions hold. A replacement costs the control about as much whatever
// its size, so a run is as long as it can be: matches of one line always share one, and a
// run goes on over further lines while every line it covers is plain (a stretch over several
// lines would merge a bookmark or a fold away).
int ReplacePlainInRuns(wxStyledTextCtrl& control, const wxString& findText,
                       const wxScopedCharBuffer& replace, int findFlags,
                       const std::function<bool(int)>& isPlainLine) {
  std::vector<int> starts, ends;
  FindAllInControl(control, findText, findFlags, &starts, &ends);
  const int count = static_cast<int>(starts.size());
  // Runs as [first, last] match indexes.
  std::vector<std::pair<int, int>> runs;
  int lastLine = -1;
  bool plain = false;
  for (int i = 0; i < count; ++i) {
    const int line = control.LineFromPosition(starts[i]);
    bool joins = !runs.empty() && line == lastLine;
    if (!runs.empty() && !joins && plain) {
      joins = true;
      for (int l = lastLine + 1; l <= line && joins; ++l) joins = isPlainLine(l);
    }
    if (joins) {
      runs.back().second = i;
    } else {
      runs.emplace_back(i, i);
      plain = isPlainLine(line);
    }
    lastLine = line;
  }
  std::string built;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    built.clear();
    for (int i = run->first; i <= run->second; ++i) {
      if (i > run->first)
        built.append(control.GetRangePointer(ends[i - 1], starts[i] - ends[i - 1]),
                     starts[i] - ends[i - 1]);
      built.append(replace.data(), replace.length());
    }
    control.SetTargetRange(starts[run->first], ends[run->second]);
    control.SendMsg(kReplaceTarget, built.size(), reinterpret_cast<wxIntPtr>(built.data()));
  }
  return count;
}

// Replace-all match by match: regular expressions (each replacement takes its match's tagged
// parts) and texts with line ends.
int ReplaceEachMatch(wxStyledTextCtrl& control, const wxScopedCharBuffer& find,
                     const wxScopedCharBuffer& replace, int replaceMessage) {
  int count = 0;
  int pos = 0;
  int lastEnd = -1;
  for (;;) {
    const int length = control.GetLength();
    if (pos > length) break;
    int end = -1;
    const int found = SearchTarget(control, find, pos, length, &end);
    if (found < 0) break;
    if (found == end && found == lastEnd) {
      pos = StepOn(control, found);
      continue;
    }
    // The target is the match now; the control replaces it and says how long the
    // replacement came out (the tagged parts make that differ from the replace text).
    const int written = static_cast<int>(control.SendMsg(
        replaceMessage, replace.length(), reinterpret_cast<wxIntPtr>(replace.data())));
    ++count;
    lastEnd = found + written;
    pos = found == end ? StepOn(control, lastEnd) : lastEnd;
  }
  return count;
}

}  // namespace

int ReplaceAllInControl(wxStyledTextCtrl& control, const wxString& find, const wxString& replace,
                        int findFlags, const std::function<bool(int)>& isPlainLine) {
  if (find.empty()) return 0;
  CTargetKeeper keep(control);
  control.SetSearchFlags(ToScintillaSearchFlags(findFlags));
  const wxScopedCharBuffer findBytes = find.utf8_str();
  const wxScopedCharBuffer replaceBytes = replace.utf8_str();
  const bool regex = (findFlags & SREDIT_FIND_REGEX) != 0;
  // Each replacement would tell the control's window about its change, with the changed text
  // converted for the toolkit's event: most of replace-all's time in a large file. The
  // caller recomputes what depends on the text once afterwards.
  const int eventMask = control.GetModEventMask();
  control.SetModEventMask(0);
  control.BeginUndoAction();
  int count = 0;
  if (!regex && find.find_first_of("\r\n") == wxString::npos)
    count = ReplacePlainInRuns(
        control, find, replaceBytes, findFlags,
        isPlainLine ? isPlainLine : [&control](int line) { return IsPlainLine(control, line); });
  else
    count = ReplaceEachMatch(control, findBytes, replaceBytes,
                             regex ? kReplaceTargetRE : kReplaceTarget);
  control.EndUndoAction();
  control.SetModEventMask(eventMask);
  return count;
}
