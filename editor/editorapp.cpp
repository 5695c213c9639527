// The editor application (editorapp.h): its options, its windows, opening
// files, streams and new texts, and its end.
#include "editor/editorapp.h"

#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>

#include "core/icons.h"
#include "editor/editorframe.h"
#include "helpers/configfile.h"
#include "helpers/docview.h"
#include "helpers/encoding.h"
#include "helpers/keys.h"
#include "helpers/stdpaths.h"
#include "helpers/winplacement.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"
#include "srcedit/editordoc.h"
#include "srcedit/commandids.h"
#include "srcedit/editorabout.h"
#include "srcedit/editorart.h"
#include "srcedit/editorcommands.h"
#include "srcedit/editorfiledialog.h"
#include "srcedit/menumanager.h"
#include "srcedit/prefs.h"
#include "srcedit/sourceeditor.h"

wxString g_steDefaultFileName = wxT("untitled.txt");
wxDocTemplate* g_editorDocTemplate = nullptr;

namespace {

// A document's modification time as the caller read it agrees with the one
// the editor read to the millisecond when both name the same second: the
// finer one is kept, so that the next look at the disk finds no change.
bool SameSecond(const wxDateTime& a, const wxDateTime& b) {
  return a.IsValid() && b.IsValid() && a.GetTicks() == b.GetTicks();
}

}  // namespace

// --- the application ---

SourceEditorApp::SourceEditorApp(wxFileConfig* config)
    : m_options(3, 5, 13, 0xF2 | STE_FRAME_SIDEBAR, 0x7E,
                MakeFilePath(wxEmptyString, GetStockText(10, false), wxT("txt")), wxEmptyString,
                g_steDefaultFileFilters),
      m_config(config) {
  g_steDefaultFileName = m_options.GetDefaultFileName();
  if (wxSourceEditorMenuManager* manager = m_options.GetMenuManager()) {
    manager->PresetForNotebookFrame();
    // The Edit menu's "Read only" item; the print, exit and font-scale tools.
    manager->SetMenuItemMask(1, manager->GetMenuItemMask(1) | 0x20);
    manager->SetToolBarMask(manager->GetToolBarMask() | 0x2000 | 0x4000 | 0x8000);
  }
  SetAccelerators();
}

SourceEditorApp::~SourceEditorApp() {
  // Windows still there would clear this object's pointer and write into its
  // configuration as they go: DestroyEditorApp deletes them first.
  DestroyAllFrames();
}

void SourceEditorApp::SetAccelerators() {
  wxSourceEditorMenuManager* manager = m_options.GetMenuManager();
  if (!manager) return;
  manager->BuildAcceleratorEntries();
  wxAcceleratorArray& entries = manager->GetAcceleratorEntries();
  // The program's keys win over the component's own F4 and Shift+F4
  // (bookmarks): F4 replaces, Shift+F4 makes a new page, as in the panes.
  auto remove = [&](int flags, int key) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].GetFlags() == flags && entries[i].GetKeyCode() == key) {
        entries.RemoveAt(i);
        return;
      }
    }
  };
  remove(wxACCEL_NORMAL, WXK_F4);
  remove(wxACCEL_SHIFT, WXK_F4);
  const struct {
    int flags, key, id;
  } added[] = {
      {wxACCEL_CTRL, 'B', ID_SREDIT_BOOKMARK_TOGGLE},
      {wxACCEL_NORMAL, WXK_F10, wxID_EXIT},
      {wxACCEL_ALT, WXK_F4, wxID_EXIT},
      {wxACCEL_SHIFT, WXK_F4, wxID_NEW},
      {wxACCEL_NORMAL, WXK_F4, wxID_REPLACE},
      {wxACCEL_NORMAL, WXK_F7, wxID_FIND},
      {wxACCEL_SHIFT, WXK_F7, ID_SREDIT_FIND_NEXT},
      {wxACCEL_SHIFT, WXK_F1, wxID_ABOUT},
  };
  for (const auto& entry : added) entries.Add(wxAcceleratorEntry(entry.flags, entry.key, entry.id));
}

void SourceEditorApp::ForgetLeavingFrame() {
  // A window asked to go is deleted when the program is next idle: it is
  // no window to open a page in any more.
  if (m_frame && wxPendingDelete.Member(m_frame)) m_frame = nullptr;
}

SourceEditorFrame* SourceEditorApp::GetFrame() {
  ForgetLeavingFrame();
  if (m_frame) return m_frame;
  auto* frame = new SourceEditorFrame(this);
  if (!frame->Create()) {
    delete frame;
    return nullptr;
  }
  m_frame = frame;
  return m_frame;
}

void SourceEditorApp::AddFrame(SourceEditorFrame* frame) {
  if (std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
    m_frames.push_back(frame);
}

void SourceEditorApp::RemoveFrame(SourceEditorFrame* frame) {
  m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
  if (m_frame == frame) m_frame = nullptr;
}

wxDocument* SourceEditorApp::OpenFile(const SourceEditorOpenRequest& request) {
  if (!request.stream) return nullptr;
  ForgetLeavingFrame();
  const bool madeHere = !m_frame;
  SourceEditorFrame* frame = GetFrame();
  if (!frame) return nullptr;
  wxSourceEditor* editor =
      frame->OpenStream(request.fileName, *request.stream, request.markModified, request.parent,
                        request.encoding, request.madeText);
  if (!editor) {
    if (madeHere) {
      RemoveFrame(frame);
      delete frame;
    }
    return nullptr;
  }
  wxSourceEditorOptions& options = editor->GetOptions();
  if (!request.lastFolder.empty())
    options.SetOption(STE_OPTION_DEFAULT_FILEPATH, request.lastFolder);
  if (request.madeText) {
    // No file stands behind a made text, even when one of its name exists
    // where the program runs: a save asks where.
    editor->SetDiskTime(wxDateTime());
  } else if (!SameSecond(request.modified, editor->GetDiskTime()) && request.modified.IsValid()) {
    editor->SetDiskTime(request.modified);
  }
  editor->SetEditable(!request.readOnly);
  editor->RecomputeStateBits(true);
  // The window the document is shown in (the start-up takes it from there).
  wxSourceEditorDoc* document = GetSourceEditorDoc(editor);
  if (document && document->GetFirstView() && !document->GetFirstView()->GetFrame())
    document->GetFirstView()->SetFrame(frame);
  if (madeHere) {
    wxTopLevelWindow* parent =
        request.parent ? wxDynamicCast(wxGetTopLevelParent(request.parent), wxTopLevelWindow)
                       : nullptr;
    if (parent && parent->IsShown()) MatchParentFramePlacement(frame, parent);
    frame->Show();
  }
  frame->Raise();
  editor->SetFocus();
  return document;
}

wxDocument* SourceEditorApp::NewFile(int pathFormat, const wxString& lastFolder, wxWindow* parent) {
  ForgetLeavingFrame();
  const bool madeHere = !m_frame;
  SourceEditorFrame* frame = GetFrame();
  if (!frame) return nullptr;
  wxSourceEditor* editor = madeHere ? frame->GetEditor() : nullptr;
  if (!editor) editor = frame->NewEditorPage();
  if (!editor) {
    if (madeHere) {
      RemoveFrame(frame);
      delete frame;
    }
    return nullptr;
  }
  wxSourceEditorOptions& options = editor->GetOptions();
  options.SetOption(STE_OPTION_DEFAULT_FILEPATH, lastFolder);
  options.SetPathFormat(pathFormat);
  // A new text is written as UTF-8, as every text of the desktop; the save
  // dialog offers it first.
  if (editor->GetFileEncoding().empty()) editor->SetFileEncoding(wxT("UTF-8"));
  // The name the save proposes lies in that folder.
  if (!lastFolder.empty()) {
    const wxFileName name(lastFolder, editor->GetFileName().GetFullName());
    if (wxSourceEditorRefData* data = editor->GetSourceEditorRefData()) {
      data->m_fileName = name;
      editor->NotifyFileNameChanged();
    }
  }
  wxSourceEditorDoc* document = GetSourceEditorDoc(editor);
  if (document && document->GetFirstView()) document->GetFirstView()->SetFrame(frame);
  if (madeHere) {
    wxTopLevelWindow* top =
        parent ? wxDynamicCast(wxGetTopLevelParent(parent), wxTopLevelWindow) : nullptr;
    if (top && top->IsShown()) MatchParentFramePlacement(frame, top);
  }
  BringFrameToFront(frame);
  editor->SetFocus();
  return document;
}

wxDocument* SourceEditorApp::ActivateEditor(int pathFormat, wxWindow* parent,
                                            const wxString& lastFolder) {
  ForgetLeavingFrame();
  if (!m_frame) return NewFile(pathFormat, lastFolder, parent);
  wxSourceEditor* editor = m_frame->GetEditor();
  // A window whose pages were all closed shows no editor: it gets a new page.
  if (!editor) return NewFile(pathFormat, lastFolder, parent);
  wxSourceEditorDoc* document = GetSourceEditorDoc(editor);
  if (document && document->GetFirstView()) document->GetFirstView()->SetFrame(m_frame);
  BringFrameToFront(m_frame);
  editor->SetFocus();
  return document;
}

bool SourceEditorApp::HasModifiedPages() const {
  for (SourceEditorFrame* frame : m_frames)
    if (!frame->GetModifiedEditors().empty()) return true;
  return false;
}

bool SourceEditorApp::QueryCloseAll(bool mayCancel) {
  const int buttons = mayCancel ? (wxYES_NO | wxCANCEL) : wxYES_NO;
  const std::vector<SourceEditorFrame*> frames = m_frames;
  for (SourceEditorFrame* frame : frames) {
    for (wxSourceEditor* editor : frame->GetModifiedEditors()) {
      // The page in question is the one shown while it is asked about.
      frame->SelectEditorPage(editor);
      if (frame->IsIconized()) frame->Iconize(false);
      const int answer = editor->AskToSaveModified(true, buttons);
      if (answer == wxCANCEL && mayCancel) return false;
    }
  }
  return true;
}

void SourceEditorApp::CloseAllFrames() {
  const std::vector<SourceEditorFrame*> frames = m_frames;
  for (SourceEditorFrame* frame : frames) frame->CloseWithoutAsking();
  m_frame = nullptr;
}

void SourceEditorApp::DestroyAllFrames() {
  while (!m_frames.empty()) {
    SourceEditorFrame* frame = m_frames.back();
    // A window already asked to go would be deleted again when the program
    // is next idle: it goes now, once.
    wxPendingDelete.DeleteObject(frame);
    frame->SetSendEvents(false);
    delete frame;
    // The window's end took it out of the list.
    if (!m_frames.empty() && m_frames.back() == frame) m_frames.pop_back();
  }
  m_frame = nullptr;
}

void SourceEditorApp::CallHost(const wxFileName& fileName) {
  if (m_hostCallback) m_hostCallback(fileName.GetFullPath(wxPATH_NATIVE), m_hostData);
}

void SourceEditorApp::SetNotebookOption(int bits, bool on) {
  long value = 0;
  m_options.GetOption(STE_OPTION_NOTEBOOK).ToLong(&value);
  value = on ? (value | bits) : (value & ~long(bits));
  m_options.SetOption(STE_OPTION_NOTEBOOK, wxString::Format(wxT("%ld"), value));
}

void SourceEditorApp::SetFrameOption(int bits, bool on) {
  long value = 0;
  m_options.GetOption(STE_OPTION_FRAME).ToLong(&value);
  value = on ? (value | bits) : (value & ~long(bits));
  m_options.SetOption(STE_OPTION_FRAME, wxString::Format(wxT("%ld"), value));
}

// --- the hooks of the program ---

bool RegisterEditorDocTemplate(wxDocManager* manager) {
  if (!manager) return false;
  g_editorDocTemplate = new wxSourceEditorDocTemplate(manager);
  wxRegisterId(ID_SOURCE_EDITOR_NEW_WINDOW);
  InstallSourceEditorFileDialogs();
  GetSourceEditorCommandHooks().aboutBox = [](wxWindow* parent) { ShowEditorAboutBox(parent); };
  return true;
}

void FillEditorVersionInfo(wxVersionInfoEx& record) {
  record = wxVersionInfoEx();
  record.name = wxT("SrcEdit");
  record.displayName = record.name;
  record.major = 1;
  record.minor = 0;
  record.micro = 14;
  record.description = wxString::Format(wxT("%s %d.%d.%d"), wxT("SrcEdit"), 1, 0, 14);
  record.identifier = wxT("editor");
  record.prefix = wxT("editor");
  record.webAddress = wxT("https://www.plenavox.org/srcedit");
  wxSourceEditorArtProvider::Install();
  const wxBitmap picture =
      wxArtProvider::GetBitmap(wxT("wxART_SREDIT_APP"), wxT("wxART_OTHER_C"), wxSize(16, 16));
  record.smallPicture = picture;
  record.bitmap = picture;
}

SourceEditorApp* CreateEditorApp(const wxFileName& configFile, SourceEditorHostCallback callback,
                                 void* hostData) {
  g_steDefaultFileName = GetStockText(10, false) + wxT(".txt");
  // Without a settings folder the settings live in memory for the run: never
  // in a file of the home folder.
  // The component's own file is held by the component's one object (its
  // preferences go there too); any other file is the application's own.
  const wxFileName shared = GetSourceEditorConfigFileName();
  wxFileConfig* config = nullptr;
  bool owned = true;
  if (configFile.GetFullPath().empty()) {
    config = new wxFileConfig(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
  } else if (shared.IsOk() && configFile.SameAs(shared)) {
    config = dynamic_cast<wxFileConfig*>(GetSourceEditorConfig());
    owned = false;
  }
  if (!config && owned) config = CreateFileConfig(configFile);
  auto* app = new SourceEditorApp(config);
  app->m_ownsConfig = owned;
  if (config) app->GetOptions().LoadConfig(*config);
  app->SetHost(callback, hostData);
  return app;
}

void DestroyEditorApp(SourceEditorApp** app) {
  // The windows first: each writes its folder and recent files into the
  // configuration as it goes.
  if (app && *app) (*app)->DestroyAllFrames();
  // The template goes also in a run that never made the application.
  if (g_steDocTemplate) {
    wxDocManager* manager = g_steDocTemplate->GetDocumentManager();
    if (manager) RemoveTemplateDocuments(manager, g_steDocTemplate);
    delete g_steDocTemplate;
  }
  g_editorDocTemplate = nullptr;
  if (!app || !*app) return;
  wxFileConfig* config = (*app)->GetConfig();
  const bool owned = (*app)->m_ownsConfig;
  delete *app;
  if (owned)
    delete config;
  else if (config)
    config->Flush();
  *app = nullptr;
}

bool DetachEditorDocTemplate(wxDocManager* manager) {
  if (!manager || !g_editorDocTemplate) return false;
  return RemoveTemplateDocuments(manager, g_editorDocTemplate);
}
