// The PDF writer: a small PDF 1.3 file of its own making with the four standard Courier fonts,
// one content stream of text operators a page, the page objects, the page tree, the catalogue,
// the cross-reference table and the trailer. Courier is the family chosen because its glyphs all
// have one width that the writer knows, so a line longer than the page is wrapped at the right
// margin instead of running off the paper. The fonts' encoding is WinAnsiEncoding: the text is
// converted to it, and a character it cannot hold is written as '?' and counted.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "srcedit/exportwriter.h"

namespace {

struct PdfFontFamily {
  // The position is StyleEntry::font, bold adding 1 and oblique 2; the resource name is that plus
  // one, so bold oblique is index 3 and F4.
  const char* fonts[4];  // regular, bold, oblique, bold oblique
  int ascent, descent;   // thousandths of the font size
  int width;             // every glyph's advance, thousandths of the font size
};
const PdfFontFamily kCourier = {
    {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}, 629, 157, 600};

// WinAnsiEncoding's bytes 0x80-0x9F (0: none); 0xA0-0xFF are Latin-1's.
const unsigned short kWinAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a character in WinAnsiEncoding; 0 when it has none.
unsigned char ToWinAnsi(unsigned code) {
  // ASCII and the upper Latin-1 range keep their value. Others are searched in the table: 0x201C
  // sits at index 19 and becomes 0x93. Control characters, 0x7F and 0x80-0x9F fall through to 0.
  if (code >= 0x20 && code < 0x7F) return static_cast<unsigned char>(code);
  if (code >= 0xA0 && code <= 0xFF) return static_cast<unsigned char>(code);
  for (int i = 0; i < 32; ++i)
    if (kWinAnsiHigh[i] != 0 && kWinAnsiHigh[i] == code)
      return static_cast<unsigned char>(0x80 + i);
  return 0;
}

// The attribute lets the compiler check the arguments against the format. It needs this separate
// declaration because GCC does not accept it there on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Longer results are cut off at 255 characters, so text of open length, such as page contents
  // and the list of pages, is joined with += instead.
  char buffer[256];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Builds the file in out_ while the text is laid out. One object serves one Write, as pages,
// offsets and output are not reset. The document is held by reference and must outlive it.
class PdfWriter {
 public:
  PdfWriter(const SteExportDocument& doc, SteExportNotes* notes) : doc_(doc), notes_(notes) {}
  std::string Write();

 private:
  struct StyleEntry {
    std::string colour;  // "r g b "
    int font = 0;        // 1 bold, 2 italic, 3 both
    bool hasColour = false;
  };

  void BuildStyles();
  std::string StyleCommand(int style, bool forced) const;
  void BeginObject() {
    // The offset is taken before the header line is added, and the new count is the object's
    // number: the first call writes "1 0 obj".
    offsets_.push_back(out_.size());
    out_ += Format("%d 0 obj\n", static_cast<int>(offsets_.size()));
  }
  void Object(const std::string& body) {
    BeginObject();
    out_ += body;
    out_ += "endobj\n";
  }
  void StartPage();
  void EndPage();
  void Flush();
  void NewLine();
  void AddChar(unsigned char byte, int style);

  const SteExportDocument& doc_;
  SteExportNotes* notes_;
  std::string out_;
  std::vector<size_t> offsets_;  // where each object's line begins, object 1 first

  const PdfFontFamily& family_ = kCourier;
  int pageWidth_ = 595, pageHeight_ = 842;
  int left_ = 72, right_ = 72, top_ = 72, lower_ = 72;
  int fontSize_ = 10;
  double leading_ = 12;
  StyleEntry styles_[STE_EXPORT_STYLE_COUNT];

  double x_ = 0, y_ = 0;
  int pages_ = 0;
  bool pageOpen_ = false, firstLine_ = false;
  int current_ = STE_EXPORT_DEFAULT_STYLE, previous_ = STE_EXPORT_DEFAULT_STYLE;
  std::string content_;
  // segment_ is shown text not yet in content_, already escaped; pending_ holds the font and
  // colour commands that belong before it.
  std::string segment_, pending_;
  bool allBlanks_ = true;
};

void PdfWriter::BuildStyles() {
  for (int s = 0; s < STE_EXPORT_STYLE_COUNT; ++s) {
    const ExportStyleDef& d = doc_.records[s];
    if (d.specified == 0) continue;
    StyleEntry& e = styles_[s];
    e.font = (d.bold ? 1 : 0) + (d.italic ? 2 : 0);
    unsigned rgb[3] = {};
    sscanf(d.fore.c_str(), "#%2x%2x%2x", &rgb[0], &rgb[1], &rgb[2]);
    for (unsigned c : rgb) {
      // Integer rounding to thousandths: 128 gives 128127 / 255 = 502, written "0.502"; 255 gives
      // 1000 and is written "1". No floating point is printed, so the locale cannot put a comma in
      // the file.
      const int v = static_cast<int>(c) * 1000 + 127;
      const int q = v / 255;
      e.colour += q == 0 || q == 1000 ? Format("%d ", v / 255000) : Format("0.%03d ", q);
    }
    e.hasColour = true;
    // The size comes from the default style alone and holds for the whole document, which keeps
    // lines and glyph widths even.
    if (s == STE_EXPORT_DEFAULT_STYLE) fontSize_ = d.size < 1 ? 10 : d.size;
  }
  // A second pass, because the default style's colour may be filled in after styles with lower
  // numbers.
  for (StyleEntry& e : styles_)
    if (!e.hasColour) e.colour = styles_[STE_EXPORT_DEFAULT_STYLE].colour;
}

std::string PdfWriter::StyleCommand(int style, bool forced) const {
  const StyleEntry& next = styles_[style];
  const StyleEntry& now = styles_[current_];
  std::string command;
  // Forced at the start of a page, because each page's content stream begins without a font and
  // with the default colour.
  if (forced || next.font != now.font) command += Format("/F%d %d Tf ", next.font + 1, fontSize_);
  if (forced || next.colour != now.colour) command += next.colour + "rg ";
  return command;
}

void PdfWriter::StartPage() {
  ++pages_;
  pageOpen_ = true;
  firstLine_ = true;
  // The baseline of the first line, lowered by the ascent so that the glyphs stay below the top
  // margin: 842 - 72 - 6.29 = 763.71 at size 10.
  y_ = pageHeight_ - top_ - family_.ascent * fontSize_ / 1000.0;
  content_ = Format("BT 1 0 0 1 %d %d Tm\n", left_, static_cast<int>(y_));
  content_ += StyleCommand(current_, true);
  x_ = left_;
  segment_.clear();
  pending_.clear();
  allBlanks_ = true;
}

void PdfWriter::Flush() {
  if (segment_.empty()) return;
  if (allBlanks_)
    current_ = previous_;
  else
    content_ += pending_;
  content_ += "(" + segment_ + ")Tj\n";
  segment_.clear();
  pending_.clear();
  allBlanks_ = true;
}

void PdfWriter::EndPage() {
  pageOpen_ = false;
  // The last segment has to reach content_ before its length is measured.
  Flush();
  BeginObject();
  // The 2 extra bytes are the "ET" written after content_; the line end that follows it is not
  // counted.
  out_ += Format("<</Length %d>>\nstream\n", static_cast<int>(content_.size() + 2));
  out_ += content_;
  out_ += "ET\nendstream\nendobj\n";
}

void PdfWriter::NewLine() {
  if (!pageOpen_) StartPage();
  x_ = left_;
  Flush();
  y_ -= leading_;
  // Breaks the page when the descenders would enter the lower margin. At size 10 the limit is
  // 73.57, so with steps of 12 from 763.71 a page holds 58 lines.
  if (y_ < family_.descent * fontSize_ / 1000.0 + lower_) {
    EndPage();
    StartPage();
    return;
  }
  // TD moves down and also sets the leading that T* then reuses, so it is needed once a page. A
  // leading of 12 is written "0 -12.0 TD".
  if (firstLine_) {
    const int tenths = static_cast<int>(leading_ * 10 + 0.5);
    content_ += Format("0 -%d.%d TD\n", tenths / 10, tenths % 10);
    firstLine_ = false;
  } else {
    content_ += "T*\n";
  }
}

void PdfWriter::AddChar(unsigned char byte, int style) {
  if (!pageOpen_) StartPage();
  const double advance = fontSize_ * family_.width / 1000.0;
  x_ += advance;
  // At size 10 a glyph takes 6 points, so 75 fit between 72 and 523 and the 76th wraps. NewLine
  // resets x_, so the advance is added again for the character now starting the line.
  if (x_ > pageWidth_ - right_) {
    NewLine();
    x_ += advance;
  }
  if (style != current_) {
    Flush();
    pending_ = StyleCommand(style, false);
    previous_ = current_;
    current_ = style;
  }
  // Parentheses and backslashes delimit or escape in a PDF string and need a backslash before
  // them.
  if (byte == '(' || byte == ')' || byte == '\\') segment_ += '\\';
  segment_ += static_cast<char>(byte);
  if (byte != ' ') allBlanks_ = false;
}

std::string PdfWriter::Write() {
  BuildStyles();
  leading_ = fontSize_ * 1.2;
  // Keeps room for at least one glyph between the margins even at a huge font size, since an
  // advance is half the leading.
  pageWidth_ = std::max(pageWidth_, static_cast<int>(left_ + right_ + leading_));
  pageHeight_ = std::max(pageHeight_, static_cast<int>(top_ + lower_ + leading_));
  out_ = "%PDF-1.3\n%\xC8\xAC\xCF\xA2\n";
  // The fonts must be objects 1 to 4, as the resources name them by number and the page contents
  // are counted from 5.
  for (int f = 0; f < 4; ++f)
    Object(Format("<</Type/Font/Subtype/Type1/Name/F%d/BaseFont/%s/Encoding/WinAnsiEncoding>>\n",
                  f + 1, family_.fonts[f]));

  const std::string& text = doc_.text;
  const int tabWidth = doc_.tabWidth < 1 ? 8 : doc_.tabWidth;
  int column = 0;
  for (size_t pos = 0; pos < text.size();) {
    const SteUtf8Char c = SteDecodeUtf8(text, pos);
    const int style = doc_.styles[pos];
    pos += c.length;
    if (c.code == '\t') {
      // With a tab width of 8, a tab at column 3 gives 5 blanks. column counts along the source
      // line and is not reset by wrapping.
      const int blanks = tabWidth - column % tabWidth;
      for (int k = 0; k < blanks; ++k) AddChar(' ', style);
      column += blanks;
    } else if (c.code == '\r' || c.code == '\n') {
      if (c.code == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
      NewLine();
      column = 0;
    } else {
      unsigned char byte = ToWinAnsi(c.code);
      if (byte == 0) {
        byte = '?';
        if (notes_) ++notes_->replaced;
      }
      AddChar(byte, style);
      ++column;
    }
  }
  // An empty document still gets one blank page.
  if (text.empty()) NewLine();
  if (pageOpen_) EndPage();

  // The numbers are worked out ahead, as pages refer to the tree written after them. With 3 pages:
  // contents 5-7, resources 8, pages 9-11, tree 12, catalogue 13. Changing the order of writing
  // breaks these references.
  const int resources = static_cast<int>(offsets_.size()) + 1;
  Object("<</ProcSet[/PDF/Text]\n/Font<</F1 1 0 R/F2 2 0 R/F3 3 0 R/F4 4 0 R>> >>\n");
  const int firstPage = resources + 1;
  const int tree = firstPage + pages_;
  for (int i = 0; i < pages_; ++i)
    Object(
        Format("<</Type/Page/Parent %d 0 R\n/MediaBox[ 0 0 %d %d]\n/Contents %d 0 R\n"
               "/Resources %d 0 R\n>>\n",
               tree, pageWidth_, pageHeight_, 5 + i, resources));
  std::string kids = "<</Type/Pages/Kids[\n";
  for (int i = 0; i < pages_; ++i) kids += Format("%d 0 R\n", firstPage + i);
  kids += Format("]/Count %d\n>>\n", pages_);
  Object(kids);
  Object(Format("<</Type/Catalog/Pages %d 0 R >>\n", tree));
  const int catalogue = static_cast<int>(offsets_.size());

  const size_t xref = out_.size();
  out_ += Format("xref\n0 %d\n0000000000 65535 f \n", static_cast<int>(offsets_.size()) + 1);
  // A cross-reference entry must be exactly 20 bytes, so the blank before the line end is needed.
  for (size_t offset : offsets_) out_ += Format("%010ld 00000 n \n", static_cast<long>(offset));
  out_ += Format("trailer\n<< /Size %d /Root %d 0 R\n>>\nstartxref\n%ld\n%%%%EOF\n",
                 static_cast<int>(offsets_.size()) + 1, catalogue, static_cast<long>(xref));
  return out_;
}

}  // namespace

std::string SteExportPdf(const SteExportDocument& doc, SteExportNotes* notes) {
  // Clears counts left from an earlier export, so the caller sees those of this one.
  if (notes) *notes = SteExportNotes();
  return PdfWriter(doc, notes).Write();
}
