#include "panes/panedragdrop.h"

#include <algorithm>
#include <memory>
#include <string>

#include <wx/choicdlg.h>
#include <wx/dataobj.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "core/appclipboard.h"
#include "core/fileoperation.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/services.h"
#include "filesystem/vfs_dir.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_host.h"
#include "filesystem/vfs_tree.h"
#include "helpers/clipboard.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "panes/pane.h"
#include "panes/panecommands.h"
#include "panes/panedoc.h"

namespace {

const char kUriListFormat[] = "text/uri-list";
const char kCopiedFilesFormat[] = "x-special/gnome-copied-files";

// Kept for the run and shared by every pane.
wxArrayString g_cutPaths;

wxCustomDataObject* MakeCustom(const char* format, const std::string& bytes) {
  auto* data = new wxCustomDataObject(wxDataFormat(format));
  data->SetData(bytes.size(), bytes.data());
  return data;
}

std::string Bytes(const wxCustomDataObject& data) {
  return std::string(static_cast<const char*>(data.GetData()), data.GetSize());
}

// A drop accepts the URI list and the copied-files list; whichever arrived is
// read back by format.
class CFileDropData : public wxDataObjectComposite {
 public:
  CFileDropData() {
    m_uris = MakeCustom(kUriListFormat, std::string());
    m_copied = MakeCustom(kCopiedFilesFormat, std::string());
    Add(m_copied, true);
    Add(m_uris);
  }

  // The local paths of what arrived.
  wxArrayString Paths() const {
    if (GetReceivedFormat() == wxDataFormat(kCopiedFilesFormat))
      return ParseDroppedFiles(kCopiedFilesFormat, Bytes(*m_copied));
    return ParseDroppedFiles(kUriListFormat, Bytes(*m_uris));
  }

 private:
  wxCustomDataObject* m_uris;
  wxCustomDataObject* m_copied;
};

// The paths as local file names, in the order given.
wxArrayString FullPaths(const wxArrayFileName& names) {
  wxArrayString paths;
  for (size_t i = 0; i < names.size(); ++i) paths.Add(names[i].GetFullPath());
  return paths;
}

bool OpenStreamInViewer(CPane* pane, const wxString& title, std::unique_ptr<wxInputStream> stream) {
  if (!HasService<CViewerServices>()) return false;
  wxArrayString selection;
  selection.Add(title);
  int result = 0;
  CFileSystemDir* folder = pane->HasFolder() ? pane->GetFolder() : nullptr;
  return Service<CViewerServices>().OpenFileInViewer(pane->GetTwoPanes(), folder, title, stream,
                                                      selection, true, VIEWER_MODE_VIEW,
                                                      &result) != nullptr;
}

int PasteFileNames(CPane* pane) {
  wxArrayFileName names;
  bool cut = false;
  {
    wxBusyCursor busy;
    if (!ReadClipboardFileNames(names, &cut) || names.empty()) return 0;
  }
  const wxArrayString paths = FullPaths(names);
  // A move removes the sources: only the very set the program cut, still
  // marked as cut on the clipboard, is moved. Anything else is copied.
  const bool move = cut && !g_cutPaths.empty() && IsSamePathSet(g_cutPaths, paths);
  const int result = pane->DropFiles(paths, move ? FILEOP_PASTE_MOVE : FILEOP_PASTE_COPY, true);
  return result == FILEOP_DONE ? 1 : 0;
}

int PastePicture(CPane* pane) {
  wxBitmap bitmap;
  if (!GetClipboardBitmap(&bitmap) || !bitmap.IsOk()) return 0;
  wxMemoryOutputStream png;
  if (!bitmap.ConvertToImage().SaveFile(png, wxBITMAP_TYPE_PNG)) return 0;
  const wxString title = GetMessageText(165) + ".png";
  return OpenStreamInViewer(pane, title, std::make_unique<wxMemoryInputStream>(png)) ? 1 : 0;
}

int PasteText(CPane* pane) {
  wxString text;
  if (!GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD)) return 0;
  const bool hasHtml = IsClipboardKindAvailable(CLIPBOARD_KIND_HTML);
  bool asHtml = false;
  if (hasHtml) {
    wxArrayString choices;
    choices.Add(GetMessageText(210));
    choices.Add(GetMessageText(198));
    wxSingleChoiceDialog dialog(pane, _("Which viewer?"), _("Which viewer?"), choices);
    dialog.SetSelection(0);
    if (dialog.ShowModal() != wxID_OK) return 2;
    asHtml = dialog.GetSelection() == 0;
  }
  const wxString name = GetMessageText(164);
  if (asHtml &&
      OpenStreamInViewer(pane, name + ".html", std::make_unique<wxStringInputStream>(text)))
    return 1;
  const wxString folder = pane->HasFolder() ? pane->GetFolder()->GetPath('/') : wxString();
  return OpenTextStringInViewer(pane, name + (hasHtml && !asHtml ? ".html" : ".txt"), text,
                                folder)
             ? 1
             : 0;
}

}  // namespace

// ---- dragging out ------------------------------------------------------------------

wxDataObject* MakeFileDragData(const wxArrayString& paths) {
  std::string copied = "copy";
  const std::string uris = MakeUriList(paths);
  for (const wxString& uri : wxSplit(wxString::FromUTF8(uris), '\n', 0)) {
    wxString line = uri;
    line.Trim();
    if (!line.empty()) copied += "\n" + std::string(line.utf8_str());
  }
  wxString text;
  for (size_t i = 0; i < paths.size(); ++i) text << (i ? "\n" : "") << paths[i];
  auto* all = new wxDataObjectComposite;
  all->Add(MakeCustom(kUriListFormat, uris), true);
  all->Add(MakeCustom(kCopiedFilesFormat, copied));
  all->Add(new wxTextDataObject(text));
  return all;
}

bool DoDragFiles(wxWindow* window, const wxArrayString& paths) {
  if (!window || paths.empty()) return true;
  std::unique_ptr<wxDataObject> data(MakeFileDragData(paths));
  wxDropSource source(*data, window);
  return source.DoDragDrop(wxDrag_CopyOnly) != wxDragError;
}

// ---- dropping in ---------------------------------------------------------------------

wxArrayString ParseDroppedFiles(const std::string& format, const std::string& bytes) {
  if (format == kCopiedFilesFormat) {
    // "copy" or "cut" on the first line, then one URI a line.
    const size_t eol = bytes.find('\n');
    return ParseUriList(eol == std::string::npos ? std::string() : bytes.substr(eol + 1));
  }
  if (format == kUriListFormat) return ParseUriList(bytes);
  return wxArrayString();
}

CFileDropTarget::CFileDropTarget(COVDoc* doc) : wxDropTarget(new CFileDropData), m_doc(doc) {
  SetDefaultAction(wxDragCopy);
}

wxDragResult CFileDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult def) {
  if (def == wxDragNone || def == wxDragError || def == wxDragCancel) return def;
  return wxGetKeyState(WXK_SHIFT) ? wxDragMove : wxDragCopy;
}

wxDragResult CFileDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def) {
  if (!GetData()) return wxDragNone;
  auto* data = static_cast<CFileDropData*>(GetDataObject());
  const wxArrayString names = data->Paths();
  if (names.empty()) return wxDragNone;
  const bool move = def == wxDragMove || wxGetKeyState(WXK_SHIFT);
  // The runner asks its questions in dialogs of its own: the drag must be
  // over before it starts, and the pane may be gone by then.
  wxWeakRef<wxEvtHandler> owner(dynamic_cast<wxEvtHandler*>(m_doc));
  COVDoc* doc = m_doc;
  wxTheApp->CallAfter([owner, doc, names, move] {
    if (owner) doc->DropFiles(names, move ? FILEOP_PASTE_MOVE : FILEOP_PASTE_COPY, false);
  });
  (void)x;
  (void)y;
  return move ? wxDragMove : wxDragCopy;
}

bool CFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names, bool move) {
  if (m_doc) m_doc->DropFiles(names, move ? FILEOP_PASTE_MOVE : FILEOP_PASTE_COPY, false);
  return true;
}

wxDropTarget* CreateFileDropTarget(COVDoc* doc) { return new CFileDropTarget(doc); }

// ---- the cut set -----------------------------------------------------------------------

const wxArrayString& GetCutPaths() { return g_cutPaths; }

void SetCutPaths(const wxArrayString& paths) { g_cutPaths = paths; }

bool IsSamePathSet(const wxArrayString& a, const wxArrayString& b) {
  std::vector<wxString> left(a.begin(), a.end()), right(b.begin(), b.end());
  std::sort(left.begin(), left.end());
  left.erase(std::unique(left.begin(), left.end()), left.end());
  std::sort(right.begin(), right.end());
  right.erase(std::unique(right.begin(), right.end()), right.end());
  return left == right;
}

// ---- paste -------------------------------------------------------------------------------

int PasteFromClipboard(CPane* pane) {
  if (!pane || !pane->HasFolder()) return 0;
  int result = 0;
  if (pane->IsDisk() && IsClipboardKindAvailable(CLIPBOARD_KIND_FILES))
    result = PasteFileNames(pane);
  else if (IsClipboardKindAvailable(CLIPBOARD_KIND_BITMAP))
    result = PastePicture(pane);
  // Text is the fallback of a file list or picture that could not be pasted.
  if (result == 0 && IsClipboardKindAvailable(CLIPBOARD_KIND_TEXT)) result = PasteText(pane);
  if (result == 1) g_cutPaths.clear();
  return result;
}
