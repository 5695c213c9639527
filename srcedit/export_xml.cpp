// The XML writer: the document as lines of runs, each run naming its control style, with blanks
// counted and the four characters that matter to the format written as elements of their own.
// A control character, which XML 1.0 cannot hold even as a reference, is written as an element
// carrying its number, so nothing of the text is lost and the file stays well-formed.
#include <cstdio>

#include "srcedit/exportwriter.h"

namespace {

// The namespace of this document format.
const char kNamespace[] = "urn:plenavox:srcedit:export:1.0";

std::string AttributeText(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const SteUtf8Char c = SteDecodeUtf8(utf8, i);
    switch (c.code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (c.code < 0x20 || c.code == 0xFFFE || c.code == 0xFFFF) {
          out += "&#xFFFD;";
        } else {
          SteAppendUtf8(out, c.code);
        }
        break;
    }
    i += c.length;
  }
  return out;
}

}  // namespace

std::string SteExportXml(const SteExportDocument& doc) {
  std::string out;
  out.reserve(doc.text.size() * 2 + 1024);
  out += "<?xml version='1.0' encoding='utf-8'?>\n";
  out += std::string("<document xmlns='") + kNamespace + "' filename='" +
         AttributeText(doc.outputPath.utf8_string()) + "' type='unknown' version='1.0'>\n";
  out += "<data comment='This element is reserved for future usage.'/>\n<text>\n";

  char buffer[48];
  int line = 1, blanks = 0, column = 0, emptyLines = 0;
  bool lineOpen = false, runOpen = false;
  int previous = -1;  // -1: the next character starts a run
  const int n = static_cast<int>(doc.text.size());
  const auto closeRun = [&] {
    if (runOpen) out += "</t>", runOpen = false;
  };
  for (int pos = 0; pos < n;) {
    const SteUtf8Char c = SteDecodeUtf8(doc.text, pos);
    const int style = doc.styles[pos];
    pos += c.length;
    switch (c.code) {
      case ' ':
        ++blanks;
        ++column;
        continue;
      case '\t': {
        const int step = doc.tabWidth - column % doc.tabWidth;
        blanks += step;
        column += step;
        continue;
      }
      case '\f': continue;
      case '\r':
        if (pos < n && doc.text[pos] == '\n') ++pos;
        // fall through: a line end like a line feed
      case '\n':
        closeRun();
        if (lineOpen)
          out += "</line>\n", lineOpen = false;
        else
          ++emptyLines;
        // Blanks that end a line are dropped with it.
        blanks = 0;
        ++line;
        column = 0;
        previous = -1;
        continue;
      default: break;
    }
    if (emptyLines > 0) out += "<line/>\n", emptyLines = 0;
    if (!lineOpen) {
      snprintf(buffer, sizeof buffer, "<line n='%d'>", line);
      out += buffer;
      lineOpen = true;
    }
    const bool newRun = style != previous;
    if (newRun) closeRun();
    if (blanks == 1) {
      out += "<s/>";
    } else if (blanks > 1) {
      snprintf(buffer, sizeof buffer, "<s n='%d'/>", blanks);
      out += buffer;
    }
    blanks = 0;
    if (newRun) {
      snprintf(buffer, sizeof buffer, "<t n='%d'>", style);
      out += buffer;
      runOpen = true;
      previous = style;
    }
    switch (c.code) {
      case '#': out += "<h/>"; break;
      case '&': out += "<a/>"; break;
      case '<': out += "<l/>"; break;
      case '>': out += "<g/>"; break;
      default:
        if (c.code < 0x20 || c.code == 0xFFFE || c.code == 0xFFFF) {
          snprintf(buffer, sizeof buffer, "<c n='%u'/>", c.code);
          out += buffer;
        } else {
          SteAppendUtf8(out, c.code);
        }
        break;
    }
    ++column;
  }
  closeRun();
  if (lineOpen) out += "</line>\n";
  out += "</text>\n</document>\n";
  return out;
}
