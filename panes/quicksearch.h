// Typing letters in a pane list jumps to the first entry whose name begins
// with what was typed. The first letter opens a small box under the list
// ("Search:" and a text field); further letters extend the text, each one
// moving the cursor to the next row that still matches; Enter opens the
// found entry, Escape or leaving the box closes it. Which keys start the
// search is an option: 0 off, 1 plain letters, 2 Alt+letter, 3 Ctrl+Alt+letter.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/string.h>
#include <wx/textctrl.h>

class CVirtualList;
class COrviskDlg;

// What the search passes on: mode, and the commands of Enter and
// Shift+Enter, posted to the list's parent.
struct QuickSearchParams {
  int mode = 1;
  int enterId = wxID_NONE;
  int shiftEnterId = wxID_NONE;
};

// The row from start on (wrapping once to row 0) whose plain text (column
// 0) begins with the prefix, case-sensitively; -1 when none.
long FindRowByPrefix(CVirtualList* list, long start, const wxString& prefix);

// Pushed onto the list's handler chain: watches the keys that start a search.
class COrviskSearchEvtHandler : public wxEvtHandler {
 public:
  COrviskSearchEvtHandler(CVirtualList* list, int enterId, int shiftEnterId);
  ~COrviskSearchEvtHandler() override;

  virtual bool MayStart(wxKeyEvent& event) {
    (void)event;
    return true;
  }
  void SetMode(int mode) { m_params.mode = mode; }
  int GetMode() const { return m_params.mode; }
  // The open box, null when none.
  COrviskDlg* GetBox() const { return m_box; }
  CVirtualList* GetList() const { return m_list; }

 protected:
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  // Starts (or goes on with) a search for the key; false when the key does
  // not start one.
  bool TryStart(wxKeyEvent& event);

  COrviskDlg* m_box = nullptr;
  CVirtualList* m_list;
  QuickSearchParams m_params;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The panes' handler: the list keeps drawing its cursor while the box has
// the focus.
class CSearchEvtHandlerImpl : public COrviskSearchEvtHandler {
 public:
  CSearchEvtHandlerImpl(CVirtualList* list, int enterId, int shiftEnterId, bool* cursorWithoutFocus)
      : COrviskSearchEvtHandler(list, enterId, shiftEnterId),
        m_cursorWithoutFocus(cursorWithoutFocus) {}
  bool MayStart(wxKeyEvent& event) override;

 private:
  bool* m_cursorWithoutFocus;
};

// The box's text field: searches and navigates.
class COrviskTextCtrl : public wxTextCtrl {
 public:
  COrviskTextCtrl(wxWindow* parent, CVirtualList* list, const QuickSearchParams& params);
  // Searches for the text with the character appended (0: the next match
  // after the cursor row). The found row becomes the cursor; a miss beeps.
  bool Search(wxChar character);
  CVirtualList* GetList() const { return m_list; }

 protected:
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);

 private:
  CVirtualList* m_list;
  QuickSearchParams m_params;
  wxDECLARE_EVENT_TABLE();
};

// The box: a small floating panel under the list's bottom-left corner. It
// lives on the top-level window, so it can stand outside the list's parent.
class COrviskDlg : public wxPanel {
 public:
  COrviskDlg(CVirtualList* list, const QuickSearchParams& params, COrviskDlg** boxPointer);
  ~COrviskDlg() override;
  COrviskTextCtrl* GetText() const { return m_text; }
  // Closes the box (at idle time; it may be in one of its own handlers);
  // the handler forgets it at once. With refocus the list takes the focus.
  void Close(bool refocus);
  // The handler is going away first.
  void Detach() { m_boxPointer = nullptr; }

 private:
  COrviskDlg** m_boxPointer;
  COrviskTextCtrl* m_text;
  CVirtualList* m_list;
  bool m_closing = false;
};
