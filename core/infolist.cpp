/*
 * Shows tab-separated facts in a list control and builds a one-line description of the running
 * Linux system. CInfoDialog::Create loads the panel, sets its column count, lays it out and then
 * calls Fill, which picks one of two lists and gives it columns and rows. A plain list receives
 * its texts at once, while a virtual one gets just a row count and fetches each cell through the
 * dialog's GetItemText. So m_virtual has to be set before Create runs.
 */
#include "core/infolist.h"

#include <sys/utsname.h>

#include <wx/ffile.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "helpers/imageutil.h"
#include "helpers/intarray.h"
#include "helpers/listhelpers.h"
#include "helpers/sortheader.h"

wxIMPLEMENT_DYNAMIC_CLASS(CInfoListCtrl, wxCopyListCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(CInfoPanel, wxTransferPanel);

void CInfoListCtrl::Fit() {
  FitListCtrlToContents(this, true, true);
  if (wxWindow* dialog = GetGrandParent()) dialog->Layout();
}

wxString CInfoListCtrl::OnGetItemText(long item, long column) const {
  // The list knows no dialog directly, so it climbs the parents until it meets one; outside a
  // CInfoDialog the cells are blank.
  for (wxWindow* window = GetParent(); window; window = window->GetParent())
    if (auto* dialog = dynamic_cast<CInfoDialog*>(window)) return dialog->GetItemText(item, column);
  return wxString();
}

size_t FillInfoList(wxListCtrl* list, const wxArrayString& lines, bool createColumns) {
  if (!list) return 0;
  // Old rows go before the empty test, so filling with no lines also clears the list.
  list->DeleteAllItems();
  if (lines.empty()) return 0;
  return FillListCtrlFromLines(list, lines, createColumns, false);
}

void CInfoPanel::Fill(const wxArrayString& lines, bool virtualList) {
  auto* plain = dynamic_cast<wxListView*>(FindWindow("list"));
  auto* listVirtual = dynamic_cast<wxListView*>(FindWindow("list_virtual"));
  m_list = plain;
  if (listVirtual) {
    if (virtualList) {
      m_list = listVirtual;
      if (plain) plain->Destroy();
    } else {
      listVirtual->Destroy();
    }
  }
  if (!m_list) return;
  // The columns are made here, before any row, which is why FillInfoList is called below with
  // createColumns false.
  for (int i = 0; i < m_columns; ++i) m_list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 10);
  if (m_columns == 2) {
    const int percent[2] = {30, 70};
    const int reserved = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list);
    // The widths arrive as a C allocation that is released here with free; on null the columns
    // keep their width of 10.
    if (int* widths = SplitByPercent(m_list->GetClientSize().x, percent, 2, reserved)) {
      for (int i = 1; i >= 0; --i) m_list->SetColumnWidth(i, widths[i]);
      free(widths);
    }
  }
  if (virtualList)
    m_list->SetItemCount(static_cast<long>(lines.size()));
  else
    FillInfoList(m_list, lines, false);
  Layout();
}

CInfoDialog::CInfoDialog() { m_buttonFlags = wxCLOSE; }

bool CInfoDialog::Create(wxWindow* parent, const wxArrayString& lines, int width, int columns) {
  if (!wxDialog::Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
    return false;
  SetTitle(GetAppName());
  SetAppIcon(this);
  m_panel =
      dynamic_cast<CInfoPanel*>(wxXmlResource::Get()->LoadObject(this, "panel_info", "wxPanel"));
  if (!m_panel) return false;
  m_panel->m_columns = columns;
  if (width != -1) {
    SetMinSize(wxSize(width, GetMinSize().y));
    SetSize(wxSize(width, -1));
  }
  // The layout comes before Fill because Fill splits the list's current client width between the
  // columns.
  DoLayout();
  m_panel->Fill(lines, m_virtual);
  return true;
}

int CInfoDialog::GetSelectedRow(wxString* text) const {
  wxListView* list = m_panel ? m_panel->GetList() : nullptr;
  if (!list) return -1;
  // Without a selected row this is -1, and the caller's text stays untouched.
  const long row = list->HasFlag(wxLC_REPORT) ? list->GetFirstSelected() : list->GetFocusedItem();
  if (row >= 0 && text) *text = list->GetItemText(row, 0);
  return static_cast<int>(row);
}

wxString CInfoDialog::GetItemText(long, long) const { return wxString(); }

namespace {

wxString ReadWholeFile(const char* path) {
  wxFFile file(path, "r");
  wxString text;
  if (file.IsOpened()) file.ReadAll(&text, wxConvUTF8);
  return text;
}

// One value of os-release: KEY=value, the value possibly in quotes.
wxString OsReleaseValue(const wxString& text, const wxString& key) {
  wxStringTokenizer lines(text, "\n");
  while (lines.HasMoreTokens()) {
    wxString line = lines.GetNextToken().Trim().Trim(false);
    // The "=" belongs to the match: key VERSION takes VERSION=12 but passes over VERSION_ID=12.
    // The first matching line wins.
    if (!line.StartsWith(key + "=")) continue;
    wxString value = line.Mid(key.length() + 1);
    // Quotes go only as a matching pair, so a lone quote character stays part of the value.
    if (value.length() >= 2 && (value[0] == '"' || value[0] == '\'') && value.Last() == value[0])
      value = value.Mid(1, value.length() - 2);
    value.Replace("\\\"", "\"");
    return value;
  }
  return wxString();
}

}  // namespace

wxString DescribeRunningSystem(const wxString& osReleaseText, const wxString& kernelRelease) {
  wxString kernel = kernelRelease;
  if (kernel.empty()) {
    struct utsname name {};
    if (uname(&name) == 0) kernel = wxString::FromUTF8(name.release);
  }
  wxString osRelease = osReleaseText;
  if (osRelease.empty()) osRelease = ReadWholeFile("/etc/os-release");
  if (osRelease.empty()) osRelease = ReadWholeFile("/usr/lib/os-release");
  wxString distribution = OsReleaseValue(osRelease, "PRETTY_NAME");
  // With NAME=Foo, VERSION=12 and kernel 6.1 the result is "Linux 6.1 (Foo 12)"; a part that
  // cannot be found is left out with its blank or parentheses.
  if (distribution.empty()) {
    distribution = OsReleaseValue(osRelease, "NAME");
    const wxString version = OsReleaseValue(osRelease, "VERSION");
    if (!version.empty()) distribution += (distribution.empty() ? "" : " ") + version;
  }
  wxString text = "Linux";
  if (!kernel.empty()) text += " " + kernel;
  if (!distribution.empty()) text += " (" + distribution + ")";
  return text;
}
