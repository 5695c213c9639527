// The editor notebook's pages: making, naming, sorting, loading, saving and
// closing them, and the one pages-changed notice per burst of changes.
#include "srcedit/editornotebook.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>

#include <algorithm>
#include <vector>

#include "srcedit/editorsplitter.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

// Makes, fills, orders and closes the pages of a notebook whose tabs are editor splitters. A new
// page is made in steps: CreateSplitter makes a child window, its editor is given a name or a
// file, and InsertEditorSplitter checks the page limit, finds the place and adds the tab.
// Operations that change pages open a PageChangeScope. The scopes share one depth counter, and the
// outermost compares the count and selection with the last ones told when it ends, sending an
// event if they differ.
wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorNotebook, wxNotebook);

namespace {

void ShowPageLimitMessage(wxWindow* parent) {
  wxMessageBox(_("Maximum number of notebook pages exceeded,\nplease close one first."),
               _("Too many pages opened"), wxOK | wxICON_ERROR, parent);
}

// The sorting key of a tab text: a leading "*" dropped, then "=" and the page.
wxString SortKey(const wxString& tabText, int page) {
  // The tab "*b.txt" on page 3 gives "b.txt=3". The page number keeps keys unique even for equal
  // tab texts, and lets SortTabs find the page again after sorting.
  const wxString text = tabText.StartsWith("*") ? tabText.Mid(1) : tabText;
  return text + wxString::Format("=%d", page);
}

// Keys compare by the text before their last "=" (character codes), then by the number after it.
bool KeyLess(const wxString& a, const wxString& b) {
  // The split is at the last "=", because a tab text may hold one itself: "a=b=2" is the text
  // "a=b" on page 2. Comparing numbers as numbers keeps page 2 before page 10, which a plain
  // string comparison would turn round.
  const wxString textA = a.BeforeLast('='), textB = b.BeforeLast('=');
  const int cmp = textA.compare(textB);
  if (cmp != 0) return cmp < 0;
  long numberA = 0, numberB = 0;
  a.AfterLast('=').ToLong(&numberA);
  b.AfterLast('=').ToLong(&numberB);
  return numberA < numberB;
}

}  // namespace

// --- notice of page changes ---

wxSourceEditorNotebook::PageChangeScope::PageChangeScope(wxSourceEditorNotebook& notebook)
    : m_notebook(notebook) {
  // Scopes may nest: an operation that calls others holds the depth above zero, so their own
  // scopes end without a notice.
  ++m_notebook.m_pageChangeDepth;
}

wxSourceEditorNotebook::PageChangeScope::~PageChangeScope() {
  if (--m_notebook.m_pageChangeDepth == 0) m_notebook.SendPageChangedEvent();
}

// Only the count and the selected index are compared, so a change that leaves both as they were,
// such as swapping two pages that are not selected, sends nothing.
void wxSourceEditorNotebook::SendPageChangedEvent() {
  if (IsBeingDeleted()) return;
  const int count = int(GetPageCount());
  const int selection = count > 0 ? wxNotebook::GetSelection() : -1;
  if (count == m_lastPageCount && selection == m_lastSelection) return;
  wxNotebookEvent event(wxEVT_SREDIT_PAGES_CHANGED, GetId(), selection, m_lastSelection);
  event.SetEventObject(this);
  // Stored before the event goes out, since a handler may change pages itself; that change is then
  // compared with the state being told now. The event has already taken the old selection.
  m_lastPageCount = count;
  m_lastSelection = selection;
  GetEventHandler()->ProcessEvent(event);
  RefreshAllCommandStates();
}

// --- construction ---

wxSourceEditorNotebook::wxSourceEditorNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style,
                                               const wxString& name) {
  Create(parent, id, pos, size, style, name);
}

wxSourceEditorNotebook::~wxSourceEditorNotebook() { SetSendEvents(false); }

bool wxSourceEditorNotebook::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                    const wxSize& size, long style, const wxString& name) {
  if (!wxNotebook::Create(parent, id, pos, size, style, name)) return false;
  wxCommandEvent event(wxEVT_SREDIT_NOTEBOOK_READY, GetId());
  event.SetEventObject(this);
  if (parent) parent->GetEventHandler()->ProcessEvent(event);
  return true;
}

bool wxSourceEditorNotebook::Destroy() {
  SetSendEvents(false);
  return wxNotebook::Destroy();
}

void wxSourceEditorNotebook::AdoptOptions(const wxSourceEditorOptions& options) {
  // The pop-up menu is built when first opened.
  if (!m_options.IsSameAs(options)) m_options = options;
}

void wxSourceEditorNotebook::SetSendEvents(bool send) {
  for (size_t i = 0; i < GetPageCount(); ++i)
    if (auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetPage(i)))
      splitter->SetSendEvents(send);
}

// --- lookup ---

wxSourceEditorSplitter* wxSourceEditorNotebook::GetEditorSplitter(int page) {
  // A lookup can change the selection: an index out of range falls back to the selected page, and
  // when none is selected page 0 gets selected. With three pages and page 1 selected, asking for
  // page 7 gives page 1. Callers that mean one exact page must check the range first, as ClosePage
  // does.
  const int count = int(GetPageCount());
  if (count == 0) return nullptr;
  if (page < 0 || page >= count) page = wxNotebook::GetSelection();
  if (page < 0 || page >= count) {
    SetSelection(0);
    page = 0;
  }
  return dynamic_cast<wxSourceEditorSplitter*>(GetPage(page));
}

wxSourceEditor* wxSourceEditorNotebook::GetEditor(int page) {
  wxSourceEditorSplitter* splitter = GetEditorSplitter(page);
  return splitter ? splitter->GetEditor() : nullptr;
}

int wxSourceEditorNotebook::FindEditorPage(wxWindow* editor) {
  if (!editor) return -1;
  auto shows = [&](int page) {
    auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetPage(page));
    return splitter && (splitter->GetEditor1() == editor || splitter->GetEditor2() == editor);
  };
  const int selection = wxNotebook::GetSelection();
  if (selection >= 0 && shows(selection)) return selection;
  for (int page = 0; page < int(GetPageCount()); ++page)
    if (page != selection && shows(page)) return page;
  return -1;
}

int wxSourceEditorNotebook::FindEditorPageByFileName(const wxFileName& fileName) {
  for (int page = 0; page < int(GetPageCount()); ++page) {
    auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetPage(page));
    wxSourceEditor* editor = splitter ? splitter->GetEditor() : nullptr;
    if (editor && editor->GetFileName().SameAs(fileName)) return page;
  }
  return -1;
}

bool wxSourceEditorNotebook::CanSaveAll() {
  for (int page = 0; page < int(GetPageCount()); ++page) {
    auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetPage(page));
    wxSourceEditor* editor = splitter ? splitter->GetEditor() : nullptr;
    if (editor && (editor->IsModified() || !editor->GetDiskTime().IsValid())) return true;
  }
  return false;
}

// --- the toolkit's page operations, with the notice ---

bool wxSourceEditorNotebook::AddPage(wxWindow* page, const wxString& text, bool select,
                                     int imageId) {
  PageChangeScope scope(*this);
  return wxNotebook::AddPage(page, text, select, imageId);
}

bool wxSourceEditorNotebook::InsertPage(size_t index, wxWindow* page, const wxString& text,
                                        bool select, int imageId) {
  PageChangeScope scope(*this);
  return wxNotebook::InsertPage(index, page, text, select, imageId);
}

int wxSourceEditorNotebook::SetSelection(size_t page) {
  // The base call raises the page-changed event, whose handler OnPageChanged opens a scope too;
  // this outer one makes both end in a single notice.
  PageChangeScope scope(*this);
  return wxNotebook::SetSelection(page);
}

bool wxSourceEditorNotebook::DeletePage(size_t page) {
  PageChangeScope scope(*this);
  // The splitter is told to stop sending events before it is destroyed, so its editor does not
  // report on a page that is going.
  if (page < GetPageCount())
    if (auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetPage(page)))
      splitter->SetSendEvents(false);
  return wxNotebook::DeletePage(page);
}

bool wxSourceEditorNotebook::RemovePage(size_t page) {
  PageChangeScope scope(*this);
  InvalidateBestSize();
  return wxNotebook::RemovePage(page);
}

bool wxSourceEditorNotebook::DeleteAllPages() {
  PageChangeScope scope(*this);
  SetSendEvents(false);
  return wxNotebook::DeleteAllPages();
}

// --- tab texts and their order ---

wxString wxSourceEditorNotebook::MakePageName(wxSourceEditor* editor) {
  // An editable, modified "a&b.txt" becomes "a&&b.txt*"; the doubling is needed because a single
  // "&" in a label marks a shortcut letter.
  if (!editor) return wxString();
  wxString name = editor->GetFileName().GetFullName();
  name.Replace("&", "&&");
  if (!editor->IsEditable()) name += " [" + _("Read only") + "]";
  if (editor->IsModified()) name += "*";
  return name;
}

// Sorts keys, not pages, and stops when the order is already right, so no page is moved for
// nothing. Tabs "b", "a", "c" give "b=0", "a=1", "c=2", sorted to "a=1", "b=0", "c=2": the pages
// are taken in the order 1, 0, 2.
void wxSourceEditorNotebook::SortTabs(int notebookBits) {
  if (!(notebookBits & STE_NOTEBOOK_SORTED) || GetPageCount() < 2) return;
  const int count = int(GetPageCount());
  std::vector<wxString> keys;
  for (int page = 0; page < count; ++page) keys.push_back(SortKey(GetPageText(page), page));
  std::vector<wxString> sorted = keys;
  std::stable_sort(sorted.begin(), sorted.end(), KeyLess);
  if (sorted == keys) return;
  wxWindow* selected = GetCurrentPage();
  std::vector<wxWindow*> pages;
  std::vector<wxString> texts;
  // Windows and texts are collected before a page is removed, because the page numbers in the keys
  // hold only for the old order.
  for (const wxString& key : sorted) {
    long page = 0;
    key.AfterLast('=').ToLong(&page);
    pages.push_back(GetPage(page));
    texts.push_back(GetPageText(page));
  }
  PageChangeScope scope(*this);
  // GTK's notebook has no page move: the pages are taken out and put back in order.
  Freeze();
  while (GetPageCount() > 0) wxNotebook::RemovePage(0);
  int newSelection = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    wxNotebook::AddPage(pages[i], texts[i], false);
    if (pages[i] == selected) newSelection = int(i);
  }
  Thaw();
  // ChangeSelection raises no page-changed event, unlike SetSelection, so this call does not make
  // OnPageChanged take the focus; the scope above tells a changed index.
  wxNotebook::ChangeSelection(newSelection);
}

// --- making pages ---

wxSourceEditorSplitter* wxSourceEditorNotebook::CreateSplitter(wxWindowID id) {
  // The splitter returned is a child of the notebook but not yet a page: the caller must pass it
  // to InsertEditorSplitter or destroy it.
  wxCommandEvent need(wxEVT_SREDIT_NEED_SPLITTER, GetId());
  need.SetEventObject(this);
  need.SetInt(id);
  GetEventHandler()->ProcessEvent(need);
  // A handler supplies its splitter by putting it in the event in place of the notebook. Otherwise
  // the event still holds the notebook, the cast fails and a splitter is made below. One with
  // another parent is refused: null is returned and no replacement made.
  if (auto* supplied = dynamic_cast<wxSourceEditorSplitter*>(need.GetEventObject()))
    return supplied->GetParent() == this ? supplied : nullptr;
  // Made at a size its editor fits in, as the splitter makes its editor.
  const wxSize client = GetClientSize();
  const wxSize size(std::max(client.x, 100), std::max(client.y, 100));
  auto* splitter = new wxSourceEditorSplitter(this, id, wxDefaultPosition, size, wxSP_3D,
                                              "wxSourceEditorSplitter");
  splitter->AdoptOptions(m_options);
  return splitter;
}

// When the notebook is full the splitter is already destroyed on return, so callers must not touch
// it again; one with a wrong parent is left as it is. A page number that is not negative is used
// as given, even when sorting is on.
bool wxSourceEditorNotebook::InsertEditorSplitter(int page, wxSourceEditorSplitter* splitter,
                                                  bool select) {
  if (!splitter || splitter->GetParent() != this) return false;
  if (int(GetPageCount()) >= m_maxPages) {
    ShowPageLimitMessage(this);
    splitter->Destroy();
    return false;
  }
  const wxString text = MakePageName(splitter->GetEditor());
  int position = page;
  if (position < 0) {
    position = int(GetPageCount());
    if (position > 0 && m_options.HasNotebookOption(STE_NOTEBOOK_SORTED)) {
      std::vector<wxString> keys;
      for (int i = 0; i < int(GetPageCount()); ++i) keys.push_back(SortKey(GetPageText(i), i));
      // The number 999999 ranks the new tab behind tabs of equal text. With tabs "a.txt" and
      // "c.txt", a new "b.txt" sorts to "a.txt=0", "b.txt=999999", "c.txt=1", so it goes in at
      // position 1.
      const wxString newKey = SortKey(text, 999999);
      keys.push_back(newKey);
      std::stable_sort(keys.begin(), keys.end(), KeyLess);
      position = int(std::find(keys.begin(), keys.end(), newKey) - keys.begin());
    }
  }
  if (GetPageCount() == 0) select = true;
  PageChangeScope scope(*this);
  bool done;
  if (position < int(GetPageCount())) {
    done = InsertPage(position, splitter, text, select);
  } else {
    done = AddPage(splitter, text, select);
    RefreshAllCommandStates();
  }
  return done;
}

wxSourceEditorSplitter* wxSourceEditorNotebook::InsertNewEditorPage(int page, wxWindowID id,
                                                                    const wxString& fileName,
                                                                    bool select) {
  if (int(GetPageCount()) >= m_maxPages) {
    ShowPageLimitMessage(this);
    return nullptr;
  }
  wxSourceEditorSplitter* splitter = CreateSplitter(id);
  if (!splitter) return nullptr;
  // The name must be set before the insertion, which takes the tab text and the sorted place from
  // it.
  if (wxSourceEditor* editor = splitter->GetEditor()) editor->NewFile(fileName);
  if (!InsertEditorSplitter(page, splitter, select)) return nullptr;
  return splitter;
}

bool wxSourceEditorNotebook::NewPage(const wxString& givenName) {
  const wxString name = givenName.empty() ? m_options.GetDefaultFileName() : givenName;
  if (name.empty()) return false;
  return InsertNewEditorPage(-1, wxID_ANY, name, true) != nullptr;
}

// --- loading and saving ---

namespace {

wxString ChooseOneFile(wxWindow* parent, const wxString& title, const wxString& folder,
                       const wxString& filter) {
  const wxSourceEditorHooks& hooks = GetSourceEditorHooks();
  if (hooks.chooseOpenFile) return hooks.chooseOpenFile(parent, title, folder, wxString(), filter);
  return wxFileSelector(title, folder, wxString(), wxString(), filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, parent);
}

bool ChooseFiles(wxWindow* parent, const wxString& title, const wxString& folder,
                 const wxString& filter, wxArrayString* paths) {
  const wxSourceEditorHooks& hooks = GetSourceEditorHooks();
  if (hooks.chooseOpenFiles) return hooks.chooseOpenFiles(parent, title, folder, filter, paths);
  wxFileDialog dialog(parent, title, folder, wxString(), filter,
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
  if (dialog.ShowModal() != wxID_OK) return false;
  dialog.GetPaths(*paths);
  return !paths->empty();
}

}  // namespace

bool wxSourceEditorNotebook::LoadFile(const wxFileName& givenName, const wxString& givenExtensions,
                                      const wxString& encodingName) {
  const wxString extensions =
      givenExtensions.empty() ? m_options.GetDefaultFileExtensions() : givenExtensions;
  wxFileName fileName = givenName;
  if (fileName.GetFullPath().empty()) {
    const wxString chosen = ChooseOneFile(this, _("Open file into new notebook page"),
                                          m_options.GetDefaultFilePath(), extensions);
    if (chosen.empty()) return false;
    fileName = wxFileName(chosen);
  }
  if (!fileName.FileExists()) return false;
  fileName.MakeAbsolute();
  // The path must be in one form before FindEditorPageByFileName looks for it: "/a/b/../c.txt"
  // becomes "/a/c.txt".
  fileName.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  m_options.SetOption(STE_OPTION_DEFAULT_FILEPATH, fileName.GetPath(wxPATH_GET_VOLUME));
  const int open = FindEditorPageByFileName(fileName);
  // A file already open is only brought to the front, not read again, so its unsaved edits stay.
  if (open >= 0) {
    SetSelection(open);
    return true;
  }
  wxSourceEditor* current = GetEditor();
  if (current && !current->IsModified() && !current->GetDiskTime().IsValid())
    return current->LoadFile(fileName, wxString(), true, encodingName);
  wxSourceEditorSplitter* splitter = CreateSplitter(wxID_ANY);
  if (!splitter) return false;
  wxSourceEditor* editor = splitter->GetEditor();
  // Loaded before it becomes a page: a failed load leaves no tab, but the splitter is already a
  // child window and has to be destroyed.
  if (!editor || !editor->LoadFile(fileName, wxString(), true, encodingName)) {
    splitter->Destroy();
    return false;
  }
  return InsertEditorSplitter(-1, splitter, true);
}

bool wxSourceEditorNotebook::LoadFiles(const wxArrayString* givenNames,
                                       const wxString& givenExtensions) {
  const wxString extensions =
      givenExtensions.empty() ? m_options.GetDefaultFileExtensions() : givenExtensions;
  wxArrayString names;
  if (givenNames) names = *givenNames;
  wxString encodingName;
  if (names.empty() && !ChooseFiles(this, _("Open file(s) into new notebook page"),
                                    m_options.GetDefaultFilePath(), extensions, &names))
    return false;
  size_t longest = 0;
  for (const wxString& name : names) longest = std::max(longest, name.length());
  // A row of dashes makes the dialog wide enough for the longest name.
  wxProgressDialog progress(_("Loading files..."), wxString('-', longest + 10), int(names.size()),
                            this,
                            wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
  bool all = true;
  {
    PageChangeScope scope(*this);
    for (size_t i = 0; i < names.size(); ++i) {
      const wxString& name = names[i];
      // False means that the user cancelled; pages opened so far stay. The text for the first of
      // three files starts with "1/3 : ".
      if (!progress.Update(int(i),
                           wxString::Format("%d/%d : ", int(i + 1), int(names.size())) + name)) {
        all = false;
        break;
      }
      if (!name.empty() && wxFileName::FileExists(name)) {
        if (!LoadFile(wxFileName(name), wxString(), encodingName)) {
          all = false;
          break;
        }
        continue;
      }
      const wxString last = wxFileName(name).GetFullName();
      if (last == "." || last == ".." || name.EndsWith("/.") || name.EndsWith("/..")) continue;
      wxSourceEditorSplitter* splitter = CreateSplitter(wxID_ANY);
      if (!splitter) return false;
      if (wxSourceEditor* editor = splitter->GetEditor()) editor->NewFile(name);
      if (!InsertEditorSplitter(-1, splitter, false)) {
        all = false;
        break;
      }
    }
  }
  return all;
}

bool wxSourceEditorNotebook::SaveAllFiles() {
  bool all = true;
  for (int page = 0; page < int(GetPageCount()); ++page) {
    auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetPage(page));
    wxSourceEditor* editor = splitter ? splitter->GetEditor() : nullptr;
    // SaveFile stands left of the "&&", so a failure on one page does not stop the saving of the
    // later ones.
    if (editor && (editor->IsModified() || !editor->GetDiskTime().IsValid()))
      all = editor->SaveFile(false, wxString()) && all;
  }
  return all;
}

// --- closing ---

bool wxSourceEditorNotebook::ClosePage(int page, bool query) {
  // Needed because GetEditor falls back to the current page: asking to close page 9 of three would
  // otherwise look up the selected page's editor.
  if (page < 0 || page >= int(GetPageCount())) return false;
  wxSourceEditor* editor = GetEditor(page);
  if (!editor) return false;
  PageChangeScope scope(*this);
  const int selected = wxNotebook::GetSelection();
  if (query && editor->AskToSaveModified(true, wxYES_NO | wxCANCEL) == wxCANCEL) return false;
  DeletePage(page);
  if (GetPageCount() == 0) {
    if (!m_options.HasNotebookOption(STE_NOTEBOOK_ALLOW_EMPTY))
      InsertNewEditorPage(-1, wxID_ANY, m_options.GetDefaultFileName(), true);
  } else if (selected >= int(GetPageCount())) {
    // Closing the last of three pages while it is selected leaves two, and as 2 >= 2 the selection
    // moves to page 1.
    SetSelection(GetPageCount() - 1);
  }
  // Not left to the scope: closing the single page and putting a new one in its place ends with
  // count 1 and selection 0 as before, so no notice is sent and the refresh that follows a notice
  // does not run.
  RefreshAllCommandStates();
  return true;
}

// Closes nothing itself. Files saved for earlier pages stay saved when a later question is
// cancelled.
bool wxSourceEditorNotebook::QueryCloseAll(int buttons) {
  for (int page = 0; page < int(GetPageCount()); ++page) {
    wxSourceEditor* editor = GetEditor(page);
    if (editor && editor->AskToSaveModified(true, buttons) == wxCANCEL) return false;
  }
  return true;
}

// The questions come before the first deletion, so a Cancel leaves every page open.
bool wxSourceEditorNotebook::CloseAllPages(bool query) {
  if (query && !QueryCloseAll(wxYES_NO | wxCANCEL)) return false;
  PageChangeScope scope(*this);
  DeleteAllPages();
  if (!m_options.HasNotebookOption(STE_NOTEBOOK_ALLOW_EMPTY))
    InsertNewEditorPage(-1, wxID_ANY, m_options.GetDefaultFileName(), true);
  RefreshAllCommandStates();
  return true;
}
