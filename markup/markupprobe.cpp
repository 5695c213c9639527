/*
 * Reads a file's bytes once and keeps the result in a single shared slot, so that several viewer
 * kinds can examine the same file in turn. GetMarkupProbe reuses the slot while the key matches
 * and refills it otherwise, which ends the life of the probe it returned before. XML parsing waits
 * until a caller asks for the document.
 */
#include "markup/markupprobe.h"

#include <wx/stream.h>

#include "filesystem/sh_checksum.h"
#include "filesystem/vfs_wxstream.h"
#include "helpers/streamadaptor.h"
#include "markup/xmlmodel.h"

namespace {

std::unique_ptr<MarkupProbe>& CurrentProbe() {
  static std::unique_ptr<MarkupProbe> probe;
  return probe;
}

void Rewind(wxInputStream& stream) {
  stream.Reset();
  stream.SeekI(0);
}

}  // namespace

const wxXmlDocument* MarkupProbe::GetXmlDocument() {
  if (!m_parsed) {
    // Set before parsing, so a failed parse is not repeated, and after TakeXmlDocument the answer
    // is null, not a second parse.
    m_parsed = true;
    if (read) {
      auto document = std::make_unique<wxXmlDocument>();
      if (ParseXmlBytes(bytes.GetData(), bytes.GetDataLen(), *document, &xmlResult))
        m_document = std::move(document);
    }
  }
  return m_document.get();
}

std::unique_ptr<wxXmlDocument> MarkupProbe::TakeXmlDocument() {
  GetXmlDocument();
  return std::move(m_document);
}

wxString MarkupProbeKey(const wxString& path, wxInputStream& stream) {
  wxString key = wxString::Format("%p|%lld|", static_cast<void*>(&stream),
                                  static_cast<long long>(stream.GetLength()));
  if (auto* z = dynamic_cast<wxInputStreamZ*>(&stream)) key << static_cast<long long>(z->modified);
  return key + "|" + path;
}

MarkupProbe* GetMarkupProbe(const wxString& path, wxInputStream& stream) {
  const wxString key = MarkupProbeKey(path, stream);
  std::unique_ptr<MarkupProbe>& probe = CurrentProbe();
  if (probe && probe->key == key) return probe.get();
  probe = std::make_unique<MarkupProbe>();
  probe->key = key;
  Rewind(stream);
  // An empty stream counts as text without the content test.
  if (stream.GetLength() == 0) {
    probe->isText = true;
  } else {
    vfs_io_callbacks table{};
    FillInputStreamIoCallbacks(&table);
    probe->isText = sh_stream_is_text(&stream, &table, true);
  }
  if (probe->isText) probe->read = ReadWholeStream(stream, probe->bytes, kMarkupMaxBytes);
  // Leaves the stream at its start for whoever reads it next.
  Rewind(stream);
  return probe.get();
}

void ForgetMarkupProbe() { CurrentProbe().reset(); }
