// The image formats the program reads beyond the toolkit's own: X bitmaps
// (read and written), SGI RGB images (read), and PNG through the program's
// own handler, which keeps the text fields of the last loaded file and
// writes the program's name and the time into every saved one. Each reader
// takes bytes from anywhere: every size is checked against what is there,
// and a picture larger than the limit is refused before its pixels are
// allocated.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/stream.h>
#include <wx/string.h>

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

// Bytes written to memory, seekable, growing by doubling: the toolkit's
// memory stream grows by each write's size, which makes writing a picture
// of megabytes in small blocks (as the GIF writer does) take quadratic time.
class CByteOutputStream : public wxOutputStream {
 public:
  const std::vector<char>& GetBytes() const { return m_bytes; }
  wxFileOffset GetLength() const override { return wxFileOffset(m_bytes.size()); }
  bool IsSeekable() const override { return true; }

 protected:
  size_t OnSysWrite(const void* buffer, size_t size) override;
  wxFileOffset OnSysSeek(wxFileOffset offset, wxSeekMode mode) override;
  wxFileOffset OnSysTell() const override { return wxFileOffset(m_position); }

 private:
  std::vector<char> m_bytes;
  size_t m_position = 0;
};

// ---- JPEG ----------------------------------------------------------------------

// Decodes a JPEG into RGB pixels, refusing (with the last load error) a size
// beyond the limit before allocating; *cmyk tells that the file holds ink
// colours, which this reader leaves to the toolkit's. A denominator of 2, 4
// or 8 reads the picture at that fraction of its size; a set *abort ends
// the read early (false).
bool ReadJpegImage(wxInputStream& stream, wxImage& image, bool* cmyk = nullptr, int denominator = 1,
                   const std::atomic<bool>* abort = nullptr);

// The toolkit's JPEG handler with the reader above; writing is the toolkit's.
class CJpegHandler : public wxJPEGHandler {
 public:
  bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose = true,
                int index = -1) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CJpegHandler);
};

// ---- sizes before decoding -------------------------------------------------------

// What a header says: the largest frame's width and height, the frames
// seen and their pixels together.
struct ImageHeaderSize {
  int64_t width = 0, height = 0;
  int frames = 0;
  int64_t totalPixels = 0;
};
// The size of a JPEG, GIF, BMP, PCX, PNM, TGA or TIFF stream, read from its
// header (the stream goes back where it was); false for another type or a
// header that says nothing usable.
bool ReadImageHeaderSize(wxInputStream& stream, wxBitmapType type, ImageHeaderSize& size);
// A size of none (the decoder refuses it itself) or within the limit.
bool IsImageHeaderSizeAllowed(const ImageHeaderSize& size);
// Before a toolkit decoder takes the stream: false, with the refusal as the
// last load error, when the picture's header declares more than the limit.
bool CheckImageStreamSize(wxInputStream& stream);

// Puts the program's handlers in the toolkit's list: the PNG handler in
// place of the toolkit's, then XBM and SGI after the others, and the XPM
// handler in place of the toolkit's.
void RegisterProgramImageHandlers();
