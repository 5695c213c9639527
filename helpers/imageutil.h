// Images, bitmaps and icons: loading any registered format with the image
// handlers' logging under control, small conversions, bitmaps from built-in
// XBM and XPM pictures, printable copies of masked bitmaps, and the map from
// command id to bitmap that menus and tool bars take their pictures from.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <functional>
#include <unordered_map>

class wxDC;
class wxImageList;
class wxInputStream;
class wxPalette;
class wxTopLevelWindow;

// Loads the stream with the handler of *type, or, when type is null or
// wxBITMAP_TYPE_ANY, with the first handler that can read it; *type then
// receives the detected type. With no image the call only tests the data.
bool LoadImageAutoType(wxImage* image, wxInputStream& stream, bool showErrors,
                       wxBitmapType* type = nullptr, int index = -1);
bool LoadImageFileAutoType(wxImage* image, const wxString& fileName, bool showErrors,
                           wxBitmapType* type = nullptr, int index = -1);

wxColour GetImageMaskColour(const wxImage& image);
long GetImagePixelCount(const wxImage& image);
long GetImageDataSize(const wxImage& image);
// x + y x width inside the image, else -1.
long GetImagePixelIndex(const wxImage& image, int x, int y);
// Turns an alpha channel of only 0 and 255 (any alpha when forced) into a mask.
bool ConvertAlphaToMaskIfBinary(wxImage& image, bool force);

bool CopyIconFromBitmap(wxIcon& icon, const wxBitmap& bitmap);
bool CopyIconFromImage(wxIcon& icon, const wxImage& image);
bool LoadBitmapFromXbm(wxBitmap& bitmap, int width, int height, const char* bits);
bool LoadBitmapFromXpm(wxBitmap& bitmap, const char* const* lines);
// The image as a bitmap whose mask, if it has one, became an alpha channel
// that looks the same. wx 3.2 on GTK leaks the picture it makes of a masked
// bitmap each time a button, a static picture or a combo box item shows it.
wxBitmap MakeUnmaskedBitmap(wxImage image);
// The icon as one see-through by alpha (a window's icon is shown through the
// same picture).
wxIcon MakeUnmaskedIcon(const wxIcon& icon);
// The palette's entry, or an invalid colour when there is none.
wxColour ColourFromPaletteIndex(const wxPalette& palette, int index);
// On a printer DC a masked or transparent bitmap is drawn onto the button
// shadow colour first, so that it prints without transparency.
wxBitmap MakePrintableBitmap(wxDC& dc, const wxBitmap& bitmap);
// Appends every image of the source to the target; returns the count.
int CopyImageListIcons(const wxImageList& source, wxImageList& target);
// The art providers' "wxART_APP" icon as the window's icon.
bool SetAppIcon(wxTopLevelWindow* window);

// Command id -> bitmap, one copy per key. A key may be given a way to make
// its bitmap instead: it is made when first asked for, so that pictures no
// window shows yet cost nothing at start.
class wxBitmapMap {
 public:
  using Maker = std::function<wxBitmap()>;
  void SetBitmap(int key, const wxBitmap& bitmap);
  void SetBitmapMaker(int key, Maker make);
  // False when the key is absent or its bitmap not valid; out is then left alone.
  bool GetBitmap(int key, wxBitmap* out) const;
  void DeleteAll();
  // Keys with a bitmap or a way to make one.
  size_t size() const { return bitmaps_.size() + makers_.size(); }

 private:
  mutable std::unordered_map<int, wxBitmap> bitmaps_;
  mutable std::unordered_map<int, Maker> makers_;
};
