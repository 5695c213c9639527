// Choosing a file name and type for a picture, saving a picture under the
// name chosen, exporting a picture (the vector viewer and the panes), and
// the lines that describe a picture in a properties page.
#pragma once

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/string.h>

#include "helpers/filechooser.h"

class wxWindow;

// The file the user chose in an image file dialog: a saved name without an
// extension gets the one of the chosen filter's type, and a name whose
// extension no type has is saved as the filter's type. `filterIndex` is the
// dialog's (in a save dialog the row of the type table). Returns the path;
// *type is the type to save or read it as (50 when any).
wxString ResolveImageFileName(const wxString& path, int filterIndex, bool saving, int* type);
// The image file dialog: opens in the record's folder with its default name,
// the filter of its extension preselected. True on OK, with the full path
// in *fileName and the type in *type (both optional).
bool AskImageFileName(wxWindow* parent, const FileDialogParams& params, wxString* fileName,
                      int* type, int frames);
// Writes the picture in the type beside the file and puts it in place when
// whole (options of SaveImageToStream); false with the reason in *error.
bool WriteImageFile(const wxImage& image, const wxString& path, int type, wxString* error);
// Asks for a name and, in save mode, writes the picture there; a failed
// write says so ("Failed to save file %s"). True when saved (or, in open
// mode, chosen), with the path in *fileName.
bool SaveImageAsDialog(wxWindow* parent, const wxImage& image, const FileDialogParams& params,
                       wxString* fileName, int frames);
// The export of a picture made elsewhere: the user chooses name and type;
// a copy is reduced to the type's depth (two colours for XBM, 256 for GIF)
// and written. 0 failed, 1 saved, 2 cancelled; *fileName (in: the name
// proposed, out: the one chosen).
int ExportImageAs(wxWindow* parent, const wxImage& image, const wxString& folder,
                  wxString* fileName, const wxString& gifComment);
// The same once a name and type are chosen (what follows the dialog).
int ExportImageToFile(const wxImage& image, const wxString& path, int type,
                      const wxString& gifComment);

// What the file says of the picture: its time (invalid: unknown), size in
// bytes (0: unknown), type (0: unknown) and frames (0: one).
struct ImageFileFacts {
  wxDateTime modified;
  uint64_t size = 0;
  int type = 0;
  int frames = 0;
};
enum {
  IMAGE_INFO_ALPHA = 1,
  IMAGE_INFO_MASK = 2,
  IMAGE_INFO_PALETTE = 4,
};
// "Label:\tvalue" lines of the picture: name, type, dimension, modified,
// size, palette, mask and alpha (by the flags), frames; then the palette's
// entries when it has 1 to 16. The non-empty extra tags go to `tags`.
// `labels` are "|"-separated: Name, Dimension, Modified, Size, Palette,
// Mask, Alpha channel, Tags, Type, Frames. Returns the lines made.
int FormatImageInfo(wxArrayString& lines, wxArrayString& tags, const wxImage& image,
                    const wxString& fileName, const wxString& labels, const wxString& paletteFormat,
                    const ImageFileFacts& facts, const wxArrayString& extraTags, int flags);
