// Text readers and writers over the toolkit's byte streams, whole-stream
// reading, memory streams and re-indenting XML.
#pragma once

#include <cstdarg>

#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/string.h>
#include <wx/txtstrm.h>

class wxInputStream;
class wxOutputStream;
class wxMemoryInputStream;
class wxMemoryOutputStream;

// A text writer for exporters: UTF-8 without a mark, native line ends, and
// PrintLine, which puts Indent in front of every line it writes.
class wxTextOutputStreamEx : public wxTextOutputStream {
 public:
  explicit wxTextOutputStreamEx(wxOutputStream& stream);
  ~wxTextOutputStreamEx() override;

  // Formats by the toolkit's printf rules (wxString arguments included) and
  // writes Indent + the text + "\n"; returns that line's length in
  // characters, indentation and line end counted.
  template <typename... Args>
  size_t PrintLine(const wxFormatString& format, Args... args) {
    return PutLine(Indent + wxString::Format(format, args...) + "\n");
  }
  size_t PrintLineV(const wxString& format, va_list args);

  wxString Indent;

 protected:
  // Every line of PrintLine and PrintLineV ends here, complete with its
  // indentation and line end; a writer into another target overrides it.
  virtual size_t PutLine(const wxString& line);
};

// Text readers and writers in the system code page; none when the stream is
// not usable. The caller owns the result.
wxTextInputStream* MakeTextInputStream(wxInputStream& stream);
wxTextOutputStream* MakeTextOutputStream(wxOutputStream& stream);

// Appends every line to the list (not cleared first). A text that ends with
// a line end gives an empty last line, so joining the lines with "\n" gives
// the text back. Always true.
bool ReadAllLines(wxTextInputStream& text, wxArrayString& lines);

// Reads the rest of the stream into the buffer, followed by a zero byte, and
// returns the bytes read. A stream of unknown size is read in chunks to its
// end. When memory runs out the buffer keeps its old content and 0 is
// returned; a read error stops the reading (the stream's GetLastError says
// so) and the bytes read until then are kept.
size_t ReadStreamToBuffer(wxInputStream& stream, wxCharBuffer& buffer);

// A memory input stream over the bytes; with own set the stream frees them
// (they must come from malloc).
wxMemoryInputStream* NewMemoryInputStream(void* data, size_t size, bool own);
// A memory input stream over a copy of everything written to out; the
// stream frees the copy whatever own says.
wxMemoryInputStream* CopyToMemoryInputStream(const wxMemoryOutputStream& out, bool own);

// Loads the stream from its start as an XML document and gives it back
// re-indented (one blank per level) in a new memory stream. False, out
// untouched, when the text is not well-formed. Nothing is logged.
bool ReformatXmlStream(wxInputStream& in, wxInputStream*& out);
