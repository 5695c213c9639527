// What the start-up and exit steps share with the application object and
// the tests.
#pragma once

#include <wx/string.h>

struct wxVersionInfoEx;

// The test mode of the program: with the environment variable PVX_TEST_MODE
// set to 1, PVX_TEST_FAIL_STEP may name one start-up step to fail
// ("OnInit_XRC" or "&wxOrviskModule::OnInit_XRC"), PVX_TEST_REPORT=1 makes
// the program print its top-level windows at its first idle moment and end
// as at the end of a session (PVX_TEST_REPORT=stay: print and go on;
// PVX_TEST_REPORT=exit: print nothing and end, the start otherwise the
// user's own, start-up status window included, for timing it), and
// PVX_TEST_COMPANION names the companion library to load; PVX_TEST_TIMING
// prints each start-up step's time. Nothing of it is honoured otherwise.
bool IsStartupTestMode();

// The test mode that only ends the program at its first idle moment
// (PVX_TEST_REPORT=exit): everything else starts as for the user.
bool IsTimedStartupMode();

// Writes the mark into the exit trace file ("LogExit" on and a "LogPath"
// set), replacing what it held: the file holds the last mark reached.
void WriteExitTrace(const char* text);

// Every image handler of the toolkit except the animated-cursor reader.
void RegisterImageHandlers();

// The software name PNG files written by the program carry.
void SetPngSoftwareText(const wxString& text);
const wxString& GetPngSoftwareText();

// Entry 1 of the version list: the internal editor.
void FillEditorVersionEntry(wxVersionInfoEx& record);
