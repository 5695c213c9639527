// The text viewer's edit layer: whether the document may change, typing and
// replacing through the source's edits, undo, and saving the edited file.
#include "viewers/textwindow.h"

#include <wx/fdrepdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/wfstream.h>

#include "core/coreutils.h"
#include "helpers/docview.h"
#include "helpers/filechooser.h"
#include "helpers/stocktext.h"
#include "viewers/viewerdocs.h"

// Editing needs a source with a stream and a document that is not set to read-only. A document
// without wxReadonlyClass, or no document at all, does not forbid it.
bool TextWindow::IsEditable() const {
  auto* mode = dynamic_cast<wxReadonlyClass*>(GetDocument());
  return m_source && m_source->GetStream() && (!mode || mode->GetReadonly() == 0);
}

// The mode is kept in the document. If that has no such mode, nothing is stored and only the
// display is refreshed.
void TextWindow::SetEditable(bool editable) {
  if (auto* mode = dynamic_cast<wxReadonlyClass*>(GetDocument()))
    mode->SetReadonly(editable ? 0 : 1);
  UpdateTitle();
  UpdateStatus();
  // The caret is drawn only while editing is allowed, so it has to appear or vanish now.
  m_canvas->Refresh(false);
}

// The gate for the editing commands: a refusal is heard as a beep, so callers need no message of
// their own.
bool TextWindow::CheckEditable() {
  if (IsEditable()) return true;
  wxBell();
  return false;
}

// The last step of an edit: the source has been changed and the new caret set before this is
// called. It lays out the text again and scrolls to the caret.
void TextWindow::DocumentChanged() {
  // Takes the flag from the source rather than plain true, so that undoing can also clear it.
  if (wxDocument* document = GetDocument()) document->Modify(m_source->IsModified());
  m_canvas->Changed();
  m_canvas->ShowOffset(m_canvas->GetCaret());
  UpdateStatus();
}

// Replaces the bytes from from to to with the text; equal offsets insert, and an empty text
// deletes. The caret ends after the new text. False means that the edit was refused, and the caret
// and selection stay as they were.
bool TextWindow::EditText(int64_t from, int64_t to, const wxString& text, bool typing) {
  if (!CheckEditable()) return false;
  int64_t end = from;
  if (!m_source->ReplaceText(from, to, text.ToStdWstring(), typing, &end)) {
    wxMessageBox(wxString::Format(_("The encoding %s cannot hold this text."),
                                  GetTextEncodingName(m_source->GetEncoding())),
                 GetAppName(), wxOK | wxICON_ERROR, this);
    return false;
  }
  // Comes before the new selection and the repaint, because the old top line and selection may lie
  // beyond a text that has become shorter.
  m_canvas->Edited(std::min(from, to));
  m_canvas->SetSelection(end, end);
  DocumentChanged();
  return true;
}

void TextWindow::TypeText(const wxString& text) {
  if (!CheckEditable()) return;
  int64_t from = m_canvas->GetSelectionStart(), to = m_canvas->GetSelectionEnd();
  // With a selection, typing replaces just the selected text, in overwrite mode too.
  if (from == to && m_overwrite) {
    // Overwrite replaces the next character, never the line end.
    const int64_t next = m_canvas->NextCharOffset(from);
    std::wstring over;
    m_source->Decode(from, next, over, nullptr);
    // At a line end the text is inserted instead: typing x before the c of "abc" gives "abx", and
    // typing it after the c gives "abcx".
    if (!over.empty() && over[0] != '\n' && over[0] != '\r') to = next;
  }
  // Overwriting has moved to, so the offsets alone no longer show that this is typing; hence the
  // second test.
  EditText(from, to, text, from == to || m_overwrite);
}

void TextWindow::Undo() {
  int64_t from = 0, to = 0;
  // The undo itself runs inside this condition, after the checks, so the lines below are reached
  // only when something was undone.
  if (!m_source || !CheckEditable() || !m_source->Undo(&from, &to)) return;
  m_canvas->Edited(from);
  // Undo selects the range it brought back, while Redo only puts the caret after it.
  m_canvas->SetSelection(from, to);
  DocumentChanged();
}

void TextWindow::Redo() {
  int64_t from = 0, to = 0;
  if (!m_source || !CheckEditable() || !m_source->Redo(&from, &to)) return;
  m_canvas->Edited(from);
  m_canvas->SetSelection(to, to);
  DocumentChanged();
}

wxString TextWindow::GetLineBreak() const {
  if (!m_source) return "\n";
  int64_t contentEnd = 0;
  const int64_t next = m_source->NextLine(m_source->GetTextStart(), &contentEnd);
  // Judges by the first line alone. CR LF takes two units, which is 4 bytes in UTF-16. A text
  // without any line break gives "\n".
  return next - contentEnd == 2 * m_source->GetUnit() ? "\r\n" : "\n";
}

bool TextWindow::ReplaceNext(const wxString& find, const wxString& replacement, int flags) {
  if (!CheckEditable() || find.empty()) return false;
  // The next match after the selection (before it, searching up) takes the
  // replacement, which is then selected.
  if (!Find(find, flags)) return false;
  // Find has selected the match. Its start is kept because EditText moves the selection to the end
  // of the new text.
  const int64_t from = m_canvas->GetSelectionStart();
  if (!EditText(from, m_canvas->GetSelectionEnd(), replacement)) return false;
  m_canvas->SetSelection(from, m_canvas->GetCaret());
  return true;
}

int TextWindow::ReplaceAll(const wxString& find, const wxString& replacement, int flags) {
  if (!CheckEditable() || find.empty()) return 0;
  // Only the selection when there is one: nothing outside it changes. Each
  // search goes on after the text just put in, so a replacement that holds
  // the searched text cannot make it run forever.
  int64_t from =
      m_canvas->HasSelection() ? m_canvas->GetSelectionStart() : m_source->GetTextStart();
  // This end moves along with each replacement below.
  int64_t to = m_canvas->HasSelection() ? m_canvas->GetSelectionEnd() : m_source->GetSize();
  const int64_t first = from;
  std::unique_ptr<wxProgressDialog> progress;
  const TextSearchProgress report = MakeSearchProgress(this, find, progress);
  int count = 0;
  // Groups the replacements for undo. The loop is left by break and never by return, so the group
  // is closed on every path.
  m_source->BeginUndoGroup();
  while (from < to) {
    // Searches downwards whatever the dialog says, because from and to only work in that
    // direction.
    const TextMatch match =
        FindInTextRange(*m_source, find, flags | TEXT_FIND_DOWN, from, to, report);
    // A cancelled search keeps the replacements made so far, and they are counted in the message.
    if (match.cancelled || match.offset < 0) break;
    int64_t end = match.offset;
    if (!m_source->ReplaceText(match.offset, match.offset + match.length,
                               replacement.ToStdWstring(), false, &end)) {
      wxMessageBox(wxString::Format(_("The encoding %s cannot hold this text."),
                                    GetTextEncodingName(m_source->GetEncoding())),
                   GetAppName(), wxOK | wxICON_ERROR, this);
      break;
    }
    ++count;
    // Moves the end by the change in length: a match of 2 bytes replaced by 5 takes an end of 100
    // to 103.
    to += (end - match.offset) - match.length;
    from = end;
  }
  m_source->EndUndoGroup();
  // Closes the progress dialog before the result message opens.
  progress.reset();
  if (count > 0) {
    // The view is brought up to date once for all replacements, from the start of the range, where
    // the caret goes as well.
    m_canvas->Edited(first);
    m_canvas->SetSelection(first, first);
    DocumentChanged();
  }
  wxWindow* dialog = m_find ? m_find->GetReplaceDialog() : nullptr;
  wxMessageBox(wxString::Format(_("%d occurrences have been replaced"), count),
               GetStockMenuLabel(wxID_REPLACE, STOCK_LABEL_NO_ELLIPSIS), wxOK | wxICON_INFORMATION,
               dialog && dialog->IsShown() ? dialog : static_cast<wxWindow*>(this));
  return count;
}

bool TextWindow::SaveDocumentTo(const wxString& path) {
  if (!m_source || path.empty()) return false;
  int error = 0;
  bool inPlace = false;
  // inPlace tells below whether the file was written where it lies, in which case the source has
  // to be opened again.
  if (!SaveTextSource(*m_source, path, &error, &inPlace)) {
    // The file stays as it was, and so do the edits: nothing is lost.
    wxMessageBox(
        wxString::Format(_("Cannot save the file \"%s\":\n%s"), path, wxString(strerror(error))),
        GetAppName(), wxOK | wxICON_ERROR, this);
    return false;
  }
  const wxString shown = GetDocument() ? GetDocument()->GetFilename() : wxString();
  if (inPlace && path == shown) {
    // The file was written where it lies: the document reads it again.
    auto stream = std::make_unique<wxFileInputStream>(path);
    if (stream->IsOk()) {
      // The new source knows neither encoding nor caret, so both are carried over.
      const int encoding = m_source->GetEncoding();
      const int64_t caret = m_canvas->GetCaret();
      std::unique_ptr<wxInputStream> input(stream.release());
      // The cached line count belongs to the old source. A new one may get the same address, and
      // the old count would then pass for its own.
      m_lineCount.source = nullptr;
      m_source.reset(new CTextSource(std::move(input), path));
      m_source->SetEncoding(encoding);
      // Until here the canvas still points to the deleted source, so nothing before this line may
      // make it lay out or paint.
      m_canvas->SetSource(m_source.get());
      // SetSource has put the caret at the start. It returns to its old offset, or to the end if
      // the text is shorter now.
      m_canvas->SetSelection(std::min(caret, m_source->GetSize()),
                             std::min(caret, m_source->GetSize()));
    }
  } else if (path == shown || shown.empty()) {
    // Reached for the document's own name or a document without one. A copy saved under another
    // name does not count as saving the document.
    m_source->MarkSaved();
  }
  if (wxDocument* document = GetDocument()) document->Modify(m_source->IsModified());
  UpdateStatus();
  return true;
}

bool TextWindow::SaveAsPath(const wxString& givenPath) {
  wxFileName name(givenPath);
  // A name without an extension gets one: "notes" becomes "notes.txt".
  if (!name.HasExt()) name.SetExt("txt");
  name.MakeAbsolute();
  const wxString path = name.GetFullPath();
  wxDocument* document = GetDocument();
  const wxString before = document ? document->GetFilename() : wxString();
  // Set before saving, because SaveDocumentTo compares the path with the document's name to tell a
  // save from a copy. A failed save puts the old name back.
  if (document) document->SetFilename(path, false);
  if (!SaveDocumentTo(path)) {
    if (document) document->SetFilename(before, false);
    return false;
  }
  if (auto* extended = dynamic_cast<wxDocumentEx*>(document)) {
    extended->SetTitle(wxString());
    extended->SetDocumentSaved(true);
    // Only now, with the file written, are the views told of the new name.
    extended->SetFilenameAndNotify(path, true);
  }
  AddToViewerHistory(CLASSINFO(TextDoc), path);
  UpdateTitle();
  return true;
}

bool TextWindow::SaveDocumentAs() {
  wxDocument* document = GetDocument();
  wxFileName file = document ? wxFileName(document->GetFilename()) : wxFileName();
  // A document that has no file yet offers its title as the name.
  if (!file.IsOk() && document) file = wxFileName(document->GetTitle());
  FileNameDialogRequest request;
  request.wildcard = wxString::Format("%s (*.txt)|*.txt|%s (*)|*", _("Text Files"), _("All Files"));
  request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  // Cancelling the dialog returns false, and nothing is written or renamed.
  if (!ShowFileNameDialog(this, file, request)) return false;
  return SaveAsPath(file.GetFullPath());
}
