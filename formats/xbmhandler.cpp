#include <algorithm>
#include <cstring>

#include <wx/filename.h>
#include <wx/stream.h>

#include "formats/imagehandlers.h"
#include "helpers/encoding.h"

wxIMPLEMENT_DYNAMIC_CLASS(CXbmHandler, wxImageHandler);

namespace {

// An X bitmap's text is small: a 16384 x 16384 bitmap is about 200 MB of
// text; nothing larger is read.
const size_t kMaxXbmBytes = 256u << 20;

// The decimal number after the last blank of a "#define name_width 8" line;
// -1 when there is none or it is out of range.
long SizeAfterLastBlank(const char* line, size_t length) {
  size_t blank = length;
  for (size_t i = length; i-- > 0;)
    if (line[i] == ' ' || line[i] == '\t') {
      blank = i;
      break;
    }
  if (blank == length) return -1;
  long value = 0;
  size_t i = blank + 1, digits = 0;
  for (; i < length && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (line[i] - '0');
    if (value > 65535) return -1;
  }
  return digits ? value : -1;
}

// A piece between commas read as the C library's "%x" reads it: blanks
// skipped, an optional 0x, then hex digits (the low byte is kept).
bool HexPiece(const char* p, const char* end, uint8_t* out) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  unsigned value = 0;
  int digits = 0;
  for (; p < end; ++p, ++digits) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    value = (value << 4 | unsigned(d)) & 0xFFu;
  }
  if (!digits) return false;
  *out = uint8_t(value);
  return true;
}

}  // namespace

bool ReadXbmImage(const uint8_t* data, size_t size, wxImage& image) {
  if (!data || size == 0) return false;
  const char* text = reinterpret_cast<const char*>(data);
  const char* end = text + size;
  long width = -1, height = -1;
  std::vector<uint8_t> bits;
  size_t want = 0, got = 0;
  int lineNumber = 0;
  // The bytes follow the array's opening brace, on its line too, as C
  // allows; the declaration before it ("char" starts like a hex number)
  // and a hot spot's defines are no bytes.
  bool inArray = false;
  for (const char* p = text; p < end && (lineNumber < 2 || got < want);) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n' && *lineEnd != 0) ++lineEnd;
    const char* next = lineEnd < end ? lineEnd + 1 : end;
    if (lineEnd == p) {
      p = next;
      continue;
    }
    ++lineNumber;
    if (lineNumber == 1 || lineNumber == 2) {
      const long value = SizeAfterLastBlank(p, size_t(lineEnd - p));
      if (value <= 0) return false;
      (lineNumber == 1 ? width : height) = value;
      if (lineNumber == 2) {
        if (!IsImageSizeAllowed(width, height)) {
          SetLastImageLoadError(ImageTooLargeText(width, height));
          return false;
        }
        want = size_t(height) * size_t((width + 7) / 8);
        // Each byte takes at least two characters of text ("0,"): a size the
        // text cannot hold is refused before the buffer is made.
        if (want > size / 2 + 1) return false;
        bits.assign(want, 0);
      }
    } else {
      const char* from = p;
      if (!inArray) {
        const char* brace = static_cast<const char*>(memchr(p, '{', size_t(lineEnd - p)));
        if (!brace) {
          p = next;
          continue;
        }
        inArray = true;
        from = brace + 1;
      }
      for (const char* piece = from; piece <= lineEnd && got < want;) {
        const char* comma = static_cast<const char*>(memchr(piece, ',', size_t(lineEnd - piece)));
        const char* pieceEnd = comma ? comma : lineEnd;
        uint8_t byte;
        if (HexPiece(piece, pieceEnd, &byte)) bits[got++] = byte;
        if (!comma) break;
        piece = comma + 1;
      }
    }
    p = next;
  }
  if (lineNumber < 2 || got != want || want == 0) return false;
  if (!image.Create(int(width), int(height), false)) return false;
  unsigned char* rgb = image.GetData();
  const size_t rowBytes = size_t((width + 7) / 8);
  for (long y = 0; y < height; ++y) {
    const uint8_t* row = &bits[size_t(y) * rowBytes];
    unsigned char* out = rgb + size_t(y) * size_t(width) * 3;
    for (long x = 0; x < width; ++x) {
      const unsigned char v = (row[x >> 3] >> (x & 7)) & 1 ? 0 : 255;
      out[0] = out[1] = out[2] = v;
      out += 3;
    }
  }
  const unsigned char r[2] = {0, 255}, g[2] = {0, 255}, b[2] = {0, 255};
  image.SetPalette(wxPalette(2, r, g, b));
  return true;
}

wxString XbmIdentifier(const wxImage& image) {
  if (!image.HasOption("FileName")) return "xbm";
  wxString name = wxFileName(image.GetOption("FileName")).GetName() + "_xbm";
  static const wxString kReplaced = " \"-=+!#%&()^,.|~;<>";
  for (wxString::iterator it = name.begin(); it != name.end(); ++it)
    if (kReplaced.find(*it) != wxString::npos) *it = '_';
  return name;
}

namespace {

bool WriteXbmText(wxOutputStream& stream, const char* text, size_t length) {
  stream.Write(text, length);
  return stream.IsOk() && stream.LastWrite() == length;
}

bool WriteFormatted(wxOutputStream& stream, const char* format, const char* name, int value) {
  char buffer[512];
  const int n = snprintf(buffer, sizeof buffer, format, name, value);
  return n >= 0 && size_t(n) < sizeof buffer && WriteXbmText(stream, buffer, size_t(n));
}

}  // namespace

bool WriteXbmImage(const wxImage& image, wxOutputStream& stream) {
  if (!image.IsOk()) return false;
  const wxString identifier = XbmIdentifier(image);
  const wxCharBuffer name = identifier.mb_str(wxMBConvOEM());
  const char* id = name.data() ? name.data() : "xbm";
  const int width = image.GetWidth(), height = image.GetHeight();
  if (!WriteFormatted(stream, "#define %s_width %d\r\n", id, width) ||
      !WriteFormatted(stream, "#define %s_height %d\r\n", id, height) ||
      // Without "const": netpbm and the X library's reader look for
      // "static unsigned char" or "static char" and refuse anything else.
      !WriteFormatted(stream, "static unsigned char %s_bits[] = {\r\n", id, 0))
    return false;
  // A two-colour picture is split by whether a channel is 0 (yellow on white
  // stays dark); any other by its weighted brightness.
  const bool twoColours = image.CountColours(2) == 2;
  const unsigned char* rgb = image.GetData();
  const size_t rowBytes = size_t(width + 7) / 8;
  const size_t total = rowBytes * size_t(height);
  size_t written = 0;
  uint8_t line[12];
  size_t inLine = 0;
  for (int y = 0; y < height; ++y) {
    for (size_t bx = 0; bx < rowBytes; ++bx) {
      uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = int(bx * 8) + bit;
        if (x >= width) break;
        const unsigned char* p = rgb + (size_t(y) * size_t(width) + size_t(x)) * 3;
        const bool light =
            twoColours ? (p[0] && p[1] && p[2]) : (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100 >= 128;
        if (!light) byte |= uint8_t(1u << bit);
      }
      line[inLine++] = byte;
      ++written;
      if (inLine == 12 || written == total) {
        char buffer[512];
        size_t n = 0;
        for (size_t i = 0; i < inLine; ++i) {
          const bool last = written == total && i + 1 == inLine;
          n += size_t(
              snprintf(buffer + n, sizeof buffer - n, last ? "0x%02x" : "0x%02x, ", line[i]));
        }
        n += size_t(snprintf(buffer + n, sizeof buffer - n, "\r\n"));
        if (!WriteXbmText(stream, buffer, n)) return false;
        inLine = 0;
      }
    }
  }
  return WriteXbmText(stream, "};\r\n", 4);
}

CXbmHandler::CXbmHandler() {
  m_name = "XBM file";
  m_extension = "xbm";
  m_type = wxBitmapType(7);
  m_mime = "image/xbm";
}

bool CXbmHandler::DoCanRead(wxInputStream& stream) {
  char head[8];
  return stream.Read(head, 8).LastRead() == 8 && memcmp(head, "#define ", 8) == 0;
}

bool CXbmHandler::LoadFile(wxImage* image, wxInputStream& stream, bool, int) {
  SetLastImageLoadError(wxString());
  std::vector<uint8_t> bytes;
  if (!image || !ReadWholeStream(stream, bytes, kMaxXbmBytes)) return false;
  wxImage decoded;
  if (!ReadXbmImage(bytes.data(), bytes.size(), decoded)) return false;
  *image = decoded;
  return true;
}

bool CXbmHandler::SaveFile(wxImage* image, wxOutputStream& stream, bool) {
  return image && WriteXbmImage(*image, stream);
}
