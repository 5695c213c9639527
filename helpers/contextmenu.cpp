/*
 * Keeps one owned menu, which SetMenu replaces and the destructor frees, and pops it up at a
 * remembered point.
 */
#include "helpers/contextmenu.h"

#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "helpers/menuutil.h"

CContextMenu::~CContextMenu() { delete m_menu; }

bool CContextMenu::ShowMenu(wxWindow* window, const wxPoint& point) {
  m_point = point;
  if (!m_menu || !window) return false;
  return PopupMenuTracked(window, m_menu, point);
}

void CContextMenu::SetMenu(wxMenu* menu) {
  // Without this test, setting the current menu again would delete it and keep a dangling pointer.
  if (menu == m_menu) return;
  delete m_menu;
  m_menu = menu;
}

bool CContextMenu::LoadMenu(const wxString& name) {
  SetMenu(wxXmlResource::Get()->LoadMenu(name));
  return m_menu != nullptr;
}
