// The two HTML writers: a page with FONT tags (also what "Copy as HTML" can put on the
// clipboard) and an XHTML page with a style sheet of one class a style. Both write the
// document's characters as UTF-8 and say so, so that accented, Greek or CJK text reads as it
// does in the editor.
#include <wx/filename.h>

#include <cstdio>

#include "srcedit/exportwriter.h"
#include "srcedit/sourceeditor.h"

namespace {

// A character of the text in markup: the three markup characters escaped; a control character,
// which neither HTML nor XML may hold, as the picture of that control; the characters XML
// forbids as the replacement character.
void AppendMarkupChar(std::string& out, unsigned code) {
  switch (code) {
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '&': out += "&amp;"; return;
    default: break;
  }
  if (code < 0x20 && code != '\t' && code != '\n' && code != '\r')
    code = 0x2400 + code;
  else if (code == 0x7F)
    code = 0x2421;
  else if (code == 0xFFFE || code == 0xFFFF)
    code = 0xFFFD;
  SteAppendUtf8(out, code);
}

std::string EscapedText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const SteUtf8Char c = SteDecodeUtf8(utf8, i);
    if (c.code == '"')
      out += "&quot;";
    else
      AppendMarkupChar(out, c.code);
    i += c.length;
  }
  return out;
}

// The FONT variant's elements, outermost first; a style opens each it has.
enum { LEVEL_FONT, LEVEL_BOLD, LEVEL_ITALIC, LEVEL_UNDERLINE, LEVEL_COUNT };
const char* const kOpenTags[] = {nullptr, "<B>", "<I>", "<U>"};
const char* const kCloseTags[] = {"</FONT>", "</B>", "</I>", "</U>"};

bool HasLevel(const ExportStyleDef& d, int level) {
  switch (level) {
    case LEVEL_BOLD: return d.bold;
    case LEVEL_ITALIC: return d.italic;
    case LEVEL_UNDERLINE: return d.underline;
    default: return true;
  }
}

// From style o to style n (-1: none). The elements stay properly nested: when an outer one must
// close, the inner ones close first and open again inside the new one where the new style has
// them.
void FontTransition(std::string& out, const SteExportDocument& doc, int o, int n) {
  bool open[LEVEL_COUNT] = {};
  if (o >= 0)
    for (int k = 0; k < LEVEL_COUNT; ++k) open[k] = HasLevel(doc.records[o], k);
  int firstClosed = LEVEL_COUNT;
  for (int k = 0; k < LEVEL_COUNT && firstClosed == LEVEL_COUNT; ++k) {
    if (!open[k]) continue;
    const bool keep = n >= 0 && HasLevel(doc.records[n], k) &&
                      (k != LEVEL_FONT || doc.records[n].fore == doc.records[o].fore);
    if (!keep) firstClosed = k;
  }
  for (int k = LEVEL_COUNT - 1; k >= firstClosed; --k) {
    if (!open[k]) continue;
    out += kCloseTags[k];
    open[k] = false;
  }
  if (n < 0) return;
  for (int k = 0; k < LEVEL_COUNT; ++k) {
    if (open[k] || !HasLevel(doc.records[n], k)) continue;
    if (k == LEVEL_FONT)
      out += "<FONT COLOR = \"" + doc.records[n].fore + "\">";
    else
      out += kOpenTags[k];
  }
}

}  // namespace

std::string SteExportHtmlPage(const SteExportDocument& doc, int from, int to) {
  const int length = static_cast<int>(doc.text.size());
  if (to < 0 || to > length) to = length;
  if (from < 0) from = 0;
  std::string out;
  out.reserve(static_cast<size_t>(to > from ? to - from : 0) * 3 + 512);
  out += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n";
  out += "<HTML>\n<HEAD>\n";
  out += "  <meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">\n";
  out += "  <TITLE>" + EscapedText(doc.sourcePath.utf8_string()) + "</TITLE>\n";
  out += "</HEAD>\n<BODY><TT><PRE>\n";
  int previous = -1;
  for (int p = from; p < to;) {
    const SteUtf8Char c = SteDecodeUtf8(doc.text, p);
    const int style = doc.styles[p];
    if (style != previous) {
      FontTransition(out, doc, previous, style);
      previous = style;
    }
    if (c.code == ' ') {
      out += p == 0 || doc.text[p - 1] == ' ' ? "&nbsp;" : " ";
    } else if (c.code == '\r') {
      // One line break for CR LF (the line feed follows), and one for a CR alone.
      if (!(p < to - 1 && doc.text[p + 1] == '\n')) out += '\n';
    } else {
      AppendMarkupChar(out, c.code);
    }
    p += c.length;
  }
  FontTransition(out, doc, previous, -1);
  out += "\n</PRE></TT></BODY></HTML>";
  return out;
}

std::string SteExportHtmlCss(const SteExportDocument& doc) {
  std::string out;
  out.reserve(doc.text.size() * 3 + 4096);
  out +=
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n";
  out += "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n";
  const wxString url = wxFileName::FileNameToURL(wxFileName(doc.outputPath));
  out += "<title>" + EscapedText(url.utf8_string()) + "</title>\n";
  out += "<meta name=\"Generator\" content=\"" +
         EscapedText(wxSourceEditorVersionText().utf8_string()) + "\" />\n";
  out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n";
  out += "<style type=\"text/css\">\n";
  bool skipped[STE_EXPORT_STYLE_COUNT] = {};
  char number[32];
  for (int i = 0; i < STE_EXPORT_STYLE_COUNT; ++i) {
    if (i >= 33 && i <= 39) continue;
    const ExportStyleDef& d = doc.records[i];
    if (d.specified == 0) {
      skipped[i] = true;
      continue;
    }
    snprintf(number, sizeof number, ".S%d {\n", i);
    out += i == STE_EXPORT_DEFAULT_STYLE ? "span {\n" : number;
    if (d.italic) out += "\tfont-style: italic;\n";
    if (d.bold) out += "\tfont-weight: bold;\n";
    if (!d.face.empty()) out += "\tfont-family: '" + EscapedText(d.face) + "';\n";
    out += "\tcolor: " + d.fore + ";\n";
    if (i != STE_EXPORT_DEFAULT_STYLE && (d.specified & STE_EXPORT_SPEC_BACK)) {
      out += "\tbackground: " + d.back + ";\n";
      out += "\ttext-decoration: inherit;\n";
    }
    if (d.size != 0) {
      snprintf(number, sizeof number, "\tfont-size: %dpt;\n", d.size);
      out += number;
    }
    out += "}\n";
  }
  // The rules for 33-39 are the control's own (margins, braces), never the text's.
  for (int i = 33; i <= 39; ++i) skipped[i] = true;
  out += "</style>\n</head>\n<body>\n";

  const auto openClass = [&](int style) {
    snprintf(number, sizeof number, "<span class=\"S%d\">", style);
    out += number;
  };
  const int n = static_cast<int>(doc.text.size());
  out += "<span>";
  int current = -1;
  bool open = false;
  if (n > 0) {
    current = doc.styles[0];
    if (!skipped[current]) openClass(current), open = true;
  }
  const auto isLineEnd = [&](int p) { return doc.text[p] == '\r' || doc.text[p] == '\n'; };
  int column = 0;
  for (int pos = 0; pos < n;) {
    const SteUtf8Char c = SteDecodeUtf8(doc.text, pos);
    const int style = doc.styles[pos];
    if (style != current) {
      if (open) out += "</span>", open = false;
      if (!isLineEnd(pos)) {
        if (!skipped[style]) openClass(style), open = true;
        current = style;
      }
    }
    switch (c.code) {
      case '\t': {
        const int blanks = doc.tabWidth - column % doc.tabWidth;
        for (int k = 0; k < blanks; ++k) out += k % 2 == 0 ? "&#160;" : " ";
        column += blanks;
        ++pos;
        break;
      }
      case '\r':
      case '\n':
        if (open) out += "</span>", open = false;
        if (c.code == '\r' && pos + 1 < n && doc.text[pos + 1] == '\n') ++pos;
        ++pos;
        out += "<br />\n";
        column = 0;
        if (pos < n) {
          current = doc.styles[pos];
          if (!skipped[current] && !isLineEnd(pos)) openClass(current), open = true;
        }
        break;
      case ' ': {
        int run = 0;
        while (pos + run < n && doc.text[pos + run] == ' ') ++run;
        out += column == 0 ? "&#160;" : " ";
        for (int k = 1; k < run; ++k) out += "&#160;";
        column += run;
        pos += run;
        break;
      }
      default:
        AppendMarkupChar(out, c.code);
        ++column;
        pos += c.length;
        break;
    }
  }
  if (open) out += "</span>";
  out += "</span>\n</body>\n</html>\n";
  return out;
}
