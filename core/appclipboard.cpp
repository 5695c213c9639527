#include "core/appclipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "helpers/clipboard.h"
#include "helpers/clipboardoffer.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"

namespace {

const char kCopiedFiles[] = "x-special/gnome-copied-files";

// File managers that put only their copied-files list on the clipboard
// (without a URI list) still hold a file list.
bool HasCopiedFilesList() {
  const bool opened = !wxTheClipboard->IsOpened();
  if (opened && !wxTheClipboard->Open()) return false;
  wxTheClipboard->UsePrimarySelection(false);
  const bool has = wxTheClipboard->IsSupported(wxDataFormat(kCopiedFiles));
  if (opened) wxTheClipboard->Close();
  return has;
}

bool ShowFailed(wxWindow* window) {
  ShowMessageBox(window, wxOK | wxICON_ERROR, nullptr, wxString(), GetStockText(25));
  return false;
}

// Whether the clipboard holds data of the kind, by the two questions given:
// one for formats by the toolkit's ids, one for the file managers' own list.
bool HasKind(int kind, bool (*has)(const int* formats, size_t count), bool (*hasCopiedFiles)()) {
  // OEM text, the device-independent bitmap and the metafile kinds have no
  // counterpart on this desktop; their entries are never found.
  static const int kText[] = {wxDF_TEXT, wxDF_OEMTEXT, wxDF_UNICODETEXT, CLIPBOARD_FORMAT_HTML};
  static const int kFiles[] = {wxDF_FILENAME};
  static const int kBitmap[] = {wxDF_BITMAP, wxDF_DIB};
  static const int kHtml[] = {CLIPBOARD_FORMAT_HTML};
  static const int kMetafile[] = {wxDF_METAFILE, wxDF_ENHMETAFILE};
  switch (kind) {
    case CLIPBOARD_KIND_TEXT: return has(kText, WXSIZEOF(kText));
    case CLIPBOARD_KIND_FILES: return has(kFiles, WXSIZEOF(kFiles)) || hasCopiedFiles();
    case CLIPBOARD_KIND_BITMAP: return has(kBitmap, WXSIZEOF(kBitmap));
    case CLIPBOARD_KIND_HTML: return has(kHtml, WXSIZEOF(kHtml));
    case CLIPBOARD_KIND_METAFILE: return has(kMetafile, WXSIZEOF(kMetafile));
    default: return false;
  }
}

bool AskClipboardKind(int kind) {
  return HasKind(
      kind,
      [](const int* formats, size_t count) {
        return ClipboardHasFormat(formats, count, CLIPBOARD_TARGET_CLIPBOARD);
      },
      HasCopiedFilesList);
}

// From the shared view of what the clipboard offers, which never waits for
// the clipboard's owner: asked at every idle moment.
bool OfferedClipboardKind(int kind) {
  return HasKind(kind, ClipboardOffers, [] { return ClipboardOffersNamed(kCopiedFiles); });
}

}  // namespace

bool IsClipboardKindAvailable(int kind, bool kept) {
  if (kind < CLIPBOARD_KIND_TEXT || kind > CLIPBOARD_KIND_METAFILE) return false;
  return kept ? OfferedClipboardKind(kind) : AskClipboardKind(kind);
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
