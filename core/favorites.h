// The favourite folders: the list behind the "F&avorites" menu of every main
// frame, the handler of its "fav_add" and "fav_edit" commands, and the
// filling of that menu. Jumping to a favourite ("fav%d") is the pane's work.
#pragma once

#include <functional>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "core/optionsio.h"

class wxMenu;
class wxWindow;

// One favourite: the folder and an alias (may be empty) that the prompt and
// typed paths accept as "alias:".
typedef StoredFavorite FavoriteItem;
typedef std::vector<FavoriteItem> FavoriteArray;

enum {
  FAVORITES_MAX = 26,           // the ids "fav0" to "fav25"
  FAVORITES_MENU_FIXED = 3,     // "Add", "Organize" and a separator head the menu
  FAVORITES_CHANGED_CODE = 127  // the notification that rebuilds every frame's menu
};

// The command id of favourite n (0-25).
int GetFavoriteId(int n);
// The favourite whose command id this is, or -1.
int GetFavoriteIndex(int id);

class CFavorites : public wxEvtHandler {
 public:
  CFavorites();
  ~CFavorites() override;

  // The favourites object the program runs with (the most recently created
  // one still alive); null before the module made it.
  static CFavorites* Get();

  FavoriteArray& GetItems() { return m_items; }
  const FavoriteArray& GetItems() const { return m_items; }
  // Replaces the list and tells every frame.
  void SetItems(const FavoriteArray& items);

  // A new favourite for the folder. With ask, the favourite editor is shown
  // first and cancelling it adds nothing (false). Every frame is told.
  bool Add(wxWindow* parent, const wxString& folder, bool ask);
  // Removes everything after the first three items of the menu and appends
  // one item per favourite.
  void FillMenu(wxMenu* menu) const;
  // Appends one favourite item numbered by the menu's item count.
  static void AppendMenuItem(wxMenu* menu, const wxString& text);
  // The menu text of a favourite: the folder, or "folder (alias:)".
  static wxString GetMenuText(const FavoriteItem& item);
  // Rewrites every folder with the separator ('\\' for 0).
  void SetPathSeparators(wxChar separator);

  // Called after the list changed (code 127 to every two-pane window). The
  // module installs it; without one nothing is told.
  void SetChangeNotifier(std::function<void()> notify) { m_notify = std::move(notify); }
  void NotifyChanged();

 protected:
  void OnEdit(wxCommandEvent& event);
  void OnUpdateAdd(wxUpdateUIEvent& event);
  void OnUpdateEdit(wxUpdateUIEvent& event);

 private:
  FavoriteArray m_items;
  std::function<void()> m_notify;

  wxDECLARE_EVENT_TABLE();
};

// ExpandPathAlias (core/drives.h) with the program's favourites (none while
// there is no favourites object).
bool ExpandPathAliasWithFavorites(wxString& path);

// The pane's "fav_add": CFavorites::Add on the program's favourites, asking.
bool AddFavorite(wxWindow* parent, const wxString& folder);
