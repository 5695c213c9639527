// The XRC viewer: the preview of one dialog or panel of a resource file
// beside its source, on the markup viewers' window. Placing it asks which
// resource to show (a file with one asks nothing); it saves by Save As only,
// writing the edited resource back into the whole file.
#pragma once

#include "markup/markupviewer.h"
#include "markup/pagedocument.h"
#include "markup/xrcmodel.h"

class XrcCanvas;

class XrcViewer : public MarkupViewer {
 public:
  explicit XrcViewer(std::unique_ptr<XrcModel> model);

  wxWindow* CreateCanvas() override;
  TextEditor* CreateEditor() override;
  XrcModel* GetXrcModel() const;
  XrcCanvas* GetXrcCanvas() const;
  // Loads the disk file into a new model, asks for its resource and shows
  // it: 1 shown, 2 cancelled, 0 failed (the shown file stays as it was).
  int ShowFile(const wxString& path);

 protected:
  int PrepareToShow() override;
  void OnPlaced() override;
};

class XrcDocument : public PageDocument {
 public:
  XrcDocument();
  bool AskSaveFileName(wxString& fileName) override;
  // Loads the file and asks for its resource: 1 shown, 2 cancelled, 0
  // failed.
  int LoadFile(const wxString& fileName, wxString* title) override;
  wxDECLARE_DYNAMIC_CLASS(XrcDocument);
};

void RegisterXrcDocTemplate(wxDocManager* manager);
