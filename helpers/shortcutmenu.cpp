#include "helpers/shortcutmenu.h"

#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

void wxMenuBarHack::Attach(wxFrame* frame) {
  wxMenuBar::Attach(frame);
  const wxAcceleratorTable* table = GetAcceleratorTable();
  if (frame && table && table->IsOk()) frame->SetAcceleratorTable(*table);
}

wxString GetMenuItemText(const wxMenuItem* item) { return item->GetItemLabel(); }

bool SetMenuItemAcceleratorText(wxMenuItem* item, const wxString& shortcutText, bool append) {
  const wxString text = item->GetItemLabel();
  const size_t tab = text.find('\t');
  wxString result;
  if (tab == wxString::npos)
    result = text + "\t" + shortcutText;
  else if (append)
    // GTK reads everything after the tab as one accelerator and binds it: a
    // second shortcut text would be a parse error, so the item keeps showing
    // the first one (every key still works through the accelerator table).
    return true;
  else
    result = text.substr(0, tab) + "\t" + shortcutText;
  item->SetItemLabel(result);
  return true;
}

bool AppendMenuItemAccelerator(wxMenuItem* item, const wxAcceleratorEntry& entry) {
  return SetMenuItemAcceleratorText(item, GetMenuAcceleratorText(entry), true);
}

namespace {

void ApplyEntry(wxMenu* menu, const wxAcceleratorEntry& entry) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (wxMenu* sub = item->GetSubMenu())
      ApplyEntry(sub, entry);
    else if (item->GetId() == entry.GetCommand())
      AppendMenuItemAccelerator(item, entry);
  }
}

// Whether an earlier row binds the same key: the first row wins, so the
// later command never gets the key and its item must not show it (GTK would
// also bind the shown text to a second item).
bool IsShadowed(const wxAcceleratorArray& list, size_t index) {
  for (size_t i = 0; i < index; ++i)
    if (list[i].GetFlags() == list[index].GetFlags() &&
        list[i].GetKeyCode() == list[index].GetKeyCode())
      return true;
  return false;
}

}  // namespace

void SetMenuAcceleratorTexts(wxMenu* menu, const wxAcceleratorArray& list) {
  for (size_t i = 0; i < list.GetCount(); ++i)
    if (!IsShadowed(list, i)) ApplyEntry(menu, list[i]);
}

void SetMenuBarAcceleratorTexts(wxMenuBar* menuBar, const wxAcceleratorArray& list) {
  for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
    SetMenuAcceleratorTexts(menuBar->GetMenu(i), list);
}

wxMenu* LoadMenuWithAccelerators(const wxString& name, const wxAcceleratorArray& list) {
  wxMenu* menu = wxXmlResource::Get()->LoadMenu(name);
  if (menu && !list.IsEmpty()) SetMenuAcceleratorTexts(menu, list);
  return menu;
}

wxMenuBar* LoadMenuBarWithAccelerators(const wxString& name, const wxAcceleratorArray& list) {
  wxMenuBar* bar = wxXmlResource::Get()->LoadMenuBar(nullptr, name);
  if (bar && !list.IsEmpty()) SetMenuBarAcceleratorTexts(bar, list);
  return bar;
}

bool SetSystemMenuItemAccelerator(wxWindow*, int, const wxString&, bool) { return false; }

wxMenuItem* CloneMenuItem(const wxMenuItem* item) {
  return new wxMenuItem(item->GetMenu(), item->GetId(), item->GetItemLabel(), item->GetHelp(),
                        item->GetKind(), item->GetSubMenu());
}

wxMenu* CloneMenuWithBitmaps(wxMenu* menu, const wxBitmapMap* bitmaps, bool deleteSource) {
  auto* copy = new wxMenu;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    wxMenuItem* clone;
    if (wxMenu* sub = item->GetSubMenu()) {
      clone = new wxMenuItem(copy, item->GetId(), item->GetItemLabel(), item->GetHelp(),
                             item->GetKind(), CloneMenuWithBitmaps(sub, bitmaps, false));
    } else {
      clone = new wxMenuItem(copy, item->GetId(), item->GetItemLabel(), item->GetHelp(),
                             item->GetKind());
      if (item->GetKind() == wxITEM_NORMAL) {
        wxBitmap bitmap;
        if (!bitmaps || !bitmaps->GetBitmap(item->GetId(), &bitmap)) bitmap = item->GetBitmap();
        // Set before the item is appended: GTK builds an image item then.
        if (bitmap.IsOk()) clone->SetBitmap(bitmap);
      }
    }
    copy->Append(clone);
    if (item->IsCheckable() && item->IsChecked()) clone->Check(true);
    if (!item->IsEnabled()) clone->Enable(false);
  }
  if (deleteSource) delete menu;
  return copy;
}

wxMenuBar* CloneMenuBarWithBitmaps(wxMenuBar* menuBar, const wxBitmapMap* bitmaps,
                                   bool deleteSource) {
  auto* copy = new wxMenuBarHack;
  for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
    copy->Append(CloneMenuWithBitmaps(menuBar->GetMenu(i), bitmaps, false),
                 menuBar->GetMenuLabel(i));
  if (const wxAcceleratorTable* table = menuBar->GetAcceleratorTable())
    if (table->IsOk()) copy->SetAcceleratorTable(*table);
  if (deleteSource) delete menuBar;
  return copy;
}
