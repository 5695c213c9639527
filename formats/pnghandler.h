// The program's PNG handler over libpng, in place of the toolkit's: besides
// the pixels it keeps the text fields of the last PNG loaded on the main
// thread (the viewer shows them as the picture's tags) and writes the time
// and the program's name and version into every PNG it saves. The save
// options are the image's named options "PngFormat" (0 colour, 2 grey, 3
// grey from red, 4 palette), "PngBitDepth" (8 or 16 for colour and grey),
// "PngF", "PngZL", "PngZM", "PngZS", "PngZB" and the resolution options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/image.h>

class wxInputStream;
class wxOutputStream;

enum PngTextField {
  PNG_TEXT_TITLE,
  PNG_TEXT_AUTHOR,
  PNG_TEXT_DESCRIPTION,
  PNG_TEXT_COPYRIGHT,
  PNG_TEXT_COMMENT,
  PNG_TEXT_CREATION_TIME,
  PNG_TEXT_SOFTWARE,
  PNG_TEXT_COUNT
};

// The seven text fields a PNG may carry, as 8-bit text; empty: absent.
struct PngTextMetadata {
  std::string text[PNG_TEXT_COUNT];
};
// "Title", "Author", "Description", "Copyright", "Comment", "Creation
// Time", "Software".
const char* PngTextKeyword(int field);

// Decodes a PNG: palette and low bit depths become 8-bit RGB, 16-bit
// samples are cut to 8 bits, grey becomes R = G = B; a transparency of
// only fully transparent and opaque pixels becomes a mask colour, any other
// an alpha plane. The text chunks before the image data go into *text when
// given (the first of each keyword, compared without case). A picture
// larger than the program's limit is refused before its pixels are made.
bool LoadPngImage(wxInputStream& stream, wxImage& image, PngTextMetadata* text, bool verbose);
// Encodes the image by its save options, with the text of `text` when given
// (tIME and "Creation Time" always then).
bool SavePngImage(const wxImage& image, wxOutputStream& stream, const PngTextMetadata* text,
                  bool verbose);

// The text of the last PNG loaded on the main thread (loads on other
// threads, the icon loaders', leave it alone).
PngTextMetadata GetLoadedPngText();
void ClearLoadedPngText();
// The "Software" text every saved PNG carries (the start-up sets it).
void SetPngSoftwareField(const std::string& text);

class CPngHandler : public wxImageHandler {
 public:
  CPngHandler();
  bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose = true,
                int index = -1) override;
  bool SaveFile(wxImage* image, wxOutputStream& stream, bool verbose = true) override;

 protected:
  bool DoCanRead(wxInputStream& stream) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CPngHandler);
};
