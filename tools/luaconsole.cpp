#include "tools/luaconsole.h"

#include <string>

#include <lua.hpp>

#include <wx/intl.h>
#include <wx/strconv.h>
#include <wx/window.h>

#include "core/artprovider.h"
#include "formats/luasession.h"
#include "helpers/clipboard.h"

namespace {

// Lua's text is UTF-8, as the program's; bytes that are not come out as
// octal escapes rather than being dropped with the rest of the text.
wxString FromLua(const char* text, size_t size) {
  static wxMBConvUTF8 lenient(wxMBConvUTF8::MAP_INVALID_UTF8_TO_OCTAL);
  return wxString(text, lenient, size);
}

// os.exit of the console: it would end the whole program at once, with
// the settings unsaved and a file operation cut off in the middle. It closes
// the console instead, and ends the chunk as exit would.
int CloseConsoleFromLua(lua_State* L) {
  auto* console = static_cast<LuaTextCtrl*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (console) console->CloseSoon();
  return luaL_error(L, "the console closes");
}

}  // namespace

LuaTextCtrl::LuaTextCtrl() { Bind(wxEVT_MENU, &LuaTextCtrl::OnPaste, this, wxID_PASTE); }

bool LuaTextCtrl::Create(wxWindow* parent, lua_State* state, wxWindowID id) {
  if (!TerminalTextCtrl::Create(parent, id, wxTE_MULTILINE | wxTE_READONLY)) return false;
  Attach(state);
  return true;
}

void LuaTextCtrl::Attach(lua_State* state) {
  m_state = state;
  lua_set_print_target(state, AppendLuaOutput, this);
  lua_getglobal(state, "os");
  if (lua_istable(state, -1)) {
    lua_pushlightuserdata(state, this);
    lua_pushcclosure(state, CloseConsoleFromLua, 1);
    lua_setfield(state, -2, "exit");
  }
  lua_pop(state, 1);
  // The banner names the interpreter's own release, the one that runs.
  ReplaceLastLine(LUA_RELEASE);
  AppendNewLine();
  StartInputAtEnd();
}

void LuaTextCtrl::CloseSoon() {
  if (m_closing) return;
  m_closing = true;
  // After the chunk has returned: the frame closes as by Ctrl+Q.
  CallAfter([this] {
    if (wxWindow* frame = wxGetTopLevelParent(this)) frame->Close();
  });
}

void LuaTextCtrl::Detach() {
  if (m_state) lua_set_print_target(m_state, nullptr, nullptr);
  m_state = nullptr;
}

void LuaTextCtrl::ExecuteLine(const wxString& line) {
  if (!m_state) return;
  const wxScopedCharBuffer bytes = line.utf8_str();
  std::string error;
  if (RunLuaChunk(m_state, bytes.data(), bytes.length(), "line", &error) || m_closing) return;
  ReplaceLastLine(FromLua(error.data(), error.size()));
  AppendNewLine();
}

// A pasted text is typed in: one line as it is, several as one input that
// the next Enter runs whole (the clipboard may hold anything; only the
// user's Enter runs it).
void LuaTextCtrl::OnPaste(wxCommandEvent&) {
  wxString text;
  if (!GetClipboardText(&text, CLIPBOARD_TARGET_CLIPBOARD)) return;
  InsertText(text);
}

void AppendLuaOutput(lua_State*, const char* text, size_t size, void* control) {
  auto* console = static_cast<LuaTextCtrl*>(control);
  if (!console || !console->IsAttached() || !console->IsShownOnScreen()) return;
  console->InsertText(FromLua(text, size));
}

LuaFrame::LuaFrame() : m_state(NewConsoleLuaState()) {}

LuaFrame::~LuaFrame() {
  if (auto* console = dynamic_cast<LuaTextCtrl*>(GetTextCtrl())) console->Detach();
  if (m_state) lua_close(m_state);
}

TerminalTextCtrl* LuaFrame::CreateTextCtrl() {
  if (!m_state) return nullptr;
  auto* console = new LuaTextCtrl;
  if (!console->Create(this, m_state, wxID_ANY)) {
    delete console;
    return nullptr;
  }
  return console;
}

LuaFrame* OpenLuaTerminal() {
  auto* frame = new LuaFrame;
  if (!frame->Create(_("Lua terminal"))) {
    if (frame->GetHandle())
      frame->Destroy();
    else
      delete frame;
    return nullptr;
  }
  frame->SetIcon(MakeArtIconEx("lua", "wxART_OTHER_C", wxDefaultSize, false));
  frame->Show();
  return frame;
}
