// The XML viewer's model: the parsed document with the file's declared
// encoding and byte-order mark, so that the source is decoded the way the
// file says and saved back the same way, byte for byte.
#pragma once

#include <memory>
#include <vector>

#include <wx/object.h>
#include <wx/xml/xml.h>

#include "formats/xmlparse.h"
#include "markup/mvc.h"

class XmlModel : public wxObject, public TextModel {
 public:
  XmlModel();
  ~XmlModel() override;

  // The document the router's probe parsed and the file's bytes: the text is
  // decoded after the mark with the declared encoding. False (nothing
  // changed, the document stays the caller's) when the bytes cannot be
  // decoded in it.
  bool SetFromDocument(std::unique_ptr<wxXmlDocument>& document, const XmlParseResult& parsed,
                       const void* bytes, size_t size);
  // Reads the whole stream, parses and decodes it.
  bool Load(const wxString& fileName, wxInputStream& stream) override;
  // Parses the text as the file would hold it (its encoding and mark); the
  // model keeps its text and document when it does not parse. A text that
  // now declares another encoding the program can write is saved in that
  // one from then on, so that the file never says one encoding and holds
  // another.
  bool SetText(const wxString& text) override;
  wxString GetEncoding() const override { return m_encoding; }
  int GetBOMKind() const override { return m_bom; }
  bool HasBOM() const { return m_bom > 0; }

  wxXmlDocument* GetDocument() const { return m_document.get(); }
  // Where each of the document's elements lies in the text, numbered in
  // document order, as offsets into the text's UTF-8 form: the source
  // editor's positions.
  const std::vector<XmlElementSpan>& GetElementSpans() const { return m_spans; }
  // Why the last text was refused, and on which line (0 when it parsed).
  const wxString& GetLastError() const { return m_lastError; }
  unsigned long GetLastErrorLine() const { return m_lastErrorLine; }

 private:
  // The parse's places in editor positions: the same when the parsed bytes
  // were the text's UTF-8 (after a mark of markLength bytes), a parse of
  // the text's UTF-8 otherwise.
  void TakeSpans(const std::vector<XmlElementSpan>& parsed, bool utf8Bytes, size_t markLength);

  std::unique_ptr<wxXmlDocument> m_document;
  std::vector<XmlElementSpan> m_spans;
  wxString m_encoding;
  int m_bom = 0;
  wxString m_lastError;
  unsigned long m_lastErrorLine = 0;
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(XmlModel);
};

// Reads a whole stream from its start; false on a read error or when more
// than `limit` bytes arrive.
bool ReadWholeStream(wxInputStream& stream, wxMemoryBuffer& bytes, size_t limit = size_t(-1));
