// Printing an editor's document: the printout lets the styled-text control lay out and draw page
// after page, scaled from the screen to the printer. The control's margins are set for paper
// (no edge line, line numbers as the preference says, no marker or fold margin) before the pages
// are measured, so that measuring and printing break the text at the same places and no line
// falls between two pages. The process keeps one print-data and one page-setup record, which
// the print commands share; the component's module frees them at exit. The print commands
// (print, preview, printer setup, page setup, print options) are functions the editor's command
// hooks call.
#pragma once

#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/print.h>

#include <vector>

class wxChoice;
class wxCheckBox;
class wxSpinCtrl;
class wxSourceEditor;

class wxSourceEditorPrintout : public wxPrintout {
 public:
  wxSourceEditorPrintout(wxSourceEditor* editor, const wxString& title = wxString());
  ~wxSourceEditorPrintout() override;

  bool OnBeginDocument(int startPage, int endPage) override;
  void OnEndDocument() override;
  bool HasPage(int page) override;
  bool OnPrintPage(int page) override;
  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

  // Scales the device context from screen pixels to the printer and works out the page and
  // print rectangles from the paper and the page-setup margins; false without a context.
  bool ApplyPrintScale(wxDC* dc);

  // The document positions where the pages begin, after GetPageInfo.
  const std::vector<int>& GetPageStarts() const { return m_pageStarts; }

  // The process's print data (Letter) and page-setup data (Letter, 20 mm margins); made when
  // asked to create them, else null when there are none. Replacing deletes the old record
  // unless it was marked static.
  static wxPrintData* SharedPrintData(bool create = true);
  static void ReplaceSharedPrintData(wxPrintData* data, bool isStatic = false);
  static wxPageSetupDialogData* SharedPageSetupData(bool create = true);
  static void ReplaceSharedPageSetupData(wxPageSetupDialogData* data, bool isStatic = false);
  // Whether the warning about a font that does not scale is still to be shown.
  static bool& FontWarning();

 private:
  // Sets the control's margins for paper, first saving the editor's own; restores them.
  void PrepareControl();
  void RestoreControl();

  wxSourceEditor* m_editor;
  bool m_prepared = false;
  int m_edgeMode = -1;
  int m_marginWidths[3] = {-1, -1, -1};
  int m_marginType0 = -1;
  std::vector<int> m_pageStarts;
  wxRect m_pageRect, m_printRect;
  wxDC* m_measureDC = nullptr;  // the context a preview's pages are measured on, while they are

  wxDECLARE_CLASS(wxSourceEditorPrintout);
  wxDECLARE_NO_COPY_CLASS(wxSourceEditorPrintout);
};

// The print preferences of an editor: colours, scale, wrapping and line numbers. The layout
// is the XRC dialog "srcedit_printoptions".
class wxSourceEditorPrintOptionsDialog : public wxDialog {
 public:
  // With an editor as parent, its values; else -2, "Color on white", no wrap, "As shown in
  // editor". IsOk tells whether the layout loaded.
  explicit wxSourceEditorPrintOptionsDialog(wxWindow* parent);
  bool IsOk() const { return m_colourMode != nullptr; }

  int GetPrintMagnification() const;
  int GetPrintColourMode() const;
  bool GetPrintWrapMode() const;
  int GetPrintLinenumbers() const;
  void SetPrintMagnification(int value);
  // Ignored when negative or not one of the choices.
  void SetPrintColourMode(int mode);
  void SetPrintWrapMode(bool wrap);
  // Ignored above 2.
  void SetPrintLinenumbers(int mode);

 private:
  wxChoice* m_colourMode = nullptr;
  wxSpinCtrl* m_magnification = nullptr;
  wxCheckBox* m_wrap = nullptr;
  wxChoice* m_lineNumbers = nullptr;
};

// The print commands, as the editor's command hooks run them; each true unless cancelled or
// failed.
bool SourceEditorPrintDocument(wxSourceEditor& editor);
bool SourceEditorPreviewDocument(wxSourceEditor& editor);
bool SourceEditorPrintSetup(wxSourceEditor& editor);
bool SourceEditorPageSetup(wxSourceEditor& editor);
bool SourceEditorPrintOptions(wxSourceEditor& editor);
