/*
 * Keeps a list of disk images and mounts or unmounts them as drives. LoadList reads the stored
 * entries and then sets their letters from the drives mounted now, so a non-zero letter means
 * mounted and decides which buttons are enabled. Mounting and unmounting write the list to the
 * store at once, while the auto-mount choice waits for SaveList. CMountDialog wraps the same page,
 * and ShowMountDialog runs it in a fixed order: create, show (which loads the list), preset the
 * image, run modally, then save.
 */
#include "settings/mountpanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/valgen.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/filters.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/smalldialogs.h"
#include "helpers/iconutil.h"
#include "helpers/messagebox.h"
#include "helpers/stocktext.h"

wxIMPLEMENT_DYNAMIC_CLASS(CMountPanel, wxPanel);

namespace {

enum {
  MSG_COLUMNS = 123,
  MSG_UNMOUNT = 232,
  MSG_MOUNT = 246,
  MSG_MOUNT_FAILED = 307,
  MSG_UNMOUNT_FAILED = 308
};

// The name the drive column shows: the image drive's volume name.
wxString DriveName(wxChar letter) {
  if (!letter) return wxString();
  wxString image;
  // The path itself is not used; the call only tells whether an image is still mounted at the
  // letter, and without one the cell stays empty.
  if (!GetMountedImagePath(letter, &image)) return wxString();
  for (const DriveInfo& drive : GetImageDrives())
    if (DriveLetterOf(drive.slot) == wxToupper(letter)) return drive.label;
  return wxString();
}

// "Open" with a mnemonic of its own: the stock one is OK's letter, and two
// buttons on one letter only take turns at the focus.
wxString OpenLabel() {
  const wxString plain = GetStockMenuLabel(wxID_OPEN, STOCK_LABEL_NO_ELLIPSIS);
  const wxString taken = "okcavpdmu";
  // The first letter not taken gets the mark: in "Open" the o and the p are taken, so the result
  // is "Op&en". A label with no free letter comes back without a mnemonic.
  for (size_t i = 0; i < plain.length(); ++i)
    if (wxIsalpha(plain[i]) && taken.Find(wxTolower(plain[i])) == wxNOT_FOUND)
      return plain.Left(i) + "&" + plain.Mid(i);
  return plain;
}

// The drive bars and lists learn of the new or gone drive.
void TellDrivesChanged() {
  if (wxOrviskModule* module = GetModule()) module->OnDeviceChange(0, nullptr, 0);
}

}  // namespace

// Remove shares the Mount button's update handler, so it is disabled for a mounted image, which
// has to be unmounted first. This table is searched before the base's, and the handler does not
// skip the event, so its answer stands.
wxBEGIN_EVENT_TABLE(CMountPanel, CListPanel)
  EVT_BUTTON(XRCID("disk_mount"), CMountPanel::OnMount)
  EVT_BUTTON(XRCID("disk_umount"), CMountPanel::OnUnmount)
  EVT_UPDATE_UI(XRCID("disk_mount"), CMountPanel::OnUpdateMount)
  EVT_UPDATE_UI(wxID_REMOVE, CMountPanel::OnUpdateMount)
  EVT_UPDATE_UI(XRCID("disk_umount"), CMountPanel::OnUpdateUnmount)
  EVT_CHECKBOX(wxID_ANY, CMountPanel::OnCheck)
wxEND_EVENT_TABLE()

CMountPanel::CMountPanel() : CEntryListPanel(MSG_COLUMNS, 15, true) {
  // m_options is still null here, so the first value comes from the program's options; without
  // them the default, on, stays.
  if (const COptions* options = GetOptions()) m_autoMount = options->autoMount != 0;
}

bool CMountPanel::LoadPage(CMountPanel* page, wxWindow* parent) {
  return CConfigPanel::LoadPanel(page, parent, "config_mount");
}

wxConfigBase* CMountPanel::Config() const {
  wxOrviskModule* module = GetModule();
  return module ? module->GetConfig() : nullptr;
}

void CMountPanel::InitList() {
  CEntryListPanel::InitList();
  if (!m_list) return;
  // There is no driver or ripper to fetch: the images are read by the
  // program's own drivers. Their separator goes with them, or it would end
  // the button column like the edge of a cut-off button.
  for (const char* name : {"download_line", "download0", "download1"})
    if (wxWindow* button = FindWindow(name)) button->Hide();
  if (auto* check = dynamic_cast<wxCheckBox*>(FindWindow("check"))) {
    check->SetLabel(wxString::Format(check->GetLabel(), GetAppName()));
    // The control keeps a copy of the validator, but the copy points at m_autoMount, so the page's
    // data transfers move the choice both ways.
    check->SetValidator(wxGenericValidator(&m_autoMount));
  }
  Layout();
  TransferDataToWindow();
}

bool CMountPanel::LoadList(wxConfigBase* config) {
  // Asking which images are mounted can take a moment.
  wxBusyCursor busy;
  if (m_list) m_list->Refresh();
  m_items.clear();
  LoadMountList(config, m_items, &m_selection);
  // What is mounted now wins over the stored letters. Image paths are
  // compared exactly: on this disk two names that differ in case are two
  // files.
  for (MountItem& item : m_items) item.letter = 0;
  for (const DriveInfo& drive : GetImageDrives()) {
    const wxChar letter = DriveLetterOf(drive.slot);
    wxString image;
    if (!GetMountedImagePath(letter, &image)) continue;
    bool found = false;
    // The first entry with this path takes the letter. When one image is on two drives, both find
    // the same entry and the later letter stands.
    for (MountItem& item : m_items) {
      if (item.path == image) {
        item.letter = letter;
        found = true;
        break;
      }
    }
    // Beyond 26 entries there is no letter left to store one under, so a further image stays
    // mounted but is not listed.
    if (!found && m_items.size() < MAX_STORED_ROWS) m_items.push_back(MountItem{image, letter});
  }
  ShowEntries();
  return true;
}

bool CMountPanel::SaveList(wxConfigBase* config) {
  // Brings the check box into m_autoMount before it is copied to the options.
  TransferDataFromWindow();
  COptions* options = m_options ? m_options : GetOptions();
  if (options) options->autoMount = m_autoMount ? 1 : 0;
  if (m_list && GetSelectedRow() >= 0) m_selection = static_cast<int>(GetSelectedRow());
  return SaveMountList(config, m_items, m_selection);
}

wxString CMountPanel::GetEntryCell(const MountItem& item, long column) {
  if (column == 0) return DriveName(item.letter);
  if (column == 1) return item.path;
  return wxString();
}

bool CMountPanel::AddItem() {
  wxFileName file;
  if (!m_startFolder.empty()) file.AssignDir(m_startFolder);
  const wxString filter = GetFileFilter(2) + "|" + GetFileFilter(1) + "|" + GetFileFilter(0);
  if (!AskFileName(this, file, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST)) return false;
  AppendEntry(MountItem{file.GetFullPath(), 0});
  return true;
}

bool CMountPanel::EditItem(long) { return false; }

void CMountPanel::PresetImage(const wxString& image) {
  if (image.empty() || !m_list) return;
  const wxString path = wxFileName(image).GetAbsolutePath();
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].path == path) {
      m_selection = static_cast<int>(i);
      SelectRow(m_selection);
      return;
    }
  }
  if (m_items.size() >= MAX_STORED_ROWS) return;
  AppendEntry(MountItem{path, 0});
  m_selection = static_cast<int>(m_items.size()) - 1;
  SelectRow(m_selection);
  // Only a new entry counts as a change; selecting a listed image does not.
  SetModified(true);
}

const MountItem* CMountPanel::GetSelectedItem() const { return EntryAt(GetSelectedRow()); }

// True when the selected entry's state equals the one asked for. A read-only page or no selection
// gives false for both states, which disables Mount and Unmount alike. True also means that the
// selected row has an entry, which the two methods below rely on when they index m_items.
bool CMountPanel::SelectedIsMounted(bool mounted) const {
  const MountItem* item = GetSelectedItem();
  return !m_readonly && item && (item->letter != 0) == mounted;
}

bool CMountPanel::MountSelected() {
  const long row = GetSelectedRow();
  if (!SelectedIsMounted(false)) return false;
  MountItem& item = m_items[row];
  DriveInfo drive;
  wxString why;
  if (!MountImageDrive(item.path, &drive, &why)) {
    // The text with the path goes in as an argument, so a per cent sign in a file name is not
    // taken for a format.
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, "%s\n\n%s",
                     wxString::Format(GetMessageText(MSG_MOUNT_FAILED), item.path), why);
    return false;
  }
  item.letter = DriveLetterOf(drive.slot);
  m_list->Refresh();
  // Writes the list alone, not through SaveList, which would also take over the check box before
  // the user has confirmed the page.
  SaveMountList(Config(), m_items, static_cast<int>(row));
  TellDrivesChanged();
  return true;
}

bool CMountPanel::UnmountSelected() {
  const long row = GetSelectedRow();
  if (!SelectedIsMounted(true)) return false;
  MountItem& item = m_items[row];
  // Cancelling here, or a failed unmount below, leaves the letter as it is, so the entry still
  // shows as mounted.
  if (wxMessageBox(wxString::Format(GetMessageText(MSG_UNMOUNT), item.path), GetAppName(),
                   wxOK | wxCANCEL | wxICON_QUESTION, GetParent()) != wxOK)
    return false;
  if (!UnmountImageDrive(item.letter)) {
    MessageBoxPrintf(this, wxOK | wxICON_ERROR, GetMessageText(MSG_UNMOUNT_FAILED), item.path);
    return false;
  }
  item.letter = 0;
  m_list->Refresh();
  SaveMountList(Config(), m_items, static_cast<int>(row));
  TellDrivesChanged();
  return true;
}

void CMountPanel::OnMount(wxCommandEvent&) { MountSelected(); }

void CMountPanel::OnUnmount(wxCommandEvent&) { UnmountSelected(); }

void CMountPanel::OnCheck(wxCommandEvent& event) { OnChange(event); }

void CMountPanel::OnUpdateMount(wxUpdateUIEvent& event) { event.Enable(SelectedIsMounted(false)); }

void CMountPanel::OnUpdateUnmount(wxUpdateUIEvent& event) { event.Enable(SelectedIsMounted(true)); }

// ---------------------------------------------------------------------------
// The mount dialog

wxBEGIN_EVENT_TABLE(CMountDialog, CListDialog)
  EVT_UPDATE_UI(wxID_APPLY, CMountDialog::OnUpdateOpen)
wxEND_EVENT_TABLE()

CMountDialog::CMountDialog() : CListDialog(OpenLabel()) {}

bool CMountDialog::Create(wxWindow* parent) {
  if (!CListDialog::Create(parent, wxString(), "config_mount")) return false;
  CMountPanel* page = GetMountPage();
  if (!page) return false;
  if (wxWindow* check = page->FindWindow("check")) check->Show();
  SetTitle(GetMessageText(MSG_MOUNT));
  if (wxWindow* title = page->FindWindow("title")) {
    title->Hide();
    page->Layout();
  }
  page->m_editCommand = wxID_APPLY;
  page->InitList();
  SetIcon(PlainIcon(MakeMountIcon(1)));
  // Comes after InitList, which hides buttons and sets the check box label and so changes the size
  // needed.
  Fit();
  return true;
}

void CMountDialog::Apply() {
  TransferDataFromWindow();
  CMountPanel* page = GetMountPage();
  // A double click on an image that is not mounted opens nothing.
  if (page && page->GetSelectedItem() && page->GetSelectedItem()->letter) EndModal(wxID_APPLY);
}

void CMountDialog::OnUpdateOpen(wxUpdateUIEvent& event) {
  CMountPanel* page = GetMountPage();
  const MountItem* item = page ? page->GetSelectedItem() : nullptr;
  event.Enable(item && item->letter != 0);
}

bool ShowMountDialog(wxWindow* parent, const wxString& image, wxString& drive,
                     const wxString& startFolder) {
  CMountDialog dialog;
  if (!dialog.Create(parent)) return false;
  CMountPanel* page = dialog.GetMountPage();
  page->m_startFolder = startFolder;
  // The list is read when the page is first shown; the image goes in after.
  page->Show(true);
  page->PresetImage(image);
  const int result = dialog.ShowModal();
  // On Cancel nothing is stored here; the mounts and unmounts were written when they were made.
  if (result != wxID_APPLY && result != wxID_OK) return false;
  wxOrviskModule* module = GetModule();
  // The dialog leaves m_options null, so SaveList puts the auto-mount choice into the program's
  // own options; SaveOptions has to come after it to find the new value there.
  page->SaveList(module ? module->GetConfig() : nullptr);
  if (module) module->SaveOptions(module->GetConfig());
  if (result != wxID_APPLY) return false;
  const MountItem* item = page->GetSelectedItem();
  if (!item || !item->letter || !GetMountedImagePath(item->letter, &drive)) return false;
  page->m_drive = drive;
  return true;
}
