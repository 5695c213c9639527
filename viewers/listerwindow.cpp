#include "viewers/listerwindow.h"

#include <wx/menu.h>
#include <wx/nativewin.h>

#include "archive/wlx_plugin.h"
#include "core/messages.h"
#include "helpers/shortcutmenu.h"
#include "platform/lister_host.h"
#include "viewers/viewerdocs.h"

ListerWindow::~ListerWindow() {
  ReleaseViewerDocument(this);
  wlx_close_window(&m_lister);
}

bool ListerWindow::Create(wxWindow* parent, int id) {
  if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE,
                        "panel"))
    return false;
  auto* widget = static_cast<GtkWidget*>(lister_container_create());
  m_container = new wxNativeWindow(this, wxID_ANY, widget);
  // The container is new and floating: the reference the wrapper takes is
  // the one its destruction gives back, so it goes with this window as any
  // child does (no Disown, which would give one back twice).
  if (!m_container->GetHandle()) return false;
  if (!CreateViewerDocument(this, CLASSINFO(ListerDocument), parent)) return false;
  Bind(wxEVT_SIZE, &ListerWindow::OnSize, this);
  return true;
}

bool ListerWindow::AttachLister(wlx_window* lister, const wxString& path,
                                const ViewerFileInfo* info) {
  if (!lister || m_lister) return false;
  m_lister = lister;
  if (info) m_fileInfo = *info;
  SetViewerDocumentPath(GetDocument(), path);
  return true;
}

void* ListerWindow::GetContainerWidget() const {
  return m_container ? m_container->GetHandle() : nullptr;
}

int ListerWindow::CreateKeyBar() {
  if (!m_lister) return 0;
  // Placed: the plug-in's window moves out of the host window into the
  // container, sized to it, and takes the keys when it can.
  m_container->SetSize(GetClientSize());
  wlx_show_window(m_lister, true, GetContainerWidget());
  FitLister();
  SetFocus();
  CallAfter([this] { wlx_focus_window(m_lister); });
  return 1;
}

wxMenuBar* ListerWindow::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  return LoadMenuBarWithAccelerators("listerview", entries);
}

wxString ListerWindow::GetViewerTitle() const {
  const wxString name = m_lister ? wxString(wlx_plugin_name(m_lister->plugin)) : wxString();
  return wxString::Format("%s - %s", name, GetMessageText(108));
}

void ListerWindow::OnSize(wxSizeEvent& event) {
  if (m_container) m_container->SetSize(GetClientSize());
  FitLister();
  event.Skip();
}

void ListerWindow::FitLister() {
  const wxSize size = GetClientSize();
  if (m_lister && !m_lister->in_host) wlx_move_window(m_lister, size.x, size.y);
}
