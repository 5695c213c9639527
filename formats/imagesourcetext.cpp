/*
 * Turns the text of an XBM or XPM picture into an image and an image back into such text. Reading
 * goes from a string to its UTF-8 bytes and then to the reader for the given type; writing goes
 * through a memory stream whose bytes become the string. Both directions fill the caller's output
 * only once everything has succeeded.
 */
#include "formats/imagesourcetext.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/imagxpm.h>

#include "formats/imagehandlers.h"
#include "formats/xpmhandler.h"

bool IsTextImageType(int type) { return type == wxBITMAP_TYPE_XBM || type == wxBITMAP_TYPE_XPM; }

bool IsXpmTextDecodable(const char* data, size_t size) {
  return SplitXpmLines(data, size, nullptr);
}

bool ReadImageSourceBytes(const char* data, size_t size, int type, wxImage* image) {
  wxLogNull quiet;
  wxImage read;
  if (type == wxBITMAP_TYPE_XBM) {
    if (!ReadXbmImage(reinterpret_cast<const uint8_t*>(data), size, read)) return false;
  } else if (type == wxBITMAP_TYPE_XPM) {
    if (!ReadXpmImage(data, size, read)) return false;
  } else {
    return false;
  }
  if (!read.IsOk()) return false;
  *image = read;
  return true;
}

bool ReadImageSourceText(const wxString& text, int type, wxImage* image) {
  // The buffer has to outlive the call, since data() points into it; the length counts bytes, not
  // characters.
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
    // Takes over when no XPM handler is registered, so writing does not depend on the
    // registration.
    wxXPMHandler own;
    written = (handler ? handler : &own)->SaveFile(&copy, out, false);
  }
  if (!written) return false;
  const size_t size = out.GetSize();
  std::string bytes(size, '\0');
  if (size) out.CopyTo(&bytes[0], size);
  // The writers write ASCII; the name in the identifier may not be.
  wxString result = wxString::FromUTF8(bytes.data(), bytes.size());
  // FromUTF8 gives an empty string for bytes that are not valid UTF-8; each byte then becomes one
  // character, E9 becoming U+00E9.
  if (result.empty() && size) result = wxString::From8BitData(bytes.data(), bytes.size());
  *text = result;
  return true;
}
