// Menus with shortcut texts and bitmaps: menus loaded from the resources get
// the shortcut texts of the accelerator lists written into their items
// (label, a tab, the first shortcut of the command), and copies of
// menus and menu bars show the bitmap registered for each command.
#pragma once

#include <wx/menu.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>

#include "helpers/imageutil.h"
#include "helpers/keys.h"

class wxWindow;

// A menu bar that gives the frame it is attached to its accelerator table:
// a GTK menu bar never sees the keys typed in its frame, the frame does.
// Its menus may also be shown empty and given their items when first needed
// (LoadMenuBarDeferred): when one of them opens, or when anything looks up an
// item of the bar.
class wxMenuBarHack : public wxMenuBar {
 public:
  wxMenuBarHack();
  ~wxMenuBarHack() override;
  void Attach(wxFrame* frame) override;
  wxMenuItem* FindItem(int id, wxMenu** menu = nullptr) const override;
  int FindMenuItem(const wxString& menu, const wxString& item) const override;

  // Whether some menus still wait for their items.
  bool HasMenusToFill() const { return m_deferred != nullptr; }
  // Gives the waiting menus their items, then runs the handlers registered
  // with OnFilled (in the order they were first registered). False when no
  // menu was waiting.
  bool FillMenus();
  // What to do with the items once the menus have them, at once when they
  // already have. A later handler of the same key replaces the earlier one;
  // an empty one drops it.
  void OnFilled(const void* key, std::function<void(wxMenuBar*)> handler);
  // Takes out and deletes the waiting menu made from the bar resource's menu
  // of that name; false when there is none.
  bool RemoveWaitingMenu(const wxString& resourceName);
  // Appends a menu shown empty, whose items fill(menu) makes when the bar's
  // menus are first needed (as a deferred bar's are), in the order the
  // menus were appended.
  void AppendWaitingMenu(const wxString& title, std::function<void(wxMenu*)> fill);

  struct Deferred;

 private:
  friend wxMenuBarHack* LoadMenuBarDeferred(const wxString& name, const wxBitmapMap* bitmaps,
                                            const wxAcceleratorArray& list);
  std::unique_ptr<Deferred> m_deferred;
};

// Gives the bar's waiting menus their items (any bar; nothing to do for one
// that has them). Call it before walking the menus' items yourself.
void FillMenuBar(wxMenuBar* menuBar);

wxString GetMenuItemText(const wxMenuItem* item);
bool SetMenuItemAcceleratorText(wxMenuItem* item, const wxString& shortcutText, bool append);
bool AppendMenuItemAccelerator(wxMenuItem* item, const wxAcceleratorEntry& entry);
void SetMenuAcceleratorTexts(wxMenu* menu, const wxAcceleratorArray& list);
void SetMenuBarAcceleratorTexts(wxMenuBar* menuBar, const wxAcceleratorArray& list);
wxMenu* LoadMenuWithAccelerators(const wxString& name, const wxAcceleratorArray& list);
wxMenuBar* LoadMenuBarWithAccelerators(const wxString& name, const wxAcceleratorArray& list);
// GTK windows have no system menu: always false.
bool SetSystemMenuItemAccelerator(wxWindow* window, int commandId, const wxString& shortcutText,
                                  bool append);
wxMenuItem* CloneMenuItem(const wxMenuItem* item);
wxMenu* CloneMenuWithBitmaps(wxMenu* menu, const wxBitmapMap* bitmaps, bool deleteSource);
wxMenuBar* CloneMenuBarWithBitmaps(wxMenuBar* menuBar, const wxBitmapMap* bitmaps,
                                   bool deleteSource);
// The menu bar of the resources, made once as its copy would be: each plain
// item gets its picture (from the map, else the resource's) and the shortcut
// text of the list (as SetMenuBarAcceleratorTexts gives it) before GTK builds
// it, which a picture needs. The bar gives its frame its keys like
// wxMenuBarHack. Null when the resources have no such bar.
// The menu handler that makes those bars, in front of the toolkit's (once per
// resource object; InitXrcHandlers installs it).
void InstallMenuXmlHandler();
wxMenuBar* LoadMenuBarWithBitmaps(const wxString& name, const wxBitmapMap* bitmaps,
                                  const wxAcceleratorArray& list);
// The same bar, but only its menus' titles are made now: each menu gets its
// items (with their pictures and the list's shortcut texts) when the bar's
// menus are first needed. A bar of some 290 items costs GTK a tenth of the
// program's start, and its items are seen only once a menu opens. The
// bitmap map must outlive the bar; the list is copied.
wxMenuBarHack* LoadMenuBarDeferred(const wxString& name, const wxBitmapMap* bitmaps,
                                   const wxAcceleratorArray& list);
