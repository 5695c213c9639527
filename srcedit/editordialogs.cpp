/*
 * Runs the insert-text and columnize dialogs modally over an editor: each gets a preview matched
 * to that editor, then the selected text, and is read back only after OK, so a false return leaves
 * the caller's output as it was.
 */
#include "srcedit/editordialogs.h"

#include "srcedit/columnizedialog.h"
#include "srcedit/editorcommands.h"
#include "srcedit/inserttextdialog.h"
#include "srcedit/sourceeditor.h"

namespace {

// A dialog's preview looks like the editor's text: its styles, languages and language.
void LikeTheEditor(wxSourceEditor* preview, wxSourceEditor& editor) {
  if (!preview) return;
  // Styles or languages the editor lacks are not attached, and the preview keeps its own.
  if (editor.GetEditorStyles().IsOk()) preview->AttachStyles(editor.GetEditorStyles());
  if (editor.GetEditorLangs().IsOk()) preview->AttachLangs(editor.GetEditorLangs());
  // Set last, because the index refers to the languages attached above.
  preview->SetLanguage(editor.GetLanguageIndex());
}

}  // namespace

bool RunInsertTextDialog(wxSourceEditor& editor, const wxString& selected,
                         wxSourceEditorInsertTextChoice* choice) {
  wxSourceEditorInsertTextDialog dialog(&editor);
  if (!dialog.IsCreated()) return false;
  LikeTheEditor(dialog.GetTestEditor(), editor);
  dialog.SetText(selected);
  if (dialog.ShowModal() != wxID_OK) return false;
  choice->mode = dialog.GetInsertType();
  choice->prepend = dialog.GetPrependText();
  choice->append = dialog.GetAppendText();
  choice->column = dialog.GetColumn();
  return true;
}

bool RunColumnizeDialog(wxSourceEditor& editor, const wxString& selected, wxString* formatted) {
  wxSourceEditorColumnizeDialog dialog(&editor);
  if (!dialog.IsCreated()) return false;
  LikeTheEditor(dialog.GetTestEditor(), editor);
  dialog.SetText(selected);
  // Formatted before the dialog opens, so the preview starts with a result and OK can be pressed
  // at once.
  dialog.FormatText();
  if (dialog.ShowModal() != wxID_OK) return false;
  *formatted = dialog.GetFormattedText();
  return true;
}
