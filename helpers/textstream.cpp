#include "helpers/textstream.h"

#include <cstdlib>
#include <cstring>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace {

// A memory input stream that frees the bytes it reads (malloc'd) at the end.
class OwningMemoryInputStream : public wxMemoryInputStream {
 public:
  OwningMemoryInputStream(void* data, size_t size)
      : wxMemoryInputStream(data, size), m_data(data) {}
  ~OwningMemoryInputStream() override { free(m_data); }

 private:
  void* m_data;
};

// Chunk size for streams that cannot tell their size.
constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

wxTextOutputStreamEx::wxTextOutputStreamEx(wxOutputStream& stream)
    : wxTextOutputStream(stream, wxEOL_NATIVE, wxConvUTF8) {}

wxTextOutputStreamEx::~wxTextOutputStreamEx() = default;

size_t wxTextOutputStreamEx::PrintLineV(const wxString& format, va_list args) {
  return PutLine(Indent + wxString::FormatV(format, args) + "\n");
}

size_t wxTextOutputStreamEx::PutLine(const wxString& line) {
  WriteString(line);
  return line.length();
}

wxTextInputStream* MakeTextInputStream(wxInputStream& stream) {
  if (!stream.IsOk()) return nullptr;
  return new wxTextInputStream(stream, " \t", *wxConvCurrent);
}

wxTextOutputStream* MakeTextOutputStream(wxOutputStream& stream) {
  if (!stream.IsOk()) return nullptr;
  return new wxTextOutputStream(stream, wxEOL_NATIVE, *wxConvCurrent);
}

bool ReadAllLines(wxTextInputStream& text, wxArrayString& lines) {
  const wxInputStream& stream = text.GetInputStream();
  if (stream.Eof()) return true;
  wxFileOffset length = stream.GetLength();
  if (length != wxInvalidOffset && stream.TellI() >= length) return true;
  do {
    lines.Add(text.ReadLine());
  } while (!stream.Eof() && stream.IsOk());
  return true;
}

size_t ReadStreamToBuffer(wxInputStream& stream, wxCharBuffer& buffer) {
  wxCharBuffer bytes;
  size_t total = 0;
  wxFileOffset size = stream.GetSize();
  if (size > 0) {
    if (!bytes.extend(static_cast<size_t>(size))) return 0;
    total = stream.Read(bytes.data(), static_cast<size_t>(size)).LastRead();
  }
  // A stream of unknown size, or one that holds more than it said, is read
  // on in chunks until it reports its end or an error.
  while (stream.IsOk() && !stream.Eof()) {
    if (bytes.length() - total < kReadChunk) {
      size_t capacity = bytes.length() * 2;
      if (capacity < total + kReadChunk) capacity = total + kReadChunk;
      if (!bytes.extend(capacity)) return 0;
    }
    size_t got = stream.Read(bytes.data() + total, kReadChunk).LastRead();
    total += got;
    if (got == 0) break;
  }
  if (!bytes.data() && !bytes.extend(0)) return 0;
  bytes.shrink(total);
  buffer = bytes;
  return total;
}

wxMemoryInputStream* NewMemoryInputStream(void* data, size_t size, bool own) {
  if (own) return new OwningMemoryInputStream(data, size);
  return new wxMemoryInputStream(data, size);
}

wxMemoryInputStream* CopyToMemoryInputStream(const wxMemoryOutputStream& out, bool /*own*/) {
  // The copy is known to nobody but the new stream, so the stream always
  // frees it; a stream that did not would leak it.
  size_t size = static_cast<size_t>(out.GetLength());
  void* data = malloc(size ? size : 1);
  if (!data) return nullptr;
  out.CopyTo(data, size);
  return NewMemoryInputStream(data, size, true);
}

bool ReformatXmlStream(wxInputStream& in, wxInputStream*& out) {
  wxLogNull quiet;
  in.SeekI(0, wxFromStart);
  wxXmlDocument document;
  if (!document.Load(in, "UTF-8", wxXMLDOC_NONE)) return false;
  wxMemoryOutputStream memory;
  if (!document.Save(memory, 1)) return false;
  wxMemoryInputStream* copy = CopyToMemoryInputStream(memory, true);
  if (!copy) return false;
  out = copy;
  return true;
}
