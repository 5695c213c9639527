// The XML viewer's canvas: the document's elements as a tree, every branch
// open, each item captioned with the element's name, its text and its
// attributes. It is read-only; its context menu copies a caption and opens
// or closes every branch.
#pragma once

#include <wx/treectrl.h>

#include "markup/mvc.h"

class wxTreeCtrlHandler;
class wxXmlDocument;
class wxXmlNode;

class XmlCanvas : public wxTreeCtrl, public ViewBase {
 public:
  XmlCanvas(ControllerBase* controller, wxWindow* parent);
  ~XmlCanvas() override;

  wxWindow* GetWindow() override { return this; }
  // Rebuilds the tree from the model's document when ok, empties it
  // otherwise, and reports "Reloaded" or "Syntax error".
  void UpdateFromModel(bool ok, ViewBase* sender) override;

 private:
  void OnFocus(wxFocusEvent& event);
  void OnCopy(wxCommandEvent& event);
  void OnUpdateCopy(wxUpdateUIEvent& event);

  wxTreeCtrlHandler* m_handler = nullptr;  // owned
};

// The caption of an element's item: its name, then ="text" when it has text
// (its first text or CDATA child), then its attributes as name="value",
// each after a blank. Quotes and ampersands stay as they are.
wxString GetXmlItemCaption(const wxXmlNode* element);
// One item per element under the tree's root (the root element), child
// elements in document order, every item with children expanded. The tree
// is emptied first. Deep documents are walked without recursion.
void FillTreeFromXml(wxTreeCtrl* tree, const wxXmlDocument& document);
