// The child window of an XRC panel by its XRC name.
#pragma once

#include <wx/window.h>
#include <wx/xrc/xmlres.h>

// The child when it is of class T; null otherwise. XRCCTRL asserts on a
// window of another class, and a panel may lack a control of another
// panel's set.
template <class T>
T* FindXrcChild(const wxWindow* parent, const char* name) {
  return parent ? dynamic_cast<T*>(parent->FindWindow(XRCID(name))) : nullptr;
}
