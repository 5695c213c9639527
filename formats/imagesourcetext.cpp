#include "formats/imagesourcetext.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/imagxpm.h>
#include <wx/xpmdecod.h>

#include "formats/imagehandlers.h"

namespace {

// Reads an unsigned decimal number after blanks; false without digits or
// past a bound no picture reaches.
bool ReadNumber(const char*& p, const char* end, int64_t& value) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p >= end || *p < '0' || *p > '9') return false;
  value = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > (int64_t(1) << 40)) return false;
    ++p;
  }
  return true;
}

}  // namespace

bool IsTextImageType(int type) { return type == wxBITMAP_TYPE_XBM || type == wxBITMAP_TYPE_XPM; }

namespace {

// The lines of an X pixmap's text as the toolkit's decoder makes them from
// a file (comments out, then each quoted string a line), made here with
// every bound checked: the decoder's own passes over a file read past the
// end of its buffer on a comment or a string not closed, or a single quote
// at the very end, and copy overlapping ranges. Only the lines go to it,
// and only when the header's lines and rows are all there.
bool GetXpmLines(const char* data, size_t size, std::vector<std::string>* out) {
  // The decoder's buffer ends at the first NUL.
  std::string text(data, strnlen(data, size));
  // Comments out, as the decoder does it (after a comment the character
  // moved into its place is passed over, as there).
  for (size_t p = 0; p < text.size(); ++p) {
    if (text[p] == '"' || text[p] == '\'') {
      size_t q = p + (text[p] == '"' ? 1 : 2);
      if (q > text.size()) return false;
      while (q < text.size() && text[q] != text[p]) ++q;
      if (q >= text.size()) break;
      p = q;
      continue;
    }
    if (text[p] == '/' && p + 1 < text.size() && text[p + 1] == '*') {
      const size_t end = text.find("*/", p + 2);
      if (end == std::string::npos) return false;
      text.erase(p, end + 2 - p);
    }
  }
  // The quoted strings, every one closed.
  std::vector<std::string> lines;
  for (size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '"') continue;
    const size_t q = text.find('"', p + 1);
    if (q == std::string::npos) return false;
    // A line end inside a string ends a line, as in the decoder.
    const std::string quoted = text.substr(p + 1, q - p - 1);
    size_t start = 0;
    for (size_t nl = quoted.find('\n'); nl != std::string::npos; nl = quoted.find('\n', start)) {
      lines.push_back(quoted.substr(start, nl - start));
      start = nl + 1;
    }
    lines.push_back(quoted.substr(start));
    p = q + 1;
    if (p >= text.size()) break;
  }
  if (lines.empty()) return false;
  const char* h = lines[0].data();
  const char* end = h + lines[0].size();
  int64_t width, height, colours, chars;
  if (!ReadNumber(h, end, width) || !ReadNumber(h, end, height) || !ReadNumber(h, end, colours) ||
      !ReadNumber(h, end, chars))
    return false;
  if (width <= 0 || height <= 0 || colours <= 0 || chars <= 0 || chars > 31) return false;
  if (!IsImageSizeAllowed(width, height)) return false;
  if (int64_t(lines.size()) < 1 + colours + height) return false;
  // Every row holds its pixels: the picture is no larger than the text.
  for (int64_t row = 0; row < height; ++row)
    if (int64_t(lines[size_t(1 + colours + row)].size()) < width * chars) return false;
  if (out) *out = std::move(lines);
  return true;
}

}  // namespace

bool IsXpmTextDecodable(const char* data, size_t size) { return GetXpmLines(data, size, nullptr); }

bool ReadImageSourceBytes(const char* data, size_t size, int type, wxImage* image) {
  wxLogNull quiet;
  wxImage read;
  if (type == wxBITMAP_TYPE_XBM) {
    // The bitmap reader takes the bytes from the lines after the array's
    // declaration; typed text may begin them on the brace's line, as C
    // allows.
    std::string text(data, size);
    const size_t brace = text.find('{');
    if (brace != std::string::npos) text.insert(brace + 1, "\n");
    if (!ReadXbmImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), read))
      return false;
  } else if (type == wxBITMAP_TYPE_XPM) {
    std::vector<std::string> lines;
    if (!GetXpmLines(data, size, &lines)) return false;
    std::vector<const char*> pointers;
    for (const std::string& line : lines) pointers.push_back(line.c_str());
    pointers.push_back(nullptr);
    wxXPMDecoder decoder;
    read = decoder.ReadData(pointers.data());
  } else {
    return false;
  }
  if (!read.IsOk()) return false;
  *image = read;
  return true;
}

bool ReadImageSourceText(const wxString& text, int type, wxImage* image) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return ReadImageSourceBytes(bytes.data(), bytes.length(), type, image);
}

bool WriteImageSourceText(const wxImage& image, int type, const wxString& fileName,
                          wxString* text) {
  if (!image.IsOk() || !IsTextImageType(type)) return false;
  wxLogNull quiet;
  wxImage copy = image.Copy();
  copy.SetOption(wxIMAGE_OPTION_FILENAME, fileName);
  // A stream in memory grows with what is written: the text of a small
  // pixmap is many times its pixel count.
  wxMemoryOutputStream out;
  bool written;
  if (type == wxBITMAP_TYPE_XBM) {
    written = WriteXbmImage(copy, out);
  } else {
    wxImageHandler* handler = wxImage::FindHandler(wxBITMAP_TYPE_XPM);
    wxXPMHandler own;
    written = (handler ? handler : &own)->SaveFile(&copy, out, false);
  }
  if (!written) return false;
  const size_t size = out.GetSize();
  std::string bytes(size, '\0');
  if (size) out.CopyTo(&bytes[0], size);
  // The writers write ASCII; the name in the identifier may not be.
  wxString result = wxString::FromUTF8(bytes.data(), bytes.size());
  if (result.empty() && size) result = wxString::From8BitData(bytes.data(), bytes.size());
  *text = result;
  return true;
}
