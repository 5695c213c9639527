/*
 * Shows the parsed XML as a tree of its elements and keeps the tree's selection in step with the
 * source editor. Elements are numbered in document order; the number stored with an item is its
 * index in the model's spans, which give the element's place in the source. Child items are made
 * only when needed: by the first fill, on opening an item, or on the way to an element being
 * looked up. Selecting an item selects its start tag, and a caret position selects its item, but
 * neither happens while an edit is pending, because the spans then describe older text.
 */
#include "markup/xmlcanvas.h"

#include <deque>

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "core/popupmenus.h"
#include "helpers/clipboard.h"
#include "helpers/listtreecmds.h"
#include "markup/texteditor.h"
#include "markup/xmlmodel.h"

namespace {

// What an item stands for: its element (the document outlives the items:
// a new document empties the tree first), the element's number, and
// whether its child items were made.
class XmlItemData : public wxTreeItemData {
 public:
  XmlItemData(const wxXmlNode* node, uint32_t element) : node(node), element(element) {}
  const wxXmlNode* node;
  // Holds kNoXmlElement when the spans give no number; the item is still shown, but cannot be
  // matched with the source.
  uint32_t element;
  bool filled = false;
};

// The cast is unchecked: it relies on AppendElementItem being the one place that makes items,
// always with this data.
XmlItemData* DataOf(const wxTreeCtrl* tree, const wxTreeItemId& item) {
  return item.IsOk() ? static_cast<XmlItemData*>(tree->GetItemData(item)) : nullptr;
}

bool HasChildElement(const wxXmlNode* node) {
  for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE) return true;
  return false;
}

// Counts exactly the items AddXmlChildItems would make, so that FillTreeFromXml can check its
// budget before making them.
size_t CountChildElements(const wxXmlNode* node) {
  size_t count = 0;
  for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    if (child->GetType() == wxXML_ELEMENT_NODE) ++count;
  return count;
}

// An invalid parent makes the root item. The tree takes ownership of the data and deletes it with
// the item.
wxTreeItemId AppendElementItem(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxXmlNode* node,
                               uint32_t element) {
  const wxString caption = GetXmlItemCaption(node);
  auto* data = new XmlItemData(node, element);
  const wxTreeItemId item = parent.IsOk() ? tree->AppendItem(parent, caption, -1, -1, data)
                                          : tree->AddRoot(caption, -1, -1, data);
  // The button shows before the children are made.
  if (HasChildElement(node)) tree->SetItemHasChildren(item, true);
  return item;
}

}  // namespace

// An element named "item" with the text Hi and an attribute id of 1 becomes item="Hi" id="1". Only
// the first text or CDATA child is used; later ones are left out.
wxString GetXmlItemCaption(const wxXmlNode* element) {
  wxString caption = element->GetName();
  for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE) {
      caption << "=\"" << child->GetContent() << '"';
      break;
    }
  }
  for (const wxXmlAttribute* a = element->GetAttributes(); a; a = a->GetNext())
    caption << ' ' << a->GetName() << "=\"" << a->GetValue() << '"';
  return caption;
}

void AddXmlChildItems(wxTreeCtrl* tree, const wxTreeItemId& item,
                      const std::vector<XmlElementSpan>* spans) {
  XmlItemData* data = DataOf(tree, item);
  // Opening an item and looking up an element can both come here for the same item; the flag keeps
  // its children from being added twice.
  if (!data || data->filled) return;
  data->filled = true;
  const size_t count = spans ? spans->size() : 0;
  // An element's first child comes right after it; each later one after
  // the last descendant of the one before.
  uint32_t number = data->element < count ? data->element + 1 : kNoXmlElement;
  for (const wxXmlNode* child = data->node->GetChildren(); child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    // A child beyond the end of the spans still gets its item, only without a number.
    const uint32_t element = number < count ? number : kNoXmlElement;
    AppendElementItem(tree, item, child, element);
    // If the first child is element 1 and its descendants are 2 and 3, its last is 3 and the next
    // child is element 4.
    number = element != kNoXmlElement ? (*spans)[element].last + 1 : kNoXmlElement;
  }
}

// Opens the tree level by level from the root until the budget of items is used, so the upper
// levels are served first. The root is made whatever the budget is.
void FillTreeFromXml(wxTreeCtrl* tree, const wxXmlDocument& document,
                     const std::vector<XmlElementSpan>* spans, size_t budget) {
  tree->DeleteAllItems();
  const wxXmlNode* root = document.GetRoot();
  if (!root) return;
  const wxTreeItemId rootItem =
      AppendElementItem(tree, wxTreeItemId(), root, spans && !spans->empty() ? 0 : kNoXmlElement);
  size_t made = 1;
  std::deque<wxTreeItemId> waiting{rootItem};
  while (!waiting.empty()) {
    const wxTreeItemId item = waiting.front();
    waiting.pop_front();
    const XmlItemData* data = DataOf(tree, item);
    const size_t children = CountChildElements(data->node);
    // An element's children are made all together or not at all. With a budget of 100 and 61 items
    // made, 40 children would give 101 and stay unmade, yet a later element with 39 still fits.
    if (children == 0 || made + children > budget) continue;
    AddXmlChildItems(tree, item, spans);
    made += children;
    // The children exist and the item is marked as filled by now, so an expanding event raised
    // here finds nothing to do in OnExpanding.
    tree->Expand(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie))
      if (tree->ItemHasChildren(child)) waiting.push_back(child);
  }
}

XmlCanvas::XmlCanvas(ControllerBase* controller, wxWindow* parent)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE,
                 wxDefaultValidator, "treeCtrl"),
      ViewBase(controller) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  m_handler = new wxTreeCtrlHandler(this);
  if (wxMenu* menu = LoadPopupMenu(POPUP_TREE)) {
    const int exportId = XRCID("export");
    if (wxMenuItem* item = menu->FindItem(exportId)) menu->Destroy(item);
    m_handler->SetMenu(menu);
  }
  Bind(wxEVT_SET_FOCUS, &XmlCanvas::OnFocus, this);
  Bind(wxEVT_MENU, &XmlCanvas::OnCopy, this, wxID_COPY);
  Bind(wxEVT_UPDATE_UI, &XmlCanvas::OnUpdateCopy, this, wxID_COPY);
  Bind(wxEVT_TREE_ITEM_EXPANDING, &XmlCanvas::OnExpanding, this);
  Bind(wxEVT_TREE_SEL_CHANGED, &XmlCanvas::OnSelected, this);
}

// The handler works on this tree, so it is deleted while the tree part of the object still exists.
XmlCanvas::~XmlCanvas() { delete m_handler; }

// The pointer leads into the model and is good only as long as that model is, so callers fetch it
// anew instead of keeping it. Null without a controller or when the model is of another kind.
const std::vector<XmlElementSpan>* XmlCanvas::GetSpans() const {
  ControllerBase* controller = GetController();
  auto* model = controller ? dynamic_cast<XmlModel*>(controller->GetModel()) : nullptr;
  return model ? &model->GetElementSpans() : nullptr;
}

void XmlCanvas::UpdateFromModel(bool ok, ViewBase* sender) {
  Freeze();
  // The items point into a document, so they go whatever the outcome; after a failed parse the
  // tree stays empty.
  DeleteAllItems();
  XmlModel* model = nullptr;
  if (ControllerBase* controller = GetController())
    model = dynamic_cast<XmlModel*>(controller->GetModel());
  if (ok && model && model->GetDocument()) {
    wxBusyCursor busy;
    FillTreeFromXml(this, *model->GetDocument(), &model->GetElementSpans());
  }
  Thaw();
  if (ControllerBase* controller = GetController()) {
    controller->SetStatusText(GetReloadStatusText(ok ? 0 : 1));
    // An edit that reached the tree: the caret's element stays selected.
    auto* text = dynamic_cast<TextController*>(controller);
    TextEditor* editor = text ? text->GetEditor() : nullptr;
    if (ok && editor && sender == editor) FollowSourcePosition(editor->GetCurrentPos());
  }
}

uint32_t XmlCanvas::GetItemElement(const wxTreeItemId& item) const {
  const XmlItemData* data = DataOf(this, item);
  return data ? data->element : kNoXmlElement;
}

// Climbs the parent links to the root, then walks down the same path, making missing child items
// on the way, so an element in a branch that was never opened is found too. Returns an invalid
// item when the spans and the tree do not agree.
wxTreeItemId XmlCanvas::FindElementItem(uint32_t element) {
  const std::vector<XmlElementSpan>* spans = GetSpans();
  const wxTreeItemId root = GetRootItem();
  if (!spans || element >= spans->size() || !root.IsOk() || GetItemElement(root) != 0)
    return wxTreeItemId();
  // The way down from the root, read upwards.
  std::vector<uint32_t> path;
  // The size check ends the climb even if the parent links formed a circle.
  for (uint32_t at = element; at != kNoXmlElement && path.size() <= spans->size();
       at = (*spans)[at].parent)
    path.push_back(at);
  if (path.back() != 0) return wxTreeItemId();
  wxTreeItemId item = root;
  // For element 4 inside 2 inside 0 the path is 4, 2, 0. The last entry is the root, already in
  // hand, so the walk looks for 2 and then 4; for the root itself it does not run.
  for (size_t i = path.size() - 1; i-- > 0;) {
    AddXmlChildItems(this, item, spans);
    wxTreeItemIdValue cookie;
    wxTreeItemId found;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk() && !found.IsOk();
         child = GetNextChild(item, cookie))
      if (GetItemElement(child) == path[i]) found = child;
    if (!found.IsOk()) return wxTreeItemId();
    item = found;
  }
  return item;
}

void XmlCanvas::FollowSourcePosition(int position) {
  auto* controller = dynamic_cast<TextController*>(GetController());
  TextEditor* editor = controller ? controller->GetEditor() : nullptr;
  const std::vector<XmlElementSpan>* spans = GetSpans();
  if (!editor || !spans || position < 0 || !GetRootItem().IsOk()) return;
  // Five characters typed before an element move it by five, but the spans learn of that only when
  // the delayed update has run; until then a lookup could hit the wrong element.
  if (editor->GetChangeHandler() && editor->GetChangeHandler()->IsPending()) return;
  const uint32_t element = FindXmlElementAt(*spans, size_t(position));
  if (element == kNoXmlElement) return;
  const wxTreeItemId item = FindElementItem(element);
  if (!item.IsOk() || item == GetSelection()) return;
  // SelectItem raises the selection event, and without this flag OnSelected would answer it by
  // moving the caret the user is typing at.
  m_following = true;
  SelectItem(item);
  EnsureVisible(item);
  m_following = false;
}

// An item's button can show before its children exist; they are made here, before the branch
// opens, and only the first time.
void XmlCanvas::OnExpanding(wxTreeEvent& event) {
  const XmlItemData* data = DataOf(this, event.GetItem());
  if (data && !data->filled) {
    // Opening an element of many children takes a moment.
    wxBusyCursor busy;
    Freeze();
    AddXmlChildItems(this, event.GetItem(), GetSpans());
    Thaw();
  }
  event.Skip();
}

// The selected element's start tag is selected in the source and scrolled
// into view; the focus stays in the tree.
void XmlCanvas::OnSelected(wxTreeEvent& event) {
  event.Skip();
  if (m_following) return;
  auto* controller = dynamic_cast<TextController*>(GetController());
  TextEditor* editor = controller ? controller->GetEditor() : nullptr;
  const std::vector<XmlElementSpan>* spans = GetSpans();
  const uint32_t element = GetItemElement(event.GetItem());
  if (!editor || !spans || element >= spans->size()) return;
  if (editor->GetChangeHandler() && editor->GetChangeHandler()->IsPending()) return;
  const XmlElementSpan& span = (*spans)[element];
  // A span that reaches past the end of the editor's text cannot belong to it, so the source is
  // left alone.
  if (span.startEnd > static_cast<uint32_t>(editor->GetLength())) return;
  // Opens any fold that hides the line, so the selection made next can be seen.
  editor->EnsureVisibleEnforcePolicy(editor->LineFromPosition(span.begin));
  editor->GotoPos(span.begin);
  // GotoPos drops the old selection, so the anchor is set after it. For a start tag from 10 to 25
  // the caret stays at 10 and the selection reaches to 25.
  editor->SetAnchor(span.startEnd);
}

void XmlCanvas::OnFocus(wxFocusEvent& event) {
  if (ControllerBase* controller = GetController()) controller->ActivateView(this);
  event.Skip();
}

// The Edit menu's Copy while the tree has the focus copies what the context
// menu's Copy would: the selected item's caption.
void XmlCanvas::OnCopy(wxCommandEvent&) {
  const wxTreeItemId item = GetSelection();
  if (item.IsOk()) m_handler->RunCommand(XRCID("copy"), item);
}

// Copy is disabled under the same condition in which OnCopy would do nothing.
void XmlCanvas::OnUpdateCopy(wxUpdateUIEvent& event) { event.Enable(GetSelection().IsOk()); }
