// Every menu item, tool and key of the editor ends in wxSourceEditor::HandleMenuCommand, which
// runs one command by its id. Dialogs of the windows around the editor are reached through
// the command hooks, so that the host decides which dialog shows and the tests answer for it.
#include "srcedit/editorcommands.h"

#include <wx/choicdlg.h>
#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/stc/stc.h>

#include "helpers/clipboard.h"
#include "helpers/tableexport.h"
#include "srcedit/commandids.h"
#include "srcedit/editordialogs.h"
#include "srcedit/editoroptions.h"
#include "srcedit/editortextops.h"
#include "srcedit/exportdialog.h"
#include "srcedit/langs.h"
#include "srcedit/prefdialog.h"
#include "srcedit/printout.h"
#include "srcedit/propertiesdialog.h"
#include "srcedit/windowsdialog.h"
#include "srcedit/sourceeditor.h"
#include "srcedit/styles.h"

namespace {

// The default for hooks.askNumber. The dialog is modal, so the call returns after the user has
// answered; on cancel *result keeps whatever the caller put there, and callers must go by the
// return value and not by the number.
bool AskNumberWithDialog(wxWindow* parent, const wxString& message, const wxString& prompt,
                         const wxString& caption, long value, long minimum, long maximum,
                         long* result) {
  wxNumberEntryDialog dialog(parent, message, prompt, caption, value, minimum, maximum);
  if (dialog.ShowModal() != wxID_OK) return false;
  *result = dialog.GetValue();
  return true;
}

// The default for hooks.askChoice. It answers with the position in choices, which callers use
// directly as an index or a mode, and with -1 for a cancelled dialog.
int AskChoiceWithDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                        const wxArrayString& choices, int selection) {
  wxSingleChoiceDialog dialog(parent, message, caption, choices);
  // The size is set before centring, since Centre places the dialog by the size it has at that
  // moment.
  dialog.SetSize(200, 150);
  dialog.Centre();
  // A selection outside the list, such as -1 or any index into an empty list, leaves the dialog
  // with its own initial choice.
  if (selection >= 0 && selection < static_cast<int>(choices.size()))
    dialog.SetSelection(selection);
  return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

void MessageWithBox(wxWindow* parent, const wxString& message, const wxString& caption,
                    long style) {
  wxMessageBox(message, caption, style, parent);
}

// The preferences, styles and languages the options keep, into the editor's
// own settings file (written only when its text changes).
void SaveEditorSettings(wxSourceEditor& editor) {
  const wxSourceEditorOptions& options = editor.GetOptions();
  if (!options.IsOk()) return;
  // These default-made objects take the place of a group whose STE_CONFIG_ flag is not set in the
  // options, so the editor's own values of that group are not handed to the writer. They are named
  // locals because they must live until the call below is done.
  const wxSourceEditorPrefs none;
  const wxSourceEditorStyles noStyles;
  const wxSourceEditorLangs noLangs;
  SteSaveEditorSettings(
      options.HasConfigOption(STE_CONFIG_PREFS) ? editor.GetEditorPrefs() : none,
      options.HasConfigOption(STE_CONFIG_STYLES) ? editor.GetEditorStyles() : noStyles,
      options.HasConfigOption(STE_CONFIG_LANGS) ? editor.GetEditorLangs() : noLangs,
      options.GetConfigPath(STE_OPTION_CFG_PREFS), options.GetConfigPath(STE_OPTION_CFG_STYLES),
      options.GetConfigPath(STE_OPTION_CFG_LANGS));
}

// Fills in the hooks for both the first use and a reset. aboutBox is not set here, so
// wxSourceEditorUnavailableHelp answers with a text for wxID_ABOUT until the host sets that hook.
wxSourceEditorCommandHooks MakeDefaultHooks() {
  wxSourceEditorCommandHooks hooks;
  hooks.askNumber = AskNumberWithDialog;
  hooks.askChoice = AskChoiceWithDialog;
  hooks.message = MessageWithBox;
  hooks.selectionHtml = BuildSelectionHtml;
  hooks.savePreferences = SaveEditorSettings;
  hooks.insertText = RunInsertTextDialog;
  hooks.columnize = RunColumnizeDialog;
  hooks.properties = ShowSourceEditorPropertiesDialog;
  hooks.windowList = RunWindowListDialog;
  hooks.preferenceDialog = RunPreferenceDialog;
  hooks.exportWithDialog = RunSourceEditorExportDialog;
  hooks.printDocument = SourceEditorPrintDocument;
  hooks.previewDocument = SourceEditorPreviewDocument;
  hooks.printSetup = SourceEditorPrintSetup;
  hooks.pageSetup = SourceEditorPageSetup;
  hooks.printOptions = SourceEditorPrintOptions;
  return hooks;
}

// Two hex digits for each of red, green and blue, padded with zeros as CSS needs: (255, 128, 0)
// gives "#ff8000". The alpha value is not written.
wxString ColourText(const wxColour& colour) {
  return wxString::Format("#%02x%02x%02x", colour.Red(), colour.Green(), colour.Blue());
}

}  // namespace

// The hooks are made at the first call and live until the program ends. Callers get a reference to
// the one object, so a hook set through it takes effect from the next command on.
wxSourceEditorCommandHooks& GetSourceEditorCommandHooks() {
  static wxSourceEditorCommandHooks hooks = MakeDefaultHooks();
  return hooks;
}

// Assigns into the same object, so references taken earlier stay valid, but hooks set by the host
// are lost. It must not be called from within a hook, because the assignment replaces the function
// that is still running.
void ResetSourceEditorCommandHooks() { GetSourceEditorCommandHooks() = MakeDefaultHooks(); }

wxString wxSourceEditorUnavailableHelp(int id) {
  const wxSourceEditorCommandHooks& hooks = GetSourceEditorCommandHooks();
  // An id that has no case below needs no dialog hook, so it keeps this true and gets the empty
  // text. A new hook-backed command needs a case here, or its menu item would stay enabled with
  // nothing behind it.
  bool present = true;
  switch (id) {
    case ID_SREDIT_EXPORT: present = bool(hooks.exportWithDialog); break;
    case ID_SREDIT_PROPERTIES: present = bool(hooks.properties); break;
    case ID_SREDIT_PAGE_SETUP: present = bool(hooks.pageSetup); break;
    case ID_SREDIT_PRINT_OPTIONS: present = bool(hooks.printOptions); break;
    case wxID_PRINT: present = bool(hooks.printDocument); break;
    case wxID_PREVIEW: present = bool(hooks.previewDocument); break;
    case wxID_PRINT_SETUP: present = bool(hooks.printSetup); break;
    case ID_SREDIT_COLUMNIZE: present = bool(hooks.columnize); break;
    case ID_SREDIT_INSERT_TEXT: present = bool(hooks.insertText); break;
    case ID_SREDIT_SHOW_PREF_DIALOG: present = bool(hooks.preferenceDialog); break;
    case ID_SREDIT_WINDOWS: present = bool(hooks.windowList); break;
    case wxID_ABOUT: present = bool(hooks.aboutBox); break;
    default: break;
  }
  if (present) return wxString();
  // Reached when the hook is unset: the printing and export ids share one reason, and the
  // remaining ids get the one about dialogs.
  switch (id) {
    case ID_SREDIT_EXPORT:
    case wxID_PRINT:
    case wxID_PREVIEW:
    case wxID_PRINT_SETUP:
    case ID_SREDIT_PAGE_SETUP:
    case ID_SREDIT_PRINT_OPTIONS:
      return _("Not available: this program has no printing or export of the editor yet");
    default: return _("Not available: this program has no such dialog of the editor yet");
  }
}

wxString BuildSelectionHtml(wxStyledTextCtrl& ctrl, int start, int end) {
  // The control styles text lazily, as it comes into view, so a selection that reaches beyond the
  // part shown may have no styles yet. Without this call GetStyleAt could give stale styles and
  // the page would lack the colours.
  ctrl.Colourise(start, end);
  const wxString face = ctrl.StyleGetFaceName(wxSTC_STYLE_DEFAULT);
  wxString html = "<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<pre style=\"";
  // The face name is escaped because it lands inside an attribute. When the default style names no
  // face, font-family is left out and the pre element's own font applies.
  if (!face.empty()) {
    html += "font-family: '";
    html += EscapeHtmlText(face);
    html += "', monospace; ";
  }
  html += "color: " + ColourText(ctrl.StyleGetForeground(wxSTC_STYLE_DEFAULT)) +
          "; background: " + ColourText(ctrl.StyleGetBackground(wxSTC_STYLE_DEFAULT)) + "\">";
  int pos = start;
  // Each pass writes one run of equal style. Styles 5 5 5 9 9 from position 10 to 15 give the
  // spans [10, 13) and [13, 15). runEnd starts at pos + 1, so a pass moves on by at least one
  // position; with start equal to end the block stays empty.
  while (pos < end) {
    const int style = ctrl.GetStyleAt(pos);
    int runEnd = pos + 1;
    while (runEnd < end && ctrl.GetStyleAt(runEnd) == style) ++runEnd;
    html += "<span style=\"color: " + ColourText(ctrl.StyleGetForeground(style));
    // The pre element already carries the default background, so a span repeats it just where its
    // style differs. This keeps the page small for ordinary text.
    if (ctrl.StyleGetBackground(style) != ctrl.StyleGetBackground(wxSTC_STYLE_DEFAULT))
      html += "; background: " + ColourText(ctrl.StyleGetBackground(style));
    if (ctrl.StyleGetBold(style)) html += "; font-weight: bold";
    if (ctrl.StyleGetItalic(style)) html += "; font-style: italic";
    if (ctrl.StyleGetUnderline(style)) html += "; text-decoration: underline";
    html += "\">";
    // Escaped run by run, so that source text such as "<b>" shows as text and is not read as a
    // tag.
    html += EscapeHtmlText(ctrl.GetTextRange(pos, runEnd));
    html += "</span>";
    pos = runEnd;
  }
  html += "</pre>\n</body>\n</html>\n";
  return html;
}

wxArrayString BuildBookmarkList(wxStyledTextCtrl& ctrl) {
  wxArrayString entries;
  // The 1 passed to MarkerNext is a mask with bit 0 set, which stands for marker 0. Searching on
  // from line + 1 steps past the line just found, and -1 ends the loop.
  for (int line = ctrl.MarkerNext(0, 1); line >= 0; line = ctrl.MarkerNext(line + 1, 1)) {
    // The number comes first, counted from 1 and followed by a space, because BookmarkEntryLine
    // reads the line back from this text. Changing the format means changing that function too.
    wxString entry = wxString::Format("%-5d : ", line + 1) + ctrl.GetLine(line);
    if (entry.length() > 100) entry = entry.Left(100) + "...";
    entries.Add(entry);
  }
  if (entries.empty()) entries.Add(_("No bookmarks in document"));
  return entries;
}

int BookmarkEntryLine(const wxString& entry) {
  long number = 0;
  if (!entry.BeforeFirst(' ').Trim(true).Trim(false).ToLong(&number, 10) || number < 1) return -1;
  return static_cast<int>(number - 1);
}

// ---------------------------------------------------------------------------------------------
// The editor's commands.

namespace {

// Raised for the time of one command: a command that arrives while another of the same editor
// runs (from a dialog it opened) is refused.
class CommandDepth {
 public:
  explicit CommandDepth(int& depth) : depth_(depth) { ++depth_; }
  // Runs at whichever return the command leaves by, and also when a hook throws; otherwise the
  // editor would go on refusing commands.
  ~CommandDepth() { --depth_; }
  CommandDepth(const CommandDepth&) = delete;
  CommandDepth& operator=(const CommandDepth&) = delete;

 private:
  // Refers to the editor's own counter, so one editor's command does not block another's, and the
  // editor must still exist when its command ends.
  int& depth_;
};

// The order is a rule: the index is used as the control's EOL mode, where CRLF is 0, CR is 1 and
// LF is 2. Sorting or adding to the list would set the wrong mode.
wxArrayString EOLModeNameList() {
  wxArrayString names;
  names.Add(_("CRLF (Dos/MS Windows)"));
  names.Add(_("CR (Mac)"));
  names.Add(_("LF (Unix)"));
  return names;
}

// An unset hook counts as a cancelled dialog, so callers have a single failure to handle. The
// editor itself is passed as the dialog's parent.
bool AskNumber(wxSourceEditor& editor, const wxString& message, const wxString& prompt,
               const wxString& caption, long value, long minimum, long maximum, long* result) {
  const auto& ask = GetSourceEditorCommandHooks().askNumber;
  return ask && ask(&editor, message, prompt, caption, value, minimum, maximum, result);
}

int AskChoice(wxSourceEditor& editor, const wxString& message, const wxString& caption,
              const wxArrayString& choices, int selection) {
  const auto& ask = GetSourceEditorCommandHooks().askChoice;
  return ask ? ask(&editor, message, caption, choices, selection) : -1;
}

bool CallHook(const std::function<bool(wxSourceEditor&)>& hook, wxSourceEditor& editor) {
  return hook ? hook(editor) : false;
}

// The line counts from 0. The check also takes in the -1 that a marker search or BookmarkEntryLine
// gives when there is nothing to go to, so callers pass such results on unchecked. The line is
// unfolded before the caret moves there.
void GoToLine(wxStyledTextCtrl& ctrl, int line) {
  if (line < 0 || line >= ctrl.GetLineCount()) return;
  ctrl.EnsureVisibleEnforcePolicy(line);
  ctrl.GotoLine(line);
}

bool HasPrefs(const wxSourceEditor& editor) { return editor.GetEditorPrefs().IsOk(); }

// With preferences the value goes to every editor that shares them; without, to this control.
template <typename Fallback>
void SetPrefOrControl(wxSourceEditor& editor, int index, long value, Fallback fallback) {
  if (HasPrefs(editor))
    editor.GetEditorPrefs().SetIntValue(index, static_cast<int>(value), true);
  else
    fallback();
}

void CopySelectionAsHtml(wxSourceEditor& editor) {
  const auto& build = GetSourceEditorCommandHooks().selectionHtml;
  const int start = editor.GetSelectionStart();
  const int end = editor.GetSelectionEnd();
  // Returns before the clipboard is touched, so an empty selection leaves its present contents
  // alone.
  if (!build || start == end) return;
  wxString html = build(editor, start, end);
  // A page on the clipboard ends its lines with CR LF wherever it is pasted.
  html.Replace("\r\n", "\n");
  // Works together with the replacement before it: had existing pairs not been reduced to LF
  // first, "a\r\nb" would become "a\r\r\nb" here.
  html.Replace("\n", "\r\n");
  CopyHtmlToClipboard(html);
}

int FoldLevelNumber(wxStyledTextCtrl& ctrl, int line) {
  // Takes off the base of 1024 that the control adds to levels, then masks away the flag bits. A
  // fold header one level deep is 0x2401: less 0x400 that is 0x2001, and the mask leaves 1.
  return (ctrl.GetFoldLevel(line) - wxSTC_FOLDLEVELBASE) & wxSTC_FOLDLEVELNUMBERMASK;
}

}  // namespace

// Runs the command and tells whether the id was taken: true also when the user cancelled the
// dialog or its hook is unset. False comes from a nested command, from an id not known here, or
// from HandleFindCommand, whose answer is passed on.
bool wxSourceEditor::HandleMenuCommand(wxCommandEvent& event) {
  if (m_menuCommandDepth > 0) return false;
  CommandDepth depth(m_menuCommandDepth);
  const int id = event.GetId();
  // For check items and toggle tools the event's integer is the new state, not the one before the
  // click.
  const bool checked = event.GetInt() != 0;
  wxSourceEditorCommandHooks& hooks = GetSourceEditorCommandHooks();
  switch (id) {
    case ID_SREDIT_ZOOM: AskZoom(); return true;
    case ID_SREDIT_EDGE_COLUMN: {
      long column = 0;
      if (AskNumber(*this, _("Column to show long line marker"), wxEmptyString,
                    _("Set long line marker"), GetEdgeColumn(), 0, 255, &column))
        SetPrefOrControl(*this, STE_PREF_EDGE_COLUMN, column, [&] { SetEdgeColumn(column); });
      return true;
    }
    case ID_SREDIT_TAB_WIDTH: {
      long width = 0;
      if (AskNumber(*this, _("Characters to expand tabs"), wxEmptyString, _("Set tab width"),
                    GetTabWidth(), 0, 255, &width))
        SetPrefOrControl(*this, STE_PREF_TAB_WIDTH, width, [&] { SetTabWidth(width); });
      return true;
    }
    case ID_SREDIT_INDENT_WIDTH: {
      long width = 0;
      if (AskNumber(*this, _("Characters to indent"), wxEmptyString, _("Set indentation width"),
                    GetIndent(), 0, 255, &width))
        SetPrefOrControl(*this, STE_PREF_INDENT_WIDTH, width, [&] { SetIndent(width); });
      return true;
    }
    case ID_SREDIT_EOL_MODE: {
      const wxArrayString names = EOLModeNameList();
      const int current = GetEOLMode();
      // The current mode serves as an index into names and the chosen index as the new mode.
      // Choosing the present mode again changes nothing, unlike in AskConvertEOL.
      const int mode = AskChoice(*this, _("Current EOL : ") + names[current], _("Select EOL mode"),
                                 names, current);
      // The existing line ends stay as they are; only new ones take the mode.
      if (mode >= 0 && mode != current)
        SetPrefOrControl(*this, STE_PREF_EOL_MODE, mode, [&] { SetEOLMode(mode); });
      return true;
    }
    case ID_SREDIT_SELECTION_MODE:
      // The preference, where there is one, records the state, and the control itself is switched
      // in either case.
      if (HasPrefs(*this)) GetEditorPrefs().SetIntValue(STE_PREF_SELECTION_MODE, checked ? 1 : 0);
      if (checked)
        SetSelectionMode(wxSTC_SEL_RECTANGLE);
      else
        Cancel();
      return true;
    case ID_SREDIT_EXPORT: ExportWithDialog(); return true;
    case ID_SREDIT_PROPERTIES: ShowDocumentProperties(); return true;
    case ID_SREDIT_PAGE_SETUP: AskPageSetup(); return true;
    case ID_SREDIT_PRINT_OPTIONS: AskPrintOptions(); return true;
    case ID_SREDIT_COPY_HTML: CopySelectionAsHtml(*this); return true;
    case ID_SREDIT_COPY_PRIMARY:
      SetClipboardText(GetSelectedText(), CLIPBOARD_TARGET_CLIPBOARD | CLIPBOARD_TARGET_PRIMARY);
      return true;
    case ID_SREDIT_PASTE_RECT: PasteColumnBlock(); return true;
    case ID_SREDIT_READONLY: SetEditable(!checked); return true;
    case ID_SREDIT_COMPLETEWORD: ShowWordCompletion(false, true); return true;
    case ID_SREDIT_COPYPATH: CopyFilePath(); return true;
    case ID_SREDIT_LINE_CUT: LineCut(); return true;
    case ID_SREDIT_LINE_COPY: LineCopy(); return true;
    case ID_SREDIT_LINE_DELETE: LineDelete(); return true;
    case ID_SREDIT_LINE_TRANSPOSE: LineTranspose(); return true;
    case ID_SREDIT_LINE_DUPLICATE: LineDuplicate(); return true;
    case ID_SREDIT_FIND_NEXT:
    case ID_SREDIT_FIND_PREV:
    case ID_SREDIT_FIND_DOWN:
    case wxID_FIND:
    case wxID_REPLACE: return HandleFindCommand(event);
    case ID_SREDIT_GOTO_LINE: AskGoToLine(); return true;
    case ID_SREDIT_UPPERCASE: UpperCase(); return true;
    case ID_SREDIT_LOWERCASE: LowerCase(); return true;
    case ID_SREDIT_INCREASE_INDENT:
    case ID_SREDIT_DECREASE_INDENT: {
      // An indent width of 0 stands for the tab width in the control.
      const int width = GetIndent() > 0 ? GetIndent() : GetTabWidth();
      IndentLines(id == ID_SREDIT_INCREASE_INDENT ? width : -width, -1, -1, true);
      return true;
    }
    // Joining and splitting work on the control's target range and not on the selection, so the
    // selection is copied into the target first.
    case ID_SREDIT_LINES_JOIN:
      SetTargetStart(GetSelectionStart());
      SetTargetEnd(GetSelectionEnd());
      LinesJoin();
      return true;
    case ID_SREDIT_LINES_SPLIT:
      SetTargetStart(GetSelectionStart());
      SetTargetEnd(GetSelectionEnd());
      // The control wants a width in pixels, so the edge column is measured as that many W's in
      // the default style: column 80 gives the width of 80 W's. In a proportional font a line can
      // therefore hold more than 80 characters. With column 0 the width is 0, which the control
      // takes as the width of its window.
      LinesSplit(TextWidth(wxSTC_STYLE_DEFAULT, wxString('W', std::max(GetEdgeColumn(), 0))));
      return true;
    case ID_SREDIT_TABS_TO_SPACES:
    case ID_SREDIT_SPACES_TO_TABS:
      ConvertTabsSpaces(id == ID_SREDIT_TABS_TO_SPACES, -1, -1, true);
      return true;
    case ID_SREDIT_CONVERT_EOL: AskConvertEOL(); return true;
    case ID_SREDIT_TRAILING_WHITESPACE: RemoveTrailingWhitespace(-1, -1); return true;
    case ID_SREDIT_REMOVE_CHARSAROUND: RemoveWhitespaceAround(-1, " \t"); return true;
    case ID_SREDIT_COLUMNIZE: AskColumnize(); return true;
    case ID_SREDIT_INSERT_TEXT: AskInsertText(); return true;
    case ID_SREDIT_INSERT_DATETIME: ReplaceSelection(wxDateTime::Now().Format("%c")); return true;
    case ID_SREDIT_VIEW_NONPRINT: SetViewNonPrinting(checked); return true;
    case ID_SREDIT_FOLDS_TOGGLE_CURRENT: ToggleLineFold(-1); return true;
    case ID_SREDIT_FOLDS_COLLAPSE_LEVEL:
    case ID_SREDIT_FOLDS_EXPAND_LEVEL: {
      const bool expand = id == ID_SREDIT_FOLDS_EXPAND_LEVEL;
      // The dialog starts from the fold level of the caret's line. The test for level >= 0 after
      // the call covers a replaced askNumber hook that does not keep to the range.
      long level = 0;
      if (AskNumber(
              *this,
              expand ? _("Level to expand all folds to") : _("Level to collapse all folds to"),
              wxEmptyString, expand ? _("Expand folds to level") : _("Collapse folds to level"),
              FoldLevelNumber(*this, LineFromPosition(GetCurrentPos())), 0, 3071, &level) &&
          level >= 0)
        SetFoldsToLevel(static_cast<int>(level), expand);
      return true;
    }
    case ID_SREDIT_FOLDS_COLLAPSE_ALL: SetFoldsToLevel(0, false); return true;
    // 4095 is the largest number the fold level mask can give, so no line lies deeper than this
    // level.
    case ID_SREDIT_FOLDS_EXPAND_ALL: SetFoldsToLevel(4095, true); return true;
    case ID_SREDIT_BOOKMARKS: {
      // The list has at least one entry, as BuildBookmarkList adds a notice when there are no
      // bookmarks, so preselecting entry 0 is valid.
      const wxArrayString entries = BuildBookmarkList(*this);
      const int choice =
          AskChoice(*this, _("Choose a bookmark to go to"), _("Bookmarks"), entries, 0);
      if (choice >= 0) GoToLine(*this, BookmarkEntryLine(entries[choice]));
      return true;
    }
    case ID_SREDIT_BOOKMARK_TOGGLE: {
      const int line = LineFromPosition(GetCurrentPos());
      // MarkerGet gives one bit for each marker on the line, and bit 0 is the bookmark. The
      // searches below take this mask, 1, while MarkerAdd and the delete calls take the marker's
      // number, 0.
      if (MarkerGet(line) & 1)
        MarkerDelete(line, 0);
      else
        MarkerAdd(line, 0);
      return true;
    }
    case ID_SREDIT_BOOKMARK_FIRST: GoToLine(*this, MarkerNext(0, 1)); return true;
    case ID_SREDIT_BOOKMARK_PREVIOUS:
      // Starts one line above the caret, since a bookmark on the caret's own line would otherwise
      // be found again and the command would stay put. The next command starts one below for the
      // same reason. Neither wraps around: past the last match the search gives -1 and the caret
      // stays.
      GoToLine(*this, MarkerPrevious(LineFromPosition(GetCurrentPos()) - 1, 1));
      return true;
    case ID_SREDIT_BOOKMARK_NEXT:
      GoToLine(*this, MarkerNext(LineFromPosition(GetCurrentPos()) + 1, 1));
      return true;
    case ID_SREDIT_BOOKMARK_LAST:
      GoToLine(*this, MarkerPrevious(GetLineCount() - 1, 1));
      return true;
    case ID_SREDIT_BOOKMARK_CLEAR: MarkerDeleteAll(0); return true;
    // Both steps set the zoom directly, where AskZoom goes through the preferences when the editor
    // has them.
    case ID_SREDIT_SCALE_UP: SetZoom(GetZoom() + 1); return true;
    case ID_SREDIT_SCALE_DOWN: SetZoom(GetZoom() - 1); return true;
    case ID_SREDIT_SHOW_PREF_DIALOG:
      // One valid group among preferences, styles and languages is enough for the dialog to open.
      if ((HasPrefs(*this) || GetEditorStyles().IsOk() || GetEditorLangs().IsOk()) &&
          hooks.preferenceDialog)
        hooks.preferenceDialog(*this);
      return true;
    case ID_SREDIT_SAVE_PREFERENCES:
      if (GetSourceEditorConfig() && hooks.savePreferences) hooks.savePreferences(*this);
      return true;
    case wxID_OPEN: LoadFile(wxFileName(), wxEmptyString, true, wxEmptyString); return true;
    case wxID_NEW: NewFile(wxEmptyString); return true;
    case wxID_SAVE: SaveFile(false); return true;
    case wxID_SAVEAS: SaveFile(true); return true;
    case wxID_REVERT: RevertToSaved(); return true;
    case wxID_UNDO: Undo(); return true;
    case wxID_REDO: Redo(); return true;
    case wxID_PRINT: PrintDocument(); return true;
    case wxID_PRINT_SETUP: AskPrintSetup(); return true;
    case wxID_PREVIEW: PreviewDocument(); return true;
    case wxID_CUT: Cut(); return true;
    case wxID_COPY: Copy(); return true;
    case wxID_PASTE: Paste(); return true;
    // What the Delete key does.
    case wxID_CLEAR: CmdKeyExecute(wxSTC_CMD_CLEAR); return true;
    case wxID_SELECTALL: SelectAll(); return true;
    default: break;
  }
  // Reached by ids the switch did not take, so a case above wins over this general rule. The
  // distance from ID_SREDIT_PREF_FIRST is the preference's index: the id three after it sets
  // preference 3 to 1 or 0. The ids must therefore stay in the order of the preferences. Without
  // preferences the command is reported as not handled.
  if (IsPreferenceCommandId(id) && HasPrefs(*this)) {
    GetEditorPrefs().SetIntValue(id - ID_SREDIT_PREF_FIRST, checked ? 1 : 0);
    return true;
  }
  return false;
}

// True means that a zoom was chosen and set; a cancelled dialog or an unset hook gives false and
// leaves the zoom as it is.
bool wxSourceEditor::AskZoom() {
  long zoom = 0;
  if (!AskNumber(*this, _("Scale font sizes : -10...20 (not all fonts supported)"), wxEmptyString,
                 _("Change text font size"), GetZoom(), -10, 20, &zoom))
    return false;
  SetPrefOrControl(*this, STE_PREF_ZOOM, zoom, [&] { SetZoom(zoom); });
  return true;
}

bool wxSourceEditor::AskGoToLine() {
  const int lines = GetLineCount();
  long line = 0;
  if (!AskNumber(*this, wxString::Format(_("Line number : 1...%d"), lines), wxEmptyString,
                 _("Goto line"), LineFromPosition(GetCurrentPos()) + 1, 1, lines, &line) ||
      line < 1)
    return false;
  GoToLine(*this, static_cast<int>(line - 1));
  return true;
}

bool wxSourceEditor::AskConvertEOL() {
  const wxArrayString names = EOLModeNameList();
  const int current = GetEOLMode();
  const int mode = AskChoice(*this, _("Current EOL : ") + names[current],
                             _("Convert End of Line chars"), names, current);
  // Unlike ID_SREDIT_EOL_MODE, the present mode is accepted too, because a document can hold mixed
  // line ends that the conversion makes uniform.
  if (mode < 0) return false;
  // The mode is set along with the conversion, so that lines typed later end like the converted
  // ones.
  SetPrefOrControl(*this, STE_PREF_EOL_MODE, mode, [&] { SetEOLMode(mode); });
  ConvertEOLs(mode);
  return true;
}

void wxSourceEditor::ShowDocumentProperties() {
  const auto& hook = GetSourceEditorCommandHooks().properties;
  if (hook) hook(*this);
}

// This and the five methods after it pass on the hook's answer; false stands for cancelled, failed
// or no hook set.
bool wxSourceEditor::AskPrintOptions() {
  return CallHook(GetSourceEditorCommandHooks().printOptions, *this);
}
bool wxSourceEditor::PrintDocument() {
  return CallHook(GetSourceEditorCommandHooks().printDocument, *this);
}
bool wxSourceEditor::PreviewDocument() {
  return CallHook(GetSourceEditorCommandHooks().previewDocument, *this);
}
bool wxSourceEditor::AskPrintSetup() {
  return CallHook(GetSourceEditorCommandHooks().printSetup, *this);
}
bool wxSourceEditor::AskPageSetup() {
  return CallHook(GetSourceEditorCommandHooks().pageSetup, *this);
}
bool wxSourceEditor::ExportWithDialog() {
  return CallHook(GetSourceEditorCommandHooks().exportWithDialog, *this);
}

void wxSourceEditor::CopyFilePath() {
  SetClipboardText(GetFileName().GetFullPath(), CLIPBOARD_TARGET_CLIPBOARD);
}

// Line ends and white space are separate settings of the control and are switched together here,
// so that one menu check stands for both.
void wxSourceEditor::SetViewNonPrinting(bool show) {
  SetViewEOL(show);
  SetViewWhiteSpace(show ? wxSTC_WS_VISIBLEALWAYS : wxSTC_WS_INVISIBLE);
}
