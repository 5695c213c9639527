#include "viewers/listerwindow.h"

#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/nativewin.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "archive/wlx_plugin.h"
#include "core/appdrawing.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "helpers/keys.h"
#include "helpers/shortcutmenu.h"
#include "platform/lister_host.h"
#include "viewers/viewerdocs.h"
#include "viewers/viewerkeybar.h"

ListerWindow::~ListerWindow() {
  ReleaseViewerDocument(this);
  wlx_close_window(&m_lister);
  // The bar lives in the parent's sizer beside this window.
  if (m_keyBar) m_keyBar->Destroy();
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
  // The viewer's keys work while the plug-in's widget has the focus: its
  // keys go up to this window when the widget does not take them.
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  SetAcceleratorEntries(this, entries);
  Bind(wxEVT_SIZE, &ListerWindow::OnSize, this);
  Bind(wxEVT_MENU, &ListerWindow::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &ListerWindow::OnUpdate, this);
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
  wxSizer* sizer = GetContainingSizer();
  if (!m_keyBar && sizer && GetParent()) {
    const int ids[12] = {wxID_HELP,
                         XRCID("disable0"),
                         XRCID("disable1"),
                         wxID_REPLACE,
                         XRCID("disable2"),
                         XRCID("disable3"),
                         wxID_FIND,
                         XRCID("goto"),
                         XRCID("disable4"),
                         wxID_CLOSE,
                         XRCID("view_fullscreen"),
                         XRCID("disable5")};
    wxAcceleratorArray entries;
    AddAccelerators(entries);
    m_keyBar = CreateViewerKeyBar(GetParent(), this, GetMessageText(25), ids, entries);
    sizer->Add(m_keyBar, 0, wxEXPAND);
    GetParent()->Layout();
  }
  // The text viewer's colours around the plug-in's window, which keeps its
  // own.
  if (const COptions* options = GetOptions())
    ApplyColorsAndFont(this, options->editorColours, options->editorDefaultColours,
                       options->fonts[FONT_EDITOR], false);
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
  return wxString::Format("%s - %s", name, GetMessageText(109));
}

void ListerWindow::OnSize(wxSizeEvent& event) {
  if (m_container) m_container->SetSize(GetClientSize());
  FitLister();
  // The size comes while GTK allocates the window, which takes no new size
  // of a child then: the container and the plug-in's window are sized
  // again after.
  if (!m_fitPending) {
    m_fitPending = true;
    CallAfter([this] {
      m_fitPending = false;
      if (m_container) m_container->SetSize(GetClientSize());
      lister_widget_relayout(GetContainerWidget());
      FitLister();
    });
  }
  event.Skip();
}

void ListerWindow::FitLister() {
  const wxSize size = GetClientSize();
  if (m_lister && !m_lister->in_host) wlx_move_window(m_lister, size.x, size.y);
}

void ListerWindow::OnCommand(wxCommandEvent& event) {
  if (event.GetId() != XRCID("toolbar")) {
    event.Skip();
    return;
  }
  if (!m_keyBar) return;
  m_keyBar->Show(!m_keyBar->IsShown());
  if (GetParent()) GetParent()->Layout();
}

void ListerWindow::OnUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  if (id == XRCID("toolbar")) {
    event.Enable(m_keyBar != nullptr);
    event.Check(m_keyBar && m_keyBar->IsShown());
  } else if (id == wxID_FIND || id == wxID_REPLACE || id == XRCID("goto")) {
    // The plug-in's window is the plug-in's own: nothing here searches it.
    event.Enable(false);
  } else {
    event.Skip();
  }
}
