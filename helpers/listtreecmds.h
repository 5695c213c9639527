// Event handlers that give a window, a report list or a tree a standard set
// of commands without subclassing it: the find and replace dialogs of a
// text-like viewer, copying a list (all, one row, one cell) from its context
// menu, and copy, expand all, collapse all and export on a tree.
#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/treebase.h>

class CContextMenu;
class wxFindReplaceData;
class wxFindReplaceDialog;
class wxListCtrl;
class wxMenu;
class wxReadonlyClass;
class wxTreeCtrl;
class wxTreeEvent;
class wxWindow;

// Owns at most one of the find and the replace dialog of a viewer; viewers
// derive from it and answer the dialogs' search events themselves.
class wxFindEvtHandler : public wxEvtHandler {
 public:
  // The source, when given, tells whether the text may be changed.
  wxFindEvtHandler(wxWindow* parent, wxReadonlyClass* source);
  ~wxFindEvtHandler() override;

  virtual wxFindReplaceDialog* CreateDialog(int style);
  // "No more occurances of ..." in an information box over the parent.
  static void ShowNotFoundMessage(wxWindow* parent, const wxString& text);

  wxFindReplaceData* GetFindReplaceData() const { return m_data; }
  wxFindReplaceDialog* GetFindDialog() const { return m_findDialog; }
  wxFindReplaceDialog* GetReplaceDialog() const { return m_replaceDialog; }

 protected:
  bool CanReplace() const;
  void OnFind(wxCommandEvent& event);
  void OnReplace(wxCommandEvent& event);
  void OnUpdateFind(wxUpdateUIEvent& event);
  void OnUpdateReplace(wxUpdateUIEvent& event);
  void OnUpdateFindNext(wxUpdateUIEvent& event);

  wxReadonlyClass* m_source;
  wxWindow* m_parent;
  wxFindReplaceData* m_data;
  wxFindReplaceDialog* m_findDialog = nullptr;
  wxFindReplaceDialog* m_replaceDialog = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The context menu and copy commands of a report list; its owner pushes it
// onto the list. Cells are joined by ';'.
class wxCopyListCtrlHandler : public wxEvtHandler {
 public:
  // An empty menu name loads "popup_rowcell".
  explicit wxCopyListCtrlHandler(wxListCtrl* list, const wxString& menuName = wxString());
  ~wxCopyListCtrlHandler() override;

  // The menu is loaded on first use: a window with several lists is shown
  // without building menus that may never pop up.
  CContextMenu* GetContextMenu();

 protected:
  void OnContextMenu(wxContextMenuEvent& event);
  void OnCopyAll(wxCommandEvent& event);
  void OnCopyRow(wxCommandEvent& event);
  void OnCopyCell(wxCommandEvent& event);
  // Copy All is on while the list has a row.
  void OnUpdateAll(wxUpdateUIEvent& event);
  void OnUpdateRow(wxUpdateUIEvent& event);

  CContextMenu* m_menu;
  wxListCtrl* m_list;
  // The resource name still to load; empty once loaded.
  wxString m_menuName;

 private:
  wxDECLARE_EVENT_TABLE();
};

// Pushes itself onto the tree; its menu ("popup_tree") offers "copy",
// "expand", "collapse" and "export" on an item's context menu.
class wxTreeCtrlHandler : public wxEvtHandler {
 public:
  explicit wxTreeCtrlHandler(wxTreeCtrl* tree);
  ~wxTreeCtrlHandler() override;

  // Takes ownership of the menu, deleting the previous one.
  void SetMenu(wxMenu* menu);
  wxMenu* GetMenu() const { return m_menu; }
  virtual void Export() {}
  // Carries out one of the menu's commands on the item.
  void RunCommand(int id, const wxTreeItemId& item);

 protected:
  void OnItemMenu(wxTreeEvent& event);

  wxTreeCtrl* m_tree;
  wxMenu* m_menu = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};
