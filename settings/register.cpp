#include "settings/register.h"

#include <wx/frame.h>

#include "core/services.h"
#include "settings/setupdialog.h"

namespace {

class CSettings : public CSettingsServices {
 public:
  void ShowOptions(wxFrame* frame) override { OpenOptionsDialog(frame, frame); }
};

}  // namespace

void RegisterSettings() {
  static CSettings services;
  InstallService<CSettingsServices>(&services);
}
