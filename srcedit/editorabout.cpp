// The editor component's about box (editorabout.h).
#include "srcedit/editorabout.h"

#include <wx/aboutdlg.h>
#include <wx/artprov.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include "srcedit/sourceeditor.h"

namespace {

const wxChar kProjectSite[] = wxT("https://www.plenavox.org/srcedit");
const wxChar kEngineSite[] = wxT("https://www.scintilla.org");
const wxChar kToolkitSite[] = wxT("https://www.wxwidgets.org");
const wxChar kLicenceSite[] = wxT("https://www.wxwidgets.org/about/licence/");

}  // namespace

wxString SteAboutWelcomeText() {
  // The engine and the toolkit are named as this build has them, not as
  // some other build had.
  const wxVersionInfo engine = wxStyledTextCtrl::GetLibraryVersionInfo();
  const wxVersionInfo toolkit = wxGetLibraryVersionInfo();
  wxString text = wxString::Format(_("Welcome to %s"), wxSourceEditorVersionText());
  text += wxT("\n\n");
  text += wxString::Format(_("Using %s, "), engine.GetVersionString()) + kEngineSite + wxT("\n");
  text += wxString::Format(_("and %s, "), toolkit.GetVersionString()) + kToolkitSite + wxT(".");
  text += wxT("\n\n");
  text += wxString::Format(_("Compiled on %s%s."), wxString(__DATE__),
                           wxString(wxT(" (")) + wxT("Unicode") + wxT(")"));
  return text;
}

void ShowEditorAboutBox(wxWindow* parent) {
  wxAboutDialogInfo info;
  info.SetName(wxT("SrcEdit"));
  info.SetVersion(wxT("1.0.14"));
  info.SetDescription(SteAboutWelcomeText());
  info.SetWebSite(kProjectSite, kProjectSite);
  info.SetLicence(wxString(wxT("wxWindows Licence\n")) + kLicenceSite);
  info.AddDeveloper(wxT("Plenavox developers"));
  info.AddDeveloper(wxT("The Scintilla developers"));
  info.AddDeveloper(wxT("The wxWidgets developers"));
  const wxIcon icon = wxArtProvider::GetIcon(wxT("wxART_SREDIT_APP"), wxT("wxART_MESSAGE_BOX_C"));
  if (icon.IsOk()) info.SetIcon(icon);
  // The toolkit's own box, the same on every desktop, shown modally so that
  // it goes when it is closed.
  wxGenericAboutDialog dialog(info, parent);
  dialog.ShowModal();
}
