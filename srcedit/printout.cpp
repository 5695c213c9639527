// Printing an editor's document.
#include "srcedit/printout.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/module.h>
#include <wx/msgdlg.h>
#include <wx/printdlg.h>
#include <wx/utils.h>

#include <cmath>

#include "helpers/printpreview.h"
#include "srcedit/prefs.h"
#include "srcedit/sourceeditor.h"

// Prints an editor's document by letting the control itself measure and draw the pages.
// GetPageInfo walks the text once without drawing and notes in m_pageStarts where each page
// begins; HasPage and OnPrintPage work from that list, so it must be filled before a page is
// drawn. The live editor is changed for the run by PrepareControl, and RestoreControl puts its
// margins and edge line back. The commands at the end start from the shared print and page-setup
// records and store accepted choices there, while the print options go to the editor's preferences
// or the control.
wxIMPLEMENT_CLASS(wxSourceEditorPrintout, wxPrintout);

namespace {

// One shared object with its ownership: isStatic marks data that Replace must not delete. Deleting
// through wxObject works because its destructor is virtual.
struct SharedRecord {
  wxObject* data = nullptr;
  bool isStatic = false;
};
SharedRecord& PrintDataRecord() {
  static SharedRecord record;
  return record;
}
SharedRecord& PageSetupRecord() {
  static SharedRecord record;
  return record;
}

// Setting the same pointer again only changes the flag, since deleting it would leave the record
// pointing at freed memory. Null data empties the record, and the next request with create makes a
// new one.
void Replace(SharedRecord& record, wxObject* data, bool isStatic) {
  if (record.data != data && !record.isStatic) delete record.data;
  record.data = data;
  record.isStatic = isStatic;
}

// The "Print Linenumbers" preference: 0 as shown in the editor, 1 never, 2 always.
int LineNumberPreference(wxSourceEditor& editor) {
  const wxSourceEditorPrefs& prefs = editor.GetEditorPrefs();
  return prefs.IsOk() ? prefs.GetIntValue(STE_PREF_PRINT_LINENUMBERS) : 0;
}

// What the preferences say of print colours, scale and wrapping goes to the control before it
// lays out a page.
void ApplyPrintPreferences(wxSourceEditor& editor) {
  const wxSourceEditorPrefs& prefs = editor.GetEditorPrefs();
  // Empty preferences leave the control's own print settings as they are.
  if (!prefs.IsOk()) return;
  editor.SetPrintMagnification(prefs.GetIntValue(STE_PREF_PRINT_MAGNIFICATION));
  editor.SetPrintColourMode(prefs.GetIntValue(STE_PREF_PRINT_COLOURMODE));
  // The stored 0 or 1 can go straight to the control, as these are the values of wxSTC_WRAP_NONE
  // and wxSTC_WRAP_WORD.
  editor.SetPrintWrapMode(prefs.GetIntValue(STE_PREF_PRINT_WRAPMODE));
}

}  // namespace

wxPrintData* wxSourceEditorPrintout::SharedPrintData(bool create) {
  SharedRecord& record = PrintDataRecord();
  if (!record.data && create) {
    auto* data = new wxPrintData;
    data->SetPaperId(wxPAPER_LETTER);
    record.data = data;
    record.isStatic = false;
  }
  return static_cast<wxPrintData*>(record.data);
}

void wxSourceEditorPrintout::ReplaceSharedPrintData(wxPrintData* data, bool isStatic) {
  Replace(PrintDataRecord(), data, isStatic);
}

wxPageSetupDialogData* wxSourceEditorPrintout::SharedPageSetupData(bool create) {
  SharedRecord& record = PageSetupRecord();
  if (!record.data && create) {
    auto* data = new wxPageSetupDialogData;
    data->SetPaperId(wxPAPER_LETTER);
    // Works out the paper size in millimetres from the id, so it has to follow SetPaperId.
    data->CalculatePaperSizeFromId();
    data->SetMarginTopLeft(wxPoint(20, 20));
    data->SetMarginBottomRight(wxPoint(20, 20));
    record.data = data;
    record.isStatic = false;
  }
  return static_cast<wxPageSetupDialogData*>(record.data);
}

void wxSourceEditorPrintout::ReplaceSharedPageSetupData(wxPageSetupDialogData* data,
                                                        bool isStatic) {
  Replace(PageSetupRecord(), data, isStatic);
}

// Returns a reference so that callers can switch the warning off; the choice lasts until the
// process ends.
bool& wxSourceEditorPrintout::FontWarning() {
  static bool warn = true;
  return warn;
}

wxSourceEditorPrintout::wxSourceEditorPrintout(wxSourceEditor* editor, const wxString& title)
    : wxPrintout(title), m_editor(editor) {
  if (!editor || !FontWarning()) return;
  // A font whose height does not shrink at half the scale would print garbled. The heights are
  // compared on the device: measured in the scaled units, a font that scales keeps its size.
  wxClientDC dc(editor);
  dc.SetFont(editor->StyleGetFont(wxSTC_STYLE_DEFAULT));
  dc.SetUserScale(1.0, 1.0);
  const wxCoord full = dc.LogicalToDeviceYRel(dc.GetTextExtent("W").y);
  dc.SetUserScale(0.5, 0.5);
  const wxCoord half = dc.LogicalToDeviceYRel(dc.GetTextExtent("W").y);
  dc.SetUserScale(1.0, 1.0);
  // A scalable font 16 pixels high measures about 8 at half scale and passes; one that stays at 16
  // brings up the warning.
  if (half < full) return;
  wxMessageDialog box(editor,
                      _("The font cannot be properly scaled for the printout\nand the output may "
                        "be corrupted.\nPress cancel to not see this warning again."),
                      _("Unscalable font"), wxOK | wxCANCEL | wxICON_INFORMATION | wxCENTRE);
  // Cancel only silences later warnings; the printout is still made.
  if (box.ShowModal() == wxID_CANCEL) FontWarning() = false;
}

// Covers runs where OnEndDocument was never reached; after a normal end this does nothing. The
// editor is not owned and must outlive the printout.
wxSourceEditorPrintout::~wxSourceEditorPrintout() { RestoreControl(); }

bool wxSourceEditorPrintout::ApplyPrintScale(wxDC* dc) {
  if (!dc) return false;
  int w = 0, h = 0;
  dc->GetSize(&w, &h);
  int pageWidth = 0, pageHeight = 0, pageMmWidth = 0, pageMmHeight = 0;
  GetPageSizePixels(&pageWidth, &pageHeight);
  // The measuring context of a preview stands for the whole page.
  if (dc == m_measureDC) w = pageWidth, h = pageHeight;
  GetPageSizeMM(&pageMmWidth, &pageMmHeight);
  int printerX = 0, printerY = 0, screenX = 0, screenY = 0;
  GetPPIPrinter(&printerX, &printerY);
  GetPPIScreen(&screenX, &screenY);
  // The four values tested here are divisors below.
  if (pageWidth <= 0 || pageHeight <= 0 || screenX <= 0 || screenY <= 0) return false;
  // With a 600 ppi printer and a 96 ppi screen the second factor is 6.25. On the printer w equals
  // pageWidth, so the scale is 6.25; a preview drawn at half the page's width gets 3.125.
  const float scaleX = float(w) / float(pageWidth) * (float(printerX) / float(screenX));
  const float scaleY = float(h) / float(pageHeight) * (float(printerY) / float(screenY));
  // Pixels per millimetre on the screen, as an inch is 25.4 mm. At 96 ppi this is about 3.78: a
  // page 216 mm wide becomes 816 pixels, a 20 mm margin 75, and the print rectangle 816 - 75 - 75
  // = 666 wide. The user scale then takes these screen units to the device.
  const float fx = screenX / 25.4f, fy = screenY / 25.4f;
  const int pageW = int(pageMmWidth * fx), pageH = int(pageMmHeight * fy);
  m_pageRect = wxRect(0, 0, pageW, pageH);
  const wxPageSetupDialogData* setup = SharedPageSetupData(true);
  const wxPoint topLeft = setup->GetMarginTopLeft();
  const wxPoint bottomRight = setup->GetMarginBottomRight();
  const int left = int(topLeft.x * fx), top = int(topLeft.y * fy);
  m_printRect = wxRect(left, top, pageW - int(bottomRight.x * fx) - left,
                       pageH - int(bottomRight.y * fy) - top);
  dc->SetUserScale(scaleX, scaleY);
  return true;
}

void wxSourceEditorPrintout::PrepareControl() {
  // Measuring, beginning and each page all call this, and only the first call may act: a second
  // would save the paper margins as the editor's own.
  if (!m_editor || m_prepared) return;
  m_prepared = true;
  ApplyPrintPreferences(*m_editor);
  m_edgeMode = m_editor->GetEdgeMode();
  m_editor->SetEdgeMode(wxSTC_EDGE_NONE);
  for (int margin = 0; margin < 3; ++margin)
    m_marginWidths[margin] = m_editor->GetMarginWidth(margin);
  m_marginType0 = m_editor->GetMarginType(0);
  // Must be read before margin 0 changes, as preference 0 follows what the editor shows now.
  const bool shown = m_marginWidths[0] > 0 && m_marginType0 == wxSTC_MARGIN_NUMBER;
  const int pref = LineNumberPreference(*m_editor);
  // Preference 1 hides the numbers, 2 prints them even if the editor hides them, and 0 prints them
  // only if shown.
  if (pref == 1 || (!shown && pref != 2)) {
    m_editor->SetMarginWidth(0, 0);
  } else {
    // 250 lines give int(2.39) + 1 = 3 digits, so the margin is as wide as "555". The lower bound
    // of 1 keeps the logarithm defined.
    int digits = int(std::log10(std::max(m_editor->GetLineCount(), 1))) + 1;
    m_editor->SetMarginType(0, wxSTC_MARGIN_NUMBER);
    m_editor->SetMarginWidth(0, m_editor->TextWidth(wxSTC_STYLE_LINENUMBER, wxString('5', digits)));
  }
  m_editor->SetMarginWidth(1, 0);
  m_editor->SetMarginWidth(2, 0);
}

void wxSourceEditorPrintout::RestoreControl() {
  if (!m_editor || !m_prepared) return;
  // Cleared so that a later call does nothing and a new PrepareControl saves afresh. Print
  // colours, scale and wrapping taken from the preferences stay on the control.
  m_prepared = false;
  // Here and below, -1 means that no value was saved.
  if (m_edgeMode != -1) m_editor->SetEdgeMode(m_edgeMode);
  if (m_marginType0 != -1) m_editor->SetMarginType(0, m_marginType0);
  for (int margin = 0; margin < 3; ++margin)
    if (m_marginWidths[margin] != -1) m_editor->SetMarginWidth(margin, m_marginWidths[margin]);
}

// The results are zeroed first, so an early return reports no pages.
void wxSourceEditorPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
  for (int* out : {minPage, maxPage, pageFrom, pageTo})
    if (out) *out = 0;
  wxDC* dc = GetDC();
  // Asked for the pages before there is a context to draw them on, the printout measures them
  // on one of the screen's, scaled as the paper's would be.
  wxMemoryDC measure;
  // One pixel is enough to make the memory context usable: ApplyPrintScale takes the page's size
  // for m_measureDC instead of the bitmap's.
  wxBitmap cell(1, 1);
  if (!dc) {
    measure.SelectObject(cell);
    dc = m_measureDC = &measure;
  }
  if (!m_editor || !dc || !minPage || !maxPage || !pageFrom || !pageTo) {
    m_measureDC = nullptr;
    return;
  }
  // The pages are measured as they will print: with the paper's margins, not the screen's.
  PrepareControl();
  ApplyPrintScale(dc);
  const int length = m_editor->GetLength();
  m_pageStarts.clear();
  // GTK's printer asks for the pages from inside its own begin-print signal, where running the
  // event loop again (as a progress dialog's update does) lets GTK draw windows it is taking
  // down: the measuring shows the busy cursor instead.
  wxBusyCursor busy;
  int pos = 0;
  // FormatRange returns the position after the last text that fitted, which begins the next page.
  // With a length of 5000 and answers of 1800, 3600 and 5000 the starts are 0, 1800 and 3600:
  // three pages.
  while (pos < length) {
    m_pageStarts.push_back(pos);
    const int next = m_editor->FormatRange(false, pos, length, dc, dc, m_printRect, m_pageRect);
    // A page that takes nothing would never end the loop.
    pos = next > pos ? next : length;
  }
  // The measuring context is local to this method, so the pointer to it must not be kept.
  m_measureDC = nullptr;
  // An empty document gives no starts, so all four results are 0 and HasPage refuses every page.
  const int pages = static_cast<int>(m_pageStarts.size());
  *minPage = pages > 0 ? 1 : 0;
  *maxPage = pages;
  *pageFrom = *minPage;
  *pageTo = *maxPage;
}

bool wxSourceEditorPrintout::OnBeginDocument(int startPage, int endPage) {
  if (!m_editor) return false;
  PrepareControl();
  // The base class opens the document on the printer's context, and OnEndDocument closes it there,
  // so both overrides must call through.
  return wxPrintout::OnBeginDocument(startPage, endPage);
}

void wxSourceEditorPrintout::OnEndDocument() {
  RestoreControl();
  wxPrintout::OnEndDocument();
}

bool wxSourceEditorPrintout::HasPage(int page) {
  // Pages count from 1; until GetPageInfo has run the list is empty and no page exists.
  return page >= 1 && page <= static_cast<int>(m_pageStarts.size());
}

bool wxSourceEditorPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!m_editor || !dc || !HasPage(page)) return false;
  PrepareControl();
  ApplyPrintScale(dc);
  // With starts 0, 1800 and 3600, page 2 covers 1800 to 3600 and page 3 runs to the end of the
  // text. The positions hold only while the text is as it was when measured.
  const int start = m_pageStarts[page - 1];
  const int end =
      page < static_cast<int>(m_pageStarts.size()) ? m_pageStarts[page] : m_editor->GetLength();
  m_editor->FormatRange(true, start, end, dc, dc, m_printRect, m_pageRect);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The print commands.

namespace {

void PrintErrorBox(wxWindow* parent, const wxString& caption) {
  wxMessageDialog box(parent,
                      _("A print error occurred, perhaps your printer is not correctly setup?"),
                      caption, wxOK | wxICON_ERROR);
  box.ShowModal();
}

}  // namespace

bool SourceEditorPrintDocument(wxSourceEditor& editor) {
  // The printer works on a copy; the shared record changes only when the result is stored at the
  // end.
  wxPrintDialogData data(*wxSourceEditorPrintout::SharedPrintData(true));
  wxPrinter printer(&data);
  wxSourceEditorPrintout printout(&editor, wxString());
  const bool printed = printer.Print(&editor, &printout, true);
  // Print also returns false when the user cancels, which is no reason for an error box.
  if (!printed && wxPrinter::GetLastError() == wxPRINTER_ERROR) {
    PrintErrorBox(&editor, _("Print error"));
    return false;
  }
  *wxSourceEditorPrintout::SharedPrintData(true) = printer.GetPrintDialogData().GetPrintData();
  return true;
}

bool SourceEditorPreviewDocument(wxSourceEditor& editor) {
  wxPrintDialogData data(*wxSourceEditorPrintout::SharedPrintData(true));
  // The preview takes ownership of both printouts, one to show and one for printing from the
  // preview, so they are made on the heap and deleting the preview frees them.
  auto* preview = new wxPrintPreview(new wxSourceEditorPrintout(&editor),
                                     new wxSourceEditorPrintout(&editor), &data);
  if (!preview->IsOk()) {
    delete preview;
    PrintErrorBox(&editor, _("Print preview error"));
    return false;
  }
  // Without flags the label has no mnemonic mark; the dots that suit a menu item are then removed
  // for the window title.
  wxString title = wxGetStockLabel(wxID_PREVIEW, wxSTOCK_NOFLAGS);
  title.Replace("...", "");
  auto* frame =
      new wxPreviewFrameEx(preview, wxGetTopLevelParent(&editor), title, wxDefaultPosition,
                           wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
  frame->Initialize();
  frame->Show();
  return true;
}

bool SourceEditorPrintSetup(wxSourceEditor& editor) {
  wxPrintDialogData data(*wxSourceEditorPrintout::SharedPrintData(true));
  wxPrintDialog dialog(&editor, &data);
  // The dialog was given a copy, so cancelling leaves the shared record unchanged.
  if (dialog.ShowModal() == wxID_CANCEL) return false;
  *wxSourceEditorPrintout::SharedPrintData(true) = dialog.GetPrintDialogData().GetPrintData();
  return true;
}

bool SourceEditorPageSetup(wxSourceEditor& editor) {
  wxPageSetupDialogData* setup = wxSourceEditorPrintout::SharedPageSetupData(true);
  // Page-setup data carries print data of its own. Copying the shared one in first opens the
  // dialog with the current printer settings, and after acceptance both records are updated;
  // ApplyPrintScale reads its margins from the page-setup one.
  setup->SetPrintData(*wxSourceEditorPrintout::SharedPrintData(true));
  wxPageSetupDialog dialog(&editor, setup);
  if (dialog.ShowModal() == wxID_CANCEL) return false;
  *wxSourceEditorPrintout::SharedPrintData(true) = dialog.GetPageSetupDialogData().GetPrintData();
  *setup = dialog.GetPageSetupDialogData();
  return true;
}

bool SourceEditorPrintOptions(wxSourceEditor& editor) {
  wxSourceEditorPrintOptionsDialog dialog(&editor);
  // A dialog whose layout did not load is never shown.
  if (!dialog.IsOk() || dialog.ShowModal() != wxID_OK) return false;
  wxSourceEditorPrefs& prefs = editor.GetEditorPrefs();
  if (prefs.IsOk()) {
    // The false holds back the update on each value, so that UpdateAllEditors applies the four
    // together, to every editor sharing these preferences.
    prefs.SetIntValue(STE_PREF_PRINT_COLOURMODE, dialog.GetPrintColourMode(), false);
    prefs.SetIntValue(STE_PREF_PRINT_MAGNIFICATION, dialog.GetPrintMagnification(), false);
    prefs.SetIntValue(STE_PREF_PRINT_WRAPMODE, dialog.GetPrintWrapMode() ? 1 : 0, false);
    prefs.SetIntValue(STE_PREF_PRINT_LINENUMBERS, dialog.GetPrintLinenumbers(), false);
    prefs.UpdateAllEditors();
  } else {
    // Without preferences only this editor changes. The line-number choice is not stored, as the
    // control has no setting for it here.
    editor.SetPrintColourMode(dialog.GetPrintColourMode());
    editor.SetPrintMagnification(dialog.GetPrintMagnification());
    editor.SetPrintWrapMode(dialog.GetPrintWrapMode() ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The component's module: the shared print records go at exit.

class wxSourceEditorModule : public wxModule {
 public:
  // Returning false would make wxWidgets abandon the program's start.
  bool OnInit() override { return true; }
  void OnExit() override {
    // Null deletes the record unless it was marked static, while the library is still up.
    wxSourceEditorPrintout::ReplaceSharedPrintData(nullptr, false);
    wxSourceEditorPrintout::ReplaceSharedPageSetupData(nullptr, false);
  }

 private:
  wxDECLARE_DYNAMIC_CLASS(wxSourceEditorModule);
};
// The class information lets wxWidgets find the module and create it at startup, so no code here
// has to do so.
wxIMPLEMENT_DYNAMIC_CLASS(wxSourceEditorModule, wxModule);
