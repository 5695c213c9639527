// The text viewer: a window onto the file (CTextSource) drawn line by line
// in a fixed-pitch font, with word wrap, a choice of encodings, selection and
// copy, search with progress and cancel, and a status line. Files of any size
// open at once; only the lines shown are read. The classes are written in
// several files by job: textwindow.cpp (the window), textcanvas.cpp (layout,
// painting, scrolling), textcaret.cpp (caret, keys, mouse, selection),
// textediting.cpp (the edit layer and saving) and textcommands.cpp (commands,
// find dialog and clipboard).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "core/viewerwindow.h"
#include "helpers/listtreecmds.h"
#include "viewers/celloptions.h"
#include "viewers/textsearch.h"
#include "viewers/textsource.h"
#include "viewers/viewerdocs.h"
#include "viewers/viewerprint.h"

class wxFindDialogEvent;
class wxStaticText;
class TextWindow;

// The drawing surface of the text viewer.
class CTextCanvas : public CCellWindow {
 public:
  CTextCanvas(wxWindow* parent, TextWindow* owner);

  void SetSource(CTextSource* source);
  CTextSource* GetSource() const { return m_source; }

  // One screen row: the bytes it shows and the byte offset of each column
  // (one more entry than the text has characters).
  struct Row {
    int64_t start = 0;
    int64_t end = 0;
    std::wstring text;
    std::vector<int64_t> columns;
  };
  // The rows of the line that starts at lineStart, from its row firstRow
  // on and at most maxRows of them; next gets the next line, rowCount how
  // many rows the whole line takes.
  void LayoutLine(int64_t lineStart, std::vector<Row>& rows, int64_t* next, int64_t firstRow = 0,
                  int64_t maxRows = INT64_MAX, int64_t* rowCount = nullptr);
  // How many rows the line takes in the window as it is now.
  int64_t RowCountOf(int64_t lineStart, int64_t* next);

  bool GetWrap() const { return m_wrap; }
  void SetWrap(bool wrap);
  // Columns from one tab stop to the next (1 to 32; anything else keeps 8).
  int GetTabWidth() const { return m_tabWidth; }
  void SetTabWidth(int width);
  int64_t GetTopOffset() const { return m_top; }
  // Puts the line holding the offset near the top (a few lines of context).
  void ShowOffset(int64_t offset);
  void ScrollRows(int64_t rows) override;
  void ScrollToTop() override;
  void ScrollToEnd() override;

  // Selection as byte offsets (start may be after end).
  void SetSelection(int64_t from, int64_t to);
  int64_t GetSelectionStart() const { return std::min(m_selA, m_selB); }
  int64_t GetSelectionEnd() const { return std::max(m_selA, m_selB); }
  bool HasSelection() const { return m_selA != m_selB; }
  // The selected text, decoded; false when the selection is too large to
  // copy (more than 64 MiB).
  bool GetSelectedText(wxString& text);
  // The rows last painted (tests).
  const std::vector<Row>& GetPaintedRows() const { return m_painted; }
  // Lays out what the window shows now without painting (tests, keys).
  void UpdateRows();
  void Draw(wxDC& dc) override;
  // The document changed under the window: lay out and paint again.
  void Changed();
  // The document changed from the offset on: the first line shown stays a
  // line start.
  void Edited(int64_t from);
  // Where typing goes: the moving end of the selection.
  int64_t GetCaret() const { return m_selB; }
  // The offset of the character after or before the one at the offset (a
  // CR LF pair is one step).
  int64_t NextCharOffset(int64_t offset);
  int64_t PrevCharOffset(int64_t offset);

 private:
  bool OnKeyFirst(wxKeyEvent& event) override;
  void OnChar(wxKeyEvent& event);
  // Moves the caret (extending the selection) and keeps it in sight.
  void MoveCaret(int64_t offset, bool extend);
  // The painted row and column of the caret; false when it is not shown.
  bool CaretCell(size_t* row, size_t* column);
  void ScrollToThumb(int position) override;
  int GetWidestRow() const override { return m_wrap ? 0 : m_widest; }
  void ColumnsScrolled() override { Changed(); }
  void Painted() override { UpdateScrollBars(); }
  void OnOtherKey(wxKeyEvent& event) override;
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);
  void UpdateScrollBars();
  // The byte offset under a window point, from the rows last laid out.
  int64_t OffsetAt(const wxPoint& point) const;

  TextWindow* m_owner;
  CTextSource* m_source = nullptr;
  int64_t m_top = 0;     // start of the first line shown
  int64_t m_topRow = 0;  // rows of that line above the window (wrap)
  int m_widest = 0;      // widest row seen, for the horizontal bar
  bool m_wrap = false;
  int m_tabWidth = 8;
  int64_t m_selA = 0, m_selB = 0;
  std::vector<Row> m_painted;
};

class TextWindow : public wxPanel,
                   public wxViewerWindow,
                   public CPrintableViewer,
                   public CDocumentSaver {
 public:
  TextWindow();
  ~TextWindow() override;

  bool Create(wxWindow* parent, int id) override;
  // Shows the stream (taken over: the pointer is emptied); the path names
  // the document, the information the file's facts. False when there is no
  // stream.
  bool LoadStream(std::unique_ptr<wxInputStream>& stream, const wxString& path,
                  const ViewerFileInfo* info);

  int CreateKeyBar() override;
  wxMenuBar* CreateMenuBar(int flags) override;
  wxWindow* GetWindow() override { return this; }
  wxWindow* GetToolBar() override;
  void AddAccelerators(wxAcceleratorArray& entries) override;
  wxPrintout* CreateViewerPrintout() override;
  wxObject* GetData() override;
  wxObject* DetachData() override;
  bool OpenFile(wxWindow* parent, const wxString& fileName) override;

  CTextCanvas* GetCanvas() const { return m_canvas; }
  CTextSource* GetSource() const { return m_source.get(); }
  void SetEncoding(int encoding);
  // The search step of find next (down) and find previous; shows a
  // progress dialog with a cancel button once a search takes long. True
  // when found (the match is selected and shown).
  bool Find(const wxString& text, int flags);
  void UpdateStatus();
  wxString GetStatusText() const;
  // The properties dialog's own lines: the encoding and the byte-order mark.
  wxArrayString GetPropertyLines() const;

  // Editing: the document may be changed unless it is read-only (a viewer
  // opened to view a file is; the "readonly" command switches).
  bool IsEditable() const;
  void SetEditable(bool editable);
  bool IsOverwrite() const { return m_overwrite; }
  void ToggleOverwrite() {
    m_overwrite = !m_overwrite;
    UpdateStatus();
  }
  // Replaces [from, to) by the text, leaves the caret after it and marks
  // the document modified; false (with a message) when the document is
  // read-only or the encoding cannot hold the text.
  bool EditText(int64_t from, int64_t to, const wxString& text, bool typing = false);
  // Types as the keyboard does: over the selection, or over the next
  // character in overwrite mode.
  void TypeText(const wxString& text);
  void Undo();
  void Redo();
  // The line break of the file (CR LF when its first line ends so).
  wxString GetLineBreak() const;
  // Replace (the next match after the selection, which is then selected)
  // and Replace All (in the selection, else the whole text; one undo step);
  // Replace All returns the number replaced.
  bool ReplaceNext(const wxString& find, const wxString& replacement, int flags);
  int ReplaceAll(const wxString& find, const wxString& replacement, int flags);
  // Saving: to the path (the file is replaced only once the new one is
  // complete; a failure says so and keeps the document modified), and Save
  // As with the file dialog, which ends in SaveAsPath.
  bool SaveDocumentTo(const wxString& path) override;
  bool SaveDocumentAs() override;
  bool SaveAsPath(const wxString& path);

 private:
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);
  void OnFindDialog(wxFindDialogEvent& event);
  void OnFocus(wxFocusEvent& event);
  void DocumentChanged();
  bool CheckEditable();

  CTextCanvas* m_canvas = nullptr;
  wxStaticText* m_status = nullptr;
  wxWindow* m_keyBar = nullptr;
  std::unique_ptr<CTextSource> m_source;
  std::unique_ptr<wxFindEvtHandler> m_find;
  wxString m_lastFind;
  bool m_overwrite = false;
  // The caret's line as last counted, kept while the caret and the text
  // stay (the status line is updated on every scroll and mouse move).
  mutable struct {
    const CTextSource* source = nullptr;
    uint64_t version = 0;
    int64_t caret = -1;
    int64_t line = -1;
  } m_lineCount;
};

// The search flags of the find dialog's data (down, whole word, match case).
int FindFlagsOf(int dialogFlags);
