// Drives pop-up menus in GUI tests: when a menu opens over the window, the
// test looks at it, may choose one of its commands (sent as a click would),
// and the menu is closed again, which ends the toolkit's pop-up loop.
#pragma once

#include <dlfcn.h>

#include <functional>

#include <wx/menu.h>
#include <wx/window.h>

namespace pvx_test {

class PopupDriver {
 public:
  // inspect runs on the open menu and returns the command to choose
  // (wxID_NONE: dismiss).
  using Inspect = std::function<int(wxMenu*)>;

  PopupDriver(wxWindow* window, Inspect inspect) : window_(window), inspect_(std::move(inspect)) {
    window_->Bind(wxEVT_MENU_OPEN, &PopupDriver::OnOpen, this);
  }
  ~PopupDriver() { window_->Unbind(wxEVT_MENU_OPEN, &PopupDriver::OnOpen, this); }

  int opened = 0;

 private:
  void OnOpen(wxMenuEvent& event) {
    wxMenu* menu = event.GetMenu();
    if (!menu || menu->GetParent()) return;  // sub-menus open inside the pop-up
    ++opened;
    const int id = inspect_ ? inspect_(menu) : wxID_NONE;
    if (id != wxID_NONE) menu->SendEvent(id);
    static auto popdown =
        reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
    if (popdown) popdown(menu->m_menu);
  }

  wxWindow* window_;
  Inspect inspect_;
};

}  // namespace pvx_test
