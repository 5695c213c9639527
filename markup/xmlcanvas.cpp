#include "markup/xmlcanvas.h"

#include <vector>

#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "core/popupmenus.h"
#include "helpers/clipboard.h"
#include "helpers/listtreecmds.h"
#include "markup/xmlmodel.h"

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

void FillTreeFromXml(wxTreeCtrl* tree, const wxXmlDocument& document) {
  tree->DeleteAllItems();
  const wxXmlNode* root = document.GetRoot();
  if (!root) return;
  struct Level {
    const wxXmlNode* next;  // the next child to add
    wxTreeItemId item;
  };
  std::vector<Level> stack;
  std::vector<wxTreeItemId> branches;
  const wxTreeItemId rootItem = tree->AddRoot(GetXmlItemCaption(root));
  stack.push_back({root->GetChildren(), rootItem});
  while (!stack.empty()) {
    Level& level = stack.back();
    const wxXmlNode* node = level.next;
    while (node && node->GetType() != wxXML_ELEMENT_NODE) node = node->GetNext();
    if (!node) {
      stack.pop_back();
      continue;
    }
    level.next = node->GetNext();
    const wxTreeItemId parent = level.item;
    if (!tree->ItemHasChildren(parent)) branches.push_back(parent);
    const wxTreeItemId item = tree->AppendItem(parent, GetXmlItemCaption(node));
    if (node->GetChildren()) stack.push_back({node->GetChildren(), item});
  }
  // Branches open parents first, so the whole tree is open at the end.
  for (const wxTreeItemId& branch : branches) tree->Expand(branch);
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
}

XmlCanvas::~XmlCanvas() { delete m_handler; }

void XmlCanvas::UpdateFromModel(bool ok, ViewBase*) {
  Freeze();
  DeleteAllItems();
  XmlModel* model = nullptr;
  if (ControllerBase* controller = GetController())
    model = dynamic_cast<XmlModel*>(controller->GetModel());
  if (ok && model && model->GetDocument()) {
    wxBusyCursor busy;
    FillTreeFromXml(this, *model->GetDocument());
  }
  Thaw();
  if (ControllerBase* controller = GetController())
    controller->SetStatusText(GetReloadStatusText(ok ? 0 : 1));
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

void XmlCanvas::OnUpdateCopy(wxUpdateUIEvent& event) { event.Enable(GetSelection().IsOk()); }
