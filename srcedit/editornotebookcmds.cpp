// The editor notebook's commands, its menus and the search over all pages.
#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "helpers/clipboard.h"
#include "srcedit/commandids.h"
#include "srcedit/editorcommands.h"
#include "srcedit/editornotebook.h"
#include "srcedit/editorsplitter.h"
#include "srcedit/findreplacedata.h"
#include "srcedit/menumanager.h"
#include "srcedit/sourceeditor.h"

namespace {

// Runs the notebook's menu commands, keeps menus and tool bar in step with the pages, and searches
// and replaces across them. A command arrives in OnMenu, goes through HandleMenuCommand and is
// passed on when not handled. State events from the editors rename and sort tabs and refresh the
// commands. Find events arrive in OnFindReplace, which hands them to the current editor or, for
// all documents, works through the pages. Depth counters keep the menu and find handlers from
// running inside themselves.
constexpr int kGotoPageFirst = 233;
// Page n has the ids 233 + n and 1233 + n, so the two ranges stay apart for up to 1000 pages; a
// higher page limit needs a wider gap.
constexpr int kClosePageFirst = 1233;

struct NotebookDepth {
  explicit NotebookDepth(int& counter) : m_counter(counter) { ++m_counter; }
  ~NotebookDepth() { --m_counter; }
  int& m_counter;
};

bool SameText(const wxString& a, const wxString& b, bool matchCase) {
  return matchCase ? a == b : a.CmpNoCase(b) == 0;
}

}  // namespace

wxBEGIN_EVENT_TABLE(wxSourceEditorNotebook, wxNotebook)
  EVT_RIGHT_UP(wxSourceEditorNotebook::OnRightUp)
  EVT_MIDDLE_UP(wxSourceEditorNotebook::OnMiddleUp)
  EVT_MENU(wxID_ANY, wxSourceEditorNotebook::OnMenu)
  EVT_COMMAND(wxID_ANY, wxEVT_SREDIT_STATE, wxSourceEditorNotebook::OnStateEvent)
  EVT_NOTEBOOK_PAGE_CHANGED(wxID_ANY, wxSourceEditorNotebook::OnPageChanged)
  EVT_FIND(wxID_ANY, wxSourceEditorNotebook::OnFindReplace)
  EVT_FIND_NEXT(wxID_ANY, wxSourceEditorNotebook::OnFindReplace)
  EVT_FIND_REPLACE(wxID_ANY, wxSourceEditorNotebook::OnFindReplace)
  EVT_FIND_REPLACE_ALL(wxID_ANY, wxSourceEditorNotebook::OnFindReplace)
  EVT_FIND_CLOSE(wxID_ANY, wxSourceEditorNotebook::OnFindReplace)
wxEND_EVENT_TABLE()

// --- commands ---

bool wxSourceEditorNotebook::HandleMenuCommand(wxCommandEvent& event) {
  // True means that the command was taken, even if it had nothing to do, such as a paste without
  // text. A call made while another command runs gives false.
  if (m_commandDepth > 0) return false;
  NotebookDepth depth(m_commandDepth);
  const int id = event.GetId();
  const int count = int(GetPageCount());
  const int selection = wxNotebook::GetSelection();
  switch (id) {
    case ID_SREDIT_PASTE_NEW: {
      wxString text;
      // The clipboard is read first, so no blank page appears when it gives no text. NewPage
      // selects the page it makes, so GetEditor returns the new editor. The undo buffer and the
      // modified mark are then cleared, making the pasted text the starting point rather than an
      // edit that could be undone.
      if (GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD) && NewPage(wxString())) {
        if (wxSourceEditor* editor = GetEditor()) {
          editor->SetText(text);
          editor->EmptyUndoBuffer();
          editor->DiscardEdits();
        }
      }
      return true;
    }
    case ID_SREDIT_SAVE_ALL: SaveAllFiles(); return true;
    case ID_SREDIT_CLOSE_PAGE:
      if (selection >= 0 && GetEditor(selection)) ClosePage(selection, true);
      return true;
    case ID_SREDIT_CLOSE_ALL:
      if (wxMessageBox(_("Close all pages?"), _("Confim closing"),
                       wxOK | wxCANCEL | wxICON_QUESTION, this) == wxOK)
        CloseAllPages(true);
      return true;
    case ID_SREDIT_WINDOWS:
      if (GetSourceEditorCommandHooks().windowList) GetSourceEditorCommandHooks().windowList(this);
      return true;
    case ID_SREDIT_PREVIOUS_PAGE:
      if (count > 0) SetSelection(selection <= 0 ? count - 1 : selection - 1);
      return true;
    case ID_SREDIT_NEXT_PAGE:
      if (count > 0) SetSelection(selection < 0 || selection >= count - 1 ? 0 : selection + 1);
      return true;
    case wxID_OPEN: LoadFiles(nullptr, wxString()); return true;
    case wxID_NEW: NewPage(wxString()); return true;
    case wxID_SAVEAS: SaveAsCopy(); return true;
    default: break;
  }
  // The ranges depend on the present count: with three pages, 235 selects page 2 and 1234 closes
  // page 1, while 236 is not handled.
  if (id >= kGotoPageFirst && id < kGotoPageFirst + count) {
    SetSelection(id - kGotoPageFirst);
    return true;
  }
  if (id >= kClosePageFirst && id < kClosePageFirst + count) {
    ClosePage(id - kClosePageFirst, true);
    return true;
  }
  return false;
}

void wxSourceEditorNotebook::SaveAsCopy() {
  wxSourceEditor* current = GetEditor();
  if (!current) return;
  if (!current->GetDiskTime().IsValid()) {
    current->SaveFile(true, wxString());
    return;
  }
  // The copy is saved under the new name on a page of its own; the page of
  // the old file keeps showing that file.
  wxSourceEditorSplitter* splitter = CreateSplitter(wxID_ANY);
  wxSourceEditor* copy = splitter ? splitter->GetEditor() : nullptr;
  if (!copy) {
    if (splitter) splitter->Destroy();
    return;
  }
  // These settings come before SaveFile, because the copy is written with its own encoding and
  // byte order mark, which must match those of the current document.
  copy->SetLanguage(current->GetLanguageIndex());
  copy->SetFileName(current->GetFileName(), false);
  copy->SetFileEncoding(current->GetFileEncoding());
  copy->SetWritesBOM(current->GetWritesBOM());
  copy->SetText(current->GetText());
  copy->Colourise(0, -1);
  if (!copy->SaveFile(true, wxString())) {
    splitter->Destroy();
    return;
  }
  // The old name was chosen again, so the file on disk was just written by the copy. The current
  // editor takes over the new disk time, which its old one no longer matches, and the copy goes,
  // so the file does not get a second page.
  if (copy->GetFileName().SameAs(current->GetFileName())) {
    current->SetDiskTime(copy->GetDiskTime());
    splitter->Destroy();
    return;
  }
  InsertEditorSplitter(-1, splitter, true);
}

void wxSourceEditorNotebook::OnMenu(wxCommandEvent& event) {
  if (m_menuDepth > 0) {
    event.Skip();
    return;
  }
  NotebookDepth depth(m_menuDepth);
  if (!HandleMenuCommand(event)) event.Skip();
}

// --- command states ---

void wxSourceEditorNotebook::RefreshAllCommandStates() {
  RefreshCommandStates(m_options.GetEditorPopupMenu(), m_options.GetMenuBar(),
                       m_options.GetToolBar());
  if (wxMenu* menu = m_options.GetNotebookPopupMenu()) RefreshCommandStates(menu, nullptr, nullptr);
  if (wxMenu* menu = m_options.GetSplitterPopupMenu()) RefreshCommandStates(menu, nullptr, nullptr);
}

void wxSourceEditorNotebook::RefreshCommandStates(wxMenu* menu, wxMenuBar* menuBar,
                                                  wxToolBar* toolBar) {
  menuBar = wxSourceEditorMenuManager::ReadyMenuBar(menuBar);
  if (!menu && !menuBar && !toolBar) return;
  auto enable = [&](int id, bool on) {
    wxSourceEditorMenuManager::EnableCommand(menu, menuBar, toolBar, id, on);
  };
  enable(ID_SREDIT_SAVE_ALL, CanSaveAll());
  for (wxMenuItem* item : {menu ? menu->FindItem(ID_SREDIT_MENU_GOTO_PAGE) : nullptr,
                           menuBar ? menuBar->FindItem(ID_SREDIT_MENU_GOTO_PAGE) : nullptr})
    if (item) UpdateGotoCloseMenu(item->GetSubMenu(), kGotoPageFirst);
  for (wxMenuItem* item : {menu ? menu->FindItem(ID_SREDIT_MENU_CLOSE_PAGE) : nullptr,
                           menuBar ? menuBar->FindItem(ID_SREDIT_MENU_CLOSE_PAGE) : nullptr})
    if (item) UpdateGotoCloseMenu(item->GetSubMenu(), kClosePageFirst);
  const bool pages = GetPageCount() > 0;
  for (int id :
       {int(ID_SREDIT_PREVIOUS_PAGE), int(ID_SREDIT_NEXT_PAGE), int(ID_SREDIT_MENU_GOTO_PAGE),
        int(ID_SREDIT_CLOSE_ALL), int(ID_SREDIT_MENU_CLOSE_PAGE)})
    enable(id, pages);
  // Read without GetEditor, which would select page 0 when none is selected; a refresh must not
  // change pages, as a page change triggers a refresh.
  const int selection = wxNotebook::GetSelection();
  bool editor = false;
  if (selection >= 0)
    if (auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetPage(selection)))
      editor = splitter->GetEditor() != nullptr;
  enable(ID_SREDIT_CLOSE_PAGE, editor);
  enable(ID_SREDIT_WINDOWS, wxSourceEditorUnavailableHelp(ID_SREDIT_WINDOWS).empty());
}

void wxSourceEditorNotebook::UpdateGotoCloseMenu(wxMenu* menu, int firstId) {
  if (!menu) return;
  const int pages = int(GetPageCount());
  const int items = int(menu->GetMenuItemCount());
  // Items are reused, not rebuilt: with five items and three pages, the ids firstId + 3 and
  // firstId + 4 go, and the first three get new labels where needed. With more pages than items,
  // the missing ones are appended.
  for (int i = pages; i < items; ++i)
    if (menu->FindItem(firstId + i)) menu->Destroy(firstId + i);
  for (int i = 0; i < pages; ++i) {
    const wxString label = wxString::Format("%2d : %s", i + 1, GetPageText(i));
    if (wxMenuItem* item = menu->FindItem(firstId + i)) {
      if (item->GetItemLabel() != label) item->SetItemLabel(label);
      item->Check(false);
    } else {
      menu->AppendCheckItem(firstId + i, label, wxString());
    }
  }
  // Check items do not exclude each other, so the old marks were cleared in the loop before the
  // current page gets its own.
  const int selection = wxNotebook::GetSelection();
  if (selection >= 0 && menu->FindItem(firstId + selection)) menu->Check(firstId + selection, true);
}

// --- events ---

void wxSourceEditorNotebook::OnRightUp(wxMouseEvent& event) {
  wxMenu* menu = m_options.EnsureNotebookPopupMenu();
  if (!menu) {
    event.Skip();
    return;
  }
  RefreshCommandStates(menu, nullptr, nullptr);
  PopupMenu(menu, event.GetPosition());
}

void wxSourceEditorNotebook::OnMiddleUp(wxMouseEvent& event) {
  long flags = 0;
  const int page = HitTest(event.GetPosition(), &flags);
  if (page >= 0 && (flags & (wxBK_HITTEST_ONITEM | wxBK_HITTEST_ONLABEL | wxBK_HITTEST_ONICON)))
    ClosePage(page, true);
  else
    event.Skip();
}

void wxSourceEditorNotebook::OnStateEvent(wxCommandEvent& event) {
  event.Skip();
  const unsigned changed = unsigned(event.GetInt());
  if ((changed & (STE_MODIFIED | STE_FILENAME_CHANGED)) &&
      m_options.HasNotebookOption(STE_NOTEBOOK_TABNAMES)) {
    auto* editor = dynamic_cast<wxSourceEditor*>(event.GetEventObject());
    const int page = FindEditorPage(editor);
    if (page >= 0) {
      const wxString name = MakePageName(editor);
      if (GetPageText(page) != name) SetPageText(page, name);
      long bits = 0;
      m_options.GetOption(STE_OPTION_NOTEBOOK).ToLong(&bits);
      // Sorted only after the new text is set, since the order comes from the tab texts. SortTabs
      // may move the page, so the page index must not be used after it.
      SortTabs(int(bits));
    }
  }
  if (changed & (STE_MODIFIED | STE_CANSAVE | STE_FILENAME_CHANGED)) RefreshAllCommandStates();
}

void wxSourceEditorNotebook::OnPageChanged(wxBookCtrlEvent& event) {
  // A click on a tab gets here without SetSelection, and then this scope is the outermost and
  // sends the notice. Inside SetSelection it is nested and leaves the notice to the outer one.
  PageChangeScope scope(*this);
  if (wxSourceEditor* editor = GetEditor(event.GetSelection())) {
    editor->SetSTCFocus(true);
    editor->SetFocus();
  }
}

// --- search over all pages ---

int wxSourceEditorNotebook::FindString(const wxString& text, int start, int flags, int action) {
  const int count = int(GetPageCount());
  if (count == 0) return -1;
  const int current = wxNotebook::GetSelection();
  const bool down = (flags & SREDIT_FIND_DOWN) != 0;
  // Without the wrap flag an editor stops at the end of its text and the search moves on; with it
  // the first page could return its own earlier hits before later pages were tried.
  const int pageFlags = flags & ~SREDIT_FIND_WRAP;
  auto search = [&](int page, int from) -> int {
    wxSourceEditor* editor = GetEditor(page);
    if (!editor) return -1;
    // -2 stands for the end where the search enters a page: position 0 going down, the text's
    // length going up. Only the current page starts at the given position.
    if (from == -2) from = down ? 0 : editor->GetLength();
    const int found = editor->FindString(text, from, -1, pageFlags, action);
    if (found < 0) return -1;
    SetSelection(page);
    editor->RecomputeStateBits(true);
    return found;
  };
  std::vector<int> order;
  // Starts at the current page and goes round once: with four pages and page 2 current, the order
  // is 2, 3, 0, 1 going down and 2, 1, 0, 3 going up. This happens without the wrap flag too.
  if (current >= 0) {
    for (int page = current; down ? page < count : page >= 0; page += down ? 1 : -1)
      order.push_back(page);
    for (int page = down ? 0 : count - 1; down ? page < current : page > current;
         page += down ? 1 : -1)
      order.push_back(page);
  } else {
    for (int i = 0; i < count; ++i) order.push_back(down ? i : count - 1 - i);
  }
  for (int page : order) {
    const int found = search(page, page == current ? start : -2);
    if (found >= 0) return found;
  }
  // The part of the current page on the other side of the start has not been searched yet; the
  // wrap flag lets the editor cover it as the last step.
  if (flags & SREDIT_FIND_WRAP) {
    if (wxSourceEditor* editor = GetEditor(current)) {
      const int found = editor->FindString(text, start, -1, flags, action);
      editor->RecomputeStateBits(true);
      return found;
    }
  }
  return -1;
}

int wxSourceEditorNotebook::ReplaceAllStrings(const wxString& findText, const wxString& replaceText,
                                              int flags, int* pageCount) {
  // Set before the early return, so the caller reads zero then. Replacements of 3, 0 and 2 in
  // three pages give a total of 5 and a page count of 2.
  if (pageCount) *pageCount = 0;
  if (findText.empty() || findText == replaceText) return 0;
  int total = 0;
  for (int page = 0; page < int(GetPageCount()); ++page) {
    wxSourceEditor* editor = GetEditor(page);
    if (!editor) continue;
    const int replaced =
        editor->ReplaceAllOccurrences(findText, replaceText, flags & ~SREDIT_FIND_WRAP);
    editor->RecomputeStateBits(true);
    total += replaced;
    if (replaced > 0 && pageCount) ++*pageCount;
  }
  return total;
}

void wxSourceEditorNotebook::OnFindReplace(wxFindDialogEvent& event) {
  // A find event that comes back while one is being handled is dropped, as it would otherwise be
  // handed to the editors again.
  if (m_findDepth > 0) return;
  wxSourceEditor* editor = GetEditor();
  if (!editor) return;
  NotebookDepth depth(m_findDepth);
  int flags = int(event.GetFlags());
  if (!(flags & SREDIT_FIND_ALLDOCS)) {
    editor->HandleFindEvent(event);
    return;
  }
  const wxString findText = event.GetFindString();
  editor->SetFindString(findText, true);
  editor->SetFindFlags(flags, true);
  const bool matchCase = (flags & SREDIT_FIND_MATCHCASE) != 0;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT) {
    int start = editor->GetCurrentPos();
    if (type == wxEVT_FIND && (flags & SREDIT_FIND_WHOLEDOC)) start = 0;
    // Going up, a selected hit must be left at its front. With a hit from 10 to 13 and the caret
    // at 13, a search from 13 would find the same hit again; from 10 it finds the one before.
    if (type == wxEVT_FIND_NEXT && !(flags & SREDIT_FIND_DOWN) &&
        SameText(editor->GetSelectedText(), findText, matchCase))
      start = editor->GetSelectionStart();
    if ((flags & SREDIT_FIND_ALL) && event.GetExtraLong() >= 0 && type == wxEVT_FIND_NEXT) {
      // A line of the find-all results names the editor that holds the hit.
      const wxArrayString& results = editor->GetFindReplaceData()->GetResults();
      const long index = event.GetExtraLong();
      // The event's number is an index into the current editor's result list, and a line starting
      // with "7@" belongs to the editor with serial 7. Both views are tried, since a split page
      // may hold that editor in either. A bad index or unknown serial does nothing, and no search
      // is started instead.
      if (index < long(results.size())) {
        long serial = 0;
        if (results[index].BeforeFirst('@').ToLong(&serial)) {
          for (int page = 0; page < int(GetPageCount()); ++page) {
            auto* splitter = dynamic_cast<wxSourceEditorSplitter*>(GetPage(page));
            if (!splitter) continue;
            for (wxSourceEditor* view : {splitter->GetEditor1(), splitter->GetEditor2()}) {
              if (!view || view->GetFindSerial() != serial) continue;
              SetSelection(page);
              view->GoToFindResult(results[index]);
              return;
            }
          }
        }
      }
      return;
    }
    if (flags & (SREDIT_FIND_ALL | SREDIT_FIND_BOOKMARKALL)) {
      for (int page = 0; page < int(GetPageCount()); ++page)
        if (wxSourceEditor* each = GetEditor(page)) each->HandleFindEvent(event);
      return;
    }
    if (FindString(findText, start, flags, 3) < 0) wxBell();
    return;
  }
  if (type == wxEVT_FIND_REPLACE) {
    if (SameText(editor->GetSelectedText(), findText, matchCase)) {
      const int from = editor->GetSelectionStart();
      const wxString replacement = event.GetReplaceString();
      editor->ReplaceSelection(replacement);
      // Selects the new text: five characters put in at 10 leave the caret at 15, so 10 to 15 is
      // selected.
      editor->SetSelection(from, editor->GetCurrentPos());
      editor->EnsureCaretVisible();
      editor->RecomputeStateBits(true);
    } else {
      wxBell();
    }
    return;
  }
  if (type == wxEVT_FIND_REPLACE_ALL) {
    const wxString replacement = event.GetReplaceString();
    if (SameText(findText, replacement, matchCase)) return;
    int documents = 0;
    int replaced = 0;
    {
      wxBusyCursor busy;
      replaced = ReplaceAllStrings(findText, replacement, flags, &documents);
      wxMessageBox(
          wxString::Format(_("Replaced %d occurances of\n'%s' with '%s'\nin %d documents."),
                           replaced, findText, replacement, documents),
          _("Finished replacing"), wxOK | wxICON_INFORMATION | wxSTAY_ON_TOP,
          wxGetTopLevelParent(this));
    }
  }
}
