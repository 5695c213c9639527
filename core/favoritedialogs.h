// The editor of one favourite (folder and alias). The list of all
// favourites is the settings' favourites page (settings/favoritepanel.h).
#pragma once

#include <wx/string.h>

#include "core/favorites.h"

class wxWindow;

// Edits the favourite in place; false (favourite unchanged) when cancelled.
bool ShowFavoriteEditDialog(wxWindow* parent, FavoriteItem& favorite,
                            const wxString& title = wxString());
