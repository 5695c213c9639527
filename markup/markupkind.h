// The markup viewers' entry for the viewer router, shared by their kinds:
// whether the kind shows a file (from the one probe of its bytes), and the
// viewer it opens, placed in the two-pane part.
#pragma once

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
#include "markup/controllerdoc.h"
#include "markup/markupprobe.h"
#include "markup/markupviewer.h"

inline bool MarkupViewerEnabled(int which) {
  COptions* options = GetOptions();
  return !options || options->viewerEnable[which] != 0;
}

inline bool MarkupStreamFileInfo(wxInputStream& stream, ViewerFileInfo& info) {
  auto* z = dynamic_cast<wxInputStreamZ*>(&stream);
  if (!z) return false;
  info.name = z->name;
  info.size = z->GetLength() > 0 ? z->GetLength() : 0;
  info.created = z->created;
  info.accessed = z->accessed;
  info.written = z->modified;
  return true;
}

// One markup kind over its viewer and model: the probe reads the file's
// bytes once (shared by the markup kinds) and the model made from them is
// kept for the viewer that then opens the same file.
template <class Viewer, class Model>
class CMarkupKind : public CViewerKind {
 public:
  CMarkupKind(int message, int option, bool editable)
      : m_message(message), m_option(option), m_editable(editable) {}

  wxString GetName() const override { return GetMessageText(m_message); }

  bool CanShow(const wxString& path, wxInputStream& stream, int mode) override {
    m_probed.reset();
    if (!MarkupViewerEnabled(m_option) || (mode == VIEWER_MODE_EDIT && !m_editable)) return false;
    MarkupProbe* probe = GetMarkupProbe(path, stream);
    if (!probe || !probe->isText) return false;
    auto model = std::make_unique<Model>();
    if (!ModelFromProbe(path, *probe, *model)) return false;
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
    const bool hasInfo = MarkupStreamFileInfo(*stream, info);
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

 protected:
  // Makes the model from the probe of a text file; false: not this kind's.
  virtual bool ModelFromProbe(const wxString& path, MarkupProbe& probe, Model& model) = 0;

 private:
  int m_message;
  int m_option;
  bool m_editable;
  std::unique_ptr<Model> m_probed;
  wxString m_probedKey;
};
