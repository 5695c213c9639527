#include "core/appclipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "helpers/clipboard.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"

namespace {

// File managers that put only their copied-files list on the clipboard
// (without a URI list) still hold a file list.
bool HasCopiedFilesList() {
  const bool opened = !wxTheClipboard->IsOpened();
  if (opened && !wxTheClipboard->Open()) return false;
  wxTheClipboard->UsePrimarySelection(false);
  const bool has = wxTheClipboard->IsSupported(wxDataFormat("x-special/gnome-copied-files"));
  if (opened) wxTheClipboard->Close();
  return has;
}

bool ShowFailed(wxWindow* window) {
  ShowMessageBox(window, wxOK | wxICON_ERROR, nullptr, wxString(), GetStockText(25));
  return false;
}

bool AskClipboardKind(int kind) {
  // OEM text, the device-independent bitmap and the metafile kinds have no
  // counterpart on this desktop; their entries are never found.
  static const int kText[] = {wxDF_TEXT, wxDF_OEMTEXT, wxDF_UNICODETEXT, CLIPBOARD_FORMAT_HTML};
  static const int kFiles[] = {wxDF_FILENAME};
  static const int kBitmap[] = {wxDF_BITMAP, wxDF_DIB};
  static const int kHtml[] = {CLIPBOARD_FORMAT_HTML};
  static const int kMetafile[] = {wxDF_METAFILE, wxDF_ENHMETAFILE};
  auto has = [](const int* formats, size_t count) {
    return ClipboardHasFormat(formats, count, CLIPBOARD_TARGET_CLIPBOARD);
  };
  switch (kind) {
    case CLIPBOARD_KIND_TEXT: return has(kText, WXSIZEOF(kText));
    case CLIPBOARD_KIND_FILES: return has(kFiles, WXSIZEOF(kFiles)) || HasCopiedFilesList();
    case CLIPBOARD_KIND_BITMAP: return has(kBitmap, WXSIZEOF(kBitmap));
    case CLIPBOARD_KIND_HTML: return has(kHtml, WXSIZEOF(kHtml));
    case CLIPBOARD_KIND_METAFILE: return has(kMetafile, WXSIZEOF(kMetafile));
    default: return false;
  }
}

}  // namespace

bool IsClipboardKindAvailable(int kind, bool kept) {
  if (kind < CLIPBOARD_KIND_TEXT || kind > CLIPBOARD_KIND_METAFILE) return false;
  if (!kept) return AskClipboardKind(kind);
  struct Answer {
    unsigned long generation = 0;
    bool available = false;
  };
  static Answer answers[CLIPBOARD_KIND_METAFILE + 1];
  // Taken before asking: a change told while the question runs its own
  // event loop leaves the answer old, and it is asked again next time.
  const unsigned long generation = ClipboardGeneration();
  Answer& answer = answers[kind];
  if (generation == 0 || answer.generation != generation) {
    answer.available = AskClipboardKind(kind);
    answer.generation = generation;
  }
  return answer.available;
}

bool CanPasteIntoFrame(bool kept) {
  return IsClipboardKindAvailable(CLIPBOARD_KIND_BITMAP, kept) ||
         IsClipboardKindAvailable(CLIPBOARD_KIND_TEXT, kept) ||
         IsClipboardKindAvailable(CLIPBOARD_KIND_METAFILE, kept);
}

bool CanPasteIntoPane(bool filesAllowed, bool kept) {
  return CanPasteIntoFrame(kept) ||
         (filesAllowed && IsClipboardKindAvailable(CLIPBOARD_KIND_FILES, kept));
}

bool CopyTextToClipboard(wxWindow* window, const wxString& text) {
  if (SetClipboardText(text, CLIPBOARD_TARGET_CLIPBOARD)) return true;
  return ShowFailed(window);
}

bool FlattenClipboardToText(wxWindow* window) {
  wxString text;
  if (GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD) &&
      SetClipboardText(text, CLIPBOARD_TARGET_CLIPBOARD))
    return true;
  return ShowFailed(window);
}
