/*
 * Asks for an image file name, settles which type it stands for, encodes the picture in memory and
 * then replaces the file in one step. Saving and exporting both pass through AskImageFileName and
 * WriteImageFile; they differ in that an export first reduces a copy to the colours its type can
 * hold and returns a code, while saving shows its own error message. The type travels beside the
 * path from the dialog to the encoder, and kAnyImageType there means that no type was settled, so
 * nothing is written. FormatImageInfo stands apart and turns a picture and its file's facts into
 * text lines.
 */
#include "core/imageexport.h"

#include <vector>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/coreutils.h"
#include "filesystem/vfs_replace.h"
#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "helpers/fontutil.h"
#include "helpers/iconutil.h"
#include "helpers/nativename.h"
#include "helpers/stocktext.h"

namespace {

// The types of the dialog's filters in their order (BuildImageFileFilters
// leaves out a type whose handler is missing); 50 for "Image Files".
std::vector<int> FilterTypes(bool saving) {
  // A position in this list is the dialog's filter index, so the order must match the filters
  // built for the same mode. The first type of the table is index 0 when saving but 1 when
  // opening, after "Image Files".
  std::vector<int> types;
  if (!saving) types.push_back(kAnyImageType);
  for (const ImageTypeRow& row : GetImageTypeTable())
    if (!GetImageTypeExtension(row.type).empty()) types.push_back(row.type);
  return types;
}

}  // namespace

wxString ResolveImageFileName(const wxString& path, int filterIndex, bool saving, int* type) {
  const std::vector<int> types = FilterTypes(saving);
  // An index outside the list, such as -1 for no selection, counts as any type.
  const int filterType = filterIndex >= 0 && size_t(filterIndex) < types.size()
                             ? types[size_t(filterIndex)]
                             : kAnyImageType;
  wxFileName chosen(path);
  int result = GetImageTypeOfFile(path);
  // An extension with a known type wins over the filter. With a GIF filter, "photo" becomes a GIF
  // under the filter's extension, while "photo.v2", if no type has that extension, keeps its name
  // and is written as GIF.
  if (saving && result == kAnyImageType && filterType != kAnyImageType) {
    // The type chosen decides what is written, and a name without an
    // extension gets that type's own (not a fixed one).
    if (!chosen.HasExt()) chosen.SetExt(GetImageTypeExtension(filterType));
    result = filterType;
  }
  if (type) *type = result;
  return chosen.GetFullPath();
}

bool AskImageFileName(wxWindow* parent, const FileDialogParams& params, wxString* fileName,
                      int* type, int frames) {
  const wxString filters = BuildImageFileFilters(params.save, frames, GetStockText(33, false));
  wxString folder = params.file.GetPath();
  if (params.file.DirExists()) folder = params.file.GetFullPath();
  // A folder that is missing or unknown gives way to the current directory.
  if (folder.empty() || !wxFileName::DirExists(folder)) folder = wxGetCwd();
  wxString title = params.caption;
  if (title.empty())
    title = GetStockMenuLabel(params.save ? wxID_SAVEAS : wxID_OPEN, STOCK_LABEL_NO_ELLIPSIS);
  const long style =
      params.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  wxFileDialog dialog(parent, title, folder, params.defaultName, filters, style, wxDefaultPosition,
                      wxDefaultSize, "filedlg");
  // The filter of the proposed extension comes selected.
  const std::vector<int> types = FilterTypes(params.save);
  wxString extension = params.extension;
  if (extension.StartsWith(".")) extension.erase(0, 1);
  // The lookup wants a file name, so "png" is passed as "a.png". Without an extension the value is
  // 0, meant to match no filter.
  const int proposed = extension.empty() ? 0 : GetImageTypeOfFile("a." + extension);
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i] == proposed) dialog.SetFilterIndex(int(i));
  // On cancel the caller's name and type stay untouched.
  if (dialog.ShowModal() != wxID_OK) return false;
  // GTK tells the whole path only once its chooser has shown the folder.
  wxString path = dialog.GetPath();
  if (path.empty()) path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
  int chosenType = kAnyImageType;
  path = ResolveImageFileName(path, dialog.GetFilterIndex(), params.save, &chosenType);
  if (fileName) *fileName = path;
  if (type) *type = chosenType;
  return true;
}

bool WriteImageFile(const wxImage& image, const wxString& path, int type, wxString* error) {
  // Encoding goes to memory first, so a picture that cannot be encoded leaves an existing file as
  // it was.
  CByteOutputStream out;
  bool written;
  {
    wxBusyCursor busy;
    written = SaveImageToStream(image, out, type);
  }
  if (!written) {
    // An empty text marks a failed encoding, for which there is no system reason;
    // SaveImageAsDialog then shows its message without a second line.
    if (error) error->clear();
    return false;
  }
  // Written beside the file and put in place only when whole.
  const std::vector<char>& bytes = out.GetBytes();
  if (!vfs_replace_file(Native(path).c_str(), bytes.data(), bytes.size(), 0)) {
    // Fetched right after the failed write, before another call can change the system's last
    // error.
    if (error) *error = wxSysErrorMsgStr();
    return false;
  }
  return true;
}

bool SaveImageAsDialog(wxWindow* parent, const wxImage& image, const FileDialogParams& params,
                       wxString* fileName, int frames) {
  FileDialogParams request = params;
  // A picture that carries the name of its file proposes that name, without the folder, unless the
  // caller gave one.
  if (request.defaultName.empty() && image.HasOption("FileName"))
    request.defaultName = wxFileName(image.GetOption("FileName")).GetFullName();
  wxString path;
  int type = kAnyImageType;
  if (!AskImageFileName(parent, request, &path, &type, frames)) return false;
  if (request.save) {
    wxString error;
    // A name whose type could not be settled is reported like a failed write. On failure *fileName
    // is not changed, unlike in ExportImageAs.
    if (type == kAnyImageType || !WriteImageFile(image, path, type, &error)) {
      wxString text = wxString::Format(_("Failed to save file %s"), path);
      if (!error.empty()) text += "\n" + error;
      wxMessageBox(text, _("Message"), wxOK | wxICON_ERROR, parent);
      return false;
    }
  }
  if (fileName) *fileName = path;
  return true;
}

int ExportImageToFile(const wxImage& image, const wxString& path, int type,
                      const wxString& gifComment) {
  if (!image.IsOk() || type == kAnyImageType) return 0;
  // A copy: the caller's picture stays as it was.
  wxImage copy = image.Copy();
  int depth = 0;
  // The depth is in bits: 1 allows 1 << 1 = 2 colours, 8 allows 256. A type without a limit skips
  // the reduction, and a failed reduction ends the export before the file is touched.
  if (GetImageTypeMaxDepth(type, &depth) && !ReduceImageColours(copy, 1 << depth)) return 0;
  if (type == wxBITMAP_TYPE_GIF && !gifComment.empty()) copy.SetOption("GifComment", gifComment);
  return WriteImageFile(copy, path, type, nullptr) ? 1 : 0;
}

int ExportImageAs(wxWindow* parent, const wxImage& image, const wxString& folder,
                  wxString* fileName, const wxString& gifComment) {
  FileDialogParams params;
  params.save = true;
  // DirName takes the whole string as a folder, so its last part is not mistaken for a file name.
  params.file = wxFileName::DirName(folder);
  if (fileName && !fileName->empty()) {
    const wxFileName proposed(*fileName);
    params.defaultName = proposed.GetFullName();
    params.extension = proposed.GetExt();
  }
  wxString path;
  int type = kAnyImageType;
  // Cancelling returns 2 and leaves *fileName with the proposed name.
  if (!AskImageFileName(parent, params, &path, &type, 1)) return 2;
  const int result = ExportImageToFile(image, path, type, gifComment);
  // The path chosen, also for the caller's message when the write failed.
  if (fileName) *fileName = path;
  return result;
}

int FormatImageInfo(wxArrayString& lines, wxArrayString& tags, const wxImage& image,
                    const wxString& fileName, const wxString& labels, const wxString& paletteFormat,
                    const ImageFileFacts& facts, const wxArrayString& extraTags, int flags) {
  // Collected apart from `lines`, which may already have content, so that the result counts only
  // the lines made here. The tags are not counted.
  wxArrayString made;
  // The number is the label's place in `labels`, not the order of the lines: type is token 8 but
  // comes second. An empty value leaves out the tab as well.
  auto add = [&](int label, const wxString& value) {
    made.Add(wxString::Format("%s:%s%s", GetStringToken(labels, label), value.empty() ? "" : "\t",
                              value));
  };
  if (!fileName.empty()) add(0, fileName);
  // An unknown type gives an empty name and so no line; unknown times, sizes and frame counts are
  // left out in the same way.
  const wxString typeName = facts.type ? GetImageTypeName(facts.type, facts.frames) : wxString();
  if (!typeName.empty()) add(8, typeName);
  if (image.IsOk()) add(1, FormatImageSizeOf(image.GetSize(), false));
  if (facts.modified.IsValid()) add(2, facts.modified.Format("%#c"));
  if (facts.size) add(3, FormatSize(facts.size));
  const int paletteColours = image.IsOk() ? CountDistinctPaletteColours(image) : 0;
  // The lines chosen by flags appear even when the picture lacks the feature or is not valid; they
  // then say "No".
  if (flags & IMAGE_INFO_PALETTE)
    add(4, image.IsOk() && image.HasPalette() ? wxString::Format(paletteFormat, paletteColours)
                                              : wxString(_("No")));
  if (flags & IMAGE_INFO_MASK)
    add(5, image.IsOk() && image.HasMask()
               ? FormatColourText(
                     wxColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()))
               : wxString(_("No")));
  if (flags & IMAGE_INFO_ALPHA) add(6, image.IsOk() && image.HasAlpha() ? _("Yes") : _("No"));
  if (facts.frames) add(9, wxString::Format("%d", facts.frames));
  for (const wxString& tag : extraTags)
    if (!tag.empty()) tags.Add(tag);
#if wxUSE_PALETTE
  // A small palette is listed entry by entry.
  if ((flags & IMAGE_INFO_PALETTE) && image.IsOk() && image.HasPalette() && paletteColours >= 1 &&
      paletteColours <= 16) {
    const wxPalette& palette = image.GetPalette();
    // An empty line and the palette label set the entries apart from the lines above.
    made.Add(wxString());
    made.Add(GetStringToken(labels, 4) + ":");
    for (int i = 0; i < palette.GetColoursCount(); ++i) {
      unsigned char r = 0, g = 0, b = 0;
      palette.GetRGB(i, &r, &g, &b);
      made.Add(wxString::Format("%d:\t%s", i, FormatColourText(wxColour(r, g, b))));
    }
  }
#endif
  for (const wxString& line : made) lines.Add(line);
  return int(made.size());
}
