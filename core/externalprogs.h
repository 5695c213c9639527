// Starting things outside the program: programs with typed parameters, the
// five external tools, addresses and files through the desktop's
// applications, the terminal, the desktop's own tools, file operations with
// the trash, the settings export, and the lock, power and log-off actions.
//
// Nothing here hands text to a shell. A program starts from an argument
// vector; typed parameters are split into words the way a shell splits them
// but never expanded; file names go into a tool's parameter template after
// it is split into words, so a name can never add a word or a command.
#pragma once

#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

struct ToolEntry;
class wxWindow;

// The common launcher. A program file (with the execute permission, or a
// bare name found in PATH) starts with the parameters split into words, in
// the folder (none: the current one). A file that is not a program opens with
// its default application, without the parameters. Runs under a busy cursor
// with logging suppressed; false when nothing started.
bool RunProgram(wxWindow* window, const wxString& program, const wxString* parameters,
                const wxString* folder);

// The tool's parameter template split into words, then "%1" and "%2" in
// each word replaced by the files and the word quoted whole: a file is
// always exactly its part of one word, inside quotes of the template or not.
// A word that was only the placeholder of a missing file is left out; a
// template without placeholders is returned unchanged.
wxString FillToolParameters(const wxString& pattern, const wxString* first, const wxString* second);
// Runs the tool's program with the filled template in the current folder.
bool RunExternalTool(wxWindow* window, const ToolEntry& tool, const wxString* first,
                     const wxString* second);
// The program a tool uses when its entry names none: 0 file search, 1 text
// editor, 2 hex editor, 3 file compare, 4 image viewer; empty when this
// system has none (or for another kind).
wxString GetDefaultToolPath(int kind);

// Opens the address in the default browser (stock text 20 in the status).
bool LaunchUrl(const wxString& address);
// Opens the file (full path) or address with its default application.
bool OpenWithShell(const wxString& fileName);
// The file's properties, through the program's own properties dialog once
// one is installed (CFileOpServices::ShowProperties); false while there is
// none.
bool ShellExecuteFile(wxWindow* window, const wxString& fileName, const wxString& parameters);
// Lets the user choose one of the applications that declare the file's type
// and opens the file with it. With showErrors, a file no application takes
// or a failed start is reported in a message box. With everyApplication the
// desktop's other applications follow the type's own (by name), so that a
// file of a type nothing declares can still be opened with a program the
// user picks.
bool ShowOpenWithDialog(wxWindow* window, const wxString& fileName, const wxString& parameters,
                        bool showErrors, bool everyApplication = false);
// A terminal with the title, started in the folder.
bool StartCommandInterpreter(const wxString& title, const wxString& folder);

// Well-known programs: 0 text editor, 1 word processor, 2 web browser, 3 mail
// client, 4 registry editor (none here), 5 task manager; empty when not found.
wxString GetWellKnownProgramPath(int kind);
// Starts the well-known program of that kind (the mail client falls back on
// the program that opens mail files). When it does not start and messageId
// is not 0, that message is shown in an error box titled with the
// application's name.
bool RunWellKnownProgram(int index, int messageId);
// Floppy disk copy has no counterpart here: always false.
bool RunDiskCopy(wxWindow* window);
// Starts the configured default search tool in the folder.
bool ShellSearchInFolder(wxWindow* window, const wxString& folder);
bool RunSystemInformation(wxWindow* window);

// File operations through the desktop's file layer: kind 2 copies and 3
// moves the names into the target folder, 4 moves them to the trash, 5
// renames the single name to the target. Nothing is overwritten, links are
// copied as links. Any other kind does nothing and fails.
enum {
  SHELL_OP_COPY = 2,
  SHELL_OP_MOVE = 3,
  SHELL_OP_DELETE = 4,
  SHELL_OP_RENAME = 5,
};
bool ShellFileOperation(wxWindow* window, int kind, const wxArrayString& names,
                        const wxString& target);

// Writes the settings of the vendor's application, as kept by the store that
// stands in for the registry, to the target file. Vendor and application must
// be plain names (no separator, not "." or "..").
bool ExportRegistryBranch(const wxString& target, const wxString& vendor,
                          const wxString& application);

// The stop menu: 0 lock, 1 hibernate, 2 screen saver, 3 restart, 4 power off,
// 5 log off. Lock, hibernate, restart and power off are requests to the
// login manager; the login manager decides (and honours what blocks it).
enum {
  STOP_LOCK = 0,
  STOP_STANDBY = 1,
  STOP_SAVER = 2,
  STOP_BOOT = 3,
  STOP_POWER = 4,
  STOP_LOGOFF = 5,
};
bool RunStopAction(int kind);
bool IsStopActionAvailable(int kind);

// One request to the login manager (object path, interface, method; the
// interactive flag is passed to the methods that take one).
struct LoginRequest {
  wxString path;
  wxString interface;
  wxString method;
  bool withInteractive = false;
};
// The stop actions' transport; an empty function restores the system bus.
// Tests install a recorder.
typedef std::function<bool(const LoginRequest& request)> LoginRequestSender;
void SetLoginRequestSender(LoginRequestSender sender);
// The request a stop action sends; false for the actions that send none.
bool GetStopActionRequest(int kind, LoginRequest& request);
