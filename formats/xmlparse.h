// XML bytes into a toolkit XML document, read safely: no external entity
// and no external DTD is ever read (the parse reads no other file and
// contacts no host), internal entities expand only within expat's limits on
// amplification (a "billion laughs" file is refused within milliseconds),
// and elements nest at most kXmlMaxDepth deep (the toolkit frees a document
// recursively). The document has what the
// toolkit's own loader gives: elements with their attributes in file order,
// text (whitespace-only text dropped), CDATA sections, comments and
// processing instructions, and the declared version and encoding.
#pragma once

#include <cstddef>

#include <wx/string.h>

class wxXmlDocument;

constexpr int kXmlMaxDepth = 4096;

struct XmlParseResult {
  // The encoding attribute of the XML declaration; "UTF-8" when the file
  // has no declaration or the declaration names none.
  wxString encoding;
  bool hasDeclaration = false;
  // Why the bytes were refused, with the line it happened on (1-based).
  wxString error;
  unsigned long line = 0;
};

// Parses the bytes (a byte-order mark is honoured). Encodings: UTF-8,
// UTF-16 in either order, ISO-8859-1 and US-ASCII natively, any single-byte
// encoding iconv knows by its name. False, with the reason in result, when
// the bytes are not a well-formed document; the document is then emptied.
bool ParseXmlBytes(const void* bytes, size_t size, wxXmlDocument& document,
                   XmlParseResult* result = nullptr);
