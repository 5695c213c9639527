/*
 * Shows the gathered facts in a modal two-column list and opens two further views from it. Create
 * takes the lines from GatherSystemInfoLines, has the base class build the controls from them,
 * then fits buttons, title and widths to what it got. The environment view is a plain CInfoDialog
 * without this class's handlers. Both dialogs live on the stack and are shown only after their
 * Create succeeded.
 */
#include "tools/sysinfo.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/settings.h>

#include "core/artprovider.h"
#include "core/externalprogs.h"
#include "core/messages.h"
#include "filesystem/sh_sysfolders.h"
#include "helpers/imageutil.h"
#include "helpers/listhelpers.h"
#include "tools/systemfacts.h"

CSystemInfoDialog::CSystemInfoDialog() {
  Bind(wxEVT_BUTTON, &CSystemInfoDialog::OnEnvironment, this, wxID_PROPERTIES);
  Bind(wxEVT_BUTTON, &CSystemInfoDialog::OnMore, this, wxID_MORE);
}

bool CSystemInfoDialog::Create(wxWindow* parent) {
  const wxArrayString lines = GatherSystemInfoLines();
  // The controls come from the base class, so the button lookups and m_panel below have to wait
  // until it succeeded.
  if (!CInfoDialog::Create(parent, lines, 450, 2)) return false;
  SetIcon(MakeArtIconEx("info", "wxART_OTHER_C", wxDefaultSize, false));
  if (auto* environment = dynamic_cast<wxButton*>(FindWindow(wxID_PROPERTIES)))
    environment->SetLabel(GetMessageText(176, true));
  // The desktop's system information tool; without one it is not offered.
  if (wxWindow* more = FindWindow(wxID_MORE)) {
    wchar_t path[4096];
    more->Show(sh_get_well_known_tool(SH_TOOL_SYSTEM_INFO, path, 4096));
  }
  SetTitle(GetMessageText(94));
  if (wxListView* list = m_panel->GetList()) {
    // Every label and value whole: the columns take their texts' widths, and
    // the dialog grows to them (up to most of the screen).
    int width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + 8;
    // Autosizing makes a column as wide as its longest item. Columns of 150 and 400 with a scroll
    // bar of 15 give 15 + 8 + 550 = 573; on a screen 600 wide the cap is 540.
    for (int column = 0; column < list->GetColumnCount(); ++column) {
      list->SetColumnWidth(column, wxLIST_AUTOSIZE);
      width += list->GetColumnWidth(column);
    }
    // An unknown metric is -1; the width then stays uncapped.
    const int screen = wxSystemSettings::GetMetric(wxSYS_SCREEN_X, this);
    if (screen > 0) width = std::min(width, screen * 9 / 10);
    list->SetMinSize(wxSize(std::max(width, list->GetMinSize().x), list->GetMinSize().y));
    Fit();
    SelectListItem(list, 0, true);
  }
  Layout();
  return true;
}

// The new dialog gets this dialog's parent, not this dialog, as its own.
void CSystemInfoDialog::OnEnvironment(wxCommandEvent&) { ShowEnvironment(GetParent()); }

void CSystemInfoDialog::OnMore(wxCommandEvent&) { RunSystemInformation(this); }

void ShowEnvironment(wxWindow* parent) {
  CInfoDialog dialog;
  dialog.SetInitialSize(wxSize(450, 450));
  dialog.SetMinSize(wxSize(450, 450));
  if (!dialog.Create(parent, GatherEnvironmentLines(ReadOwnEnvironment()), -1, 2)) return;
  SetAppIcon(&dialog);
  for (int id : {wxID_PROPERTIES, wxID_MORE})
    if (wxWindow* button = dialog.FindWindow(id)) button->Hide();
  if (wxWindow* panel = dialog.GetPanel()) {
    // The present size becomes the minimum first, because SetSizeHints fits the dialog to the
    // sizer's minimum and could shrink the list.
    panel->SetMinSize(panel->GetSize());
    panel->Layout();
  }
  if (wxSizer* sizer = dialog.GetSizer()) sizer->SetSizeHints(&dialog);
  dialog.ShowModal();
}

void ShowSystemInfo(wxWindow* parent) {
  CSystemInfoDialog dialog;
  if (dialog.Create(parent)) dialog.ShowModal();
}
