// The drawing surface the hex and text viewers share: rows of fixed-pitch
// cells in one font, painted through a buffer, with the scroll bars, the
// wheel and the moving keys turned into moves by rows and by columns. Each
// viewer says what a row is and how far the file reaches; the window
// itself never reads the file.
#pragma once

#include <cstdint>

#include <wx/font.h>
#include <wx/window.h>

class CCellWindow : public wxWindow {
 public:
  CCellWindow();

  // Creates the window, measures the cells and binds the shared handlers.
  bool CreateCells(wxWindow* parent, int id, long style, const wxString& name);

  // A new font for the cells (they are measured again) and the text and
  // background colours (unset: the system's).
  void SetCellFont(const wxFont& font);
  const wxFont& GetCellFont() const { return m_font; }
  void SetCellColours(const wxColour& text, const wxColour& back);
  wxColour GetCellTextColour() const;
  wxColour GetCellBackColour() const;

  wxSize GetCellSize() const { return wxSize(m_cellWidth, m_cellHeight); }
  // Whole columns and rows the window shows (at least one each).
  int GetColumnCount() const;
  int GetVisibleRowCount() const;

  // Draws what the window shows (the paint handler, and pictures of it).
  virtual void Draw(wxDC& dc) = 0;
  // Vertical moves: by rows (negative is up), to either end, and to where
  // the scroll bar's thumb was dropped.
  virtual void ScrollRows(int64_t rows) = 0;
  virtual void ScrollToTop() = 0;
  virtual void ScrollToEnd() = 0;

 protected:
  virtual void ScrollToThumb(int position) = 0;
  // The widest row in columns: how far the view may move to the right.
  virtual int GetWidestRow() const = 0;
  // The first column shown (m_left) changed.
  virtual void ColumnsScrolled() = 0;
  // After each paint.
  virtual void Painted() {}
  // Keys other than the row moves (Up, Down, Page Up, Page Down, Space).
  virtual void OnOtherKey(wxKeyEvent& event) { event.Skip(); }
  // Every key before the row moves; true when the window used it (an
  // editing window moves its caret instead).
  virtual bool OnKeyFirst(wxKeyEvent&) { return false; }

  // Sets a scroll bar unless it already shows these values. The toolkit
  // redraws a bar that is set, and a redraw paints the window again: a
  // paint that set its bars each time would never let the window rest.
  void SetBar(int orientation, int position, int thumb, int range);
  // Moves the first column shown by this many columns, within the rows.
  void ScrollColumns(int columns);
  // Clears the window in the system's background colour and readies the
  // cells' font and text colour.
  void BeginDraw(wxDC& dc);
  // Draws text over the selection's colour, `columns` cells wide, from a
  // cell's corner.
  void DrawSelectedText(wxDC& dc, const wxString& text, int x, int y, int columns);

  wxFont m_font;
  int m_cellWidth = 8;
  int m_cellHeight = 16;
  int m_left = 0;  // columns scrolled off to the left
  bool m_dragging = false;
  wxColour m_textColour, m_backColour;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnScroll(wxScrollWinEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void SetLeft(int left);
  void MeasureCells();

  struct BarValues {
    int position = -1, thumb = -1, range = -1;
  };
  BarValues m_bars[2];
};
