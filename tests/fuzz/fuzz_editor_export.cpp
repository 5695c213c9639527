// The editor's export writers on hostile document text: any bytes (not only UTF-8) with any
// style on each. Every writer ends; the markup formats hold only characters their readers
// accept (UTF-8, no control character but tab, line feed and carriage return), and the PDF's
// cross-reference table points at each of its objects.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "srcedit/exportwriter.h"

namespace {

// Valid UTF-8 without the control characters that XML 1.0 forbids.
bool IsCleanMarkup(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const SteUtf8Char c = SteDecodeUtf8(text, i);
    if (c.code == 0xFFFD && c.length == 1) return false;  // not UTF-8
    if (c.code < 0x20 && c.code != '\t' && c.code != '\n' && c.code != '\r') return false;
    if (c.code == 0xFFFE || c.code == 0xFFFF) return false;
    i += c.length;
  }
  return true;
}

void CheckPdf(const std::string& pdf) {
  const size_t xref = pdf.rfind("\nxref\n");
  FUZZ_CHECK(xref != std::string::npos);
  int first = 0, count = 0;
  FUZZ_CHECK(sscanf(pdf.c_str() + xref + 6, "%d %d", &first, &count) == 2);
  size_t at = pdf.find("65535 f \n", xref);
  FUZZ_CHECK(at != std::string::npos);
  at += 9;
  for (int object = 1; object < count; ++object, at += 20) {
    const long offset = strtol(pdf.c_str() + at, nullptr, 10);
    const std::string head = std::to_string(object) + " 0 obj\n";
    FUZZ_CHECK(pdf.compare(static_cast<size_t>(offset), head.size(), head) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t half = size / 2;
  SteExportDocument doc;
  doc.text.assign(reinterpret_cast<const char*>(data), half);
  doc.styles.assign(data + half, data + 2 * half);
  for (int s = 0; s < STE_EXPORT_STYLE_COUNT; ++s) {
    ExportStyleDef& d = doc.records[s];
    d.face = s % 3 ? "" : "Mono {\\}";
    d.size = s % 5;
    char colour[8];
    snprintf(colour, sizeof colour, "#%02X%02X%02X", s, 255 - s, (s * 7) & 0xFF);
    d.fore = colour;
    d.back = s % 2 ? "#FFFFFF" : colour;
    d.bold = s & 1;
    d.italic = s & 2;
    d.underline = s & 4;
    d.specified = s % 4 ? STE_EXPORT_SPEC_ALL : 0;
  }
  doc.tabWidth = 1 + data[0] % 8;
  doc.useTabs = data[0] & 0x80;
  doc.sourcePath = "/tmp/a<b>&'\"\x01.c";
  doc.outputPath = wxString::FromUTF8("/tmp/\xCE\xB1 & <x>.out");

  FUZZ_CHECK(IsCleanMarkup(SteExportHtmlPage(doc, 0, -1)));
  FUZZ_CHECK(IsCleanMarkup(SteExportHtmlCss(doc)));
  FUZZ_CHECK(IsCleanMarkup(SteExportXml(doc)));
  const int from = static_cast<int>(data[1] % (half + 1));
  SteExportHtmlPage(doc, from, static_cast<int>(half));
  SteExportRtf(doc, from, -1);
  SteExportLatex(doc);
  SteExportNotes notes;
  CheckPdf(SteExportPdf(doc, &notes));
  return 0;
}
