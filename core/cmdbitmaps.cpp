/*
 * Connects each command of a fixed table with the picture its menu entry or button shows. A row
 * resolves to a command id and an art id, and BuildCommandBitmaps stores for it either an invalid
 * bitmap or a function that makes the picture on demand. Those functions share one cache keyed by
 * art id, which lives as long as one of them does. The module also keeps a default map and a
 * pointer to the map the application may install.
 */
#include "core/cmdbitmaps.h"

#include <wx/artprov.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <unordered_map>

#include "core/artprovider.h"
#include "helpers/imageutil.h"
#include "helpers/stocktext.h"

namespace {

// A non-zero first field is the command id itself, and the other two fields stay null. With 0 the
// command is found by name: the "file_compress" row takes its id from that XRC name and shows the
// art "zip".
const CommandArtRow kRows[] = {
    {wxID_UP, nullptr, nullptr},
    {wxID_DOWN, nullptr, nullptr},
    {wxID_BACKWARD, nullptr, nullptr},
    {wxID_FORWARD, nullptr, nullptr},
    {wxID_EXIT, nullptr, nullptr},
    {wxID_CLOSE, nullptr, nullptr},
    {wxID_HELP, nullptr, nullptr},
    {wxID_COPY, nullptr, nullptr},
    {wxID_CUT, nullptr, nullptr},
    {wxID_PASTE, nullptr, nullptr},
    {wxID_DELETE, nullptr, nullptr},
    {wxID_NEW, nullptr, nullptr},
    {wxID_UNDO, nullptr, nullptr},
    {wxID_REDO, nullptr, nullptr},
    {wxID_FIND, nullptr, nullptr},
    {wxID_REPLACE, nullptr, nullptr},
    {5040, nullptr, nullptr},
    {wxID_OPEN, nullptr, nullptr},
    {wxID_SAVE, nullptr, nullptr},
    {wxID_SAVEAS, nullptr, nullptr},
    {wxID_HOME, nullptr, nullptr},
    {wxID_REMOVE, nullptr, nullptr},
    {wxID_PRINT, nullptr, nullptr},
    {wxID_PREVIEW, nullptr, nullptr},
    {wxID_PREFERENCES, nullptr, nullptr},
    {5110, nullptr, nullptr},
    {wxID_VIEW_DETAILS, nullptr, nullptr},
    {wxID_VIEW_LIST, nullptr, nullptr},
    {5137, nullptr, nullptr},
    {5138, nullptr, nullptr},
    {5135, nullptr, nullptr},
    {wxID_ADD, nullptr, nullptr},
    {wxID_CLEAR, nullptr, nullptr},
    {wxID_ABOUT, nullptr, nullptr},
    {wxID_PROPERTIES, nullptr, nullptr},
    {0, "copy_row", "wxART_COPY"},
    {0, "stop_power", "cancel"},
    {0, "ftp_connect", "wxART_COMPUTER"},
    {0, "copy", "wxART_COPY"},
    {0, "left_drive", "go_left"},
    {0, "left_tree", "left_tree"},
    {0, "right_tree", "right_tree"},
    {0, "right_drive", "go_right"},
    {0, "selection_inv", "selection_inv"},
    {0, "fav_add", "favorite"},
    {0, "usermenu", "folder_user"},
    {0, "lua_terminal", "lua"},
    {0, "lua_terminal_new", "lua"},
    {0, "launch_browser", "www"},
    {0, "launch_email", "email"},
    {0, "launch_both", "www_email"},
    {0, "help_website", "www"},
    {0, "folder", "folder"},
    {0, "file_compress", "zip"},
    {0, "file_decompress", "zip"},
    {0, "cmd_find", "wxART_FIND"},
    {0, "ftp", "wxART_COMPUTER"},
    {0, "disk_mount", "wxART_CDROM"},
    {0, "disk_eject", "eject"},
    {0, "mkfile_text", "wxART_NEW"},
    {0, "mkdir", "wxART_NEW_DIR"},
    {0, "view_fullscreen", "fullscreen"},
    {0, "explorer", "wxART_TREE"},
    {0, "dir_cmd", "prompt"},
    {0, "window_vantrel", "ART_OV_APP"},
    {0, "tray_exit", "wxART_QUIT"},
    {0, "window_vantrel_new", "wxART_NEW"},
    {0, "network_timesync", "time"},
    {0, "font", "font"},
    {0, "listview", "wxART_REPORT_VIEW"},
    {0, "runadmin", "user_go"},
    {0, "cmd_sysinfo", "info"},
    {0, "file_copy", "wxART_COPY"},
};

// Stock art ids of the few stock commands the toolkit's table leaves out.
wxString ExtraStockArtId(int id) {
  // Asked only after GetStockArtId has found nothing. An id unknown here as well ends up with an
  // invalid bitmap.
  switch (id) {
    case 5040: return "wxART_FIND_AND_REPLACE";
    case 5110: return "wxART_SETUP";
    case 5137: return "wxART_ZOOM_IN";
    case 5138: return "wxART_ZOOM_OUT";
    case 5135: return "wxART_ZOOM_100";
    default: return wxString();
  }
}

wxBitmapMap g_ownMap;
// Borrowed, not owned: the application must keep its map alive while it is installed. Setting null
// brings g_ownMap back.
wxBitmapMap* g_appMap = nullptr;

}  // namespace

const CommandArtRow* GetCommandArtTable(size_t* count) {
  if (count) *count = WXSIZEOF(kRows);
  return kRows;
}

wxString GetCommandArtId(const CommandArtRow& row) {
  // Named rows carry their art id and skip the stock lookup. For 5137, an empty stock answer leads
  // to "wxART_ZOOM_IN".
  if (row.stockId == 0) return row.artId;
  wxString id = GetStockArtId(row.stockId);
  if (id.empty()) id = ExtraStockArtId(row.stockId);
  return id;
}

int GetCommandArtRowId(const CommandArtRow& row) {
  // GetXRCID gives an unknown name a new id and returns the same one from then on, so the lookup
  // works before the menus are loaded.
  return row.stockId != 0 ? row.stockId : wxXmlResource::GetXRCID(row.command);
}

void BuildCommandBitmaps(wxBitmapMap& map) {
  // Each picture is made when a menu or bar first shows its command: the
  // start builds only the bars it shows. Commands sharing a picture share
  // one copy (the program's own pictures are decoded afresh at every ask).
  auto made =
      std::make_shared<std::unordered_map<wxString, wxBitmap, wxStringHash, wxStringEqual>>();
  for (const CommandArtRow& row : kRows) {
    const wxString artId = GetCommandArtId(row);
    if (artId.empty()) {
      map.SetBitmap(GetCommandArtRowId(row), wxBitmap());
      continue;
    }
    // The function may run long after this one has returned, so it holds its own copies of the
    // cache pointer and the art id; references to the locals would dangle.
    map.SetBitmapMaker(GetCommandArtRowId(row), [made, artId]() {
      // "copy_row", "copy" and "file_copy" all use "wxART_COPY", so whichever is shown first makes
      // the picture for the others.
      auto found = made->find(artId);
      // A failed picture is cached as well and not tried again, so a command first shown before
      // the bundle is open keeps what it got then. The false argument keeps the program's provider
      // from answering with the desktop's icons.
      if (found == made->end())
        found =
            made->emplace(artId, MakeArtBitmap(artId, "wxART_OTHER_C", wxDefaultSize, false)).first;
      return found->second;
    });
  }
}

wxBitmapMap* GetAppBitmapMap() { return g_appMap ? g_appMap : &g_ownMap; }
void SetAppBitmapMap(wxBitmapMap* map) { g_appMap = map; }
