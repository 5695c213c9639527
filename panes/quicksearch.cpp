/*
 * Finds list rows by typed prefix, through a key handler on the list and a small box with a text
 * field. The handler turns the first key into a box and a search; from then on the field has the
 * focus and handles the keys itself, moving the list's cursor directly. Handler and box are tied
 * by a pointer to the handler's m_box, which the box clears when it closes, so a later key opens a
 * new one. Characters enter the field only after a search with them has succeeded.
 */
#include "panes/quicksearch.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "panes/virtuallist.h"

long FindRowByPrefix(CVirtualList* list, long start, const wxString& prefix) {
  const long count = list->GetItemCount();
  // Every name starts with an empty prefix, so without this test an empty text would match the
  // start row.
  if (count <= 0 || prefix.empty()) return -1;
  if (start < 0 || start >= count) start = 0;
  for (long i = 0; i < count; ++i) {
    // With 5 rows and start 3 the order is 3, 4, 0, 1, 2, so each row is tested once.
    const long row = (start + i) % count;
    if (list->GetItemName(row).StartsWith(prefix)) return row;
  }
  return -1;
}

namespace {

// The key's character, lower case unless Shift is held.
wxChar SearchCharacter(const wxKeyEvent& event) {
  // Key-down events report a letter as its capital, so case has to come from Shift; Caps Lock has
  // no effect. Keys without a Unicode value fall back to the key code.
  wxChar c = event.GetUnicodeKey();
  if (c == WXK_NONE) c = static_cast<wxChar>(event.GetKeyCode());
  if (!event.ShiftDown()) c = wxTolower(c);
  return c;
}

// Leaves out the control keys, the space (32) and Delete (127), as well as wxWidgets' codes for
// special keys above 300.
bool IsSearchKeyCode(int code) { return code >= 33 && code <= 300 && code != 127; }

}  // namespace

// ---- the handler ----

wxBEGIN_EVENT_TABLE(COrviskSearchEvtHandler, wxEvtHandler)
  EVT_KEY_DOWN(COrviskSearchEvtHandler::OnKeyDown)
  EVT_CHAR(COrviskSearchEvtHandler::OnChar)
wxEND_EVENT_TABLE()

COrviskSearchEvtHandler::COrviskSearchEvtHandler(CVirtualList* list, int enterId, int shiftEnterId)
    : m_list(list) {
  m_params.enterId = enterId;
  m_params.shiftEnterId = shiftEnterId;
}

COrviskSearchEvtHandler::~COrviskSearchEvtHandler() {
  // The box holds the address of m_box and would write to it when closing or being destroyed, so
  // that link is cut before the handler goes away.
  if (m_box) {
    m_box->Detach();
    m_box->Destroy();
    m_box = nullptr;
  }
}

bool COrviskSearchEvtHandler::TryStart(wxKeyEvent& event) {
  const bool ctrl = event.ControlDown();
  const bool alt = event.AltDown();
  // The modifiers must match exactly: Ctrl+Alt+A starts nothing in mode 2. Mode 0 and unknown
  // modes end in the default case.
  switch (m_params.mode) {
    case 1:
      if (ctrl || alt) return false;
      break;
    case 2:
      if (!alt || ctrl) return false;
      break;
    case 3:
      if (!alt || !ctrl) return false;
      break;
    default: return false;
  }
  if (!IsSearchKeyCode(event.GetKeyCode())) return false;
  // Asked only after the key has qualified, because an override may have side effects, as
  // CSearchEvtHandlerImpl's has.
  if (!MayStart(event)) return false;
  if (!m_box) {
    m_box = new COrviskDlg(m_list, m_params, &m_box);
    // The field is null when the box's window could not be created.
    if (!m_box->GetText()) {
      m_box->Destroy();
      m_box = nullptr;
      return true;  // taken all the same
    }
  }
  COrviskTextCtrl* text = m_box->GetText();
  const wxChar c = SearchCharacter(event);
  // Search adds the character to the field's text itself, so it must run before the append. If the
  // first letter finds nothing, the box stays open and empty.
  if (text->Search(c)) text->AppendText(wxString(c));
  return true;
}

void COrviskSearchEvtHandler::OnKeyDown(wxKeyEvent& event) {
  // Each mode listens to just one of the two key events, so one press cannot be searched twice.
  if ((m_params.mode == 2 || m_params.mode == 3) && TryStart(event)) return;
  event.Skip();
}

void COrviskSearchEvtHandler::OnChar(wxKeyEvent& event) {
  if (m_params.mode == 1 && TryStart(event)) return;
  event.Skip();
}

bool CSearchEvtHandlerImpl::MayStart(wxKeyEvent&) {
  // Set before the box is created and takes the focus from the list. The pointer may be null.
  if (m_cursorWithoutFocus) *m_cursorWithoutFocus = true;
  return true;
}

// ---- the text field ----

wxBEGIN_EVENT_TABLE(COrviskTextCtrl, wxTextCtrl)
  EVT_KEY_DOWN(COrviskTextCtrl::OnKeyDown)
  EVT_CHAR(COrviskTextCtrl::OnChar)
  EVT_KILL_FOCUS(COrviskTextCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

COrviskTextCtrl::COrviskTextCtrl(wxWindow* parent, CVirtualList* list,
                                 const QuickSearchParams& params)
    : wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(120, -1),
                 wxTE_PROCESS_ENTER, wxDefaultValidator, "text"),
      m_list(list),
      m_params(params) {}

bool COrviskTextCtrl::Search(wxChar character) {
  wxString text = GetValue();
  if (character) text += character;
  const long cursor = m_list->GetFocusedItem();
  // A typed character tests the cursor row first, so the cursor stays while its row still matches.
  // With the cursor on row 4, typing searches from 4 and "next match" from 5. From the last row,
  // the start equals the row count and FindRowByPrefix begins again at 0.
  const long start = character ? std::max(0L, cursor) : cursor + 1;
  const long found = FindRowByPrefix(m_list, start, text);
  // For "next match", coming back to the cursor row means that no other row matches.
  if (found < 0 || (!character && found == cursor)) {
    wxBell();
    return false;
  }
  m_list->SelectRow(found);
  m_list->EnsureVisible(found);
  return true;
}

void COrviskTextCtrl::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  COrviskDlg* box = dynamic_cast<COrviskDlg*>(GetParent());
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    if (event.ControlDown()) {
      Search(0);
      return;
    }
    const int id = event.ShiftDown() ? m_params.shiftEnterId : m_params.enterId;
    if (wxWindow* target = m_list->GetParent()) {
      // Queued, not processed at once, so the command runs after this handler has returned and the
      // box has closed. The queue takes ownership of the event.
      wxCommandEvent* command = new wxCommandEvent(wxEVT_MENU, id);
      command->SetEventObject(m_list);
      target->GetEventHandler()->QueueEvent(command);
    }
    if (box) box->Close(true);
    return;
  }
  if (key == WXK_ESCAPE) {
    if (box) box->Close(true);
    return;
  }
  if (key == WXK_UP || key == WXK_NUMPAD_UP) {
    const long cursor = m_list->GetFocusedItem();
    if (cursor > 0) {
      m_list->SelectRow(cursor - 1);
      m_list->EnsureVisible(cursor - 1);
    }
    return;
  }
  if (key == WXK_DOWN || key == WXK_NUMPAD_DOWN) {
    const long cursor = m_list->GetFocusedItem();
    // Without a cursor row the value is -1, so Down goes to row 0, or does nothing in an empty
    // list. The typed text stays, and the next character searches from the new row.
    if (cursor + 1 < m_list->GetItemCount()) {
      m_list->SelectRow(cursor + 1);
      m_list->EnsureVisible(cursor + 1);
    }
    return;
  }
  event.Skip();
}

void COrviskTextCtrl::OnChar(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  // Space, Backspace and Delete are left to the field's normal editing, which changes the text
  // without searching.
  if (code <= 32 || code == 127 || code > 300) {
    event.Skip();
    return;
  }
  const wxChar c = SearchCharacter(event);
  // Only a character that still finds a row is kept; a miss beeps.
  if (Search(c)) AppendText(wxString(c));
}

void COrviskTextCtrl::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  // The focus already has a new owner here, so the list must not take it back.
  if (COrviskDlg* box = dynamic_cast<COrviskDlg*>(GetParent())) box->Close(false);
}

// ---- the box ----

COrviskDlg::COrviskDlg(CVirtualList* list, const QuickSearchParams& params, COrviskDlg** boxPointer)
    : m_boxPointer(boxPointer), m_text(nullptr), m_list(list) {
  wxWindow* top = wxGetTopLevelParent(list);
  if (!top) top = list->GetParent();
  if (!Create(top, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
              "dialog"))
    return;
  const wxString title = wxGetTranslation("Search");
  wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, wxString::Format("%s:", title), wxDefaultPosition,
                              wxDefaultSize, 0, "staticText"),
             0, wxALL | wxALIGN_CENTRE_VERTICAL, 5);
  m_text = new COrviskTextCtrl(this, list, params);
  // Expanded (which in a row also centres it vertically).
  sizer->Add(m_text, 1, wxALL | wxEXPAND, 5);
  SetSizerAndFit(sizer);
  // Under the list's bottom-left corner, kept inside the window.
  wxPoint where = top->ScreenToClient(list->ClientToScreen(wxPoint(0, 0)));
  where.y += list->GetSize().y;
  const wxSize room = top->GetClientSize();
  const wxSize size = GetSize();
  // In a window 600 high, a box 40 high due at 590 would end at 630, so it moves up to 560. The
  // lower bound of 0 keeps its top visible in a window smaller than the box.
  if (where.y + size.y > room.y) where.y = std::max(0, room.y - size.y);
  if (where.x + size.x > room.x) where.x = std::max(0, room.x - size.x);
  Move(where);
  Raise();
  Show();
  m_text->SetFocus();
}

COrviskDlg::~COrviskDlg() {
  // Matters when the box is destroyed without Close, for instance along with its top-level window.
  if (m_boxPointer && *m_boxPointer == this) *m_boxPointer = nullptr;
}

void COrviskDlg::Close(bool refocus) {
  if (m_closing) return;
  // Set before Hide and SetFocus, since either can take the focus from the field and so call Close
  // again.
  m_closing = true;
  if (m_boxPointer && *m_boxPointer == this) *m_boxPointer = nullptr;
  m_boxPointer = nullptr;
  Hide();
  if (refocus && m_list) m_list->SetFocus();
  wxTheApp->ScheduleForDestruction(this);
}
