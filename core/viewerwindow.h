// What the main window needs of an internal viewer: the interface that every
// viewer window mixes in beside its toolkit window class. The frames, the
// viewer panel and the viewer child frame drive a viewer only through it.
#pragma once
#include <wx/icon.h>
#include <wx/longlong.h>
#include <wx/string.h>

#include "helpers/keys.h"
#include "helpers/stdpaths.h"

class wxDocument;
class wxMenuBar;
class wxObject;
class wxToolBarBase;
class wxWindow;

class wxViewerWindow {
 public:
  virtual ~wxViewerWindow() {}

  // Creates the toolkit window, its controls and the viewer's empty
  // document; the router passes the id -1.
  virtual bool Create(wxWindow* /*parent*/, int /*id*/) { return false; }
  // Appends the viewer's keys. The common ones: close (F10, Ctrl+F4 and,
  // outside a child frame, Esc), exit (Alt+F4), properties, about and full
  // screen (F11). The frame showing the viewer uses them in place of its own.
  virtual void AddAccelerators(wxAcceleratorArray& entries);
  // The viewer part of the title: "<document type> - Internal".
  virtual wxString GetViewerTitle() const;

  // Completes the viewer once it is placed; 1 means ready, any other value
  // makes the placer give up.
  virtual int CreateKeyBar() = 0;
  // The viewer's own menu bar (a new object the caller owns).
  virtual wxMenuBar* CreateMenuBar(int flags) = 0;
  // The window the placer adds to the viewer panel; null adds nothing.
  virtual wxWindow* GetWindow() = 0;
  virtual wxWindow* GetToolBar() { return nullptr; }
  // Refreshes the title of the window that shows the viewer: "<document
  // title>[*] - <viewer title>[ - Read only]".
  virtual void UpdateTitle();
  virtual void SetDocument(wxDocument* document) { m_document = document; }
  // The data the document still holds (as a rule the open stream), or null.
  virtual wxObject* GetData() { return nullptr; }
  // Hands that data over and forgets it.
  virtual wxObject* DetachData() { return nullptr; }
  // Opens another file in the same viewer; an empty name asks with a file
  // dialog. True when opened.
  virtual bool OpenFile(wxWindow* parent, const wxString& fileName) = 0;
  // The copy of the menu bar the frame shows for this viewer.
  virtual void SetMenuBarCopy(wxMenuBar* menuBar) { m_menuBar = menuBar; }
  virtual void AttachHistoryMenu(wxMenuBar*) {}
  virtual void DetachHistoryMenu() {}

  // The title UpdateTitle sets.
  wxString GetCommonTitle() const;
  // The toolkit window's top-level parent, whose title UpdateTitle sets.
  wxWindow* GetHostWindow();
  void SetFileInfo(const ViewerFileInfo& info) { m_fileInfo = info; }

  wxDocument* GetDocument() const { return m_document; }
  const wxIcon& GetViewerIcon() const { return m_viewerIcon; }
  const ViewerFileInfo& GetFileInfo() const { return m_fileInfo; }
  wxMenuBar* GetMenuBarCopy() const { return m_menuBar; }

 protected:
  wxIcon m_viewerIcon;
  ViewerFileInfo m_fileInfo;
  wxDocument* m_document = nullptr;
  wxMenuBar* m_menuBar = nullptr;
};
