#include "markup/htmleditor.h"

#include <wx/xrc/xmlres.h>

const char HtmlEditor::kTableTemplate[] =
    "<table>\n"
    "   <tbody>\n"
    "      <tr>\n"
    "         <td>\n"
    "            0,0\n"
    "         </td>\n"
    "         <td>\n"
    "            0,1\n"
    "         </td>\n"
    "      </tr>\n"
    "      <tr>\n"
    "         <td>\n"
    "            1,0\n"
    "         </td>\n"
    "         <td>\n"
    "            1,1\n"
    "         </td>\n"
    "      </tr>\n"
    "   </tbody>\n"
    "</table>\n";

namespace {

// The commands, their keys and what they do. The horizontal line takes
// Ctrl+H: a key without a modifier would take the letter from the text.
// Ctrl+S is left to the viewer's Save.
struct TagCommand {
  const char* name;
  int key;
  int modifiers;
  const char* tag;     // wrapped round the selection, or
  const char* markup;  // inserted
};

const TagCommand kCommands[] = {
    {"htmlbold", 'B', wxMOD_CONTROL, "b", nullptr},
    {"htmlitalics", 'I', wxMOD_CONTROL, "i", nullptr},
    {"htmlunderline", 'U', wxMOD_CONTROL, "u", nullptr},
    {"htmlcenter", 'C', wxMOD_CONTROL | wxMOD_SHIFT, "center", nullptr},
    {"htmlnewline", WXK_RETURN, wxMOD_SHIFT, nullptr, "<br>"},
    {"htmlhorzline", 'H', wxMOD_CONTROL, nullptr, "<hr>"},
    {"htmltable", 'T', wxMOD_CONTROL, nullptr, HtmlEditor::kTableTemplate},
};

}  // namespace

bool HtmlEditor::Create(wxWindow* parent, wxWindowID id) {
  if (!TextEditor::Create(parent, id)) return false;
  ApplyMarkupStyles(wxSTC_LEX_HTML);
  for (const TagCommand& c : kCommands)
    Bind(wxEVT_MENU, &HtmlEditor::OnCommand, this, wxXmlResource::GetXRCID(c.name));
  // Before the control's own key handling: Scintilla has keys of its own
  // for some of these (Shift+Enter, Ctrl+T, Ctrl+U).
  Bind(wxEVT_KEY_DOWN, &HtmlEditor::OnKeyDown, this);
  return true;
}

void HtmlEditor::OnKeyDown(wxKeyEvent& event) {
  int key = event.GetKeyCode();
  if (key == WXK_NUMPAD_ENTER) key = WXK_RETURN;
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  const int modifiers = event.GetModifiers();
  for (const TagCommand& c : kCommands) {
    if (c.key != key || c.modifiers != modifiers) continue;
    wxCommandEvent command(wxEVT_MENU, wxXmlResource::GetXRCID(c.name));
    command.SetEventObject(this);
    ProcessWindowEvent(command);
    return;
  }
  event.Skip();
}

void HtmlEditor::OnCommand(wxCommandEvent& event) {
  for (const TagCommand& c : kCommands) {
    if (wxXmlResource::GetXRCID(c.name) != event.GetId()) continue;
    if (c.tag)
      WrapWithTag(c.tag);
    else
      InsertMarkup(c.markup);
    return;
  }
  event.Skip();
}

void HtmlEditor::WrapWithTag(const wxString& tag) {
  if (GetReadOnly()) return;
  const wxString open = wxString::Format("<%s>", tag);
  const wxString close = wxString::Format("</%s>", tag);
  const int start = GetSelectionStart();
  const int end = GetSelectionEnd();
  if (start == end) {
    ReplaceSelection(open + close);
    return;
  }
  BeginUndoAction();
  InsertText(end, close);
  InsertText(start, open);
  EndUndoAction();
}

void HtmlEditor::InsertMarkup(const wxString& markup) {
  if (GetReadOnly()) return;
  ReplaceSelection(markup);
}
