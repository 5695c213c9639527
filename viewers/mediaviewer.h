// The media viewer: sound, video or a moving GIF in the player window the
// quick view uses too; it plays as soon as the player has loaded the file.
// A file the player cannot load is said so in the window, not left silent.
#pragma once

#include <memory>

#include "core/viewerwindow.h"
#include "viewers/viewerdocs.h"
#include "widgets/mediawindow.h"

class wxInputStream;
class wxMedia;

class MediaDocument : public ViewerDocument {
 public:
  void SetStream(std::unique_ptr<wxInputStream> stream) { m_stream = std::move(stream); }
  wxInputStream* GetStream() const { return m_stream.get(); }
  wxInputStream* DetachStream() { return m_stream.release(); }

 private:
  std::unique_ptr<wxInputStream> m_stream;
  wxDECLARE_DYNAMIC_CLASS(MediaDocument);
};

class MediaView : public ViewerView {
  wxDECLARE_DYNAMIC_CLASS(MediaView);
};

class MediaWindow : public wxMediaWindow, public wxViewerWindow {
 public:
  ~MediaWindow() override;

  bool Create(wxWindow* parent, int id) override;
  // The file the probe accepted; false for an empty name.
  bool LoadMedia(const wxString& path, std::unique_ptr<wxInputStream>& stream,
                 const ViewerFileInfo* info, const wxMedia* media);

  int CreateKeyBar() override;
  wxMenuBar* CreateMenuBar(int flags) override;
  wxWindow* GetWindow() override { return this; }
  void AddAccelerators(wxAcceleratorArray& entries) override;
  wxObject* GetData() override;
  wxObject* DetachData() override;
  bool OpenFile(wxWindow* parent, const wxString& fileName) override;

 private:
  MediaDocument* GetMediaDocument() const;
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);
  void OnLoadFailed(wxCommandEvent& event);
};
