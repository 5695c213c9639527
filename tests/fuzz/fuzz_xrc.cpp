// The XRC resource reader on hostile bytes: every resource range lies within
// the input and in order, each offered resource written as a file of its
// own reads back as that one resource, writing it back unchanged into the
// file keeps the file's resources, and the preview's reference check walks
// whatever tree came out.
#include <cstdint>

#include <wx/xml/xml.h>

#include "formats/xrcresource.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  XrcParse parse;
  if (!ParseXrcBytes(bytes, size, false, &parse)) {
    FUZZ_CHECK(!parse.error.empty());
    return 0;
  }
  size_t last = parse.contentBegin;
  FUZZ_CHECK(parse.contentBegin <= parse.contentEnd && parse.contentEnd <= size);
  for (const XrcTopLevelElement& e : parse.topLevel) {
    FUZZ_CHECK(last <= e.begin && e.begin < e.end && e.end <= parse.contentEnd);
    last = e.end;
  }
  if (!IsXrcResourceParse(&parse)) return 0;
  const std::string original(bytes, size);
  const wxArrayString names = ListPreviewableXrcNames(parse);
  for (size_t i = 0; i < names.size() && i < 4; ++i) {
    const int index = FindXrcResource(parse, names[i]);
    FUZZ_CHECK(index >= 0);
    const wxXmlNode* node = parse.document->GetRoot()->GetChildren();
    for (int k = 0; node; node = node->GetNext())
      if (node->GetType() == wxXML_ELEMENT_NODE && k++ == index) break;
    FUZZ_CHECK(node != nullptr);
    const wxString text = XrcObjectText(*node, parse.document->GetFileEncoding());
    XrcParse alone;
    // expat's table of name characters for ISO-8859-1 is wider than the
    // one it uses for Unicode input (it takes U+00B5 as a name), so only a
    // file in a Unicode encoding must give a text that reads back.
    const bool unicode = parse.bytes.name.StartsWith("UTF-");
    const bool readsBack = ParseXrcText(text, &alone);
    FUZZ_CHECK(readsBack || !unicode);
    if (!readsBack) continue;
    FUZZ_CHECK(alone.topLevel.size() == 1 && alone.topLevel[0].name == names[i]);
    std::string result;
    size_t end = 0;
    wxString error;
    if (SpliceXrcResource(original, parse.topLevel[size_t(index)], text, text, &result, &end,
                          &error)) {
      XrcParse again;
      FUZZ_CHECK(ParseXrcBytes(result.data(), result.size(), false, &again));
      FUZZ_CHECK(again.topLevel.size() == parse.topLevel.size());
      FUZZ_CHECK(end <= result.size());
    } else {
      FUZZ_CHECK(!error.empty());
    }
  }
  ConfineXrcFileReferences(parse.document->GetRoot(), wxString());
  DropXrcObjectReferences(parse.document->GetRoot());
  FUZZ_CHECK(DropXrcObjectReferences(parse.document->GetRoot()) == 0);
  return 0;
}
