/*
 * Turns text lines, list rows and pictures into printed pages and shows them in a preview frame.
 * wxWidgets asks a printout for its page range through GetPageInfo and then calls OnPrintPage for
 * a page, where the DC gets its scale before anything is drawn. The list printout carries state
 * between the two calls: GetPageInfo stores the rows per page and the column percentages that
 * OnPrintPage reads. The frame hides its parent in Show and brings it back in Destroy.
 */
#include "helpers/printpreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/dc.h>
#include <wx/listctrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/intarray.h"
#include "helpers/keys.h"
#include "helpers/listhelpers.h"
#include "helpers/textdocview.h"

namespace {

// A denominator of zero or below gives 1.0, so a scale built from the ratio stays usable when a DC
// or screen reports no size.
double SafeRatio(int numerator, int denominator) {
  return denominator > 0 ? static_cast<double>(numerator) / denominator : 1.0;
}

// The left and top margins of printed text in millimetres, and the
// millimetre of the text printout (25.1 screen units an inch, as the
// program always printed it).
const int kTextLeftMargin = 20;
const int kTextTopMargin = 20;
const double kTextMillimetresPerInch = 25.1;

}  // namespace

// A 600 dpi printer and a 96 dpi screen give 600 / 96 = 6.25. Where the axes differ the smaller
// ratio wins, so one scale can serve both without overstretching either.
double GetPrinterToScreenRatio(const wxPrintout& printout) {
  int screenX, screenY, printerX, printerY;
  printout.GetPPIScreen(&screenX, &screenY);
  printout.GetPPIPrinter(&printerX, &printerY);
  return std::min(SafeRatio(printerY, screenY), SafeRatio(printerX, screenX));
}

// The result depends on the scale in force, so the user scale has to be set first: 4800 device
// pixels at a scale of 6 are 800 logical units.
wxSize GetLogicalPageSize(wxDC& dc) {
  wxSize size = dc.GetSize();
  return wxSize(dc.DeviceToLogicalXRel(size.x), dc.DeviceToLogicalYRel(size.y));
}

// ---- text ------------------------------------------------------------------

wxPrintout_TextCtrl::wxPrintout_TextCtrl(wxTextProvider* provider, const wxString& title)
    : wxPrintout(title), m_provider(provider) {
  // The font is written into the provider itself, where OnPrintPage reads it. The provider is
  // borrowed, not owned, and must outlive the printout.
  if (!m_provider->m_font.IsOk())
    m_provider->m_font = wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
}

// Rounds up, and gives an empty text one page: 0 and 53 lines make 1 page, 54 lines make (54 + 52)
// / 53 = 2.
int wxPrintout_TextCtrl::CountPages(int lines) {
  if (lines <= LINES_PER_PAGE) return 1;
  return (lines + LINES_PER_PAGE - 1) / LINES_PER_PAGE;
}

void wxPrintout_TextCtrl::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  *minPage = 1;
  *pageFrom = 1;
  *maxPage = *pageTo = CountPages(m_provider->GetLineCount());
}

// Counts the lines afresh on each call, so the answer follows the provider's current text.
bool wxPrintout_TextCtrl::HasPage(int page) {
  int minPage, maxPage, from, to;
  GetPageInfo(&minPage, &maxPage, &from, &to);
  return page == minPage || page <= maxPage;
}

bool wxPrintout_TextCtrl::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  // Returning false from here makes wxWidgets stop the print job.
  if (!dc) return false;
  dc->SetFont(m_provider->m_font);
  int pageWidth, pageHeight;
  GetPageSizePixels(&pageWidth, &pageHeight);
  double ratio = GetPrinterToScreenRatio(*this);
  // The first factor shrinks the page to a preview DC that is narrower than the printer page, the
  // second enlarges screen units to printer units. A 1200-pixel DC for a 4800-pixel page at a
  // ratio of 6.25 gets 0.25 * 6.25 = 1.5625.
  double scale = SafeRatio(dc->GetSize().x, pageWidth) * ratio;
  dc->SetUserScale(scale, scale);
  int printerX, printerY;
  GetPPIPrinter(&printerX, &printerY);
  // This is a millimetre in logical units, so the ratio already in the scale is taken out again:
  // 600 / (6.25 * 25.1) is about 3.82, and a margin of 20 starts at unit 76.
  double millimetre = printerX / (ratio * kTextMillimetresPerInch);
  wxCoord x = static_cast<wxCoord>(kTextLeftMargin * millimetre);
  wxCoord y = static_cast<wxCoord>(kTextTopMargin * millimetre);
  int count = m_provider->GetLineCount();
  int end = std::min(LINES_PER_PAGE * page, count);
  for (int line = LINES_PER_PAGE * (page - 1); line < end; ++line) {
    wxString text = m_provider->GetLine(line);
    // DrawText would start a new row at a line end and upset the spacing, so the text is cut at
    // the first CR or LF.
    size_t cut = text.find_first_of("\r\n");
    if (cut != wxString::npos) text.erase(cut);
    dc->DrawText(text, x, y);
    // An empty line measures 0 high, yet takes a line on paper.
    y += std::max(dc->GetTextExtent(text).y, dc->GetCharHeight());
  }
  return true;
}

// ---- list ------------------------------------------------------------------

wxPrintout_ListCtrl::wxPrintout_ListCtrl(wxListCtrl* list, const wxString& title)
    : wxPrintout(title),
      m_defaultFont(15, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL),
      m_list(list) {}

// The table comes from realloc in FillColumnTable, so it must go back through free, not delete[].
// A table never made is null, which free accepts.
wxPrintout_ListCtrl::~wxPrintout_ListCtrl() { free(m_columns); }

// Both GetPageInfo and OnPrintPage call this before measuring; the rows counted for a page match
// the rows drawn only while both use the same scale and font. Each axis multiplies its
// printer-to-screen ratio by the share of the page the DC covers, and the smaller product scales
// both.
void wxPrintout_ListCtrl::PrepareDC(wxDC& dc) {
  int screenX, screenY, printerX, printerY, pageWidth, pageHeight;
  GetPPIScreen(&screenX, &screenY);
  GetPPIPrinter(&printerX, &printerY);
  GetPageSizePixels(&pageWidth, &pageHeight);
  wxSize size = dc.GetSize();
  float scaleY = static_cast<float>(SafeRatio(printerY, screenY) * SafeRatio(size.y, pageHeight));
  float scaleX = static_cast<float>(SafeRatio(printerX, screenX) * SafeRatio(size.x, pageWidth));
  float scale = std::min(scaleX, scaleY);
  dc.SetUserScale(scale, scale);
  dc.SetFont(m_list ? m_list->GetFont() : m_defaultFont);
}

// Collects the on-screen column widths and turns them in place into percentages. Outside report
// view the table has a single entry.
void wxPrintout_ListCtrl::FillColumnTable() {
  bool report = m_list && m_list->InReportView();
  int count = report ? m_list->GetColumnCount() : 1;
  if (count < 1) count = 1;
  int* table = static_cast<int*>(realloc(m_columns, sizeof(int) * count));
  // On failure realloc leaves the old block alone, so returning here keeps the old table and its
  // count in step.
  if (!table) return;
  m_columns = table;
  m_columnCount = count;
  int total = 0;
  for (int i = 0; i < count; ++i) {
    m_columns[i] = report ? m_list->GetColumnWidth(i) : (m_list ? m_list->GetColumnWidth(0) : 0);
    // A negative width would distort the total from which the shares are worked out.
    if (m_columns[i] < 0) m_columns[i] = 0;
    total += m_columns[i];
  }
  SplitToPercent(m_columns, count, total);
}

// Has to run before OnPrintPage, which relies on m_linesPerPage and the column table. The base
// class fills in defaults first; the last page is replaced only when there is a DC to measure
// with.
void wxPrintout_ListCtrl::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  wxPrintout::GetPageInfo(minPage, maxPage, pageFrom, pageTo);
  if (wxDC* dc = GetDC()) {
    PrepareDC(*dc);
    int rows = m_list ? m_list->GetItemCount() : 0;
    wxSize page = GetLogicalPageSize(*dc);
    int lineHeight = dc->GetTextExtent("Yy").y;
    // At least one row goes on a page, which also keeps the divisor below from being zero. With
    // 1000 units and rows of 16, 62 rows fit, and 130 rows take (130 + 61) / 62 = 3 pages.
    m_linesPerPage = lineHeight > 0 ? std::max(1, page.y / lineHeight) : 1;
    *maxPage = (rows + m_linesPerPage - 1) / m_linesPerPage;
  }
  FillColumnTable();
}

// Any number is accepted, since past the last row the loop in OnPrintPage has nothing to draw.
bool wxPrintout_ListCtrl::HasPage(int) { return true; }

bool wxPrintout_ListCtrl::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc) return false;
  // The DC is prepared before measuring, so that rows are measured in the
  // font and scale they are drawn in (as when the pages were counted).
  PrepareDC(*dc);
  // The sample text is the same as in GetPageInfo, so the row height agrees with the page count.
  int lineHeight = dc->GetTextExtent("Yy").y;
  wxSize size = GetLogicalPageSize(*dc);
  // Without a list or a column table the page stays blank, but the job goes on.
  if (!m_list || !m_columns) return true;
  bool report = m_list->InReportView();
  int rows = m_list->GetItemCount();
  int end = std::min(m_linesPerPage * page, rows);
  wxCoord y = 0;
  for (int row = m_linesPerPage * (page - 1); row < end; ++row, y += lineHeight) {
    wxCoord x = 0;
    // The list's columns may have changed since the table was filled; the smaller count keeps the
    // index valid for both.
    int columns = report ? std::min(m_columnCount, m_list->GetColumnCount()) : 1;
    for (int column = 0; column < columns; ++column) {
      dc->DrawText(GetListItemText(m_list, row, column), x, y);
      // Multiplying first loses less to integer division: 25 percent of 810 units gives 202, where
      // dividing first would give 200.
      x += m_columns[column] * size.x / 100;
    }
  }
  return true;
}

// ---- image -----------------------------------------------------------------

wxPrintout_Image::wxPrintout_Image(wxView* view, wxImageProvider* provider, const wxString& title)
    : wxDocPrintout(view, title), m_provider(provider) {}

wxPrintout_Image::~wxPrintout_Image() { delete m_provider; }

void wxPrintout_Image::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  wxDocPrintout::GetPageInfo(minPage, maxPage, pageFrom, pageTo);
  *maxPage = *pageTo = m_provider->GetCount();
}

bool wxPrintout_Image::HasPage(int page) { return page <= m_provider->GetCount(); }

bool wxPrintout_Image::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc) return false;
  int index = page - 1;
  wxSize size = m_provider->GetSize(index);
  double ratio = IsPreview() ? 1.0 : GetPrinterToScreenRatio(*this);
  // The page rectangle is in logical units, so it is read before either mapping call below changes
  // the DC's scale.
  wxRect rect = GetLogicalPageRect();
  // A 400 x 300 picture at a ratio of 6.25 needs 2500 x 1875 units and keeps its screen size on a
  // page of 4800 x 6600. One side too long is enough to have the whole picture fitted instead.
  if (std::lround(size.x * ratio) <= rect.width && std::lround(size.y * ratio) <= rect.height)
    MapScreenSizeToPage();
  else
    FitThisSizeToPage(size);
  m_provider->Draw(*dc, index);
  return true;
}

// ---- preview frame ---------------------------------------------------------

int NextPreviewZoom(int zoom, bool zoomIn) {
  // The step follows from the current zoom alone, so zooming in and out need not cancel out: 120
  // goes in to 130, but 130 goes out to 80. The limits cut a step short, as from 180 to 200.
  int step = zoom < 100 ? 5 : zoom <= 120 ? 10 : 50;
  if (!zoomIn) step = -step;
  return std::max(10, std::min(200, zoom + step));
}

wxIMPLEMENT_CLASS(wxPreviewFrameEx, wxPreviewFrame);

wxBEGIN_EVENT_TABLE(wxPreviewFrameEx, wxPreviewFrame)
  EVT_CHAR_HOOK(wxPreviewFrameEx::OnCharHook)
  EVT_MENU(wxID_ZOOM_IN, wxPreviewFrameEx::OnZoom)
  EVT_MENU(wxID_ZOOM_OUT, wxPreviewFrameEx::OnZoom)
  EVT_MENU(wxID_EXIT, wxPreviewFrameEx::OnExit)
wxEND_EVENT_TABLE()

wxPreviewFrameEx::wxPreviewFrameEx(wxPrintPreviewBase* preview, wxWindow* parent,
                                   const wxString& title, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name)
    : wxPreviewFrame(preview, parent, title, pos, size, style, name) {
  // XRCID looks the number up at run time. Initialize uses the same id for F11, so the key and the
  // menu command share this handler.
  Bind(wxEVT_MENU, &wxPreviewFrameEx::OnFullScreen, this, XRCID("view_fullscreen"));
}

bool wxPreviewFrameEx::Show(bool show) {
  // The base class returns false when the visibility does not change, and the parent is then left
  // alone. Hiding the frame does not bring the parent back; Destroy does.
  if (!wxPreviewFrame::Show(show)) return false;
  wxWindow* parent = GetParent();
  if (show && parent && parent->IsShown()) parent->Hide();
  return true;
}

// Using GetParent after the base call relies on wxWidgets normally putting off the deletion of a
// top-level window until idle time.
bool wxPreviewFrameEx::Destroy() {
  if (!wxPreviewFrame::Destroy()) return false;
  if (wxWindow* parent = GetParent()) {
    parent->Show();
    parent->Raise();
  }
  return true;
}

void wxPreviewFrameEx::Initialize() {
  wxPreviewFrame::Initialize();
  // The table is filled by the first frame and shared by later ones, hence the test for an empty
  // table.
  static wxAcceleratorArray table;
  if (table.empty()) {
    wxAcceleratorEntry standard = StandardAcceleratorFor(wxID_EXIT);
    // The exit command may have no standard key, and an invalid entry must not get into the table.
    if (standard.IsOk()) table.Add(standard);
    table.Add(wxAcceleratorEntry(wxACCEL_CTRL, 'W', wxID_EXIT));
    table.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_NUMPAD_ADD, wxID_ZOOM_IN));
    table.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_NUMPAD_SUBTRACT, wxID_ZOOM_OUT));
    table.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_ESCAPE, wxID_EXIT));
    table.Add(wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F11, XRCID("view_fullscreen")));
  }
  SetAcceleratorEntries(this, table);
}

bool wxPreviewFrameEx::ZoomStep(bool zoomIn) {
  if (!m_printPreview) return false;
  int zoom = m_printPreview->GetZoom();
  int next = NextPreviewZoom(zoom, zoomIn);
  // At a limit the step changes nothing, for example zooming in at 200, so the preview is not
  // drawn again.
  if (next == zoom) return false;
  m_printPreview->SetZoom(next);
  // The zoom control does not follow the preview by itself and has to be told the new value.
  if (m_controlBar) m_controlBar->SetZoomControl(next);
  Refresh();
  return true;
}

void wxPreviewFrameEx::OnCharHook(wxKeyEvent& event) {
  // Escape is caught before the focused control sees it; other keys must be skipped on, or neither
  // controls nor accelerators would get them.
  if (event.GetKeyCode() == WXK_ESCAPE)
    Close(false);
  else
    event.Skip();
}

void wxPreviewFrameEx::OnZoom(wxCommandEvent& event) { ZoomStep(event.GetId() == wxID_ZOOM_IN); }

void wxPreviewFrameEx::OnExit(wxCommandEvent&) { Close(false); }

// Toggles between the maximized and the normal size; the title bar stays in both.
void wxPreviewFrameEx::OnFullScreen(wxCommandEvent&) {
  if (IsMaximized())
    Restore();
  else
    Maximize();
}
