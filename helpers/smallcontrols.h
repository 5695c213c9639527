// Small toolkit controls with one or two behaviours added, most of them
// created by XRC through their class names.
#pragma once

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// A label showing a folder: its context menu copies the folder (the menu
// command "copy_dir" posted to the label's parent).
class wxDirStaticText : public wxStaticText {
 public:
  wxDirStaticText() = default;

 protected:
  void OnContextMenu(wxContextMenuEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(wxDirStaticText);
  wxDECLARE_EVENT_TABLE();
};

// A combo box whose Enter key always gives the text-enter event.
class wxEnterComboBox : public wxComboBox {
 public:
  wxEnterComboBox() { Bind(wxEVT_KEY_DOWN, &wxEnterComboBox::OnKeyDown, this); }

 protected:
  void OnKeyDown(wxKeyEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(wxEnterComboBox);
};

// Refuses a sash that would collapse the second pane; a double click on the
// sash leaves the second pane alone.
class wxSplitterWindowEx : public wxSplitterWindow {
 public:
  wxSplitterWindowEx() = default;
  wxSplitterWindowEx(wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& position = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxSP_3D)
      : wxSplitterWindow(parent, id, position, size, style) {}

  bool OnSashPositionChange(int position) override;
  void OnDoubleClickSash(int x, int y) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxSplitterWindowEx);
};

// An in-place edit field (the rename field of the pane lists): Enter ends
// the edit, Escape cancels it, losing the focus destroys the field.
class wxBlockingTextCtrl : public wxTextCtrl {
 public:
  wxBlockingTextCtrl();

  virtual void EndEdit(bool /*cancel*/) {}

  bool m_editing = false;
  bool m_pinPosition = true;
  bool m_selectAllOnly = false;
  int m_pinnedX = -1;
  // Whether the start selects only the base name (the "RenameMarkup"
  // option); the owner sets it from the options.
  bool m_selectBaseName = false;

 protected:
  // Puts the start selection in place, once: at the first idle time, or at
  // the first key when one comes sooner.
  void OnFirstIdle();
  void OnKeyDown(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnMove(wxMoveEvent& event);

 private:
  bool m_startSelected = false;

  wxDECLARE_DYNAMIC_CLASS(wxBlockingTextCtrl);
  wxDECLARE_EVENT_TABLE();
};

// The part of a file name before its last dot (after the last '/'); the
// whole name when it has no dot: [from, to) positions.
void GetBaseNameRange(const wxString& text, long* from, long* to);
// The selection keys of a path field: Ctrl+A selects the whole text, Ctrl+F
// the file name without its extension. True when the key was one of them.
bool HandleSelectionKeys(wxTextEntry* field, const wxKeyEvent& event);

class CBytesComboBox : public wxComboBox {
 public:
  CBytesComboBox() = default;

  void FillUnits();
  double ToBytes(double value);
  bool SelectUnit(bool fromWindow, double& value);

 private:
  wxDECLARE_DYNAMIC_CLASS(CBytesComboBox);
};

// A check list box in which a click anywhere on an item's row toggles it.
class CCheckListBox : public wxCheckListBox {
 public:
  CCheckListBox() = default;

  bool m_toggleOnClick = true;

 protected:
  void OnLeftDown(wxMouseEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(CCheckListBox);
  wxDECLARE_EVENT_TABLE();
};

class wxCopyListCtrlHandler;

// A report list that offers copying its rows and cells from its context menu
// ("popup_rowcell") through the handler it pushes on itself.
class wxCopyListCtrl : public wxListView {
 public:
  wxCopyListCtrl();
  wxCopyListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
  ~wxCopyListCtrl() override;

  wxCopyListCtrlHandler* GetCopyHandler() const { return m_copyHandler; }

 private:
  void PushCopyHandler();

  wxCopyListCtrlHandler* m_copyHandler = nullptr;

  wxDECLARE_DYNAMIC_CLASS(wxCopyListCtrl);
};

// A list whose items with non-zero item data show in grey text.
class wxGreyListCtrl : public wxListView {
 public:
  wxGreyListCtrl();

  wxItemAttr* OnGetItemAttr(long item) const override;

 protected:
  mutable wxItemAttr m_greyAttr;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxGreyListCtrl);
};

// A button opening the address held in its tool tip.
class CDownloadButton : public wxButton {
 public:
  CDownloadButton() = default;

  void SetURL(const wxString& address);

 protected:
  void OnClick(wxCommandEvent& event);

 private:
  wxDECLARE_DYNAMIC_CLASS(CDownloadButton);
  wxDECLARE_EVENT_TABLE();
};

// What the list, thumbnail and tree views of the panes offer for marking.
class wxCheckableControl {
 public:
  virtual ~wxCheckableControl() = default;
  virtual void SetCurrent(long index) = 0;
  virtual long GetCurrent(wxString* name) = 0;
  virtual void ToggleMark(long index) = 0;
  virtual void SetMark(long index, bool mark) = 0;
  virtual bool IsMarked(long index) = 0;
  virtual bool CopyToClipboard(int kind, const wxPoint& point) = 0;
};
