// The program's editor window (editorframe.h).
#include "editor/editorframe.h"

#include <wx/fileconf.h>
#include <wx/menu.h>

#include <cstdlib>

#include "core/messages.h"
#include "core/module.h"
#include "editor/editorapp.h"
#include "helpers/encoding.h"
#include "helpers/shortcutmenu.h"
#include "srcedit/commandids.h"
#include "srcedit/editornotebook.h"
#include "srcedit/sourceeditor.h"

wxBEGIN_EVENT_TABLE(SourceEditorFrame, wxSourceEditorFrame)
  EVT_MENU(ID_SOURCE_EDITOR_HEX_VIEWER, SourceEditorFrame::OnOpenInHexViewer)
  EVT_MENU(ID_SOURCE_EDITOR_NEW_WINDOW, SourceEditorFrame::OnNewWindow)
  EVT_UPDATE_UI(ID_SOURCE_EDITOR_HEX_VIEWER, SourceEditorFrame::OnUpdateOpenInHexViewer)
  EVT_CHAR_HOOK(SourceEditorFrame::OnCharHook)
  EVT_CLOSE(SourceEditorFrame::OnClose)
wxEND_EVENT_TABLE()

namespace {

// The real path of a file: links, "." and ".." resolved; the absolute path
// as given when it does not exist.
wxString RealPathOf(const wxFileName& fileName) {
  // MakeAbsolute changes the object it is called on, so a copy is worked on and the caller's name
  // stays as it was.
  wxFileName name(fileName);
  name.MakeAbsolute();
  const wxString path = name.GetFullPath();
  // With a null buffer realpath allocates the result with malloc, hence free() below once the
  // string has been copied. It fails for a path that does not exist, and the absolute path then
  // stands in, its links unresolved.
  char* real = ::realpath(path.fn_str(), nullptr);
  if (!real) return path;
  const wxString result(real, wxConvFile);
  free(real);
  return result;
}

}  // namespace

// Only enters the frame in the application's list; the toolkit window comes with Create. A frame
// whose Create fails is therefore already listed, and deleting it takes it off again.
SourceEditorFrame::SourceEditorFrame(SourceEditorApp* app) : m_app(app) {
  if (m_app) m_app->AddFrame(this);
}

// The flag is set first because Destroy on a top-level window only queues the deletion: a close
// event can still arrive before then, and OnClose drops it.
void SourceEditorFrame::CloseWithoutAsking() {
  m_leaving = true;
  Destroy();
}

// Returning without Skip counts the event as handled, so no further close handler runs. Skip
// passes it on to the base class's handling.
void SourceEditorFrame::OnClose(wxCloseEvent& event) {
  // A window the program's end has asked about and let go asks nothing
  // again (the end closes every window once more).
  if (m_leaving) return;
  event.Skip();
}

SourceEditorFrame::~SourceEditorFrame() {
  // Same key as in Create, now with an empty function: the lambda handed over there captures this
  // frame and must not run once it is gone.
  if (auto* waiting = dynamic_cast<wxMenuBarHack*>(GetMenuBar())) waiting->OnFilled(&m_app, {});
  if (!m_app) return;
  // Has to come before the GetFrames().empty() test below, which would otherwise still count this
  // window and never find the list empty.
  m_app->RemoveFrame(this);
  wxSourceEditorOptions& options = m_app->GetOptions();
  if (m_app->GetConfig()) options.SaveFileConfig(*m_app->GetConfig());
  // The recent-file list stands in this window's menu; the last window takes
  // it along (another window keeps using it).
  if (m_app->GetFrames().empty()) options.SetFileHistory(nullptr);
}

// On false the half-made frame stays the caller's to delete, as OnNewWindow does.
bool SourceEditorFrame::Create() {
  if (!wxSourceEditorFrame::Create(nullptr, wxID_ANY, wxT("SrcEdit"), wxDefaultPosition,
                                   wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                                   wxT("wxSourceEditorFrame")))
    return false;
  AdoptOptions(m_app->GetOptions());
  // Into the menus once they have their items (see wxSourceEditorFrame).
  if (auto* waiting = dynamic_cast<wxMenuBarHack*>(GetMenuBar()))
    waiting->OnFilled(&m_app, [this](wxMenuBar* bar) {
      // The call may come later than Create, so the bar is compared with the frame's present one;
      // items are not added to a bar that has since been replaced.
      if (bar == GetMenuBar()) AddMenuItems(bar);
    });
  else if (wxMenuBar* menuBar = GetMenuBar())
    AddMenuItems(menuBar);
  ShowSidebar(false);
  return true;
}

// Each menu is found through a command it already holds, not by title or position, so translated
// titles do not matter. When the command is missing, that menu's additions are left out.
void SourceEditorFrame::AddMenuItems(wxMenuBar* menuBar) {
  wxMenu* menu = nullptr;
  if (menuBar->FindItem(ID_SREDIT_FULLSCREEN, &menu) && menu)
    menu->Insert(0, ID_SOURCE_EDITOR_HEX_VIEWER, GetMessageText(206, true), wxEmptyString);
  menu = nullptr;
  if (menuBar->FindItem(ID_SREDIT_WINDOWS, &menu) && menu) {
    // The new item takes position 0 and the separator position 1, so what was first in the menu
    // moves to position 2.
    menu->Insert(0, ID_SOURCE_EDITOR_NEW_WINDOW, _("&New window"), wxEmptyString);
    menu->InsertSeparator(1);
  }
}

// The last argument of the insertion selects the page, which is why GetEditor afterwards gives the
// new page's editor. Null without a notebook or when the insertion fails.
wxSourceEditor* SourceEditorFrame::NewEditorPage() {
  wxSourceEditorNotebook* notebook = GetEditorNotebook();
  if (!notebook) return nullptr;
  const wxString name = GetOptions().GetOption(STE_OPTION_DEFAULT_FILENAME);
  if (!notebook->InsertNewEditorPage(-1, wxID_ANY, name, true)) return nullptr;
  return GetEditor();
}

int SourceEditorFrame::FindPageOfFile(const wxFileName& fileName) {
  wxSourceEditorNotebook* notebook = GetEditorNotebook();
  if (!notebook || fileName.GetFullPath().empty()) return -1;
  // Both sides go through RealPathOf, so a page opened by a link matches its target: with /tmp/a
  // linked to /home/b, either name finds the same page.
  const wxString wanted = RealPathOf(fileName);
  for (int page = 0; page < int(notebook->GetPageCount()); ++page) {
    wxSourceEditor* editor = notebook->GetEditor(page);
    // A page of a made text, or a new one, is no file.
    if (!editor || !editor->GetDiskTime().IsValid()) continue;
    if (RealPathOf(editor->GetFileName()) == wanted) return page;
  }
  return -1;
}

bool SourceEditorFrame::SelectEditorPage(wxSourceEditor* editor) {
  wxSourceEditorNotebook* notebook = GetEditorNotebook();
  if (!notebook || !editor) return false;
  const int page = notebook->FindEditorPage(editor);
  if (page < 0) return false;
  // Selecting the page already shown is skipped, to cause no needless page change.
  if (notebook->GetSelection() != page) notebook->SetSelection(page);
  return true;
}

std::vector<wxSourceEditor*> SourceEditorFrame::GetModifiedEditors() {
  std::vector<wxSourceEditor*> editors;
  wxSourceEditorNotebook* notebook = GetEditorNotebook();
  // Without a notebook the frame has at most its one editor to look at.
  if (!notebook) {
    if (wxSourceEditor* editor = GetEditor())
      if (editor->IsModified()) editors.push_back(editor);
    return editors;
  }
  for (int page = 0; page < int(notebook->GetPageCount()); ++page) {
    wxSourceEditor* editor = notebook->GetEditor(page);
    if (editor && editor->IsModified()) editors.push_back(editor);
  }
  return editors;
}

wxSourceEditor* SourceEditorFrame::OpenStream(const wxFileName& fileName, wxInputStream& stream,
                                              bool markModified, wxWindow* parent, int encoding,
                                              bool madeText) {
  wxSourceEditorNotebook* notebook = GetEditorNotebook();
  if (!madeText) {
    // When the file is already open its page is shown as it stands and the stream is not read, so
    // unsaved edits there are kept.
    const int page = FindPageOfFile(fileName);
    if (page >= 0 && notebook) {
      notebook->SetSelection(page);
      return notebook->GetEditor(page);
    }
  }
  wxSourceEditor* editor = GetEditor();
  // Length 0 alone would not do: an empty file loaded from disk has a valid disk time, and a text
  // the user has emptied is modified. Neither page may be taken over.
  const bool untouched = editor && !editor->IsModified() && editor->GetLength() == 0 &&
                         !editor->GetDiskTime().IsValid();
  if (!untouched) editor = NewEditorPage();
  if (!editor) return nullptr;
  if (!editor->LoadStream(stream, fileName, 1, parent, GetEncodingName(encoding))) return nullptr;
  if (markModified) editor->MarkDirty();
  if (encoding == 3) editor->SetFileEncoding(wxEmptyString);
  SelectEditorPage(editor);
  return editor;
}

bool SourceEditorFrame::HandleMenuCommand(wxCommandEvent& event) {
  return wxSourceEditorFrame::HandleMenuCommand(event);
}

wxConfigBase* SourceEditorFrame::GetConfigBase() {
  return m_app ? static_cast<wxConfigBase*>(m_app->GetConfig()) : nullptr;
}

void SourceEditorFrame::OnOpenInHexViewer(wxCommandEvent&) {
  wxSourceEditor* editor = GetEditor();
  if (!editor) return;
  wxSourceEditorNotebook* notebook = GetEditorNotebook();
  if (notebook) {
    // The whole window is about to go, so every page is asked about, not just the one to be shown.
    if (!notebook->QueryCloseAll(wxYES_NO | wxCANCEL)) return;
  } else if (editor->AskToSaveModified(true, wxYES_NO | wxCANCEL) == wxCANCEL) {
    return;
  }
  // Tested after the questions, since a new text may have been saved by them and now have a file.
  // One still without a file has nothing to show, and the window stays open.
  if (!editor->GetDiskTime().IsValid()) return;
  const wxFileName fileName = editor->GetFileName();
  // File name and application are copied to locals so that nothing after Destroy reads this window
  // or its editor.
  SourceEditorApp* app = m_app;
  Destroy();
  if (app) app->CallHost(fileName);
}

void SourceEditorFrame::OnUpdateOpenInHexViewer(wxUpdateUIEvent& event) {
  wxSourceEditor* editor = GetEditor();
  // The same condition as in OnOpenInHexViewer: the text must have a file on the disk.
  event.Enable(editor && editor->GetDiskTime().IsValid());
}

void SourceEditorFrame::OnNewWindow(wxCommandEvent&) {
  if (!m_app) return;
  auto* frame = new SourceEditorFrame(m_app);
  if (!frame->Create()) {
    // The destructor also takes the frame off the application's list, where the constructor put
    // it. A frame that was made is not deleted here: the toolkit frees it when it closes.
    delete frame;
    return;
  }
  frame->Show();
}

void SourceEditorFrame::OnCharHook(wxKeyEvent& event) {
  // The hook sees keys before the focused control does. Skipping first means that each early
  // return below leaves the key to that control.
  event.Skip();
  if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) return;
  wxSourceEditor* editor = GetEditor();
  // With text selected, Escape is left to the editor and closes nothing.
  if (editor && editor->GetSelectionStart() != editor->GetSelectionEnd()) return;
  wxOrviskModule* module = GetModule();
  if (!module || !module->GetFrameWindow()) return;
  event.Skip(false);
  wxSourceEditorNotebook* notebook = GetEditorNotebook();
  // Escape closes one page at a time: with three pages, two presses that close their page leave
  // one, and the third asks the window to exit.
  if (notebook && notebook->GetPageCount() > 1) {
    notebook->ClosePage(notebook->GetSelection(), true);
    return;
  }
  // Queued instead of handled at once, so the window is not closed from inside its own key
  // handler. The queue takes ownership of the event.
  wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
}
