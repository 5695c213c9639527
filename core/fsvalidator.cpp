/*
 * Turns the text of a dialog field into an opened folder and a name, or refuses it.
 * TransferFromWindow reads the control, translates its mode into check bits and calls
 * ValidateFileSystemPath, which normalizes the path, opens the folder and looks the name up there.
 * The validator's string is written only once the text has been accepted.
 */
#include "core/fsvalidator.h"

#include <vector>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "core/favorites.h"
#include "core/messages.h"
#include "filesystem/sh_pathcheck.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_path.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"

namespace {

// A format without a placeholder is returned as it is, because formatting it with an argument it
// doesn't use would be a mismatch.
wxString FormatWithPath(const wxString& format, const wxString& path) {
  return format.Contains("%s") ? wxString::Format(format, path) : format;
}

// The text of any kind of control a path can be typed or chosen in.
wxString ControlText(wxWindow* window) {
  if (auto* text = dynamic_cast<wxTextCtrl*>(window)) return text->GetValue();
  if (auto* combo = dynamic_cast<wxComboBox*>(window))
    return combo->HasFlag(wxCB_READONLY) ? combo->GetStringSelection() : combo->GetValue();
  if (auto* choice = dynamic_cast<wxChoice*>(window)) return choice->GetStringSelection();
  if (auto* list = dynamic_cast<wxListBox*>(window)) return list->GetStringSelection();
  return window ? window->GetLabel() : wxString();
}

}  // namespace

bool ValidateFileSystemPath(wxWindow* parent, wxString& path, COVFileSystem& folder, int check,
                            wxFileName* file_name, wxWindow* control) {
  folder.Close();
  wxString typed = path;
  // "alias:rest" of an environment variable or a favourite; an unknown alias
  // is checked as typed.
  wxString expanded = typed;
  if (ExpandPathAliasWithFavorites(expanded)) typed = expanded;
  // The strict comparison leaves room for the terminating zero, which the zero-filled buffer
  // supplies. A longer path skips normalizing and opening and ends in the ordinary error below.
  bool fits = typed.length() < VFS_MAX_PATH;
  if (fits) {
    std::vector<wchar_t> buffer(VFS_MAX_PATH, 0);
    const wchar_t* wide = typed.wc_str();
    wmemcpy(buffer.data(), wide, typed.length());
    sh_normalize_user_path(buffer.data(), buffer.size());
    typed = wxString(buffer.data());
  }
  // The caller's path is rewritten even when the check fails later, so the error text shows the
  // expanded and normalized form.
  path = typed;
  wxString error = FormatWithPath(GetStockText(26), path);

  // A name that must be absent is looked up the same way as one that must exist, so bit 4 brings
  // in bit 2: a check of 12 becomes 14.
  if (check & FSCHECK_NOT_EXISTS) check |= FSCHECK_EXISTS;
  bool result = false;
  bool asked = false;
  wxString name;
  if (fits && !path.empty()) {
    bool opened;
    if (check & FSCHECK_EXISTS) {
      std::vector<wchar_t> dir(VFS_MAX_PATH, 0), base(VFS_MAX_PATH, 0), ext(VFS_MAX_PATH, 0);
      opened =
          vfs_path_split_ex(path.wc_str(), nullptr, dir.data(), base.data(), ext.data(), L'/') == 0;
      if (opened) {
        name = wxString(base.data()) + wxString(ext.data());
        wxString part(dir.data());
        // A bare name such as "a.txt" has no folder part and is looked for in the current
        // directory.
        if (part.empty()) part = wxGetCwd();
        opened = !name.empty() && folder.OpenUserPath(part, nullptr, false);
      }
    } else {
      // Here name receives what is left of the path after the part that could be opened; anything
      // left means the whole path is not a folder, and the check fails.
      opened = folder.OpenUserPath(path, &name, true);
    }
    if (opened) {
      if (check & FSCHECK_EXISTS) {
        vfs_entry entry{};
        const bool exists = folder.StatItem(name, &entry);
        const bool is_dir = exists && vfs_entry_is_dir(folder.UsesStatLayout(), &entry);
        if (check & FSCHECK_NOT_EXISTS) {
          result = !exists;
          if (exists && (check & FSCHECK_MESSAGES)) {
            // Yes accepts the existing item. After No the user has already had a message, so the
            // error box is left out and only the control is activated.
            asked = true;
            result = ShowMessageBox(parent, wxYES_NO | wxICON_EXCLAMATION, nullptr, wxString(),
                                    FormatWithPath(GetMessageText(236), path)) == wxYES;
          }
        } else if (check & FSCHECK_FOLDER_TOO) {
          result = exists;
        } else {
          result = exists && !is_dir;
        }
      } else {
        result = name.empty();
      }
    }
  }
  if (!result && (check & FSCHECK_MESSAGES) && !asked) {
    if (control) ActivateWindow(control);
    ShowMessageBox(parent, wxOK | wxICON_ERROR, nullptr, wxString(), error);
  } else if (!result && asked && control) {
    ActivateWindow(control);
  }
  if (result && file_name) {
    // In a plain folder check name is empty on success, so file_name ends up cleared.
    file_name->Clear();
    if (!name.empty()) file_name->SetFullName(name);
  }
  return result;
}

bool COVFileSystemValidator::TransferFromWindow() {
  wxString text = ControlText(m_validatorWindow);
  // Accepted without opening anything: folder and file_name keep what they held before.
  if ((allow_empty && text.empty()) || no_check) {
    if (m_pString) *m_pString = text;
    return true;
  }
  int check;
  switch (mode) {
    // The numbers are sums of the check bits: 10 is 2+8, an existing file; 14 adds 4, a name not
    // yet taken; 11 and 15 add 1 to these. The default carries only the message bit, so the path
    // must open as a folder.
    case MODE_FILE: check = for_saving ? 14 : 10; break;
    case MODE_ANY: check = for_saving ? 15 : 11; break;
    default: check = FSCHECK_MESSAGES; break;
  }
  COVFileSystem local;
  // Without a caller's folder the local one serves for the check and closes its handle on return.
  COVFileSystem& target = folder ? *folder : local;
  target.Close();
  if (file_name) file_name->Clear();
  wxWindow* parent = m_validatorWindow ? m_validatorWindow->GetParent() : nullptr;
  if (!ValidateFileSystemPath(parent, text, target, check, file_name, m_validatorWindow))
    return false;
  if (disk_only && !target.IsOnDisk()) return false;
  if (m_pString) *m_pString = text;
  return true;
}

void COVFileSystemValidator::ShowMessage(wxWindow* parent, const wxString& text, int flags) {
  ShowMessageBox(parent, flags, nullptr, wxString(), text);
}
