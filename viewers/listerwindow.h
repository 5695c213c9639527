// The lister plug-in viewer: a file shown by a lister plug-in in a window of
// the plug-in's own (a GTK widget), moved out of the plug-ins' hidden host
// window into a container inside the viewer. The plug-in's window, and the
// disk copy of a file that lies inside an archive, live as long as the
// viewer: the plug-in may read the file again at any time.
#pragma once

#include <wx/window.h>

#include "core/viewerwindow.h"

class wxNativeWindow;
struct wlx_window;

class ListerWindow : public wxWindow, public wxViewerWindow {
 public:
  // Closes the plug-in's window (and with it the copy) before the container
  // it lives in goes.
  ~ListerWindow() override;

  bool Create(wxWindow* parent, int id) override;
  // Takes the plug-in's window over; it is closed with this viewer.
  bool AttachLister(wlx_window* lister, const wxString& path, const ViewerFileInfo* info);

  // The function-key bar under the plug-in's window, and the text
  // viewer's colours and font on the viewer around it.
  int CreateKeyBar() override;
  wxMenuBar* CreateMenuBar(int flags) override;
  wxWindow* GetWindow() override { return this; }
  wxWindow* GetToolBar() override { return m_keyBar; }
  // "<plug-in file name> - External".
  wxString GetViewerTitle() const override;
  // Another file goes to the viewer chosen for it, not to this plug-in.
  bool OpenFile(wxWindow*, const wxString&) override { return false; }

  wlx_window* GetLister() const { return m_lister; }
  // The container the plug-in's window was moved into.
  void* GetContainerWidget() const;

 private:
  void OnSize(wxSizeEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);
  void FitLister();

  wlx_window* m_lister = nullptr;
  wxNativeWindow* m_container = nullptr;
  wxWindow* m_keyBar = nullptr;
  bool m_fitPending = false;
};
