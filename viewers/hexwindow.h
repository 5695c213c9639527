// The hex viewer: any file as a hex dump, one line of 16 bytes with its
// offset, the bytes in hex and as characters, on a grid of fixed-width cells
// with a rectangular selection. Only the lines drawn are read (through the
// text source's block cache), and the scroll bar maps onto 64-bit line
// numbers, so every line of a file of any size can be reached.
#pragma once

#include <memory>

#include "core/viewerwindow.h"
#include "viewers/celloptions.h"
#include "viewers/viewerprint.h"

class CTextSource;
class wxInputStream;

// One dump line: the offset in `digits` upper-case hex digits (8, more for
// offsets beyond 4 GiB), two blanks, 16 byte fields "XX " with one more blank
// before the ninth (three blanks for bytes past the end), a blank, then the
// bytes as characters with a blank between the eighth and the ninth; bytes
// below 32 and from 127 up show as ".". Only bytes that exist are shown.
wxString FormatHexDumpLine(uint64_t offset, const unsigned char* bytes, size_t count, int digits);
// Offset digits for a file of this size.
int GetHexOffsetDigits(uint64_t size);

class HexWindow : public CCellWindow, public wxViewerWindow, public CPrintableViewer {
 public:
  HexWindow();
  ~HexWindow() override;

  bool Create(wxWindow* parent, int id) override;
  // Shows the stream (taken over: the pointer is emptied); false without one.
  bool AttachHexStream(const wxString& path, std::unique_ptr<wxInputStream>& stream,
                       const ViewerFileInfo* info);

  int CreateKeyBar() override;
  wxMenuBar* CreateMenuBar(int flags) override;
  wxWindow* GetWindow() override { return this; }
  wxWindow* GetToolBar() override { return m_keyBar; }
  void AddAccelerators(wxAcceleratorArray& entries) override;
  wxPrintout* CreateViewerPrintout() override;
  wxObject* GetData() override;
  wxObject* DetachData() override;
  bool OpenFile(wxWindow* parent, const wxString& fileName) override;

  int64_t GetLineCount() const;
  int64_t GetTopOffset() const { return m_topLine * 16; }
  void ScrollToOffset(int64_t offset);
  wxString GetLine(int64_t line);
  // Rectangular selection of cells (column, row); rows are line numbers.
  void SetSelection(int fromColumn, int64_t fromRow, int toColumn, int64_t toRow);
  bool HasSelection() const { return m_anchorColumn >= 0; }
  wxString GetSelectedText();
  // The search of find next (down) or find previous from the top line or,
  // repeated, from beside the last match; true when found (the view then
  // shows the match's line at the top and selects its cells).
  bool Find(const wxString& text, bool hexBytes, bool matchCase, bool down);
  // Writes the whole dump to a file; false (and the file is not left
  // half-written) on any error.
  bool SaveDump(const wxString& path);
  void Draw(wxDC& dc) override;
  void ScrollRows(int64_t lines) override;
  void ScrollToTop() override { ScrollToOffset(0); }
  void ScrollToEnd() override { ScrollRows(GetLineCount()); }

 private:
  void ScrollToThumb(int position) override;
  int GetWidestRow() const override { return GetLineLength(); }
  void ColumnsScrolled() override;
  void OnOtherKey(wxKeyEvent& event) override;
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);
  void UpdateScrollBars();
  int GetLineLength() const { return m_digits + 69; }
  void CellAt(const wxPoint& point, int* column, int64_t* row) const;
  void AskFind();
  void AskGoto();
  void AskSaveAs();

  std::unique_ptr<CTextSource> m_source;
  // The key bar stands beside the window in its parent's sizer.
  wxWindow* m_keyBar = nullptr;
  int m_digits = 8;
  int64_t m_topLine = 0;
  int m_anchorColumn = -1, m_endColumn = -1;
  int64_t m_anchorRow = -1, m_endRow = -1;
  int64_t m_lastMatch = -1;
  int64_t m_lastMatchTop = -1;
  wxString m_findText;
  bool m_findHex = false;
  bool m_findCase = false;
};
