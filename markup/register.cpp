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
#include "markup/markupprobe.h"
#include "markup/xmlviewer.h"

namespace {

bool ViewerEnabled(int which) {
  COptions* options = GetOptions();
  return !options || options->viewerEnable[which] != 0;
}

bool GetStreamInfo(wxInputStream& stream, ViewerFileInfo& info) {
  auto* z = dynamic_cast<wxInputStreamZ*>(&stream);
  if (!z) return false;
  info.name = z->name;
  info.size = z->GetLength() > 0 ? z->GetLength() : 0;
  info.created = z->created;
  info.accessed = z->accessed;
  info.written = z->modified;
  return true;
}

// The XML viewer's kind: the probe parses the file once (the bytes are
// shared with the other markup kinds) and keeps the model for the viewer.
class CXmlKind : public CViewerKind {
 public:
  wxString GetName() const override { return GetMessageText(214); }

  bool CanShow(const wxString& path, wxInputStream& stream, int) override {
    m_probed.reset();
    if (!ViewerEnabled(VIEWER_XML)) return false;
    MarkupProbe* probe = GetMarkupProbe(path, stream);
    if (!probe || !probe->isText) return false;
    std::unique_ptr<wxXmlDocument> document = probe->TakeXmlDocument();
    if (!document) return false;
    auto model = std::make_unique<XmlModel>();
    if (!model->SetFromDocument(document, probe->xmlResult, probe->bytes.GetData(),
                                probe->bytes.GetDataLen()))
      return false;
    m_probed = std::move(model);
    m_probedKey = probe->key;
    return true;
  }

  wxDocument* Open(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                   std::unique_ptr<wxInputStream>& stream, int mode, int* result) override {
    wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
    if (!parent || !stream) return nullptr;
    std::unique_ptr<XmlModel> model;
    if (m_probed && m_probedKey == MarkupProbeKey(path, *stream)) model = std::move(m_probed);
    m_probed.reset();
    ForgetMarkupProbe();
    if (!model) {
      model = std::make_unique<XmlModel>();
      if (!model->Load(path, *stream)) return nullptr;
    }
    ViewerFileInfo info;
    const bool hasInfo = GetStreamInfo(*stream, info);
    auto* viewer = new XmlViewer(std::move(model));
    if (!viewer->Create(parent, -1)) {
      viewer->Destroy();
      return nullptr;
    }
    if (!LoadMarkupViewerDocument(viewer, path, stream, hasInfo ? &info : nullptr)) {
      viewer->Destroy();
      return nullptr;
    }
    ControllerDocument* document = viewer->GetControllerDocument();
    // A file of an archive or a remote folder has no disk file under its
    // path: a save asks where.
    if (folder && !folder->IsOnDisk()) document->SetDocumentSaved(false);
    const int placed = panes->ShowViewer(mode, viewer, 0);
    if (result) *result = placed;
    if (placed != VIEWER_RESULT_PLACED) {
      // The stream goes back to the caller; the document goes with the
      // viewer.
      stream.reset(dynamic_cast<wxInputStream*>(viewer->DetachData()));
      viewer->Destroy();
      return nullptr;
    }
    return document;
  }

 private:
  std::unique_ptr<XmlModel> m_probed;
  wxString m_probedKey;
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
