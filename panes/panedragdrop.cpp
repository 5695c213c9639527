#include "panes/panedragdrop.h"

#include <stdlib.h>
#include <sys/stat.h>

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
#include "helpers/nativename.h"
#include "helpers/stocktext.h"
#include "panes/pane.h"
#include "panes/panecommands.h"
#include "panes/panedoc.h"

namespace {

const char kUriListFormat[] = "text/uri-list";
const char kCopiedFilesFormat[] = "x-special/gnome-copied-files";

// Kept for the run and shared by every pane.
wxArrayString g_cutPaths;
// The paths of a drag out of a pane while it lasts: its drop targets in this
// program refuse, while the mouse moves, what would land on itself.
wxArrayString g_draggedPaths;

// The path with the links of its folders resolved (the last name kept as it
// is: a link is copied as a link); as given when its folder does not exist.
std::string ResolvedPath(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return trimmed;
  const std::string parent = slash == 0 ? "/" : trimmed.substr(0, slash);
  char* real = realpath(parent.c_str(), nullptr);
  if (!real) return trimmed;
  std::string resolved = real;
  free(real);
  if (resolved != "/") resolved += '/';
  return resolved + trimmed.substr(slash + 1);
}

// The folder itself resolved, links included.
std::string ResolvedFolder(const std::string& folder) {
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) return ResolvedPath(folder);
  std::string resolved = real;
  free(real);
  return resolved;
}

bool AnyExists(const wxArrayString& paths) {
  struct stat st;
  for (const wxString& path : paths)
    if (lstat(Native(path).c_str(), &st) == 0) return true;
  return false;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? "/" : path.substr(0, slash);
}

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
  // Files pasted into the folder they are in (or a folder into itself) are
  // refused before any dialog, as a drop of them there is: the copy would
  // only find each file to be its own target.
  if (DropLandsOnItself(paths, pane->GetDirectoryPath())) {
    ShowMessageBox(pane, wxOK | wxICON_ERROR, nullptr, wxString(), GetMessageText(311));
    return 2;
  }
  // A move removes the sources. Files another program cut (its clipboard
  // says so) are moved as that program meant; of this program's own
  // clipboard only the very set of paths that its Cut put there, still
  // marked as cut, is moved. Anything else is copied.
  const bool move =
      cut && (!IsClipboardOwnedHere() || (!g_cutPaths.empty() && IsSamePathSet(g_cutPaths, paths)));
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
  return OpenTextStringInViewer(pane, name + (hasHtml && !asHtml ? ".html" : ".txt"), text, folder)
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
  g_draggedPaths = paths;
  const wxDragResult result = source.DoDragDrop(wxDrag_CopyOnly);
  g_draggedPaths.clear();
  return result != wxDragError;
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

bool DropLandsOnItself(const wxArrayString& paths, const wxString& folder) {
  const std::string target = ResolvedFolder(Native(folder));
  for (const wxString& path : paths) {
    const std::string source = ResolvedPath(Native(path));
    if (ParentOf(source) == target) return true;
    if (target == source || target.compare(0, source.size() + 1, source + "/") == 0) return true;
  }
  return false;
}

CFileDropTarget::CFileDropTarget(COVDoc* doc, wxWindow* view)
    : wxDropTarget(new CFileDropData), m_doc(doc), m_view(view) {
  SetDefaultAction(wxDragCopy);
}

wxDragResult CFileDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult def) {
  if (def == wxDragNone || def == wxDragError || def == wxDragCancel) return def;
  if (!m_doc) return wxDragNone;
  const wxString folder = m_doc->GetDropFolder(m_view, wxPoint(x, y));
  if (folder.empty()) return wxDragNone;
  // The paths of another program's drag are known only at the drop; those
  // of this program's own drag are known now.
  if (!g_draggedPaths.empty() && DropLandsOnItself(g_draggedPaths, folder)) return wxDragNone;
  return wxGetKeyState(WXK_SHIFT) ? wxDragMove : wxDragCopy;
}

wxDragResult CFileDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def) {
  if (!GetData()) return wxDragNone;
  return TakeDrop(x, y, def);
}

wxDragResult CFileDropTarget::TakeDrop(wxCoord x, wxCoord y, wxDragResult def) {
  auto* data = static_cast<CFileDropData*>(GetDataObject());
  const wxArrayString names = data->Paths();
  if (!m_doc || !AnyExists(names)) return wxDragNone;
  const wxString folder = m_doc->GetDropFolder(m_view, wxPoint(x, y));
  if (folder.empty() || DropLandsOnItself(names, folder)) return wxDragNone;
  const bool move = def == wxDragMove || wxGetKeyState(WXK_SHIFT);
  // The runner asks its questions in dialogs of its own: the drag must be
  // over before it starts, and the pane may be gone by then.
  wxWeakRef<wxEvtHandler> owner(dynamic_cast<wxEvtHandler*>(m_doc));
  COVDoc* doc = m_doc;
  wxTheApp->CallAfter([owner, doc, names, move, folder] {
    if (owner) doc->DropFilesInto(names, move ? FILEOP_PASTE_MOVE : FILEOP_PASTE_COPY, folder);
  });
  return move ? wxDragMove : wxDragCopy;
}

bool CFileDropTarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names, bool move) {
  if (!m_doc) return false;
  const wxString folder = m_doc->GetDropFolder(m_view, wxPoint(x, y));
  if (folder.empty() || DropLandsOnItself(names, folder)) return false;
  m_doc->DropFilesInto(names, move ? FILEOP_PASTE_MOVE : FILEOP_PASTE_COPY, folder);
  return true;
}

wxDropTarget* CreateFileDropTarget(COVDoc* doc, wxWindow* view) {
  return new CFileDropTarget(doc, view);
}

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
