/*
 * Shows volumes as rows with mount point, label, kind and free space, and builds two modal dialogs
 * around that list: one that only picks a volume, and one whose combo box also takes a path. Drive
 * records become tab-separated rows, and later lookups, tooltips and results read the cells back,
 * so column 0 must stay the mount point and column 1 the label. A panel comes from the XML
 * resources and needs its Init before the dialog is shown. In the combo dialog a selection writes
 * the mount point into the combo, and TransferData moves the value and the path history in and
 * out.
 */
#include "fileops/drivedialog.h"

#include <algorithm>
#include <chrono>

#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include "core/descriptions.h"
#include "core/filefolderpicker.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "fileops/properties.h"
#include "helpers/configlist.h"
#include "helpers/intarray.h"
#include "helpers/listhelpers.h"
#include "helpers/stocktext.h"
#include "helpers/winplacement.h"

// The resource loader creates such classes by name through wxWidgets' runtime class information.
// That needs a default constructor, which is why the real setup waits for Init.
wxIMPLEMENT_DYNAMIC_CLASS(CDriveListCtrl, wxCopyListCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(CDrivePanelBase, wxTransferPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CDrivePanel, CDrivePanelBase);

namespace {

// Trailing slashes go so that mount points compare as plain strings: "/media/usb/" becomes
// "/media/usb". The length test keeps a lone "/" from turning into an empty string.
wxString MountPointOf(const DriveInfo& drive) {
  wxString root = drive.root;
  while (root.length() > 1 && root.EndsWith("/")) root.RemoveLast();
  return root;
}

// The text is trimmed the same way as MountPointOf trims roots, so "/media/usb/" matches a drive
// listed without the slash. "/" counts as a mount point even when the drive list lacks it.
bool IsMountPoint(const wxString& text, const std::vector<DriveInfo>& drives) {
  wxString path = text;
  while (path.length() > 1 && path.EndsWith("/")) path.RemoveLast();
  if (path == "/") return true;
  for (const DriveInfo& drive : drives)
    if (MountPointOf(drive) == path) return true;
  return false;
}

}  // namespace

// Joins the four fields in the order of the headers set in Fill. An image takes its own word for
// the kind, the others a token picked by their type index. When the free space can't be read, the
// cell stays empty rather than showing 0.
wxString FormatDriveRow(const DriveInfo& drive) {
  wxString kind;
  if (drive.flags & DRIVE_IMAGE)
    kind = _("Image");
  else
    kind = GetStringToken(GetMessageText(118), DriveTypeIndex(drive.flags, wxString()));
  wxString space;
  unsigned long long freeBytes = 0, total = 0;
  if (GetDriveSpace(drive.root, &freeBytes, &total)) space = FormatSizeText(freeBytes, false, true);
  return MountPointOf(drive) + "\t" + drive.label + "\t" + kind + "\t" + space;
}

// ---- the list ----

CDriveListCtrl::CDriveListCtrl() : ListCtrlToolTipTimer(this, 1000) {
  Bind(wxEVT_LIST_ITEM_ACTIVATED, &CDriveListCtrl::OnActivated, this);
  Bind(wxEVT_CHAR, &CDriveListCtrl::OnChar, this);
}

// SetImageList leaves ownership with the caller, so the list control has to delete the images
// itself.
CDriveListCtrl::~CDriveListCtrl() { delete m_images; }

void CDriveListCtrl::Fill(const wxArrayString& filter, const std::vector<DriveInfo>* drives) {
  wxBusyCursor busy;
  const auto started = std::chrono::steady_clock::now();
  // A caller that already has the drives passes them in and saves a second enumeration; null means
  // ask now.
  const std::vector<DriveInfo> all = drives ? *drives : GetDrives();
  std::vector<DriveInfo> shown;
  // An empty filter lets every drive through. Otherwise its entries must be written without a
  // trailing slash, since they are compared with the trimmed mount point.
  for (const DriveInfo& drive : all)
    if (filter.empty() || filter.Index(MountPointOf(drive)) != wxNOT_FOUND) shown.push_back(drive);
  ClearAll();
  wxArrayString titles;
  GetMessageTokens(121, titles);
  // A missing title falls back to an empty string, so there are four columns whatever the message
  // text holds.
  const wxString headers[4] = {_("Mount point"), titles.size() > 0 ? titles[0] : wxString(),
                               titles.size() > 1 ? titles[1] : wxString(), _("Free")};
  for (const wxString& header : headers) AppendColumn(header, wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
  const wxSize iconSize = GetSmallIconSize();
  delete m_images;
  m_images = new wxImageList(iconSize.x, iconSize.y, true, 1);
  wxArrayString texts;
  std::vector<wxIcon> icons;
  ListVolumesOf(shown, texts, &icons, iconSize);
  wxArrayString lines;
  for (const DriveInfo& drive : shown) lines.Add(FormatDriveRow(drive));
  FillListCtrlFromLines(this, lines, false, false);
  SetImageList(m_images, wxIMAGE_LIST_SMALL);
  for (size_t i = 0; i < shown.size(); ++i) {
    // A volume without a usable icon gets -1, meaning no image, and adds nothing to the image
    // list. Image numbers can therefore lag behind row numbers: if the second of three icons is
    // bad, the rows get 0, -1 and 1.
    const int image = i < icons.size() && icons[i].IsOk() ? m_images->Add(icons[i]) : -1;
    SetItemImage(static_cast<long>(i), image);
  }
  // Asking every volume for its name and space can take long (a sleeping
  // disk, a network mount): with the timing option on, the window that
  // opened the dialog says how long.
  const COptions* options = GetOptions();
  if (options && options->words[OPT_TIMING]) {
    const long elapsed = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - started)
                                               .count());
    wxWindow* dialog = wxGetTopLevelParent(this);
    ReportOperationTime(dialog && dialog != this ? dialog->GetParent() : nullptr, "Reading drives",
                        elapsed);
  }
  // The widths split the list less a scroll bar; then every cell must fit.
  const int percent[4] = {34, 26, 20, 20};
  const int reserved = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  // The array is released with free, not delete, and a null result just leaves the columns as they
  // are for the pass below.
  if (int* widths = SplitByPercent(GetClientSize().x, percent, 4, reserved)) {
    for (int i = 3; i >= 0; --i) SetColumnWidth(i, widths[i]);
    free(widths);
  }
  // Every cell and header must show whole: a column narrower than its
  // longest text widens, and the list with it.
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    const int split = GetColumnWidth(i);
    SetColumnWidth(i, wxLIST_AUTOSIZE);
    const int cells = GetColumnWidth(i);
    SetColumnWidth(i, wxLIST_AUTOSIZE_USEHEADER);
    // The two autosize calls overwrite the column's width, so the split width was read first. With
    // a split of 80, cells needing 120 and a header needing 60, the column ends at 120.
    const int width = std::max({split, cells, GetColumnWidth(i)});
    SetColumnWidth(i, width);
    total += width;
  }
  const int width = std::max(GetMinSize().x, total + reserved + 8);
  int height = GetMinSize().y;
  if (GetItemCount() > 0) {
    wxRect rect;
    GetItemRect(0, rect);
    const int rows = std::min(GetItemCount(), 12);
    // One extra row height leaves room for the header, and the count stops at 12 so that a long
    // list scrolls. With rows 20 pixels high, 3 volumes ask for 20 * 4 + 12 = 92, and 30 volumes
    // for 20 * 13 + 12 = 272. An empty list keeps its former minimum height.
    height = rect.height * (rows + 1) + 12;
  }
  SetMinSize(wxSize(width, height));
  StartOnList();
}

wxString CDriveListCtrl::GetToolTipText(long row) {
  const wxString root = GetCellText(row, 0);
  wxOrviskModule* module = GetModule();
  const COptions* options = GetOptions();
  if (root.empty() || !module) return wxString();
  return GetDriveToolTipText(module->GetWorkDirs(), root,
                             options ? options->separator : wxChar('/'));
}

wxString CDriveListCtrl::GetCellText(long row, int column) const {
  return row >= 0 && row < GetItemCount() ? GetItemText(row, column) : wxString();
}

// The longest mount point containing the path wins. For "/media/usb/docs" both "/" (length 1) and
// "/media/usb" (length 10) match, and the second is taken. The slash appended before the prefix
// test keeps "/media/usb" from claiming "/media/usb2". The result is -1 when no row matches.
long CDriveListCtrl::FindDriveForPath(const wxString& path) const {
  long best = -1;
  size_t bestLength = 0;
  for (long row = 0; row < GetItemCount(); ++row) {
    const wxString root = GetItemText(row, 0);
    const bool under =
        root == "/" ? path.StartsWith("/") : (path == root || path.StartsWith(root + "/"));
    if (under && (best < 0 || root.length() > bestLength)) best = row, bestLength = root.length();
  }
  return best;
}

// Compares with the label in column 1, ignoring case. The first matching row wins, so "b" finds
// "Backup" before a later "Boot", and a volume without a label is never found.
long CDriveListCtrl::FindDriveByLetter(wxChar letter) const {
  const wxString wanted = wxString(letter).Lower();
  for (long row = 0; row < GetItemCount(); ++row)
    if (GetItemText(row, 1).Lower().StartsWith(wanted)) return row;
  return -1;
}

// Ends the dialog through its OK button event, so the usual validation and data transfer run just
// as for a click.
void CDriveListCtrl::Confirm() {
  if (wxWindow* dialog = wxGetTopLevelParent(this)) PostCommandEvent(dialog, wxEVT_BUTTON, wxID_OK);
}

// Enter and a double click on a volume both come as an activation.
void CDriveListCtrl::OnActivated(wxListEvent&) { Confirm(); }

void CDriveListCtrl::OnChar(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (!event.HasAnyModifiers() && code < 128 && wxIsalpha(code)) {
    // A volume's first letter stands in for a drive letter: it is chosen
    // and the dialog ends.
    const long row = FindDriveByLetter(static_cast<wxChar>(code));
    if (row >= 0) {
      Select(row);
      Focus(row);
      // The owner is told directly, before the confirmation, so that a combo box already holds the
      // chosen mount point when the dialog reads its value.
      if (m_owner) m_owner->OnDriveSelected(row);
      Confirm();
      return;
    }
  }
  event.Skip();
}

// ---- the panels ----

bool CDrivePanelBase::Init(const wxArrayString& filter, const wxString& selectPath,
                           const std::vector<DriveInfo>* drives) {
  m_list = dynamic_cast<CDriveListCtrl*>(FindWindow("list"));
  if (!m_list) return false;
  m_list->m_owner = this;
  m_list->Fill(filter, drives);
  // An empty or unmatched path falls back to the first row. An empty list is no failure: nothing
  // is selected and Init still succeeds.
  long row = selectPath.empty() ? -1 : m_list->FindDriveForPath(selectPath);
  if (row < 0) row = 0;
  if (m_list->GetItemCount() > 0) {
    m_list->Select(row);
    m_list->Focus(row);
  }
  return true;
}

// The picker sits in front of the panel in the event handler chain and sees its events first. The
// window doesn't own a pushed handler, so the destructor must take it off the chain before
// deleting it.
CDrivePanel::CDrivePanel() : m_picker(new CFileFolderPicker(this)) {
  m_picker->m_validator.mode = CFileFolderPicker::MODE_FOLDER;
  PushEventHandler(m_picker);
}

CDrivePanel::~CDrivePanel() {
  RemoveEventHandler(m_picker);
  delete m_picker;
}

bool CDrivePanel::Init(const std::vector<DriveInfo>* drives) {
  // The drives are kept because TransferData later needs them to tell plain mount points from
  // other paths. Passing the same vector on spares the list its own enumeration.
  m_drives = drives ? *drives : GetDrives();
  if (!CDrivePanelBase::Init(wxArrayString(), wxString(), &m_drives)) return false;
  m_picker->Attach();
  // The two small buttons keep room for their labels whatever the theme.
  for (const char* name : {"browse", "button"})
    if (wxWindow* button = FindWindow(name))
      button->SetMinSize(
          wxSize(std::max(button->GetBestSize().x, GetCharWidth() * 4), button->GetBestSize().y));
  // Bound only after the base Init, so the row selected there doesn't write into the combo; the
  // first value comes from TransferData.
  Bind(wxEVT_LIST_ITEM_SELECTED, &CDrivePanel::OnSelected, this);
  return m_picker->GetCombo() != nullptr;
}

void CDrivePanel::OnSelected(wxListEvent& event) {
  OnDriveSelected(-1);
  event.Skip();
}

// A negative row stands for the currently selected one. With no selection the combo keeps its
// text.
void CDrivePanel::OnDriveSelected(long row) {
  wxComboBox* combo = m_picker->GetCombo();
  if (!combo || !m_list) return;
  if (row < 0) row = m_list->GetFirstSelected();
  if (row >= 0) combo->SetValue(m_list->GetCellText(row, 0));
}

bool CDrivePanel::TransferData(bool fromWindow) {
  wxComboBox* combo = m_picker->GetCombo();
  if (!combo) return false;
  // Without a module the global configuration is used if one exists; false stops wxWidgets from
  // creating one. A null result only skips the history, and the value is still transferred.
  wxConfigBase* config = GetModule() ? GetModule()->GetConfig() : wxConfigBase::Get(false);
  if (fromWindow) {
    TransferUncHistory(config, combo, true, 26, m_drives);
    m_picker->m_value = combo->GetValue();
    return true;
  }
  TransferUncHistory(config, combo, false, 26, m_drives);
  long row = m_list ? m_list->FindDriveForPath(m_picker->m_value) : -1;
  if (m_list && m_list->GetItemCount() > 0) {
    if (row < 0) row = 0;
    m_list->Select(row);
    m_list->Focus(row);
  }
  // This has to come last: selecting a row above can fire OnSelected, which puts the bare mount
  // point into the combo, and the full starting path must replace it.
  combo->SetValue(m_picker->m_value);
  return true;
}

bool CDriveDialog::Create(wxWindow* parent, const std::vector<DriveInfo>* drives) {
  if (!wxDialog::Create(parent, wxID_ANY, GetMessageText(253), wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
    return false;
  m_panel =
      dynamic_cast<CDrivePanel*>(wxXmlResource::Get()->LoadObject(this, "panel_drive", "wxPanel"));
  if (!m_panel || !m_panel->Init(drives)) return false;
  DoLayout();
  m_focusId = XRCID("list");
  return true;
}

// Uses the base panel, which has no combo box, so the answer is the selected row. The given root
// only decides which row starts out selected.
bool CPickDriveDialog::Create(wxWindow* parent, const wxString& title, const wxArrayString& filter,
                              const wxString& root, const std::vector<DriveInfo>* drives) {
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX, "dialog"))
    return false;
  m_panel = dynamic_cast<CDrivePanelBase*>(
      wxXmlResource::Get()->LoadObject(this, "panel_eject", "wxPanel"));
  if (!m_panel || !m_panel->Init(filter, root, drives)) return false;
  DoLayout();
  m_focusId = XRCID("list");
  return true;
}

// The root is both the starting selection and the result. It changes only after OK with a row
// selected; on false the caller's value is untouched.
bool ShowPickDriveDialog(wxWindow* parent, const wxString& title, const wxArrayString& filter,
                         wxString& root, const wxIcon& icon, const std::vector<DriveInfo>* drives) {
  CPickDriveDialog dialog;
  if (!dialog.Create(parent, title, filter, root, drives)) return false;
  if (icon.IsOk()) dialog.SetIcon(PlainIcon(icon));
  if (dialog.ShowModal() != wxID_OK) return false;
  CDriveListCtrl* list = dialog.m_panel->GetList();
  const long row = list ? list->GetFirstSelected() : -1;
  if (row < 0) return false;
  root = list->GetCellText(row, 0);
  return true;
}

// Saving puts the current text first, followed by the dropdown entries it doesn't duplicate. With
// "/" and "/media/usb" mounted, the text "/media/usb/docs" and the entries "/media/usb" and
// "/home/a/b" are stored as "/media/usb/docs", "/home/a/b". A limit of 26 keeps at most 25 paths,
// dropping from the end.
bool TransferUncHistory(wxConfigBase* config, wxComboBox* combo, bool fromWindow, int limit,
                        const std::vector<DriveInfo>& drives) {
  if (!config || !combo) return false;
  // The configuration object is shared, so its current path is put back before returning.
  const wxString oldPath = config->GetPath();
  config->SetPath("/Settings");
  bool result;
  if (fromWindow) {
    wxArrayString items;
    const wxString text = combo->GetValue();
    if (!text.empty()) items.Add(text);
    for (unsigned i = 0; i < combo->GetCount(); ++i)
      if (FindPathInArray(items, combo->GetString(i), false) == wxNOT_FOUND)
        items.Add(combo->GetString(i));
    // A volume is reached from the list; only the paths typed below one are
    // worth keeping.
    for (size_t i = items.size(); i-- > 0;)
      if (items[i].empty() || IsMountPoint(items[i], drives)) items.RemoveAt(i);
    while (static_cast<int>(items.size()) >= limit) items.RemoveAt(items.size() - 1);
    result = WriteStringList(config, "UncHistory", items, 0);
  } else {
    // The text is remembered because refilling the combo can lose it. It is put at the top if the
    // history lacks it, then set again.
    const wxString text = combo->GetValue();
    wxArrayString items;
    result = ReadStringList(config, "UncHistory", items, 0);
    if (result) {
      for (size_t i = items.size(); i-- > 0;)
        if (items[i].empty()) items.RemoveAt(i);
      while (static_cast<int>(items.size()) >= limit) items.RemoveAt(items.size() - 1);
      combo->Set(items);
      if (!text.empty() && FindPathInArray(items, text, false) == wxNOT_FOUND)
        combo->Insert(text, 0);
      combo->SetValue(text);
    }
  }
  config->SetPath(oldPath);
  return result;
}

bool ShowDriveDialog(wxWindow* parent, wxString& path, COVFileSystem* holder, const wxIcon& icon) {
  CDriveDialog dialog;
  if (!dialog.Create(parent)) return false;
  if (icon.IsOk()) dialog.SetIcon(PlainIcon(icon));
  CFileFolderPicker* picker = dialog.m_panel->GetPicker();
  // Must be set before ShowModal, which loads the controls from it; OK writes the combo's text
  // back to the same field.
  picker->m_value = path;
  if (dialog.ShowModal() != wxID_OK) return false;
  wxString chosen = picker->m_value;
  // Either kind of trailing separator is cut, so "/media/usb/" returns as "/media/usb", while a
  // single "/" survives.
  while (chosen.length() > 1 && (chosen.EndsWith("/") || chosen.EndsWith("\\")))
    chosen.RemoveLast();
  path = chosen;
  if (holder) holder->MoveFrom(picker->GetFolder());
  return true;
}
