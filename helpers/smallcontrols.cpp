/*
 * Adds small behaviours to stock wx controls, mostly by catching an event and then either passing
 * it on with Skip or ending it there. Where a handler takes the place of the toolkit's own
 * handling, it sends the matching event itself, so owners still hear of the Enter key or the
 * toggled row. The edit field coordinates its start selection, keys and position through flags
 * that its owner can set after construction.
 */
#include "helpers/smallcontrols.h"

#include <cmath>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include "helpers/listtreecmds.h"
#include "helpers/smallwin.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"
#include "helpers/winutil.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxDirStaticText, wxStaticText);

wxBEGIN_EVENT_TABLE(wxDirStaticText, wxStaticText)
  EVT_CONTEXT_MENU(wxDirStaticText::OnContextMenu)
wxEND_EVENT_TABLE()

void wxDirStaticText::OnContextMenu(wxContextMenuEvent&) {
  // The menu can live on the stack because GetPopupMenuSelectionFromUser returns only after the
  // menu has closed.
  wxMenu menu;
  menu.Append(wxID_COPY, GetStockMenuLabel(wxID_COPY, STOCK_LABEL_MNEMONIC));
  if (GetPopupMenuSelectionFromUser(menu) == wxID_COPY && GetParent())
    PostMenuCommand(GetParent(), XRCID("copy_dir"));
}

wxIMPLEMENT_DYNAMIC_CLASS(wxEnterComboBox, wxComboBox);

void wxEnterComboBox::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
    event.Skip();
    return;
  }
  // GTK gives the enter event only with wxTE_PROCESS_ENTER; this combo box
  // gives it in any case.
  wxCommandEvent enter(wxEVT_TEXT_ENTER, GetId());
  // An event built by hand carries no sender or text, so both are filled in for handlers that read
  // them. The key itself is not skipped, which keeps the toolkit from acting on it as well.
  enter.SetEventObject(this);
  enter.SetString(GetValue());
  GetEventHandler()->ProcessEvent(enter);
}

wxIMPLEMENT_DYNAMIC_CLASS(wxSplitterWindowEx, wxSplitterWindow);

// Returning false vetoes the new position. With a client width of 400 and a sash of 5, positions
// from 395 up are refused, as they would leave the second pane no room.
bool wxSplitterWindowEx::OnSashPositionChange(int position) {
  const int full = GetSplitMode() == wxSPLIT_VERTICAL ? GetClientSize().x : GetClientSize().y;
  if (position >= full - GetSashSize()) return false;
  return wxSplitterWindow::OnSashPositionChange(position);
}

void wxSplitterWindowEx::OnDoubleClickSash(int, int) { ApplySplitterPosition(this, nullptr, 0); }

wxBEGIN_EVENT_TABLE(wxBlockingTextCtrl, wxTextCtrl)
  EVT_KEY_DOWN(wxBlockingTextCtrl::OnKeyDown)
  EVT_KILL_FOCUS(wxBlockingTextCtrl::OnKillFocus)
  EVT_MOVE(wxBlockingTextCtrl::OnMove)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(wxBlockingTextCtrl, wxTextCtrl);

// The selection has to wait: the text and the flags are set by the owner after construction, and
// CallAfter runs once control is back in the event loop.
wxBlockingTextCtrl::wxBlockingTextCtrl() { CallAfter(&wxBlockingTextCtrl::OnFirstIdle); }

void GetBaseNameRange(const wxString& text, long* from, long* to) {
  const size_t slash = text.find_last_of('/');
  // The dot counts only when it lies in the last path part. "/dir.d/name" has its dot at 4 but the
  // name starts at 7, so the range is [7, 11), the whole name; "/a.b/file.tar.gz" gives [5, 13),
  // "file.tar".
  const long start = slash == wxString::npos ? 0 : static_cast<long>(slash) + 1;
  const size_t dot = text.find_last_of('.');
  *from = start;
  *to = dot == wxString::npos || static_cast<long>(dot) < start ? static_cast<long>(text.length())
                                                                : static_cast<long>(dot);
}

bool HandleSelectionKeys(wxTextEntry* field, const wxKeyEvent& event) {
  // The modifiers must be exactly Ctrl, so Ctrl+Shift+A is left to the caller's other handling.
  if (!field || event.GetModifiers() != wxMOD_CONTROL) return false;
  const int key = event.GetKeyCode();
  if (key == 'A') {
    field->SelectAll();
    return true;
  }
  if (key == 'F') {
    long from = 0, to = 0;
    GetBaseNameRange(field->GetValue(), &from, &to);
    field->SetSelection(from, to);
    return true;
  }
  return false;
}

void wxBlockingTextCtrl::OnFirstIdle() {
  if (m_startSelected) return;
  // Set before selecting, so whichever of the idle call and the first key comes second does
  // nothing and leaves the user's own selection alone.
  m_startSelected = true;
  if (!m_selectAllOnly && m_selectBaseName) {
    long from = 0, to = 0;
    GetBaseNameRange(GetValue(), &from, &to);
    SetSelection(from, to);
  } else {
    SelectAll();
  }
}

void wxBlockingTextCtrl::OnKeyDown(wxKeyEvent& event) {
  // A key typed at once (the toolkit hands over keys before idle time)
  // works on the start selection, instead of having it laid over its effect
  // afterwards: Ctrl+A and a new name typed fast would lose their first
  // letters or keep the old extension.
  OnFirstIdle();
  const int key = event.GetKeyCode();
  // Enter and Escape end the edit only while m_editing is set; otherwise they fall through to the
  // selection keys and then to the toolkit.
  if (m_editing && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
    EndEdit(false);
    return;
  }
  if (m_editing && key == WXK_ESCAPE) {
    EndEdit(true);
    return;
  }
  if (HandleSelectionKeys(this, event)) return;
  event.Skip();
}

void wxBlockingTextCtrl::OnKillFocus(wxFocusEvent& event) {
  if (m_editing) {
    // Deleting the control inside its own focus handler would leave the
    // toolkit's focus signal running on a freed window; it goes at idle time.
    if (!wxTheApp->IsScheduledForDestruction(this)) wxTheApp->ScheduleForDestruction(this);
    return;
  }
  event.Skip();
}

void wxBlockingTextCtrl::OnMove(wxMoveEvent& event) {
  if (m_pinPosition) {
    const wxPoint position = GetPosition();
    // -1 means no column is pinned yet: the first move records x, and later moves are put back to
    // it while y stays free, so the field can follow its row vertically. The move made here
    // arrives with the pinned x and so causes no further one.
    if (m_pinnedX == -1) {
      m_pinnedX = position.x;
    } else if (position.x != m_pinnedX) {
      Move(m_pinnedX, position.y);
    }
  }
  event.Skip();
}

wxIMPLEMENT_DYNAMIC_CLASS(CBytesComboBox, wxComboBox);

void CBytesComboBox::FillUnits() {
  // The order matters: ToBytes and SelectUnit use an entry's position as the power of 1024.
  for (const char* unit : {"bytes", "KB", "MB", "GB", "TB"}) Append(unit);
}

double CBytesComboBox::ToBytes(double value) {
  const int unit = GetSelection();
  if (unit < 0) return value / 1024;
  // 1.5 with "MB" (position 2) gives 1.5 * 1024 * 1024 = 1572864.
  return value * std::pow(1024.0, unit);
}

bool CBytesComboBox::SelectUnit(bool fromWindow, double& value) {
  if (fromWindow) return true;
  // Looks for the largest unit that fits and rescales value in place: 1536 selects "KB" and
  // becomes 1.5, while 500 stays in bytes. Units beyond the list's entries are passed over, so a
  // shorter list shows a bigger number in its last unit.
  SetSelection(0);
  for (int unit = 4; unit >= 1; --unit) {
    const double power = std::pow(1024.0, unit);
    if (power <= value && unit < static_cast<int>(GetCount())) {
      SetSelection(unit);
      value /= power;
      break;
    }
  }
  return true;
}

wxIMPLEMENT_DYNAMIC_CLASS(CCheckListBox, wxCheckListBox);

wxBEGIN_EVENT_TABLE(CCheckListBox, wxCheckListBox)
  EVT_LEFT_DOWN(CCheckListBox::OnLeftDown)
wxEND_EVENT_TABLE()

void CCheckListBox::OnLeftDown(wxMouseEvent& event) {
  if (!m_toggleOnClick) {
    event.Skip();
    return;
  }
  const int item = HitTest(event.GetPosition());
  if (item == wxNOT_FOUND) return;
  // Check sends no event, so the handler sends the toggle event below itself. The click is not
  // skipped, or the native control could toggle the same item a second time.
  Check(item, !IsChecked(item));
  if (!IsSelected(item)) SetSelection(item);
  Refresh();
  wxCommandEvent toggled(wxEVT_CHECKLISTBOX, GetId());
  toggled.SetInt(item);
  toggled.SetEventObject(this);
  GetEventHandler()->ProcessEvent(toggled);
}

wxIMPLEMENT_DYNAMIC_CLASS(wxCopyListCtrl, wxListView);

wxCopyListCtrl::wxCopyListCtrl() { PushCopyHandler(); }

wxCopyListCtrl::wxCopyListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxListView(parent, id, pos, size, style) {
  PushCopyHandler();
}

void wxCopyListCtrl::PushCopyHandler() {
  // The control keeps the pointer because pushing a handler does not hand over its ownership; the
  // destructor unlinks and deletes it.
  m_copyHandler = new wxCopyListCtrlHandler(this);
  PushEventHandler(m_copyHandler);
}

wxCopyListCtrl::~wxCopyListCtrl() {
  // The handler must leave the stack before the window goes.
  RemoveEventHandler(m_copyHandler);
  delete m_copyHandler;
}

wxIMPLEMENT_DYNAMIC_CLASS(wxGreyListCtrl, wxListView);

wxGreyListCtrl::wxGreyListCtrl() {
  m_greyAttr.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
}

wxItemAttr* wxGreyListCtrl::OnGetItemAttr(long item) const {
  // Grey items share one attribute that stays owned by the list; null leaves an item its normal
  // look. The member is mutable because this const method must return a non-const pointer.
  return GetItemData(item) ? &m_greyAttr : nullptr;
}

wxIMPLEMENT_DYNAMIC_CLASS(CDownloadButton, wxButton);

wxBEGIN_EVENT_TABLE(CDownloadButton, wxButton)
  EVT_BUTTON(wxID_ANY, CDownloadButton::OnClick)
wxEND_EVENT_TABLE()

void CDownloadButton::SetURL(const wxString& address) {
  // The tool tip is the only store of the address. An empty argument keeps the present tip and
  // enables the button only if there is one.
  if (!address.empty()) {
    SetToolTip(address);
  } else {
    Enable(!GetToolTipText().empty());
  }
  if (GetLabel().empty()) SetLabel(_("&Download"));
}

void CDownloadButton::OnClick(wxCommandEvent& event) {
  const wxString address = GetToolTipText();
  if (address.empty()) {
    event.Skip();
    return;
  }
  OpenWebPage(address, GetStockText(20), 0);
}
