// The XML reader on hostile bytes: a document it accepts has a root element,
// nests no deeper than its limit, links every node to its parent, holds
// only names that are not empty, and the declared encoding is named; a
// refused one says why and leaves the document empty. The elements' places
// lie in the input, in document order, inside their parents, one for each
// element of the document, and the parse without a document notes the same.
#include <wx/xml/xml.h>

#include <vector>

#include "formats/xmlparse.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wxXmlDocument document;
  XmlParseResult result;
  if (!ParseXmlBytes(data, size, document, &result)) {
    FUZZ_CHECK(!result.error.empty());
    FUZZ_CHECK(!document.IsOk());
    return 0;
  }
  FUZZ_CHECK(document.GetRoot() != nullptr);
  FUZZ_CHECK(!result.encoding.empty());
  const std::vector<XmlElementSpan>& spans = result.elements;
  FUZZ_CHECK(!spans.empty() && spans[0].parent == kNoXmlElement);
  for (size_t i = 0; i < spans.size(); ++i) {
    const XmlElementSpan& e = spans[i];
    FUZZ_CHECK(e.begin <= e.startEnd && e.startEnd <= e.endBegin && e.endBegin <= e.end &&
               e.end <= size);
    FUZZ_CHECK(i <= e.last && e.last < spans.size());
    if (i > 0) {
      FUZZ_CHECK(e.parent < i && spans[i - 1].begin <= e.begin);
      FUZZ_CHECK(e.last <= spans[e.parent].last);
    }
  }
  for (size_t offset : {size_t(0), size / 3, size / 2, size - 1}) {
    const uint32_t at = FindXmlElementAt(spans, offset);
    FUZZ_CHECK(at == kNoXmlElement || (spans[at].begin <= offset && offset < spans[at].end));
  }
  XmlParseResult alone;
  FUZZ_CHECK(ParseXmlSpans(data, size, &alone));
  FUZZ_CHECK(alone.elements.size() == spans.size());
  size_t elements = 0;
  std::vector<std::pair<const wxXmlNode*, int>> stack{{document.GetRoot(), 1}};
  while (!stack.empty()) {
    const wxXmlNode* node = stack.back().first;
    const int depth = stack.back().second;
    stack.pop_back();
    FUZZ_CHECK(depth <= kXmlMaxDepth);
    if (node->GetType() == wxXML_ELEMENT_NODE) {
      FUZZ_CHECK(!node->GetName().empty());
      ++elements;
    }
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
      FUZZ_CHECK(!a->GetName().empty());
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
      FUZZ_CHECK(child->GetParent() == node);
      stack.push_back({child, depth + 1});
    }
  }
  FUZZ_CHECK(elements == spans.size());
  return 0;
}
