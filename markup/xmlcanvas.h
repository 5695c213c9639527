// The XML viewer's canvas: the document's elements as a tree, each item
// captioned with the element's name, its text and its attributes. Items
// are made only for what is shown: a branch gets its child items when it
// is first opened, and a reload opens the branches level by level while
// they fit a budget of items, so an ordinary document is open to its
// leaves and a huge one opens at once with its upper levels. Selecting an
// item shows its element in the source, and the caret moving in the
// source selects the element it is in, opening the branches down to it.
// It is read-only; its context menu copies a caption and opens or closes
// every branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/treectrl.h>

#include "formats/xmlparse.h"
#include "markup/mvc.h"

class wxTreeCtrlHandler;
class wxXmlDocument;
class wxXmlNode;

// The most items a reload makes for the branches it opens.
constexpr size_t kXmlOpenItems = 5000;

class XmlCanvas : public wxTreeCtrl, public ViewBase {
 public:
  XmlCanvas(ControllerBase* controller, wxWindow* parent);
  ~XmlCanvas() override;

  wxWindow* GetWindow() override { return this; }
  // Rebuilds the tree from the model's document when ok, empties it
  // otherwise, and reports "Reloaded" or "Syntax error".
  void UpdateFromModel(bool ok, ViewBase* sender) override;

  // The caret is at this position of the source: the item of the innermost
  // element holding it is selected and shown, its branches opened. Nothing
  // while the source holds an edit the model has not taken yet (its places
  // would be wrong), or outside every element.
  void FollowSourcePosition(int position);
  // The item of the element with this number (document order, the root
  // 0), its child items made on the way down; invalid when there is none.
  wxTreeItemId FindElementItem(uint32_t element);
  // The element number of an item, kNoXmlElement when it has none.
  uint32_t GetItemElement(const wxTreeItemId& item) const;

 private:
  void OnFocus(wxFocusEvent& event);
  void OnCopy(wxCommandEvent& event);
  void OnUpdateCopy(wxUpdateUIEvent& event);
  void OnExpanding(wxTreeEvent& event);
  void OnSelected(wxTreeEvent& event);
  const std::vector<XmlElementSpan>* GetSpans() const;

  wxTreeCtrlHandler* m_handler = nullptr;  // owned
  bool m_following = false;                // selecting for the caret
};

// The caption of an element's item: its name, then ="text" when it has text
// (its first text or CDATA child), then its attributes as name="value",
// each after a blank. Quotes and ampersands stay as they are.
wxString GetXmlItemCaption(const wxXmlNode* element);
// Empties the tree and makes the root element's item, then opens branches
// breadth first while the items made stay within `budget`: a branch whose
// children would not fit stays closed (with its button) and the walk goes
// on with the next. Elements are numbered by `spans` (the document's places,
// see XmlModel) when given. Deep documents are walked without recursion.
void FillTreeFromXml(wxTreeCtrl* tree, const wxXmlDocument& document,
                     const std::vector<XmlElementSpan>* spans = nullptr,
                     size_t budget = kXmlOpenItems);
// Makes the child items of an item FillTreeFromXml or this made, once.
void AddXmlChildItems(wxTreeCtrl* tree, const wxTreeItemId& item,
                      const std::vector<XmlElementSpan>* spans);
