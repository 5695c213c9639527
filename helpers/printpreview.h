// Printing: printouts of text lines, report list rows and pictures, the
// scaling rules they share, and the print preview frame of the viewers.
#pragma once

#include <wx/docview.h>
#include <wx/font.h>
#include <wx/print.h>

class wxListCtrl;
class wxTextProvider;

// A source of pictures to print, one per page.
class wxImageProvider {
 public:
  virtual ~wxImageProvider() {}
  virtual void Draw(wxDC& dc, int index) = 0;
  // In screen pixels.
  virtual wxSize GetSize(int index) = 0;
  virtual int GetCount() = 0;
};

// The smaller of the printer-to-screen resolution ratios of the two axes.
double GetPrinterToScreenRatio(const wxPrintout& printout);
// The DC's size in logical units.
wxSize GetLogicalPageSize(wxDC& dc);

// Lines of text, 53 to a page, at fixed millimetre margins.
class wxPrintout_TextCtrl : public wxPrintout {
 public:
  enum { LINES_PER_PAGE = 53 };
  // Gives the provider a 12-point sans-serif font when it has none.
  wxPrintout_TextCtrl(wxTextProvider* provider, const wxString& title);

  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  bool HasPage(int page) override;
  bool OnPrintPage(int page) override;

  static int CountPages(int lines);

 private:
  wxTextProvider* m_provider;
};

// The rows of a list control; report columns share the page width in the
// proportions of their widths on screen.
class wxPrintout_ListCtrl : public wxPrintout {
 public:
  wxPrintout_ListCtrl(wxListCtrl* list, const wxString& title);
  ~wxPrintout_ListCtrl() override;

  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  bool HasPage(int page) override;
  bool OnPrintPage(int page) override;

  int GetLinesPerPage() const { return m_linesPerPage; }
  // The column widths in percent of the page, after GetPageInfo.
  const int* GetColumnPercentages() const { return m_columns; }
  int GetColumnCount() const { return m_columnCount; }

 private:
  void PrepareDC(wxDC& dc);
  void FillColumnTable();

  wxFont m_defaultFont;
  int m_linesPerPage = 1;
  int* m_columns = nullptr;
  int m_columnCount = 0;
  wxListCtrl* m_list;
};

// Pictures of an image source, one a page: at their size on screen when they
// fit, else shrunk to the page.
class wxPrintout_Image : public wxDocPrintout {
 public:
  // Takes ownership of the provider.
  wxPrintout_Image(wxView* view, wxImageProvider* provider, const wxString& title);
  ~wxPrintout_Image() override;

  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
  bool HasPage(int page) override;
  bool OnPrintPage(int page) override;

 private:
  wxImageProvider* m_provider;
};

// The next zoom of the preview: steps of 5 below 100 %, 10 up to 120 %, 50
// above, kept within 10..200 %.
int NextPreviewZoom(int zoom, bool zoomIn);

// A preview frame that stands in for its parent while shown, closes on
// Escape, Ctrl+W and the exit command, and zooms with keypad + and -.
class wxPreviewFrameEx : public wxPreviewFrame {
 public:
  wxPreviewFrameEx(wxPrintPreviewBase* preview, wxWindow* parent,
                   const wxString& title = wxGetTranslation("Print Preview"),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT,
                   const wxString& name = wxFrameNameStr);

  bool Show(bool show = true) override;
  bool Destroy() override;
  void Initialize() override;

  // Applies one zoom step; false when the zoom stays as it is.
  bool ZoomStep(bool zoomIn);

 private:
  void OnCharHook(wxKeyEvent& event);
  void OnZoom(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnFullScreen(wxCommandEvent& event);

  wxDECLARE_CLASS(wxPreviewFrameEx);
  wxDECLARE_EVENT_TABLE();
  wxDECLARE_NO_COPY_CLASS(wxPreviewFrameEx);
};
