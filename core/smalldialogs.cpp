/*
 * Asks the user short questions in modal boxes and puts the answers into the caller's variables or
 * a control's text. The browse functions take the control's text as the starting point, run the
 * matching chooser and write back only after it succeeds. What outlasts a box is kept outside it:
 * the filter history in the configuration, the confirmation words in the options record, the last
 * searched name in a static string. The program search accepts an existing file first, then walks
 * a colon-separated folder list, and its dialog repeats that search until cancelled.
 */
#include "core/smalldialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <wx/choicdlg.h>
#include <wx/control.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/config.h>

#include "core/configkeys.h"
#include "core/coreutils.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "helpers/entrydialogs.h"
#include "helpers/imageutil.h"
#include "helpers/filechooser.h"
#include "helpers/menuutil.h"
#include "helpers/messagebox.h"
#include "helpers/shellutil.h"
#include "helpers/smallwin.h"
#include "helpers/stdpaths.h"
#include "helpers/stocktext.h"

bool AskLineNumber(wxWindow* window, int& line, int minimum, int maximum) {
  int answer = line + 1;
  if (!GetIntegerFromUser(GetMessageText(277) + ":", answer, minimum, maximum, window,
                          GetMessageText(262), -1, -1, true))
    return false;
  line = answer - 1;
  return true;
}

bool ChooseFolder(wxWindow* window, wxFileName& folder, const wxString& title) {
  return ShowFolderDialog(window, folder, title);
}

bool BrowseFolderIntoControl(wxWindow* window, wxControl* control, const wxString& title) {
  if (!control) return false;
  // DirName takes the whole text as a folder; as a plain file name, "/home/docs" would be split
  // into the folder "/home" and the file "docs".
  wxFileName folder = wxFileName::DirName(GetControlText(control));
  if (!ChooseFolder(window, folder, title)) return false;
  return SetControlText(control, GetFolderPath(folder));
}

bool AskFileName(wxWindow* window, wxFileName& file, const wxString& filter, long style) {
  FileNameDialogRequest request;
  // "*" and not "*.*": names without a dot are files too.
  request.wildcard =
      filter.empty() || filter == "*.*" ? MakeFileFilter(GetMessageText(135), "*") : filter;
  request.style = style;
  return ShowFileNameDialog(window, file, request);
}

bool BrowseFileIntoControl(wxWindow* window, wxControl* control, const wxString& filter,
                           long style) {
  if (!control) return false;
  wxFileName file(GetControlText(control));
  if (file.GetPath().empty()) file.SetPath(wxGetCwd());
  if (!AskFileName(window, file, filter, style)) return false;
  return SetControlText(control, file.GetFullPath());
}

wxString FormatDriveChoice(const wxString& entry) {
  const wxString drive = GetStringToken(entry, 0, '\t');
  const wxString name = GetStringToken(entry, 1, '\t');
  const wxString extra = GetStringToken(entry, 2, '\t');
  // An entry of D, Backup and usb, parted by tabs, becomes "Backup [usb]"; the drive itself shows
  // only when the name is empty.
  wxString text = name.empty() ? drive : name;
  if (!extra.empty()) text += " [" + extra + "]";
  return text;
}

bool ChooseDriveLetter(wxWindow* window, const wxString& prompt, const wxArrayString& entries,
                       wxChar& letter, int* chosen) {
  if (entries.empty()) return false;
  wxArrayString choices;
  int initial = 0;
  bool found = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    choices.Add(FormatDriveChoice(entries[i]));
    // Rows are added in the order of the entries, so a row number is also an entry index. The
    // first match wins; with no match, or a letter of 0, the first row is selected. The empty test
    // must come before the access to character 0.
    if (!found && letter && !entries[i].empty() && wxToupper(entries[i][0]) == wxToupper(letter)) {
      initial = static_cast<int>(i);
      found = true;
    }
  }
  wxSingleChoiceDialog dialog(window, prompt + ":", GetAppName(), choices,
                              static_cast<void**>(nullptr));
  dialog.SetSelection(initial);
  // At least 200 by 150 pixels, and never smaller than the list and buttons
  // need.
  const wxSize best = dialog.GetSize();
  dialog.SetSize(wxSize(std::max(best.x, 200), std::max(best.y, 150)));
  dialog.Centre();
  if (dialog.ShowModal() != wxID_OK) return false;
  const int selection = dialog.GetSelection();
  // A dialog without a selection gives -1, which must not be used as an index.
  if (selection < 0 || selection >= static_cast<int>(entries.size())) return false;
  // An empty entry has no first character: letter then keeps its value, while chosen still gets
  // the index.
  if (!entries[selection].empty()) letter = entries[selection][0];
  if (chosen) *chosen = selection;
  return true;
}

bool ValidateMinTextLength(wxControl* control, int minimum) {
  if (!control) return false;
  // The cast keeps the comparison signed, so a minimum of 0 or less accepts any text; unsigned, -1
  // would become a huge number.
  if (static_cast<int>(GetControlText(control).length()) >= minimum) return true;
  const wxString text =
      minimum == 1
          ? TranslateChecked("Please type text")
          : wxString::Format(TranslateChecked("Please enter at least %d characters"), minimum);
  ShowMessageBox(control->GetParent(), wxOK | wxICON_ERROR, nullptr, wxString(), text);
  // The box is modal, so the focus is set after it has closed and the user can type at once.
  control->SetFocus();
  return false;
}

bool ClearFolder(wxWindow* window, const wxFileName& folder, bool ask, wxPathFormat format) {
  const wxString path = GetFolderPath(folder, format);
  // An empty path would stand for the current folder, which nobody chose.
  if (path.empty()) return false;
  if (ask && ShowMessageBox(window, wxOK | wxCANCEL | wxICON_QUESTION, nullptr, wxString(),
                            wxString::Format(GetMessageText(244), path)) != wxOK)
    return false;
  wxBusyCursor busy;
  return RemoveFolder(GetFolderPath(folder), REMOVE_FOLDER_RECURSIVE | REMOVE_FOLDER_CONTENTS);
}

bool AskFilterPattern(wxWindow* window, const wxString& caption, wxString& pattern) {
  wxComboEntryDialog dialog(window, GetMessageText(64) + ":", caption,
                            pattern.empty() ? wxString("*.*") : pattern);
  // Without a module or configuration the prompt still works, only with no stored history.
  wxConfigBase* config = GetModule() ? GetModule()->GetConfig() : nullptr;
  const wxString key = "/Settings/" + ConfigKeyName(CFG_KEY_FILTERHISTORY);
  if (config) dialog.TransferHistory(config, key, false, 20, 0);
  if (dialog.ShowModal() != wxID_OK) return false;
  pattern = dialog.GetValue();
  // The pattern goes first, once, even when the history holds it in
  // another case or further down.
  if (wxComboBox* combo = dialog.GetComboBox()) {
    wxArrayString items = combo->GetStrings();
    wxArrayString history;
    history.Add(pattern);
    // With "*.txt", "*.cpp", "*.h" in the list, the answer "*.h" gives "*.h", "*.txt", "*.cpp".
    // The comparison heeds case, so "*.H" would stay as an item of its own.
    for (const wxString& item : items)
      if (item != pattern) history.Add(item);
    combo->Set(history);
    // Replacing the items can clear the text field, so the pattern is put back before the history
    // is stored.
    combo->SetValue(pattern);
  }
  if (config) dialog.TransferHistory(config, key, true, 20, 0);
  return true;
}

bool PromptText(wxWindow* window, const wxString& message, wxString& value) {
  return GetTextFromUserEx(message, value, 0, -1, window, GetAppName());
}

int ConfirmIfEnabled(wxWindow* window, const wxString& text, const wxString& checkLabel, int flags,
                     int index) {
  COptions* options = GetOptions();
  // The confirmation words must lie next to each other in the order of the CONFIRM_INDEX values:
  // the delete question, index 4, uses word OPT_CONFIRM_EXIT + 4.
  const int word = OPT_CONFIRM_EXIT + index;
  // A missing options record also counts as agreement. Callers that offer Yes and No must accept
  // wxOK as well, since no box was shown.
  if (!options || !options->words[word]) return wxOK;
  bool ask = true;
  const int answer = ShowMessageBox(window, flags, &ask, checkLabel, text);
  if (answer != wxCANCEL) options->words[word] = ask ? 1 : 0;
  return answer;
}

namespace {

bool IsExecutableFile(const wxString& path) {
  const wxScopedCharBuffer native = path.fn_str();
  struct stat st;
  // stat follows links, so a link to a program counts. The regular file test keeps out folders,
  // whose execute permission only means that they may be entered.
  return stat(native, &st) == 0 && S_ISREG(st.st_mode) && access(native, X_OK) == 0;
}

// The name asked for last, for the whole run.
wxString& LastSearchedName() {
  // Handed out by reference, so what SearchPathDialog edits is the stored name itself.
  static wxString name;
  return name;
}

}  // namespace

bool SearchPathForFile(wxString& name, const wxString& searchPath) {
  if (name.empty()) return false;
  // A relative name is tested against the current folder here, and execute permission is not
  // required, unlike in the folder search below.
  if (wxFileExists(name)) return true;
  if (name.Find('/') != wxNOT_FOUND) return false;
  // The escape character 0 turns off wxSplit's backslash handling, so a backslash in a folder name
  // stays.
  for (const wxString& folder : wxSplit(searchPath, ':', 0)) {
    // An empty entry is the current folder, as the shell takes it.
    const wxString candidate = (folder.empty() ? wxGetCwd() : folder) + "/" + name;
    if (IsExecutableFile(candidate)) {
      name = candidate;
      return true;
    }
  }
  return false;
}

bool SearchPathForFile(wxString& name) {
  wxString path;
  wxGetEnv("PATH", &path);
  return SearchPathForFile(name, path);
}

void SearchPathDialog(wxWindow* window) {
  const wxString labels = GetMessageText(66);
  wxString& name = LastSearchedName();
  // Picks the label out of the message: 0 asks for a name, 1 announces the full path just found,
  // which stands in the field for the next round.
  int token = 0;
  for (;;) {
    if (!GetTextFromUserEx(GetStringToken(labels, token) + ":", name, 1, -1, window, GetAppName()))
      return;
    // Blanks around a name would spoil the lookup. A name of blanks alone becomes empty, which the
    // search rejects, so it is reported as not found.
    name.Trim(true).Trim(false);
    if (SearchPathForFile(name)) {
      token = 1;
      continue;
    }
    if (MessageBoxPrintf(window, wxOK | wxCANCEL | wxICON_ERROR, GetMessageText(340), name) ==
        wxCANCEL)
      return;
    token = 0;
  }
}

bool PromptNewFolderName(wxWindow* window, const wxString& message, wxString& value) {
  // Unmasked: the toolkit leaks the mask of an icon made from a bitmap.
  wxIcon icon = MakeUnmaskedIcon(wxArtProvider::GetIcon(wxART_NEW_DIR, "wxART_OTHER_C"));
  return GetTextFromUserEx(message, value, 1, -1, window, GetAppName(), icon);
}
