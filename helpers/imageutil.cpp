/*
 * Loads images with automatic format detection, converts between images, bitmaps and icons, and
 * keeps bitmaps by key. File loading opens the file and hands the stream to LoadImageAutoType,
 * which picks a handler and decodes. The conversions mostly check validity first and report
 * failure by a false result or an invalid object. wxBitmapMap stores either a finished bitmap or a
 * function that makes one, and swaps the function for its result on first use.
 */
#include "helpers/imageutil.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/dcprint.h>
#include <wx/dcps.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/palette.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/wfstream.h>

#include <memory>

#include "platform/fsname.h"

bool LoadImageAutoType(wxImage* image, wxInputStream& stream, bool showErrors, wxBitmapType* type,
                       int index) {
  // wxLogNull silences logging for as long as it lives, here until the function returns; with
  // showErrors nothing is created.
  std::unique_ptr<wxLogNull> quiet(showErrors ? nullptr : new wxLogNull);
  wxImageHandler* handler = nullptr;
  if (type && *type != wxBITMAP_TYPE_ANY) {
    handler = wxImage::FindHandler(*type);
  } else {
    // Handlers are asked in the order of the registered list and the first match wins. CanRead
    // puts the stream position back, so each candidate and the later load start at the same place.
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node;
         node = node->GetNext()) {
      wxImageHandler* candidate = static_cast<wxImageHandler*>(node->GetData());
      if (candidate->CanRead(stream)) {
        handler = candidate;
        break;
      }
    }
  }
  if (!handler) return false;
  // A known length of 0 is empty data; streams that cannot tell their length
  // are tried all the same.
  if (stream.GetLength() == 0) return false;
  // LoadFile needs an object to decode into, so a pure test uses a throwaway image and still
  // decodes the data in full.
  wxImage scratch;
  wxImage* target = image ? image : &scratch;
  if (!target->LoadFile(stream, handler->GetType(), index)) return false;
  if (type) *type = handler->GetType();
  return true;
}

bool LoadImageFileAutoType(wxImage* image, const wxString& fileName, bool showErrors,
                           wxBitmapType* type, int index) {
  std::unique_ptr<wxLogNull> quiet(showErrors ? nullptr : new wxLogNull);
  FILE* file = fopen(pvx_name_to_native(fileName.wc_str()).c_str(), "rb");
  if (!file) return false;
  wxFFileInputStream stream(file);  // closes the file
  // Passing true does not bring messages back: the silencer above covers this call too when
  // showErrors is false.
  return LoadImageAutoType(image, stream, true, type, index);
}

wxColour GetImageMaskColour(const wxImage& image) {
  return wxColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
}

long GetImagePixelCount(const wxImage& image) {
  // The cast comes before the multiplication so that the product is computed as long, not int.
  return static_cast<long>(image.GetWidth()) * image.GetHeight();
}

long GetImageDataSize(const wxImage& image) { return GetImagePixelCount(image) * 3; }

long GetImagePixelIndex(const wxImage& image, int x, int y) {
  if (!image.IsOk() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return -1;
  // Pixels are counted row by row: in an image 10 wide, x 3 and y 2 give 3 + 2 * 10 = 23.
  return x + static_cast<long>(y) * image.GetWidth();
}

bool ConvertAlphaToMaskIfBinary(wxImage& image, bool force) {
  if (!image.HasAlpha()) return false;
  // Unforced, one value between 1 and 254 is enough to refuse, and the image stays as it was.
  if (!force) {
    const unsigned char* alpha = image.GetAlpha();
    const long count = GetImagePixelCount(image);
    for (long i = 0; i < count; ++i) {
      if (alpha[i] != 0 && alpha[i] != 255) return false;
    }
  }
  // Alpha below 128 becomes masked and the rest opaque. The threshold matters only when forced,
  // since otherwise just 0 and 255 get this far.
  return image.ConvertAlphaToMask(128);
}

bool CopyIconFromBitmap(wxIcon& icon, const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return false;
  icon.CopyFromBitmap(bitmap);
  return icon.IsOk();
}

bool CopyIconFromImage(wxIcon& icon, const wxImage& image) {
  if (!image.IsOk()) return false;
  return CopyIconFromBitmap(icon, wxBitmap(image, -1));
}

bool LoadBitmapFromXbm(wxBitmap& bitmap, int width, int height, const char* bits) {
  if (!bits || width <= 0 || height <= 0) return false;
  // XBM data has one bit per pixel, hence depth 1. The caller's bitmap is replaced only once the
  // new one proves valid.
  wxBitmap made(bits, width, height, 1);
  if (!made.IsOk()) return false;
  bitmap = made;
  return true;
}

bool LoadBitmapFromXpm(wxBitmap& bitmap, const char* const* lines) {
  if (!lines) return false;
  const wxBitmap made = MakeUnmaskedBitmap(wxImage(lines));
  if (!made.IsOk()) return false;
  bitmap = made;
  return true;
}

// The image is taken by value, so adding the alpha channel does not touch the caller's image.
wxBitmap MakeUnmaskedBitmap(wxImage image) {
  if (!image.IsOk()) return wxBitmap();
  if (image.HasMask()) image.InitAlpha();
  return wxBitmap(image);
}

wxIcon MakeUnmaskedIcon(const wxIcon& icon) {
  if (!icon.IsOk()) return icon;
  wxBitmap bitmap;
  bitmap.CopyFromIcon(icon);
  // An icon without a mask is returned as it is, which spares the trip through an image.
  if (!bitmap.GetMask()) return icon;
  wxIcon unmasked;
  CopyIconFromBitmap(unmasked, MakeUnmaskedBitmap(bitmap.ConvertToImage()));
  return unmasked;
}

wxColour ColourFromPaletteIndex(const wxPalette& palette, int index) {
  unsigned char r, g, b;
  if (!palette.IsOk() || index < 0 || index >= palette.GetColoursCount() ||
      !palette.GetRGB(index, &r, &g, &b))
    return wxColour();
  return wxColour(r, g, b, wxALPHA_OPAQUE);
}

wxBitmap MakePrintableBitmap(wxDC& dc, const wxBitmap& bitmap) {
  const bool printer = dc.IsKindOf(wxCLASSINFO(wxPrinterDC))
#if wxUSE_POSTSCRIPT
                       || dc.IsKindOf(wxCLASSINFO(wxPostScriptDC))
#endif
      ;
  // Screen DCs, and bitmaps without transparency, get the original back; only the remaining case
  // pays for a new bitmap.
  if (!printer || !bitmap.IsOk() || !(bitmap.HasAlpha() || bitmap.GetMask())) return bitmap;
  wxBitmap flat(bitmap.GetWidth(), bitmap.GetHeight());
  wxMemoryDC memory(flat);
  memory.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  memory.Clear();
  memory.DrawBitmap(bitmap, 0, 0, true);
  // A bitmap must be deselected from the memory DC before it is used elsewhere, and this also
  // completes the drawing.
  memory.SelectObject(wxNullBitmap);
  return flat;
}

int CopyImageListIcons(const wxImageList& source, wxImageList& target) {
  const int count = source.GetImageCount();
  // Images are added in source order, behind whatever the target already holds.
  for (int i = 0; i < count; ++i) target.Add(source.GetIcon(i));
  return count;
}

bool SetAppIcon(wxTopLevelWindow* window) {
  if (!window) return false;
  const wxIcon icon = wxArtProvider::GetIcon("wxART_APP", wxART_OTHER);
  if (!icon.IsOk()) return false;
  window->SetIcon(icon);
  return true;
}

// A key is in at most one of the two maps: each setter erases it from the other. size() relies on
// this when it adds the two counts.
void wxBitmapMap::SetBitmap(int key, const wxBitmap& bitmap) {
  makers_.erase(key);
  bitmaps_[key] = bitmap;
}

void wxBitmapMap::SetBitmapMaker(int key, Maker make) {
  bitmaps_.erase(key);
  makers_[key] = std::move(make);
}

// Although const, this can move a key from makers_ to bitmaps_, which is why both maps are
// mutable. A later call for the same key finds the stored bitmap.
bool wxBitmapMap::GetBitmap(int key, wxBitmap* out) const {
  auto found = bitmaps_.find(key);
  if (found == bitmaps_.end()) {
    const auto maker = makers_.find(key);
    if (maker == makers_.end()) return false;
    // Made once, kept whether or not it came out valid.
    const Maker make = std::move(maker->second);
    makers_.erase(maker);
    // An empty maker stores an invalid bitmap, so later lookups return false without another
    // attempt.
    found = bitmaps_.emplace(key, make ? make() : wxBitmap()).first;
  }
  if (!found->second.IsOk()) return false;
  if (out) *out = found->second;
  return true;
}

void wxBitmapMap::DeleteAll() {
  bitmaps_.clear();
  makers_.clear();
}
