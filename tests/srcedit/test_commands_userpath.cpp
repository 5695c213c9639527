// The editor's commands the way a user reaches them in the editor control: a key of the
// editor's accelerators, and an item of its pop-up menu opened with a right click.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include "editor_fixture.h"
#include "helpers/event_pump.h"
#include "helpers/wx_test_app.h"
#include "srcedit/commandids.h"
#include "srcedit/menumanager.h"

PVX_WX_TEST_APP();

namespace {

class CommandsUserPathTest : public pvx_test::EditorFrameTest {
 protected:
  // An editor whose options give it a pop-up menu with keys, as the editor window's do.
  wxSourceEditor* EditorWithMenu() {
    wxSourceEditor* editor = NewEditor();
    wxSourceEditorOptions options;
    options.SetOption(0, wxString::Format("%d", STE_EDITOR_POPUPMENU | STE_EDITOR_ACCELTABLE));
    options.SetMenuManager(new wxSourceEditorMenuManager);
    auto* popup = new wxMenu;
    popup->Append(ID_SREDIT_LINE_DUPLICATE, "Line D&uplicate\tCtrl+D");
    popup->Append(ID_SREDIT_TRAILING_WHITESPACE, "Remove trailing &whitespace\tCtrl+Alt+W");
    popup->Append(ID_SREDIT_UPPERCASE, "Selection &uppercase\tCtrl+Shift+U");
    options.SetEditorPopupMenu(popup);
    editor->AdoptOptions(options);
    editor->SetEOLMode(wxSTC_EOL_LF);
    return editor;
  }
  static std::string Text(wxSourceEditor* editor) {
    return std::string(editor->GetText().utf8_str());
  }
};

TEST_F(CommandsUserPathTest, KeysAndThePopUpMenuRunTheEditorsCommands) {
  wxSourceEditor* editor = EditorWithMenu();
  editor->SetText("one  \ntwo\t\n");
  editor->GotoPos(0);
  editor->SetFocus();
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return editor->HasFocus(); }));

  wxUIActionSimulator sim;
  sim.Char('d', wxMOD_CONTROL);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Text(editor) == "one  \none  \ntwo\t\n"; }))
      << Text(editor);

  editor->SelectAll();
  sim.Char('u', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(pvx_test::PumpUntil([&] { return Text(editor) == "ONE  \nONE  \nTWO\t\n"; }))
      << Text(editor);

  // A right click opens the editor's menu; its item runs on the selected lines.
  int opened = 0, closed = 0;
  auto onOpen = [&](wxMenuEvent& event) {
    wxMenu* menu = event.GetMenu();
    if (!menu || menu->GetParent()) return;
    ++opened;
    editor->CallAfter([menu] {
      menu->SendEvent(ID_SREDIT_TRAILING_WHITESPACE);
      static auto popdown =
          reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
      if (popdown) popdown(menu->m_menu);
    });
  };
  auto onClose = [&](wxMenuEvent& event) {
    if (event.GetMenu() && !event.GetMenu()->GetParent()) ++closed;
    event.Skip();
  };
  editor->Bind(wxEVT_MENU_OPEN, onOpen);
  editor->Bind(wxEVT_MENU_CLOSE, onClose);
  // Inside the selection, which a click elsewhere would drop.
  const wxPoint inside = editor->PointFromPosition(1) + wxPoint(2, editor->TextHeight(0) / 2);
  sim.MouseMove(editor->ClientToScreen(inside));
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return opened > 0 && closed > 0; }));
  editor->Unbind(wxEVT_MENU_OPEN, onOpen);
  editor->Unbind(wxEVT_MENU_CLOSE, onClose);
  EXPECT_TRUE(pvx_test::PumpUntil([&] { return Text(editor) == "ONE\nONE\nTWO\n"; }))
      << Text(editor);
}

}  // namespace
