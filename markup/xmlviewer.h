// The XML viewer: the element tree beside the source, on the markup
// viewers' window. Its document remembers the save dialog's filter for the
// run; its Read Only command switches editing on and off.
#pragma once

#include "markup/markupviewer.h"
#include "markup/xmlmodel.h"

class XmlViewer : public MarkupViewer {
 public:
  explicit XmlViewer(std::unique_ptr<XmlModel> model);

  wxWindow* CreateCanvas() override;
  TextEditor* CreateEditor() override;
  void AddPropertyLines(wxArrayString& lines) override;
  XmlModel* GetXmlModel() const;
  // Loads the disk file into a new model and shows it; false leaves the
  // shown file as it was.
  bool ShowFile(const wxString& path);

 private:
  void OnXmlCommand(wxCommandEvent& event);
  void OnXmlUpdate(wxUpdateUIEvent& event);
};

class XmlDocument : public ControllerDocument {
 public:
  XmlDocument();
  bool AskSaveFileName(wxString& fileName) override;
  int LoadFile(const wxString& fileName, wxString* title) override;
  wxDECLARE_DYNAMIC_CLASS(XmlDocument);
};

// The templates of the markup documents built so far.
void RegisterXmlDocTemplate(wxDocManager* manager);
