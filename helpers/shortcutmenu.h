// Menus with shortcut texts and bitmaps: menus loaded from the resources get
// the shortcut texts of the accelerator lists written into their items
// (label, a tab, the first shortcut of the command), and copies of
// menus and menu bars show the bitmap registered for each command.
#pragma once

#include <wx/menu.h>
#include <wx/string.h>

#include "helpers/imageutil.h"
#include "helpers/keys.h"

class wxWindow;

// A menu bar that gives the frame it is attached to its accelerator table:
// a GTK menu bar never sees the keys typed in its frame, the frame does.
class wxMenuBarHack : public wxMenuBar {
 public:
  wxMenuBarHack() = default;
  void Attach(wxFrame* frame) override;
};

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
