/*
 * Moves text, bitmaps, HTML and file lists between the program and the clipboard or the primary
 * selection. Writers of text, bitmaps and file lists build data objects and hand them to
 * PutOnClipboard, which takes ownership; CopyHtmlToClipboard and ClearClipboard work on the
 * clipboard directly. The choice of selection is state of wxTheClipboard that all of them share,
 * so a function that switches to the primary one switches back before it returns. Writes call
 * NoteClipboardWritten first, so that ClipboardGeneration moves.
 */
#include "helpers/clipboard.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <glib.h>

#include "platform/clipwatch.h"
#include "platform/fsname.h"

namespace {

// Opens the clipboard unless the caller already holds it open.
class ClipboardOpener {
 public:
  // opened_ is set only when this object did the opening, so the destructor leaves a caller's open
  // clipboard open. Test ok() before use, since Open can fail.
  ClipboardOpener() {
    if (wxTheClipboard->IsOpened()) {
      ok_ = true;
    } else {
      ok_ = opened_ = wxTheClipboard->Open();
    }
  }
  ~ClipboardOpener() {
    if (opened_) wxTheClipboard->Close();
  }
  ClipboardOpener(const ClipboardOpener&) = delete;
  ClipboardOpener& operator=(const ClipboardOpener&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool opened_ = false;
};

const char kGnomeCopiedFiles[] = "x-special/gnome-copied-files";
const char kUriList[] = "text/uri-list";
const char kKdeCut[] = "application/x-kde-cutselection";
const char kHtml[] = "text/html";

wxCustomDataObject* MakeCustom(const char* format, const std::string& bytes) {
  wxCustomDataObject* object = new wxCustomDataObject(wxDataFormat(format));
  object->SetData(bytes.size(), bytes.data());
  return object;
}

// Needs the clipboard open already. On false, bytes is untouched; on true it holds the data by
// length, so zero bytes inside it are kept.
bool ReadCustom(const char* format, std::string& bytes) {
  const wxDataFormat dataFormat(format);
  if (!wxTheClipboard->IsSupported(dataFormat)) return false;
  wxCustomDataObject object(dataFormat);
  if (!wxTheClipboard->GetData(object)) return false;
  bytes.assign(static_cast<const char*>(object.GetData()), object.GetSize());
  return true;
}

}  // namespace

bool PutOnClipboard(wxDataObject* clip, wxDataObject* primary) {
  ClipboardOpener open;
  bool result = false;
  if (open.ok()) {
    NoteClipboardWritten();
    // With clip null, opening the clipboard is enough for true; the outcome of the primary write
    // is not reported.
    result = true;
    if (clip) {
      wxTheClipboard->UsePrimarySelection(false);
      // The toolkit owns the object from SetData on, whether or not another
      // program then accepts the selection.
      result = wxTheClipboard->SetData(clip);
      // Nulled so that the deletes at the end free only what the toolkit was never given, as when
      // the clipboard did not open.
      clip = nullptr;
    }
    if (primary) {
      wxTheClipboard->UsePrimarySelection(true);
      wxTheClipboard->SetData(primary);
      primary = nullptr;
      // GetClipboardBitmap reads without choosing a selection, so the clipboard proper must be in
      // force again.
      wxTheClipboard->UsePrimarySelection(false);
    }
  }
  delete clip;
  delete primary;
  return result;
}

bool IsClipboardFormatId(int format) {
  switch (format) {
    case wxDF_TEXT:
    case wxDF_BITMAP:
    case wxDF_UNICODETEXT:
    case wxDF_FILENAME:
    case wxDF_HTML: return true;
    default: return false;
  }
}

bool ClipboardHasFormat(const int* formats, size_t count, int flags) {
  if (flags == 3 || !formats) return false;
  ClipboardOpener open;
  if (!open.ok()) return false;
  wxTheClipboard->UsePrimarySelection((flags & CLIPBOARD_TARGET_PRIMARY) != 0);
  bool found = false;
  for (size_t i = 0; i < count && !found; ++i) {
    if (IsClipboardFormatId(formats[i]))
      found = wxTheClipboard->IsSupported(wxDataFormat(static_cast<wxDataFormatId>(formats[i])));
  }
  wxTheClipboard->UsePrimarySelection(false);
  return found;
}

bool IsClipboardTextAvailable(int flags) {
  if (flags == 3) return false;
  static const int kFormats[] = {wxDF_TEXT, wxDF_UNICODETEXT, CLIPBOARD_FORMAT_HTML};
  return ClipboardHasFormat(kFormats, 3, flags);
}

bool GetClipboardText(wxString* text, int flags) {
  if (flags == 3 || !text) return false;
  ClipboardOpener open;
  if (!open.ok()) return false;
  wxTheClipboard->UsePrimarySelection((flags & CLIPBOARD_TARGET_PRIMARY) != 0);
  wxTextDataObject data;
  const bool arrived = wxTheClipboard->GetData(data);
  wxTheClipboard->UsePrimarySelection(false);
  if (!arrived) return false;
  *text = data.GetText();
  return !text->empty();
}

bool SetClipboardText(const wxString& text, int flags) {
  // Flags 3 stores the text in both places, with an object for each because each SetData takes
  // ownership of the one it gets.
  return PutOnClipboard((flags & CLIPBOARD_TARGET_CLIPBOARD) ? new wxTextDataObject(text) : nullptr,
                        (flags & CLIPBOARD_TARGET_PRIMARY) ? new wxTextDataObject(text) : nullptr);
}

bool GetClipboardBitmap(wxBitmap* bitmap) {
  ClipboardOpener open;
  if (!open.ok()) return false;
  wxBitmapDataObject data;
  const bool arrived = wxTheClipboard->GetData(data);
  if (arrived && bitmap) *bitmap = data.GetBitmap();
  return arrived;
}

bool SetClipboardBitmap(const wxBitmap& bitmap, int flags) {
  return PutOnClipboard(
      (flags & CLIPBOARD_TARGET_CLIPBOARD) ? new wxBitmapDataObject(bitmap) : nullptr,
      (flags & CLIPBOARD_TARGET_PRIMARY) ? new wxBitmapDataObject(bitmap) : nullptr);
}

bool CopyHtmlToClipboard(const wxString& html) {
  ClipboardOpener open;
  if (!open.ok()) return false;
  wxTheClipboard->UsePrimarySelection(false);
  NoteClipboardWritten();
  wxTheClipboard->Clear();
  // One composite carries both formats, since a second SetData would replace what the first had
  // put there.
  wxDataObjectComposite* both = new wxDataObjectComposite;
  // The toolkit's own HTML object writes one byte past the buffer it is
  // given on this platform, so the UTF-8 bytes go as a plain custom format.
  const wxScopedCharBuffer utf8 = html.utf8_str();
  both->Add(MakeCustom(kHtml, std::string(utf8.data(), utf8.length())), true);
  both->Add(new wxTextDataObject(html));
  return wxTheClipboard->SetData(both);
}

bool ClearClipboard() {
  ClipboardOpener open;
  if (!open.ok()) return false;
  wxTheClipboard->UsePrimarySelection(false);
  NoteClipboardWritten();
  wxTheClipboard->Clear();
  return true;
}

unsigned long ClipboardGeneration() {
  static bool listening = false;
  if (!listening) {
    // The callback is registered once, on the first call; later calls only read the number.
    listening = true;
    // Whatever shows the clipboard is updated at idle moments; a change
    // told by the desktop makes one.
    pvx_clipboard_on_change([] { wxWakeUpIdle(); });
  }
  return pvx_clipboard_generation();
}

bool IsClipboardOwnedHere() { return pvx_clipboard_owned_here(); }

void NoteClipboardWritten() { pvx_clipboard_note_change(); }

std::string MakeUriList(const wxArrayString& paths) {
  std::string list;
  for (const wxString& path : paths) {
    const std::string native = pvx_name_to_native(path.wc_str());
    gchar* uri = g_filename_to_uri(native.c_str(), nullptr, nullptr);
    if (!uri) continue;
    list += uri;
    list += "\r\n";
    g_free(uri);
  }
  return list;
}

wxArrayString ParseUriList(const std::string& text) {
  wxArrayString paths;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    gchar* file = g_filename_from_uri(line.c_str(), nullptr, nullptr);
    if (!file) continue;
    paths.Add(wxString(pvx_name_from_native(file)));
    g_free(file);
  }
  return paths;
}

bool ReadClipboardFileNames(wxArrayFileName& fileNames, bool* cut) {
  ClipboardOpener open;
  if (!open.ok()) return false;
  wxTheClipboard->UsePrimarySelection(false);
  std::string bytes;
  bool isCut = false;
  wxArrayString paths;
  // This format is tried first because it carries the verb and the list together; the plain URI
  // list needs the separate KDE marker to tell a cut from a copy.
  if (ReadCustom(kGnomeCopiedFiles, bytes)) {
    // "copy" or "cut" on the first line, then one URI a line.
    const size_t eol = bytes.find('\n');
    // Without a line feed, eol is npos: the whole data is taken as the verb and the list of paths
    // stays empty.
    const std::string verb = bytes.substr(0, eol);
    isCut = verb == "cut";
    paths = ParseUriList(eol == std::string::npos ? std::string() : bytes.substr(eol + 1));
  } else if (ReadCustom(kUriList, bytes)) {
    paths = ParseUriList(bytes);
    std::string marker;
    isCut = ReadCustom(kKdeCut, marker) && !marker.empty() && marker[0] == '1';
  } else {
    // With neither format offered, fileNames and cut stay as they were. A list whose entries are
    // all skipped still returns true.
    return false;
  }
  AppendFileNames(fileNames, paths);
  if (cut) *cut = isCut;
  return true;
}

bool SetClipboardFileNames(const wxArrayString& paths, bool cut) {
  const std::string uris = MakeUriList(paths);
  std::string gnome = cut ? "cut" : "copy";
  for (const wxString& path : paths) {
    const std::string native = pvx_name_to_native(path.wc_str());
    gchar* uri = g_filename_to_uri(native.c_str(), nullptr, nullptr);
    if (!uri) continue;
    gnome += '\n';
    gnome += uri;
    g_free(uri);
  }
  wxString text;
  for (size_t i = 0; i < paths.size(); ++i) text << (i ? "\n" : "") << paths[i];

  wxDataObjectComposite* all = new wxDataObjectComposite;
  all->Add(MakeCustom(kGnomeCopiedFiles, gnome), true);
  all->Add(MakeCustom(kUriList, uris));
  all->Add(MakeCustom(kKdeCut, cut ? "1" : "0"));
  all->Add(new wxTextDataObject(text));
  return PutOnClipboard(all, nullptr);
}
