#include "formats/imagesourcetext.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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

bool IsXpmHeaderPlausible(const char* data, size_t size) {
  const char* end = data + size;
  const char* p = data;
  // The values are the first string of the array: after its brace.
  while (p < end && *p != '{') ++p;
  while (p < end && *p != '"') ++p;
  if (p >= end) return false;
  ++p;
  int64_t width, height, colours, chars;
  if (!ReadNumber(p, end, width) || !ReadNumber(p, end, height) || !ReadNumber(p, end, colours) ||
      !ReadNumber(p, end, chars))
    return false;
  if (width <= 0 || height <= 0 || colours <= 0 || chars <= 0 || chars > 31) return false;
  if (!IsImageSizeAllowed(width, height)) return false;
  // Each pixel takes `chars` characters of the text, each colour at least
  // its characters and a quote pair: a header asking for more than the text
  // holds is a lie, refused before any memory is taken for it.
  const int64_t rest = int64_t(end - p);
  if (colours > rest / (chars + 2)) return false;
  if (width * chars > rest || height > rest / (width * chars)) return false;
  return true;
}

bool ReadImageSourceBytes(const char* data, size_t size, int type, wxImage* image) {
  wxLogNull quiet;
  wxImage read;
  if (type == wxBITMAP_TYPE_XBM) {
    if (!ReadXbmImage(reinterpret_cast<const uint8_t*>(data), size, read)) return false;
  } else if (type == wxBITMAP_TYPE_XPM) {
    if (!IsXpmHeaderPlausible(data, size)) return false;
    wxMemoryInputStream stream(data, size);
    wxXPMDecoder decoder;
    read = decoder.ReadFile(stream);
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
