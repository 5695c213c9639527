// The part both main frames share (the multiple-document frame and the
// single-window frame): the program's icon, the saved window placement, the
// status bar and its saved visibility, the two Ctrl hot keys that work on any
// keyboard layout, the reactions to desktop changes (settings, clock,
// drives), the frame's main accelerator entries and the embedded frame
// command handler. It is no window itself; it points at the frame it belongs
// to.
#pragma once
#include <memory>
#include <wx/string.h>
#include "app/framecmds.h"
#include "helpers/keys.h"

class CStatusBar;
class wxFrame;
class wxKeyEvent;
class wxStatusBar;
class wxUpdateUIEvent;

// Name of the stored window placement of the main frames.
extern const wxChar* const MAIN_FRAME_PLACEMENT_NAME;  // "Vantrel"

class COrviskFrame {
 public:
  // One layout-independent Ctrl hot key: the character typed and the
  // command posted to the frame.
  struct HotKey {
    int character;
    int commandId;
  };

  explicit COrviskFrame(wxFrame* frame);
  virtual ~COrviskFrame();

  // Starts the program again as a separate process (the multiple-document
  // frame makes a new child instead).
  virtual void NewWindow();

  // Set-up once the frame window exists: icon, hot key, placement, status
  // bar, saved status-bar visibility.
  void Init();
  void LoadState();
  void SaveState();
  void SavePlacement();
  // Called by the frame's Show before the toolkit's: saves the placement
  // when a shown, non-minimised frame is hidden.
  void OnBeforeShow(bool show);
  void RegisterHotKey();
  void ApplyStatusBarOptions();
  void UpdateStatusBar(wxUpdateUIEvent& event);
  // Notification 125 (options changed): the stay-on-top style.
  void OnOptionsChanged(int code);

  // A Ctrl key that types a hot-key character posts the pair's command to
  // the frame; true when it did.
  bool TranslateHotKeys(const wxKeyEvent& event);
  // The desktop's settings changed (colours, fonts, environment).
  void OnSettingChange();
  // The system clock was set.
  void OnTimeChange();

  wxFrame* GetFrame() const { return m_frame; }
  COrviskMenuHandler_Frame& GetMenuHandler() { return m_menuHandler; }
  wxAcceleratorArray& GetAccelerators() { return m_accelerators; }
  const wxAcceleratorArray& GetAccelerators() const { return m_accelerators; }
  const HotKey& GetHotKey(int index) const { return m_hotKeys[index]; }

 protected:
  void InitHotKeys();
  // The frame's status bar (made by Init), null before.
  wxStatusBar* FrameStatusBar() const;

  HotKey m_hotKeys[2];
  wxFrame* m_frame;
  COrviskMenuHandler_Frame m_menuHandler;
  wxAcceleratorArray m_accelerators;

 private:
  struct Watchers;
  std::unique_ptr<Watchers> m_watchers;
  wxDECLARE_NO_COPY_CLASS(COrviskFrame);
};
