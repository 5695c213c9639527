/*
 * Answers questions about picture types from one fixed table joined with the toolkit's registered
 * image handlers. The table gives the descriptions, a second extension and a depth limit, while
 * the main extension comes from the handler, so the handlers have to be registered before filters
 * or file types are asked for. A file name leads through its extension to a type number, and that
 * number to a depth limit. Saving sets options for some formats before handing the picture over to
 * the toolkit.
 */
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stream.h>

#include "formats/imageops.h"

namespace {

// Each row holds the wxBitmapType number, the description, a second extension or "", and the
// largest colour depth, where 0 means no limit. Rows appear in the file filters in this order.
const std::vector<ImageTypeRow> kTypes = {
    {15, "Portable Network Graphics", "", 0},
    {17, "JPEG image", "jpeg", 0},
    {1, "Windows Bitmap", "", 0},
    {9, "X PixMap image", "", 0},
    {11, "Tagged Image File Format", "tiff", 0},
    {21, "Zsoft Paintbrush", "", 0},
    {3, "Windows icon", "", 0},
    {5, "Windows cursor", "", 0},
    {19, "PNM image", "", 0},
    {7, "XBM image", "", 1},
    {13, "Graphics Interchange Format image", "", 8},
};

const ImageTypeRow* RowOf(int type) {
  for (const ImageTypeRow& row : kTypes)
    if (row.type == type) return &row;
  return nullptr;
}

}  // namespace

const std::vector<ImageTypeRow>& GetImageTypeTable() { return kTypes; }

bool GetImageTypeMaxDepth(int type, int* depth) {
  const ImageTypeRow* row = RowOf(type);
  // An unknown type and one without a limit give the same answer, and depth is left as it was.
  if (!row || row->maxDepth == 0) return false;
  if (depth) *depth = row->maxDepth;
  return true;
}

wxString GetImageTypeName(int type, int frames) {
  if (type == wxBITMAP_TYPE_GIF && frames > 1) return _("Animation");
  if (const ImageTypeRow* row = RowOf(type)) return wxGetTranslation(row->description);
  const wxImageHandler* handler = type ? wxImage::FindHandler(wxBitmapType(type)) : nullptr;
  return handler ? handler->GetName() : wxString();
}

wxString GetImageTypeExtension(int type) {
  const wxImageHandler* handler = type ? wxImage::FindHandler(wxBitmapType(type)) : nullptr;
  return handler ? handler->GetExtension() : wxString();
}

int GetImageTypeOfFile(const wxString& fileName) {
  const wxString extension = wxFileName(fileName).GetExt();
  if (extension.empty()) return kAnyImageType;
  // Without case: "PHOTO.JPG" is a JPEG.
  for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node;
       node = node->GetNext()) {
    const auto* handler = static_cast<const wxImageHandler*>(node->GetData());
    if (handler->GetExtension().IsSameAs(extension, false)) return handler->GetType();
  }
  // Only second extensions are left to try: "scan.tiff" misses the handler's "tif" and becomes 11
  // here.
  for (const ImageTypeRow& row : kTypes)
    if (row.alternative[0] && extension.IsSameAs(row.alternative, false)) return row.type;
  return kAnyImageType;
}

bool IsGifFileName(const wxString& fileName) {
  const wxString gif = GetImageTypeExtension(wxBITMAP_TYPE_GIF);
  // Without a GIF handler the extension is empty, and the first test keeps a name without an
  // extension from matching it.
  return !gif.empty() && wxFileName(fileName).GetExt().IsSameAs(gif, false);
}

int GetMaxDepthOfFile(const wxString& fileName) {
  int depth = 0;
  return GetImageTypeMaxDepth(GetImageTypeOfFile(fileName), &depth) ? depth : 0;
}

wxString BuildImageFileFilters(bool saving, int frames, const wxString& allImagesLabel) {
  wxArrayString entries;
  wxString all, allExtensions;
  for (const ImageTypeRow& row : kTypes) {
    const wxString main = GetImageTypeExtension(row.type);
    // A type without a registered handler is left out, so an entry's position in the dialog need
    // not be its row number.
    if (main.empty()) continue;
    wxString pattern = "*." + main;
    wxString extensions = main;
    if (row.alternative[0]) {
      pattern += wxString(";*.") + row.alternative;
      extensions += wxString(" ") + row.alternative;
    }
    if (!all.empty()) all += ";", allExtensions += " ";
    all += pattern;
    allExtensions += extensions;
    const wxString description = row.type == wxBITMAP_TYPE_GIF && saving && frames > 1
                                     ? _("Animation")
                                     : wxGetTranslation(row.description);
    entries.Add(wxString::Format("%s (%s)|%s", description, extensions, pattern));
  }
  wxString filters;
  if (!saving) filters = wxString::Format("%s (%s)|%s", allImagesLabel, allExtensions, all);
  for (const wxString& entry : entries) {
    if (!filters.empty()) filters += "|";
    filters += entry;
  }
  return filters;
}

bool SaveImageToStream(const wxImage& image, wxOutputStream& stream, int type) {
  if (!image.IsOk()) return false;
  // The options below go on this copy, because the caller's picture is const.
  wxImage copy = image;
  const int depth = GetImageColourDepth(copy);
  if (type == wxBITMAP_TYPE_BMP && depth < 24) copy.SetOption("wxBMP_FORMAT", 11);
  // The PNG writer keeps colour and grey at 8 or 16 bits whatever this says.
  if (type == wxBITMAP_TYPE_PNG && depth < 24) copy.SetOption("PngBitDepth", depth);
  if (type == wxBITMAP_TYPE_JPEG) copy.SetOption("quality", 95);
  return copy.SaveFile(stream, wxBitmapType(type));
}
