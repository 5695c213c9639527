// Icons of files and file types, and the number texts of the image viewer and
// the properties views: the icon the desktop registers for a file type, an
// icon from a file (and image index), an icon from a GdkPixbuf, an image from
// an icon with its transparency as a mask, image sizes, points and whole
// numbers with thousands separators.
#pragma once

#include <wx/gdicmn.h>
#include <wx/icon.h>
#include <wx/iconloc.h>
#include <wx/image.h>
#include <wx/string.h>

typedef struct _GdkPixbuf GdkPixbuf;

// The desktop's icon for the extension (or the file name's extension when
// extension is empty). True whenever the file type is known, whether or not
// its icon could be loaded.
bool LoadFileTypeIcon(wxIcon& icon, const wxSize& size, const wxString& fileName,
                      const wxString& extension);
// Loads the icon file (any image format, SVG included) at the size
// (wxDefaultSize: as stored); index picks the image of a multi-image file.
bool LoadIconFromLocation(wxIcon& icon, const wxIconLocation& location, const wxSize& size,
                          int index = 0);
// The icon takes over the pixbuf (one reference); false for null.
bool AssignIconHandle(wxIcon& icon, GdkPixbuf* handle);
bool LoadImageFromIcon(wxImage& image, const wxIcon& icon);
// A copy of the icon whose transparency is an alpha channel: a picture with
// a mask makes the toolkit keep a converted copy of it that it never frees.
wxIcon PlainIcon(const wxIcon& icon);

// "640 x 480 x 24" (dimensions 3) or "640 x 480", in brackets when asked.
wxString FormatImageSize(int width, int height, int depth, int dimensions, bool parenthesised);
wxString FormatImageSizeOf(const wxSize& size, bool parenthesised);
wxString FormatPoint(const wxPoint& point, bool parenthesised);
// 1234567 -> "1,234,567" with the locale's thousands separator (read once;
// "," when the locale has none).
wxString FormatThousands(int n);
