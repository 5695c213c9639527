/*
 * Builds the function-key bar from one string of labels, drawing the tools as bitmaps in the font
 * and colours of the options where those are usable. The bar carries out no command itself: update
 * queries go to the target at once and clicks through its event queue, so the target decides which
 * keys are enabled and what they do. The handlers keep the bare target pointer, so the target has
 * to outlive the bar.
 */
#include "viewers/viewerkeybar.h"

#include <wx/stockitem.h>
#include <wx/xrc/xmlres.h>

#include "core/appdrawing.h"
#include "core/module.h"
#include "core/options.h"
#include "helpers/keys.h"
#include "helpers/stocktext.h"

namespace {

bool IsPlaceholder(int id) {
  for (const char* name : {"disable0", "disable1", "disable2", "disable3", "disable4", "disable5"})
    if (id == wxXmlResource::GetXRCID(name)) return true;
  return false;
}

// The key bar's colours from the options, else the classic ones.
ColorQuad KeyBarColours() {
  if (const COptions* options = GetOptions()) {
    bool set = true;
    // The colours are taken as a set: a single invalid one drops the options' whole quad for the
    // classic colours.
    for (const wxColour& colour : options->keybarColours.colour) set = set && colour.IsOk();
    if (set) return options->keybarColours;
  }
  ColorQuad colours;
  colours.colour[0] = *wxWHITE;
  colours.colour[1] = *wxBLACK;
  colours.colour[2] = *wxBLACK;
  colours.colour[3] = wxColour(0, 128, 128);
  return colours;
}

}  // namespace

wxAuiToolBar* CreateViewerKeyBar(wxWindow* parent, wxWindow* target, const wxString& labels,
                                 const int ids[12], const wxAcceleratorArray& accelerators) {
  auto* bar = new wxAuiToolBar(parent, wxXmlResource::GetXRCID("view_toolbar"), wxDefaultPosition,
                               wxDefaultSize, wxAUI_TB_HORIZONTAL | wxAUI_TB_PLAIN_BACKGROUND);
  wxString text = labels;
  // "{bar}Help|Wrap" becomes "Help|Wrap"; an opening brace with no closing one leaves the text
  // empty, and so the labels too.
  if (text.StartsWith("{")) text = text.AfterFirst('}');
  const COptions* options = GetOptions();
  const wxFont font =
      options && options->fonts[FONT_KEYBAR].IsOk() ? options->fonts[FONT_KEYBAR] : *wxNORMAL_FONT;
  const ColorQuad colours = KeyBarColours();
  for (int i = 0; i < 12; ++i) {
    const wxString label = GetStringToken(text, i);
    bar->AddTool(ids[i], label, MakeKeyBarBitmap(i, text, font, colours));
    wxString tip = label;
    if (wxIsStockID(static_cast<wxWindowID>(ids[i])))
      tip = GetStockMenuLabel(ids[i], STOCK_LABEL_NO_ELLIPSIS);
    if (!tip.empty())
      bar->SetToolShortHelp(ids[i], MakeToolTipWithAccelerator(tip, accelerators, ids[i]));
  }
  bar->Realize();
  // This one is processed at once, not posted, because the bar reads the answer as soon as the
  // handler returns.
  bar->Bind(wxEVT_UPDATE_UI, [target](wxUpdateUIEvent& event) {
    if (IsPlaceholder(event.GetId()))
      event.Enable(false);
    else if (!target->GetEventHandler()->ProcessEvent(event))
      event.Skip();
  });
  bar->Bind(wxEVT_MENU, [target](wxCommandEvent& event) {
    wxCommandEvent command(wxEVT_MENU, event.GetId());
    command.SetEventObject(target);
    wxPostEvent(target->GetEventHandler(), command);
  });
  return bar;
}
