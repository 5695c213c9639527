// The XML reader on hostile bytes: a document it accepts has a root element,
// nests no deeper than its limit, links every node to its parent, holds
// only names that are not empty, and the declared encoding is named; a
// refused one says why and leaves the document empty.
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
  std::vector<std::pair<const wxXmlNode*, int>> stack{{document.GetRoot(), 1}};
  while (!stack.empty()) {
    const wxXmlNode* node = stack.back().first;
    const int depth = stack.back().second;
    stack.pop_back();
    FUZZ_CHECK(depth <= kXmlMaxDepth);
    if (node->GetType() == wxXML_ELEMENT_NODE) FUZZ_CHECK(!node->GetName().empty());
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
      FUZZ_CHECK(!a->GetName().empty());
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
      FUZZ_CHECK(child->GetParent() == node);
      stack.push_back({child, depth + 1});
    }
  }
  return 0;
}
