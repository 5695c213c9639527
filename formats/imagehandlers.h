// The image formats the program reads beyond the toolkit's own: X bitmaps
// (read and written), SGI RGB images (read), and PNG through the program's
// own handler, which keeps the text fields of the last loaded file and
// writes the program's name and the time into every saved one. Each reader
// takes bytes from anywhere: every size is checked against what is there,
// and a picture larger than the limit is refused before its pixels are
// allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

class wxInputStream;
class wxOutputStream;

// The largest picture any reader of the program decodes: 16384 x 16384
// pixels (1 GiB as RGBA), and no side above 65535.
const int64_t kMaxImagePixels = int64_t(16384) * 16384;
bool IsImageSizeAllowed(int64_t width, int64_t height);
// The text of a refused picture: "The picture is too large (%lld x %lld
// pixels)."
wxString ImageTooLargeText(int64_t width, int64_t height);
// What the last failed load on this thread said (empty when it said
// nothing); each load of the program's handlers clears it first.
wxString GetLastImageLoadError();
void SetLastImageLoadError(const wxString& text);

// The whole stream as bytes, at most `limit` of them; false on a read error
// or a longer stream.
bool ReadWholeStream(wxInputStream& stream, std::vector<uint8_t>& bytes, size_t limit);

// ---- XBM -----------------------------------------------------------------------

// Decodes an X bitmap: a set bit is a black pixel, a clear one white; the
// image gets the palette black, white. False for anything else.
bool ReadXbmImage(const uint8_t* data, size_t size, wxImage& image);
// The C identifier of the file: "xbm", or the name part of the image's
// "FileName" option followed by "_xbm", with blanks and punctuation
// made underscores.
wxString XbmIdentifier(const wxImage& image);
// Writes the image as an X bitmap (lines end in CR LF); false on the first
// failed write.
bool WriteXbmImage(const wxImage& image, wxOutputStream& stream);

class CXbmHandler : public wxImageHandler {
 public:
  CXbmHandler();
  bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose = true,
                int index = -1) override;
  bool SaveFile(wxImage* image, wxOutputStream& stream, bool verbose = true) override;

 protected:
  bool DoCanRead(wxInputStream& stream) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CXbmHandler);
};

// ---- SGI RGB ---------------------------------------------------------------------

const int kSgiBitmapType = 49;

// Decodes an SGI image of one byte per channel, verbatim or run-length
// encoded: grey, grey and alpha, RGB or RGBA. False (with the reason in
// *error when given) on a truncated or inconsistent file.
bool ReadSgiImage(const uint8_t* data, size_t size, wxImage& image, wxString* error = nullptr);

class CSgiRgbHandler : public wxImageHandler {
 public:
  CSgiRgbHandler();
  bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose = true,
                int index = -1) override;

 protected:
  bool DoCanRead(wxInputStream& stream) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CSgiRgbHandler);
};

// Puts the program's handlers in the toolkit's list: the PNG handler in
// place of the toolkit's, then XBM and SGI after the others, and the XPM
// handler in place of the toolkit's.
void RegisterProgramImageHandlers();
