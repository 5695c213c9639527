// The image editor's operations on one picture in memory: mirror, the 3 x 3
// filters, grey, negative, brightness and contrast, rotation, resizing,
// clearing a rectangle, joining two pictures, filling an area transparent,
// colour reduction and palettes; and the table of the image types the
// program saves, with their extensions, depth limits and save options. An
// operation either changes the image and returns true, or leaves it as it
// was and returns false.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

class wxOutputStream;

enum ImageFilterKind {
  IMAGE_FILTER_MIRROR = 0,  // left to right
  IMAGE_FILTER_FLIP = 1,    // top to bottom
  IMAGE_FILTER_SOFTEN = 2,
  IMAGE_FILTER_SHARPEN = 3,
  IMAGE_FILTER_EDGES = 4,
  IMAGE_FILTER_EMBOSS = 5,
  IMAGE_FILTER_BLUR = 6,
  IMAGE_FILTER_GREY = 7,
  IMAGE_FILTER_NEGATIVE = 8
};

// Any other kind succeeds and changes nothing. The convolutions count a
// neighbour outside the picture as white and leave alone the pixels of the
// mask colour and those with alpha below 128; they drop the palette.
bool ApplyImageFilter(wxImage& image, int kind);
// Each channel becomes (c - 128) x (contrast + 100) / 100 + brightness + 128,
// clamped; both 0 changes nothing.
bool AdjustImageLight(wxImage& image, int brightness, int contrast);
// The angle rounded (halves away from zero): 0 and 360 nothing, 90, 180 and
// 270 quarter turns clockwise, anything else the free rotation.
bool RotateImageDegrees(wxImage& image, double degrees);
bool ResizeImage(wxImage& image, int width, int height);
// Transparent (alpha 0), else the mask colour, else black; the rectangle
// lies inside the picture.
bool ClearImageRect(wxImage& image, const wxRect& rect);
// The other picture joins this one above (0x40), below (0x80), left (0x10)
// or right (0x20, and any other flag).
enum {
  IMAGE_JOIN_LEFT = 0x10,
  IMAGE_JOIN_RIGHT = 0x20,
  IMAGE_JOIN_ABOVE = 0x40,
  IMAGE_JOIN_BELOW = 0x80
};
bool CombineImages(wxImage& image, const wxImage& other, int placement);
// The area of the clicked pixel's colour around it (4-connected) takes the
// mask colour, which the picture then shows transparent.
bool FillImageTransparent(wxImage& image, const wxPoint& point);
// Reduces to at most n colours (the toolkit's quantizer when there are more;
// otherwise only a palette of the colours in order of first appearance);
// at n = 2 the darker colour becomes black and the lighter white. Indices
// of the pixels into the palette go to *indices when given. `known` is the
// colour count when the caller has it (0: counted here).
bool ReduceImageColours(wxImage& image, int n, std::vector<uint8_t>* indices = nullptr,
                        unsigned long known = 0);
bool MakeImageTwoColour(wxImage& image);
// A palette of the picture's colours when it has at most 256.
bool AddImagePalette(wxImage& image);
// 1, 4, 8 or 24 by the distinct entries of the palette (24 without one).
int GetImageColourDepth(const wxImage& image);
int CountDistinctPaletteColours(const wxImage& image);
// The colours, and one more when the mask colour is not among the palette's.
unsigned long CountImageColours(const wxImage& image);
// Palette, mask colour and (same size, target without one) alpha plane.
void CopyImageExtras(wxImage& target, const wxImage& source);
void AssignImageWithExtras(wxImage& target, const wxImage& source);
void ReplaceImageColour(wxImage& image, const wxColour& from, const wxColour& to);

// ---- image types ---------------------------------------------------------------

const int kAnyImageType = 50;
// The rows of the types the program saves, in the order of the save
// dialog's filters.
struct ImageTypeRow {
  int type;
  const char* description;
  const char* alternative;  // a second extension, or ""
  int maxDepth;             // 0: no limit
};
const std::vector<ImageTypeRow>& GetImageTypeTable();
bool GetImageTypeMaxDepth(int type, int* depth);
// The description; for GIF of several frames "Animation"; empty when the
// type is unknown.
wxString GetImageTypeName(int type, int frames);
// The registered handler's extension ("png", "jpg"); empty without one.
wxString GetImageTypeExtension(int type);
// By extension, compared without case ("PHOTO.JPG" is a JPEG); 50 when
// no type has it.
int GetImageTypeOfFile(const wxString& fileName);
bool IsGifFileName(const wxString& fileName);
int GetMaxDepthOfFile(const wxString& fileName);
// The file dialog's wildcard: "Image Files" first when opening, then one
// filter per row of the table.
wxString BuildImageFileFilters(bool saving, int frames, const wxString& allImagesLabel);
// Saves a shared copy with the type's options: BMP below 24 bits with a
// palette, PNG at its depth when below 24 bits, JPEG at quality 95.
bool SaveImageToStream(const wxImage& image, wxOutputStream& stream, int type);
