// The LaTeX writer: one macro a style the document uses, named by letters, that sets the text
// in typewriter type with the style's weight, slant and colours; the text escaped so that every
// character prints as itself. The input is declared UTF-8; a document with characters beyond
// the Latin ones is set inside the CJK package's UTF-8 environment, whose fonts hold Greek,
// Cyrillic and Chinese text, so that it still compiles with pdflatex.
#include <cstdio>

#include "srcedit/exportwriter.h"

namespace {

// Letters "a" to "x" for the digits of n in base 24, least significant first.
std::string StyleName(int n) {
  std::string name;
  do {
    name += static_cast<char>('a' + n % 24);
    n /= 24;
  } while (n > 0);
  return name;
}

// A "#RRGGBB" colour as three fractions to one decimal.
std::string ColourFractions(const std::string& colour) {
  unsigned rgb[3] = {};
  sscanf(colour.c_str(), "#%2x%2x%2x", &rgb[0], &rgb[1], &rgb[2]);
  std::string text;
  for (int k = 0; k < 3; ++k) {
    const int v = static_cast<int>(rgb[k] / 256.0 * 10 + 0.5);
    char part[16];
    snprintf(part, sizeof part, "%s%d.%d", k ? ", " : "", v / 10, v % 10);
    text += part;
  }
  return text;
}

// A character that is neither a blank nor a line end nor a tab.
void AppendLatexChar(std::string& out, unsigned code) {
  switch (code) {
    case '#':
    case '$':
    case '%':
    case '&':
    case '_':
    case '{':
    case '}':
      out += '\\';
      out += static_cast<char>(code);
      return;
    case '~': out += "{\\textasciitilde}"; return;
    case '^': out += "{\\textasciicircum}"; return;
    case '<':
    case '>':
    case '@':
      out += '$';
      out += static_cast<char>(code);
      out += '$';
      return;
    case '\\': out += "{\\textbackslash}"; return;
    // The typewriter font's quotes would print curled, and two or three hyphens would join.
    case '\'': out += "{\\textquotesingle}"; return;
    case '`': out += "{\\textasciigrave}"; return;
    case '-': out += "{-}"; return;
    default: break;
  }
  if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
    // A control character has no glyph: it is shown as the editor shows it, in caret form.
    out += "{\\textasciicircum}";
    AppendLatexChar(out, code == 0x7F ? '?' : code < 0x20 ? code + 0x40 : code - 0x40);
    return;
  }
  SteAppendUtf8(out, code);
}

std::string LatexText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const SteUtf8Char c = SteDecodeUtf8(utf8, i);
    if (c.code == ' ')
      out += ' ';
    else
      AppendLatexChar(out, c.code < 0x20 ? ' ' : c.code);
    i += c.length;
  }
  return out;
}

// Whether the text holds characters beyond Latin-1, which the Latin fonts cannot set.
bool NeedsWideFonts(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const SteUtf8Char c = SteDecodeUtf8(utf8, i);
    if (c.code > 0xFF) return true;
    i += c.length;
  }
  return false;
}

}  // namespace

std::string SteExportLatex(const SteExportDocument& doc) {
  const int n = static_cast<int>(doc.text.size());
  bool used[STE_EXPORT_STYLE_COUNT] = {};
  for (int p = 0; p < n; ++p) used[doc.styles[p]] = true;
  used[STE_EXPORT_DEFAULT_STYLE] = true;
  const std::string path = doc.outputPath.utf8_string();
  const bool wide = NeedsWideFonts(doc.text) || NeedsWideFonts(path);

  std::string out;
  out.reserve(doc.text.size() * 2 + 4096);
  out +=
      "\\documentclass[a4paper]{article}\n"
      "\\usepackage[a4paper,margin=2cm]{geometry}\n"
      "\\usepackage[T1]{fontenc}\n"
      "\\usepackage[utf8]{inputenc}\n";
  if (wide) out += "\\usepackage{CJKutf8}\n";
  out +=
      "\\usepackage{color}\n"
      "\\usepackage{alltt}\n"
      "\\usepackage{times}\n"
      "\\setlength{\\fboxsep}{0pt}\n";
  for (int s = 0; s < STE_EXPORT_STYLE_COUNT; ++s) {
    if (!used[s]) continue;
    const ExportStyleDef& d = doc.records[s];
    out += "\\newcommand{\\scite" + StyleName(s) + "}[1]{\\noindent{\\ttfamily{";
    int braces = 3;
    if (d.italic) out += "\\textit{", ++braces;
    if (d.bold) out += "\\textbf{", ++braces;
    if (!d.fore.empty()) out += "\\textcolor[rgb]{" + ColourFractions(d.fore) + "}{", ++braces;
    // A box keeps its text on one line: only a background the white page lacks is boxed.
    if (!d.back.empty() && d.back != "#FFFFFF")
      out += "\\colorbox[rgb]{" + ColourFractions(d.back) + "}{", ++braces;
    out += "#1";
    out.append(static_cast<size_t>(braces), '}');
    out += "\n";
  }
  out += "\\begin{document}\n\n";
  if (wide) out += "\\begin{CJK}{UTF8}{gbsn}\n";
  out += "Source File: " + LatexText(path) + "\n\n\\noindent\n\\small{\n";

  int current = n > 0 ? doc.styles[0] : STE_EXPORT_DEFAULT_STYLE;
  out += "\\scite" + StyleName(current) + "{";
  int column = 0;
  for (int pos = 0; pos < n;) {
    const SteUtf8Char c = SteDecodeUtf8(doc.text, pos);
    const int style = doc.styles[pos];
    if (style != current) {
      current = style;
      out += "}\\scite" + StyleName(current) + "{";
    }
    switch (c.code) {
      case '\t': {
        const int blanks = doc.tabWidth - column % doc.tabWidth;
        char space[32];
        snprintf(space, sizeof space, "\\hspace*{%dem}", blanks);
        out += space;
        column += blanks;
        ++pos;
        break;
      }
      case '\r':
      case '\n':
        if (c.code == '\r' && pos + 1 < n && doc.text[pos + 1] == '\n') ++pos;
        ++pos;
        if (pos < n) current = doc.styles[pos];
        out += "} \\\\\n\\scite" + StyleName(current) + "{";
        column = 0;
        break;
      case ' ':
        // A lone blank as a control space: a plain one at the start of a run would be eaten by
        // the colour command before it.
        out += pos + 1 < n && doc.text[pos + 1] == ' ' ? "{\\hspace*{1em}}" : "\\ ";
        ++column;
        ++pos;
        break;
      default:
        AppendLatexChar(out, c.code);
        ++column;
        pos += c.length;
        break;
    }
  }
  out += "}\n} %end small\n\n";
  if (wide) out += "\\end{CJK}\n";
  out += "\\end{document}\n";
  return out;
}
