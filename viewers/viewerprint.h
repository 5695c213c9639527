// Printing the text and hex viewers: their lines go through the shared text
// printout (53 lines a page) in the viewer's font. The text viewer's lines
// are the file's lines, found by walking the file once and keeping every
// 256th line start, so a long file prints without being held whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/font.h>

#include "helpers/printpreview.h"
#include "helpers/textdocview.h"

class CTextSource;
class wxView;
class wxWindow;

// The lines of a text source, tabs expanded, control characters shown as
// a middle dot.
class CTextSourceLines : public wxTextProvider {
 public:
  explicit CTextSourceLines(CTextSource* source);
  int GetLineCount() override;
  wxString GetLine(int line) override;

 private:
  void IndexLines();
  CTextSource* m_source;
  bool m_indexed = false;
  int m_count = 0;
  std::vector<int64_t> m_marks;  // start of every 256th line
  int m_lastLine = -1;           // the line GetLine gave last, for the walk on
  int64_t m_lastStart = 0;
};

// Lines given by number through a function (the hex viewer's dump lines).
class CFunctionLines : public wxTextProvider {
 public:
  CFunctionLines(int count, std::function<wxString(int)> line)
      : m_count(count), m_line(std::move(line)) {}
  int GetLineCount() override { return m_count; }
  wxString GetLine(int line) override { return m_line(line); }

 private:
  int m_count;
  std::function<wxString(int)> m_line;
};

// A text printout that owns its line provider.
class CViewerPrintout : public wxPrintout_TextCtrl {
 public:
  CViewerPrintout(std::unique_ptr<wxTextProvider> lines, const wxString& title)
      : CViewerPrintout(lines.release(), title) {}
  wxTextProvider* GetLines() const { return m_lines.get(); }

 private:
  CViewerPrintout(wxTextProvider* lines, const wxString& title)
      : wxPrintout_TextCtrl(lines, title), m_lines(lines) {}
  std::unique_ptr<wxTextProvider> m_lines;
};

// A viewer whose view prints: the printout of what it shows.
class CPrintableViewer {
 public:
  virtual ~CPrintableViewer() {}
  virtual wxPrintout* CreateViewerPrintout() = 0;
};

// The viewer commands print (with the print dialog), print preview and page
// setup for the view, over the document manager's page settings. False
// when nothing was printed or shown.
bool PrintViewerView(wxView* view, wxWindow* parent, int command);
