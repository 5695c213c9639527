// The two small dialogs of the favourites: the editor of one favourite
// (folder and alias) and the list of all favourites with "Go to". They are
// the least the favourites menu needs; the settings' favourites page can
// take their place.
#pragma once

#include <wx/string.h>

#include "core/favorites.h"

class wxWindow;

// Edits the favourite in place; false (favourite unchanged) when cancelled.
bool ShowFavoriteEditDialog(wxWindow* parent, FavoriteItem& favorite,
                            const wxString& title = wxString());

// The favourites list: add, edit, remove, move and "Go to". OK or "Go to"
// store the edited list in favorites (telling every frame) and return true;
// after "Go to" row is the chosen row (-1 when none), after OK it is -1.
// Cancel leaves the list as it was and returns false.
bool RunFavoritesDialog(wxWindow* parent, CFavorites& favorites, int& row);
