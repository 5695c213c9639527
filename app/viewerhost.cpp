// The viewer router's host in a frame of the multiple-document window that
// has no panes: File > Open, a recent file or a file of the command line
// opens there when no two-pane child is active.
#include <wx/app.h>
#include <wx/sizer.h>

#include "app/mdiframe.h"
#include "core/viewerwindow.h"
#include "helpers/docview.h"

namespace {
// The router's placement that leaves the document's read-only mode alone.
const int kReadOnlyKeep = 2;
}  // namespace

ViewerMDIChildFrame* ViewerMDIChildFrame::FromHost(CTwoPaneHost* host) {
  auto* own = dynamic_cast<Host*>(host);
  return own ? own->m_frame : nullptr;
}

void ViewerMDIChildFrame::Host::Notify(int, long, long) {}

wxFrame* ViewerMDIChildFrame::Host::GetMenuOwner() const {
  wxFrame* parent = m_frame->GetMDIParentFrame();
  return parent ? parent : m_frame;
}

bool ViewerMDIChildFrame::Host::HasViewer() const { return m_frame->m_document != nullptr; }

int ViewerMDIChildFrame::Host::IndexOfPane(const wxWindow*) const { return -1; }

void ViewerMDIChildFrame::Host::EnableAccelerators(bool) {}

const wxArrayString& ViewerMDIChildFrame::Host::GetDriveRoots() const {
  static const wxArrayString none;
  return none;
}

void ViewerMDIChildFrame::Host::SetPaneTitle(const wxString& title) { m_frame->SetTitle(title); }

CFilePane* ViewerMDIChildFrame::Host::GetActiveFilePane() const { return nullptr; }

wxDocument* ViewerMDIChildFrame::Host::GetActivePaneDocument() const { return nullptr; }

int ViewerMDIChildFrame::Host::ShowViewer(int readOnlyMode, wxViewerWindow* viewer, int) {
  if (!viewer || m_frame->m_document) return 0;
  const int ready = viewer->CreateKeyBar();
  if (ready != 1) return ready;
  m_frame->SetViewer(viewer);
  if (readOnlyMode != kReadOnlyKeep) {
    if (auto* document = dynamic_cast<wxReadonlyClass*>(viewer->GetDocument()))
      if (document->GetReadonly() != readOnlyMode) document->SetReadonly(readOnlyMode);
  }
  viewer->UpdateTitle();
  m_frame->Layout();
  m_frame->Show();
  m_frame->Activate();
  return 1;
}

wxWindow* ViewerMDIChildFrame::Host::GetViewerParent() const { return m_frame; }
