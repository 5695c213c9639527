// A pane of the program in a window of its own, as the pane benchmarks
// open folders in it: the pane's resources, the file systems, the module
// with default options, and the time of one opening to its first paint.
#pragma once

#include <string>

#include <wx/xrc/xmlres.h>

#include "bench/bench_util.h"
#include "bench/bench_wx.h"
#include "core/fsclasses.h"
#include "filesystem/vfs.h"
#include "panes/pane.h"
#include "panes/paneview.h"

namespace pvx_bench {

class BenchPane {
 public:
  // After start_toolkit. False (printed) when the pane cannot be made.
  bool Create() {
    wxXmlResource::Get()->InitAllHandlers();
    RegisterPaneXmlHandlers();
    if (!wxXmlResource::Get()->Load(PVX_SOURCE_DIR "/resources/xrc/pane.xrc")) {
      fprintf(stderr, "the pane's resources did not load\n");
      return false;
    }
    context_ = vfs_context_create(nullptr);
    SetFileSystemContext(context_);
    module_ = start_module();
    frame_ = new_frame(wxSize(900, 700));
    pane_ = CreatePaneFromXrc(frame_);
    if (!pane_) {
      fprintf(stderr, "no pane\n");
      return false;
    }
    view_ = new PaneView;
    view_->SetDocument(new PaneDoc);
    pane_->Init(nullptr, "Left", view_);
    show_filled(frame_, pane_);
    return true;
  }

  ~BenchPane() {
    if (frame_) {
      frame_->Destroy();
      wxTheApp->ProcessPendingEvents();
    }
    delete view_;
    delete module_;
    SetFileSystemContext(nullptr);
    if (context_) vfs_context_destroy(&context_);
  }

  CPane* pane() const { return pane_; }

  // The pane's work for one opening of the folder: read and sort, then
  // paint the view. Milliseconds; negative when the folder did not open.
  double Open(const std::string& folder) {
    const double t0 = now_ms();
    if (!pane_->SetDirectoryPath(wxString::FromUTF8(folder), nullptr)) return -1;
    wxWindow* view = pane_->GetViewWindow();
    view->Refresh();
    view->Update();
    return now_ms() - t0;
  }

 private:
  vfs_context* context_ = nullptr;
  wxOrviskModule* module_ = nullptr;
  wxFrame* frame_ = nullptr;
  CPane* pane_ = nullptr;
  PaneView* view_ = nullptr;
};

}  // namespace pvx_bench
