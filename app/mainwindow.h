// The main window's side of the module (CMainWindowServices of
// core/services.h): the main frames, the tray icon and the two-pane part the
// user works in.
#pragma once

class CMDIFrame;
class COrviskFrame;
class CSDIFrame;

// Installs the main window's services; the subsystem table does it once
// before start-up, tests that make frames do it themselves.
void RegisterMainWindow();

// The frames, made from their XRC resources; null when that failed.
CSDIFrame* CreateSDIFrame();
CMDIFrame* CreateMDIFrame();
// The frame part of the main frame; null while there is none.
COrviskFrame* GetMainFramePart();
