// Documents for the export tests.
#include "export_docs.h"

#include <wx/stc/stc.h>

namespace pvx_test {

// Builds the two kinds of document the export tests use. The plain one is assembled by hand, with
// a style array exactly as long as the text in bytes, which StyleRange then edits in place. The
// rich one is RichExportText loaded into a control by FillRichDocument, which relies on that
// text's "sN" words to give style N a run, so the two must change together.
SteExportDocument PlainExportDoc(const std::string& text) {
  SteExportDocument doc;
  doc.text = text;
  doc.styles.assign(text.size(), 0);
  for (ExportStyleDef& d : doc.records) {
    d.face = "Courier New";
    d.size = 10;
    d.fore = "#000000";
    d.back = "#FFFFFF";
  }
  doc.records[STE_EXPORT_DEFAULT_STYLE].specified = STE_EXPORT_SPEC_ALL;
  doc.tabWidth = 4;
  doc.sourcePath = "/tmp/doc.txt";
  doc.outputPath = "/tmp/doc.out";
  return doc;
}

// Offsets count bytes, so an accented letter may take two. Nothing is clamped: from must not be
// negative, nor to exceed the text's size.
void StyleRange(SteExportDocument& doc, int from, int to, int style) {
  for (int i = from; i < to; ++i) doc.styles[i] = static_cast<unsigned char>(style);
}

std::string RichExportText() {
  // Some plain letters are written as hex escapes because a hex escape swallows any hex digits
  // that follow it.
  std::string text =
      "int main(void) {\n"
      "\treturn 0;\t/* tab */\n"
      "}\n"
      "Accented: caf\xC3\xA9 na\xC3\xAFve \xC3\xBC\x62\x65r Stra\xC3\x9F\x65 "
      "\xC3\x85ngstr\xC3\xB6m\n"
      "Greek: \xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xB1 "
      "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\n"
      "CJK: \xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6\n"
      "Specials: a<b & c>d \"q\" 'a' #x $y %z ^w _u {v} ~t \\s @r (p) [o]\n";
  std::string longLine;
  // Stops at the first word that reaches 400, giving 403 characters ending in "word58 ".
  for (int i = 0; longLine.size() < 400; ++i) longLine += "word" + std::to_string(i) + " ";
  text += longLine + "\n";
  // One run of each style: 256 short words, 16 a line.
  for (int s = 0; s < 256; ++s) text += "s" + std::to_string(s) + (s % 16 == 15 ? "\n" : " ");
  text += "end\n";
  return text;
}

void FillRichDocument(wxStyledTextCtrl& ctrl) {
  ctrl.SetLexer(wxSTC_LEX_CONTAINER);
  ctrl.StyleResetDefault();
  ctrl.StyleSetForeground(wxSTC_STYLE_DEFAULT, *wxBLACK);
  ctrl.StyleSetBackground(wxSTC_STYLE_DEFAULT, *wxWHITE);
  ctrl.StyleSetSize(wxSTC_STYLE_DEFAULT, 10);
  // Copies the default style over all others, so it must follow the default's settings and precede
  // the loop.
  ctrl.StyleClearAll();
  for (int s = 0; s < 256; ++s) {
    if (s == wxSTC_STYLE_DEFAULT) continue;
    ctrl.StyleSetForeground(s, wxColour((s * 37) & 0xFF, (s * 91) & 0x7F, (s * 53) & 0xFF));
    ctrl.StyleSetBold(s, s % 3 == 0);
    ctrl.StyleSetItalic(s, s % 5 == 0);
    ctrl.StyleSetUnderline(s, s % 7 == 0);
    if (s % 11 == 0) ctrl.StyleSetFaceName(s, "DejaVu Sans Mono");
    if (s % 4 == 1) ctrl.StyleSetBackground(s, wxColour(0xF0, 0xF0 - s % 64, 0xE0));
  }
  const std::string text = RichExportText();
  ctrl.SetText(wxString::FromUTF8(text));
  // Lines of prose in styles 1-7 by turns; each "sN" word of the last lines in style N.
  const int length = ctrl.GetLength();
  ctrl.StartStyling(0);
  ctrl.SetStyling(length, 0);
  int pos = 0, turn = 0;
  while (pos < length) {
    int end = pos;
    while (end < length && ctrl.GetCharAt(end) != ' ' && ctrl.GetCharAt(end) != '\n') ++end;
    // Turns through 1 to 7; a word such as "s12" overrides this with 12.
    int style = 1 + turn++ % 7;
    const wxString word = ctrl.GetTextRange(pos, end);
    long number = 0;
    if (word.StartsWith("s") && word.Mid(1).ToLong(&number) && number < 256)
      style = static_cast<int>(number);
    if (end > pos) {
      ctrl.StartStyling(pos);
      ctrl.SetStyling(end - pos, style);
    }
    // Steps over one separator. Two in a row give an empty word, which is not styled but still
    // uses a turn.
    pos = end + 1;
  }
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') out += c;
  return out;
}

}  // namespace pvx_test
