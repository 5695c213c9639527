#include "markup/register.h"

#include <wx/filename.h>
#include <wx/stream.h>

#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "core/viewerwindow.h"
#include "filesystem/sh_checksum.h"
#include "markup/pagekinds.h"
#include "filesystem/vfs_wxstream.h"
#include "helpers/streamadaptor.h"
#include "markup/markupkind.h"
#include "markup/markupprobe.h"
#include "markup/xmlviewer.h"

namespace {

// The XML viewer's kind: the probe parses the file once, and the parsed
// document becomes the model.
class CXmlKind : public CMarkupKind<XmlViewer, XmlModel> {
 public:
  CXmlKind() : CMarkupKind(214, VIEWER_XML, true) {}

 protected:
  bool ModelFromProbe(const wxString&, MarkupProbe& probe, XmlModel& model) override {
    std::unique_ptr<wxXmlDocument> document = probe.TakeXmlDocument();
    return document && model.SetFromDocument(document, probe.xmlResult, probe.bytes.GetData(),
                                             probe.bytes.GetDataLen());
  }
};

class CMarkup : public CMarkupServices {
 public:
  void AddDocTemplates(wxDocManager* manager) override { RegisterXmlDocTemplate(manager); }
};

}  // namespace

void RegisterMarkup() {
  // The XRC and HTML kinds come first: their files are XML as well, and the
  // first kind that takes a file shows it.
  RegisterMarkupPages();
  static CMarkup services;
  static CXmlKind xml;
  InstallService<CMarkupServices>(&services);
  AddViewerKind(&xml);
}
