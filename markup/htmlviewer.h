// The HTML viewer: the rendered page beside its source, on the markup
// viewers' window. The source has the tag commands; Save writes the page
// in the encoding it was read in; printing the page prints what it shows.
#pragma once

#include "markup/htmlmodel.h"
#include "markup/markupviewer.h"
#include "markup/pagedocument.h"

class HtmlCanvas;

class HtmlViewer : public MarkupViewer {
 public:
  explicit HtmlViewer(std::unique_ptr<HtmlModel> model);

  wxWindow* CreateCanvas() override;
  TextEditor* CreateEditor() override;
  HtmlModel* GetHtmlModel() const;
  HtmlCanvas* GetHtmlCanvas() const;
  // After each reload the document takes the page's title.
  void SetStatusText(const wxString& text) override;
  // Loads the disk file into a new model and shows it; false leaves the
  // shown file as it was.
  bool ShowFile(const wxString& path);
};

class HtmlDocument : public PageDocument {
 public:
  HtmlDocument();
  // The save dialog starts on "HTML Files" every time.
  bool AskSaveFileName(wxString& fileName) override;
  int LoadFile(const wxString& fileName, wxString* title) override;
  wxDECLARE_DYNAMIC_CLASS(HtmlDocument);
};

// The page pane's view: its printout is the page as the canvas shows it.
class HtmlCanvasView : public MarkupCanvasView {
 public:
  wxPrintout* OnCreatePrintout() override;
  wxDECLARE_DYNAMIC_CLASS(HtmlCanvasView);
};

void RegisterHtmlDocTemplate(wxDocManager* manager);
