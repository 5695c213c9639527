#include "helpers/shortcutmenu.h"

#include <wx/frame.h>
#include <wx/xrc/xh_menu.h>
#include <wx/xrc/xmlres.h>

#include <unordered_map>

#include "helpers/xrcutil.h"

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

// The row whose key each command's items show: its first row that no earlier
// row shadows (GTK shows one key an item; a later row of the same command
// would find the text there and leave it).
std::unordered_map<int, size_t> ShownRows(const wxAcceleratorArray& list) {
  std::unordered_map<int, size_t> shown;
  for (size_t i = 0; i < list.GetCount(); ++i)
    if (!IsShadowed(list, i)) shown.emplace(list[i].GetCommand(), i);
  return shown;
}

void ApplyShownRows(wxMenu* menu, const wxAcceleratorArray& list,
                    const std::unordered_map<int, size_t>& shown) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (wxMenu* sub = item->GetSubMenu()) {
      ApplyShownRows(sub, list, shown);
      continue;
    }
    const auto row = shown.find(item->GetId());
    if (row != shown.end()) AppendMenuItemAccelerator(item, list[row->second]);
  }
}

// What the menu bar being made by LoadMenuBarWithBitmaps puts into its items.
struct MenuPictures {
  const wxBitmapMap* bitmaps = nullptr;
  const wxAcceleratorArray* list = nullptr;
  std::unordered_map<int, size_t> shown;
};
MenuPictures* g_menuPictures = nullptr;

// The toolkit's menu handler, except that while a menu bar is made with its
// pictures each plain item is given its picture and shortcut text before it
// is appended: GTK builds an image item only for a picture it has then, and
// a label changed afterwards is parsed and laid out a second time. A menu's
// items are made by the handler that made the menu, so this one takes the
// place of the toolkit's for every menu; without pictures it is the same.
class CMenuXmlHandlerEx : public wxMenuXmlHandler {
 public:
  bool CanHandle(wxXmlNode* node) override {
    return !IsDeferredXrcStandIn(node) && wxMenuXmlHandler::CanHandle(node);
  }
  wxObject* DoCreateResource() override {
    wxMenu* menu = m_class == "wxMenuItem" ? dynamic_cast<wxMenu*>(m_parent) : nullptr;
    if (!g_menuPictures || !menu)
      return wxMenuXmlHandler::DoCreateResource();
    const int id = GetID();
    wxString label = GetText("label");
    const wxString accel = GetText("accel", false);
    if (!accel.empty()) label << "\t" << accel;
    wxItemKind kind = wxITEM_NORMAL;
    if (GetBool("radio")) kind = wxITEM_RADIO;
    if (GetBool("checkable")) kind = wxITEM_CHECK;
    const auto row = g_menuPictures->shown.find(id);
    if (row != g_menuPictures->shown.end() && label.find('\t') == wxString::npos)
      label << "\t" << GetMenuAcceleratorText((*g_menuPictures->list)[row->second]);
    auto* item = new wxMenuItem(menu, id, label, GetText("help"), kind);
    if (kind == wxITEM_NORMAL) {
      wxBitmap bitmap;
      const wxBitmapMap* bitmaps = g_menuPictures->bitmaps;
      if ((!bitmaps || !bitmaps->GetBitmap(id, &bitmap)) && HasParam("bitmap"))
        bitmap = GetBitmap("bitmap", wxART_MENU);
      if (bitmap.IsOk()) item->SetBitmap(bitmap);
    }
    menu->Append(item);
    if (!GetBool("enabled", true)) item->Enable(false);
    if (kind != wxITEM_NORMAL && GetBool("checked")) item->Check(true);
    return item;
  }
};

}  // namespace

void SetMenuAcceleratorTexts(wxMenu* menu, const wxAcceleratorArray& list) {
  if (menu && !list.IsEmpty()) ApplyShownRows(menu, list, ShownRows(list));
}

void SetMenuBarAcceleratorTexts(wxMenuBar* menuBar, const wxAcceleratorArray& list) {
  if (list.IsEmpty()) return;
  const std::unordered_map<int, size_t> shown = ShownRows(list);
  for (size_t i = 0; i < menuBar->GetMenuCount(); ++i) ApplyShownRows(menuBar->GetMenu(i), list, shown);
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

void InstallMenuXmlHandler() {
  static wxXmlResource* installedIn = nullptr;
  wxXmlResource* resources = wxXmlResource::Get();
  if (installedIn == resources) return;
  resources->InsertHandler(new CMenuXmlHandlerEx);
  installedIn = resources;
}

wxMenuBar* LoadMenuBarWithBitmaps(const wxString& name, const wxBitmapMap* bitmaps,
                                  const wxAcceleratorArray& list) {
  InstallMenuXmlHandler();
  MenuPictures pictures;
  pictures.bitmaps = bitmaps;
  pictures.list = &list;
  pictures.shown = ShownRows(list);
  g_menuPictures = &pictures;
  auto* bar = new wxMenuBarHack;
  const bool loaded = wxXmlResource::Get()->LoadObject(bar, nullptr, name, "wxMenuBar");
  g_menuPictures = nullptr;
  if (!loaded) {
    delete bar;
    return nullptr;
  }
  return bar;
}
