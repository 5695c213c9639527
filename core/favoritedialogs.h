// The editor of one favourite (folder and alias). The list of all
// favourites is the settings' favourites page (settings/favoritepanel.h).
#pragma once

#include <wx/string.h>

#include "core/favorites.h"

class wxWindow;

// Edits the favourite in place; false (favourite unchanged) when cancelled.
// The folder must exist (it is opened as the panes open it); the alias is
// checked by ValidateFavoriteAlias, and the dialog stays open until both
// are right.
bool ShowFavoriteEditDialog(wxWindow* parent, FavoriteItem& favorite,
                            const wxString& title = wxString());
// An alias is empty, or letters and digits only, at least two of them;
// otherwise false with the message that says why.
bool ValidateFavoriteAlias(const wxString& alias, wxString* message);
