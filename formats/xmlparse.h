// XML bytes into a toolkit XML document, read safely: no external entity
// and no external DTD is ever read (the parse reads no other file and
// contacts no host), internal entities expand only within expat's limits on
// amplification (a "billion laughs" file is refused within milliseconds),
// or are refused outright when the caller says so, and elements nest no
// deeper than the caller's limit (the toolkit frees a document
// recursively). The document has what the toolkit's own loader gives:
// elements with their attributes in file order, text (whitespace-only text
// dropped), CDATA sections, comments and processing instructions, and the
// declared version and encoding. Beside it the parse notes where every
// element lies in the bytes, so that a viewer can go from an element to its
// source and back without keeping a copy of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/string.h>

class wxXmlDocument;

constexpr int kXmlMaxDepth = 4096;
constexpr uint32_t kNoXmlElement = UINT32_MAX;

// One element's place in the parsed bytes, as byte offsets from their start
// (a byte-order mark counts). An empty-element tag has no end tag: its end
// tag is the empty range at the start tag's end. Elements are numbered in
// document order (the order their start tags come in), so an element's
// descendants are the numbers after its own up to `last`.
struct XmlElementSpan {
  uint32_t begin = 0;     // the start tag's "<"
  uint32_t startEnd = 0;  // past the start tag's ">"
  uint32_t endBegin = 0;  // the end tag's "<"
  uint32_t end = 0;       // past the end tag's ">"
  uint32_t parent = kNoXmlElement;
  uint32_t last = 0;  // the last descendant's number; its own when it has none
};

struct XmlParseOptions {
  // The bytes are UTF-8 whatever the declaration says (an editor's text).
  bool forceUtf8 = false;
  // An entity declaration makes the parse fail: nothing is ever expanded.
  bool refuseEntityDeclarations = false;
  int maxDepth = kXmlMaxDepth;
};

struct XmlParseResult {
  // The encoding attribute of the XML declaration; "UTF-8" when the file
  // has no declaration or the declaration names none.
  wxString encoding;
  // The same as written, empty when the file declares none.
  wxString declaredEncoding;
  bool hasDeclaration = false;
  // Why the bytes were refused, with the line it happened on (1-based).
  wxString error;
  unsigned long line = 0;
  // Every element, in document order (the root first).
  std::vector<XmlElementSpan> elements;
};

// Parses the bytes (a byte-order mark is honoured). Encodings: UTF-8,
// UTF-16 in either order, ISO-8859-1 and US-ASCII natively, any single-byte
// encoding iconv knows by its name. False, with the reason in result, when
// the bytes are not a well-formed document; the document is then emptied.
bool ParseXmlBytes(const void* bytes, size_t size, wxXmlDocument& document,
                   XmlParseResult* result = nullptr, const XmlParseOptions& options = {});
// The same parse building no document: only the declaration and the
// elements' places.
bool ParseXmlSpans(const void* bytes, size_t size, XmlParseResult* result,
                   const XmlParseOptions& options = {});

// The number of the innermost element whose bytes [begin, end) hold the
// offset, or kNoXmlElement when none does (before or after the root).
uint32_t FindXmlElementAt(const std::vector<XmlElementSpan>& elements, size_t offset);
