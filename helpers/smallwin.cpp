/*
 * Gathers helpers for windows and dialogs: opening web pages, reading and formatting control
 * texts, toggling docked panes, showing XML as a tree and asking for a zoom. They keep no state of
 * their own and work on the controls and values passed in. The XML part walks the document
 * recursively and leaves each item's text to a callback, with a default one at hand.
 */
#include "helpers/smallwin.h"

#include <cmath>
#include <cstdarg>

#include <gio/gio.h>

#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/cmdline.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include "helpers/drawtext.h"
#include "helpers/entrydialogs.h"
#include "helpers/menuutil.h"
#include "helpers/stocktext.h"
#include "helpers/winutil.h"

bool OpenWebPage(const wxString& address, const wxString& statusFormat, int flags) {
  // Held by pointer so that the flag can leave it out; its lifetime is the busy cursor's, so a
  // return added before the delete would leave the cursor busy.
  wxBusyCursor* busy = (flags & OPEN_WEB_NO_BUSY_CURSOR) ? nullptr : new wxBusyCursor;
  const bool pushed = !statusFormat.empty() &&
                      PushFrameStatusText(wxString::Format(statusFormat, address), nullptr);
  const bool result =
      wxLaunchDefaultBrowser(address, (flags & OPEN_WEB_NEW_WINDOW) ? wxBROWSER_NEW_WINDOW : 0);
  delete busy;
  // Popped only if the push succeeded, otherwise a text pushed by someone else would be taken off.
  if (pushed) PopFrameStatusText(nullptr);
  return result;
}

wxString GetControlText(wxControl* control) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(control)) return t->GetValue();
  if (auto* c = dynamic_cast<wxComboBox*>(control)) return c->GetValue();
  if (dynamic_cast<wxStaticBox*>(control) || dynamic_cast<wxRadioButton*>(control) ||
      dynamic_cast<wxStaticText*>(control))
    return control->GetLabel();
  // Other kinds of control, and null, give an empty string.
  return wxString();
}

void SetControlTextF(wxControl* control, const wxChar* format, ...) {
  // With a null format the control's present text is the pattern, so a label like "%d of %d" can
  // be filled in place. That uses up the placeholders: a second null call finds "3 of 7" and has
  // nothing left to fill. The arguments must match the pattern's types.
  const wxString pattern = format ? wxString(format) : GetControlText(control);
  va_list args;
  va_start(args, format);
  const wxString text = wxString::FormatV(pattern, args);
  va_end(args);
  SetControlText(control, text);
}

void TogglePaneInfo(wxAuiManager* manager, wxAuiPaneInfo& pane, bool update) {
  pane.Show(!pane.IsShown());
  // A caller toggling several panes can pass false and update the manager once at the end, as the
  // layout changes only then.
  if (update) manager->Update();
}

void ToggleAuiPane(wxAuiManager* manager, wxWindow* window, bool update) {
  TogglePaneInfo(manager, manager->GetPane(window), update);
}

DnDFile_TextEntry* NewTextEntryDropTarget(wxControl* control, int mask) {
  return new DnDFile_TextEntry(mask, control);
}

namespace {

void FillXmlNode(wxTreeCtrl* tree, wxXmlNode* node, const wxTreeItemId& parent,
                 XmlTreeLabelFunction label, void* userData) {
  // Text and comment nodes get no item; an element's text reaches the tree through its label.
  if (node->GetType() != wxXML_ELEMENT_NODE) return;
  const wxTreeItemId item =
      parent.IsOk() ? tree->AppendItem(parent, wxString()) : tree->AddRoot(wxString());
  label(tree, node, item, userData);
  for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    FillXmlNode(tree, child, item, label, userData);
  // Done after the item exists, since an item without children cannot be expanded. Each child
  // repeats it for its parent, so the whole tree ends up open.
  if (parent.IsOk()) tree->Expand(parent);
}

}  // namespace

void FillXmlTree(wxTreeCtrl* tree, const wxXmlDocument& document, XmlTreeLabelFunction label,
                 void* userData) {
  // A document without a root leaves the tree as it was. Otherwise the tree must have no root item
  // yet, because the invalid parent passed below makes FillXmlNode add one.
  if (!document.GetRoot()) return;
  FillXmlNode(tree, document.GetRoot(), wxTreeItemId(), label ? label : &FormatXmlNodeLabel,
              userData);
}

wxString MakeXmlNodeLabel(const wxXmlNode* node) {
  wxString text = node->GetName();
  const wxString content = node->GetNodeContent();
  // The content is written like an attribute after the name: a size element with unit "px" and
  // text 12 becomes size="12" unit="px".
  if (!content.empty()) text += "=\"" + content + "\"";
  if (const wxXmlAttribute* attribute = node->GetAttributes()) {
    for (; attribute; attribute = attribute->GetNext())
      text += " " + attribute->GetName() + "=\"" + attribute->GetValue() + "\"";
  }
  return text;
}

void FormatXmlNodeLabel(wxTreeCtrl* tree, wxXmlNode* node, const wxTreeItemId& item, void*) {
  tree->SetItemText(item, MakeXmlNodeLabel(node));
}

bool CheckNetworkAlive() {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  // The monitor belongs to GIO and must not be released here. True means that some network is
  // available, not that a given host can be reached.
  return monitor && g_network_monitor_get_network_available(monitor);
}

void ShowCommandLineUsage(wxWindow* parent) {
  if (!wxTheApp) return;
  wxCmdLineParser parser;
  // Nothing is parsed: the application only describes its options to the fresh parser, so the
  // usage text follows whatever OnInitCmdLine declares.
  wxTheApp->OnInitCmdLine(parser);
  wxMessageBox(parser.GetUsageString(), wxTheApp->GetAppName(), wxOK | wxICON_INFORMATION, parent);
}

void AppendAllFilesSelectorEntry(wxFileSelectorParmArray& entries) {
  wxString description = GetStockText(32);
  StripTranslationContext(description);
  // "*" and not "*.*": names without a dot are files too.
  entries.push_back(wxFileSelectorParm(description, "*", FilterPatternFor("*"), wxArrayString()));
}

bool AskZoomPercent(wxWindow* parent, ZoomRange& zoom) {
  wxArrayString percentages;
  AppendZoomPercentages(percentages, false);
  double value = zoom.current;
  if (!GetDoubleFromUser(GetStockText(3) + ":", value, zoom.minimum, zoom.maximum, parent,
                         GetStockText(5, false), -1, -1, true, &percentages))
    return false;
  // False covers both a cancelled dialog and an unchanged value, so callers need to apply the zoom
  // only on true.
  if (value == zoom.current) return false;
  // Rounded because a plain cast would cut 66.6 to 66 instead of giving 67.
  zoom.current = static_cast<int>(std::round(value));
  return true;
}
