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
#include "markup/markupprobe.h"
#include "markup/xrcviewer.h"

namespace {

bool PageViewerEnabled(int which) {
  COptions* options = GetOptions();
  return !options || options->viewerEnable[which] != 0;
}

bool StreamFileInfo(wxInputStream& stream, ViewerFileInfo& info) {
  auto* z = dynamic_cast<wxInputStreamZ*>(&stream);
  if (!z) return false;
  info.name = z->name;
  info.size = z->GetLength() > 0 ? z->GetLength() : 0;
  info.created = z->created;
  info.accessed = z->accessed;
  info.written = z->modified;
  return true;
}

// One kind over its viewer and model: the probe reads the file's bytes once
// (shared with the other markup kinds) and keeps the model it made for the
// viewer that then opens the same file.
template <class Viewer, class Model>
class CPageKind : public CViewerKind {
 public:
  CPageKind(int message, int option, bool editable)
      : m_message(message), m_option(option), m_editable(editable) {}

  wxString GetName() const override { return GetMessageText(m_message); }

  bool CanShow(const wxString& path, wxInputStream& stream, int mode) override {
    m_probed.reset();
    if (!PageViewerEnabled(m_option) || (mode == VIEWER_MODE_EDIT && !m_editable)) return false;
    MarkupProbe* probe = GetMarkupProbe(path, stream);
    if (!probe || !probe->isText || !probe->read) return false;
    auto model = std::make_unique<Model>();
    const std::string bytes(static_cast<const char*>(probe->bytes.GetData()),
                            probe->bytes.GetDataLen());
    if (!model->SetFromBytes(path, bytes)) return false;
    m_probed = std::move(model);
    m_probedKey = probe->key;
    return true;
  }

  wxDocument* Open(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                   std::unique_ptr<wxInputStream>& stream, int mode, int* result) override {
    wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
    if (!parent || !stream) return nullptr;
    std::unique_ptr<Model> model;
    if (m_probed && m_probedKey == MarkupProbeKey(path, *stream)) model = std::move(m_probed);
    m_probed.reset();
    ForgetMarkupProbe();
    if (!model) {
      model = std::make_unique<Model>();
      if (!model->Load(path, *stream)) return nullptr;
    }
    ViewerFileInfo info;
    const bool hasInfo = StreamFileInfo(*stream, info);
    auto* viewer = new Viewer(std::move(model));
    if (!viewer->Create(parent, -1) ||
        !LoadMarkupViewerDocument(viewer, path, stream, hasInfo ? &info : nullptr)) {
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
      stream.reset(dynamic_cast<wxInputStream*>(viewer->DetachData()));
      viewer->Destroy();
      return nullptr;
    }
    return document;
  }

 private:
  int m_message;
  int m_option;
  bool m_editable;
  std::unique_ptr<Model> m_probed;
  wxString m_probedKey;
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
