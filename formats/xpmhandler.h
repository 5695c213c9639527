// The program's X pixmap reader, in place of the toolkit's handler: the
// toolkit's decoder reads past the end of its buffer on a file's comment or
// string not closed, or a single quote at the very end, and copies
// overlapping memory. Here the text is split into the pixmap's lines with
// every bound checked, the header's counts are checked against those lines
// and against the program's picture size limit, and only then are the lines
// handed to the toolkit's decoder. Saving stays the toolkit's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/imagxpm.h>
#include <wx/string.h>

// The lines of an X pixmap's text as the toolkit's decoder makes them from
// a file (comments out, then each quoted string a line), when every
// comment and string is closed and the header (width, height, colours,
// characters a pixel) is followed by all its colour lines, each holding a
// key, and all its rows, each holding its pixels. False otherwise, with
// the reason in *error for a picture beyond the size limit.
bool SplitXpmLines(const char* data, size_t size, std::vector<std::string>* lines,
                   wxString* error = nullptr);
// Decodes an X pixmap's text; false, with the image untouched, when it
// does not parse (the reason in *error as above). Nothing is logged
// unless `verbose`.
bool ReadXpmImage(const char* data, size_t size, wxImage& image, wxString* error = nullptr,
                  bool verbose = false);

class CXpmHandler : public wxXPMHandler {
 public:
  bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose = true,
                int index = -1) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CXpmHandler);
};
