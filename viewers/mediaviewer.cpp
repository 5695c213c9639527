/*
 * Plays a media file in a viewer window whose document holds the file's path and its input stream.
 * Opening a file probes the stream for a media type first, and only a recognised one goes on to
 * the player, the document and the title path. The document is made in Create, so loading fails
 * before that. Menu commands and their enabled states are handled here or skipped on to the next
 * handler.
 */
#include "viewers/mediaviewer.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "core/accelerators.h"
#include "core/coreutils.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "helpers/shortcutmenu.h"
#include "viewers/viewerproperties.h"
#include "widgets/media.h"

wxIMPLEMENT_DYNAMIC_CLASS(MediaDocument, ViewerDocument);
wxIMPLEMENT_DYNAMIC_CLASS(MediaView, ViewerView);

MediaWindow::~MediaWindow() { ReleaseViewerDocument(this); }

bool MediaWindow::Create(wxWindow* parent, int id) {
  if (!wxMediaWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS,
                             "mymedia"))
    return false;
  // The document comes before the handlers are bound; without one, creation fails and nothing is
  // bound.
  if (!CreateViewerDocument(this, CLASSINFO(MediaDocument), parent)) return false;
  Bind(wxEVT_MENU, &MediaWindow::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &MediaWindow::OnUpdate, this);
  Bind(PVX_EVT_MEDIA_LOAD_FAILED, &MediaWindow::OnLoadFailed, this);
  return true;
}

MediaDocument* MediaWindow::GetMediaDocument() const {
  return dynamic_cast<MediaDocument*>(GetDocument());
}

// The player must open the path before the stream is handed to the document. On a false return the
// caller's stream, the file info and the document's path are therefore unchanged.
bool MediaWindow::LoadMedia(const wxString& path, std::unique_ptr<wxInputStream>& stream,
                            const ViewerFileInfo* info, const wxMedia* media) {
  MediaDocument* document = GetMediaDocument();
  if (!document || !Open(wxFileName(path), media)) return false;
  document->SetStream(std::move(stream));
  if (info) m_fileInfo = *info;
  SetViewerDocumentPath(document, path);
  return true;
}

bool MediaWindow::OpenFile(wxWindow* parent, const wxString& fileName) {
  return OpenViewerDiskFile(this, parent ? parent : this, fileName, CLASSINFO(MediaDocument),
                            [this](const wxString& path, std::unique_ptr<wxInputStream>& stream,
                                   const ViewerFileInfo* info) {
                              const COptions* options = GetOptions();
                              std::unique_ptr<wxMedia> media = ProbeMediaFile(
                                  stream.get(), path, options ? options->mediaTypes : wxString());
                              // An unrecognised file gives a null probe result, which stops here
                              // with false before the player is touched. The result belongs to
                              // this lambda, so the raw pointer is good only during the LoadMedia
                              // call.
                              return media && LoadMedia(path, stream, info, media.get());
                            });
}

// Adds no bar: it shows the window, has the parent lay it out and then takes the focus, in that
// order because a hidden window cannot take the keys.
int MediaWindow::CreateKeyBar() {
  Show();
  if (GetParent()) GetParent()->Layout();
  SetFocus();
  return 1;
}

wxMenuBar* MediaWindow::CreateMenuBar(int) {
  wxAcceleratorArray entries;
  AddAccelerators(entries);
  return LoadMenuBarWithAccelerators("mediaview", entries);
}

void MediaWindow::AddAccelerators(wxAcceleratorArray& entries) {
  wxViewerWindow::AddAccelerators(entries);
  for (int id : {wxID_OPEN, wxID_HELP}) {
    const wxAcceleratorEntry entry = StandardAcceleratorFor(id);
    // An id without a standard key has key code 0 and is left out, so no empty shortcut gets into
    // the table.
    if (entry.GetKeyCode()) entries.Add(entry);
  }
}

wxObject* MediaWindow::GetData() {
  MediaDocument* document = GetMediaDocument();
  return document ? document->GetStream() : nullptr;
}

// Unlike GetData, which leaves the stream with the document, this takes it out; both give null
// when there is no document.
wxObject* MediaWindow::DetachData() {
  MediaDocument* document = GetMediaDocument();
  return document ? document->DetachStream() : nullptr;
}

void MediaWindow::OnCommand(wxCommandEvent& event) {
  if (event.GetId() == wxID_PROPERTIES)
    ShowViewerProperties(this, this, wxArrayString());
  else
    event.Skip();
}

void MediaWindow::OnUpdate(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  // Nothing to copy, replace or print of a sound; there is no key bar.
  if (id == wxID_COPY || id == wxID_REPLACE || id == wxID_PRINT || id == wxID_PREVIEW ||
      id == XRCID("toolbar"))
    event.Enable(false);
  else
    event.Skip();
}

void MediaWindow::OnLoadFailed(wxCommandEvent& event) {
  // Nothing would play and nothing would say why.
  wxMessageBox(wxString::Format(_("The media player cannot play \"%s\"."), event.GetString()),
               GetAppName(), wxOK | wxICON_ERROR, this);
}
