/*
 * Lets the rest of the program open the settings dialogs through the CSettingsServices interface.
 * CSettings holds no data of its own and mostly passes calls on to the dialogs' functions,
 * adapting arguments and results where the two differ; RegisterSettings installs its one instance.
 */
#include "settings/register.h"

#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "helpers/pickers.h"

#include "core/services.h"
#include "filesystem/vfs_ftp.h"
#include "settings/columnchooser.h"
#include "settings/favoritepanel.h"
#include "settings/ftpconnect.h"
#include "settings/mountpanel.h"
#include "settings/setupdialog.h"
#include "settings/userpanel.h"

namespace {

class CSettings : public CSettingsServices {
 public:
  void RegisterXmlHandlers() override {
    // The colour panels' samples are owner-drawn labels.
    wxXmlResource::Get()->AddHandler(new wxOwnerDrawnStaticTextXmlHandler);
  }
  void ShowOptions(wxFrame* frame) override { OpenOptionsDialog(frame, frame); }
  bool OrganizeFavorites(wxWindow* parent, CFavorites&, int& row) override {
    return RunFavoritesDialog(parent, row);
  }
  bool ConnectFtpSite(wxWindow* parent, wxFTP** connection, wxString* address,
                      wxString* folder) override {
    FtpConnectTarget target;
    if (!RunFtpConnectDialog(parent, &target)) return false;
    if (connection) {
      *connection = target.connection;
    } else {
      // The caller wants no connection, so it is deleted here rather than left without an owner.
      DeleteFtpConnection(&target.connection);
    }
    if (address) *address = target.address;
    if (folder) *folder = target.folder;
    return true;
  }
  bool ShowUserMenu(wxWindow* parent, const wxString& file,
                    const UserMenuContext& context) override {
    // The leading colons pick the global function; the bare name would find this method and call
    // itself. ShowMountDialog below needs them too.
    return ::ShowUserMenu(parent, file, context);
  }
  bool ChooseColumns(wxWindow* parent, const wxArrayString& names, const wxArrayInt& chosen,
                     const wxArrayInt& defaults,
                     std::function<void(const wxArrayInt&)> apply) override {
    ColumnChoice choice{names, chosen, defaults, std::move(apply)};
    ShowColumnsDialog(parent, choice);
    // True however the dialog was closed.
    return true;
  }
  bool ShowMountDialog(wxWindow* parent, const wxString& image, wxString& drive,
                       const wxString& startFolder) override {
    return ::ShowMountDialog(parent, image, drive, startFolder);
  }
  void SetOptionsPage(int page) override { g_lastSetupPage = page; }
};

}  // namespace

void RegisterSettings() {
  // Static, because InstallService is given the address and the object has to outlive this
  // function.
  static CSettings services;
  InstallService<CSettingsServices>(&services);
}
