#include "app/prompt.h"

#include <vector>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/drives.h"
#include "core/externalprogs.h"
#include "core/favorites.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/spawn.h"
#include "filesystem/sh_run.h"
#include "helpers/filechooser.h"
#include "helpers/imageutil.h"
#include "helpers/messagebox.h"
#include "helpers/smallcontrols.h"
#include "helpers/stdpaths.h"
#include "helpers/winplacement.h"
#include "resources/pictures/enter.xpm"

namespace {

// A path the host cannot hold is refused rather than cut.
constexpr size_t kMaxArgument = 4095;

// "~" and "~/rest" stand for the home folder, as in a shell.
bool ExpandHome(wxString& path) {
  if (path != "~" && !path.StartsWith("~/")) return false;
  path = wxGetHomeDir() + path.Mid(1);
  return true;
}

// A drive letter and a colon, optionally followed by one separator.
bool IsBareDrive(const wxString& text) {
  if (text.length() < 2 || text.length() > 3 || text[1] != ':') return false;
  if (!wxIsalpha(text[0])) return false;
  return text.length() == 2 || text[2] == '\\' || text[2] == '/';
}

bool IsSeparator(wxChar c) { return c == '\\' || c == '/'; }

// Equal but for the case of ASCII letters.
bool EqualsAsciiNoCase(const wxString& a, const wxString& b) {
  if (a.length() != b.length()) return false;
  auto fold = [](wxUniChar c) {
    const wxUniChar::value_type v = c.GetValue();
    return v >= 'A' && v <= 'Z' ? v + ('a' - 'A') : v;
  };
  for (size_t i = 0; i < a.length(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// The key of the prompt's history (Alt+F8) and exit (F10) entries: those
// keys still reach the window's accelerators while the user types.
bool IsPassedKey(int keyCode) { return keyCode == WXK_F8 || keyCode == WXK_F10; }

// Keys the combo box keeps for itself while it has the focus: every key with
// every modifier, except the passed keys, plain and Ctrl+Enter (the prompt's
// and the pane's) and Tab (navigation). Their entries name a command nobody
// handles, so the accelerator look-up stops at the combo box and the key
// goes on to the text field.
const wxAcceleratorTable& GetTypingAccelerators(int passId) {
  static wxAcceleratorTable table;
  if (table.IsOk()) return table;
  std::vector<int> keys;
  for (int c = 32; c < 127; ++c)
    if (!(c >= 'a' && c <= 'z')) keys.push_back(c);
  const int named[] = {WXK_BACK, WXK_RETURN, WXK_ESCAPE, WXK_DELETE};
  keys.insert(keys.end(), std::begin(named), std::end(named));
  for (int k = WXK_START; k <= WXK_SPECIAL20; ++k) keys.push_back(k);
  const int modifiers[] = {wxACCEL_NORMAL,
                           wxACCEL_SHIFT,
                           wxACCEL_CTRL,
                           wxACCEL_ALT,
                           wxACCEL_CTRL | wxACCEL_SHIFT,
                           wxACCEL_ALT | wxACCEL_SHIFT,
                           wxACCEL_CTRL | wxACCEL_ALT,
                           wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT};
  std::vector<wxAcceleratorEntry> entries;
  for (int key : keys) {
    if (IsPassedKey(key)) continue;
    for (int flags : modifiers) {
      const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
      if (enter && (flags == wxACCEL_NORMAL || (flags & wxACCEL_CTRL))) continue;
      entries.emplace_back(flags, key, passId);
    }
  }
  table = wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
  return table;
}

int GetPassKeyId() {
  static const int id = wxWindow::NewControlId();
  return id;
}

}  // namespace

bool CPromptServices::GoToDirectory(CFilePane* pane, const wxString& path) {
  bool showErrors = true;
  return pane && pane->GoToDirectory(path, &showErrors);
}

bool CPromptServices::ChangeDirectory(CFilePane* pane, const wxString& path) {
  return pane && pane->ChangeDirectory(path);
}

void CPromptServices::CollectDiskPaths(CFilePane* pane, wxArrayString& folders) {
  if (pane) pane->CollectDiskPaths(folders);
}

wxWindow* CPromptServices::GetPaneWindow(CFilePane* pane) {
  return pane ? pane->GetPaneWindow() : nullptr;
}

bool CPromptServices::RunCommandLine(const wxString& line, const wxString& spawnBase,
                                     const wxArrayString& folders) {
  return ::RunCommandLine(line, spawnBase, folders);
}

bool CPromptServices::OpenWithShell(const wxString& folder) { return ::OpenWithShell(folder); }

bool CPromptServices::ExpandPathAlias(wxString& path) { return ExpandPathAliasWithFavorites(path); }

wxString CPromptServices::GetTempDir() {
  wxOrviskModule* module = GetModule();
  const wxString folder = module ? GetFolderPath(module->GetTempDir()) : wxString();
  return folder.empty() ? GetProgramTempFolder() : folder;
}

PromptLine ParsePromptLine(const wxString& line) {
  PromptLine parsed;
  std::vector<wchar_t> buffer(line.length() + 1);
  const std::wstring text = line.ToStdWstring();
  std::copy(text.begin(), text.end(), buffer.begin());
  buffer[text.size()] = 0;
  parsed.word = sh_parse_prompt_command(buffer.data(), buffer.size());
  if (parsed.word >= 0) parsed.argument = wxString(buffer.data());
  return parsed;
}

// --- CPromptComboBox -------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CPromptComboBox, wxComboBox);

wxBEGIN_EVENT_TABLE(CPromptComboBox, wxComboBox)
  EVT_CHAR(CPromptComboBox::OnChar)
  EVT_KILL_FOCUS(CPromptComboBox::OnKillFocus)
  EVT_IDLE(CPromptComboBox::OnIdle)
  EVT_NAVIGATION_KEY(CPromptComboBox::OnNavigationKey)
wxEND_EVENT_TABLE()

CPromptComboBox::CPromptComboBox() {
  // The pass-through command of the typing keys: not handled and not
  // passed to the parents, so the key goes on to the text field.
  auto pass = [](wxCommandEvent& event) {
    event.StopPropagation();
    event.Skip();
  };
  Bind(wxEVT_MENU, pass, GetPassKeyId());
  Bind(wxEVT_BUTTON, pass, GetPassKeyId());
}

void CPromptComboBox::FocusPane() {
  if (wxWindow* window = Service<CPromptServices>().GetPaneWindow(m_pane)) window->SetFocus();
}

wxString CPromptComboBox::GetCommandFolder() const {
  wxArrayString folders;
  Service<CPromptServices>().CollectDiskPaths(m_pane, folders);
  return ::GetCommandFolder(folders);
}

void CPromptComboBox::FollowPaneFolder() {
  const wxString folder = GetCommandFolder();
  if (folder.empty()) return;
  // The working folder may have been removed meanwhile (the pane left it
  // because it went): that is no error to show, the pane's folder replaces it.
  wxLogNull quiet;
  if (folder != wxGetCwd()) wxSetWorkingDirectory(folder);
}

void CPromptComboBox::AddToHistory(const wxString& line) {
  Insert(line, 0);
  for (int i = static_cast<int>(GetCount()) - 1; i >= 1; --i)
    if (EqualsAsciiNoCase(GetString(i), line)) Delete(i);
}

bool CPromptComboBox::RunLine(const wxString& line, bool* reported, wxString* failedText) {
  CPromptServices& services = Service<CPromptServices>();
  *failedText = line;
  FollowPaneFolder();
  if (line.empty()) return services.OpenWithShell(wxGetCwd());

  const PromptLine parsed = ParsePromptLine(line);
  if (parsed.word < 0) {
    if (wxDirExists(line) || line.Contains(":")) {
      wxString path = line;
      if (services.ExpandPathAlias(path)) {
        *reported = m_pane != nullptr;
        return services.GoToDirectory(m_pane, path);
      }
    }
    wxArrayString folders;
    services.CollectDiskPaths(m_pane, folders);
    return services.RunCommandLine(line, services.GetTempDir(), folders);
  }

  wxString argument = parsed.argument;
  *failedText = argument;
  if (argument.length() > kMaxArgument) return false;
  switch (parsed.word) {
    case SH_WORD_CHDIR: {
      if (argument.empty()) return false;
      // A jump to a full path says itself why it failed; a relative change
      // fails silently, so the prompt says it.
      const bool relative =
          !(argument.length() >= 2 && IsSeparator(argument[0]) && IsSeparator(argument[1])) &&
          (IsSeparator(argument[0]) || argument[0] == '.' || !IsBareDrive(argument));
      if (ExpandHome(argument) || !relative) {
        *reported = m_pane != nullptr;
        return services.GoToDirectory(m_pane, argument);
      }
      return services.ChangeDirectory(m_pane, argument);
    }
    case SH_WORD_MKDIR: PostMenuCommand(nullptr, XRCID("mkdir")); return true;
    case SH_WORD_LABEL: PostMenuCommand(nullptr, XRCID("disk_label")); return true;
    case SH_WORD_CLRSCR: return true;
    case SH_WORD_EXIT: PostMenuCommand(nullptr, wxID_EXIT); return true;
    default: return false;
  }
}

bool CPromptComboBox::Execute() {
  const wxString typed = GetValue();
  wxString line = typed;
  line.Trim(true);
  bool reported = false;
  wxString failedText;
  const bool done = RunLine(line, &reported, &failedText);
  if (done) AddToHistory(typed);
  ChangeValue(wxString());
  if (!done) {
    if (!reported)
      ShowMessageBox(GetParent(), wxOK | wxICON_ERROR, nullptr, wxString(),
                     wxString::Format(GetMessageText(318), failedText));
    SetFocus();
  }
  return done;
}

void CPromptComboBox::OnChar(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (event.ControlDown()) {
        event.Skip();
      } else {
        Execute();
      }
      return;
    case WXK_ESCAPE:
      if (!GetValue().empty()) {
        ChangeValue(wxString());
      } else {
        FocusPane();
      }
      return;
    default: event.Skip();
  }
}

void CPromptComboBox::OnKillFocus(wxFocusEvent& event) {
  // GTK has moved the text field's cursor by the time the focus is gone;
  // the position noted while the box had the focus is the one kept.
  event.Skip();
}

void CPromptComboBox::OnIdle(wxIdleEvent& event) {
  if (HasFocus()) m_caret = static_cast<int>(GetInsertionPoint());
  event.Skip();
}

void CPromptComboBox::OnNavigationKey(wxNavigationKeyEvent& event) {
  if (event.IsFromTab()) {
    FocusPane();
  } else if (event.GetDirection()) {
    Execute();
  } else {
    event.Skip();
  }
}

// --- CPrompt ---------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CPrompt, wxPanel);

wxBEGIN_EVENT_TABLE(CPrompt, wxPanel)
  EVT_MENU(wxID_OK, CPrompt::OnOK)
  EVT_BUTTON(wxID_OK, CPrompt::OnOK)
  EVT_UPDATE_UI(wxID_OK, CPrompt::OnUpdateOK)
  EVT_MENU(XRCID("cmd_history"), CPrompt::OnHistory)
  EVT_CHAR_HOOK(CPrompt::OnCharHook)
wxEND_EVENT_TABLE()

CPrompt::CPrompt() = default;

const wxAcceleratorTable& CPrompt::GetPromptAccelerators() {
  static wxAcceleratorTable table;
  if (!table.IsOk()) {
    wxAcceleratorEntry entries[3];
    entries[0].Set(wxACCEL_NORMAL, WXK_RETURN, wxID_OK);
    entries[1].Set(wxACCEL_ALT, WXK_F8, XRCID("cmd_history"));
    entries[2].Set(wxACCEL_NORMAL, WXK_F10, wxID_EXIT);
    table = wxAcceleratorTable(3, entries);
  }
  return table;
}

bool CPrompt::Init() {
  // The XRC panel makes its label by the class name wxDirStaticText; naming
  // the class here also keeps it in every program that has a prompt.
  wxWindow* dir = FindWindow(XRCID("dir"));
  m_dir = dynamic_cast<wxDirStaticText*>(dir);
  if (!m_dir) m_dir = dynamic_cast<wxStaticText*>(dir);
  m_command = dynamic_cast<CPromptComboBox*>(FindWindow(XRCID("command")));
  if (!m_dir || !m_command) return false;
  // The Enter button's picture, see-through by alpha: a masked one from the
  // resource would be leaked by the toolkit (helpers/imageutil.h).
  wxBitmap enter;
  if (auto* ok = dynamic_cast<wxBitmapButton*>(FindWindow(wxID_OK)))
    if (LoadBitmapFromXpm(enter, enter_xpm)) ok->SetBitmap(enter);
  m_command->SetBackgroundColour(*wxBLACK);
  m_command->SetForegroundColour(*wxWHITE);
  m_command->SetDropTarget(
      new DnDFile_TextEntry(DROP_ACCEPT_FILES | DROP_ACCEPT_FOLDERS, m_command));
  m_command->SetAcceleratorTable(GetTypingAccelerators(GetPassKeyId()));
  SetAcceleratorTable(GetPromptAccelerators());
  return true;
}

CPrompt* CPrompt::Load(wxWindow* parent) {
  auto* prompt = new CPrompt;
  if (!wxXmlResource::Get()->LoadPanel(prompt, parent, "prompt")) {
    delete prompt;
    return nullptr;
  }
  if (!prompt->Init()) {
    prompt->Destroy();
    return nullptr;
  }
  return prompt;
}

void CPrompt::SetPane(CFilePane* pane) {
  if (m_command) m_command->SetPane(pane);
}

CFilePane* CPrompt::GetPane() const { return m_command ? m_command->GetPane() : nullptr; }

void CPrompt::SetDirText(const wxString& folder) {
  if (!m_dir) return;
  wxString label(folder);
  label.Replace("&", "&&");
  m_dir->SetLabel(label);
  // The pane tells its folder whenever it changes or becomes active.
  if (m_command) m_command->FollowPaneFolder();
  Layout();
  Update();
}

void CPrompt::InsertText(const wxString& text) {
  if (!m_command || !m_command->IsShownOnScreen()) return;
  wxString line = m_command->GetValue();
  size_t p = m_command->m_caret < 0 ? 0 : static_cast<size_t>(m_command->m_caret);
  if (p > line.length()) p = line.length();
  if (p < line.length() && line[p] != ' ') line.insert(p, " ");
  if (p > 0 && line[p - 1] != ' ') line.insert(p++, " ");
  line.insert(p, text);
  m_command->ChangeValue(line);
  m_command->m_caret = static_cast<int>(p + text.length());
  m_command->SetInsertionPoint(m_command->m_caret);
}

bool CPrompt::ProcessEvent(wxEvent& event) {
  // The combo box sees the event first (its copy and paste commands, its
  // navigation) unless the event comes from it already.
  if (m_command && event.GetEventObject() != m_command && FindFocus() == m_command) {
    const int level = event.StopPropagation();
    const bool handled = m_command->GetEventHandler()->ProcessEvent(event);
    event.ResumePropagation(level);
    if (handled) return true;
  }
  return wxPanel::ProcessEvent(event);
}

void CPrompt::OnOK(wxCommandEvent&) {
  if (m_command) m_command->Execute();
}

void CPrompt::OnUpdateOK(wxUpdateUIEvent& event) {
  event.Enable(m_command && !m_command->GetValue().empty());
}

void CPrompt::OnHistory(wxCommandEvent&) {
  if (!m_command) return;
  m_command->SetFocus();
  m_command->Popup();
}

void CPrompt::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_TAB || key == WXK_NUMPAD_TAB) {
    if (m_command) m_command->FocusPane();
    return;
  }
  event.Skip();
}
