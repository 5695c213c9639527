#include "settings/register.h"

#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "helpers/pickers.h"

#include "core/services.h"
#include "settings/setupdialog.h"

namespace {

class CSettings : public CSettingsServices {
 public:
  void RegisterXmlHandlers() override {
    // The colour panels' samples are owner-drawn labels.
    wxXmlResource::Get()->AddHandler(new wxOwnerDrawnStaticTextXmlHandler);
  }
  void ShowOptions(wxFrame* frame) override { OpenOptionsDialog(frame, frame); }
};

}  // namespace

void RegisterSettings() {
  static CSettings services;
  InstallService<CSettingsServices>(&services);
}
