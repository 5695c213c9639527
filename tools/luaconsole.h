// The Lua console (Tools > Lua Console in a New Window): a line console
// (tools/terminal.h) over a Lua state of its own with the standard and the
// calculator libraries (formats/luasession.h), Lua's print written into the
// window. A line runs when Enter takes it; a pasted text is typed in as
// input, several lines as one input that Enter runs as one chunk, so that
// nothing from the clipboard runs before the user has seen it and asked.
#pragma once

#include <cstddef>

#include "tools/terminal.h"

struct lua_State;

class LuaTextCtrl : public TerminalTextCtrl {
 public:
  LuaTextCtrl();
  // The multi-line read-only control, attached to the state.
  bool Create(wxWindow* parent, lua_State* state, wxWindowID id);
  // Runs the lines in the state, Lua's print writing into this control,
  // and shows the banner.
  void Attach(lua_State* state);
  // The state is about to close: nothing runs or writes here from now on.
  void Detach();
  bool IsAttached() const { return m_state != nullptr; }
  // Closes the console once the running line has returned (Lua's os.exit,
  // which here ends the console, not the program).
  void CloseSoon();

 protected:
  void ExecuteLine(const wxString& line) override;

 private:
  void OnPaste(wxCommandEvent& event);

  lua_State* m_state = nullptr;
  bool m_closing = false;
};

class LuaFrame : public TerminalFrame {
 public:
  // Makes the state: GetState is null when there was no memory for it.
  LuaFrame();
  // Closes the state, then the window goes with its control.
  ~LuaFrame() override;
  lua_State* GetState() const { return m_state; }

 protected:
  TerminalTextCtrl* CreateTextCtrl() override;

 private:
  lua_State* m_state;
};

// Lua's print into the control (the context), while the control is shown.
void AppendLuaOutput(lua_State* state, const char* text, size_t size, void* control);

// Opens a new console, shown; null when it could not be made.
LuaFrame* OpenLuaTerminal();
