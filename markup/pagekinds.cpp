#include "markup/pagekinds.h"

#include <memory>
#include <string>

#include <wx/stream.h>

#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "core/viewerwindow.h"
#include "filesystem/vfs_wxstream.h"
#include "markup/htmlviewer.h"
#include "markup/markupkind.h"
#include "markup/markupprobe.h"
#include "markup/xrcviewer.h"

namespace {

// The kinds whose model reads the probed bytes themselves.
template <class Viewer, class Model>
class CPageKind : public CMarkupKind<Viewer, Model> {
 public:
  using CMarkupKind<Viewer, Model>::CMarkupKind;

 protected:
  bool ModelFromProbe(const wxString& path, MarkupProbe& probe, Model& model) override {
    if (!probe.read) return false;
    const std::string bytes(static_cast<const char*>(probe.bytes.GetData()),
                            probe.bytes.GetDataLen());
    return model.SetFromBytes(path, bytes);
  }
};

class CMarkupPages : public CMarkupPageServices {
 public:
  void AddDocTemplates(wxDocManager* manager) override {
    RegisterXrcDocTemplate(manager);
    RegisterHtmlDocTemplate(manager);
  }
};

}  // namespace

void RegisterMarkupPages() {
  static CMarkupPages services;
  // The XRC viewer's source is edited with its preview beside it: F4 opens
  // it editable as it does a page.
  static CPageKind<XrcViewer, MyXrcModel> xrc(213, VIEWER_XRC, true);
  static CPageKind<HtmlViewer, HtmlModel> html(210, VIEWER_HTML, true);
  InstallService<CMarkupPageServices>(&services);
  AddViewerKind(&xrc);
  AddViewerKind(&html);
}
