/*
 * Holds stateless helpers for strings, number lists, list positions and rectangles; results depend
 * on the arguments and, for shortening, on the device context's font. Shortening runs in layers:
 * EllipsizeText cuts the text into lines and applies the flags, EllipsizeLine measures one line,
 * and EllipsizeLineByWidths decides from the widths alone what to drop. ParseIntList builds on
 * SplitString and so shares its rule for a trailing separator. NavigateIndex and CanNavigateIndex
 * belong together: one computes the new position, the other tells whether the command should be
 * offered.
 */
#include "helpers/textutil.h"

#include <wx/dc.h>
#include <wx/defs.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cmath>
#include <cwchar>

// "a,b," gives two parts: after the second one start is 4, the length, and the loop ends. An empty
// text gives no parts at all.
wxArrayString SplitString(const wxString& text, wxChar separator) {
  wxArrayString parts;
  size_t start = 0;
  const size_t length = text.length();
  while (start < length) {
    size_t end = text.find(separator, start);
    if (end == wxString::npos) end = length;
    parts.Add(text.substr(start, end - start));
    // When no separator was left, end is the length, so start passes it and the loop stops.
    start = end + 1;
  }
  return parts;
}

bool MatchExtensionList(const wxString& path, const wxString& list, wxString* matched) {
  const wxString extension = wxFileName(path).GetExt();
  if (extension.empty()) return false;
  // The escape character 0 turns escaping off, so a backslash in the list is an ordinary
  // character. Items are written without a dot, because GetExt returns none.
  const wxArrayString items = wxSplit(list, ',', 0);
  for (const wxString& item : items) {
    if (item.CmpNoCase(extension) == 0) {
      if (matched) *matched = item;
      return true;
    }
  }
  return false;
}

wxString JoinStrings(const wxArrayString& strings, wxChar separator) {
  wxString result;
  for (size_t i = 0; i < strings.size(); ++i) {
    if (i) result += separator;
    result += strings[i];
  }
  return result;
}

size_t ReplaceChar(wxString& text, wxChar oldChar, wxChar newChar) {
  size_t count = 0;
  for (wxString::iterator it = text.begin(); it != text.end(); ++it) {
    if (*it == oldChar) {
      *it = newChar;
      ++count;
    }
  }
  return count;
}

void TrimTrailingChars(wxString& text, const wxString& set) {
  // Counts back first and cuts once at the end, so the string is changed a single time.
  size_t keep = text.length();
  while (keep > 0 && set.find(text[keep - 1]) != wxString::npos) --keep;
  text.Truncate(keep);
}

size_t TokenizeText(wxArrayString* tokens, const wxString& text, const wxString& delimiters,
                    bool returnDelimiters) {
  // wxTOKEN_RET_EMPTY keeps empty tokens between delimiters but not after the last one: "a,,b,"
  // gives "a", "", "b".
  wxStringTokenizer tokenizer(text, delimiters,
                              returnDelimiters ? wxTOKEN_RET_DELIMS : wxTOKEN_RET_EMPTY);
  wxArrayString result;
  while (tokenizer.HasMoreTokens()) result.Add(tokenizer.GetNextToken());
  if (tokens) *tokens = result;
  return result.size();
}

size_t ParseIntList(const wxString& text, wxArrayInt& values, wxChar separator) {
  const wxArrayString parts = SplitString(text, separator);
  for (const wxString& part : parts) {
    const wxStringCharType* s = part.wx_str();
    // Parsing stops at the first character that is no digit, so "12px" counts as 12; an empty part
    // between two separators adds a 0.
    values.Add(static_cast<int>(std::wcstol(s, nullptr, 10)));
  }
  return parts.size();
}

namespace {

// Applies the flags of EllipsizeText to one line.
wxString PrepareLine(const wxString& line, int flags) {
  wxString out;
  out.reserve(line.length());
  for (size_t i = 0; i < line.length(); ++i) {
    const wxUniChar c = line[i];
    // A single "&" is dropped and a doubled one becomes one: "Save && E&xit" turns into "Save &
    // Exit".
    if ((flags & ELLIPSIZE_STRIP_MNEMONICS) && c == '&') {
      if (i + 1 < line.length() && line[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    if ((flags & ELLIPSIZE_EXPAND_TABS) && c == '\t') {
      // A tab becomes six blanks whatever its column; there are no tab stops.
      out += wxString(' ', 6);
      continue;
    }
    out += c;
  }
  return out;
}

// The widths are running totals, so one character is the difference of two neighbours: for 5, 12,
// 20 the character at index 2 is 8 wide.
int CharWidth(const wxArrayInt& widths, size_t i) { return widths[i] - (i ? widths[i - 1] : 0); }

}  // namespace

wxString EllipsizeLineByWidths(const wxString& line, const wxArrayInt& partialWidths, int mode,
                               int maxWidth, int dotsWidth, int margin) {
  if (maxWidth <= 0) return wxString();
  const size_t length = line.length();
  // Widths that do not match the line one to one cannot be used for cutting, so the line comes
  // back whole.
  if (length == 0 || partialWidths.size() != length) return line;
  const int total = partialWidths[length - 1];
  if (total <= maxWidth) return line;

  // Dots that do not fit at all are left out, and then take no room either:
  // the line is still shortened to the width.
  const bool withDots = dotsWidth < maxWidth;
  const wxString dots = withDots ? wxString("...") : wxString();
  if (!withDots) dotsWidth = 0;
  // The pixels to remove. For ten characters of 10 each, maxWidth 60, dots 9 and margin 5 this is
  // 100 + 9 + 5 - 60 = 54.
  const int excess = total + dotsWidth + margin - maxWidth;

  switch (mode) {
    case ELLIPSIZE_START: {
      for (size_t i = 0; i < length; ++i) {
        // In the example partialWidths[5] = 60 is the first to reach 54, so six characters go and
        // 40 pixels of text stay.
        if (partialWidths[i] >= excess) return dots + line.substr(i + 1);
      }
      return wxString();
    }
    case ELLIPSIZE_MIDDLE: {
      // Measure alternately leftwards from the middle (never the first
      // character) and rightwards after it until the excess is covered.
      const size_t middle = length / 2;
      // left lies behind right at first, which stands for an empty range; each step below widens
      // it by one character.
      size_t left = middle + 1;  // first removed index
      size_t right = middle;     // last removed index
      long nextLeft = static_cast<long>(middle);
      size_t nextRight = middle + 1;
      int removed = 0;
      bool takeLeft = true;
      // In the example the indexes 5, 6, 4, 7, 3, 8 go in this order; the sum reaches 60, and 0 to
      // 2 and 9 remain.
      while (removed < excess) {
        const bool leftOk = nextLeft >= 1;
        const bool rightOk = nextRight < length;
        if (!leftOk && !rightOk) break;
        if ((takeLeft && leftOk) || !rightOk) {
          left = static_cast<size_t>(nextLeft);
          removed += CharWidth(partialWidths, left);
          --nextLeft;
        } else {
          right = nextRight;
          removed += CharWidth(partialWidths, right);
          ++nextRight;
        }
        takeLeft = !takeLeft;
      }
      const size_t keepRight = right + 1 > left ? right + 1 : left;
      return line.substr(0, left) + dots + line.substr(keepRight);
    }
    case ELLIPSIZE_END: {
      const int limit = maxWidth - margin - dotsWidth;
      for (size_t i = 0; i < length; ++i) {
        // The character that reaches the limit is dropped too. In the example the limit is 46,
        // partialWidths[4] is 50, and four characters stay. When not even the first fits, the dots
        // are left out as well.
        if (partialWidths[i] >= limit) return i == 0 ? wxString() : line.substr(0, i) + dots;
      }
      return line;
    }
    default: return line;
  }
}

wxString EllipsizeLine(const wxString& line, wxDC& dc, int mode, int maxWidth, int dotsWidth,
                       int margin) {
  if (maxWidth <= 0) return wxString();
  if (line.empty()) return line;
  wxArrayInt widths;
  if (!dc.GetPartialTextExtents(line, widths)) return line;
  return EllipsizeLineByWidths(line, widths, mode, maxWidth, dotsWidth, margin);
}

wxString EllipsizeText(const wxString& text, wxDC& dc, int mode, int maxWidth, int flags) {
  const int dotsWidth = dc.GetTextExtent("...").x;
  const int margin = dc.GetCharWidth();
  wxString result;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    // The flags are applied before measuring, so the widths belong to the text that is really
    // shown.
    const wxString line = PrepareLine(
        text.substr(start, end == wxString::npos ? wxString::npos : end - start), flags);
    result += EllipsizeLine(line, dc, mode, maxWidth, dotsWidth, margin);
    if (end == wxString::npos) break;
    result += '\n';
    start = end + 1;
  }
  return result;
}

int NavigateIndex(int command, int current, int count) {
  int result;
  switch (command) {
    case wxID_FORWARD: result = current + 1; break;
    case wxID_BACKWARD: result = current - 1; break;
    case wxID_UP: result = 0; break;
    case wxID_DOWN: result = count - 1; break;
    default: result = current; break;
  }
  // Positions do not wrap round: forward from the last entry gives -1, and so does every command
  // when count is 0.
  return result >= 0 && result < count ? result : -1;
}

bool CanNavigateIndex(int command, int current, int count) {
  if (count == 0) return false;
  switch (command) {
    case wxID_FORWARD: return current != -1 && current + 1 < count;
    case wxID_BACKWARD: return current > 0;
    // With nothing selected (-1) first and last are still offered, while forward and backward are
    // not.
    case wxID_UP: return current == -1 || current > 0;
    case wxID_DOWN: return current == -1 || current + 1 < count;
    default: return false;
  }
}

wxPoint CentreOffset(const wxSize& outer, const wxSize& inner, bool horizontal, bool vertical) {
  wxPoint offset(0, 0);
  // An odd remainder is rounded up: 5 in 10 gives 3. An inner size that is not smaller keeps
  // offset 0.
  if (horizontal && inner.x < outer.x) offset.x = (outer.x - inner.x + 1) / 2;
  if (vertical && inner.y < outer.y) offset.y = (outer.y - inner.y + 1) / 2;
  return offset;
}

void FitSizeInRect(const wxSize& size, const wxRect& rect, wxRect& result, bool centreHorizontally,
                   bool centreVertically, bool alwaysScale) {
  int width = size.x;
  int height = size.y;
  if (alwaysScale || width > rect.width || height > rect.height) {
    if (rect.width <= 0 || rect.height <= 0) {
      width = height = 0;
    } else {
      const float fx = static_cast<float>(width) / rect.width;
      const float fy = static_cast<float>(height) / rect.height;
      // The larger ratio decides, so both sides fit: 400 x 200 in 100 x 100 gives 4 and 2, hence
      // 100 x 50. With alwaysScale a ratio below 1 enlarges.
      const float factor = fx > fy ? fx : fy;
      // A size of 0 x 0 gives factor 0 and must not be divided by it.
      if (factor > 0) {
        width = static_cast<int>(std::lround(width / factor));
        height = static_cast<int>(std::lround(height / factor));
      }
    }
  }
  result.width = width;
  result.height = height;
  result.x = centreHorizontally ? (rect.width - width) / 2 : rect.x;
  result.y = centreVertically ? (rect.height - height) / 2 : rect.y;
}
