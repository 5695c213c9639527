// The image viewer's tool bar: files, the entries and their position, the
// slide show, the edit history, the clipboard, rotation, zoom with its
// percentage box, brightness and transparency, printing, help and close.
#include <wx/artprov.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/xrc/xmlres.h>

#include "core/artprovider.h"
#include "core/messages.h"
#include "helpers/drawtext.h"
#include "helpers/keys.h"
#include "helpers/smallcontrols.h"
#include "helpers/stocktext.h"
#include "viewers/imageviewer.h"

namespace {

// The kind picks the path in the building loop: separators and controls are handled and skipped
// early, while normal and check tools share the last call and differ only in their wxITEM kind.
enum ToolKind { TOOL_NORMAL, TOOL_CHECK, TOOL_CONTROL, TOOL_SEPARATOR };

// One tool: the command (a stock id, or the XRC name when `id` is 0), the
// art (empty: the command's stock art), the tip's message (0: the stock
// label) and the kind.
struct ToolRow {
  // The builder tests `name`, not `id`: a row with a name takes its XRC id whatever `id` holds. A
  // separator uses neither.
  int id;
  const char* name;
  const char* art;
  unsigned message;
  ToolKind kind;
};

// The order of the rows is the order on the bar. A row added or removed must also change the count
// asserted below.
const ToolRow kTools[] = {
    {wxID_OPEN, nullptr, nullptr, 0, TOOL_NORMAL},
    {wxID_SAVE, nullptr, nullptr, 0, TOOL_NORMAL},
    {wxID_SAVEAS, nullptr, nullptr, 0, TOOL_NORMAL},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {wxID_UP, nullptr, nullptr, 170, TOOL_NORMAL},
    {wxID_BACKWARD, nullptr, nullptr, 172, TOOL_NORMAL},
    {wxID_FORWARD, nullptr, nullptr, 173, TOOL_NORMAL},
    {wxID_DOWN, nullptr, nullptr, 171, TOOL_NORMAL},
    {0, "record", nullptr, 174, TOOL_CONTROL},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {0, "playbutton", "play", 178, TOOL_NORMAL},
    {0, "pausebutton", "pause", 179, TOOL_NORMAL},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {wxID_UNDO, nullptr, nullptr, 0, TOOL_NORMAL},
    {wxID_REDO, nullptr, nullptr, 0, TOOL_NORMAL},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {wxID_COPY, nullptr, nullptr, 0, TOOL_NORMAL},
    {wxID_PASTE, nullptr, nullptr, 0, TOOL_NORMAL},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {0, "rotate_add90", "rotate_add90", 259, TOOL_NORMAL},
    {0, "rotate_sub90", "rotate_sub90", 259, TOOL_NORMAL},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {wxID_ZOOM_IN, nullptr, nullptr, 0, TOOL_NORMAL},
    {wxID_ZOOM_100, nullptr, nullptr, 0, TOOL_NORMAL},
    {wxID_ZOOM_OUT, nullptr, nullptr, 0, TOOL_NORMAL},
    {0, "zoom", nullptr, 14, TOOL_CONTROL},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {0, "filter_light", "light", 39, TOOL_CHECK},
    {0, "trans", "trans", 44, TOOL_CHECK},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {wxID_PRINT, nullptr, nullptr, 0, TOOL_NORMAL},
    {wxID_PREVIEW, nullptr, nullptr, 0, TOOL_NORMAL},
    {0, nullptr, nullptr, 0, TOOL_SEPARATOR},
    {wxID_HELP, nullptr, nullptr, 0, TOOL_NORMAL},
    {wxID_CLOSE, nullptr, nullptr, 0, TOOL_NORMAL},
};
static_assert(sizeof kTools / sizeof kTools[0] == 35, "the tool bar has 35 rows");

const wxSize kToolSize(16, 16);

// Tries three sources in turn and ends with the missing-image picture, so an unknown art id still
// gives the tool something to show.
wxBitmap ToolBitmap(const wxString& art) {
  // The viewer's own pictures (its arrows, play and pause) come first.
  wxArtProvider_ImgView provider;
  // The provider is asked directly, so it need not be registered with wxArtProvider for its
  // pictures to win over the registered ones.
  wxBitmap bitmap = provider.Create(art, "wxART_OTHER_C", kToolSize);
  if (!bitmap.IsOk()) bitmap = wxArtProvider::GetBitmap(art, "wxART_OTHER_C", kToolSize);
  if (!bitmap.IsOk())
    bitmap = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_TOOLBAR, kToolSize);
  return bitmap;
}

}  // namespace

// Builds the bar in one pass over the table and hands back the two controls the caller updates
// later. Either out pointer may be null; the controls are children of the bar and are destroyed
// with it, so the caller must not delete them or use them after the bar has gone.
wxAuiToolBar* CreateImageToolBar(wxWindow* parent, const wxAcceleratorArray& accelerators,
                                 wxStaticText** record, wxComboBox** zoomBox) {
  auto* bar = new wxAuiToolBar(parent, wxXmlResource::GetXRCID("view_toolbar"), wxDefaultPosition,
                               wxDefaultSize, wxAUI_TB_HORIZONTAL | wxAUI_TB_PLAIN_BACKGROUND);
  bar->SetToolBitmapSize(kToolSize);
  for (const ToolRow& row : kTools) {
    if (row.kind == TOOL_SEPARATOR) {
      bar->AddSeparator();
      continue;
    }
    // GetXRCID gives the same number for the same name throughout the program, so a handler bound
    // to XRCID("playbutton") gets this tool's command.
    const int id = row.name ? wxXmlResource::GetXRCID(row.name) : row.id;
    // Message 170, for instance, labels the wxID_UP tool, while wxID_OPEN with message 0 takes its
    // stock label without the ellipsis.
    const wxString label =
        row.message ? GetMessageText(row.message) : GetStockMenuLabel(id, STOCK_LABEL_NO_ELLIPSIS);
    const wxString tip = MakeToolTipWithAccelerator(label, accelerators, id);
    if (row.kind == TOOL_CONTROL) {
      wxControl* control;
      // Any control row not named "record" becomes the zoom box, so a third control needs a branch
      // of its own.
      if (wxString(row.name) == "record") {
        // With wxST_NO_AUTORESIZE the field stays 100 pixels wide when a longer text replaces
        // "0/0", so the tools after it do not shift.
        auto* text =
            new wxStaticText(bar, id, "0/0", wxDefaultPosition, wxSize(100, -1),
                             wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxBORDER_STATIC);
        if (record) *record = text;
        control = text;
      } else {
        // Made in two steps, with the list filled before Create takes it. wxTE_PROCESS_ENTER lets
        // Enter in the box arrive as an event of its own.
        auto* box = new wxEnterComboBox;
        wxArrayString percentages;
        AppendZoomPercentages(percentages, false);
        box->Create(bar, id, "100", wxDefaultPosition, wxSize(80, -1), percentages,
                    wxTE_PROCESS_ENTER);
        if (zoomBox) *zoomBox = box;
        control = box;
      }
      control->SetToolTip(tip);
      bar->AddControl(control, label);
      continue;
    }
    const wxString art = row.art ? wxString(row.art) : GetStockArtId(id);
    // The label is left empty and the text goes into the tip, so the tool shows just its picture.
    bar->AddTool(id, wxString(), ToolBitmap(art), tip,
                 row.kind == TOOL_CHECK ? wxITEM_CHECK : wxITEM_NORMAL);
  }
  // Open offers the recent files from its arrow (the File menu's list).
  bar->SetToolDropDown(wxID_OPEN, true);
  // Realize works out the layout from the tools present, so it comes after the last tool and the
  // drop-down arrow, which takes room too.
  bar->Realize();
  return bar;
}
