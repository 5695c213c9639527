// The menu manager's operations on a menu, a menu bar and a tool bar at once.
#include "srcedit/menumanager.h"

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <vector>

namespace {

void CollectAccelerators(wxMenu* menu, std::vector<wxAcceleratorEntry>* entries) {
  if (!menu) return;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->GetSubMenu()) {
      CollectAccelerators(item->GetSubMenu(), entries);
      continue;
    }
    if (wxAcceleratorEntry* accel = item->GetAccel()) {
      entries->emplace_back(accel->GetFlags(), accel->GetKeyCode(), item->GetId());
      delete accel;
    }
  }
}

}  // namespace

wxAcceleratorTable wxSourceEditorMenuManager::CreateAcceleratorTable(wxMenu* menu,
                                                                     wxMenuBar* menuBar) {
  std::vector<wxAcceleratorEntry> entries;
  CollectAccelerators(menu, &entries);
  if (menuBar)
    for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
      CollectAccelerators(menuBar->GetMenu(i), &entries);
  if (entries.empty()) return wxAcceleratorTable();
  return wxAcceleratorTable(int(entries.size()), entries.data());
}

bool wxSourceEditorMenuManager::EnableCommand(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar,
                                              int id, bool enable) {
  bool found = false;
  if (menu && menu->FindItem(id)) {
    menu->Enable(id, enable);
    found = true;
  }
  if (menuBar && menuBar->FindItem(id)) {
    menuBar->Enable(id, enable);
    found = true;
  }
  if (toolBar && toolBar->FindById(id)) {
    toolBar->EnableTool(id, enable);
    found = true;
  }
  return found;
}

bool wxSourceEditorMenuManager::CheckCommand(wxMenu* menu, wxMenuBar* menuBar, wxToolBar* toolBar,
                                             int id, bool check) {
  bool found = false;
  if (menu) {
    wxMenuItem* item = menu->FindItem(id);
    if (item) {
      if (item->IsCheckable()) item->Check(check);
      found = true;
    }
  }
  if (menuBar) {
    wxMenuItem* item = menuBar->FindItem(id);
    if (item) {
      if (item->IsCheckable()) item->Check(check);
      found = true;
    }
  }
  if (toolBar && toolBar->FindById(id)) {
    toolBar->ToggleTool(id, check);
    found = true;
  }
  return found;
}

bool wxSourceEditorMenuManager::SetCommandLabel(wxMenu* menu, wxMenuBar* menuBar, int id,
                                                const wxString& label) {
  bool found = false;
  if (menu && menu->FindItem(id)) {
    menu->SetLabel(id, label);
    found = true;
  }
  if (menuBar && menuBar->FindItem(id)) {
    menuBar->SetLabel(id, label);
    found = true;
  }
  return found;
}
