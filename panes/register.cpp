#include "panes/register.h"

#include "core/services.h"
#include "panes/panecaption.h"
#include "panes/panecommands.h"
#include "panes/paneview.h"

namespace {

class CPanes : public CPaneServices {
 public:
  void RegisterXmlHandlers() override { RegisterPaneXmlHandlers(); }
  void AddDocTemplates(wxDocManager* manager) override { CreatePaneDocTemplate(manager); }
};

}  // namespace

void RegisterPanes() {
  static CPanes services;
  InstallService<CPaneServices>(&services);
  PaneClipboardHandlers handlers;
  handlers.cut = CutNames;
  handlers.copy = CopyNames;
  SetPaneClipboardHandlers(handlers);
}
