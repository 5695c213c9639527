#include "helpers/shortcutmenu.h"

#include <wx/frame.h>
#include <wx/xrc/xh_menu.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "helpers/xrcutil.h"
#include "platform/menushow.h"

// What a bar loaded by LoadMenuBarDeferred still has to make.
struct wxMenuBarHack::Deferred {
  struct Menu {
    wxMenu* menu;
    size_t index;                            // among the bar resource's menus
    wxString name;                           // of its resource
    std::function<void(wxMenu*)> fill = {};  // makes the items of a menu of no resource
  };
  wxString resource;
  const wxBitmapMap* bitmaps = nullptr;
  wxAcceleratorArray list;
  std::vector<Menu> menus;
  std::vector<std::pair<const void*, std::function<void(wxMenuBar*)>>> handlers;
};

wxMenuBarHack::wxMenuBarHack() = default;
wxMenuBarHack::~wxMenuBarHack() = default;

void wxMenuBarHack::Attach(wxFrame* frame) {
  wxMenuBar::Attach(frame);
  const wxAcceleratorTable* table = GetAcceleratorTable();
  if (frame && table && table->IsOk()) frame->SetAcceleratorTable(*table);
}

wxMenuItem* wxMenuBarHack::FindItem(int id, wxMenu** menu) const {
  if (m_deferred) const_cast<wxMenuBarHack*>(this)->FillMenus();
  return wxMenuBar::FindItem(id, menu);
}

int wxMenuBarHack::FindMenuItem(const wxString& menu, const wxString& item) const {
  if (m_deferred) const_cast<wxMenuBarHack*>(this)->FillMenus();
  return wxMenuBar::FindMenuItem(menu, item);
}

void wxMenuBarHack::OnFilled(const void* key, std::function<void(wxMenuBar*)> handler) {
  if (!m_deferred) {
    if (handler) handler(this);
    return;
  }
  auto& handlers = m_deferred->handlers;
  for (auto it = handlers.begin(); it != handlers.end(); ++it)
    if (it->first == key) {
      if (handler)
        it->second = std::move(handler);
      else
        handlers.erase(it);
      return;
    }
  if (handler) handlers.emplace_back(key, std::move(handler));
}

bool wxMenuBarHack::RemoveWaitingMenu(const wxString& resourceName) {
  if (!m_deferred) return false;
  auto& menus = m_deferred->menus;
  for (auto it = menus.begin(); it != menus.end(); ++it) {
    if (it->name != resourceName) continue;
    for (size_t i = 0; i < GetMenuCount(); ++i)
      if (GetMenu(i) == it->menu) {
        delete Remove(i);
        break;
      }
    menus.erase(it);
    return true;
  }
  return false;
}

namespace {
void OnWaitingMenuShow(void* data);
}

void wxMenuBarHack::AppendWaitingMenu(const wxString& title, std::function<void(wxMenu*)> fill) {
  if (!m_deferred) m_deferred = std::make_unique<Deferred>();
  auto* menu = new wxMenu;
  Append(menu, title);
  m_deferred->menus.push_back({menu, 0, wxString(), std::move(fill)});
  pvx_menu_on_show(menu->m_menu, &OnWaitingMenuShow, menu);
}

void FillMenuBar(wxMenuBar* menuBar) {
  if (auto* bar = dynamic_cast<wxMenuBarHack*>(menuBar)) bar->FillMenus();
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
// The bar LoadMenuBarDeferred is loading: its menus are made empty.
wxMenuBarHack::Deferred* g_deferring = nullptr;

// A menu of a deferred bar that is about to open gets its items (and so do
// the bar's other menus) before GTK measures it.
void OnWaitingMenuShow(void* data) { FillMenuBar(static_cast<wxMenu*>(data)->GetMenuBar()); }

// The toolkit's menu handler, except that while a menu bar is made with its
// pictures each plain item is given its picture and shortcut text before it
// is appended: GTK builds an image item only for a picture it has then, and
// a label changed afterwards is parsed and laid out a second time. A menu's
// items are made by the handler that made the menu, so this one takes the
// place of the toolkit's for every menu; without pictures it is the same.
class CMenuXmlHandlerEx : public wxMenuXmlHandler {
 public:
  bool CanHandle(wxXmlNode* node) override {
    if (IsDeferredXrcStandIn(node)) return false;
    // A waiting menu's items are made outside the menu's own making, where
    // the toolkit's handler would not take them.
    if (m_filling > 0 &&
        (IsOfClass(node, "wxMenuItem") || IsOfClass(node, "separator") || IsOfClass(node, "break")))
      return true;
    return wxMenuXmlHandler::CanHandle(node);
  }
  // Makes the items of the menu resource into a menu made empty before.
  void FillMenu(wxMenu* menu, wxXmlNode* node) {
    ++m_filling;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
      if (IsObjectNode(child)) CreateResFromNode(child, menu);
    --m_filling;
  }
  wxObject* DoCreateResource() override {
    if (g_deferring && m_class == "wxMenu")
      if (wxMenuBar* bar = wxDynamicCast(m_parent, wxMenuBar)) {
        auto* menu = new wxMenu(GetStyle("style", 0));
        bar->Append(menu, GetText("label"));
        g_deferring->menus.push_back({menu, g_deferring->menus.size(), GetName()});
        pvx_menu_on_show(menu->m_menu, &OnWaitingMenuShow, menu);
        return menu;
      }
    wxMenu* menu = m_class == "wxMenuItem" ? dynamic_cast<wxMenu*>(m_parent) : nullptr;
    if (!g_menuPictures || !menu) return wxMenuXmlHandler::DoCreateResource();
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

 private:
  int m_filling = 0;
};

CMenuXmlHandlerEx* g_menuHandler = nullptr;

}  // namespace

void SetMenuAcceleratorTexts(wxMenu* menu, const wxAcceleratorArray& list) {
  if (menu && !list.IsEmpty()) ApplyShownRows(menu, list, ShownRows(list));
}

void SetMenuBarAcceleratorTexts(wxMenuBar* menuBar, const wxAcceleratorArray& list) {
  if (list.IsEmpty()) return;
  FillMenuBar(menuBar);
  const std::unordered_map<int, size_t> shown = ShownRows(list);
  for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
    ApplyShownRows(menuBar->GetMenu(i), list, shown);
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
  FillMenuBar(menuBar);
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
  g_menuHandler = new CMenuXmlHandlerEx;
  resources->InsertHandler(g_menuHandler);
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

wxMenuBarHack* LoadMenuBarDeferred(const wxString& name, const wxBitmapMap* bitmaps,
                                   const wxAcceleratorArray& list) {
  InstallMenuXmlHandler();
  auto deferred = std::make_unique<wxMenuBarHack::Deferred>();
  deferred->resource = name;
  deferred->bitmaps = bitmaps;
  deferred->list = list;
  g_deferring = deferred.get();
  auto* bar = new wxMenuBarHack;
  const bool loaded = wxXmlResource::Get()->LoadObject(bar, nullptr, name, "wxMenuBar");
  g_deferring = nullptr;
  if (!loaded) {
    delete bar;
    return nullptr;
  }
  bar->m_deferred = std::move(deferred);
  return bar;
}

bool wxMenuBarHack::FillMenus() {
  if (!m_deferred) return false;
  // Taken first: a look-up of an item while the items are made, or by a
  // handler, finds the bar filled.
  std::unique_ptr<Deferred> deferred = std::move(m_deferred);
  std::vector<wxXmlNode*> nodes;
  if (const wxXmlNode* bar = deferred->resource.empty()
                                 ? nullptr
                                 : wxXmlResource::Get()->GetResourceNode(deferred->resource))
    for (wxXmlNode* node = bar->GetChildren(); node; node = node->GetNext())
      if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == "object" &&
          node->GetAttribute("class") == "wxMenu")
        nodes.push_back(node);
  MenuPictures pictures;
  pictures.bitmaps = deferred->bitmaps;
  pictures.list = &deferred->list;
  pictures.shown = ShownRows(deferred->list);
  MenuPictures* const outer = g_menuPictures;
  g_menuPictures = &pictures;
  for (const Deferred::Menu& waiting : deferred->menus) {
    bool inBar = false;
    for (size_t i = 0; i < GetMenuCount() && !inBar; ++i) inBar = GetMenu(i) == waiting.menu;
    if (inBar && waiting.fill)
      waiting.fill(waiting.menu);
    else if (inBar && waiting.index < nodes.size() && g_menuHandler)
      g_menuHandler->FillMenu(waiting.menu, nodes[waiting.index]);
  }
  g_menuPictures = outer;
  for (auto& entry : deferred->handlers) entry.second(this);
  return true;
}
