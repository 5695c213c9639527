/*
 * Finds, loads and converts icons, and formats sizes, points and whole numbers as text. A file
 * type lookup passes the location it finds to LoadIconFromLocation, which renders SVG through a
 * bitmap bundle and sends other formats through the image helpers. The loaders leave the caller's
 * icon alone when the file cannot be read. The conversions between icon and image differ in how
 * they carry transparency, as a mask or as an alpha channel.
 */
#include "helpers/iconutil.h"

#include <wx/bmpbndl.h>
#include <wx/mimetype.h>

#include <clocale>
#include <cstdlib>
#include <memory>

#include "helpers/drawtext.h"
#include "helpers/imageutil.h"

bool LoadFileTypeIcon(wxIcon& icon, const wxSize& size, const wxString& fileName,
                      const wxString& extension) {
  wxString ext = extension;
  if (ext.empty()) {
    // The folder part is cut off first so that a dot in it does not count: "/a.b/readme" has no
    // extension and returns false.
    const wxString name = fileName.AfterLast('/');
    if (name.Find('.') == wxNOT_FOUND) return false;
    ext = name.AfterLast('.');
  }
  // Accepts ".txt" as well as "txt". A name ending in a dot leaves nothing here and is refused
  // below.
  if (ext.StartsWith(".")) ext.Remove(0, 1);
  if (ext.empty()) return false;
  // The manager hands over ownership of the file type object, so it must be deleted here.
  std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(ext));
  if (!type) return false;
  wxIconLocation location;
  if (type->GetIcon(&location)) {
    const wxString file = location.GetFileName();
    if (!file.empty() && file != "%1") LoadIconFromLocation(icon, location, size);
  }
  return true;
}

bool LoadIconFromLocation(wxIcon& icon, const wxIconLocation& location, const wxSize& size,
                          int index) {
  const wxString file = location.GetFileName();
  if (file.empty()) return false;
  if (file.Lower().EndsWith(".svg")) {
    // A vector picture has no pixel size to fall back on, so the default size becomes 32 x 32.
    const wxSize want = size == wxDefaultSize ? wxSize(32, 32) : size;
    const wxBitmapBundle bundle = wxBitmapBundle::FromSVGFile(file, want);
    if (!bundle.IsOk()) return false;
    const wxIcon made = bundle.GetIcon(want);
    if (!made.IsOk()) return false;
    icon = made;
    return true;
  }
  wxImage image;
  wxBitmapType type = wxBITMAP_TYPE_ANY;
  if (!LoadImageFileAutoType(&image, file, false, &type, index)) return false;
  // Width and height are scaled independently, so a 48 x 32 picture asked for at 16 x 16 is
  // squeezed.
  if (size != wxDefaultSize && size.x > 0 && size.y > 0 && image.GetSize() != size)
    image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
  return CopyIconFromImage(icon, image);
}

bool AssignIconHandle(wxIcon& icon, GdkPixbuf* handle) {
  if (!handle) return false;
  const wxBitmap bitmap(handle);  // takes the caller's reference
  if (!bitmap.IsOk()) return false;
  icon.CopyFromBitmap(bitmap);
  return icon.IsOk();
}

bool LoadImageFromIcon(wxImage& image, const wxIcon& icon) {
  wxBitmap bitmap;
  if (!icon.IsOk() || !bitmap.CopyFromIcon(icon)) return false;
  image = bitmap.ConvertToImage();
  // Without force, an icon with partly transparent pixels keeps its alpha channel; only pure
  // on/off transparency becomes a mask.
  ConvertAlphaToMaskIfBinary(image, false);
  return true;
}

wxString FormatImageSize(int width, int height, int depth, int dimensions, bool parenthesised) {
  const wxString text = dimensions == 3 ? wxString::Format("%d x %d x %d", width, height, depth)
                                        : wxString::Format("%d x %d", width, height);
  return parenthesised ? QuoteString(text, '(') : text;
}

wxString FormatImageSizeOf(const wxSize& size, bool parenthesised) {
  return FormatImageSize(size.x, size.y, 0, 2, parenthesised);
}

wxString FormatPoint(const wxPoint& point, bool parenthesised) {
  const wxString text = wxString::Format("%d,%d", point.x, point.y);
  return parenthesised ? QuoteString(text, '(') : text;
}

wxString FormatThousands(int n) {
  // The lambda runs on the first call only. Text that is not valid UTF-8 converts to an empty
  // string and also gives the comma; of a longer separator only the first character is used.
  static const wxChar separator = [] {
    const struct lconv* conv = std::localeconv();
    const char* sep = conv ? conv->thousands_sep : nullptr;
    if (!sep || !*sep) return wxChar(',');
    const wxString text = wxString::FromUTF8(sep);
    return text.empty() ? wxChar(',') : wxChar(text[0]);
  }();
  // The sign stays in front of the groups.
  const long long value = n;
  wxString digits = wxString::Format("%lld", value < 0 ? -value : value);
  wxString result;
  // Groups are taken from the right: "1234567" leaves "1234" and ",567", then "1" and ",234,567".
  // Stopping at three digits keeps "123" free of a leading separator.
  while (digits.length() > 3) {
    result = wxString(separator) + digits.Right(3) + result;
    digits.Truncate(digits.length() - 3);
  }
  result = digits + result;
  return value < 0 ? "-" + result : result;
}

wxIcon PlainIcon(const wxIcon& icon) {
  if (!icon.IsOk()) return icon;
  wxImage image = wxBitmap(icon).ConvertToImage();
  // InitAlpha turns masked pixels into fully transparent ones and drops the mask; the depth of 32
  // below keeps that channel in the bitmap.
  if (image.HasMask()) image.InitAlpha();
  wxIcon plain;
  plain.CopyFromBitmap(wxBitmap(image, 32));
  return plain;
}
