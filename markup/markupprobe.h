// What the markup kinds' probes share while the router asks about one file:
// whether it is text, its bytes (read once) and their XML parse (made once).
// The XRC, XML and HTML kinds each ask for it; a new file starts over.
#pragma once

#include <memory>

#include <wx/buffer.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "formats/xmlparse.h"

class wxInputStream;

// The largest file the markup viewers load (the text viewer shows larger
// ones).
constexpr size_t kMarkupMaxBytes = size_t(512) << 20;

struct MarkupProbe {
  wxString key;
  // The router's text test: the first bytes are text.
  bool isText = false;
  // The whole file was read into bytes (false: unreadable or too large).
  bool read = false;
  wxMemoryBuffer bytes;
  // The XML parse of the bytes, made when first asked; null when the bytes
  // are not well-formed (the reason is in xmlResult).
  const wxXmlDocument* GetXmlDocument();
  // The parse handed over (the XML model keeps it); later askers get null.
  std::unique_ptr<wxXmlDocument> TakeXmlDocument();
  XmlParseResult xmlResult;

 private:
  bool m_parsed = false;
  std::unique_ptr<wxXmlDocument> m_document;
};

// The file's identity for the probe: its path, the stream and its facts.
wxString MarkupProbeKey(const wxString& path, wxInputStream& stream);
// The probe of the file, made when the key is new; the stream is rewound to
// its start afterwards.
MarkupProbe* GetMarkupProbe(const wxString& path, wxInputStream& stream);
// Drops the bytes once a viewer was opened.
void ForgetMarkupProbe();
