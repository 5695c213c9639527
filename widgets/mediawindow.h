// The media player window: the toolkit's media control (GStreamer here)
// with its step and volume controls. Setting a file restarts the cycle:
// the file is loaded at the next idle time and plays as soon as the control
// reports it loaded. Hiding the window stops the sound.
#pragma once

#include <wx/filename.h>
#include <wx/mediactrl.h>
#include <wx/timer.h>

class wxMedia;

// Sent to the window (and its parents) when the player cannot load the file.
wxDECLARE_EVENT(PVX_EVT_MEDIA_LOAD_FAILED, wxCommandEvent);

class wxMediaWindow : public wxMediaCtrl {
 public:
  // LOAD_FAILED: the control refused the file, stopped before loading it,
  // had not loaded it after kLoadWaitMs, or knew no length of it
  // kPlayCheckMs after playing started.
  enum LoadState { FILE_SET = 0, LOAD_ASKED = 1, LOADED = 2, PLAYING = 3, LOAD_FAILED = 4 };
  static const int kLoadWaitMs = 20000;
  static const int kPlayCheckMs = 3000;

  wxMediaWindow();
  ~wxMediaWindow() override;
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "mymedia");

  void SetFile(const wxFileName& file);
  // False for an empty name; the probe's file when one is given.
  bool Open(const wxFileName& file, const wxMedia* media = nullptr);
  // The quick view's player: it shows what the other pane's cursor is on,
  // and must leave the keyboard with that pane.
  void SetTakesFocus(bool takes) { m_takesFocus = takes; }

  const wxFileName& GetFile() const { return m_file; }
  LoadState GetLoadState() const { return m_state; }
  bool WasLoadedOk() const { return m_loadedOk; }

  bool Show(bool show = true) override;
  bool Destroy() override;

 private:
  void OnIdle(wxIdleEvent& event);
  void OnLoaded(wxMediaEvent& event);
  void OnStopped(wxMediaEvent& event);
  void OnWaitOver(wxTimerEvent& event);
  void Fail();
  void OnEraseBackground(wxEraseEvent&) {}

  wxFileName m_file;
  LoadState m_state = FILE_SET;
  bool m_loadedOk = false;
  bool m_takesFocus = true;
  wxTimer m_wait;
};
