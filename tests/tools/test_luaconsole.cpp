// The Lua console's window without the program around it, its key handlers
// given the events the toolkit would give them: where the input starts and
// how it follows edits before it, several pasted lines as one input that
// Enter runs whole and the history keeps whole, the output's place, the
// commands of its keys (delete, cut outside the input), the emptied
// console, print while the console is hidden, and os.exit closing only the
// console. The same console under real keys: tests/app/test_userpath_lua.cpp.
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include <wx/window.h>

#include "formats/luasession.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "tools/luaconsole.h"

PVX_WX_TEST_APP();

namespace {

class LuaConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = OpenLuaTerminal();
    ASSERT_NE(frame_, nullptr);
    text_ = frame_->GetTextCtrl();
    ASSERT_NE(text_, nullptr);
    banner_ = std::string(LUA_RELEASE) + "\n";
  }
  void TearDown() override {
    if (frame_) frame_->Destroy();
    wxTheApp->ProcessIdle();
  }
  // A key that types a character, as its key-down event comes (the key's
  // keyval is the character for the printable ASCII ones).
  void Type(const std::string& typed) {
    for (char c : typed) {
      wxKeyEvent event(wxEVT_KEY_DOWN);
      event.m_keyCode = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
      event.m_rawCode = static_cast<unsigned char>(c);
      event.SetEventObject(text_);
      text_->GetEventHandler()->ProcessEvent(event);
    }
  }
  // A key without a character: its key-down event, then (when that passes
  // it on) its character event, then what it posted.
  void Press(int code, bool ctrl = false) {
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = code;
    down.SetControlDown(ctrl);
    down.SetEventObject(text_);
    if (!text_->GetEventHandler()->ProcessEvent(down) || down.GetSkipped()) {
      wxKeyEvent typed(wxEVT_CHAR);
      typed.m_keyCode = code;
      typed.SetControlDown(ctrl);
      typed.SetEventObject(text_);
      text_->GetEventHandler()->ProcessEvent(typed);
    }
    wxTheApp->ProcessPendingEvents();
  }
  std::string Text() const { return text_->GetValue().ToStdString(); }

  LuaFrame* frame_ = nullptr;
  TerminalTextCtrl* text_ = nullptr;
  std::string banner_;
};

TEST_F(LuaConsole, TypedLinesRunAndTheirOutputFollows) {
  EXPECT_EQ(Text(), banner_);
  EXPECT_EQ(text_->GetInputStart(), static_cast<long>(banner_.size()));
  EXPECT_EQ(frame_->GetTitle(), "Lua terminal");
  EXPECT_EQ(frame_->GetName(), "frame");
  EXPECT_EQ(text_->GetName(), "text");
  EXPECT_GE(frame_->GetSize().GetWidth(), 500);
  Type("?1+1");
  EXPECT_EQ(Text(), banner_ + "print(1+1)");
  Press(WXK_RETURN);
  std::string text = banner_ + "print(1+1)\n2\n";
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(text_->GetInputStart(), static_cast<long>(text.size()));
  // Output and error of one line: the message replaces the empty line after
  // the output.
  Type("?'a'");
  text_->SetInsertionPointEnd();
  Type(" error('b'");
  Press(WXK_RETURN);
  text += "print('a') error('b')\na\n[string \"line\"]:1: b\n";
  EXPECT_EQ(Text(), text);
  Type("error({}");
  Press(WXK_RETURN);
  text += "error({})\n(error object is a table value)\n";
  EXPECT_EQ(Text(), text);
  // A character beyond ASCII is not typed; Ctrl with a letter types nothing.
  wxKeyEvent umlaut(wxEVT_KEY_DOWN);
  umlaut.m_rawCode = 0xe4;  // the keyval of a-umlaut
  umlaut.SetEventObject(text_);
  text_->GetEventHandler()->ProcessEvent(umlaut);
  Press(1, true);
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(text_->GetHistory().size(), 3u);
}

TEST_F(LuaConsole, SeveralPastedLinesAreOneInputThatEnterRunsWhole) {
  // What a paste types in (the clipboard itself: the user-path test).
  text_->InsertText("x = 20\r\nprint(x + 1)\rprint(x + 2)");
  const std::string chunk = "x = 20\nprint(x + 1)\nprint(x + 2)";
  EXPECT_EQ(Text(), banner_ + chunk);  // nothing ran
  EXPECT_EQ(text_->GetInputStart(), static_cast<long>(banner_.size()));
  EXPECT_TRUE(text_->IsOnLastLine());
  // Typing goes on at the caret, still in the input.
  Type(" print(x + 3");
  Press(WXK_RETURN);
  std::string text = banner_ + chunk + " print(x + 3)\n21\n22\n23\n";
  EXPECT_EQ(Text(), text);
  ASSERT_EQ(text_->GetHistory().size(), 1u);
  EXPECT_EQ(text_->GetHistory()[0], chunk + " print(x + 3)");
  // Up brings the whole input back, Enter runs it again.
  Press(WXK_UP);
  EXPECT_EQ(Text(), text + chunk + " print(x + 3)");
  Press(WXK_RETURN);
  text += chunk + " print(x + 3)\n21\n22\n23\n";
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(text_->GetHistoryPosition(), 2);
}

TEST_F(LuaConsole, TheInputStartFollowsEditsBeforeIt) {
  Type("?'one'");
  Press(WXK_RETURN);
  std::string text = banner_ + "print('one')\none\n";
  ASSERT_EQ(Text(), text);
  Type("x");
  // Deleting within the output moves the input's start with its text.
  text_->SetSelection(0, 4);  // "Lua "
  Press(WXK_DELETE);
  text.erase(0, 4);
  EXPECT_EQ(Text(), text + "x");
  EXPECT_EQ(text_->GetInputStart(), static_cast<long>(text.size()));
  // Backspace in an earlier line deletes there, not at its line's start.
  text_->SetInsertionPoint(1);
  Press(WXK_BACK);
  text.erase(0, 1);
  EXPECT_EQ(Text(), text + "x");
  text_->SetInsertionPoint(0);
  Press(WXK_BACK);
  EXPECT_EQ(Text(), text + "x");
  // Cut outside the input does nothing.
  text_->SetSelection(0, 3);
  Press('X', true);
  EXPECT_EQ(Text(), text + "x");
  // A selection from the output into the input goes with its line break:
  // the last line, output and input together, is the input now.
  const long one = static_cast<long>(text.size()) - 4;  // "one\n"
  text_->SetSelection(one + 1, static_cast<long>(text.size()));
  Press(WXK_DELETE);
  EXPECT_EQ(Text(), text.substr(0, one + 1) + "x");
  EXPECT_EQ(text_->GetInputStart(), one);
  text_->SetInsertionPointEnd();
  Press(WXK_BACK);
  Type("=2");
  Press(WXK_RETURN);
  EXPECT_EQ(text_->GetHistory().back(), "o=2");
  // The emptied console (the frame's Clear command) starts its input at the
  // top.
  wxCommandEvent clear(wxEVT_MENU, wxID_CLEAR);
  frame_->GetEventHandler()->ProcessEvent(clear);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(text_->GetInputStart(), 0);
  Type("?o");
  Press(WXK_RETURN);
  EXPECT_EQ(Text(), "print(o)\n2\n");
}

TEST_F(LuaConsole, NothingIsWrittenWhileHiddenAndOsExitClosesOnlyTheConsole) {
  frame_->Hide();
  std::string error;
  const char print[] = "print('unseen')";
  EXPECT_TRUE(RunLuaChunk(frame_->GetState(), print, sizeof print - 1, "line", &error));
  frame_->Show();
  EXPECT_EQ(Text(), banner_);

  bool gone = false;
  frame_->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == frame_) gone = true;
    event.Skip();
  });
  Type("os.exit(");
  Press(WXK_RETURN);
  // No message: the console closes once the line has returned.
  EXPECT_EQ(Text(), banner_ + "os.exit()\n");
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return gone; }));
  frame_ = nullptr;
}

}  // namespace
