/*
 * Builds the label of a pane's status line and gives the splitter its own handling of Tab.
 * SetPaneStatusText gets its text from MakePaneStatusText, which reads the formatting choices from
 * the options at each call, so a changed option shows at the next update.
 */
#include "panes/panestatus.h"

#include "core/descriptions.h"
#include "core/options.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPaneStatus, wxStaticText);
wxIMPLEMENT_DYNAMIC_CLASS(CNotebook, wxNotebook);
wxIMPLEMENT_DYNAMIC_CLASS(COrviskSplitterWindow, wxSplitterWindow);

wxBEGIN_EVENT_TABLE(COrviskSplitterWindow, wxSplitterWindow)
  EVT_NAVIGATION_KEY(COrviskSplitterWindow::OnNavigationKey)
wxEND_EVENT_TABLE()

wxString MakePaneStatusText(bool statLayout, const vfs_entry* const* marked, size_t markedCount,
                            const vfs_entry* current, const COptions& options) {
  // Relative day names are never used here, unlike the lists.
  wxString text = FormatSelectionSummary(
      statLayout ? 1 : 0, marked, markedCount, current, false, options.Word(OPT_TIME_UTC) != 0,
      options.Word(OPT_TIME_FOLDER_CREATE) != 0, options.dateStyle);
  text.Replace("&", "&&");
  return " " + text;
}

void SetPaneStatusText(wxStaticText* status, bool statLayout, const vfs_entry* const* marked,
                       size_t markedCount, const vfs_entry* current, const COptions& options) {
  if (!status) return;
  status->SetLabel(MakePaneStatusText(statLayout, marked, markedCount, current, options));
}

void COrviskSplitterWindow::OnNavigationKey(wxNavigationKeyEvent& event) {
  // Shift+Tab, window changes and a splitter without a pane keep the normal navigation. So does a
  // forward Tab when the pane reports that the focus did not move.
  if (event.IsFromTab() && event.GetDirection() && !event.IsWindowChange() && m_pane &&
      m_pane->FocusOtherPaneFromSplitter())
    return;
  event.Skip();
}
