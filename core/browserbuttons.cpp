/*
 * Opens a menu of folders or programs beside a path field and writes the chosen path into that
 * field. The button owns the menu and pops it up; the menu's events reach a CBrowserMenu or
 * CAppMenu handler, which turns the item id into an index, resolves the index to a path and passes
 * it to OnFolderChosen. Folder indices run from 0 to 19 and program indices from 0 to 4. The
 * handlers only borrow the windows and the options they are given, so these must outlive them.
 */
#include "core/browserbuttons.h"

#include <gio/gio.h>

#include <wx/busyinfo.h>
#include <wx/choicdlg.h>
#include <wx/control.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/drives.h"
#include "core/externalprogs.h"
#include "core/options.h"
#include "core/popupmenus.h"
#include "helpers/drawtext.h"
#include "helpers/drawutil.h"
#include "helpers/filechooser.h"
#include "helpers/menuutil.h"
#include "helpers/stdpaths.h"
#include "helpers/xrcutil.h"

namespace {

// Turns an XRC item id into its number, so the id of "menu7" gives 7. For an id outside the range,
// index is left unset.
bool MenuIndex(int id, int* index) {
  if (!IsInXrcRange(id, "menu%d", 0, 19)) return false;
  *index = XrcRangeIndex(id, "menu%d", 0);
  return true;
}

// The member pointer lets one helper read any text option; null options give an empty string.
wxString OptionText(const COptions* options, wxString COptions::*field) {
  return options ? options->*field : wxString();
}

bool Resolve(wxWindow* owner, int index, wxFileName& fileName, const COptions* options) {
  return ResolveKnownFolder(owner, index, fileName, OptionText(options, &COptions::pluginFolder),
                            OptionText(options, &COptions::downloadsFolder));
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CBrowserButton, wxBitmapButton);

wxBEGIN_EVENT_TABLE(CBrowserButton, wxBitmapButton)
  EVT_BUTTON(wxID_ANY, CBrowserButton::OnClick)
wxEND_EVENT_TABLE()

CBrowserButton::CBrowserButton(const wxString& menuName) {
  // The menu is null when the resource has none of that name, so code using m_menu has to test it.
  m_menu = menuName.empty() ? LoadPopupMenu(POPUP_DRIVE) : wxXmlResource::Get()->LoadMenu(menuName);
}

// Popping up a menu does not hand it over, so the button deletes it; a pointer from GetMenu is
// dead after this.
CBrowserButton::~CBrowserButton() { delete m_menu; }

void CBrowserButton::OnClick(wxCommandEvent&) { ShowMenu(); }

void CBrowserButton::ShowMenu() {
  // The point is in the button's own coordinates: a client width of 24 opens the menu at (24, 0).
  if (m_menu) PopupMenuTracked(this, m_menu, wxPoint(GetClientSize().GetWidth(), 0));
}

// Call this after changing the bitmap, because the disabled picture is a separate one made from
// it.
void CBrowserButton::UpdateBitmap() {
  const wxBitmap current = GetBitmap();
  if (current.IsOk()) SetBitmapDisabled(MakeDisabledBitmap(current, 255));
  Refresh();
}

wxIMPLEMENT_DYNAMIC_CLASS(CAppButton, CBrowserButton);

CAppButton::CAppButton() : CBrowserButton("ov_apps") {
  if (!m_menu) return;
  // The label from the resource is itself the format string, filled with the program's name. It
  // must not hold placeholders for further arguments.
  if (wxMenuItem* self = m_menu->FindItem(XRCID("menu3")))
    self->SetItemLabel(wxString::Format(self->GetItemLabel(), GetAppName()));
}

bool IsKnownFolderAvailable(int index, const COptions* options) {
  if (index == 0 || index == 19) return true;
  wxFileName folder;
  // Resolving alone is not enough: a path whose directory is gone makes the entry unavailable.
  return Resolve(nullptr, index, folder, options) && folder.DirExists();
}

// The separator is copied here, so a later change in the options does not reach an existing
// handler. Null options give '/'.
CBrowserMenu::CBrowserMenu(wxWindow* owner, wxControl* target, wxWindow* source,
                           const COptions* options)
    : m_owner(owner),
      m_target(target),
      m_source(source),
      m_separator(options ? options->separator : wxChar('/')),
      m_options(options) {}

// The event type is tested before each cast, which keeps the casts valid. A command that
// OnMenuCommand refuses, because it came from another window, goes on to normal processing so that
// another handler can take it.
bool CBrowserMenu::ProcessEvent(wxEvent& event) {
  int index = 0;
  if (event.GetEventType() == wxEVT_MENU && MenuIndex(event.GetId(), &index)) {
    if (OnMenuCommand(static_cast<wxCommandEvent&>(event))) return true;
  } else if (event.GetEventType() == wxEVT_UPDATE_UI && MenuIndex(event.GetId(), &index)) {
    OnUpdateMenu(static_cast<wxUpdateUIEvent&>(event));
    return true;
  }
  return wxEvtHandler::ProcessEvent(event);
}

// The result tells whether the command belongs to this handler, not whether a folder was found: an
// unresolved folder returns true and leaves the field unchanged.
bool CBrowserMenu::OnMenuCommand(wxCommandEvent& event) {
  if (m_source && event.GetEventObject() != m_source) return false;
  int index = 0;
  if (!MenuIndex(event.GetId(), &index)) return false;
  wxFileName folder;
  if (ResolveFolder(index, folder)) OnFolderChosen(folder);
  return true;
}

void CBrowserMenu::OnUpdateMenu(wxUpdateUIEvent& event) {
  int index = 0;
  if (MenuIndex(event.GetId(), &index)) event.Enable(IsKnownFolderAvailable(index, m_options));
}

bool CBrowserMenu::ResolveFolder(int index, wxFileName& fileName) {
  // The program's own options keep a download folder asked for here.
  COptions* own = GetOptions();
  // The command variant gets a modifiable options object, so it is used only when this handler
  // works on the program's own. Any other options object is only read, through Resolve.
  if (m_options && m_options == own) return GetKnownFolderForCommand(m_owner, index, fileName, own);
  return Resolve(m_owner, index, fileName, m_options);
}

// CAppMenu comes through here as well, with the path of a program instead of a folder.
void CBrowserMenu::OnFolderChosen(const wxFileName& fileName) {
  if (!m_target) return;
  SetControlText(m_target, GetFolderPath(fileName, PathFormatFromSeparator(m_separator)));
  m_target->SetFocus();
}

CAppMenu::CAppMenu(wxWindow* owner, wxControl* target, wxWindow* source, const COptions* options)
    : CBrowserMenu(owner, target, source, options) {}

// Events that do not match go straight to wxEvtHandler, bypassing the base class, which would read
// the same item ids as folder indices.
bool CAppMenu::ProcessEvent(wxEvent& event) {
  int index = 0;
  if (event.GetEventType() == wxEVT_MENU && MenuIndex(event.GetId(), &index)) {
    OnAppCommand(static_cast<wxCommandEvent&>(event));
    return true;
  }
  return wxEvtHandler::ProcessEvent(event);
}

// An index above 4 resolves to no program but still counts as handled.
bool CAppMenu::OnAppCommand(wxCommandEvent& event) {
  int index = 0;
  if (!MenuIndex(event.GetId(), &index)) return false;
  wxFileName program;
  if (ResolveProgram(index, program)) OnFolderChosen(program);
  return true;
}

bool CAppMenu::ResolveProgram(int index, wxFileName& fileName) {
  wxString path;
  switch (index) {
    case 0: path = GetWellKnownProgramPath(2); break;
    case 1: path = GetWellKnownProgramPath(4); break;
    case 2: path = GetWellKnownProgramPath(1); break;
    case 3: path = GetStandardFolder(STD_FOLDER_EXECUTABLE, false).GetFullPath(); break;
    case 4: {
      wxArrayString choices;
      {
        // The enclosing block ends the busy cursor before the dialog opens.
        wxBusyCursor busy;
        wxArrayString types;
        ListMimeTypes(types, true);
        // "type (ext)" becomes "description (.ext)".
        for (const wxString& entry : types) {
          // For the entry "text/plain (txt)" the type is "text/plain" and the extension "txt".
          const wxString type = entry.BeforeFirst(' ');
          const wxString extension = entry.AfterFirst('(').BeforeLast(')');
          // GIO returns an allocated string, which is copied and then freed with g_free. Without a
          // description the type name is shown.
          gchar* description = g_content_type_get_description(type.utf8_str());
          const wxString text = description ? wxString::FromUTF8(description) : type;
          g_free(description);
          choices.Add(text + " (." + extension + ")");
        }
      }
      wxSingleChoiceDialog dialog(m_owner, wxString(), GetAppName(), choices);
      dialog.SetSize(200, 150);
      dialog.Centre();
      if (dialog.ShowModal() != wxID_OK) return false;
      const wxString chosen = dialog.GetStringSelection();
      const int open = chosen.Find(" (");
      if (open == wxNOT_FOUND) return false;
      // From "Plain text (.txt)", skipping two characters past the match leaves ".txt)"; cutting
      // at the bracket and removing the dot gives "txt".
      wxString extension = chosen.Mid(static_cast<size_t>(open) + 2).BeforeLast(')');
      if (extension.StartsWith(".")) extension.Remove(0, 1);
      if (!GetOpenCommandProgram(extension, path)) return false;
      break;
    }
    default: return false;
  }
  // A program this system does not have leaves the field as it is.
  if (path.empty()) return false;
  fileName = wxFileName(path);
  return true;
}
