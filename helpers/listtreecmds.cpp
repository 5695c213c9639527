/*
 * Adds menu commands to existing windows through three event handlers: find and replace for a
 * viewer, copying for a list, and copy, expand, collapse and export for a tree. The find handler
 * keeps at most one dialog alive and passes its search events to the window it serves. The list
 * handler's menu commands come back through its event table and end in one clipboard helper. The
 * tree handler instead gets the chosen id straight from the pop-up call and hands it, with the
 * clicked item, to RunCommand.
 */
#include "helpers/listtreecmds.h"

#include <wx/fdrepdlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>

#include "helpers/clipboard.h"
#include "helpers/contextmenu.h"
#include "helpers/docview.h"
#include "helpers/listctrlhelpers.h"
#include "helpers/listhelpers.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"

// ---------------------------------------------------------------- find

wxBEGIN_EVENT_TABLE(wxFindEvtHandler, wxEvtHandler)
  EVT_MENU(wxID_FIND, wxFindEvtHandler::OnFind)
  EVT_MENU(wxID_REPLACE, wxFindEvtHandler::OnReplace)
  EVT_UPDATE_UI(wxID_FIND, wxFindEvtHandler::OnUpdateFind)
  EVT_UPDATE_UI(wxID_REPLACE, wxFindEvtHandler::OnUpdateReplace)
  EVT_UPDATE_UI(XRCID("find_next"), wxFindEvtHandler::OnUpdateFindNext)
  EVT_UPDATE_UI(XRCID("find_prev"), wxFindEvtHandler::OnUpdateFindNext)
wxEND_EVENT_TABLE()

wxFindEvtHandler::wxFindEvtHandler(wxWindow* parent, wxReadonlyClass* source)
    : m_source(source), m_parent(parent), m_data(new wxFindReplaceData(wxFR_DOWN)) {}

// The dialogs keep a pointer to m_data, so both go before it. At most one of them exists; deleting
// the null one does nothing.
wxFindEvtHandler::~wxFindEvtHandler() {
  delete m_findDialog;
  delete m_replaceDialog;
  delete m_data;
}

namespace {

// The toolkit's generic dialog only reports that it was closed; it stays
// ours, hidden, until the other kind is asked for.
void HideOnClose(wxFindDialogEvent& event) {
  if (auto* dialog = dynamic_cast<wxFindReplaceDialog*>(event.GetEventObject())) dialog->Hide();
  event.Skip();
}

}  // namespace

// Both kinds are built on the same m_data, so search text and options used in one dialog are there
// when the other replaces it. The lambda below captures this, which holds because the destructor
// deletes the dialogs.
wxFindReplaceDialog* wxFindEvtHandler::CreateDialog(int style) {
  const int id = (style & wxFR_REPLACEDIALOG) ? wxID_REPLACE : wxID_FIND;
  auto* dialog = new wxFindReplaceDialog(m_parent, m_data,
                                         GetStockMenuLabel(id, STOCK_LABEL_NO_ELLIPSIS), style);
  dialog->Bind(wxEVT_FIND_CLOSE, &HideOnClose);
  // The toolkit gives a dialog the top-level window as its parent, so its
  // requests would go to the frame around the viewer, not to the viewer:
  // they are handed to the window this handler serves.
  const auto forward = [this](wxFindDialogEvent& event) {
    // When the served window does not take the request, skipping lets normal event processing
    // continue.
    if (!m_parent || !m_parent->GetEventHandler()->ProcessEvent(event)) event.Skip();
  };
  dialog->Bind(wxEVT_FIND, forward);
  dialog->Bind(wxEVT_FIND_NEXT, forward);
  dialog->Bind(wxEVT_FIND_REPLACE, forward);
  dialog->Bind(wxEVT_FIND_REPLACE_ALL, forward);
  return dialog;
}

void wxFindEvtHandler::ShowNotFoundMessage(wxWindow* parent, const wxString& text) {
  wxMessageBox(wxString::Format(GetStockText(19), text),
               GetStockMenuLabel(wxID_FIND, STOCK_LABEL_NO_ELLIPSIS), wxOK | wxICON_INFORMATION,
               parent);
}

// Without a source nothing tells that the text may change, so replacing counts as impossible.
bool wxFindEvtHandler::CanReplace() const { return m_source && !m_source->GetReadonly(); }

// A visible dialog is raised, a hidden one is shown again, and a new one is made only after the
// replace dialog is deleted, which keeps the two from existing together.
void wxFindEvtHandler::OnFind(wxCommandEvent&) {
  if (m_findDialog && m_findDialog->IsShown()) {
    m_findDialog->Raise();
    return;
  }
  if (!m_findDialog) {
    delete m_replaceDialog;
    m_replaceDialog = nullptr;
    m_findDialog = CreateDialog(0);
  }
  m_findDialog->Show();
}

void wxFindEvtHandler::OnReplace(wxCommandEvent&) {
  if (m_replaceDialog && m_replaceDialog->IsShown()) {
    m_replaceDialog->Raise();
    return;
  }
  // Checked at the time of the command, because the enabled state set by OnUpdateReplace is only
  // as fresh as the last update-UI pass.
  if (m_source && m_source->GetReadonly()) return;
  if (!m_replaceDialog) {
    delete m_findDialog;
    m_findDialog = nullptr;
    m_replaceDialog = CreateDialog(wxFR_REPLACEDIALOG);
  }
  m_replaceDialog->Show();
}

// Handling the event without Skip and without setting a state leaves the item as it is and ends
// the search for another handler.
void wxFindEvtHandler::OnUpdateFind(wxUpdateUIEvent&) {}

void wxFindEvtHandler::OnUpdateReplace(wxUpdateUIEvent& event) { event.Enable(CanReplace()); }

// Existence counts, not visibility: a closed find dialog is merely hidden, so the commands stay on
// until OnReplace deletes it.
void wxFindEvtHandler::OnUpdateFindNext(wxUpdateUIEvent& event) {
  event.Enable(m_findDialog != nullptr);
}

// ---------------------------------------------------------------- list copy

wxBEGIN_EVENT_TABLE(wxCopyListCtrlHandler, wxEvtHandler)
  EVT_CONTEXT_MENU(wxCopyListCtrlHandler::OnContextMenu)
  EVT_MENU(wxID_COPY, wxCopyListCtrlHandler::OnCopyAll)
  EVT_MENU(XRCID("copy_row"), wxCopyListCtrlHandler::OnCopyRow)
  EVT_MENU(XRCID("copy_cell"), wxCopyListCtrlHandler::OnCopyCell)
  EVT_UPDATE_UI(wxID_COPY, wxCopyListCtrlHandler::OnUpdateAll)
  EVT_UPDATE_UI(XRCID("copy_row"), wxCopyListCtrlHandler::OnUpdateRow)
  EVT_UPDATE_UI(XRCID("copy_cell"), wxCopyListCtrlHandler::OnUpdateRow)
wxEND_EVENT_TABLE()

wxCopyListCtrlHandler::wxCopyListCtrlHandler(wxListCtrl* list, const wxString& menuName)
    : m_menu(new CContextMenu),
      m_list(list),
      m_menuName(menuName.empty() ? wxString("popup_rowcell") : menuName) {}

// Unlike wxTreeCtrlHandler, this destructor does not take the handler off its control; whoever
// pushed it has to do that first.
wxCopyListCtrlHandler::~wxCopyListCtrlHandler() { delete m_menu; }

// The name doubles as the "still to load" flag: clearing it makes later calls return the same menu
// without loading again.
CContextMenu* wxCopyListCtrlHandler::GetContextMenu() {
  if (!m_menuName.empty()) {
    m_menu->LoadMenu(m_menuName);
    m_menuName.clear();
  }
  return m_menu;
}

void wxCopyListCtrlHandler::OnContextMenu(wxContextMenuEvent& event) {
  if (!PopupListContextMenu(m_list, GetContextMenu(), event.GetPosition())) event.Skip();
}

namespace {
const wxChar kCopySeparator = ';';
}

void wxCopyListCtrlHandler::OnCopyAll(wxCommandEvent&) {
  CopyListCtrlToClipboard(m_list, LIST_COPY_ALL, wxPoint(), kCopySeparator);
}

void wxCopyListCtrlHandler::OnCopyRow(wxCommandEvent&) {
  CopyListCtrlToClipboard(m_list, LIST_COPY_ROW, wxPoint(), kCopySeparator);
}

void wxCopyListCtrlHandler::OnCopyCell(wxCommandEvent&) {
  // The cell is found from the point kept in the menu, as the mouse may have moved on to a menu
  // entry by now.
  CopyListCtrlToClipboard(m_list, LIST_COPY_CELL, m_menu->m_point, kCopySeparator);
}

// The list answers for its own menu: asked further up, the command went to
// whatever else holds a Copy there (a pane hidden behind a viewer says off).
void wxCopyListCtrlHandler::OnUpdateAll(wxUpdateUIEvent& event) {
  event.Enable(m_list->GetItemCount() > 0);
}

// Serves both the row and the cell command, since each needs a current row.
void wxCopyListCtrlHandler::OnUpdateRow(wxUpdateUIEvent& event) {
  event.Enable(GetCurrentListRow(m_list) >= 0);
}

// ---------------------------------------------------------------- tree

wxBEGIN_EVENT_TABLE(wxTreeCtrlHandler, wxEvtHandler)
  EVT_TREE_ITEM_MENU(wxID_ANY, wxTreeCtrlHandler::OnItemMenu)
wxEND_EVENT_TABLE()

wxTreeCtrlHandler::wxTreeCtrlHandler(wxTreeCtrl* tree) : m_tree(tree) {
  // Puts this handler ahead of the tree's own event handling. The tree must outlive the handler,
  // whose destructor still calls it.
  m_tree->PushEventHandler(this);
}

wxTreeCtrlHandler::~wxTreeCtrlHandler() {
  // Removes this handler wherever it sits in the chain, so handlers pushed after it stay in place;
  // PopEventHandler would take the topmost one.
  m_tree->RemoveEventHandler(this);
  delete m_menu;
}

void wxTreeCtrlHandler::SetMenu(wxMenu* menu) {
  // Setting the same menu again must not delete it, or m_menu would point to freed memory.
  if (menu == m_menu) return;
  delete m_menu;
  m_menu = menu;
}

void wxTreeCtrlHandler::OnItemMenu(wxTreeEvent& event) {
  if (!m_menu) {
    event.Skip();
    return;
  }
  const wxTreeItemId item = event.GetItem();
  RunCommand(GetPopupMenuSelectionFromUser(m_tree, m_menu, wxDefaultPosition), item);
}

namespace {

// The generic tree refuses to collapse a hidden root: its children are
// collapsed instead.
void CollapseEverything(wxTreeCtrl* tree) {
  const wxTreeItemId root = tree->GetRootItem();
  if (!root.IsOk()) return;
  // CollapseAllChildren also collapses the item it is given, so a visible root is expanded again
  // to leave its direct children in view.
  if (!tree->HasFlag(wxTR_HIDE_ROOT)) {
    tree->CollapseAllChildren(root);
    tree->Expand(root);
    return;
  }
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(root, cookie); child.IsOk();
       child = tree->GetNextChild(root, cookie))
    tree->CollapseAllChildren(child);
}

}  // namespace

// Only "copy" uses the item; the other commands act on the whole tree. An unknown id does nothing.
void wxTreeCtrlHandler::RunCommand(int id, const wxTreeItemId& item) {
  // wxID_NONE is what a dismissed menu returns.
  if (id == wxID_NONE || id == wxID_ANY) return;
  if (id == XRCID("copy")) {
    if (item.IsOk()) SetClipboardText(m_tree->GetItemText(item), CLIPBOARD_TARGET_CLIPBOARD);
  } else if (id == XRCID("expand")) {
    if (m_tree->GetRootItem().IsOk()) m_tree->ExpandAll();
    // GetSelection is not meant for trees with wxTR_MULTIPLE, so the focused item stands in there.
    // Expanding pushes rows apart, hence the scroll back to that item.
    const wxTreeItemId selected =
        m_tree->HasFlag(wxTR_MULTIPLE) ? m_tree->GetFocusedItem() : m_tree->GetSelection();
    if (selected.IsOk()) m_tree->EnsureVisible(selected);
  } else if (id == XRCID("collapse")) {
    CollapseEverything(m_tree);
  } else if (id == XRCID("export")) {
    Export();
  }
}
