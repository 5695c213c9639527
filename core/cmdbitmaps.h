// The bitmap of each command, shown by menus and tool bars: one map from
// command id to bitmap, filled at start-up from a fixed table of commands
// and art ids.
#pragma once

#include <wx/string.h>

class wxBitmapMap;

struct CommandArtRow {
  int stockId;          // a toolkit stock id, or 0 for a named command
  const char* command;  // the XRC name when stockId is 0
  const char* artId;    // for named commands; stock rows use the stock art id
};
// The 73 rows in their order.
const CommandArtRow* GetCommandArtTable(size_t* count);
// The art id of row i (a stock row's stock art id).
wxString GetCommandArtId(const CommandArtRow& row);
int GetCommandArtRowId(const CommandArtRow& row);

// Fills the map from the table; each command's image is made when the map is
// first asked for it, and a command whose image cannot be made gets an
// invalid bitmap. Run after the art provider is pushed and the XRC bundle is
// open.
void BuildCommandBitmaps(wxBitmapMap& map);
inline void FillCommandBitmaps(wxBitmapMap& map) { BuildCommandBitmaps(map); }

// The application's map, used wherever a caller passes none. Until the
// application installs its own, a map of this module serves.
wxBitmapMap* GetAppBitmapMap();
void SetAppBitmapMap(wxBitmapMap* map);
