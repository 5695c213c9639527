#include "viewers/viewerchoice.h"

#include <cstring>
#include <map>

#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "archive/wlx_plugin.h"
#include "core/coreutils.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "core/viewerwindow.h"
#include "filesystem/sh_checksum.h"
#include "filesystem/vfs_wxstream.h"
#include "helpers/streamadaptor.h"
#include "viewers/extviewer.h"
#include "viewers/hexwindow.h"
#include "viewers/imageviewer.h"
#include "viewers/listerwindow.h"
#include "viewers/mediaviewer.h"
#include "viewers/textwindow.h"
#include "viewers/vectorviewer.h"
#include "viewers/viewerdocs.h"
#include "formats/wordstream.h"
#include "widgets/media.h"

namespace {

std::map<wxString, int>& ChoiceMap(int mode) {
  static std::map<wxString, int> view, other;
  return mode == VIEWER_MODE_VIEW ? view : other;
}

wxString ExtensionOf(const wxString& path) {
  const wxString name = path.AfterLast('/');
  return name.Contains(".") ? name.AfterLast('.').Lower() : wxString();
}

// The file's facts as its stream carries them.
bool GetStreamFileInfo(wxInputStream* stream, ViewerFileInfo& info) {
  auto* z = dynamic_cast<wxInputStreamZ*>(stream);
  if (!z) return false;
  info.name = z->name;
  info.size = z->GetLength() > 0 ? z->GetLength() : 0;
  info.created = z->created;
  info.accessed = z->accessed;
  info.written = z->modified;
  return true;
}

bool IsTextStream(wxInputStream& stream) {
  if (stream.GetLength() == 0) return true;
  vfs_io_callbacks table{};
  FillInputStreamIoCallbacks(&table);
  const bool text = sh_stream_is_text(&stream, &table, true);
  stream.Reset();
  stream.SeekI(0);
  return text;
}

// A compound file starts with its signature; only such a file can be a Word
// document (and only for such a file is a scratch copy worth its while).
bool IsCompoundFile(wxInputStream& stream) {
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  unsigned char head[8] = {};
  stream.Read(head, sizeof head);
  const bool found = stream.LastRead() == sizeof head && memcmp(head, kSignature, 8) == 0;
  stream.Reset();
  stream.SeekI(0);
  return found;
}

// The choice dialog of the resources: a question over a list of names.
class CWhichViewerDialog : public wxDialog {
 public:
  bool Load(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "whichviewer")) return false;
    m_list = XRCCTRL(*this, "choices", wxListBox);
    m_question = XRCCTRL(*this, "question", wxStaticText);
    if (m_list) m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    return m_list && m_question;
  }
  wxListBox* m_list = nullptr;
  wxStaticText* m_question = nullptr;
};

// A window that was made but not placed goes with its document.
void DiscardViewer(wxViewerWindow* viewer) {
  // The window's destruction takes its document along.
  if (wxWindow* window = viewer->GetWindow()) window->Destroy();
}

// How the placed document is left: viewing makes it read-only, editing
// writable, File > Open keeps what the viewer chose.
enum { PLACE_WRITABLE = 0, PLACE_READ_ONLY = 1, PLACE_KEEP = 2 };

int PlacementForMode(int mode) {
  if (mode == VIEWER_MODE_EDIT) return PLACE_WRITABLE;
  return mode == VIEWER_MODE_VIEW ? PLACE_READ_ONLY : PLACE_KEEP;
}

// Shows a loaded viewer in the given placement (PLACE_*). When it cannot be
// shown, the stream goes back to the caller and the window goes.
wxDocument* PlaceLoadedViewer(CTwoPaneHost* panes, wxViewerWindow* viewer,
                              std::unique_ptr<wxInputStream>& stream, int* result,
                              int placement = PLACE_READ_ONLY) {
  const int placed = panes ? panes->ShowViewer(placement, viewer, 0) : 0;
  if (placed != VIEWER_RESULT_PLACED) {
    stream.reset(dynamic_cast<wxInputStream*>(viewer->DetachData()));
    DiscardViewer(viewer);
    if (result) *result = placed;
    return nullptr;
  }
  if (result) *result = VIEWER_RESULT_PLACED;
  return viewer->GetDocument();
}

wxDocument* OpenTextViewer(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                           std::unique_ptr<wxInputStream>& stream, int mode, int* result) {
  wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
  if (!parent || !stream) return nullptr;
  ViewerFileInfo info;
  const bool hasInfo = GetStreamFileInfo(stream.get(), info);
  auto* window = new TextWindow;
  if (!window->Create(parent, -1)) {
    delete window;
    return nullptr;
  }
  // A file opened to be edited is in the simple editor, whose lines wrap and
  // whose tab stops stand as the text editor's options say.
  COptions* options = GetOptions();
  if (options && mode == VIEWER_MODE_EDIT) {
    window->GetCanvas()->SetWrap(options->editorWordWrap != 0);
    window->GetCanvas()->SetTabWidth(options->editorTabWidth);
  }
  if (!window->LoadStream(stream, path, hasInfo ? &info : nullptr)) {
    DiscardViewer(window);
    return nullptr;
  }
  wxDocument* document = PlaceLoadedViewer(panes, window, stream, result, PlacementForMode(mode));
  if (document && (!folder || folder->IsOnDisk())) AddToViewerHistory(CLASSINFO(TextDoc), path);
  return document;
}

wxDocument* OpenHexWindow(CTwoPaneHost* panes, const wxString& path,
                          std::unique_ptr<wxInputStream>& stream, const ViewerFileInfo* info,
                          int* result) {
  wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
  if (!parent || !stream) return nullptr;
  auto* window = new HexWindow;
  if (!window->Create(parent, -1)) {
    delete window;
    return nullptr;
  }
  if (!window->AttachHexStream(path, stream, info)) {
    DiscardViewer(window);
    return nullptr;
  }
  return PlaceLoadedViewer(panes, window, stream, result);
}

// What the image probe read: the frames go to the viewer, which is not
// made to read the file again.
struct ProbedImage {
  std::vector<std::pair<wxImage, wxBitmapType>> frames;
  int delay = 0;
  wxString error;
  PendingImage pending;  // a large JPEG: its first screen, the whole read later
};

wxDocument* OpenImageWindow(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                            std::unique_ptr<wxInputStream>& stream, ProbedImage& probed,
                            const wxArrayString& selection, int mode, int* result) {
  wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
  if (!parent) return nullptr;
  ViewerFileInfo info;
  const bool hasInfo = GetStreamFileInfo(stream.get(), info);
  auto* window = new ImageViewer;
  if (!window->Create(parent, -1)) {
    delete window;
    return nullptr;
  }
  if (!window->ShowFrames(path, probed.frames, probed.delay, folder, selection,
                          hasInfo ? &info : nullptr, &probed.pending)) {
    DiscardViewer(window);
    return nullptr;
  }
  wxDocument* document = PlaceLoadedViewer(panes, window, stream, result, PlacementForMode(mode));
  if (document && (!folder || folder->IsOnDisk()))
    AddToViewerHistory(CLASSINFO(ImageDocument), path);
  return document;
}

// Every loaded lister plug-in is asked in slot order; each that makes a
// window for the file is a candidate under its own name. A file that does
// not lie on the disk is given to them as a copy, which lives as long as the
// window made for it.
void ProbeListerPlugins(wxInputStream& stream, ViewerChoiceList& probed) {
  wxOrviskModule* module = GetModule();
  wlx_list* listers = module ? module->GetListerPlugins() : nullptr;
  auto* z = dynamic_cast<wxStreamBaseZ*>(&stream);
  if (!listers || !z || !z->file) return;
  for (wlx_plugin* p = wlx_first_plugin(listers); p; p = wlx_next_plugin(listers, p)) {
    wlx_window* window = wlx_find_plugin_for_file(p, z->file);
    if (!window) continue;
    ViewerChoice entry;
    entry.name = wxString(wlx_plugin_name(p));
    entry.lister.reset(window);
    probed.push_back(std::move(entry));
  }
  stream.Reset();
  stream.SeekI(0);
}

wxDocument* OpenListerViewer(CTwoPaneHost* panes, const wxString& path, ViewerChoice& entry,
                             wxInputStream& stream, int* result) {
  wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
  if (!parent) return nullptr;
  auto* window = new ListerWindow;
  if (!window->Create(parent, -1)) {
    delete window;
    return nullptr;
  }
  ViewerFileInfo info;
  const bool hasInfo = GetStreamFileInfo(&stream, info);
  window->AttachLister(entry.lister.release(), path, hasInfo ? &info : nullptr);
  const int placed = panes->ShowViewer(1, window, 0);
  if (result) *result = placed;
  if (placed != VIEWER_RESULT_PLACED) {
    DiscardViewer(window);
    return nullptr;
  }
  return window->GetDocument();
}

// The media probe: sound, video or a moving GIF on the disk, by its
// extension in the media types.
void ProbeMedia(wxInputStream& stream, const wxString& path, const wxString& types,
                ViewerChoiceList& probed) {
  std::unique_ptr<wxMedia> media = ProbeMediaFile(&stream, path, types);
  stream.Reset();
  stream.SeekI(0);
  if (!media) return;
  ViewerChoice entry;
  entry.name = GetViewerKindName(VIEWER_KIND_MEDIA);
  entry.kind = VIEWER_KIND_MEDIA;
  entry.loaded.reset(media.release());
  probed.push_back(std::move(entry));
}

wxDocument* OpenMediaViewer(CTwoPaneHost* panes, const wxString& path, ViewerChoice& entry,
                            std::unique_ptr<wxInputStream>& stream, int* result) {
  wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
  auto* media = dynamic_cast<wxMedia*>(entry.loaded.get());
  if (!parent || !stream || !media) return nullptr;
  auto* window = new MediaWindow;
  if (!window->Create(parent, -1)) {
    delete window;
    return nullptr;
  }
  ViewerFileInfo info;
  const bool hasInfo = GetStreamFileInfo(stream.get(), info);
  if (!window->LoadMedia(path, stream, hasInfo ? &info : nullptr, media)) {
    DiscardViewer(window);
    return nullptr;
  }
  wxDocument* document = PlaceLoadedViewer(panes, window, stream, result);
  if (document) AddToViewerHistory(CLASSINFO(MediaDocument), path);
  return document;
}

// The metafile probe: a drawing that loads is offered to the vector viewer,
// which takes it over.
void ProbeVectorDrawing(wxInputStream& stream, ViewerChoiceList& probed) {
  auto drawing = std::make_unique<wxVectorDrawing>();
  const bool loaded = drawing->Load(stream);
  stream.Reset();
  stream.SeekI(0);
  if (!loaded) return;
  ViewerChoice entry;
  entry.name = GetViewerKindName(VIEWER_KIND_VECTOR);
  entry.kind = VIEWER_KIND_VECTOR;
  entry.loaded.reset(drawing.release());
  probed.push_back(std::move(entry));
}

wxDocument* OpenVectorViewer(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                             ViewerChoice& entry, std::unique_ptr<wxInputStream>& stream,
                             int* result) {
  wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
  auto* drawing = dynamic_cast<wxVectorDrawing*>(entry.loaded.get());
  if (!parent || !stream || !drawing) return nullptr;
  auto* window = new VectorWindow;
  if (!window->Create(parent, -1)) {
    delete window;
    return nullptr;
  }
  ViewerFileInfo info;
  const bool hasInfo = GetStreamFileInfo(stream.get(), info);
  entry.loaded.release();
  if (!window->LoadDrawing(drawing, path, stream, hasInfo ? &info : nullptr)) {
    DiscardViewer(window);
    return nullptr;
  }
  wxDocument* document = PlaceLoadedViewer(panes, window, stream, result);
  if (document && (!folder || folder->IsOnDisk()))
    AddToViewerHistory(CLASSINFO(VectorDocument), path);
  return document;
}

}  // namespace

void ListerWindowCloser::operator()(wlx_window* window) const { wlx_close_window(&window); }

bool OpenHexViewer(CTwoPaneHost* panes, const wxString& path,
                   std::unique_ptr<wxInputStream>& stream, const ViewerFileInfo* info) {
  return OpenHexWindow(panes, path, stream, info, nullptr) != nullptr;
}

ViewerChoiceList CollectViewerChoices(const ViewerChoiceFacts& facts, ViewerChoiceList probed) {
  ViewerChoiceList list;
  if (!facts.skipExternal && facts.isText && !facts.textTool.empty()) {
    ViewerChoice tool;
    tool.name = facts.textTool.AfterLast('/');
    tool.external = 1;
    tool.kind = VIEWER_KIND_TEXT;
    list.push_back(std::move(tool));
  }
  // The content probes run only when no external program took the file.
  if (list.empty())
    for (ViewerChoice& entry : probed) list.push_back(std::move(entry));
  if (facts.isText) {
    const bool editable = facts.mode != VIEWER_MODE_EDIT || IsViewerKindEditable(VIEWER_KIND_TEXT);
    if (list.empty() || (editable && facts.textEntryEnabled)) {
      ViewerChoice text;
      text.name = GetViewerKindName(VIEWER_KIND_TEXT);
      text.kind = VIEWER_KIND_TEXT;
      list.push_back(std::move(text));
    }
  }
  // Hex stands beside two or more others, or alone, never beside a single
  // entry.
  if ((facts.mode != VIEWER_MODE_EDIT || IsViewerKindEditable(VIEWER_KIND_HEX)) &&
      list.size() != 1) {
    ViewerChoice hex;
    hex.name = GetViewerKindName(VIEWER_KIND_HEX);
    hex.kind = VIEWER_KIND_HEX;
    list.push_back(std::move(hex));
  }
  return list;
}

wxArrayString GetViewerChoiceNames(const ViewerChoiceList& list) {
  wxArrayString names;
  for (const ViewerChoice& entry : list) {
    if (entry.external)
      names.Add(wxString::Format("%s (%s)", entry.name, GetMessageText(109)));
    else
      names.Add(entry.name);
  }
  return names;
}

int GetRememberedViewerChoice(const wxString& extension, int mode) {
  const std::map<wxString, int>& map = ChoiceMap(mode);
  auto found = map.find(extension.Lower());
  return found == map.end() ? -1 : found->second;
}

void RememberViewerChoice(const wxString& extension, int mode, int index) {
  ChoiceMap(mode)[extension.Lower()] = index;
}

void ForgetViewerChoices() {
  ChoiceMap(VIEWER_MODE_VIEW).clear();
  ChoiceMap(VIEWER_MODE_EDIT).clear();
}

int AskWhichViewer(wxWindow* parent, const wxArrayString& names, int mode, int preselection) {
  // Nothing to choose from: no question over an empty list.
  if (names.empty()) return -1;
  CWhichViewerDialog dialog;
  if (!dialog.Load(parent)) return -1;
  dialog.SetTitle(GetAppName());
  dialog.m_question->SetLabel(GetMessageText(mode == VIEWER_MODE_VIEW ? 106 : 107));
  dialog.m_list->Set(names);
  const int count = static_cast<int>(names.size());
  dialog.m_list->SetSelection(preselection >= 1 && preselection < count ? preselection : 0);
  dialog.Fit();
  if (dialog.ShowModal() != wxID_OK) return -1;
  const int chosen = dialog.m_list->GetSelection();
  return chosen == wxNOT_FOUND ? 0 : chosen;
}

namespace {

// One file of a pane in the editor window: a file of the disk is the
// editor's to save in place; one of an archive or a remote folder has no
// file of the disk behind it (its path may still name one), so a save asks
// where.
bool EditOneFileInEditor(CFileSystemDir* folder, const wxString& path, wxInputStream& stream) {
  const bool onDisk = !folder || folder->IsOnDisk();
  return Service<CEditorServices>().OpenInEditor(path, &stream, 0, 0, onDisk ? 0 : 1, 0, -1) !=
         nullptr;
}

// Every selected file in the editor window: the first one with the stream
// already open, each further one opened through the folder. The external
// editor's placeholder stands for them once the first one opened.
wxDocument* EditInEditorWindow(CFileSystemDir* folder, const wxString& path, wxInputStream& stream,
                               const wxArrayString& selection, int* result) {
  if (!EditOneFileInEditor(folder, path, stream)) return nullptr;
  for (size_t i = 0; folder && i < selection.size(); ++i) {
    const wxString further = folder->MakeItemPath(selection[i].wc_str(), true, '/');
    if (further == path) continue;
    std::unique_ptr<wxInputStream> next(
        folder->OpenInputStream(selection[i], VFS_MODE_READ_EXISTING, false));
    if (next) EditOneFileInEditor(folder, further, *next);
  }
  if (result) *result = VIEWER_RESULT_PLACED;
  return GetExternalViewerDocument();
}

}  // namespace

wxDocument* OpenFileInViewer(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                             std::unique_ptr<wxInputStream>& stream, const wxArrayString& selection,
                             bool skipExternal, int mode, int* result) {
  if (!stream) return nullptr;
  COptions* options = GetOptions();
  ViewerChoiceFacts facts;
  facts.isEmpty = stream->GetLength() == 0;
  facts.isText = IsTextStream(*stream);
  facts.mode = mode;
  facts.skipExternal = skipExternal;
  if (options) {
    facts.textEntryEnabled = options->viewerEnable[VIEWER_EDITOR] != 0;
    const ToolEntry& tool = options->tools[TOOL_TEXT_EDITOR];
    if (tool.enable && !tool.path.empty()) facts.textTool = tool.path;
  }
  // Lister plug-ins first, then the content probes: a Word document shows
  // its text. Plug-ins only view.
  ViewerChoiceList probed;
  if (mode != VIEWER_MODE_EDIT && (!options || options->viewerEnable[VIEWER_WLX]))
    ProbeListerPlugins(*stream, probed);
  wxString wordCopy;
  if (!facts.isText && !facts.isEmpty && mode != VIEWER_MODE_EDIT && IsCompoundFile(*stream)) {
    const wxString local = GetLocalFilePath(*stream, folder, path, "WordText", &wordCopy);
    if (!local.empty()) {
      std::unique_ptr<wxInputStream> text = OpenWordDocumentText(local);
      if (text) {
        ViewerChoice word;
        word.name = GetViewerKindName(VIEWER_KIND_TEXT);
        word.kind = VIEWER_KIND_TEXT;
        word.data = std::move(text);
        probed.push_back(std::move(word));
      }
    }
    stream->Reset();
    stream->SeekI(0);
  }
  // The picture probe: any image handler that reads the file.
  ProbedImage image;
  if (!facts.isEmpty && (!options || options->viewerEnable[VIEWER_IMAGE])) {
    if (LoadImageStream(*stream, path, image.frames, &image.delay, &image.error, &image.pending)) {
      ViewerChoice entry;
      entry.name = GetViewerKindName(VIEWER_KIND_IMAGE);
      entry.kind = VIEWER_KIND_IMAGE;
      probed.push_back(std::move(entry));
    } else if (!image.error.empty() && panes) {
      // A picture refused before it was read (too large) says why.
      wxMessageBox(image.error, GetAppName(), wxOK | wxICON_ERROR, panes->GetMenuOwner());
    }
    stream->Reset();
    stream->SeekI(0);
  }
  // A picture no loader of ours reads may still be one the configured
  // "Image viewer" tool converts: its PNG opens in the image viewer.
  if (image.frames.empty() && !facts.isEmpty && !facts.isText && !skipExternal &&
      mode != VIEWER_MODE_EDIT && options && options->tools[TOOL_IMAGE_VIEWER].enable) {
    // The PNG goes to the program's temporary folder, or to the file
    // system's scratch folder before the module has made one.
    wxOrviskModule* module = GetModule();
    wxString temp = module ? module->GetTempDir().GetPath() : wxString();
    vfs_context* context = GetFileSystemContext();
    if (temp.empty() && context && context->temp_dir) temp = wxString(context->temp_dir);
    wxImage converted;
    if (ConvertWithImageTool(*stream, folder, path, options->tools[TOOL_IMAGE_VIEWER], temp,
                             &converted)) {
      image.frames.emplace_back(converted, wxBITMAP_TYPE_PNG);
      ViewerChoice entry;
      entry.name = GetViewerKindName(VIEWER_KIND_IMAGE);
      entry.kind = VIEWER_KIND_IMAGE;
      probed.push_back(std::move(entry));
    }
  }
  // Sound, video or a moving picture for the player.
  if (!facts.isEmpty && mode != VIEWER_MODE_EDIT &&
      (!options || options->viewerEnable[VIEWER_MEDIA]))
    ProbeMedia(*stream, path, options ? options->mediaTypes : wxString(), probed);
  // A Windows metafile for the vector viewer (which only views).
  if (!facts.isEmpty && mode != VIEWER_MODE_EDIT &&
      (!options || options->viewerEnable[VIEWER_VECTOR]))
    ProbeVectorDrawing(*stream, probed);
  // Then the kinds the other viewer libraries added to the table.
  for (CViewerKind* kind : GetViewerKinds()) {
    const bool shows = kind->CanShow(path, *stream, mode);
    stream->Reset();
    stream->SeekI(0);
    if (!shows) continue;
    ViewerChoice entry;
    entry.name = kind->GetName();
    entry.library = kind;
    probed.push_back(std::move(entry));
  }
  ViewerChoiceList list = CollectViewerChoices(facts, std::move(probed));
  if (list.empty()) return nullptr;
  int chosen = 0;
  if (list.size() >= 2) {
    wxWindow* parent = panes ? panes->GetMenuOwner() : nullptr;
    const wxString extension = ExtensionOf(path);
    chosen = AskWhichViewer(parent, GetViewerChoiceNames(list), mode,
                            GetRememberedViewerChoice(extension, mode));
    if (chosen < 0) {
      if (result) *result = VIEWER_RESULT_CANCELLED;
      return nullptr;
    }
    RememberViewerChoice(extension, mode, chosen);
  }
  ViewerChoice& entry = list[static_cast<size_t>(chosen)];
  if (entry.library) return entry.library->Open(panes, folder, path, stream, mode, result);
  if (entry.lister) return OpenListerViewer(panes, path, entry, *stream, result);
  if (entry.kind == VIEWER_KIND_IMAGE && !entry.external)
    return OpenImageWindow(panes, folder, path, stream, image, selection, mode, result);
  if (entry.kind == VIEWER_KIND_MEDIA && entry.loaded)
    return OpenMediaViewer(panes, path, entry, stream, result);
  if (entry.kind == VIEWER_KIND_VECTOR && entry.loaded)
    return OpenVectorViewer(panes, folder, path, entry, stream, result);
  if (entry.kind == VIEWER_KIND_HEX) {
    ViewerFileInfo info;
    const bool hasInfo = GetStreamFileInfo(stream.get(), info);
    return OpenHexWindow(panes, path, stream, hasInfo ? &info : nullptr, result);
  }
  if (entry.external) {
    wxString copy;
    const wxString local = GetLocalFilePath(*stream, folder, path, "ExtEditor", &copy);
    wxWindow* parent = panes ? panes->GetMenuOwner() : nullptr;
    if (local.empty()) {
      // A file that could not be copied is never handed over as an empty
      // path.
      return nullptr;
    }
    if (!RunTextEditorTool(parent, local)) return nullptr;
    if (result) *result = VIEWER_RESULT_PLACED;
    return GetExternalViewerDocument();
  }
  if (entry.data) {
    // The probe's text (a Word document) is shown; the file's own stream
    // stays the caller's.
    // It is a reading of the document, never the file: it is not written back.
    std::unique_ptr<wxInputStream> text = std::move(entry.data);
    const int shown = mode == VIEWER_MODE_EDIT ? VIEWER_MODE_VIEW : mode;
    return OpenTextViewer(panes, folder, path, text, shown, result);
  }
  // The internal editor kind (Viewers/Editor/Internal) is "Simple" (0) or
  // "Advanced" (1). Simple edits in the text viewer; Advanced edits every
  // selected file in the editor window, a page each.
  if (mode == VIEWER_MODE_EDIT && options && options->editorInternal == 1 &&
      HasService<CEditorServices>())
    return EditInEditorWindow(folder, path, *stream, selection, result);
  return OpenTextViewer(panes, folder, path, stream, mode, result);
}
