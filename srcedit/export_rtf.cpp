// The RTF writer: a font table of the styles' faces and a colour table of their colours, both
// as long as the document's styles need, one text of six control words a style, and at each
// change of style only the words that differ. Characters outside ASCII are written as \uN?
// (the question mark is what a reader without Unicode shows), so any alphabet survives.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "srcedit/exportwriter.h"

namespace {

// Equal but for the case of ASCII letters, as font names and colour texts compare.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

int FindOrAppend(std::vector<std::string>& list, const std::string& entry, bool* added) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameIgnoringCase(list[i], entry)) return static_cast<int>(i);
  list.push_back(entry);
  *added = true;
  return static_cast<int>(list.size()) - 1;
}

// Font names and other texts of the tables: the characters RTF treats specially escaped.
void AppendRtfChar(std::string& out, unsigned code) {
  switch (code) {
    case '\\': out += "\\\\"; return;
    case '{': out += "\\{"; return;
    case '}': out += "\\}"; return;
    default: break;
  }
  if (code < 0x80) {
    out += static_cast<char>(code);
    return;
  }
  const auto unit = [&](unsigned u) {
    char word[16];
    // In a group of its own, so that a reader that takes the letters after the replacement
    // character for part of the word still shows them.
    snprintf(word, sizeof word, "{\\u%d?}", u >= 0x8000 ? int(u) - 0x10000 : int(u));
    out += word;
  };
  if (code >= 0x10000) {
    code -= 0x10000;
    unit(0xD800 + (code >> 10));
    unit(0xDC00 + (code & 0x3FF));
  } else {
    unit(code);
  }
}

std::string RtfText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const SteUtf8Char c = SteDecodeUtf8(utf8, i);
    AppendRtfChar(out, c.code);
    i += c.length;
  }
  return out;
}

// A style's six control words: font, size, colour, highlight, bold, italic.
using StyleWords = std::vector<std::string>;

std::string Word(const char* format, int value) {
  char word[32];
  snprintf(word, sizeof word, format, value);
  return word;
}

}  // namespace

std::string SteExportRtf(const SteExportDocument& doc, int from, int to) {
  const int length = static_cast<int>(doc.text.size());
  if (to < 0 || to > length) to = length;
  if (from < 0) from = 0;
  const ExportStyleDef& d0 = doc.records[STE_EXPORT_DEFAULT_STYLE];
  const std::string defaultFont = d0.face.empty() ? std::string("Courier New") : d0.face;
  const int defaultSize = d0.size > 0 ? d0.size * 2 : 20;

  std::string out = "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl";
  out += "{\\f0\\fnil\\fcharset1 " + RtfText(defaultFont) + ";}";
  std::vector<std::string> fonts = {defaultFont};
  std::vector<std::string> colours = {d0.fore, d0.back};

  bool used[STE_EXPORT_STYLE_COUNT] = {};
  for (int p = from; p < to; ++p) used[doc.styles[p]] = true;
  const StyleWords plain = {"\\f0", Word("\\fs%d", defaultSize), "\\cf0", "\\highlight1", "\\b0",
                            "\\i0"};
  std::vector<StyleWords> words(STE_EXPORT_STYLE_COUNT, plain);
  for (int s = 0; s < STE_EXPORT_STYLE_COUNT; ++s) {
    const ExportStyleDef& d = doc.records[s];
    if (!used[s] || d.specified == 0) continue;
    StyleWords& w = words[s];
    bool added = false;
    if (!d.face.empty()) {
      const int index = FindOrAppend(fonts, d.face, &added);
      if (added) out += Word("{\\f%d\\fnil\\fcharset1 ", index) + RtfText(d.face) + ";}";
      w[0] = Word("\\f%d", index);
    }
    w[1] = Word("\\fs%d", d.size > 0 ? d.size * 2 : defaultSize);
    if (d.specified & STE_EXPORT_SPEC_FORE)
      w[2] = Word("\\cf%d", FindOrAppend(colours, d.fore, &added));
    if (d.specified & STE_EXPORT_SPEC_BACK)
      w[3] = Word("\\highlight%d", FindOrAppend(colours, d.back, &added));
    w[4] = ((d.specified & STE_EXPORT_SPEC_BOLD) ? d.bold : d0.bold) ? "\\b" : "\\b0";
    w[5] = ((d.specified & STE_EXPORT_SPEC_ITALIC) ? d.italic : d0.italic) ? "\\i" : "\\i0";
  }
  out += "}{\\colortbl";
  for (const std::string& colour : colours) {
    unsigned r = 0, g = 0, b = 0;
    sscanf(colour.c_str(), "#%2x%2x%2x", &r, &g, &b);
    char entry[64];
    snprintf(entry, sizeof entry, "\\red%u\\green%u\\blue%u;", r, g, b);
    out += entry;
  }
  out += "}\n" + Word("\\f0\\fs%d\\cf0 ", defaultSize);

  StyleWords current = plain;
  int previousStyle = -1;
  int column = 0;
  for (int p = from; p < to;) {
    const SteUtf8Char c = SteDecodeUtf8(doc.text, p);
    const int style = doc.styles[p];
    if (style != previousStyle) {
      const StyleWords& next = words[style];
      bool wrote = false;
      for (size_t k = 0; k < next.size(); ++k) {
        if (next[k] == current[k]) continue;
        out += next[k];
        wrote = true;
      }
      if (wrote) out += ' ';
      current = next;
      previousStyle = style;
    }
    switch (c.code) {
      case '\t':
        if (doc.useTabs) {
          out += "\\tab ";
          column += doc.tabWidth - column % doc.tabWidth;
        } else {
          const int blanks = doc.tabWidth - column % doc.tabWidth;
          out.append(static_cast<size_t>(blanks), ' ');
          column += blanks;
        }
        break;
      case '\n':
        if (!(p > from && doc.text[p - 1] == '\r')) out += "\\par\n";
        column = 0;
        break;
      case '\r':
        out += "\\par\n";
        column = 0;
        break;
      default:
        AppendRtfChar(out, c.code);
        ++column;
        break;
    }
    p += c.length;
  }
  out += "}";
  return out;
}
