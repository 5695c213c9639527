// The source text of the two picture formats that are C text, X bitmaps
// and X pixmaps: the picture read from the text, and the text written from
// the picture. The reader takes text from anywhere (a file, the user's
// typing): an X pixmap's declared size and colour table are checked against
// the length of the text before the toolkit's decoder takes memory for them.
#pragma once

#include <cstddef>

#include <wx/image.h>
#include <wx/string.h>

// XBM and XPM: the bitmap types whose files are C source text.
bool IsTextImageType(int type);
// The picture as a file of the type holds it, written into a buffer that
// grows as needed; `fileName` names the C identifier. False when the
// picture cannot be written in the type.
bool WriteImageSourceText(const wxImage& image, int type, const wxString& fileName, wxString* text);
// The picture the text describes in the type; false, with the image
// untouched, when the text does not parse. Nothing is logged.
bool ReadImageSourceText(const wxString& text, int type, wxImage* image);
bool ReadImageSourceBytes(const char* data, size_t size, int type, wxImage* image);
// Whether the toolkit's X pixmap decoder can be given the text: every
// comment and string closed, and a header (width, height, colours,
// characters a pixel) whose lines and rows are all there; false otherwise.
bool IsXpmTextDecodable(const char* data, size_t size);
