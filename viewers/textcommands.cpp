// The text viewer's commands: the menu and key-bar commands with their
// states, the find dialog's glue and the clipboard.
#include "viewers/textwindow.h"

#include <wx/clipbrd.h>
#include <wx/datetime.h>
#include <wx/fdrepdlg.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/options.h"
#include "core/smalldialogs.h"
#include "helpers/docview.h"
#include "viewers/viewerdocs.h"
#include "viewers/viewerproperties.h"

namespace {

// Gives the encoding for a menu command, or -1 for other commands. The index into names is the
// result, so the list must keep the order of the encoding numbers.
int EncodingOfCommand(int id) {
  static const char* const names[TEXT_ENC_COUNT] = {"enc_utf8", "enc_utf16le", "enc_latin1",
                                                    "enc_oem",  "enc_ansi",    "enc_utf16be"};
  for (int e = 0; e < TEXT_ENC_COUNT; ++e)
    if (id == wxXmlResource::GetXRCID(names[e])) return e;
  return -1;
}

}  // namespace

// Translates the flags of the wx find dialog into those of the text search. Without TEXT_FIND_DOWN
// the search goes up.
int FindFlagsOf(int dialogFlags) {
  int flags = 0;
  if (dialogFlags & wxFR_DOWN) flags |= TEXT_FIND_DOWN;
  if (dialogFlags & wxFR_WHOLEWORD) flags |= TEXT_FIND_WHOLE_WORD;
  if (dialogFlags & wxFR_MATCHCASE) flags |= TEXT_FIND_MATCH_CASE;
  return flags;
}

// Serves both dialogs: the event type tells replace, replace all and find apart.
void TextWindow::OnFindDialog(wxFindDialogEvent& event) {
  // Find next and previous go on with what the dialog searched last.
  if (wxFindReplaceData* data = m_find ? m_find->GetFindReplaceData() : nullptr) {
    data->SetFindString(event.GetFindString());
    data->SetReplaceString(event.GetReplaceString());
    data->SetFlags(event.GetFlags());
  }
  const int flags = FindFlagsOf(event.GetFlags());
  if (event.GetEventType() == wxEVT_FIND_REPLACE) {
    ReplaceNext(event.GetFindString(), event.GetReplaceString(), flags);
    return;
  }
  if (event.GetEventType() == wxEVT_FIND_REPLACE_ALL) {
    ReplaceAll(event.GetFindString(), event.GetReplaceString(), flags);
    return;
  }
  // A match hides the Find dialog, while a miss leaves it open for another try. The dialog is only
  // hidden, so the search data stays for find next and previous.
  if (Find(event.GetFindString(), flags) && m_find && m_find->GetFindDialog())
    m_find->GetFindDialog()->Hide();
}

void TextWindow::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  const int encoding = EncodingOfCommand(id);
  // Encodings go first, since one lookup covers the whole group. A result of 0 is a real encoding,
  // so the test must not be for non-zero.
  if (encoding >= 0) {
    SetEncoding(encoding);
    return;
  }
  wxFindReplaceData* data = m_find ? m_find->GetFindReplaceData() : nullptr;
  if (id == wxXmlResource::GetXRCID("find_next") || id == wxXmlResource::GetXRCID("find_prev")) {
    if (!data || data->GetFindString().empty()) {
      // Nothing searched yet: the dialog asks first.
      wxCommandEvent find(wxEVT_MENU, wxID_FIND);
      // Sends the ordinary Find command through the window's event handlers, so the dialog opens
      // in the same way as from the menu.
      ProcessWindowEvent(find);
      return;
    }
    // Works on a copy: the command decides the direction, and the direction chosen in the dialog
    // stays as stored.
    int flags = FindFlagsOf(data->GetFlags());
    if (id == wxXmlResource::GetXRCID("find_prev"))
      flags &= ~TEXT_FIND_DOWN;
    else
      flags |= TEXT_FIND_DOWN;
    Find(data->GetFindString(), flags);
  } else if (id == wxID_UNDO) {
    Undo();
  } else if (id == wxID_REDO) {
    Redo();
  } else if (id == wxID_PASTE) {
    if (!CheckEditable()) return;
    wxString text;
    // If another program holds the clipboard, text stays empty and nothing is pasted.
    if (wxTheClipboard->Open()) {
      wxTextDataObject data;
      if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
        text = data.GetText();
      wxTheClipboard->Close();
    }
    // The test matters: putting in an empty text would delete the selection. The new text replaces
    // the selection, or goes in at the caret when there is none.
    if (!text.empty()) EditText(m_canvas->GetSelectionStart(), m_canvas->GetSelectionEnd(), text);
  } else if (id == wxID_CLEAR) {
    if (CheckEditable() && m_canvas->HasSelection())
      EditText(m_canvas->GetSelectionStart(), m_canvas->GetSelectionEnd(), wxString());
  } else if (id == wxXmlResource::GetXRCID("datetime")) {
    if (CheckEditable()) TypeText(wxDateTime::Now().Format("%c"));
  } else if (id == wxXmlResource::GetXRCID("readonly")) {
    SetEditable(!IsEditable());
  } else if (id == wxID_SAVE) {
    if (wxDocument* document = GetDocument()) document->Save();
  } else if (id == wxID_SAVEAS) {
    if (wxDocument* document = GetDocument()) document->SaveAs();
  } else if (id == wxID_COPY || id == wxID_CUT) {
    // Tested before the clipboard is touched, so a refused cut leaves its old contents alone.
    if (id == wxID_CUT && !CheckEditable()) return;
    wxString text;
    // Fails only for a selection over the size limit, hence the fixed message.
    if (!m_canvas->GetSelectedText(text)) {
      wxMessageBox(_("The selection is too large to copy."), GetAppName(), wxOK | wxICON_ERROR,
                   this);
      return;
    }
    if (!text.empty() && wxTheClipboard->Open()) {
      // The clipboard takes over the data object, so it must not be deleted here.
      wxTheClipboard->SetData(new wxTextDataObject(text));
      wxTheClipboard->Close();
      // Cut deletes only inside this branch, so the text stays in the document when the clipboard
      // cannot be opened.
      if (id == wxID_CUT)
        EditText(m_canvas->GetSelectionStart(), m_canvas->GetSelectionEnd(), wxString());
    }
  } else if (id == wxID_PRINT || id == wxID_PREVIEW || id == wxID_PRINT_SETUP) {
    wxDocument* document = GetDocument();
    // Without a document the view is null, and PrintViewerView is still called.
    PrintViewerView(document ? document->GetFirstView() : nullptr, this, id);
  } else if (id == wxID_PROPERTIES) {
    ShowViewerProperties(this, this, GetPropertyLines());
  } else if (id == wxXmlResource::GetXRCID("font")) {
    if (ChooseCellFont(m_canvas, this, FONT_EDITOR)) {
      // Setting the same source again makes the canvas lay out its rows for the new cell size. It
      // also takes the view and the caret back to the start.
      m_canvas->SetSource(m_source.get());
      Layout();
    }
  } else if (id == wxXmlResource::GetXRCID("toolbar")) {
    if (m_keyBar) {
      m_keyBar->Show(!m_keyBar->IsShown());
      Layout();
    }
  } else if (id == wxID_SELECTALL) {
    // The second offset is the caret, so it ends up at the end of the text. The view does not
    // scroll.
    if (m_source) m_canvas->SetSelection(m_source->GetTextStart(), m_source->GetSize());
  } else if (id == wxXmlResource::GetXRCID("wordwrap")) {
    m_canvas->SetWrap(!m_canvas->GetWrap());
    UpdateStatus();
  } else if (id == wxXmlResource::GetXRCID("bof")) {
    m_canvas->ScrollToTop();
  } else if (id == wxXmlResource::GetXRCID("eof")) {
    m_canvas->ScrollToEnd();
  } else if (id == wxXmlResource::GetXRCID("goto")) {
    if (!m_source) return;
    int line = 0;
    // Lines count from 1, and a cancelled dialog changes nothing.
    if (!AskLineNumber(this, line, 1, INT_MAX)) return;
    // An empty progress is passed, so this search reports nothing. A negative result means that no
    // such line was found, and the view stays where it is.
    const int64_t start = FindLineStartByNumber(*m_source, line, TextSearchProgress());
    if (start >= 0) {
      // The caret is set first, as an empty selection at the line's start, and the view then moves
      // to it.
      m_canvas->SetSelection(start, start);
      m_canvas->ShowOffset(start);
    }
  } else {
    event.Skip();
  }
}

// Gives the commands of OnCommand their enabled and checked states. A new command usually needs a
// branch in both methods.
void TextWindow::OnUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  const int encoding = EncodingOfCommand(id);
  if (encoding >= 0) {
    // With no source loaded, no encoding is checked.
    event.Check(m_source && m_source->GetEncoding() == encoding);
  } else if (id == wxXmlResource::GetXRCID("wordwrap")) {
    event.Check(m_canvas->GetWrap());
  } else if (id == wxID_COPY) {
    event.Enable(m_canvas->HasSelection());
  } else if (id == wxID_CUT || id == wxID_CLEAR) {
    event.Enable(IsEditable() && m_canvas->HasSelection());
  } else if (id == wxID_PASTE || id == wxXmlResource::GetXRCID("datetime")) {
    event.Enable(IsEditable());
  } else if (id == wxID_UNDO) {
    // IsEditable is false without a source, so m_source is not used when it is null.
    event.Enable(IsEditable() && m_source->CanUndo());
  } else if (id == wxID_REDO) {
    event.Enable(IsEditable() && m_source->CanRedo());
  } else if (id == wxID_SAVE) {
    // The document's modified flag follows the source, see DocumentChanged, so undoing all edits
    // can disable Save again.
    event.Enable(m_source && GetDocument() && GetDocument()->IsModified());
  } else if (id == wxID_SAVEAS) {
    event.Enable(m_source != nullptr);
  } else if (id == wxXmlResource::GetXRCID("readonly")) {
    // IsEditable also needs a stream. Without one, switching the mode could not make the text
    // editable, so the command is disabled.
    event.Enable(m_source && m_source->GetStream());
    // Checked for any reason that prevents editing, not just the document's own read-only mode.
    event.Check(!IsEditable());
  } else if (id == wxID_PRINT || id == wxID_PREVIEW) {
    event.Enable(m_source != nullptr);
  } else if (id == wxXmlResource::GetXRCID("toolbar")) {
    event.Enable(m_keyBar != nullptr);
    event.Check(m_keyBar && m_keyBar->IsShown());
  } else if (id == wxXmlResource::GetXRCID("find_next") ||
             id == wxXmlResource::GetXRCID("find_prev") || id == wxXmlResource::GetXRCID("goto")) {
    event.Enable(m_source != nullptr);
  } else {
    event.Skip();
  }
}

void TextWindow::OnFocus(wxFocusEvent& event) {
  // The canvas handles the keys, so the window passes the focus on to it.
  if (m_canvas) m_canvas->SetFocus();
  event.Skip();
}
