/*
 * Loads pictures from streams into a document's entries, keeps a history of states for each entry,
 * and writes the result back to disk. LoadImageStream fills a list of frames that SetFrames or
 * AddEntries turns into entries; an entry made by SetFileList holds only a file name until
 * LoadEntry reads it. PushState, Undo and Redo move an entry's position through its history.
 * SaveToFile encodes copies of the current states in memory, then replaces the file, and only
 * after that touches the history. The text for the metadata lines is shared state left by the last
 * load.
 */
#include <wx/imaggif.h>
#include <wx/anidecod.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include "core/fsclasses.h"
#include "core/icons.h"
#include "core/coreutils.h"
#include "core/imageexport.h"
#include "core/messages.h"
#include "filesystem/vfs_replace.h"
#include "formats/imagehandlers.h"
#include "formats/imageops.h"
#include "formats/pnghandler.h"
#include "helpers/drawtext.h"
#include "helpers/imageutil.h"
#include "helpers/nativename.h"
#include "helpers/stocktext.h"
#include "viewers/imageviewer.h"

wxIMPLEMENT_DYNAMIC_CLASS(ImageDocument, ViewerDocument);
wxIMPLEMENT_DYNAMIC_CLASS(ImageView, ViewerView);

namespace {

// Counts three bytes a pixel, four with alpha: 100 x 50 with alpha gives 20000. The sides are
// widened before they are multiplied, so a large picture does not overflow int. Masks and palettes
// are not counted.
size_t ImageBytes(const wxImage& image) {
  if (!image.IsOk()) return 0;
  const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
  return pixels * (image.HasAlpha() ? 4 : 3);
}

}  // namespace

namespace {

// The reduction of a JPEG's first screen: the largest that still gives at
// least the screen's pixels in both directions, so that the first screen
// looks as the whole picture fitted would; 1 when the picture is not much
// larger than the screen.
int FirstScreenReduction(const ImageHeaderSize& size) {
  // Without a usable display size the answer is 1, which makes LoadFirstScreen decline and leaves
  // the picture to the ordinary load.
  const wxSize screen = wxGetDisplaySize();
  if (screen.x <= 0 || screen.y <= 0) return 1;
  // The strongest reduction is tried first, since the first match wins. On a 1920 x 1080 screen a
  // picture of 8000 x 6000 fails at 8 (1000 x 750) and passes at 4 (2000 x 1500).
  for (int denominator : {8, 4, 2})
    if (size.width / denominator >= screen.x && size.height / denominator >= screen.y)
      return denominator;
  return 1;
}

// Returns false whenever the short cut does not apply or fails, and LoadImageStream then reads the
// picture the ordinary way. A frame is added only on success, so that fallback starts with the
// list as it was.
bool LoadFirstScreen(wxInputStream& stream, std::vector<std::pair<wxImage, wxBitmapType>>& frames,
                     PendingImage& pending) {
  wxImageHandler* jpeg = wxImage::FindHandler(wxBITMAP_TYPE_JPEG);
  ImageHeaderSize size;
  if (!jpeg || !stream.IsSeekable() || !jpeg->CanRead(stream) ||
      !ReadImageHeaderSize(stream, wxBITMAP_TYPE_JPEG, size) || !IsImageHeaderSizeAllowed(size))
    return false;
  const int denominator = FirstScreenReduction(size);
  if (denominator == 1) return false;
  // Shared ownership, because the pending load and the reading below work on the same bytes. The
  // memory stream does not copy them either, so they have to stay unchanged while both run.
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  const wxFileOffset start = stream.TellI();
  if (!ReadWholeStream(stream, *bytes, size_t(1) << 30)) {
    // Reset clears the end or error state left by the failed read. Then the position goes back, so
    // that the ordinary load finds the picture from its start.
    stream.Reset();
    stream.SeekI(start);
    return false;
  }
  // The whole picture on a second thread while this one reads the first
  // screen: the two together take little longer than the whole alone.
  pending.Start(bytes, denominator);
  wxMemoryInputStream memory(bytes->data(), bytes->size());
  wxImage first;
  bool cmyk = false;
  if (!ReadJpegImage(memory, first, &cmyk, denominator)) {
    // The second thread's work is given up before the fallback, which reads the whole picture
    // itself.
    pending.Stop();
    stream.Reset();
    stream.SeekI(start);
    return false;
  }
  // This frame is the reduced picture; the full one comes through pending.
  frames.emplace_back(first, wxBITMAP_TYPE_JPEG);
  return true;
}

}  // namespace

// The last error and the PNG text are cleared first, because both outlive a load: without that,
// BuildMetadataLines could give a JPEG the text of a PNG read earlier. On failure the caller's
// frames stay as they were. A null pending asks for the whole picture at once.
bool LoadImageStream(wxInputStream& stream, const wxString& path,
                     std::vector<std::pair<wxImage, wxBitmapType>>& frames, int* delay,
                     wxString* error, PendingImage* pending) {
  SetLastImageLoadError(wxString());
  ClearLoadedPngText();
  if (pending && LoadFirstScreen(stream, frames, *pending)) {
    // SetFrames takes a delay of 0 as "keep the present one".
    if (delay) *delay = 0;
    return true;
  }
  ImageLoadResult result;
  // The icons of a program are no picture of the file: only pictures.
  if (!LoadImageFile(stream, wxString(), false, true, result) || result.frames.empty()) {
    if (error) *error = GetLastImageLoadError();
    return false;
  }
  (void)path;
  frames = std::move(result.frames);
  if (delay) *delay = result.delay;
  return true;
}

// Passes the change to the viewer window, which builds its own title. Nothing happens while the
// document has no viewer.
void ImageView::OnChangeFilename() {
  auto* document = dynamic_cast<ViewerDocument*>(GetDocument());
  if (wxViewerWindow* viewer = document ? document->GetViewer() : nullptr) viewer->UpdateTitle();
}

ImageDocument::ImageDocument() = default;
ImageDocument::~ImageDocument() = default;

// Reads the text the last load left behind, so it has to run before another load replaces it.
// Empty fields give no line.
void ImageDocument::BuildMetadataLines() {
  m_metadata.clear();
  const PngTextMetadata text = GetLoadedPngText();
  for (int field = 0; field < PNG_TEXT_COUNT; ++field) {
    if (text.text[field].empty()) continue;
    const wxString value(text.text[field].c_str(), *wxConvCurrent);
    m_metadata.Add(FormatLabelValue(PngTextKeyword(field), value));
  }
}

// Replaces all entries, one for each frame, and leaves the caller's list empty. The document takes
// the type of the first frame; an empty list keeps the old type.
void ImageDocument::SetFrames(const wxString& fileName,
                              std::vector<std::pair<wxImage, wxBitmapType>>& frames, int delay) {
  if (delay) m_delay = delay;
  m_entries.clear();
  for (auto& frame : frames) {
    ImageEntry entry;
    entry.fileName = fileName;
    entry.type = frame.second;
    entry.history.push_back(frame.first);
    // The position counts states up to and including the one shown, so 1 means history[0] and 0
    // means nothing is loaded yet.
    entry.position = 1;
    m_entries.push_back(std::move(entry));
  }
  frames.clear();
  if (!m_entries.empty()) m_type = m_entries[0].type;
  BuildMetadataLines();
}

// Turns the document into a list of files, read one by one as they are needed. Three names and one
// loaded entry give three entries, the last two with an empty history. Fewer than two names, or no
// folder, change nothing.
void ImageDocument::SetFileList(const CFileSystemDir* folder, const wxArrayString& names) {
  if (!folder || names.size() < 2) return;
  // The document owns a clone, since LoadEntry opens files through it long after this call.
  m_folder.reset(folder->Clone());
  // The first name is the file already read; the others wait to be shown.
  const wxString first = m_entries.empty() ? wxString() : m_entries[0].fileName;
  std::vector<ImageEntry> entries;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i == 0 && !m_entries.empty()) {
      entries.push_back(std::move(m_entries[0]));
      entries.back().fileName = first;
      continue;
    }
    ImageEntry entry;
    entry.fileName = names[i];
    entries.push_back(std::move(entry));
  }
  m_entries = std::move(entries);
}

// Only the entries change here: m_type, the metadata lines and the modified flag are left alone.
void ImageDocument::ResetToImage(const wxString& name, const wxImage& image, int type) {
  m_entries.clear();
  ImageEntry entry;
  entry.name = name;
  entry.fileName = GetFilename();
  entry.type = type;
  entry.history.push_back(image);
  entry.position = 1;
  m_entries.push_back(std::move(entry));
}

// Appends one entry for each frame, all under the same name and file name, and empties the
// caller's list. Existing entries keep their indexes.
void ImageDocument::AddEntries(const wxString& fileName, const wxString& name,
                               std::vector<std::pair<wxImage, wxBitmapType>>& frames) {
  for (auto& frame : frames) {
    ImageEntry entry;
    entry.name = name;
    entry.fileName = fileName;
    entry.type = frame.second;
    entry.history.push_back(frame.first);
    entry.position = 1;
    m_entries.push_back(std::move(entry));
  }
  frames.clear();
  Modify(true);
  // Frames added to anything but a GIF ask for a name at the next save.
  if (!IsGifFileName(GetFilename())) SetDocumentSaved(false);
}

// The last remaining entry cannot be removed. Entries behind the removed one move down by one, so
// an index held by the caller may then mean another picture.
void ImageDocument::RemoveEntry(size_t index) {
  if (index >= m_entries.size() || m_entries.size() < 2) return;
  m_entries.erase(m_entries.begin() + long(index));
  Modify(true);
}

// Reads an entry at its first use; later calls return at once and keep its history. It fails for
// an unread entry when no folder was set. A failed read leaves the entry unloaded, so a later call
// tries again.
bool ImageDocument::LoadEntry(size_t index) {
  if (index >= m_entries.size()) return false;
  ImageEntry& entry = m_entries[index];
  if (entry.IsLoaded()) return true;
  if (!m_folder) return false;
  std::unique_ptr<wxInputStream> stream(
      m_folder->OpenInputStream(entry.fileName, VFS_MODE_READ_EXISTING, false));
  if (!stream || !stream->IsOk()) return false;
  m_loading = true;
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  bool ok;
  {
    wxBusyCursor busy;
    // No pending load is passed, so the whole picture is read here and never a reduced first
    // screen.
    ok = LoadImageStream(*stream, entry.fileName, frames, nullptr, nullptr);
  }
  // Cleared before the result is looked at, so that a failed read does not leave the document
  // marked as loading.
  m_loading = false;
  if (!ok) return false;
  // Only the first frame is kept, even when the file has several: here one entry stands for one
  // file.
  entry.type = frames[0].second;
  entry.history.assign(1, frames[0].first);
  entry.position = 1;
  m_type = entry.type;
  BuildMetadataLines();
  return true;
}

// Undone states count too, and each state counts in full even if it shares its pixels with
// another.
size_t ImageDocument::GetHistoryBytes(size_t index) const {
  if (index >= m_entries.size()) return 0;
  size_t bytes = 0;
  for (const wxImage& state : m_entries[index].history) bytes += ImageBytes(state);
  return bytes;
}

// Drops the states that Redo could still reach, then adds the new one as current. With four states
// and position 2, the last two go and the new state becomes the third, at position 3. The modified
// flag is not set here.
void ImageDocument::PushState(size_t index, const wxImage& image) {
  if (index >= m_entries.size()) return;
  ImageEntry& entry = m_entries[index];
  entry.history.resize(entry.position);
  entry.history.push_back(image);
  entry.position = entry.history.size();
  // The oldest states go while the history passes its limit; the state
  // shown always stays.
  while (entry.history.size() > 1 && GetHistoryBytes(index) > m_undoLimit) {
    entry.history.erase(entry.history.begin());
    --entry.position;
  }
}

// At position 1 the oldest kept state is shown, so there is nothing to go back to.
bool ImageDocument::CanUndo(size_t index) const {
  return index < m_entries.size() && !IsReadOnly() && m_entries[index].position >= 2;
}

bool ImageDocument::CanRedo(size_t index) const {
  return index < m_entries.size() && !IsReadOnly() &&
         m_entries[index].position < m_entries[index].history.size();
}

// Only the position moves. The state left behind stays for Redo until PushState cuts it off, and
// showing the change is up to the caller.
bool ImageDocument::Undo(size_t index) {
  if (!CanUndo(index)) return false;
  --m_entries[index].position;
  return true;
}

bool ImageDocument::Redo(size_t index) {
  if (!CanRedo(index)) return false;
  ++m_entries[index].position;
  return true;
}

// Works on a copy and assigns it at the end, so a failure leaves the caller's picture as it was.
// Depths 1 and 2 both give two colours, 4 and 8 reduce the colours, 24 only drops the palette, and
// any other depth fails.
bool ChangeImageColourDepth(wxImage& image, int depth, bool keepTransparency) {
  if (!image.IsOk()) return false;
  wxImage copy = image.Copy();
  CopyImageExtras(copy, image);
  int colours;
  if (depth == 1 || depth == 2) {
    colours = 2;
    if (!MakeImageTwoColour(copy)) return false;
  } else if (depth == 4 || depth == 8) {
    const int n = 1 << depth;
    // Transparency needs a colour of its own, so one place is left free: 255 colours at depth 8,
    // 15 at depth 4.
    colours = keepTransparency ? n - 1 : n;
    const unsigned long distinct = copy.CountColours();
    // A picture with 10 colours at depth 8 is asked for 10, not 256.
    if (!ReduceImageColours(copy, int(std::min<unsigned long>(colours, distinct)), nullptr,
                            distinct))
      return false;
  } else if (depth == 24) {
    copy.SetPalette(wxNullPalette);
    // Eight bits a sample hold every colour of 24 bits: sixteen would only
    // double the file.
    copy.SetOption("PngBitDepth", 8);
    image = copy;
    return true;
  } else {
    return false;
  }
  copy.SetOption("PngBitDepth", colours <= 2 ? 2 : colours <= 16 ? 4 : 8);
  image = copy;
  return true;
}

// Changes the frames in place, so SaveToFile passes copies. The common size is known only after a
// first pass over all frames: 40 x 30 and 20 x 50 give 40 x 50. The second pass enlarges, reduces
// and adds palettes. False means a refused choice or a failed reduction.
bool ImageDocument::FitFramesForAnimation(wxImageArray& frames, CImageSaveQuestions& questions) {
  // Every frame of a GIF has its palette and one size; alpha is a mask there.
  int width = 0, height = 0;
  for (size_t i = 0; i < frames.GetCount(); ++i) {
    wxImage& frame = frames[i];
    if (frame.HasAlpha() && ConvertAlphaToMaskIfBinary(frame, true) && frame.HasPalette())
      AddImagePalette(frame);
    width = std::max(width, frame.GetWidth());
    height = std::max(height, frame.GetHeight());
  }
  int depth = 0;
  for (size_t i = 0; i < frames.GetCount(); ++i) {
    wxImage& frame = frames[i];
    if (frame.GetWidth() != width || frame.GetHeight() != height) {
      // The new area shows white, or transparent where there is a mask.
      const bool mask = frame.HasMask();
      frame.Resize(wxSize(width, height), wxPoint(0, 0), mask ? frame.GetMaskRed() : 255,
                   mask ? frame.GetMaskGreen() : 255, mask ? frame.GetMaskBlue() : 255);
    }
    if (CountImageColours(frame) > 256) {
      // The depth chosen once holds for the frames that follow.
      if (!depth && (!questions.ChooseDepth(frame, depth) || depth > 8)) return false;
      if (!ChangeImageColourDepth(frame, depth, frame.HasMask())) return false;
    }
    if (!frame.HasPalette() && !AddImagePalette(frame)) return false;
  }
  return true;
}

// Everything is encoded in memory first, so a failure before the replacement leaves the file on
// disk untouched. The error text stays empty unless the replacement itself fails.
bool ImageDocument::SaveToFile(const wxString& path, int type, size_t current, wxString* error,
                               CImageSaveQuestions* questions) {
  CImageSaveQuestions automatic;
  if (!questions) questions = &automatic;
  auto fail = [&](const wxString& text) {
    if (error) *error = text;
    return false;
  };
  if (current >= m_entries.size() || !LoadEntry(current)) return fail(wxString());
  CByteOutputStream out;
  // With two or more entries a GIF name saves them all and the type is not looked at; any other
  // name saves only the current entry.
  const bool animation = m_entries.size() >= 2 && IsGifFileName(path);
  bool written;
  wxImage fitted;
  if (animation) {
    wxImageArray frames;
    for (size_t i = 0; i < m_entries.size(); ++i) {
      // Entries of a file list may not have been read yet, and the animation needs every one.
      if (!LoadEntry(i)) return fail(wxString());
      wxImage frame = m_entries[i].Current().Copy();
      CopyImageExtras(frame, m_entries[i].Current());
      frames.Add(frame);
    }
    if (!FitFramesForAnimation(frames, *questions)) return fail(wxString());
    wxBusyCursor busy;
    written = wxGIFHandler().SaveAnimation(frames, &out, false, m_delay);
  } else {
    // The options and conversions made for the file stay on this copy and out of the history.
    wxImage image = m_entries[current].Current().Copy();
    CopyImageExtras(image, m_entries[current].Current());
    // A format of few colours: the picture is reduced to fit, as asked.
    int depth = 0;
    // A format of 8 bits holds 1 << 8 = 256 colours, so a picture with 300 has to be reduced
    // first.
    if (GetImageTypeMaxDepth(type, &depth) && CountImageColours(image) > (1ul << depth)) {
      int chosen = depth;
      // At depth 1 there is nothing to choose, only yes or no. Otherwise the choice must not
      // exceed what the format holds.
      if (depth == 1 ? !questions->ReduceToFitFormat()
                     : !questions->ChooseDepth(image, chosen) || chosen > depth)
        return fail(wxString());
      wxBusyCursor busy;
      if (!ChangeImageColourDepth(image, chosen, image.HasMask())) return fail(wxString());
      fitted = image;
    }
    // Alpha where the format has none: a mask, when the user wants one.
    if ((type == wxBITMAP_TYPE_XPM || type == wxBITMAP_TYPE_GIF) && image.HasAlpha() &&
        questions->ConvertAlphaToMask()) {
      // The mask takes one of GIF's 256 places, so a full palette is cut to 255 before the
      // conversion.
      if (type == wxBITMAP_TYPE_GIF && CountDistinctPaletteColours(image) >= 256 &&
          !ReduceImageColours(image, 255))
        return fail(wxString());
      ConvertAlphaToMaskIfBinary(image, true);
    }
    if (type == wxBITMAP_TYPE_GIF) {
      image.SetOption("GifComment", GetAppTitle(5));
      if (!image.HasPalette() && !AddImagePalette(image)) {
        // More than 256 colours were written as they are: GIF cannot.
        if (!ReduceImageColours(image, 256)) return fail(wxString());
      }
    }
    if (type == wxBITMAP_TYPE_PNG && GetImageColourDepth(image) < 24)
      image.SetOption("PngFormat", 4);
    image.SetOption("FileName", path);
    wxBusyCursor busy;
    written = SaveImageToStream(image, out, type);
  }
  if (!written) return fail(wxString());
  // Written beside the file and put in place only when whole.
  const std::vector<char>& bytes = out.GetBytes();
  if (!vfs_replace_file(Native(path).c_str(), bytes.data(), bytes.size(), 0))
    return fail(wxSysErrorMsgStr());
  // What was written is what the entry shows from now on.
  if (fitted.IsOk()) PushState(current, fitted);
  if (animation)
    for (ImageEntry& entry : m_entries) entry.fileName = path;
  return true;
}

bool ImageDocument::DoSaveDocument(const wxString& path) {
  auto* viewer = dynamic_cast<ImageViewer*>(GetViewer());
  if (!viewer) return false;
  const int type = GetImageTypeOfFile(path);
  wxString error;
  // The name's type comes first, then the document's, then PNG. It is settled before SaveToFile,
  // whose LoadEntry calls can change m_type.
  const int chosen = type == kAnyImageType ? (m_type ? m_type : int(wxBITMAP_TYPE_PNG)) : type;
  if (!SaveToFile(path, chosen, viewer->GetCurrentIndex(), &error, viewer->GetSaveQuestions())) {
    viewer->ShowError(wxString::Format(GetMessageText(321), path) +
                      (error.empty() ? wxString() : "\n" + error));
    return false;
  }
  m_type = chosen;
  // The save may have pushed a reduced state, which the viewer has to show.
  viewer->ShowCurrentState();
  return true;
}

// The type is set only when the user accepts. It falls back as in DoSaveDocument: the document's
// type, then PNG.
bool ImageDocument::AskSaveFileName(wxWindow* parent, wxString& path, int& type) {
  const wxFileName current(GetFilename());
  FileDialogParams params;
  params.save = true;
  params.file = wxFileName::DirName(current.GetPath());
  params.defaultName = current.GetFullName().empty() ? GetTitle() : current.GetFullName();
  // Several entries are saved together only as an animation.
  params.extension = m_entries.size() >= 2 ? GetImageTypeExtension(wxBITMAP_TYPE_GIF)
                     : current.HasExt()    ? current.GetExt()
                                           : GetImageTypeExtension(m_type);
  int chosen = kAnyImageType;
  if (!AskImageFileName(parent, params, &path, &chosen, int(m_entries.size()))) return false;
  type = chosen == kAnyImageType ? (m_type ? m_type : int(wxBITMAP_TYPE_PNG)) : chosen;
  return true;
}

void ImageDocument::SetReadonly(int mode) {
  // The base class goes first, so the viewer is told after the new mode is set.
  ViewerDocument::SetReadonly(mode);
  if (auto* viewer = dynamic_cast<ImageViewer*>(GetViewer())) viewer->OnReadOnlyChanged();
}

bool ImageDocument::SaveAs() {
  auto* viewer = dynamic_cast<ImageViewer*>(GetViewer());
  return viewer && viewer->SaveAs();
}

// Reads the file again through the viewer. A document without a file name has nothing to go back
// to.
bool ImageDocument::Revert() {
  auto* viewer = dynamic_cast<ImageViewer*>(GetViewer());
  const wxString path = GetFilename();
  if (!viewer || path.empty()) return false;
  return viewer->OpenFile(nullptr, path);
}
