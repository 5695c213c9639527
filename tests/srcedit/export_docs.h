// Documents for the export tests: a snapshot made by hand (text, one style a byte, plain style
// records) for the writers' exact output, and the rich document every format's peer reads back.
#pragma once

#include <string>
#include <vector>

#include "srcedit/exportwriter.h"

class wxStyledTextCtrl;

namespace pvx_test {

// Every style black on white, 10 points, the default face, with nothing of its own (the
// default style has everything); the text in style 0 unless styled.
SteExportDocument PlainExportDoc(const std::string& text);
// Gives the bytes [from, to) the style.
void StyleRange(SteExportDocument& doc, int from, int to, int style);

// The text of the rich document: ASCII, accented Latin, Greek and CJK text, tabs, a line of 400
// characters and one run of every style, in a fixed pattern.
std::string RichExportText();
// Fills the control with the rich text and gives its runs every style 0-255, each style its own
// colour, and bold, italic, underline, face and background by turns; no lexer restyles it.
void FillRichDocument(wxStyledTextCtrl& ctrl);

// The text without any white space, for comparing what a reader extracted.
std::string WithoutBlanks(const std::string& text);

}  // namespace pvx_test
