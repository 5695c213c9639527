/*
 * Supplies the shared half of a viewer: its common keys and its title, both resting on a walk up
 * the parents from GetWindow() to the hosting window. The title is composed anew from the current
 * document at each call.
 */
#include "core/viewerwindow.h"

#include <wx/docview.h>
#include <wx/mdi.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include "core/messages.h"
#include "helpers/docview.h"

void wxViewerWindow::AddAccelerators(wxAcceleratorArray& entries) {
  for (int id : {wxID_CLOSE, wxID_EXIT, wxID_PROPERTIES, wxID_ABOUT}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    // A key code of 0 means the id has no standard key, so no empty entry gets in.
    if (entry.GetKeyCode()) entries.Add(entry);
  }
  entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F10, wxID_CLOSE));
  entries.Add(wxAcceleratorEntry(wxACCEL_ALT, WXK_F4, wxID_EXIT));
  entries.Add(wxAcceleratorEntry(wxACCEL_CTRL, WXK_F4, wxID_CLOSE));
  entries.Add(
      wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F11, wxXmlResource::GetXRCID("view_fullscreen")));
  // With no host found the cast gives null, so Esc is added as well.
  const bool inChild = dynamic_cast<wxMDIChildFrame*>(GetHostWindow()) != nullptr;
  if (!inChild) entries.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CLOSE));
}

wxString wxViewerWindow::GetViewerTitle() const {
  const wxString type = m_document ? m_document->GetDocumentName() : wxString();
  return wxString::Format("%s - %s", type, GetMessageText(108));
}

wxString wxViewerWindow::GetCommonTitle() const {
  wxString title = m_document ? GetDocumentTitle(m_document, true) : wxString();
  bool readOnly = false;
  // A cross-cast: a null document, or one without this mix-in, gives null and counts as writable.
  if (auto* mode = dynamic_cast<wxReadonlyClass*>(m_document)) readOnly = mode->GetReadonly() == 1;
  // For example "notes - Text - Internal - Read only"; a writable document ends after "Internal".
  return wxString::Format("%s - %s%s%s", title, GetViewerTitle(), readOnly ? " - " : "",
                          readOnly ? GetMessageText(185) : wxString());
}

wxWindow* wxViewerWindow::GetHostWindow() {
  // A child frame of the multiple-document window is no top-level window
  // here, but it is the viewer's host.
  for (wxWindow* window = GetWindow(); window; window = window->GetParent())
    if (window->IsTopLevel() || dynamic_cast<wxMDIChildFrame*>(window)) return window;
  return nullptr;
}

void wxViewerWindow::UpdateTitle() {
  // Without a host the cast yields null and no title is set.
  if (auto* host = dynamic_cast<wxTopLevelWindow*>(GetHostWindow()))
    host->SetTitle(GetCommonTitle());
}
